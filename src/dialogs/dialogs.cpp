#include "dialogs/dialogs.hpp"

#include "game/pointer.hpp"
#include "platform/flow.hpp"
#include "platform/input.hpp"
#include "platform/picture.hpp"
#include "platform/screen.hpp"

namespace dialogs {

namespace {

using namespace platform;

DialogState g_dialog;

// ---- The box ----------------------------------------------------------------

// Light grey band, dark grey band, black field.
constexpr Fill BOX[] = {
    {LIGHT_GREY, 200, 180, 440, 280},
    {DARK_GREY, 203, 183, 437, 277},
    {BLACK, 206, 186, 434, 274},
};

constexpr int TITLE_ROW = 13;
constexpr int TITLE_COLUMN = 34;
constexpr int BUTTON_ROW = 16;
constexpr int YES_COLUMN = 35;
constexpr int NO_COLUMN = 44;

// The highlight frames around the buttons.  A press belongs to a button only
// strictly inside its frame.
constexpr Frame YES_FRAME = {250, 235, 315, 259};
constexpr Frame NO_FRAME = {320, 235, 385, 259};
// Where the flood fill that erases each frame starts: a pixel of its left
// edge (the frame lies on the black field, which bounds the fill).
constexpr int YES_ERASE_X = 250, YES_ERASE_Y = 235;
constexpr int NO_ERASE_X = 320, NO_ERASE_Y = 236;

// ---- Keys and mouse ---------------------------------------------------------

// The box's key plan.  Only these keys are live while it is open: no
// keypad digit or Esc reaches the game behind it, no menu key the menu.
constexpr KeyBinding BOX_KEYS[] = {
    {LIST_KEY_1, SHIFT_EXTENDED, SCAN_LEFT, select_yes},  // grey Left
    {LIST_KEY_2, SHIFT_EXTENDED, SCAN_RIGHT, select_no},  // grey Right
    {LIST_KEY_3, 0, SCAN_ENTER, confirm_choice},          // Enter
};

// ---- The choices ---------------------------------------------------------------

// The choice that the open question answers with.
int& open_choice() {
    DialogState& d = dialog_state();
    switch (d.open) {
        case Question::solo_give_up: return d.solo_choice;
        case Question::exit: return d.exit_choice;
        case Question::duo_give_up: break;
    }
    return d.duo_choice;
}

// The arrows and the mouse change one and the same choice.  The two-player
// give-up choice is always kept up to date, the one-player one while the
// one-player question has been asked in this series; on top of that the
// open question always gets it, so that the answer is always the button
// its box shows framed (the exit question included).
void store_choice(int choice) {
    DialogState& d = dialog_state();
    d.duo_choice = choice;
    if (d.give_up_flag) d.solo_choice = choice;
    open_choice() = choice;
}

void frame_yes() {
    set_text_colour(CYAN);
    draw_frame(YES_FRAME);
}

void frame_no() {
    set_text_colour(CYAN);
    draw_frame(NO_FRAME);
}

// A press that did not confirm selects what lies under it, if anything.
void select_by_press(int x, int y) {
    if (YES_FRAME.holds(x, y)) {
        store_choice(CHOICE_YES);
        mouse_function(MOUSE_HIDE);
        frame_yes();
        flood_fill(NO_ERASE_X, NO_ERASE_Y, BLACK);
        mouse_function(MOUSE_SHOW);
    } else if (NO_FRAME.holds(x, y)) {
        store_choice(CHOICE_NO);
        mouse_function(MOUSE_HIDE);
        frame_no();
        flood_fill(YES_ERASE_X, YES_ERASE_Y, BLACK);
        mouse_function(MOUSE_SHOW);
    }
}

// Two or more presses in one look are taken as no answer; the dialog's keys
// are delivered while it waits.
void wait_for_one_press() {
    mouse_registers().bx = 0;
    game::wait_for_single_left_press();
}

}  // namespace

DialogState& dialog_state() { return g_dialog; }

void run_yes_no_dialog(std::string_view title, Question question, Step on_yes, Step on_no) {
    DialogState& d = dialog_state();
    // From the series' first one-player question on, the arrows keep that
    // question's choice up to date too (store_choice).
    if (question == Question::solo_give_up) d.give_up_flag = true;
    d.open = question;
    d.on_yes = on_yes;
    d.on_no = on_no;
    open_choice() = CHOICE_NO;

    bind_keys(BOX_KEYS);
    enable_only(BOX_KEYS);

    fill_all(BOX);

    set_text_colour(WHITE);
    set_cursor(TITLE_ROW, TITLE_COLUMN);
    print_text(title, LINE_END);

    select_no();  // frames the default answer and leaves cyan current

    set_cursor(BUTTON_ROW, YES_COLUMN);
    print_text("Yes", LINE_END);
    set_cursor(BUTTON_ROW, NO_COLUMN);
    print_text("No", LINE_END);

    // The box is answered with the mouse as much as with the keys, so the
    // pointer must be visible while it waits.  One show is enough wherever
    // the screen behind showed the pointer; keypad play keeps it hidden, and
    // a single show there would leave it hidden in the box (and the
    // question's own hide unmatched when the game resumes).
    do {
        mouse_function(MOUSE_SHOW);
    } while (!pointer_shown());

    // The first press only selects; from then on a press on the framed
    // button confirms it, and any other press selects what lies under it.
    MouseRegisters& regs = mouse_registers();
    wait_for_one_press();
    select_by_press(regs.cx, regs.dx);
    for (;;) {
        wait_for_one_press();
        const int x = regs.cx;
        const int y = regs.dx;
        const int choice = open_choice();
        if ((choice == CHOICE_YES && YES_FRAME.holds(x, y)) || (choice == CHOICE_NO && NO_FRAME.holds(x, y))) {
            confirm_choice();
        }
        select_by_press(x, y);
    }
}

void select_yes() {
    store_choice(CHOICE_YES);
    mouse_function(MOUSE_HIDE);
    flood_fill(NO_ERASE_X, NO_ERASE_Y, BLACK);
    frame_yes();
    mouse_function(MOUSE_SHOW);
}

void select_no() {
    store_choice(CHOICE_NO);
    mouse_function(MOUSE_HIDE);
    flood_fill(YES_ERASE_X, YES_ERASE_Y, BLACK);
    frame_no();
    mouse_function(MOUSE_SHOW);
}

void confirm_choice() {
    mouse_function(MOUSE_HIDE);
    const DialogState& d = dialog_state();
    continue_at(open_choice() == CHOICE_YES ? d.on_yes : d.on_no);
}

}  // namespace dialogs
