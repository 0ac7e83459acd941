#include "game/announce.hpp"

#include <array>

#include "game/game_screen.hpp"
#include "game/pointer.hpp"
#include "platform/input.hpp"
#include "platform/picture.hpp"
#include "platform/screen.hpp"
#include "platform/services.hpp"

namespace game {

using namespace platform;

namespace {

using Stroke = std::array<Line, 7>;

// Each stroke is a long thin hexagon along the line: the centre line 40
// pixels past the outer cell centres, two side lines 10 pixels off, and
// two short edges at each end joining them.
constexpr Stroke row_stroke(int y) {
    return {{{150, y, 470, y},
             {160, y - 10, 460, y - 10},
             {160, y + 10, 460, y + 10},
             {150, y, 160, y - 10},
             {150, y, 160, y + 10},
             {470, y, 460, y - 10},
             {470, y, 460, y + 10}}};
}

constexpr Stroke column_stroke(int x) {
    return {{{x, 90, x, 410},
             {x - 10, 100, x - 10, 400},
             {x + 10, 100, x + 10, 400},
             {x, 90, x - 10, 100},
             {x, 90, x + 10, 100},
             {x, 410, x - 10, 400},
             {x, 410, x + 10, 400}}};
}

// By WinLine.
constexpr std::array<Stroke, WIN_LINE_COUNT> STROKES{{
    row_stroke(130),
    row_stroke(250),
    row_stroke(370),
    column_stroke(190),
    column_stroke(310),
    column_stroke(430),
    {{{150, 90, 470, 410},
      {170, 90, 470, 390},
      {150, 110, 450, 410},
      {150, 90, 170, 90},
      {150, 90, 150, 110},
      {470, 410, 470, 390},
      {470, 410, 450, 410}}},
    {{{150, 410, 470, 90},
      {150, 390, 450, 90},
      {170, 410, 470, 110},
      {150, 410, 150, 390},
      {150, 410, 170, 410},
      {470, 90, 450, 90},
      {470, 90, 470, 110}}},
}};

}  // namespace

void counted_pause() { pause_with_events(COUNTED_PAUSE_MS); }

void announce_win_line(WinLine line) {
    hide_pointer();
    set_text_colour(BROWN);
    draw_lines(STROKES[static_cast<std::size_t>(line)]);
    set_text_colour(LIGHT_GREEN);
    counted_pause();
    print_score_line();
    // The second call waits for the first note to end.
    play_tone(870, 3);
    play_tone(570, 2);
    show_pointer();
}

}  // namespace game
