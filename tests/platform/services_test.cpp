// Record files, numbers from text, tones, the clock and random numbers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/services.hpp"
#include "support/case_name.hpp"
#include "support/manual_host.hpp"

namespace {

using namespace platform;
using namespace std::string_literals;

using ClockHost = sim::ManualHost;

// Each object owns a new directory of its own and deletes it with its contents when it goes out of
// scope. Keep it a local of the test, so that the cleanup also happens when a failed ASSERT leaves
// the test early.
class TempDir {
public:
    TempDir() {
        // The string must be writable, as mkdtemp replaces the six X characters in place with a
        // unique suffix.
        std::string pattern = (std::filesystem::temp_directory_path() / "kruxola-files-XXXXXX").string();
        // The returned pointer points into pattern, so path_ takes a copy before pattern is
        // destroyed.
        path_ = ::mkdtemp(pattern.data());
    }
    // Both calls take an error_code, so a failed cleanup is ignored instead of throwing out of a
    // destructor.
    ~TempDir() {
        std::error_code ec;
        // Only the top directory gets its owner permissions back. A test that locks a subdirectory
        // must unlock it itself, or remove_all could not delete what is inside.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // A relative name lands inside the directory; an absolute one would replace the directory's
    // path, by the rules of path's operator/.
    std::string file(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the next call opens it. Zero bytes in the string are written too, and earlier
    // contents are replaced.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Runs the whole open, read and close sequence for one field. It doesn't look at whether the open
// succeeded, so the tests of missing or unusable files also show that a read and a close after a
// failed open do no harm.
std::string read_field(const std::string& path, int record, int width) {
    RecordFile f = open_record_file(path);
    std::string field = read_record(f, record, width);
    close_file(f);
    return field;
}

// ---- Record files -------------------------------------------------------------------

struct RecordCase {
    const char* what;
    std::string contents;
    // Counted from 1. Records are 128 bytes long, so record r starts at byte (r - 1) * 128.
    int record;
    // Bytes asked for; the expected field has exactly this length, even when the file ends
    // earlier.
    int width;
    std::string expected;
    // GoogleTest finds this by argument lookup and shows the description instead of dumping the
    // raw bytes of the case.
    friend void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.what; }
};

class RecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordTest, FieldIsTheRecordsFirstBytesWithCodeZeroPastTheEnd) {
    const RecordCase& c = GetParam();
    TempDir dir;
    dir.write("f", c.contents);
    // For record 2 of the 130-byte file the field starts at byte 128, where two bytes are left:
    // "AB" is followed by three zeros to fill the width of 5.
    EXPECT_EQ(read_field(dir.file("f"), c.record, c.width), c.expected) << c.what;
}

// Expected values with zeros inside need the s suffix, since a plain literal would end at its
// first zero. In the 300-byte files record 3 starts at byte 256 and is partly there, while record
// 4 would start at byte 384 and lies wholly past the end.
INSTANTIATE_TEST_SUITE_P(
    Files, RecordTest,
    ::testing::Values(
        RecordCase{"record 2 of a 130-byte file", std::string(128, 'x') + "AB", 2, 5, "AB\0\0\0"s},
        RecordCase{"empty file", "", 1, 20, std::string(20, '\0')},
        RecordCase{"record 1 of a long file", "12345678901234567890123", 1, 20, "12345678901234567890"},
        RecordCase{"record 3 of a 300-byte file", std::string(256, '.') + "Alexander!" + std::string(34, '#'), 3, 10,
                   "Alexander!"},
        RecordCase{"record 4 of a 300-byte file", std::string(300, 'n'), 4, 10, std::string(10, '\0')},
        RecordCase{"record 2 of exactly 128 bytes", std::string(128, '7'), 2, 5, std::string(5, '\0')},
        RecordCase{"record 2 of 129 bytes", std::string(128, '7') + "3", 2, 5, "3\0\0\0\0"s}),
    [](const auto& info) { return sim::case_name(info.param.what, info.index); });

TEST(RecordFiles, MissingFileIsCreatedEmptyAndReadsAsCodeZero) {
    TempDir dir;
    const std::string path = dir.file("data.DAT");
    EXPECT_EQ(read_field(path, 1, 20), std::string(20, '\0'));
    // This must hold before the size is asked for, because file_size throws for a missing file.
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

// Mode 0444 refuses an ordinary user's open for writing, so the record has to be readable without
// write access.
TEST(RecordFiles, ReadOnlyFileIsReadAndLeftAlone) {
    TempDir dir;
    dir.write("data.DAT", "2");
    ::chmod(dir.file("data.DAT").c_str(), 0444);
    EXPECT_EQ(read_field(dir.file("data.DAT"), 1, 3), "2\0\0"s);
}

// Two ways for the open to fail: the name is taken by a directory, or the folder refuses new
// entries. Both must read like an empty file.
TEST(RecordFiles, DirectoryOrUncreatableFileReadsAsCodeZero) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("data.DAT"));
    EXPECT_EQ(read_field(dir.file("data.DAT"), 1, 20), std::string(20, '\0'));

