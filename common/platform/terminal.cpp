#include "common/platform/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/platform/cp437.h"
#include "common/platform/key_decoder.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
// The terminal description's capability macros (lines, columns, bell, ...) come last.
#include <ncursesw/term.h>

namespace topo {

namespace {

constexpr int kFrameMs = 33;        ///< the screen is drawn about 30 times a second at most
constexpr int kEscapeDelayMs = 25;  ///< a lone Escape is told from a key's sequence this fast
constexpr auto kBoxPoll = std::chrono::milliseconds(20);  ///< a waiting box looks for a stop
constexpr wchar_t kReplacement = 0xFFFD;  ///< shown for a character that cannot fill one cell

// The palette's colours as red-green-blue values.
constexpr int kRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                          0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                          0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// The palette's first eight colours in the order of the terminal's ANSI colours.
constexpr int kAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                          COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr int kBoxForeground = colour::kBlack;  ///< boxes: black on white
constexpr int kBoxBackground = colour::kWhite;
// Said on the last visible row of a terminal smaller than the screen (in the boxes' colours),
// cut to its width.
constexpr std::string_view kTooSmall = "A JANELA DEVE TER PELO MENOS 80 COLUNAS POR 25 LINHAS";

// The decoder's name for a key code of the terminal description (KEY_...).
TerminalKey terminalKey(int k) {
    switch (k) {
        case KEY_UP:
            return {TerminalKey::kUp};
        case KEY_DOWN:
            return {TerminalKey::kDown};
        case KEY_LEFT:
            return {TerminalKey::kLeft};
        case KEY_RIGHT:
            return {TerminalKey::kRight};
        case KEY_HOME:
            return {TerminalKey::kHome};
        case KEY_END:
            return {TerminalKey::kEnd};
        case KEY_PPAGE:
            return {TerminalKey::kPageUp};
        case KEY_NPAGE:
            return {TerminalKey::kPageDown};
        case KEY_IC:
            return {TerminalKey::kInsert};
        case KEY_DC:
            return {TerminalKey::kDelete};
        case KEY_A1:
            return {TerminalKey::kKeypadUpperLeft};
        case KEY_A3:
            return {TerminalKey::kKeypadUpperRight};
        case KEY_B2:
            return {TerminalKey::kKeypadCentre};
        case KEY_C1:
            return {TerminalKey::kKeypadLowerLeft};
        case KEY_C3:
            return {TerminalKey::kKeypadLowerRight};
        case KEY_ENTER:
            return {TerminalKey::kKeypadEnter};
        case KEY_BTAB:
            return {TerminalKey::kBackTab};
        case KEY_BACKSPACE:
            return {TerminalKey::kBackspace};
        default:
            break;
    }
    if (k >= KEY_F(1) && k <= KEY_F(63)) return {TerminalKey::kFunction, k - KEY_F0};
    return {};
}

// What a cell shows: its code's glyph, or the typed character that the code page lacks when
// that takes exactly one column of the terminal; one that takes two (East Asian letters,
// emoji) or none (combining marks, controls) cannot stand in one cell and shows as the
// replacement character.
wchar_t glyphOf(const Cell& cell) {
    if (cell.beyond == 0) return static_cast<wchar_t>(cp437Glyph(cell.code));
    const auto u = static_cast<wchar_t>(cell.beyond);
    return ::wcwidth(u) == 1 ? u : kReplacement;
}

// For the fatal-signal path: what gives the terminal back, made ready while all is well.
char gRestore[512];
size_t gRestoreLength = 0;
termios gSavedMode{};
volatile sig_atomic_t gTaken = 0;

extern "C" void onFatalSignal(int s) {
    if (gTaken) {
        ssize_t ignored = write(STDOUT_FILENO, gRestore, gRestoreLength);
        (void)ignored;
        tcsetattr(STDIN_FILENO, TCSANOW, &gSavedMode);
    }
    std::signal(s, SIG_DFL);
    std::raise(s);
}

// A capability string, or empty.
std::string capability(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    return s;
}

// Whether a terminal description of this name exists and can address the cursor; also
// whether it sets window titles the xterm way.
bool usable(const char* name, bool& titles) {
    int error = 0;
    if (setupterm(name, STDOUT_FILENO, &error) != OK) return false;
    const bool ok = !capability("cup").empty();
    titles = tigetflag("XT") > 0 || std::strncmp(name, "xterm", 5) == 0;
    del_curterm(cur_term);
    return ok;
}

void writeOut(std::string_view s) {
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fflush(stdout);
}

constexpr std::string_view kPushTitle = "\x1b[22;0t";
constexpr std::string_view kPopTitle = "\x1b[23;0t";
constexpr std::string_view kSetTitle = "\x1b]0;Untitled\x07";

}  // namespace

struct Terminal::Impl {
    // A box waiting to be drawn and answered.
    struct Box {
        std::string caption;
        std::vector<std::string> rows;
        bool yesNo = true;
        int focus = 0;  ///< 0 Yes (or OK), 1 No
        std::optional<bool> answer;
    };

