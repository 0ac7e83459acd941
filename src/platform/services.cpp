#include "platform/services.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/flow.hpp"
#include "platform/host.hpp"
#include "platform/input.hpp"
#include "platform/mix.hpp"
#include "platform/os.hpp"
#include "platform/programs.hpp"
#include "platform/screen.hpp"

namespace platform {

namespace {

struct ServicesState {
    Millis tone_ends_at = 0;
    bool tone_started = false;
    // xoshiro256** state; any seed gives a full-period generator.
    std::uint64_t random[4] = {0x9E3779B97F4A7C15ULL, 0xBF58476D1CE4E5B9ULL, 0x94D049BB133111EBULL,
                               0x2545F4914F6CDD1DULL};
    // Asked of the system on first use.
    std::optional<std::string> own_folder;
};

ServicesState g;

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

constexpr std::string_view GAME_PROGRAM = GAME.name;

}  // namespace

std::vector<std::string> wrap_lines(const std::vector<std::string>& lines, std::size_t width) {
    std::vector<std::string> out;
    if (width == 0) return out;
    for (const std::string& line : lines) {
        std::string_view rest = line;
        if (rest.empty()) out.emplace_back();
        while (!rest.empty()) {
            if (rest.size() <= width) {
                out.emplace_back(rest);
                break;
            }
            // The last blank that lets the line end within the width; a
            // word longer than a whole line is split where the line ends.
            std::size_t cut = rest.rfind(' ', width);
            if (cut != std::string_view::npos) {
                // A word that no line can hold starts right here instead,
                // filling this line, rather than leaving it nearly empty.
                const std::size_t word_end = std::min(rest.find(' ', cut + 1), rest.size());
                if (word_end - (cut + 1) > width) cut = std::string_view::npos;
            }
            std::size_t next = cut + 1;
            while (cut != std::string_view::npos && cut > 0 && rest[cut - 1] == ' ') --cut;
            if (cut == std::string_view::npos || cut == 0) {
                cut = width;
                next = width;
            }
            out.emplace_back(rest.substr(0, cut));
            rest.remove_prefix(next);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        }
    }
    return out;
}

void print_error_line(std::string_view program, std::string_view line) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program.size()), program.data(), static_cast<int>(line.size()),
                 line.data());
}

void failure_report(std::string_view program, const std::vector<std::string>& lines) {
    constexpr std::string_view LAST_LINE = "Hit any key to return to system";
    for (const std::string& line : lines) print_error_line(program, line);
    std::fprintf(stderr, "%s\n", std::string(LAST_LINE).c_str());
    // The report stays on the screen until a key is pressed.  Whatever does
    // not fit above the last line is on standard error.
    std::vector<std::string> shown = wrap_lines(lines, TEXT_COLUMNS);
    if (shown.size() > static_cast<std::size_t>(TEXT_ROWS - 1)) shown.resize(TEXT_ROWS - 1);
    clear_screen();
    set_text_colour(LIGHT_GREY);
    set_cursor(1, 1);
    for (const std::string& line : shown) print_text(line, LINE_END);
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
    os::Result<os::File> file = os::open_for_reading(path);
    if (!file && file.error().code == ENOENT) {
        os::create_empty(path);
        file = os::open_for_reading(path);
    }
    RecordFile record;
    if (file) record.file = std::move(*file);
    return record;
}

