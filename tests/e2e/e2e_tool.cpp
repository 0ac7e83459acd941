// The end-to-end harness's helpers for what the shell cannot do well.
//
//   e2e_tool compare SHOT.xwd EXPECTED.pgm [ACTUAL.pgm [LEFT TOP FACTOR]]
//       Compares an X screenshot (xwd -root) with a headless screen.  The
//       picture must be the expected one scaled by FACTOR with its top left
//       corner at (LEFT, TOP), by default scaled by the largest whole factor
//       that fits the X screen and centred; every other pixel black.  Status
//       0 when it is, 1 when not (with a summary on stderr; ACTUAL.pgm, when
//       given, receives the screenshot's picture area as palette indices),
//       2 when a file cannot be read.
//   e2e_tool setup SCENARIO DIR
//       Creates the scenario's files in DIR (the control-setup program is
//       linked from CONTROLS_BIN of the environment).
//   e2e_tool tones AUDIO.raw RATE EXPECTED.txt
//       Finds the tones in a signed 16-bit mono recording and compares
//       them with the "frequency duration_ms" lines of EXPECTED.txt.
//   e2e_tool close-window TITLE
//       Asks the window named TITLE to close, as its close button does
//       (WM_DELETE_WINDOW); status 1 when there is no such window.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "e2e/scenario.hpp"
#include "platform/screen.hpp"

namespace {

using platform::SCREEN_HEIGHT;
using platform::SCREEN_WIDTH;

std::vector<std::uint8_t> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- Screens -------------------------------------------------------------------

// An X window dump: a big-endian header of 32-bit fields, the window name,
// the colour map, then the pixels in the server's own byte order.
struct Xwd {
    std::uint32_t width = 0, height = 0, bits_per_pixel = 0, bytes_per_line = 0, byte_order = 0;
    std::uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
    std::vector<std::uint8_t> data;
    std::size_t pixels_at = 0;

    // A dump of windows of several visuals is stored with 24 bits per pixel
    // in lines padded to the length of 32-bit ones.
    std::size_t pixel_bytes() const { return bits_per_pixel / 8; }

    std::uint32_t rgb(std::uint32_t x, std::uint32_t y) const {
        const std::size_t bytes = pixel_bytes();
        const std::size_t at = pixels_at + y * bytes_per_line + x * bytes;
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            const std::uint32_t b = data[at + i];
            v |= byte_order == 0 ? b << (8 * i) : b << (8 * (bytes - 1 - i));
        }
        return (channel(v, red_mask) << 16) | (channel(v, green_mask) << 8) | channel(v, blue_mask);
    }

    static std::uint32_t channel(std::uint32_t v, std::uint32_t mask) {
        if (mask == 0) return 0;
        int shift = 0;
        while (((mask >> shift) & 1u) == 0) ++shift;
        const std::uint32_t bits = mask >> shift;
        const std::uint32_t value = (v & mask) >> shift;
        return bits == 0xFF ? value : value * 255 / bits;
    }
};

Xwd read_xwd(const std::string& path) {
    Xwd x;
    x.data = read_all(path);
    auto field = [&x](std::size_t n) {
        const std::size_t at = n * 4;
        if (at + 4 > x.data.size()) throw std::runtime_error("short xwd header");
        return (std::uint32_t{x.data[at]} << 24) | (std::uint32_t{x.data[at + 1]} << 16) |
               (std::uint32_t{x.data[at + 2]} << 8) | std::uint32_t{x.data[at + 3]};
    };
    const std::uint32_t header_size = field(0);
    if (field(1) != 7) throw std::runtime_error(path + " is not an xwd file of version 7");
    if (field(2) != 2) throw std::runtime_error(path + " is not a ZPixmap dump");
    x.width = field(4);
    x.height = field(5);
    x.byte_order = field(7);
    x.bits_per_pixel = field(11);
    x.bytes_per_line = field(12);
    x.red_mask = field(14);
    x.green_mask = field(15);
    x.blue_mask = field(16);
    const std::uint32_t ncolors = field(19);
    if (x.width == 0 || (x.bits_per_pixel != 24 && x.bits_per_pixel != 32) ||
        std::size_t{x.bytes_per_line} < x.width * x.pixel_bytes())
        throw std::runtime_error(path + ": " + std::to_string(x.bits_per_pixel) + " bits per pixel, " +
                                 std::to_string(x.bytes_per_line) + " bytes per line");
    x.pixels_at = header_size + std::size_t{ncolors} * 12;
    if (x.pixels_at + std::size_t{x.bytes_per_line} * x.height > x.data.size())
        throw std::runtime_error(path + " is cut short");
    return x;
}

