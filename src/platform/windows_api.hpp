// windows.h as this program includes it, wherever it does (the operating
// system layer's Windows files, the desktop host's key-message hook): the
// lean set of its headers, and no min and max macros to break std::min and
// std::max.  One home, so that every file sees the same declarations.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
