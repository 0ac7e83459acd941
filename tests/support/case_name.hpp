// Readable names for table-driven tests: a case's own description turned
// into the letters, digits and underscores a test name may hold.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace sim {

inline std::string case_name(std::string_view what, std::size_t index) {
    std::string name;
    bool gap = false;
    for (const char c : what) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (gap && !name.empty()) name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    // Distinct even when two descriptions read alike.
    return (name.empty() ? std::string("case") : name) + "_" + std::to_string(index);
}

}  // namespace sim
