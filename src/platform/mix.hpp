// splitmix64: each call steps the state and returns its bits well mixed,
// so that even a poor seed (a clock, a process number) gives values that
// look independent.  It seeds the game's random numbers and draws the
// letters of temporary file names.
#pragma once

#include <cstdint>

namespace platform {

inline std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace platform
