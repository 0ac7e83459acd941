#include "platform/messages.hpp"

#include <cstdio>

#include "platform/os.hpp"

namespace platform {

namespace {

MessageWindow g_window = nullptr;

}  // namespace

void set_message_window(MessageWindow window) { g_window = window; }

// The text wrapped for a terminal of 78 columns, unwrapped again: a message
// box wraps lines itself, in a proportional font, where the terminal's
// breaks and indents would only break it up.  A line is joined to the one
// before when its first word could not have stood at the end of that one.
std::string unwrapped(const std::string& text) {
    constexpr std::size_t WIDTH = 78;
    std::string out;
    std::size_t previous = 0;  // the length of the last line as wrapped
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t words = line.find_first_not_of(' ');
        const std::size_t first_word =
            words == std::string::npos ? 0 : line.find(' ', words) == std::string::npos
                                                 ? line.size() - words
                                                 : line.find(' ', words) - words;
        if (words != std::string::npos && previous > 0 && previous + 1 + first_word > WIDTH) {
            out.back() = ' ';  // the line break before it
            out += line.substr(words);
        } else {
            out += line;
        }
        out += '\n';
        previous = line.size();
        start = end + 1;
    }
    return out;
}


bool say(std::string_view program, Said kind, const std::string& text) {
    if (g_window != nullptr && !os::text_has_reader()) {
        g_window(program, kind, text);
        return true;
    }
    std::FILE* const stream = kind == Said::answer ? stdout : stderr;
    return std::fputs(text.c_str(), stream) >= 0 && std::fflush(stream) == 0 && !std::ferror(stream);
}

}  // namespace platform
