// End-to-end scenarios: one input script played on the headless host and on
// the real program under X, with the screens compared after every step.
//
// A scenario is a text file of one directive per line ('#' starts a
// comment):
//
//   screen W H           size of the X screen (default 640 480; X side only)
//   audio none           run the program without a sound device (X side only)
//   clock frozen HH:MM:SS
//                        the wall clock stands still at this time of day
//                        (the real program under faketime, the headless host
//                        with its frozen time of day); the computer player
//                        seeds its choices from the clock, so only then do
//                        both sides play the same one-player game.  Without
//                        faketime the scenario is skipped
//   record NAME K TEXT   TEXT at the start of 128-byte record K of file NAME
//   layout NAME          the player's keyboard has layout NAME ("de"): the
//                        key names are what the keys type there (X:
//                        setxkbmap; the page and the headless host: the key
//                        events that layout sends, support/layouts.hpp)
//   numlock on           the system's Num Lock is on when the program starts,
//                        though the player pressed no key in it (X: Num Lock
//                        pressed on the bare screen before the start; the
//                        page and the headless host: nothing, no key event
//                        tells them of it); Wine, for one, then makes a
//                        press of its own
//   program NAME         an executable NAME that notes where it was started
//                        (in "handed-over.txt") and ends with status 0
//   controls             the real control-setup program, linked into the
//                        folder as "controls.exe" as the play script does; a
//                        hand-over to it, and its hand-over back to the game,
//                        are followed on both sides
//   key KEYSYM           press and release a key, by its X keysym name;
//                        shift+KEYSYM with Shift held; alt+Return is the
//                        host's window toggle, which the program never sees
//   move X Y             move the mouse to surface pixel (X, Y)
//   click X Y [right]    move there and click the left (or right) button
//   press X Y [right]    move there and press the left (or right) button,
//                        holding it down
//   release X Y [right]  move there and let the button go
//   wait MS              let MS milliseconds pass
//   close                the window's close button
//   signal NAME          send the program signal NAME (TERM, INT)
//   exit STATUS          the program has ended with STATUS
//   handover NAME        the program has handed over to NAME
//   tones [HZ:TICKS ...] the tones heard from the real program's sound device
//                        are the ones the headless host logged; with a list,
//                        these are the tones, in order, of HZ hertz for TICKS
//                        timer ticks each
//   tones none           no tone at all, on either side (the recording is
//                        read once it runs on past the last step)
//
// Set-up directives (screen, audio, clock, layout, numlock, record, program, controls) come
// before the first step.  Every step is followed by a comparison of the
// screen, while the window exists.
// In TEXT, \xHH stands for the byte HH, \s for a blank and \\ for a
// backslash.
//
// The steps are the one input language of all scripted play
// (support/script.hpp): the headless tests and the soak write theirs in it
// too.  They need a few forms more, which only the headless host plays (the
// real program under X cannot be handed input at one instant, nor told of a
// key that has no keysym); no scenario of this folder uses them:
//   key ctrl+KEYSYM, alt+KEYSYM, rshift+KEYSYM
//                        with Ctrl, Alt or the right Shift held (the
//                        modifier key goes down first, as with shift+)
//   key KP_0 .. KP_9     the keypad keys by their digits (KP_7 is KP_Home)
//   key scan=HH, key scan=E0HH
//                        any PC key by its set-1 scan code (E0: extended)
//   click X Y middle|fourth, and so on
//                        the middle button, a fourth button
//   STEP ; STEP ; +MS STEP
//                        several inputs on one line arrive at one instant,
//                        or MS milliseconds later; the program runs on (and
//                        the screen is compared) after the whole line
//   write NAME TEXT      the file NAME now holds exactly TEXT
//   remove NAME          the file NAME is gone
//   folder NAME          (set-up) a directory NAME
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/layouts.hpp"
#include "support/script.hpp"

