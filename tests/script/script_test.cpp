// The one input language: what the soak writes down must read back as the
// same input, and a line the language does not know is refused rather than
// played as something else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.hpp"
#include "support/case_name.hpp"
#include "support/script.hpp"
#include "support/sim.hpp"

namespace {

// Every PC key, plain and extended, is written with a name that reads back
// as that key.
TEST(ScriptKeys, EveryKeyNameReadsBackAsItsKey) {
    for (int scan = 0; scan < 256; ++scan) {
        for (const bool extended : {false, true}) {
            const std::string name = script::key_name(static_cast<std::uint8_t>(scan), extended);
            const auto key = script::key_of(name);
            ASSERT_TRUE(key.has_value()) << name;
            EXPECT_EQ(key->scan_code, scan) << name;
            EXPECT_EQ(key->extended, extended) << name;
        }
    }
}

// Bytes written as TEXT read back as the same bytes, and the text is one
// word that neither a comment nor a line join can cut.
TEST(ScriptText, EveryByteSurvivesEscaping) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    all += "\\s \\x41 # ; \\";
    const std::string text = script::escape(all);
    EXPECT_EQ(text.find_first_of(" \t\n\r#;"), std::string::npos) << text;
    EXPECT_EQ(script::unescape(text), all);
    const script::Step step = script::parse_line("write data.DAT " + text);
    ASSERT_EQ(step.size(), 1u);
    ASSERT_EQ(step[0].args.size(), 2u);
    EXPECT_EQ(script::unescape(step[0].args[1]), all);
}

// A line and its text form.
struct LineCase {
    const char* line;
    const char* text;  // as written back; nullptr: refused
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.line; }

const LineCase LINE_CASES[] = {
    {"key Return", "key Return"},
    {"  click 10 20 right   # a comment", "click 10 20 right"},
    {"key Down ; key Return", "key Down ; key Return"},
    {"key KP_5 ; +200 click 310 250", "key KP_5 ; +200 click 310 250"},
    {"key a ; +0 key b", "key a ; key b"},
    {"wait 100", "wait 100"},
    {"", nullptr},
    {"key a ;", nullptr},
    {"; key a", nullptr},
    {"key a ; +x key b", nullptr},
    {"key a ; +-5 key b", nullptr},
    {"key a ; wait 10", nullptr},
    {"key a ; + key b", nullptr},
    {"+5 key a", nullptr},
    {"key a ; +5 +5 key b", nullptr},
};

class ScriptLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScriptLines, ReadAndWriteBackOrAreRefused) {
    const LineCase& c = GetParam();
    if (c.text == nullptr) {
        EXPECT_THROW(script::parse_line(c.line), std::invalid_argument);
    } else {
        EXPECT_EQ(script::to_text(script::parse_line(c.line)), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptLines, ::testing::ValuesIn(LINE_CASES),
                         [](const auto& info) { return sim::case_name(info.param.line, info.index); });

// Inputs that parse but cannot be played are refused when played, before
// anything of their line reaches the program.
TEST(ScriptPlay, InputsThatCannotBePlayedAreRefused) {
    for (const char* line : {"key NoSuchKey", "key hyper+a", "key scan=G1", "click 10", "click 10 20 sideways",
                             "move x 20", "jump 3", "remove", "key Return ; key NoSuchKey"}) {
        sim::Sim s;
        s.start([] {
            for (;;) {
                platform::poll_events();
                platform::idle_wait();
            }
        });
        const std::uint64_t keys = platform::key_presses_arrived();
        EXPECT_THROW(script::play_line(s, line), std::invalid_argument) << line;
        s.settle();
        EXPECT_EQ(platform::key_presses_arrived(), keys) << line;
    }
}

}  // namespace
