/*
 * Writes a platform::Surface as a palettised PNG and reads one back, with zlib doing the
 * compression and the CRCs. Writing builds the whole file in memory, chunk by chunk through
 * put_chunk, and touches the disk last. Reading goes the other way: it walks the chunks checking
 * each CRC, inflates the joined image data, lets unfilter restore the palette indices and maps
 * them through the file's own palette to the program's colours. Both sides rest on the same size
 * constants and platform::PALETTE_RGB, so a change of format has to be made in both.
 */
#include "support/png.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace sim {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::array<std::uint8_t, 8> SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int W = platform::SCREEN_WIDTH;
constexpr int H = platform::SCREEN_HEIGHT;
constexpr std::size_t ROW_BYTES = 1 + W;  // filter byte, then one byte per pixel

// PNG stores numbers with the highest byte first, so 640 (0x280) goes out as 00 00 02 80.
void put_u32(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

std::uint32_t get_u32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// Length, type, data, and the CRC over type and data.
void put_chunk(Bytes& out, const char (&type)[5], const Bytes& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    // The CRC leaves out the length, so the place of the type is noted before the type and data
    // are added.
    const std::size_t type_at = out.size();
    // The array's fifth character is the closing zero of the literal, which must not reach the
    // file.
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + type_at, static_cast<uInt>(4 + data.size()));
    put_u32(out, static_cast<std::uint32_t>(crc));
}

// Picks whichever of left, up and up-left lies nearest to a + b - c. Ties go to a, then b, and
// this order is part of the format. For 10, 20 and 15 the estimate is 15, the distances are 5, 5
// and 0, and the result is 15.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes the per-row filters in place (one byte per pixel); false on an
// unknown filter type.
bool unfilter(Bytes& raw) {
    // The row above, already restored; null on the first row, where up and up-left count as 0.
    const std::uint8_t* previous = nullptr;
    for (int y = 0; y < H; ++y) {
        std::uint8_t* row = raw.data() + static_cast<std::size_t>(y) * ROW_BYTES;
        const std::uint8_t type = row[0];
        std::uint8_t* px = row + 1;
        for (int x = 0; x < W; ++x) {
            const int left = x > 0 ? px[x - 1] : 0;
            const int up = previous != nullptr ? previous[x] : 0;
            const int up_left = previous != nullptr && x > 0 ? previous[x - 1] : 0;
            int predictor = 0;
            switch (type) {
                case 0: predictor = 0; break;
                case 1: predictor = left; break;
                case 2: predictor = up; break;
                case 3: predictor = (left + up) / 2; break;
                case 4: predictor = paeth(left, up, up_left); break;
                default: return false;
            }
            // The sum wraps at 256, as the format wants: 250 with a predictor of 10 gives 4.
            // Working from left to right in place makes px[x - 1] a restored value by the time it
            // is needed.
            px[x] = static_cast<std::uint8_t>(px[x] + predictor);
        }
        previous = px;
    }
    return true;
}

}  // namespace

void write_png(const std::string& path, const platform::Surface& surface) {
    Bytes out(SIGNATURE.begin(), SIGNATURE.end());

    Bytes header;
    put_u32(header, W);
    put_u32(header, H);
    header.push_back(8);  // bits per pixel
    header.push_back(3);  // palette indices
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering, every row filter 0 here
    header.push_back(0);  // not interlaced
    put_chunk(out, "IHDR", header);

    Bytes palette;
    for (const std::uint32_t rgb : platform::PALETTE_RGB) {
        palette.push_back(static_cast<std::uint8_t>(rgb >> 16));
        palette.push_back(static_cast<std::uint8_t>(rgb >> 8));
        palette.push_back(static_cast<std::uint8_t>(rgb));
    }
    put_chunk(out, "PLTE", palette);

    // At 640 x 480 this is 641 * 480 = 307680 bytes, the filter bytes included.
    Bytes raw(ROW_BYTES * H);
    for (int y = 0; y < H; ++y) {
        std::uint8_t* row = raw.data() + static_cast<std::size_t>(y) * ROW_BYTES;
        row[0] = 0;
        // The mask keeps every index within the 16 palette colours.
        for (int x = 0; x < W; ++x) row[1 + x] = surface.at(x, y) & 0x0F;
    }
    // compressBound gives the worst case, so the buffer cannot be too small. compress2 then sets
    // packed_size to the length really used, and the buffer is cut to it.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("write_png: compression failed");
    }
    packed.resize(packed_size);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // Closing flushes what is still buffered, so the check after it also catches a write that
    // fails late, besides a file that never opened.
    file.close();
    if (!file) throw std::runtime_error("write_png: cannot write " + path);
}

