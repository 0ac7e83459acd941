// One save of the control-setup program, as a process of its own, for the
// fault tests that kill a save at random moments and time large ones.
//
//   save_tool CONTROL LEVEL FIRST SECOND     (in the folder of the files)
//
// Prints what the save said and exits 0 when it saved, 1 when it did not.
#include <cstdio>
#include <string>

#include "controls/settings_writer.hpp"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: save_tool CONTROL LEVEL FIRST SECOND\n");
        return 2;
    }
    const controls::SavedValues values{std::stoi(argv[1]), std::stoi(argv[2]), argv[3], argv[4]};
    const platform::Error failed = controls::save_settings(values);
    std::printf("%s\n", failed ? failed.message.c_str() : "saved");
    return failed ? 1 : 0;
}
