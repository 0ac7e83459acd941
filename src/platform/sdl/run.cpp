#include "platform/sdl/run.hpp"

#include <memory>

#include "platform/options.hpp"
#include "platform/os.hpp"
#include "platform/sdl/sdl_host.hpp"

namespace platform::sdl {

namespace {

// One window at a time; a window opened again after a failed hand-over
// takes the display mode the last one was in.
class SdlHosts final : public HostFactory {
public:
    explicit SdlHosts(DisplayMode mode) : mode_(mode) {}

    Host& open() override {
        host_ = std::make_unique<SdlHost>(mode_);
        return *host_;
    }

    void close() override {
        if (host_ == nullptr) return;
        mode_ = host_->display_mode();
        host_.reset();
    }

private:
    DisplayMode mode_;
    std::unique_ptr<SdlHost> host_;
};

}  // namespace

int run(const Program& program, int argc, char** argv) {
    const Result<Options, ProgramEnd> line = take_command_line(program.name, program.about, argc, argv);
    if (!line) return line.error().status;
    const Options& options = *line;
    // A closed terminal ends the program as a termination request does:
    // SDL turns both into a request to quit.
    os::treat_hangup_as_termination();
    SdlHosts hosts(options.display);
    return platform::run(program, hosts);
}

}  // namespace platform::sdl
