// Writing the two settings files the game reads.
//
// The game reads four fixed-width fields out of 128-byte records: the
// control setting (record 1, 20 bytes) and the computer level (record 2,
// 5 bytes) from "data.DAT", the two names (records 3 and 4, 10 bytes each)
// from "DATa.DAT".  We write all four fields into both files, so that the
// result is the same where the file system does not tell the two names
// apart, and keep every other byte of a file exactly as it was.
#pragma once

#include <string>
#include <string_view>

namespace controls {

// The four values as the game is to read them back.
struct SavedValues {
    int control_setting = 1;  // 1 or 2
    int computer_level = 1;   // 1, 2 or 3
    std::string first_name;   // up to nine printable characters
    std::string second_name;
};

constexpr int NAME_LENGTH = 9;

// Field placement, shared with the tests that check the layout byte by byte.
struct Field {
    std::size_t offset;
    std::size_t width;
};
constexpr Field CONTROL_FIELD = {0, 20};
constexpr Field LEVEL_FIELD = {128, 5};
constexpr Field FIRST_NAME_FIELD = {256, 10};
constexpr Field SECOND_NAME_FIELD = {384, 10};
// A file is never made longer than the end of its last field.
constexpr std::size_t FIELDS_END = SECOND_NAME_FIELD.offset + SECOND_NAME_FIELD.width;

constexpr std::string_view SETTINGS_FILE = "data.DAT";
constexpr std::string_view NAMES_FILE = "DATa.DAT";

// The bytes a settings file holds after a save: old_bytes with the four
// fields put in, each padded with blanks; a file shorter than the fields is
// filled up with blanks to the end of the last one.
std::string merge_fields(std::string old_bytes, const SavedValues& values);

// The places where a save can go wrong, in the order they are reached for
// each file.  A test names one to make the save fail there, as a full disk
// or a crash would.
enum class SaveStage { read_old, create_temporary, write_temporary, sync_temporary, rename_temporary };
struct SaveFault {
    SaveStage stage;
    std::string_view file;  // SETTINGS_FILE or NAMES_FILE
};

// Writes both files of the current directory.  Each is written to a new
// file beside the one it replaces (the file a link names, when the name is
// a link), flushed to the disk and only then renamed over it, so that no
// failure leaves a half-written settings file; only the fields are new, the
// rest is copied in pieces with the holes of a sparse file kept.  The new
// file keeps the old one's permissions and, where this user may set them,
// its owner and group.  Temporaries an earlier, killed save left are
// removed first.  A file without any write bit, or that is no ordinary
// file, is not replaced.  Returns the empty text on success; otherwise a
// one-line account of what went wrong, and both files are as they were.
std::string save_settings(const SavedValues& values, const SaveFault* fault = nullptr);

}  // namespace controls
