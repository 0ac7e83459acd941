// The real host: an SDL2 window showing the surface, the keyboard and mouse
// turned into what the PC would have seen, a square-wave speaker, and exec
// for handing over to another program.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/host.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace platform::sdl {

// The host could not be started (no display, no renderer).  main() reports
// the reason in one line and exits with status 1.
struct StartFailure {
    std::string reason;
};

class SdlHost : public Host {
public:
    // Opens the window (full-screen on the desktop) and the audio device;
    // throws StartFailure when there is nothing to show a window on.
    SdlHost();
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    Millis now() override;
    std::int64_t time_of_day_ms() override;
    void pump() override;
    void wait(Millis deadline) override;
    void set_pointer_visible(bool visible) override;
    void start_tone(int frequency_hz, Millis duration) override;
    void shutdown() override;
    void exec_program(const std::string& path) override;

    // Shows the surface now if it changed since it was last shown, or if
    // the window needs repainting.
    void present();

    // Whether a tone is sounding: samples of it are still to be played.
    bool tone_sounding();

    // Which SDL renderer draws the window ("opengl", "software", ...).
    std::string renderer_name() const;

private:
    // What the speaker is playing; shared with SDL's audio thread, which
    // reads it under the audio device lock.
    struct Speaker {
        int sample_rate = 0;
        std::int64_t samples_left = 0;
        double phase = 0;  // 0..1 within one period of the square wave
        double phase_per_sample = 0;
    };
    static void fill_audio(void* speaker, std::uint8_t* stream, int length);

    // Hands one SDL event to the platform; true when it was input the
    // program may be waiting for (a key press, a mouse move or button).
    bool take(const SDL_Event& event);
    // Takes the events already queued, up to and including the next button
    // press, and tells whether any was input.  Stopping at a press lets the
    // program look at the buttons while that button is still down: a quick
    // tap whose release is already queued would otherwise come and go
    // between two looks, as it never could on a machine that polls the
    // mouse thousands of times a second.  Presses are counted all the same.
    bool take_queued();
    void toggle_fullscreen();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::uint32_t audio_device_ = 0;
    Speaker speaker_;
    bool sdl_running_ = false;
    bool fullscreen_ = true;
    bool repaint_ = true;  // the window lost its picture (exposed, resized, toggled)
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace platform::sdl
