// The operating system underneath, on Windows: reading, and writing
// safely (os_windows.cpp says what the Windows files share).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/os_temporary.hpp"
#include "platform/os_windows.hpp"

namespace platform::os {

using namespace windows;

namespace {

// Reads and writes name their offset in an OVERLAPPED, and go in pieces a
// DWORD can count.
OVERLAPPED at_offset(std::int64_t offset) {
    OVERLAPPED at{};
    const auto where = static_cast<std::uint64_t>(offset);
    at.Offset = static_cast<DWORD>(where & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(where >> 32);
    return at;
}
DWORD piece_of(std::int64_t left) { return static_cast<DWORD>(std::min<std::int64_t>(left, 1 << 30)); }

constexpr DWORD COPY_PIECE = 1 << 16;

}  // namespace

// ---- Reading --------------------------------------------------------------------

Result<File> open_for_reading(const std::string& path) {
    // Shared for writing and deleting too: while we read, a save elsewhere
    // may still put a new file in this one's place.  Folders open as well
    // (reading them then fails), as on POSIX.
    const HANDLE handle =
        ::CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    return file_of(handle);
}

Error create_empty(const std::string& path) {
    const HANDLE handle = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    ::CloseHandle(handle);
    return {};
}

Result<std::int64_t> read_at(const File& file, std::int64_t offset, char* buffer, std::int64_t size) {
    std::int64_t done = 0;
    while (done < size) {
        // The offset goes with each read.  (On a handle opened for ordinary
        // reads Windows also moves the file position; nothing here uses it.)
        OVERLAPPED at = at_offset(offset + done);
        const DWORD want = piece_of(size - done);
        DWORD got = 0;
        if (!::ReadFile(handle_of(file), buffer + done, want, &got, &at)) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_HANDLE_EOF) break;
            return error_from(code);
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

// ---- Writing safely -------------------------------------------------------------

Result<Temporary> create_temporary(const std::string& folder, const std::string& prefix) {
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    const std::uint64_t seed = static_cast<std::uint64_t>(counter.QuadPart) ^
                               (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^ ::GetTickCount64();
    return create_under_fresh_name(folder, prefix, seed, [](const std::string& path) -> Result<File> {
        // CREATE_NEW never opens a file that existed.  No FILE_SHARE_DELETE:
        // while we hold it, nobody (a tidying save in another process
        // included) can remove it, and the handle goes when we die.
        // DELETE: it is renamed and removed through this handle (replace(),
        // discard()).
        const HANDLE handle = ::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return last_error();
        return file_of(handle);
    });
}

int remove_stale_temporaries(const std::string& folder, const std::string& prefix) {
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileW(wide(join(folder, prefix + "*")).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int removed = 0;
    do {
        // The pattern also matches the short 8.3 names: look at the long one.
        const std::string name = narrow(entry.cFileName, std::wcslen(entry.cFileName));
        if (!is_temporary_name(name, prefix)) continue;
        // Only a plain file: a folder or a link of that name is not ours.
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        // A temporary still being written is open without delete sharing,
        // so removing it fails: it is left alone.
        if (::DeleteFileW(wide(join(folder, name)).c_str())) ++removed;
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return removed;
}

Error write_at(const File& file, std::int64_t offset, const char* data, std::int64_t size) {
    std::int64_t done = 0;
    while (done < size) {
        OVERLAPPED at = at_offset(offset + done);
        const DWORD want = piece_of(size - done);
        DWORD put = 0;
        if (!::WriteFile(handle_of(file), data + done, want, &put, &at)) return last_error();
        if (put == 0) return error_from(ERROR_DISK_FULL);
        done += put;
    }
    return {};
}

Error copy_range(const File& from, const File& to, std::int64_t offset, std::int64_t length) {
    // Windows can tell the holes only of files marked sparse, which no
    // settings file is: every byte is copied.
    std::vector<char> buffer(COPY_PIECE);
    const std::int64_t end = offset + length;
    while (offset < end) {
        const std::int64_t want = std::min<std::int64_t>(COPY_PIECE, end - offset);
        const Result<std::int64_t> n = read_at(from, offset, buffer.data(), want);
        if (!n) return n.error();
        if (*n == 0) return {};  // the file became shorter while we copied
        if (Error e = write_at(to, offset, buffer.data(), *n)) return e;
        offset += *n;
    }
    return {};
}

Error set_size(const File& file, std::int64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    if (!::SetFileInformationByHandle(handle_of(file), FileEndOfFileInfo, &end, sizeof end)) return last_error();
    return {};
}

// Windows has no umask: what limits a new file is the folder's access list.
std::uint32_t default_file_mode() { return 0666; }

Error set_mode(const File& file, std::uint32_t mode) {
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(handle_of(file), FileBasicInfo, &basic, sizeof basic)) return last_error();
    DWORD attributes = basic.FileAttributes;
    if ((mode & 0222) == 0) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    } else {
        attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    }
    if (attributes == basic.FileAttributes) return {};
    // Zero times leave the times as they are; a file with no attribute at
    // all is "normal".
    basic = FILE_BASIC_INFO{};
    basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    if (!::SetFileInformationByHandle(handle_of(file), FileBasicInfo, &basic, sizeof basic)) return last_error();
    return {};
}

Error set_owner(const File&, std::int64_t, std::int64_t) { return {}; }

Error flush(const File& file) {
    if (!::FlushFileBuffers(handle_of(file))) return last_error();
    return {};
}

// Windows writes a rename through to the disk when asked to (replace()
// does); a folder itself cannot be flushed.
Error flush_folder(const std::string&) { return {}; }

namespace {

// The full name of path: ReplaceFile takes no relative ones.
std::wstring full_name(const std::string& path) {
    const std::wstring name = wide(path);
    const DWORD n = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (n == 0) return name;
    std::wstring full(n, L'\0');
    const DWORD written = ::GetFullPathNameW(name.c_str(), n, full.data(), nullptr);
    if (written == 0 || written >= n) return name;
    full.resize(written);
    return full;
}

}  // namespace

namespace {

// Renames the open file over to through its own handle, which has DELETE
// access: nobody else can take the temporary away meanwhile, and no moment
// passes in which to names nothing.  With the POSIX rules of Windows 10 and
// later on NTFS, to may be open (the handles keep reading the old file);
// the classic rename, for older systems and other file systems, replaces to
// only where nobody has it open.
DWORD rename_open_file(HANDLE handle, const std::wstring& to, bool posix_rules) {
    constexpr auto FILE_RENAME_INFO_EX = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);  // FileRenameInfoEx
    constexpr DWORD REPLACE_IF_EXISTS = 0x1;
    constexpr DWORD POSIX_SEMANTICS = 0x2;
    const std::size_t name_bytes = to.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    // The flags share their place with ReplaceIfExists, whose TRUE is the
    // flag REPLACE_IF_EXISTS.
    const DWORD flags = posix_rules ? REPLACE_IF_EXISTS | POSIX_SEMANTICS : REPLACE_IF_EXISTS;
    std::memcpy(info, &flags, sizeof flags);
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name_bytes);
    std::memcpy(info->FileName, to.data(), name_bytes);
    const FILE_INFO_BY_HANDLE_CLASS kind = posix_rules ? FILE_RENAME_INFO_EX : FileRenameInfo;
    if (::SetFileInformationByHandle(handle, kind, info, static_cast<DWORD>(buffer.size()))) return ERROR_SUCCESS;
    return ::GetLastError();
}

}  // namespace

Error replace(const Temporary& from, const std::string& to) {
    const HANDLE handle = handle_of(from.file);
    const std::wstring target = full_name(to);
    DWORD code = rename_open_file(handle, target, true);
    if (code == ERROR_INVALID_PARAMETER || code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION ||
        code == ERROR_CALL_NOT_IMPLEMENTED) {
        // The classic rename fails while anybody has it open, even for a
        // moment: the game reading its settings, another save looking at
        // the file, a virus scanner or the indexer.  Such a look is over in
        // milliseconds; a file held open longer keeps the old one.
        constexpr int TRIES = 100;
        constexpr DWORD PAUSE_MS = 10;
        for (int tried = 1;; ++tried) {
            code = rename_open_file(handle, target, false);
            if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || tried == TRIES) break;
            ::Sleep(PAUSE_MS);
        }
    }
    // Where it failed, to is still the old file.
    if (code != ERROR_SUCCESS) return error_from(code);
    // The data were flushed before; this writes the rename through too.
    ::FlushFileBuffers(handle);
    return {};
}

void discard(Temporary& temporary) {
    if (temporary.file.is_open()) {
        // Deleted through our own handle, which no tidying save can share,
        // when it closes.
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        const bool marked =
            ::SetFileInformationByHandle(handle_of(temporary.file), FileDispositionInfo, &disposition, sizeof disposition);
        temporary.file.close();
        if (!marked) ::DeleteFileW(wide(temporary.path).c_str());
    }
    temporary.path.clear();
}

void FolderLock::release() {
    if (native_ == NONE) return;
    const HANDLE mutex = reinterpret_cast<HANDLE>(std::exchange(native_, NONE));
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
}

Result<FolderLock> lock_folder(const std::string& folder) {
    // Windows cannot lock a folder: a mutex named after the folder's
    // identity (its volume and index, whatever name reached it) stands in,
    // shared by every process of this user's session.
    const Result<FileInfo> info = file_info(folder, true);
    if (!info) return FolderLock();
    wchar_t name[64];
    std::swprintf(name, sizeof name / sizeof name[0], L"Local\\kruxola-save-%016llx-%016llx",
                  static_cast<unsigned long long>(info->device), static_cast<unsigned long long>(info->index));
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name);
    if (mutex == nullptr) return FolderLock();
    // A save that died holding it leaves it abandoned: ours then.
    const DWORD waited = ::WaitForSingleObject(mutex, FOLDER_LOCK_WAIT_MS);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return FolderLock(reinterpret_cast<std::intptr_t>(mutex));
    ::CloseHandle(mutex);
    if (waited == WAIT_TIMEOUT) return Error{EBUSY, std::strerror(EBUSY)};
    return FolderLock();
}

Error remove(const std::string& path) {
    if (!::DeleteFileW(wide(path).c_str())) return last_error();
    return {};
}

}  // namespace platform::os
