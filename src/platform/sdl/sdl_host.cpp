#include "platform/sdl/sdl_host.hpp"

#include <SDL.h>
#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#if defined(__linux__)
#include <dlfcn.h>
#include <glob.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <ctime>

#include "platform/flow.hpp"
#include "platform/input.hpp"
#include "platform/os.hpp"
#include "platform/screen.hpp"
#include "platform/cp437.hpp"
#include "platform/sdl/keymap.hpp"
#include "platform/sdl/window_system.hpp"

namespace platform::sdl {

namespace {

constexpr const char* WINDOW_TITLE = "KRUXOLA";

constexpr int AUDIO_RATE = 48000;
// About 10 ms of sound per callback at 48 kHz: a tone starts promptly.
constexpr int AUDIO_BUFFER_SAMPLES = 512;
// The device stays open this long after a tone, so that the second of two
// tones in a row finds it open; then it closes, and nothing of the sound
// system wakes while the game waits.
constexpr Millis AUDIO_LINGER_MS = 500;

// A window left for the desktop's title bar and panels when choosing the
// size of the windowed mode.
constexpr int WINDOW_DECORATION_ALLOWANCE = 64;

// SDL_WaitEvent without a deadline, in slices: a slice that ends without an
// event costs one wake-up a second and guards against a wait that fails.
constexpr int IDLE_SLICE_MS = 1000;

// A display that refuses the first connection is tried this many times
// more, after 10, 20, 40, 80 and 160 ms: a third of a second in all.
constexpr int CONNECT_RETRIES = 5;
constexpr Uint32 FIRST_RETRY_MS = 10;
// SDL's renderers draw on displays of 15 bits per pixel and more.
constexpr int MIN_DISPLAY_BITS = 15;
// Set in the environment, each start says on standard error how many
// retries its display needed (for the hand-over tests, which count them).
constexpr const char* TRACE_DISPLAY_VARIABLE = "KRUXOLA_TRACE_DISPLAY";

// SDL gives mouse positions in the logical 640 x 480 coordinates; over the
// black border they lie outside it, and the platform puts them on the
// picture's nearest edge.

std::string sdl_error(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// Which renderer presents fastest, as measured: with only a software
// OpenGL (Mesa's llvmpipe, which is what a machine without a graphics
// driver has) SDL's software renderer straight into the window's shared
// memory image presents a changed picture five times faster than OpenGL,
// and starts in a fraction of a millisecond instead of loading the GL
// library and its threads.  With a graphics device SDL's own choice (an
// accelerated renderer) scales the picture to a large display faster.
bool graphics_device_present() {
#if defined(__linux__)
    glob_t found{};
    const bool any = ::glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    ::globfree(&found);
    return any;
#else
    return true;
#endif
}

// With no sound device the ALSA library reports every failed attempt on
// standard error; the game is silent then, and says nothing.  The library
// SDL loads is the one loaded here, so its reports go to this handler.
#if defined(__linux__)
extern "C" void quiet_alsa_report(const char*, int, const char*, int, const char*, ...) {}

void quieten_alsa() {
    static void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set_handler = reinterpret_cast<SetHandler>(::dlsym(library, "snd_lib_error_set_handler"));
    if (set_handler != nullptr) set_handler(&quiet_alsa_report);
}
#else
void quieten_alsa() {}
#endif

SDL_Rect usable_bounds(int display) {
    SDL_Rect usable{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
    return usable;
}

// The largest whole multiple of the picture that fits the usable part of
// the display, leaving room for a title bar.
int largest_window_factor(int display) {
    const SDL_Rect usable = usable_bounds(display);
    return std::max(1, std::min(usable.w / SCREEN_WIDTH, (usable.h - WINDOW_DECORATION_ALLOWANCE) / SCREEN_HEIGHT));
}

// The largest whole factor of the picture in an area of that size; 0 where
// not even the picture's own size fits.
int whole_factor(int width, int height) { return std::min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT); }

// The palette as the texture's pixels (0x00RRGGBB).
std::array<std::uint32_t, 16> xrgb_palette() {
    std::array<std::uint32_t, 16> xrgb{};
    for (std::size_t i = 0; i < xrgb.size(); ++i) xrgb[i] = PALETTE_RGB[i];
    return xrgb;
}

#if !defined(_WIN32)
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
#endif

// The drivers of this system that show a window to somebody, in the order
// tried; a Windows build has its "windows" driver alone.  A named display
// is the only one tried, the console (KMSDRM) only where none is named: a
// display server that turns the game away for a moment must not send it to
// the console, where, as root on a kiosk, it could take the screen from
// under the display server or run unseen.
const char* video_drivers() {
#if defined(_WIN32)
    return "windows";
#else
    const bool x11 = !environment("DISPLAY").empty();
    const bool wayland = !environment("WAYLAND_DISPLAY").empty();
    if (x11 && wayland) return "x11,wayland";
    if (x11) return "x11";
    if (wayland) return "wayland";
    return "KMSDRM";
#endif
}

// The display server the game will try to reach, by the name the
// environment gives it; empty when none is named (a bare console, or
// Windows, whose desktop is always there).
std::string named_display() {
#if defined(_WIN32)
    return {};
#else
    std::string display = environment("DISPLAY");
    if (display.empty()) display = environment("WAYLAND_DISPLAY");
    return display;
#endif
}

// Why SDL found no display, in the words of what was asked for.
std::string why_no_display(int tries, long long tried_for_ms) {
    const std::string sdl_said = SDL_GetError();
#if defined(_WIN32)
    (void)tries;
    (void)tried_for_ms;
    return sdl_said;
#else
    const char* x11 = std::getenv("DISPLAY");
    const std::string wayland = environment("WAYLAND_DISPLAY");
    const std::string attempts = " (" + std::to_string(tries) + (tries == 1 ? " try in " : " tries in ") +
                                 std::to_string(tried_for_ms) + " ms; " + sdl_said + ")";
    if (x11 != nullptr && *x11 != '\0') {
        std::string reason = std::string("the X display \"") + x11 + "\" cannot be reached";
        const std::string problem = x_server_problem(x11);
        if (!problem.empty()) reason += ": " + problem;
        return reason + attempts;
    }
    if (!wayland.empty()) return "the Wayland display \"" + wayland + "\" cannot be reached" + attempts;
    return std::string(x11 == nullptr ? "DISPLAY is not set" : "DISPLAY is empty") + " (" + sdl_said + ")";
#endif
}

// SDL's drivers that draw where nobody sees: the game would run unseen
// until it is killed.
bool shows_nothing(const char* driver) {
    for (const char* unseen : {"dummy", "evdev", "offscreen"}) {
        if (std::strcmp(driver, unseen) == 0) return true;
    }
    return false;
}

}  // namespace

SdlHost::SdlHost(DisplayMode mode) : mode_(mode) {
    // SDL's hints at default priority: SDL_VIDEODRIVER, SDL_RENDER_DRIVER,
    // SDL_FRAMEBUFFER_ACCELERATION and the others in the environment still
    // take precedence.
    //
    // Only drivers that show a window to somebody: without a display SDL
    // would fall back to drawing off screen, and the game would run unseen.
    // Wayland only when there is a compositor to talk to, so that a missing
    // display gives our one line and no complaints of the Wayland library.
    // (SDL_VIDEODRIVER in the environment still takes precedence.)
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, video_drivers(), SDL_HINT_DEFAULT);
    if (!graphics_device_present()) {
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "nearest", SDL_HINT_DEFAULT);
#if defined(_WIN32)
    // The programs' manifest declares them per-monitor DPI aware (v2), so
    // that a scaled display does not blur the picture; SDL is told the same.
    SDL_SetHintWithPriority(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2", SDL_HINT_DEFAULT);
#endif
    // Video (with its events) only: the joystick, game controller and
    // sensor subsystems would make every event wait poll, and sound is
    // started for a tone and stopped after it.
    // A display server whose last client has just gone (the program before
    // this one, whose exec closed its connection) may be resetting, and
    // refuses connections for a moment: a bare X server does so after every
    // hand-over where the game was its only client.  A few more tries,
    // further apart each time, outlast the reset; a display that is not
    // there at all is not worth waiting for.
    const std::string display_name = named_display();
    const auto first_try = std::chrono::steady_clock::now();
    int retries = 0;
    int started = SDL_Init(SDL_INIT_VIDEO);
    for (Uint32 pause = FIRST_RETRY_MS; started != 0 && !display_name.empty() && retries < CONNECT_RETRIES;
         pause *= 2) {
        SDL_Delay(pause);
        ++retries;
        started = SDL_Init(SDL_INIT_VIDEO);
    }
    const auto tried_for =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - first_try).count();
    if (std::getenv(TRACE_DISPLAY_VARIABLE) != nullptr) {
        std::fprintf(stderr, "display %s: %s after %d retries\n",
                     display_name.empty() ? "(none)" : display_name.c_str(), started == 0 ? "connected" : "refused",
                     retries);
    }
    if (started != 0) {
        throw StartFailure{"no display to show the game on: " + why_no_display(retries + 1, tried_for)};
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && shows_nothing(driver)) {
        SDL_Quit();
        throw StartFailure{std::string("SDL_VIDEODRIVER=") + driver +
                           " shows no window: the game needs a display to show its picture on"};
    }
    sdl_running_ = true;
#if defined(_WIN32)
    SDL_SetWindowsMessageHook(&SdlHost::note_key_message, &lock_presses_);
#endif

