// The two settings files as the program reads them: which bytes become the
// control setting, the computer level and the two names, and that reading
// them never changes them.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data/settings.hpp"
#include "support/sim.hpp"

namespace {

using namespace std::string_literals;

// Lays out small settings files byte by byte in a simulated directory, loads them through the data
// module and compares the shared data::settings() copy with what those bytes should give. The
// helpers build 128-byte records, which the case table combines into whole files, and one
// parameterised test runs every row. The tests after it cover what a table row cannot: a second
// load, missing files, directories and read-only files in their place, open descriptors, and the
// direct read of the control setting. Because data::settings() outlives a single load, a test that
// checks for replacement first puts other values there.
std::string blanks(std::size_t n) { return std::string(n, ' '); }
std::string zeros(std::size_t n) { return std::string(n, '\0'); }
// Nine zero bytes, the value expected for a name whose field has no bytes in the file. It must
// stay above SETTINGS_CASES, which copies it while the file's globals are initialised in order of
// definition.
const std::string NO_NAME = zeros(9);

// A 128-byte record from the given start, padded with padding.
std::string record(const std::string& start, char padding = ' ') {
    std::string r = start;
    // resize also cuts, so a start longer than 128 bytes would lose its tail and the records after
    // it would still begin at multiples of 128.
    r.resize(128, padding);
    return r;
}

// One row of the table: the contents of both files and the four values expected after loading. The
// expected names are nine bytes long in every row, since padding and zero bytes count in the
// comparison.
struct SettingsCase {
    const char* name;
    std::optional<std::string> settings_file;  // "data.DAT"; nullopt: absent
    std::optional<std::string> names_file;     // "DATa.DAT"; nullopt: absent
    double control;
    double level;
    std::string first;
    std::string second;
};

// GoogleTest finds this overload by the argument's type and prints the case name in failure
// messages instead of a dump of the struct's bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

// Two blank records come first, so the first name starts at byte 256 and the second at byte 384.
std::string names_file(const std::string& first, const std::string& second) {
    return record("") + record("") + record(first) + record(second);
}

// The control setting is taken from bytes 0 to 19 and the level from bytes 128 to 132, so in the
// third row 1 + 19 + 108 bytes put the "3" exactly at 128. A field cut short by the end of the
// file keeps what was there: "JO" at byte 256 gives "JO" and seven zero bytes, whereas a
// blank-padded record gives blanks. The literal "\xff" "a b" is split because a hex escape would
// otherwise take the following "a" as another digit.
const std::vector<SettingsCase> SETTINGS_CASES = {
    {"neither file", std::nullopt, std::nullopt, 0, 0, NO_NAME, NO_NAME},
    {"both empty", ""s, ""s, 0, 0, NO_NAME, NO_NAME},
    {"two and three padded with blanks", "2"s + blanks(19) + blanks(108) + "3" + blanks(4), std::nullopt, 2, 3, NO_NAME,
     NO_NAME},
    {"one followed by code 0", "1"s + zeros(19), std::nullopt, 1, 0, NO_NAME, NO_NAME},
    {"twenty bytes of code 0", zeros(20), std::nullopt, 0, 0, NO_NAME, NO_NAME},
    {"leading blank", " 2   "s + blanks(123) + " 3", std::nullopt, 2, 3, NO_NAME, NO_NAME},
    {"exactly one record", record("1"), std::nullopt, 1, 0, NO_NAME, NO_NAME},
    {"level cut short after its number", record("2") + "3", std::nullopt, 2, 3, NO_NAME, NO_NAME},
    // Only the field's width counts: digits beyond it are not part of it.
    {"control field is twenty wide", "12345678901234567890999"s, std::nullopt, 12345678901234567890.0, 0, NO_NAME,
     NO_NAME},
    {"level field is five wide", record("1") + "123456", std::nullopt, 1, 12345, NO_NAME, NO_NAME},
    {"text that is no number", record("abc") + "x3", std::nullopt, 0, 0, NO_NAME, NO_NAME},
    {"fraction kept as read", record("2.5") + "3.0", std::nullopt, 2.5, 3, NO_NAME, NO_NAME},
    {"names of nine letters", std::nullopt, names_file("ALEXANDRA", "BORISLAVA"), 0, 0, "ALEXANDRA", "BORISLAVA"},
    {"ten letters show nine", std::nullopt, names_file("ABCDEFGHIJ", "KLMNOPQRST"), 0, 0, "ABCDEFGHI", "KLMNOPQRS"},
    {"short name keeps what follows", std::nullopt, names_file("ANA", "BO"), 0, 0, "ANA      ", "BO       "},
    {"short name padded with code 0", std::nullopt, record("") + record("") + record("ANA", '\0') + "BO", 0, 0,
     "ANA"s + zeros(6), "BO"s + zeros(7)},
    // 300 bytes: the first name is bytes 256..264, the second lies wholly
    // past the end.
    {"names file of 300 bytes", std::nullopt, record("") + record("") + "PETRONELA" + "XYZ" + std::string(32, 'Q'), 0,
     0, "PETRONELA", NO_NAME},
    {"names file ending inside the first name", std::nullopt, record("") + record("") + "JO", 0, 0, "JO"s + zeros(7),
     NO_NAME},
    // Each file carries only its own fields.
    {"names in the settings file are not names", names_file("ALEXANDRA", "BORISLAVA"), std::nullopt, 0, 0, NO_NAME,
     NO_NAME},
    {"numbers in the names file are not settings", std::nullopt, record("2") + record("3"), 0, 0, NO_NAME, NO_NAME},
    {"bytes kept unchanged in names", std::nullopt, names_file("\x01\xb0\xff" "a b\tc\n", "\xdb\xdb\xdb"), 0, 0,
     "\x01\xb0\xff" "a b\tc\n", "\xdb\xdb\xdb      "},
};

class SettingsFiles : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFiles, ReadsTheFieldsOfTheirRecords) {
    const SettingsCase& c = GetParam();
    sim::Sim sim;
    // An absent file is simply not written, which differs from the empty string, where a file of
    // no bytes is created. The two names differ only in letter case, so the tests need a file
    // system that tells them apart.
    if (c.settings_file) sim.write_file("data.DAT", *c.settings_file);
    if (c.names_file) sim.write_file("DATa.DAT", *c.names_file);

