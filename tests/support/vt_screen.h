// A small terminal emulator for tests: feeds on what a program writes to its terminal and keeps
// the screens (main and alternate), the cursor, the colours and the modes that the program must
// give back. Understands the sequences that an xterm-like terminal description produces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace topo::testing {

class VtScreen {
public:
    static constexpr int kDefault = -1;  ///< the terminal's own colour

    struct Cell {
        char32_t ch = U' ';
        int fg = kDefault;  ///< 0..255 of the indexed palette, kDefault, or 0x1000000 | rgb
        int bg = kDefault;
        bool reverse = false;
        bool blink = false;
    };

    VtScreen(int rows, int columns);

    void feed(std::string_view bytes);
    // The terminal is made rows x columns, as a window dragged to that size: what fits stays,
    // new cells are blank, the scrolling region is the whole screen again.
    void resize(int rows, int columns);

    // Row r (from 1) as UTF-8, trailing blanks dropped.
    std::string row(int r) const;
    const Cell& at(int r, int c) const { return screen()[r - 1][c - 1]; }

    bool alternate() const { return alternate_; }
    bool cursorVisible() const { return cursorVisible_; }
    bool applicationKeypad() const { return keypad_; }
    bool applicationCursorKeys() const { return cursorKeys_; }
    const std::string& title() const { return title_; }
    int cursorRow() const { return row_ + 1; }
    int cursorColumn() const { return column_ + 1; }

private:
    using Grid = std::vector<std::vector<Cell>>;
    const Grid& screen() const { return alternate_ ? alt_ : main_; }
    Grid& screen() { return alternate_ ? alt_ : main_; }
    Cell blank() const;
    void put(char32_t c);
    void lineFeed();
    void reverseLineFeed();
    void scrollUp(int top, int bottom, int n);
    void scrollDown(int top, int bottom, int n);
    void csi(char final, const std::string& params);
    void sgr(const std::vector<int>& p);
    void privateMode(int mode, bool on);

    int rows_, columns_;
    Grid main_, alt_;
    bool alternate_ = false;
    int row_ = 0, column_ = 0;
    bool wrapPending_ = false;
    int top_ = 0, bottom_;
    int savedRow_ = 0, savedColumn_ = 0;
    Cell pen_;
    char32_t last_ = U' ';
    bool cursorVisible_ = true;
    bool keypad_ = false;
    bool cursorKeys_ = false;
    std::string title_ = "original";
    std::vector<std::string> titles_;

    // Parser state.
    enum class State { kText, kEscape, kCsi, kOsc, kOscEscape, kCharset } state_ = State::kText;
    std::string sequence_;
    char32_t utf8_ = 0;
    int utf8Left_ = 0;
};

}  // namespace topo::testing
