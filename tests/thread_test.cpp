#include "common/platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <new>

namespace topo {
namespace {

// A thread runs its body on a stack of the size asked; one whose stack no address space can
// hold is not started, and says so as memory that ran short, for start-up to end the run as
// the critical error.
TEST(ThreadTest, AThreadThatCannotStartIsMemoryThatRanShort) {
    const struct {
        size_t stack;
        bool starts;
    } cases[] = {
        {64 * 1024, true},
        {0, true},  // the system's least
        {size_t{1} << 60, false},
    };
    for (const auto& c : cases) {
        std::atomic<bool> ran{false};
        Thread thread;
        const auto start = [&] { thread.start([&] { ran.store(true); }, c.stack); };
        if (c.starts) {
            start();
            EXPECT_TRUE(thread.joinable()) << c.stack;
        } else {
            EXPECT_THROW(start(), std::bad_alloc) << c.stack;
            EXPECT_FALSE(thread.joinable()) << c.stack;
        }
        thread.join();
        EXPECT_EQ(ran.load(), c.starts) << c.stack;
    }
}

}  // namespace
}  // namespace topo
