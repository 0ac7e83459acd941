#include "platform/web/web_host.hpp"

#include <emscripten.h>
#include <malloc.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <iterator>
#include <string_view>

#include "platform/cp437.hpp"
#include "platform/flow.hpp"
#include "platform/input.hpp"
#include "platform/os.hpp"
#include "platform/screen.hpp"
#include "platform/tone_shape.hpp"
#include "platform/web/keymap.hpp"
#include "platform/web/page.hpp"

namespace platform::web {

namespace {

// Event records as the page's library hands them over: the type, then
// a key's index in KEYS and its modifier bits (PAGE_SHIFT_LEFT ...), a
// move's position, or a button's number, 1 for a press, and its position.
constexpr int EVENT_NONE = 0, EVENT_KEY = 1, EVENT_MOVE = 2, EVENT_BUTTON = 3;

// The surface through the palette as the canvas takes it: R, G, B, A bytes.
std::array<std::uint32_t, 16> canvas_palette() {
    std::array<std::uint32_t, 16> p{};
    for (std::size_t i = 0; i < p.size(); ++i) {
        const std::uint32_t rgb = PALETTE_RGB[i];
        // Little-endian memory: the lowest byte comes first.
        p[i] = 0xFF000000u | ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
    }
    return p;
}

std::array<std::uint32_t, SCREEN_WIDTH * SCREEN_HEIGHT>& canvas_pixels() {
    static std::array<std::uint32_t, SCREEN_WIDTH * SCREEN_HEIGHT> pixels{};
    return pixels;
}

}  // namespace

WebHost::WebHost(bool (*held)(const std::string& name)) : held_(held) {
    kx_open_page(SCREEN_WIDTH, SCREEN_HEIGHT);
    kx_input_codes(EVENT_KEY, EVENT_MOVE, EVENT_BUTTON, PAGE_SHIFT_LEFT, PAGE_SHIFT_RIGHT, PAGE_CTRL, PAGE_ALT);
    kx_tone_shape(tone_shape::LEVEL, tone_shape::RAMP_MS, tone_shape::HIGHEST_PARTIAL_SHARE);
    // The page hands a key over as its row in the table.
    for (int i = 0; i < static_cast<int>(std::size(KEY_POSITIONS)); ++i) {
        const std::string_view code = KEY_POSITIONS[i].page_code;
        if (!code.empty()) kx_register_key(code.data(), static_cast<int>(code.size()), i);
    }
    start_ = static_cast<Millis>(emscripten_get_now());
    running_ = true;
}

WebHost::~WebHost() { shutdown(); }

Millis WebHost::now() { return static_cast<Millis>(emscripten_get_now()) - start_; }

std::int64_t WebHost::time_of_day_ms() { return os::local_time_of_day_ms(); }

bool WebHost::take_queued() {
    bool input = false;
    std::array<int, 5> e{};
    for (;;) {
        const int type = kx_take_event(e.data());
        if (type == EVENT_NONE) return input;
        if (type == EVENT_KEY) {
            if (e[0] < 0 || e[0] >= static_cast<int>(std::size(KEY_POSITIONS))) continue;
            const PcKey key = KEY_POSITIONS[e[0]].pc;
            // The modifiers of this very event: the page's state may already
            // have moved on by the time a queue of events is taken.
            // The character the page's layout typed, as the font's byte.
            const int typed = e[2] > 0 ? cp437_byte(static_cast<char32_t>(e[2])) : TYPED_NOTHING;
            key_arrival(KeyPress{key.scan_code, key.extended, pc_modifiers(static_cast<unsigned>(e[1])), typed});
            // The program delivers this key before the next is taken: two
            // presses of one key queued together (a busy page) would
            // otherwise merge into one event.
            return true;
        } else if (type == EVENT_MOVE) {
            mouse_moved(e[0], e[1]);
            input = true;
        } else if (type == EVENT_BUTTON) {
            const int button = driver_button(e[0]);
            if (button < 0) continue;
            mouse_button(button, e[1] != 0, e[2], e[3]);
            input = true;
            if (e[1] != 0) return true;
        }
    }
}

void WebHost::pump() {
    if (!running_) return;
    take_queued();
}

void WebHost::wait(Millis deadline) {
    if (!running_) return;
    for (;;) {
        present();
        if (take_queued()) return;
        double timeout = -1;
        if (deadline != NO_DEADLINE) {
            const Millis left = deadline - now();
            if (left <= 0) return;
            timeout = static_cast<double>(left);
        }
        // Sleeps in the browser's event loop until an event of the page is
        // queued or the time is up; the page costs nothing meanwhile.
        kx_wait(timeout);
    }
}

void WebHost::present() {
    Surface& s = surface();
    if (!running_ || !s.changed) return;
    static const std::array<std::uint32_t, 16> palette = canvas_palette();
    auto& out = canvas_pixels();
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = palette[s.pixels[i] & 0x0F];
    kx_present(out.data());
    s.changed = false;
}

void WebHost::set_pointer_visible(bool visible) {
    if (!running_) return;
    kx_pointer_visible(visible ? 1 : 0);
}

void WebHost::start_tone(int frequency_hz, Millis duration) {
    if (!running_ || frequency_hz <= 0 || duration <= 0) return;
    kx_tone(frequency_hz, static_cast<double>(duration));
}

// The page's own script (page_controls.js) brings up the device's keyboard.
void WebHost::set_text_entry(bool on) {
    if (!running_) return;
    EM_ASM({ if (typeof window.kruxolaTextEntry === 'function') window.kruxolaTextEntry($0 !== 0); }, on ? 1 : 0);
}

void WebHost::shutdown() {
    if (!running_) return;
    // The last picture stays on the canvas, as the page says the program
    // has ended below it; the speaker and the pointer are given back.
    present();
    kx_tone(0, 0);
    kx_pointer_visible(1);
    kx_save_files();
    running_ = false;
}

Error WebHost::exec_program(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!held_(name)) return Error{ENOENT, std::strerror(ENOENT)};
    hand_over_ = name;
    throw ProgramEnd{0};
}

void WebHost::start_program() {
    // What the program is about to read is what storage holds now.
    kx_read_files();
    kx_clear_events();
    // A program starts without taking text; one that was left mid-name
    // leaves no keyboard up.
    EM_ASM({ if (typeof window.kruxolaTextEntry === 'function') window.kruxolaTextEntry(false); });
    kx_tone(0, 0);
    kx_pointer_visible(0);
    surface().changed = true;
    running_ = true;
}

std::optional<std::string> WebHost::take_hand_over() {
    std::optional<std::string> next;
    next.swap(hand_over_);
    return next;
}

}  // namespace platform::web

// Bytes of the heap in use, for the page's memory figures.
extern "C" EMSCRIPTEN_KEEPALIVE int kx_heap_in_use() { return static_cast<int>(mallinfo().uordblks); }
