// The terminal's input as key presses: bytes, keys of the terminal description and the moments
// when nothing more has come, fed as the terminal feeds them, without a terminal. The scan codes
// expected are those of the PC keyboard's own table.
#include "common/platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace topo {

// Google Test prints a Press through this overload when an expectation fails. The checks go in
// order: stop, then pause, then a non-zero beyond code point shown as U+ and hex, and otherwise
// the code and the scan code joined by a slash.
void PrintTo(const Press& p, std::ostream* os) {
    if (p.kind == Press::kStop) {
        *os << "stop";
    } else if (p.kind == Press::kPause) {
        *os << "pause";
    } else if (p.key.beyond != 0) {
        // Sixteen characters hold "U+", the at most eight hex digits of any char32_t, and the
        // terminating NUL.
        char u[16];
        std::snprintf(u, sizeof u, "U+%04X", static_cast<unsigned>(p.key.beyond));
        *os << "key " << u;
    } else {
        *os << "key " << int(p.key.code) << "/" << int(p.key.scan);
    }
}

namespace {

using Name = TerminalKey::Name;

// One thing the terminal gives, at a time in milliseconds from the start.
struct Input {
    // Only some fields count for each kind: bytes for kBytes, key for kKey, and atMs for kBytes
    // and kIdle.
    enum Kind { kBytes, kKey, kIdle } kind;
    std::string bytes;
    TerminalKey key;
    int atMs = 0;
};
// Without a time, bytes come at 0 ms, which is enough for every case where timing plays no part.
Input bytes(std::string b, int atMs = 0) {
    return {Input::kBytes, std::move(b), {}, atMs};
}
// A key input leaves atMs at 0, and decode takes every input's atMs as the current time, this one
// included.
Input key(Name name, int number = 0) {
    return {Input::kKey, {}, {name, number}};
}
// Nothing more has come (the terminal's input is read to its end).
Input idle(int atMs) {
    // Only the time matters for an idle input; its bytes and key stay empty.
    return {Input::kIdle, {}, {}, atMs};
}

KeyDecoder::Clock::time_point at(int ms) {
    // Times count from the clock's default epoch, so only the differences between the inputs'
    // times reach the decoder.
    return KeyDecoder::Clock::time_point{} + std::chrono::milliseconds(ms);
}

// The presses of the inputs in order, each read of bytes or key followed, as in the terminal,
// by the moment nothing more has come at the same time.
std::vector<Press> decode(const std::vector<Input>& inputs) {
    // Each call gets a fresh decoder, so nothing held from one case can leak into the next.
    KeyDecoder decoder;
    std::vector<Press> out;
    // The returned Presses are appended in order; the type has begin, end and a count.
    const auto add = [&](const KeyDecoder::Presses& presses) {
        out.insert(out.end(), presses.begin(), presses.end());
    };
    int now = 0;
    for (const Input& in : inputs) {
        now = in.atMs;
        switch (in.kind) {
            case Input::kBytes:
                for (const char b : in.bytes)
                    add(decoder.byte(static_cast<unsigned char>(b), at(now)));
                break;
            case Input::kKey:
                add(decoder.key(in.key));
                break;
            case Input::kIdle:
                add(decoder.idle(at(now)));
                break;
        }
    }
    // A last idle at the time of the last input lets the decoder give what it can at that moment;
    // this is how a lone Escape comes out as ch(27).
    add(decoder.idle(at(now)));
    return out;
}

// Expected presses: a character key by its code, a key without a character by its scan code,
// a character the code page lacks, the two requests.
Press ch(unsigned char code) {
    // A character key has its code-page code and a zero scan code.
    return {Press::kKey, Key{code, 0}};
}
Press ext(unsigned char scan) {
    return {Press::kKey, Key{0, scan}};
}
// Code and scan are both zero, so PrintTo shows only the code point.
Press beyond(char32_t u) {
    return {Press::kKey, Key{0, 0, u}};
}
const Press kStop{Press::kStop, {}};
const Press kPause{Press::kPause, {}};

struct Case {
    const char* why;
    std::vector<Input> inputs;
    std::vector<Press> presses;
};

void expectCases(const std::vector<Case>& cases) {
    // The case's why goes into the failure message, so a failing entry names itself.
    for (const Case& c : cases) EXPECT_EQ(decode(c.inputs), c.presses) << c.why;
}

TEST(KeyDecoderTest, CharactersAndControlKeys) {
    // A character the code page holds comes out as its code-page code, and one it lacks as beyond
    // with its code point. Bytes that form no UTF-8 come out one by one as code-page codes, as the
    // surrogate case shows.
    expectCases({
        {"plain ASCII", {bytes("aZ5 ~")}, {ch('a'), ch('Z'), ch('5'), ch(' '), ch('~')}},
        {"Enter", {bytes("\r")}, {ch(13)}},
        {"Backspace as Ctrl+H", {bytes("\b")}, {ch(8)}},
        {"DEL, which most terminals send for Backspace", {bytes("\x7f")}, {ch(8)}},
        {"Tab", {bytes("\t")}, {ch(9)}},
        {"Escape with nothing after it", {bytes("\x1b")}, {ch(27)}},
        {"Ctrl+A and Ctrl+Z", {bytes("\x01\x1a")}, {ch(1), ch(26)}},
        {"Ctrl+C is the stop request, the keys around it stay",
         {bytes("a\x03x")},
         {ch('a'), kStop, ch('x')}},
        {"Ctrl+S is the pause request", {bytes("\x13")}, {kPause}},
        {"NUL is Ctrl+2: 0 and 3", {bytes(std::string(1, '\0'))}, {ext(3)}},
        {"two bytes, in the code page: c cedilla, e acute",
         {bytes("\xc3\xa7\xc3\xa9")},
         {ch(135), ch(130)}},
        {"two bytes, beyond it: a and O with tilde",
         {bytes("\xc3\xa3\xc3\x95")},
         {beyond(U'\u00e3'), beyond(U'\u00d5')}},
        {"three bytes, in the code page: the light shade", {bytes("\xe2\x96\x91")}, {ch(176)}},
        {"three bytes, beyond it: the euro", {bytes("\xe2\x82\xac")}, {beyond(U'\u20ac')}},
        {"four bytes", {bytes("\xf0\x9f\x98\x80")}, {beyond(U'\U0001F600')}},
        {"a byte that is no UTF-8 is the code page's character: o acute",
         {bytes("\xa2x")},
         {ch(162), ch('x')}},
        {"a lead byte that nothing continues", {bytes("\xc3(")}, {ch(195), ch('(')}},
        {"a surrogate is three bytes of the code page",
         {bytes("\xed\xa0\x80")},
         {ch(0xed), ch(0xa0), ch(0x80)}},
    });
}

TEST(KeyDecoderTest, ACharacterWhoseBytesComeInParts) {
    // The delay is 25 ms from the first byte held. In the delay cases an idle at 24 ms keeps the
    // bytes, and one at 25 ms gives each held byte as itself; a continuation byte that comes after
    // that is not held.
    expectCases({
        {"cut short by an Escape", {bytes("\xc3\x1b")}, {ch(195), ch(27)}},
        {"cut short by a key", {bytes("\xe2\x82"), key(Name::kUp)}, {ch(226), ch(130), ext(72)}},
        {"cut short by a key code that is no key", {bytes("\xc3"), key(Name::kOther)}, {ch(195)}},
        {"cut short by Ctrl+C", {bytes("\xc3\x03")}, {ch(195), kStop}},
        {"in two reads", {bytes("\xc3", 0), idle(10), bytes("\xa7", 12)}, {ch(135)}},
        {"in three reads",
         {bytes("\xf0\x9f", 0), idle(5), bytes("\x98", 10), bytes("\x80", 20)},
         {beyond(U'\U0001F600')}},
        {"its last byte just within the delay",
         {bytes("\xe2\x82", 0), idle(24), bytes("\xac", 24)},
         {beyond(U'\u20ac')}},
        {"after the delay each byte is itself, and so is the late one",
         {bytes("\xe2\x82", 0), idle(25), bytes("\xac", 25)},
         {ch(226), ch(130), ch(172)}},
        {"the delay counts from the first byte",
         {bytes("\xe2", 0), idle(20), bytes("\x82", 20), idle(25), bytes("\xac", 25)},
         {ch(226), ch(130), ch(172)}},
    });

    // The same delay is checked on the decoder directly: the byte at 100 ms gives no press and is
    // held, an idle at 124 still gives none, and at 125 ms (100 + 25) it comes out as ch(195) and
    // nothing is held.
    KeyDecoder d;
    EXPECT_FALSE(d.holding());
    EXPECT_EQ(d.byte(0xc3, at(100)).count, 0);
    EXPECT_TRUE(d.holding()) << "the terminal looks again within the delay";
    EXPECT_EQ(d.idle(at(124)).count, 0);
    const KeyDecoder::Presses late = d.idle(at(125));
    // Presses is turned into a vector so that it compares with, and prints as, the expected list.
    EXPECT_EQ(std::vector<Press>(late.begin(), late.end()), std::vector<Press>{ch(195)});
    EXPECT_FALSE(d.holding());
}

TEST(KeyDecoderTest, EscapeAltAndSequencesTheDescriptionDoesNotKnow) {
    // An Escape followed by a byte in the same read starts an Alt combination or a sequence.
    // Combinations that have no PC key, and whole control, shift and command sequences up to their
    // final byte or terminator, give no press and leave the next key untouched.
    expectCases({
        {"Escape, then a key of the description",
         {bytes("\x1b"), key(Name::kFunction, 1)},
         {ch(27), ext(59)}},
        {"Escape, then Ctrl+A", {bytes("\x1b\x01")}, {ch(27), ch(1)}},
        {"Escape, then Ctrl+C", {bytes("\x1b\x03")}, {ch(27), kStop}},
        {"two Escapes", {bytes("\x1b\x1b")}, {ch(27), ch(27)}},
        {"Escape in one read, a letter in the next: no Alt",
         {bytes("\x1b", 0), idle(0), bytes("x")},
         {ch(27), ch('x')}},
        {"Alt+Enter gives no key", {bytes("\x1b\rx")}, {ch('x')}},
        {"Alt with a sign gives no key", {bytes("\x1b-\x1b=x")}, {ch('x')}},
        {"Alt with a letter beyond ASCII: no key, the next one stays",
         {bytes("\x1b\xc3\xa3x")},
         {ch('x')}},
        {"... the next character stays", {bytes("\x1b\xe2\x82\xac\xc3\xa7")}, {ch(135)}},
        {"... the next key of the description stays",
         {bytes("\x1b\xc3\xa3"), key(Name::kUp)},
         {ext(72)}},
        {"... the next Escape stays", {bytes("\x1b\xc3\xa3\x1b")}, {ch(27)}},
        {"a control sequence, dropped whole", {bytes("\x1b[99;7~x")}, {ch('x')}},
        {"one that ends in the first final byte, @ (Ctrl+Shift+F1 of some terminals)",
         {bytes("\x1b[11@x")},
         {ch('x')}},
        {"a mouse report", {bytes("\x1b[<0;10;5Mx")}, {ch('x')}},
        {"a single shift", {bytes("\x1bOZx")}, {ch('x')}},
        {"an operating system command ended by BEL",
         {bytes("\x1b]11;rgb:0000/0000/0000\x07x")},
         {ch('x')}},
        {"... ended by Escape backslash", {bytes("\x1b]11;rgb:0000/0000/0000\x1b\\x")}, {ch('x')}},
    });
}

TEST(KeyDecoderTest, AltWithALetterGivesItsScanCode) {
    // The letters' scan codes run along the keyboard's rows; with Shift they are the same.
    const struct {
        std::string letters;
        // Here first is the scan code of the row's first letter. For example, 'e' has index 2 in
        // the top row, so its scan code is 16 + 2 = 18.
        int first;
    } rows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.letters.size(); ++i) {
            const char lower = row.letters[i];
            const auto scan = static_cast<unsigned char>(row.first + static_cast<int>(i));
            // Subtracting 'a' and adding 'A' gives the capital, which has to give the same scan
            // code.
            for (const char letter : {lower, static_cast<char>(lower - 'a' + 'A')}) {
                EXPECT_EQ(decode({bytes(std::string("\x1b") + letter)}),
                          std::vector<Press>{ext(scan)})
                    << "Alt+" << letter;
            }
        }
    }
}

