// Where a run keeps its settings files.
//
// Both programs keep the two settings files in the current folder, as a
// copy of the game unpacked anywhere keeps its settings beside it.  A folder
// the player may not write in (a system folder, a read-only disk) cannot
// keep them; started there without --play-folder, a program plays in the
// player's play folder instead (play_folder.hpp), and the game says so once
// on the screen.  The control-setup program is started in the game's current
// folder and makes the same choice, so it always saves where the game reads.
#pragma once

#include <string>

#include "platform/result.hpp"

namespace platform {

// What the start-up chose.
struct SettingsFolder {
    // The folder started in could not keep the settings: this run plays in
    // the play folder instead.
    bool moved = false;
    std::string folder;  // the play folder, when moved
    std::string reason;  // why the folder started in could not keep them
};
SettingsFolder& settings_folder();
void reset_settings_folder();

// Whether a settings file can be made in the current folder, as a save
// makes one; the Error says why not.  Leaves nothing behind.
Error settings_can_be_kept_here();

// The choice at start-up: the current folder when it can keep the settings,
// otherwise the play folder, entered and noted in settings_folder().  When
// the play folder cannot be used either, the program stays where it is (it
// plays, and a save says why it cannot be made) and the Error says why.
Error choose_settings_folder();

// The notice, in one line for the player: where the settings are kept and
// why.  Only when settings_folder().moved.
std::string moved_notice();

}  // namespace platform
