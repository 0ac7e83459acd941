// The Yes/No box.  It knows nothing of the questions it asks: the caller
// gives the title and where Yes and No go on.  Only which choice the arrows
// and the mouse change is decided here, because the questions share it.
#pragma once

#include <string_view>

#include "platform/flow.hpp"

namespace dialogs {

enum Choice : int { CHOICE_YES = 1, CHOICE_NO = 2 };

// The three questions the box is opened for; each keeps its own choice.
enum class Question { solo_give_up, duo_give_up, exit };

// The title of both give-up questions.
constexpr std::string_view GIVE_UP_TITLE = "   GIVE UP  ?  ";

// Draws the box over the screen that is showing and waits for an answer
// from the grey Left and Right arrows, Enter and the left mouse button.
// The answer hides the pointer and leaves for on_yes or on_no; the box is
// never left any other way.
[[noreturn]] void run_yes_no_dialog(std::string_view title, Question question, platform::Step on_yes,
                                    platform::Step on_no);

// Handlers of the grey Left and Right arrows: frame "Yes" or "No" and make
// it the answer.
void select_yes();
void select_no();
// The handler of Enter, also run by a press on the framed button: hides the
// pointer and goes on with the open question's answer.  Never returns.
void confirm_choice();

struct DialogState {
    // Set by the first one-player give-up question of a series, cleared only
    // at the restart point.
    bool give_up_flag = false;
    int solo_choice = CHOICE_NO;
    int duo_choice = CHOICE_NO;
    int exit_choice = CHOICE_NO;
    // The question the box opened last, and where its answers go.
    Question open = Question::duo_give_up;
    platform::Step on_yes = nullptr;
    platform::Step on_no = nullptr;
};
DialogState& dialog_state();

}  // namespace dialogs
