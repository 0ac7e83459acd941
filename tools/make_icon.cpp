// Draws the game's icon with the game's own drawing operations, in the style
// of its title screen: the dark grey, light grey and yellow bands, the blue
// panel with its tunnel of diagonals, and in it a little board with the
// game's own cross and ring colours.  Each size is drawn for itself (not
// scaled from another), so that the small ones stay sharp.
//
//   make_icon OUTPUT_DIR SIZE...
//
// writes OUTPUT_DIR/SIZExSIZE/apps/kruxola.png for every size, as the
// hicolor icon theme lays them out;
//
//   make_icon --ico FILE SIZE...
//
// writes one Windows icon file with every size in it (PNG images, as
// Windows takes them since Vista).

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen.hpp"

namespace {

using namespace platform;

// The design is laid out on a grid of 64 x 64 units.
constexpr double UNITS = 64.0;
// The largest icon must fit the surface it is drawn on.
constexpr int MAX_SIZE = SCREEN_HEIGHT;

class Icon {
public:
    explicit Icon(int size) : size_(size) {}

    // Unit u as a pixel of this size.
    int at(double u) const { return static_cast<int>(std::lround(u * size_ / UNITS)); }
    // Lines a sixty-fourth of the icon thick, and never thinner than a pixel.
    int thickness() const { return std::max(1, size_ / 64); }

    // A filled square from unit a to unit b, at least one pixel inside the
    // one drawn before it, so that every band shows at every size.
    void band(int colour, double from, double to) {
        const int a = std::max(at(from), first_ + 1);
        const int b = std::min(at(to) - 1, last_ - 1);
        set_text_colour(colour);
        fill_box(a, a, b, b);
        first_ = a;
        last_ = b;
    }

    void line(int colour, double x1, double y1, double x2, double y2) {
        set_text_colour(colour);
        const int t = thickness();
        for (int d = 0; d < t; ++d) {
            const int off = d - t / 2;
            // Steep lines are thickened sideways, flat ones upwards.
            if (std::abs(x2 - x1) >= std::abs(y2 - y1)) {
                draw_line(at(x1), at(y1) + off, at(x2), at(y2) + off);
            } else {
                draw_line(at(x1) + off, at(y1), at(x2) + off, at(y2));
            }
        }
    }

    // The cross and the ring as the game shows them: magenta bars, a light
    // green ring of two ellipses.
    void cross(double cx, double cy, double r) {
        line(MAGENTA, cx - r, cy - r, cx + r, cy + r);
        line(MAGENTA, cx + r, cy - r, cx - r, cy + r);
    }
    void ring(double cx, double cy, double r) {
        set_text_colour(LIGHT_GREEN);
        const int radius = std::max(1, at(r));
        for (int d = 0; d < thickness(); ++d) {
            draw_ellipse(at(cx), at(cy), radius - d, 1.1);
            draw_ellipse(at(cx), at(cy), radius - d, 0.9);
        }
    }

    int size() const { return size_; }

private:
    int size_;
    // The first and last pixel of the band drawn last.
    int first_ = -1;
    int last_ = size_;
};

void draw_icon(int size) {
    clear_screen();
    Icon icon(size);
    // The title screen's frame of bands around a dark grey field.
    icon.band(DARK_GREY, 0, 64);
    icon.band(LIGHT_GREY, 1, 63);
    icon.band(YELLOW, 4, 60);
    icon.band(DARK_GREY, 5, 59);
    // Its panel: light blue, blue, black.
    icon.band(LIGHT_BLUE, 8, 56);
    icon.band(BLUE, 9, 55);
    icon.band(BLACK, 11, 53);
    if (size >= 32) {
        // The blue outline and the four diagonals from the panel's corners.
        icon.line(BLUE, 16, 16, 47, 16);
        icon.line(BLUE, 16, 47, 47, 47);
        icon.line(BLUE, 16, 16, 16, 47);
        icon.line(BLUE, 47, 16, 47, 47);
        icon.line(BLUE, 11, 11, 16, 16);
        icon.line(BLUE, 53, 11, 47, 16);
        icon.line(BLUE, 11, 53, 16, 47);
        icon.line(BLUE, 53, 53, 47, 47);
    }
    if (size >= 48) {
        // A board in the game's cyan with a cross and a ring on it.
        icon.line(CYAN, 27.5, 19, 27.5, 45);
        icon.line(CYAN, 36.5, 19, 36.5, 45);
        icon.line(CYAN, 19, 27.5, 45, 27.5);
        icon.line(CYAN, 19, 36.5, 45, 36.5);
        icon.cross(32, 32, 3);
        icon.ring(41, 23, 3);
        icon.cross(23, 41, 3);
    } else {
        // Too small for a board: one cross and one ring.
        const double r = size >= 32 ? 6 : 9;
        icon.cross(size >= 32 ? 25 : 23, 32, r * 0.7);
        icon.ring(size >= 32 ? 39 : 41, 32, r * 0.7);
    }
}

void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void chunk(std::string& png, const char* type, const std::string& data) {
    put32(png, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                 static_cast<uInt>(body.size()))));
}

