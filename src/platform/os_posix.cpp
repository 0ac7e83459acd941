// The operating system underneath, on Linux and other POSIX systems.
#include "platform/os.hpp"
#include "platform/os_temporary.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform::os {

namespace {

Error error_from(int code) { return Error{code, std::strerror(code)}; }
Error last_error() { return error_from(errno); }

int fd_of(const File& file) { return static_cast<int>(file.native()); }

FileType type_of(mode_t mode) {
    if (S_ISREG(mode)) return FileType::regular;
    if (S_ISDIR(mode)) return FileType::directory;
    if (S_ISLNK(mode)) return FileType::link;
    return FileType::other;
}

FileInfo info_of(const struct stat& st) {
    FileInfo info;
    info.type = type_of(st.st_mode);
    info.device = static_cast<std::uint64_t>(st.st_dev);
    info.index = static_cast<std::uint64_t>(st.st_ino);
    info.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
    info.owner = static_cast<std::int64_t>(st.st_uid);
    info.group = static_cast<std::int64_t>(st.st_gid);
    info.size = static_cast<std::int64_t>(st.st_size);
    info.links = static_cast<std::int64_t>(st.st_nlink);
    return info;
}

// Large enough to copy quickly, small enough that the copy's memory does
// not matter.
constexpr std::int64_t COPY_PIECE = 1 << 16;

// Copies [offset, end) without asking where the holes are.
Error copy_dense(int from, int to, std::int64_t offset, std::int64_t end, std::array<char, COPY_PIECE>& buffer) {
    while (offset < end) {
        const std::int64_t want = std::min<std::int64_t>(COPY_PIECE, end - offset);
        const ssize_t n = ::pread(from, buffer.data(), static_cast<std::size_t>(want), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        if (n == 0) return {};  // the file became shorter while we copied
        std::int64_t done = 0;
        while (done < n) {
            const ssize_t w = ::pwrite(to, buffer.data() + done, static_cast<std::size_t>(n - done),
                                       static_cast<off_t>(offset + done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return last_error();
            }
            if (w == 0) return error_from(ENOSPC);
            done += w;
        }
        offset += n;
    }
    return {};
}

}  // namespace

Error File::close() {
    if (native_ == NONE) return {};
    const int fd = static_cast<int>(std::exchange(native_, NONE));
    // A close that fails with EINTR has still closed the descriptor on
    // Linux: never retry it.
    if (::close(fd) != 0 && errno != EINTR) return last_error();
    return {};
}

// ---- Looking at files -----------------------------------------------------------

Result<FileInfo> file_info(const std::string& path, bool follow_links) {
    struct stat st {};
    const int result = follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (result != 0) return last_error();
    return info_of(st);
}

Result<FileInfo> file_info(const File& file) {
    struct stat st {};
    if (::fstat(fd_of(file), &st) != 0) return last_error();
    return info_of(st);
}

Result<std::string> resolve_links(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return last_error();
    std::string resolved = real;
    std::free(real);
    return resolved;
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

Result<std::vector<std::string>> list_folder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return last_error();
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) return error_from(error);
    return names;
}

std::string current_folder() {
    char* here = ::getcwd(nullptr, 0);
    if (here == nullptr) return ".";
    std::string folder = here;
    std::free(here);
    return folder;
}

Error make_folders(const std::string& path) {
    // What this call made, taken away again when a folder further down
    // cannot be made (a name too long, no rights): a failure leaves no
    // half-made way behind.
    std::vector<std::string> made;
    const auto undo = [&made](Error error) {
        for (auto folder = made.rbegin(); folder != made.rend(); ++folder) ::rmdir(folder->c_str());
        return error;
    };
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) == 0) {
            made.push_back(part);
        } else if (errno != EEXIST) {
            return undo(last_error());
        }
        if (slash == std::string::npos) break;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return undo(last_error());
    if (!S_ISDIR(st.st_mode)) return undo(error_from(ENOTDIR));
    return {};
}

Error change_folder(const std::string& path) {
    if (::chdir(path.c_str()) != 0) return last_error();
    return {};
}

std::optional<std::string> environment(const std::string& name) {
    const char* set = std::getenv(name.c_str());
    if (set == nullptr) return std::nullopt;
    return std::string(set);
}

