// Each drawing operation at the worst case the game gives it, next to a plain
// memset of the whole surface as the yardstick of the machine's memory speed;
// the boxes the game fills, each next to one memset per row of the same box;
// the title screen as the game draws it; and the palette conversion of a
// whole changed picture, as the SDL host does it.
//
//   screen_bench --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/screen.hpp"
#include "shell/shell.hpp"

namespace {

using namespace platform;

constexpr std::size_t SURFACE_BYTES = static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT;

void BM_MemsetSurface(benchmark::State& state) {
    reset_screen_state();
    int colour = 0;
    for (auto _ : state) {
        std::memset(surface().pixels.data(), colour, SURFACE_BYTES);
        colour ^= 1;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SURFACE_BYTES));
}
BENCHMARK(BM_MemsetSurface);

void BM_FillBoxWholeSurface(benchmark::State& state) {
    reset_screen_state();
    int colour = 8;
    for (auto _ : state) {
        set_text_colour(colour);
        fill_box(0, 0, 640, 480);
        colour ^= 1;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SURFACE_BYTES));
}
BENCHMARK(BM_FillBoxWholeSurface);

// The boxes the game fills: the title and game screens' bands, the menu
// panel and the Yes/No box, corners inclusive as the game gives them.
struct Box {
    const char* name;
    int x1, y1, x2, y2;
};
constexpr Box GAME_BOXES[] = {
    {"band_whole", 0, 0, 640, 480},     {"band_inset_5", 5, 5, 635, 475},   {"band_inset_20", 20, 20, 620, 460},
    {"band_inset_25", 25, 25, 615, 455}, {"menu_panel", 165, 120, 475, 340}, {"menu_panel_rim", 167, 122, 472, 338},
    {"menu_panel_field", 172, 127, 468, 333}, {"yes_no_box", 200, 180, 440, 280}, {"yes_no_field", 206, 186, 434, 274},
};

void BM_FillBox(benchmark::State& state) {
    const Box& b = GAME_BOXES[state.range(0)];
    state.SetLabel(b.name);
    reset_screen_state();
    int colour = 8;
    for (auto _ : state) {
        set_text_colour(colour);
        fill_box(b.x1, b.y1, b.x2, b.y2);
        colour ^= 1;
        benchmark::ClobberMemory();
    }
}

// The yardstick for each box: one memset per row, clipped as fill_box clips.
void BM_FillBoxByRowMemset(benchmark::State& state) {
    const Box& b = GAME_BOXES[state.range(0)];
    state.SetLabel(b.name);
    reset_screen_state();
    const int x2 = std::min(b.x2, SCREEN_WIDTH - 1);
    const int y2 = std::min(b.y2, SCREEN_HEIGHT - 1);
    const auto width = static_cast<std::size_t>(x2 - b.x1 + 1);
    int colour = 8;
    for (auto _ : state) {
        std::uint8_t* pixels = surface().pixels.data();
        for (int y = b.y1; y <= y2; ++y) std::memset(pixels + y * SCREEN_WIDTH + b.x1, colour, width);
        colour ^= 1;
        benchmark::ClobberMemory();
    }
}

void game_boxes(benchmark::internal::Benchmark* b) {
    for (std::size_t i = 0; i < std::size(GAME_BOXES); ++i) b->Arg(static_cast<std::int64_t>(i));
}
BENCHMARK(BM_FillBox)->Apply(game_boxes);
BENCHMARK(BM_FillBoxByRowMemset)->Apply(game_boxes);

// Every pass fills the whole surface, which is all of the other colour.
void BM_FloodFillEmptySurface(benchmark::State& state) {
    reset_screen_state();
    int colour = 1;
    for (auto _ : state) {
        flood_fill(320, 240, colour);
        colour ^= 3;  // 1, 2, 1, ...
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloodFillEmptySurface);

// One-pixel vertical corridors joined alternately at the top and the bottom:
// every stretch of the fill is one pixel, the worst a scanline fill can meet.
void draw_vertical_serpentine(std::uint8_t wall) {
    reset_screen_state();
    for (int x = 1; x < SCREEN_WIDTH; x += 2) {
        const bool gap_at_top = (x / 2) % 2 == 0;
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            const bool gap = gap_at_top ? y == 0 : y == SCREEN_HEIGHT - 1;
            if (!gap) surface().pixels[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] = wall;
        }
    }
}

