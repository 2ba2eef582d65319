#include "common/platform/key_decoder.h"

#include <optional>

namespace topo {

namespace {

// Characters that the terminal turns into requests or other codes.
constexpr char32_t kCtrlC = 3;     ///< stands for Ctrl+Break: the stop request
constexpr char32_t kCtrlS = 19;    ///< the pause request
constexpr char32_t kDelete = 127;  ///< what most terminals send for Backspace

// The bytes after an Escape that open a sequence the description does not know.
constexpr unsigned char kControlSequenceIntroducer = '[';
constexpr unsigned char kSingleShiftThree = 'O';
constexpr unsigned char kOperatingSystemCommand = ']';
// A control sequence ends at its first byte in this range; those before it are its parameters.
constexpr unsigned char kFinalFirst = 0x40;
constexpr unsigned char kFinalLast = 0x7E;
constexpr unsigned char kBackslash = '\\';  ///< after an Escape, ends a string

// Scan codes of Alt with the letters a..z.
constexpr unsigned char kAltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Scan codes of F1 and F11 with each modifier; F2..F10 and F12 follow them.
struct FunctionScans {
    int first;  ///< the description's number of F1 with the modifier
    unsigned char f1, f11;
};
constexpr FunctionScans kFunctionScans[] = {
    {1, scan::kF1, scan::kF11},  // plain
    {13, 84, 135},               // Shift
    {25, 94, 137},               // Ctrl
    {49, 104, 139},              // Alt
};
constexpr int kFunctionKeys = 12;  ///< F1..F12 on the PC keyboard
constexpr int kAltF4 = 52;         ///< the description's number of Alt+F4: the stop request

constexpr Press keyPress(Key key) {
    return {Press::kKey, key};
}
constexpr Press extended(unsigned char scanCode) {
    return keyPress(Key{0, scanCode});
}
constexpr Press kStopPress{Press::kStop, {}};
constexpr Press kPausePress{Press::kPause, {}};
constexpr Press kEscapePress = keyPress(Key{code::kEscape, 0});

bool isLetter(unsigned char b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}
bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}
Press altLetter(unsigned char letter) {
    return extended(kAltLetter[(letter | 0x20) - 'a']);
}

// A character from the terminal; one that the program's code page lacks is a character key
// all the same.
Press character(char32_t c) {
    if (c == kCtrlC) return kStopPress;
    if (c == kCtrlS) return kPausePress;
    if (c == kDelete) return keyPress(Key{code::kBackspace, 0});
    if (c == 0) return extended(scan::kCtrl2);
    return keyPress(characterKey(c));
}

// A function key by the description's number; nothing for one the PC keyboard lacks.
std::optional<Press> functionKey(int n) {
    if (n == kAltF4) return kStopPress;
    for (const FunctionScans& f : kFunctionScans) {
        const int i = n - f.first + 1;  // 1 for F1
        if (i >= 1 && i <= kFunctionKeys) {
            return extended(static_cast<unsigned char>(i <= 10 ? f.f1 + i - 1 : f.f11 + i - 11));
        }
    }
    return std::nullopt;
}

// A key of the description as the PC keyboard gives it; nothing for one the program lacks.
std::optional<Press> pressOf(TerminalKey k) {
    switch (k.name) {
        case TerminalKey::kUp:
            return extended(scan::kUp);
        case TerminalKey::kDown:
            return extended(scan::kDown);
        case TerminalKey::kLeft:
            return extended(scan::kLeft);
        case TerminalKey::kRight:
            return extended(scan::kRight);
        case TerminalKey::kHome:
        case TerminalKey::kKeypadUpperLeft:
            return extended(scan::kHome);
        case TerminalKey::kEnd:
        case TerminalKey::kKeypadLowerLeft:
            return extended(scan::kEnd);
        case TerminalKey::kPageUp:
        case TerminalKey::kKeypadUpperRight:
            return extended(scan::kPageUp);
        case TerminalKey::kPageDown:
        case TerminalKey::kKeypadLowerRight:
            return extended(scan::kPageDown);
        case TerminalKey::kInsert:
            return extended(scan::kInsert);
        case TerminalKey::kDelete:
            return extended(scan::kDelete);
        case TerminalKey::kKeypadCentre:
            return extended(scan::kKeypadCentre);
        case TerminalKey::kBackTab:
            return extended(scan::kShiftTab);
        case TerminalKey::kBackspace:
            return keyPress(Key{code::kBackspace, 0});
        case TerminalKey::kKeypadEnter:
            return keyPress(Key{code::kEnter, 0});
        case TerminalKey::kFunction:
            return functionKey(k.number);
        case TerminalKey::kOther:
            break;
    }
    return std::nullopt;
}

void addCharacters(const Utf8Reader::Characters& read, KeyDecoder::Presses& out) {
    for (const char32_t u : read) out.add(character(u));
}

void addKey(TerminalKey k, KeyDecoder::Presses& out) {
    if (const auto p = pressOf(k)) out.add(*p);
}

}  // namespace

