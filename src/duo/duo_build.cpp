// The two-player screen, built afresh for every game and for every game
// resumed after the give-up question.

#include "data/settings.hpp"
#include "dialogs/dialogs.hpp"
#include "duo/duo.hpp"
#include "duo/layout.hpp"
#include "game/board.hpp"
#include "game/game_screen.hpp"
#include "game/keys.hpp"
#include "platform/flow.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"

namespace duo {

DuoState& duo_state() {
    static DuoState state;
    return state;
}

namespace {

constexpr game::GameKeyPlan GAME_KEYS = game::game_key_plan<duo_key_move>(give_up_duo);

}  // namespace

void duo_build() {
    DuoState& state = duo_state();
    // Whatever game ended before has been dealt with by whoever came here.
    state.game_finished = false;

    game::series().mode_marker = false;
    game::draw_game_frame(game::Mode::two_player);
    layout::show_pointer();
    game::take_board_snapshot();
    game::print_score_line();

    platform::bind_keys(GAME_KEYS);

    // Read afresh for every screen, so that a change made by the control
    // setup during a series takes effect at its next game.
    state.control_setting = data::read_control_setting();

    layout::hide_pointer();

    const data::Settings& names = data::settings();
    const bool mouse_first = layout::first_player_on_mouse();
    game::print_player(platform::MAGENTA, 5, names.first_name, mouse_first ? "with mouse" : "with num pad");
    game::print_player(platform::LIGHT_GREEN, 65, names.second_name, mouse_first ? "with num pad" : "with mouse");

    if (mouse_first) {
        // The mouse player places MARK_TWO; the first player's marks are
        // crosses in every layout, so the images change places.
        game::GameScreen& screen = game::game_screen();
        screen.mark_two_image = platform::capture_block(45, 75, 105, 135);
        screen.mark_one_image = platform::capture_block(530, 75, 590, 135);
    }

    game::redraw_board_snapshot();
    layout::show_pointer();

    if (state.turn_record == KEYPAD_TURN) platform::continue_at(duo_keypad_turn);
    if (state.turn_record == MOUSE_TURN) platform::continue_at(duo_mouse_turn);
    // A series that has had no move yet: the first player opens it.
    platform::continue_at(mouse_first ? duo_mouse_turn : duo_keypad_turn);
}

void give_up_duo() {
    platform::mouse_function(platform::MOUSE_HIDE);
    dialogs::run_yes_no_dialog(dialogs::GIVE_UP_TITLE, dialogs::Question::duo_give_up, game::series().restart_point,
                               duo_resume_after_no);
}

void duo_resume_after_no() {
    DuoState& state = duo_state();
    if (state.game_finished) {
        // The question came at the continue prompt: the game is over and
        // scored, so go on to the next one as the Space bar would have.
        game::clear_board();
        state.turn_record = state.next_turn_record;
        state.game_finished = false;
    } else if (state.turn_record != MOUSE_TURN) {
        state.turn_record = KEYPAD_TURN;
    }
    platform::continue_at(duo_build);
}

}  // namespace duo