#ifdef __EMSCRIPTEN__
// A page's files belong to its one player: the numbers emscripten makes up
// for owners and modes tell nothing about who else might change them.
std::int64_t user_id() { return -1; }
#else
std::int64_t user_id() { return static_cast<std::int64_t>(::geteuid()); }
#endif

// ---- Reading --------------------------------------------------------------------

Result<File> open_for_reading(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return last_error();
    return File(fd);
}

Error create_empty(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return last_error();
    ::close(fd);
    return {};
}

Result<std::int64_t> read_at(const File& file, std::int64_t offset, char* buffer, std::int64_t size) {
    std::int64_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd_of(file), buffer + done, static_cast<std::size_t>(size - done),
                                  static_cast<off_t>(offset + done));
        if (n > 0) {
            done += n;
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            return last_error();
        }
    }
    return done;
}

// ---- Writing safely -------------------------------------------------------------

Result<Temporary> create_temporary(const std::string& folder, const std::string& prefix) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::uint64_t seed = (static_cast<std::uint64_t>(now.tv_sec) << 30) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
                               (static_cast<std::uint64_t>(::getpid()) << 40);
    return create_under_fresh_name(folder, prefix, seed, [](const std::string& path) -> Result<File> {
        // O_EXCL never opens a file that existed (nor follows a link of that
        // name); 0600, private until the save gives it its final mode.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return last_error();
        // The lock tells a tidying save in another process that this one is
        // still being written.  It goes with the descriptor, even when we die.
        ::flock(fd, LOCK_EX | LOCK_NB);
        return File(fd);
    });
}

int remove_stale_temporaries(const std::string& folder, const std::string& prefix) {
    const Result<std::vector<std::string>> names = list_folder(folder);
    if (!names) return 0;
    int removed = 0;
    for (const std::string& name : *names) {
        if (!is_temporary_name(name, prefix)) continue;
        const std::string path = join(folder, name);
        // O_NOFOLLOW: a link of that name is not ours.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        struct stat by_name {};
        // Only a regular file that nobody is writing, and still the one of
        // that name when we remove it.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &by_name) == 0 && by_name.st_dev == st.st_dev && by_name.st_ino == st.st_ino &&
            ::unlink(path.c_str()) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    return removed;
}

Error write_at(const File& file, std::int64_t offset, const char* data, std::int64_t size) {
    std::int64_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd_of(file), data + done, static_cast<std::size_t>(size - done),
                                   static_cast<off_t>(offset + done));
        if (n > 0) {
            done += n;
        } else if (n == 0) {
            return error_from(ENOSPC);
        } else if (errno != EINTR) {
            return last_error();
        }
    }
    return {};
}

Error copy_range(const File& from, const File& to, std::int64_t offset, std::int64_t length) {
    std::array<char, COPY_PIECE> buffer;
    const int in = fd_of(from);
    const int out = fd_of(to);
    const std::int64_t end = offset + length;
    std::int64_t at = offset;
#if !defined(SEEK_DATA) || !defined(SEEK_HOLE)
    // No way to ask for the holes here (the browser's file system): every
    // byte is copied.
    return copy_dense(in, out, at, end, buffer);
#else
    while (at < end) {
        // Where the next data starts, and where it ends: everything in
        // between is a hole and is left unwritten.
        const off_t data = ::lseek(in, static_cast<off_t>(at), SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) return {};  // only a hole up to the end of the file
            if (errno == EINVAL || errno == ENOTSUP) return copy_dense(in, out, at, end, buffer);
            return last_error();
        }
        if (data >= end) return {};
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0) return last_error();
        const std::int64_t piece_end = std::min<std::int64_t>(hole, end);
        if (Error e = copy_dense(in, out, data, piece_end, buffer)) return e;
        at = piece_end;
    }
    return {};
#endif
}

Error set_size(const File& file, std::int64_t size) {
    while (::ftruncate(fd_of(file), static_cast<off_t>(size)) != 0) {
        if (errno != EINTR) return last_error();
    }
    return {};
}

std::uint32_t default_file_mode() {
    // umask can only be read by setting it; nothing else runs meanwhile.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<std::uint32_t>(0666 & ~mask);
}

