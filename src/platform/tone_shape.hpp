// The speaker's tone as every host with a sound device plays it: the desktop
// builds it sample by sample (sdl/square_tone.hpp), the page hands these
// numbers to Web Audio (web/page/audio.js).  One shape, so that the game
// sounds the same wherever it runs.
//
// A PC speaker is switched on and off, so its tones are square.  Sampled
// naively a square wave's upper partials fold back below the Nyquist
// frequency as a whistle that is no part of the tone, and a tone that starts
// or stops at full swing clicks.  So a tone is built from the odd harmonics
// that lie well below half the sample rate, each softened by its Lanczos
// factor so the edges do not ring, scaled to a peak of LEVEL, and it rises
// and falls over RAMP_MS along a raised cosine.
#pragma once

namespace platform::tone_shape {

// The peak as a share of full scale: loud enough to hear, well short of it.
constexpr double LEVEL = 6000.0 / 32768.0;
constexpr double RAMP_MS = 1.5;
// Harmonics up to this share of the sample rate: 16.8 kHz at 48 kHz,
// leaving the band above 20 kHz empty.
constexpr double HIGHEST_PARTIAL_SHARE = 0.35;

// The highest odd harmonic of a tone at this sample rate (1 at the least).
constexpr int highest_harmonic(int frequency_hz, int sample_rate) {
    const double highest = HIGHEST_PARTIAL_SHARE * sample_rate;
    int top = 1;
    while (frequency_hz > 0 && (top + 2) * static_cast<double>(frequency_hz) <= highest) top += 2;
    return top;
}

}  // namespace platform::tone_shape
