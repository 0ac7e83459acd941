// Plays a scenario on the headless host and writes the expected screens.
//
//   headless_dump SCENARIO OUTDIR
//
// Writes OUTDIR/step-000.pgm (the screen after start) and one
// OUTDIR/step-NNN.pgm after every step, as 8-bit PGM images whose grey
// values are palette indices 0..15, OUTDIR/tones.txt with one
// "frequency duration_ms" line per tone, and OUTDIR/ended-after with the
// number of the step after which the program ended, if it did, and
// OUTDIR/pointer.txt with one line per screen, "shown" or "hidden": the
// host's mouse pointer then.  The
// scenario's final checks are applied to the headless run too: a scenario
// that does not hold on the headless host is wrong before X is even started.
// Exit status 0 when they hold, 1 when not, 2 on a bad scenario.
// The steps are played by the one input language's player
// (support/script.hpp), as the headless tests and the soak play theirs; a
// reproduction the soak wrote is a scenario too, and shows its screens here.
//
// With the "controls" set-up the hand-overs between the game and the
// control-setup program are followed, as the real programs replace each
// other: CONTROLS_BIN in the environment names the real control-setup
// program, which finds the game beside itself.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/scenario.hpp"
#include "platform/screen.hpp"
#include "platform/services.hpp"
#include "shell/shell.hpp"
#include "support/script.hpp"
#include "support/sim.hpp"
#include "controls/controls.hpp"

