// Turns what a terminal sends into the program's key presses, each as the PC keyboard gives it:
// bytes read as UTF-8, Escape alone or before a key (Alt), escape sequences that name no key, and
// the keys the terminal description recognises; Ctrl+C and Alt+F4 make the stop request, Ctrl+S
// the pause request. Knows no terminal: the caller reads the device, names the description's key
// codes, tells the time, and decides what becomes of each press.
#pragma once

#include <array>
#include <chrono>

#include "common/platform/completed.h"
#include "common/platform/console.h"
#include "common/platform/cp437.h"

namespace topo {

// What a key press means to the program: a key for the type-ahead buffer (or an open box), or
// one of the two requests, which store nothing.
struct Press {
    enum Kind { kKey, kStop, kPause } kind = kKey;
    Key key{};  ///< kKey only
    bool operator==(const Press&) const = default;
};

// A key that the terminal description recognised, by this program's own name for it; the
// terminal turns each of its key codes into one of these.
struct TerminalKey {
    enum Name {
        kOther,  ///< no key of the program (a resize, a mouse report, a key it does not know)
        kUp,
        kDown,
        kLeft,
        kRight,
        kHome,
        kEnd,
        kPageUp,
        kPageDown,
        kInsert,
        kDelete,
        kKeypadUpperLeft,   ///< the keypad's 7 without Num Lock
        kKeypadUpperRight,  ///< 9
        kKeypadCentre,      ///< 5
        kKeypadLowerLeft,   ///< 1
        kKeypadLowerRight,  ///< 3
        kKeypadEnter,
        kBackTab,  ///< Shift+Tab
        kBackspace,
        kFunction,  ///< function key `number`
    } name = kOther;
    // A function key's number as the description counts them: F1..F12 plain, F13..F24 the same
    // with Shift, F25..F36 with Ctrl, F49..F60 with Alt (F52 is Alt+F4).
    int number = 0;
};

// Fed the terminal's input in the order it came; yields the presses it completes. Not thread
// safe: one reader feeds it.
class KeyDecoder {
public:
    using Clock = std::chrono::steady_clock;

    // A character whose bytes have come only in part is waited for this long from its first
    // byte (a paste may reach the program in pieces); after it, each byte stands for itself.
    static constexpr auto kCharacterDelay = std::chrono::milliseconds(25);

    // The presses that one call completes, in order. Four at most: the bytes of a character
    // cut short (up to three) and what cut them short.
    using Presses = Completed<Press, 4>;

    // A byte as the terminal sent it, at time now. Bytes are UTF-8; a byte that cannot be part
    // of UTF-8 is the code page's character of that byte. An Escape waits for what follows it.
    Presses byte(unsigned char b, Clock::time_point now);
    // A key the terminal description recognised. It cuts short a character whose bytes came in
    // part; after a lone Escape it gives the Escape key first.
    Presses key(TerminalKey k);
    // The terminal has nothing more for the moment: an Escape that came last is the Escape key,
    // an escape sequence not yet ended is over, and the bytes of a character that came in part
    // stand for themselves once kCharacterDelay has passed since its first byte.
    Presses idle(Clock::time_point now);
    // Whether bytes of a character that came in part are held: idle() should be called again
    // within kCharacterDelay.
    bool holding() const { return utf8_.incomplete(); }

private:
    // What the input so far has left open.
    enum class State {
        kText,             ///< characters
        kEscape,           ///< an Escape
        kControlSequence,  ///< Escape [ and its parameters, up to the final byte
        kSingleShift,      ///< Escape O, which one more byte or key ends
        kOperatingString,  ///< Escape ], a string up to BEL or Escape backslash
        kStringEscape,     ///< an Escape inside that string
        kAltBeyondAscii,   ///< Escape and the first byte of a character beyond ASCII
    };

    void text(unsigned char b, Clock::time_point now, Presses& out);
    void afterEscape(unsigned char b, Presses& out);

    State state_ = State::kText;
    Utf8Reader utf8_;                     ///< the bytes of a character, as they come
    Clock::time_point characterStarted_;  ///< when the first byte of the held ones came
};

}  // namespace topo
