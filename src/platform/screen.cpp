// The 640 x 480, 16-colour surface and its 80 x 30 text grid.
//
// Everything here works on colour indices in one plain array; presenting it
// (palette lookup, scaling) is the host's business.  Every operation clips
// to the surface, so a caller can never write outside it, whatever numbers
// it passes.
#include "platform/screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>


namespace platform {

const std::array<std::uint32_t, 16> PALETTE_RGB = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

// Before the first set_text_colour the adapter's usual foreground, white.
constexpr int START_COLOUR = WHITE;

struct ScreenState {
    int colour = START_COLOUR;
    int row = 1;
    int column = 1;
};

Surface the_surface;
ScreenState state;

inline std::uint8_t* row_at(int y) { return the_surface.pixels.data() + static_cast<std::ptrdiff_t>(y) * SCREEN_WIDTH; }

inline std::uint8_t colour_byte() { return static_cast<std::uint8_t>(state.colour); }

inline void plot(int x, int y, std::uint8_t c) {
    if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT) row_at(y)[x] = c;
}

// Clips the inclusive range [lo, hi] (in either order) to [0, limit);
// false when nothing of it is left.
bool clip_range(int a, int b, int limit, int& lo, int& hi) {
    lo = std::max(std::min(a, b), 0);
    hi = std::min(std::max(a, b), limit - 1);
    return lo <= hi;
}

void horizontal_span(int x1, int x2, int y, std::uint8_t c) {
    int lo = 0;
    int hi = 0;
    if (y < 0 || y >= SCREEN_HEIGHT || !clip_range(x1, x2, SCREEN_WIDTH, lo, hi)) return;
    std::memset(row_at(y) + lo, c, static_cast<std::size_t>(hi - lo + 1));
}

void vertical_span(int x, int y1, int y2, std::uint8_t c) {
    int lo = 0;
    int hi = 0;
    if (x < 0 || x >= SCREEN_WIDTH || !clip_range(y1, y2, SCREEN_HEIGHT, lo, hi)) return;
    for (int y = lo; y <= hi; ++y) row_at(y)[x] = c;
}

void mark_changed() { the_surface.changed = true; }

// ---- flood fill helpers: runs along one row ---------------------------------
//
// Most runs in the game's pictures are a few pixels long, and those are
// looked at pixel by pixel.  A fill over an open area scans runs hundreds
// of pixels long: past the first few pixels the search for a colour is the
// C library's memchr, and the other two scans look at blocks with no way
// out inside a block, so that the compiler can treat each block at once,
// and finish pixel by pixel.

constexpr int DIRECT = 8;
constexpr int BLOCK = 16;

// Whether any pixel of the block at p is of colour f.
inline bool block_holds(const std::uint8_t* p, std::uint8_t f) {
    unsigned hits = 0;
    for (int k = 0; k < BLOCK; ++k) hits |= p[k] == f ? 1u : 0u;
    return hits != 0;
}

// Whether every pixel of the block at p is of colour f.
inline bool block_is(const std::uint8_t* p, std::uint8_t f) {
    unsigned misses = 0;
    for (int k = 0; k < BLOCK; ++k) misses |= p[k] != f ? 1u : 0u;
    return misses == 0;
}

// The first index in [from, to) holding colour f, or to.
inline int find_colour(const std::uint8_t* row, int from, int to, std::uint8_t f) {
    int i = from;
    for (const int direct_end = std::min(to, from + DIRECT); i < direct_end; ++i) {
        if (row[i] == f) return i;
    }
    if (i == to) return to;
    const void* hit = std::memchr(row + i, f, static_cast<std::size_t>(to - i));
    return hit == nullptr ? to : static_cast<int>(static_cast<const std::uint8_t*>(hit) - row);
}

// The first index in [from, to) not holding colour f, or to.
inline int find_other(const std::uint8_t* row, int from, int to, std::uint8_t f) {
    int i = from;
    for (const int direct_end = std::min(to, from + DIRECT); i < direct_end; ++i) {
        if (row[i] != f) return i;
    }
    while (i + BLOCK <= to && block_is(row + i, f)) i += BLOCK;
    while (i < to && row[i] == f) ++i;
    return i;
}

// The smallest l <= x such that row[l .. x-1] holds no colour f.
inline int extend_left(const std::uint8_t* row, int x, std::uint8_t f) {
    int l = x;
    for (const int direct_end = std::max(0, x - DIRECT); l > direct_end; --l) {
        if (row[l - 1] == f) return l;
    }
    while (l >= BLOCK && !block_holds(row + l - BLOCK, f)) l -= BLOCK;
    while (l > 0 && row[l - 1] != f) --l;
    return l;
}

