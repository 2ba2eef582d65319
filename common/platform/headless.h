// The platform when standard input is not a terminal: nothing is drawn, the characters of the
// input (UTF-8) are the keys, and each box is written to standard error and answered from the
// input. Owns the reader thread; the console's screen is kept but never drawn.
#pragma once

#include <atomic>
#include <ostream>

#include "common/platform/console.h"
#include "common/platform/thread.h"
#include "common/runtime/runtime.h"

namespace topo {

class Headless : public Dialogs {
public:
    // Boxes go to err (standard error in the program).
    explicit Headless(std::ostream& err) : err_(err) {}
    ~Headless() override { stop(); }
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    // Starts the reader thread: the bytes of fd become keys as ByteKeys reads them (UTF-8, a
    // line end one Enter), each waiting for room in the buffer; at the end of the input the
    // buffer is marked as ended. The reader needs no memory once started. Throws std::bad_alloc
    // when the thread cannot be started.
    void start(Runtime& run, TypeAheadBuffer& keys, int fd);
    // Ends the reader thread.
    void stop();

    // The caption, then each line of the text; Y or N from the input (Enter is Yes). The end of
    // the input or a stop request closes the box unanswered (No), and the run stops.
    bool yesNo(std::string_view caption, std::string_view text) override;
    // Written only: the run ends after it in any case.
    void ok(std::string_view caption, std::string_view text) override;

private:
    void write(std::string_view caption, std::string_view text);
    // The reader thread's work: the bytes of fd into keys until the input ends or quit is set.
    void readKeys(int fd);

    std::ostream& err_;
    Runtime* run_ = nullptr;
    TypeAheadBuffer* keys_ = nullptr;
    std::atomic<bool> quit_{false};
    Thread reader_;
};

// Stores a key, waiting for room rather than losing it (for sources that can wait: standard
// input, a script); false when quit was set meanwhile.
bool putWaiting(TypeAheadBuffer& keys, Key key, const std::atomic<bool>& quit);

}  // namespace topo