    // Hidden until it is placed and can be drawn in: a renderer made for a
    // shown window may have to build the window again.
    SDL_Rect display{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    SDL_GetDisplayBounds(0, &display);
    // Resizable: a window the player makes larger, or maximises, shows the
    // picture larger, as full screen does.
    window_ = SDL_CreateWindow(WINDOW_TITLE, display.x, display.y, display.w, display.h,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
        const std::string reason = sdl_error("cannot open a window");
        shutdown();
        throw StartFailure{reason};
    }
    const Surroundings around = surroundings_of(window_);
    no_window_manager_ = around.no_window_manager;
    server_cleans_up_ = around.server_cleans_up;

    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ != nullptr) {
        // The window's own pixel format, without alpha: copying the picture
        // is then a plain copy, not a blend.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH,
                                     SCREEN_HEIGHT);
    }
    if (texture_ == nullptr) {
        std::string reason = sdl_error("cannot draw in the window");
        // A display of 256 colours or fewer has no renderer at all.
        const int bits = around.depth != 0 ? around.depth : SDL_BITSPERPIXEL(SDL_GetWindowPixelFormat(window_));
        if (bits > 0 && bits < MIN_DISPLAY_BITS) {
            reason = "cannot draw in the window: the display" +
                     (display_name.empty() ? "" : " \"" + display_name + "\"") + " has " + std::to_string(bits) +
                     " bits per pixel, and the game needs " + std::to_string(MIN_DISPLAY_BITS) + " or more (" +
                     SDL_GetError() + ")";
        }
        shutdown();
        throw StartFailure{reason};
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    frame_kept_ = renderer_name() == "software";
    // The picture keeps its shape and its pixels stay square blocks of
    // whole screen pixels, centred on black, whatever the size of the
    // window or display (fit_picture); SDL maps the mouse into it.
    SDL_RenderSetLogicalSize(renderer_, SCREEN_WIDTH, SCREEN_HEIGHT);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    SDL_Rect bounds{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds);
    small_display_ = bounds.w < SCREEN_WIDTH || bounds.h < SCREEN_HEIGHT;

    // The mouse driver starts with its pointer hidden.
    SDL_ShowCursor(SDL_DISABLE);
    // The layout's characters come as text (a dead key and its letter as
    // one); the text being composed is not shown.
    SDL_EventState(SDL_TEXTEDITING, SDL_IGNORE);
    SDL_StartTextInput();

    place_window();
    // Shown and cleared at once, so that nothing of the desktop shows
    // before the first picture.
    SDL_ShowWindow(window_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
}

SdlHost::~SdlHost() {
    shutdown();
#if defined(_WIN32)
    SDL_SetWindowsMessageHook(nullptr, nullptr);
#endif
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

Millis SdlHost::now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
}

std::int64_t SdlHost::time_of_day_ms() { return os::local_time_of_day_ms(); }

bool SdlHost::take(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            throw ProgramEnd{0};
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    throw ProgramEnd{0};
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    repaint_ = true;
                    border_stale_ = true;
                    break;
                default:
                    break;
            }
            return false;
        case SDL_RENDER_TARGETS_RESET:
            repaint_ = true;
            border_stale_ = true;
            return false;
        case SDL_RENDER_DEVICE_RESET:
            // The texture went with the device: fill the new one afresh.
            surface().changed = true;
            shown_valid_ = false;
            repaint_ = true;
            border_stale_ = true;
            return false;
        case SDL_KEYDOWN: {
            const SDL_Keysym& keysym = event.key.keysym;
            if (is_window_toggle(keysym.scancode, keysym.mod)) {
                // The window toggle belongs to the host; the program never
                // sees it, and holding the keys does not flicker.
                if (event.key.repeat == 0) toggle_fullscreen();
                return false;
            }
            const auto key = pc_key(keysym.scancode);
            if (!key) return false;
            // A lock press the system made to bring its lock state in line
            // is none of the player's (lock_presses.hpp).
            if (is_lock_key(keysym.scancode) && !lock_presses_.players_press()) return false;
            // The modifiers of this very event: the keyboard state may
            // already have moved on by the time a queue of events is taken.
            key_arrival(KeyPress{key->scan_code, key->extended, pc_modifiers(keysym.mod), text_of_press(keysym.mod)});
            return true;
        }
        case SDL_TEXTINPUT:
            // Text no key press took along (an input method's, typed after
            // its keys).
            for (std::string_view text = event.text.text; !text.empty();) {
                const Utf8Character c = first_character(text);
                text.remove_prefix(c.length);
                if (const std::uint8_t byte = cp437_byte(c.code_point)) text_arrival(byte);
            }
            return true;
        case SDL_MOUSEMOTION:
            mouse_moved(event.motion.x, event.motion.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int button = driver_button(event.button.button);
            if (button < 0) return false;
            mouse_button(button, event.type == SDL_MOUSEBUTTONDOWN, event.button.x, event.button.y);
            return true;
        }
        default:
            return false;
    }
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
        if (event.type == SDL_MOUSEBUTTONDOWN) break;
    }
    return input;
}

