/*
 * Plays text scripts of keys, mouse actions, waits and file changes on a sim::Sim. parse_line
 * strips the comment and splits the words, parse_words groups them into the inputs of one step,
 * and schedule expands and checks these before handing them to the simulation. play_step then
 * either advances the clock, for a wait, or lets the simulation settle; the other play functions
 * all end there. Mistakes in a script are thrown as std::invalid_argument through bad. Key names
 * are looked up in tables built from platform::KEY_POSITIONS, and the functions at the end turn
 * keys, buttons and positions back into script words.
 */
#include "support/script.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <span>
#include <sstream>
#include <stdexcept>

#include "platform/input.hpp"
#include "platform/cp437.hpp"
#include "platform/pc_keys.hpp"
#include "support/layouts.hpp"
#include "platform/screen.hpp"
#include "support/sim.hpp"

namespace script {

namespace {

struct Tables {
    // The transparent std::less<> lets find take a string_view without building a string.
    std::map<std::string, PcKey, std::less<>> by_name;
    std::map<int, std::string> by_code;  // scan | 0x100 when extended
};

// The keys by their X keysym names, as the real program's input arrives
// under X (the keypad with Num Lock off).  Where two names share a key, the
// first is the one a script is written with.
const Tables& tables() {
    static const Tables t = [] {
        Tables t;
        auto add = [&t](std::string_view name, PcKey key) {
            // A key without an alias has an empty one, which must not become a name.
            if (name.empty()) return;
            t.by_name.emplace(std::string(name), key);
            // emplace does not overwrite, so the first name added for a code is the one key_name
            // gives back. That is why x_name is added before x_alias.
            t.by_code.emplace(key.scan_code | (key.extended ? 0x100 : 0), std::string(name));
        };
        for (const platform::KeyPosition& k : platform::KEY_POSITIONS) {
            add(k.x_name, k.pc);
            add(k.x_alias, k.pc);
        }
        return t;
    }();
    return t;
}

// The modifier prefixes of a key name: the key pressed first, and the
// modifier bit it holds down.
struct Modifier {
    const char* prefix;
    std::uint8_t scan;
    std::uint8_t bit;
};
// modifier_prefix writes the prefixes in this order. schedule_key sends these scan codes as not
// extended, which makes ctrl and alt the left-hand keys.
constexpr Modifier MODIFIERS[] = {
    {"shift", 0x2A, platform::SHIFT_LEFT},
    {"rshift", 0x36, platform::SHIFT_RIGHT},
    {"ctrl", 0x1D, platform::SHIFT_CTRL},
    {"alt", 0x38, platform::SHIFT_ALT},
};

// Being noreturn, it can end a function such as button_of without a return value after it.
[[noreturn]] void bad(const std::string& why) { throw std::invalid_argument(why); }

int number(const Input& in, std::size_t i) {
    if (i >= in.args.size()) bad(in.verb + " is short of arguments");
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(in.args[i], &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoi stops at the first character it cannot use, so the count must cover the whole word:
    // "12px" uses 2 of 4 characters and is refused. A number too big for int throws in stoi and
    // ends up here too.
    if (used != in.args[i].size()) bad(in.verb + ": " + in.args[i] + " is not a number");
    return value;
}

// The button is the optional third word after x and y, and left when it is missing. button_word is
// the reverse.
int button_of(const Input& in) {
    if (in.args.size() < 3) return 0;
    const std::string& w = in.args[2];
    if (w == "left") return 0;
    if (w == "right") return 1;
    if (w == "middle") return 2;
    if (w == "fourth") return 3;
    bad(in.verb + ": unknown button " + w);
}

// Positions as the real host delivers them: on the picture, a press on the
// black border counting on its edge.
int on_x(int x) { return std::clamp(x, 0, platform::SCREEN_WIDTH - 1); }
int on_y(int y) { return std::clamp(y, 0, platform::SCREEN_HEIGHT - 1); }

// Joins the words from the given one on with single blanks, since the splitting has lost the
// original spacing. unescape runs on each word after the split, so what it yields is not split
// again.
std::string text_of(const Input& in, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < in.args.size(); ++i) {
        if (i > from) text += ' ';
        text += unescape(in.args[i]);
    }
    return text;
}

// A key input resolved: the modifier keys that go down first, the key, and
// the modifier bits held for it.  The host's own window toggle (alt+Return)
// reaches the program not at all.
struct KeyInput {
    // When false, the other fields are left unset and the caller must stop here.
    bool reaches_program = true;
    std::vector<const Modifier*> pressed;
    PcKey key;
    // Under a layout: the key's entry there, which gives its position and
    // what it types.
    const layouts::LayoutKey* layout_key = nullptr;
    bool only_in_a_layout = false;  // a name that only another layout types
};

// Returns a pointer into the layout table, or null when no key there has the name.
const layouts::LayoutKey* layout_key(std::span<const layouts::LayoutKey> layout, std::string_view name) {
    const auto it = std::find_if(layout.begin(), layout.end(), [name](const auto& k) { return k.name == name; });
    return it == layout.end() ? nullptr : &*it;
}

// A name some layout of the tests types, though the US layout has no key
// for it (udiaeresis).
bool named_by_a_layout(std::string_view name) { return layout_key(layouts::GERMAN, name) != nullptr; }

// layout: the keyboard layout the keys are typed with; empty for the US one.
KeyInput key_input(const Input& in, std::span<const layouts::LayoutKey> layout = {}) {
    if (in.args.size() != 1) bad("key takes one key name");
    std::string_view name = in.args[0];
    KeyInput k;
    // Only this exact spelling is the host's toggle; with a further modifier, as in
    // shift+alt+Return, the keys are sent like any others.
    if (name == "alt+Return") {
        k.reaches_program = false;
        return k;
    }
    // Takes one prefix off per round, in the order written: ctrl+shift+a leaves a, with ctrl and
    // then shift in pressed. A plus at the very end is left in the name, so in "shift++" the key
    // is "+".
    for (std::size_t plus = name.find('+'); plus != std::string_view::npos && plus + 1 < name.size();
         plus = name.find('+')) {
        const std::string_view prefix = name.substr(0, plus);
        const auto m = std::find_if(std::begin(MODIFIERS), std::end(MODIFIERS),
                                    [prefix](const Modifier& mod) { return prefix == mod.prefix; });
        if (m == std::end(MODIFIERS)) bad("unknown modifier " + std::string(prefix));
        k.pressed.push_back(m);
        name.remove_prefix(plus + 1);
    }
    // The layout is asked before the US names, because the same name can belong to another key
    // position there.
    if ((k.layout_key = layout_key(layout, name)) != nullptr) {
        k.key = *platform::pc_key_at_page_code(k.layout_key->page_code);
        return k;
    }
    const auto key = key_of(name);
    // check resolves keys without knowing the simulation's layout, so such a name is only marked
    // here. schedule_key, which has the layout, refuses it if that is the US one.
    if (!key && layout.empty() && named_by_a_layout(name)) {
        k.only_in_a_layout = true;
        return k;
    }
    if (!key) bad("unknown key " + std::string(name));
    k.key = *key;
    return k;
}

// Throws when the input cannot be played; nothing is handed to the program.
void check(const Input& in) {
    if (in.verb == "key") {
        // The result is dropped; the call is made for what it throws.
        key_input(in);
    } else if (in.verb == "move") {
        number(in, 0);
        number(in, 1);
    } else if (in.verb == "click" || in.verb == "press" || in.verb == "release") {
        number(in, 0);
        number(in, 1);
        button_of(in);
        if (in.args.size() > 3) bad(in.verb + " has words to spare");
    } else if (in.verb == "wait") {
        if (number(in, 0) < 0) bad("wait takes a time that is not negative");
    } else if (in.verb == "write") {
        if (in.args.empty()) bad("write needs a file name");
    } else if (in.verb == "remove") {
        if (in.args.size() != 1) bad("remove takes a file name");
    }
}

void schedule_key(sim::Sim& sim, const Input& in, platform::Millis at) {
    const std::span<const layouts::LayoutKey> layout = layouts::layout_named(sim.layout());
    const KeyInput k = key_input(in, layout);
    if (!k.reaches_program) return;
    if (k.only_in_a_layout) bad("a US keyboard types no " + in.args[0]);
    // The modifier keys go down first, each with what is held by then, as
    // a keyboard sends them.
    std::uint8_t held = 0;
    // held grows key by key: for ctrl+alt+Delete, ctrl arrives with its own bit, alt with both
    // bits, and Delete with both.
    for (const Modifier* m : k.pressed) {
        held |= m->bit;
        sim.key(m->scan, false, held, at);
    }
    // Under a layout the key takes along what it types there, as a host
    // hands it over.
    int typed = platform::LAYOUT_UNKNOWN;
    if (k.layout_key != nullptr) {
        // Either shift key selects the shifted character; ctrl and alt do not change which one is
        // taken.
        const bool shifted = (held & platform::SHIFT_EITHER) != 0;
        typed = platform::cp437_byte(shifted ? k.layout_key->shifted : k.layout_key->plain);
    }
    sim.key(k.key.scan_code, k.key.extended, held, at, typed);
}

}  // namespace

// Splits the words at ";" into inputs, each an optional +MS delay, a verb and its arguments. "key
// a ; +50 key b" gives two inputs, the second with after = 50.
Step parse_words(const std::vector<std::string>& words) {
    Step step;
    Input in;
    bool fresh = true;
    auto finish = [&] {
        // Reached by an empty line, by two separators in a row and by one at the end of the line.
        if (in.verb.empty()) bad("an empty input in a step line");
        step.push_back(in);
        in = Input{};
        fresh = true;
    };
    for (const std::string& w : words) {
        if (w == ";") {
            finish();
            continue;
        }
        // A plus is a delay only before the verb; after it the word is an ordinary argument.
        if (in.verb.empty() && !w.empty() && w[0] == '+') {
            if (step.empty()) bad("the first input of a line arrives at its instant: no delay before it");
            if (!fresh) bad("one delay to an input");
            fresh = false;
            std::size_t used = 0;
            long long ms = -1;
            try {
                ms = std::stoll(w.substr(1), &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // used counts the digits without the plus: "+50" has 3 characters and used is 2. When
            // stoll throws, ms is still -1, so the word is refused.
            if (used + 1 != w.size() || ms < 0) bad("a delay is +MS, not " + w);
            in.after = ms;
            continue;
        }
        if (in.verb.empty()) {
            in.verb = w;
        } else {
            in.args.push_back(w);
        }
    }
    finish();
    if (step.size() > 1) {
        for (const Input& i : step) {
            // schedule returns as soon as it meets a wait, so inputs after it on the same line
            // would never be handed over.
            if (i.verb == "wait") bad("wait is a line of its own");
        }
    }
    return step;
}

// The comment starts at the first '#', even inside a word. A line with no words left throws in
// parse_words, so callers must skip blank lines themselves.
Step parse_line(std::string_view text) {
    if (const auto hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return parse_words(words);
}

// Writes a line that parse_words accepts again: the first input gets no delay, since one is
// refused there, and delays of zero are left out. Arguments stay as they were written, escapes
// included.
std::string to_text(const Step& step) {
    std::string out;
    for (std::size_t i = 0; i < step.size(); ++i) {
        if (i > 0) out += " ; ";
        if (i > 0 && step[i].after > 0) out += "+" + std::to_string(step[i].after) + " ";
        out += step[i].verb;
        for (const std::string& a : step[i].args) out += " " + a;
    }
    return out;
}

std::optional<platform::Millis> schedule(sim::Sim& sim, const Step& step, const Extension& extension) {
    // The whole line is understood before any of it is handed over.
    Step inputs;
    // This pass expands and checks each input and the next one plays them, so a mistake in the
    // last input is found before the first takes effect.
    for (const Input& given : step) {
        Input in = given;
        if (!is_step_verb(in.verb)) {
            const std::optional<std::string> text = extension ? extension(in) : std::nullopt;
            if (!text) bad("unknown step " + in.verb);
            const Step expanded = parse_line(*text);
            // The expansion must be a built-in verb, so an extension cannot lead to another one.
            if (expanded.size() != 1 || !is_step_verb(expanded[0].verb)) bad(in.verb + " expands to no single input");
            in = expanded[0];
            // The delay belongs to the line as written, so it is carried over to the input that
            // replaces the given one.
            in.after = given.after;
        }
        check(in);
        inputs.push_back(in);
    }
    for (const Input& in : inputs) {
        // Delays are passed on as they are and not added up: with +50 on the second input and +20
        // on the third, the third gets 20.
        const platform::Millis at = in.after;
        if (in.verb == "key") {
            schedule_key(sim, in, at);
        } else if (in.verb == "move") {
            sim.move_mouse(on_x(number(in, 0)), on_y(number(in, 1)), at);
        } else if (in.verb == "click" || in.verb == "press" || in.verb == "release") {
            const int button = button_of(in);
            const int x = on_x(number(in, 0));
            const int y = on_y(number(in, 1));
            // The pointer is moved there first, at the same instant, so the button changes where
            // the mouse already is.
            sim.move_mouse(x, y, at);
            if (in.verb == "click") {
                sim.click(x, y, button, at);
            } else if (in.verb == "press") {
                sim.press(button, x, y, at);
            } else {
                sim.release(button, x, y, at);
            }
        } else if (in.verb == "close" || in.verb == "signal") {
            // SDL turns SIGTERM and SIGINT into the same request to quit as
            // the close button.
            sim.close_window(at);
        } else if (in.verb == "wait") {
            // The time is handed back for the caller to advance by; nothing has moved the clock
            // yet.
            return number(in, 0);
        } else if (in.verb == "write") {
            if (in.args.empty()) bad("write needs a file name");
            // File changes happen right here, while the line is being scheduled, and take no
            // notice of a delay.
            sim.write_file(in.args[0], text_of(in, 1));
        } else if (in.verb == "remove") {
            if (in.args.size() != 1) bad("remove takes a file name");
            std::error_code ec;
            // The error code is taken so that nothing is thrown, and it is then ignored: removing
            // a file that does not exist passes quietly.
            std::filesystem::remove(std::filesystem::path(sim.directory()) / in.args[0], ec);
        }
    }
    return std::nullopt;
}

void play_step(sim::Sim& sim, const Step& step, const Extension& extension) {
    // Tests whether there is a time, not its value, so "wait 0" still goes to advance and not to
    // settle.
    if (const auto ms = schedule(sim, step, extension)) {
        sim.advance(*ms);
    } else {
        sim.settle();
    }
}

void play_line(sim::Sim& sim, std::string_view line, const Extension& extension) {
    play_step(sim, parse_line(line), extension);
}

// Blank or comment-only lines are not skipped here, unlike in play_text, and throw. Lines before a
// bad one have already been played by then.
void play(sim::Sim& sim, const std::vector<std::string>& lines, const Extension& extension) {
    for (const std::string& line : lines) play_line(sim, line, extension);
}

void play_text(sim::Sim& sim, std::string_view text, const Extension& extension) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // The comment is cut before the test for blanks, so a line holding nothing else is skipped
        // instead of being refused by parse_words. Counting '\r' as blank lets files with CRLF
        // line ends through.
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        play_line(sim, line, extension);
    }
}

// Tries the key names first, then a raw code: scan=1E is the plain code 0x1E, and scan=E048 the
// extended code 0x48.
std::optional<PcKey> key_of(std::string_view name) {
    const auto& t = tables();
    if (const auto it = t.by_name.find(name); it != t.by_name.end()) return it->second;
    if (name.rfind("scan=", 0) != 0) return std::nullopt;
    std::string_view hex = name.substr(5);
    PcKey key;
    if (hex.size() == 4 && (hex.substr(0, 2) == "E0" || hex.substr(0, 2) == "e0")) {
        key.extended = true;
        hex.remove_prefix(2);
    }
    // Checking both digits here means stoi cannot throw, nor accept a sign or a blank in place of
    // a digit.
    if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
        !std::isxdigit(static_cast<unsigned char>(hex[1])))
        return std::nullopt;
    key.scan_code = static_cast<std::uint8_t>(std::stoi(std::string(hex), nullptr, 16));
    return key;
}

// A key without a name is written in the scan= form that key_of reads back; two digits are always
// printed because key_of insists on them.
std::string key_name(std::uint8_t scan, bool extended) {
    const auto& t = tables();
    if (const auto it = t.by_code.find(scan | (extended ? 0x100 : 0)); it != t.by_code.end()) return it->second;
    char text[16];
    std::snprintf(text, sizeof text, extended ? "scan=E0%02X" : "scan=%02X", scan);
    return text;
}

// Each prefix keeps its plus, so the key name can be appended directly; shift and ctrl together
// give "shift+ctrl+". No modifiers give an empty string.
std::string modifier_prefix(std::uint8_t modifiers) {
    std::string out;
    for (const Modifier& m : MODIFIERS) {
        if ((modifiers & m.bit) != 0) out += std::string(m.prefix) + "+";
    }
    return out;
}

std::string button_word(int button) {
    switch (button) {
        case 0: return "left";
        case 1: return "right";
        case 2: return "middle";
        default: return "fourth";
    }
}

// Makes a whole step line: 7 gives "key KP_7". Digits outside 1 to 9, the 0 key among them, are
// refused.
std::string keypad(int digit) {
    if (digit < 1 || digit > 9) bad("keypad digit out of range");
    return "key KP_" + std::to_string(digit);
}

// The two position words of a mouse input: 320 and 200 give "320 200", to follow a verb such as
// click.
std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

}  // namespace script
