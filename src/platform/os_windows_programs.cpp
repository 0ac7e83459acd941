// The operating system underneath, on Windows: programs, the time, signals
// (os_windows.cpp says what the Windows files share).
#include <cctype>
#include <cstdio>
#include <iterator>

#include "platform/os_windows.hpp"

namespace platform::os {

using namespace windows;

namespace {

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

// ---- Programs -------------------------------------------------------------------

Result<std::string> executable_path() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0) return last_error();
        if (n < name.size()) {
            name.resize(n);
            break;
        }
        if (name.size() >= 32768) return error_from(ERROR_FILENAME_EXCED_RANGE);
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

// ---- Text for the player ---------------------------------------------------------

namespace {

bool usable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

bool text_has_reader() {
    // Asked once: attaching is for the life of the process.
    static const bool has_reader = [] {
        if (usable(::GetStdHandle(STD_OUTPUT_HANDLE)) || usable(::GetStdHandle(STD_ERROR_HANDLE))) return true;
        // Started from a console (cmd): its window shows what is written.
        if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return false;
        std::FILE* ignored = nullptr;
        (void)::freopen_s(&ignored, "CONOUT$", "w", stdout);
        (void)::freopen_s(&ignored, "CONOUT$", "w", stderr);
        return true;
    }();
    return has_reader;
}

// ---- Signals --------------------------------------------------------------------

// Closing the console of a console program is a close request SDL already
// turns into a quit; there are no hang-ups.
void ignore_broken_connections() {}

void treat_hangup_as_termination() {}

// Nor signals to hold: a close request waits in the console's queue.
void hold_termination_signals() {}
void release_termination_signals() {}


}  // namespace platform::os
