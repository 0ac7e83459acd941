#include "platform/settings_folder.hpp"

#include <cerrno>

#include "platform/os.hpp"
#include "platform/play_folder.hpp"

namespace platform {

namespace {

SettingsFolder g_folder;

// What a player understands of why a folder cannot be written.
std::string plain_reason(const Error& error) {
    switch (error.code) {
        case EACCES:
        case EPERM:
            return "you may not write in it";
        case EROFS:
            return "its disk is read-only";
        case ENOSPC:
#ifdef EDQUOT  // a quota: not on Windows
        case EDQUOT:
#endif
            return "its disk is full";
        case ENOENT:
            return "it is no longer there";
        default:
            return error.message;
    }
}

}  // namespace

SettingsFolder& settings_folder() { return g_folder; }

void reset_settings_folder() { g_folder = SettingsFolder{}; }

Error settings_can_be_kept_here() {
    // The prefix of a save's own temporaries, so that a probe cut short is
    // cleared by the next save.
    Result<os::Temporary> probe = os::create_temporary(".", ".data.DAT.");
    if (!probe) return probe.error();
    probe->file.close();
    os::remove(probe->path);
    return {};
}

Error choose_settings_folder() {
    const Error here = settings_can_be_kept_here();
    if (!here) return {};
    if (Error play = enter_play_folder()) {
        return {play.code, "the settings cannot be kept in this folder (" + plain_reason(here) +
                               "), nor in the play folder: " + play.message};
    }
    g_folder.moved = true;
    g_folder.folder = os::current_folder();
    g_folder.reason = plain_reason(here);
    return {};
}

std::string moved_notice() {
    return "This folder cannot keep the settings (" + g_folder.reason + "): they are kept in " + g_folder.folder + ".";
}

}  // namespace platform
