/*
 * Turns the key presses and mouse events a host reports into trapped user keys, a keyboard queue
 * and the answers of a polled mouse driver. key_arrival offers a press to the user keys first; one
 * that none of them takes is typed into the ring that read_key empties. A trapped press waits in
 * the event queue until poll_events runs its handler, with the key in the held state meanwhile.
 * The state sits in one object, g, except the length of the event queue, which is in
 * detail::poll_gate so that the inline poll_events can test it.
 */
#include "platform/input.hpp"

#include <algorithm>
#include <array>

#include "platform/screen.hpp"

namespace platform {

namespace {

// Both ends count: 25 - 15 + 1 = 11 keys.
constexpr int USER_KEY_COUNT = LAST_USER_KEY - FIRST_USER_KEY + 1;
// The PC's own type-ahead buffer holds 15 keys; a full buffer drops presses.
constexpr int KEYBOARD_QUEUE_CAPACITY = 15;
// Nested handlers never go deeper than the number of user keys: a key is
// held while its handler runs and cannot be delivered again inside it.
constexpr int MAX_HANDLER_DEPTH = USER_KEY_COUNT + 1;

// A matching press sets pending, which lasts until the key is delivered or disabled; queued says
// only that the key's number stands in the event queue. The two differ when a press comes during
// the key's own handler or while no handler is bound: pending is then true and queued false.
struct UserKey {
    bool defined = false;
    std::uint8_t shift_byte = 0;
    std::uint8_t scan_code = 0;
    Handler handler = nullptr;
    TrapState state = TrapState::off;
    bool pending = false;
    bool queued = false;
};

// Character 0 marks a key without a character, for which read_key reports the scan code instead.
struct TypedKey {
    std::uint8_t character;
    std::uint8_t scan_code;
};

struct MouseDriver {
    bool present = true;
    int x = SCREEN_CENTRE_X;
    int y = SCREEN_CENTRE_Y;
    int counter = -1;  // the pointer is shown exactly when this is 0
    int buttons_down = 0;
    // Indexed by button number, 0 to 2. The positions are those of the latest press and stay after
    // its count has been read.
    std::array<int, 3> press_count{};
    std::array<int, 3> press_x{};
    std::array<int, 3> press_y{};

    static constexpr int SCREEN_CENTRE_X = 320;
    static constexpr int SCREEN_CENTRE_Y = 240;
};

// The event queue needs no overflow test: a key stands in it at most once, so it cannot outgrow
// the 11 user keys. Only its first poll_gate.queued entries count.
struct InputState {
    std::array<UserKey, USER_KEY_COUNT> keys{};

    // Event queue: user keys waiting for delivery, oldest first, each once.
    std::array<int, USER_KEY_COUNT> events{};

    std::array<TypedKey, KEYBOARD_QUEUE_CAPACITY> typed{};
    // The oldest key is at typed_head and the next free slot at (typed_head + typed_count) % 15:
    // with head 13 and 4 keys waiting, that is 17 % 15 = 2.
    int typed_head = 0;
    int typed_count = 0;

    bool num_lock = false;
    bool caps_lock = false;
    bool digit_row_as_keypad = false;
    std::uint64_t presses_arrived = 0;

    // A stack of user key numbers, the innermost running handler's at depth - 1.
    std::array<int, MAX_HANDLER_DEPTH> running{};
    int depth = 0;