    // Puts up a box and waits, on the program thread, until it is answered or the run is
    // stopping; the answer (false for No, and for a box closed unanswered).
    bool show(std::string_view caption, std::string_view text, bool yesNo);

    SCREEN* screen = nullptr;
    bool titles = false;
    bool direct = false;  ///< the terminal takes red-green-blue colour values
    int pairs[16][8] = {};
    int nextPair = 1;
    bool cursorShown = false;

    std::atomic<Runtime*> runtime{nullptr};  ///< set by the loop, read by the boxes

    bool stopping() const {
        const Runtime* r = runtime.load();
        return r != nullptr && r->stopRequested();
    }
    std::mutex boxMutex;
    std::condition_variable boxChanged;
    std::optional<Box> box;   ///< guarded by boxMutex
    int boxSerial = 0;        ///< guarded by boxMutex; counts the boxes and their changes
    int drawnBoxSerial = -1;  ///< terminal thread only
    bool boxDrawn = false;    ///< terminal thread only

    ScreenState drawn;  ///< what is on the terminal
    bool redrawAll = true;
    int drawnLines = 0;  ///< the terminal's size when it was last drawn
    int drawnColumns = 0;

    // Whether the terminal is smaller than the screen.
    static bool small() { return LINES < kRows || COLS < kColumns; }
    // The terminal's rows that show the screen: those that fit, less the last visible row of a
    // small terminal, which holds the notice.
    static int screenRows() { return std::min(kRows, small() ? LINES - 1 : LINES); }

    KeyDecoder decoder;  ///< the terminal's input, as it comes, into key presses

    int colourOf(int c) const {
        if (direct) return kRgb[c];
        if (COLORS >= 16) return c < 8 ? kAnsi[c] : kAnsi[c - 8] + 8;
        return kAnsi[c & 7];
    }

    // The colour pair of a foreground and background, made on first use.
    int pairOf(int fg, int bg) {
        if (!has_colors()) return 0;
        int& p = pairs[fg][bg];
        if (p == 0 && nextPair < COLOR_PAIRS) {
            init_extended_pair(nextPair, colourOf(fg), colourOf(bg));
            p = nextPair++;
        }
        return p;
    }

    attr_t attributesOf(int fg, bool blink) const {
        attr_t a = blink ? A_BLINK : A_NORMAL;
        if (has_colors() && !direct && COLORS < 16 && fg >= 8) a |= A_BOLD;
        return a;
    }

    void put(int r, int c, wchar_t glyph, attr_t attributes, int pair) {
        if (r >= LINES || c >= COLS) return;
        const wchar_t text[2] = {glyph, L'\0'};
        cchar_t cell;
        setcchar(&cell, text, attributes, 0, &pair);
        mvwadd_wch(stdscr, r, c, &cell);
    }

    void drawCells(const ScreenState& s, bool all) {
        for (int r = 1; r <= screenRows(); ++r) {
            for (int c = 1; c <= kColumns; ++c) {
                const Cell& cell = s.at(r, c);
                if (!all && cell == drawn.at(r, c)) continue;
                put(r - 1, c - 1, glyphOf(cell), attributesOf(cell.foreground, cell.blink),
                    pairOf(cell.foreground, cell.background));
            }
        }
    }

