#include "platform/web/run.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>

#include "platform/programs.hpp"
#include "platform/services.hpp"
#include "platform/web/page.hpp"
#include "platform/web/web_host.hpp"

namespace platform::web {

namespace {

std::span<const Program> g_held;

const Program* find(const std::string& name) {
    for (const Program& p : g_held) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

bool held(const std::string& name) { return find(name) != nullptr; }

// The programs hand over to each other by file name, and look for that
// file in the current directory first, as on the desktop: every program the
// page holds has a file of its name in the settings folder, so that a
// hand-over finds what it would find beside the installed programs.
void place_program_files() {
    for (const Program& p : g_held) {
        const std::string name(p.name);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
        if (fd < 0) {
            print_error_line(GAME.name, "cannot place " + name + ": the hand-overs to it will fail");
            continue;
        }
        static constexpr char NOTE[] = "held by the page\n";
        [[maybe_unused]] const ssize_t n = ::write(fd, NOTE, sizeof NOTE - 1);
        ::fchmod(fd, 0755);
        ::close(fd);
    }
}

// The one canvas of the page, started afresh for every program and for a
// failure report, as a new process would find the machine.
struct CanvasHosts final : HostFactory {
    WebHost host{&held};

    Host& open() override {
        host.start_program();
        return host;
    }
    void close() override {}
};

}  // namespace

void run(const Program& first, std::span<const Program> programs, void (*fresh_process)()) {
    g_held = programs;
    std::array<char, 256> folder{};
    const int length = kx_settings_folder(folder.data(), static_cast<int>(folder.size()));
    if (length <= 0 || length >= static_cast<int>(folder.size()) || ::chdir(folder.data()) != 0) {
        print_error_line(GAME.name, "no settings folder; the files are kept in the page's root folder");
    }
    place_program_files();

    CanvasHosts hosts;
    const Program* program = &first;
    for (;;) {
        fresh_process();
        const int status = platform::run(*program, hosts);
        if (const auto next = hosts.host.take_hand_over()) {
            program = find(*next);
            continue;
        }
        kx_program_ended(status);
        program = &first;
    }
}

}  // namespace platform::web
