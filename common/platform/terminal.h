// The platform when standard input is a terminal, which is then the program's screen and
// keyboard. Draws the console's screen (alternate screen, the 16-colour palette, code page 437
// glyphs), reads the terminal's input through the key decoder, puts the keys into the type-ahead
// buffer and makes the stop and pause requests, and shows the boxes over the screen. The only
// place that talks to curses; every curses call is made on the thread that runs the event loop.
// Owns the guard that gives the terminal back as it was.
#pragma once

#include <atomic>
#include <memory>

#include "common/platform/console.h"
#include "common/runtime/runtime.h"

namespace topo {

class Terminal : public Dialogs {
public:
    Terminal();
    ~Terminal() override;  // gives the terminal back if close() was not called
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Takes over the terminal on standard input and output: the alternate screen, raw keys,
    // the title "Untitled". A TERM that is unset or unknown falls back to xterm, then vt100.
    // False when no terminal description serves; nothing was changed then.
    bool open();

    // The event loop, until programDone is set: draws what changed (about 30 times a second
    // at most), turns key presses into keys of the console's type-ahead buffer (held back
    // behind it while it is full, so that none is lost), makes the stop and pause requests at
    // once, and serves the boxes.
    void serve(Runtime& run, Console& console, const std::atomic<bool>& programDone);

    // Gives the terminal back exactly as it was: main screen, cursor, modes, title. Safe to
    // call more than once.
    void close();

    // Boxes drawn over the screen; the screen comes back when they close. Called from the
    // program thread while serve() serves them. A stop request (Ctrl+C, a stop signal, the
    // terminal hanging up) closes a box unanswered: yesNo then answers No.
    bool yesNo(std::string_view caption, std::string_view text) override;
    void ok(std::string_view caption, std::string_view text) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace topo
