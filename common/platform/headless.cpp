#include "common/platform/headless.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace topo {

namespace {

constexpr auto kRoomPoll = std::chrono::milliseconds(2);  ///< a full buffer is looked at again
constexpr auto kAnswerPoll = std::chrono::milliseconds(10);
constexpr int kReadPollMs = 50;              ///< the reader looks at its quit flag this often
constexpr size_t kReadChunk = 4096;          ///< bytes taken from the input per system call
constexpr size_t kReaderStack = 256 * 1024;  ///< the reader's stack: its chunk and a few calls

}  // namespace

bool putWaiting(TypeAheadBuffer& keys, Key key, const std::atomic<bool>& quit) {
    while (!keys.put(key)) {
        if (quit.load(std::memory_order_acquire)) return false;
        std::this_thread::sleep_for(kRoomPoll);
    }
    return true;
}

void Headless::start(Runtime& run, TypeAheadBuffer& keys, int fd) {
    run_ = &run;
    keys_ = &keys;
    reader_.start([this, fd] { readKeys(fd); }, kReaderStack);
}

void Headless::readKeys(int fd) {
    ByteKeys bytes;
    char chunk[kReadChunk];
    while (!quit_.load(std::memory_order_acquire)) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kReadPollMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) continue;
        const ssize_t got = ready < 0 ? -1 : ::read(fd, chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            for (const Key key : bytes.next(static_cast<unsigned char>(chunk[i]))) {
                if (!putWaiting(*keys_, key, quit_)) return;
            }
        }
    }
    for (const Key key : bytes.finish()) {
        if (!putWaiting(*keys_, key, quit_)) return;
    }
    keys_->endInput();
}

void Headless::stop() {
    quit_.store(true, std::memory_order_release);
    reader_.join();
}

void Headless::write(std::string_view caption, std::string_view text) {
    err_ << caption << '\n' << text << '\n';
    err_.flush();
}

bool Headless::yesNo(std::string_view caption, std::string_view text) {
    write(caption, text);
    for (;;) {
        if (run_->stopRequested()) return false;
        // Looked at before the buffer: every key of an ended input is in it already.
        const bool ended = keys_->inputEnded();
        if (const auto key = keys_->take()) {
            switch (key->code) {
                case 'Y':
                case 'y':
                case code::kEnter:
                    return true;
                case 'N':
                case 'n':
                    return false;
                default:
                    continue;  // the box takes no other key
            }
        }
        if (ended) {
            // Nothing more will come: the box closes unanswered and the run stops.
            run_->requestStop();
            return false;
        }
        std::this_thread::sleep_for(kAnswerPoll);
    }
}

void Headless::ok(std::string_view caption, std::string_view text) {
    write(caption, text);
}

}  // namespace topo
