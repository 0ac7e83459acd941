// Names typed in the player's own layout: the control-setup program takes
// the character the layout types (not the one a US keyboard has in that
// place), stores it as its code page 437 byte, and shows the bytes of the
// files as the font draws them, so that saving keeps them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/controls.hpp"
#include "platform/input.hpp"
#include "support/screen_reader.hpp"
#include "support/script.hpp"
#include "support/sim.hpp"

namespace {

using controls::controls_state;

constexpr int FIRST_NAME_ROW = 11, SECOND_NAME_ROW = 13, VALUE_COLUMN = 48;

struct LayoutCase {
    const char* name;
    std::vector<std::string> first, second;  // key lines under the German layout
    std::string first_bytes, second_bytes;
};

const LayoutCase CASES[] = {
    {"Zoey and Juergen", {"key shift+z", "key o", "key e", "key y"},
     {"key shift+j", "key udiaeresis", "key r", "key g", "key e", "key n"}, "Zoey", "J\x81rgen"},
    {"capital umlauts and the sharp s", {"key shift+adiaeresis", "key shift+odiaeresis", "key shift+udiaeresis"},
     {"key ssharp", "key space", "key shift+1"}, "\x8E\x99\x9A", "\xE1 !"},
};

TEST(LayoutTyping, NamesTakeTheLayoutsCharactersAsCodePage437) {
    for (const LayoutCase& c : CASES) {
        SCOPED_TRACE(c.name);
        sim::Sim s({.layout = "de"});
        s.write_file("kruxola", "#!/bin/sh\n");
        controls::reset_state();
        s.start(controls::controls_start);
        script::play(s, {"key Down", "key Down"});
        script::play(s, c.first);
        script::play(s, {"key Down"});
        script::play(s, c.second);
        EXPECT_EQ(controls_state().values.first_name, c.first_bytes);
        EXPECT_EQ(controls_state().values.second_name, c.second_bytes);
        EXPECT_TRUE(reader::text_is(FIRST_NAME_ROW, VALUE_COLUMN, c.first_bytes)) << "as the font draws them";
        EXPECT_TRUE(reader::text_is(SECOND_NAME_ROW, VALUE_COLUMN, c.second_bytes)) << "as the font draws them";
        script::play(s, {"key Down", "key Return"});  // SAVE AND PLAY
        const std::string names = s.read_file("DATa.DAT");
        EXPECT_EQ(names.substr(256, c.first_bytes.size()), c.first_bytes);
        EXPECT_EQ(names.substr(384, c.second_bytes.size()), c.second_bytes);
    }
}

// What the keyboard queue gives for a press with what the layout typed:
// the layout decides the main block's printing keys, the keyboard's own
// rules the others.
TEST(LayoutTyping, TheLayoutDecidesOnlyThePrintingKeys) {
    sim::Sim s;
    struct Case {
        const char* name;
        platform::KeyPress press;
        std::string typed;
    };
    using platform::LAYOUT_UNKNOWN;
    using platform::TYPED_NOTHING;
    const std::vector<Case> cases = {
        {"the Y place typing z", {0x15, false, 0, 'z'}, "z"},
        {"the bracket place typing u umlaut", {0x1A, false, 0, 0x81}, "\x81"},
        {"the same place, the host not knowing the layout", {0x1A, false, 0, LAYOUT_UNKNOWN}, "["},
        {"a dead key, or a character the font cannot show", {0x1A, false, 0, TYPED_NOTHING}, std::string("\0\x1A", 2)},
        {"Ctrl with a letter keeps its control code", {0x1E, false, platform::SHIFT_CTRL, TYPED_NOTHING}, "\x01"},
        {"keypad 7 by the keyboard's Num Lock, not the system's text", {0x47, false, 0, '7'},
         std::string("\0\x47", 2)},
        {"Enter is Enter whatever the layout", {0x1C, false, 0, TYPED_NOTHING}, "\r"},
        {"Backspace too", {0x0E, false, 0, TYPED_NOTHING}, "\b"},
    };
    for (const Case& c : cases) {
        platform::reset_input_state();
        platform::key_arrival(c.press);
        EXPECT_EQ(platform::read_key(), c.typed) << c.name;
    }
    // Text an input method types after its keys comes on its own.
    platform::reset_input_state();
    platform::text_arrival(0x81);
    platform::text_arrival(0);  // nothing the font shows: not taken
    EXPECT_EQ(platform::read_key(), "\x81");
    EXPECT_EQ(platform::read_key(), "");
    EXPECT_EQ(platform::key_presses_arrived(), 0u) << "text is no key press";
}

// Names the files hold with letters above 127 (a DOS machine's, or typed
// here) show as the font draws them and survive a save unchanged.
TEST(LayoutTyping, NamesFromTheFilesKeepTheirBytes) {
    sim::Sim s;
    s.write_file("kruxola", "#!/bin/sh\n");
    std::string names(512, '\0');
    names.replace(256, 9, "J\x81rgen   ");
    names.replace(384, 9, "Ren\x82\xE1\x7F\x01  ");  // with DEL and a control code
    s.write_file("DATa.DAT", names);
    controls::reset_state();
    s.start(controls::controls_start);
    EXPECT_EQ(controls_state().values.first_name, "J\x81rgen");
    EXPECT_EQ(controls_state().values.second_name, "Ren\x82\xE1") << "the control codes read as blanks";
    EXPECT_TRUE(reader::text_is(FIRST_NAME_ROW, VALUE_COLUMN, "J\x81rgen"));
    EXPECT_TRUE(reader::text_is(SECOND_NAME_ROW, VALUE_COLUMN, "Ren\x82\xE1"));
    script::play(s, {"key Down", "key Down", "key Down", "key Down", "key Return"});  // SAVE AND PLAY
    const std::string saved = s.read_file("DATa.DAT");
    EXPECT_EQ(saved.substr(256, 9), "J\x81rgen   ");
    EXPECT_EQ(saved.substr(384, 9), "Ren\x82\xE1    ");
}

}  // namespace
