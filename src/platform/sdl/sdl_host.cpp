// The desktop host's frame: its start in named steps, the waits between
// events, the end steps and the hand-over to another program.  The steps
// themselves live by concern (sdl_host.hpp names the files).
#include "platform/sdl/sdl_host.hpp"

#include <SDL.h>

#include <algorithm>
#include <climits>

#include "platform/os.hpp"
#include "platform/sdl/display_start.hpp"

namespace platform::sdl {

namespace {

// SDL_WaitEvent without a deadline, in slices: a slice that ends without an
// event costs one wake-up a second and guards against a wait that fails.
constexpr int IDLE_SLICE_MS = 1000;

}  // namespace

SdlHost::SdlHost(DisplayMode mode) : mode_(mode) {
    const std::string display_name = start_video();
    sdl_running_ = true;
#if defined(_WIN32)
    SDL_SetWindowsMessageHook(&SdlHost::note_key_message, &lock_presses_);
#endif
    const int display_depth = open_window();
    open_renderer(display_name, display_depth);
    small_display_ = display_smaller_than_picture();
    start_input();
    show_window();
}

SdlHost::~SdlHost() {
    shutdown();
#if defined(_WIN32)
    SDL_SetWindowsMessageHook(nullptr, nullptr);
#endif
}

Millis SdlHost::now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
}

std::int64_t SdlHost::time_of_day_ms() { return os::local_time_of_day_ms(); }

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
            if (!ends_batch(event)) take_queued();
            return;
        }
    }
}

DisplayMode SdlHost::display_mode() const { return mode_; }

void SdlHost::set_pointer_visible(bool visible) {
    if (!sdl_running_) return;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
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
    repaint_all();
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
    if (!mode_.fullscreen && window_ != nullptr) passed.window_scale = window_factor();
    return os::exec(path, display_arguments(passed));
}

}  // namespace platform::sdl