    void drawBox(const Box& b) {
        const int buttonsWidth = b.yesNo ? 17 : 6;  // "[ Yes ]   [ No ]" / "[ OK ]"
        int inner = std::max<int>(static_cast<int>(b.caption.size()) + 4, buttonsWidth + 4);
        for (const std::string& l : b.rows) inner = std::max<int>(inner, int(l.size()) + 4);
        const int width = inner + 2;
        const int height = static_cast<int>(b.rows.size()) + 5;
        const int areaRows = screenRows(), areaColumns = std::min(kColumns, COLS);
        const int top = std::max(0, (areaRows - height) / 2);
        const int left = std::max(0, (areaColumns - width) / 2);
        const int pair = pairOf(kBoxForeground, kBoxBackground);
        const auto text = [&](int r, int c, std::string_view s, attr_t a) {
            for (size_t i = 0; i < s.size(); ++i) {
                put(r, c + static_cast<int>(i),
                    static_cast<wchar_t>(cp437Glyph(static_cast<unsigned char>(s[i]))), a, pair);
            }
        };
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) {
                wchar_t g = L' ';
                const bool edgeRow = r == 0 || r == height - 1;
                const bool edgeColumn = c == 0 || c == width - 1;
                if (edgeRow && edgeColumn) {
                    g = r == 0 ? (c == 0 ? L'┌' : L'┐') : (c == 0 ? L'└' : L'┘');
                } else if (edgeRow) {
                    g = L'─';
                } else if (edgeColumn) {
                    g = L'│';
                }
                put(top + r, left + c, g, A_NORMAL, pair);
            }
        }
        const int captionAt = left + (width - static_cast<int>(b.caption.size()) - 2) / 2;
        text(top, captionAt, " " + b.caption + " ", A_BOLD);
        for (size_t i = 0; i < b.rows.size(); ++i) {
            text(top + 2 + static_cast<int>(i), left + 3, b.rows[i], A_NORMAL);
        }
        const int buttonsRow = top + height - 2;
        int c = left + (width - buttonsWidth) / 2;
        if (b.yesNo) {
            text(buttonsRow, c, "[ Yes ]", b.focus == 0 ? A_REVERSE : A_NORMAL);
            text(buttonsRow, c + 10, "[ No ]", b.focus == 1 ? A_REVERSE : A_NORMAL);
        } else {
            text(buttonsRow, c, "[ OK ]", A_REVERSE);
        }
    }

    // The notice on the last visible row of a small terminal.
    void drawSmallNotice() {
        const int pair = pairOf(kBoxForeground, kBoxBackground);
        for (int c = 0; c < COLS; ++c) {
            const auto i = static_cast<size_t>(c);
            put(LINES - 1, c, i < kTooSmall.size() ? static_cast<wchar_t>(kTooSmall[i]) : L' ',
                A_NORMAL, pair);
        }
    }

    void showCursor(bool shown) {
        if (shown != cursorShown) curs_set(shown ? 1 : 0);
        cursorShown = shown;
    }

    void draw(Console& console) {
        const ScreenState s = console.snapshot();
        std::optional<Box> b;
        {
            std::lock_guard lock(boxMutex);
            if (box && !box->answer) b = box;
            drawnBoxSerial = boxSerial;
        }
        // A box that closed leaves the screen to be drawn again under it.
        if (boxDrawn && !b) redrawAll = true;
        // A terminal that changed size is cleared and drawn again whole: the screen comes back
        // where it fits again, the notice goes or moves.
        if (LINES != drawnLines || COLS != drawnColumns) {
            clearok(curscr, TRUE);
            redrawAll = true;
            drawnLines = LINES;
            drawnColumns = COLS;
        }
        const bool all = redrawAll;
        if (redrawAll) werase(stdscr);
        drawCells(s, all);
        drawn = s;
        redrawAll = false;
        boxDrawn = b.has_value();
        if (b) {
            drawBox(*b);
            showCursor(false);
        } else if (s.cursorShown && s.row <= screenRows() && s.column <= COLS) {
            showCursor(true);
        } else {
            showCursor(false);
        }
        if (small() && LINES > 0) drawSmallNotice();
        if (cursorShown) wmove(stdscr, s.row - 1, s.column - 1);
        wnoutrefresh(stdscr);
        doupdate();
    }

    // A key press while a box is up: Y, N, Enter on the focused button, Tab and arrows move
    // the focus; the box with OK closes on Enter, Escape or O.
    void boxKey(Press p, Box& b) {
        if (p.kind != Press::kKey) return;
        const Key k = p.key;
        if (!b.yesNo) {
            if (k.code == code::kEnter || k.code == code::kEscape || k.code == 'o' ||
                k.code == 'O') {
                b.answer = true;
            }
            return;
        }
        if (k.code == 'y' || k.code == 'Y') b.answer = true;
        if (k.code == 'n' || k.code == 'N') b.answer = false;
        if (k.code == code::kEnter) b.answer = b.focus == 0;
        const bool move = k.code == code::kTab ||
                          (k.extended() && (k.scan == scan::kLeft || k.scan == scan::kRight ||
                                            k.scan == scan::kUp || k.scan == scan::kDown ||
                                            k.scan == scan::kShiftTab));
        if (move) b.focus = 1 - b.focus;
    }

    void handle(Press p, Console& console) {
        Runtime& run = *runtime.load();
        if (p.kind == Press::kStop) {
            // An interruption from the keyboard, as SIGINT would be.
            run.interrupt(SIGINT);
            boxChanged.notify_all();
            return;
        }
        {
            std::lock_guard lock(boxMutex);
            if (box && !box->answer) {
                boxKey(p, *box);
                ++boxSerial;
                boxChanged.notify_all();
                return;
            }
        }
        // While paused, the next key press only ends the pause.
        if (run.pauseRequested()) {
            run.clearPause();
            return;
        }
        if (p.kind == Press::kPause) {
            run.requestPause();
            return;
        }
        // Keys beyond the 15 of the buffer wait behind it; the loop goes on reading, so that
        // Ctrl+C and Ctrl+S act at once however many keys wait.
        console.keys().hold(p.key);
    }

    // The next input event without waiting: OK (c is a byte), KEY_CODE_YES (c is a key code of
    // the terminal description) or ERR (nothing more has come).
    static int next(int& c) {
        wtimeout(stdscr, 0);
        c = wgetch(stdscr);
        if (c == ERR) return ERR;
        return c >= KEY_MIN ? KEY_CODE_YES : OK;
    }

    void handle(const KeyDecoder::Presses& presses, Console& console) {
        for (const Press p : presses) handle(p, console);
    }

    // Everything the terminal has sent so far, through the decoder.
    void readInput(Console& console) {
        int c = 0;
        for (int got = next(c); got != ERR; got = next(c)) {
            if (got == KEY_CODE_YES) {
                if (c == KEY_RESIZE) redrawAll = true;
                handle(decoder.key(terminalKey(c)), console);
            } else {
                const auto now = std::chrono::steady_clock::now();
                handle(decoder.byte(static_cast<unsigned char>(c), now), console);
            }
        }
        handle(decoder.idle(std::chrono::steady_clock::now()), console);
    }
};

