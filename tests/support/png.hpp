// The surface as a PNG file: 8-bit palettised with the 16-colour palette, so
// that a saved screen can be looked at with any viewer and read back for an
// exact comparison with an approved one.
#pragma once

#include <string>

#include "platform/screen.hpp"

namespace sim {

// Writes the surface to path; throws std::runtime_error when the file cannot
// be written.
void write_png(const std::string& path, const platform::Surface& surface);

// Reads a 640 x 480 palettised PNG of 8 bits per pixel whose palette colours
// all belong to the 16-colour palette (any order) into out.  Returns false,
// leaving out untouched, for a missing file, a damaged or differently shaped
// image or a colour outside the palette.
bool read_png(const std::string& path, platform::Surface& out);

}  // namespace sim
