// The player's own folder for an installed game.
//
// The game keeps its settings in the current directory.  Started from a menu
// or a launcher, that directory is wherever the desktop happened to be, so
// an installed game is started with --play-folder and plays in one folder of
// the player's data home instead, the same every time.
#pragma once

#include <string>

#include "platform/result.hpp"

namespace platform {

// $XDG_DATA_HOME/kruxola, or $HOME/.local/share/kruxola when XDG_DATA_HOME
// is unset, empty or not an absolute path (such a value is to be ignored).
// Empty when neither gives an absolute path.  The arguments are the two
// variables' values, null when unset.
std::string play_folder_path(const char* xdg_data_home, const char* home);

// The Windows build's: %APPDATA%\kruxola, where Windows keeps a program's
// files for the player.  Empty when APPDATA (the argument, null when unset)
// is no absolute path.
std::string windows_play_folder_path(const char* appdata);

// Makes the play folder of this system (and the folders above it, private
// to the player as the data home should be) when missing, and makes it the
// current directory.  The Error's message says what went wrong in one line.
Error enter_play_folder();

}  // namespace platform
