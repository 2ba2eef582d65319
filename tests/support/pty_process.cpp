/*
 * Runs a program on the slave side of a pseudo-terminal and drives it from the master side. send
 * writes key bytes, and pump reads what the program writes into both the raw output and the
 * VtScreen emulator; waitFor, settle, waitExit and resize all read through pump. The child becomes
 * a session leader whose controlling terminal and three standard streams are the slave, with TERM
 * set or removed as asked. The parent keeps the slave open so it can read the terminal's mode and
 * its count of unread input. An exit status, once seen, is kept in reaped_ and ended_ so that
 * later calls reuse it instead of waiting again.
 */
#include "pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace topo::testing {

PtyProcess::PtyProcess(const std::string& program, const PtyOptions& options)
    : vt_(options.rows, options.columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    // When openpty fails, pid and both descriptors stay at -1, and the destructor has nothing to
    // kill or close.
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    // The mode is read before fork, so modeBefore holds it as it was before the program could
    // change it.
    tcgetattr(slave_, &before_);
    pid_ = fork();
    if (pid_ == 0) {
        close(master_);
        // setsid starts a new session without a controlling terminal, which TIOCSCTTY needs in
        // order to make the slave that terminal; the program can then receive terminal signals
        // such as SIGWINCH.
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        dup2(slave_, STDIN_FILENO);
        dup2(slave_, STDOUT_FILENO);
        dup2(slave_, STDERR_FILENO);
        // The slave is closed only when it is not one of the three standard descriptors it was
        // just copied onto.
        if (slave_ > STDERR_FILENO) close(slave_);
        if (options.term) {
            setenv("TERM", options.term->c_str(), 1);
        } else {
            unsetenv("TERM");
        }
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

PtyProcess::~PtyProcess() {
    // A program not yet seen ending is killed and reaped, so no zombie outlives the object.
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
}

void PtyProcess::pump(std::chrono::milliseconds wait) {
    // A program that never stops drawing is read for a second at most.
    const auto end = std::chrono::steady_clock::now() + wait + std::chrono::seconds(1);
    pollfd p{master_, POLLIN, 0};
    // The first poll waits up to wait. After any data the timeout drops to 0, so reading stops as
    // soon as the master is drained; with wait at 10 ms, a steady stream is cut off after at most
    // 1010 ms.
    int timeout = static_cast<int>(wait.count());
    char chunk[4096];
    while (std::chrono::steady_clock::now() < end && poll(&p, 1, timeout) > 0 &&
           (p.revents & POLLIN)) {
        const ssize_t n = read(master_, chunk, sizeof chunk);
        // A failed or empty read ends this pump.
        if (n <= 0) return;
        output_.append(chunk, static_cast<size_t>(n));
        vt_.feed(std::string_view(chunk, static_cast<size_t>(n)));
        timeout = 0;
    }
}

void PtyProcess::send(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

bool PtyProcess::waitFor(const std::function<bool(const VtScreen&)>& condition,
                         std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition(vt_)) {
        if (std::chrono::steady_clock::now() > end) return false;
        pump(std::chrono::milliseconds(10));
    }
    return true;
}

void PtyProcess::settle(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) pump(std::chrono::milliseconds(10));
}

std::optional<int> PtyProcess::waitExit(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // status starts from reaped_, so a program that running() has already seen end reports that
    // status.
    int status = reaped_;
    for (;;) {
        if (ended_) break;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) break;
        if (std::chrono::steady_clock::now() > end) {
            // Past the limit the child is killed and reaped, and the result is nothing, just as
            // for a program ended by a signal.
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            ended_ = true;
            return std::nullopt;
        }
        // Reading between checks keeps the terminal's output drained, so a program blocked writing
        // to a full terminal can still finish.
        pump(std::chrono::milliseconds(10));
    }
    ended_ = true;
    reaped_ = status;
    // A last read picks up what the program drew just before it ended.
    pump(std::chrono::milliseconds(0));
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

void PtyProcess::signal(int s) {
    kill(pid_, s);
}

void PtyProcess::resize(int rows, int columns) {
    // What the program drew at the old size is read at that size.
    pump(std::chrono::milliseconds(0));
    vt_.resize(rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // TIOCSWINSZ on the master changes the terminal's size, and the kernel sends SIGWINCH to the
    // terminal's foreground process group.
    ioctl(master_, TIOCSWINSZ, &size);
}

bool PtyProcess::running() {
    if (ended_) return false;
    // When the child has ended, waitpid stores its status in reaped_ for waitExit to return later.
    if (waitpid(pid_, &reaped_, WNOHANG) != pid_) return true;
    ended_ = true;
    return false;
}

int PtyProcess::unread() const {
    // What is written to the master reaches the terminal's input queue a moment later; polling
    // the terminal while its queue is empty waits for that, so the count misses nothing sent.
    pollfd p{slave_, POLLIN, 0};
    poll(&p, 1, 0);
    int n = 0;
    ioctl(slave_, FIONREAD, &n);
    return n;
}

termios PtyProcess::mode() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
}

bool sameMode(const termios& a, const termios& b) {
    // Only the four flag words and the control characters are compared; the line speeds are left
    // out.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace topo::testing