namespace {

namespace fs = std::filesystem;

void write_pgm(const std::string& path, const platform::Surface& s) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P5\n" << platform::SCREEN_WIDTH << " " << platform::SCREEN_HEIGHT << "\n15\n";
    out.write(reinterpret_cast<const char*>(s.pixels.data()), static_cast<std::streamsize>(s.pixels.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string step_file(const std::string& dir, std::size_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "/step-%03zu.pgm", n);
    return dir + name;
}

int number(const e2e::Directive& d, std::size_t i) {
    if (i >= d.args.size()) throw std::runtime_error("line " + std::to_string(d.line) + ": " + d.verb + " is short of arguments");
    return std::stoi(d.args[i]);
}

// A step of the scenario, in the language of all scripted play.
void play(sim::Sim& sim, const e2e::Directive& d) {
    std::vector<std::string> words{d.verb};
    words.insert(words.end(), d.args.begin(), d.args.end());
    try {
        script::play_step(sim, script::parse_words(words));
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error("line " + std::to_string(d.line) + ": " + e.what());
    }
}

std::string directory_of(const std::string& path) { return fs::path(path).parent_path().string(); }

// The chain of programs that replace each other in one directory, each on
// a headless host of its own, as each real one is a fresh process.
class Programs {
public:
    // frozen_at: the time of day (ms) at which the clock stands still, or -1
    // for a running clock.
    // layout: the keyboard layout the keys are typed with ("" for US).
    Programs(bool follow_controls, std::string controls_bin, long long frozen_at, std::string layout)
        : follow_controls_(follow_controls),
          controls_bin_(std::move(controls_bin)),
          frozen_at_(frozen_at),
          layout_(std::move(layout)) {}

    sim::Sim& current() { return *sim_; }
    const std::vector<sim::ToneRecord>& tones() const { return tones_; }

    void start_game() {
        replace();
        sim_->start(shell::shell_restart);
    }

    // Follows hand-overs between the game and the control-setup program.
    void follow() {
        while (follow_controls_ && sim_->ended() && sim_->handed_over_to()) {
            const std::string to = *sim_->handed_over_to();
            if (to == "./controls.exe") {
                replace();
                controls::reset_state();
                // The real program looks for the game beside the file its
                // link points to.
                controls::controls_state().own_directory = directory_of(controls_bin_);
                sim_->start(controls::controls_start);
                continue;
            }
            if (fs::path(to).filename() == "kruxola") {
                start_game();
                continue;
            }
            return;
        }
    }

private:
    void replace() {
        if (sim_) tones_.insert(tones_.end(), sim_->tones().begin(), sim_->tones().end());
        sim_.reset();
        sim::SimOptions options;
        options.fresh_directory = false;
        options.layout = layout_;
        if (frozen_at_ >= 0) {
            options.time_of_day_ms = frozen_at_;
            options.frozen_time_of_day = true;
        }
        sim_ = std::make_unique<sim::Sim>(options);
    }

    bool follow_controls_;
    std::string controls_bin_;
    long long frozen_at_;
    std::string layout_;
    std::unique_ptr<sim::Sim> sim_;
    std::vector<sim::ToneRecord> tones_;
};

bool check(const sim::Sim& sim, const e2e::Directive& d) {
    if (d.verb == "exit") {
        const int status = number(d, 0);
        if (sim.ended() && sim.exit_status() == status && !sim.handed_over_to()) return true;
        std::fprintf(stderr, "headless: line %d: expected the program to end with status %d (ended %d, status %d)\n",
                     d.line, status, sim.ended() ? 1 : 0, sim.exit_status());
        return false;
    }
    if (d.verb == "handover") {
        const std::string want = d.args.empty() ? "" : "./" + d.args[0];
        const auto got = sim.handed_over_to();
        if (got && *got == want && sim.handed_over_in_directory() == sim.directory()) return true;
        std::fprintf(stderr, "headless: line %d: expected a hand-over to %s, got %s\n", d.line, want.c_str(),
                     got ? got->c_str() : "none");
        return false;
    }
    return true;
}

std::string describe(const std::vector<sim::ToneRecord>& tones) {
    std::string text;
    for (const sim::ToneRecord& t : tones) {
        text += " " + std::to_string(t.frequency_hz) + " Hz for " + std::to_string(t.duration) + " ms;";
    }
    return tones.empty() ? " none" : text;
}

// "tones": some tones; "tones none": not one; "tones HZ:TICKS ...": exactly
// these, in order.
bool check_tones(const std::vector<sim::ToneRecord>& tones, const e2e::Directive& d) {
    if (d.args.size() == 1 && d.args[0] == "none") {
        if (tones.empty()) return true;
        std::fprintf(stderr, "headless: line %d: expected no tones, got%s\n", d.line, describe(tones).c_str());
        return false;
    }
    if (d.args.empty()) {
        if (!tones.empty()) return true;
        std::fprintf(stderr, "headless: line %d: expected tones, none were played\n", d.line);
        return false;
    }
    bool ok = d.args.size() == tones.size();
    for (std::size_t i = 0; i < d.args.size(); ++i) {
        const std::string& pair = d.args[i];
        const std::size_t colon = pair.find(':');
        if (colon == std::string::npos) throw std::runtime_error("line " + std::to_string(d.line) + ": tones takes HZ:TICKS, not " + pair);
        const int hz = std::stoi(pair.substr(0, colon));
        const double ticks = std::stod(pair.substr(colon + 1));
        const auto ms = static_cast<platform::Millis>(std::lround(ticks * 1000.0 / platform::TICKS_PER_SECOND));
        ok = ok && i < tones.size() && tones[i].frequency_hz == hz && tones[i].duration == ms;
    }
    if (!ok) {
        std::string wanted;
        for (const std::string& pair : d.args) wanted += " " + pair;
        std::fprintf(stderr, "headless: line %d: expected the tones (Hz:ticks)%s, got%s\n", d.line, wanted.c_str(),
                     describe(tones).c_str());
    }
    return ok;
}

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: headless_dump SCENARIO OUTDIR\n");
        return 2;
    }
    const std::string out = fs::absolute(argv[2]).string();
    std::string folder = (fs::temp_directory_path() / "kruxola-headless-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        std::fprintf(stderr, "headless_dump: cannot create a folder\n");
        return 2;
    }
    const fs::path previous = fs::current_path();
    int status = 2;
    try {
        const e2e::Scenario scenario = e2e::read_scenario(argv[1]);
        const bool with_controls = e2e::uses_controls(scenario);
        e2e::create_files(scenario, folder, env("CONTROLS_BIN"));
        // Every program of the chain runs in the game's folder.
        fs::current_path(folder);
        Programs programs(with_controls, env("CONTROLS_BIN"), e2e::frozen_time_of_day_ms(scenario),
                          e2e::layout_of(scenario));
        programs.start_game();
        write_pgm(step_file(out, 0), programs.current().screen());
        std::ofstream pointer_file(out + "/pointer.txt", std::ios::trunc);
        const auto note_pointer = [&] { pointer_file << (programs.current().host_pointer_visible() ? "shown\n" : "hidden\n"); };
        note_pointer();
        bool ended = false;
        for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
            play(programs.current(), scenario.steps[i]);
            programs.follow();
            write_pgm(step_file(out, i + 1), programs.current().screen());
            note_pointer();
            if (programs.current().ended() && !ended) {
                // After this step the real program's window is gone.
                std::ofstream(out + "/ended-after") << i + 1 << "\n";
                ended = true;
            }
        }
        std::vector<sim::ToneRecord> tones = programs.tones();
        tones.insert(tones.end(), programs.current().tones().begin(), programs.current().tones().end());
        std::ofstream tone_file(out + "/tones.txt", std::ios::trunc);
        for (const sim::ToneRecord& t : tones) tone_file << t.frequency_hz << " " << t.duration << "\n";
        bool ok = true;
        for (const e2e::Directive& d : scenario.checks) {
            ok = (d.verb == "tones" ? check_tones(tones, d) : check(programs.current(), d)) && ok;
        }
        status = ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "headless_dump: %s\n", e.what());
    }
    std::error_code ec;
    fs::current_path(previous, ec);
    fs::remove_all(folder, ec);
    return status;
}
