// The real host: an SDL2 window showing the surface, the keyboard and mouse
// turned into what the PC would have seen, a square-wave speaker, and exec
// for handing over to another program.  Its parts live by concern:
// sdl_host.cpp (start, waiting, the end steps and the hand-over),
// host_window.cpp (the window, its placement, the picture's scaling and
// presenting), host_input.cpp (events into keys, text and mouse),
// host_sound.cpp (the speaker), display_start.cpp (reaching a display).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/host.hpp"
#include "platform/options.hpp"
#include "platform/runner.hpp"
#include "platform/screen.hpp"
#include "platform/sdl/lock_presses.hpp"
#include "platform/sdl/square_tone.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct SDL_KeyboardEvent;

namespace platform::sdl {

class SdlHost : public Host {
public:
    // Opens the window; throws StartFailure when there is nothing to show a
    // window on.  The sound device is opened only while a tone sounds.
    explicit SdlHost(DisplayMode mode = {});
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
    Error exec_program(const std::string& path) override;

    // After shutdown() for an exec that failed: takes the window up again
    // where the display server was to take it away with the exec (the end
    // steps left it as it was).  False where it is gone.
    bool reopen();

    // Shows the surface now if it changed since it was last shown, or if
    // the window needs repainting.
    void present();

    // The display mode in force now (Alt+Enter changes it).
    DisplayMode display_mode() const;

    // The display is smaller than the picture, which is shown shrunk.
    bool display_too_small() const { return small_display_; }

    // Which SDL renderer draws the window ("opengl", "software", ...).
    std::string renderer_name() const;

private:
    // The steps of the start, in order (the constructor).  A window or a
    // renderer that cannot be had takes SDL down again and throws
    // StartFailure.
    //
    // A hidden window; returns the depth of its screen where the window
    // system says (0 where not).
    int open_window();
    void open_renderer(const std::string& display_name, int display_depth);
    bool display_smaller_than_picture() const;
    void start_input();
    void show_window();

    // What the speaker is playing; shared with SDL's audio thread, which
    // reads it under the audio device lock.  A tone started while another
    // still sounds in the device's buffers follows it instead of cutting
    // it short (and clicking).
    struct Speaker {
        int sample_rate = 0;
        SquareTone tones[2];
        int playing = 0;
        bool next_armed = false;
    };
    static void fill_audio(void* speaker, std::uint8_t* stream, int length);
    bool open_audio();
    void close_audio();

    void place_window();
    // The windowed mode's size, centred on that display.
    void size_as_window(int display);
    // Sets the scaling for the window's present size.
    void fit_picture();
    // Picture rows, first to last; none where first > last.
    struct Rows {
        int first = 0;
        int last = -1;
    };
    // Puts the rows of the surface that changed into the texture, and
    // tells which they were.
    Rows upload_changes();
    void present_rows(int first, int last);
    // The window lost its picture (exposed, resized, toggled): all of it,
    // its border too, is drawn again.
    void repaint_all() {
        repaint_ = true;
        border_stale_ = true;
    }
    // The whole factor the windowed picture has now, 1 to MAX_WINDOW_SCALE.
    int window_factor() const;

    // Hands one SDL event to the platform; true when it was input the
    // program may be waiting for (a key press, a mouse move or button).
    bool take(const SDL_Event& event);
    bool take_key(const SDL_KeyboardEvent& key);
    void take_window_event(std::uint8_t what);
    // The character the press just taken types, from the text event SDL
    // queues right after it (taken out of the queue): a code page 437 byte,
    // or TYPED_NOTHING.
    static int text_of_press(std::uint16_t sdl_mod);
#if defined(_WIN32)
    // SDL's hook for the Windows messages: the key messages' times.
    static void note_key_message(void* lock_presses, void* window, unsigned int message, std::uint64_t w_param,
                                 std::int64_t l_param);
#endif
    LockPresses lock_presses_;
    // Takes the events already queued, up to and including the next button
    // or key press, and tells whether any was input.  Stopping at a button
    // press lets the program look at the buttons while that button is still
    // down: a quick tap whose release is already queued would otherwise come
    // and go between two looks, as it never could on a machine that polls
    // the mouse thousands of times a second.  Presses are counted all the
    // same.  Stopping at a key press lets the program deliver that key
    // before the next one comes: two presses of one key that waited in the
    // queue together (typed quickly while the system ran other programs)
    // would otherwise merge into one event, and Down, Down on the menu would
    // move the frame once.
    bool take_queued();
    // Whether the program must see this event before the next one is taken.
    static bool ends_batch(const SDL_Event& event);
    void toggle_fullscreen();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::uint32_t audio_device_ = 0;
    Speaker speaker_;
    Millis audio_idle_from_ = 0;    // when the device may close: the last tone is over
    bool no_audio_device_ = false;  // none could be opened: the game plays in silence
    bool sdl_running_ = false;
    DisplayMode mode_;
    // No window manager answers: full screen is a borderless window of the
    // display's size, as SDL would otherwise wait for a confirmation that
    // never comes, at start and again at exit.
    bool no_window_manager_ = false;
    // The display server tidies up after a closed connection (X11,
    // Wayland): the end steps leave the window to it instead of taking the
    // full-screen state back first.
    bool server_cleans_up_ = false;
    bool repaint_ = true;         // the window lost its picture (exposed, resized, toggled)
    bool border_stale_ = true;    // the window changed: its border is to be cleared
    bool shrunk_ = false;         // the window is smaller than the picture, which is shrunk to fit
    bool small_display_ = false;  // the display itself is smaller than the picture
    bool frame_kept_ = false;     // the renderer draws into the window's own image, kept between presents
    // The picture last put into the texture, to find the rows that changed.
    std::array<std::uint8_t, SCREEN_WIDTH * SCREEN_HEIGHT> shown_{};
    bool shown_valid_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace platform::sdl
