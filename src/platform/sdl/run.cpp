#include "platform/sdl/run.hpp"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include <SDL.h>

#include "platform/messages.hpp"
#include "platform/options.hpp"
#include "platform/os.hpp"
#include "platform/sdl/sdl_host.hpp"

namespace platform::sdl {

namespace {

// One window at a time.  After a failed hand-over the window the display
// server would have taken away with the exec is still there: it shows the
// report, so that the player never sees two.  Where the window did go (a
// system that does not tidy up after a process), a new one takes the
// display mode the last one was in.
class SdlHosts final : public HostFactory {
public:
    SdlHosts(DisplayMode mode, std::string_view program) : mode_(mode), program_(program) {}

    Host& open() override {
        if (host_ == nullptr || !host_->reopen()) {
            host_.reset();
            host_ = std::make_unique<SdlHost>(mode_);
            // The picture is shrunk, and its small text may be hard to
            // read: the player is told why, once.
            if (host_->display_too_small() && !told_small_) {
                told_small_ = true;
                std::fprintf(stderr,
                             "%s: the display is smaller than the game's 640 x 480 picture, which is shrunk to fit\n",
                             program_.c_str());
            }
        }
        // SDL handles the termination requests now (a request to quit):
        // one held since the start, or since the exec that started us, is
        // taken now.
        os::release_termination_signals();
        return *host_;
    }

    // The host stays until it is opened again or the program ends.
    void close() override {
        if (host_ != nullptr) mode_ = host_->display_mode();
    }

private:
    DisplayMode mode_;
    std::string program_;
    bool told_small_ = false;
    std::unique_ptr<SdlHost> host_;
};

// Where standard output and error reach nobody (a Windows program started
// without a console), the player reads the program's words in SDL's
// message box, which needs no window of the program's own.
void show_in_message_box(std::string_view program, Said kind, const std::string& text) {
    const std::string title(program);
    SDL_ShowSimpleMessageBox(kind == Said::problem ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, title.c_str(),
                             unwrapped(text).c_str(), nullptr);
}

}  // namespace

int run(const Program& program, int argc, char** argv) {
    set_message_window(show_in_message_box);
    // Until SDL handles them, a termination request would kill the program:
    // held (as they already are after a hand-over's exec) until the window
    // is there.
    os::hold_termination_signals();
    const Result<Options, ProgramEnd> line = take_command_line(program.name, program.about, argc, argv);
    if (!line) return line.error().status;
    const Options& options = *line;
    // A closed terminal ends the program as a termination request does:
    // SDL turns both into a request to quit.
    os::treat_hangup_as_termination();
    SdlHosts hosts(options.display, program.name);
    return platform::run(program, hosts);
}

}  // namespace platform::sdl