void SdlHost::pump() {
    if (!sdl_running_) return;
    take_queued();
}

void SdlHost::wait(Millis deadline) {
    if (!sdl_running_) return;
    for (;;) {
        present();
        if (take_queued()) return;
        if (audio_device_ != 0 && now() >= audio_idle_from_) close_audio();
        Millis wake = deadline;
        if (audio_device_ != 0 && (wake == NO_DEADLINE || audio_idle_from_ < wake)) wake = audio_idle_from_;
        int timeout = IDLE_SLICE_MS;
        if (wake != NO_DEADLINE) {
            const Millis left = wake - now();
            if (left <= 0 && wake == deadline) return;
            timeout = static_cast<int>(std::clamp<Millis>(left, 0, INT_MAX));
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, timeout) != 0 && take(event)) {
            if (event.type != SDL_MOUSEBUTTONDOWN) take_queued();
            return;
        }
    }
}

void SdlHost::present() {
    if (!sdl_running_ || renderer_ == nullptr) return;
    Surface& s = surface();
    // The rows put into the texture now, if any.
    int first = 0;
    int last = -1;
    if (s.changed) {
        s.changed = false;
        // Only the rows that differ from the picture shown are converted and
        // uploaded: a moved menu frame or a new mark is a band of rows.
        last = SCREEN_HEIGHT - 1;
        const auto at = [](int y) { return static_cast<std::ptrdiff_t>(y) * SCREEN_WIDTH; };
        const std::uint8_t* now_shown = shown_.data();
        const std::uint8_t* drawn = s.pixels.data();
        if (shown_valid_) {
            while (first <= last && std::memcmp(drawn + at(first), now_shown + at(first), SCREEN_WIDTH) == 0) ++first;
            while (last >= first && std::memcmp(drawn + at(last), now_shown + at(last), SCREEN_WIDTH) == 0) --last;
        }
        if (first <= last) {
            const SDL_Rect band{0, first, SCREEN_WIDTH, last - first + 1};
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(texture_, &band, &pixels, &pitch) == 0) {
                static const std::array<std::uint32_t, 16> xrgb = xrgb_palette();
                for (int y = first; y <= last; ++y) {
                    const std::uint8_t* from = drawn + at(y);
                    auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                                static_cast<std::ptrdiff_t>(y - first) * pitch);
                    for (int x = 0; x < SCREEN_WIDTH; ++x) to[x] = xrgb[from[x] & 0x0F];
                }
                SDL_UnlockTexture(texture_);
                std::memcpy(shown_.data() + at(first), drawn + at(first),
                            static_cast<std::size_t>(last - first + 1) * SCREEN_WIDTH);
                shown_valid_ = true;
                repaint_ = true;
            }
        }
    }
    if (!repaint_) return;
    repaint_ = false;
    if (border_stale_) fit_picture();
    if (frame_kept_ && !border_stale_ && !shrunk_ && first <= last) {
        present_rows(first, last);
        return;
    }
    // The black border around the picture: every time where the back buffer
    // is not kept between presents, and after the window changed where the
    // window's own image is drawn in.
    if (border_stale_ || !frame_kept_) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        border_stale_ = false;
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void SdlHost::fit_picture() {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
    // Smaller than the picture: all of it, shrunk to fit and smoothed so
    // that no line of it drops out, rather than its middle alone.
    const bool shrink = whole_factor(width, height) == 0;
    if (shrink == shrunk_) return;
    shrunk_ = shrink;
    SDL_RenderSetIntegerScale(renderer_, shrink ? SDL_FALSE : SDL_TRUE);
    SDL_SetTextureScaleMode(texture_, shrink ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

// Where the renderer draws into the window's own image, only the rows that
// changed are copied into it and sent to the display server, instead of the
// whole window: a menu move is a tenth of the picture.
void SdlHost::present_rows(int first, int last) {
    const SDL_Rect rows{0, first, SCREEN_WIDTH, last - first + 1};
    SDL_RenderCopy(renderer_, texture_, &rows, &rows);
    SDL_RenderFlush(renderer_);
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const int factor = std::max(1, whole_factor(width, height));
    const int top = (height - SCREEN_HEIGHT * factor) / 2;
    // A picture row more on either side, for SDL's own rounding of where
    // the picture lies.
    const int from = std::clamp(top + (first - 1) * factor, 0, height);
    const int to = std::clamp(top + (last + 2) * factor, 0, height);
    const SDL_Rect window_rows{0, from, width, to - from};
    SDL_UpdateWindowSurfaceRects(window_, &window_rows, 1);
}

void SdlHost::toggle_fullscreen() {
    mode_.fullscreen = !mode_.fullscreen;
    place_window();
}

void SdlHost::place_window() {
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    const Uint32 flags = SDL_GetWindowFlags(window_);
    const auto as_window = [&] {
        // Once chosen the factor stays, and goes along at a hand-over.
        if (mode_.window_scale == 0) mode_.window_scale = largest_window_factor(display);
        const int factor = mode_.window_scale;
        int width = SCREEN_WIDTH * factor;
        int height = SCREEN_HEIGHT * factor;
        // A display smaller than the picture: the window takes what there is,
        // in the picture's shape.
        const SDL_Rect usable = usable_bounds(display);
        if (usable.w < SCREEN_WIDTH || usable.h < SCREEN_HEIGHT) {
            width = std::min(usable.w, usable.h * SCREEN_WIDTH / SCREEN_HEIGHT);
            height = width * SCREEN_HEIGHT / SCREEN_WIDTH;
        }
        SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    };
    if (mode_.fullscreen && !no_window_manager_) {
        // The window manager makes it cover the display, and gives it its
        // window size back when it leaves full screen.
        if ((flags & SDL_WINDOW_HIDDEN) != 0) as_window();
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else if (mode_.fullscreen) {
        SDL_Rect bounds{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
        SDL_GetDisplayBounds(display, &bounds);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
    } else {
        if ((flags & SDL_WINDOW_FULLSCREEN) != 0) SDL_SetWindowFullscreen(window_, 0);
        as_window();
    }
    repaint_ = true;
    border_stale_ = true;
}

DisplayMode SdlHost::display_mode() const { return mode_; }

void SdlHost::set_pointer_visible(bool visible) {
    if (!sdl_running_) return;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlHost::fill_audio(void* userdata, std::uint8_t* stream, int length) {
    auto* speaker = static_cast<Speaker*>(userdata);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    int samples = length / static_cast<int>(sizeof(std::int16_t));
    while (samples > 0) {
        SquareTone& tone = speaker->tones[speaker->playing];
        if (!tone.sounding() && speaker->next_armed) {
            speaker->playing = 1 - speaker->playing;
            speaker->next_armed = false;
            continue;
        }
        // Up to the end of this tone, so that the next one follows it
        // without a gap; silence when nothing is left.
        int n = samples;
        if (tone.sounding() && speaker->next_armed) n = static_cast<int>(std::min<std::int64_t>(n, tone.remaining()));
        tone.render(out, n);
        out += n;
        samples -= n;
    }
}

bool SdlHost::open_audio() {
    if (audio_device_ != 0) return true;
    if (no_audio_device_) return false;
    quieten_alsa();
    // No sound is no reason not to play.  A machine without a sound device
    // is not asked again at every tone.
    no_audio_device_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    speaker_ = Speaker{};
    SDL_AudioSpec want{};
    want.freq = AUDIO_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = AUDIO_BUFFER_SAMPLES;
    want.callback = &SdlHost::fill_audio;
    want.userdata = &speaker_;
    SDL_AudioSpec have{};
    audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio_device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    no_audio_device_ = false;
    speaker_.sample_rate = have.freq;
    SDL_PauseAudioDevice(audio_device_, 0);
    return true;
}

void SdlHost::close_audio() {
    if (audio_device_ == 0) return;
    SDL_CloseAudioDevice(audio_device_);
    audio_device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlHost::start_tone(int frequency_hz, Millis duration) {
    if (!sdl_running_ || frequency_hz <= 0 || duration <= 0) return;
    if (!open_audio()) return;
    SDL_LockAudioDevice(audio_device_);
    const std::int64_t samples = duration * speaker_.sample_rate / 1000;
    SquareTone& playing = speaker_.tones[speaker_.playing];
    if (playing.sounding()) {
        // The tone before is still in the device's buffer: this one
        // follows it.
        speaker_.tones[1 - speaker_.playing].start(frequency_hz, samples, speaker_.sample_rate);
        speaker_.next_armed = true;
    } else {
        playing.start(frequency_hz, samples, speaker_.sample_rate);
    }
    SDL_UnlockAudioDevice(audio_device_);
    audio_idle_from_ = std::max(audio_idle_from_, now() + duration + AUDIO_LINGER_MS);
}

std::string SdlHost::renderer_name() const {
    SDL_RendererInfo info{};
    if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0) return {};
    return info.name;
}

void SdlHost::shutdown() {
    if (!sdl_running_) return;
    sdl_running_ = false;
    // Under X11 and Wayland, closing the connection (at exit, or at the
    // exec of the next program) takes the window away and gives the
    // desktop back at once; SDL's own tidying would first take the window
    // out of full screen and wait for the window manager to confirm it, and
    // wait for its sound threads.  The sound device, if a tone has just
    // played, is only silenced: its files close with the process too.
    if (server_cleans_up_) {
        if (audio_device_ != 0) SDL_PauseAudioDevice(audio_device_, 1);
        return;
    }
    close_audio();
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
}

bool SdlHost::reopen() {
    if (sdl_running_) return true;
    if (window_ == nullptr) return false;
    sdl_running_ = true;
    // The sound device was only silenced; it opens again for the next tone.
    close_audio();
    repaint_ = true;
    border_stale_ = true;
    return true;
}

Error SdlHost::exec_program(const std::string& path) {
    // The program named, with no shell in between; returns only when it
    // could not be started, with the reason.  The display mode in
    // force goes along, so that the other program shows the picture as this
    // one did, whatever Alt+Enter made of it.  A window the player resized
    // passes on the factor its picture has now: the next window shows the
    // picture at the same size.
    DisplayMode passed = mode_;
    if (!mode_.fullscreen && window_ != nullptr) {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        passed.window_scale = std::clamp(whole_factor(width, height), 1, MAX_WINDOW_SCALE);
    }
    return os::exec(path, display_arguments(passed));
}

}  // namespace platform::sdl