namespace e2e {

struct Directive {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
};

struct Scenario {
    std::vector<Directive> setup;  // screen, audio, clock, record, program, controls, folder
    std::vector<Directive> steps;  // key, move, click, press, release, wait, close, signal, write, remove
    std::vector<Directive> checks; // exit, handover, tones
};

inline bool is_setup(const std::string& verb) {
    return verb == "record" || verb == "program" || verb == "screen" || verb == "audio" || verb == "controls" ||
           verb == "clock" || verb == "folder" || verb == "numlock" || verb == "layout";
}
inline bool is_step(const std::string& verb) { return script::is_step_verb(verb); }
inline bool is_check(const std::string& verb) { return verb == "exit" || verb == "handover" || verb == "tones"; }

// The time of day of "clock frozen HH:MM:SS" in milliseconds after
// midnight, or -1 when the text is not such a time.
inline long long parse_time_of_day(const std::string& text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return -1;
    auto two_digits = [&text](std::size_t at) {
        const char a = text[at], b = text[at + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
        return (a - '0') * 10 + (b - '0');
    };
    const int h = two_digits(0), m = two_digits(3), s = two_digits(6);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return -1;
    return ((h * 60LL + m) * 60LL + s) * 1000;
}

// The scenario of a text (path names it in messages).
inline Scenario read_scenario(std::istream& in, const std::string& path) {
    Scenario scenario;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        Directive d;
        d.line = number;
        if (!(words >> d.verb)) continue;
        for (std::string w; words >> w;) d.args.push_back(w);
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (is_setup(d.verb)) {
            if (!scenario.steps.empty()) throw std::runtime_error(where + d.verb + " after the first step");
            if (d.verb == "clock" && (d.args.size() != 2 || d.args[0] != "frozen" || parse_time_of_day(d.args[1]) < 0))
                throw std::runtime_error(where + "clock takes \"frozen HH:MM:SS\"");
            if (d.verb == "layout" && (d.args.size() != 1 || layouts::layout_named(d.args[0]).empty()))
                throw std::runtime_error(where + "layout takes the name of a layout the tests know (de)");
            if (d.verb == "numlock" && (d.args.size() != 1 || d.args[0] != "on"))
                throw std::runtime_error(where + "numlock takes \"on\"");
            scenario.setup.push_back(d);
        } else if (is_step(d.verb)) {
            if (!scenario.checks.empty()) throw std::runtime_error(where + d.verb + " after a final check");
            scenario.steps.push_back(d);
        } else if (is_check(d.verb)) {
            scenario.checks.push_back(d);
        } else {
            throw std::runtime_error(where + "unknown directive " + d.verb);
        }
    }
    return scenario;
}

inline Scenario read_scenario(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    return read_scenario(in, path);
}

using script::unescape;

// The marker program of the "program" directive.
constexpr const char* HANDOVER_MARKER = "handed-over.txt";

// The frozen time of day of the scenario's clock directive in milliseconds
// after midnight, or -1 when its clock runs.
inline long long frozen_time_of_day_ms(const Scenario& scenario) {
    long long at = -1;
    for (const Directive& d : scenario.setup) {
        if (d.verb == "clock") at = parse_time_of_day(d.args[1]);
    }
    return at;
}

// The layout of the scenario's keyboard ("" for US).
inline std::string layout_of(const Scenario& scenario) {
    for (const Directive& d : scenario.setup) {
        if (d.verb == "layout") return d.args[0];
    }
    return {};
}

inline bool uses_controls(const Scenario& scenario) {
    for (const Directive& d : scenario.setup) {
        if (d.verb == "controls") return true;
    }
    return false;
}

// Creates the files of the set-up directives in directory dir; the
// control-setup program is linked (or copied) from controls_program.
inline void create_files(const Scenario& scenario, const std::string& dir, const std::string& controls_program) {
    for (const Directive& d : scenario.setup) {
        if (d.verb == "controls") {
            if (controls_program.empty()) throw std::runtime_error("no control-setup program was built");
            const std::string link = dir + "/controls.exe";
            // A folder that takes no links (FAT, exFAT) gets a copy.
            if (::symlink(controls_program.c_str(), link.c_str()) != 0) {
                std::error_code error;
                std::filesystem::copy_file(controls_program, link, error);
                if (error) throw std::runtime_error("cannot link or copy " + link + ": " + error.message());
            }
        } else if (d.verb == "record") {
            if (d.args.size() < 2) throw std::runtime_error("record needs a file name and a record number");
            const std::string path = dir + "/" + d.args[0];
            const long record = std::stol(d.args[1]);
            std::string text;
            for (std::size_t i = 2; i < d.args.size(); ++i) {
                if (i > 2) text += ' ';
                text += unescape(d.args[i]);
            }
            std::string bytes;
            {
                std::ifstream old(path, std::ios::binary);
                bytes.assign(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>());
            }
            const std::size_t at = static_cast<std::size_t>(record - 1) * 128;
            if (bytes.size() < at + text.size()) bytes.resize(at + text.size(), '\0');
            bytes.replace(at, text.size(), text);
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << bytes;
            if (!out) throw std::runtime_error("cannot write " + path);
        } else if (d.verb == "folder") {
            if (d.args.size() != 1) throw std::runtime_error("folder needs a name");
            const std::string path = dir + "/" + d.args[0];
            if (::mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("cannot create " + path);
        } else if (d.verb == "program") {
            if (d.args.size() != 1) throw std::runtime_error("program needs a file name");
            const std::string path = dir + "/" + d.args[0];
            {
                std::ofstream out(path, std::ios::trunc);
                out << "#!/bin/sh\npwd > " << HANDOVER_MARKER << "\nexit 0\n";
                if (!out) throw std::runtime_error("cannot write " + path);
            }
            ::chmod(path.c_str(), 0755);
        }
    }
}

}  // namespace e2e
