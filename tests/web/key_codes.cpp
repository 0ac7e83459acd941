// Writes the page's key positions by the names the input language gives
// them, as JSON for the browser tests: {"Return": "Enter", "KP_7":
// "Numpad7", ...}.  Made at build time from the one table of PC keys, so the
// page is driven with exactly the positions the hosts map.
//
//   key_codes OUT.json
#include <cstdio>
#include <fstream>
#include <string_view>

#include "platform/pc_keys.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: key_codes OUT.json\n", stderr);
        return 2;
    }
    std::ofstream out(argv[1], std::ios::trunc);
    out << "{";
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
    out << "\n}\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "key_codes: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
