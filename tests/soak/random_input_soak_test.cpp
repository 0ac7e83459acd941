// Seeded random play through every screen of the program: keys the game
// knows and keys it does not, with and without Shift, Ctrl, Alt and the
// lock keys, presses of every mouse button anywhere and on every hot spot,
// bursts faster than the program waits, and the settings files rewritten
// between series.  The checking host (soak_support.hpp) looks at the whole
// program at every wait; on top of that a few plain actions must have their
// plain effect (a digit on an empty cell in a keypad turn places a cross,
// Enter answers an open box ...).
//
// Length: KRUXOLA_SOAK_EVENTS actions per seed (default short), or
// KRUXOLA_SOAK_SECONDS of seeds one after the other for each profile.
// KRUXOLA_SOAK_SEED=n repeats one seed.  The player's input is written in
// the one input language (support/script.hpp) and played from that text; a
// failure prints the seed, the step and the lines just before it, and writes
// the whole program run as a scenario (KRUXOLA_SOAK_REPRO names the file),
// which SoakReplay plays again under the checks:
//   KRUXOLA_SOAK_REPLAY=FILE kruxola_tests --gtest_filter='SoakReplay.*'
// and headless_dump FILE DIR turns into the screen after every step.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/dialogs.hpp"
#include "e2e/scenario.hpp"
#include "game/board.hpp"
#include "platform/input.hpp"
#include "shell/shell.hpp"
#include "soak/soak_support.hpp"
#include "support/script.hpp"
#include "support/sim.hpp"

