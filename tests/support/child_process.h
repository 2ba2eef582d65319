// Runs the real program as a child process, in an address space of limited size when asked:
// standard input from a pipe, standard error captured, the exit status and how long it took.
#pragma once

#include <chrono>
#include <csignal>
#include <cstddef>
#include <functional>
#include <string>

namespace topo::testing {

struct ChildExit {
    bool exited = false;  ///< ended by itself (not by a signal, not killed after the time limit)
    int code = -1;
    std::string err;  ///< what it wrote to standard error
    std::chrono::milliseconds took{0};
};

struct ChildOptions {
    // When set, standard input stays open and this signal is sent once signalAfter has passed
    // and the program has set up its handler for it.
    int signal = 0;
    std::chrono::milliseconds signalAfter{300};
    std::function<bool()> signalWhen{};      ///< when set, the signal also waits until this holds
    std::chrono::milliseconds limit{10000};  ///< killed after this long
    size_t addressSpace = 0;  ///< when set, the bytes the child's address space may take
};

// Runs program with input on its standard input (closed afterwards unless a signal is asked).
// The input is written whole before the limit counts: it must fit in a pipe (64 KiB), so that
// writing it never waits for the program.
ChildExit runChild(const std::string& program, const std::string& input,
                   const ChildOptions& options = {});

}  // namespace topo::testing
