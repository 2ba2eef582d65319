// The program's code page: cells, keys and typed names hold codes 0..255 of code page 437.
// Owns the mapping to and from Unicode and UTF-8; nothing here knows a terminal or a file.
#pragma once

#include <string>
#include <string_view>

namespace topo {

// The Unicode character that shows code c (control codes as their glyphs: 1 is a smiling face).
char32_t cp437Glyph(unsigned char c);

// The code of Unicode character u, or -1 when code page 437 has none. Plain ASCII maps to
// itself, control characters included.
int cp437FromUnicode(char32_t u);

// Appends the UTF-8 form of u.
void appendUtf8(std::string& out, char32_t u);

}  // namespace topo
