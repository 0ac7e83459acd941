#include "controls/settings_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace controls {

namespace {

void put_field(std::string& bytes, Field field, std::string_view text) {
    std::string padded(text.substr(0, field.width));
    padded.resize(field.width, ' ');
    bytes.replace(field.offset, field.width, padded);
}

std::string reason(int error) { return std::strerror(error); }

// A failure at the stage the test asked for looks to the code below exactly
// like the real one: the call "fails" with an I/O error.
bool injected(const SaveFault* fault, SaveStage stage, std::string_view file) {
    if (fault == nullptr || fault->stage != stage || fault->file != file) return false;
    errno = EIO;
    return true;
}

struct OldFile {
    bool exists = false;
    std::string bytes;
    mode_t mode = 0;
};

// New files get what any file created here would get.
mode_t default_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Reads the whole of an existing settings file; a missing one is an empty
// file to be.  Returns the empty text or what went wrong.
std::string read_old(std::string_view name, OldFile& old, const SaveFault* fault) {
    const std::string path(name);
    old = OldFile{};
    old.mode = default_mode();
    if (injected(fault, SaveStage::read_old, name)) return "cannot read " + path + " (" + reason(errno) + ")";
    // O_NONBLOCK: a FIFO of that name must not hang the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        return "cannot read " + path + " (" + reason(errno) + ")";
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return "cannot read " + path + " (" + reason(error) + ")";
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return path + " is not an ordinary file";
    }
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            old.bytes.append(buffer.data(), static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int error = errno;
            ::close(fd);
            return "cannot read " + path + " (" + reason(error) + ")";
        }
    }
    ::close(fd);
    old.exists = true;
    old.mode = st.st_mode & 07777;
    return {};
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n == 0) errno = ENOSPC;
            return false;
        }
    }
    return true;
}

// Writes the bytes to a new temporary file beside the settings file and
// flushes it to the disk.  On success temporary holds its name; on failure
// nothing of it is left behind.
std::string write_temporary(std::string_view name, const std::string& bytes, mode_t mode, std::string& temporary,
                            const SaveFault* fault) {
    const std::string path(name);
    temporary.clear();
    if (injected(fault, SaveStage::create_temporary, name)) {
        return "cannot create a file in this folder (" + reason(errno) + ")";
    }
    std::string pattern = "." + path + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return "cannot create a file in this folder (" + reason(errno) + ")";

    std::string failure;
    if (injected(fault, SaveStage::write_temporary, name) || !write_all(fd, bytes) || ::fchmod(fd, mode) != 0) {
        failure = "cannot write " + path + " (" + reason(errno) + ")";
    } else if (injected(fault, SaveStage::sync_temporary, name) || ::fsync(fd) != 0) {
        failure = "cannot write " + path + " (" + reason(errno) + ")";
    }
    // Some file systems report a failed write only at the close.
    if (::close(fd) != 0 && failure.empty()) failure = "cannot write " + path + " (" + reason(errno) + ")";
    if (!failure.empty()) {
        ::unlink(pattern.c_str());
        return failure;
    }
    temporary = pattern;
    return {};
}

std::string rename_over(std::string_view name, const std::string& temporary, const SaveFault* fault) {
    const std::string path(name);
    if (injected(fault, SaveStage::rename_temporary, name) || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return "cannot replace " + path + " (" + reason(error) + ")";
    }
    return {};
}

// Makes the renames themselves survive a crash.  A folder that cannot be
// flushed has still been written; nothing is undone for it.
void sync_directory() {
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Puts a file back as it was before a save whose second half failed.
void restore(std::string_view name, const OldFile& old) {
    if (!old.exists) {
        ::unlink(std::string(name).c_str());
        return;
    }
    std::string temporary;
    if (write_temporary(name, old.bytes, old.mode, temporary, nullptr).empty()) rename_over(name, temporary, nullptr);
}

}  // namespace

std::string merge_fields(std::string old_bytes, const SavedValues& values) {
    if (old_bytes.size() < FIELDS_END) old_bytes.resize(FIELDS_END, ' ');
    put_field(old_bytes, CONTROL_FIELD, std::to_string(values.control_setting));
    put_field(old_bytes, LEVEL_FIELD, std::to_string(values.computer_level));
    put_field(old_bytes, FIRST_NAME_FIELD, std::string_view(values.first_name).substr(0, NAME_LENGTH));
    put_field(old_bytes, SECOND_NAME_FIELD, std::string_view(values.second_name).substr(0, NAME_LENGTH));
    return old_bytes;
}

std::string save_settings(const SavedValues& values, const SaveFault* fault) {
    constexpr std::array<std::string_view, 2> FILES = {SETTINGS_FILE, NAMES_FILE};

    // Both old files are read before anything is written: where the two
    // names are one file, the second read must not see our own first write.
    std::array<OldFile, 2> old;
    for (std::size_t i = 0; i < FILES.size(); ++i) {
        const std::string failure = read_old(FILES[i], old[i], fault);
        if (!failure.empty()) return "Not saved: " + failure;
    }

    // Every file is complete on the disk before the first rename, so a full
    // disk or a write error stops the save while nothing has changed yet.
    std::array<std::string, 2> temporary;
    for (std::size_t i = 0; i < FILES.size(); ++i) {
        const std::string failure =
            write_temporary(FILES[i], merge_fields(old[i].bytes, values), old[i].mode, temporary[i], fault);
        if (!failure.empty()) {
            for (std::size_t j = 0; j < i; ++j) ::unlink(temporary[j].c_str());
            return "Not saved: " + failure;
        }
    }

    for (std::size_t i = 0; i < FILES.size(); ++i) {
        const std::string failure = rename_over(FILES[i], temporary[i], fault);
        if (!failure.empty()) {
            for (std::size_t j = i + 1; j < FILES.size(); ++j) ::unlink(temporary[j].c_str());
            for (std::size_t j = 0; j < i; ++j) restore(FILES[j], old[j]);
            sync_directory();
            return "Not saved: " + failure;
        }
    }
    sync_directory();
    return {};
}

}  // namespace controls
