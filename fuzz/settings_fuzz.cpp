// Fuzzing the whole read path of both settings files: the fuzzer's bytes
// become "data.DAT" and "DATa.DAT" of a directory of our own, the program
// reads them the way it does at every visit to the title screen and when a
// two-player screen is built, and what it got must be what the fields hold
// under their rules.  Neither file may change.
//
// Then the control-setup program's save writes both files: its four fields
// must land where the reader finds them, padded, and every other byte of
// either file must stay as it was, with nothing left beside them.
//
// Input: byte 0 says which files exist (bit 0 "data.DAT", bit 1 "DATa.DAT")
// and what is saved (bit 2 the control setting, bits 3 and up the level),
// bytes 1 and 2 (little-endian) how many of the remaining bytes go to
// "data.DAT"; the rest is "DATa.DAT".  The names saved are the names read.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "controls/settings_writer.hpp"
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

int count_entries() {
    DIR* dir = ::opendir(".");
    if (dir == nullptr) fault("cannot list the directory");
    int entries = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++entries;
    }
    ::closedir(dir);
    return entries;
}

// The save over the files just read: the names as read (any bytes), the
// control setting and level from the flags.
void check_save(unsigned flags, std::string_view settings_file, std::string_view names_file) {
    controls::SavedValues values;
    values.control_setting = 1 + static_cast<int>((flags >> 2) & 1u);
    values.computer_level = 1 + static_cast<int>((flags >> 3) % 3u);
    values.first_name = data::settings().first_name;
    values.second_name = data::settings().second_name;
    if (controls::save_settings(values)) fault("a save of two ordinary files failed");

    struct Field {
        std::size_t offset, width;
        std::string text;
    };
    const Field fields[] = {
        {controls::CONTROL_FIELD.offset, controls::CONTROL_FIELD.width, std::to_string(values.control_setting)},
        {controls::LEVEL_FIELD.offset, controls::LEVEL_FIELD.width, std::to_string(values.computer_level)},
        {controls::FIRST_NAME_FIELD.offset, controls::FIRST_NAME_FIELD.width, values.first_name.substr(0, 9)},
        {controls::SECOND_NAME_FIELD.offset, controls::SECOND_NAME_FIELD.width, values.second_name.substr(0, 9)},
    };
    for (const auto& [name, old] : {std::pair{SETTINGS_FILE, settings_file}, std::pair{NAMES_FILE, names_file}}) {
        std::string now;
        if (!read_whole(name, now)) fault("a saved file is missing");
        if (now.size() != std::max<std::size_t>(old.size(), controls::FIELDS_END)) fault("a saved file has the wrong size");
        std::string expected(old);
        if (expected.size() < controls::FIELDS_END) expected.resize(controls::FIELDS_END, ' ');
        for (const Field& f : fields) {
            std::string padded = f.text;
            padded.resize(f.width, ' ');
            expected.replace(f.offset, f.width, padded);
        }
        if (now != expected) fault("a saved file is not its old bytes with the four fields put in");
    }
    // What the game reads back is what was saved.
    data::settings() = data::Settings{};
    data::load_settings();
    if (!same_number(data::settings().control_setting, values.control_setting)) fault("saved control setting reads back wrong");
    if (!same_number(data::settings().computer_level, values.computer_level)) fault("saved level reads back wrong");
    if (count_entries() != 2) fault("the save left other files behind");
}

}  // namespace

namespace {

// In memory where the system has a memory file system: every save flushes
// its files to the disk, which on a real disk would hold the fuzzer to a
// few hundred runs a second.
std::string work_directory;

void remove_work_directory() {
    ::unlink(SETTINGS_FILE);
    ::unlink(NAMES_FILE);
    if (::chdir("/") == 0) ::rmdir(work_directory.c_str());
}

}  // namespace

// The program reads its files from the current directory, so the fuzzer
// runs in a directory of its own: give it absolute paths for its corpus
// and artifacts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    struct stat st {};
    const char* base = ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    work_directory = std::string(base) + "/kruxola-fuzz-XXXXXX";
    if (::mkdtemp(work_directory.data()) == nullptr || ::chdir(work_directory.c_str()) != 0) {
        fault("cannot make a directory to work in");
    }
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

    check_save(flags, settings_file, names_file);
    return 0;
}
