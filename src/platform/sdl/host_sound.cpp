// The desktop host's speaker: square-wave tones on SDL's audio device, which
// is opened for a tone and closed again once the tones are over, so that
// nothing of the sound system wakes while the game waits.  Apart from the
// rest of the host because the audio thread shares only this with it.
#include "platform/sdl/sdl_host.hpp"

#include <SDL.h>
#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <algorithm>

namespace platform::sdl {

namespace {

constexpr int AUDIO_RATE = 48000;
// About 10 ms of sound per callback at 48 kHz: a tone starts promptly.
constexpr int AUDIO_BUFFER_SAMPLES = 512;
// The device stays open this long after a tone, so that the second of two
// tones in a row finds it open; then it closes, and nothing of the sound
// system wakes while the game waits.
constexpr Millis AUDIO_LINGER_MS = 500;

// With no sound device the ALSA library reports every failed attempt on
// standard error; the game is silent then, and says nothing.  The library
// SDL loads is the one loaded here, so its reports go to this handler.
#if defined(__linux__)
extern "C" void quiet_alsa_report(const char*, int, const char*, int, const char*, ...) {}

void quieten_alsa() {
    static void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set_handler = reinterpret_cast<SetHandler>(::dlsym(library, "snd_lib_error_set_handler"));
    if (set_handler != nullptr) set_handler(&quiet_alsa_report);
}
#else
void quieten_alsa() {}
#endif

}  // namespace

void SdlHost::fill_audio(void* userdata, std::uint8_t* stream, int length) {
    auto* speaker = static_cast<Speaker*>(userdata);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    int samples = length / static_cast<int>(sizeof(std::int16_t));
    while (samples > 0) {
        SquareTone& tone = speaker->tones[speaker->playing];
        if (!tone.sounding() && speaker->next_armed) {
            speaker->playing = 1 - speaker->playing;
            speaker->next_armed = false;
            continue;
        }
        // Up to the end of this tone, so that the next one follows it
        // without a gap; silence when nothing is left.
        int n = samples;
        if (tone.sounding() && speaker->next_armed) n = static_cast<int>(std::min<std::int64_t>(n, tone.remaining()));
        tone.render(out, n);
        out += n;
        samples -= n;
    }
}

bool SdlHost::open_audio() {
    if (audio_device_ != 0) return true;
    if (no_audio_device_) return false;
    quieten_alsa();
    // No sound is no reason not to play.  A machine without a sound device
    // is not asked again at every tone.
    no_audio_device_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    speaker_ = Speaker{};
    SDL_AudioSpec want{};
    want.freq = AUDIO_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = AUDIO_BUFFER_SAMPLES;
    want.callback = &SdlHost::fill_audio;
    want.userdata = &speaker_;
    SDL_AudioSpec have{};
    audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio_device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    no_audio_device_ = false;
    speaker_.sample_rate = have.freq;
    SDL_PauseAudioDevice(audio_device_, 0);
    return true;
}

void SdlHost::close_audio() {
    if (audio_device_ == 0) return;
    SDL_CloseAudioDevice(audio_device_);
    audio_device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlHost::start_tone(int frequency_hz, Millis duration) {
    if (!sdl_running_ || frequency_hz <= 0 || duration <= 0) return;
    if (!open_audio()) return;
    SDL_LockAudioDevice(audio_device_);
    const std::int64_t samples = duration * speaker_.sample_rate / 1000;
    SquareTone& playing = speaker_.tones[speaker_.playing];
    if (playing.sounding()) {
        // The tone before is still in the device's buffer: this one
        // follows it.
        speaker_.tones[1 - speaker_.playing].start(frequency_hz, samples, speaker_.sample_rate);
        speaker_.next_armed = true;
    } else {
        playing.start(frequency_hz, samples, speaker_.sample_rate);
    }
    SDL_UnlockAudioDevice(audio_device_);
    audio_idle_from_ = std::max(audio_idle_from_, now() + duration + AUDIO_LINGER_MS);
}

}  // namespace platform::sdl