namespace soak {
namespace {

// ---- Profiles --------------------------------------------------------------------

// How a player of this profile spreads their actions, in relative weights.
struct Profile {
    const char* name;
    std::uint64_t seed;
    int meaningful;  // an action that the screen showing serves
    int noise_key;   // any key, often with modifiers
    int noise_mouse; // any button anywhere
    int burst;       // several actions at once or a few ms apart
    int wait;        // virtual time passing
    int files;       // the settings files rewritten
};

void PrintTo(const Profile& p, std::ostream* os) { *os << p.name; }

const Profile PROFILES[] = {
    {"mixed", 1, 60, 12, 12, 8, 4, 4},
    {"keyboard", 2, 55, 35, 2, 5, 2, 1},
    {"mouse", 3, 55, 3, 35, 5, 2, 1},
    {"bursts", 4, 40, 10, 10, 35, 3, 2},
    {"file_churn", 5, 50, 10, 10, 5, 5, 20},
};

// ---- What the player can press -------------------------------------------------------

struct KeyCode {
    std::uint8_t scan;
    bool extended;
};

// Every key the game gives a meaning to somewhere.
constexpr KeyCode GAME_KEYS[] = {
    {79, false}, {80, false}, {81, false}, {75, false}, {76, false}, {77, false}, {71, false}, {72, false},
    {73, false}, {1, false},  {28, false}, {57, false}, {72, true},  {80, true},  {75, true},  {77, true},
};

// And a good many it does not.
constexpr KeyCode OTHER_KEYS[] = {
    {28, true},  {71, true},  {79, true},  {73, true},  {81, true},  {82, true},  {83, true},  {82, false},
    {83, false}, {74, false}, {78, false}, {55, false}, {53, true},  {15, false}, {14, false}, {2, false},
    {3, false},  {10, false}, {11, false}, {12, false}, {16, false}, {17, false}, {25, false}, {30, false},
    {31, false}, {44, false}, {50, false}, {59, false}, {60, false}, {68, false}, {87, false}, {88, false},
    {42, false}, {54, false}, {29, false}, {56, false}, {29, true},  {56, true},  {91, true},  {92, true},
    {93, true},  {70, false}, {69, true},  {55, true},  {57, true},  {1, true},   {0, false},  {127, false},
};

constexpr std::uint8_t NUM_LOCK = 69;
constexpr std::uint8_t CAPS_LOCK = 58;

constexpr std::uint8_t MODIFIERS[] = {platform::SHIFT_LEFT, platform::SHIFT_RIGHT, platform::SHIFT_CTRL,
                                      platform::SHIFT_ALT, platform::SHIFT_LEFT | platform::SHIFT_CTRL,
                                      platform::SHIFT_ALT | platform::SHIFT_CTRL};

// Places a press may land: the hot spots of every screen, their edges and
// just beside them.
constexpr std::array<int, 2> SPOTS[] = {
    // menu items, their frame lines and just outside
    {325, 182}, {325, 214}, {325, 246}, {325, 278}, {251, 173}, {399, 191}, {250, 182}, {400, 214},
    {325, 172}, {325, 192}, {325, 204}, {325, 256}, {325, 288}, {325, 198}, {249, 246},
    // box buttons, frame lines, box edges
    {282, 247}, {352, 247}, {251, 236}, {314, 258}, {321, 236}, {384, 258}, {315, 247}, {320, 247},
    {282, 235}, {352, 259}, {317, 247}, {200, 180}, {440, 280}, {199, 179}, {441, 281},
    // cell centres, grid lines, outline and beside it
    {190, 130}, {310, 130}, {430, 130}, {190, 250}, {310, 250}, {430, 250}, {190, 370}, {310, 370},
    {430, 370}, {131, 71}, {249, 189}, {250, 250}, {370, 130}, {310, 190}, {310, 310}, {130, 250},
    {490, 250}, {310, 70}, {310, 430}, {129, 250}, {491, 250}, {310, 69}, {310, 431}, {489, 429},
    // the corners of the surface
    {0, 0}, {639, 0}, {0, 479}, {639, 479},
};

// ---- Settings files ----------------------------------------------------------------------

const char* const NUMBER_TEXTS[] = {
    "1", "2", "0", "", "3", " 2", "2.0", "+2", "\t2", "\n1", "2e0", "1e999", "-0", "2.", "7", "-1", "65535",
    "abc", "2abc", "99999999999999999999", "0.5", "1.999", "3e0", " +3", "-3", "4", ".", "e2", "\r2", "2 1",
};

std::string random_bytes(std::mt19937_64& rng, std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

// A field of the given width starting with text, filled up with blanks, code
// 0 or anything at all.
std::string field(std::mt19937_64& rng, const std::string& text, std::size_t width) {
    std::string f = text.substr(0, width);
    const int filler = static_cast<int>(rng() % 3);
    while (f.size() < width) f += filler == 0 ? ' ' : filler == 1 ? '\0' : static_cast<char>(rng() & 0x7F);
    return f;
}

std::string settings_file(std::mt19937_64& rng) {
    const std::string control = NUMBER_TEXTS[rng() % std::size(NUMBER_TEXTS)];
    const std::string level = NUMBER_TEXTS[rng() % std::size(NUMBER_TEXTS)];
    std::string bytes = field(rng, control, 128);
    switch (rng() % 4) {
        case 0: return bytes.substr(0, rng() % 129);  // cut short, maybe inside the control field
        case 1: return bytes + level;                  // ends inside the level record
        default: return bytes + field(rng, level, 128) + random_bytes(rng, rng() % 64);
    }
}

std::string name_bytes(std::mt19937_64& rng) {
    std::string name;
    const std::size_t length = rng() % 13;
    for (std::size_t i = 0; i < length; ++i) {
        switch (rng() % 4) {
            case 0: name += static_cast<char>(1 + rng() % 31); break;     // control codes
            case 1: name += static_cast<char>(128 + rng() % 128); break;  // the upper half
            default: name += static_cast<char>('A' + rng() % 26); break;
        }
    }
    return name;
}

std::string names_file(std::mt19937_64& rng) {
    std::string bytes = random_bytes(rng, 256) + field(rng, name_bytes(rng), 128) + field(rng, name_bytes(rng), 128);
    if (rng() % 3 == 0) bytes.resize(256 + rng() % 256);
    return bytes;
}

// Where a program run ended: what a replay of its scenario must end with too.
std::string end_state(const sim::Sim& s) {
    const View v = look();
    std::ostringstream out;
    out << screen_name(v.screen) << (v.dialog ? ", box open" : "") << "; board";
    for (int d = 1; d <= 9; ++d) out << " " << board_cells()[static_cast<std::size_t>(cell_of(d))];
    out << "; scores " << game::series().score_one << ":" << game::series().score_two << "; " << s.tones().size()
        << " tones; ";
    if (s.ended()) {
        out << "ended with status " << s.exit_status();
        if (s.handed_over_to()) out << ", handed over to " << *s.handed_over_to();
    } else {
        out << "running";
    }
    return out.str();
}

// ---- The player ----------------------------------------------------------------------------

struct FileRecord {
    bool present = false;
    std::string bytes;
    std::filesystem::file_time_type written{};
};

enum class ControlsExe { missing, executable, not_executable, directory };

class Soak {
public:
    Soak(const Profile& p, std::uint64_t seed, long events, Watchdog& watchdog)
        : profile_(p), seed_(seed), events_(events), rng_(seed), watchdog_(watchdog) {
        // The language's and the screen reader's tables are built on first
        // use: before the first heap figure, not between two of them.
        script::key_of("Return");
        reader::text_at(1, 1, 1);
    }
    ~Soak() {
        // A scenario is kept only when it shows a fault.
        scenario_.close();
        std::error_code ec;
        if (failure_.empty() && !scenario_path_.empty()) std::filesystem::remove(scenario_path_, ec);
    }
    Soak(const Soak&) = delete;
    Soak& operator=(const Soak&) = delete;

    // Plays until the actions are used up or something is wrong; returns the
    // report of what was wrong, empty when nothing was.
    std::string run() {
        while (step_ < events_ && failure_.empty()) {
            play_one_run();
        }
        return failure_;
    }

    const Checker& checker() const { return checker_; }
    long steps() const { return step_; }
    int runs() const { return runs_; }
    const std::array<long, SCREEN_COUNT>& screens() const { return screens_; }
    // The scenario of every finished program run, and how it ended.
    struct Recorded {
        std::string scenario;
        std::string end;
    };
    void keep_records() { keep_records_ = true; }
    const std::vector<Recorded>& records() const { return records_; }
    int handovers() const { return handovers_; }
    int farewells() const { return farewells_; }
    int reports() const { return reports_; }
    int closes() const { return closes_; }
    long responses() const { return responses_; }
    std::size_t heap_growth() const { return heap_growth_; }

private:
    const Profile& profile_;
    std::uint64_t seed_;
    long events_;
    std::mt19937_64 rng_;
    Watchdog& watchdog_;
    Checker checker_;

    long step_ = 0;
    int runs_ = 0;
    std::string failure_;
    // The scenario of this program run, written as it is played (kept in a
    // file, so that it takes no heap the memory checks would count): the
    // set-up directives, then the step lines; the last lines also here.
    std::string scenario_path_;
    std::ofstream scenario_;
    std::array<std::string, 12> last_lines_{};
    std::size_t lines_played_ = 0;
    // The inputs of the step line being made up, each with its delay.
    std::vector<std::pair<platform::Millis, std::string>> pending_;
    bool keep_records_ = false;
    std::vector<Recorded> records_;

    CheckedRun* run_ = nullptr;
    FileRecord data_file_, names_file_;
    ControlsExe controls_ = ControlsExe::missing;
    bool left_down_ = false, right_down_ = false, middle_down_ = false;
    bool ended_by_close_ = false;

    std::array<long, SCREEN_COUNT> screens_{};
    int handovers_ = 0, farewells_ = 0, reports_ = 0, closes_ = 0;
    long responses_ = 0;
    std::size_t heap_growth_ = 0;
    std::optional<std::size_t> heap_after_first_run_;

    int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }

    sim::Sim& sim() { return run_->sim(); }

    // An input of the step line being made up, arriving delay ms after the others.
    void input(const std::string& text, platform::Millis delay = 0) { pending_.emplace_back(delay, text); }

    // The step line of the pending inputs.  The first arrives at the line's
    // instant; the others as much later as they were put off beyond it.
    std::string pending_line() {
        std::string line;
        const platform::Millis first = pending_.empty() ? 0 : pending_.front().first;
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            if (i > 0) line += " ; ";
            const platform::Millis after = pending_[i].first - first;
            if (i > 0 && after > 0) line += "+" + std::to_string(after) + " ";
            line += pending_[i].second;
        }
        pending_.clear();
        return line;
    }

