// What the reliability tests share: a host that checks the whole program at
// every wait (the checks are in checks.hpp, the screens they tell apart in
// screens.hpp), a checked run played in the one input language, the memory
// figures, a hang detector and the environment settings of the long runs.
//
// The checking host sits between the program and the headless host of a
// Sim.  Every time the program waits (idle or for a pause) the checker looks
// at the board, the screen, the scores and the stack, and compares them
// with what it saw at the previous wait.  The first thing that is wrong is
// kept and the program is stopped right there, so that the test can report
// the input that led to it.
#pragma once

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/flow.hpp"
#include "platform/host.hpp"
#include "shell/shell.hpp"
#include "soak/checks.hpp"
#include "soak/screens.hpp"
#include "support/script.hpp"
#include "support/sim.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define KRUXOLA_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRUXOLA_SOAK_ASAN 1
#endif
#endif
#if defined(KRUXOLA_SOAK_ASAN)
// The sanitizer runtime's own count of bytes allocated (its header is not
// installed with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace soak {

// ---- Settings of the test, from the environment --------------------------------

inline long env_number(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && value >= 0 ? value : fallback;
}

inline bool env_set(const char* name) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0';
}

// ---- Memory figures ----------------------------------------------------------------

// Bytes of heap in use.  Under AddressSanitizer malloc is its own, and the
// C library's figures would stand still.
inline std::size_t heap_bytes() {
#if defined(KRUXOLA_SOAK_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    return sim::heap_in_use();
#endif
}

// Resident memory of the process.
inline std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages_total = 0, pages_resident = 0;
    statm >> pages_total >> pages_resident;
    return pages_resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The heap in use less what the Sim's own tone log has taken: that log grows
// by design with every won game and is not the program's.
inline std::size_t program_heap(const sim::Sim& s) {
    const std::size_t log = s.tones().capacity() * sizeof(sim::ToneRecord);
    const std::size_t heap = heap_bytes();
    return heap > log ? heap - log : 0;
}

// The host a checked program runs on: the Sim's host with the checks in
// front of every wait.
class CheckingHost final : public platform::Host {
public:
    CheckingHost(platform::Host& inner, Checker& checker) : inner_(inner), checker_(checker) {}

    platform::Millis now() override { return inner_.now(); }
    std::int64_t time_of_day_ms() override { return inner_.time_of_day_ms(); }
    void pump() override { inner_.pump(); }
    void wait(platform::Millis deadline) override {
        checker_.at_wait(deadline == platform::NO_DEADLINE);
        inner_.wait(deadline);
    }
    void set_pointer_visible(bool visible) override { inner_.set_pointer_visible(visible); }
    void start_tone(int frequency_hz, platform::Millis duration) override {
        checker_.at_tone(frequency_hz, duration, inner_.now());
        inner_.start_tone(frequency_hz, duration);
    }
    void shutdown() override { inner_.shutdown(); }
    platform::Error exec_program(const std::string& path) override { return inner_.exec_program(path); }

private:
    platform::Host& inner_;
    Checker& checker_;
};

// One run of the program on a Sim, checked at every wait.  The Sim goes
// first when it ends: its game thread may still be inside the checking
// host.
class CheckedRun {
public:
    explicit CheckedRun(Checker& checker, sim::SimOptions options = {})
        : checker_(checker), sim_(std::make_unique<sim::Sim>(options)) {
        host_ = std::make_unique<CheckingHost>(sim_->own_host(), checker_);
        sim_->put_in_front(*host_);
        checker_.new_run();
    }
    ~CheckedRun() {
        sim_.reset();
        host_.reset();
    }
    CheckedRun(const CheckedRun&) = delete;
    CheckedRun& operator=(const CheckedRun&) = delete;

    sim::Sim& sim() { return *sim_; }
    void start() {
        checker_.settling();
        sim_->start(shell::shell_restart);
    }
    void settle() {
        checker_.settling();
        sim_->settle();
    }
    void advance(platform::Millis ms) {
        checker_.settling();
        sim_->advance(ms);
    }
    // One step line of the input language, and the program run on after it.
    void play(const std::string& line) {
        checker_.settling();
        if (const auto ms = script::schedule(*sim_, script::parse_line(line))) {
            sim_->advance(*ms);
        } else {
            sim_->settle();
        }
    }
    bool stopped_by_checker() const { return sim_->ended() && sim_->exit_status() == STOPPED_BY_CHECKER; }

private:
    Checker& checker_;
    std::unique_ptr<sim::Sim> sim_;
    std::unique_ptr<CheckingHost> host_;
};

// ---- Hang detector ----------------------------------------------------------------------

// Real time, only to notice a program that never comes back to a wait: it
// prints what was going on and aborts.  It never decides a test's outcome
// otherwise.
class Watchdog {
public:
    explicit Watchdog(long limit_seconds) : limit_(std::chrono::seconds(limit_seconds)) {
        thread_ = std::thread([this] { watch(); });
    }
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // What to print if the next settle never ends.
    void arm(std::string what) {
        std::lock_guard lock(mutex_);
        what_ = std::move(what);
        since_ = std::chrono::steady_clock::now();
        armed_ = true;
    }
    void disarm() {
        std::lock_guard lock(mutex_);
        armed_ = false;
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            cv_.wait_for(lock, std::chrono::milliseconds(200));
            if (armed_ && std::chrono::steady_clock::now() - since_ > limit_) {
                std::fprintf(stderr, "\nHANG: the program did not come back to a wait within %lld s\n%s\n",
                             static_cast<long long>(limit_.count()), what_.c_str());
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::string what_;
    std::chrono::steady_clock::time_point since_{};
    bool armed_ = false;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace soak
