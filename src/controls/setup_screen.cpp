#include "controls/setup_screen.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "controls/controls.hpp"
#include "data/settings.hpp"
#include "platform/picture.hpp"
#include "platform/services.hpp"
#include "platform/screen.hpp"

namespace controls {

namespace {

using namespace platform;

constexpr std::string_view HEADING = " * * * KRUXOLA  CONTROL SETUP * * * ";

// A panel as the title screen's; the list stands on its black field, from
// (92, 63) to (548, 401), inside the outline.
constexpr Panel PANEL = panel_within(85, 56, 555, 408);
constexpr int PANEL_TITLE_ROW = 5;
constexpr std::string_view PANEL_TITLE = "How the next game is played";

// Items stand two rows apart, and the two commands a little apart from the
// settings: a frame reaches four pixels above its row and one below it, so
// no two frames, and no frame and text, ever touch.
constexpr std::array<int, ITEM_COUNT> ITEM_ROWS = {7, 9, 11, 13, 16, 18};
constexpr std::array<std::string_view, ITEM_COUNT> LABELS = {
    "CONTROLS", "COMPUTER LEVEL", "FIRST PLAYER", "SECOND PLAYER", "SAVE AND PLAY", "PLAY WITHOUT SAVING",
};
constexpr int FRAME_LEFT = 160;
constexpr int FRAME_RIGHT = 480;

constexpr std::string_view KEYS_HELP = "Up/Down: choose   Left/Right/Enter: change   Esc: leave";

// A text row of the dark grey field between the panel and the bands.
constexpr int FIELD_FIRST_COLUMN = 5;
constexpr int FIELD_LAST_COLUMN = 76;

int centred_column(std::size_t length) { return static_cast<int>((TEXT_COLUMNS - length) / 2 + 1); }

std::string padded(std::string_view text, std::size_t width) {
    std::string s(text.substr(0, width));
    s.resize(width, ' ');
    return s;
}

// The text in the middle of a blank line of the given width: printed over
// a longer text, it leaves nothing of it.
std::string centred(std::string_view text, std::size_t width) {
    const std::string_view shown = text.substr(0, width);
    std::string line((width - shown.size()) / 2, ' ');
    line += shown;
    line.resize(width, ' ');
    return line;
}

// Clears a row of the grey field back to grey, then prints the text centred
// on its own black strip.
void print_on_field(int row, std::string_view text, int colour) {
    const int top = (row - 1) * CELL_HEIGHT;
    set_text_colour(DARK_GREY);
    fill_box((FIELD_FIRST_COLUMN - 1) * CELL_WIDTH, top, FIELD_LAST_COLUMN * CELL_WIDTH - 1, top + CELL_HEIGHT - 1);
    if (text.empty()) return;
    const std::string_view shown = text.substr(0, FIELD_LAST_COLUMN - FIELD_FIRST_COLUMN + 1);
    set_text_colour(colour);
    print_at(row, centred_column(shown.size()), shown);
}

std::string_view control_text(int setting) { return setting == data::MOUSE_SETTING ? "MOUSE" : "KEYPAD"; }

struct Help {
    std::string_view first, second;
};

Help help_for(int item) {
    const SavedValues& v = controls_state().values;
    switch (item) {
        case ITEM_CONTROLS:
            if (v.control_setting == data::MOUSE_SETTING) {
                return {"One player: the mouse", "Two players: first mouse, second keypad"};
            }
            return {"One player: the keypad", "Two players: first keypad, second mouse"};
        case ITEM_LEVEL:
            return {"Levels 1 and 2: the computer blocks you", "Level 3: it also plays to win"};
        case ITEM_FIRST_NAME:
        case ITEM_SECOND_NAME:
            return {"Type the name, up to nine characters", "Backspace rubs out the last one"};
        case ITEM_SAVE:
            return {"Saves these settings", "and starts the game"};
        case ITEM_LEAVE:
            return {"Starts the game with the settings", "as they were (also Esc)"};
        default:
            return {"", ""};
    }
}

}  // namespace

int item_row(int item) { return ITEM_ROWS[static_cast<std::size_t>(item - 1)]; }

platform::Frame item_frame(int item) {
    const int row = item_row(item);
    return platform::Frame{FRAME_LEFT, (row - 1) * CELL_HEIGHT - 4, FRAME_RIGHT, row * CELL_HEIGHT};
}

int item_at(int x, int y) {
    for (int item = 1; item <= ITEM_COUNT; ++item) {
        if (item_frame(item).holds(x, y)) return item;
    }
    return 0;
}

void draw_item(int item) {
    const ControlsState& s = controls_state();
    const int row = item_row(item);
    set_text_colour(LIGHT_RED);
    print_at(row, LABEL_COLUMN, LABELS[static_cast<std::size_t>(item - 1)]);

    std::string value;
    switch (item) {
        case ITEM_CONTROLS: value = control_text(s.values.control_setting); break;
        case ITEM_LEVEL: value = std::to_string(s.values.computer_level); break;
        case ITEM_FIRST_NAME: value = s.values.first_name; break;
        case ITEM_SECOND_NAME: value = s.values.second_name; break;
        default: return;  // the two commands have no value
    }
    set_text_colour(YELLOW);
    print_at(row, VALUE_COLUMN, padded(value, VALUE_WIDTH));
    if (item != ITEM_FIRST_NAME && item != ITEM_SECOND_NAME) return;

    // The room left in a name shows as dim dots, so that an empty name can
    // be seen and the nine places are plain; the selected name shows where
    // the next letter goes.
    const std::size_t used = value.size();
    if (used >= static_cast<std::size_t>(VALUE_WIDTH)) return;
    set_text_colour(DARK_GREY);
    set_cursor(row, VALUE_COLUMN + static_cast<int>(used));
    print_text(std::string(static_cast<std::size_t>(VALUE_WIDTH) - used, '.'), NO_LINE_END);
    if (s.selected_item == item) {
        set_text_colour(WHITE);
        set_cursor(row, VALUE_COLUMN + static_cast<int>(used));
        print_text("_", NO_LINE_END);
    }
}

void draw_frames() {
    const int selected = controls_state().selected_item;
    set_text_colour(LIGHT_RED);
    draw_frame(item_frame(selected));
    // Each frame stands alone on the black field.
    for (int item = 1; item <= ITEM_COUNT; ++item) {
        if (item != selected) erase_frame(item_frame(item));
    }
}

void draw_help() {
    const Help help = help_for(controls_state().selected_item);
    const int column = centred_column(HELP_WIDTH);
    set_text_colour(LIGHT_GREY);
    print_at(HELP_ROW, column, centred(help.first, HELP_WIDTH));
    print_at(HELP_ROW + 1, column, centred(help.second, HELP_WIDTH));
}

void draw_status() {
    // Wrapped as the failure report wraps, ending on the status row; a
    // status of more lines than the field has takes the keys line too.
    std::vector<std::string> lines = wrap_lines({controls_state().status}, STATUS_WIDTH);
    if (lines.size() > static_cast<std::size_t>(STATUS_LINES)) lines.resize(STATUS_LINES);
    if (lines.size() < 2) {
        print_on_field(KEYS_ROW, KEYS_HELP, LIGHT_GREY);
        print_on_field(STATUS_ROW, lines.empty() ? std::string() : lines[0], WHITE);
        return;
    }
    print_on_field(KEYS_ROW, lines[0], WHITE);
    print_on_field(STATUS_ROW, lines[1], WHITE);
}

void draw_setup_screen() {
    // The game's title screen bands.
    draw_screen_bands(DARK_GREY);
    set_text_colour(LIGHT_BLUE);
    print_at(HEADING_ROW, centred_column(HEADING.size()), HEADING);

    fill_all(PANEL.rims);
    set_text_colour(YELLOW);
    print_at(PANEL_TITLE_ROW, centred_column(PANEL_TITLE.size()), PANEL_TITLE);
    set_text_colour(BLUE);
    draw_outline(PANEL.outline);
    draw_lines(PANEL.ties);

    for (int item = 1; item <= ITEM_COUNT; ++item) draw_item(item);
    draw_frames();
    draw_help();
    draw_status();
}

}  // namespace controls
