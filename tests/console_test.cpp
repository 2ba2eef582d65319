/*
 * Checks the console's screen, colours, key buffer, key reads and line input, and the decoding of
 * bytes into keys. Each test works on a Bench: dialogs, runtime, type-ahead buffer and console
 * wired together, with the screen read back through snapshots. A line input runs on a bounded
 * thread while a feeder thread puts its keys and then ends the input, so an input that never ends
 * fails the test instead of hanging it. Errors raised inside a runtime step show up in the
 * scripted dialogs, where tests read their numbers.
 */
#include "common/platform/console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/platform/cp437.h"
#include "common/platform/headless.h"
#include "support/bounded_wait.h"
#include "support/scripted_dialogs.h"

namespace topo {
namespace {

using testing::BoundedThread;
using testing::ScriptedDialogs;
using testing::waitUntil;

// A console on its own runtime and key buffer.
struct Bench {
    // Fields are built in declaration order, and each one takes the ones above it: the runtime
    // takes the dialogs, the console takes the runtime and the buffer. Reordering them would hand
    // out references to members not yet built.
    ScriptedDialogs dialogs;
    Runtime run{dialogs};
    TypeAheadBuffer keys;
    Console console{run, keys};

    // Puts the cursor at row r, column c of a cleared screen, the columns before it filled
    // with dots.
    void place(int r, int c) {
        // clearScreen homes the cursor at row 1, column 1; r - 1 empty line ends then move it down
        // to row r, and c - 1 dots move it to column c. For example, place(3, 5) gives two line
        // ends and "....", leaving the cursor at row 3, column 5.
        console.clearScreen();
        for (int i = 1; i < r; ++i) console.screenWrite("", {.lineEnd = true});
        console.screenWrite(std::string(c - 1, '.'));
    }
    ScreenState screen() const { return console.snapshot(); }
    // Row r as the characters its cells show.
    std::u32string shown(int r) const {
        std::u32string out;
        const ScreenState s = screen();
        for (int c = 1; c <= kColumns; ++c) {
            const Cell& cell = s.at(r, c);
            // A cell whose character is outside the code page keeps it in beyond, with no code;
            // any other cell is shown through its code-page code.
            out.push_back(cell.beyond != 0 ? cell.beyond : cp437Character(cell.code));
        }
        return out;
    }

    // Types keys into a line input with the prompt "P": each byte a key, byte 0 plus a scan
    // code a key without a character.
    std::u32string typeLine(const std::string& typed) {
        std::vector<Key> keys;
        for (size_t i = 0; i < typed.size(); ++i) {
            keys.push_back(Key{static_cast<unsigned char>(typed[i]), 0});
            // A zero byte takes the next byte as its scan code and skips it, so ext(scan::kUp)
            // becomes the single key Key{0, scan::kUp}.
            if (typed[i] == '\0') keys.back() = Key{0, static_cast<unsigned char>(typed[++i])};
        }
        return typeKeys(keys);
    }