// The same turned sideways: every stretch is a whole row.
void draw_horizontal_serpentine(std::uint8_t wall) {
    reset_screen_state();
    for (int y = 1; y < SCREEN_HEIGHT; y += 2) {
        const bool gap_at_left = (y / 2) % 2 == 0;
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const bool gap = gap_at_left ? x == 0 : x == SCREEN_WIDTH - 1;
            if (!gap) surface().pixels[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] = wall;
        }
    }
}

template <void (*Draw)(std::uint8_t)>
void BM_FloodFillMaze(benchmark::State& state) {
    Draw(WHITE);
    std::vector<std::uint8_t> maze(surface().pixels.begin(), surface().pixels.end());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(surface().pixels.data(), maze.data(), SURFACE_BYTES);
        state.ResumeTiming();
        flood_fill(0, 0, WHITE);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloodFillMaze<draw_vertical_serpentine>)->Name("BM_FloodFillSerpentineVertical");
BENCHMARK(BM_FloodFillMaze<draw_horizontal_serpentine>)->Name("BM_FloodFillSerpentineHorizontal");

// The highlight frame of a menu item erased by a fill on it, and redrawn.
void BM_EraseHighlightFrame(benchmark::State& state) {
    reset_screen_state();
    set_text_colour(LIGHT_RED);
    for (auto _ : state) {
        draw_box(250, 172, 400, 192);
        flood_fill(250, 172, BLACK);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EraseHighlightFrame);

void BM_LineHorizontal640(benchmark::State& state) {
    reset_screen_state();
    set_text_colour(BROWN);
    for (auto _ : state) {
        draw_line(0, 240, 639, 240);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LineHorizontal640);

// 640 steps along a slope: the per-pixel path, as the diagonal win strokes take.
void BM_LineSloped640(benchmark::State& state) {
    reset_screen_state();
    set_text_colour(BROWN);
    for (auto _ : state) {
        draw_line(0, 0, 639, 479);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LineSloped640);

void BM_RingEllipses(benchmark::State& state) {
    reset_screen_state();
    set_text_colour(LIGHT_GREEN);
    for (auto _ : state) {
        draw_ellipse(560, 105, 30, 1.1);
        draw_ellipse(560, 105, 30, 0.9);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RingEllipses);

void BM_Capture61x61(benchmark::State& state) {
    reset_screen_state();
    set_text_colour(LIGHT_GREEN);
    draw_ellipse(75, 105, 30, 1.1);
    draw_ellipse(75, 105, 30, 0.9);
    for (auto _ : state) {
        ImageBlock block = capture_block(45, 75, 105, 135);
        benchmark::DoNotOptimize(block.pixels.data());
    }
}
BENCHMARK(BM_Capture61x61);

void BM_PasteXor61x61(benchmark::State& state) {
    reset_screen_state();
    set_text_colour(LIGHT_GREEN);
    draw_ellipse(75, 105, 30, 1.1);
    draw_ellipse(75, 105, 30, 0.9);
    const ImageBlock block = capture_block(45, 75, 105, 135);
    for (auto _ : state) {
        paste_block_xor(160, 340, block);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PasteXor61x61);

void BM_OneCharacterCell(benchmark::State& state) {
    reset_screen_state();
    set_text_colour(LIGHT_RED);
    for (auto _ : state) {
        set_cursor(12, 34);
        print_text("K", NO_LINE_END);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OneCharacterCell);

void BM_TitleScreen(benchmark::State& state) {
    reset_screen_state();
    for (auto _ : state) {
        shell::draw_title_screen();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TitleScreen);

// What presenting a wholly changed surface costs on our side: every index
// through the palette into the texture's 32-bit pixels, the plain loop the
// SDL host runs (it converts only the rows that changed since the last
// present; the texture upload and the present are SDL's).
void BM_SurfaceToXrgbPixelLoop(benchmark::State& state) {
    reset_screen_state();
    shell::draw_title_screen();
    std::array<std::uint32_t, 16> xrgb{};
    for (std::size_t i = 0; i < xrgb.size(); ++i) xrgb[i] = PALETTE_RGB[i];
    std::vector<std::uint32_t> out(SURFACE_BYTES);
    for (auto _ : state) {
        const std::uint8_t* from = surface().pixels.data();
        std::uint32_t* to = out.data();
        for (std::size_t i = 0; i < SURFACE_BYTES; ++i) to[i] = xrgb[from[i] & 0x0F];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SURFACE_BYTES * 4));
}
BENCHMARK(BM_SurfaceToXrgbPixelLoop);

}  // namespace
