#include "platform/option_texts.hpp"

#include "platform/options.hpp"

namespace platform {

std::vector<OptionText> option_texts() {
#if defined(_WIN32)
    const std::string place = "%APPDATA%\\kruxola";
#else
    const std::string place = "$XDG_DATA_HOME/kruxola (~/.local/share/kruxola when XDG_DATA_HOME is not set)";
#endif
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

}  // namespace platform
