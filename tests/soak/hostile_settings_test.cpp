// The two settings files as hostile input, through the whole program: with
// whatever stands in the current directory under those names the program
// starts, shows the title screen, plays the one-player set-up and the
// computer level the fields mean, draws the names as stored, and never
// writes to either file.
//
// Cases that need an unreadable file or a read-only directory run in a
// child process without root's rights when the tests run as root (root
// reads and writes through any permission).

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/board.hpp"
#include "platform/screen.hpp"
#include "soak/soak_support.hpp"
#include "support/sim.hpp"

namespace soak {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// ---- What stands in the directory under a file's name -------------------------------

enum class Kind { missing, bytes, directory, unreadable, fifo, dangling_link, link_to_file, huge_sparse };

// The bytes count only for the kinds that write a file: bytes, unreadable, link_to_file and
// huge_sparse. For the others make() ignores them.
struct Placed {
    Kind kind = Kind::missing;
    std::string bytes;  // the content (the start of a huge file, the link's target's content)
};

Placed missing() { return {Kind::missing, ""}; }
Placed bytes(std::string b) { return {Kind::bytes, std::move(b)}; }
Placed of(Kind k, std::string b = "") { return {k, std::move(b)}; }

// 50 MiB, or 52,428,800 bytes. Only the given start is written; the file is then stretched to this
// length, and the stretched part reads as zero bytes.
constexpr std::size_t HUGE_SIZE = 50u * 1024 * 1024;

// A record of 128 bytes: text, then fill.
std::string record(const std::string& text, char fill = ' ') { return text + std::string(128 - text.size(), fill); }
// The names file: two records of anything, then the two name records.
std::string names(const std::string& first, const std::string& second) {
    // The 256 fill bytes put the first name at offset 256 and the second at 384, 512 bytes in all.
    // A text passed to record() must not exceed 128 bytes: the unsigned subtraction would wrap
    // round and the string constructor would throw.
    return std::string(256, '#') + record(first) + record(second);
}

// ---- The cases ---------------------------------------------------------------------

struct HostileCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    Placed settings;  // "data.DAT"
    Placed names;     // "DATa.DAT"
    // The directory gets mode 0555 once the files are placed. Root could still write there, so
    // run_case() moves such a case into an unprivileged child.
    bool read_only_directory = false;
    // What the fields mean.
    bool mouse = false;   // the one-player set-up is mouse play
    // False stands for every lower level alike; the check then expects a block at keypad 3 and no
    // point for the computer.
    bool level3 = false;  // the computer takes a winning cell
    // Nine bytes, compared one by one with the screen. A name holding zero bytes needs the s
    // suffix on its literal, since a plain literal would end at the first zero.
    std::string first_name = std::string(9, '\0');
    std::string second_name = std::string(9, '\0');
    // With 1 the first player has the number pad and the second the mouse; with 2 it is the other
    // way round. 0 also skips the check of both names on the two-player screen.
    int layout = 0;  // two-player control layout 1 or 2; 0: not looked at
};

// GoogleTest finds this by argument-dependent lookup and prints just the case's name for a
// parameter, instead of dumping the raw bytes of the object.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// Must stay above CASES: both are built at run time, in the order they are defined in this file,
// and CASES copies this string.
const std::string NO_NAME(9, '\0');

