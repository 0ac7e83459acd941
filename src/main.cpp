// KRUXOLA: noughts and crosses on a 640 x 480 PC screen.
//
// The program takes no options: its settings are the two files of the
// current directory.

#include <cstdio>
#include <memory>

#include "platform/flow.hpp"
#include "platform/host.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "shell/shell.hpp"

int main() {
    std::unique_ptr<platform::sdl::SdlHost> host;
    try {
        host = std::make_unique<platform::sdl::SdlHost>();
    } catch (const platform::sdl::StartFailure& failure) {
        std::fprintf(stderr, "kruxola: %s\n", failure.reason.c_str());
        return 1;
    }
    platform::set_host(host.get());

    // The program leaves only by ProgramEnd: the farewell screen, a closed
    // window or a signal, or a hand-over that could not be made.
    int status = 0;
    try {
        shell::program_start();
    } catch (const platform::ProgramEnd& end) {
        status = end.status;
    }
    host->shutdown();
    platform::set_host(nullptr);
    return status;
}
