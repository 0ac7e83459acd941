// What the Windows files of the operating-system layer share: the text
// conversion between UTF-8 and Windows' wide characters, Windows' errors as
// the errno values callers test, and the handles inside a File.  Included
// by the os_windows*.cpp files only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/os.hpp"
#include "platform/windows_api.hpp"

namespace platform::os::windows {

std::wstring wide(const std::string& text);
std::string narrow(const wchar_t* text, std::size_t length);
inline std::string narrow(const std::wstring& text) { return narrow(text.data(), text.size()); }

// The Error of a Windows error number, and of the calling thread's last one.
Error error_from(DWORD code);
inline Error last_error() { return error_from(::GetLastError()); }

inline HANDLE handle_of(const File& file) { return reinterpret_cast<HANDLE>(file.native()); }
inline File file_of(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? File() : File(reinterpret_cast<std::intptr_t>(handle));
}

inline bool separator(char c) { return c == '\\' || c == '/'; }

}  // namespace platform::os::windows
