// Each drawing operation at the worst case the game gives it, next to a plain
// memset of the whole surface as the yardstick of the machine's memory speed.
//
//   screen_bench --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/screen.hpp"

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

void draw_title_screen() {
    set_text_colour(8);
    fill_box(0, 0, 640, 480);
    set_text_colour(7);
    fill_box(5, 5, 635, 475);
    set_text_colour(14);
    fill_box(20, 20, 620, 460);
    set_text_colour(8);
    fill_box(25, 25, 615, 455);
    set_text_colour(9);
    set_cursor(3, 23);
    print_text(" * * * Welcome to the KRUXOLA * * * ", LINE_END);
    fill_box(165, 120, 475, 340);
    set_text_colour(1);
    fill_box(167, 122, 472, 338);
    set_text_colour(0);
    fill_box(172, 127, 468, 333);
    set_text_colour(14);
    set_cursor(9, 33);
    print_text("This is  KRUXOLA !", LINE_END);
    set_text_colour(1);
    draw_box(192, 147, 448, 313);
    draw_line(172, 127, 192, 147);
    draw_line(468, 333, 448, 313);
    draw_line(172, 333, 192, 313);
    draw_line(468, 127, 448, 147);
    set_text_colour(12);
    set_cursor(12, 34);
    print_text("ONE PLAYER MODE", LINE_END);
    set_cursor(14, 34);
    print_text("TWO PLAYER MODE", LINE_END);
    set_cursor(16, 34);
    print_text("CONTROL SETUP", LINE_END);
    set_cursor(18, 34);
    print_text("EXIT GAME", LINE_END);
    draw_box(250, 172, 400, 192);
}

void BM_TitleScreen(benchmark::State& state) {
    reset_screen_state();
    for (auto _ : state) {
        draw_title_screen();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TitleScreen);

// What presenting a changed surface costs on our side: every index through
// the palette into an ARGB8888 buffer (the texture upload is the host's).
// First a plain loop over the pixels, then the converter made for it.
void BM_SurfaceToArgbPixelLoop(benchmark::State& state) {
    reset_screen_state();
    draw_title_screen();
    std::vector<std::uint32_t> argb(SURFACE_BYTES);
    for (auto _ : state) {
        const std::uint8_t* from = surface().pixels.data();
        std::uint32_t* to = argb.data();
        for (std::size_t i = 0; i < SURFACE_BYTES; ++i) to[i] = 0xFF000000u | PALETTE_RGB[from[i] & 0x0F];
        benchmark::DoNotOptimize(argb.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SURFACE_BYTES * 4));
}
BENCHMARK(BM_SurfaceToArgbPixelLoop);

void BM_SurfaceToArgb(benchmark::State& state) {
    reset_screen_state();
    draw_title_screen();
    std::vector<std::uint32_t> argb(SURFACE_BYTES);
    for (auto _ : state) {
        surface_to_argb8888(surface(), argb.data(), SCREEN_WIDTH * 4);
        benchmark::DoNotOptimize(argb.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SURFACE_BYTES * 4));
}
BENCHMARK(BM_SurfaceToArgb);

}  // namespace
