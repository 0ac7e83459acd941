/*
 * Plays a program against scripted input on a clock that moves only inside wait(), with program
 * and test on two threads that take turns. The test's input calls queue events in Impl; run_game()
 * passes the turn, wait() delivers events as they fall due or jumps the clock to the next event or
 * deadline, and go_idle() passes the turn back when nothing is left to wait for. A Sim is built,
 * optionally given a front host, started once, then driven and inspected between turns. Its
 * destructor ends a parked program by throwing from that idle wait.
 */
#include "support/sim.hpp"

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/runner.hpp"
#include "platform/services.hpp"
#include "support/png.hpp"
#include "support/screen_reader.hpp"

namespace sim {

// Defined with the game (tests/support/game_reset.cpp): puts every piece of
// program-wide state back to its start values.
void reset_game_state();

namespace {

// Thrown into the game thread when the Sim goes away while the program waits.
struct StopGame {};

// A tick carries no input; advance() uses it to make the clock reach a chosen time.
enum class EventKind { key, move, button, close, tick };

// Which fields count depends on kind: press for a key, x and y for a move, those two plus button
// and down for a button; the rest is filler. Callers pass order as 0 because add() overwrites it.
struct ScriptedEvent {
    Millis at;
    std::uint64_t order;  // set when scripted: events of one instant keep their order
    EventKind kind;
    platform::KeyPress press;
    int button;
    bool down;
    int x;
    int y;
};

// Indexed by digit: 7 gives 71, 5 gives 76. Slot 0 only keeps the indexes aligned, since
// keypad_scan() rejects 0.
constexpr std::array<std::uint8_t, 10> KEYPAD_SCANS = {0, 79, 80, 81, 75, 76, 77, 71, 72, 73};

}  // namespace

std::uint8_t keypad_scan(int digit) {
    if (digit < 1 || digit > 9) throw std::invalid_argument("keypad digit out of range");
    return KEYPAD_SCANS[static_cast<std::size_t>(digit)];
}

// Large blocks that malloc maps on their own are counted in hblkhd, not in uordblks, so both are
// needed for growth in big allocations to show.
std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct Sim::Impl final : platform::Host, platform::HostFactory {
    SimOptions options;
    Millis clock = 0;
    std::vector<ScriptedEvent> script;  // kept sorted by (at, order)
    std::uint64_t next_order = 0;

    std::vector<ToneRecord> tones;
    bool pointer_visible = false;
    bool text_entry = false;
    bool shut_down = false;
    std::optional<std::string> handed_over;
    std::string handed_over_dir;
    std::vector<std::string> exec_attempts;
    int display_reopened = 0;
    bool opened = false;
    platform::Host* front = this;  // the host the program runs on

    // Handshake between the test thread and the game thread.
    std::mutex mutex;
    std::condition_variable cv;
    // True while the game thread may run, false while the test thread may. The script, clock and
    // records are used without the lock by whichever side has the turn; passing it under the mutex
    // makes one side's writes visible to the other.
    bool game_turn = false;
    bool stop = false;
    // True from start() until game_thread() is done. Once it is false, run_game() returns at once
    // instead of waiting for a turn nobody would hand back.
    bool running = false;
    // Set only when platform::run() returned; a program stopped by the destructor leaves it false.
    bool ended = false;
    int exit_status = 0;
    std::thread thread;

    const char* stack_base = nullptr;
    std::size_t stack_depth = 0;
    std::uint64_t idle_count = 0;

    std::string directory;
    std::string previous_directory;

    // ---- Host ----
    Millis now() override { return clock; }

    // The result wraps at midnight: a start of 36,000,000 (10:00) with the clock at 50,400,000 (14
    // hours on) gives 0.
    std::int64_t time_of_day_ms() override {
        constexpr std::int64_t DAY = 24LL * 3600 * 1000;
        if (options.frozen_time_of_day) return options.time_of_day_ms % DAY;
        return (options.time_of_day_ms + clock) % DAY;
    }

    void pump() override { deliver_due(); }

    // Returns after a delivery or at the deadline, whichever comes first. With the clock at 100
    // and a deadline of 150, an event at 120 ends the wait at 120, one at 200 leaves it to end at
    // 150 with nothing delivered, and one at exactly 150 is still delivered. Without a deadline or
    // events it goes idle, then looks at the script again, as the test may have added to it. The
    // max calls keep a past deadline from turning the clock back.
    void wait(Millis deadline) override {
        for (;;) {
            if (deliver_due()) return;
            const bool has_next = !script.empty();
            if (deadline != platform::NO_DEADLINE && (!has_next || script.front().at > deadline)) {
                clock = std::max(clock, deadline);
                return;
            }
            if (has_next) {
                clock = std::max(clock, script.front().at);
                continue;
            }
            go_idle();
        }
    }

    void set_pointer_visible(bool visible) override { pointer_visible = visible; }

    void set_text_entry(bool on) override { text_entry = on; }

    void start_tone(int frequency_hz, Millis duration) override {
        tones.push_back(ToneRecord{clock, frequency_hz, duration});
    }

    void shutdown() override { shut_down = true; }

    platform::Error exec_program(const std::string& path) override {
        exec_attempts.push_back(path);
        if (options.exec_error != 0) return platform::Error{options.exec_error, std::strerror(options.exec_error)};
        handed_over = path;
        std::error_code ec;
        // Noted before the throw, since control does not come back here after a successful
        // hand-over.
        handed_over_dir = std::filesystem::current_path(ec).string();
        // The program is replaced: nothing of it runs any more.
        throw platform::ProgramEnd{0};
    }

    // ---- HostFactory: the runner asks for the one host of the test ----
    // Asked again, after a hand-over that failed, the display is brought back.
    platform::Host& open() override {
        if (opened) ++display_reopened;
        opened = true;
        shut_down = false;
        // The runner gets the front host rather than this one, so a host set with put_in_front()
        // stays in the path after a reopening too.
        return *front;
    }
    void close() override {}

    // ---- script delivery ----
    bool deliver_due() {
        bool delivered = false;
        while (!script.empty() && script.front().at <= clock) {
            // Copied and removed before it is played, because a close event leaves by exception
            // and would otherwise stay at the head of the queue. Events behind it remain queued.
            const ScriptedEvent e = script.front();
            script.erase(script.begin());
            delivered = true;
            switch (e.kind) {
                case EventKind::key:
                    platform::key_arrival(e.press);
                    break;
                case EventKind::move:
                    platform::mouse_moved(e.x, e.y);
                    break;
                case EventKind::button:
                    platform::mouse_button(e.button, e.down, e.x, e.y);
                    break;
                case EventKind::close:
                    throw platform::ProgramEnd{0};
                case EventKind::tick:
                    break;
            }
        }
        return delivered;
    }

    void add(ScriptedEvent e) {
        e.order = next_order++;
        // Finds the place after everything due at the same time or earlier: with events at 100,
        // 100 and 200, a new one at 100 becomes the third.
        const auto pos = std::upper_bound(script.begin(), script.end(), e, [](const ScriptedEvent& a, const ScriptedEvent& b) {
            return a.at != b.at ? a.at < b.at : a.order < b.order;
        });
        script.insert(pos, e);
    }

    // The program waits for input nobody has scripted: hand over to the test.
    void go_idle() {
        // The depth is the distance from a local in game_thread() down to this one; it is positive
        // because the stack grows towards lower addresses.
        char here = 0;
        stack_depth = static_cast<std::size_t>(stack_base - &here);
        ++idle_count;
        std::unique_lock lock(mutex);
        game_turn = false;
        cv.notify_all();
        cv.wait(lock, [this] { return game_turn; });
        // Unwinds the program's own frames up to the catch in game_thread(). A catch-all on the
        // way that did not rethrow would let the program reach another idle wait, and the
        // destructor's join would never return.
        if (stop) throw StopGame{};
    }

    void game_thread(platform::Step first) {
        char base = 0;
        stack_base = &base;
        {
            std::unique_lock lock(mutex);
            cv.wait(lock, [this] { return game_turn; });
        }
        int status = 0;
        bool finished = false;
        try {
            if (!stop) {
                platform::set_graphics_mode();
                status = platform::run(platform::Program{{"the program under test", ""}, first}, *this);
                finished = true;
            }
        } catch (const StopGame&) {
        }
        // The runner gave the host back; the test goes on looking at it.
        platform::set_host(front);
        std::unique_lock lock(mutex);
        // Results are stored under the same lock that gives up the turn, so the test thread finds
        // them complete when it wakes in run_game().
        ended = finished;
        exit_status = status;
        running = false;
        game_turn = false;
        cv.notify_all();
    }

    // Gives the game thread the turn and blocks until it comes back, either from go_idle() or from
    // the end of game_thread(). A program that keeps waiting with deadlines does not give it back.
    void run_game() {
        std::unique_lock lock(mutex);
        if (!running) return;
        game_turn = true;
        cv.notify_all();
        cv.wait(lock, [this] { return !game_turn; });
    }
};

// The current directory belongs to the whole process, so Sims with fresh directories must live one
// after the other, not side by side.
Sim::Sim(SimOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
    if (options.fresh_directory) {
        std::error_code ec;
        impl_->previous_directory = std::filesystem::current_path(ec).string();
        // mkdtemp overwrites the six X characters in place, so afterwards pattern holds the real
        // path.
        std::string pattern = (std::filesystem::temp_directory_path() / "kruxola-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a test directory");
        impl_->directory = pattern;
        std::filesystem::current_path(impl_->directory);
    } else {
        std::error_code ec;
        impl_->directory = std::filesystem::current_path(ec).string();
    }
    platform::set_host(impl_.get());
    reset_game_state();
}

// The thread is joined before the host is cleared, because game_thread() sets the host again on
// its way out.
Sim::~Sim() {
    if (impl_->thread.joinable()) {
        {
            std::unique_lock lock(impl_->mutex);
            impl_->stop = true;
            impl_->game_turn = true;
            impl_->cv.notify_all();
        }
        impl_->thread.join();
    }
    platform::set_host(nullptr);
    if (impl_->options.fresh_directory) {
        std::error_code ec;
        std::filesystem::current_path(impl_->previous_directory, ec);
        // Tests may leave read-only folders behind; make everything
        // removable first.
        for (auto it = std::filesystem::recursive_directory_iterator(impl_->directory, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // Comes before increment(), which opens the folder to descend into it; a folder
            // without read permission would end the walk there.
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
        // The walk visits only what lies below the directory, so the directory itself needs its
        // own call.
        std::filesystem::permissions(impl_->directory, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(impl_->directory, ec);
    }
}

// A Sim starts one program in its life: the thread stays joinable after the program ends, so a
// second call throws. running must be set first, or run_game() would return without giving the
// turn.
void Sim::start(platform::Step first) {
    if (impl_->thread.joinable()) throw std::logic_error("the program is already running");
    impl_->running = true;
    impl_->thread = std::thread([this, first] { impl_->game_thread(first); });
    impl_->run_game();
}

// Only the address is kept, and game_thread() uses it once more as it finishes, so front must
// outlive the Sim.
void Sim::put_in_front(platform::Host& front) {
    impl_->front = &front;
    platform::set_host(&front);
}

platform::Host& Sim::own_host() { return *impl_; }

void Sim::settle() { impl_->run_game(); }

// With the clock at 1000, advance(500) puts a tick at 1500; without it, a program waiting with no
// deadline would go idle at 1000. The tick also ends the wait it falls in, though no input came.
void Sim::advance(Millis duration) {
    // A marker at the target time that does nothing but move the clock
    // there while the program runs and waits.
    impl_->add(ScriptedEvent{impl_->clock + duration, 0, EventKind::tick, {}, 0, false, 0, 0});
    settle();
}

// The delay counts from the clock at the time of the call, so inputs scripted before one settle()
// share a base: at 1000, delays of 0 and 200 arrive at 1000 and 1200.
void Sim::key(std::uint8_t scan_code, bool extended, std::uint8_t modifiers, Millis delay, int typed) {
    impl_->add(ScriptedEvent{impl_->clock + delay, 0, EventKind::key, platform::KeyPress{scan_code, extended, modifiers, typed},
                             0, false, 0, 0});
}

void Sim::keypad(int digit, Millis delay) { key(keypad_scan(digit), false, 0, delay); }
void Sim::esc(Millis delay) { key(scan::ESC, false, 0, delay); }
void Sim::enter(Millis delay) { key(scan::ENTER, false, 0, delay); }
void Sim::space(Millis delay) { key(scan::SPACE, false, 0, delay); }
// The extended flag alone tells grey arrows from keypad digits: 72 without it is keypad 8.
void Sim::grey_up(Millis delay) { key(scan::UP, true, 0, delay); }
void Sim::grey_down(Millis delay) { key(scan::DOWN, true, 0, delay); }
void Sim::grey_left(Millis delay) { key(scan::LEFT, true, 0, delay); }
void Sim::grey_right(Millis delay) { key(scan::RIGHT, true, 0, delay); }

void Sim::move_mouse(int x, int y, Millis delay) {
    impl_->add(ScriptedEvent{impl_->clock + delay, 0, EventKind::move, {}, 0, false, x, y});
}

void Sim::press(int button, int x, int y, Millis delay) {
    impl_->add(ScriptedEvent{impl_->clock + delay, 0, EventKind::button, {}, button, true, x, y});
}

void Sim::release(int button, int x, int y, Millis delay) {
    impl_->add(ScriptedEvent{impl_->clock + delay, 0, EventKind::button, {}, button, false, x, y});
}

// Both events fall at one instant; the press is added first and so stays ahead of the release.
void Sim::click(int x, int y, int button, Millis delay) {
    press(button, x, y, delay);
    release(button, x, y, delay);
}

void Sim::close_window(Millis delay) {
    impl_->add(ScriptedEvent{impl_->clock + delay, 0, EventKind::close, {}, 0, false, 0, 0});
}

const platform::Surface& Sim::screen() const { return platform::surface(); }

int Sim::pixel(int x, int y) const { return platform::surface().at(x, y); }

std::string Sim::text_at(int row, int column, int length) const { return reader::text_at(row, column, length); }

int Sim::text_colour_at(int row, int column) const { return reader::text_colour_at(row, column); }

void Sim::save_png(const std::string& path) const { write_png(path, platform::surface()); }

// These reads take no lock and rely on the game thread being parked, which holds whenever start(),
// settle() or advance() has returned.
Millis Sim::now() const { return impl_->clock; }
const std::string& Sim::layout() const { return impl_->options.layout; }
bool Sim::ended() const { return impl_->ended; }
int Sim::exit_status() const { return impl_->exit_status; }
std::optional<std::string> Sim::handed_over_to() const { return impl_->handed_over; }
std::string Sim::handed_over_in_directory() const { return impl_->handed_over_dir; }
const std::vector<std::string>& Sim::exec_attempts() const { return impl_->exec_attempts; }
int Sim::display_reopened() const { return impl_->display_reopened; }
const std::vector<ToneRecord>& Sim::tones() const { return impl_->tones; }
bool Sim::host_pointer_visible() const { return impl_->pointer_visible; }
bool Sim::host_text_entry() const { return impl_->text_entry; }
std::size_t Sim::stack_depth() const { return impl_->stack_depth; }
std::uint64_t Sim::idle_count() const { return impl_->idle_count; }
std::string Sim::directory() const { return impl_->directory; }

// Names are joined to the directory remembered at construction, so a program that changes its
// current directory does not redirect them.
void Sim::write_file(const std::string& name, const std::string& bytes) const {
    std::ofstream out(std::filesystem::path(impl_->directory) / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + name);
}

std::string Sim::read_file(const std::string& name) const {
    std::ifstream in(std::filesystem::path(impl_->directory) / name, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A failed lookup counts as absent instead of throwing; a folder of that name counts as present.
bool Sim::file_exists(const std::string& name) const {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(impl_->directory) / name, ec);
}

}  // namespace sim
