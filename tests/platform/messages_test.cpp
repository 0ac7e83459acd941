// The help as a message box gets it: the terminal's line breaks undone,
// the lines that were lines kept.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages.hpp"
#include "platform/options.hpp"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(UnwrappedTest, EachOptionAndParagraphOfTheHelpIsOneLine) {
    const std::string help = platform::help_text("kruxola", "Noughts and crosses.");
    const std::vector<std::string> lines = lines_of(platform::unwrapped(help));
    // The usage and the description stay apart: short lines were lines.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Usage: kruxola [OPTION]...");
    EXPECT_EQ(lines[1], "Noughts and crosses.");
    // Every option's text on its own line, whole: the line of each option
    // ends as its text does.
    const std::vector<std::pair<std::string, std::string>> ends = {
        {"  --play-folder", "when the current one cannot be written"},
        {"  --window", "unless --scale says otherwise"},
        {"  --scale N", "it is the size that Alt+Enter switches to"},
    };
    for (const auto& [option, end] : ends) {
        bool found = false;
        for (const std::string& line : lines) {
            if (line.rfind(option + " ", 0) != 0) continue;
            found = true;
            EXPECT_TRUE(line.ends_with(end)) << line;
        }
        EXPECT_TRUE(found) << option;
    }
    const std::string joined = platform::unwrapped(help);
    EXPECT_NE(joined.find("made on first use; without it the settings files data.DAT and DATa.DAT are"),
              std::string::npos)
        << joined;
    EXPECT_NE(joined.find("the display mode in force is kept when the game and the control-setup program hand over"),
              std::string::npos)
        << joined;
    // Nothing lost but the breaks and indents.
    std::string words_before;
    std::string words_after;
    std::istringstream before(help);
    std::istringstream after(joined);
    for (std::string w; before >> w;) words_before += w + ' ';
    for (std::string w; after >> w;) words_after += w + ' ';
    EXPECT_EQ(words_before, words_after);
}

TEST(UnwrappedTest, ShortLinesAndBlankLinesStayAsTheyAre) {
    const std::string error = "kruxola: unknown option '--bogus'\nTry 'kruxola --help' for the options.\n";
    EXPECT_EQ(platform::unwrapped(error), error);
    EXPECT_EQ(platform::unwrapped("one\n\ntwo\n"), "one\n\ntwo\n");
    EXPECT_EQ(platform::unwrapped(""), "");
}

}  // namespace