// Sets n pixels from at to colour f; most runs in a maze-like picture are a
// pixel or two, too short to be worth a library call.
inline void fill_run(std::uint8_t* at, int n, std::uint8_t f) {
    if (n <= 16) {
        for (int i = 0; i < n; ++i) at[i] = f;
    } else {
        std::memset(at, f, static_cast<std::size_t>(n));
    }
}

// Copies n pixels a short block at a time: block rows are tens of pixels,
// where the library's copy of a length it cannot know starts slowly.
inline void copy_run(std::uint8_t* to, const std::uint8_t* from, int n) {
    constexpr int COPY_BLOCK = 8;
    int i = 0;
    for (; i + COPY_BLOCK <= n; i += COPY_BLOCK) std::copy_n(from + i, COPY_BLOCK, to + i);
    for (; i < n; ++i) to[i] = from[i];
}

// Pastes n pixels with the exclusive or of destination and source; only the
// four bits of a colour index exist.  Each block is worked out whole before
// it is stored, as the source might lie under the destination.
inline void xor_run(std::uint8_t* to, const std::uint8_t* from, int n) {
    constexpr int XOR_BLOCK = 8;
    int i = 0;
    for (; i + XOR_BLOCK <= n; i += XOR_BLOCK) {
        std::uint8_t block[XOR_BLOCK];
        for (int k = 0; k < XOR_BLOCK; ++k) block[k] = static_cast<std::uint8_t>((to[i + k] ^ from[i + k]) & 0x0F);
        std::copy_n(block, XOR_BLOCK, to + i);
    }
    for (; i < n; ++i) to[i] = static_cast<std::uint8_t>((to[i] ^ from[i]) & 0x0F);
}

// A stretch of row y, x1..x2, still to be looked at, reached from row y - dy.
struct Span {
    std::int16_t x1;
    std::int16_t x2;
    std::int16_t y;
    std::int16_t dy;
};

// ---- character cells ---------------------------------------------------------

// For each glyph row byte, its 8 pixels as 0xFF (ink) or 0 bytes, the
// leftmost pixel (bit 7) first.
struct RowMasks {
    std::uint8_t mask[256][CELL_WIDTH];
    constexpr RowMasks() : mask{} {
        for (int bits = 0; bits < 256; ++bits) {
            for (int b = 0; b < CELL_WIDTH; ++b) mask[bits][b] = (bits & (0x80 >> b)) != 0 ? 0xFF : 0;
        }
    }
};
constexpr RowMasks ROW_MASKS{};

// Draws character code ch opaquely into the cell at the cursor, if that cell
// is on the grid.
void draw_cell(int row, int column, unsigned char ch) {
    if (row < 1 || row > TEXT_ROWS || column < 1 || column > TEXT_COLUMNS) return;
    const std::uint8_t ink = colour_byte();
    const std::uint8_t* glyph = FONT_8X16[ch];
    std::uint8_t* at = row_at((row - 1) * CELL_HEIGHT) + (column - 1) * CELL_WIDTH;
    for (int r = 0; r < CELL_HEIGHT; ++r, at += SCREEN_WIDTH) {
        const std::uint8_t* mask = ROW_MASKS.mask[glyph[r]];
        for (int b = 0; b < CELL_WIDTH; ++b) at[b] = static_cast<std::uint8_t>(mask[b] & ink);
    }
}

}  // namespace

Surface& surface() { return the_surface; }

void set_graphics_mode() { clear_screen(); }

void clear_screen() {
    the_surface.pixels.fill(0);
    state.row = 1;
    state.column = 1;
    mark_changed();
}

// Only the four bits of a colour index exist on the adapter.
void set_text_colour(int colour) { state.colour = colour & 0x0F; }

int current_colour() { return state.colour; }