// Entries are filled by position, so the order of HostileCase's fields matters and fields left out
// at the end keep their defaults. In the settings the control field starts at byte 1 and the level
// at byte 129. In "three_hundred_bytes", "1" gives number pad play and the "3" after 128 bytes
// gives level 3; the names file has 256 + 9 + 35 = 300 bytes, so it ends before offset 384 and the
// second name stays nine zeros. Literals split as "\0" "3" keep the digit from joining the octal
// escape.
const HostileCase CASES[] = {
    {"neither_file", missing(), missing()},
    {"both_empty", bytes(""), bytes("")},
    {"one_byte", bytes("2"), bytes("A"), false, true},
    {"exactly_one_record", bytes(record("2")), bytes(std::string(128, 'Q')), false, true, false, NO_NAME, NO_NAME, 2},
    {"level_in_byte_129", bytes(record("1") + "3"), bytes(std::string(256, 'x') + "Z"), false, false, true,
     "Z"s + std::string(8, '\0'), NO_NAME, 1},
    {"level_in_bytes_129_130", bytes(record("2") + "3 "), bytes(std::string(256, 'x') + "ZY"), false, true, true,
     "ZY"s + std::string(7, '\0'), NO_NAME, 2},
    {"three_hundred_bytes", bytes(record("1") + record("3") + std::string(44, '9')),
     bytes(std::string(256, ' ') + "PETRONELA" + std::string(35, '!')), false, false, true, "PETRONELA", NO_NAME, 1},
    {"huge_sparse_files", of(Kind::huge_sparse, record("2") + "3"),
     of(Kind::huge_sparse, names("ALEXANDRA", "BORISLAVA")), false, true, true, "ALEXANDRA", "BORISLAVA", 2},
    {"runs_of_code_0", bytes(std::string(20, '\0') + "2" + std::string(107, '\0') + "\0" "3"s),
     bytes(std::string(256, '\0') + "\0\0AB\0\0CD\0X"s + std::string(118, '\0') + std::string(9, '\0')), false, false,
     false, "\0\0AB\0\0CD\0"s, NO_NAME},
    {"long_digit_runs", bytes("22222222222222222222" "2" + std::string(107, ' ') + "333333"), bytes("")},
    {"huge_exponent", bytes(record("1e999") + "3e0  "), bytes(""), false, false, true},
    {"minus_zero", bytes(record("-0") + "-3"), bytes("")},
    {"trailing_point", bytes(record("2.") + "3."), bytes(""), false, true, true, NO_NAME, NO_NAME, 2},
    {"blank_and_plus", bytes(record(" +2") + " +3"), bytes(""), false, true, true, NO_NAME, NO_NAME, 2},
    {"tabs_and_line_feeds", bytes(record("\t\n\t 2") + "\n3"), bytes(""), false, true, true, NO_NAME, NO_NAME, 2},
    {"carriage_return_is_no_blank", bytes(record("\r2") + "\v3"), bytes("")},
    {"exponent_forms", bytes(record("0.2e1") + "30e-1"), bytes(""), false, true, true, NO_NAME, NO_NAME, 2},
    {"number_then_junk", bytes(record("1abc") + "3xyz9"), bytes(""), false, false, true, NO_NAME, NO_NAME, 1},
    {"junk_then_number", bytes(record("x2") + "x3"), bytes("")},
    {"fraction_is_no_setting", bytes(record("1.5") + "2.999"), bytes("")},
    {"control_codes_in_names", bytes(record("1")),
     bytes(names("\x01\x02\x03\x07\x08\x09\x0a\x0d\x1b", "\x0b\x0c\x0e\x0f\x10\x11\x1a\x1e\x1f")), false, false,
     false, "\x01\x02\x03\x07\x08\x09\x0a\x0d\x1b", "\x0b\x0c\x0e\x0f\x10\x11\x1a\x1e\x1f", 1},
    {"upper_half_bytes_in_names", bytes(record("2")),
     bytes(names("\x80\x81\x9b\xb0\xb1\xb2\xc4\xcd\xdb", "\xe0\xf0\xf7\xf8\xfa\xfb\xfd\xfe\xff")), false, true,
     false, "\x80\x81\x9b\xb0\xb1\xb2\xc4\xcd\xdb", "\xe0\xf0\xf7\xf8\xfa\xfb\xfd\xfe\xff", 2},
    {"ten_letters_show_nine", bytes(record("1")), bytes(names("ABCDEFGHIJ", "KLMNOPQRST")), false, false, false,
     "ABCDEFGHI", "KLMNOPQRS", 1},
    {"directories", of(Kind::directory), of(Kind::directory)},
    {"unreadable_files", of(Kind::unreadable, record("2") + "3"), of(Kind::unreadable, names("ALEXANDRA", "BORIS"))},
    {"read_only_directory_files_missing", missing(), missing(), true},
    {"read_only_directory_with_files", bytes(record("2") + "3"), bytes(names("ANA", "BO")), true, true, true,
     "ANA      ", "BO       ", 2},
    {"fifos", of(Kind::fifo), of(Kind::fifo)},
    {"dangling_links", of(Kind::dangling_link), of(Kind::dangling_link)},
    {"links_to_files", of(Kind::link_to_file, record("2") + "3"), of(Kind::link_to_file, names("LINKED", "TOO")),
     false, true, true, "LINKED   ", "TOO      ", 2},
};

// ---- Making the directory and looking at it afterwards --------------------------------