TEST(KeyDecoderTest, KeysOfTheDescription) {
    const struct {
        Name name;
        unsigned char scan;
    } keys[] = {
        {Name::kUp, 72},
        {Name::kDown, 80},
        {Name::kLeft, 75},
        {Name::kRight, 77},
        {Name::kHome, 71},
        {Name::kEnd, 79},
        {Name::kPageUp, 73},
        {Name::kPageDown, 81},
        {Name::kInsert, 82},
        {Name::kDelete, 83},
        {Name::kBackTab, 15},
        // The keypad without Num Lock: 7 Home, 9 Page Up, 5, 1 End, 3 Page Down.
        {Name::kKeypadUpperLeft, 71},
        {Name::kKeypadUpperRight, 73},
        {Name::kKeypadCentre, 76},
        {Name::kKeypadLowerLeft, 79},
        {Name::kKeypadLowerRight, 81},
    };
    for (const auto& k : keys) {
        EXPECT_EQ(decode({key(k.name)}), std::vector<Press>{ext(k.scan)}) << k.name;
    }
    // Backspace and the keypad's Enter give character codes rather than scan codes, and a code
    // that names no key gives nothing.
    expectCases({
        {"Backspace", {key(Name::kBackspace)}, {ch(8)}},
        {"the keypad's Enter", {key(Name::kKeypadEnter)}, {ch(13)}},
        {"a key code that is no key", {key(Name::kOther)}, {}},
    });
}

