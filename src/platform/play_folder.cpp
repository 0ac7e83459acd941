#include "platform/play_folder.hpp"

#include <cctype>
#include <cerrno>
#include <optional>

#include "platform/os.hpp"
#include "platform/programs.hpp"

namespace platform {

namespace {

bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// A drive's ("C:\", "C:/") or a share's ("\\server\share") path.
bool windows_absolute(const char* path) {
    if (path == nullptr) return false;
    const auto letter = static_cast<unsigned char>(path[0]);
    if (std::isalpha(letter) && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
    return path[0] == '\\' && path[1] == '\\' && path[2] != '\0';
}

}  // namespace

std::string play_folder_path(const char* xdg_data_home, const char* home) {
    std::string data_home;
    if (absolute(xdg_data_home)) {
        data_home = xdg_data_home;
    } else if (absolute(home)) {
        data_home = home;
        if (data_home.back() != '/') data_home += '/';
        data_home += ".local/share";
    } else {
        return {};
    }
    while (data_home.size() > 1 && data_home.back() == '/') data_home.pop_back();
    // The game's own folder there, by the game's name.
    return (data_home == "/" ? "" : data_home) + "/" + std::string(GAME.name);
}

std::string windows_play_folder_path(const char* appdata) {
    if (!windows_absolute(appdata)) return {};
    std::string folder = appdata;
    // "C:\" keeps its separator; "C:\Users\me\" loses the last one.
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + std::string(GAME.name);
}

Error enter_play_folder() {
#if defined(_WIN32)
    const std::optional<std::string> appdata = os::environment("APPDATA");
    const std::string folder = windows_play_folder_path(appdata ? appdata->c_str() : nullptr);
    if (folder.empty()) return {ENOENT, "no play folder: APPDATA is not set to an absolute path"};
#else
    const std::optional<std::string> xdg_data_home = os::environment("XDG_DATA_HOME");
    const std::optional<std::string> home = os::environment("HOME");
    const std::string folder =
        play_folder_path(xdg_data_home ? xdg_data_home->c_str() : nullptr, home ? home->c_str() : nullptr);
    if (folder.empty()) return {ENOENT, "no play folder: neither XDG_DATA_HOME nor HOME is set to an absolute path"};
    // A home that is not there is a setting gone wrong (a service's
    // HOME=/nonexistent, a removed account), not a place to make: the
    // data home below it may be made, the home itself never.
    if (!absolute(xdg_data_home ? xdg_data_home->c_str() : nullptr)) {
        const Result<os::FileInfo> info = os::file_info(*home, true);
        if (!info || info->type != os::FileType::directory) {
            return {ENOENT, "no play folder: HOME (" + *home + ") is no folder that exists"};
        }
    }
#endif
    if (const Error error = os::make_folders(folder)) {
        return {error.code, "cannot use the play folder " + folder + ": " + error.message};
    }
    // Another user's folder (a HOME left pointing elsewhere, as after sudo,
    // or a link planted there) would have us play, save and start programs
    // in a place that user controls.
    const std::int64_t me = os::user_id();
    const Result<os::FileInfo> info = os::file_info(folder, true);
    if (me >= 0 && info && info->owner != me) {
        return {EPERM, "will not use the play folder " + folder + ": it belongs to another user (" +
                           std::to_string(info->owner) + "), not to this one (" + std::to_string(me) + ")"};
    }
    if (const Error error = os::change_folder(folder)) {
        return {error.code, "cannot use the play folder " + folder + ": " + error.message};
    }
    return {};
}

}  // namespace platform
