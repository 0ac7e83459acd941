// The operating-system layer: the calls whose contract the save and the
// hand-overs rely on, tried on real files.
#include "platform/os.hpp"
#include "platform/os_temporary.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace os = platform::os;
namespace fs = std::filesystem;

class OsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kruxola-os-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file when write returns.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        return names;
    }
    std::string dir;
};

TEST_F(OsTest, PathsSplitAndJoinAsTheSaveNeedsThem) {
    struct Case {
        std::string path, folder, name;
    };
    // A bare name lies in the current folder, written as a dot, and a file at the root keeps / as
    // its folder; in neither case is the folder an empty string.
    const std::vector<Case> cases = {
        {"data.DAT", ".", "data.DAT"},
        {"/data.DAT", "/", "data.DAT"},
        {"/a/b/data.DAT", "/a/b", "data.DAT"},
        {"../shared/names", "../shared", "names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(os::folder_of(c.path), c.folder);
        EXPECT_EQ(os::name_of(c.path), c.name);
    }
    EXPECT_EQ(os::join("/a", "b"), "/a/b");
    EXPECT_EQ(os::join("/", "b"), "/b");
    // The slash is added when it is missing, so /a and /a/ give the same path.
    EXPECT_EQ(os::join("/a/", "b"), "/a/b");
}

TEST_F(OsTest, TwoNamesOfOneFileAreOneFileAndLinksResolveToIt) {
    write("data.DAT", "x");
    ASSERT_EQ(::symlink("data.DAT", path("by-link").c_str()), 0);
    ASSERT_EQ(::link(path("data.DAT").c_str(), path("hard").c_str()), 0);
    write("other", "x");

    // follow decides between the link and what it points to: by-link gives a link with false and
    // the regular file's data with true.
    const auto info = [&](const std::string& name, bool follow) {
        const os::Result<os::FileInfo> got = os::file_info(path(name), follow);
        EXPECT_TRUE(got) << name << ": " << got.error().message;
        return got ? *got : os::FileInfo{};
    };
    const os::FileInfo a = info("data.DAT", true), link = info("by-link", true), hard = info("hard", true),
                       other = info("other", true), link_itself = info("by-link", false);
    EXPECT_TRUE(os::same_file(a, link));
    EXPECT_TRUE(os::same_file(a, hard));
    EXPECT_FALSE(os::same_file(a, other));
    EXPECT_EQ(a.links, 2);
    EXPECT_EQ(link_itself.type, os::FileType::link);
    EXPECT_EQ(a.type, os::FileType::regular);

    const os::Result<std::string> resolved = os::resolve_links(path("by-link"));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(*resolved, fs::canonical(path("data.DAT")).string());
    ASSERT_EQ(::symlink("gone", path("dangling").c_str()), 0);
    EXPECT_EQ(os::resolve_links(path("dangling")).error().code, ENOENT);
    EXPECT_EQ(os::file_info(path("dangling"), true).error().code, ENOENT);
}

TEST_F(OsTest, ATemporaryIsPrivateAndNewAndOnlyOurStaleOnesAreRemoved) {
    const os::Result<os::Temporary> held = os::create_temporary(dir, ".data.DAT.");
    ASSERT_TRUE(held) << held.error().message;
    const std::string held_name = held->path;
    const os::Result<os::FileInfo> info = os::file_info(held->file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->mode, 0600u);
    EXPECT_EQ(os::name_of(held_name).size(), std::string(".data.DAT.").size() + 6);

    // What a killed save leaves, and what merely looks like it.
    write(".data.DAT.abc123", "stale");
    write(".data.DAT.ZZ9yy0", "stale");
    write(".data.DAT.abc12", "too short");
    write(".data.DAT.abc1234", "too long");
    write(".data.DAT.abc-23", "not letters");
    write("data.DAT.abc123", "no dot");
    write(".DATa.DAT.abc123", "the other file's");
    // This name and the next fit the pattern in full; what spares them is that they are a folder
    // and a link and not regular files.
    ASSERT_EQ(::mkdir(path(".data.DAT.dir123").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("data.DAT", path(".data.DAT.lnk123").c_str()), 0);

    // The count covers abc123 and ZZ9yy0: after the prefix come exactly six characters, letters of
    // either case or digits.
    EXPECT_EQ(os::remove_stale_temporaries(dir, ".data.DAT."), 2);
    const std::set<std::string> left = entries();
    EXPECT_EQ(left.count(".data.DAT.abc123"), 0u);
    EXPECT_EQ(left.count(".data.DAT.ZZ9yy0"), 0u);
    for (const char* kept : {".data.DAT.abc12", ".data.DAT.abc1234", ".data.DAT.abc-23", "data.DAT.abc123",
                             ".DATa.DAT.abc123", ".data.DAT.dir123", ".data.DAT.lnk123"}) {
        EXPECT_EQ(left.count(kept), 1u) << kept;
    }
    // A save still writing its temporary keeps it.
    EXPECT_EQ(left.count(os::name_of(held_name)), 1u);
}

TEST_F(OsTest, FoldersThatCannotAllBeMadeLeaveNoneOfThemBehind) {
    // 255 bytes is the usual limit for one name on Linux, so this fits, and the x added below
    // makes it 256, one too many.
    const std::string long_name(255, 'n');
    struct Case {
        const char* what;
        std::string path;
    };
    // The first levels can be made; the one that cannot is a name longer
    // than a folder holds, or the level where the whole path grows longer
    // than the system takes.
    std::string deep = path("deep");
    while (deep.size() < 5000) deep += "/" + long_name;
    // In the first case a and a/b can be made before the third name fails. In the second each
    // level adds 256 bytes until the path has at least 5000, more than the 4096 that Linux takes
    // for a path.
    for (const Case& c : {Case{"a name too long", path("a/b/" + long_name + "x")}, Case{"a path too long", deep}}) {
        SCOPED_TRACE(c.what);
        const os::Error error = os::make_folders(c.path);
        EXPECT_EQ(error.code, ENAMETOOLONG) << error.message;
        EXPECT_TRUE(entries().empty()) << *entries().begin();
    }
    // Folders that were there stay.
    ASSERT_EQ(::mkdir(path("kept").c_str(), 0755), 0);
    // x is new and goes again; kept was there before the call and stays, so the undoing must stop
    // at the folders this call made.
    EXPECT_TRUE(os::make_folders(path("kept/x/" + long_name + "x")));
    EXPECT_EQ(entries(), std::set<std::string>{"kept"});
    EXPECT_TRUE(fs::is_empty(path("kept")));
}

TEST(OsTemporaryNames, ANameTakenIsDrawnAgainAndAnyOtherFailureEndsTheAttempt) {
    struct Case {
        const char* what;
        int taken;       // names refused with EEXIST before one is free
        int other_error; // then this error instead of success (0: success)
    };
    for (const Case& c : {Case{"free at once", 0, 0}, Case{"three taken", 3, 0}, Case{"no rights", 2, EACCES}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> tried;
        // The function passed in plays the part of creating the file, so failures can be ordered
        // at will and /some/folder need not exist.
        const os::Result<os::Temporary> made =
            os::create_under_fresh_name("/some/folder", ".data.DAT.", 42, [&](const std::string& path) -> os::Result<os::File> {
                tried.push_back(path);
                // The name is recorded first, so the size is the number of this attempt: with
                // three taken, attempts 1 to 3 are refused and the fourth gets through. With no
                // rights, attempts 1 and 2 are taken and the third ends with EACCES.
                if (static_cast<int>(tried.size()) <= c.taken) return os::Error{EEXIST, "taken"};
                if (c.other_error != 0) return os::Error{c.other_error, "refused"};
                return os::File();
            });
        ASSERT_EQ(tried.size(), static_cast<std::size_t>(c.taken + 1));
        EXPECT_EQ(std::set<std::string>(tried.begin(), tried.end()).size(), tried.size()) << "a name drawn twice";
        for (const std::string& path : tried) {
            EXPECT_EQ(os::folder_of(path), "/some/folder");
            EXPECT_TRUE(os::is_temporary_name(os::name_of(path), ".data.DAT.")) << path;
        }
        if (c.other_error != 0) {
            ASSERT_FALSE(made);
            EXPECT_EQ(made.error().code, c.other_error);
        } else {
            ASSERT_TRUE(made);
            EXPECT_EQ(made->path, tried.back());
        }
    }
    // The same seed in two calls still gives two names.
    std::string first, second;
    // Both calls pass 7 and both succeed at the first attempt, so a name made from the seed alone
    // would come out the same twice.
    for (std::string* name : {&first, &second}) {
        os::create_under_fresh_name(".", "p", 7, [&](const std::string& path) -> os::Result<os::File> {
            *name = path;
            return os::File();
        });
    }
    EXPECT_NE(first, second);
}

TEST_F(OsTest, ACopyKeepsTheHolesOfASparseFileAndEveryByteOfData) {
    constexpr std::int64_t SIZE = 64LL << 20;
    const std::string from_path = path("sparse");
    {
        const int fd = ::open(from_path.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, SIZE), 0);
        ASSERT_EQ(::pwrite(fd, "start", 5, 0), 5);
        ASSERT_EQ(::pwrite(fd, "middle", 6, 20 << 20), 6);
        ASSERT_EQ(::pwrite(fd, "end", 3, SIZE - 3), 3);
        ::close(fd);
    }
    const os::Result<os::File> opened = os::open_for_reading(from_path);
    const os::Result<os::Temporary> made = os::create_temporary(dir, ".copy.");
    ASSERT_TRUE(opened && made);
    const os::File& from = *opened;
    const os::File& to = made->file;
    const std::string& to_path = made->path;
    ASSERT_FALSE(os::copy_range(from, to, 0, SIZE));
    ASSERT_FALSE(os::set_size(to, SIZE));

    struct Probe {
        std::int64_t at;
        std::string bytes;
    };
    for (const Probe& p : {Probe{0, "start"}, Probe{20 << 20, "middle"}, Probe{SIZE - 3, "end"},
                           Probe{10 << 20, std::string(4, '\0')}}) {
        // Filled with x, so that the zeros expected at 10 MiB, inside a hole, must come from the
        // read.
        std::string got(p.bytes.size(), 'x');
        const os::Result<std::int64_t> n = os::read_at(to, p.at, got.data(), static_cast<std::int64_t>(got.size()));
        ASSERT_TRUE(n);
        ASSERT_EQ(*n, static_cast<std::int64_t>(got.size()));
        EXPECT_EQ(got, p.bytes) << "at " << p.at;
    }
    struct stat st {};
    ASSERT_EQ(::stat(to_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, SIZE);
    // st_blocks counts units of 512 bytes. With the holes filled it would be about 131072 for 64
    // MiB; the limit of 1 MiB is 2048 and leaves room for the few blocks that hold data.
    EXPECT_LT(static_cast<std::int64_t>(st.st_blocks) * 512, 1LL << 20) << "the holes were filled";
}

TEST_F(OsTest, APartOfAFileIsCopiedToTheSameOffsets) {
    write("from", "0123456789");
    const os::Result<os::File> from = os::open_for_reading(path("from"));
    const os::Result<os::Temporary> to = os::create_temporary(dir, ".to.");
    ASSERT_TRUE(from && to);
    ASSERT_FALSE(os::write_at(to->file, 0, "abcdefghij", 10));
    // Offset 3 and length 4 take 3456 and put it over defg; the bytes on both sides stay as
    // written.
    ASSERT_FALSE(os::copy_range(*from, to->file, 3, 4));
    std::string got(10, '\0');
    const os::Result<std::int64_t> n = os::read_at(to->file, 0, got.data(), 10);
    ASSERT_TRUE(n);
    ASSERT_EQ(*n, 10);
    EXPECT_EQ(got, "abc3456hij");
}

TEST_F(OsTest, ReadingNeverWaitsForAFifoAndReadsPastTheEndShort) {
    // Nobody has the fifo open for writing, so an ordinary blocking open for reading would hang
    // here.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
    const os::Result<os::File> fifo = os::open_for_reading(path("fifo"));
    EXPECT_TRUE(fifo && fifo->is_open()) << (fifo ? "" : fifo.error().message);

    write("short", "abc");
    const os::Result<os::File> file = os::open_for_reading(path("short"));
    ASSERT_TRUE(file);
    char buffer[8] = {};
    // Eight bytes are asked for from offset 1 of a file of three: two are left, and the short
    // count is a result and not an error.
    const os::Result<std::int64_t> n = os::read_at(*file, 1, buffer, 8);
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 2);
    EXPECT_EQ(std::string(buffer, 2), "bc");
    const os::Result<os::File> missing = os::open_for_reading(path("missing"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_FALSE(os::create_empty(path("missing")));
    EXPECT_EQ(os::create_empty(path("missing")).code, EEXIST);
}

TEST_F(OsTest, ExecReportsWhyAProgramCannotBeStarted) {
    struct Case {
        const char* name;
        std::string content;
        int error;
    };
    // A file the system cannot start must be refused and not handed to a shell instead. The last
    // one exists, so its ENOENT is about the interpreter named in it.
    const std::vector<Case> cases = {
        {"no-hash-bang", "echo hi\n", ENOEXEC},
        {"empty", "", ENOEXEC},
        {"no-interpreter", "#!/nonexistent/interpreter\n", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.name, c.content);
        ASSERT_EQ(::chmod(path(c.name).c_str(), 0755), 0);
        // The execute permission is there, so runnable says yes; that the content cannot be
        // started shows in exec alone.
        EXPECT_TRUE(os::runnable(path(c.name)));
        // The exec fails, so this process goes on.
        EXPECT_EQ(os::exec(path(c.name), {"--window"}).code, c.error);
    }
    EXPECT_FALSE(os::runnable(dir));
    EXPECT_EQ(os::exec(path("absent"), {}).code, ENOENT);
}

TEST_F(OsTest, TheRunningProgramKnowsItsOwnFile) {
    const os::Result<std::string> self = os::executable_path();
    ASSERT_TRUE(self) << self.error().message;
    EXPECT_EQ(*self, fs::canonical("/proc/self/exe").string());
    EXPECT_TRUE(os::runnable(*self));
}

TEST_F(OsTest, TheLocalTimeOfDayFollowsTheZone) {
    const char* old = std::getenv("TZ");
    // Copied, because the setenv calls below may invalidate the pointer; from then on old serves
    // for its null test alone.
    const std::string saved = old != nullptr ? old : "";
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    const std::int64_t utc = os::local_time_of_day_ms();
    ::setenv("TZ", "XXX-3", 1);  // three hours east
    ::tzset();
    const std::int64_t east = os::local_time_of_day_ms();
    // Put back before the assertions, since a failing ASSERT leaves the test at once.
    if (old != nullptr) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    ASSERT_GE(utc, 0);
    ASSERT_LT(utc, 86400000);
    const std::int64_t day = 86400000;
    // Handles a midnight between the two zones: 23:00 UTC is 82800000 and 02:00 in the east is
    // 7200000; the difference is -75600000, and adding a day gives 10800000, three hours. The
    // second remainder brings a sum of a day or more back into range.
    const std::int64_t shift = ((east - utc) % day + day) % day;
    EXPECT_NEAR(static_cast<double>(shift), 3 * 3600000.0, 1000.0);
}

}  // namespace

// A write into a connection whose other end is gone (an X server that closed
// it while resetting) fails with EPIPE; before, SIGPIPE ended the whole
// program at that write.  Run in a child: the disposition is the process's.
TEST(OsSignals, AWriteToAClosedConnectionFailsInsteadOfEndingTheProgram) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::os::ignore_broken_connections();
        int ends[2];
        // _exit leaves without running the test program's exit handlers or writing out buffers
        // copied from the parent. Status 2 means no pipe, 3 that the write did not fail with
        // EPIPE.
        if (::pipe(ends) != 0) ::_exit(2);
        ::close(ends[0]);
        const char byte = 'x';
        const ssize_t n = ::write(ends[1], &byte, 1);
        ::_exit(n == -1 && errno == EPIPE ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Had the signal still ended the child, there would be no exit status to read; this check
    // tells the two apart.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