    const std::string locked = dir.file("locked");
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0555);
    if (::geteuid() != 0) {  // root may create files anywhere
        EXPECT_EQ(read_field(locked + "/data.DAT", 2, 5), std::string(5, '\0'));
        EXPECT_FALSE(std::filesystem::exists(locked + "/data.DAT"));
    }
    ::chmod(locked.c_str(), 0755);
}

// Opening a FIFO for reading normally blocks until somebody opens the other end, which nobody does
// here. A regression would therefore show as a test that never finishes, not as a failed check.
TEST(RecordFiles, FifoOfThatNameDoesNotHang) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("data.DAT").c_str(), 0644), 0);
    EXPECT_EQ(read_field(dir.file("data.DAT"), 1, 4), std::string(4, '\0'));
}

// ---- text_to_number ---------------------------------------------------------------

struct NumberCase {
    std::string text;
    double expected;
    // Shows at most 24 bytes, so that the 400-digit case stays readable, and writes unprintable
    // bytes as \x and two hex digits.
    friend void PrintTo(const NumberCase& c, std::ostream* os) {
        *os << '"';
        for (const char ch : c.text.substr(0, 24)) {
            // Where char is signed, bytes from 0x80 up are negative and fail the first comparison.
            // The masks below still give the right digits: 0xE9 is -23, shifted -2, and -2 & 15 is
            // 14, the digit e.
            if (ch >= 32 && ch < 127) {
                *os << ch;
            } else {
                *os << "\\x" << "0123456789abcdef"[(ch >> 4) & 15] << "0123456789abcdef"[ch & 15];
            }
        }
        *os << (c.text.size() > 24 ? "...\"" : "\"");
    }
};

class NumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTest, ReadsTheLeadingNumber) {
    const NumberCase& c = GetParam();
    const double got = text_to_number(c.text);
    // Infinity is checked apart because EXPECT_DOUBLE_EQ would also accept the largest finite
    // double, its neighbour.
    if (std::isinf(c.expected)) {
        EXPECT_TRUE(std::isinf(got)) << c.text;
    } else {
        // This comparison takes -0 and 0 as equal, so the "-0" case passes with either sign.
        EXPECT_DOUBLE_EQ(got, c.expected) << c.text;
    }
}

// The cases fix a grammar that differs from strtod: D marks an exponent as E does ("2D2" is 200),
// "0x10" stops at the x and gives 0, and "inf" and "nan" are no numbers. Leading blanks, tabs and
// newlines are skipped but a carriage return is not. An exponent without digits is dropped, so
// "1e+" is 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberTest,
    ::testing::Values(NumberCase{"1" + std::string(19, '\0'), 1}, NumberCase{std::string(20, '\0'), 0},
                      NumberCase{" 2   ", 2}, NumberCase{"2" + std::string(19, ' '), 2}, NumberCase{"3    ", 3},
                      NumberCase{"", 0}, NumberCase{"abc", 0}, NumberCase{"-0", 0}, NumberCase{"2.", 2},
                      NumberCase{" +3", 3}, NumberCase{"\t\n 12x", 12}, NumberCase{"-7", -7},
                      NumberCase{"1.5e1", 15}, NumberCase{"2D2", 200}, NumberCase{"1e", 1}, NumberCase{"1e+", 1},
                      NumberCase{".5", 0.5}, NumberCase{".", 0}, NumberCase{"+", 0}, NumberCase{"- 1", 0},
                      NumberCase{"1 2", 1}, NumberCase{"\r2", 0}, NumberCase{"1e999", std::numeric_limits<double>::infinity()},
                      NumberCase{"1e-999", 0}, NumberCase{std::string(400, '9'), std::numeric_limits<double>::infinity()},
                      NumberCase{std::string(300, '0') + "2", 2}, NumberCase{"0x10", 0}, NumberCase{"inf", 0},
                      NumberCase{"nan", 0}),
    [](const auto& info) { return "text_" + std::to_string(info.index); });

// 5000 digits fit no integer type, so the exponent can't simply be accumulated in one; the result
// must still go to infinity or to zero.
TEST(TextToNumber, HugeExponentDigitRunsStayDefined) {
    EXPECT_TRUE(std::isinf(text_to_number("1e" + std::string(5000, '9'))));
    EXPECT_EQ(text_to_number("1e-" + std::string(5000, '9')), 0.0);
}

