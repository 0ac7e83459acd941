#include "platform/play_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// mkdir -p: every missing folder on the way is made, readable by the player
// alone.  Folders that exist are left as they are.
bool make_folders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
#if defined(_WIN32)
        // Windows folders have no mode bits: they take the parent's access list.
        if (::mkdir(part.c_str()) != 0 && errno != EEXIST) return false;
#else
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
#endif
        if (slash == std::string::npos) break;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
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
    return (data_home == "/" ? "" : data_home) + "/kruxola";
}

std::string enter_play_folder() {
    const std::string folder = play_folder_path(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (folder.empty()) return "no play folder: neither XDG_DATA_HOME nor HOME is set to an absolute path";
    if (!make_folders(folder) || ::chdir(folder.c_str()) != 0) {
        return "cannot use the play folder " + folder + ": " + std::strerror(errno);
    }
    return {};
}

}  // namespace platform
