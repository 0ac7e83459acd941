// The KRUXOLA control-setup program: sets how the game is controlled, how
// strongly the computer plays and the players' names, then starts the game
// again.
//
// The program takes no options: it writes the two settings files of the
// current directory.

#include <cstdio>
#include <memory>

#include "controls/controls.hpp"
#include "platform/flow.hpp"
#include "platform/host.hpp"
#include "platform/sdl/sdl_host.hpp"

int main() {
    std::unique_ptr<platform::sdl::SdlHost> host;
    try {
        host = std::make_unique<platform::sdl::SdlHost>();
    } catch (const platform::sdl::StartFailure& failure) {
        std::fprintf(stderr, "controls.exe: %s\n", failure.reason.c_str());
        return 1;
    }
    platform::set_host(host.get());

    // The program leaves only by ProgramEnd: the hand-over to the game, a
    // closed window, or a game that could not be started.
    int status = 0;
    try {
        controls::program_start();
    } catch (const platform::ProgramEnd& end) {
        status = end.status;
    }
    host->shutdown();
    platform::set_host(nullptr);
    return status;
}