std::vector<std::uint8_t> read_pgm(const std::string& path) {
    const std::vector<std::uint8_t> data = read_all(path);
    std::istringstream head(std::string(data.begin(), data.begin() + std::min<std::size_t>(data.size(), 64)));
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    head >> magic >> w >> h >> maxval;
    if (magic != "P5" || w != SCREEN_WIDTH || h != SCREEN_HEIGHT || maxval != 15)
        throw std::runtime_error(path + " is not a screen dump");
    const std::size_t at = static_cast<std::size_t>(head.tellg()) + 1;
    const std::size_t size = std::size_t{SCREEN_WIDTH} * SCREEN_HEIGHT;
    if (at + size > data.size()) throw std::runtime_error(path + " is cut short");
    return std::vector<std::uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(at),
                                     data.begin() + static_cast<std::ptrdiff_t>(at + size));
}

int palette_index(std::uint32_t rgb) {
    for (std::size_t i = 0; i < platform::PALETTE_RGB.size(); ++i) {
        if (platform::PALETTE_RGB[i] == rgb) return static_cast<int>(i);
    }
    return -1;
}

struct Placement {
    int left = 0;
    int top = 0;
    int factor = 0;  // 0: the largest that fits, centred
};

int compare(const std::string& shot_path, const std::string& expected_path, const std::string& actual_path,
            Placement at) {
    const Xwd shot = read_xwd(shot_path);
    const std::vector<std::uint8_t> expected = read_pgm(expected_path);

    if (at.factor == 0) {
        at.factor = static_cast<int>(std::min(shot.width / SCREEN_WIDTH, shot.height / SCREEN_HEIGHT));
        at.left = (static_cast<int>(shot.width) - SCREEN_WIDTH * at.factor) / 2;
        at.top = (static_cast<int>(shot.height) - SCREEN_HEIGHT * at.factor) / 2;
    }
    const int factor = at.factor;
    const int left = at.left;
    const int top = at.top;
    if (factor < 1) {
        std::fprintf(stderr, "the X screen (%ux%u) is smaller than the picture\n", shot.width, shot.height);
        return 1;
    }

    std::vector<std::uint8_t> actual(expected.size(), 0);
    long wrong = 0, border_wrong = 0, unknown = 0;
    int min_x = SCREEN_WIDTH, min_y = SCREEN_HEIGHT, max_x = -1, max_y = -1;
    std::string examples;
    int shown = 0;
    for (std::uint32_t y = 0; y < shot.height; ++y) {
        for (std::uint32_t x = 0; x < shot.width; ++x) {
            const int index = palette_index(shot.rgb(x, y));
            if (index < 0) ++unknown;
            const int px = (static_cast<int>(x) - left);
            const int py = (static_cast<int>(y) - top);
            const bool inside = px >= 0 && py >= 0 && px < SCREEN_WIDTH * factor && py < SCREEN_HEIGHT * factor;
            if (!inside) {
                if (index != 0) ++border_wrong;
                continue;
            }
            const int sx = px / factor;
            const int sy = py / factor;
            const std::size_t at = static_cast<std::size_t>(sy) * SCREEN_WIDTH + static_cast<std::size_t>(sx);
            if (px % factor == 0 && py % factor == 0) actual[at] = static_cast<std::uint8_t>(index < 0 ? 0 : index);
            if (index == expected[at]) continue;
            ++wrong;
            min_x = std::min(min_x, sx);
            min_y = std::min(min_y, sy);
            max_x = std::max(max_x, sx);
            max_y = std::max(max_y, sy);
            if (shown < 5) {
                char line[96];
                std::snprintf(line, sizeof line, "  (%d, %d): colour %d, expected %d\n", sx, sy, index, expected[at]);
                examples += line;
                ++shown;
            }
        }
    }
    if (!actual_path.empty()) {
        std::ofstream out(actual_path, std::ios::binary | std::ios::trunc);
        out << "P5\n" << SCREEN_WIDTH << " " << SCREEN_HEIGHT << "\n15\n";
        out.write(reinterpret_cast<const char*>(actual.data()), static_cast<std::streamsize>(actual.size()));
    }
    if (wrong == 0 && border_wrong == 0) return 0;
    std::fprintf(stderr,
                 "screen differs: %ld picture pixels wrong (surface box %d,%d..%d,%d), %ld border pixels not "
                 "black, %ld pixels of no palette colour; scale %d, picture at (%d, %d)\n%s",
                 wrong, min_x, min_y, max_x, max_y, border_wrong, unknown, factor, left, top, examples.c_str());
    return 1;
}

