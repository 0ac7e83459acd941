// Puts the options, in the texts --help prints (platform/option_texts.hpp),
// into the manual page and into the Windows players' README.txt, so that
// none of them ever differs from --help.
//
//   make_manual man IN OUT
//       copies the manual page IN to OUT, the options in place of its line
//       `.\" OPTIONS`, as roff;
//   make_manual windows-text IN OUT
//       copies the text IN to OUT, the options as the Windows programs'
//       --help shows them in place of its line `[OPTIONS]`.

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/option_texts.hpp"

namespace {

// Text as roff prints it: minus signs and backslashes escaped.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '-') {
            out += "\\-";
        } else if (c == '\\') {
            out += "\\e";
        } else {
            out += c;
        }
    }
    return out;
}

// A word of a sentence, option names in bold.
std::string roff_word(std::string_view word) {
    const std::string out = escaped(word);
    if (word.starts_with("--")) {
        // Punctuation after the name stays in the roman face.
        std::size_t end = out.size();
        while (end > 0 && !std::isalnum(static_cast<unsigned char>(out[end - 1]))) --end;
        return "\\fB" + out.substr(0, end) + "\\fR" + out.substr(end);
    }
    return out;
}

// A sentence of the texts as roff: a capital, a full stop, and "640 x 480"
// kept on one line.
std::string roff_sentence(std::string text) {
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    text += '.';
    std::string out;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (word == "x" && !out.empty() && std::isdigit(static_cast<unsigned char>(out.back()))) {
            out += "\\~x\\~";
            continue;
        }
        if (!out.empty() && !out.ends_with("\\~")) out += ' ';
        out += roff_word(word);
    }
    return out;
}

// "--scale N" as "\fB\-\-scale\fR \fIN\fR", alternatives after commas.
std::string roff_names(std::string_view names) {
    std::string out;
    while (!names.empty()) {
        const std::size_t comma = names.find(", ");
        const std::string_view one = names.substr(0, comma);
        names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 2);
        const std::size_t blank = one.find(' ');
        if (!out.empty()) out += ", ";
        out += "\\fB" + escaped(one.substr(0, blank)) + "\\fR";
        if (blank != std::string_view::npos) out += " \\fI" + std::string(one.substr(blank + 1)) + "\\fR";
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 4 ? argv[1] : "";
    if (mode != "man" && mode != "windows-text") {
        std::fputs("usage: make_manual man|windows-text IN OUT\n", stderr);
        return 2;
    }
    const bool man = mode == "man";
    const std::string marker = man ? ".\\\" OPTIONS" : "[OPTIONS]";
    std::ifstream in(argv[2]);
    if (!in) {
        std::fprintf(stderr, "make_manual: cannot read %s\n", argv[2]);
        return 1;
    }
    std::ostringstream page;
    std::string line;
    bool placed = false;
    while (std::getline(in, line)) {
        if (line != marker) {
            page << line << '\n';
            continue;
        }
        placed = true;
        if (!man) {
            page << platform::options_block(platform::OptionSystem::windows);
            continue;
        }
        for (const platform::OptionText& option : platform::option_texts(platform::OptionSystem::posix)) {
            page << ".TP\n" << roff_names(option.names) << '\n' << roff_sentence(option.text) << '\n';
        }
        for (const std::string& note : platform::option_notes()) page << ".PP\n" << roff_sentence(note) << '\n';
    }
    if (!placed) {
        std::fprintf(stderr, "make_manual: %s has no line %s\n", argv[2], marker.c_str());
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << page.str();
    if (!out.flush()) {
        std::fprintf(stderr, "make_manual: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
