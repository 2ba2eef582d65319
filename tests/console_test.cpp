#include "common/console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "common/headless.h"
#include "support/scripted_dialogs.h"

namespace topo {
namespace {

using testing::ScriptedDialogs;

// A console on its own runtime and key buffer.
struct Bench {
    ScriptedDialogs dialogs;
    Runtime run{dialogs};
    TypeAheadBuffer keys;
    Console console{run, keys};

    // Puts the cursor at row r, column c of a cleared screen, the columns before it filled
    // with dots.
    void place(int r, int c) {
        console.clearScreen();
        for (int i = 1; i < r; ++i) console.screenWrite("", {.lineEnd = true});
        console.screenWrite(std::string(c - 1, '.'));
    }
    ScreenState screen() const { return console.snapshot(); }

    // Types keys into a line input with the prompt "P": each byte a key, byte 0 plus a scan
    // code a key without a character. The keys are fed as the input takes them.
    std::string typeLine(const std::string& typed) {
        std::atomic<bool> quit{false};
        std::thread feeder([&] {
            for (size_t i = 0; i < typed.size(); ++i) {
                Key key{static_cast<unsigned char>(typed[i]), 0};
                if (typed[i] == '\0') key = Key{0, static_cast<unsigned char>(typed[++i])};
                if (!putWaiting(keys, key, quit)) return;
            }
            keys.endInput();
        });
        std::string value;
        try {
            value = console.keyboardLineInput("P");
        } catch (const RunStopped&) {
            quit = true;
            feeder.join();
            throw;
        }
        quit = true;
        feeder.join();
        return value;
    }
};

struct ConsoleTest : Bench, ::testing::Test {};

std::string ext(unsigned char scan) {
    return std::string{'\0', static_cast<char>(scan)};
}

TEST_F(ConsoleTest, ScreenWriteCases) {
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
        EXPECT_EQ(s.at(r, 1), (Cell{' ', colour::kBlue, colour::kCyan, true})) << r;
    }
}

TEST_F(ConsoleTest, SetColoursRangesAndError5) {
    const struct {
        std::optional<int> fg, bg;
        int error, foreground, background;
    } cases[] = {
        {1, 3, 0, 1, 3},  {31, 15, 0, 31, 7}, {4, {}, 0, 4, 0}, {{}, 10, 0, 7, 2},
        {32, 1, 5, 7, 0}, {-1, {}, 5, 7, 0},  {1, 16, 5, 7, 0}, {{}, -1, 5, 7, 0},
    };
    for (const auto& c : cases) {
        console.setColours(colour::kWhite, colour::kBlack);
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
    run.step(1, [&] {
        run.raise(53);
        console.screenWrite("lost");
        console.clearScreen();
        EXPECT_EQ(console.takeKey(), "");
        EXPECT_EQ(console.keyboardLineInput("P"), "");
    });
    EXPECT_EQ(screen().text(1), std::string(80, ' '));
    EXPECT_EQ(console.takeKey(), "a") << "the key is still waiting";
}

TEST_F(ConsoleTest, TypeAheadBufferHoldsFifteenKeysInOrder) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(keys.put(Key{static_cast<unsigned char>('a' + i), 0}), i < 15) << i;
    }
    EXPECT_TRUE(keys.full());
    for (int i = 0; i < 15; ++i) EXPECT_EQ(console.takeKey(), std::string(1, char('a' + i)));
    EXPECT_EQ(console.takeKey(), "") << "the sixteenth key was lost";
    EXPECT_FALSE(keys.full());
}

TEST_F(ConsoleTest, TakeKeyAndReadKeyGiveTheKeyCodes) {
    keys.put(Key{'7', 8});
    keys.put(Key{0, scan::kUp});
    keys.put(Key{0, scan::kF1});
    keys.put(Key{code::kEnter, 28});
    EXPECT_EQ(console.takeKey(), "7");
    EXPECT_EQ(console.takeKey(), ext(scan::kUp));
    EXPECT_EQ(console.readKey(), std::string(1, '\0')) << "a key without a character reads as 0";
    EXPECT_EQ(console.readKey(), "\r");
    EXPECT_EQ(screen().text(1), std::string(80, ' ')) << "no echo";
}

TEST_F(ConsoleTest, ReadKeyWaitsForAKeyTypedLater) {
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        keys.put(Key{'5', 0});
    });
    EXPECT_EQ(console.readKey(), "5");
    later.join();
}

TEST_F(ConsoleTest, ReadKeyEndsTheRunWhenStoppedOrWhenTheInputHasEnded) {
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        run.requestStop();
    });
    EXPECT_THROW(console.readKey(), RunStopped);
    later.join();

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
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        keys.put(Key{'1', 0});
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        run.clearPause();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(console.readKey(), "1");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    later.join();
}