// ---- Tones ------------------------------------------------------------------------------

TEST(Tones, SecondToneWaitsForTheFirstAndReturnsWhileItSounds) {
    ClockHost h;
    set_host(&h);
    // The services keep state between calls that outlives a test, so it is cleared before the
    // first tone.
    reset_services_state();
    h.clock = 1000;
    play_tone(870, 3);
    EXPECT_EQ(h.clock, 1000);  // the first returns at once
    play_tone(570, 2);
    // The host is a local, so the global pointer to it is cleared before the ASSERT below can
    // leave the test.
    set_host(nullptr);
    ASSERT_EQ(h.tones.size(), 2u);
    EXPECT_EQ(h.tones[0].hz, 870);
    EXPECT_EQ(h.tones[0].duration, 165);  // 3 ticks of 1/18.2 s
    EXPECT_EQ(h.tones[1].hz, 570);
    EXPECT_EQ(h.tones[1].duration, 110);
    // Equality rules out a gap as well as an overlap: if the first tone starts at 1000, the second
    // starts at 1165.
    EXPECT_EQ(h.tones[1].start, h.tones[0].start + h.tones[0].duration);  // never together
    EXPECT_EQ(h.clock, h.tones[1].start);  // and the second returns as it starts
}

// ---- Clock and random numbers ---------------------------------------------------------------

TEST(Clock, SecondsSinceMidnightInHundredths) {
    ClockHost h;
    set_host(&h);
    // This is 13:05:07.459. The expected .45 shows that the milliseconds are cut to hundredths, as
    // rounding would give .46.
    h.day_ms = (13 * 3600 + 5 * 60 + 7) * 1000LL + 459;
    EXPECT_DOUBLE_EQ(clock_seconds(), 13 * 3600 + 5 * 60 + 7 + 0.45);
    set_host(nullptr);
}

TEST(Random, ThreeWayDrawIsUniformAndSeedsRepeat) {
    seed_random(36000.25);
    std::array<int, 3> counts{};
    // About 100000 draws are expected in each third, with a standard deviation near 258, and the
    // tolerance is 1500.
    constexpr int DRAWS = 300000;
    for (int i = 0; i < DRAWS; ++i) {
        const double u = random_unit();
        ASSERT_GE(u, 0.0);
        // A draw of exactly 1.0 would give index 3, past the end of counts, so this has to stop
        // the test.
        ASSERT_LT(u, 1.0);
        ++counts[static_cast<std::size_t>(std::floor(3 * u))];
    }
    // Each third within 1.5 % of its expected count (about six standard
    // deviations: a fair generator never fails this, a biased one does).
    for (int c : counts) EXPECT_NEAR(c, DRAWS / 3, DRAWS / 3 * 0.015);

    // Seeds a hundredth apart, the step of clock_seconds, must give different first draws, and the
    // same seed must give the same one again.
    seed_random(123.45);
    const double a = random_unit();
    seed_random(123.46);
    const double b = random_unit();
    seed_random(123.45);
    EXPECT_EQ(random_unit(), a);
    EXPECT_NE(a, b);
}

// ---- Failure reports and hand-overs -------------------------------------------------

TEST(FailureReport, LinesAreWrappedAtBlanksAndOverlongWordsSplit) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::size_t width;
        std::vector<std::string> expected;
    };
    // An overlong word uses the room left on the current line: after "go " at width 5 two
    // characters fit, giving "go ab". "Cannot start" already fills its 12 columns, so there the
    // long word begins on the next line.
    const std::vector<Case> cases = {
        {"fits", {"File not found: controls.exe"}, 80, {"File not found: controls.exe"}},
        {"exactly the width", {"abcde fghij"}, 11, {"abcde fghij"}},
        {"broken at the last blank", {"one two three four"}, 9, {"one two", "three", "four"}},
        {"blanks at a break are dropped", {"one   two"}, 4, {"one", "two"}},
        {"a word longer than a line fills the line", {"Cannot start /a/very/long/path: why"}, 12,
         {"Cannot start", "/a/very/long", "/path: why"}},
        {"an overlong word straight after a short one", {"go abcdefghijkl"}, 5, {"go ab", "cdefg", "hijkl"}},
        {"an empty line stays", {"", "x"}, 5, {"", "x"}},
        {"every line wrapped on its own", {"aa bb", "cc dd"}, 2, {"aa", "bb", "cc", "dd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> got = wrap_lines(c.lines, c.width);
        EXPECT_EQ(got, c.expected);
        // This also catches a row of the table whose expected lines are themselves too wide.
        for (const std::string& line : got) EXPECT_LE(line.size(), c.width);
    }
}

TEST(HandOver, ReasonsAreInThePlayersWords) {
    struct Case {
        int error;
        std::string expected;
    };
    // ENOENT does not have to mean that the program itself is absent: starting a script whose
    // interpreter is missing reports it too. EIO stands for the errors without wording of their
    // own, which get the system's text.
    const std::vector<Case> cases = {
        {ENOEXEC, "it is not a program this computer can run"},
        {ENOENT, "a program it needs to run is missing"},
        {EACCES, "this user may not run it"},
        {ETXTBSY, "it is being written to"},
        {ENOMEM, "there is not enough memory"},
        {EIO, std::strerror(EIO)},
    };
    for (const Case& c : cases) EXPECT_EQ(why_not_started(c.error), c.expected) << c.error;
}

TEST(HandOver, ControlsExeIsLookedForHereThenBesideTheGameThenInItsLibexecFolder) {
    set_own_folder("/opt/kruxola/bin");
    // Comparing whole vectors checks the order of the places too. The third place is relative to
    // the parent of the own folder, and its middle part is a string literal macro joined in at
    // compile time.
    EXPECT_EQ(program_places("controls.exe"),
              (std::vector<std::string>{"./controls.exe", "/opt/kruxola/bin/controls.exe",
                                        "/opt/kruxola/" KRUXOLA_INSTALL_CONTROLS_DIR "/controls.exe"}));
    // With no known folder only the current directory is left to look in.
    set_own_folder("");
    EXPECT_EQ(program_places("controls.exe"), (std::vector<std::string>{"./controls.exe"}));
    reset_services_state();
}

}  // namespace

