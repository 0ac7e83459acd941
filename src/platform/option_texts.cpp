/*
 * Holds the wording of the command-line options and lays it out as help text for a terminal.
 * option_texts and option_notes supply the raw sentences, and options_block wraps them to 78
 * columns, the options in two columns and the notes as paragraphs below. Only the play folder's
 * location depends on the system asked for.
 */
#include "platform/option_texts.hpp"

#include <cctype>
#include <string_view>

#include "platform/options.hpp"

namespace platform {

std::vector<OptionText> option_texts(OptionSystem system) {
    const std::string place = system == OptionSystem::windows
                                  ? "%APPDATA%\\kruxola"
                                  : "$XDG_DATA_HOME/kruxola (~/.local/share/kruxola when XDG_DATA_HOME is not set)";
    // Taken from the constant, so the help follows when the limit changes.
    const std::string scales = "1 to " + std::to_string(MAX_WINDOW_SCALE);
    return {
        {"--play-folder",
         "play in the player's own folder, " + place +
             ", made on first use; without it the settings files data.DAT and DATa.DAT are those of the "
             "current directory, or of the play folder when the current one cannot be written"},
        {"--fullscreen", "show the picture full screen, scaled by the largest whole factor that fits (the default)"},
        {"--window",
         "show the picture in a window, the largest whole multiple of 640 x 480 that fits the desktop unless "
         "--scale says otherwise"},
        {"--scale N",
         "make the window N times 640 x 480 (" + scales +
             "); alone it means --window, with --fullscreen it is the size that Alt+Enter switches to"},
        {"--help, -h", "show the options and end"},
        {"--version", "show the version and end"},
    };
}

// The notes carry no full stop, and may start in lower case, because options_block adds the one
// and corrects the other.
std::vector<std::string> option_notes() {
    return {
        "Alt+Enter switches between full screen and a window at any time; the display mode in force is kept "
        "when the game and the control-setup program hand over to each other",
        "in the game the digit keys 1 to 9 above the letters play as the keypad's digits, for keyboards "
        "without one",
        "--help and --version answer whatever else the line holds; a bare -- ends the options, and since "
        "the programs take no other arguments nothing may follow it",
    };
}

std::string options_block(OptionSystem system) {
    // The option names in a column of 18, as GNU programs lay out their help.
    constexpr std::size_t WIDTH = 78;
    constexpr std::size_t COLUMN = 18;
    // The words of text, from a line already indented by indent columns.
    const auto wrapped = [](std::string_view text, std::size_t indent) {
        std::string out;
        std::string line;
        while (!text.empty()) {
            const std::size_t end = text.find(' ');
            const std::string_view word = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
            // line leaves out the indent, so it is added here: at indent 18 a line has room for 60
            // characters. A longer word is not split but gets a line of its own. unwrapped in
            // messages.cpp joins lines by the same test and width, so the two must change
            // together.
            if (!line.empty() && indent + line.size() + 1 + word.size() > WIDTH) {
                out += line + "\n" + std::string(indent, ' ');
                line.clear();
            }
            if (!line.empty()) line += ' ';
            line += word;
        }
        return out + line + "\n";
    };
    std::string block;
    for (const OptionText& option : option_texts(system)) {
        const std::string names = "  " + option.names;
        // At least two blanks must separate the columns. "  --window" is 10 long and gets 8
        // blanks; names of more than 14 characters would stand on a line of their own, with the
        // text starting below.
        block += names.size() + 2 > COLUMN ? names + "\n" + std::string(COLUMN, ' ')
                                           : names + std::string(COLUMN - names.size(), ' ');
        block += wrapped(option.text, COLUMN);
    }
    // Taken by value because the first letter is changed. A note must not be empty, and the cast
    // is there because toupper is undefined for negative char values.
    for (std::string note : option_notes()) {
        note[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
        block += "\n" + wrapped(note + ".", 0);
    }
    return block;
}

}  // namespace platform
