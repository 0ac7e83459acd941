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

// Ends this program and starts the named program in its place: the first
// of program_places (the current directory's, the one beside this
// program's executable, the installed one).  A program that cannot be run
// gets the failure report.  The current directory's runs only when
// trusted_program() says so; otherwise one line on standard error says why
// it was passed over, and the next one runs.
[[noreturn]] void run_program(std::string_view name);
[[noreturn]] void end_program();

// One line on standard error after "program: ", whole however long.
void print_error_line(std::string_view program, std::string_view line);

// The end of a program that could not go on: the lines and "Hit any key to
// return to system" on the screen, each line wrapped to the screen's width,
// and on standard error (each line there after "program: "), then, at the
// next key press, exit status 1.
[[noreturn]] void failure_report(std::string_view program, const std::vector<std::string>& lines);

// A hand-over whose program would not start after the display had been
// given back for it.  The runner catches it, brings the display up again
// and shows failure_report(program, lines): the player sees why on the
// screen, as for every other hand-over that cannot be made.
struct HandOverFailure {
    std::string program;
    std::vector<std::string> lines;
};

// The hand-over itself, for both programs: a close request still waiting
// is honoured first (ProgramEnd{0}, nothing started), then the end steps
// and the program at path in this one's place.  When that fails, throws
// HandOverFailure with "Cannot start <shown>: <why>".
[[noreturn]] void hand_over(std::string_view program, const std::string& path, std::string_view shown);

// Why a program could not be started (an errno value), in the player's
// words.
std::string why_not_started(int error_code);

// The lines broken at blanks into lines of at most width characters; a
// word longer than a line is split.  An empty line stays one empty line.
std::vector<std::string> wrap_lines(const std::vector<std::string>& lines, std::size_t width);

// The folder of this program's own executable, links resolved, where the
// other program of this build is installed; empty when it cannot be told.
// Tests set it.
const std::string& own_folder();
void set_own_folder(std::string folder);

// Whether a program found in the playing folder may run as this user.  It
// would run with the player's rights (root's, for root), so it must be the
// player's own or root's, as must the link that may lead to it and every
// folder it lies in, and nobody else may change it: neither the file nor a
// folder may be writable by group or others (a folder with the sticky bit,
// as /tmp, lets nobody else replace another's file, and passes).  The
// Error's message says why not, in a few words.  Systems without numeric
// owners (Windows) trust every program.
Error trusted_program(const std::string& path);

// Where the game looks for the named program (controls.exe), in order: the
// current directory, as it always did, then beside its own executable,
// then in ../libexec/kruxola/ from there, where an installed game keeps it.
std::vector<std::string> program_places(std::string_view name);

// Puts the tone and random state back to their state at start-up.
void reset_services_state();

}  // namespace platform
