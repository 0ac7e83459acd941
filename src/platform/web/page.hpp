// What the page's library (page/*.js) offers the host.  Each call returns
// at once, except kx_wait, kx_read_files and kx_program_ended, which sleep in the browser's
// event loop (Asyncify) until there is something to do.  The page knows no
// fact of its own about the program: the host tells it the surface's size,
// the codes of its event records and the tone's shape first.
#pragma once

#include <cstdint>

extern "C" {
// The canvas shows a surface of width x height pixels.
void kx_open_page(int width, int height);
// The event records' types and the bits of their modifiers, as the host
// reads them back (web_host.cpp).
void kx_input_codes(int key, int move, int button, unsigned shift_left, unsigned shift_right, unsigned ctrl,
                    unsigned alt);
// The tone's peak (a share of full scale), its ramps and its highest
// harmonic (a share of the sample rate): platform/tone_shape.hpp.
void kx_tone_shape(double level, double ramp_ms, double highest_partial_share);
// The page keeps the key codes (KeyboardEvent.code) it passes on, and by
// which index of the host's table.
void kx_register_key(const char* code, int length, int index);
// The next queued event into out: the record's four numbers after its type
// (web_host.cpp reads them); its type, 0 when none is queued.
int kx_take_event(int* out);
// Drops every queued event.
void kx_clear_events();
// Sleeps until an event is queued or timeout_ms pass (< 0: no limit).
void kx_wait(double timeout_ms);
// Copies the surface's RGBA pixels onto the canvas.
void kx_present(const std::uint32_t* rgba);
void kx_pointer_visible(int visible);
// A square tone; frequency 0 silences the speaker.
void kx_tone(int frequency_hz, double duration_ms);
// Puts what the program wrote into the settings folder and storage does not
// have yet into the browser's storage (page/storage.js); nothing when the
// program wrote nothing.
void kx_save_files();
// Makes the settings folder what the browser's storage holds now, also
// what another tab of the page saved; sleeps until it is read.  The files
// the program writes from now on are its own, to be saved.
void kx_read_files();
// Mounts the settings folder (loaded from persistent storage, when the page
// may use it) and returns its path's length after writing it into path.
int kx_settings_folder(char* path, int size);
// Shows that the program ended with status, and sleeps until the player
// asks for it again.
void kx_program_ended(int status);
}
