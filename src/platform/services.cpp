#include "platform/services.hpp"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/flow.hpp"
#include "platform/host.hpp"
#include "platform/input.hpp"
#include "platform/os.hpp"
#include "platform/screen.hpp"

namespace platform {

namespace {

struct ServicesState {
    Millis tone_ends_at = 0;
    bool tone_started = false;
    // xoshiro256** state; any seed gives a full-period generator.
    std::uint64_t random[4] = {0x9E3779B97F4A7C15ULL, 0xBF58476D1CE4E5B9ULL, 0x94D049BB133111EBULL,
                               0x2545F4914F6CDD1DULL};
};

ServicesState g;

std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t next_random() {
    std::uint64_t* s = g.random;
    const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr std::string_view GAME_PROGRAM = "kruxola";

}  // namespace

void failure_report(std::string_view program, const std::vector<std::string>& lines) {
    constexpr std::string_view LAST_LINE = "Hit any key to return to system";
    const std::string name(program);
    for (const std::string& line : lines) std::fprintf(stderr, "%s: %s\n", name.c_str(), line.c_str());
    std::fprintf(stderr, "%s\n", std::string(LAST_LINE).c_str());
    // The report stays on the screen until a key is pressed.
    clear_screen();
    set_text_colour(LIGHT_GREY);
    set_cursor(1, 1);
    for (const std::string& line : lines) print_text(std::string_view(line).substr(0, TEXT_COLUMNS), LINE_END);
    print_text(LAST_LINE, LINE_END);
    const std::uint64_t before = key_presses_arrived();
    try {
        while (key_presses_arrived() == before) host().wait(NO_DEADLINE);
    } catch (const ProgramEnd&) {
        // Closing the window here still ends with the failure status.
    }
    host().shutdown();
    throw ProgramEnd{1};
}

// ---- Record files ---------------------------------------------------------------

RecordFile open_record_file(std::string_view name) {
    const std::string path(name);
    // The settings files are only ever read, and a FIFO of that name must
    // not hang the program: open_for_reading never waits.
    os::Error error;
    os::File file = os::open_for_reading(path, error);
    if (!file.is_open() && error.code == ENOENT) {
        os::create_empty(path);
        file = os::open_for_reading(path, error);
    }
    RecordFile record;
    record.file = std::move(file);
    return record;
}

std::string read_record(const RecordFile& file, int record, int width) {
    if (width <= 0) return {};
    std::string field(static_cast<std::size_t>(width), '\0');
    if (!file.file.is_open() || record < 1) return field;
    const std::int64_t offset = static_cast<std::int64_t>(record - 1) * RECORD_LENGTH;
    // End of file, a directory, or a read error: the rest stays code 0.
    os::Error error;
    os::read_at(file.file, offset, field.data(), static_cast<std::int64_t>(field.size()), error);
    return field;
}

void close_file(RecordFile& file) { file.file.close(); }

// ---- Numbers from text ------------------------------------------------------------

double text_to_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;

    // Copy just the characters that belong to the number, so that the
    // conversion below never sees anything our grammar does not allow.
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) {
        number += text[i++];
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && is_digit(text[i])) {
            number += text[i++];
            ++digits;
        }
    }
    if (digits == 0) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        std::size_t exponent_digits = 0;
        while (j < text.size() && is_digit(text[j])) {
            exponent += text[j++];
            ++exponent_digits;
        }
        if (exponent_digits > 0) number += exponent;
    }
    // strtod saturates to +-HUGE_VAL or 0 on overflow and underflow; there
    // is nothing undefined about a huge exponent or a long run of digits.
    return std::strtod(number.c_str(), nullptr);
}

// ---- Tones ------------------------------------------------------------------------

void play_tone(int frequency_hz, int ticks) {
    // The second of two tones waits for the first inside this one step: the
    // host takes input meanwhile, but no handler runs.
    while (g.tone_started && host().now() < g.tone_ends_at) host().wait(g.tone_ends_at);
    const Millis duration = static_cast<Millis>(std::lround(ticks * 1000.0 / TICKS_PER_SECOND));
    if (duration <= 0) return;
    host().start_tone(frequency_hz, duration);
    g.tone_started = true;
    g.tone_ends_at = host().now() + duration;
}

// ---- Clock and random numbers -------------------------------------------------------

double clock_seconds() {
    const std::int64_t ms = host().time_of_day_ms();
    const std::int64_t hundredths = ms / 10;
    return static_cast<double>(hundredths / 100) + static_cast<double>(hundredths % 100) / 100.0;
}

void seed_random(double seed) {
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof seed);
    std::memcpy(&bits, &seed, sizeof bits);
    for (std::uint64_t& word : g.random) word = splitmix64(bits);
}

double random_unit() {
    // The top 53 bits make a double in [0, 1) with every value equally likely.
    return static_cast<double>(next_random() >> 11) * 0x1.0p-53;
}

// ---- Ending -------------------------------------------------------------------------

void run_program(std::string_view name) {
    const std::string path(name);
    os::Error error;
    os::FileInfo info;
    const os::File file = os::open_for_reading(path, error);
    const bool openable = file.is_open() && !os::file_info(file, info) && info.type == os::FileType::regular;
    if (!openable) failure_report(GAME_PROGRAM, {"File not found: " + path});
    if (!os::runnable(path)) failure_report(GAME_PROGRAM, {"Cannot run " + path + ": " + std::strerror(EACCES)});

    host().shutdown();
    // No shell in between: the program named is the program run, from the
    // current directory.
    const std::string relative = path.find('/') == std::string::npos ? "./" + path : path;
    host().exec_program(relative);
    const int failure = errno;
    std::fprintf(stderr, "kruxola: cannot start %s: %s\n", path.c_str(), std::strerror(failure));
    throw ProgramEnd{1};
}

void end_program() {
    host().shutdown();
    throw ProgramEnd{0};
}

void reset_services_state() { g = ServicesState{}; }

}  // namespace platform
