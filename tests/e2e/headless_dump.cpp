// Plays a scenario on the headless host and writes the expected screens.
//
//   headless_dump SCENARIO OUTDIR
//
// Writes OUTDIR/step-000.pgm (the screen after start) and one
// OUTDIR/step-NNN.pgm after every step, as 8-bit PGM images whose grey
// values are palette indices 0..15, OUTDIR/tones.txt with one
// "frequency duration_ms" line per tone, and OUTDIR/ended-after with the
// number of the step after which the program ended, if it did.  The scenario's final checks are
// applied to the headless run too: a scenario that does not hold on the
// headless host is wrong before X is even started.  Exit status 0 when
// they hold, 1 when not, 2 on a bad scenario.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "e2e/scenario.hpp"
#include "platform/screen.hpp"
#include "shell/shell.hpp"
#include "support/sim.hpp"

namespace {

struct KeyCode {
    std::uint8_t scan;
    bool extended;
};

// X keysym names as the scenarios write them, and the PC key each stands
// for (the keypad with Num Lock off).
const std::map<std::string, KeyCode> KEYS = {
    {"Escape", {0x01, false}},   {"Return", {0x1C, false}},  {"space", {0x39, false}},
    {"Tab", {0x0F, false}},      {"BackSpace", {0x0E, false}},
    {"KP_Home", {0x47, false}},  {"KP_Up", {0x48, false}},   {"KP_Prior", {0x49, false}},
    {"KP_Left", {0x4B, false}},  {"KP_Begin", {0x4C, false}}, {"KP_Right", {0x4D, false}},
    {"KP_End", {0x4F, false}},   {"KP_Down", {0x50, false}}, {"KP_Next", {0x51, false}},
    {"KP_Insert", {0x52, false}}, {"KP_Enter", {0x1C, true}},
    {"Up", {0x48, true}},        {"Down", {0x50, true}},     {"Left", {0x4B, true}},
    {"Right", {0x4D, true}},
    {"a", {0x1E, false}},        {"n", {0x31, false}},       {"y", {0x15, false}},
    {"1", {0x02, false}},        {"2", {0x03, false}},       {"3", {0x04, false}},
};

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

void play(sim::Sim& sim, const e2e::Directive& d) {
    if (d.verb == "key" && !d.args.empty() && d.args[0] == "alt+Return") {
        return;  // the host's own key: nothing reaches the program
    }
    if (d.verb == "key") {
        const auto it = d.args.empty() ? KEYS.end() : KEYS.find(d.args[0]);
        if (it == KEYS.end()) throw std::runtime_error("line " + std::to_string(d.line) + ": unknown key");
        sim.key(it->second.scan, it->second.extended);
    } else if (d.verb == "move") {
        sim.move_mouse(number(d, 0), number(d, 1));
    } else if (d.verb == "click") {
        const int button = d.args.size() > 2 && d.args[2] == "right" ? 1 : 0;
        sim.move_mouse(number(d, 0), number(d, 1));
        sim.click(number(d, 0), number(d, 1), button);
    } else if (d.verb == "close" || d.verb == "signal") {
        // SDL turns SIGTERM and SIGINT into the same request to quit as the
        // close button.
        sim.close_window();
    } else if (d.verb == "wait") {
        sim.advance(number(d, 0));
        return;
    }
    sim.settle();
}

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
    if (d.verb == "tones") {
        if (!sim.tones().empty()) return true;
        std::fprintf(stderr, "headless: line %d: expected tones, none were played\n", d.line);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: headless_dump SCENARIO OUTDIR\n");
        return 2;
    }
    // The headless host works in a fresh directory of its own.
    const std::string out = std::filesystem::absolute(argv[2]).string();
    try {
        const e2e::Scenario scenario = e2e::read_scenario(argv[1]);
        sim::Sim sim;
        e2e::create_files(scenario, sim.directory());
        sim.start(shell::shell_restart);
        write_pgm(step_file(out, 0), sim.screen());
        bool ended = false;
        for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
            play(sim, scenario.steps[i]);
            write_pgm(step_file(out, i + 1), sim.screen());
            if (sim.ended() && !ended) {
                // After this step the real program's window is gone.
                std::ofstream(out + "/ended-after") << i + 1 << "\n";
                ended = true;
            }
        }
        std::ofstream tones(out + "/tones.txt", std::ios::trunc);
        for (const sim::ToneRecord& t : sim.tones()) tones << t.frequency_hz << " " << t.duration << "\n";
        bool ok = true;
        for (const e2e::Directive& d : scenario.checks) ok = check(sim, d) && ok;
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "headless_dump: %s\n", e.what());
        return 2;
    }
}