    MouseRegisters registers{};
    MouseDriver mouse{};
};

InputState g;

// Does no range check, so n must already be known to lie in 15..25; 15 gives slot 0 and 25 slot
// 10.
UserKey& key(int n) { return g.keys[static_cast<std::size_t>(n - FIRST_USER_KEY)]; }
bool valid_key(int n) { return n >= FIRST_USER_KEY && n <= LAST_USER_KEY; }

void enqueue(int n) {
    UserKey& k = key(n);
    // Without a handler the key stays out of the queue, but the pending flag set by key_arrival
    // remains, so enable_user_key can still queue that press once a handler is bound.
    if (k.queued || k.handler == nullptr) return;
    g.events[static_cast<std::size_t>(detail::poll_gate.queued++)] = n;
    k.queued = true;
}

void dequeue(int n) {
    UserKey& k = key(n);
    if (!k.queued) return;
    // Compacts the queue in place. out never passes i, so no entry is overwritten before it is
    // read and the order holds: taking 17 out of 16, 17, 20 leaves 16, 20.
    int out = 0;
    for (int i = 0; i < detail::poll_gate.queued; ++i) {
        if (g.events[static_cast<std::size_t>(i)] != n) g.events[static_cast<std::size_t>(out++)] = g.events[static_cast<std::size_t>(i)];
    }
    detail::poll_gate.queued = out;
    k.queued = false;
}

// A handler's key goes from held back to on when the handler returns; a
// press remembered meanwhile is then delivered.
void release_held(int n) {
    UserKey& k = key(n);
    // A handler that disabled its own key has left it off, and that must outlast the handler's
    // return; only the held state goes back to on.
    if (k.state != TrapState::held) return;
    k.state = TrapState::on;
    if (k.pending) enqueue(n);
}

// Keeps the record of running handlers right however the handler is left,
// by return or by unwinding to the trampoline.
struct RunningHandler {
    explicit RunningHandler(int n) { g.running[static_cast<std::size_t>(g.depth++)] = n; }
    ~RunningHandler() { --g.depth; }
    RunningHandler(const RunningHandler&) = delete;
    RunningHandler& operator=(const RunningHandler&) = delete;
};

// ---- Character codes of the keyboard queue (US layout) ---------------------

struct CharPair {
    char normal;
    char shifted;
};

// Indexed by set-1 make code, non-extended keys only.
constexpr std::array<CharPair, 0x59> make_char_table() {
    // Entries not set below stay 0, which us_character_of reads as a key without a character.
    std::array<CharPair, 0x59> t{};
    auto set = [&t](int code, char n, char s) { t[static_cast<std::size_t>(code)] = CharPair{n, s}; };
    set(0x01, 27, 27);
    const char* digits = "1234567890-=";
    const char* shifted_digits = "!@#$%^&*()_+";
    // The keys of a row have consecutive make codes, so position in the string gives the code: i =
    // 9 sets 0x0B to '0' and ')'.
    for (int i = 0; i < 12; ++i) set(0x02 + i, digits[i], shifted_digits[i]);
    set(0x0E, 8, 8);
    set(0x0F, 9, 0);
    const char* row_q = "qwertyuiop[]";
    const char* row_q_shift = "QWERTYUIOP{}";
    for (int i = 0; i < 12; ++i) set(0x10 + i, row_q[i], row_q_shift[i]);
    set(0x1C, 13, 13);
    const char* row_a = "asdfghjkl;'`";
    const char* row_a_shift = "ASDFGHJKL:\"~";
    for (int i = 0; i < 12; ++i) set(0x1E + i, row_a[i], row_a_shift[i]);
    set(0x2B, '\\', '|');
    const char* row_z = "zxcvbnm,./";
    const char* row_z_shift = "ZXCVBNM<>?";
    for (int i = 0; i < 10; ++i) set(0x2C + i, row_z[i], row_z_shift[i]);
    set(0x37, '*', '*');
    set(0x39, ' ', ' ');
    set(0x4A, '-', '-');
    set(0x4E, '+', '+');
    return t;
}
constexpr auto CHAR_TABLE = make_char_table();

// The ranges stop short of the signs at the end of each row ('[' at 0x1A, ';' at 0x27, ',' at
// 0x33), so Caps Lock and the Ctrl letter codes leave those alone.
bool is_letter_key(std::uint8_t scan) {
    return (scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) || (scan >= 0x2C && scan <= 0x32);
}

// The keys whose character is the layout's: the main block's letters,
// digits, signs and Space, and the key left of Z.
bool is_layout_key(const KeyPress& press) {
    const std::uint8_t s = press.scan_code;
    return !press.extended &&
           ((s >= 0x02 && s <= 0x0D) || (s >= 0x10 && s <= 0x1B) || (s >= 0x1E && s <= 0x29) ||
            (s >= 0x2B && s <= 0x35) || s == 0x39 || s == 0x56);
}

std::uint8_t us_character_of(const KeyPress& press);

// The character a press types, 0 for keys that have none (function keys,
// the grey cursor block, Alt combinations, a dead key ...).
std::uint8_t character_of(const KeyPress& press) {
    if (press.typed == LAYOUT_UNKNOWN || !is_layout_key(press)) return us_character_of(press);
    // A character the layout did type is taken whatever modifiers are down.
    if (press.typed != TYPED_NOTHING) return static_cast<std::uint8_t>(press.typed);
    // Nothing typed: with Ctrl the control codes stay the keyboard's.
    if ((press.modifiers & SHIFT_CTRL) != 0) return us_character_of(press);
    return 0;
}

// The character of a US keyboard.
std::uint8_t us_character_of(const KeyPress& press) {
    const bool shift = (press.modifiers & SHIFT_EITHER) != 0;
    const bool ctrl = (press.modifiers & SHIFT_CTRL) != 0;
    const bool alt = (press.modifiers & SHIFT_ALT) != 0;
    const std::uint8_t scan = press.scan_code;
    if (press.extended) {
        if (alt) return 0;
        if (scan == 0x1C) return ctrl ? 10 : 13;  // keypad Enter
        if (scan == 0x35) return '/';             // keypad divide
        return 0;
    }
    if (alt) return 0;
    // The keypad types digits when exactly one of Num Lock and Shift is on.
    if (scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4E) {
        if (ctrl || num_lock_on() == shift) return 0;
        // The '-' and '+' only fill the places of 0x4A and 0x4E, which the test above leaves out,
        // so that the index stays scan - 0x47: 0x48 gives '8'.
        static constexpr char keypad[] = "789-456+1230.";
        return static_cast<std::uint8_t>(keypad[scan - 0x47]);
    }
    if (scan >= CHAR_TABLE.size()) return 0;
    const CharPair pair = CHAR_TABLE[scan];
    // This also ends the key left of Z (0x56): it is inside the table but unset, so it types only
    // what a known layout reports.
    if (pair.normal == 0) return 0;
    if (ctrl) {
        // Counts from the unshifted letter, so Shift and Caps Lock make no difference: Ctrl+C is
        // 'c' - 'a' + 1 = 3.
        if (is_letter_key(scan)) return static_cast<std::uint8_t>(pair.normal - 'a' + 1);
        if (scan == 0x1C) return 10;
        if (scan == 0x0E) return 127;
        if (scan == 0x01) return 27;
        return 0;
    }
    bool upper = shift;
    // Caps Lock inverts Shift instead of adding to it: with both, the A key types 'a'. The digit
    // and sign keys follow Shift alone.
    if (is_letter_key(scan) && caps_lock_on()) upper = !upper;
    return static_cast<std::uint8_t>(upper ? pair.shifted : pair.normal);
}

// The main block's digits 1 to 9 send 0x02..0x0A.
constexpr std::uint8_t SCAN_DIGIT_1 = 0x02, SCAN_DIGIT_9 = 0x0A;

KeyPress as_played(const KeyPress& press) {
    if (!g.digit_row_as_keypad || press.extended || press.scan_code < SCAN_DIGIT_1 || press.scan_code > SCAN_DIGIT_9)
        return press;
    KeyPress keypad = press;
    // The main block's 8 sends 0x09, so the index is 9 - 2 + 1 = 8 and the code becomes 72, the
    // keypad's 8. The modifiers are copied along, and since 72 is no layout key, character_of then
    // applies the Num Lock rule to it.
    keypad.scan_code = SCAN_KEYPAD[static_cast<std::size_t>(press.scan_code - SCAN_DIGIT_1 + 1)];
    return keypad;
}

// The extended flag is not looked at, so the right Ctrl and right Alt, which send 0x1D and 0x38
// with the prefix, are covered too.
bool is_modifier_or_lock(const KeyPress& press) {
    switch (press.scan_code) {
        case 0x2A: case 0x36: case 0x1D: case 0x38: case SCAN_CAPS_LOCK: case SCAN_NUM_LOCK: case 0x46:
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---- User keys --------------------------------------------------------------

void reset_keyboard_toggles() {
    g.num_lock = false;
    g.caps_lock = false;
}

void set_digit_row_as_keypad(bool on) { g.digit_row_as_keypad = on; }

// Changes only what the key traps: its handler, its state and a press already remembered stay as
// they are. A number outside the user keys is ignored.
void define_user_key(int n, std::uint8_t shift_byte, std::uint8_t scan_code) {
    if (!valid_key(n)) return;
    // A code defined with either Shift matches both Shift keys.
    if (shift_byte & SHIFT_EITHER) shift_byte |= SHIFT_EITHER;
    UserKey& k = key(n);
    k.defined = true;
    k.shift_byte = shift_byte;
    k.scan_code = scan_code;
}

void bind_user_key(int n, Handler handler) {
    if (!valid_key(n)) return;
    // Binding does not queue a press that came while the key had no handler; the next
    // enable_user_key does.
    key(n).handler = handler;
}

void bind_keys(std::span<const KeyBinding> plan) {
    for (const KeyBinding& k : plan) {
        define_user_key(k.key, k.shift_byte, k.scan_code);
        bind_user_key(k.key, k.handler);
    }
}

void enable_keys(std::span<const KeyBinding> plan) {
    for (const KeyBinding& k : plan) enable_user_key(k.key);
}

void enable_only(std::span<const KeyBinding> plan) {
    // Enabling leaves presses already queued for the plan's keys in place, while the keys outside
    // the plan lose theirs in disable_user_key.
    enable_keys(plan);
    for (int n = FIRST_USER_KEY; n <= LAST_USER_KEY; ++n) {
        const bool in_plan = std::any_of(plan.begin(), plan.end(), [n](const KeyBinding& k) { return k.key == n; });
        if (!in_plan) disable_user_key(n);
    }
}

void enable_user_key(int n) {
    if (!valid_key(n)) return;
    UserKey& k = key(n);
    k.state = TrapState::on;
    // The press may have come while the key was held or had no handler. If the key is already
    // queued, enqueue does nothing.
    if (k.pending) enqueue(n);
}

void disable_user_key(int n) {
    if (!valid_key(n)) return;
    UserKey& k = key(n);
    k.state = TrapState::off;
    // Forgets an undelivered press, so that enabling the key later does not run its handler for
    // something pressed before.
    k.pending = false;
    dequeue(n);
}

namespace detail {
PollGate poll_gate;

void poll_events_slow() {
    // The inline poll_events counts down only while nothing is queued, so a call made for a queued
    // key normally skips the pump. The counter is refilled first because it is unsigned:
    // decremented from 0 it would wrap to its maximum.
    if (poll_gate.until_pump == 0) {
        poll_gate.until_pump = POLLS_PER_PUMP;
        host().pump();
    }
    if (poll_gate.queued == 0) return;

    const int n = g.events[0];
    // The key leaves the queue and its pending flag is cleared before the handler runs. A press
    // arriving during the handler therefore sets pending afresh, and release_held queues it
    // afterwards.
    dequeue(n);
    UserKey& k = key(n);
    k.pending = false;
    k.state = TrapState::held;
    // The handler may have been unbound after the key was queued; the event is then dropped and
    // the key set back to on.
    if (k.handler == nullptr) {
        release_held(n);
        return;
    }
    {
        RunningHandler running(n);
        k.handler();
    }
    release_held(n);
}
}  // namespace detail

void return_and_continue_at(Step next) {
    // Must come before continue_at, which does not return here, so the release_held after the
    // handler call is never reached. With no handler running there is nothing to release.
    if (g.depth > 0) release_held(g.running[static_cast<std::size_t>(g.depth - 1)]);
    continue_at(next);
}

std::string read_key() {
    if (g.typed_count == 0) return {};
    const TypedKey typed = g.typed[static_cast<std::size_t>(g.typed_head)];
    g.typed_head = (g.typed_head + 1) % KEYBOARD_QUEUE_CAPACITY;
    --g.typed_count;
    if (typed.character != 0) return std::string(1, static_cast<char>(typed.character));
    // The length is 2 although the first character is NUL, so callers must go by size() and not
    // treat the result as a C string. The Up key without a character gives NUL and 'H' (72).
    std::string two(2, '\0');
    two[1] = static_cast<char>(typed.scan_code);
    return two;
}

// ---- Mouse driver -------------------------------------------------------------

MouseRegisters& mouse_registers() { return g.registers; }

void mouse_call(MouseRegisters& regs) {
    MouseDriver& m = g.mouse;
    switch (regs.ax) {
        case MOUSE_RESET: {
            regs.ax = m.present ? -1 : 0;
            regs.bx = 3;
            // Taken before the counter is overwritten, so the host is told to hide the pointer
            // only if it was showing. After a reset a single show is enough, however many hides
            // went before.
            const bool was_shown = m.counter == 0;
            m.counter = -1;
            m.x = MouseDriver::SCREEN_CENTRE_X;
            m.y = MouseDriver::SCREEN_CENTRE_Y;
            m.press_count = {};
            if (was_shown) host().set_pointer_visible(false);
            break;
        }
        case MOUSE_SHOW:
            // The counter never rises above 0, so extra shows are not saved up. Hides are: two of
            // them from 0 give -2, and it takes two shows to bring the pointer back.
            if (m.counter < 0) {
                ++m.counter;
                if (m.counter == 0) host().set_pointer_visible(true);
            }
            break;
        case MOUSE_HIDE:
            --m.counter;
            // Only the step from 0 to -1 changes what is seen; deeper hides just count.
            if (m.counter == -1) host().set_pointer_visible(false);
            break;
        case MOUSE_POSITION:
            regs.bx = static_cast<std::int16_t>(m.buttons_down);
            regs.cx = static_cast<std::int16_t>(m.x);
            regs.dx = static_cast<std::int16_t>(m.y);
            break;
        case MOUSE_PRESSES: {
            // The button number comes in through bx, which then carries the count back, so it has
            // to be read first. An unknown button gets count 0 and leaves cx and dx untouched.
            const int button = regs.bx;
            regs.ax = static_cast<std::int16_t>(m.buttons_down);
            if (button < 0 || button > 2) {
                regs.bx = 0;
                break;
            }
            const auto b = static_cast<std::size_t>(button);
            regs.bx = static_cast<std::int16_t>(m.press_count[b]);
            regs.cx = static_cast<std::int16_t>(m.press_x[b]);
            regs.dx = static_cast<std::int16_t>(m.press_y[b]);
            // Reading clears this button's count only, so each call reports the presses since the
            // previous one.
            m.press_count[b] = 0;
            break;
        }
        default:
            break;
    }
}

void set_text_entry(bool on) { host().set_text_entry(on); }

void mouse_function(std::int16_t function) {
    MouseRegisters& regs = mouse_registers();
    // Overwrites ax in the shared block; whatever the driver answers is left there for the caller
    // to read.
    regs.ax = function;
    mouse_call(regs);
}

bool pointer_shown() { return g.mouse.counter == 0; }

// ---- Waiting --------------------------------------------------------------------

void idle_wait() {
    if (detail::poll_gate.queued > 0) return;
    host().wait(NO_DEADLINE);
}

void pause_with_events(Millis duration) {
    const Millis deadline = host().now() + duration;
    for (;;) {
        // Polls before looking at the clock, so even a duration of 0 passes one delivery point.
        // Each pass delivers at most one key, and the wait is skipped while more are queued, since
        // sleeping would delay them.
        poll_events();
        if (host().now() >= deadline) return;
        if (detail::poll_gate.queued == 0) host().wait(deadline);
    }
}

// ---- Arrival ----------------------------------------------------------------------

void key_arrival(const KeyPress& arrived) {
    ++g.presses_arrived;
    // The remapping comes before both the trap search and the typing, so the two see the same key.
    const KeyPress press = as_played(arrived);

    // Built before the lock toggles below, so a lock key's own press is matched against the state
    // it found.
    std::uint8_t shift = 0;
    if (press.modifiers & SHIFT_EITHER) shift |= SHIFT_EITHER;
    if (press.modifiers & SHIFT_CTRL) shift |= SHIFT_CTRL;
    if (press.modifiers & SHIFT_ALT) shift |= SHIFT_ALT;
    if (g.num_lock) shift |= SHIFT_NUM_LOCK;
    if (g.caps_lock) shift |= SHIFT_CAPS_LOCK;
    if (press.extended) shift |= SHIFT_EXTENDED;

    if (!press.extended && press.scan_code == SCAN_NUM_LOCK) g.num_lock = !g.num_lock;
    if (!press.extended && press.scan_code == SCAN_CAPS_LOCK) g.caps_lock = !g.caps_lock;

    for (int n = FIRST_USER_KEY; n <= LAST_USER_KEY; ++n) {
        UserKey& k = key(n);
        if (!k.defined || k.state == TrapState::off) continue;
        // The flags must match exactly, lock bits included: a key defined with flags 0 and code 72
        // does not catch that code while Num Lock is on (0x20). The lowest matching number wins,
        // and keys that are off let the press through to the keyboard queue.
        if (k.shift_byte != shift || k.scan_code != press.scan_code) continue;
        k.pending = true;
        if (k.state == TrapState::on) enqueue(n);
        return;
    }

    // Shift, Ctrl, Alt and the lock keys change the keyboard state but type
    // nothing.
    if (is_modifier_or_lock(press)) return;
    if (g.typed_count == KEYBOARD_QUEUE_CAPACITY) return;
    const int tail = (g.typed_head + g.typed_count) % KEYBOARD_QUEUE_CAPACITY;
    g.typed[static_cast<std::size_t>(tail)] = TypedKey{character_of(press), press.scan_code};
    ++g.typed_count;
}

void text_arrival(std::uint8_t character) {
    // Character 0 is refused because read_key would take it for a key without a character and
    // report scan code 0.
    if (character == 0 || g.typed_count == KEYBOARD_QUEUE_CAPACITY) return;
    const int tail = (g.typed_head + g.typed_count) % KEYBOARD_QUEUE_CAPACITY;
    g.typed[static_cast<std::size_t>(tail)] = TypedKey{character, 0};
    ++g.typed_count;
}

void mouse_moved(int x, int y) {
    g.mouse.x = std::clamp(x, 0, SCREEN_WIDTH - 1);
    g.mouse.y = std::clamp(y, 0, SCREEN_HEIGHT - 1);
}

void mouse_button(int button, bool down, int x, int y) {
    if (button < 0 || button > 2) return;
    x = std::clamp(x, 0, SCREEN_WIDTH - 1);
    y = std::clamp(y, 0, SCREEN_HEIGHT - 1);
    MouseDriver& m = g.mouse;
    m.x = x;
    m.y = y;
    const int bit = 1 << button;
    if (down) {
        // A press of a button already down (a host that lost a release)
        // still counts once.
        m.buttons_down |= bit;
        const auto b = static_cast<std::size_t>(button);
        // Stops at the largest value a 16-bit register holds, so the cast in mouse_call cannot
        // turn the count negative.
        if (m.press_count[b] < 32767) ++m.press_count[b];
        m.press_x[b] = x;
        m.press_y[b] = y;
    } else {
        m.buttons_down &= ~bit;
    }
}

std::uint64_t key_presses_arrived() { return g.presses_arrived; }

// ---- Diagnostics ------------------------------------------------------------------

UserKeyView user_key(int n) {
    if (!valid_key(n)) return UserKeyView{false, 0, 0, nullptr, TrapState::off, false, false};
    const UserKey& k = key(n);
    return UserKeyView{k.defined, k.shift_byte, k.scan_code, k.handler, k.state, k.pending, k.queued};
}

bool num_lock_on() { return g.num_lock; }
bool caps_lock_on() { return g.caps_lock; }
int keyboard_queue_length() { return g.typed_count; }
int pointer_counter() { return g.mouse.counter; }
int handler_depth() { return g.depth; }

void reset_input_state() {
    g = InputState{};
    // The queue's entries are in g and its length is here, so both must be reset together; an old
    // length would point at cleared entries.
    detail::poll_gate = detail::PollGate{};
}

}  // namespace platform
