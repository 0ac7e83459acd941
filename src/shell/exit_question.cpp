// The main menu's "EXIT GAME": asked first, in the Yes/No box over the
// title screen.  Yes goes on to the farewell screen, No back to the restart
// point.
#include <string_view>

#include "dialogs/dialogs.hpp"
#include "shell/shell.hpp"

namespace shell {

namespace {

constexpr std::string_view EXIT_TITLE = "  EXIT GAME ?  ";

}  // namespace

void confirm_exit() {
    // The menu's activation has already hidden the pointer.
    dialogs::run_yes_no_dialog(EXIT_TITLE, dialogs::Question::exit, farewell_screen, shell_restart);
}

}  // namespace shell
