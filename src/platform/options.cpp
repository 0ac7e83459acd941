#include "platform/options.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/messages.hpp"
#include "platform/option_texts.hpp"
#include "platform/play_folder.hpp"
#include "platform/settings_folder.hpp"

#ifndef KRUXOLA_VERSION
#error "KRUXOLA_VERSION is defined by the build"
#endif

namespace platform {

namespace {

CommandLine wrong(std::string error) {
    CommandLine line;
    line.action = CommandLine::Action::error;
    line.error = std::move(error);
    return line;
}

// A whole number 1..MAX_WINDOW_SCALE written in plain digits: no sign, no
// blanks, nothing after it.
std::optional<int> window_scale(std::string_view text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > MAX_WINDOW_SCALE) return std::nullopt;
    return value;
}

// Prints the answer to --help or --version.  An answer that did not reach
// its reader (a full disk, a closed pipe) is an error, not a success.
ProgramEnd answer(const std::string& program, const char* what, const std::string& text) {
    errno = 0;
    if (say(program, Said::answer, text)) return ProgramEnd{0};
    const int error = errno != 0 ? errno : EIO;
    say(program, Said::problem, program + ": cannot write " + what + ": " + std::strerror(error) + "\n");
    return ProgramEnd{1};
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine line;
    bool window = false;
    bool fullscreen = false;
    int scale = 0;
    // Asking for help (or the version) is never wrong, whatever else the
    // line holds, wrong options and values included; the first of the two
    // asked for wins.  A bare "--" ends the options: what follows it is no
    // option, not even --help.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h" || arg == "--version") {
            line.action = arg == "--version" ? CommandLine::Action::version : CommandLine::Action::help;
            return line;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            // The programs take no arguments, after it or anywhere.
            if (i + 1 < argc) return wrong("unexpected argument '" + std::string(argv[i + 1]) + "'");
            break;
        }
        if (arg == "--window") {
            window = true;
        } else if (arg == "--fullscreen") {
            fullscreen = true;
        } else if (arg == "--play-folder") {
            line.options.play_folder = true;
        } else if (arg == "--scale" || arg.starts_with("--scale=")) {
            std::string_view value;
            if (arg == "--scale") {
                if (i + 1 >= argc) return wrong("option --scale needs a number (1 to " +
                                                std::to_string(MAX_WINDOW_SCALE) + ")");
                value = argv[++i];
            } else {
                value = arg.substr(std::string_view("--scale=").size());
            }
            const std::optional<int> parsed = window_scale(value);
            if (!parsed) {
                return wrong("--scale wants a whole number from 1 to " + std::to_string(MAX_WINDOW_SCALE) +
                             ", not '" + std::string(value) + "'");
            }
            scale = *parsed;
        } else if (arg.starts_with("-")) {
            return wrong("unknown option '" + std::string(arg) + "'");
        } else {
            return wrong("unexpected argument '" + std::string(arg) + "'");
        }
    }
    if (window && fullscreen) return wrong("--window and --fullscreen cannot both be given");
    // A size asks for a window, unless full screen is asked for too: then it
    // is the size Alt+Enter switches to.
    line.options.display.fullscreen = fullscreen || (!window && scale == 0);
    line.options.display.window_scale = scale;
    return line;
}

std::string help_text(std::string_view program, std::string_view about) {
    return "Usage: " + std::string(program) + " [OPTION]...\n" + std::string(about) + "\n\n" + options_block();
}

std::string version_text(std::string_view program) {
    return std::string(program) + " " KRUXOLA_VERSION "\n";
}

std::vector<std::string> display_arguments(const DisplayMode& mode) {
    std::vector<std::string> arguments{mode.fullscreen ? "--fullscreen" : "--window"};
    if (mode.window_scale > 0) {
        arguments.push_back("--scale");
        arguments.push_back(std::to_string(mode.window_scale));
    }
    return arguments;
}

Result<Options, ProgramEnd> take_command_line(std::string_view program, std::string_view about, int argc,
                                              const char* const* argv) {
    const std::string name(program);
    const CommandLine line = parse_command_line(argc, argv);
    switch (line.action) {
        case CommandLine::Action::help:
            return answer(name, "the help", help_text(program, about));
        case CommandLine::Action::version:
            return answer(name, "the version", version_text(program));
        case CommandLine::Action::error:
            say(name, Said::problem, name + ": " + line.error + "\nTry '" + name + " --help' for the options.\n");
            return ProgramEnd{USAGE_ERROR_STATUS};
        case CommandLine::Action::run:
            break;
    }
    if (line.options.play_folder) {
        if (const Error problem = enter_play_folder()) {
            say(name, Said::problem, name + ": " + problem.message + "\n");
            return ProgramEnd{1};
        }
    } else if (const Error problem = choose_settings_folder()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), problem.message.c_str());
    } else if (settings_folder().moved) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), moved_notice().c_str());
    }
    return line.options;
}

}  // namespace platform
