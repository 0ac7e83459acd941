// The end-to-end harness's helpers for what the shell cannot do well.
//
//   e2e_tool compare SHOT.xwd EXPECTED.pgm [ACTUAL.pgm [LEFT TOP FACTOR [WX WY WW WH]]]
//       Compares an X screenshot (xwd -root) with a headless screen.  The
//       picture must be the expected one scaled by FACTOR with its top left
//       corner at (LEFT, TOP), by default scaled by the largest whole factor
//       that fits the X screen and centred; every other pixel black.  Status
//       0 when it is, 1 when not (with a summary on stderr; ACTUAL.pgm, when
//       given, receives the screenshot's picture area as palette indices),
//       2 when a file cannot be read.  With the window's rectangle WX WY
//       WW WH only that part of the screen is looked at.
//   e2e_tool setup SCENARIO DIR
//       Creates the scenario's files in DIR (the control-setup program is
//       linked from CONTROLS_BIN of the environment).
//   e2e_tool tones AUDIO.raw RATE EXPECTED.txt
//       Finds the tones in a signed 16-bit mono recording and compares
//       them with the "frequency duration_ms" lines of EXPECTED.txt; each
//       must also be clean: no click at its start or end, no partials
//       above 20 kHz.
//   e2e_tool close-window TITLE
//       Asks the window named TITLE to close, as its close button does
//       (WM_DELETE_WINDOW); status 1 when there is no such window.
//   e2e_tool maximize-window TITLE
//       Asks the window manager to maximise the window named TITLE, as its
//       maximise button does; status 1 when there is no such window.
//   e2e_tool geometry TITLE
//       Prints X Y WIDTH HEIGHT of the window named TITLE on the screen.
//   e2e_tool window-manager
//       Status 0 when a window manager has taken the X screen, 1 when not.

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// The program's own headers before Xlib's, whose macros (KeyPress, ...)
// would rename the platform's types.
#include "e2e/scenario.hpp"
#include "platform/screen.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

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
    // The game's window; what lies outside it (a window manager's frame,
    // the desktop) is not the game's.  Width 0: the whole screen.
    int window_x = 0, window_y = 0, window_width = 0, window_height = 0;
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
    const auto in_window = [&at](std::uint32_t x, std::uint32_t y) {
        const int ix = static_cast<int>(x), iy = static_cast<int>(y);
        return at.window_width == 0 || (ix >= at.window_x && iy >= at.window_y && ix < at.window_x + at.window_width &&
                                        iy < at.window_y + at.window_height);
    };
    for (std::uint32_t y = 0; y < shot.height; ++y) {
        for (std::uint32_t x = 0; x < shot.width; ++x) {
            if (!in_window(x, y)) continue;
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

// What the recording says of one tone besides its pitch and length.
struct HeardTone {
    Tone tone;
    double peak = 0;
    // The largest sample at the start and at the end as a share of what a
    // rise over one millisecond would allow there (at most 1 to pass).
    double onset_excess = 0;
    double release_excess = 0;
    // Energy above 20 kHz against the fundamental, in dB (negative: below).
    double above_20k_db = 0;
};

using Samples = std::vector<double>;

Samples read_samples(const std::string& path) {
    const std::vector<std::uint8_t> raw = read_all(path);
    Samples s(raw.size() / 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw[2 * i] | (raw[2 * i + 1] << 8)));
    }
    return s;
}

// In place, radix 2; size a power of two.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * M_PI / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// The power above 20 kHz against the power of the strongest partial, in dB,
// over the middle of a tone under a Blackman-Harris window (whose leakage
// lies 92 dB down, far below what is being looked for).
double above_20k_db(const Samples& s, std::size_t from, std::size_t to, int rate) {
    std::size_t n = 1;
    while (n * 2 <= to - from) n *= 2;
    const std::size_t start = from + (to - from - n) / 2;
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = 2 * M_PI * static_cast<double>(i) / static_cast<double>(n - 1);
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        a[i] = s[start + i] * w;
    }
    fft(a);
    std::size_t strongest = 1;
    for (std::size_t k = 1; k < n / 2; ++k) {
        if (std::norm(a[k]) > std::norm(a[strongest])) strongest = k;
    }
    // The window spreads a partial over a few bins either side.
    double partial = 0;
    for (std::size_t k = strongest - std::min<std::size_t>(strongest, 4); k <= strongest + 4 && k < n / 2; ++k) {
        partial += std::norm(a[k]);
    }
    double high = 1e-30;
    for (std::size_t k = 0; k < n / 2; ++k) {
        if (static_cast<double>(k) * rate / static_cast<double>(n) > 20000.0) high += std::norm(a[k]);
    }
    return 10 * std::log10(high / partial);
}

