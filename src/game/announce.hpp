// A won game: the line struck through in brown, the score line shown again
// and two tones.
#pragma once

#include "game/board.hpp"
#include "platform/host.hpp"

namespace game {

// The short pause of the announcement and of the computer's turn, during
// which events are still delivered.
constexpr platform::Millis COUNTED_PAUSE_MS = 250;
void counted_pause();

// In two-player mode it returns; in one-player mode (mode marker set) it
// goes on at solo_game_over and never returns.
void announce_win_line(WinLine line);

}  // namespace game
