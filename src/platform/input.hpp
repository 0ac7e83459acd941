// Input as the game knows it: trapped user keys delivered at poll_events,
// the ordinary keyboard queue read by read_key, and a mouse driver called
// through a shared register block.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/flow.hpp"
#include "platform/host.hpp"

namespace platform {

// ---- Key codes --------------------------------------------------------------

// Shift-flags bits of a key code.
constexpr std::uint8_t SHIFT_RIGHT = 0x01;
constexpr std::uint8_t SHIFT_LEFT = 0x02;
constexpr std::uint8_t SHIFT_EITHER = 0x03;
constexpr std::uint8_t SHIFT_CTRL = 0x04;
constexpr std::uint8_t SHIFT_ALT = 0x08;
constexpr std::uint8_t SHIFT_NUM_LOCK = 0x20;
constexpr std::uint8_t SHIFT_CAPS_LOCK = 0x40;
constexpr std::uint8_t SHIFT_EXTENDED = 0x80;

// Set-1 make codes that the platform itself gives a meaning to.
constexpr std::uint8_t SCAN_CAPS_LOCK = 0x3A;
constexpr std::uint8_t SCAN_NUM_LOCK = 0x45;

// Set-1 make codes the programs' key plans name.  The grey arrows send the
// keypad's 8, 4, 6 and 2 codes with the extended prefix (SHIFT_EXTENDED).
constexpr std::uint8_t SCAN_ESC = 1;
constexpr std::uint8_t SCAN_ENTER = 28;
constexpr std::uint8_t SCAN_UP = 72;
constexpr std::uint8_t SCAN_LEFT = 75;
constexpr std::uint8_t SCAN_RIGHT = 77;
constexpr std::uint8_t SCAN_DOWN = 80;
// The keypad's digit keys with Num Lock off, by digit 1..9 ([0] unused).
constexpr std::array<std::uint8_t, 10> SCAN_KEYPAD = {0, 79, 80, 81, 75, 76, 77, 71, 72, 73};

// ---- User keys ----------------------------------------------------------------

constexpr int FIRST_USER_KEY = 15;
constexpr int LAST_USER_KEY = 25;

// The user keys of the list screens (the main menu, the Yes/No box, the
// control-setup list): each plan takes them one after another from 16, in
// the order it lists its keys.  The game keys take 15..24 (game/keys.hpp).
enum ListKey : int { LIST_KEY_1 = 16, LIST_KEY_2, LIST_KEY_3, LIST_KEY_4, LIST_KEY_5, LIST_KEY_6 };

using Handler = void (*)();

void reset_keyboard_toggles();
// While on, the digit keys 1 to 9 of the main block arrive as the keypad's
// digits of the same number (their Num-Lock-off codes), so that a keyboard
// without a keypad plays the keypad's game by the same rules: the same user
// keys, Num Lock and Shift as on the keypad.  Off at start; the game
// switches it on, the control-setup program types digits into names.
void set_digit_row_as_keypad(bool on);
void define_user_key(int n, std::uint8_t shift_byte, std::uint8_t scan_code);
void bind_user_key(int n, Handler handler);
void enable_user_key(int n);
void disable_user_key(int n);

// One line of a screen's key plan: the user key, the key code it traps and
// the handler it runs.
struct KeyBinding {
    int key;
    std::uint8_t shift_byte;
    std::uint8_t scan_code;
    Handler handler;
};
// Defines and binds every user key of a plan, in its order.  Which keys are
// live, and when, is the screen's own business.
void bind_keys(std::span<const KeyBinding> plan);
// Enables every user key of a plan, in its order.
void enable_keys(std::span<const KeyBinding> plan);
// Enables the plan's keys, in its order, then switches every other user key
// off, in ascending order: a screen that hears nothing but its plan.
void enable_only(std::span<const KeyBinding> plan);

// The delivery point: runs the handler of the oldest queued user key, nested
// in whatever called it.  Nearly free when nothing is queued: it is passed
// thousands of times a second, so its fast path is inline.
void poll_events();

namespace detail {
// Host input is taken by poll_events itself only every so many polls;
// every waiting loop takes it anyway when it waits.
constexpr unsigned POLLS_PER_PUMP = 4096;
struct PollGate {
    int queued = 0;  // user keys in the event queue
    unsigned until_pump = POLLS_PER_PUMP;
};
extern PollGate poll_gate;
void poll_events_slow();
}  // namespace detail

inline void poll_events() {
    if (detail::poll_gate.queued == 0 && --detail::poll_gate.until_pump != 0) return;
    detail::poll_events_slow();
}

// Handler endings besides a plain return: the running handler's key is
// released as on a return, then the interrupted work is abandoned for next.
// (Abandoning without releasing is plain continue_at.)
[[noreturn]] void return_and_continue_at(Step next);

// The oldest key of the keyboard queue: one character for a key with a
// character code, "\0" and the scan code for one without, "" when empty.
std::string read_key();

// ---- Mouse driver ---------------------------------------------------------------

struct MouseRegisters {
    std::int16_t ax = 0;
    std::int16_t bx = 0;
    std::int16_t cx = 0;
    std::int16_t dx = 0;
};

// The one register block the whole program shares.
MouseRegisters& mouse_registers();

// Calls the driver with the function number in ax (0, 1, 2, 3 or 5).
void mouse_call(MouseRegisters& regs);

// Driver function numbers, and buttons as function 5 counts them.
constexpr std::int16_t MOUSE_RESET = 0;
constexpr std::int16_t MOUSE_SHOW = 1;
constexpr std::int16_t MOUSE_HIDE = 2;
constexpr std::int16_t MOUSE_POSITION = 3;
constexpr std::int16_t MOUSE_PRESSES = 5;
constexpr std::int16_t LEFT_BUTTON = 0;
constexpr std::int16_t RIGHT_BUTTON = 1;

// The buttons held, as function 3 reports them in bx: a bit for each (1 left,
// 2 right, 4 middle), so anything from 2 up has the right or the middle one down.
constexpr std::int16_t RIGHT_OR_MIDDLE_HELD = 2;

// A call with nothing but the function number, through the shared block
// as every other call (reset, show and hide).
void mouse_function(std::int16_t function);

// Whether the pointer is shown (its visibility counter is 0).
bool pointer_shown();

// ---- Typed text ------------------------------------------------------------------

// The program takes typed text (a name) from now on, or no longer: a host
// without a keyboard of the player's shows one of its own meanwhile.
void set_text_entry(bool on);

// ---- Waiting --------------------------------------------------------------------

// Sleeps until host input arrives; returns at once while an event waits for
// delivery.  Every polling loop of the game passes here between its passes.
void idle_wait();

// Delivers events (poll_events) while waiting for the given time to pass.
void pause_with_events(Millis duration);

// ---- The arrival side, called by hosts ------------------------------------------

constexpr int LAYOUT_UNKNOWN = -1;
constexpr int TYPED_NOTHING = 0;

struct KeyPress {
    std::uint8_t scan_code = 0;  // set-1 make code
    bool extended = false;       // sent with the extended prefix
    // Which of Shift, Ctrl and Alt are down at this moment: SHIFT_LEFT,
    // SHIFT_RIGHT, SHIFT_CTRL, SHIFT_ALT bits.  The lock states are the
    // platform's own.
    std::uint8_t modifiers = 0;
    // The character the player's layout typed with this press, as its code
    // page 437 byte; TYPED_NOTHING when it typed none (a dead key, Ctrl or
    // Alt held) or one the font cannot show; LAYOUT_UNKNOWN when the host
    // cannot tell, and the keyboard types a US keyboard's.  It counts for
    // the keys whose character is the layout's (the main block's letters,
    // digits, signs and Space); the others keep the keyboard's own rules
    // (the keypad by Num Lock, Enter, Backspace, Esc, Tab).
    int typed = LAYOUT_UNKNOWN;
};
void key_arrival(const KeyPress& press);
// A character the layout typed that no key press brought (an input method's
// text), as its code page 437 byte: into the keyboard queue.
void text_arrival(std::uint8_t character);
// Positions in surface pixels as the host has them; one off the surface (the
// pointer over the border around the picture) counts on its nearest edge.
void mouse_moved(int x, int y);
// button: 0 left, 1 right, 2 middle.
void mouse_button(int button, bool down, int x, int y);

// Counts every key press that has arrived, taken or not; lets a wait for
// "any key" tell that one came.
std::uint64_t key_presses_arrived();

// ---- For tests and diagnostics ---------------------------------------------

enum class TrapState { off, on, held };
struct UserKeyView {
    bool defined;
    std::uint8_t shift_byte;
    std::uint8_t scan_code;
    Handler handler;
    TrapState state;
    bool pending;
    bool queued;
};
UserKeyView user_key(int n);
bool num_lock_on();
bool caps_lock_on();
int keyboard_queue_length();
int pointer_counter();
// Depth of handlers running nested in poll_events right now.
int handler_depth();

// Puts every piece of input state back to its state at start-up.
void reset_input_state();

}  // namespace platform
