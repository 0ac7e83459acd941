// What the options say, written once: --help prints it (help_text in
// options.hpp) and the manual page is made from it at build time
// (tools/make_manual.cpp).  Plain sentences, without their capital and
// full stop, so that each reader can dress them its own way.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct OptionText {
    std::string names;  // as the player types them: "--scale N", "--help, -h"
    std::string text;   // what the option does
};

// The options both programs take, in the order they are shown.  The play
// folder is named as this system has it.
std::vector<OptionText> option_texts();

// What goes with the options: the keys that act like one.
std::vector<std::string> option_notes();

}  // namespace platform
