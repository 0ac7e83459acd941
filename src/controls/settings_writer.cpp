#include "controls/settings_writer.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <tuple>
#include <vector>

#include "platform/os.hpp"

namespace controls {

namespace {

namespace os = platform::os;

void put_field(std::string& bytes, Field field, std::string_view text) {
    std::string padded(text.substr(0, field.width));
    padded.resize(field.width, ' ');
    bytes.replace(field.offset, field.width, padded);
}

// A failure at the stage the test asked for looks to the code below exactly
// like the real one: the call "fails" with an I/O error.
bool injected(const SaveFault* fault, SaveStage stage, std::string_view file) {
    return fault != nullptr && fault->stage == stage && fault->file == file;
}
const os::Error INJECTED{EIO, std::strerror(EIO)};

// Why, in plain words, and what the player can do about it.
struct Plainly {
    std::string why;
    const char* what_to_do;
};
Plainly plainly(const os::Error& cause, bool reading) {
    switch (cause.code) {
        case EACCES:
        case EPERM:
            if (reading) return {"you may not read it", "Remove it and save again."};
            return {"you may not write in this folder",
                    "Start the game with --play-folder to save in your own folder."};
        case EROFS:
            return {"the disk is read-only", "Start the game with --play-folder to save in your own folder."};
        case ENOSPC:
#ifdef EDQUOT  // a quota: not on Windows
        case EDQUOT:
#endif
            return {"the disk is full", "Make room on it and save again."};
        case ELOOP:
            return {"its links lead round in a circle", "Remove the link and save again."};
        case EIO:
            return {"the disk reported an error", "Check the disk and save again."};
        case ENAMETOOLONG:
            return {"the folder's name is too long for this system", "Play from a folder with a shorter name."};
        case ENOENT:
        case ENOTDIR:
            return {"the folder is no longer there", "Start the game again."};
        default:
            return {cause.message, "Save again, or play without saving."};
    }
}

// What went wrong, naming the file the player knows, why, and what to do.
os::Error failed(const std::string& what, const os::Error& cause) {
    const bool reading = what.starts_with("cannot read") || what.starts_with("cannot follow");
    const Plainly plain = plainly(cause, reading);
    return {cause.code, what + ": " + plain.why + ". " + plain.what_to_do};
}

// One settings file as the save sees it.
struct Target {
    std::string name;  // as the player knows it: "data.DAT" or "DATa.DAT"
    // The file to replace: the name itself, or the file its links lead to,
    // so that a shared settings file behind a link stays shared and the new
    // file lies in the folder, and under the permissions, of the old one.
    std::string path;
    bool exists = false;
    os::FileInfo info;
    // Open while the new files are written, to copy the old bytes from.
    os::File old;
    // The complete new file, open (and so safe from another save's tidying)
    // until it has replaced the old one.
    os::Temporary temporary;
    // The old bytes as a complete file beside it, made before anything is
    // replaced where a later replacement could fail and this file would
    // have to be put back; open as long as it may be needed.
    os::Temporary put_back;
    // The other name reaches this very entry: written once, through it.
    bool written_with_other = false;
};

bool trusted_link(const os::FileInfo& link, const os::FileInfo& target) {
    const std::int64_t me = os::user_id();
    return me < 0 || link.owner < 0 || link.owner == me || link.owner == 0 || link.owner == target.owner;
}

// Where the save of one name goes, and whether it may go there.
os::Error find_target(std::string_view name, Target& t, const SaveFault* fault) {
    t = Target{};
    t.name = std::string(name);
    t.path = t.name;
    if (injected(fault, SaveStage::read_old, name)) return failed("cannot read " + t.name, INJECTED);

    const os::Result<os::FileInfo> own = os::file_info(t.name, false);
    if (!own) {
        if (own.error().code == ENOENT) return {};  // a new file, made here
        return failed("cannot read " + t.name, own.error());
    }
    if (own->type == os::FileType::link) {
        const os::Result<std::string> resolved = os::resolve_links(t.name);
        if (!resolved) {
            if (resolved.error().code == ENOENT) {
                return {ENOENT, t.name + " is a link to a file that does not exist. Remove the link and save again."};
            }
            return failed("cannot follow the link " + t.name, resolved.error());
        }
        t.path = *resolved;
    }
    os::Result<os::File> old = os::open_for_reading(t.path);
    if (!old) return failed("cannot read " + t.name, old.error());
    t.old = std::move(*old);
    // The open file, not the name: it is what will be copied.
    const os::Result<os::FileInfo> info = os::file_info(t.old);
    if (!info) return failed("cannot read " + t.name, info.error());
    t.info = *info;
    if (t.info.type != os::FileType::regular) {
        return {EINVAL, t.name + " is not an ordinary file. Move it away and save again."};
    }
    // A link is followed for its owner, or for whoever owns the file it
    // names: another user's link must not steer our save into a file of
    // ours (or of anybody's) that its owner could not write himself.
    if (own->type == os::FileType::link && !trusted_link(*own, t.info)) {
        return {EPERM, t.name + " is a link of another user. Remove the link and save again."};
    }
    if (os::read_only(t.info)) return {EACCES, t.name + " is read-only. Make it writable and save again."};
    t.exists = true;
    return {};
}

// The owner, group and permissions of the file a save replaces, as far as
// this user may give them.  A group that cannot be kept loses its access:
// the old file's group members are not the new group's.
std::uint32_t keep_ownership(const Target& t, const os::File& file) {
    if (!t.exists) return os::default_file_mode();
    std::uint32_t mode = t.info.mode & 0777;
    if (os::set_owner(file, t.info.owner, t.info.group)) os::set_owner(file, -1, t.info.group);
    const os::Result<os::FileInfo> now = os::file_info(file);
    if (!now || now->group != t.info.group) mode &= ~std::uint32_t{070};
    return mode;
}

std::string temporary_prefix(const Target& t) { return "." + os::name_of(t.path) + "."; }

// Writes a new file beside the target: the old bytes with the four fields
// put in (values), or the old bytes alone (values null, to put a file
// back).  Everything after the fields is copied in pieces straight from the
// old file, holes kept, so that neither memory nor disk use depends on how
// large the old file is.  The file stays private to this user until it is
// complete, flushed to the disk and given its final owner and mode.  It
// comes back still open; on failure nothing of it is left.
os::Result<os::Temporary> write_new_file(const Target& t, const SavedValues* values, const SaveFault* fault) {
    if (injected(fault, SaveStage::create_temporary, t.name)) {
        return failed("cannot write " + t.name, INJECTED);
    }
    os::Result<os::Temporary> made = os::create_temporary(os::folder_of(t.path), temporary_prefix(t));
    if (!made) return failed("cannot write " + t.name, made.error());
    const os::File& file = made->file;

    const std::int64_t old_size = t.exists ? t.info.size : 0;
    std::int64_t size = old_size;
    os::Error failure;
    auto fail = [&](const std::string& what, const os::Error& e) {
        if (!failure) failure = failed(what, e);
    };
    if (values != nullptr) {
        // The first bytes, where the fields are, go through memory; they are
        // a few hundred bytes whatever the file's size.
        std::string head(FIELDS_END, '\0');
        os::Result<std::int64_t> got = std::int64_t{0};
        if (t.exists) got = os::read_at(t.old, 0, head.data(), static_cast<std::int64_t>(head.size()));
        if (!got) {
            fail("cannot read " + t.name, got.error());
        } else {
            head.resize(static_cast<std::size_t>(*got));
            const std::string merged = merge_fields(std::move(head), *values);
            size = std::max<std::int64_t>(old_size, static_cast<std::int64_t>(merged.size()));
            if (injected(fault, SaveStage::write_temporary, t.name)) {
                fail("cannot write " + t.name, INJECTED);
            } else if (os::Error e = os::write_at(file, 0, merged.data(), static_cast<std::int64_t>(merged.size()))) {
                fail("cannot write " + t.name, e);
            } else if (old_size > static_cast<std::int64_t>(FIELDS_END)) {
                const auto from = static_cast<std::int64_t>(FIELDS_END);
                if (os::Error c = os::copy_range(t.old, file, from, old_size - from)) fail("cannot write " + t.name, c);
            }
        }
    } else if (t.exists) {
        if (os::Error c = os::copy_range(t.old, file, 0, old_size)) fail("cannot write " + t.name, c);
    }
    if (!failure) {
        if (os::Error e = os::set_size(file, size)) fail("cannot write " + t.name, e);
    }
    if (!failure) {
        if (os::Error e = os::set_mode(file, keep_ownership(t, file))) fail("cannot write " + t.name, e);
    }
    if (!failure) {
        // After the flush the data are on the disk: no write error can come
        // later, not even at the close.
        if (injected(fault, SaveStage::sync_temporary, t.name)) {
            fail("cannot write " + t.name, INJECTED);
        } else if (os::Error e = os::flush(file)) {
            fail("cannot write " + t.name, e);
        }
    }
    if (failure) {
        os::discard(*made);
        return failure;
    }
    return made;
}

void discard(Target& t) {
    os::discard(t.temporary);
    os::discard(t.put_back);
}

// A copy of the old file to put back, made while nothing is replaced yet.
os::Error prepare_put_back(Target& t) {
    if (!t.exists) return {};
    os::Result<os::Temporary> copy = write_new_file(t, nullptr, nullptr);
    if (!copy) return copy.error();
    t.put_back = std::move(*copy);
    return {};
}

os::Error put_in_place(Target& t, const SaveFault* fault) {
    const os::Error error =
        injected(fault, SaveStage::rename_temporary, t.name) ? INJECTED : os::replace(t.temporary, t.path);
    if (error) {
        discard(t);
        return failed("cannot replace " + t.name, error);
    }
    // Renamed: the file is the settings file now, and no temporary.
    t.temporary.file.close();
    t.temporary.path.clear();
    return {};
}

// Puts a file back as it was before a save whose second half failed.
os::Error restore(Target& t) {
    if (!t.exists) return os::remove(t.path);
    if (!t.put_back.file.is_open()) return {EIO, std::strerror(EIO)};
    if (os::Error e = os::replace(t.put_back, t.path)) return e;
    t.put_back.file.close();
    t.put_back.path.clear();
    return {};
}

os::Error not_saved(const os::Error& why) { return {why.code, "Not saved: " + why.message}; }

// The folder a settings file lies in: the name's own, or the one its link
// leads to.  Nothing is opened: a file held open while another save renames
// over it would make that rename fail on Windows.
std::string folder_for(std::string_view name) {
    const std::string path(name);
    const os::Result<os::FileInfo> own = os::file_info(path, false);
    if (own && own->type == os::FileType::link) {
        if (const os::Result<std::string> resolved = os::resolve_links(path)) return os::folder_of(*resolved);
    }
    return os::folder_of(path);
}

// The folders the files lie in, each once, in an order every save takes
// them in (so that two saves never wait for each other crosswise), locked.
template <std::size_t N>
os::Result<std::vector<os::FolderLock>> lock_folders(const std::array<std::string_view, N>& names) {
    struct Folder {
        std::string path;
        os::FileInfo info;
    };
    std::vector<Folder> folders;
    for (const std::string_view name : names) {
        Folder f{folder_for(name), {}};
        if (const os::Result<os::FileInfo> info = os::file_info(f.path, true)) f.info = *info;
        const bool seen = std::any_of(folders.begin(), folders.end(), [&](const Folder& other) {
            return other.path == f.path || (f.info.index != 0 && os::same_file(other.info, f.info));
        });
        if (!seen) folders.push_back(f);
    }
    std::sort(folders.begin(), folders.end(), [](const Folder& a, const Folder& b) {
        return std::tie(a.info.device, a.info.index, a.path) < std::tie(b.info.device, b.info.index, b.path);
    });
    std::vector<os::FolderLock> locks;
    for (const Folder& f : folders) {
        os::Result<os::FolderLock> lock = os::lock_folder(f.path);
        if (!lock) return failed("another save of these files has not finished", lock.error());
        locks.push_back(std::move(*lock));
    }
    return locks;
}

// Every file is complete on the disk before the first rename, so a full
// disk or a write error stops the save while nothing has changed yet.
os::Error write_all(std::array<Target, 2>& targets, const SavedValues& values, const SaveFault* fault) {
    for (Target& target : targets) {
        if (target.written_with_other) continue;
        os::Result<os::Temporary> written = write_new_file(target, &values, fault);
        if (!written) return written.error();
        target.temporary = std::move(*written);
    }
    // A file replaced while another is still to be could have to be put
    // back; its copy is made now, while a failure still changes nothing.
    if (!targets[0].written_with_other && !targets[1].written_with_other) return prepare_put_back(targets[0]);
    return {};
}

// The renames, in the targets' order.  When one fails, what was replaced
// already goes back as it was; only if that fails too has anything
// changed, and the message says so instead of "Not saved".
os::Error replace_all(std::array<Target, 2>& targets, const SaveFault* fault) {
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].written_with_other) continue;
        const os::Error failure = put_in_place(targets[i], fault);
        if (!failure) continue;
        std::string kept_new;
        for (std::size_t j = 0; j < i; ++j) {
            if (!targets[j].written_with_other && restore(targets[j])) kept_new += " " + targets[j].name;
        }
        if (!kept_new.empty()) return {failure.code, "Saved in part: " + failure.message + "; new:" + kept_new};
        return not_saved(failure);
    }
    return {};
}

}  // namespace

