/*
 * Tests how Runtime runs numbered steps and reports their errors through dialogs. An error raised
 * in a step shows a box with its number, step and message; Yes clears it. No, a critical error or
 * a stop request ends the run by throwing RunStopped. Also covered are the counted loop over a
 * float Counter, subscript rounding through entryOf and Table, conditional steps through when,
 * holding at a pause, and the hook called before each box. Errors are read back from the scripted
 * dialogs as "number@step".
 */
#include "common/runtime/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/runtime/errors.h"
#include "common/runtime/table.h"
#include "support/bounded_wait.h"
#include "support/scripted_dialogs.h"

namespace topo {
namespace {

using testing::BoundedThread;
using testing::ScriptedDialogs;
using testing::waitUntil;

struct RuntimeTest : ::testing::Test {
    ScriptedDialogs dialogs;
    Runtime run{dialogs};
};

TEST_F(RuntimeTest, ErrorDialogShowsCaptionStepMessageAndQuestion) {
    run.step(85, [&] { run.raise(53); });
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Unhandled Error #53");
    EXPECT_EQ(dialogs.shown[0].text, "Line: 85 (in main module)\nFile not found\nContinue?");
    EXPECT_FALSE(run.failed()) << "Yes clears the error";
}

TEST_F(RuntimeTest, FirstErrorOfAStepWinsAndZeroBecomesFive) {
    run.step(10, [&] {
        // Only the first error of step 10, 9, is shown; the 5 raised after it is dropped. raise(0)
        // and raise(-3) both show as 5, and step 13, which raises nothing, adds no entry.
        run.raise(9);
        run.raise(5);  // a square root of a negative value after an out-of-range read
    });
    run.step(11, [&] { run.raise(0); });
    run.step(12, [&] { run.raise(-3); });
    run.step(13, [] {});
    EXPECT_EQ(dialogs.errors(), (std::vector<std::string>{"9@10", "5@11", "5@12"}));
}

TEST_F(RuntimeTest, NoStopsTheRunAtOnce) {
    // The queued No stops the run inside the step: RunStopped leaves step 85 before after is set,
    // and the stop request stays set.
    dialogs.answers = {false};
    bool after = false;
    EXPECT_THROW(
        {
            run.step(85, [&] { run.raise(53); });
            after = true;
        },
        RunStopped);
    EXPECT_FALSE(after);
    EXPECT_TRUE(run.stopRequested());
}

TEST_F(RuntimeTest, StopRequestEndsTheRunAtTheNextBoundary) {
    int done = 0;
    EXPECT_THROW(
        {
            run.step(1, [&] {
                ++done;
                // The request lets step 1 finish its body; RunStopped comes at the boundary,
                // before step 2 runs.
                run.requestStop();
            });
            run.step(2, [&] { ++done; });
        },
        RunStopped);
    EXPECT_EQ(done, 1) << "the step in progress completes, no further step runs";
}

TEST_F(RuntimeTest, MessageTableIsLookedUpByNumber) {
    // 64 itself and numbers outside the table, such as 1, 7 and 1000, all map to "Unprintable
    // error".
    const std::pair<int, const char*> cases[] = {
        {5, "Illegal function call"},  {6, "Overflow"},
        {9, "Subscript out of range"}, {52, "Bad file name or number"},
        {53, "File not found"},        {54, "Bad file mode"},
        {55, "File already open"},     {62, "Input past end of file"},
        {64, "Unprintable error"},     {68, "Device unavailable"},
        {70, "Permission denied"},     {75, "Path/File access error"},
        {76, "Path not found"},        {1, "Unprintable error"},
        {7, "Unprintable error"},      {1000, "Unprintable error"},
    };
    for (const auto& [n, message] : cases) EXPECT_EQ(errorMessage(n), message) << n;
}

TEST_F(RuntimeTest, CriticalErrorShowsItsBoxAndStops) {
    EXPECT_THROW(run.outOfMemory(), RunStopped);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Critical Error #1");
    EXPECT_EQ(dialogs.shown[0].text, "Out of memory");
}

// Passes of "for i = from to to", and the counter left after the loop.
struct LoopCase {
    double from, to;
    std::vector<float> passes;
    float after;
};

TEST_F(RuntimeTest, CountedLoopFollowsTheCounterRules) {
    // The counter starts at the first value and rises by 1, and a pass runs while it is at most
    // the final value. From 0.5 to 2 the passes are 0.5 and 1.5, leaving 2.5; from -2 to 0.5 the
    // counter is left at 1. With no pass, the counter keeps the start value.
    const LoopCase cases[] = {
        {1, 0, {}, 1},        // a final value below the start runs no pass
        {1, 2.5, {1, 2}, 3},  // a fractional final value stops at the last whole counter
        {1, 3, {1, 2, 3}, 4}, {1, -1, {}, 1}, {-2, 0.5, {-2, -1, 0}, 1}, {0.5, 2, {0.5, 1.5}, 2.5},
        {1, 1, {1}, 2},
    };
    for (const LoopCase& c : cases) {
        Counter i = 0;
        std::vector<float> seen;
        run.loop(25, i, c.from, c.to, [&] { seen.push_back(i); });
        EXPECT_EQ(seen, c.passes) << c.from << " to " << c.to;
        EXPECT_EQ(i, c.after) << c.from << " to " << c.to;
    }
}

TEST_F(RuntimeTest, CountedLoopBoundIsWorkedOutOnce) {
    Counter i = 0;
    double count = 2;
    int passes = 0;
    // The final value is read once, when the loop starts, so raising count to 10 in the first pass
    // still leaves two passes.
    run.loop(921, i, 1, count, [&] {
        ++passes;
        count = 10;
    });
    EXPECT_EQ(passes, 2);
}

TEST_F(RuntimeTest, SubscriptCheckTakesTheNearestEntryTiesToEven) {
    // An index rounds to the nearest entry, ties to even: 2.5 gives 2, 3.5 gives 4, 300.5 gives
    // 300, and -0.5 gives 0. Anything that rounds outside 0..300, and NaN, gives -1.
    const std::pair<double, int> cases[] = {
        {300.5, 300}, {301, -1}, {0.5, 0}, {-0.5, 0},    {-1, -1},
        {2.5, 2},     {3.5, 4},  {1, 1},   {299.6, 300}, {NAN, -1},
    };
    for (const auto& [index, entry] : cases) EXPECT_EQ(entryOf(index, 300), entry) << index;
}

TEST_F(RuntimeTest, FailedTableReadGivesEntryZeroAndRaisesNine) {
    Table<double, 300> t(run);
    t.set(0, [] { return 7.0; });
    t.set(300, [] { return 3.0; });
    double read = 0;
    run.step(922, [&] { read = t[301]; });
    // The read of 301 fails with 9 and yields entry 0's 7.0, while 300.5 rounds to entry 300.
    EXPECT_EQ(read, 7.0);
    EXPECT_EQ(t[300.5], 3.0);
    EXPECT_EQ(dialogs.errors(), (std::vector<std::string>{"9@922"}));
}

TEST_F(RuntimeTest, FailedTableStoreComputesNothing) {
    Table<double, 300> t(run);
    bool computed = false;
    run.step(923, [&] {
        // The out-of-range store raises 9 before its value is computed, so the lambda never runs
        // and every entry stays 0.
        t.set(301, [&] {
            computed = true;
            return 1.0;
        });
    });
    EXPECT_FALSE(computed);
    for (int e = 0; e <= 300; ++e) EXPECT_EQ(t[e], 0.0);
    EXPECT_EQ(dialogs.errors(), (std::vector<std::string>{"9@923"}));
}

TEST_F(RuntimeTest, StoreAfterAnEarlierErrorOfTheStepIsStillMade) {
    Table<double, 300> t(run);
    run.step(927, [&] {
        const double substitute = t[400];  // raises 9, gives entry 0
        // The earlier error does not skip the store: substitute is entry 0's 0, so entry 1 becomes
        // 2.
        t.set(1, [&] { return substitute + 2; });
    });
    EXPECT_EQ(t[1], 2.0);
}

TEST_F(RuntimeTest, ErrorWhileTestingMakesTheConditionTrue) {
    Table<double, 300> t(run);
    bool acted = false;
    // The failed read in the condition raises 9 at step 204 and makes the condition count as true,
    // so the action runs. At step 205, entry 1 is 0, which is not above 400.
    run.when(
        204, [&] { return t[301] > 400; }, [&] { acted = true; });
    EXPECT_TRUE(acted);
    EXPECT_EQ(dialogs.errors(), (std::vector<std::string>{"9@204"}));

    acted = false;
    run.when(
        205, [&] { return t[1] > 400; }, [&] { acted = true; });
    EXPECT_FALSE(acted);
}

TEST_F(RuntimeTest, ConditionalActionIsAStepOfItsOwnWithTheSameNumber) {
    run.when(
        47, [] { return true; }, [&] { run.raise(5); });
    EXPECT_EQ(dialogs.errors(), (std::vector<std::string>{"5@47"}));
}

TEST_F(RuntimeTest, PauseHoldsTheBoundaryUntilCleared) {
    run.requestPause();
    // The program thread runs one step while a pause is requested; requestStop is what unblocks it
    // if the test gives up.
    BoundedThread program([&] { run.step(1, [] {}); }, [&] { run.requestStop(); });
    // heldAtPause turns true once the program waits at the boundary. done() is checked too, so a
    // boundary that ignores the pause ends the wait at once instead of timing out.
    ASSERT_TRUE(waitUntil([&] { return run.heldAtPause() || program.done(); }))
        << "the pause never held the boundary";
    EXPECT_FALSE(program.done()) << "the boundary went on though the pause stood";
    run.clearPause();
    // After the pause clears, the step returns by itself, not through a stop.
    EXPECT_TRUE(program.end()) << "the boundary did not go on once the pause was cleared";
    EXPECT_FALSE(program.stopped());
    EXPECT_FALSE(run.heldAtPause());
}

TEST_F(RuntimeTest, BeforeDialogHookRunsBeforeTheBox) {
    int flushed = 0;
    run.setBeforeDialog([&] { ++flushed; });
    run.step(1, [] {});
    // A step without an error shows no box, so the hook is not called; the error at step 2 calls
    // it once.
    EXPECT_EQ(flushed, 0);
    run.step(2, [&] { run.raise(62); });
    EXPECT_EQ(flushed, 1);
}

}  // namespace
}  // namespace topo
