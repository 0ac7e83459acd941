// The two programs of this build: the names they hand over to each other
// by (the names of their files) and what each does, in one line, for --help.
#pragma once

#include <string_view>

namespace platform {

struct ProgramFacts {
    std::string_view name;
    std::string_view about;
};

inline constexpr ProgramFacts GAME{"kruxola", "Noughts and crosses on a 640 x 480 PC screen."};
inline constexpr ProgramFacts CONTROL_SETUP{
    "controls.exe", "The control-setup program of KRUXOLA: controls, computer level and names."};

}  // namespace platform