std::string merge_fields(std::string old_bytes, const SavedValues& values) {
    if (old_bytes.size() < FIELDS_END) old_bytes.resize(FIELDS_END, ' ');
    put_field(old_bytes, CONTROL_FIELD, std::to_string(values.control_setting));
    put_field(old_bytes, LEVEL_FIELD, std::to_string(values.computer_level));
    put_field(old_bytes, FIRST_NAME_FIELD, std::string_view(values.first_name).substr(0, NAME_LENGTH));
    put_field(old_bytes, SECOND_NAME_FIELD, std::string_view(values.second_name).substr(0, NAME_LENGTH));
    return old_bytes;
}

platform::Error save_settings(const SavedValues& values, const SaveFault* fault) {
    // The names file is replaced first and the settings file last: a save
    // cut off between the two leaves the new names with the old control
    // setting and level, which the game plays exactly as before.
    constexpr std::array<std::string_view, 2> FILES = {NAMES_FILE, SETTINGS_FILE};

    // Both files are looked at before anything is written: where the two
    // names are one file, the second look must not see our own first write.
    // Two saves at once (two copies of the program, a player quick on two
    // screens) take turns, each from reading the old files to the last
    // rename: the later one wins whole, never half of each.
    const os::Result<std::vector<os::FolderLock>> locks = lock_folders(FILES);
    if (!locks) return not_saved(locks.error());

    std::array<Target, 2> targets;
    for (std::size_t i = 0; i < FILES.size(); ++i) {
        if (const os::Error failure = find_target(FILES[i], targets[i], fault)) return not_saved(failure);
    }

    // One file under both names with a single entry (a link from one name
    // to the other, or a folder that does not tell the names apart): one new
    // file replaces it.  Two hard links to one file are two entries, and
    // each gets its own new file.
    if (targets[0].exists && targets[1].exists && os::same_file(targets[0].info, targets[1].info) &&
        targets[0].info.links == 1) {
        targets[1].written_with_other = true;
    }

    // What an earlier save left when it was killed half-way; once, before
    // this save makes temporaries of its own.  A save still writing keeps
    // its temporaries open until they are renamed, and they stay.
    for (const Target& t : targets) os::remove_stale_temporaries(os::folder_of(t.path), temporary_prefix(t));

    if (const os::Error failure = write_all(targets, values, fault)) {
        for (Target& t : targets) discard(t);
        return not_saved(failure);
    }
    // Everything is copied: the old files are let go.  Windows will not
    // rename over a file that is open anywhere, even here.
    for (Target& t : targets) t.old.close();

    const os::Error replaced = replace_all(targets, fault);
    for (Target& t : targets) discard(t);
    // The renames themselves survive a crash only once their folders are
    // flushed; a folder that cannot be has still been written.
    for (const Target& t : targets) os::flush_folder(os::folder_of(t.path));
    return replaced;
}

}  // namespace controls
