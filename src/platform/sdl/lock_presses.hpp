// Lock presses the player did not make.
//
// Wine keeps a lock state of its own for the Windows programs it runs, and
// when it finds X's Num Lock (or Caps or Scroll Lock) different from it, as
// it does at the first key after a start with X's Num Lock on, it brings its
// own in line by sending a press and a release of the lock key, then the key
// that showed the difference.  Counted as the player's, that press would
// turn the game's Num Lock on, and the menu's grey arrows, Enter and Esc
// would match no key any more.
//
// Such a press is told apart by the window system's own times of the
// messages (X's time of the key event under Wine): the lock key's press,
// its release and the press of the next key all carry one time, which a
// player's fingers never manage; a player's release comes tens of
// milliseconds after the press.  The times are the window system's, not the
// program's, so a busy program that takes its messages late does not make a
// player's press look like one.
//
// Plain data without any SDL or Windows header, so that it is checked
// without a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace platform::sdl {

// One key message as the window system hands it over, in order: the key (the
// system's own number for it), press or release, whether it is a lock key,
// and the window system's time of it in milliseconds.
struct KeyMessage {
    unsigned key = 0;
    bool down = false;
    bool lock = false;
    std::uint32_t time = 0;
};

class LockPresses {
public:
    // Every key message, as it arrives.
    void message(const KeyMessage& m) {
        for (Pending& p : pending_) {
            if (p.verdict != Verdict::open) continue;
            if (m.time != p.time) {
                p.verdict = Verdict::player;
            } else if (!m.down && m.key == p.key) {
                p.released = true;
            } else if (m.down && m.key != p.key) {
                p.verdict = p.released ? Verdict::system : Verdict::player;
            } else {
                p.verdict = Verdict::player;  // pressed again before its release
            }
        }
        if (m.down && m.lock) {
            if (pending_.size() == MAX_PENDING) pending_.pop_front();
            pending_.push_back(Pending{m.key, m.time});
        }
    }

    // As the host takes the press of a lock key, in the order the presses
    // came: false when it was the system's (a press nothing has told about
    // counts as the player's).
    bool players_press() {
        if (pending_.empty()) return true;
        const Verdict verdict = pending_.front().verdict;
        pending_.pop_front();
        return verdict != Verdict::system;
    }

private:
    enum class Verdict { open, player, system };
    struct Pending {
        unsigned key;
        std::uint32_t time;
        bool released = false;
        Verdict verdict = Verdict::open;
    };
    // Presses the host never takes (a window without the keyboard) are
    // forgotten after a while.
    static constexpr std::size_t MAX_PENDING = 16;
    std::deque<Pending> pending_;
};

}  // namespace platform::sdl
