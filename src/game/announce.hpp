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

// Strikes the line through, shows the score line again and sounds the two
// tones; the caller knows how its game goes on.
void announce_win_line(WinLine line);

}  // namespace game
