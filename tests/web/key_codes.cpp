// Writes the key positions the browser tests press, as JSON, from the
// tables the hosts and the headless host use: the input language's key
// names by position ({"Return": "Enter", "KP_7": "Numpad7", ...}), and for
// each layout other than the US one, what each of its key names is there
// (position, character, character with Shift):
//
//   {"codes": {...}, "layouts": {"de": {"z": ["KeyY", "z", "Z"], ...}}}
//
// Made at build time, so that the page is driven with exactly what the
// other hosts are.
//
//   key_codes OUT.json
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/pc_keys.hpp"
#include "support/layouts.hpp"

namespace {

// A character as a JSON string's contents.
std::string json_character(char32_t c) {
    if (c == U'"' || c == U'\\') return std::string("\\") + static_cast<char>(c);
    char text[8];
    if (c >= 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
    std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(c));
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: key_codes OUT.json\n", stderr);
        return 2;
    }
    std::ofstream out(argv[1], std::ios::trunc);
    out << "{\"codes\": {";
    const char* separator = "\n";
    auto entry = [&](std::string_view name, std::string_view code) {
        if (name.empty() || code.empty()) return;
        out << separator << "  \"" << name << "\": \"" << code << '"';
        separator = ",\n";
    };
    for (const platform::KeyPosition& k : platform::KEY_POSITIONS) {
        entry(k.x_name, k.page_code);
        entry(k.x_alias, k.page_code);
    }
    out << "\n}, \"layouts\": {\"de\": {";
    separator = "\n";
    for (const layouts::LayoutKey& k : layouts::GERMAN) {
        out << separator << "  \"" << k.name << "\": [\"" << k.page_code << "\", \"" << json_character(k.plain)
            << "\", \"" << json_character(k.shifted) << "\"]";
        separator = ",\n";
    }
    out << "\n}}}\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "key_codes: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
