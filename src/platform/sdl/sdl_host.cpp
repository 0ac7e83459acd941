#include "platform/sdl/sdl_host.hpp"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cerrno>

#include "platform/flow.hpp"
#include "platform/input.hpp"
#include "platform/os.hpp"
#include "platform/screen.hpp"
#include "platform/sdl/keymap.hpp"

namespace platform::sdl {

namespace {

constexpr const char* WINDOW_TITLE = "KRUXOLA";

// Loud enough to hear, well short of the full scale a PC speaker hit.
constexpr std::int16_t TONE_AMPLITUDE = 6000;
// About 10 ms of sound per callback at 48 kHz: a tone starts promptly, and
// the audio thread still wakes only a hundred times a second.
constexpr int AUDIO_BUFFER_SAMPLES = 512;
constexpr int AUDIO_RATE = 48000;

// A window left for the desktop's title bar and panels when choosing the
// size of the windowed mode.
constexpr int WINDOW_DECORATION_ALLOWANCE = 64;

// SDL_WaitEvent without a deadline, in slices: a slice that ends without an
// event costs one wake-up a second and guards against a wait that fails.
constexpr int IDLE_SLICE_MS = 1000;

// SDL gives mouse positions in the logical 640 x 480 coordinates; over the
// black border they lie outside it, and a press there counts on the
// picture's nearest edge.
int clamp_x(int x) { return std::clamp(x, 0, SCREEN_WIDTH - 1); }
int clamp_y(int y) { return std::clamp(y, 0, SCREEN_HEIGHT - 1); }

std::string sdl_error(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

SdlHost::SdlHost() {
    // Only drivers that show a window to somebody: without a display SDL
    // would fall back to drawing off screen, and the game would run unseen.
    // Wayland only when there is a compositor to talk to, so that a missing
    // display gives our one line and no complaints of the Wayland library.
    // (SDL_VIDEODRIVER in the environment still takes precedence.)  A
    // Windows build has its "windows" driver alone; the others are not in it.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER,
                            std::getenv("WAYLAND_DISPLAY") ? "x11,wayland,KMSDRM,windows" : "x11,KMSDRM,windows",
                            SDL_HINT_DEFAULT);
    // Video (with its events) and audio only: the joystick, game controller
    // and sensor subsystems would make every event wait poll.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const bool none_named = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
        throw StartFailure{std::string("no display to show the game on") + (none_named ? ", DISPLAY is not set" : "") +
                           " (" + SDL_GetError() + ")"};
    }
    sdl_running_ = true;

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Full screen on the desktop.  The window is made as large as the
    // display from the start, because without a window manager to act on
    // the full-screen request it would otherwise stay at its windowed size.
    SDL_Rect display{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    SDL_GetDisplayBounds(0, &display);
    // It stays hidden until it can be drawn in: a renderer made for a shown
    // window may have to build the window again, and going full screen is
    // waited for each time.
    window_ = SDL_CreateWindow(WINDOW_TITLE, display.x, display.y, display.w, display.h,
                               SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
        const std::string reason = sdl_error("cannot open a window");
        shutdown();
        throw StartFailure{reason};
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ != nullptr) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH,
                                     SCREEN_HEIGHT);
    }
    if (texture_ == nullptr) {
        const std::string reason = sdl_error("cannot draw in the window");
        shutdown();
        throw StartFailure{reason};
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    // The picture keeps its shape and its pixels stay square blocks of
    // whole screen pixels, centred on black.
    SDL_RenderSetLogicalSize(renderer_, SCREEN_WIDTH, SCREEN_HEIGHT);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);

    // The mouse driver starts with its pointer hidden.
    SDL_ShowCursor(SDL_DISABLE);
    // Keys are taken as key presses only; text input would start an input
    // method for nothing.
    SDL_StopTextInput();
    SDL_EventState(SDL_TEXTINPUT, SDL_IGNORE);
    SDL_EventState(SDL_TEXTEDITING, SDL_IGNORE);

    // No sound is no reason not to play.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = AUDIO_RATE;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = AUDIO_BUFFER_SAMPLES;
        want.callback = &SdlHost::fill_audio;
        want.userdata = &speaker_;
        SDL_AudioSpec have{};
        audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (audio_device_ != 0) {
            speaker_.sample_rate = have.freq;
            SDL_PauseAudioDevice(audio_device_, 0);
        }
    }

    // Shown and cleared at once, so that nothing of the desktop shows
    // before the first picture.
    SDL_ShowWindow(window_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
}

