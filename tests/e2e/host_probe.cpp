// Measures the SDL host in a running program (reported, never asserted):
//
//   host_probe [LAUNCH_NS [PRESSES]]
//   host_probe key-to-picture PRESSES
//   host_probe key-to-exit PID KEY
//
// The first form:
// Runs the game as main() does, on an SDL host that notes the time of the
// first present (the title screen) and then presses the grey Down arrow
// PRESSES times (default 200), each as an SDL key event queued when the
// program waits, timing it from the event to the return of the present that
// shows the moved menu frame, and the time each present of a changed
// surface takes.  LAUNCH_NS, the CLOCK_REALTIME nanoseconds at
// which the caller started this process, adds the time from the launch.
// The X server's own delivery of a key is not part of the time measured.
//
// key-to-picture, run beside a game waiting in its main menu on the X
// display, presses the grey Down arrow through XTest PRESSES times and
// polls the frames' column of the screen with XGetImage until it changes: the
// whole road from the X server's key event to the picture on the screen.
// It also reports the floor of that method, the time of one poll.
//
// key-to-exit presses KEY (an X keysym name) through XTest and times until
// process PID has ended.

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "platform/flow.hpp"
#include "platform/screen.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "shell/shell.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

class ProbeHost final : public platform::sdl::SdlHost {
public:
    explicit ProbeHost(int presses) : presses_(presses) {}

    Clock::time_point first_present{};
    std::vector<double> latencies_ms;
    std::vector<double> present_ms;  // conversion, upload and present of a changed surface

    void wait(platform::Millis deadline) override {
        const bool changed = platform::surface().changed;
        const Clock::time_point before = Clock::now();
        present();
        const Clock::time_point shown = Clock::now();
        if (changed) present_ms.push_back(ms_between(before, shown));
        if (changed && first_present == Clock::time_point{}) first_present = shown;
        if (changed && pressed_) {
            latencies_ms.push_back(ms_between(pressed_at_, shown));
            pressed_ = false;
        }
        if (first_present != Clock::time_point{} && !pressed_) {
            if (static_cast<int>(latencies_ms.size()) == presses_) throw platform::ProgramEnd{0};
            press_down();
        }
        SdlHost::wait(deadline);
    }

private:
    void press_down() {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.scancode = SDL_SCANCODE_DOWN;
        event.key.keysym.sym = SDLK_DOWN;
        pressed_at_ = Clock::now();
        pressed_ = true;
        SDL_PushEvent(&event);
    }

    int presses_;
    bool pressed_ = false;
    Clock::time_point pressed_at_{};
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[i];
}

void report(const char* what, const std::vector<double>& v) {
    if (v.empty()) return;
    std::printf("%s, %zu times: median %.3f ms, 95th %.3f ms, min %.3f ms, max %.3f ms\n", what, v.size(),
                percentile(v, 0.5), percentile(v, 0.95), *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()));
}

// The column of the X screen that holds the left edges of the menu's four
// highlight frames when the picture fills a 640 x 480 screen: small, so
// that one poll costs little more than a round trip to the X server.
struct Area {
    int x = 250, y = 172, width = 1, height = 117;
};

std::vector<char> grab(Display* display, const Area& a) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), a.x, a.y, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<char> pixels(image->data, image->data + static_cast<std::ptrdiff_t>(image->bytes_per_line) * a.height);
    XDestroyImage(image);
    return pixels;
}

void press(Display* display, const char* key_name, bool down) {
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key_name));
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XFlush(display);
}

int key_to_picture(int presses) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "host_probe: cannot open the X display\n");
        return 1;
    }
    const Area area;
    std::vector<double> latencies;
    std::vector<double> polls;
    std::vector<char> before = grab(display, area);
    for (int i = 0; i < presses; ++i) {
        const Clock::time_point pressed = Clock::now();
        press(display, "Down", true);
        std::vector<char> now;
        for (;;) {
            const Clock::time_point poll_start = Clock::now();
            now = grab(display, area);
            polls.push_back(ms_between(poll_start, Clock::now()));
            if (now != before) break;
            if (ms_between(pressed, Clock::now()) > 1000) {
                std::fprintf(stderr, "host_probe: the picture did not change within a second\n");
                XCloseDisplay(display);
                return 1;
            }
        }
        latencies.push_back(ms_between(pressed, Clock::now()));
        press(display, "Down", false);
        before = now;
        // Let the program settle into its wait again.
        usleep(20000);
    }
    XCloseDisplay(display);
    report("XTest key press to the changed picture on the screen", latencies);
    report("one XGetImage poll of the frames' column (the method's floor)", polls);
    return 0;
}

int key_to_exit(int pid, const char* key_name) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        std::fprintf(stderr, "host_probe: no process %d: %s\n", pid, std::strerror(errno));
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "host_probe: cannot open the X display\n");
        return 1;
    }
    const Clock::time_point pressed = Clock::now();
    press(display, key_name, true);
    pollfd ended{pidfd, POLLIN, 0};
    const int ready = poll(&ended, 1, 5000);
    const double ms = ms_between(pressed, Clock::now());
    press(display, key_name, false);
    XCloseDisplay(display);
    if (ready != 1) {
        std::fprintf(stderr, "host_probe: process %d did not end within 5 s\n", pid);
        return 1;
    }
    std::printf("XTest press of %s to the end of the process: %.2f ms\n", key_name, ms);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "key-to-picture") == 0) return key_to_picture(std::atoi(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], "key-to-exit") == 0) return key_to_exit(std::atoi(argv[2]), argv[3]);
    const Clock::time_point entered = Clock::now();
    timespec real_entered{};
    clock_gettime(CLOCK_REALTIME, &real_entered);
    const long long launch_ns = argc > 1 ? std::atoll(argv[1]) : 0;
    const int presses = argc > 2 ? std::atoi(argv[2]) : 200;

    std::unique_ptr<ProbeHost> host;
    try {
        host = std::make_unique<ProbeHost>(presses);
    } catch (const platform::StartFailure& failure) {
        std::fprintf(stderr, "host_probe: %s\n", failure.reason.c_str());
        return 1;
    }
    const Clock::time_point host_ready = Clock::now();
    platform::set_host(host.get());
    int status = 0;
    try {
        platform::run_steps(shell::program_start);
    } catch (const platform::ProgramEnd& end) {
        status = end.status;
    }
    const std::string renderer = host->renderer_name();
    host->shutdown();

    const double launch_to_main =
        launch_ns > 0 ? static_cast<double>((real_entered.tv_sec * 1000000000LL + real_entered.tv_nsec) - launch_ns) / 1e6
                      : 0;
    std::printf("renderer: %s\n", renderer.c_str());
    if (launch_ns > 0) std::printf("launch to main: %.1f ms\n", launch_to_main);
    std::printf("main to host ready (window, renderer, audio): %.1f ms\n", ms_between(entered, host_ready));
    std::printf("main to first present (title screen shown): %.1f ms\n", ms_between(entered, host->first_present));
    if (launch_ns > 0) {
        std::printf("launch to first present: %.1f ms\n", launch_to_main + ms_between(entered, host->first_present));
    }
    report("SDL key event to the return of the present that shows it", host->latencies_ms);
    report("present of a changed surface (convert, upload, show)", host->present_ms);
    if (!host->present_ms.empty()) {
        std::printf("the first of them, the whole title screen: %.3f ms\n", host->present_ms.front());
    }
    return status;
}