TEST(KeyDecoderTest, FunctionKeysWithShiftCtrlAndAlt) {
    // F1..F12 as the description numbers them with each modifier, and their scan codes.
    const struct {
        const char* modifier;
        // The description numbers F1 to F12 with each modifier from first on. For example,
        // Shift+F3 is 13 + 2 = 15, which must give scan code 86.
        int first;
        int scans[12];
    } rows[] = {
        {"", 1, {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134}},
        {"Shift+", 13, {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136}},
        {"Ctrl+", 25, {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138}},
        {"Alt+", 49, {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140}},
    };
    for (const auto& row : rows) {
        for (int f = 1; f <= 12; ++f) {
            // Alt+F4 is number 52, and it gives the stop request instead of its scan code.
            const bool altF4 = row.first == 49 && f == 4;
            const Press expected =
                altF4 ? kStop : ext(static_cast<unsigned char>(row.scans[f - 1]));
            EXPECT_EQ(decode({key(Name::kFunction, row.first + f - 1)}),
                      std::vector<Press>{expected})
                << row.modifier << "F" << f;
        }
    }
    // Ctrl+Shift with F1..F12 and the numbers beyond Alt's are no keys of the PC keyboard.
    for (const int n : {37, 48, 61, 63}) {
        // Numbers 37 and 48 lie in the gap between Ctrl's 25 to 36 and Alt's 49 to 60, and 61 and
        // 63 lie past Alt's range, so none of them may give a press.
        EXPECT_EQ(decode({key(Name::kFunction, n)}), std::vector<Press>{}) << "F" << n;
    }
}

}  // namespace
}  // namespace topo
