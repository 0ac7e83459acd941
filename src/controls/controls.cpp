#include "controls/controls.hpp"

#include <cstdint>

#include "controls/setup_screen.hpp"
#include "data/settings.hpp"
#include "platform/flow.hpp"
#include "platform/input.hpp"
#include "platform/picture.hpp"
#include "platform/screen.hpp"
#include "platform/services.hpp"
#include "platform/settings_folder.hpp"

namespace controls {

namespace {

using namespace platform;

ControlsState g_controls;

// The list's user keys; every other key is switched off here.
constexpr KeyBinding KEYS[] = {
    {LIST_KEY_1, SHIFT_EXTENDED, SCAN_DOWN, select_next},    // grey Down
    {LIST_KEY_2, SHIFT_EXTENDED, SCAN_UP, select_previous},  // grey Up
    {LIST_KEY_3, 0, SCAN_ENTER, activate_selected},          // Enter
    {LIST_KEY_4, SHIFT_EXTENDED, SCAN_LEFT, value_down},     // grey Left
    {LIST_KEY_5, SHIFT_EXTENDED, SCAN_RIGHT, value_up},      // grey Right
    {LIST_KEY_6, 0, SCAN_ESC, leave_unsaved},                // Esc
};

// What read_key gives for the keys the list also takes from the keyboard
// queue: with Caps Lock or Num Lock switched on, or Shift held, the user
// keys above do not match, and the screen must still answer.
constexpr char TYPED_BACKSPACE = 8;
constexpr char TYPED_ENTER = 13;
constexpr char TYPED_ESC = 27;


// Every redraw happens with the pointer hidden, as in the game.
template <typename Draw>
void redraw(Draw draw) {
    mouse_function(MOUSE_HIDE);
    draw();
    mouse_function(MOUSE_SHOW);
}

bool is_name_item(int item) { return item == ITEM_FIRST_NAME || item == ITEM_SECOND_NAME; }

std::string& name_of(int item) {
    SavedValues& v = controls_state().values;
    return item == ITEM_FIRST_NAME ? v.first_name : v.second_name;
}

// A character a name may hold: one the font draws and a layout can type,
// the code page 437 letters and signs above 127 included.
bool typable(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 32 && byte != 127;
}

// A name as the game stored it: nine bytes, padded with blanks or bytes of
// code 0.  Every byte shows as the font draws it, as in the game, so that
// saving keeps it; only the control codes, which no key types, show as
// blanks.  The padding at the end is no part of the name.
std::string editable_name(const std::string& stored) {
    std::string name;
    for (std::size_t i = 0; i < stored.size() && i < static_cast<std::size_t>(NAME_LENGTH); ++i) {
        name += typable(stored[i]) ? stored[i] : ' ';
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

void select_item(int item) {
    ControlsState& s = controls_state();
    const int before = s.selected_item;
    s.selected_item = item;
    // A name is typed while it is selected: a touch screen's keyboard comes
    // up for it, and goes with it.
    if (is_name_item(item) != is_name_item(before)) set_text_entry(is_name_item(item));
    redraw([before, item] {
        // A name item shows its typing mark only while it is selected.
        if (is_name_item(before)) draw_item(before);
        if (is_name_item(item)) draw_item(item);
        draw_frames();
        draw_help();
    });
}

// Steps the selected item's value by one, round the ends.  Names and the
// two commands have nothing to step.
void step_value(int direction) {
    ControlsState& s = controls_state();
    SavedValues& v = s.values;
    switch (s.selected_item) {
        case ITEM_CONTROLS:
            v.control_setting = v.control_setting == data::KEYPAD_SETTING ? data::MOUSE_SETTING : data::KEYPAD_SETTING;
            break;
        case ITEM_LEVEL:
            v.computer_level = step_round(v.computer_level, direction, data::HIGHEST_LEVEL);
            break;
        default:
            return;
    }
    const int item = s.selected_item;
    redraw([item] {
        draw_item(item);
        draw_help();
    });
}

void save_and_play() {
    ControlsState& s = controls_state();
    const Error failed = save_settings(s.values);
    if (!failed) continue_at(start_game);
    s.status = failed.message;
    // The screen may have room for only part of it.
    print_error_line(PROGRAM_NAME, s.status);
    redraw(draw_status);
}

void activate(int item) {
    switch (item) {
        case ITEM_CONTROLS:
        case ITEM_LEVEL:
            step_value(+1);
            break;
        case ITEM_FIRST_NAME:
        case ITEM_SECOND_NAME:
            // Done with this name: on to the next item.
            select_item(item + 1);
            break;
        case ITEM_SAVE:
            save_and_play();
            break;
        case ITEM_LEAVE:
            continue_at(start_game);
        default:
            break;
    }
}

void type_character(char c) {
    const int item = controls_state().selected_item;
    if (!is_name_item(item)) return;
    std::string& name = name_of(item);
    if (c == TYPED_BACKSPACE) {
        if (name.empty()) return;
        name.pop_back();
    } else {
        if (!typable(c) || name.size() >= static_cast<std::size_t>(NAME_LENGTH)) return;
        name += c;
    }
    redraw([item] { draw_item(item); });
}

}  // namespace

ControlsState& controls_state() { return g_controls; }

SavedValues values_from_settings() {
    const data::Settings& settings = data::settings();
    SavedValues v;
    // The game plays anything but the mouse setting as the keypad one, and
    // anything but the highest level without the win search; show what it
    // will really do.
    v.control_setting =
        data::is_setting(settings.control_setting, data::MOUSE_SETTING) ? data::MOUSE_SETTING : data::KEYPAD_SETTING;
    v.computer_level = 1;
    for (int level = 2; level <= data::HIGHEST_LEVEL; ++level) {
        if (data::is_setting(settings.computer_level, level)) v.computer_level = level;
    }
    v.first_name = editable_name(settings.first_name);
    v.second_name = editable_name(settings.second_name);
    return v;
}

void controls_start() {
    // The list's keys are defined with no lock bits, as the game's are.
    reset_keyboard_toggles();

    data::load_settings();
    ControlsState& s = controls_state();
    s.values = values_from_settings();
    s.selected_item = ITEM_CONTROLS;
    set_text_entry(false);
    // Started in a folder that cannot keep the settings: the player sees
    // where they go instead.
    s.status = settings_folder().moved ? moved_notice() : std::string();

    draw_setup_screen();
    continue_at(controls_wait);
}

void controls_wait() {
    mouse_function(MOUSE_RESET);
    bind_keys(KEYS);
    enable_only(KEYS);
    mouse_function(MOUSE_SHOW);

    MouseRegisters& regs = mouse_registers();
    for (;;) {
        poll_events();
        for (std::string key = read_key(); !key.empty(); key = read_key()) typed_key(key);
        regs.ax = MOUSE_PRESSES;
        regs.bx = LEFT_BUTTON;
        mouse_call(regs);
        // Two presses between two looks are one: the second would act on
        // what the first has just changed, unseen.
        if (regs.bx > 0) press_at(regs.cx, regs.dx);
        idle_wait();
    }
}

void select_next() { select_item(step_round(controls_state().selected_item, +1, ITEM_COUNT)); }

void select_previous() { select_item(step_round(controls_state().selected_item, -1, ITEM_COUNT)); }

void activate_selected() { activate(controls_state().selected_item); }

void value_down() { step_value(-1); }

void value_up() { step_value(+1); }

void leave_unsaved() { continue_at(start_game); }

void typed_key(const std::string& key) {
    if (key.size() == 2 && key[0] == '\0') {
        // A key without a character: the grey arrows when a lock or Shift
        // kept them from their user keys.
        switch (static_cast<std::uint8_t>(key[1])) {
            case SCAN_DOWN: select_next(); break;
            case SCAN_UP: select_previous(); break;
            case SCAN_LEFT: value_down(); break;
            case SCAN_RIGHT: value_up(); break;
            default: break;
        }
        return;
    }
    if (key.size() != 1) return;
    switch (key[0]) {
        case TYPED_ENTER: activate_selected(); break;
        case TYPED_ESC: leave_unsaved(); break;
        default: type_character(key[0]); break;
    }
}

void press_at(int x, int y) {
    const int item = item_at(x, y);
    if (item == 0) return;
    if (item != controls_state().selected_item) {
        select_item(item);
        return;
    }
    // A press on a selected name changes nothing: typing already goes there.
    if (!is_name_item(item)) activate(item);
}

void reset_state() {
    g_controls = ControlsState{};
    data::settings() = data::Settings{};
    reset_screen_state();
    reset_input_state();
    reset_services_state();
    reset_settings_folder();
}

}  // namespace controls