struct Standing {
    // False leaves all the other fields at their defaults, so two looks at a missing path compare
    // equal.
    bool exists = false;
    fs::file_type type = fs::file_type::none;
    std::uintmax_t size = 0;
    // Enough to cover the small files whole. For the huge ones a change further on has to show
    // through size or mtime.
    std::string start;  // up to the first 1024 bytes
    // Only the modification time is kept, not the access time, because the program is allowed to
    // read the files.
    timespec mtime{};
    mode_t mode = 0;
};

// Describes the path without disturbing it. lstat() looks at a link itself rather than its target,
// and only a regular file is opened: opening a fifo for reading would block until a writer came.
Standing standing(const fs::path& p) {
    Standing s;
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return s;
    s.exists = true;
    s.mode = st.st_mode;
    s.mtime = st.st_mtim;
    s.size = static_cast<std::uintmax_t>(st.st_size);
    if (S_ISREG(st.st_mode)) {
        s.type = fs::file_type::regular;
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        // An unreadable file fails to open here, which leaves the start empty. That happens both
        // before and after the run, so the comparison still holds on the remaining fields.
        if (fd >= 0) {
            char buffer[1024];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) s.start.assign(buffer, static_cast<std::size_t>(n));
            ::close(fd);
        }
    } else if (S_ISDIR(st.st_mode)) {
        s.type = fs::file_type::directory;
    } else if (S_ISFIFO(st.st_mode)) {
        s.type = fs::file_type::fifo;
    } else if (S_ISLNK(st.st_mode)) {
        s.type = fs::file_type::symlink;
    }
    return s;
}

// Comparing the time to the nanosecond lets a rewrite with identical bytes show up too, and the
// mode catches changed permissions.
bool same(const Standing& a, const Standing& b) {
    return a.exists == b.exists && a.type == b.type && a.size == b.size && a.start == b.start &&
           a.mtime.tv_sec == b.mtime.tv_sec && a.mtime.tv_nsec == b.mtime.tv_nsec && a.mode == b.mode;
}

void write_bytes(const fs::path& p, const std::string& b) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot write " + p.string());
    // Opening has already created or emptied the file, so empty content needs no write. A short
    // write counts as failure, since the case would otherwise run on the wrong content.
    if (!b.empty() && ::write(fd, b.data(), b.size()) != static_cast<ssize_t>(b.size())) {
        ::close(fd);
        throw std::runtime_error("cannot write " + p.string());
    }
    ::close(fd);
}

// Puts one entry into the directory under the given name. Link targets are relative, so they
// resolve against the directory that holds the link.
void make(const fs::path& dir, const char* name, const Placed& f) {
    const fs::path p = dir / name;
    switch (f.kind) {
        case Kind::missing: break;
        case Kind::bytes: write_bytes(p, f.bytes); break;
        case Kind::directory: fs::create_directory(p); break;
        case Kind::unreadable:
            // The content goes in first: once the mode is 0, an unprivileged user could no longer
            // open the file to write it.
            write_bytes(p, f.bytes);
            ::chmod(p.c_str(), 0);
            break;
        case Kind::fifo: ::mkfifo(p.c_str(), 0644); break;
        // The target lies in a subdirectory that does not exist, so even an open with O_CREAT
        // through the link cannot make the file.
        case Kind::dangling_link: fs::create_symlink(std::string("nowhere/") + name, p); break;
        case Kind::link_to_file:
            write_bytes(dir / (std::string("real-") + name), f.bytes);
            fs::create_symlink(std::string("real-") + name, p);
            break;
        case Kind::huge_sparse: {
            write_bytes(p, f.bytes);
            // truncate() lengthens the file without writing the added bytes, which keeps the case
            // quick.
            if (::truncate(p.c_str(), static_cast<off_t>(HUGE_SIZE)) != 0) throw std::runtime_error("cannot grow " + p.string());
            break;
        }
    }
}

// ---- Playing through the program ---------------------------------------------------------

struct Failures {
    // Failures are gathered as text instead of being raised as GoogleTest assertions, because
    // play_case() may run in a forked child whose assertions the parent would never see. A failed
    // check does not stop the play either.
    std::vector<std::string> list;
    void expect(bool holds, const std::string& what) {
        if (!holds) list.push_back(what);
    }
};

// Whether the nine name bytes stand at (row, column) in the colour.
bool name_shown(int row, int column, const std::string& name, int colour) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        // The cast matters for codes from 0x80 up: where char is signed, 0xdb would otherwise
        // arrive as -37 instead of 219.
        if (!reader::glyph_in_colour(row, column + static_cast<int>(i), static_cast<unsigned char>(name[i]), colour)) return false;
    }
    return true;
}

