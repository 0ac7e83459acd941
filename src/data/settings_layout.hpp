// Where the settings live on the disk: two files of 128-byte records, each
// field at the start of its record.  The game reads these places and the
// control-setup program writes them; both take them from here.
#pragma once

#include <cstddef>
#include <string_view>

namespace data {

// The control setting and the computer level.
constexpr std::string_view SETTINGS_FILE = "data.DAT";
// The two players' names.  On a file system that does not tell the two
// names apart they are one file, which is why no field of one file lies in
// the records of a field of the other.
constexpr std::string_view NAMES_FILE = "DATa.DAT";

constexpr int RECORD_LENGTH = 128;

struct FieldPlace {
    int record;  // 1-based
    int width;   // bytes read, from the start of the record
    constexpr std::size_t offset() const { return static_cast<std::size_t>((record - 1) * RECORD_LENGTH); }
};

constexpr FieldPlace CONTROL_FIELD = {1, 20};      // in SETTINGS_FILE
constexpr FieldPlace LEVEL_FIELD = {2, 5};         // in SETTINGS_FILE
constexpr FieldPlace FIRST_NAME_FIELD = {3, 10};   // in NAMES_FILE
constexpr FieldPlace SECOND_NAME_FIELD = {4, 10};  // in NAMES_FILE

// The tenth byte of a name field is never shown.
constexpr int NAME_LENGTH = 9;

}  // namespace data
