#include "platform/sdl/run.hpp"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/host.hpp"
#include "platform/options.hpp"
#include "platform/os.hpp"
#include "platform/services.hpp"
#include "platform/sdl/sdl_host.hpp"

namespace platform::sdl {

int run(const Program& program, int argc, char** argv) {
    const std::string name(program.name);
    const Result<Options, ProgramEnd> line = take_command_line(program.name, program.about, argc, argv);
    if (!line) return line.error().status;
    const Options& options = *line;
    // A closed terminal ends the program as a termination request does:
    // SDL turns both into a request to quit.
    os::treat_hangup_as_termination();
    std::unique_ptr<SdlHost> host;
    try {
        host = std::make_unique<SdlHost>(options.display);
    } catch (const StartFailure& failure) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), failure.reason.c_str());
        return 1;
    }
    set_host(host.get());

    // A program leaves only by ProgramEnd: its own end, a closed window or a
    // signal, or a hand-over that could not be made.
    int status = 0;
    try {
        run_steps(program.first);
    } catch (const ProgramEnd& end) {
        status = end.status;
    } catch (const HandOverFailure& failure) {
        // The window was given back for a program that then would not start:
        // a new one, in the display mode the old one was in, shows the player
        // why.
        const DisplayMode mode = host->display_mode();
        host.reset();
        set_host(nullptr);
        try {
            host = std::make_unique<SdlHost>(mode);
        } catch (const StartFailure&) {
            for (const std::string& line : failure.lines) std::fprintf(stderr, "%s: %s\n", name.c_str(), line.c_str());
            return 1;
        }
        set_host(host.get());
        try {
            failure_report(failure.program, failure.lines);
        } catch (const ProgramEnd& end) {
            status = end.status;
        }
    }
    host->shutdown();
    set_host(nullptr);
    return status;
}

}  // namespace platform::sdl
