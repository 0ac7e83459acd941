#include "data/settings.hpp"

#include <string_view>

#include "data/settings_layout.hpp"
#include "platform/services.hpp"

namespace data {

namespace {

Settings g_settings;

// One field, with an open and close of its own: no file stays open between
// two reads, so another program may change the files at any time between.
std::string read_field(std::string_view file_name, FieldPlace place) {
    platform::RecordFile file = platform::open_record_file(file_name);
    std::string field = platform::read_record(file, place.record, place.width);
    platform::close_file(file);
    return field;
}

double read_number(std::string_view file_name, FieldPlace place) {
    return platform::text_to_number(read_field(file_name, place));
}

std::string read_name(FieldPlace place) {
    std::string field = read_field(NAMES_FILE, place);
    // read_record always gives the full width; the resize guards the
    // nine-byte promise of Settings whatever it gives.
    field.resize(static_cast<std::size_t>(NAME_LENGTH), '\0');
    return field;
}

}  // namespace

Settings& settings() { return g_settings; }

void load_settings() {
    Settings& s = settings();
    s.control_setting = read_number(SETTINGS_FILE, CONTROL_FIELD);
    s.computer_level = read_number(SETTINGS_FILE, LEVEL_FIELD);
    s.first_name = read_name(FIRST_NAME_FIELD);
    s.second_name = read_name(SECOND_NAME_FIELD);
}

double read_control_setting() { return read_number(SETTINGS_FILE, CONTROL_FIELD); }

bool is_setting(double value, int n) { return value == static_cast<double>(n); }

}  // namespace data