void draw_line(int x1, int y1, int x2, int y2) {
    const std::uint8_t c = colour_byte();
    mark_changed();
    if (y1 == y2) {
        horizontal_span(x1, x2, y1, c);
        return;
    }
    if (x1 == x2) {
        vertical_span(x1, y1, y2, c);
        return;
    }
    // Nothing to do for a line whose bounding box misses the surface.
    if (std::max(x1, x2) < 0 || std::min(x1, x2) >= SCREEN_WIDTH || std::max(y1, y2) < 0 ||
        std::min(y1, y2) >= SCREEN_HEIGHT) {
        return;
    }
    // Bresenham, always walked in the same direction along the major axis so
    // that a line and its reverse cover the same pixels.
    std::int64_t ax = x1, ay = y1, bx = x2, by = y2;
    const bool steep = std::abs(by - ay) > std::abs(bx - ax);
    if (steep) {
        std::swap(ax, ay);
        std::swap(bx, by);
    }
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const std::int64_t dx = bx - ax;
    const std::int64_t dy = std::abs(by - ay);
    const std::int64_t step = ay < by ? 1 : -1;
    std::int64_t error = dx / 2;
    std::int64_t minor = ay;
    std::int64_t first = ax;
    if (first < 0) {
        // Jump straight to the first step on the surface.  After k steps
        // the error has lost k * dy and gained dx once per minor step, and it
        // always stays in [0, dx): that fixes the number of minor steps.
        // With coordinates of int, k * dy stays below 2^63; the rounding up
        // is done on owed - 1 so that nothing on the way overflows.
        const std::int64_t k = -first;
        const std::int64_t owed = k * dy - error;
        if (owed > 0) {
            minor += ((owed - 1) / dx + 1) * step;
            error = dx - 1 - (owed - 1) % dx;
        } else {
            error = -owed;
        }
        first = 0;
    }
    // Points past the far edge of the surface along the major axis are never
    // on it, so the walk can stop there.
    const std::int64_t major_limit = steep ? SCREEN_HEIGHT : SCREEN_WIDTH;
    const std::int64_t last = std::min(bx, major_limit - 1);
    for (std::int64_t major = first; major <= last; ++major) {
        const auto m = static_cast<int>(std::clamp<std::int64_t>(minor, -1, SCREEN_WIDTH));
        if (steep) {
            plot(m, static_cast<int>(major), c);
        } else {
            plot(static_cast<int>(major), m, c);
        }
        error -= dy;
        if (error < 0) {
            minor += step;
            error += dx;
        }
    }
}

void draw_box(int x1, int y1, int x2, int y2) {
    const std::uint8_t c = colour_byte();
    horizontal_span(x1, x2, y1, c);
    horizontal_span(x1, x2, y2, c);
    vertical_span(x1, y1, y2, c);
    vertical_span(x2, y1, y2, c);
    mark_changed();
}

// One row of a box.  Kept out of line on purpose: inlined, the compiler knows
// a row is at most 640 bytes and swaps the C library's memset for a string
// instruction whose start-up costs more than the whole row (2 to 3 times
// the time of a plain memset for the boxes the game draws).
[[gnu::noinline]] void fill_row(std::uint8_t* at, std::uint8_t colour, std::size_t width) {
    std::memset(at, colour, width);
}

void fill_box(int x1, int y1, int x2, int y2) {
    int left = 0, right = 0, top = 0, bottom = 0;
    mark_changed();
    if (!clip_range(x1, x2, SCREEN_WIDTH, left, right) || !clip_range(y1, y2, SCREEN_HEIGHT, top, bottom)) return;
    const std::uint8_t c = colour_byte();
    const auto width = static_cast<std::size_t>(right - left + 1);
    if (width == SCREEN_WIDTH) {
        // Whole rows are contiguous: one run for the lot.
        std::memset(row_at(top), c, width * static_cast<std::size_t>(bottom - top + 1));
        return;
    }
    for (int y = top; y <= bottom; ++y) fill_row(row_at(y) + left, c, width);
}

// A scanline fill on an explicit stack of row stretches.  Pixels already of
// the fill colour are the boundary and every filled pixel joins it, so no
// pixel is filled twice and no separate visited map is needed.  Each stretch
// goes on the stack only after at least one pixel was filled, so the stack
// never holds more than three entries per filled run; its storage is kept
// between calls and the fill allocates nothing once it has grown.
void flood_fill(int x, int y, int fill_colour) {
    if (x < 0 || x >= SCREEN_WIDTH || y < 0 || y >= SCREEN_HEIGHT) return;
    const auto f = static_cast<std::uint8_t>(fill_colour & 0x0F);
    if (row_at(y)[x] == f) return;
    mark_changed();

    static std::vector<Span> stack;
    stack.clear();
    const auto push = [](int a, int b, int row, int dy) {
        if (row < 0 || row >= SCREEN_HEIGHT) return;
        stack.push_back(Span{static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                             static_cast<std::int16_t>(row), static_cast<std::int16_t>(dy)});
    };
    push(x, x, y, 1);
    push(x, x, y - 1, -1);

    while (!stack.empty()) {
        const Span s = stack.back();
        stack.pop_back();
        int x1 = s.x1;
        const int x2 = s.x2;
        const int dy = s.dy;
        const int sy = s.y;
        std::uint8_t* row = row_at(sy);

        // The run through x1 may reach left of the stretch; the part beyond
        // it must also be looked at from the row we came from.
        int run_start = x1;
        if (row[x1] != f) {
            run_start = extend_left(row, x1, f);
            if (run_start < x1) {
                fill_run(row + run_start, x1 - run_start, f);
                push(run_start, x1 - 1, sy - dy, -dy);
            }
        }
        while (x1 <= x2) {
            const int run_end = find_colour(row, x1, SCREEN_WIDTH, f);  // one past the run
            fill_run(row + x1, run_end - x1, f);
            if (run_end > run_start) push(run_start, run_end - 1, sy + dy, dy);
            if (run_end - 1 > x2) push(x2 + 1, run_end - 1, sy - dy, -dy);
            x1 = find_other(row, run_end + 1, x2 + 1, f);
            run_start = x1;
        }
    }
}

