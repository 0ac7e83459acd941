// KRUXOLA in a web page: the game and its control-setup program in one
// canvas, handing over to each other as the two executables do.

#include "controls/controls.hpp"
#include "platform/programs.hpp"
#include "platform/web/run.hpp"
#include "shell/shell.hpp"

namespace {

constexpr platform::Program PROGRAMS[] = {
    {platform::GAME, shell::program_start},
    {platform::CONTROL_SETUP, controls::program_start},
};

// What a new process would find: every module of both programs and the
// platform at their start values.
void fresh_process() {
    shell::reset_program_state();
    controls::reset_state();
}

}  // namespace

int main() { platform::web::run(PROGRAMS[0], PROGRAMS, fresh_process); }
