// Typed characters as the bytes of the PC's character set.
#include "platform/cp437.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace {

using platform::cp437_byte;
using platform::first_character;

// Checks both directions between characters and code page 437 bytes, and the splitting of UTF-8
// text into characters. The byte 0 stands for a character that cannot be used, and U+FFFD, which
// first_character gives for malformed text, is among those.
TEST(Cp437, LettersOfEuropeanLayoutsHaveTheirDosBytes) {
    struct Case {
        char32_t c;
        std::uint8_t byte;
    };
    const Case cases[] = {
        {U'A', 0x41}, {U' ', 0x20}, {U'~', 0x7E}, {U'ü', 0x81}, {U'é', 0x82}, {U'ä', 0x84}, {U'Ä', 0x8E},
        {U'ö', 0x94}, {U'Ö', 0x99}, {U'Ü', 0x9A}, {U'ñ', 0xA4}, {U'Ñ', 0xA5}, {U'ß', 0xE1}, {U'£', 0x9C},
        {U'ç', 0x87}, {U'¿', 0xA8}, {U'°', 0xF8}, {U'\u00A0', 0xFF},
        // What the font cannot show, and what no layout types into a name.
        {U'€', 0}, {U'ő', 0}, {U'ł', 0}, {U'日', 0}, {U'\t', 0}, {U'\x7F', 0}, {0, 0}, {U'\uFFFD', 0},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437_byte(c.c), c.byte) << "U+" << std::hex << static_cast<unsigned>(c.c);
}

// A shared character could come back as one byte only, so uniqueness is checked along with the
// round trip. Index 1, for example, must return as 0x80 + 1 = 0x81.
TEST(Cp437, EveryByteAbove127IsOneCharacterAndBack) {
    std::set<char32_t> seen;
    for (std::size_t i = 0; i < platform::CP437_HIGH.size(); ++i) {
        const char32_t c = platform::CP437_HIGH[i];
        EXPECT_TRUE(seen.insert(c).second) << "byte " << 0x80 + i << " shares its character";
        EXPECT_EQ(cp437_byte(c), 0x80 + i);
    }
}

TEST(Cp437, Utf8TextIsTakenOneCharacterAtATime) {
    struct Case {
        std::string_view text;
        char32_t code_point;
        std::size_t length;
    };
    // Malformed input uses up one byte, so in "\xC3z" the z is left for the next call. Empty text
    // has length 0, which tells it from a real character.
    const Case cases[] = {
        {"z", U'z', 1},           {"\xC3\xBC", U'ü', 2},     {"\xE2\x82\xAC", U'€', 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},                    {"\xC3\xBCx", U'ü', 2},
        {"\xC3", 0xFFFD, 1},      {"\x80z", 0xFFFD, 1},      {"\xC3z", 0xFFFD, 1},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        const auto got = first_character(c.text);
        EXPECT_EQ(got.code_point, c.code_point) << c.text.size() << " bytes";
        EXPECT_EQ(got.length, c.length) << c.text.size() << " bytes";
    }
}

}  // namespace