Terminal::Terminal() : impl_(std::make_unique<Impl>()) {}

Terminal::~Terminal() {
    close();
}

bool Terminal::open() {
    // Only the character type: numbers are read and written the same way everywhere. Code page
    // 437 glyphs are drawn as Unicode, so the terminal is taken to speak UTF-8.
    std::setlocale(LC_CTYPE, "");
    if (MB_CUR_MAX == 1) std::setlocale(LC_CTYPE, "C.UTF-8");

    const char* given = std::getenv("TERM");
    const char* candidates[] = {given, "xterm", "vt100"};
    const char* chosen = nullptr;
    for (const char* name : candidates) {
        if (name != nullptr && *name != '\0' && usable(name, impl_->titles)) {
            chosen = name;
            break;
        }
    }
    if (chosen == nullptr) return false;
    if (tcgetattr(STDIN_FILENO, &gSavedMode) != 0) return false;

    if (impl_->titles) writeOut(kPushTitle);
    impl_->screen = newterm(chosen, stdout, stdin);
    if (impl_->screen == nullptr) {
        if (impl_->titles) writeOut(kPopTitle);
        return false;
    }
    set_term(impl_->screen);
    impl_->drawnLines = LINES;
    impl_->drawnColumns = COLS;
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(kEscapeDelayMs);
    curs_set(0);
    if (has_colors()) {
        start_color();
        impl_->direct = COLORS >= 0x1000000;
    }
    // The alternate screen is in force once the first drawing is out; the title follows it.
    wrefresh(stdscr);
    if (impl_->titles) writeOut(kSetTitle);

    std::string restore =
        capability("rmcup") + capability("rmkx") + capability("cnorm") + capability("sgr0");
    if (impl_->titles) restore += kPopTitle;
    gRestoreLength = std::min(restore.size(), sizeof gRestore);
    std::memcpy(gRestore, restore.data(), gRestoreLength);
    gTaken = 1;
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    for (const int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT}) {
        sigaction(s, &action, nullptr);
    }
    return true;
}

