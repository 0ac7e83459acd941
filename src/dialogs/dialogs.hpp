// The Yes/No box and its two questions: giving up a game (one-player and
// two-player) and leaving the program.
#pragma once

#include <string_view>

namespace dialogs {

enum Choice : int { CHOICE_YES = 1, CHOICE_NO = 2 };

// What a question does with its answer; it leaves the box for good.
using ConfirmChoice = void (*)();

// Draws the box over the screen that is showing and waits for an answer
// from the grey Left and Right arrows, Enter and the left mouse button.
// Ends only through confirm, which leaves for the next screen.
[[noreturn]] void run_yes_no_dialog(std::string_view title, ConfirmChoice confirm);

// Handlers of the grey Left and Right arrows: frame "Yes" or "No" and make
// it the answer.
void select_yes();
void select_no();

// Esc in a one-player game.  Never returns.
void give_up_solo();
// Esc in a two-player game.  Never returns.
void give_up_duo();
// The main menu's "EXIT GAME".  Never returns.
void confirm_exit();

struct DialogState {
    // Set by the one-player give-up question, cleared only at the restart
    // point.
    bool give_up_flag = false;
    int solo_choice = CHOICE_NO;
    int duo_choice = CHOICE_NO;
    int exit_choice = CHOICE_NO;
    // What the box opened last does with its answer.
    ConfirmChoice confirm = nullptr;
};
DialogState& dialog_state();

}  // namespace dialogs
