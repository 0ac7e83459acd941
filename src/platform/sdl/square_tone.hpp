// The speaker's square wave, made fit for a sound card, in the shape
// platform/tone_shape.hpp gives every host: one period is built into a
// table, and each tone rises and falls at its ends.
//
// No SDL here: the audio callback runs it, and the tests check its output
// without a sound device.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/tone_shape.hpp"

namespace platform::sdl {

class SquareTone {
public:
    static constexpr float AMPLITUDE = static_cast<float>(tone_shape::LEVEL * 32768.0);
    static constexpr double RAMP_MS = tone_shape::RAMP_MS;
    static constexpr int TABLE_SIZE = 2048;

    // Starts a tone of the given length; a tone already sounding is cut.
    // Builds the period table (a few thousand sines), so it is called on
    // the program's side, not in the audio callback.
    void start(int frequency_hz, std::int64_t samples, int sample_rate) {
        samples_total_ = std::max<std::int64_t>(samples, 0);
        samples_done_ = 0;
        phase_ = 0;
        phase_step_ = static_cast<double>(frequency_hz) / sample_rate;
        ramp_samples_ = std::max(1, static_cast<int>(std::lround(RAMP_MS * sample_rate / 1000.0)));
        build_period(frequency_hz, sample_rate);
    }

    bool sounding() const { return samples_done_ < samples_total_; }
    std::int64_t remaining() const { return samples_total_ - samples_done_; }

    // Writes the next samples; silence once the tone is over.
    void render(std::int16_t* out, int count) {
        constexpr double PI = 3.14159265358979323846;
        for (int i = 0; i < count; ++i) {
            if (!sounding()) {
                out[i] = 0;
                continue;
            }
            const double at = phase_ * TABLE_SIZE;
            const int index = static_cast<int>(at);
            const double frac = at - index;
            const double wave = period_[static_cast<std::size_t>(index)] * (1.0 - frac) +
                                period_[static_cast<std::size_t>(index + 1)] * frac;
            // Raised-cosine ramps at both ends; a tone shorter than two
            // ramps rises and falls at once.
            const std::int64_t from_end = samples_total_ - 1 - samples_done_;
            const std::int64_t edge = std::min(samples_done_, from_end);
            double gain = 1.0;
            if (edge < ramp_samples_) gain = 0.5 - 0.5 * std::cos(PI * (static_cast<double>(edge) + 0.5) / ramp_samples_);
            out[i] = static_cast<std::int16_t>(std::lround(wave * gain * AMPLITUDE));
            phase_ += phase_step_;
            if (phase_ >= 1.0) phase_ -= std::floor(phase_);
            ++samples_done_;
        }
    }

private:
    // One period of the band-limited square, scaled to a peak of 1, with
    // its first entry repeated at the end for the interpolation.  The
    // Lanczos factors trade the Gibbs overshoot for slightly rounder edges.
    void build_period(int frequency_hz, int sample_rate) {
        constexpr double PI = 3.14159265358979323846;
        const int top = tone_shape::highest_harmonic(frequency_hz, sample_rate);
        const double lanczos_span = top + 2;
        double peak = 0;
        for (int n = 0; n < TABLE_SIZE; ++n) {
            const double t = 2 * PI * n / TABLE_SIZE;
            double v = 0;
            for (int k = 1; k <= top; k += 2) {
                const double x = PI * k / lanczos_span;
                v += std::sin(x) / x * std::sin(k * t) / k;
            }
            period_[static_cast<std::size_t>(n)] = static_cast<float>(v);
            peak = std::max(peak, std::abs(v));
        }
        for (int n = 0; n < TABLE_SIZE; ++n) {
            period_[static_cast<std::size_t>(n)] = static_cast<float>(period_[static_cast<std::size_t>(n)] / peak);
        }
        period_[TABLE_SIZE] = period_[0];
    }

    std::array<float, TABLE_SIZE + 1> period_{};
    std::int64_t samples_total_ = 0;
    std::int64_t samples_done_ = 0;
    double phase_ = 0;
    double phase_step_ = 0;
    int ramp_samples_ = 1;
};

}  // namespace platform::sdl
