/*
 * Holds the current host, which set_host() replaces and host() returns, aborting when there is
 * none.
 */
#include "platform/host.hpp"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
// Not owned: the installed object must outlive its use here.
Host* g_host = nullptr;
}

Host& host() {
    if (g_host == nullptr) {
        std::fputs("kruxola: internal error: no host installed\n", stderr);
        std::abort();
    }
    return *g_host;
}

void set_host(Host* h) { g_host = h; }

}  // namespace platform