// The characters of one text row of the picture in a dump, read back by
// their glyphs in any colour (a blank cell reads as ' ', an unknown one as
// '?'), with the picture placed as compare places it by default.
int text_row(const std::string& shot_path, int row) {
    const Xwd shot = read_xwd(shot_path);
    const int factor = static_cast<int>(std::min(shot.width / SCREEN_WIDTH, shot.height / SCREEN_HEIGHT));
    if (factor < 1 || row < 1 || row > platform::TEXT_ROWS) return 2;
    const int left = (static_cast<int>(shot.width) - SCREEN_WIDTH * factor) / 2;
    const int top = (static_cast<int>(shot.height) - SCREEN_HEIGHT * factor) / 2;
    std::string text;
    for (int column = 1; column <= platform::TEXT_COLUMNS; ++column) {
        std::array<std::uint8_t, 16> bits{};
        for (int r = 0; r < 16; ++r) {
            for (int b = 0; b < 8; ++b) {
                const int x = left + ((column - 1) * platform::CELL_WIDTH + b) * factor;
                const int y = top + ((row - 1) * platform::CELL_HEIGHT + r) * factor;
                if (shot.rgb(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) != 0) {
                    bits[static_cast<std::size_t>(r)] |= static_cast<std::uint8_t>(0x80 >> b);
                }
            }
        }
        char found = '?';
        for (int c = 32; c < 127 && found == '?'; ++c) {
            if (std::equal(bits.begin(), bits.end(), platform::FONT_8X16[c])) found = static_cast<char>(c);
        }
        text += found;
    }
    std::printf("%s\n", text.c_str());
    return 0;
}

// ---- Tones --------------------------------------------------------------------------

struct Tone {
    double frequency;
    double duration_ms;
};

// A square wave is a chain of half periods of one sign each.  A tone is a
// chain of half periods of about the same length; silence or a change of
// length (the next note following at once) ends it.
std::vector<Tone> find_tones(const std::vector<std::uint8_t>& raw, int rate) {
    const std::size_t count = raw.size() / 2;
    auto sample = [&raw](std::size_t i) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(raw[2 * i] | (raw[2 * i + 1] << 8)));
    };
    struct HalfPeriod {
        std::size_t length;
        bool after_silence;
    };
    std::vector<HalfPeriod> halves;
    bool silence = true;
    for (std::size_t i = 0; i < count;) {
        const std::int16_t s = sample(i);
        if (s == 0) {
            silence = true;
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < count && sample(j) != 0 && (sample(j) > 0) == (s > 0)) ++j;
        halves.push_back(HalfPeriod{j - i, silence});
        silence = false;
        i = j;
    }

    // Shorter than this is a cut-off piece at a tone's edge, not a tone.
    const double shortest_ms = 5.0;
    std::vector<Tone> tones;
    for (std::size_t i = 0; i < halves.size();) {
        std::size_t samples = halves[i].length;
        std::size_t n = 1;
        std::size_t j = i + 1;
        for (; j < halves.size() && !halves[j].after_silence; ++j) {
            const double mean = static_cast<double>(samples) / static_cast<double>(n);
            if (std::abs(static_cast<double>(halves[j].length) - mean) > std::max(2.0, 0.15 * mean)) break;
            samples += halves[j].length;
            ++n;
        }
        const double seconds = static_cast<double>(samples) / rate;
        if (seconds * 1000.0 >= shortest_ms) tones.push_back(Tone{static_cast<double>(n) / 2.0 / seconds, seconds * 1000.0});
        i = j;
    }
    return tones;
}

