// Fuzzing the whole read path of both settings files: the fuzzer's bytes
// become "data.DAT" and "DATa.DAT" of a directory of our own, the program
// reads them the way it does at every visit to the title screen and when a
// two-player screen is built, and what it got must be what the fields hold
// under their rules.  Neither file may change.
//
// Input: byte 0 says which files exist (bit 0 "data.DAT", bit 1 "DATa.DAT"),
// bytes 1 and 2 (little-endian) how many of the remaining bytes go to
// "data.DAT"; the rest is "DATa.DAT".

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "data/settings.hpp"
#include "platform/services.hpp"

namespace {

constexpr const char* SETTINGS_FILE = "data.DAT";
constexpr const char* NAMES_FILE = "DATa.DAT";

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "settings_fuzz: %s\n", what);
    std::abort();
}

void write_whole(const char* name, std::string_view bytes) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fault("cannot write an input file");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) fault("cannot write an input file");
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// The file's bytes, or nothing when it does not exist.
bool read_whole(const char* name, std::string& out) {
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

// Bytes [from, from + width) of the file, code 0 past its end.
std::string field_of(std::string_view file, std::size_t from, std::size_t width) {
    std::string f(width, '\0');
    for (std::size_t i = 0; i < width; ++i) {
        if (from + i < file.size()) f[i] = file[from + i];
    }
    return f;
}

bool same_number(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// What a field must read as where the answer is plain without a number
// parser: no digit at all is 0, and a short whole number that nothing
// continues is that number.
void check_number_rules(std::string_view field, double value) {
    bool any_digit = false;
    for (const char c : field) any_digit = any_digit || is_digit(c);
    if (!any_digit && !same_number(value, 0.0)) fault("a field without a digit did not read as 0");

    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t' || field[i] == '\n')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    const std::size_t from = i;
    long whole = 0;
    while (i < field.size() && is_digit(field[i]) && i - from < 9) whole = whole * 10 + (field[i++] - '0');
    if (i == from || i - from >= 9) return;
    const char next = i < field.size() ? field[i] : '\0';
    if (is_digit(next) || next == '.' || next == 'e' || next == 'E' || next == 'd' || next == 'D') return;
    const double expected = negative ? -static_cast<double>(whole) : static_cast<double>(whole);
    if (value != expected) fault("a plain whole number did not read as itself");
}

}  // namespace

namespace {

char work_directory[] = "/tmp/kruxola-fuzz-XXXXXX";

void remove_work_directory() {
    ::unlink(SETTINGS_FILE);
    ::unlink(NAMES_FILE);
    if (::chdir("/") == 0) ::rmdir(work_directory);
}

}  // namespace

// The program reads its files from the current directory, so the fuzzer
// runs in a directory of its own: give it absolute paths for its corpus
// and artifacts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (::mkdtemp(work_directory) == nullptr || ::chdir(work_directory) != 0) fault("cannot make a directory to work in");
    std::atexit(remove_work_directory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const unsigned flags = size > 0 ? data[0] : 3u;
    const std::string_view rest = size > 3 ? input.substr(3) : std::string_view{};
    const std::size_t split = size > 2 ? (static_cast<std::size_t>(data[1]) | static_cast<std::size_t>(data[2]) << 8) % (rest.size() + 1) : 0;
    const bool settings_present = (flags & 1u) != 0;
    const bool names_present = (flags & 2u) != 0;
    const std::string_view settings_bytes = rest.substr(0, split);
    const std::string_view names_bytes = rest.substr(split);

    ::unlink(SETTINGS_FILE);
    ::unlink(NAMES_FILE);
    if (settings_present) write_whole(SETTINGS_FILE, settings_bytes);
    if (names_present) write_whole(NAMES_FILE, names_bytes);
    struct stat settings_before {}, names_before {};
    ::stat(SETTINGS_FILE, &settings_before);
    ::stat(NAMES_FILE, &names_before);

    data::settings() = data::Settings{};
    data::load_settings();
    const double fresh_control = data::read_control_setting();

    // A missing file reads as code 0 throughout.
    const std::string_view settings_file = settings_present ? settings_bytes : std::string_view{};
    const std::string_view names_file = names_present ? names_bytes : std::string_view{};

    const std::string control_field = field_of(settings_file, 0, 20);
    const std::string level_field = field_of(settings_file, 128, 5);
    const data::Settings& s = data::settings();
    if (!same_number(s.control_setting, platform::text_to_number(control_field))) fault("control setting is not its field");
    if (!same_number(s.computer_level, platform::text_to_number(level_field))) fault("computer level is not its field");
    if (!same_number(fresh_control, s.control_setting)) fault("the control setting read afresh differs");
    check_number_rules(control_field, s.control_setting);
    check_number_rules(level_field, s.computer_level);
    if (s.first_name != field_of(names_file, 256, 9)) fault("first name is not bytes 256..264");
    if (s.second_name != field_of(names_file, 384, 9)) fault("second name is not bytes 384..392");

    // Only ever read: a file that existed is as it was; a missing one now
    // exists and is empty.
    std::string after;
    if (!read_whole(SETTINGS_FILE, after)) fault("data.DAT is missing after reading");
    if (after != settings_file) fault("data.DAT changed");
    if (!read_whole(NAMES_FILE, after)) fault("DATa.DAT is missing after reading");
    if (after != names_file) fault("DATa.DAT changed");
    struct stat settings_after {}, names_after {};
    ::stat(SETTINGS_FILE, &settings_after);
    ::stat(NAMES_FILE, &names_after);
    if (settings_present && (settings_after.st_mtim.tv_sec != settings_before.st_mtim.tv_sec ||
                             settings_after.st_mtim.tv_nsec != settings_before.st_mtim.tv_nsec)) {
        fault("data.DAT was written to");
    }
    if (names_present && (names_after.st_mtim.tv_sec != names_before.st_mtim.tv_sec ||
                          names_after.st_mtim.tv_nsec != names_before.st_mtim.tv_nsec)) {
        fault("DATa.DAT was written to");
    }

    // Nothing else appears beside them.
    DIR* dir = ::opendir(".");
    if (dir == nullptr) fault("cannot list the directory");
    int entries = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++entries;
    }
    ::closedir(dir);
    if (entries != 2) fault("reading the settings left other files behind");
    return 0;
}
