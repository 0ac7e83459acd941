// The desktop host's input: SDL's events turned into what the PC would have
// seen (key presses with their scan codes and the character they type, the
// mouse driver's moves and buttons), the lock presses the system made left
// out, and the window's own events.  Apart from the rest of the host because
// this is where the keyboard's and the mouse's meaning is decided.
#include "platform/sdl/sdl_host.hpp"

#include <SDL.h>
#if defined(_WIN32)
#include "platform/windows_api.hpp"
#endif

#include <string_view>

#include "platform/cp437.hpp"
#include "platform/flow.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "platform/sdl/keymap.hpp"

// SDL gives mouse positions in the logical 640 x 480 coordinates; over the
// black border they lie outside it, and the platform puts them on the
// picture's nearest edge.

namespace platform::sdl {

void SdlHost::start_input() {
    // The mouse driver starts with its pointer hidden.
    SDL_ShowCursor(SDL_DISABLE);
    // The layout's characters come as text (a dead key and its letter as
    // one); the text being composed is not shown.
    SDL_EventState(SDL_TEXTEDITING, SDL_IGNORE);
    SDL_StartTextInput();
}

#if defined(_WIN32)
// Called by SDL for every message it takes from the queue, before handling
// it: GetMessageTime() is that message's time.
void SdlHost::note_key_message(void* lock_presses, void*, unsigned int message, Uint64 w_param, Sint64) {
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    if (!down && message != WM_KEYUP && message != WM_SYSKEYUP) return;
    const auto key = static_cast<unsigned>(w_param);
    const bool lock = key == VK_NUMLOCK || key == VK_CAPITAL || key == VK_SCROLL;
    static_cast<LockPresses*>(lock_presses)
        ->message(KeyMessage{key, down, lock, static_cast<std::uint32_t>(GetMessageTime())});
}
#endif

namespace {

// Text no key press took along (an input method's, typed after its keys).
void take_text(std::string_view text) {
    while (!text.empty()) {
        const Utf8Character c = first_character(text);
        text.remove_prefix(c.length);
        if (const std::uint8_t byte = cp437_byte(c.code_point)) text_arrival(byte);
    }
}

bool take_mouse_button(const SDL_MouseButtonEvent& event) {
    const int button = driver_button(event.button);
    if (button < 0) return false;
    mouse_button(button, event.type == SDL_MOUSEBUTTONDOWN, event.x, event.y);
    return true;
}

}  // namespace

bool SdlHost::take(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            throw ProgramEnd{0};
        case SDL_WINDOWEVENT:
            take_window_event(event.window.event);
            return false;
        case SDL_RENDER_TARGETS_RESET:
            repaint_all();
            return false;
        case SDL_RENDER_DEVICE_RESET:
            // The texture went with the device: fill the new one afresh.
            surface().changed = true;
            shown_valid_ = false;
            repaint_all();
            return false;
        case SDL_KEYDOWN:
            return take_key(event.key);
        case SDL_TEXTINPUT:
            take_text(event.text.text);
            return true;
        case SDL_MOUSEMOTION:
            mouse_moved(event.motion.x, event.motion.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return take_mouse_button(event.button);
        default:
            return false;
    }
}

void SdlHost::take_window_event(std::uint8_t what) {
    switch (what) {
        case SDL_WINDOWEVENT_CLOSE:
            throw ProgramEnd{0};
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            repaint_all();
            break;
        default:
            break;
    }
}

bool SdlHost::take_key(const SDL_KeyboardEvent& key_event) {
    const SDL_Keysym& keysym = key_event.keysym;
    if (is_window_toggle(keysym.scancode, keysym.mod)) {
        // The window toggle belongs to the host; the program never sees
        // it, and holding the keys does not flicker.
        if (key_event.repeat == 0) toggle_fullscreen();
        return false;
    }
    const auto key = pc_key(keysym.scancode);
    if (!key) return false;
    // A lock press the system made to bring its lock state in line is none
    // of the player's (lock_presses.hpp).
    if (is_lock_key(keysym.scancode) && !lock_presses_.players_press()) return false;
    // The modifiers of this very event: the keyboard state may already have
    // moved on by the time a queue of events is taken.
    key_arrival(KeyPress{key->scan_code, key->extended, pc_modifiers(keysym.mod), text_of_press(keysym.mod)});
    return true;
}

int SdlHost::text_of_press(std::uint16_t sdl_mod) {
    // SDL sends the character a press types as text right after the press.
    SDL_Event text;
    if (SDL_PeepEvents(&text, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 || text.type != SDL_TEXTINPUT)
        return TYPED_NOTHING;
    SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    // The left Alt types nothing on a PC (the right one is AltGr, which a
    // layout may type with).
    if ((sdl_mod & KMOD_LALT) != 0) return TYPED_NOTHING;
    const std::string_view typed = text.text.text;
    const Utf8Character c = first_character(typed);
    // More than one character is no one key's.
    if (c.length != typed.size()) return TYPED_NOTHING;
    return cp437_byte(c.code_point);
}

bool SdlHost::take_queued() {
    bool input = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        input = take(event) || input;
        if (ends_batch(event)) break;
    }
    return input;
}

bool SdlHost::ends_batch(const SDL_Event& event) {
    return event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_KEYDOWN;
}

}  // namespace platform::sdl