void Terminal::close() {
    if (impl_->screen == nullptr) return;
    gTaken = 0;
    endwin();
    if (impl_->titles) writeOut(kPopTitle);
    delscreen(impl_->screen);
    impl_->screen = nullptr;
    // The terminal's own mode, exactly as it was before.
    tcsetattr(STDIN_FILENO, TCSADRAIN, &gSavedMode);
}

void Terminal::serve(Runtime& run, Console& console, const std::atomic<bool>& programDone) {
    Impl& im = *impl_;
    im.runtime = &run;
    bool inputGone = false;
    auto lastDraw = std::chrono::steady_clock::now() - std::chrono::milliseconds(kFrameMs);
    std::uint64_t drawnVersion = console.version() - 1;
    while (!programDone.load(std::memory_order_acquire)) {
        if (inputGone) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
        } else {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            const int wait = im.decoder.holding()
                                 ? static_cast<int>(KeyDecoder::kCharacterDelay.count())
                                 : kFrameMs;
            const int ready = ::poll(&p, 1, wait);
            im.readInput(console);
            if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
                // The terminal went away (it hung up, its window was closed): as SIGHUP.
                inputGone = true;
                run.interrupt(SIGHUP);
            }
        }
        bool boxMoved = false;
        {
            std::lock_guard lock(im.boxMutex);
            boxMoved = im.boxSerial != im.drawnBoxSerial;
        }
        const auto now = std::chrono::steady_clock::now();
        const bool due = now - lastDraw >= std::chrono::milliseconds(kFrameMs);
        const bool changed = console.version() != drawnVersion || im.redrawAll;
        // A box opens, answers a key or closes at once; the screen at most 30 times a second.
        if (boxMoved || (changed && due)) {
            drawnVersion = console.version();
            im.draw(console);
            lastDraw = now;
        }
    }
}

namespace {

std::vector<std::string> rowsOf(std::string_view text) {
    std::vector<std::string> rows;
    size_t from = 0;
    for (;;) {
        const auto end = text.find('\n', from);
        rows.emplace_back(text.substr(from, end == std::string_view::npos ? end : end - from));
        if (end == std::string_view::npos) return rows;
        from = end + 1;
    }
}

}  // namespace

bool Terminal::Impl::show(std::string_view caption, std::string_view text, bool withNo) {
    std::unique_lock lock(boxMutex);
    box = Box{std::string(caption), rowsOf(text), withNo, 0, std::nullopt};
    ++boxSerial;
    while (!box->answer && !stopping()) {
        boxChanged.wait_for(lock, kBoxPoll);
    }
    const bool answer = box->answer.value_or(false);
    box.reset();
    ++boxSerial;
    return answer;
}

bool Terminal::yesNo(std::string_view caption, std::string_view text) {
    return impl_->show(caption, text, true);
}

void Terminal::ok(std::string_view caption, std::string_view text) {
    impl_->show(caption, text, false);
}

}  // namespace topo
