#include "platform/sdl/window_system.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>

#if defined(__unix__)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#endif

#if defined(SDL_VIDEO_DRIVER_X11) && defined(KRUXOLA_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform::sdl {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(KRUXOLA_X11)
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

Window window_property(Display* display, Window of, Atom name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    Window value = None;
    if (XGetWindowProperty(display, of, name, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
        value = *reinterpret_cast<Window*>(data);
    }
    if (data != nullptr) XFree(data);
    return value;
}

// A window manager that follows the desktop conventions names a window of
// its own on the root window, and that window names itself; a stale name
// left by a window manager that has gone does not.
bool x11_window_manager_answers(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    auto* previous = XSetErrorHandler(ignore_x_error);
    const Window wm = window_property(display, DefaultRootWindow(display), check);
    const bool answers = wm != None && window_property(display, wm, check) == wm;
    XSync(display, False);
    XSetErrorHandler(previous);
    return answers;
}
#endif

#if defined(__unix__)
// Connects to a local socket (an abstract one when the name starts with
// '@'); 0, or the errno of the failure.
int try_local_socket(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof(address.sun_path)) return ENAMETOOLONG;
    std::memcpy(address.sun_path, name.data(), name.size());
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    if (name[0] == '@') {
        address.sun_path[0] = '\0';
    } else {
        ++length;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    const int error = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}
#endif

}  // namespace

std::string x_server_problem(const std::string& display) {
#if defined(__unix__)
    // "[unix]:NUMBER[.SCREEN]" is a server on this machine, reached by its
    // socket (Linux's abstract one first, as Xlib does).
    const std::size_t colon = display.find(':');
    if (colon == std::string::npos) return {};
    const std::string host = display.substr(0, colon);
    if (!host.empty() && host != "unix") return {};
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return {};
    const std::string path = "/tmp/.X11-unix/X" + number;
    int error = try_local_socket(path);
#if defined(__linux__)
    if (error != 0) error = try_local_socket("@" + path);
#endif
    if (error == 0) return "its server refused this program (is this user allowed in? XAUTHORITY, xhost)";
    if (error == ENOENT || error == ECONNREFUSED) return "no X server runs there";
    return std::string("its socket cannot be reached (") + std::strerror(error) + ")";
#else
    (void)display;
    return {};
#endif
}

Surroundings surroundings_of(SDL_Window* window) {
    Surroundings s;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return s;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) {
        s.server_cleans_up = true;
        Display* display = info.info.x11.display;
        // A program started in our place must not inherit the connection:
        // the window goes with this program.
        const int fd = ConnectionNumber(display);
        ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
#if defined(KRUXOLA_X11)
        s.no_window_manager = !x11_window_manager_answers(display);
        s.depth = DefaultDepth(display, DefaultScreen(display));
#endif
    }
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    if (info.subsystem == SDL_SYSWM_WAYLAND) s.server_cleans_up = true;
#endif
    return s;
}

}  // namespace platform::sdl
