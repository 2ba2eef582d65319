// The text console of the program: the 80x25 cell screen with its cursor, colours, scrolling
// region and pending line end; the type-ahead buffer of keys; reading keys and typed lines,
// which wait on the program thread, looking at the buffer every 10 ms. Nothing here draws the
// screen or reads a device: the terminal or the standard-input reader (or a test) copies the
// screen and feeds the keys.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/platform/completed.h"
#include "common/platform/cp437.h"
#include "common/runtime/runtime.h"

namespace topo {

inline constexpr int kRows = 25;     ///< rows of the text screen, counted from 1
inline constexpr int kColumns = 80;  ///< columns of the text screen, counted from 1

// Colours of the standard text palette that the program uses.
namespace colour {
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kWhite = 7;
inline constexpr int kBlinking = 16;  ///< foregrounds 16..31 are 0..15, blinking
inline constexpr int kMaxForeground = 31;
inline constexpr int kMaxBackground = 15;  ///< only the lowest three bits count
}  // namespace colour

// Character codes with a meaning of their own on the screen and in line input.
namespace code {
inline constexpr unsigned char kBell = 7;  ///< waits a quarter of a second, shows nothing
inline constexpr unsigned char kBackspace = 8;
inline constexpr unsigned char kTab = 9;
inline constexpr unsigned char kLineFeed = 10;
inline constexpr unsigned char kHome = 11;
inline constexpr unsigned char kFormFeed = 12;  ///< clears the screen
inline constexpr unsigned char kEnter = 13;
inline constexpr unsigned char kEscape = 27;
inline constexpr unsigned char kCursorRight = 28;
inline constexpr unsigned char kCursorLeft = 29;
inline constexpr unsigned char kCursorUp = 30;
inline constexpr unsigned char kCursorDown = 31;
inline constexpr unsigned char kBlank = 32;
inline constexpr unsigned char kQuote = '"';
inline constexpr unsigned char kComma = ',';
}  // namespace code

// One cell: a code page 437 character and its colours. A character typed into a line that the
// code page lacks (ã, €) is kept in the cell as itself, so that the echo shows it as typed.
struct Cell {
    unsigned char code = code::kBlank;
    unsigned char foreground = colour::kWhite;  ///< 0..15
    unsigned char background = colour::kBlack;  ///< 0..7
    bool blink = false;
    char32_t beyond = 0;  ///< a typed character that the code page lacks (code is then 0)
    bool operator==(const Cell&) const = default;
};

// Everything the screen holds; rows and columns are counted from 1.
struct ScreenState {
    std::array<std::array<Cell, kColumns>, kRows> cells{};
    int row = 1;  ///< cursor
    int column = 1;
    int top = 1;  ///< scrolling region
    int bottom = kRows;
    bool pendingLineEnd = false;      ///< a text stopped exactly after column 80
    bool cursorShown = false;         ///< only during a line input
    int foreground = colour::kWhite;  ///< current colours: 0..31 (16..31 blink)
    int background = colour::kBlack;  ///< 0..7

