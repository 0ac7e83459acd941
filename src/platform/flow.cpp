#include "platform/flow.hpp"

#include <cstdio>
#include <cstdlib>

namespace platform {

void continue_at(Step next) {
    throw HandOff{next};
}

void run_steps(Step first) {
    Step next = first;
    for (;;) {
        try {
            next();
        } catch (const HandOff& hand_off) {
            next = hand_off.next;
            continue;
        }
        // Every step of the game ends by handing off or by ending the
        // program; one that simply returns has lost its way.
        std::fputs("kruxola: internal error: a step returned\n", stderr);
        std::abort();
    }
}

}  // namespace platform
