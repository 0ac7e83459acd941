// The headless host and a driver for scenario tests.
//
// A Sim runs the program on a game thread of its own against a host with a
// virtual clock: time passes only when the program waits, and scripted
// input arrives at the virtual time it was scripted for.  The test thread
// and the game thread never run at once: settle() lets the program run
// until it waits for input that nobody has scripted (it is idle) or it
// ends, and everything can be inspected in between.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/flow.hpp"
#include "platform/host.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"

namespace sim {

using platform::Millis;

struct ToneRecord {
    Millis start;
    int frequency_hz;
    Millis duration;
};

struct SimOptions {
    // Local time of day when the virtual clock starts.
    std::int64_t time_of_day_ms = 10LL * 3600 * 1000;
    // The time of day stays at time_of_day_ms while the virtual clock runs,
    // as on a machine whose wall clock is frozen (the end-to-end tests
    // freeze the real program's clock the same way, so that both draw the
    // same random numbers).
    bool frozen_time_of_day = false;
    // Create a fresh empty directory and make it the current directory.
    bool fresh_directory = true;
    // A hand-over's exec fails with this errno value (0: it succeeds).
    int exec_error = 0;
    // The keyboard layout scripted keys are typed with ("de",
    // support/layouts.hpp); empty for a US keyboard, whose characters the
    // keyboard works out itself.
    std::string layout = {};
};

// Scan codes of the keys scenario tests press most.
namespace scan {
constexpr std::uint8_t ESC = 1, ENTER = 28, SPACE = 57;
constexpr std::uint8_t UP = 72, DOWN = 80, LEFT = 75, RIGHT = 77;  // with extended: grey arrows
constexpr std::uint8_t LEFT_SHIFT = 42, A = 30;
}  // namespace scan

// Set-1 scan code of keypad digit d (1..9), as sent with Num Lock off.
std::uint8_t keypad_scan(int digit);

class Sim {
public:
    explicit Sim(SimOptions options = {});
    ~Sim();
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;

    // ---- running ----
    // Runs set_graphics_mode and then the trampoline from first on the game
    // thread, and settles.
    void start(platform::Step first);
    // The program runs on front instead, a host that passes the calls on to
    // this Sim's own one (own_host()), checking them on the way.  Before
    // start().
    void put_in_front(platform::Host& front);
    platform::Host& own_host();
    // Lets the program run until it is idle or has ended.
    void settle();
    // Lets virtual time pass (the program runs and waits meanwhile), then settles.
    void advance(Millis duration);

    // ---- input, arriving delay ms after the current virtual time ----
    // typed: what the layout typed with the key (platform::KeyPress::typed).
    void key(std::uint8_t scan_code, bool extended = false, std::uint8_t modifiers = 0, Millis delay = 0,
             int typed = platform::LAYOUT_UNKNOWN);
    void keypad(int digit, Millis delay = 0);  // Num Lock off codes
    void esc(Millis delay = 0);
    void enter(Millis delay = 0);
    void space(Millis delay = 0);
    void grey_up(Millis delay = 0);
    void grey_down(Millis delay = 0);
    void grey_left(Millis delay = 0);
    void grey_right(Millis delay = 0);
    void move_mouse(int x, int y, Millis delay = 0);
    void press(int button, int x, int y, Millis delay = 0);
    void release(int button, int x, int y, Millis delay = 0);
    // A press and release of the button at (x, y).  Input scripted for one
    // instant arrives in one batch, as input that piled up while the
    // program was busy: the program sees the press counted but never the
    // button down.  (The SDL host stops a batch at each press, so that a
    // quick tap is seen down; script a release a little later for that.)
    void click(int x, int y, int button = 0, Millis delay = 0);
    // The window's close button.
    void close_window(Millis delay = 0);
    // Every action above, then settle(): the usual way a test takes one step.
    // (Call settle() yourself after scripting several actions.)

    // ---- observing ----
    const platform::Surface& screen() const;
    int pixel(int x, int y) const;
    // The screen's text cells (see support/screen_reader.hpp, which reads
    // everything else of the screen too).
    std::string text_at(int row, int column, int length) const;
    int text_colour_at(int row, int column) const;
    void save_png(const std::string& path) const;

    Millis now() const;
    const std::string& layout() const;
    bool ended() const;
    int exit_status() const;
    // The program the game handed over to, if it did.
    std::optional<std::string> handed_over_to() const;
    std::string handed_over_in_directory() const;
    // The programs the game tried to hand over to, whether or not they started.
    const std::vector<std::string>& exec_attempts() const;
    // How often the display was brought back after it had been shut down
    // for a hand-over that then failed, as the real runner does.
    int display_reopened() const;
    const std::vector<ToneRecord>& tones() const;
    bool host_pointer_visible() const;
    // Whether the program has asked for typed text (the host's own keyboard).
    bool host_text_entry() const;
    // Bytes of game-thread stack in use at the last idle wait.
    std::size_t stack_depth() const;
    // How many times the program has gone idle.
    std::uint64_t idle_count() const;
    // What the program printed on standard error is not captured; the
    // failure report is visible on the surface.

    // ---- files of the current directory ----
    std::string directory() const;
    void write_file(const std::string& name, const std::string& bytes) const;
    std::string read_file(const std::string& name) const;
    bool file_exists(const std::string& name) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Bytes of heap in use right now (for tests that check nothing grows).
std::size_t heap_in_use();

}  // namespace sim
