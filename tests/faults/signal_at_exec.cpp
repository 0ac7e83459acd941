// Sends a signal to a process the moment it runs a given program: as soon
// as /proc/PID/exe names that file, which is the first moment after an exec
// that anyone outside can tell.
//
//   signal_at_exec PID PROGRAM SIGNAL TIMEOUT_MS
//
// Looks without pause, so that the signal lands before the new program has
// done anything.  Exits 0 once the signal is sent, 1 when the process ended
// or the time ran out first, 2 on a wrong command line.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: signal_at_exec PID PROGRAM SIGNAL TIMEOUT_MS\n");
        return 2;
    }
    const pid_t pid = static_cast<pid_t>(std::atol(argv[1]));
    const int signal = std::atoi(argv[3]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atol(argv[4]));
    struct stat want {};
    if (::stat(argv[2], &want) != 0) {
        std::perror(argv[2]);
        return 2;
    }
    const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
    while (std::chrono::steady_clock::now() < deadline) {
        struct stat running {};
        if (::stat(exe.c_str(), &running) == 0 && running.st_dev == want.st_dev && running.st_ino == want.st_ino) {
            if (::kill(pid, signal) != 0) break;
            return 0;
        }
        if (::kill(pid, 0) != 0) break;
    }
    std::fprintf(stderr, "signal_at_exec: process %ld never ran %s\n", static_cast<long>(pid), argv[2]);
    return 1;
}