SdlHost::~SdlHost() { shutdown(); }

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
                    break;
                default:
                    break;
            }
            return false;
        case SDL_RENDER_TARGETS_RESET:
            repaint_ = true;
            return false;
        case SDL_RENDER_DEVICE_RESET:
            // The texture went with the device: fill the new one afresh.
            surface().changed = true;
            repaint_ = true;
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
            // The modifiers of this very event: the keyboard state may
            // already have moved on by the time a queue of events is taken.
            key_arrival(KeyPress{key->scan_code, key->extended, pc_modifiers(keysym.mod)});
            return true;
        }
        case SDL_MOUSEMOTION:
            mouse_moved(clamp_x(event.motion.x), clamp_y(event.motion.y));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int button = driver_button(event.button.button);
            if (button < 0) return false;
            mouse_button(button, event.type == SDL_MOUSEBUTTONDOWN, clamp_x(event.button.x), clamp_y(event.button.y));
            return true;
        }
        default:
            return false;
    }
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
        int timeout = IDLE_SLICE_MS;
        if (deadline != NO_DEADLINE) {
            const Millis left = deadline - now();
            if (left <= 0) return;
            timeout = static_cast<int>(std::min<Millis>(left, INT_MAX));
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
    if (s.changed) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
            surface_to_argb8888(s, pixels, pitch);
            SDL_UnlockTexture(texture_);
        }
        s.changed = false;
        repaint_ = true;
    }
    if (!repaint_) return;
    repaint_ = false;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void SdlHost::toggle_fullscreen() {
    if (fullscreen_) {
        SDL_SetWindowFullscreen(window_, 0);
        // The largest whole multiple of the picture that fits the desktop.
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
        SDL_Rect usable{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
        const int factor = std::max(
            1, std::min(usable.w / SCREEN_WIDTH, (usable.h - WINDOW_DECORATION_ALLOWANCE) / SCREEN_HEIGHT));
        SDL_SetWindowSize(window_, SCREEN_WIDTH * factor, SCREEN_HEIGHT * factor);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
        fullscreen_ = false;
    } else {
        // Made as large as the display first, for the same reason as when
        // the window is opened: no window manager may be there to do it.
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
        SDL_Rect bounds{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
        SDL_GetDisplayBounds(display, &bounds);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        fullscreen_ = true;
    }
    repaint_ = true;
}

void SdlHost::set_pointer_visible(bool visible) {
    if (!sdl_running_) return;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlHost::fill_audio(void* userdata, std::uint8_t* stream, int length) {
    auto* speaker = static_cast<Speaker*>(userdata);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    const int samples = length / static_cast<int>(sizeof(std::int16_t));
    for (int i = 0; i < samples; ++i) {
        if (speaker->samples_left <= 0) {
            out[i] = 0;
            continue;
        }
        out[i] = speaker->phase < 0.5 ? TONE_AMPLITUDE : static_cast<std::int16_t>(-TONE_AMPLITUDE);
        speaker->phase += speaker->phase_per_sample;
        if (speaker->phase >= 1.0) speaker->phase -= std::floor(speaker->phase);
        --speaker->samples_left;
    }
}

void SdlHost::start_tone(int frequency_hz, Millis duration) {
    if (audio_device_ == 0 || frequency_hz <= 0 || duration <= 0) return;
    SDL_LockAudioDevice(audio_device_);
    // A new tone replaces whatever is left of the one before.
    speaker_.samples_left = duration * speaker_.sample_rate / 1000;
    speaker_.phase = 0;
    speaker_.phase_per_sample = static_cast<double>(frequency_hz) / speaker_.sample_rate;
    SDL_UnlockAudioDevice(audio_device_);
}

bool SdlHost::tone_sounding() {
    if (audio_device_ == 0) return false;
    SDL_LockAudioDevice(audio_device_);
    const bool sounding = speaker_.samples_left > 0;
    SDL_UnlockAudioDevice(audio_device_);
    return sounding;
}

std::string SdlHost::renderer_name() const {
    SDL_RendererInfo info{};
    if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0) return {};
    return info.name;
}

void SdlHost::shutdown() {
    if (!sdl_running_) return;
    if (audio_device_ != 0) SDL_CloseAudioDevice(audio_device_);
    audio_device_ = 0;
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
    sdl_running_ = false;
}

void SdlHost::exec_program(const std::string& path) {
    // The program named, with no shell in between; returns only when it
    // could not be started, with errno telling why.
    errno = os::exec(path, {}).code;
}

}  // namespace platform::sdl