// Plays one case from start to finish and returns what went wrong. The files are placed before the
// program starts, and their state is taken in between, so any later difference arose during the
// run.
Failures play_case(const HostileCase& c) {
    Failures f;
    Checker checker;
    CheckedRun run(checker);
    sim::Sim& s = run.sim();
    const fs::path dir = s.directory();
    make(dir, "data.DAT", c.settings);
    make(dir, "DATa.DAT", c.names);
    const Standing settings_before = standing(dir / "data.DAT");
    const Standing names_before = standing(dir / "DATa.DAT");
    // The "real-" files exist only for link_to_file. They are watched separately because a write
    // through the link would leave the link itself unchanged.
    const Standing settings_target_before = standing(dir / "real-data.DAT");
    const Standing names_target_before = standing(dir / "real-DATa.DAT");
    // Comes after make(), which could not create entries in a directory of mode 0555 without
    // root's rights.
    if (c.read_only_directory) ::chmod(dir.c_str(), 0555);

    // One input, then a settle, so that the next input or check does not meet the program halfway
    // through its reaction.
    auto step = [&](const std::function<void()>& act) {
        act();
        run.settle();
    };

    run.start();
    View v = look();
    f.expect(v.screen == Screen::title && v.menu, "the title screen with its menu is not shown");
    f.expect(shell::shell_state().selected_item == 1 && reader::outline_in(reader::MENU_FRAMES[0], platform::LIGHT_RED),
             "the menu does not start with its first item framed");

    // One player: the set-up the control setting asks for, the first name.
    step([&] { s.enter(); });
    v = look();
    f.expect(v.screen == Screen::solo_game, "ONE PLAYER MODE did not start a one-player game");
    f.expect(text_is(12, 5, c.mouse ? "with mouse" : "with num pad"),
             c.mouse ? "the one-player game is not mouse play" : "the one-player game is not keypad play");
    f.expect(name_shown(11, 5, c.first_name, platform::MAGENTA), "the first name is not drawn as stored");

    // The level: crosses at keypad 1 and 9, rings at 4 and 5, drawn by a
    // resumed game; the cross at keypad 2 threatens the bottom row while the
    // rings can complete the middle row.  Only level 3 takes the win.
    game::series().board.cell[static_cast<std::size_t>(cell_of(1))] = game::MARK_ONE;
    game::series().board.cell[static_cast<std::size_t>(cell_of(9))] = game::MARK_ONE;
    game::series().board.cell[static_cast<std::size_t>(cell_of(4))] = game::MARK_TWO;
    game::series().board.cell[static_cast<std::size_t>(cell_of(5))] = game::MARK_TWO;
    checker.board_set_by_test(1);  // the box over the old screen
    step([&] { s.esc(); });
    // Enter alone takes the box's preselected answer, No. To give up, the steps further down press
    // the left arrow first to reach Yes.
    step([&] { s.enter(); });  // No: the game is built again from the board
    if (c.mouse) {
        const auto [x, y] = cell_centre(2);
        step([&] { s.click(x, y); });
    } else {
        step([&] { s.keypad(2); });
    }
    const Cells after = board_cells();
    if (c.level3) {
        // Rings at 4, 5 and 6 complete the middle row, so the score must have risen to 1 as well.
        f.expect(after[static_cast<std::size_t>(cell_of(6))] == game::MARK_TWO && game::series().score_two == 1,
                 "the computer did not take its winning cell at level 3");
    } else {
        f.expect(after[static_cast<std::size_t>(cell_of(3))] == game::MARK_TWO && game::series().score_two == 0,
                 "the computer did not block (it plays level 3 or worse)");
    }

    // Back to the title screen, then two players.
    if (look().prompt) step([&] { s.space(); });
    step([&] { s.esc(); });
    step([&] { s.grey_left(); });
    step([&] { s.enter(); });
    f.expect(look().screen == Screen::title, "Yes to giving up did not lead back to the title screen");
    step([&] { s.grey_down(); });
    step([&] { s.enter(); });
    v = look();
    f.expect(v.screen == Screen::duo_game, "TWO PLAYER MODE did not start a two-player game");
    // Cases with layout 0 still start and leave the two-player game; only its labels and names go
    // unchecked.
    if (c.layout != 0) {
        const bool mouse_first = c.layout == 2;
        f.expect(text_is(12, 5, mouse_first ? "with mouse" : "with num pad") &&
                     text_is(12, 65, mouse_first ? "with num pad" : "with mouse"),
                 "the two-player control labels are not those of the setting");
        f.expect(name_shown(11, 5, c.first_name, platform::MAGENTA), "the first name is not drawn as stored (two players)");
        f.expect(name_shown(11, 65, c.second_name, platform::LIGHT_GREEN), "the second name is not drawn as stored");
    }
    step([&] { s.esc(); });
    step([&] { s.grey_left(); });
    step([&] { s.enter(); });
    f.expect(look().screen == Screen::title, "the two-player series did not end at the title screen");
    // Asked once at the end, so it covers the one-player and the two-player part together.
    f.expect(!checker.failed(), "a wait found the program inconsistent: " + checker.violation());
    f.expect(!s.ended(), "the program ended");

    // Gives the owner write permission back, without which the entries of the directory could not
    // be removed by an ordinary user.
    if (c.read_only_directory) ::chmod(dir.c_str(), 0755);

    // Only ever read: what stood there stands there unchanged; a missing file
    // is created empty where the directory allows it.
    for (auto [name, before] : {std::pair{"data.DAT", settings_before}, std::pair{"DATa.DAT", names_before}}) {
        const Standing now = standing(dir / name);
        if (before.exists) {
            f.expect(same(before, now), std::string(name) + " was changed");
        } else if (c.read_only_directory) {
            f.expect(!now.exists, std::string(name) + " was created in a read-only directory");
        } else {
            f.expect(now.exists && now.type == fs::file_type::regular && now.size == 0,
                     std::string(name) + " missing was not created empty");
        }
    }
    // In cases without such a link both looks find nothing and compare equal, so the check needs
    // no condition.
    f.expect(same(settings_target_before, standing(dir / "real-data.DAT")), "the file behind the data.DAT link changed");
    f.expect(same(names_target_before, standing(dir / "real-DATa.DAT")), "the file behind the DATa.DAT link changed");
    f.expect(!fs::exists(dir / "nowhere"), "a file was created through a dangling link");
    return f;
}

