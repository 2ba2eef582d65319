// The program's code page: its own texts, the cells and the keys hold codes 0..255 of code page
// 437 (a typed character that the code page lacks is kept as itself, beside it). Owns the mapping
// to and from Unicode and UTF-8; nothing here knows a terminal or a file.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/platform/completed.h"

namespace topo {

// The Unicode character that shows code c (control codes as their glyphs: 1 is a smiling face).
char32_t cp437Glyph(unsigned char c);

// The character that code c stands for in a typed name: codes 0..127 are themselves (control
// codes included), 128..255 their glyphs (135 is U+00E7, c with cedilla).
char32_t cp437Character(unsigned char c);

// The code of Unicode character u, or -1 when code page 437 has none. Plain ASCII maps to
// itself, control characters included.
int cp437FromUnicode(char32_t u);

// Appends the UTF-8 form of u.
void appendUtf8(std::string& out, char32_t u);

// The UTF-8 form of a text of Unicode characters.
std::string utf8(std::u32string_view text);

// Well-formed UTF-8, the one rule for everything that reads it: a lead byte C2..DF starts a
// character of two bytes, E0..EF one of three, F0..F4 one of four; every later byte of the
// character is a continuation byte 80..BF. The byte right after the lead is narrower where the
// full range would give an overlong form (after E0: A0..BF; after F0: 90..BF), a surrogate
// (after ED: 80..9F) or a value beyond U+10FFFF (after F4: 80..8F).

// The bytes of the character that byte b starts: 2 to 4 for a lead byte, 0 for any other.
constexpr int utf8Length(unsigned char b) {
    if (b < 0xC2 || b > 0xF4) return 0;
    return b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

// Whether b may stand at position i (1 to 3) of the character that lead byte starts.
constexpr bool utf8Continues(unsigned char lead, int i, unsigned char b) {
    unsigned char low = 0x80, high = 0xBF;
    if (i == 1) {
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    }
    return b >= low && b <= high;
}

// The bytes of the well-formed character of 2 to 4 bytes at the start of text, or 0 when
// there is none there (an ASCII byte, a byte that starts no character, or a character that is
// broken or cut short by the end of text).
constexpr size_t utf8CharacterAt(std::string_view text) {
    if (text.empty()) return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    const auto length = static_cast<size_t>(utf8Length(lead));
    if (length == 0 || text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if (!utf8Continues(lead, static_cast<int>(i), static_cast<unsigned char>(text[i]))) {
            return 0;
        }
    }
    return length;
}

// Reads UTF-8 one byte at a time. A byte that cannot be part of valid UTF-8 (a lone
// continuation byte, an overlong form, a surrogate, a value beyond U+10FFFF, a character cut
// short) stands for the code page's character of that byte: byte 162 is U+00F3, o with acute,
// so text written in the code page still reads as it was meant wherever it is not UTF-8.
class Utf8Reader {
public:
    // The characters that one byte completes, in order: at most the three bytes held before it
    // and the byte itself.
    using Characters = Completed<char32_t, 4>;

    // Nothing while b leaves a character incomplete; otherwise the character it completes, or,
    // when b shows that the bytes held were no character, those bytes and then what b gives.
    Characters next(unsigned char b);
    // The bytes of a character left incomplete, each as itself (the input ended, or something
    // that is not a byte came between).
    Characters finish();
    bool incomplete() const { return heldCount_ > 0; }

private:
    void start(unsigned char b, Characters& out);

    std::array<unsigned char, 3> held_{};  ///< the bytes of an incomplete character
    int heldCount_ = 0;
    int length_ = 0;  ///< bytes of that character
};

}  // namespace topo