// Radii beyond MAX_ELLIPSE_RADIUS, a hundred times the surface, draw nothing:
// that keeps the integer error terms far from overflowing.
constexpr int MAX_ELLIPSE_RADIUS = 1 << 16;

void draw_ellipse(int centre_x, int centre_y, int radius, double aspect) {
    if (radius < 0 || radius > MAX_ELLIPSE_RADIUS || !std::isfinite(aspect) || aspect <= 0) return;
    mark_changed();
    // The ratio between the axes is applied in 1/256 steps, the shorter
    // semi-axis rounded to whole pixels.
    std::int64_t semi_x = radius;
    std::int64_t semi_y = radius;
    const double ratio_source = aspect <= 1.0 ? aspect : 1.0 / aspect;
    const auto steps = static_cast<std::int64_t>(std::lround(ratio_source * 256.0));
    const std::int64_t shorter = (static_cast<std::int64_t>(radius) * steps + 128) / 256;
    if (aspect <= 1.0) {
        semi_y = shorter;
    } else {
        semi_x = shorter;
    }

    const std::uint8_t c = colour_byte();
    const std::int64_t cx = centre_x;
    const std::int64_t cy = centre_y;
    if (cx + semi_x < 0 || cx - semi_x >= SCREEN_WIDTH || cy + semi_y < 0 || cy - semi_y >= SCREEN_HEIGHT) return;
    const auto plot4 = [&](std::int64_t dx, std::int64_t dy) {
        const auto px = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -1, SCREEN_WIDTH)); };
        const auto py = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -1, SCREEN_HEIGHT)); };
        plot(px(cx + dx), py(cy + dy), c);
        plot(px(cx - dx), py(cy + dy), c);
        plot(px(cx + dx), py(cy - dy), c);
        plot(px(cx - dx), py(cy - dy), c);
    };
    if (semi_x == 0 || semi_y == 0) {
        // Flattened to a line (or a point).
        for (std::int64_t d = 0; d <= semi_x; ++d) plot4(d, 0);
        for (std::int64_t d = 0; d <= semi_y; ++d) plot4(0, d);
        return;
    }

    // Midpoint ellipse in integers: first the part where the outline is
    // steeper than 45 degrees (stepping y), then the flatter part (stepping
    // x); every step moves to one of the 8 neighbours, so the outline is
    // closed and, as a boundary, stops a 4-connected fill.
    const std::int64_t a2 = semi_x * semi_x;
    const std::int64_t b2 = semi_y * semi_y;
    {
        std::int64_t x = semi_x, y = 0;
        std::int64_t x_change = b2 * (1 - 2 * semi_x);
        std::int64_t y_change = a2;
        std::int64_t error = 0;
        std::int64_t stop_x = 2 * b2 * semi_x;
        std::int64_t stop_y = 0;
        while (stop_x >= stop_y) {
            plot4(x, y);
            ++y;
            stop_y += 2 * a2;
            error += y_change;
            y_change += 2 * a2;
            if (2 * error + x_change > 0) {
                --x;
                stop_x -= 2 * b2;
                error += x_change;
                x_change += 2 * b2;
            }
        }
    }
    {
        std::int64_t x = 0, y = semi_y;
        std::int64_t x_change = b2;
        std::int64_t y_change = a2 * (1 - 2 * semi_y);
        std::int64_t error = 0;
        std::int64_t stop_x = 0;
        std::int64_t stop_y = 2 * a2 * semi_y;
        while (stop_x <= stop_y) {
            plot4(x, y);
            ++x;
            stop_x += 2 * b2;
            error += x_change;
            x_change += 2 * b2;
            if (2 * error + y_change > 0) {
                --y;
                stop_y -= 2 * a2;
                error += y_change;
                y_change += 2 * a2;
            }
        }
    }
}