bool read_png(const std::string& path, platform::Surface& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    const Bytes data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (data.size() < SIGNATURE.size() || !std::equal(SIGNATURE.begin(), SIGNATURE.end(), data.begin())) return false;

    bool have_header = false;
    bool ended = false;
    // The file's palette may list the colours in another order, so each of its entries is
    // translated to the program's colour number.
    std::array<int, 256> colour_of_entry{};
    int palette_entries = 0;
    Bytes packed;
    std::size_t at = SIGNATURE.size();
    while (!ended) {
        // Length, type and CRC take 12 bytes even in an empty chunk. at never passes the end of
        // the data, so the subtraction cannot wrap, and a file that stops before IEND fails here.
        if (data.size() - at < 12) return false;
        const std::uint32_t length = get_u32(data.data() + at);
        // Comparing against what is left, rather than adding to at, keeps a huge length from
        // overflowing.
        if (length > data.size() - at - 12) return false;
        const std::uint8_t* type = data.data() + at + 4;
        const std::uint8_t* body = type + 4;
        const uLong crc = crc32(0L, type, static_cast<uInt>(4 + length));
        if (get_u32(body + length) != static_cast<std::uint32_t>(crc)) return false;
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (name == "IHDR") {
            if (length != 13 || get_u32(body) != W || get_u32(body + 4) != H) return false;
            if (body[8] != 8 || body[9] != 3 || body[10] != 0 || body[11] != 0 || body[12] != 0) return false;
            have_header = true;
        } else if (!have_header) {
            return false;
        } else if (name == "PLTE") {
            if (length % 3 != 0 || length / 3 > 256) return false;
            palette_entries = static_cast<int>(length / 3);
            for (int e = 0; e < palette_entries; ++e) {
                const std::uint32_t rgb = (std::uint32_t{body[3 * e]} << 16) | (std::uint32_t{body[3 * e + 1]} << 8) |
                                          std::uint32_t{body[3 * e + 2]};
                // -1 marks a colour the program does not have. It costs the image only when a
                // pixel uses the entry.
                colour_of_entry[static_cast<std::size_t>(e)] = -1;
                for (int c = 0; c < 16; ++c) {
                    if (platform::PALETTE_RGB[static_cast<std::size_t>(c)] == rgb) {
                        colour_of_entry[static_cast<std::size_t>(e)] = c;
                        break;
                    }
                }
            }
        } else if (name == "IDAT") {
            // The image data may be split over several IDAT chunks, which together form one zlib
            // stream, so nothing is inflated before the walk ends.
            packed.insert(packed.end(), body, body + length);
        } else if (name == "IEND") {
            ended = true;
        } else if ((type[0] & 0x20) == 0) {
            // Bit 0x20 makes the type's first letter lower case, which marks a chunk as optional:
            // tEXt is skipped, while an unknown type with a capital is refused.
            return false;  // a critical chunk we do not know
        }
        at += 12 + length;
    }
    if (palette_entries == 0 || packed.empty()) return false;

    Bytes raw(ROW_BYTES * H);
    uLongf raw_size = static_cast<uLongf>(raw.size());
    // More data than the buffer holds makes uncompress fail; less shows in raw_size. unfilter
    // relies on exactly H full rows.
    if (uncompress(raw.data(), &raw_size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        raw_size != raw.size()) {
        return false;
    }
    if (!unfilter(raw)) return false;

    // On the heap: a surface is too big to be sure of any thread's stack.
    const auto decoded = std::make_unique<platform::Surface>();
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* row = raw.data() + static_cast<std::size_t>(y) * ROW_BYTES + 1;
        for (int x = 0; x < W; ++x) {
            // The index is checked against the palette first, since unused table slots hold 0 and
            // would pass as a colour.
            if (row[x] >= palette_entries) return false;
            const int colour = colour_of_entry[row[x]];
            if (colour < 0) return false;
            decoded->pixels[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(colour);
        }
    }
    decoded->changed = true;
    // out is assigned only after every pixel has been accepted, which is what leaves it untouched
    // on failure.
    out = *decoded;
    return true;
}

}  // namespace sim
