// The names of the temporary files a save writes, one rule for every
// system: the prefix the caller gives followed by six letters and digits.
// create_temporary() makes only such names, and remove_stale_temporaries()
// takes no other.  Used by the os_*.cpp files only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/os.hpp"

namespace platform::os {

constexpr std::size_t TEMPORARY_LETTERS = 6;

// Whether name is prefix followed by exactly TEMPORARY_LETTERS letters and
// digits.
bool is_temporary_name(std::string_view name, std::string_view prefix);

// Makes a new file in folder under a fresh temporary name: create(path)
// makes the file and gives it open, or fails with EEXIST when something
// has that name already (another name is then drawn), or with another
// Error, which ends the attempt.  seed: something that differs between
// processes and between calls (a fine clock and the process number).
Result<Temporary> create_under_fresh_name(const std::string& folder, const std::string& prefix, std::uint64_t seed,
                                          const std::function<Result<File>(const std::string& path)>& create);

}  // namespace platform::os