// The block always has the size asked for; pixels of the rectangle that lie
// off the surface are captured as colour 0.  Only a rectangle absurdly
// larger than the surface (more than MAX_BLOCK_SIDE in a direction) gives an
// empty block instead of a huge allocation.
constexpr std::int64_t MAX_BLOCK_SIDE = 1 << 16;

ImageBlock capture_block(int x1, int y1, int x2, int y2) {
    ImageBlock block;
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    const std::int64_t width = static_cast<std::int64_t>(std::max(x1, x2)) - left + 1;
    const std::int64_t height = static_cast<std::int64_t>(std::max(y1, y2)) - top + 1;
    if (width > MAX_BLOCK_SIDE || height > MAX_BLOCK_SIDE) return block;
    block.width = static_cast<int>(width);
    block.height = static_cast<int>(height);
    if (left >= 0 && top >= 0 && left + width <= SCREEN_WIDTH && top + height <= SCREEN_HEIGHT) {
        // Wholly on the surface, as every capture in the game is: row by row
        // into reserved storage, with no zeroing first.
        block.pixels.reserve(static_cast<std::size_t>(width * height));
        for (int y = top; y < top + height; ++y) {
            block.pixels.insert(block.pixels.end(), row_at(y) + left, row_at(y) + left + width);
        }
        return block;
    }
    block.pixels.assign(static_cast<std::size_t>(width * height), 0);
    int col_lo = 0, col_hi = 0, row_lo = 0, row_hi = 0;
    if (!clip_range(x1, x2, SCREEN_WIDTH, col_lo, col_hi) || !clip_range(y1, y2, SCREEN_HEIGHT, row_lo, row_hi)) {
        return block;
    }
    for (int y = row_lo; y <= row_hi; ++y) {
        copy_run(block.pixels.data() + static_cast<std::ptrdiff_t>(y - top) * width + (col_lo - left), row_at(y) + col_lo,
                 col_hi - col_lo + 1);
    }
    return block;
}

// The part of the block that would land off the surface is left out.
void paste_block_xor(int x, int y, const ImageBlock& block) {
    if (block.width <= 0 || block.height <= 0 ||
        block.pixels.size() < static_cast<std::size_t>(block.width) * static_cast<std::size_t>(block.height)) {
        return;
    }
    mark_changed();
    int col_lo = 0, col_hi = 0, row_lo = 0, row_hi = 0;
    const std::int64_t right = static_cast<std::int64_t>(x) + block.width - 1;
    const std::int64_t bottom = static_cast<std::int64_t>(y) + block.height - 1;
    if (right < 0 || bottom < 0) return;
    if (!clip_range(x, static_cast<int>(std::min<std::int64_t>(right, SCREEN_WIDTH)), SCREEN_WIDTH, col_lo, col_hi) ||
        !clip_range(y, static_cast<int>(std::min<std::int64_t>(bottom, SCREEN_HEIGHT)), SCREEN_HEIGHT, row_lo, row_hi)) {
        return;
    }
    for (int sy = row_lo; sy <= row_hi; ++sy) {
        const std::uint8_t* from = block.pixels.data() +
                                   static_cast<std::size_t>(sy - y) * static_cast<std::size_t>(block.width) +
                                   (col_lo - x);
        xor_run(row_at(sy) + col_lo, from, col_hi - col_lo + 1);
    }
}

void set_cursor(int row, int column) {
    state.row = row;
    state.column = column;
}

void set_cursor_column(int column) { state.column = column; }

int cursor_row() { return state.row; }

int cursor_column() { return state.column; }

// A character whose cell lies off the grid (past column 80, or on a row past
// 30 after a line end on the last row) is not drawn, but still moves the
// cursor on: the text is clipped at the edge of the surface, never wrapped or
// scrolled.
void print_text(std::string_view text, bool line_end) {
    for (const char ch : text) {
        draw_cell(state.row, state.column, static_cast<unsigned char>(ch));
        if (state.column < std::numeric_limits<int>::max()) ++state.column;
    }
    if (!text.empty()) mark_changed();
    if (line_end) {
        if (state.row < std::numeric_limits<int>::max()) ++state.row;
        state.column = 1;
    }
}

void print_number(long number, bool line_end) { print_text(number_text(number), line_end); }

std::string number_text(long number) {
    std::string digits = std::to_string(number);  // the minus sign, if any, included
    if (number >= 0) digits.insert(digits.begin(), ' ');
    digits.push_back(' ');
    return digits;
}

void reset_screen_state() {
    the_surface = Surface{};
    state = ScreenState{};
    mark_changed();  // a new screen: whatever a host shows is out of date
}

}  // namespace platform
