// Measures the SDL host in a running program (reported, never asserted):
//
//   host_probe [LAUNCH_NS [PRESSES]]
//
// Runs the game as main() does, on an SDL host that notes the time of the
// first present (the title screen) and then presses the grey Down arrow
// PRESSES times (default 200), each as an SDL key event queued when the
// program waits, timing it from the event to the return of the present that
// shows the moved menu frame, and the time each present of a changed
// surface takes.  LAUNCH_NS, the CLOCK_REALTIME nanoseconds at
// which the caller started this process, adds the time from the launch.
// The X server's own delivery of a key is not part of the time measured.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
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

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point entered = Clock::now();
    timespec real_entered{};
    clock_gettime(CLOCK_REALTIME, &real_entered);
    const long long launch_ns = argc > 1 ? std::atoll(argv[1]) : 0;
    const int presses = argc > 2 ? std::atoi(argv[2]) : 200;

    std::unique_ptr<ProbeHost> host;
    try {
        host = std::make_unique<ProbeHost>(presses);
    } catch (const platform::sdl::StartFailure& failure) {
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
    const auto& l = host->latencies_ms;
    if (!l.empty()) {
        std::printf("key event to present return, %zu presses: median %.3f ms, 95th %.3f ms, max %.3f ms\n", l.size(),
                    percentile(l, 0.5), percentile(l, 0.95), *std::max_element(l.begin(), l.end()));
    }
    const auto& p = host->present_ms;
    if (!p.empty()) {
        std::printf("present of a changed surface (convert, upload, show), %zu times: median %.3f ms, 95th %.3f ms\n",
                    p.size(), percentile(p, 0.5), percentile(p, 0.95));
    }
    return status;
}