    const Cell& at(int r, int c) const { return cells[r - 1][c - 1]; }
    Cell& at(int r, int c) { return cells[r - 1][c - 1]; }
    // The characters of row r, 80 codes (0 for a typed character that the code page lacks).
    std::string text(int r) const;
};

// A key as the keyboard gives it: a character key has its code; a key without a character
// (arrows, function keys, Home, End, Page Up/Down, Insert, Delete, Alt with a letter) has code
// 0 and its scan code, as on the PC keyboard. A character key that the code page lacks (ã, õ,
// €) has code 0 and carries its character: it is typed into a line as itself, and reads as a
// key without a character everywhere else (the menu, the boxes).
struct Key {
    unsigned char code = 0;
    unsigned char scan = 0;
    char32_t beyond = 0;  ///< a character that the code page lacks
    bool extended() const { return code == 0 && beyond == 0; }
    bool operator==(const Key&) const = default;
};

// PC scan codes of the keys without a character.
namespace scan {
inline constexpr unsigned char kCtrl2 = 3;  ///< Ctrl+2, which a terminal sends as a NUL
inline constexpr unsigned char kShiftTab = 15;
inline constexpr unsigned char kHome = 71;
inline constexpr unsigned char kUp = 72;
inline constexpr unsigned char kPageUp = 73;
inline constexpr unsigned char kLeft = 75;
inline constexpr unsigned char kKeypadCentre = 76;  ///< the keypad's 5 without Num Lock
inline constexpr unsigned char kRight = 77;
inline constexpr unsigned char kEnd = 79;
inline constexpr unsigned char kDown = 80;
inline constexpr unsigned char kPageDown = 81;
inline constexpr unsigned char kInsert = 82;
inline constexpr unsigned char kDelete = 83;
inline constexpr unsigned char kF1 = 59;    ///< F1..F10 are 59..68
inline constexpr unsigned char kF11 = 133;  ///< F11, F12 are 133, 134
}  // namespace scan

// TypeAheadBuffer: a ring of 16 slots, so at most 15 keys wait in it, taken one at a time in
// the order they came. One writer (the thread that turns key presses into keys) and one reader
// (the program thread); each moves only its own position, and a slot is filled before the write
// position passes it, so the ring needs no lock.
//
// No key is lost. A writer that can wait for room (standard input, a script) waits (put). A
// writer that must go on reading (the terminal, to see Ctrl+C and Ctrl+S at once however many
// keys wait) holds back the keys that find the ring full, in order, behind it (hold); they are
// taken after the ring's keys, as if they entered the ring as it drains. At most kHeldBack keys
// are held back: a key beyond them is lost.
class TypeAheadBuffer {
public:
    static constexpr int kSlots = 16;
    static constexpr int kCapacity = kSlots - 1;  ///< keys that wait in the ring
    static constexpr size_t kHeldBack = 4096;     ///< keys that wait behind a full ring

    // Stores a key in the ring; false when the ring is full and the key is not stored.
    bool put(Key key);
    // Stores a key without waiting: in the ring while it has room and no key is held back,
    // otherwise held back behind the keys held already; false when kHeldBack keys are held
    // back and the key is lost.
    bool hold(Key key);
    // The oldest key (those of the ring first, then those held back), or nothing.
    std::optional<Key> take();
    // How many keys are held back behind the ring. Never 0 while a discard is under way and
    // keys were held back: it falls to 0 only once the ring is empty as well.
    size_t heldBack() const { return heldCount_.load(std::memory_order_acquire); }
    // Throws away every waiting key, those held back included (the end of the run). A key
    // held after this returns is a key pressed after it.
    void discardAll();
    // How many discards have finished: once this has grown, every key that waited before the
    // discard is gone and a key stored from then on is kept (for whoever waits for the end of
    // the run to be ready for its last key: a test).
    unsigned discards() const { return discards_.load(std::memory_order_acquire); }

    // The source of keys has ended (standard input at its end): a wait for a key that finds
    // the buffer empty then ends the run, as a terminal that hangs up does.
    void endInput() { ended_.store(true, std::memory_order_release); }
    bool inputEnded() const { return ended_.load(std::memory_order_acquire); }

private:
    std::optional<Key> takeFromRing();

    std::array<Key, kSlots> slots_{};
    std::atomic<std::uint8_t> read_{0};
    std::atomic<std::uint8_t> write_{0};
    std::atomic<bool> ended_{false};
    mutable std::mutex heldMutex_;  ///< the writer's hold, the reader's take and discard
    std::deque<Key> held_;          ///< guarded by heldMutex_
    std::atomic<size_t> heldCount_{0};
    std::atomic<unsigned> discards_{0};
};

// The key of a character: its code where the code page has it, otherwise the character itself.
Key characterKey(char32_t u);

// Turns a stream of bytes into keys: the bytes are read as UTF-8 (Utf8Reader: a byte that is no
// UTF-8 is the code page's character of that byte), each character giving characterKey; a line
// end (CR, LF or CR LF) is one Enter.
class ByteKeys {
public:
    // The keys that one byte completes, in order.
    using Keys = Completed<Key, 4>;