int tones(const std::string& audio_path, int rate, const std::string& expected_path) {
    const std::vector<Tone> heard = find_tones(read_all(audio_path), rate);
    std::vector<Tone> expected;
    std::ifstream in(expected_path);
    for (double f = 0, d = 0; in >> f >> d;) expected.push_back(Tone{f, d});
    bool ok = heard.size() == expected.size();
    for (std::size_t i = 0; i < std::min(heard.size(), expected.size()); ++i) {
        // The frequency within 2 %; the length within two audio buffers, as
        // a tone that follows another cuts off what the first had left in
        // the device's buffer.
        ok = ok && std::abs(heard[i].frequency - expected[i].frequency) <= 0.02 * expected[i].frequency &&
             std::abs(heard[i].duration_ms - expected[i].duration_ms) <= 25.0;
    }
    if (ok) {
        for (const Tone& t : heard) std::printf("%.1f Hz for %.1f ms\n", t.frequency, t.duration_ms);
        return 0;
    }
    std::fprintf(stderr, "tones differ; heard:\n");
    for (const Tone& t : heard) std::fprintf(stderr, "  %.1f Hz for %.1f ms\n", t.frequency, t.duration_ms);
    std::fprintf(stderr, "expected:\n");
    for (const Tone& t : expected) std::fprintf(stderr, "  %.1f Hz for %.1f ms\n", t.frequency, t.duration_ms);
    return 1;
}

// ---- Windows ------------------------------------------------------------------------

Window find_window(Display* display, Window under, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(display, under, &name) != 0 && name != nullptr) {
        const bool found = title == name;
        XFree(name);
        if (found) return under;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) found = find_window(display, children[i], title);
    if (children != nullptr) XFree(children);
    return found;
}

int close_window(const std::string& title) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) throw std::runtime_error("cannot open the X display");
    const Window window = find_window(display, DefaultRootWindow(display), title);
    if (window == 0) {
        XCloseDisplay(display);
        std::fprintf(stderr, "no window named %s\n", title.c_str());
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if ((args.size() == 3 || args.size() == 4 || args.size() == 7) && args[0] == "compare") {
            Placement at;
            if (args.size() == 7) at = Placement{std::stoi(args[4]), std::stoi(args[5]), std::stoi(args[6])};
            return compare(args[1], args[2], args.size() > 3 ? args[3] : "", at);
        }
        if (args.size() == 3 && args[0] == "setup") {
            const char* controls = std::getenv("CONTROLS_BIN");
            e2e::create_files(e2e::read_scenario(args[1]), args[2], controls != nullptr ? controls : "");
            return 0;
        }
        if (args.size() == 4 && args[0] == "tones") return tones(args[1], std::stoi(args[2]), args[3]);
        if (args.size() == 2 && args[0] == "close-window") return close_window(args[1]);
        if (args.size() == 3 && args[0] == "text") return text_row(args[1], std::stoi(args[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "e2e_tool: %s\n", e.what());
        return 2;
    }
    std::fprintf(stderr, "usage: e2e_tool compare SHOT.xwd EXPECTED.pgm [ACTUAL.pgm [LEFT TOP FACTOR]] | setup SCENARIO DIR | "
                         "tones AUDIO.raw RATE EXPECTED.txt | close-window TITLE | text SHOT.xwd ROW\n");
    return 2;
}