// A tone is a stretch of sound between pauses: a pause is a run of samples
// within 1 % of the speaker's level of zero, long enough that no edge of a
// square wave lingers there.  Two tones that follow each other at once meet
// in such a run too, as each rises from and falls to silence.
std::vector<HeardTone> find_tones(const Samples& s, int rate) {
    constexpr double QUIET = 64;
    constexpr std::size_t PAUSE = 8;
    // Shorter than this is a cut-off piece, not a tone.
    const double shortest_ms = 5.0;
    const double ramp_allowed = rate / 1000.0;  // samples of a 1 ms rise
    std::vector<HeardTone> tones;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::abs(s[i]) < QUIET) ++i;
        if (i >= s.size()) break;
        // Back to the first sample that is not exactly silent.
        std::size_t from = i;
        while (from > 0 && s[from - 1] != 0 && std::abs(s[from - 1]) < QUIET) --from;
        std::size_t quiet_run = 0;
        std::size_t j = i;
        for (; j < s.size() && quiet_run < PAUSE; ++j) quiet_run = std::abs(s[j]) < QUIET ? quiet_run + 1 : 0;
        std::size_t to = j - quiet_run;  // one past the last loud sample
        while (to < s.size() && s[to] != 0 && std::abs(s[to]) < QUIET && to < j) ++to;
        i = j;
        HeardTone h;
        h.tone.duration_ms = static_cast<double>(to - from) * 1000.0 / rate;
        if (h.tone.duration_ms < shortest_ms) continue;
        for (std::size_t k = from; k < to; ++k) h.peak = std::max(h.peak, std::abs(s[k]));
        // Zero crossings with hysteresis, timed by interpolation.
        const double hysteresis = h.peak / 4;
        std::vector<double> crossings;
        int side = 0;
        for (std::size_t k = from; k < to; ++k) {
            const int now = s[k] > hysteresis ? 1 : s[k] < -hysteresis ? -1 : 0;
            if (now == 0) continue;
            if (side != 0 && now != side) {
                std::size_t z = k;
                while (z > from && (s[z - 1] > 0) == (s[k] > 0)) --z;
                const double a = s[z - 1], b = s[z];
                crossings.push_back(static_cast<double>(z - 1) + a / (a - b));
            }
            side = now;
        }
        if (crossings.size() >= 3) {
            h.tone.frequency = static_cast<double>(crossings.size() - 1) / 2.0 /
                               ((crossings.back() - crossings.front()) / rate);
        }
        for (std::size_t k = 0; k < static_cast<std::size_t>(ramp_allowed) && from + k < to; ++k) {
            const double allowed = h.peak * static_cast<double>(k + 1) / ramp_allowed;
            h.onset_excess = std::max(h.onset_excess, std::abs(s[from + k]) / allowed);
            h.release_excess = std::max(h.release_excess, std::abs(s[to - 1 - k]) / allowed);
        }
        const auto margin = static_cast<std::size_t>(rate / 500);  // 2 ms at either end
        if (to - from > 2 * margin + 256) h.above_20k_db = above_20k_db(s, from + margin, to - margin, rate);
        tones.push_back(h);
    }
    return tones;
}

int tones(const std::string& audio_path, int rate, const std::string& expected_path) {
    const std::vector<HeardTone> heard = find_tones(read_samples(audio_path), rate);
    std::vector<Tone> expected;
    std::ifstream in(expected_path);
    for (double f = 0, d = 0; in >> f >> d;) expected.push_back(Tone{f, d});
    bool ok = heard.size() == expected.size();
    for (std::size_t i = 0; i < std::min(heard.size(), expected.size()); ++i) {
        // The frequency within 1 %; the length within two audio buffers, as
        // the program's clock and the sound device's need not agree on when
        // a tone that follows another begins.  Clean: rising and falling no
        // faster than over a millisecond, and nothing above 20 kHz within
        // 40 dB of the tone.
        const HeardTone& h = heard[i];
        ok = ok && std::abs(h.tone.frequency - expected[i].frequency) <= 0.01 * expected[i].frequency &&
             std::abs(h.tone.duration_ms - expected[i].duration_ms) <= 25.0 && h.onset_excess <= 1.0 &&
             h.release_excess <= 1.0 && h.above_20k_db <= -40.0;
    }
    auto print = [](std::FILE* to, const HeardTone& h) {
        std::fprintf(to, "%.1f Hz for %.1f ms, peak %.0f, onset %.2f and release %.2f of a 1 ms ramp, above 20 kHz %.1f dB\n",
                     h.tone.frequency, h.tone.duration_ms, h.peak, h.onset_excess, h.release_excess, h.above_20k_db);
    };
    if (ok) {
        for (const HeardTone& h : heard) print(stdout, h);
        return 0;
    }
    std::fprintf(stderr, "tones differ; heard:\n");
    for (const HeardTone& h : heard) print(stderr, h);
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

Display* open_display() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) throw std::runtime_error("cannot open the X display");
    return display;
}

