/*
 * Emulates enough of an xterm-like terminal to rebuild the screen a program draws. feed runs a
 * byte-level state machine over text, escape, CSI, OSC and charset states, decoding UTF-8 into
 * code points that put writes at the cursor with the current pen. CSI sequences go to csi, which
 * moves the cursor, erases, inserts, scrolls within the top_ to bottom_ margins, and sets modes
 * through privateMode and attributes through sgr. The main and alternate grids share the cursor,
 * pen and margins, and privateMode switches between them. A character put in the last column only
 * sets wrapPending_, so the move to a new line waits for the next character.
 */
#include "vt_screen.h"

#include <algorithm>

#include "common/platform/cp437.h"

namespace topo::testing {

namespace {

constexpr int kTabWidth = 8;
// Marks a colour as a 24-bit direct value, above any palette index 0 to 255, with red, green and
// blue in the low three bytes.
constexpr int kDirect = 0x1000000;

// Splits parameters on ';' or ':' into numbers, with -1 for an empty field, and skips any other
// byte: "5;;7" gives 5, -1, 7, and "" gives a single -1.
std::vector<int> numbers(const std::string& params) {
    std::vector<int> out;
    int value = -1;
    for (const char c : params) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else if (c == ';' || c == ':') {
            out.push_back(value);
            value = -1;
        }
    }
    out.push_back(value);
    return out;
}

// A missing or empty parameter takes the default: arg({-1}, 0, 1) is 1.
int arg(const std::vector<int>& p, size_t i, int otherwise) {
    return i < p.size() && p[i] >= 0 ? p[i] : otherwise;
}

}  // namespace

