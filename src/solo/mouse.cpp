// One-player play with the mouse: a left press on an empty cell is the
// human's move; Esc stays live while the loop waits.
#include "data/settings.hpp"
#include "game/board.hpp"
#include "game/game_screen.hpp"
#include "game/pointer.hpp"
#include "platform/flow.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "solo/keys.hpp"
#include "solo/solo.hpp"

namespace solo {

using namespace platform;
using game::EMPTY;

void solo_mouse_setup() {
    solo_state().solo_mouse_flag = true;
    game::series().move_count = marks_on_board();
    // Shown after a finished game; already hidden when the menu or the
    // give-up question leads here.  Hiding it again then would leave it
    // hidden after the show at the end.
    if (pointer_shown()) game::hide_pointer();
    game::draw_game_frame(game::Mode::one_player);
    game::print_score_line();

    game::print_player(MAGENTA, 5, data::settings().first_name, "with mouse");

    game::redraw_pending_marks();
    game::show_pointer();
    continue_at(solo_mouse_loop);
}

void solo_mouse_loop() {
    for (;;) {
        game::show_turn_arrow_left();
        for (int n = FIRST_DIGIT_KEY; n <= LAST_DIGIT_KEY; ++n) disable_user_key(n);
        enable_user_key(ESC_KEY);

        game::wait_for_single_left_press();
        const int x = mouse_registers().cx;
        const int y = mouse_registers().dx;
        const int c = game::cell_at(x, y);
        if (c == 0 || game::series().board.cell[static_cast<std::size_t>(c)] != EMPTY) continue;

        solo_state().control_marker = game::MOUSE_RECORD;
        game::hide_pointer();
        human_move(game::digit_of_cell(c));
    }
}

}  // namespace solo
