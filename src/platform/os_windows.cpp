// The operating system underneath, on Windows.
//
// Names reach us as UTF-8 and go to the wide-character calls, so that any
// name the folder can hold works whatever the code page.  Windows takes '/'
// as well as '\' between the parts of a name, and so do we.
//
// Windows ignores case in file names: "data.DAT" and "DATa.DAT" are one file
// there.  Nothing here tries to tell them apart; file_info() gives both
// names the same device and index, which is how callers see it.
#include "platform/os.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace platform::os {

namespace {

// ---- Text ----------------------------------------------------------------------

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), n);
    return result;
}

std::string narrow(const wchar_t* text, std::size_t length) {
    if (length == 0) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(std::max(n, 0)), '\0');
    if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), result.data(), n, nullptr, nullptr);
    return result;
}
std::string narrow(const std::wstring& text) { return narrow(text.data(), text.size()); }

// ---- Errors ----------------------------------------------------------------------

// Windows' error numbers, as the errno values callers test.
int errno_of(DWORD code) {
    switch (code) {
        case ERROR_SUCCESS: return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_NAME:
        case ERROR_MOD_NOT_FOUND: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_INVALID_ACCESS:
        case ERROR_CANNOT_MAKE:
        case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EBUSY;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
        case ERROR_BAD_EXE_FORMAT:
        case ERROR_EXE_MACHINE_TYPE_MISMATCH:
        case ERROR_EXE_MARKED_INVALID:
        case ERROR_BAD_FORMAT: return ENOEXEC;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION: return ENOTSUP;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        default: return EIO;
    }
}

std::string system_message(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = n > 0 && text != nullptr ? narrow(text, n) : std::string();
    if (text != nullptr) ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                                message.back() == '.')) {
        message.pop_back();
    }
    if (message.empty()) message = "Windows error " + std::to_string(code);
    return message;
}

Error error_from(DWORD code) { return Error{errno_of(code), system_message(code)}; }
Error last_error() { return error_from(::GetLastError()); }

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

HANDLE handle_of(const File& file) { return reinterpret_cast<HANDLE>(file.native()); }
File file_of(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? File() : File(reinterpret_cast<std::intptr_t>(handle));
}

bool separator(char c) { return c == '\\' || c == '/'; }

// ---- Looking at files ------------------------------------------------------------

Result<FileInfo> info_of(HANDLE handle) {
    FileInfo info;
    // Devices (CON, NUL, a pipe) are no files at all.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        info.type = FileType::other;
        return info;
    }
    BY_HANDLE_FILE_INFORMATION data{};
    if (!::GetFileInformationByHandle(handle, &data)) return last_error();
    info.type = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileType::directory : FileType::regular;
    info.device = data.dwVolumeSerialNumber;
    info.index = (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
    if (info.type == FileType::directory) {
        info.mode = 0777;
    } else {
        info.mode = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    }
    info.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    info.links = data.nNumberOfLinks > 0 ? data.nNumberOfLinks : 1;
    return info;
}

// Opens a name only to look at it: no access to its data, shared with
// everybody, folders included.
HANDLE open_to_look(const std::string& path, bool follow_links) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (!follow_links) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    return ::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, flags, nullptr);
}

// A reparse point that is not a link (a deduplicated or cloud file, say)
// is the file itself as far as we are concerned.
bool is_link_tag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

// The letters and digits create_temporary puts after the prefix.
bool temporary_letter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}
constexpr std::size_t TEMPORARY_LETTERS = 6;

constexpr DWORD COPY_PIECE = 1 << 16;

// ---- Programs -----------------------------------------------------------------------

// Windows starts a program named without an extension from its ".exe", as
// the command prompt and CreateProcess do: "./kruxola" is "./kruxola.exe".
std::string program_file(const std::string& path) {
    std::size_t name_start = path.size();
    while (name_start > 0 && !separator(path[name_start - 1])) --name_start;
    if (path.find('.', name_start) != std::string::npos) return path;
    return path + ".exe";
}

bool ends_with_ignoring_case(const std::string& text, const char* end) {
    const std::string tail(end);
    if (text.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = text[text.size() - tail.size() + i];
        if (static_cast<char>(std::tolower(static_cast<unsigned char>(c))) != tail[i]) return false;
    }
    return true;
}

// One argument as the C run-time's command-line parser reads it back:
// quoted when it holds a blank or a quote, with backslashes doubled where
// they stand before a quote.
void append_argument(std::wstring& line, const std::wstring& argument) {
    if (!line.empty()) line += L' ';
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') line.append(backslashes * 2 + 1, L'\\');
        else line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

}  // namespace

Error File::close() {
    if (native_ == NONE) return {};
    const HANDLE handle = reinterpret_cast<HANDLE>(std::exchange(native_, NONE));
    if (!::CloseHandle(handle)) return last_error();
    return {};
}

// ---- Looking at files -----------------------------------------------------------

