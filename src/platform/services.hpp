// Record files, numbers from text, tones, the clock, random numbers, and
// the two ways the program ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/os.hpp"

namespace platform {

constexpr int RECORD_LENGTH = 128;

struct RecordFile {
    os::File file;  // not open: nothing could be opened; every read gives code 0
};

// Opens the file for record reading; a missing file is created empty first.
RecordFile open_record_file(std::string_view name);
// The first width bytes of record k (from 1); bytes past the end, or that
// cannot be read, are character code 0.
std::string read_record(const RecordFile& file, int record, int width);
void close_file(RecordFile& file);

// Leading blanks, tabs and line feeds skipped, then sign, digits, point,
// digits, exponent; 0 when no number is found.
double text_to_number(std::string_view text);

// Tone durations are in PC timer ticks of 1/18.2 s.
constexpr double TICKS_PER_SECOND = 18.2;
void play_tone(int frequency_hz, int ticks);

double clock_seconds();
void seed_random(double seed);
double random_unit();

// Ends this program and starts the named program of the current directory
// in its place; a program that cannot be run gets the failure report.
[[noreturn]] void run_program(std::string_view name);
[[noreturn]] void end_program();

// The end of a program that could not go on: the lines and "Hit any key to
// return to system" on the screen and on standard error (each line there
// after "program: "), then, at the next key press, exit status 1.
[[noreturn]] void failure_report(std::string_view program, const std::vector<std::string>& lines);

// Puts the tone and random state back to their state at start-up.
void reset_services_state();

}  // namespace platform
