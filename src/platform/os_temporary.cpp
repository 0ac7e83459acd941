#include "platform/os_temporary.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/mix.hpp"

namespace platform::os {

namespace {

constexpr std::string_view LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Names drawn before giving up: a folder full of our own temporaries is
// a folder something is wrong with.
constexpr int ATTEMPTS = 1000;

}  // namespace

bool is_temporary_name(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + TEMPORARY_LETTERS || !name.starts_with(prefix)) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return LETTERS.find(c) != std::string_view::npos; });
}

Result<Temporary> create_under_fresh_name(const std::string& folder, const std::string& prefix, std::uint64_t seed,
                                          const std::function<Result<File>(const std::string& path)>& create) {
    // Calls in one process within one tick of the clock still differ.
    static std::uint64_t calls = 0;
    std::uint64_t state = seed ^ (++calls * 0xD1B54A32D192ED03ULL);
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        std::string name = prefix;
        for (std::size_t i = 0; i < TEMPORARY_LETTERS; ++i) name += LETTERS[splitmix64(state) % LETTERS.size()];
        const std::string path = join(folder, name);
        Result<File> made = create(path);
        if (made) return Temporary{std::move(*made), path};
        if (made.error().code != EEXIST) return made.error();
    }
    return Error{EEXIST, std::strerror(EEXIST)};
}

}  // namespace platform::os