Result<FileInfo> file_info(const std::string& path, bool follow_links) {
    const HANDLE handle = open_to_look(path, follow_links);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    Result<FileInfo> result = info_of(handle);
    if (result && !follow_links) {
        // Opened without following: a link if its reparse point is one.
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
            (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && is_link_tag(tag.ReparseTag)) {
            result->type = FileType::link;
        }
    }
    ::CloseHandle(handle);
    return result;
}

Result<FileInfo> file_info(const File& file) { return info_of(handle_of(file)); }

Result<std::string> resolve_links(const std::string& path) {
    const HANDLE handle = open_to_look(path, true);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    std::wstring name(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
    if (n >= name.size()) {
        name.resize(n + 1);
        n = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
    }
    const DWORD code = n == 0 ? ::GetLastError() : ERROR_SUCCESS;
    ::CloseHandle(handle);
    if (n == 0) return error_from(code);
    name.resize(n);
    // "\\?\C:\..." is the long form of "C:\..."; "\\?\UNC\server\..." of
    // "\\server\...".
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        name = L"\\\\" + name.substr(8);
    } else if (name.rfind(L"\\\\?\\", 0) == 0) {
        name = name.substr(4);
    }
    return narrow(name);
}

std::string folder_of(const std::string& path) {
    std::size_t slash = std::string::npos;
    for (std::size_t i = path.size(); i > 0; --i) {
        if (separator(path[i - 1])) {
            slash = i - 1;
            break;
        }
    }
    // "C:name" lies in the current folder of drive C.
    const bool drive = path.size() >= 2 && path[1] == ':';
    if (slash == std::string::npos) return drive ? path.substr(0, 2) : ".";
    // The root of a drive ("C:\") or of the current drive ("\") keeps its
    // separator.
    if (slash == 0 || (drive && slash == 2)) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    std::size_t start = path.size();
    while (start > 0 && !separator(path[start - 1])) --start;
    if (start == 0 && path.size() >= 2 && path[1] == ':') start = 2;
    return path.substr(start);
}

std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (separator(folder.back()) || (folder.size() == 2 && folder[1] == ':')) return folder + name;
    return folder + "\\" + name;
}

Result<std::vector<std::string>> list_folder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileW(wide(join(folder, "*")).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) return names;
        return error_from(code);
    }
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") names.push_back(narrow(name));
    } while (::FindNextFileW(find, &entry));
    const DWORD code = ::GetLastError();
    ::FindClose(find);
    if (code != ERROR_NO_MORE_FILES) return error_from(code);
    return names;
}

std::string current_folder() {
    const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return ".";
    std::wstring here(n, L'\0');
    const DWORD written = ::GetCurrentDirectoryW(n, here.data());
    if (written == 0 || written >= n) return ".";
    here.resize(written);
    return narrow(here);
}

Error make_folders(const std::string& path) {
    const std::wstring folder = wide(path);
    // Every folder on the way is tried; those above the last may exist, or
    // be a drive or a share's root, or be beyond this user's rights: the
    // last one says whether the way was open.
    for (std::size_t at = folder.find_first_of(L"\\/", 1); at != std::wstring::npos;
         at = folder.find_first_of(L"\\/", at + 1)) {
        ::CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    }
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return last_error();
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return error_from(ERROR_DIRECTORY);
    return {};
}

Error change_folder(const std::string& path) {
    if (!::SetCurrentDirectoryW(wide(path).c_str())) return last_error();
    return {};
}

std::optional<std::string> environment(const std::string& name) {
    const wchar_t* set = ::_wgetenv(wide(name).c_str());
    if (set == nullptr) return std::nullopt;
    return narrow(set, std::wcslen(set));
}

// Windows owners are security identifiers, not numbers: no file here has a
// numeric owner either (FileInfo::owner is -1).
std::int64_t user_id() { return -1; }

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
    static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    std::uint64_t state = static_cast<std::uint64_t>(counter.QuadPart) ^
                          (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^ ::GetTickCount64();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name = prefix;
        for (std::size_t i = 0; i < TEMPORARY_LETTERS; ++i) {
            // splitmix64: well spread names from a poor seed.
            std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            z ^= z >> 31;
            name += LETTERS[z % (sizeof LETTERS - 1)];
        }
        const std::string candidate = join(folder, name);
        // CREATE_NEW never opens a file that existed.  No FILE_SHARE_DELETE:
        // while we hold it, nobody (a tidying save in another process
        // included) can remove it, and the handle goes when we die.
        const HANDLE handle = ::CreateFileW(wide(candidate).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return Temporary{file_of(handle), candidate};
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return error_from(code);
    }
    return error_from(ERROR_FILE_EXISTS);
}