    data::load_settings();

    const data::Settings& s = data::settings();
    EXPECT_EQ(s.control_setting, c.control);
    EXPECT_EQ(s.computer_level, c.level);
    EXPECT_EQ(s.first_name, c.first);
    EXPECT_EQ(s.second_name, c.second);

    // Reading never writes: a file that was there is unchanged, one that
    // was missing is now there and empty.
    EXPECT_EQ(sim.read_file("data.DAT"), c.settings_file.value_or(""));
    EXPECT_EQ(sim.read_file("DATa.DAT"), c.names_file.value_or(""));
}

// GoogleTest accepts only letters, digits and underscores here and needs each name to be unique,
// so two case names must not differ merely in punctuation. "both empty" becomes "both_empty".
INSTANTIATE_TEST_SUITE_P(Cases, SettingsFiles, testing::ValuesIn(SETTINGS_CASES),
                         [](const testing::TestParamInfo<SettingsCase>& info) {
                             std::string n;
                             for (const char ch : std::string(info.param.name)) {
                                 // The cast matters because isalnum is undefined for negative
                                 // values, which a plain char can hold.
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return n;
                         });

// Counts the entries Linux lists for this process. The descriptor the iterator itself opens is
// counted too, but equally in every call, so comparing two results is still exact.
int open_descriptors() {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;
}

TEST(SettingsFilesEdges, StaleValuesAreReplacedNotKept) {
    // Values from an earlier visit must not survive a visit that finds the
    // files gone.
    sim::Sim sim;
    sim.write_file("data.DAT", record("2") + "3");
    sim.write_file("DATa.DAT", names_file("ALEXANDRA", "BORISLAVA"));
    data::load_settings();
    // Stops here if the first load brought nothing in, as the zeros expected below would then
    // prove nothing about replacement.
    ASSERT_EQ(data::settings().control_setting, 2);

    std::filesystem::remove(std::filesystem::path(sim.directory()) / "data.DAT");
    std::filesystem::remove(std::filesystem::path(sim.directory()) / "DATa.DAT");
    data::load_settings();
    EXPECT_EQ(data::settings().control_setting, 0);
    EXPECT_EQ(data::settings().computer_level, 0);
    EXPECT_EQ(data::settings().first_name, NO_NAME);
    EXPECT_EQ(data::settings().second_name, NO_NAME);
}

TEST(SettingsFilesEdges, NoFileStaysOpen) {
    sim::Sim sim;
    sim.write_file("data.DAT", record("1") + "3");
    // Taken after the file is written, so that only the two reading calls lie between the counts.
    const int before = open_descriptors();
    data::load_settings();
    (void)data::read_control_setting();
    EXPECT_EQ(open_descriptors(), before);
}

TEST(SettingsFilesEdges, DirectoriesOfThoseNamesReadAsNothing) {
    sim::Sim sim;
    std::filesystem::create_directory(std::filesystem::path(sim.directory()) / "data.DAT");
    std::filesystem::create_directory(std::filesystem::path(sim.directory()) / "DATa.DAT");
    // Values no load could produce from a directory, so the zeros below must come from
    // load_settings overwriting them.
    data::settings().control_setting = 2;
    data::settings().first_name = "OLDNAME!!";

    data::load_settings();

    EXPECT_EQ(data::settings().control_setting, 0);
    EXPECT_EQ(data::settings().computer_level, 0);
    EXPECT_EQ(data::settings().first_name, NO_NAME);
    EXPECT_EQ(data::settings().second_name, NO_NAME);
    EXPECT_EQ(data::read_control_setting(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(sim.directory()) / "data.DAT"));
}

TEST(SettingsFilesEdges, ReadOnlyFilesAreReadAndLeftAlone) {
    sim::Sim sim;
    const auto dir = std::filesystem::path(sim.directory());
    sim.write_file("data.DAT", record("2") + "3");
    sim.write_file("DATa.DAT", names_file("ALEXANDRA", "BORISLAVA"));
    const auto read_only = std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                           std::filesystem::perms::others_read;
    // The permissions are set after the writing, and they replace the whole mode, which lets the
    // checks at the end compare for equality.
    std::filesystem::permissions(dir / "data.DAT", read_only);
    std::filesystem::permissions(dir / "DATa.DAT", read_only);

    data::load_settings();

    EXPECT_EQ(data::settings().control_setting, 2);
    EXPECT_EQ(data::settings().computer_level, 3);
    EXPECT_EQ(data::settings().first_name, "ALEXANDRA");
    EXPECT_EQ(data::settings().second_name, "BORISLAVA");
    EXPECT_EQ(std::filesystem::status(dir / "data.DAT").permissions(), read_only);
    EXPECT_EQ(std::filesystem::status(dir / "DATa.DAT").permissions(), read_only);
}

TEST(SettingsFilesEdges, ControlSettingIsReadAfreshWithoutTouchingTheCopy) {
    sim::Sim sim;
    sim.write_file("data.DAT", record("1") + "3");
    data::load_settings();
    // Both fields change, so the checks can tell a fresh read of the control setting (2) from the
    // loaded copy, which must still hold 1 and 3.
    sim.write_file("data.DAT", record("2") + "0");

    EXPECT_EQ(data::read_control_setting(), 2);
    // The one-player copy changes only at the next full load.
    EXPECT_EQ(data::settings().control_setting, 1);
    EXPECT_EQ(data::settings().computer_level, 3);
}

TEST(SettingsFilesEdges, ReadingTheControlSettingCreatesAMissingFile) {
    sim::Sim sim;
    EXPECT_EQ(data::read_control_setting(), 0);
    EXPECT_TRUE(sim.file_exists("data.DAT"));
    EXPECT_EQ(sim.read_file("data.DAT"), "");
    // Reading the control setting alone concerns one file; the names file must not appear as a
    // side effect.
    EXPECT_FALSE(sim.file_exists("DATa.DAT"));
}

// The value comes from the file as a double and may hold a fraction such as 2.5, so the match must
// be exact. The rows rule out cutting off (2.5 as 2), rounding (1.9999999 as 2), dropping the sign
// (-2 as 2) and looking at the first digit only (12 as 1).
TEST(SettingValues, OnlyTheExactWholeNumberCounts) {
    struct Case {
        double value;
        int n;
        bool expected;
    };
    const Case cases[] = {
        {1, 1, true}, {2, 2, true}, {3, 3, true}, {0, 0, true}, {2, 1, false}, {2.5, 2, false},
        {1.9999999, 2, false}, {-2, 2, false}, {12, 1, false}, {0, 2, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(data::is_setting(c.value, c.n), c.expected) << c.value << " as " << c.n;
    }
}

}  // namespace
