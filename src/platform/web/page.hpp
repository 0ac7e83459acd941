// What the page's library (library.js) offers the host.  Each call returns
// at once, except kx_wait and kx_program_ended, which sleep in the browser's
// event loop (Asyncify) until there is something to do.
#pragma once

#include <cstdint>

extern "C" {
// The page keeps the key codes (KeyboardEvent.code) it passes on, and by
// which index of the host's table.
void kx_register_key(const char* code, int length, int index);
// The next queued event into out (see library.js for the layout); its type,
// 0 when none is queued.
int kx_take_event(int* out);
// Drops every queued event.
void kx_clear_events();
// Sleeps until an event is queued or timeout_ms pass (< 0: no limit).
void kx_wait(double timeout_ms);
// Copies the 640 x 480 RGBA pixels onto the canvas.
void kx_present(const std::uint32_t* rgba);
void kx_pointer_visible(int visible);
// A square tone; frequency 0 silences the speaker.
void kx_tone(int frequency_hz, double duration_ms);
// Local time of day in milliseconds since midnight, from the page's clock.
double kx_time_of_day_ms();
// Writes the settings folder to the browser's persistent storage.
void kx_save_files();
// Mounts the settings folder (loaded from persistent storage, when the page
// may use it) and returns its path's length after writing it into path.
int kx_settings_folder(char* path, int size);
// Shows that the program ended with status, and sleeps until the player
// asks for it again.
void kx_program_ended(int status);
}
