// A host for tests that call the platform directly, without a game thread:
// nothing arrives by itself (the test feeds input through the arrival
// side), a wait with a deadline moves the clock there, and what the
// program asked of the host is recorded.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.hpp"

namespace sim {

struct ManualHost final : platform::Host {
    struct Tone {
        platform::Millis start;
        int hz;
        platform::Millis duration;
    };

    platform::Millis clock = 0;
    std::int64_t day_ms = 0;
    bool pointer = false;
    int pumps = 0;
    std::vector<Tone> tones;

    platform::Millis now() override { return clock; }
    std::int64_t time_of_day_ms() override { return day_ms; }
    void pump() override { ++pumps; }
    void wait(platform::Millis deadline) override {
        if (deadline != platform::NO_DEADLINE) clock = std::max(clock, deadline);
    }
    void set_pointer_visible(bool visible) override { pointer = visible; }
    void start_tone(int hz, platform::Millis duration) override { tones.push_back({clock, hz, duration}); }
    void shutdown() override {}
    platform::Error exec_program(const std::string&) override { return {ENOSYS, "no program starts here"}; }
};

}  // namespace sim