// The top-left size x size pixels of the surface as a PNG: 8-bit RGB, or
// RGBA with every pixel opaque (what a Windows icon wants).
bool png_bytes(int size, bool alpha, std::string& png) {
    std::string raw;
    for (int y = 0; y < size; ++y) {
        raw += '\0';  // no filter
        for (int x = 0; x < size; ++x) {
            const std::uint32_t rgb = PALETTE_RGB[surface().at(x, y) & 0x0F];
            raw += static_cast<char>((rgb >> 16) & 0xFF);
            raw += static_cast<char>((rgb >> 8) & 0xFF);
            raw += static_cast<char>(rgb & 0xFF);
            if (alpha) raw += static_cast<char>(0xFF);
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 9) != Z_OK) {
        return false;
    }
    packed.resize(packed_size);

    png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, static_cast<std::uint32_t>(size));
    put32(header, static_cast<std::uint32_t>(size));
    // 8 bits, RGB (2) or RGBA (6), deflate, no filter, no interlace
    header += std::string(alpha ? "\x08\x06\x00\x00\x00" : "\x08\x02\x00\x00\x00", 5);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return true;
}

bool write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out.flush());
}

void put16le(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32le(std::string& out, std::uint32_t v) {
    put16le(out, v & 0xFFFF);
    put16le(out, v >> 16);
}

// An .ico file: its header, one directory entry per image, the images.
std::string ico_bytes(const std::vector<std::pair<int, std::string>>& images) {
    std::string ico;
    put16le(ico, 0);  // reserved
    put16le(ico, 1);  // an icon
    put16le(ico, static_cast<unsigned>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    std::string data;
    for (const auto& [size, png] : images) {
        ico += static_cast<char>(size >= 256 ? 0 : size);  // 0 means 256
        ico += static_cast<char>(size >= 256 ? 0 : size);
        ico += '\0';     // no palette
        ico += '\0';     // reserved
        put16le(ico, 1);   // colour planes
        put16le(ico, 32);  // bits per pixel
        put32le(ico, static_cast<std::uint32_t>(png.size()));
        put32le(ico, offset);
        offset += static_cast<std::uint32_t>(png.size());
        data += png;
    }
    return ico + data;
}

}  // namespace

int main(int argc, char** argv) {
    const bool ico = argc >= 2 && std::string(argv[1]) == "--ico";
    const int first_size = ico ? 3 : 2;
    if (argc <= first_size) {
        std::fprintf(stderr, "usage: make_icon OUTPUT_DIR SIZE...\n       make_icon --ico FILE SIZE...\n");
        return 2;
    }
    const std::filesystem::path target = argv[first_size - 1];
    set_graphics_mode();
    std::vector<std::pair<int, std::string>> images;
    for (int i = first_size; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 16 || size > MAX_SIZE) {
            std::fprintf(stderr, "make_icon: size %s is not from 16 to %d\n", argv[i], MAX_SIZE);
            return 2;
        }
        draw_icon(size);
        std::string png;
        if (!png_bytes(size, ico, png)) {
            std::fprintf(stderr, "make_icon: cannot compress the %d-pixel icon\n", size);
            return 1;
        }
        if (ico) {
            images.emplace_back(size, std::move(png));
            continue;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = target / name / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (!write_file(folder / "kruxola.png", png)) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", (folder / "kruxola.png").c_str());
            return 1;
        }
    }
    if (ico && !write_file(target, ico_bytes(images))) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", target.c_str());
        return 1;
    }
    return 0;
}
