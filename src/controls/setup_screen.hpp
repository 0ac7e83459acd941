// The control-setup screen: where everything stands and how it is drawn.
#pragma once

#include "platform/picture.hpp"

namespace controls {

// The highlight frame of an item, drawn like the game menu's.  A press
// counts for the item only strictly inside it.
platform::Frame item_frame(int item);
// The item whose frame holds (x, y); 0 for none.
int item_at(int x, int y);

constexpr int HEADING_ROW = 3;
constexpr int LABEL_COLUMN = 23;
constexpr int VALUE_COLUMN = 48;
constexpr int VALUE_WIDTH = 9;
constexpr int HELP_ROW = 20;  // and the row after it
constexpr int HELP_WIDTH = 44;
constexpr int KEYS_ROW = 27;
constexpr int STATUS_ROW = 28;
constexpr int STATUS_WIDTH = 72;
// A longer status wraps onto the keys row above the status row.
constexpr int STATUS_LINES = 2;
int item_row(int item);

// The whole screen from the current state, drawn over anything.
void draw_setup_screen();
// One item's label and value; a selected name shows where typing goes.
void draw_item(int item);
// The selected item's frame on, every other one off.
void draw_frames();
// What the selected item does, in two lines under the list.
void draw_help();
// The last save's failure, or nothing, with the keys line above it.
void draw_status();

}  // namespace controls