    // The keys that byte b completes: none while a character is incomplete or when b is the LF
    // of a CR LF.
    Keys next(unsigned char b);
    // At the end of the stream: the bytes of a character left incomplete, each as its code.
    Keys finish();

private:
    Keys keysOf(const Utf8Reader::Characters& characters);

    Utf8Reader utf8_;
    bool afterCarriageReturn_ = false;
};

// How screenWrite ends a text: with a line end or not; fit first moves a text that would run
// past column 80 to the next row before writing it.
struct WriteMode {
    bool lineEnd = false;
    bool fitFirst = false;
};

class Console {
public:
    Console(Runtime& run, TypeAheadBuffer& keys) : run_(run), keys_(keys) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // The services below do nothing while an error is raised in the current step.

    // Sets the current colours: foreground 0..31, background 0..15 (8..15 act as 0..7), each
    // optional; a value out of range raises error 5 and changes nothing.
    void setColours(std::optional<int> foreground, std::optional<int> background = {});
    // Blanks the scrolling region and the last row in the current colours; the cursor goes to
    // the region's first row, column 1.
    void clearScreen();
    // Writes the text at the cursor in the current colours, wrapping after column 80 and
    // scrolling the region at its last row.
    void screenWrite(std::string_view text, WriteMode mode = {});
    // Makes rows top..bottom the scrolling region and puts the cursor at its start.
    void setScrollingRegion(int top, int bottom);

    // Takes the oldest waiting key, as a text (one character, or 0 and the scan code), or an
    // empty text when none waits. A character that the code page lacks gives the character 0.
    std::string takeKey();
    // Waits for a key without echo, honouring the pause and stop requests between looks; the
    // first character of the key (0 for a key without a character).
    std::string readKey();
    // Writes the prompt and "? ", lets the user type one line of at most 255 characters with
    // echo and returns the characters typed (a quoted value without its quotes): those of the
    // code page as cp437Character gives them, the others as themselves. A stop request ends the
    // wait at once.
    std::u32string keyboardLineInput(std::string_view prompt);

    // For whoever draws the screen: a copy of it, and a number that changes with every change.
    ScreenState snapshot() const;
    std::uint64_t version() const { return version_.load(std::memory_order_acquire); }

    TypeAheadBuffer& keys() { return keys_; }

private:
    void writeLocked(std::string_view text, WriteMode mode);
    void writeCodeLocked(unsigned char c, bool more);
    void writeTypedLocked(std::u32string_view typed);
    void putLocked(unsigned char c, bool more, char32_t beyond = 0);
    void nextRowLocked();
    void clearLocked();
    void changed() { version_.fetch_add(1, std::memory_order_acq_rel); }
    // Waits for the next key of a line input; ends the run when the stop request stands or
    // the input has ended.
    Key nextTypedKey();
    // Writes one typed character at the cursor.
    void echo(char32_t typed);
    // Puts the remembered screen back and writes the typed text again from its cursor.
    void retype(const ScreenState& remembered, std::u32string_view text);
    void showCursor(bool shown);

    Runtime& run_;
    TypeAheadBuffer& keys_;
    mutable std::mutex mutex_;  ///< the program thread writes, the drawing thread copies
    ScreenState screen_;
    std::atomic<std::uint64_t> version_{0};
};

// The check that a typed line is one value: a text that starts with a double quote is a quoted
// value, after whose closing quote nothing may follow; otherwise it may hold no comma.
bool isOneValue(std::u32string_view text);

}  // namespace topo