// Runs the case without root's rights when that matters: in a child that
// has dropped to the unprivileged user, reporting its failures through a pipe.
std::vector<std::string> run_case(const HostileCase& c) {
    const bool needs_plain_user = c.read_only_directory || c.settings.kind == Kind::unreadable ||
                                  c.names.kind == Kind::unreadable;
    // Without root's rights the permissions already bind this process, so the case runs directly,
    // as do the cases that do not depend on permissions.
    if (!needs_plain_user || ::geteuid() != 0) return play_case(c).list;

    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {"cannot make a pipe"};
    const pid_t child = ::fork();
    if (child < 0) return {"cannot fork"};
    // The child leaves through _exit() so that it neither returns into the test runner nor runs
    // the exit handlers and buffer flushes that belong to the parent.
    if (child == 0) {
        ::close(pipe_fds[0]);
        std::string out;
        constexpr uid_t NOBODY = 65534;
        // The order is essential: groups go first and the user last, because after setuid() the
        // process would no longer have the right to change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) {
            out = "cannot drop root's rights\n";
        } else {
            // Each failure ends in a line feed, which the parent uses to split the text again.
            for (const std::string& line : play_case(c).list) out += line + "\n";
        }
        if (!out.empty() && ::write(pipe_fds[1], out.data(), out.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string text;
    char buffer[512];
    // Reads to the end before waiting for the child: were the pipe full, the child would block in
    // write() and the parent in waitpid(). The end is seen only because the parent has closed its
    // own copy of the writing end.
    for (;;) {
        const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::vector<std::string> list;
    std::size_t from = 0;
    // For "a\nb\n" this yields "a" and "b". Text after the last line feed is dropped.
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1) list.push_back(text.substr(from, nl - from));
    // A child that crashed may have sent nothing, and an empty list would pass for success; the
    // exit status turns that into a failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) list.push_back("the unprivileged run did not finish normally");
    return list;
}

class HostileSettings : public ::testing::TestWithParam<HostileCase> {};

// Failures are raised here, in the parent process, one per message, whether the case ran directly
// or in a child.
TEST_P(HostileSettings, TheProgramStartsShowsWhatTheFieldsMeanAndWritesNothing) {
    const std::vector<std::string> failures = run_case(GetParam());
    for (const std::string& f : failures) ADD_FAILURE() << f;
    EXPECT_TRUE(failures.empty());
}

// Names each test after its case instead of its index, so a single one can be picked with a filter
// ending in, say, "/fifos".
INSTANTIATE_TEST_SUITE_P(Cases, HostileSettings, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace soak