std::string read_record(const RecordFile& file, int record, int width) {
    if (width <= 0) return {};
    std::string field(static_cast<std::size_t>(width), '\0');
    if (!file.file.is_open() || record < 1) return field;
    const std::int64_t offset = static_cast<std::int64_t>(record - 1) * RECORD_LENGTH;
    // End of file, a directory, or a read error: the rest stays code 0.
    os::read_at(file.file, offset, field.data(), static_cast<std::int64_t>(field.size()));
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

const std::string& own_folder() {
    if (!g.own_folder) {
        const os::Result<std::string> path = os::executable_path();
        g.own_folder = path ? os::folder_of(*path) : std::string();
    }
    return *g.own_folder;
}

void set_own_folder(std::string folder) { g.own_folder = std::move(folder); }

std::vector<std::string> program_places(std::string_view name) {
    const std::string file(name);
    // Relative to the current directory, never looked up on PATH.
    std::vector<std::string> places = {"./" + file};
    const std::string& own = own_folder();
    if (!own.empty()) {
        places.push_back(os::join(own, file));
        // An installed game: <prefix>/bin (or games) and the build's
        // <prefix>/libexec/kruxola.
        places.push_back(os::join(os::join(os::folder_of(own), KRUXOLA_INSTALL_CONTROLS_DIR), file));
    }
    return places;
}

std::string why_not_started(int error_code) {
    switch (error_code) {
        case ENOEXEC:
            return "it is not a program this computer can run";
        case ENOENT:
            // The file itself was there: what it asks to be run by is not.
            return "a program it needs to run is missing";
        case EACCES:
        case EPERM:
            return "this user may not run it";
        case ETXTBSY:
            return "it is being written to";
        case ENOMEM:
        case E2BIG:
            return "there is not enough memory";
        default:
            return std::strerror(error_code);
    }
}

void hand_over(std::string_view program, const std::string& path, std::string_view shown) {
    // A close request that arrived while the last step ran (a signal, the
    // window's close button) ends the program here, and nothing is started.
    // Each pump takes input up to the next button press.
    for (int i = 0; i < 16; ++i) host().pump();

    host().shutdown();
    const Error failed = host().exec_program(path);
    // Still here: the window is gone, and the runner brings it back for the
    // report.
    throw HandOverFailure{std::string(program),
                          {"Cannot start " + std::string(shown) + ": " + why_not_started(failed.code)}};
}

namespace {

bool owned_by_us_or_root(const os::FileInfo& info, std::int64_t me) { return info.owner == me || info.owner == 0; }

// The current directory's program is the very file of another place (the
// game was started in its own folder): it came with the game.
bool came_with_the_game(const os::FileInfo& info, const std::vector<std::string>& places) {
    return std::any_of(places.begin() + 1, places.end(), [&](const std::string& place) {
        const os::Result<os::FileInfo> other = os::file_info(place, true);
        return other && os::same_file(*other, info);
    });
}

}  // namespace

Error trusted_program(const std::string& path) {
    const std::int64_t me = os::user_id();
    if (me < 0) return {};
    const os::Result<os::FileInfo> name = os::file_info(path, false);
    if (!name) return name.error();
    if (name->type == os::FileType::link && !owned_by_us_or_root(*name, me)) {
        return {EPERM, "it is a link of another user"};
    }
    const os::Result<std::string> real = os::resolve_links(path);
    if (!real) return real.error();
    const os::Result<os::FileInfo> file = os::file_info(*real, true);
    if (!file) return file.error();
    if (!owned_by_us_or_root(*file, me)) return {EPERM, "it belongs to another user"};
    if ((file->mode & 022) != 0) return {EPERM, "others may change it"};
    // Whoever may change a folder on the way may put another program there.
    for (std::string folder = os::folder_of(*real);; folder = os::folder_of(folder)) {
        const os::Result<os::FileInfo> info = os::file_info(folder, true);
        if (!info) return info.error();
        if (!owned_by_us_or_root(*info, me)) return {EPERM, "its folder " + folder + " belongs to another user"};
        if ((info->mode & 022) != 0 && (info->mode & 01000) == 0) {
            return {EPERM, "others may change its folder " + folder};
        }
        if (os::folder_of(folder) == folder) break;
    }
    return {};
}

void run_program(std::string_view name) {
    const std::string file(name);
    const std::vector<std::string> places = program_places(name);
    std::string found;
    std::string unrunnable;  // the first file of that name that cannot be run
    std::string passed_over;  // why the current directory's was not trusted
    for (const std::string& place : places) {
        const os::Result<os::FileInfo> info = os::file_info(place, true);
        if (!info || info->type != os::FileType::regular) continue;
        if (place == places.front() && !came_with_the_game(*info, places)) {
            if (const Error distrust = trusted_program(place)) {
                print_error_line(GAME_PROGRAM, "not starting " + place + " of this folder: " + distrust.message +
                                                   "; the one that came with the game instead");
                passed_over = distrust.message;
                continue;
            }
        }
        if (os::runnable(place)) {
            found = place;
            break;
        }
        if (unrunnable.empty()) unrunnable = place;
    }
    if (found.empty() && unrunnable.empty() && !passed_over.empty()) {
        failure_report(GAME_PROGRAM, {"Cannot start " + file + ": " + passed_over});
    }
    if (found.empty() && unrunnable.empty()) failure_report(GAME_PROGRAM, {"File not found: " + file});
    // The current directory's program by its bare name, as the player
    // knows it; one from elsewhere by where it is.
    auto shown = [&](const std::string& place) { return place == places.front() ? file : place; };
    if (found.empty()) failure_report(GAME_PROGRAM, {"Cannot start " + shown(unrunnable) + ": " + why_not_started(EACCES)});
    hand_over(GAME_PROGRAM, found, shown(found));
}

void end_program() {
    host().shutdown();
    throw ProgramEnd{0};
}

void reset_services_state() { g = ServicesState{}; }

}  // namespace platform