    // Starts this program run's scenario afresh.
    void begin_scenario() {
        if (scenario_path_.empty()) {
            const char* named = std::getenv("KRUXOLA_SOAK_REPRO");
            scenario_path_ = named != nullptr && *named != '\0'
                                 ? std::string(named)
                                 : (std::filesystem::temp_directory_path() /
                                    ("kruxola-soak-" + std::string(profile_.name) + "-" + std::to_string(seed_) + "-" +
                                     std::to_string(::getpid()) + ".e2e"))
                                       .string();
        }
        scenario_.close();
        scenario_.open(scenario_path_, std::ios::trunc);
        scenario_ << "# A program run of the random-input soak: profile " << profile_.name << ", seed " << seed_
                  << ", run " << runs_ << ".\n";
        lines_played_ = 0;
    }

    void write_line(const std::string& line) {
        scenario_ << line << "\n";
        scenario_.flush();
    }

    std::string scenario_text() const {
        std::ifstream in(scenario_path_);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void report(const std::string& what) {
        if (!failure_.empty()) return;
        std::ostringstream out;
        out << what << "\n  profile " << profile_.name << ", seed " << seed_ << ", run " << runs_ << ", step " << step_
            << " (repeat with KRUXOLA_SOAK_SEED=" << seed_ << " --gtest_filter=*" << profile_.name << ")\n";
        write_line("# the fault was found in the step above: " + what.substr(0, what.find('\n')));
        if (scenario_) {
            out << "  this program run is written to " << scenario_path_ << " (KRUXOLA_SOAK_REPLAY=" << scenario_path_
                << " --gtest_filter='SoakReplay.*' plays it again)\n";
        }
        out << "  its last steps:\n";
        const std::size_t n = std::min(lines_played_, last_lines_.size());
        for (std::size_t i = lines_played_ - n; i < lines_played_; ++i) {
            out << "    " << last_lines_[i % last_lines_.size()] << "\n";
        }
        failure_ = out.str();
    }

    // ---- files ----

    std::filesystem::path path_of(const char* name) { return std::filesystem::path(sim().directory()) / name; }

    void note_written(FileRecord& record, const char* name, const std::string& bytes) {
        record.present = true;
        record.bytes = bytes;
        record.written = std::filesystem::last_write_time(path_of(name));
    }

    // A set-up directive of the scenario, carried out as the end-to-end
    // runner carries it out.
    void set_up(const std::string& line) {
        write_line(line);
        e2e::Directive d;
        std::istringstream words(line);
        words >> d.verb;
        for (std::string w; words >> w;) d.args.push_back(w);
        e2e::Scenario scenario;
        scenario.setup.push_back(d);
        e2e::create_files(scenario, sim().directory(), "");
    }

    void set_up_settings(FileRecord& record, const char* name, const std::string& bytes) {
        set_up(std::string("record ") + name + " 1 " + script::escape(bytes));
        note_written(record, name, bytes);
    }

    void churn_files() {
        const int r = below(5);
        const char* name = r == 1 || r == 2 ? "DATa.DAT" : "data.DAT";
        FileRecord& record = r == 1 || r == 2 ? names_file_ : data_file_;
        if (r < 2) {
            input(std::string("remove ") + name);
            settle();
            record = FileRecord{};
            return;
        }
        const std::string bytes = r == 2 ? names_file(rng_) : settings_file(rng_);
        input(std::string("write ") + name + " " + script::escape(bytes));
        settle();
        note_written(record, name, bytes);
    }

    // The program only ever reads the two files; opening a missing one
    // creates it empty.
    void check_files() {
        for (auto [record, name] : {std::pair{&data_file_, "data.DAT"}, std::pair{&names_file_, "DATa.DAT"}}) {
            const std::filesystem::path p = path_of(name);
            std::error_code ec;
            if (!record->present) {
                if (std::filesystem::exists(p, ec)) {
                    if (std::filesystem::file_size(p, ec) != 0) report(std::string(name) + " was written by the program");
                }
                continue;
            }
            if (sim().read_file(name) != record->bytes) report(std::string(name) + " was changed by the program");
            if (std::filesystem::last_write_time(p, ec) != record->written) report(std::string(name) + " was touched by the program");
        }
    }

    // The set-up directives of the four kinds of controls.exe.
    void place_controls_exe() {
        controls_ = static_cast<ControlsExe>(below(4));
        switch (controls_) {
            case ControlsExe::missing: break;
            case ControlsExe::executable: set_up("program controls.exe"); break;
            case ControlsExe::not_executable:
                set_up("record controls.exe 1 " + script::escape("#!/bin/sh\nexit 0\n"));
                break;
            case ControlsExe::directory: set_up("folder controls.exe"); break;
        }
    }

    // ---- one program run, from start to its end ----

    void play_one_run() {
        ++runs_;
        {
            CheckedRun run(checker_);
            run_ = &run;
            play_program(run);
            run_ = nullptr;
        }
        if (!failure_.empty()) return;
        // The run is over and its Sim gone: nothing of it stays on the heap.
        const std::size_t heap = heap_bytes();
        // (The scenarios kept for a replay are the test's own heap.)
        if (keep_records_) return;
        if (!heap_after_first_run_) {
            heap_after_first_run_ = heap;
        } else if (heap > *heap_after_first_run_ + HEAP_SLACK) {
            heap_growth_ = heap - *heap_after_first_run_;
            report("the heap grew by " + std::to_string(heap_growth_) + " bytes over finished runs");
        }
    }

    void play_program(CheckedRun& run) {
        left_down_ = right_down_ = middle_down_ = false;
        ended_by_close_ = false;
        data_file_ = names_file_ = FileRecord{};
        begin_scenario();
        pending_.clear();
        if (chance(85)) set_up_settings(data_file_, "data.DAT", settings_file(rng_));
        if (chance(85)) set_up_settings(names_file_, "DATa.DAT", names_file(rng_));
        place_controls_exe();

        watchdog_.arm(where("start"));
        run.start();
        watchdog_.disarm();
        after_settle();

        std::optional<std::size_t> heap_at_title;
        while (step_ < events_ && failure_.empty() && !sim().ended()) {
            const View v = look();
            if (v.screen == Screen::title && v.menu && !v.dialog) {
                // Everything of a series is gone again at the title screen.
                const std::size_t heap = program_heap(sim());
                if (!heap_at_title) {
                    heap_at_title = heap;
                } else if (heap > *heap_at_title + HEAP_SLACK) {
                    report("the heap grew by " + std::to_string(heap - *heap_at_title) + " bytes between two title screens");
                }
            }
            act(v);
            ++step_;
        }
        if (failure_.empty()) {
            if (sim().ended()) check_end();
            check_files();
        }
        if (keep_records_ && failure_.empty()) records_.push_back(Recorded{scenario_text(), end_state(sim())});
    }

    static constexpr std::size_t HEAP_SLACK = 64 * 1024;

    std::string where(const char* what) {
        std::ostringstream out;
        out << "profile " << profile_.name << ", seed " << seed_ << ", step " << step_ << ", " << what
            << " (repeat with KRUXOLA_SOAK_SEED=" << seed_ << ")";
        return out.str();
    }

    // Plays the pending inputs as one step line.
    void settle() {
        const std::string line = pending_line();
        write_line(line);
        // (A shortened copy: the report shows where the run was, the file has it all.)
        last_lines_[lines_played_++ % last_lines_.size()] = line.size() > 160 ? line.substr(0, 157) + "..." : line;
        watchdog_.arm(where(line.c_str()));
        run_->play(line);
        watchdog_.disarm();
        after_settle();
    }

    void advance(platform::Millis ms) {
        pending_.clear();
        input("wait " + std::to_string(ms));
        settle();
    }

    void after_settle() {
        if (checker_.failed()) {
            report(checker_.violation());
            return;
        }
        if (sim().ended()) return;
        const View v = look();
        screens_[static_cast<std::size_t>(v.screen)]++;
    }

    void check_end() {
        const View v = look();
        if (sim().handed_over_to()) {
            ++handovers_;
            if (*sim().handed_over_to() != "./controls.exe") report("handed over to " + *sim().handed_over_to());
            if (controls_ != ControlsExe::executable) report("handed over to a controls.exe that cannot run");
            if (sim().exit_status() != 0) report("the hand-over did not end with status 0");
            std::error_code ec;
            if (!std::filesystem::equivalent(sim().handed_over_in_directory(), sim().directory(), ec)) {
                report("the hand-over happened in another directory");
            }
            return;
        }
        if (v.screen == Screen::failure_report) {
            ++reports_;
            if (controls_ == ControlsExe::executable) report("the failure report for a controls.exe that can run");
            if (sim().exit_status() != 1) report("the failure report did not end with status 1");
            return;
        }
        if (ended_by_close_) {
            ++closes_;
            if (sim().exit_status() != 0) report("closing the window did not end with status 0");
            return;
        }
        if (v.screen == Screen::farewell) {
            ++farewells_;
            if (sim().exit_status() != 0) report("the farewell did not end with status 0");
            return;
        }
        report(std::string("the program ended on the ") + screen_name(v.screen) + " with status " +
               std::to_string(sim().exit_status()));
    }

    // ---- actions ----

    std::uint8_t some_modifiers() { return chance(70) ? MODIFIERS[below(static_cast<int>(std::size(MODIFIERS)))] : 0; }

    void send_key(KeyCode k, std::uint8_t modifiers, platform::Millis delay) {
        input("key " + script::modifier_prefix(modifiers) + script::key_name(k.scan, k.extended), delay);
    }

    void send_press(int button, int x, int y, int kind, platform::Millis delay) {
        bool& down = button == 0 ? left_down_ : button == 1 ? right_down_ : middle_down_;
        const char* what = "click";
        if (kind == 1 && button <= 2) {
            down = true;
            what = "press";
        } else if (kind == 2 && button <= 2) {
            down = false;
            what = "release";
        }
        input(std::string(what) + " " + script::at(x, y) + (button == 0 ? "" : " " + script::button_word(button)), delay);
    }

    std::array<int, 2> random_spot() {
        if (chance(60)) return SPOTS[below(static_cast<int>(std::size(SPOTS)))];
        return {below(640), below(480)};
    }

    int random_button() {
        const int r = below(100);
        return r < 75 ? 0 : r < 90 ? 1 : r < 99 ? 2 : 3;
    }

    void noise_key(platform::Millis delay) {
        const int r = below(100);
        if (r < 8) {
            send_key({r < 4 ? NUM_LOCK : CAPS_LOCK, false}, 0, delay);
        } else if (r < 50) {
            send_key(GAME_KEYS[below(static_cast<int>(std::size(GAME_KEYS)))], some_modifiers(), delay);
        } else if (r < 90) {
            send_key(OTHER_KEYS[below(static_cast<int>(std::size(OTHER_KEYS)))], chance(30) ? some_modifiers() : 0, delay);
        } else {
            send_key({static_cast<std::uint8_t>(below(256)), chance(50)}, chance(30) ? some_modifiers() : 0, delay);
        }
    }

    void noise_mouse(platform::Millis delay) {
        const auto spot = random_spot();
        if (chance(10)) {
            input("move " + script::at(spot[0], spot[1]), delay);
            return;
        }
        send_press(random_button(), spot[0], spot[1], chance(80) ? 0 : 1 + below(2), delay);
    }

    // The lock keys back off, and held buttons released, now and then, so
    // that the keys can reach the game again.
    bool tidy_up() {
        if ((platform::num_lock_on() || platform::caps_lock_on()) && chance(40)) {
            send_key({platform::num_lock_on() ? NUM_LOCK : CAPS_LOCK, false}, 0, 0);
            return true;
        }
        if ((left_down_ || right_down_ || middle_down_) && chance(40)) {
            const int button = left_down_ ? 0 : right_down_ ? 1 : 2;
            send_press(button, 300, 450, 2, 0);
            return true;
        }
        return false;
    }

    bool clean() const {
        // More than four keys typed ahead would reach the continue prompt of
        // a game this action ends, and a Space among them would end it at once.
        return !platform::num_lock_on() && !platform::caps_lock_on() && !left_down_ && !right_down_ && !middle_down_ &&
               platform::keyboard_queue_length() <= 4;
    }

    // An empty cell's keypad digit, or any digit.
    int some_digit(bool empty) {
        const Cells c = board_cells();
        std::vector<int> free;
        for (int d = 1; d <= 9; ++d) {
            if ((c[static_cast<std::size_t>(cell_of(d))] == game::EMPTY) == empty) free.push_back(d);
        }
        if (free.empty()) return 1 + below(9);
        return free[static_cast<std::size_t>(below(static_cast<int>(free.size())))];
    }

    // One action that the screen showing serves, and its plain effect when
    // nothing else interferes.
    void meaningful(const View& v) {
        if (tidy_up()) {
            settle();
            return;
        }
        const bool is_clean = clean();
        const Cells before = board_cells();
        const int score_one = game::series().score_one;
        const int score_two = game::series().score_two;

        if (v.dialog) {
            const int r = below(100);
            if (r < 30) {
                // Enter answers with the framed button.
                const bool exit_box = text_is(13, 34, reader::EXIT_TITLE);
                const bool yes = reader::box_state(reader::EXIT_TITLE) == reader::Box::yes_framed ||
                                 reader::box_state(reader::GIVE_UP_TITLE) == reader::Box::yes_framed;
                input("key Return");
                settle();
                if (!is_clean || !failure_.empty()) return;
                ++responses_;
                if (exit_box) {
                    expect_now(yes ? sim().ended() || look().screen == Screen::farewell : look().screen == Screen::title,
                               yes ? "Yes to the exit question did not lead to the farewell" : "No to the exit question did not lead to the title screen");
                } else if (yes) {
                    expect_now(look().screen == Screen::title, "Yes to giving up did not lead to the title screen");
                } else {
                    const View after = look();
                    expect_now(after.screen == v.screen && !after.dialog, "No to giving up did not resume the game");
                    if (!v.prompt) expect_now(board_cells() == before, "No to giving up changed the board");
                }
            } else if (r < 55) {
                input(chance(60) ? "key Right" : "key Left");
                settle();
            } else {
                const int x = chance(50) ? 282 : 352;
                const int spot = below(100);
                if (spot < 70) {
                    send_press(0, x + below(21) - 10, 247 + below(17) - 8, 0, 0);
                } else {
                    const auto s = random_spot();
                    send_press(0, s[0], s[1], 0, 0);
                }
                settle();
            }
            return;
        }

        switch (v.screen) {
            case Screen::title: {
                const int r = below(100);
                const int item = shell::shell_state().selected_item;
                if (r < 35) {
                    const bool down = chance(50);
                    input(down ? "key Down" : "key Up");
                    settle();
                    if (is_clean && failure_.empty() && !sim().ended()) {
                        ++responses_;
                        const int want = down ? item % 4 + 1 : (item + 2) % 4 + 1;
                        expect_now(shell::shell_state().selected_item == want, "an arrow did not move the menu selection by one");
                    }
                } else if (r < 60) {
                    // Mostly the two modes: the other two items end the run.
                    if (item >= 3 && chance(70)) {
                        input("key Up");
                    } else {
                        input("key Return");
                    }
                    settle();
                } else {
                    const int target = chance(85) ? 1 + below(2) : 3 + below(2);
                    const int y = 182 + 32 * (target - 1);
                    send_press(0, 251 + below(149), y - 9 + below(19), 0, 0);
                    settle();
                    if (!is_clean || !failure_.empty()) return;
                    ++responses_;
                    // A press inside an item selects it, or chooses it when it
                    // was selected already.
                    const View after = look();
                    if (target != item) {
                        expect_now(!sim().ended() && after.screen == Screen::title && after.menu &&
                                       shell::shell_state().selected_item == target,
                                   "a press on a menu item that was not selected did not select it");
                    } else if (target == 1) {
                        expect_now(after.screen == Screen::solo_game, "a press on the selected ONE PLAYER MODE did not start it");
                    } else if (target == 2) {
                        expect_now(after.screen == Screen::duo_game, "a press on the selected TWO PLAYER MODE did not start it");
                    } else if (target == 3) {
                        expect_now(sim().ended() || after.screen == Screen::failure_report,
                                   "a press on the selected CONTROL SETUP did not hand over");
                    } else {
                        expect_now(after.dialog && text_is(13, 34, reader::EXIT_TITLE), "a press on the selected EXIT GAME did not ask");
                    }
                }
                return;
            }
            case Screen::farewell: {
                if (chance(60)) {
                    input("key space");
                    settle();
                    if (failure_.empty()) expect_now(sim().ended(), "Space on the farewell screen did not end the program");
                } else {
                    noise_key(0);
                    settle();
                }
                return;
            }
            case Screen::failure_report: {
                chance(70) ? noise_key(0) : noise_mouse(0);
                settle();
                return;
            }
            case Screen::solo_game:
            case Screen::duo_game: break;
            case Screen::unknown: {
                noise_key(0);
                settle();
                return;
            }
        }

        if (v.prompt) {
            const int r = below(100);
            if (r < 45) {
                input("key space");
                settle();
                if (!is_clean || !failure_.empty() || sim().ended()) return;
                ++responses_;
                const View after = look();
                expect_now(!after.prompt, "Space did not end the continue prompt");
                expect_now(game::series().score_one == score_one && game::series().score_two == score_two,
                           "the next game started with other scores");
            } else if (r < 70) {
                // The right or the middle button held down ends the prompt,
                // the left one alone does not.  (The prompt looks at the
                // buttons held at the moment: a press and a release that
                // arrive together are no button held.)
                const auto s = random_spot();
                const int button = chance(40) ? 0 : chance(60) ? 1 : 2;
                const bool hold = chance(70);
                send_press(button, s[0], s[1], hold ? 1 : 0, 0);
                settle();
                if (hold) {
                    const bool ended_prompt = !look().prompt;
                    send_press(button, s[0], s[1], 2, 0);
                    settle();
                    if (!is_clean || !failure_.empty() || sim().ended()) return;
                    ++responses_;
                    if (button == 0) {
                        expect_now(!ended_prompt && look().prompt, "the left button held down ended the continue prompt");
                    } else {
                        expect_now(ended_prompt, "the right or middle button held down did not end the continue prompt");
                    }
                }
            } else if (r < 80 && v.screen == Screen::duo_game) {
                input("key Escape");
                settle();
            } else {
                chance(50) ? noise_key(0) : noise_mouse(0);
                settle();
            }
            return;
        }

        // A turn waits (or the program is between two of them).
        if (chance(6)) {
            input("key Escape");
            settle();
            if (is_clean && failure_.empty() && (v.keypad_turn || v.mouse_turn) && !sim().ended()) {
                ++responses_;
                expect_now(look().dialog, "Esc in a turn did not ask the give-up question");
            }
            return;
        }
        const bool empty_cell = chance(85);
        const int d = some_digit(empty_cell);
        const bool was_empty = before[static_cast<std::size_t>(cell_of(d))] == game::EMPTY;
        if (chance(12)) {
            // An impatient player: the move and another digit or press while
            // the program is still busy with it.
            const platform::Millis later = 20 + below(400);
            if (v.keypad_turn) {
                input(script::keypad(d));
                input(script::keypad(some_digit(true)), later);
            } else {
                const auto [cx, cy] = cell_centre(d);
                input("click " + script::at(cx, cy));
                const auto [ox, oy] = cell_centre(some_digit(true));
                input(chance(50) ? "click " + script::at(ox, oy) : script::keypad(some_digit(true)), later);
            }
            settle();
            return;
        }
        if (v.keypad_turn && is_clean && chance(10)) {
            // The digit with Shift, Ctrl or Alt held is another key code:
            // no move.
            const std::uint8_t modifiers = MODIFIERS[below(static_cast<int>(std::size(MODIFIERS)))];
            send_key({sim::keypad_scan(d), false}, modifiers, 0);
            settle();
            if (!failure_.empty() || sim().ended()) return;
            ++responses_;
            expect_now(board_cells() == before && look().keypad_turn, "a keypad digit with a modifier held made a move");
            return;
        }
        if (v.keypad_turn || (!v.mouse_turn && chance(50))) {
            input(script::keypad(d));
            settle();
            if (!v.keypad_turn || !is_clean || !failure_.empty() || sim().ended()) return;
            ++responses_;
            const Cells after = board_cells();
            if (was_empty) {
                expect_now(after[static_cast<std::size_t>(cell_of(d))] == game::MARK_ONE,
                           "a keypad digit on an empty cell in the keypad turn placed no mark");
            } else {
                expect_now(after == before && look().keypad_turn, "a keypad digit on a marked cell was not ignored");
            }
        } else {
            const auto [cx, cy] = cell_centre(d);
            const int x = cx + below(101) - 50;
            const int y = cy + below(101) - 50;
            send_press(0, x, y, 0, 0);
            settle();
            if (!v.mouse_turn || !is_clean || !was_empty || !failure_.empty() || sim().ended()) return;
            ++responses_;
            const int want = v.screen == Screen::solo_game ? game::MARK_ONE : game::MARK_TWO;
            expect_now(board_cells()[static_cast<std::size_t>(cell_of(d))] == want,
                       "a left press inside an empty cell in the mouse turn placed no mark");
        }
    }

    void expect_now(bool holds, const char* what) {
        if (!holds) report(what);
    }

    void burst() {
        const int n = 2 + below(6);
        // Mostly a few ms apart, faster than the program waits; now and then
        // spread over the length of a pause, so that keys and presses land
        // in the computer's pause, the announcement and the tones.
        const int spread = chance(70) ? 6 : 150;
        platform::Millis at = 0;
        for (int i = 0; i < n; ++i) {
            if (chance(50)) at += below(spread);
            const int r = below(100);
            if (r < 35) {
                send_key(GAME_KEYS[below(static_cast<int>(std::size(GAME_KEYS)))], chance(15) ? some_modifiers() : 0, at);
            } else if (r < 55) {
                noise_key(at);
            } else if (r < 80) {
                const auto [x, y] = cell_centre(1 + below(9));
                send_press(0, x, y, 0, at);
            } else {
                noise_mouse(at);
            }
        }
        settle();
    }

    void act(const View& v) {
        // Weights per mille of the profile's own sum, the window's close
        // button twice in a thousand actions.
        const int sum = profile_.meaningful + profile_.noise_key + profile_.noise_mouse + profile_.burst +
                        profile_.wait + profile_.files;
        int r = below(1000);
        if (r >= 998) {
            input("close");
            ended_by_close_ = true;
            return settle();
        }
        r = r * sum / 998;
        if ((r -= profile_.meaningful) < 0) return meaningful(v);
        if ((r -= profile_.noise_key) < 0) {
            noise_key(0);
            return settle();
        }
        if ((r -= profile_.noise_mouse) < 0) {
            noise_mouse(0);
            return settle();
        }
        if ((r -= profile_.burst) < 0) return burst();
        if ((r -= profile_.wait) < 0) {
            const platform::Millis ms = chance(70) ? below(300) : below(5000);
            return advance(ms);
        }
        churn_files();
    }
};

// ---- The test ----------------------------------------------------------------------------

class RandomInputSoak : public ::testing::TestWithParam<Profile> {};

TEST_P(RandomInputSoak, EveryWaitFindsTheProgramConsistent) {
    const Profile& p = GetParam();
    const long events = env_number("KRUXOLA_SOAK_EVENTS", 1500);
    const long seconds = env_number("KRUXOLA_SOAK_SECONDS", 0);
    Watchdog watchdog(env_number("KRUXOLA_SOAK_HANG_SECONDS", 20));

    std::vector<std::uint64_t> seeds;
    if (env_set("KRUXOLA_SOAK_SEED")) {
        seeds.push_back(static_cast<std::uint64_t>(env_number("KRUXOLA_SOAK_SEED", 1)));
    } else {
        seeds.push_back(p.seed);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);

    long total_steps = 0, responses = 0;
    std::uint64_t waits = 0, checks = 0, games = 0;
    std::array<long, SCREEN_COUNT> screens{};
    int runs = 0, handovers = 0, farewells = 0, reports = 0, closes = 0, seeds_run = 0;
    std::size_t max_stack = 0;
    int kinds = 0;
    for (std::size_t i = 0;; ++i) {
        if (i >= seeds.size()) {
            if (env_set("KRUXOLA_SOAK_SEED") || std::chrono::steady_clock::now() >= until) break;
            seeds.push_back(p.seed + 1000 * i);
        }
        Soak soak(p, seeds[i], events, watchdog);
        const std::string failure = soak.run();
        ++seeds_run;
        ASSERT_TRUE(failure.empty()) << failure;
        const Figures& f = soak.checker().figures();
        total_steps += soak.steps();
        responses += soak.responses();
        waits += f.waits;
        checks += f.checks;
        games += f.games_finished;
        max_stack = std::max(max_stack, f.max_stack);
        kinds = std::max(kinds, f.kinds_of_wait);
        runs += soak.runs();
        handovers += soak.handovers();
        farewells += soak.farewells();
        reports += soak.reports();
        closes += soak.closes();
        for (std::size_t s = 0; s < screens.size(); ++s) screens[s] += soak.screens()[s];
    }

    std::printf("[ soak %s ] %d seeds, %ld actions, %d program runs (%d hand-overs, %d farewells, %d failure reports, "
                "%d closed), %llu games finished, %llu waits checked, %llu invariant checks, %ld plain effects checked, "
                "deepest wait %zu bytes, %d kinds of wait\n",
                p.name, seeds_run, total_steps, runs, handovers, farewells, reports, closes,
                static_cast<unsigned long long>(games), static_cast<unsigned long long>(waits),
                static_cast<unsigned long long>(checks), responses, max_stack, kinds);
    std::printf("[ soak %s ] settles by screen: title %ld, one-player %ld, two-player %ld, farewell %ld, failure report "
                "%ld, unknown %ld\n",
                p.name, screens[static_cast<std::size_t>(Screen::title)], screens[static_cast<std::size_t>(Screen::solo_game)],
                screens[static_cast<std::size_t>(Screen::duo_game)], screens[static_cast<std::size_t>(Screen::farewell)],
                screens[static_cast<std::size_t>(Screen::failure_report)],
                screens[static_cast<std::size_t>(Screen::unknown)]);

    // A soak that never left the title screen would prove nothing.
    EXPECT_GT(screens[static_cast<std::size_t>(Screen::solo_game)] + screens[static_cast<std::size_t>(Screen::duo_game)], 0);
    EXPECT_GT(games, 0u);
}

INSTANTIATE_TEST_SUITE_P(Profiles, RandomInputSoak, ::testing::ValuesIn(PROFILES),
                         [](const ::testing::TestParamInfo<Profile>& info) { return std::string(info.param.name); });

// ---- Reproductions ------------------------------------------------------------------------

// Plays a scenario's set-up and steps on a checked run, as headless_dump
// plays it; returns where it ended.
std::string replay(const e2e::Scenario& scenario, Checker& checker, Watchdog& watchdog) {
    CheckedRun run(checker);
    e2e::create_files(scenario, run.sim().directory(), "");
    watchdog.arm("replaying: start");
    run.start();
    for (const e2e::Directive& d : scenario.steps) {
        if (run.sim().ended() || checker.failed()) break;
        std::string line = d.verb;
        for (const std::string& a : d.args) line += " " + a;
        watchdog.arm("replaying line " + std::to_string(d.line) + ": " + line);
        run.play(line);
    }
    watchdog.disarm();
    return end_state(run.sim());
}

// The soak's program runs, written down as scenarios and played again, end
// where they ended: nothing the soak did is missing from what it writes.
// With KRUXOLA_SOAK_REPLAY=FILE, plays that reproduction under the checks.
TEST(SoakReplay, RecordedProgramRunsEndAsTheyDid) {
    Watchdog watchdog(env_number("KRUXOLA_SOAK_HANG_SECONDS", 20));
    if (env_set("KRUXOLA_SOAK_REPLAY")) {
        const char* path = std::getenv("KRUXOLA_SOAK_REPLAY");
        Checker checker;
        const std::string end = replay(e2e::read_scenario(path), checker, watchdog);
        std::printf("[ replay ] %s ended on: %s\n", path, end.c_str());
        EXPECT_FALSE(checker.failed()) << checker.violation();
        return;
    }
    int runs = 0;
    for (const Profile& p : {PROFILES[0], PROFILES[3], PROFILES[4]}) {
        Soak soak(p, p.seed + 7, 600, watchdog);
        soak.keep_records();
        ASSERT_EQ(soak.run(), "");
        for (const Soak::Recorded& r : soak.records()) {
            std::istringstream text(r.scenario);
            Checker checker;
            EXPECT_EQ(replay(e2e::read_scenario(text, "recorded"), checker, watchdog), r.end) << r.scenario;
            EXPECT_FALSE(checker.failed()) << checker.violation();
            ++runs;
        }
    }
    std::printf("[ replay ] %d recorded program runs replayed\n", runs);
    EXPECT_GT(runs, 3);
}

}  // namespace
}  // namespace soak
