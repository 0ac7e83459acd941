// Saving the settings: the file layout the game reads, the bytes a save
// must keep, and what a failed save leaves behind.
#include "controls/settings_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <functional>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "controls/controls.hpp"
#include "data/settings.hpp"
#include "support/sim.hpp"

namespace {

using controls::NAMES_FILE;
using controls::SaveFault;
using controls::SaveStage;
using controls::SavedValues;
using controls::SETTINGS_FILE;

// Copies as std::string, so that they can be joined to paths and passed on with c_str(). The two
// names, data.DAT and DATa.DAT, differ in the case of their letters alone, so these tests need a
// file system that tells case apart.
const std::string DATA(SETTINGS_FILE);
const std::string NAMES(NAMES_FILE);

// The bytes of a file that is not blank anywhere, so that a byte the save
// should have kept but blanked, moved or dropped shows up.
std::string pattern_bytes(std::size_t length) {
    std::string s(length, '\0');
    // Gives values from 1 to 251, so no byte is zero. Byte 0 is 4, byte 1 is 11, and so on in
    // steps of 7 modulo 251; the sequence repeats only after 251 bytes, so bytes moved by a few
    // places no longer match.
    for (std::size_t i = 0; i < length; ++i) s[i] = static_cast<char>((i * 7 + 3) % 251 + 1);
    return s;
}

// The bare names of what lies in dir, without "." and "..". Names that start with a dot are
// included, which is how a temporary file left behind by a save is noticed. A set makes the order
// of the listing irrelevant.
std::set<std::string> directory_entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// A save that worked; one that did not shows why.
#define ASSERT_SAVED(save)                                   \
    do {                                                     \
        const platform::Error failed_ = (save);              \
        ASSERT_FALSE(failed_) << failed_.message;            \
    } while (false)

// Each Sim works in a fresh empty directory of its own.
class SaveTest : public ::testing::Test {
protected:
    // The controls state is global and outlives a test, so it is reset for each one. The sim
    // member is already built when SetUp runs. Tests mix relative names with sim.directory(),
    // which works because the Sim's directory is the current one.
    void SetUp() override { controls::reset_state(); }
    sim::Sim sim;
};

// ---- The layout --------------------------------------------------------------

TEST_F(SaveTest, NewFilesHoldTheFourFieldsPaddedWithBlanksAndNothingMore) {
    // The second name has nine characters, the longest a player can enter, while its field is ten
    // bytes wide.
    const SavedValues values{2, 3, "Ann", "ABCDEFGHI"};
    ASSERT_SAVED(controls::save_settings(values));

    // 394 is where the last field ends: offset 384 plus its width of 10. Byte 393 stays blank
    // behind the nine letters. Both files get the same four fields, although the program reads the
    // settings from one and the names from the other.
    std::string expected(394, ' ');
    expected[0] = '2';
    expected[128] = '3';
    expected.replace(256, 3, "Ann");
    expected.replace(384, 9, "ABCDEFGHI");
    EXPECT_EQ(sim.read_file(DATA), expected);
    EXPECT_EQ(sim.read_file(NAMES), expected);
}

// Values to save and the names as the game's loader must return them, which is padded with blanks
// to nine characters.
struct RoundTrip {
    SavedValues values;
    std::string first_read, second_read;  // the nine characters the game shows
};

TEST_F(SaveTest, WhatIsSavedIsWhatTheGamesReaderReadsBack) {
    // The last two cases hold blanks inside and in front of a name. These belong to the name and
    // must come back; only blanks at the end cannot be told from padding.
    const std::vector<RoundTrip> cases = {
        {{1, 1, "", ""}, "         ", "         "},
        {{2, 2, "Bo", "Al"}, "Bo       ", "Al       "},
        {{1, 3, "ABCDEFGHI", "123456789"}, "ABCDEFGHI", "123456789"},
        {{2, 3, "a b", " ~!@#"}, "a b      ", " ~!@#    "},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.values.first_name + "/" + c.values.second_name);
        ASSERT_SAVED(controls::save_settings(c.values));
        // Clears what the previous case loaded. Without this a load that read nothing could pass
        // on old values.
        data::settings() = data::Settings{};
        data::load_settings();
        const data::Settings& s = data::settings();
        EXPECT_EQ(s.control_setting, c.values.control_setting);
        EXPECT_EQ(s.computer_level, c.values.computer_level);
        EXPECT_EQ(s.first_name, c.first_read);
        EXPECT_EQ(s.second_name, c.second_read);
        // The control setting has a reader of its own besides load_settings(), and the two must
        // agree on the saved file.
        EXPECT_EQ(data::read_control_setting(), c.values.control_setting);

        // And the setup program, started again, shows the same values.
        const SavedValues shown = controls::values_from_settings();
        EXPECT_EQ(shown.control_setting, c.values.control_setting);
        EXPECT_EQ(shown.computer_level, c.values.computer_level);
        // The setup program drops blanks at the end of a name. For "Bo" the last non-blank is at
        // 1, so two characters are kept. For an empty name find_last_not_of gives npos, and adding
        // 1 wraps to 0, which gives the empty string.
        EXPECT_EQ(shown.first_name, c.values.first_name.substr(0, c.values.first_name.find_last_not_of(' ') + 1));
        EXPECT_EQ(shown.second_name, c.values.second_name.substr(0, c.values.second_name.find_last_not_of(' ') + 1));
    }
}

