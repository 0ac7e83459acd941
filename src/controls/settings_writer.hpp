// Writing the two settings files the game reads.
//
// The game reads four fixed-width fields out of 128-byte records, placed as
// data/settings_layout.hpp says: the control setting and the computer level
// from "data.DAT", the two names from "DATa.DAT".  We write all four fields
// into both files, so that the
// result is the same where the file system does not tell the two names
// apart, and keep every other byte of a file exactly as it was.
#pragma once

#include <string>
#include <string_view>

#include "data/settings_layout.hpp"
#include "platform/result.hpp"

namespace controls {

// The four values as the game is to read them back.
struct SavedValues {
    int control_setting = 1;  // data::KEYPAD_SETTING or data::MOUSE_SETTING
    int computer_level = 1;   // 1 to data::HIGHEST_LEVEL
    std::string first_name;   // up to nine printable characters
    std::string second_name;
};

constexpr int NAME_LENGTH = data::NAME_LENGTH;

// Field placement in bytes, as the game's reader places the fields.
struct Field {
    std::size_t offset;
    std::size_t width;
};
constexpr Field field_bytes(data::FieldPlace place) {
    return {place.offset(), static_cast<std::size_t>(place.width)};
}
constexpr Field CONTROL_FIELD = field_bytes(data::CONTROL_FIELD);
constexpr Field LEVEL_FIELD = field_bytes(data::LEVEL_FIELD);
constexpr Field FIRST_NAME_FIELD = field_bytes(data::FIRST_NAME_FIELD);
constexpr Field SECOND_NAME_FIELD = field_bytes(data::SECOND_NAME_FIELD);
// A file is never made longer than the end of its last field.
constexpr std::size_t FIELDS_END = SECOND_NAME_FIELD.offset + SECOND_NAME_FIELD.width;

using data::NAMES_FILE;
using data::SETTINGS_FILE;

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
// file, is not replaced.  Two saves of one folder at once take turns (the
// later one's values stand, both files whole), and each keeps its
// temporaries open until they are renamed, so that the other's clean-up
// never takes them for a killed save's.  A failure after the first rename
// puts that file back; should that fail too, the message starts "Saved in
// part: " instead, as something did change.  On failure the Error's message is a one-line
// account of what went wrong, starting "Not saved: ", and both files are as
// they were.
platform::Error save_settings(const SavedValues& values, const SaveFault* fault = nullptr);

}  // namespace controls
