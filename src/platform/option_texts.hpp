// What the options say, written once: --help prints it (help_text in
// options.hpp), and at build time the manual page and the Windows zip's
// README.txt are made from it (tools/make_manual.cpp).  Plain sentences,
// without their capital and full stop, so that each reader can dress them
// its own way.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Whose play folder the texts name: the build tools run on Linux and write
// the Windows players' text too.
enum class OptionSystem { posix, windows };

#if defined(_WIN32)
inline constexpr OptionSystem THIS_SYSTEM = OptionSystem::windows;
#else
inline constexpr OptionSystem THIS_SYSTEM = OptionSystem::posix;
#endif

struct OptionText {
    std::string names;  // as the player types them: "--scale N", "--help, -h"
    std::string text;   // what the option does
};

// The options both programs take, in the order they are shown.
std::vector<OptionText> option_texts(OptionSystem system = THIS_SYSTEM);

// What goes with the options: the keys that act like one.
std::vector<std::string> option_notes();

// The options and the notes as --help shows them: the names in a column,
// their texts wrapped beside them within 78 columns.
std::string options_block(OptionSystem system = THIS_SYSTEM);

}  // namespace platform
