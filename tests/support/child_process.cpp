/*
 * Starts a program with fork and exec, with its standard input and standard error on two pipes and
 * its standard output on /dev/null, then watches it from the parent. runChild first writes the
 * whole input. It then polls standard error in 10 ms steps, sends the asked signal once its time
 * has come and the child has a handler for it, and kills the child once the limit passes.
 * Afterwards it reaps the child, waiting in 1 ms steps up to the same limit, and reports the exit
 * code, the captured standard error and the time since fork.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

namespace topo::testing {

namespace {

// Whether process pid has a handler of its own for signal sig (its SigCgt mask in /proc), so
// that a signal sent now tests the program and not the moments before it set itself up.
bool catches(pid_t pid, int sig) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            // Bit sig-1 of the mask stands for signal sig: for SIGINT, signal 2, that is bit 1.
            return (mask >> (sig - 1)) & 1u;
        }
    }
    // A status file without a SigCgt line, or one that cannot be read, counts as not catching the
    // signal.
    return false;
}

}  // namespace

ChildExit runChild(const std::string& program, const std::string& input,
                   const ChildOptions& options) {
    ChildExit result;
    int in[2], err[2];
    // When a pipe cannot be made, the default result comes back: exited false and code -1.
    if (pipe(in) != 0 || pipe(err) != 0) return result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(err[1], STDERR_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        close(in[0]);
        close(in[1]);
        close(err[0]);
        close(err[1]);
        if (options.addressSpace != 0) {
            const rlimit limit{options.addressSpace, options.addressSpace};
            // The child reports a limit it could not set as exit code 126, and a failed exec as
            // 127, so the caller sees both as ordinary exit codes.
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        }
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(err[1]);
    // With SIGPIPE ignored, a write to a child that has already ended fails with an error instead
    // of ending the test process.
    std::signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    while (written < input.size()) {
        const ssize_t n = write(in[1], input.data() + written, input.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // Closing the write end gives the child end of input. When a signal is asked, the end stays
    // open until after the child is reaped, so the child is still waiting when the signal comes.
    if (options.signal == 0) close(in[1]);

    bool signalled = false;
    char chunk[4096];
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (options.signal != 0 && !signalled && now - start >= options.signalAfter &&
            catches(pid, options.signal) && (!options.signalWhen || options.signalWhen())) {
            kill(pid, options.signal);
            signalled = true;
        }
        if (now - start > options.limit) {
            kill(pid, SIGKILL);
            break;
        }
        pollfd p{err[0], POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
            const ssize_t n = read(err[0], chunk, sizeof chunk);
            // A read of 0 means every writer of standard error has closed, which happens when the
            // child ends.
            if (n <= 0) break;
            result.err.append(chunk, static_cast<size_t>(n));
        }
    }
    // Standard error has closed, or the limit has passed: the program has ended or is ending,
    // and is killed once the limit has passed.
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > options.limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    result.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    close(err[0]);
    if (options.signal != 0) close(in[1]);
    result.exited = WIFEXITED(status);
    // A child ended by a signal, including the SIGKILL after the limit, reports code -1.
    result.code = result.exited ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace topo::testing
