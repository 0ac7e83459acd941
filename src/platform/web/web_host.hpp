// The browser host: the surface on a canvas of the page, the page's key and
// mouse events turned into what the PC would have seen, tones through Web
// Audio, and waits that sleep in the browser's event loop.
//
// The page has no exec: a hand-over to another program of the page is
// noted here and ends this program; the runner then starts the other one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/host.hpp"

namespace platform::web {

class WebHost : public Host {
public:
    // held: tells whether the page holds a program of that name.
    explicit WebHost(bool (*held)(const std::string& name));
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    Millis now() override;
    std::int64_t time_of_day_ms() override;
    void pump() override;
    void wait(Millis deadline) override;
    void set_pointer_visible(bool visible) override;
    void start_tone(int frequency_hz, Millis duration) override;
    void set_text_entry(bool on) override;
    void shutdown() override;
    // Notes the hand-over and throws ProgramEnd{0}, as the process that
    // execs is gone; a program the page does not hold fails with ENOENT.
    Error exec_program(const std::string& path) override;

    // Shows the surface now if it changed since it was last shown.
    void present();

    // The page starting a program, as a fresh process would find the
    // machine: the pointer hidden, no tone, no input left over from the
    // program before.
    void start_program();
    // The program the one that just ended handed over to, once.
    std::optional<std::string> take_hand_over();

private:
    // Takes the queued events up to and including the next button press,
    // as the desktop host does, so that the program looks at the buttons
    // while that button is still down; true when any was input.
    bool take_queued();

    bool (*held_)(const std::string& name);
    bool running_ = false;
    std::optional<std::string> hand_over_;
    Millis start_ = 0;
};

}  // namespace platform::web
