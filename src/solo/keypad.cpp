// One-player play on the numeric keypad, the human's move shared with mouse
// play, and the way back into a game after the give-up question's No.
#include "data/settings.hpp"
#include "dialogs/dialogs.hpp"
#include "game/board.hpp"
#include "game/game_screen.hpp"
#include "platform/flow.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "solo/keys.hpp"
#include "solo/solo.hpp"

namespace solo {

using namespace platform;
using game::EMPTY;
using game::MARK_ONE;

SoloState& solo_state() {
    static SoloState s;
    return s;
}

namespace {

constexpr game::GameKeyPlan GAME_KEYS = game::game_key_plan<human_move>(give_up_solo);

}  // namespace

int marks_on_board() {
    int n = 0;
    for (int c = 1; c <= 9; ++c) n += game::series().board.cell[static_cast<std::size_t>(c)] != EMPTY;
    return n;
}

void disable_game_keys() {
    for (int n = FIRST_DIGIT_KEY; n <= ESC_KEY; ++n) disable_user_key(n);
}

void solo_keypad_setup() {
    // The marker tells the computer's turn to hand back to the mouse loop;
    // it must not outlive a mouse series into a keypad one (the settings
    // file may have changed between two visits to the title screen).
    solo_state().control_marker.clear();
    game::series().move_count = marks_on_board();
    game::draw_game_frame(game::Mode::one_player);
    game::print_score_line();

    game::print_player(MAGENTA, 5, data::settings().first_name, "with num pad");

    bind_keys(GAME_KEYS);
    continue_at(solo_keypad_wait);
}

void bind_esc_key() { bind_keys(game::esc_line(GAME_KEYS)); }

void solo_keypad_wait() {
    game::redraw_pending_marks();
    game::show_turn_arrow_left();
    for (int n = FIRST_DIGIT_KEY; n <= ESC_KEY; ++n) enable_user_key(n);
    for (;;) {
        poll_events();
        idle_wait();
    }
}

void human_move(int digit) {
    const int c = game::cell_of_digit(digit);
    game::Board& board = game::series().board;
    if (board.cell[static_cast<std::size_t>(c)] != EMPTY) return;
    // Before anything is drawn or counted, so that no second digit can be
    // delivered inside this move and place a second cross.
    disable_game_keys();
    game::show_turn_arrow_right();
    ++game::series().move_count;
    board.cell[static_cast<std::size_t>(c)] = MARK_ONE;
    game::paste_mark(digit, MARK_ONE);
    continue_at(computer_turn);
}

void give_up_solo() {
    mouse_function(MOUSE_HIDE);
    dialogs::run_yes_no_dialog(dialogs::GIVE_UP_TITLE, dialogs::Question::solo_give_up,
                               game::series().restart_point, solo_resume);
}

void solo_resume() {
    for (int k = 1; k <= 9; ++k) {
        game::game_screen().pending_marks[static_cast<std::size_t>(k)] =
            game::series().board.cell[static_cast<std::size_t>(game::cell_of_digit(k))];
    }
    continue_at(solo_state().solo_mouse_flag ? solo_mouse_setup : solo_keypad_setup);
}

}  // namespace solo
