// The operating system underneath, on Windows: looking at files, names and
// folders, the environment (os_windows.cpp says what the Windows files
// share).
#include <cwchar>

#include "platform/os_windows.hpp"

namespace platform::os {

using namespace windows;

namespace {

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

}  // namespace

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
    // What this call made goes again when the way turns out closed.
    std::vector<std::wstring> made;
    const auto undo = [&made](Error error) {
        for (auto part = made.rbegin(); part != made.rend(); ++part) ::RemoveDirectoryW(part->c_str());
        return error;
    };
    for (std::size_t at = folder.find_first_of(L"\\/", 1); at != std::wstring::npos;
         at = folder.find_first_of(L"\\/", at + 1)) {
        if (::CreateDirectoryW(folder.substr(0, at).c_str(), nullptr)) made.push_back(folder.substr(0, at));
    }
    if (::CreateDirectoryW(folder.c_str(), nullptr)) {
        made.push_back(folder);
    } else if (::GetLastError() != ERROR_ALREADY_EXISTS) {
        return undo(last_error());
    }
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return undo(last_error());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return undo(error_from(ERROR_DIRECTORY));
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

}  // namespace platform::os
