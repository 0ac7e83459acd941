#include "platform/sdl/window_system.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>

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

}  // namespace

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
#endif
    }
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    if (info.subsystem == SDL_SYSWM_WAYLAND) s.server_cleans_up = true;
#endif
    return s;
}

}  // namespace platform::sdl