    // Types keys into a line input with the prompt "P", fed as the input takes them; the input
    // ended after them. Throws RunStopped when the line input ended the run.
    std::u32string typeKeys(const std::vector<Key>& typed) {
        std::atomic<bool> quit{false};
        // The feeder hands keys over as the ring takes them and gives up once quit is set. Ending
        // the input afterwards keeps a line input that never saw Enter from waiting forever.
        std::thread feeder([&] {
            for (const Key key : typed) {
                if (!putWaiting(keys, key, quit)) return;
            }
            keys.endInput();
        });
        std::u32string value;
        // The second callable is the bounded thread's way to end the line input, by a stop
        // request.
        BoundedThread line([&] { value = console.keyboardLineInput("P"); },
                           [&] { run.requestStop(); });
        const bool ended = line.end();
        // quit is set only after the line input is over, to release a feeder still waiting for
        // room. The join comes before returning because the feeder refers to this frame's locals.
        quit = true;
        feeder.join();
        EXPECT_TRUE(ended) << "the line input did not end, though the input ended";
        // A line input ended by a stop is passed on as RunStopped, so a caller can expect the
        // throw.
        if (line.stopped()) throw RunStopped{};
        return value;
    }
};

// Joins the bench to the test fixture, so TEST_F bodies use console, keys and run directly.
struct ConsoleTest : Bench, ::testing::Test {};

std::string ext(unsigned char scan) {
    return std::string{'\0', static_cast<char>(scan)};
}

TEST_F(ConsoleTest, ScreenWriteCases) {
    // Exactly one row: 80 characters from column 1 end at column 80 and leave the line end
    // pending.
    const std::string full(80, 'a');
    const struct Case {
        const char* why;
        int startRow, startColumn;
        std::vector<std::pair<std::string, WriteMode>> writes;
        int row, column;
        bool pending;
        std::vector<std::tuple<int, int, std::string>> cells;  // row, column, text there
    } cases[] = {
        // clang-format off
        {"a text ending at column 80 keeps the cursor there, pending", 1, 1, {{full, {}}},
         1, 80, true, {{1, 80, "a"}, {2, 1, " "}}},
        {"the pending line end moves the next text to the next row", 1, 1,
         {{full, {}}, {"b", {}}}, 2, 2, false, {{1, 1, full}, {2, 1, "b "}}},
        {"an empty text leaves the pending line end standing", 1, 1, {{full, {}}, {"", {}}},
         1, 80, true, {}},
        {"a line end after a pending one moves once", 1, 1,
         {{full, {}}, {"", {.lineEnd = true}}}, 2, 1, false, {}},
        {"80 characters with a line end move once", 1, 1, {{full, {.lineEnd = true}}}, 2, 1,
         false, {{2, 1, " "}}},
        {"a text past column 80 wraps", 1, 75, {{"abcdefgh", {}}}, 2, 3, false,
         {{1, 75, "abcdef"}, {2, 1, "gh "}}},
        {"fit first moves a text that would not fit", 1, 75,
         {{"abcdefgh", {.fitFirst = true}}}, 2, 9, false, {{1, 75, "      "}, {2, 1, "abcdefgh"}}},
        {"fit first keeps a text that just fits", 1, 71, {{"abcdefghij", {.fitFirst = true}}},
         1, 80, true, {{1, 71, "abcdefghij"}}},
        {"fit first at column 1 wraps a long text", 1, 1, {{full + "xy", {.fitFirst = true}}},
         2, 3, false, {{2, 1, "xy "}}},
        {"a line end on row 25 scrolls the screen", 25, 1, {{"x", {.lineEnd = true}}}, 25, 1,
         false, {{24, 1, "x"}, {25, 1, " "}, {1, 1, " "}}},
        {"wrapping on row 25 scrolls", 25, 79, {{"abc", {}}}, 25, 2, false,
         {{24, 79, "ab"}, {25, 1, "c "}}},
        {"an empty line only moves the cursor", 3, 5, {{"", {.lineEnd = true}}}, 4, 1, false,
         {{3, 1, "....  "}}},
        // clang-format on
    };
    for (const Case& c : cases) {
        // Each case starts from place(), which clears the screen, so no case sees what the
        // previous one wrote.
        place(c.startRow, c.startColumn);
        for (const auto& [text, mode] : c.writes) console.screenWrite(text, mode);
        const ScreenState s = screen();
        EXPECT_EQ(s.row, c.row) << c.why;
        EXPECT_EQ(s.column, c.column) << c.why;
        EXPECT_EQ(s.pendingLineEnd, c.pending) << c.why;
        for (const auto& [r, col, text] : c.cells) {
            EXPECT_EQ(s.text(r).substr(col - 1, text.size()), text) << c.why << " at " << r;
        }
    }
}

TEST_F(ConsoleTest, ScrollingMovesTheRegionOnlyAndFillsInTheCurrentColours) {
    console.setColours(colour::kBlue, colour::kGreen);
    console.clearScreen();
    console.screenWrite("top", {.lineEnd = true});
    console.setColours(colour::kBlack, colour::kCyan);
    // The region is row 25 alone, and setting it puts the cursor there. "first" with a line end
    // scrolls only that row, and the row that comes in takes the cyan background. Row 24 keeps the
    // blanks and green left by the clear.
    console.setScrollingRegion(25, 25);
    EXPECT_EQ(screen().row, 25);
    console.screenWrite("first", {.lineEnd = true});
    console.screenWrite("second");
    const ScreenState s = screen();
    EXPECT_EQ(s.text(1).substr(0, 4), "top ") << "row 1 is outside the region";
    EXPECT_EQ(s.text(24), std::string(80, ' '));
    EXPECT_EQ(s.text(25).substr(0, 7), "second ");
    EXPECT_EQ(s.at(25, 80).background, colour::kCyan) << "the row came in cyan";
    EXPECT_EQ(s.at(24, 80).background, colour::kGreen);
}

TEST_F(ConsoleTest, ClearScreenUsesTheCurrentColoursAndHomesTheCursor) {
    console.screenWrite("abc");
    console.setColours(colour::kBlue + colour::kBlinking, colour::kCyan);
    console.clearScreen();
    const ScreenState s = screen();
    EXPECT_EQ(s.row, 1);
    EXPECT_EQ(s.column, 1);
    for (int r : {1, 13, 25}) {
        // The blinking bit added to the foreground is kept apart as the cell's flag; the
        // foreground itself stays blue.
        EXPECT_EQ(s.at(r, 1), (Cell{' ', colour::kBlue, colour::kCyan, true})) << r;
    }
}

TEST_F(ConsoleTest, SetColoursRangesAndError5) {
    // The foreground takes 0..31 and the background 0..15, of which only the low three bits are
    // kept: 15 gives 7 and 10 gives 2. An omitted side keeps its colour. A value out of range
    // raises error 5, and then neither colour changes from the white on black set first.
    const struct {
        std::optional<int> fg, bg;
        int error, foreground, background;
    } cases[] = {
        {1, 3, 0, 1, 3},  {31, 15, 0, 31, 7}, {4, {}, 0, 4, 0}, {{}, 10, 0, 7, 2},
        {32, 1, 5, 7, 0}, {-1, {}, 5, 7, 0},  {1, 16, 5, 7, 0}, {{}, -1, 5, 7, 0},
    };
    for (const auto& c : cases) {
        console.setColours(colour::kWhite, colour::kBlack);
        // The call runs inside a runtime step, so error 5 reaches the scripted dialogs. Clearing
        // what they showed keeps one case's error from counting in the next.
        run.step(1, [&] { console.setColours(c.fg, c.bg); });
        EXPECT_EQ(dialogs.errors().empty() ? 0 : 5, c.error);
        dialogs.shown.clear();
        console.screenWrite("x");
        const ScreenState s = screen();
        EXPECT_EQ(s.foreground, c.foreground);
        EXPECT_EQ(s.background, c.background);
    }
}

TEST_F(ConsoleTest, ServicesDoNothingOnceAnErrorIsRaised) {
    keys.put(Key{'a', 0});
    // Once an error is raised within a step, the screen write, the clear, the key take and the
    // line input do nothing and give empty results. The 'a' put before the step is still in the
    // buffer afterwards.
    run.step(1, [&] {
        run.raise(53);
        console.screenWrite("lost");
        console.clearScreen();
        EXPECT_EQ(console.takeKey(), "");
        EXPECT_EQ(console.keyboardLineInput("P"), U"");
    });
    EXPECT_EQ(screen().text(1), std::string(80, ' '));
    EXPECT_EQ(console.takeKey(), "a") << "the key is still waiting";
}

TEST_F(ConsoleTest, TypeAheadBufferHoldsFifteenKeysInOrder) {
    // The ring holds fifteen keys, so put refuses the sixteenth. Filling it again after it has
    // emptied shows that its indices wrap around.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(keys.put(Key{static_cast<unsigned char>('a' + i), 0}), i < 15) << i;
    }
    for (int i = 0; i < 15; ++i) EXPECT_EQ(console.takeKey(), std::string(1, char('a' + i)));
    EXPECT_EQ(console.takeKey(), "") << "the sixteenth key was lost";
    // Emptied, the ring takes fifteen keys again.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(keys.put(Key{'z', 0}), i < 15) << i;
}

TEST_F(ConsoleTest, KeysBeyondTheFifteenAreHeldBackInOrder) {
    const auto key = [](int i) { return Key{static_cast<unsigned char>(32 + i % 90), 0}; };
    // hold puts a key in the ring while the ring has room and queues the rest behind it: of 40
    // keys, 15 go in the ring and 25 are held back. put still refuses, because the ring itself is
    // full.
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(keys.hold(key(i))) << i;
    EXPECT_FALSE(keys.put(Key{'z', 0})) << "the ring is full";
    EXPECT_EQ(keys.heldBack(), 25u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(keys.take()->code, key(i).code) << i;
    // The ring has room again, but a new key still goes behind those held back.
    EXPECT_TRUE(keys.hold(Key{0, 0, U'\u00e3'}));
    for (int i = 5; i < 40; ++i) EXPECT_EQ(keys.take()->code, key(i).code) << i;
    EXPECT_EQ(keys.take()->beyond, U'\u00e3');
    EXPECT_FALSE(keys.take());
    EXPECT_EQ(keys.heldBack(), 0u);
}

TEST_F(ConsoleTest, HeldBackKeysAreBoundedAndThrownAwayWithTheBuffer) {
    // The bound is the ring plus the held-back queue; hold refuses any key beyond it. discardAll
    // empties both, and keys held after it are kept.
    const size_t room = TypeAheadBuffer::kCapacity + TypeAheadBuffer::kHeldBack;
    for (size_t i = 0; i < room; ++i) ASSERT_TRUE(keys.hold(Key{'a', 0})) << i;
    EXPECT_FALSE(keys.hold(Key{'b', 0})) << "a key beyond them is lost";
    keys.discardAll();
    EXPECT_EQ(keys.heldBack(), 0u);
    EXPECT_FALSE(keys.take());
    EXPECT_TRUE(keys.hold(Key{'c', 0}));
    EXPECT_EQ(keys.take()->code, 'c') << "a key pressed after the discard is kept";
}

TEST_F(ConsoleTest, TakeKeyAndReadKeyGiveTheKeyCodes) {
    keys.put(Key{'7', 8});
    keys.put(Key{0, scan::kUp});
    keys.put(Key{0, scan::kF1});
    keys.put(Key{code::kEnter, 28});
    // takeKey gives a key with a character as that byte, and a key without one as a zero byte plus
    // its scan code. readKey gives only the zero byte for such a key, as with F1 here.
    EXPECT_EQ(console.takeKey(), "7");
    EXPECT_EQ(console.takeKey(), ext(scan::kUp));
    EXPECT_EQ(console.readKey(), std::string(1, '\0')) << "a key without a character reads as 0";
    EXPECT_EQ(console.readKey(), "\r");
    EXPECT_EQ(screen().text(1), std::string(80, ' ')) << "no echo";
}

TEST_F(ConsoleTest, ReadKeyWaitsForAKeyTypedLater) {
    std::string key;
    BoundedThread reader([&] { key = console.readKey(); }, [&] { run.requestStop(); });
    // The sleep makes it likely that readKey is already waiting; the test holds either way.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // mostly while it waits
    keys.put(Key{'5', 0});
    EXPECT_TRUE(reader.end()) << "readKey did not take the key typed later";
    EXPECT_EQ(key, "5");
}

TEST_F(ConsoleTest, ReadKeyEndsTheRunWhenStoppedOrWhenTheInputHasEnded) {
    // The stop request is what is tested here, so the bounded thread's release puts a key instead
    // of asking for a stop.
    BoundedThread reader([&] { console.readKey(); }, [&] { keys.put(Key{'x', 0}); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // mostly while it waits
    run.requestStop();
    EXPECT_TRUE(reader.end()) << "the stop request did not end readKey";
    EXPECT_TRUE(reader.stopped());

    // A fresh bench, so the stop requested above does not carry over. After endInput the keys
    // already put are still read, and the next read throws RunStopped and leaves a stop requested.
    ScriptedDialogs d2;
    Runtime run2{d2};
    TypeAheadBuffer keys2;
    Console console2{run2, keys2};
    keys2.put(Key{'x', 0});
    keys2.endInput();
    EXPECT_EQ(console2.readKey(), "x") << "keys before the end are still read";
    EXPECT_THROW(console2.readKey(), RunStopped);
    EXPECT_TRUE(run2.stopRequested());
}

TEST_F(ConsoleTest, PauseHoldsReadKeyBetweenLooksUntilCleared) {
    run.requestPause();
    std::string key;
    BoundedThread reader([&] { key = console.readKey(); }, [&] { run.requestStop(); });
    // Finding no key, readKey is held by the pause; the key typed then waits until it is cleared.
    ASSERT_TRUE(waitUntil([&] { return run.heldAtPause() || reader.done(); }))
        << "readKey was not held by the pause";
    keys.put(Key{'1', 0});
    EXPECT_FALSE(reader.done()) << "readKey went on though the pause stood";
    EXPECT_TRUE(run.heldAtPause());
    run.clearPause();
    EXPECT_TRUE(reader.end()) << "readKey did not take the key once the pause was cleared";
    EXPECT_EQ(key, "1");
}

TEST_F(ConsoleTest, KeyboardLineInputCases) {
    const std::u32string x255(255, U'x');
    const struct {
        const char* why;
        std::string typed;
        std::u32string value;
        // The echo begins at column 4 because the prompt is written as "P? ".
        std::string echo;  // row 1 from column 4, after "P? "
    } cases[] = {
        {"a plain name", "abc\r", U"abc", "abc "},
        {"a comma is refused in a plain name", "a,b\r", U"ab", "ab "},
        {"a quoted value may hold a comma", "\"a,b\"\r", U"a,b", "\"a,b\" "},
        {"nothing may follow a closing quote", "\"a,b\"x \r", U"a,b", "\"a,b\" "},
        {"Backspace removes the closing quote", "\"ab\"\bc\"\r", U"abc", "\"abc\" "},
        {"a quoted value without its closing quote", "\"ab\r", U"ab", "\"ab "},
        {"a lone quote is an empty value", "\"\r", U"", "\" "},
        {"a quote that is not first is an ordinary character", "a\"b,\r", U"a\"b", "a\"b "},
        {"Tab after 2 characters adds 6 blanks", "ab\tc\r", U"ab      c", "ab      c "},
        {"Tab after 8 characters adds 8 blanks", "abcdefgh\tc\r", U"abcdefgh        c",
         "abcdefgh        c "},
        {"Tab after a closing quote adds nothing", "\"a\"\t\r", U"a", "\"a\" "},
        {"keys without a character are ignored",
         "a" + ext(scan::kUp) + ext(scan::kDelete) + ext(scan::kF1) + "b\r", U"ab", "ab "},
        {"navigation codes are ignored",
         "a\n\x0b\x0c\x1c\x1d\x1e\x1f"
         "b\r",
         U"ab", "ab "},
        {"a bell adds nothing",
         "a\x07"
         "b\r",
         U"ab", "ab "},
        {"Escape and other control codes are typed", "a\x1b\x01\r", U"a\x1b\x01", "a\x1b\x01 "},
        {"Backspace on an empty line does nothing", "\b\bab\bc\r", U"ac", "ac "},
        {"names keep their blanks", "  name  \r", U"  name  ", "  name   "},
        {"an empty name", "\r", U"", " "},
        {"codes above 127 are the code page's letters", "\x82t\xa0\r", U"\u00e9t\u00e1",
         "\x82t\xa0 "},
        {"the 255-character limit", std::string(300, 'x') + "\r", x255, "xxx"},
        {"Backspace and typing at the limit", std::string(260, 'x') + "\by\r",
         std::u32string(254, U'x') + U"y", "xxx"},
    };
    // Each case gets its own bench, so its echo starts on row 1 of an empty screen.
    for (const auto& c : cases) {
        Bench b;
        EXPECT_EQ(b.typeLine(c.typed), c.value) << c.why;
        const ScreenState s = b.screen();
        EXPECT_EQ(s.text(1).substr(0, 3), "P? ") << c.why;
        EXPECT_EQ(s.text(1).substr(3, c.echo.size()), c.echo) << c.why;
        // After Enter the cursor is hidden and back at column 1 of the next row.
        EXPECT_FALSE(s.cursorShown) << c.why;
        EXPECT_EQ(s.column, 1) << c.why;
    }
}

TEST(LineInputTest, WrapsAndBackspaceGoesBackAcrossTheRowEnd) {
    Bench exact;
    // "P? " and 77 characters end exactly at column 80, so Enter moves down one row only.
    EXPECT_EQ(exact.typeLine(std::string(77, 'n') + "m\b\r"), std::u32string(77, U'n'));
    ScreenState s = exact.screen();
    EXPECT_EQ(s.text(2), std::string(80, ' ')) << "the wrapped character is gone";
    EXPECT_EQ(s.row, 2);

    Bench wrapped;
    EXPECT_EQ(wrapped.typeLine(std::string(79, 'n') + "\r"), std::u32string(79, U'n'));
    s = wrapped.screen();
    EXPECT_EQ(s.text(2).substr(0, 3), "nn ");
    EXPECT_EQ(s.row, 3);
}

// The keys of the characters of text: codes where the code page has them.
std::vector<Key> keysTyped(const std::u32string& text) {
    std::vector<Key> out;
    // characterKey gives a code-page code where the code page has the character, and carries the
    // character itself otherwise.
    for (const char32_t u : text) out.push_back(characterKey(u));
    return out;
}

TEST(LineInputTest, CharactersBeyondTheCodePageAreTypedEchoedAndRemovedWhole) {
    const std::u32string a255(255, U'\u00e3');
    const struct {
        const char* why;
        std::u32string typed;
        std::u32string value;
        std::u32string echo;  // row 1 from column 4, after "P? "
    } cases[] = {
        {"Backspace removes the whole character", U"irradia\u00e3\b\u00e7\u00e3o.txt\r",
         U"irradia\u00e7\u00e3o.txt", U"irradia\u00e7\u00e3o.txt "},
        {"capitals, the euro and a blank", U"S\u00c3O JO\u00c3O \u20ac\r",
         U"S\u00c3O JO\u00c3O \u20ac", U"S\u00c3O JO\u00c3O \u20ac "},
        {"each counts once against the 255", std::u32string(300, U'\u00e3') + U"\r", a255,
         U"\u00e3\u00e3\u00e3"},
        {"Tab counts characters", U"\u00e3\u00f5\tx\r", U"\u00e3\u00f5      x",
         U"\u00e3\u00f5      x "},
        {"a quoted value", U"\"S\u00e3o, Jo\u00e3o\"\r", U"S\u00e3o, Jo\u00e3o",
         U"\"S\u00e3o, Jo\u00e3o\" "},
    };
    for (const auto& c : cases) {
        Bench b;
        EXPECT_EQ(b.typeKeys(keysTyped(c.typed)), c.value) << c.why;
        EXPECT_EQ(b.shown(1).substr(3, c.echo.size()), c.echo) << c.why;
    }
    Bench code;
    code.typeKeys(keysTyped(U"\u00e7\u00e3\r"));
    // ç is in the code page, so its cell keeps its code. ã is not, so its cell holds code 0 with ã
    // in beyond.
    EXPECT_EQ(code.screen().at(1, 4), (Cell{135, colour::kWhite, colour::kBlack}))
        << "a letter of the code page stays its code";
    EXPECT_EQ(code.screen().at(1, 5), (Cell{0, colour::kWhite, colour::kBlack, false, U'\u00e3'}));
}

TEST_F(ConsoleTest, LineInputEndsTheRunOnStopOrWhenTheInputEnds) {
    // "abc" comes without Enter, so the feeder's endInput ends the input mid-name. The line input
    // throws RunStopped and hides its cursor again.
    EXPECT_THROW(typeLine("abc"), RunStopped) << "the input ended in the middle of a name";
    EXPECT_TRUE(run.stopRequested());
    EXPECT_FALSE(screen().cursorShown);
}

TEST_F(ConsoleTest, StopRequestEndsALineInputAtOnceEvenWhilePaused) {
    run.requestPause();
    // The stop comes once the line input waits for its first key (its cursor shows), and no key
    // ever comes: the stop alone ends the input, though the pause stands.
    BoundedThread line([&] { console.keyboardLineInput("P"); }, [&] { keys.endInput(); });
    // The cursor shows only while the line input waits for a key, which marks the point at which
    // to send the stop.
    EXPECT_TRUE(waitUntil([&] { return console.snapshot().cursorShown || line.done(); }))
        << "the line input did not wait for its first key";
    run.requestStop();
    EXPECT_TRUE(line.end()) << "the stop request did not end the line input";
    EXPECT_TRUE(line.stopped());
}

// The keys of a stream of bytes as the characters they stand for; a key that carries a
// character the code page has (instead of its code) shows as '!'.
std::u32string keysOf(const std::string& bytes) {
    ByteKeys reader;
    std::u32string out;
    const auto add = [&](const ByteKeys::Keys& keys) {
        for (const Key key : keys) {
            if (key.beyond != 0) {
                // A key carrying a character the code page does have should have come as a code,
                // so it shows as '!' and fails the comparison.
                out.push_back(cp437FromUnicode(key.beyond) < 0 ? key.beyond : U'!');
            } else {
                out.push_back(cp437Character(key.code));
            }
        }
    };
    for (const char b : bytes) add(reader.next(static_cast<unsigned char>(b)));
    // finish gives out the bytes still waiting at the end of the stream, such as the lead bytes of
    // a character cut short.
    add(reader.finish());
    return out;
}

TEST(ByteKeysTest, LineEndsAndUtf8WithTheCodePageForBytesThatAreNone) {
    const auto pc = [](unsigned char c) { return std::u32string(1, cp437Character(c)); };
    const struct {
        const char* why;
        std::string bytes;
        std::u32string keys;
    } cases[] = {
        {"CR", "a\rb", U"a\rb"},
        {"LF", "a\nb", U"a\rb"},
        {"CR LF is one Enter", "a\r\nb", U"a\rb"},
        {"LF CR is two", "a\n\rb", U"a\r\rb"},
        {"line ends in a row", "\r\r\n\n", U"\r\r\r"},
        {"control codes are keys", "\x03\x13", U"\x03\x13"},
        {"a letter the code page lacks", "irradia\xc3\xa7\xc3\xa3o", U"irradia\u00e7\u00e3o"},
        {"capitals, ordinals and the euro", "\xc3\x83\xc3\x95\xc2\xaa\xc2\xba\xe2\x82\xac",
         U"\u00c3\u00d5\u00aa\u00ba\u20ac"},
        {"four bytes", "\xf0\x9f\x98\x80", U"\U0001F600"},
        {"a lone byte of the code page", "relat\xa2rio", U"relat\u00f3rio"},
        {"a lead byte without its continuation", "\xc3(", pc(0xc3) + U"("},
        {"a lead byte before a line end", "\xc3\r\n", pc(0xc3) + U"\r"},
        {"an overlong form", "\xc0\xaf", pc(0xc0) + pc(0xaf)},
        {"a surrogate", "\xed\xa0\x80", pc(0xed) + pc(0xa0) + pc(0x80)},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", pc(0xf4) + pc(0x90) + pc(0x80) + pc(0x80)},
        {"bytes that start nothing", "\xff\xfe\xf8", pc(0xff) + pc(0xfe) + pc(0xf8)},
        {"a character cut short by the end", "a\xe2\x82",
         std::u32string(U"a") + pc(0xe2) + pc(0x82)},
    };
    // A lone LF and CR LF are each one Enter, while LF CR is two. A byte that starts no valid
    // UTF-8 character is taken as its own code-page character, and the bytes after it are read
    // afresh.
    for (const auto& c : cases) EXPECT_EQ(keysOf(c.bytes), c.keys) << c.why;
}

TEST(OneValueTest, QuotedAndPlainValues) {
    // A plain value may not hold a comma. A leading quote lets it hold commas, even without a
    // closing quote, but nothing may follow the closing quote. A quote that is not first is an
    // ordinary character.
    EXPECT_TRUE(isOneValue(U""));
    EXPECT_TRUE(isOneValue(U"a b"));
    EXPECT_FALSE(isOneValue(U"a,"));
    EXPECT_TRUE(isOneValue(U"\"a,"));
    EXPECT_TRUE(isOneValue(U"\"a,\""));
    EXPECT_FALSE(isOneValue(U"\"a,\" "));
    EXPECT_FALSE(isOneValue(U"\"\"\""));
    EXPECT_TRUE(isOneValue(U"a\"b\""));
}

}  // namespace
}  // namespace topo