VtScreen::VtScreen(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      main_(rows, std::vector<Cell>(columns)),
      alt_(rows, std::vector<Cell>(columns)),
      bottom_(rows - 1) {}

// Both grids keep their content where old and new sizes overlap; added rows and columns come in as
// default cells, not in the pen's colours.
void VtScreen::resize(int rows, int columns) {
    for (Grid* g : {&main_, &alt_}) {
        g->resize(rows, std::vector<Cell>(columns));
        for (std::vector<Cell>& line : *g) line.resize(columns);
    }
    rows_ = rows;
    columns_ = columns;
    // The cursor is clamped into the new size, and the scroll margins are reset to the whole
    // screen.
    row_ = std::min(row_, rows - 1);
    column_ = std::min(column_, columns - 1);
    wrapPending_ = false;
    top_ = 0;
    bottom_ = rows - 1;
}

// Erased cells take the pen's colours, but not its blink or reverse.
VtScreen::Cell VtScreen::blank() const {
    Cell c;
    c.fg = pen_.fg;
    c.bg = pen_.bg;
    return c;
}

// r counts from 1. Each cell's code point is written out as UTF-8 and trailing blanks are dropped,
// so an all-blank row is empty.
std::string VtScreen::row(int r) const {
    std::string out;
    for (const Cell& c : screen()[r - 1]) appendUtf8(out, c.ch);
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

// Each step moves rows top+1 to bottom up by one and blanks the bottom row; rows outside the range
// stay. With top 0, bottom 24 and n 2, the old rows 2 to 24 end up on rows 0 to 22.
void VtScreen::scrollUp(int top, int bottom, int n) {
    Grid& g = screen();
    for (int k = 0; k < n; ++k) {
        for (int r = top; r < bottom; ++r) g[r] = g[r + 1];
        g[bottom].assign(columns_, blank());
    }
}

void VtScreen::scrollDown(int top, int bottom, int n) {
    Grid& g = screen();
    for (int k = 0; k < n; ++k) {
        for (int r = bottom; r > top; --r) g[r] = g[r - 1];
        g[top].assign(columns_, blank());
    }
}

void VtScreen::lineFeed() {
    wrapPending_ = false;
    // At the bottom margin the region scrolls. Below the margin the cursor moves down until the
    // last row, and there it stays without scrolling.
    if (row_ == bottom_) {
        scrollUp(top_, bottom_, 1);
    } else if (row_ < rows_ - 1) {
        ++row_;
    }
}

void VtScreen::reverseLineFeed() {
    wrapPending_ = false;
    if (row_ == top_) {
        scrollDown(top_, bottom_, 1);
    } else if (row_ > 0) {
        --row_;
    }
}

void VtScreen::put(char32_t c) {
    // The wrap left by the previous character happens only now, so filling the last column of the
    // last row does not scroll the screen by itself.
    if (wrapPending_) {
        column_ = 0;
        lineFeed();
    }
    Cell cell = pen_;
    cell.ch = c;
    screen()[row_][column_] = cell;
    // last_ is the character that CSI b repeats.
    last_ = c;
    if (column_ == columns_ - 1) {
        wrapPending_ = true;
    } else {
        ++column_;
    }
}

void VtScreen::privateMode(int mode, bool on) {
    switch (mode) {
        case 1:
            cursorKeys_ = on;
            break;
        case 25:
            cursorVisible_ = on;
            break;
        case 47:
        case 1047:
        case 1049:
            // Switching to the screen already in use does nothing, so a repeated 1049 neither
            // overwrites the saved cursor nor wipes the alternate grid.
            if (on == alternate_) break;
            if (on && mode == 1049) {
                savedRow_ = row_;
                savedColumn_ = column_;
            }
            alternate_ = on;
            // Entering blanks the alternate grid in the pen's colours; the main grid keeps what it
            // had, ready for the return.
            if (on) alt_.assign(rows_, std::vector<Cell>(columns_, blank()));
            if (!on && mode == 1049) {
                row_ = savedRow_;
                column_ = savedColumn_;
            }
            break;
        default:
            break;
    }
}

void VtScreen::sgr(const std::vector<int>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        // An empty field counts as 0, so ESC [ m resets the pen.
        const int n = p[i] < 0 ? 0 : p[i];
        if (n == 0) {
            pen_ = Cell{};
        } else if (n == 5) {
            pen_.blink = true;
        } else if (n == 7) {
            pen_.reverse = true;
        } else if (n == 25) {
            pen_.blink = false;
        } else if (n == 27) {
            pen_.reverse = false;
        } else if (n >= 30 && n <= 37) {
            pen_.fg = n - 30;
        } else if (n >= 40 && n <= 47) {
            pen_.bg = n - 40;
        } else if (n >= 90 && n <= 97) {
            // Bright colours 90 to 97 and 100 to 107 map to palette entries 8 to 15: 91 gives 9.
            pen_.fg = n - 90 + 8;
        } else if (n >= 100 && n <= 107) {
            pen_.bg = n - 100 + 8;
        } else if (n == 39) {
            pen_.fg = kDefault;
        } else if (n == 49) {
            pen_.bg = kDefault;
        } else if (n == 38 || n == 48) {
            int& target = n == 38 ? pen_.fg : pen_.bg;
            // 38;5;n takes palette index n and skips the two fields it used; 38;2 takes a direct
            // colour. Any other form changes nothing.
            if (arg(p, i + 1, 0) == 5) {
                target = arg(p, i + 2, 0);
                i += 2;
            } else if (arg(p, i + 1, 0) == 2) {
                // 38;2;r;g;b, or 38:2::r:g:b with an empty colour-space field.
                size_t at = i + 2;
                // When at least six fields start at this one, an empty field after the 2 is the
                // colon form's colour space and is skipped. For "38:2::255:0:0" the fields are 38,
                // 2, -1, 255, 0, 0, so red, green and blue are read from the fourth field on.
                if (p.size() > i + 5 && p[at] < 0) ++at;
                target =
                    kDirect | (arg(p, at, 0) << 16) | (arg(p, at + 1, 0) << 8) | arg(p, at + 2, 0);
                // i lands on the blue field, so the loop's increment steps past it.
                i = at + 2;
            }
        }
    }
}

void VtScreen::csi(char final, const std::string& params) {
    // A private sequence such as ESC [ ? 1049 h may list several modes, each set or reset in turn;
    // any other private final byte is ignored.
    if (!params.empty() && params[0] == '?') {
        if (final == 'h' || final == 'l') {
            for (const int m : numbers(params.substr(1))) privateMode(m, final == 'h');
        }
        return;
    }
    if (!params.empty() && (params[0] == '>' || params[0] == '=' || params[0] == '<')) return;
    const std::vector<int> p = numbers(params);
    // A count of 0 or a missing count acts as 1, so ESC [ 0 A moves up one row.
    const int n = std::max(1, arg(p, 0, 1));
    Grid& g = screen();
    // Cursor moves are clamped to the screen, not to the margins, and each one cancels a pending
    // wrap.
    const auto clamp = [&] {
        row_ = std::clamp(row_, 0, rows_ - 1);
        column_ = std::clamp(column_, 0, columns_ - 1);
        wrapPending_ = false;
    };
    switch (final) {
        case 'A':
            row_ -= n;
            clamp();
            break;
        case 'B':
            row_ += n;
            clamp();
            break;
        case 'C':
            column_ += n;
            clamp();
            break;
        case 'D':
            column_ -= n;
            clamp();
            break;
        case 'E':
            row_ += n;
            column_ = 0;
            clamp();
            break;
        case 'F':
            row_ -= n;
            column_ = 0;
            clamp();
            break;
        case 'G':
        case '`':
            column_ = n - 1;
            clamp();
            break;
        case 'd':
            row_ = n - 1;
            clamp();
            break;
        case 'H':
        case 'f':
            // Positions count from 1: ESC [ 5 ; 10 H puts the cursor on row index 4 and column
            // index 9, and ESC [ H goes to the top-left.
            row_ = arg(p, 0, 1) - 1;
            column_ = arg(p, 1, 1) - 1;
            clamp();
            break;
        case 'J': {
            const int mode = arg(p, 0, 0);
            for (int r = 0; r < rows_; ++r) {
                for (int c = 0; c < columns_; ++c) {
                    // after includes the cursor cell. Mode 0 erases from the cursor on, mode 1 up
                    // to and including it through the last clause, and modes 2 and 3 erase
                    // everything.
                    const bool after = r > row_ || (r == row_ && c >= column_);
                    if (mode == 2 || mode == 3 || (mode == 0 && after) || (mode == 1 && !after) ||
                        (mode == 1 && r == row_ && c == column_)) {
                        g[r][c] = blank();
                    }
                }
            }
            break;
        }
        case 'K': {
            const int mode = arg(p, 0, 0);
            // Mode 0 blanks from the cursor to the line's end, mode 1 from its start to the
            // cursor, and mode 2 the whole line; both ends are included.
            const int from = mode == 0 ? column_ : 0;
            const int to = mode == 1 ? column_ : columns_ - 1;
            for (int c = from; c <= to; ++c) g[row_][c] = blank();
            break;
        }
        case 'X':
            // Blanks n cells from the cursor, stopping at the line's end, without moving the rest
            // of the line.
            for (int c = column_; c < std::min(columns_, column_ + n); ++c) g[row_][c] = blank();
            break;
        case '@': {
            auto& line = g[row_];
            for (int k = 0; k < n; ++k) {
                // Each inserted blank pushes the last cell off the line, so the line keeps
                // columns_ cells.
                line.insert(line.begin() + column_, blank());
                line.pop_back();
            }
            break;
        }
        case 'P': {
            auto& line = g[row_];
            for (int k = 0; k < n; ++k) {
                // Each deletion pulls the rest of the line left and refills the end with a blank,
                // keeping the length.
                line.erase(line.begin() + column_);
                line.push_back(blank());
            }
            break;
        }
        case 'L':
            // Lines are inserted or deleted only when the cursor is inside the margins, and only
            // from its row down to the bottom margin.
            if (row_ >= top_ && row_ <= bottom_) scrollDown(row_, bottom_, n);
            break;
        case 'M':
            if (row_ >= top_ && row_ <= bottom_) scrollUp(row_, bottom_, n);
            break;
        case 'S':
            scrollUp(top_, bottom_, n);
            break;
        case 'T':
            scrollDown(top_, bottom_, n);
            break;
        case 'r':
            // ESC [ r with no fields resets the margins to the whole screen. A bottom above the
            // top is raised to it: ESC [ 5 ; 3 r gives top and bottom both at index 4.
            top_ = arg(p, 0, 1) - 1;
            bottom_ = arg(p, 1, rows_) - 1;
            top_ = std::clamp(top_, 0, rows_ - 1);
            bottom_ = std::clamp(bottom_, top_, rows_ - 1);
            // Setting the margins also sends the cursor to the top-left of the screen.
            row_ = 0;
            column_ = 0;
            wrapPending_ = false;
            break;
        case 'm':
            sgr(p);
            break;
        case 'b':
            for (int k = 0; k < n; ++k) put(last_);
            break;
        case 's':
            savedRow_ = row_;
            savedColumn_ = column_;
            break;
        case 'u':
            row_ = savedRow_;
            column_ = savedColumn_;
            clamp();
            break;
        case 't':
            // 22 pushes the current title and 23 pops it back; a pop from an empty stack is
            // ignored.
            if (arg(p, 0, 0) == 22) titles_.push_back(title_);
            if (arg(p, 0, 0) == 23 && !titles_.empty()) {
                title_ = titles_.back();
                titles_.pop_back();
            }
            break;
        default:
            break;
    }
}

void VtScreen::feed(std::string_view bytes) {
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        switch (state_) {
            case State::kText:
                // A byte that does not continue a pending UTF-8 sequence drops that sequence and
                // is then read as new input.
                if (utf8Left_ > 0) {
                    if ((b & 0xC0) == 0x80) {
                        utf8_ = (utf8_ << 6) | (b & 0x3F);
                        // For example, 0xC3 0xA9 gives (0x03 << 6) | 0x29, which is 0xE9.
                        if (--utf8Left_ == 0) put(utf8_);
                        continue;
                    }
                    utf8Left_ = 0;
                }
                if (b == 0x1b) {
                    state_ = State::kEscape;
                } else if (b == '\r') {
                    column_ = 0;
                    wrapPending_ = false;
                } else if (b == '\n' || b == 0x0b || b == 0x0c) {
                    lineFeed();
                } else if (b == '\b') {
                    if (column_ > 0) --column_;
                    wrapPending_ = false;
                } else if (b == '\t') {
                    // A tab moves to the next multiple of 8, but no further than the last column:
                    // on an 80-column screen, column 3 goes to 8 and column 77 to 79.
                    column_ = std::min(columns_ - 1, (column_ / kTabWidth + 1) * kTabWidth);
                } else if (b < 0x20 || b == 0x7f) {
                    // other control characters show nothing
                } else if (b < 0x80) {
                    put(b);
                } else if ((b & 0xE0) == 0xC0) {
                    utf8_ = b & 0x1F;
                    utf8Left_ = 1;
                } else if ((b & 0xF0) == 0xE0) {
                    utf8_ = b & 0x0F;
                    utf8Left_ = 2;
                } else if ((b & 0xF8) == 0xF0) {
                    utf8_ = b & 0x07;
                    utf8Left_ = 3;
                }
                break;
            case State::kEscape:
                // Most escapes take one byte, so the state falls back to text unless this byte
                // starts a longer sequence.
                state_ = State::kText;
                switch (b) {
                    case '[':
                        state_ = State::kCsi;
                        sequence_.clear();
                        break;
                    case ']':
                        state_ = State::kOsc;
                        sequence_.clear();
                        break;
                    case '(':
                    case ')':
                    case '*':
                    case '+':
                        // The next byte names a character set; it is skipped, and text is drawn as
                        // it is.
                        state_ = State::kCharset;
                        break;
                    case '7':
                        savedRow_ = row_;
                        savedColumn_ = column_;
                        break;
                    case '8':
                        row_ = savedRow_;
                        column_ = savedColumn_;
                        break;
                    case 'M':
                        reverseLineFeed();
                        break;
                    case 'D':
                        lineFeed();
                        break;
                    case 'E':
                        column_ = 0;
                        lineFeed();
                        break;
                    case '=':
                        keypad_ = true;
                        break;
                    case '>':
                        keypad_ = false;
                        break;
                    default:
                        break;
                }
                break;
            case State::kCharset:
                state_ = State::kText;
                break;
            case State::kCsi:
                // Parameter and intermediate bytes collect until a final byte in the range 0x40 to
                // 0x7E. A leading '?' stays in sequence_ so that csi can tell a private mode.
                if (b >= 0x40 && b <= 0x7E) {
                    state_ = State::kText;
                    csi(static_cast<char>(b), sequence_);
                } else {
                    sequence_.push_back(static_cast<char>(b));
                }
                break;
            case State::kOsc:
                if (b == 0x07 || b == 0x1b) {
                    state_ = b == 0x1b ? State::kOscEscape : State::kText;
                    // Only titles set with 0 or 2 are kept, as the text after "0;" or "2;". Both
                    // BEL and ESC end the string.
                    if (sequence_.rfind("0;", 0) == 0 || sequence_.rfind("2;", 0) == 0) {
                        title_ = sequence_.substr(2);
                    }
                } else {
                    sequence_.push_back(static_cast<char>(b));
                }
                break;
            case State::kOscEscape:
                state_ = State::kText;  // the backslash of ESC \ ends the string
                break;
        }
    }
}

}  // namespace topo::testing
