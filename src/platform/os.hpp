// The operating system underneath: files, the program's own place, the local
// time and starting another program.
//
// Everything the platform needs from the system goes through here, so that
// each system has one implementation file (os_posix.cpp, os_windows.cpp) and
// nothing above includes a system header.  No system type appears in this
// header: sizes and offsets are std::int64_t, names are std::string in the
// system's own encoding (UTF-8 on Windows, converted inside), handles are
// the opaque File below.
//
// Errors.  A call that can fail returns an Error, or a Result that holds
// its value or the Error (platform/result.hpp).  The code is an errno value
// from <cerrno> (ENOENT, EACCES, EEXIST, ENOEXEC, ENOSPC, EIO, EROFS, ...),
// mapped from the system's own error where the system has another
// numbering, so that callers test codes the same way on every system.  The
// message is the system's own text for the error (strerror, FormatMessage),
// to be shown to the player only where no plainer words exist.  No call
// here throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/result.hpp"

namespace platform::os {

using platform::Error;
using platform::Result;

// An open file.  Move-only; closed when destroyed (a close error is then
// lost: call close() where it matters).
class File {
public:
    static constexpr std::intptr_t NONE = -1;

    File() = default;
    explicit File(std::intptr_t native) : native_(native) {}
    File(File&& other) noexcept : native_(std::exchange(other.native_, NONE)) {}
    File& operator=(File&& other) noexcept {
        if (this != &other) {
            close();
            native_ = std::exchange(other.native_, NONE);
        }
        return *this;
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { close(); }

    bool is_open() const { return native_ != NONE; }
    // The descriptor (POSIX) or HANDLE (Windows) as an integer.
    std::intptr_t native() const { return native_; }
    // Closes the file; a second close does nothing.  Some file systems
    // report a failed write only here.
    Error close();

private:
    std::intptr_t native_ = NONE;
};

// ---- Looking at files -----------------------------------------------------------

enum class FileType { regular, directory, link, other };

struct FileInfo {
    FileType type = FileType::other;
    // Together they name the file itself, whatever name reached it: two
    // names are one file (a hard link, or names that differ only in case
    // on a folder that ignores case) when both are equal.  POSIX: st_dev and
    // st_ino; Windows: the volume serial number and the file index.
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    // POSIX permission bits (07777).  Windows: 0666, or 0444 for a file with
    // the read-only attribute; 0777 for a folder.
    std::uint32_t mode = 0;
    // -1 where the system has no numeric owner (Windows).
    std::int64_t owner = -1;
    std::int64_t group = -1;
    std::int64_t size = 0;
    // How many names (hard links) the file has; 1 where the system cannot tell.
    std::int64_t links = 1;
};
inline bool same_file(const FileInfo& a, const FileInfo& b) { return a.device == b.device && a.index == b.index; }
// No write bit at all: the owner does not want the file changed.
inline bool read_only(const FileInfo& info) { return (info.mode & 0222) == 0; }

// What is at path.  With follow_links a link reports what it points to (a
// link to nothing is ENOENT); without, a link reports FileType::link.
Result<FileInfo> file_info(const std::string& path, bool follow_links);
Result<FileInfo> file_info(const File& file);

// The absolute name of the file path names, with every link on the way
// (the file's own name included) resolved.  ENOENT when it does not exist.
Result<std::string> resolve_links(const std::string& path);

// The folder part of a path ("." for a bare name, "/" for a file in the
// root) and the name part.  Pure text work; both separators on Windows.
std::string folder_of(const std::string& path);
std::string name_of(const std::string& path);
// folder + separator + name, with no doubled separator.
std::string join(const std::string& folder, const std::string& name);

// The names in a folder, "." and ".." left out, in no particular order.
Result<std::vector<std::string>> list_folder(const std::string& folder);

// The current folder, absolute; "." when it cannot be told.
std::string current_folder();

// Makes the folder and every missing one above it (POSIX: private to the
// user, 0700; Windows: with the access rights of the folder above).
// Folders that exist are left as they are; ENOTDIR when something else
// has the name.  On failure the folders this call made are removed again.
Error make_folders(const std::string& path);

// Makes the folder the current one.
Error change_folder(const std::string& path);

// The value of an environment variable, in UTF-8 on Windows as every name
// here is; nothing when it is not set.
std::optional<std::string> environment(const std::string& name);

// The user this program acts as, as FileInfo::owner gives it (POSIX: the
// effective user id); -1 where the system has no numeric owners.
std::int64_t user_id();

// ---- Reading --------------------------------------------------------------------

// Opens an existing file for reading only.  Never waits: a FIFO or device
// of that name opens without blocking for a writer (POSIX: O_NONBLOCK).  Not
// inherited by a program started with exec().  A folder may open (reads of
// it then fail).
Result<File> open_for_reading(const std::string& path);

// Creates path as an empty file if nothing of that name exists (0666 less
// the umask on POSIX).  EEXIST when something already does.
Error create_empty(const std::string& path);

// Reads up to size bytes starting at offset, retrying short and interrupted
// reads; does not use or move a file position.  Gives how many bytes were
// read: fewer than size only at the end of the file.
Result<std::int64_t> read_at(const File& file, std::int64_t offset, char* buffer, std::int64_t size);

// ---- Writing safely -------------------------------------------------------------

// Creates a new file named prefix followed by six letters and digits in
// folder, open for reading and writing, readable and writable by its owner
// only (POSIX 0600; Windows: the default ACL of the folder), not inherited
// by exec(), and marked as being written: remove_stale_temporaries() in
// another process leaves it alone while it stays open, so keep it open
// until it has been renamed (replace()) or thrown away (discard()).  Never
// opens a file that existed before.
struct Temporary {
    File file;
    std::string path;  // the new file's full name
};
Result<Temporary> create_temporary(const std::string& folder, const std::string& prefix);

// Removes every regular file in folder whose name is prefix followed by
// exactly six letters and digits (what create_temporary makes) and that no
// live create_temporary holds open.  Anything else, a folder or a link of
// that name included, is left alone.  Returns how many were removed.
int remove_stale_temporaries(const std::string& folder, const std::string& prefix);

// Writes all of size bytes at offset, retrying short and interrupted
// writes.  ENOSPC when the disk is full.
Error write_at(const File& file, std::int64_t offset, const char* data, std::int64_t size);

// Copies the bytes [offset, offset + length) of from into to at the same
// offsets, through a fixed buffer (memory use does not grow with length).
// Ranges of from that hold no data (holes of a sparse file) are not
// written, so that they stay holes in to, provided to is set to its full
// size with set_size(); a system that cannot tell holes copies zeros.
Error copy_range(const File& from, const File& to, std::int64_t offset, std::int64_t length);

// Makes the file exactly size bytes long; growing it adds a hole.
Error set_size(const File& file, std::int64_t size);

// The permission bits a file newly created here gets (POSIX: 0666 less the
// umask; Windows: 0666).
std::uint32_t default_file_mode();

// Sets the permission bits (POSIX 0777 part; Windows: the read-only
// attribute when no write bit is set).
Error set_mode(const File& file, std::uint32_t mode);

// Gives the file this owner and group (-1 leaves either as it is).  EPERM
// when the caller may not; always succeeds where the system has no numeric
// owners.
Error set_owner(const File& file, std::int64_t owner, std::int64_t group);

// Pushes the file's data to the disk.
Error flush(const File& file);
// Pushes a folder's entries (renames, removals) to the disk; succeeds
// without doing anything where a system cannot or need not.
Error flush_folder(const std::string& folder);

// Puts the temporary in place of the file at to, in one step: at every
// moment to names either the old file or the new one.  Both lie in one
// folder.  Where to does not exist it is simply renamed.  The temporary
// stays open, and so marked as being written, until the rename is done;
// close it afterwards (its name is then to).
Error replace(const Temporary& from, const std::string& to);

// Removes a temporary that is not wanted and closes it.
void discard(Temporary& temporary);

// Removes the file's name.
Error remove(const std::string& path);

// One save at a time in a folder.  Held until destroyed; move-only.
class FolderLock {
public:
    FolderLock() = default;
    explicit FolderLock(std::intptr_t native) : native_(native) {}
    FolderLock(FolderLock&& other) noexcept : native_(std::exchange(other.native_, NONE)) {}
    FolderLock& operator=(FolderLock&& other) noexcept {
        if (this != &other) {
            release();
            native_ = std::exchange(other.native_, NONE);
        }
        return *this;
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() { release(); }

    bool held() const { return native_ != NONE; }

private:
    static constexpr std::intptr_t NONE = -1;
    void release();
    std::intptr_t native_ = NONE;
};

// How long lock_folder() waits for another process's save.  A save takes
// milliseconds; one that takes longer is stuck, and this save gives up.
constexpr int FOLDER_LOCK_WAIT_MS = 10000;

// Waits until no other process holds the folder's lock, then holds it
// (POSIX: flock on the folder; Windows: a mutex named after the folder's
// identity).  EBUSY when the wait ran out.  Where the system or the file
// system has no such lock (or the folder cannot be opened) it gives a lock
// that holds nothing: what the lock protects against is then possible, but
// each file is still replaced whole.
Result<FolderLock> lock_folder(const std::string& folder);

// ---- Programs -------------------------------------------------------------------

// The running program's own file, absolute and with links resolved, or why
// the system will not tell.
Result<std::string> executable_path();

// An ordinary file that this user may start as a program.
bool runnable(const std::string& path);

// Replaces this program by the one at path, with arguments after its own
// name (argv[0] is path), the environment and current folder kept, no shell
// in between.  Returns only when it could not be started, with the reason
// (ENOEXEC: not a program this system runs, e.g. a script without "#!";
// ENOENT: the file, or the interpreter it names, is missing; EACCES ...).
// Windows: starts the program and, once started, ends this one with
// status 0.  The termination requests are held (hold_termination_signals())
// from just before the exec, so that the new program finds them held and
// pending until its handling is in place; when the exec fails they stay
// held for the caller to let in.
Error exec(const std::string& path, const std::vector<std::string>& arguments);

// ---- Time -----------------------------------------------------------------------

// Local wall time since midnight in milliseconds (0 .. 86,399,999), with
// the zone and daylight saving in force.
std::int64_t local_time_of_day_ms();

// ---- Text for the player ---------------------------------------------------------

// Whether what the program writes on standard output and standard error
// reaches anybody.  A Windows program without a console of its own (as
// these are, so that a double-click shows the game alone) has a reader
// only when its output is redirected, or when it was started from a
// console, which it then attaches to.  Elsewhere: always.
bool text_has_reader();

// ---- Signals --------------------------------------------------------------------

// Makes a hang-up (the terminal closed; POSIX SIGHUP) end the program the
// way a termination request does (SIGTERM), so that it ends cleanly with
// status 0 instead of being killed.  Call before the display is opened.
// Does nothing on systems without such signals.
void treat_hangup_as_termination();

// A write to a connection the other side has closed fails with an error
// (EPIPE) instead of ending the program unseen (POSIX: SIGPIPE ignored): an
// X server that resets just as the program connects closes the new
// connection under it, and the display's start must see that as a refusal
// it can try again.  Kept across exec(), as an ignored signal is.  Does
// nothing on systems without such signals.
void ignore_broken_connections();

// Holds back the termination requests (POSIX: SIGTERM, SIGINT and SIGHUP
// blocked): one that arrives meanwhile stays pending instead of ending the
// program by the system's default action, as it would before the program's
// own handling is in place.  The hold survives exec().
void hold_termination_signals();
// Lets them in again; one that arrived while held is handled now.
void release_termination_signals();

}  // namespace platform::os
