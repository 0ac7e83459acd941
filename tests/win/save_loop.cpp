// Saves the settings of the current folder again and again, the way the
// control-setup program does, so that a test can kill it in the middle of a
// save and look at what is left.
//
//   save_loop once A|B     one save of the values A or B, then status 0
//   save_loop many A|B N   N saves of those values in a row (status 1 at
//                          the first that fails), for two savers at once
//   save_loop loop         A, B, A, B, ... until killed; "saving" on
//                          standard output before the first
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/settings_writer.hpp"

namespace {

controls::SavedValues values(char which) {
    controls::SavedValues v;
    v.control_setting = which == 'A' ? 1 : 2;
    v.computer_level = which == 'A' ? 3 : 2;
    v.first_name = std::string(controls::NAME_LENGTH, which);
    v.second_name = std::string(controls::NAME_LENGTH, static_cast<char>(which + 'a' - 'A'));
    return v;
}

bool save(char which) {
    const platform::Error failure = controls::save_settings(values(which));
    if (!failure) return true;
    std::fprintf(stderr, "save_loop: %s\n", failure.message.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "once") == 0 && (argv[2][0] == 'A' || argv[2][0] == 'B')) {
        return save(argv[2][0]) ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "many") == 0 && (argv[2][0] == 'A' || argv[2][0] == 'B')) {
        for (long i = std::atol(argv[3]); i > 0; --i) {
            if (!save(argv[2][0])) return 1;
        }
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "loop") == 0) {
        std::printf("saving\n");
        std::fflush(stdout);
        for (unsigned long i = 0;; ++i) {
            if (!save(i % 2 == 0 ? 'A' : 'B')) return 1;
        }
    }
    std::fprintf(stderr, "usage: save_loop once A|B | many A|B N | loop\n");
    return 2;
}