TEST_F(ConsoleTest, KeyboardLineInputCases) {
    const std::string x255(255, 'x');
    const struct {
        const char* why;
        std::string typed;
        std::string value;
        std::string echo;  // row 1 from column 4, after "P? "
    } cases[] = {
        {"a plain name", "abc\r", "abc", "abc "},
        {"a comma is refused in a plain name", "a,b\r", "ab", "ab "},
        {"a quoted value may hold a comma", "\"a,b\"\r", "a,b", "\"a,b\" "},
        {"nothing may follow a closing quote", "\"a,b\"x \r", "a,b", "\"a,b\" "},
        {"Backspace removes the closing quote", "\"ab\"\bc\"\r", "abc", "\"abc\" "},
        {"a quoted value without its closing quote", "\"ab\r", "ab", "\"ab "},
        {"a lone quote is an empty value", "\"\r", "", "\" "},
        {"a quote that is not first is an ordinary character", "a\"b,\r", "a\"b", "a\"b "},
        {"Tab after 2 characters adds 6 blanks", "ab\tc\r", "ab      c", "ab      c "},
        {"Tab after 8 characters adds 8 blanks", "abcdefgh\tc\r", "abcdefgh        c",
         "abcdefgh        c "},
        {"Tab after a closing quote adds nothing", "\"a\"\t\r", "a", "\"a\" "},
        {"keys without a character are ignored",
         "a" + ext(scan::kUp) + ext(scan::kDelete) + ext(scan::kF1) + "b\r", "ab", "ab "},
        {"navigation codes are ignored",
         "a\n\x0b\x0c\x1c\x1d\x1e\x1f"
         "b\r",
         "ab", "ab "},
        {"a bell adds nothing",
         "a\x07"
         "b\r",
         "ab", "ab "},
        {"Escape and other control codes are typed", "a\x1b\x01\r", "a\x1b\x01", "a\x1b\x01 "},
        {"Backspace on an empty line does nothing", "\b\bab\bc\r", "ac", "ac "},
        {"names keep their blanks", "  name  \r", "  name  ", "  name   "},
        {"an empty name", "\r", "", " "},
        {"codes above 127 are kept", "\x82t\xa0\r", "\x82t\xa0", "\x82t\xa0 "},
        {"the 255-character limit", std::string(300, 'x') + "\r", x255, "xxx"},
        {"Backspace and typing at the limit", std::string(260, 'x') + "\by\r",
         std::string(254, 'x') + "y", "xxx"},
    };
    for (const auto& c : cases) {
        Bench b;
        EXPECT_EQ(b.typeLine(c.typed), c.value) << c.why;
        const ScreenState s = b.screen();
        EXPECT_EQ(s.text(1).substr(0, 3), "P? ") << c.why;
        EXPECT_EQ(s.text(1).substr(3, c.echo.size()), c.echo) << c.why;
        EXPECT_FALSE(s.cursorShown) << c.why;
        EXPECT_EQ(s.column, 1) << c.why;
    }
}

TEST(LineInputTest, WrapsAndBackspaceGoesBackAcrossTheRowEnd) {
    Bench exact;
    // "P? " and 77 characters end exactly at column 80, so Enter moves down one row only.
    EXPECT_EQ(exact.typeLine(std::string(77, 'n') + "m\b\r"), std::string(77, 'n'));
    ScreenState s = exact.screen();
    EXPECT_EQ(s.text(2), std::string(80, ' ')) << "the wrapped character is gone";
    EXPECT_EQ(s.row, 2);

    Bench wrapped;
    EXPECT_EQ(wrapped.typeLine(std::string(79, 'n') + "\r"), std::string(79, 'n'));
    s = wrapped.screen();
    EXPECT_EQ(s.text(2).substr(0, 3), "nn ");
    EXPECT_EQ(s.row, 3);
}

TEST_F(ConsoleTest, LineInputEndsTheRunOnStopOrWhenTheInputEnds) {
    EXPECT_THROW(typeLine("abc"), RunStopped) << "the input ended in the middle of a name";
    EXPECT_TRUE(run.stopRequested());
    EXPECT_FALSE(screen().cursorShown);
}

TEST_F(ConsoleTest, StopRequestEndsALineInputAtOnceEvenWhilePaused) {
    run.requestPause();
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        run.requestStop();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(console.keyboardLineInput("P"), RunStopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    later.join();
}

TEST(ByteKeysTest, ALineEndIsOneEnter) {
    const struct {
        std::string bytes;
        std::string codes;
    } cases[] = {
        {"a\rb", "a\rb"},     {"a\nb", "a\rb"},       {"a\r\nb", "a\rb"},
        {"a\n\rb", "a\r\rb"}, {"\r\r\n\n", "\r\r\r"}, {"\x03\x13", "\x03\x13"},
    };
    for (const auto& c : cases) {
        ByteKeys bytes;
        std::string codes;
        for (const char b : c.bytes) {
            if (const auto key = bytes.next(static_cast<unsigned char>(b))) {
                codes.push_back(static_cast<char>(key->code));
            }
        }
        EXPECT_EQ(codes, c.codes) << c.bytes;
    }
}

TEST(OneValueTest, QuotedAndPlainValues) {
    EXPECT_TRUE(isOneValue(""));
    EXPECT_TRUE(isOneValue("a b"));
    EXPECT_FALSE(isOneValue("a,"));
    EXPECT_TRUE(isOneValue("\"a,"));
    EXPECT_TRUE(isOneValue("\"a,\""));
    EXPECT_FALSE(isOneValue("\"a,\" "));
    EXPECT_FALSE(isOneValue("\"\"\""));
    EXPECT_TRUE(isOneValue("a\"b\""));
}

}  // namespace
}  // namespace topo
