#include "common/platform/console.h"

#include <chrono>
#include <thread>

#include "common/platform/cp437.h"
#include "common/runtime/errors.h"

namespace topo {

namespace {

// Waits for a key look at the type-ahead buffer this often.
constexpr auto kKeyPoll = std::chrono::milliseconds(10);
// Code 7 on the screen or typed into a line: the time the bell would ring.
constexpr auto kBellTime = std::chrono::milliseconds(250);
constexpr int kTabWidth = 8;           ///< tab stops every 8 columns
constexpr size_t kMaxTypedLine = 255;  ///< characters a typed line can hold

bool onlyNavigation(unsigned char c) {
    return c == code::kLineFeed || c == code::kHome || c == code::kFormFeed ||
           (c >= code::kCursorRight && c <= code::kCursorDown);
}

}  // namespace

std::string ScreenState::text(int r) const {
    std::string out;
    out.reserve(kColumns);
    for (const Cell& c : cells[r - 1]) out.push_back(static_cast<char>(c.code));
    return out;
}

bool TypeAheadBuffer::put(Key key) {
    const std::uint8_t w = write_.load(std::memory_order_relaxed);
    const std::uint8_t next = static_cast<std::uint8_t>((w + 1) % kSlots);
    if (next == read_.load(std::memory_order_acquire)) return false;
    slots_[w] = key;
    write_.store(next, std::memory_order_release);
    return true;
}

bool TypeAheadBuffer::hold(Key key) {
    std::lock_guard lock(heldMutex_);
    // While keys are held back, a new key goes behind them even when the ring has room again.
    if (held_.empty() && put(key)) return true;
    if (held_.size() >= kHeldBack) return false;
    held_.push_back(key);
    heldCount_.store(held_.size(), std::memory_order_release);
    return true;
}

std::optional<Key> TypeAheadBuffer::takeFromRing() {
    const std::uint8_t r = read_.load(std::memory_order_relaxed);
    if (r == write_.load(std::memory_order_acquire)) return std::nullopt;
    const Key key = slots_[r];
    read_.store(static_cast<std::uint8_t>((r + 1) % kSlots), std::memory_order_release);
    return key;
}

std::optional<Key> TypeAheadBuffer::take() {
    if (const auto key = takeFromRing()) return key;
    // Keys are held back only while the ring is full and no new key enters it until they are
    // all taken, so once the ring is empty the held keys are the oldest.
    if (heldCount_.load(std::memory_order_acquire) == 0) return std::nullopt;
    std::lock_guard lock(heldMutex_);
    if (held_.empty()) return std::nullopt;
    const Key key = held_.front();
    held_.pop_front();
    heldCount_.store(held_.size(), std::memory_order_release);
    return key;
}

void TypeAheadBuffer::discardAll() {
    // Under the lock that hold() takes: no key can move into the ring while it is emptied.
    std::lock_guard lock(heldMutex_);
    while (takeFromRing()) {
    }
    // Only now, with the ring empty, do the counts say that nothing waits.
    held_.clear();
    heldCount_.store(0, std::memory_order_release);
    discards_.fetch_add(1, std::memory_order_acq_rel);
}

Key characterKey(char32_t u) {
    // Character keys carry no scan code: nothing reads it.
    const int code = cp437FromUnicode(u);
    return code >= 0 ? Key{static_cast<unsigned char>(code), 0} : Key{0, 0, u};
}

ByteKeys::Keys ByteKeys::next(unsigned char b) {
    return keysOf(utf8_.next(b));
}

ByteKeys::Keys ByteKeys::finish() {
    return keysOf(utf8_.finish());
}

ByteKeys::Keys ByteKeys::keysOf(const Utf8Reader::Characters& characters) {
    Keys out;
    for (const char32_t u : characters) {
        const bool lf = u == code::kLineFeed;
        if (lf && afterCarriageReturn_) {
            afterCarriageReturn_ = false;
            continue;
        }
        afterCarriageReturn_ = u == code::kEnter;
        out.add(lf || u == code::kEnter ? Key{code::kEnter, 0} : characterKey(u));
    }
    return out;
}

bool isOneValue(std::u32string_view text) {
    if (!text.empty() && text.front() == code::kQuote) {
        const auto closing = text.find(char32_t{code::kQuote}, 1);
        return closing == std::u32string_view::npos || closing == text.size() - 1;
    }
    return text.find(char32_t{code::kComma}) == std::u32string_view::npos;
}

void Console::setColours(std::optional<int> foreground, std::optional<int> background) {
    if (run_.failed()) return;
    if ((foreground && (*foreground < 0 || *foreground > colour::kMaxForeground)) ||
        (background && (*background < 0 || *background > colour::kMaxBackground))) {
        run_.raise(err::kIllegalFunctionCall);
        return;
    }
    std::lock_guard lock(mutex_);
    if (foreground) screen_.foreground = *foreground;
    if (background) screen_.background = *background & 7;
}

void Console::clearScreen() {
    if (run_.failed()) return;
    std::lock_guard lock(mutex_);
    clearLocked();
    changed();
}

void Console::clearLocked() {
    const Cell blank{code::kBlank, static_cast<unsigned char>(screen_.foreground & 15),
                     static_cast<unsigned char>(screen_.background),
                     screen_.foreground >= colour::kBlinking};
    for (int r = screen_.top; r <= screen_.bottom; ++r) screen_.cells[r - 1].fill(blank);
    screen_.cells[kRows - 1].fill(blank);
    screen_.row = screen_.top;
    screen_.column = 1;
    screen_.pendingLineEnd = false;
}

void Console::setScrollingRegion(int top, int bottom) {
    if (run_.failed()) return;
    std::lock_guard lock(mutex_);
    screen_.top = top;
    screen_.bottom = bottom;
    screen_.row = top;
    screen_.column = 1;
    screen_.pendingLineEnd = false;
    changed();
}

void Console::nextRowLocked() {
    screen_.pendingLineEnd = false;
    screen_.column = 1;
    if (++screen_.row <= screen_.bottom) return;
    // The region's rows move up by one and its last row comes in blank.
    for (int r = screen_.top; r < screen_.bottom; ++r) screen_.cells[r - 1] = screen_.cells[r];
    const Cell blank{code::kBlank, static_cast<unsigned char>(screen_.foreground & 15),
                     static_cast<unsigned char>(screen_.background),
                     screen_.foreground >= colour::kBlinking};
    screen_.cells[screen_.bottom - 1].fill(blank);
    screen_.row = screen_.bottom;
}

// Puts one character at the cursor; more tells whether the write goes on after it (further
// characters or a line end), which decides between wrapping and a pending line end.
void Console::putLocked(unsigned char c, bool more, char32_t beyond) {
    screen_.at(screen_.row, screen_.column) =
        Cell{c, static_cast<unsigned char>(screen_.foreground & 15),
             static_cast<unsigned char>(screen_.background),
             screen_.foreground >= colour::kBlinking, beyond};
    if (screen_.column < kColumns) {
        ++screen_.column;
    } else if (more) {
        nextRowLocked();
    } else {
        screen_.pendingLineEnd = true;
    }
}

void Console::writeLocked(std::string_view text, WriteMode mode) {
    const auto length = static_cast<int>(text.size());
    if (mode.fitFirst && screen_.column != 1 && screen_.column + length - 1 > kColumns) {
        nextRowLocked();
    }
    if (screen_.pendingLineEnd && !text.empty()) nextRowLocked();
    for (size_t i = 0; i < text.size(); ++i) {
        // A character at column 80 wraps only when characters follow it in this text; after
        // the last one the pending line end stands, and a line end asked for clears it below.
        writeCodeLocked(static_cast<unsigned char>(text[i]), i + 1 < text.size());
    }
    if (mode.lineEnd) nextRowLocked();
}

// Typed characters are written as screenWrite writes a text; one that the code page lacks takes
// a cell of its own.
void Console::writeTypedLocked(std::u32string_view typed) {
    if (screen_.pendingLineEnd && !typed.empty()) nextRowLocked();
    for (size_t i = 0; i < typed.size(); ++i) {
        const bool more = i + 1 < typed.size();
        const int c = cp437FromUnicode(typed[i]);
        if (c >= 0) {
            writeCodeLocked(static_cast<unsigned char>(c), more);
        } else {
            putLocked(0, more, typed[i]);
        }
    }
}

// One character of a written text: the codes that act on the cursor or the screen, or a cell.
void Console::writeCodeLocked(unsigned char c, bool more) {
    switch (c) {
        case code::kBell:
            mutex_.unlock();
            std::this_thread::sleep_for(kBellTime);
            mutex_.lock();
            break;
        case code::kTab: {
            const int blanks = kTabWidth - (screen_.column - 1) % kTabWidth;
            for (int b = 0; b < blanks; ++b) putLocked(code::kBlank, more || b + 1 < blanks);
            break;
        }
        case code::kLineFeed:
        case code::kEnter:
            nextRowLocked();
            break;
        case code::kHome:
            screen_.row = screen_.top;
            screen_.column = 1;
            screen_.pendingLineEnd = false;
            break;
        case code::kFormFeed:
            clearLocked();
            break;
        case code::kCursorRight:
            if (screen_.column < kColumns) ++screen_.column;
            screen_.pendingLineEnd = false;
            break;
        case code::kCursorLeft:
            if (screen_.column > 1) --screen_.column;
            screen_.pendingLineEnd = false;
            break;
        case code::kCursorUp:
            if (screen_.row > screen_.top) --screen_.row;
            screen_.pendingLineEnd = false;
            break;
        case code::kCursorDown:
            if (screen_.row < screen_.bottom) ++screen_.row;
            screen_.pendingLineEnd = false;
            break;
        default:
            putLocked(c, more);
    }
}

void Console::screenWrite(std::string_view text, WriteMode mode) {
    if (run_.failed()) return;
    std::unique_lock lock(mutex_);
    writeLocked(text, mode);
    changed();
}

ScreenState Console::snapshot() const {
    std::lock_guard lock(mutex_);
    return screen_;
}

std::string Console::takeKey() {
    if (run_.failed()) return {};
    const auto key = keys_.take();
    if (!key) return {};
    if (key->extended()) return std::string{'\0', static_cast<char>(key->scan)};
    return std::string(1, static_cast<char>(key->code));
}

std::string Console::readKey() {
    if (run_.failed()) return {};
    for (;;) {
        // Looked at before the buffer: every key of an ended input is in it already.
        const bool ended = keys_.inputEnded();
        if (const auto key = keys_.take()) return std::string(1, static_cast<char>(key->code));
        // The input has ended: the run stops, as when its terminal hangs up.
        if (ended) run_.requestStop();
        run_.honourRequests();
        std::this_thread::sleep_for(kKeyPoll);
    }
}

Key Console::nextTypedKey() {
    for (;;) {
        if (run_.stopRequested()) run_.stopForGood();
        const bool ended = keys_.inputEnded();
        if (const auto key = keys_.take()) return *key;
        if (ended) {
            run_.requestStop();
            run_.stopForGood();
        }
        std::this_thread::sleep_for(kKeyPoll);
    }
}

void Console::echo(char32_t typed) {
    std::lock_guard lock(mutex_);
    writeTypedLocked(std::u32string_view(&typed, 1));
    changed();
}

void Console::retype(const ScreenState& remembered, std::u32string_view text) {
    std::lock_guard lock(mutex_);
    screen_.cells = remembered.cells;
    screen_.row = remembered.row;
    screen_.column = remembered.column;
    screen_.pendingLineEnd = remembered.pendingLineEnd;
    writeTypedLocked(text);
    changed();
}

void Console::showCursor(bool shown) {
    std::lock_guard lock(mutex_);
    screen_.cursorShown = shown;
    changed();
}

std::u32string Console::keyboardLineInput(std::string_view prompt) {
    if (run_.failed()) return {};
    std::string shown(prompt);
    shown += "? ";
    screenWrite(shown);

    const ScreenState remembered = snapshot();
    showCursor(true);
    // The cursor goes away again however the input ends (a stop ends it by unwinding).
    struct HideCursor {
        Console& console;
        ~HideCursor() { console.showCursor(false); }
    } hide{*this};

    std::u32string text;
    // Adds one character as typed: ignored at the limit; refused when the text would no
    // longer be one value, in which case the screen stays as it was before it.
    const auto add = [&](char32_t c) {
        if (text.size() >= kMaxTypedLine) return;
        text.push_back(c);
        if (!isOneValue(text)) {
            text.pop_back();
            return;
        }
        echo(c);
    };

    for (;;) {
        const Key key = nextTypedKey();
        if (key.extended()) continue;
        if (key.beyond != 0) {
            add(key.beyond);
            continue;
        }
        const unsigned char c = key.code;
        if (c == code::kEnter) break;
        if (c == code::kBackspace) {
            if (text.empty()) continue;
            text.pop_back();
            retype(remembered, text);
        } else if (c == code::kTab) {
            const size_t blanks = kTabWidth - text.size() % kTabWidth;
            for (size_t b = 0; b < blanks; ++b) add(code::kBlank);
        } else if (c == code::kBell) {
            std::this_thread::sleep_for(kBellTime);
        } else if (!onlyNavigation(c)) {
            add(cp437Character(c));
        }
    }

    screenWrite("", {.lineEnd = true});
    if (!text.empty() && text.front() == code::kQuote) {
        const auto closing = text.find(char32_t{code::kQuote}, 1);
        return text.substr(1, closing == std::u32string::npos ? std::u32string::npos : closing - 1);
    }
    return text;
}

}  // namespace topo