void KeyDecoder::text(unsigned char b, Clock::time_point now, Presses& out) {
    if (b == code::kEscape) {
        // An Escape cuts a character short and waits for what follows it.
        addCharacters(utf8_.finish(), out);
        state_ = State::kEscape;
        return;
    }
    if (!utf8_.incomplete()) characterStarted_ = now;
    addCharacters(utf8_.next(b), out);
}

void KeyDecoder::afterEscape(unsigned char b, Presses& out) {
    state_ = State::kText;
    if (b == kControlSequenceIntroducer) {
        state_ = State::kControlSequence;
    } else if (b == kSingleShiftThree) {
        state_ = State::kSingleShift;
    } else if (b == kOperatingSystemCommand) {
        state_ = State::kOperatingString;
    } else if (isLetter(b)) {
        out.add(altLetter(b));
    } else if (b == code::kEnter) {
        // Alt+Enter is the full-screen switch, which the terminal keeps for itself: no key.
    } else if (b < code::kBlank) {
        // Escape, then Ctrl with a key (or a second Escape).
        out.add(kEscapePress);
        out.add(character(b));
    } else if (b >= 0x80) {
        // Alt with a letter beyond ASCII: no key, and its other bytes go with it.
        state_ = State::kAltBeyondAscii;
    }
    // Alt with any other key is not a key of the program: dropped.
}

KeyDecoder::Presses KeyDecoder::byte(unsigned char b, Clock::time_point now) {
    Presses out;
    switch (state_) {
        case State::kText:
            text(b, now, out);
            break;
        case State::kEscape:
            afterEscape(b, out);
            break;
        case State::kControlSequence:
            if (b >= kFinalFirst && b <= kFinalLast) state_ = State::kText;
            break;
        case State::kSingleShift:
            state_ = State::kText;
            break;
        case State::kOperatingString:
            if (b == code::kBell) state_ = State::kText;
            if (b == code::kEscape) state_ = State::kStringEscape;
            break;
        case State::kStringEscape:
            // Escape backslash ends the string; any other byte is the first after it.
            state_ = State::kText;
            if (b != kBackslash) text(b, now, out);
            break;
        case State::kAltBeyondAscii:
            if (!isContinuation(b)) {
                state_ = State::kText;
                text(b, now, out);
            }
            break;
    }
    return out;
}

KeyDecoder::Presses KeyDecoder::key(TerminalKey k) {
    Presses out;
    const State before = state_;
    state_ = State::kText;
    switch (before) {
        case State::kText:
            // A key cuts a character short.
            addCharacters(utf8_.finish(), out);
            addKey(k, out);
            break;
        case State::kEscape:
            out.add(kEscapePress);
            addKey(k, out);
            break;
        case State::kControlSequence:
        case State::kSingleShift:
        case State::kOperatingString:
            // The key ends the sequence and goes with it.
            break;
        case State::kStringEscape:
        case State::kAltBeyondAscii:
            addKey(k, out);
            break;
    }
    return out;
}

KeyDecoder::Presses KeyDecoder::idle(Clock::time_point now) {
    Presses out;
    if (state_ == State::kEscape) out.add(kEscapePress);
    // Escape O with nothing after it was Alt+Shift+O, not the start of a sequence.
    if (state_ == State::kSingleShift) out.add(altLetter(kSingleShiftThree));
    state_ = State::kText;
    if (utf8_.incomplete() && now - characterStarted_ >= kCharacterDelay) {
        addCharacters(utf8_.finish(), out);
    }
    return out;
}

}  // namespace topo