// A program of the playing folder runs as the player only when nobody else
// could have put it there or changed it.  Another user is played by root
// with a made-up user id; without root those cases cannot be made here (the
// shell test tries them with two real users).
TEST(HandOver, OnlyThePlayersOwnProgramsOfTheFolderAreTrusted) {
    const bool root = ::geteuid() == 0;
    // No such account has to exist, because chown takes plain numbers.
    constexpr uid_t OTHER = 4321;
    struct Case {
        const char* what;
        bool needs_root;
        // Changes the prepared folder or program into the case; it runs after both have been given
        // their normal modes.
        std::function<void(const std::string& folder, const std::string& program)> make;
        const char* says;  // nullptr: trusted
    };
    // The two world-writable folders differ only in the sticky bit, which keeps users from
    // renaming or deleting each other's files in the folder.
    const std::vector<Case> cases = {
        {"the player's own, writable by the player only", false, [](auto&, auto&) {}, nullptr},
        {"in a shared folder with the sticky bit", false, [](auto& f, auto&) { ::chmod(f.c_str(), 01777); }, nullptr},
        {"reached by the player's own link", false,
         [](auto& f, auto& p) {
             std::filesystem::rename(p, f + "/real");
             ::symlink("real", p.c_str());
         },
         nullptr},
        {"writable by the group", false, [](auto&, auto& p) { ::chmod(p.c_str(), 0775); }, "others may change it"},
        {"writable by everybody", false, [](auto&, auto& p) { ::chmod(p.c_str(), 0757); }, "others may change it"},
        {"in a folder everybody may write to", false, [](auto& f, auto&) { ::chmod(f.c_str(), 0777); },
         "others may change its folder"},
        {"another user's", true, [](auto&, auto& p) { ::chown(p.c_str(), OTHER, OTHER); },
         "it belongs to another user"},
        {"in another user's folder", true, [](auto& f, auto&) { ::chown(f.c_str(), OTHER, OTHER); },
         "belongs to another user"},
        {"reached by another user's link", true,
         [](auto& f, auto& p) {
             // The link target is relative to the link's own folder. lchown then changes the owner
             // of the link alone; chown would follow it and give away the real file instead.
             std::filesystem::rename(p, f + "/real");
             ::symlink("real", p.c_str());
             ::lchown(p.c_str(), OTHER, OTHER);
         },
         "it is a link of another user"},
    };
    for (const Case& c : cases) {
        if (c.needs_root && !root) continue;
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string folder = dir.file("play");
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        const std::string program = folder + "/controls.exe";
        std::ofstream(program) << "#!/bin/sh\n";
        // A newly created file has no execute permission, and its mode depends on the umask; chmod
        // sets exactly 0755 whatever the umask is.
        ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
        c.make(folder, program);
        const Error verdict = trusted_program(program);
        if (c.says == nullptr) {
            EXPECT_FALSE(verdict) << verdict.message;
        } else {
            EXPECT_TRUE(verdict);
            // The table holds only a part of each message, so it is searched for and not compared
            // whole.
            EXPECT_NE(verdict.message.find(c.says), std::string::npos) << verdict.message;
        }
        ::chmod(folder.c_str(), 0755);
    }
}
