// Runs the real program in a pseudo-terminal of a given size: keys written to it, what it draws
// read through a small terminal emulator, its exit status, and the terminal's mode before and
// after.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vt_screen.h"

namespace topo::testing {

struct PtyOptions {
    std::optional<std::string> term = "xterm-256color";  ///< nothing: TERM unset
    int rows = 25;
    int columns = 80;
};

class PtyProcess {
public:
    PtyProcess(const std::string& program, const PtyOptions& options = {});
    ~PtyProcess();
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    // Bytes as the terminal would send them for key presses, all at once: no more than the
    // terminal's input queue holds (4 KiB), so that sending never waits for the program.
    void send(std::string_view bytes);
    // Reads what the program draws until the condition holds; false after the time limit.
    bool waitFor(const std::function<bool(const VtScreen&)>& condition,
                 std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    // Reads for a while (to see that nothing changes).
    void settle(std::chrono::milliseconds time = std::chrono::milliseconds(300));
    // The exit code once the program has ended by itself; nothing when it had to be killed.
    std::optional<int> waitExit(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

    void signal(int s);
    // Makes the terminal rows x columns; the program hears of it by SIGWINCH.
    void resize(int rows, int columns);
    // Whether the program is still running.
    bool running();
    // Bytes sent that the program has not read from its terminal yet: 0 once it has read
    // everything sent before.
    int unread() const;
    const VtScreen& screen() const { return vt_; }
    const std::string& output() const { return output_; }
    // The terminal's mode now, and before the program started.
    termios mode() const;
    const termios& modeBefore() const { return before_; }

private:
    // Reads what the program has drawn, waiting up to wait for the first of it.
    void pump(std::chrono::milliseconds wait);

    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    int reaped_ = 0;  ///< the status, once running() has seen the program end
    termios before_{};
    VtScreen vt_;
    std::string output_;
};

// Whether two terminal modes are the same in every field a program may change.
bool sameMode(const termios& a, const termios& b);

}  // namespace topo::testing
