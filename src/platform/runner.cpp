#include "platform/runner.hpp"

#include <cstdio>
#include <vector>

#include "platform/messages.hpp"
#include "platform/services.hpp"

namespace platform {

namespace {

// Makes and installs a host; when none can be made, says why on standard
// error (the failure's own reason, or the lines the player was to see).
bool open_host(const std::string& name, HostFactory& hosts, const std::vector<std::string>& lines_instead) {
    try {
        set_host(&hosts.open());
        return true;
    } catch (const StartFailure& failure) {
        const std::vector<std::string> reason{failure.reason};
        std::string text;
        for (const std::string& line : lines_instead.empty() ? reason : lines_instead) text += name + ": " + line + "\n";
        say(name, Said::problem, text);
        return false;
    }
}

void close_host(HostFactory& hosts) {
    host().shutdown();
    set_host(nullptr);
    hosts.close();
}

int status_of_report(const HandOverFailure& failure) {
    try {
        failure_report(failure.program, failure.lines);
    } catch (const ProgramEnd& end) {
        return end.status;
    }
}

}  // namespace

int run(const Program& program, HostFactory& hosts) {
    const std::string name(program.name);
    if (!open_host(name, hosts, {})) return 1;
    // A program leaves only by ProgramEnd: its own end, a closed window or a
    // signal, or a hand-over that could not be made.
    int status = 0;
    try {
        run_steps(program.first);
    } catch (const ProgramEnd& end) {
        status = end.status;
    } catch (const HandOverFailure& failure) {
        // The display was given back for a program that then would not
        // start: a new host shows the player why.
        close_host(hosts);
        if (!open_host(name, hosts, failure.lines)) return 1;
        status = status_of_report(failure);
    }
    close_host(hosts);
    return status;
}

}  // namespace platform
