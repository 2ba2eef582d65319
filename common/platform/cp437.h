// The program's code page: its own texts, the cells and the keys hold codes 0..255 of code page
// 437 (a typed character that the code page lacks is kept as itself, beside it). Owns the mapping
// to and from Unicode and UTF-8; nothing here knows a terminal or a file.
#pragma once

#include <array>
#include <string>
#include <string_view>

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

// Reads UTF-8 one byte at a time. A byte that cannot be part of valid UTF-8 (a lone
// continuation byte, an overlong form, a surrogate, a value beyond U+10FFFF, a character cut
// short) stands for the code page's character of that byte: byte 162 is U+00F3, o with acute,
// so text written in the code page still reads as it was meant wherever it is not UTF-8.
class Utf8Reader {
public:
    // The characters that one byte completes, in order: at most the three bytes held before it
    // and the byte itself.
    struct Characters {
        std::array<char32_t, 4> characters{};
        int count = 0;
        void add(char32_t u) { characters[count++] = u; }
        const char32_t* begin() const { return characters.data(); }
        const char32_t* end() const { return characters.data() + count; }
    };

    // Nothing while b leaves a character incomplete; otherwise the character it completes, or,
    // when b shows that the bytes held were no character, those bytes and then what b gives.
    Characters next(unsigned char b);
    // The bytes of a character left incomplete, each as itself (the input ended, or something
    // that is not a byte came between).
    Characters finish();
    bool incomplete() const { return heldCount_ > 0; }

private:
    void start(unsigned char b, Characters& out);
    bool continues(unsigned char b) const;

    std::array<unsigned char, 3> held_{};  ///< the bytes of an incomplete character
    int heldCount_ = 0;
    int length_ = 0;  ///< bytes of that character
};

}  // namespace topo
