// What a program says to the player outside its window: the answer to
// --help or --version, a wrong command line, a start that failed.  It goes
// to standard output or standard error; where nobody reads those (a Windows
// program started without a console: os::text_has_reader), to the message
// box the host's runner installed instead.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class Said {
    answer,   // what was asked for: standard output
    problem,  // what went wrong: standard error
};

// Shows text (whole lines) with the program's name as the box's title.
using MessageWindow = void (*)(std::string_view program, Said kind, const std::string& text);
void set_message_window(MessageWindow window);

// The text as wrapped for a terminal of 78 columns, unwrapped again for a
// message box, which wraps it itself: each paragraph and each option's text
// on one line.
std::string unwrapped(const std::string& text);

// Says text the way the player can see it; false when it could not be
// written (a full disk, a closed pipe).
bool say(std::string_view program, Said kind, const std::string& text);

}  // namespace platform