int remove_stale_temporaries(const std::string& folder, const std::string& prefix) {
    WIN32_FIND_DATAW entry{};
    const std::wstring wide_prefix = wide(prefix);
    const HANDLE find = ::FindFirstFileW(wide(join(folder, prefix + "*")).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int removed = 0;
    do {
        const std::wstring name = entry.cFileName;
        // The pattern also matches the short 8.3 names: look at the long one.
        if (name.size() != wide_prefix.size() + TEMPORARY_LETTERS || name.compare(0, wide_prefix.size(), wide_prefix) != 0)
            continue;
        if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(wide_prefix.size()), name.end(), temporary_letter))
            continue;
        // Only a plain file: a folder or a link of that name is not ours.
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        // A temporary still being written is open without delete sharing,
        // so removing it fails: it is left alone.
        if (::DeleteFileW(wide(join(folder, narrow(name))).c_str())) ++removed;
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

// Renames from over to in one step with the POSIX rules of Windows 10 and
// later on NTFS: to may be open (the handles keep reading the old file).
// Older systems and other file systems refuse the request as unknown.
bool posix_rename(const std::wstring& from, const std::wstring& to, DWORD& code) {
    constexpr auto FILE_RENAME_INFO_EX = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);  // FileRenameInfoEx
    constexpr DWORD REPLACE_IF_EXISTS = 0x1;
    constexpr DWORD POSIX_SEMANTICS = 0x2;
    const HANDLE handle = ::CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        code = ::GetLastError();
        return false;
    }
    const std::size_t name_bytes = to.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    // The flags share their place with ReplaceIfExists.
    const DWORD flags = REPLACE_IF_EXISTS | POSIX_SEMANTICS;
    std::memcpy(info, &flags, sizeof flags);
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name_bytes);
    std::memcpy(info->FileName, to.data(), name_bytes);
    const bool done = ::SetFileInformationByHandle(handle, FILE_RENAME_INFO_EX, info, static_cast<DWORD>(buffer.size()));
    code = done ? ERROR_SUCCESS : ::GetLastError();
    ::CloseHandle(handle);
    return done;
}

}  // namespace

Error replace(const std::string& from, const std::string& to) {
    const std::wstring target = full_name(to);
    const std::wstring replacement = full_name(from);
    // One step, even with the old file open: Windows 10 and later on NTFS.
    DWORD code = ERROR_SUCCESS;
    if (posix_rename(replacement, target, code)) return {};
    if (code != ERROR_INVALID_PARAMETER && code != ERROR_NOT_SUPPORTED && code != ERROR_INVALID_FUNCTION &&
        code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) {
        return error_from(code);
    }
    // One step where nobody holds the old file open: MoveFileEx replaces it
    // on the same volume, and with write-through returns once the change is
    // on the disk.  Where it fails, to is still the old file.
    if (::MoveFileExW(replacement.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return {};
    }
    // Otherwise Windows will not rename over a file that is open anywhere,
    // not even with delete sharing.  ReplaceFile could, but in two steps
    // with a moment in which the name is missing; a save that fails here
    // keeps the old file instead.
    return last_error();
}

Error remove(const std::string& path) {
    if (!::DeleteFileW(wide(path).c_str())) return last_error();
    return {};
}

// ---- Programs -------------------------------------------------------------------

std::string executable_path() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0) return {};
        if (n < name.size()) {
            name.resize(n);
            break;
        }
        if (name.size() >= 32768) return {};
        name.resize(name.size() * 2);
    }
    const std::string path = narrow(name);
    const Result<std::string> resolved = resolve_links(path);
    return resolved ? *resolved : path;
}

bool runnable(const std::string& path) {
    const std::string program = program_file(path);
    if (!ends_with_ignoring_case(program, ".exe") && !ends_with_ignoring_case(program, ".com")) return false;
    const Result<FileInfo> info = file_info(program, true);
    return info && info->type == FileType::regular;
}

Error exec(const std::string& path, const std::vector<std::string>& arguments) {
    // Windows has no exec: the other program is started with our current
    // folder, our environment and our standard handles, and once it is
    // running this one ends.
    const std::wstring program = wide(program_file(path));
    std::wstring line;
    append_argument(line, program);
    for (const std::string& argument : arguments) append_argument(line, wide(argument));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const HANDLE standard[] = {::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE),
                               ::GetStdHandle(STD_ERROR_HANDLE)};
    const bool have_standard = std::any_of(std::begin(standard), std::end(standard),
                                           [](HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; });
    if (have_standard) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = standard[0];
        startup.hStdOutput = standard[1];
        startup.hStdError = standard[2];
    }
    PROCESS_INFORMATION started{};
    // Handle inheritance passes on the standard handles only: every file
    // this program opens is not inheritable.
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, have_standard ? TRUE : FALSE, 0, nullptr,
                          nullptr, &startup, &started)) {
        return last_error();
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    std::fflush(nullptr);
    ::ExitProcess(0);
}

// ---- Time -----------------------------------------------------------------------

std::int64_t local_time_of_day_ms() {
    SYSTEMTIME local{};
    ::GetLocalTime(&local);
    return ((local.wHour * 60LL + local.wMinute) * 60LL + local.wSecond) * 1000 + local.wMilliseconds;
}

// ---- Signals --------------------------------------------------------------------

// Closing the console of a console program is a close request SDL already
// turns into a quit; there are no hang-ups.
void treat_hangup_as_termination() {}

}  // namespace platform::os
