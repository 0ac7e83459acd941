#include "platform/sdl/square_tone.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::sdl::SquareTone;

constexpr double PI = 3.14159265358979323846;

struct Case {
    int frequency_hz;
    int duration_ms;
    int rate;
};

// The game's two tones, at the rate asked for and at the one a device may
// give instead.
const std::vector<Case> CASES = {
    {870, 165, 48000},
    {570, 110, 48000},
    {870, 165, 44100},
    {570, 110, 44100},
};

std::string describe(const Case& c) {
    return std::to_string(c.frequency_hz) + " Hz for " + std::to_string(c.duration_ms) + " ms at " +
           std::to_string(c.rate) + " Hz";
}

// A tone rendered in blocks of a device's size, with silence after it.
std::vector<std::int16_t> render(const Case& c, std::int64_t samples, int after) {
    SquareTone tone;
    tone.start(c.frequency_hz, samples, c.rate);
    std::vector<std::int16_t> out(static_cast<std::size_t>(samples + after), 1);
    for (std::size_t at = 0; at < out.size(); at += 512) {
        tone.render(out.data() + at, static_cast<int>(std::min<std::size_t>(512, out.size() - at)));
    }
    return out;
}

// Power at one frequency over a stretch, with a Hann window (Goertzel).
double power_at(const std::vector<std::int16_t>& s, std::size_t from, std::size_t n, double hz, int rate) {
    const double w = 2 * PI * hz / rate;
    double re = 0, im = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * PI * static_cast<double>(i) / static_cast<double>(n - 1));
        const double v = s[from + i] * window;
        re += v * std::cos(w * static_cast<double>(i));
        im -= v * std::sin(w * static_cast<double>(i));
    }
    return re * re + im * im;
}

TEST(SquareToneTest, LastsItsLengthThenIsSilent) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(describe(c));
        const std::int64_t samples = std::int64_t{c.duration_ms} * c.rate / 1000;
        const std::vector<std::int16_t> out = render(c, samples, 1000);
        // Sound up to the last ramp sample, and nothing after it.
        EXPECT_NE(out[static_cast<std::size_t>(samples / 2)], 0);
        EXPECT_TRUE(std::all_of(out.begin() + samples, out.end(), [](std::int16_t v) { return v == 0; }));
    }
}

TEST(SquareToneTest, RisesAndFallsNoFasterThanOverAMillisecond) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(describe(c));
        const std::int64_t samples = std::int64_t{c.duration_ms} * c.rate / 1000;
        const std::vector<std::int16_t> out = render(c, samples, 0);
        const double peak = std::abs(*std::max_element(out.begin(), out.end(), [](std::int16_t a, std::int16_t b) {
            return std::abs(a) < std::abs(b);
        }));
        EXPECT_GT(peak, SquareTone::AMPLITUDE * 0.95);
        EXPECT_LE(peak, SquareTone::AMPLITUDE * 1.01);
        const int millisecond = c.rate / 1000;
        for (int k = 0; k < millisecond; ++k) {
            const double allowed = peak * (k + 1) / millisecond;
            EXPECT_LE(std::abs(out[static_cast<std::size_t>(k)]), allowed) << "sample " << k << " of the onset";
            EXPECT_LE(std::abs(out[static_cast<std::size_t>(samples - 1 - k)]), allowed) << "sample " << k
                                                                                         << " before the end";
        }
    }
}

TEST(SquareToneTest, IsSquareAtItsPitchWithNothingAbove20kHz) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(describe(c));
        const std::int64_t samples = std::int64_t{c.duration_ms} * c.rate / 1000;
        const std::vector<std::int16_t> out = render(c, samples, 0);
        const std::size_t n = 4096;
        const std::size_t from = static_cast<std::size_t>(samples) / 2 - n / 2;
        const double fundamental = power_at(out, from, n, c.frequency_hz, c.rate);
        // A square wave's third partial is a third of the fundamental
        // (-9.5 dB); its even partials are absent.
        const double third = power_at(out, from, n, 3.0 * c.frequency_hz, c.rate);
        const double second = power_at(out, from, n, 2.0 * c.frequency_hz, c.rate);
        EXPECT_NEAR(10 * std::log10(third / fundamental), -9.5, 1.0);
        EXPECT_LT(10 * std::log10(second / fundamental), -60.0);
        // A naively sampled square wave folds its upper partials back all
        // over the band; this one has none above 20 kHz.
        for (double hz = 20000; hz < c.rate / 2.0; hz += 50) {
            EXPECT_LT(10 * std::log10(power_at(out, from, n, hz, c.rate) / fundamental), -40.0) << hz << " Hz";
        }
    }
}

}  // namespace
