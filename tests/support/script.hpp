// The one input language of scripted play: the step lines of the end-to-end
// scenarios (their format, with the few forms only the headless host can
// play, is described in e2e/scenario.hpp).  The headless scenario tests, the
// end-to-end runner's headless side and the soak all drive the program
// through it, and the soak writes its reproductions in it, so that whatever
// one of them played can be played again by the others.
//
// A step line is one input, or several joined by ";" that arrive at one
// instant (each after the first may be put off by "+MS" milliseconds); the
// program runs until it waits again after the whole line.
//
//   key Down ; key Return          two keys the program finds together
//   key KP_5 ; +200 click 310 250  a digit, and a press 200 ms later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.hpp"
#include "platform/pc_keys.hpp"

namespace sim {
class Sim;
}

namespace script {

// One input of a step line.
struct Input {
    platform::Millis after = 0;  // "+MS": this much later than the line's instant
    std::string verb;
    std::vector<std::string> args;
};

// A step line: the inputs that arrive together.
using Step = std::vector<Input>;

inline bool is_step_verb(const std::string& verb) {
    return verb == "key" || verb == "move" || verb == "click" || verb == "press" || verb == "release" ||
           verb == "wait" || verb == "close" || verb == "signal" || verb == "write" || verb == "remove";
}

// The step of a line's words (comments already gone); throws
// std::invalid_argument with a reason when the words are no step line.
// Verbs the language does not know are left for an extension (see
// schedule) to expand.
Step parse_words(const std::vector<std::string>& words);
// The step of one line of text, '#' starting a comment.
Step parse_line(std::string_view text);
std::string to_text(const Step& step);

// A test's own verb, expanded when its input is played (so that it can look
// at the program's state then) into an input of the language, as text.  It
// returns nothing for a verb it does not know either.
using Extension = std::function<std::optional<std::string>(const Input&)>;

// Hands the step's inputs to the Sim at their instants, without letting the
// program run.  Returns how long the program is to run on for a "wait"
// step; nothing for any other step, after which the program runs until it
// waits again.
std::optional<platform::Millis> schedule(sim::Sim& sim, const Step& step, const Extension& extension = {});

// Schedules the step and lets the program run (settle, or advance for wait).
void play_step(sim::Sim& sim, const Step& step, const Extension& extension = {});
// One line of text.
void play_line(sim::Sim& sim, std::string_view line, const Extension& extension = {});
// Lines one after the other.
void play(sim::Sim& sim, const std::vector<std::string>& lines, const Extension& extension = {});
// The lines of a text, one after the other (blank lines and comments are
// skipped, as in a scenario file).
void play_text(sim::Sim& sim, std::string_view text, const Extension& extension = {});

// ---- Names ----------------------------------------------------------------------

// The PC key of a key name (X keysym names, as the real program's input
// arrives under X: platform/pc_keys.hpp; "scan=HH" or "scan=E0HH" for any
// set-1 code).
using PcKey = platform::PcKey;
std::optional<PcKey> key_of(std::string_view name);
// The name a script writes for the key: its keysym where it has one.
std::string key_name(std::uint8_t scan, bool extended);
// The "shift+", "ctrl+" ... prefix of a key name for the modifier bits
// (platform::SHIFT_*).
std::string modifier_prefix(std::uint8_t modifiers);
// The button word of click, press and release: platform button 0 left, 1
// right, 2 middle, 3 a fourth the platform does not know.
std::string button_word(int button);

// "key KP_5" for keypad digit d, as pressed with Num Lock off.
std::string keypad(int digit);
// "X Y": where a press lands, for "click " + at(x, y).
std::string at(int x, int y);

// Bytes as one word of TEXT (record, write): \s for a blank, \xHH for
// anything not plainly printable or taken by the language, \\ for a
// backslash.
inline std::string escape(std::string_view bytes) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            out += "\\s";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c <= ' ' || c >= 0x7F || c == '#' || c == ';') {
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

inline std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 's') {
            out += ' ';
        } else if (c == 'x' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace script