// A field is written over its full width, so the shorter "Al" must not leave "exandra" of the
// first save behind it.
TEST_F(SaveTest, ASecondSaveOverwritesLongerValuesCompletely) {
    ASSERT_SAVED(controls::save_settings({2, 3, "Alexandra", "Maximilia"}));
    ASSERT_SAVED(controls::save_settings({1, 1, "Al", "Max"}));
    data::load_settings();
    EXPECT_EQ(data::settings().first_name, "Al       ");
    EXPECT_EQ(data::settings().second_name, "Max      ");
    EXPECT_EQ(data::settings().control_setting, 1);
}

// ---- Bytes that must survive ----------------------------------------------------

bool in_a_field(std::size_t i) {
    // The fields come from the writer's own table, so this helper follows a change of layout. The
    // numbers written out in the tests do not and would have to be changed by hand.
    const controls::Field fields[] = {controls::CONTROL_FIELD, controls::LEVEL_FIELD, controls::FIRST_NAME_FIELD,
                                      controls::SECOND_NAME_FIELD};
    for (const auto& f : fields) {
        // The end is exclusive: the level field with offset 128 and width 5 covers bytes 128 to
        // 132.
        if (i >= f.offset && i < f.offset + f.width) return true;
    }
    return false;
}

TEST_F(SaveTest, EveryByteOutsideTheFieldsIsKeptAndShortFilesGrowOnlyToTheLastField) {
    // Lengths that end before, inside and after each field.
    for (std::size_t length : {0, 10, 20, 100, 130, 256, 300, 390, 393, 394, 395, 1000}) {
        SCOPED_TRACE(length);
        const std::string old_data = pattern_bytes(length);
        // The names file gets the same bytes in reverse order. If a save took the kept bytes of
        // one file from the other, the comparison below would show it.
        std::string old_names = old_data;
        std::reverse(old_names.begin(), old_names.end());
        sim.write_file(DATA, old_data);
        sim.write_file(NAMES, old_names);

        ASSERT_SAVED(controls::save_settings({2, 3, "Eve", "Zed"}));

        for (const auto& [name, old] : {std::pair{DATA, old_data}, std::pair{NAMES, old_names}}) {
            SCOPED_TRACE(name);
            const std::string now = sim.read_file(name);
            // A file shorter than 394 bytes grows to that size and a longer one keeps its length;
            // a save never shortens a file.
            ASSERT_EQ(now.size(), std::max<std::size_t>(length, 394));
            for (std::size_t i = 0; i < now.size(); ++i) {
                if (in_a_field(i)) continue;
                // Bytes that the old file did not have are filled with blanks. With length 130,
                // bytes 20 to 127 must be the old ones, while the gap from 133 to 255 must be
                // blank.
                const char want = i < old.size() ? old[i] : ' ';
                ASSERT_EQ(now[i], want) << "byte " << i;
            }
            // The four fields are compared over their full widths of 20, 5, 10 and 10 bytes,
            // padding included.
            EXPECT_EQ(now.substr(0, 20), "2                   ");
            EXPECT_EQ(now.substr(128, 5), "3    ");
            EXPECT_EQ(now.substr(256, 10), "Eve       ");
            EXPECT_EQ(now.substr(384, 10), "Zed       ");
        }
    }
}