// Sends the window named TITLE a client message whose type and data FILL
// writes; to the root window, where the window manager hears it, when
// FOR_MANAGER.  Status 1 when there is no such window.
template <typename Fill>
int send_to_window(const std::string& title, bool for_manager, Fill fill) {
    Display* display = open_display();
    const Window window = find_window(display, DefaultRootWindow(display), title);
    if (window == 0) {
        XCloseDisplay(display);
        std::fprintf(stderr, "no window named %s\n", title.c_str());
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.format = 32;
    fill(display, event.xclient);
    if (for_manager) {
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else {
        XSendEvent(display, window, False, NoEventMask, &event);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

// Asks the window named TITLE to close, as its close button does.
int close_window(const std::string& title) {
    return send_to_window(title, false, [](Display* display, XClientMessageEvent& message) {
        message.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        message.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        message.data.l[1] = CurrentTime;
    });
}

// Asks the window manager to maximise the window named TITLE, as its
// maximise button does.
int maximize_window(const std::string& title) {
    return send_to_window(title, true, [](Display* display, XClientMessageEvent& message) {
        message.message_type = XInternAtom(display, "_NET_WM_STATE", False);
        message.data.l[0] = 1;  // add
        message.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        message.data.l[2] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        message.data.l[3] = 1;  // from an application
    });
}

// Where the window named TITLE lies on the screen, as X Y WIDTH HEIGHT;
// status 1 when there is no such window.  (xdotool's own answer is off by
// the frame under a window manager that puts the window into one.)
int geometry(const std::string& title) {
    Display* display = open_display();
    const Window window = find_window(display, DefaultRootWindow(display), title);
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    Window child = 0;
    const bool found = window != 0 && XGetWindowAttributes(display, window, &attributes) != 0 &&
                       XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0;
    XCloseDisplay(display);
    if (!found) return 1;
    std::printf("%d %d %d %d\n", x, y, attributes.width, attributes.height);
    return 0;
}

// Whether a window manager has taken the screen: it names a window of its
// own on the root window, and that window names itself.
int window_manager() {
    Display* display = open_display();
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    auto named = [&](Window of) -> Window {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        Window value = 0;
        if (XGetWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &data) ==
                Success &&
            type == XA_WINDOW && count == 1 && data != nullptr)
            value = *reinterpret_cast<Window*>(data);
        if (data != nullptr) XFree(data);
        return value;
    };
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Window wm = named(DefaultRootWindow(display));
    const bool answers = wm != 0 && named(wm) == wm;
    XCloseDisplay(display);
    return answers ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if ((args.size() == 3 || args.size() == 4 || args.size() == 7 || args.size() == 11) && args[0] == "compare") {
            Placement at;
            if (args.size() >= 7) {
                at.left = std::stoi(args[4]);
                at.top = std::stoi(args[5]);
                at.factor = std::stoi(args[6]);
            }
            if (args.size() == 11) {
                at.window_x = std::stoi(args[7]);
                at.window_y = std::stoi(args[8]);
                at.window_width = std::stoi(args[9]);
                at.window_height = std::stoi(args[10]);
            }
            return compare(args[1], args[2], args.size() > 3 ? args[3] : "", at);
        }
        if (args.size() == 3 && args[0] == "setup") {
            const char* controls = std::getenv("CONTROLS_BIN");
            e2e::create_files(e2e::read_scenario(args[1]), args[2], controls != nullptr ? controls : "");
            return 0;
        }
        if (args.size() == 4 && args[0] == "tones") return tones(args[1], std::stoi(args[2]), args[3]);
        if (args.size() == 2 && args[0] == "close-window") return close_window(args[1]);
        if (args.size() == 2 && args[0] == "maximize-window") return maximize_window(args[1]);
        if (args.size() == 1 && args[0] == "window-manager") return window_manager();
        if (args.size() == 2 && args[0] == "geometry") return geometry(args[1]);
        if (args.size() == 3 && args[0] == "text") return text_row(args[1], std::stoi(args[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "e2e_tool: %s\n", e.what());
        return 2;
    }
    std::fprintf(stderr, "usage: e2e_tool compare SHOT.xwd EXPECTED.pgm [ACTUAL.pgm [LEFT TOP FACTOR]] | setup SCENARIO DIR | "
                         "tones AUDIO.raw RATE EXPECTED.txt | close-window TITLE | window-manager | "
                         "text SHOT.xwd ROW\n");
    return 2;
}
