#include "data/settings.hpp"

#include <string_view>

#include "platform/services.hpp"

namespace data {

namespace {

// Where each field lives: 128-byte records, the field at the start of its
// record.
constexpr std::string_view SETTINGS_FILE = "data.DAT";
constexpr std::string_view NAMES_FILE = "DATa.DAT";

constexpr int CONTROL_RECORD = 1;
constexpr int CONTROL_WIDTH = 20;
constexpr int LEVEL_RECORD = 2;
constexpr int LEVEL_WIDTH = 5;
constexpr int FIRST_NAME_RECORD = 3;
constexpr int SECOND_NAME_RECORD = 4;
// The tenth byte of a name field is never shown.
constexpr int NAME_FIELD_WIDTH = 10;
constexpr std::size_t NAME_LENGTH = 9;

Settings g_settings;

// One field, with an open and close of its own: no file stays open between
// two reads, so another program may change the files at any time between.
std::string read_field(std::string_view file_name, int record, int width) {
    platform::RecordFile file = platform::open_record_file(file_name);
    std::string field = platform::read_record(file, record, width);
    platform::close_file(file);
    return field;
}

double read_number(std::string_view file_name, int record, int width) {
    return platform::text_to_number(read_field(file_name, record, width));
}

std::string read_name(int record) {
    std::string field = read_field(NAMES_FILE, record, NAME_FIELD_WIDTH);
    // read_record always gives the full width; the resize guards the
    // nine-byte promise of Settings whatever it gives.
    field.resize(NAME_LENGTH, '\0');
    return field;
}

}  // namespace

Settings& settings() { return g_settings; }

void load_settings() {
    Settings& s = settings();
    s.control_setting = read_number(SETTINGS_FILE, CONTROL_RECORD, CONTROL_WIDTH);
    s.computer_level = read_number(SETTINGS_FILE, LEVEL_RECORD, LEVEL_WIDTH);
    s.first_name = read_name(FIRST_NAME_RECORD);
    s.second_name = read_name(SECOND_NAME_RECORD);
}

double read_control_setting() { return read_number(SETTINGS_FILE, CONTROL_RECORD, CONTROL_WIDTH); }

bool is_setting(double value, int n) { return value == static_cast<double>(n); }

}  // namespace data