Error set_mode(const File& file, std::uint32_t mode) {
    if (::fchmod(fd_of(file), static_cast<mode_t>(mode & 0777)) != 0) return last_error();
    return {};
}

Error set_owner(const File& file, std::int64_t owner, std::int64_t group) {
    const uid_t uid = owner < 0 ? static_cast<uid_t>(-1) : static_cast<uid_t>(owner);
    const gid_t gid = group < 0 ? static_cast<gid_t>(-1) : static_cast<gid_t>(group);
    if (::fchown(fd_of(file), uid, gid) != 0) return last_error();
    return {};
}

Error flush(const File& file) {
    if (::fsync(fd_of(file)) != 0) return last_error();
    return {};
}

Error flush_folder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return last_error();
    Error result;
    // Some file systems cannot flush a folder; their renames are as safe as
    // they get.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) result = last_error();
    ::close(fd);
    return result;
}

Error replace(const Temporary& from, const std::string& to) {
    // By name: the descriptor, and with it the lock, stays ours until the
    // caller closes it, and by then the temporary's name is gone.
    if (::rename(from.path.c_str(), to.c_str()) != 0) return last_error();
    return {};
}

void discard(Temporary& temporary) {
    // The name goes first, while the lock still keeps a tidying save away.
    if (temporary.file.is_open()) ::unlink(temporary.path.c_str());
    temporary.file.close();
    temporary.path.clear();
}

void FolderLock::release() {
    if (native_ == NONE) return;
    // Closing the descriptor lets the lock go.
    ::close(static_cast<int>(std::exchange(native_, NONE)));
}

Result<FolderLock> lock_folder(const std::string& folder) {
    constexpr int POLL_MS = 2;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FolderLock();
    FolderLock lock(fd);
    // Polled rather than waited for in flock, so that the wait can end.
    for (int waited = 0;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return lock;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return FolderLock();  // no locks on this file system
        if (waited >= FOLDER_LOCK_WAIT_MS) return error_from(EBUSY);
        const timespec pause{0, POLL_MS * 1000000L};
        ::nanosleep(&pause, nullptr);
        waited += POLL_MS;
    }
}

Error remove(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return last_error();
    return {};
}

// ---- Programs -------------------------------------------------------------------

Result<std::string> executable_path() {
    std::array<char, PATH_MAX + 1> buffer{};
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n < 0) return last_error();
    if (n == 0 || static_cast<std::size_t>(n) >= buffer.size() - 1) return error_from(ENAMETOOLONG);
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

bool runnable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

Error exec(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<std::string> owned;
    owned.reserve(arguments.size() + 1);
    owned.push_back(path);
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : owned) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The new program installs its handling of the termination requests
    // only once it is running; until then one would kill it, so they stay
    // held across the exec, pending, and it lets them in when ready.
    hold_termination_signals();
    // execv, not execvp: the program named is the program run, never one
    // found on PATH, and a file without "#!" is not handed to a shell.
    ::execv(path.c_str(), argv.data());
    return last_error();
}

// ---- Time -----------------------------------------------------------------------

std::int64_t local_time_of_day_ms() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    ::localtime_r(&ts.tv_sec, &local);
    const std::int64_t seconds = (local.tm_hour * 60LL + local.tm_min) * 60LL + local.tm_sec;
    return seconds * 1000 + ts.tv_nsec / 1000000;
}

// ---- Signals --------------------------------------------------------------------

namespace {
void hang_up(int) {
    // The termination handler (SDL's, once the display is open) turns this
    // into a request to quit; raise is safe in a signal handler.
    ::raise(SIGTERM);
}
}  // namespace

namespace {
sigset_t termination_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}
}  // namespace

bool text_has_reader() { return true; }

void hold_termination_signals() {
    const sigset_t set = termination_signals();
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

void release_termination_signals() {
    const sigset_t set = termination_signals();
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void ignore_broken_connections() { ::signal(SIGPIPE, SIG_IGN); }

void treat_hangup_as_termination() {
    struct sigaction current {};
    if (::sigaction(SIGHUP, nullptr, &current) != 0) return;
    // Started with hang-ups ignored (nohup): so they stay.
    if (current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = hang_up;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGHUP, &action, nullptr);
}

}  // namespace platform::os