// The save puts a new file in the old one's place by renaming a temporary. The mode therefore does
// not carry over by itself and has to be copied.
TEST_F(SaveTest, AFileKeepsItsPermissions) {
    sim.write_file(DATA, "1");
    ASSERT_EQ(::chmod((sim.directory() + "/" + DATA).c_str(), 0640), 0);
    ASSERT_SAVED(controls::save_settings({2, 1, "", ""}));
    struct stat st {};
    ASSERT_EQ(::stat((sim.directory() + "/" + DATA).c_str(), &st), 0);
    // st_mode also holds the file type; 07777 leaves just the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// ---- Failures ---------------------------------------------------------------------

struct FaultCase {
    // The stage and the file together pick a single step of the save to fail; every step before it
    // is really carried out.
    SaveStage stage;
    std::string_view file;
    std::string_view says;  // part of the message
};

TEST_F(SaveTest, ASaveThatFailsAnywhereLeavesBothOldFilesAndNoTemporaryFile) {
    const std::vector<FaultCase> cases = {
        {SaveStage::read_old, SETTINGS_FILE, "cannot read data.DAT"},
        {SaveStage::read_old, NAMES_FILE, "cannot read DATa.DAT"},
        {SaveStage::create_temporary, SETTINGS_FILE, "cannot write data.DAT"},
        {SaveStage::create_temporary, NAMES_FILE, "cannot write DATa.DAT"},
        {SaveStage::write_temporary, SETTINGS_FILE, "cannot write data.DAT"},
        {SaveStage::write_temporary, NAMES_FILE, "cannot write DATa.DAT"},
        {SaveStage::sync_temporary, SETTINGS_FILE, "cannot write data.DAT"},
        {SaveStage::sync_temporary, NAMES_FILE, "cannot write DATa.DAT"},
        // Interrupted before the first rename (the names file goes first):
        // nothing has been replaced.
        {SaveStage::rename_temporary, NAMES_FILE, "cannot replace DATa.DAT"},
        // The names file is already replaced when the settings file fails:
        // it must be put back.
        {SaveStage::rename_temporary, SETTINGS_FILE, "cannot replace data.DAT"},
    };
    // 20 bytes of control setting, 108 of filler and 5 of level make 133 bytes, so the level lies
    // at offset 128. This file is shorter than the full layout and the names file is longer, so a
    // restored file must also get its old length back.
    const std::string old_data = "1                   " + std::string(108, 'x') + "2    ";
    const std::string old_names = pattern_bytes(500);
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(std::string(c.says));
        // Both files are written anew for each case, so damage done by one case cannot show up in
        // the next.
        sim.write_file(DATA, old_data);
        sim.write_file(NAMES, old_names);
        const SaveFault fault{c.stage, c.file};

        // The fault is passed by pointer and is optional; the other tests leave it out and get an
        // ordinary save.
        const std::string message = controls::save_settings({2, 3, "New", "Names"}, &fault).message;

        EXPECT_NE(message.find("Not saved"), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(sim.read_file(DATA), old_data);
        EXPECT_EQ(sim.read_file(NAMES), old_names);
        // The exact set of names is compared, so a leftover temporary file fails the test as
        // surely as a missing old file.
        EXPECT_EQ(directory_entries(sim.directory()), (std::set<std::string>{DATA, NAMES}));
    }
}

TEST_F(SaveTest, AFailedSaveWithoutOldFilesLeavesNoFiles) {
    // The names file is in place when the settings file fails.
    const SaveFault fault{SaveStage::rename_temporary, SETTINGS_FILE};
    // An Error converts to true when something failed. Here there is no old names file to put
    // back, so undoing the first rename means removing the new one.
    EXPECT_TRUE(controls::save_settings({2, 3, "A", "B"}, &fault));
    EXPECT_TRUE(directory_entries(sim.directory()).empty());
}

TEST_F(SaveTest, AFullDiskStopsTheSaveBeforeAnythingChanges) {
    // A file size limit makes writes fail as a full disk does, for root too.
    sim.write_file(DATA, "2");
    // The old files are shorter than the limit of 100 bytes set below, while a saved file needs
    // 394, so the new contents cannot be written in full.
    sim.write_file(NAMES, "names");
    struct rlimit old_limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct sigaction ignore {}, old_action {};
    // A write beyond the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write returns an error that the save can handle.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old_action), 0);
    struct rlimit small = old_limit;
    // Only the soft limit is lowered. The hard limit stays, so the process can raise it again
    // without special rights.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    // The limit and the signal action hold for the whole process, so both are put back right after
    // the save, before a failed check could write anything.
    const std::string message = controls::save_settings({1, 3, "Ann", "Bob"}).message;

    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    ::sigaction(SIGXFSZ, &old_action, nullptr);
    // The names file is the first to be written, so it is the one named in the message.
    EXPECT_NE(message.find("cannot write DATa.DAT"), std::string::npos) << message;
    EXPECT_EQ(sim.read_file(DATA), "2");
    EXPECT_EQ(sim.read_file(NAMES), "names");
    EXPECT_EQ(directory_entries(sim.directory()), (std::set<std::string>{DATA, NAMES}));
}

TEST_F(SaveTest, AnUnwritableDirectoryIsReportedAndKeepsTheOldFiles) {
    // Root may write in a directory whatever its mode says, so the save would succeed.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from writing";
    sim.write_file(DATA, "2");
    sim.write_file(NAMES, "names");
    // The old files themselves stay writable. Making the temporary file is what fails, since that
    // needs write permission on the directory. The permission is given back before the checks, so
    // that files there can be made and removed again.
    ASSERT_EQ(::chmod(sim.directory().c_str(), 0555), 0);
    const std::string message = controls::save_settings({1, 3, "Ann", "Bob"}).message;
    ::chmod(sim.directory().c_str(), 0755);
    // The whole text is compared because it also tells the player a way out, the --play-folder
    // option.
    EXPECT_EQ(message,
              "Not saved: cannot write DATa.DAT: you may not write in this folder. Start the game with --play-folder "
              "to save in your own folder.");
    EXPECT_EQ(sim.read_file(DATA), "2");
    EXPECT_EQ(sim.read_file(NAMES), "names");
}

TEST_F(SaveTest, ADirectoryThatNoLongerExistsIsReported) {
    // Files cannot be made in a removed directory, whoever we are.
    const std::string gone = sim.directory() + "/gone";
    ASSERT_EQ(::mkdir(gone.c_str(), 0755), 0);
    const auto here = std::filesystem::current_path();
    // The process has to be inside the directory when it is removed. The relative file names of
    // the save then lead into a folder that no longer exists.
    std::filesystem::current_path(gone);
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    const std::string message = controls::save_settings({1, 3, "Ann", "Bob"}).message;
    // Goes back before the check, since the current directory is shared by the whole process and
    // later relative paths depend on it.
    std::filesystem::current_path(here);
    EXPECT_EQ(message, "Not saved: cannot write DATa.DAT: the folder is no longer there. Start the game again.");
}

TEST_F(SaveTest, ASettingsNameThatIsNoFileIsReportedAndTheOtherFileKept) {
    // A directory under the settings file's name cannot be replaced by a file, even by root, so
    // this test needs no skip.
    ASSERT_EQ(::mkdir((sim.directory() + "/" + DATA).c_str(), 0755), 0);
    sim.write_file(NAMES, "names");
    const std::string message = controls::save_settings({1, 3, "Ann", "Bob"}).message;
    EXPECT_NE(message.find("data.DAT is not an ordinary file"), std::string::npos) << message;
    EXPECT_EQ(sim.read_file(NAMES), "names");
}

// ---- Links, read-only files, other owners, temporaries, large files --------------

std::string fields_of(const std::string& bytes) {
    // Cuts out the four fields and joins them with bars, so one comparison covers them all and
    // shows which differs. The bytes must reach at least to offset 384; with fewer, substr throws.
    return bytes.substr(0, 20) + "|" + bytes.substr(128, 5) + "|" + bytes.substr(256, 10) + "|" + bytes.substr(384, 10);
}
// What fields_of() returns for a file after NEW_VALUES has been saved to it.
const std::string NEW_FIELDS = "2                   |3    |New       |Names     ";
const SavedValues NEW_VALUES{2, 3, "New", "Names"};

// The save has to work on the file behind each link: the temporary file replaces the target in its
// own folder. Renaming over the link itself would cut the connection to the shared file.
TEST_F(SaveTest, ALinkedSettingsFileIsReplacedWhereItLiesWithItsModeAndTheLinkStays) {
    const std::string shared = sim.directory() + "/shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    const std::string settings = shared + "/settings";
    const std::string names = shared + "/names";
    // The settings target is longer than the layout and the names target is shorter, so one keeps
    // its tail and the other grows. Each stream is a temporary object, closed at the end of its
    // statement, before the mode is set.
    std::ofstream(settings) << pattern_bytes(600);
    std::ofstream(names) << pattern_bytes(100);
    ASSERT_EQ(::chmod(settings.c_str(), 0640), 0);
    ASSERT_EQ(::chmod(names.c_str(), 0604), 0);
    // A relative target counts from the folder the link lies in, an absolute one does not. The
    // save has to resolve both.
    ASSERT_EQ(::symlink("shared/settings", DATA.c_str()), 0);  // relative
    ASSERT_EQ(::symlink(names.c_str(), NAMES.c_str()), 0);     // absolute

    ASSERT_SAVED(controls::save_settings(NEW_VALUES));

    for (const auto& [link, target, mode] : {std::tuple{DATA, settings, 0640u}, std::tuple{NAMES, names, 0604u}}) {
        SCOPED_TRACE(link);
        struct stat st {};
        // lstat looks at the link itself, while the stat further down looks at the file it leads
        // to.
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(fields_of(sim.read_file(link)), NEW_FIELDS);
    }
    // Behind the last field, from byte 394 on, the shared file must still hold its old bytes.
    EXPECT_EQ(sim.read_file(DATA).substr(394), pattern_bytes(600).substr(394));
    // Neither folder may hold a leftover: not the one with the targets, nor the one with the
    // links.
    EXPECT_EQ(directory_entries(shared), (std::set<std::string>{"settings", "names"}));
    EXPECT_EQ(directory_entries(sim.directory()), (std::set<std::string>{"shared", DATA, NAMES}));
}

TEST_F(SaveTest, WhatCannotBeSavedIsRefusedAndNothingChanges) {
    struct Case {
        const char* what;
        // Runs with the case's own Sim directory as the current one, which is why the relative
        // names in it are enough.
        std::function<void()> make;  // makes data.DAT
        std::string says;
    };
    // The read-only cases are not skipped for root, who could write such files anyway, so the
    // refusal has to go by the file's mode. In the last case only the beginning of the message is
    // compared, and the reason is left open.
    const std::vector<Case> cases = {
        {"a read-only file", [] { std::ofstream(DATA) << "1"; ::chmod(DATA.c_str(), 0444); },
         "Not saved: data.DAT is read-only. Make it writable and save again."},
        {"a link to a read-only file",
         [] {
             // The stream is closed at the end of this statement. The file can then be made
             // read-only and linked to.
             std::ofstream("target") << "1";
             ::chmod("target", 0400);
             ::symlink("target", DATA.c_str());
         },
         "Not saved: data.DAT is read-only. Make it writable and save again."},
        {"a link to a device", [] { ::symlink("/dev/null", DATA.c_str()); },
         "Not saved: data.DAT is not an ordinary file. Move it away and save again."},
        {"a link to a folder", [] { ::symlink("/", DATA.c_str()); },
         "Not saved: data.DAT is not an ordinary file. Move it away and save again."},
        {"a link to nothing", [] { ::symlink("gone/data", DATA.c_str()); },
         "Not saved: data.DAT is a link to a file that does not exist. Remove the link and save again."},
        {"a link that leads to itself", [] { ::symlink(DATA.c_str(), DATA.c_str()); },
         "Not saved: cannot follow the link data.DAT: its links lead round in a circle. Remove the link and save "
         "again."},
        {"a link to a file of a folder no file can be made in",
         [] { ::symlink("/proc/self/status", DATA.c_str()); }, "Not saved: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A second Sim beside the fixture's gives each case an empty directory, so links and files
        // of earlier cases are not in the way.
        sim::Sim own;
        c.make();
        own.write_file(NAMES, "names");
        // Taken after both entries are in place, so any difference later comes from the save: a
        // file added, removed or left half done.
        const std::set<std::string> before = directory_entries(own.directory());
        const std::string message = controls::save_settings(NEW_VALUES).message;
        // Only as many characters as the case gives are compared, so an expected text may be a
        // mere beginning.
        EXPECT_EQ(message.substr(0, c.says.size()), c.says) << message;
        EXPECT_EQ(own.read_file(NAMES), "names");
        EXPECT_EQ(directory_entries(own.directory()), before);
    }
}

TEST_F(SaveTest, OneFileUnderBothNamesIsWrittenOnceAndHardLinksEachGetTheSave) {
    // DATa.DAT a link to data.DAT: one file, still one after the save.
    sim.write_file(DATA, pattern_bytes(500));
    ASSERT_EQ(::symlink(DATA.c_str(), NAMES.c_str()), 0);
    // Both names lead to one file here. Handling them as two separate files would replace the same
    // target twice.
    ASSERT_SAVED(controls::save_settings(NEW_VALUES));
    struct stat st {};
    ASSERT_EQ(::lstat(NAMES.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(fields_of(sim.read_file(DATA)), NEW_FIELDS);
    EXPECT_EQ(sim.read_file(DATA).substr(394), pattern_bytes(500).substr(394));

    // Two hard links: two entries, both saved.
    sim::Sim other;
    other.write_file(DATA, pattern_bytes(500));
    // Hard links are two equal names for one file. A rename replaces one name only and leaves the
    // other with the old contents, so each of them needs its own replacement.
    ASSERT_EQ(::link(DATA.c_str(), NAMES.c_str()), 0);
    ASSERT_SAVED(controls::save_settings(NEW_VALUES));
    EXPECT_EQ(fields_of(other.read_file(DATA)), NEW_FIELDS);
    EXPECT_EQ(fields_of(other.read_file(NAMES)), NEW_FIELDS);
}

TEST_F(SaveTest, TemporariesOfAKilledSaveAreRemovedAndNothingElse) {
    sim.write_file(DATA, "1");
    // The form a save gives its temporaries: a dot, the name of the file, another dot and six
    // letters or digits.
    const std::set<std::string> stale = {".data.DAT.a1B2c3", ".DATa.DAT.zzzzzz"};
    // Near misses that must stay: three characters at the end, seven, a hyphen among the six, and
    // no dot in front. The clean-up may delete only what fits the form exactly.
    const std::set<std::string> not_ours = {".data.DAT.abc", ".data.DAT.abcdefg", ".data.DAT.ab-123", "data.DAT.abc123"};
    for (const auto& name : stale) sim.write_file(name, "half a save");
    for (const auto& name : not_ours) sim.write_file(name, "the player's");
    ASSERT_SAVED(controls::save_settings(NEW_VALUES));
    std::set<std::string> expected = not_ours;
    // Only the settings file existed before; the names file is expected as well because the save
    // creates it.
    expected.insert(DATA);
    expected.insert(NAMES);
    EXPECT_EQ(directory_entries(sim.directory()), expected);
}

TEST_F(SaveTest, AnotherOwnersFileKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
    sim.write_file(DATA, pattern_bytes(400));
    // A file newly made by root belongs to root. Since the save replaces the file, it has to give
    // the new one the old owner and group too.
    ASSERT_EQ(::chown(DATA.c_str(), 12345, 23456), 0);
    ASSERT_EQ(::chmod(DATA.c_str(), 0660), 0);
    ASSERT_SAVED(controls::save_settings(NEW_VALUES));
    struct stat st {};
    ASSERT_EQ(::stat(DATA.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 23456u);
    // The mode is checked together with the owner, as both have to be carried over to the
    // replacement.
    EXPECT_EQ(st.st_mode & 07777, 0660u);
}

TEST_F(SaveTest, ALargeSparseFileKeepsItsHolesAndItsBytes) {
    // 128 MiB, that is 134217728 bytes. Copying the file with its holes written out would need
    // that much disk for each of the two files.
    constexpr off_t SIZE = 128LL << 20;
    for (const std::string& name : {DATA, NAMES}) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // Setting the length without writing leaves the whole file a hole. The eight bytes written
        // next at 64 MiB are the only data in it.
        ASSERT_EQ(::ftruncate(fd, SIZE), 0);
        ASSERT_EQ(::pwrite(fd, "far away", 8, SIZE / 2), 8);
        ::close(fd);
    }
    ASSERT_SAVED(controls::save_settings(NEW_VALUES));
    for (const std::string& name : {DATA, NAMES}) {
        SCOPED_TRACE(name);
        const int fd = ::open(name.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        char head[394];
        ASSERT_EQ(::pread(fd, head, sizeof head, 0), 394);
        // The buffer has no zero at its end, so the string is built with an explicit length.
        EXPECT_EQ(fields_of(std::string(head, sizeof head)), NEW_FIELDS);
        char far[8];
        // The data in the middle lies far behind the fields and must still be at the same offset.
        ASSERT_EQ(::pread(fd, far, sizeof far, SIZE / 2), 8);
        EXPECT_EQ(std::string(far, 8), "far away");
        struct stat st {};
        ASSERT_EQ(::fstat(fd, &st), 0);
        ::close(fd);
        EXPECT_EQ(st.st_size, SIZE);
        // st_blocks counts units of 512 bytes. A file that kept its holes uses less than 1 MiB on
        // disk, although its length is 128 MiB.
        EXPECT_LT(st.st_blocks * 512, 1 << 20) << "the holes were filled";
    }
}

TEST_F(SaveTest, AnotherUsersLinkIsFollowedOnlyToThatUsersOwnFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a link to another owner";
    // Ours, behind their link: not followed.
    std::ofstream("ours") << pattern_bytes(400);
    ASSERT_EQ(::symlink("ours", DATA.c_str()), 0);
    // lchown changes the owner of the link and leaves the file behind it alone, which chown would
    // not.
    ASSERT_EQ(::lchown(DATA.c_str(), 12345, 12345), 0);
    sim.write_file(NAMES, "names");
    // The link belongs to one user and its target to another, so following it would let the link's
    // owner choose which file gets overwritten.
    EXPECT_EQ(controls::save_settings(NEW_VALUES).message,
              "Not saved: data.DAT is a link of another user. Remove the link and save again.");
    EXPECT_EQ(sim.read_file("ours"), pattern_bytes(400));
    EXPECT_EQ(sim.read_file(NAMES), "names");

    // Theirs, behind their link: followed, and it stays theirs.
    ASSERT_EQ(::chown("ours", 12345, 12345), 0);
    // Link and target now have the same owner, so the save goes through and the new file has to be
    // given to that owner.
    ASSERT_SAVED(controls::save_settings(NEW_VALUES));
    struct stat st {};
    ASSERT_EQ(::stat("ours", &st), 0);
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(fields_of(sim.read_file("ours")), NEW_FIELDS);
}

}  // namespace
