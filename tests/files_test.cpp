/*
 * Tests a Files service that opens numbered input and output files. The tests check the error
 * number raised by each failing open or misuse, and how input bytes are read: input ends at an
 * empty file or a Ctrl-Z byte, and a byte order mark is passed over even when split across pipe
 * reads. They also check how output keeps its column, flushes and records failed outputs as lost.
 * Each FilesTest gets a Files bound to the scripted runtime's run and a fresh temporary directory.
 * errorOf runs a callable and gives the error it raised, or 0 when none was raised.
 */
#include "common/files/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/files/report_writer.h"
#include "common/runtime/errors.h"
#include "support/bounded_wait.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_run.h"
#include "support/temp_dir.h"

namespace topo {
namespace {

using testing::readAll;
using testing::ScriptedRun;
using testing::ScriptedRuntime;
using testing::TempDir;
using testing::waitUntil;

// Base classes are built before members, so the ScriptedRuntime's run already exists when files is
// constructed from it.
struct FilesTest : ::testing::Test, ScriptedRuntime {
    Files files{run};
    TempDir dir;
};

TEST_F(FilesTest, OpeningErrorsFollowTheSystemsReason) {
    dir.write("plain.txt", "x");
    std::filesystem::create_directory(dir.path() / "folder");
    // Each case names a path, the mode to open it in, and the error number that opening must
    // raise; why is printed when a check fails.
    const struct {
        std::string name;
        bool forOutput;
        int error;
        const char* why;
    } cases[] = {
        {dir / "missing.txt", false, 53, "a missing file"},
        {dir / "nowhere/in.txt", false, 76, "a folder that does not exist"},
        {dir / "nowhere/out.txt", true, 76, "a folder that does not exist, for output"},
        {dir / "plain.txt/in.txt", false, 76, "a name under a regular file"},
        {"", false, 53, "an empty name"},
        {"", true, 53, "an empty name, for output"},
        {dir / "folder", true, 70, "a directory opened for output"},
        {dir / "folder", false, 70, "a directory opened for input"},
    };
    for (const auto& c : cases) {
        // Input cases use number 1 and output cases number 2, so both modes go through a number
        // that the fixture has not opened.
        const int n = c.forOutput ? 2 : 1;
        EXPECT_EQ(errorOf([&] {
                      c.forOutput ? files.openForOutput(c.name, n) : files.openForInput(c.name, n);
                  }),
                  c.error)
            << c.why;
        // A failed open must leave the number closed, so later uses of it raise instead of
        // reaching a half-opened file.
        EXPECT_FALSE(files.isOpen(n)) << c.why;
    }
}

// errorForSystemReason turns an errno value into the run's error number. The flag splits ENOENT in
// two: with folderMissing false it gives 53, and with true it gives 76, as for a missing folder.
TEST_F(FilesTest, SystemReasonsMapToErrorNumbers) {
    const struct {
        int reason;
        bool folderMissing;
        int error;
    } cases[] = {
        {ENOENT, false, 53}, {ENOENT, true, 76},  {ENOTDIR, false, 76},   {EACCES, false, 70},
        {EPERM, false, 70},  {EROFS, false, 70},  {ETXTBSY, false, 70},   {EBUSY, false, 70},
        {ENXIO, false, 68},  {ENODEV, false, 68}, {ENOMEDIUM, false, 68}, {ENAMETOOLONG, false, 53},
        {EINVAL, false, 53}, {ELOOP, false, 53},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorForSystemReason(c.reason, c.folderMissing), c.error) << c.reason;
    }
}

TEST_F(FilesTest, ReportNamedLikeTheOpenInputIsRefusedAndTheInputKept) {
    const std::string input = dir.write("obs.txt", "PEDREIRA,1\r\n");
    EXPECT_EQ(errorOf([&] { files.openForInput(input, 1); }), 0);
    EXPECT_EQ(errorOf([&] { files.openForOutput(input, 2); }), err::kFileAlreadyOpen);
    EXPECT_EQ(readAll(input), "PEDREIRA,1\r\n");
    EXPECT_FALSE(files.isOpen(2));
    // A refused output open leaves its number unopened, so asking for that output afterwards
    // raises kBadFileNameOrNumber.
    EXPECT_EQ(errorOf([&] { files.output(2); }), err::kBadFileNameOrNumber);

    // The same file reached by another name is the same file.
    std::filesystem::create_symlink(input, dir / "link.txt");
    // The link is a different name for the same file, so the clash is found by the file itself,
    // not by comparing path strings.
    EXPECT_EQ(errorOf([&] { files.openForOutput(dir / "link.txt", 3); }), err::kFileAlreadyOpen);
    EXPECT_EQ(readAll(input), "PEDREIRA,1\r\n");
}

TEST_F(FilesTest, CoordinateListNamedLikeTheReportIsRefused) {
    const std::string report = dir / "rel.txt";
    EXPECT_EQ(errorOf([&] { files.openForOutput(report, 2); }), 0);
    // The bytes written through number 2 must still reach the file after the refused open on
    // number 3, which shows the refusal left the report alone.
    files.output(2)->write("line\r\n");
    EXPECT_EQ(errorOf([&] { files.openForOutput(report, 3); }), err::kFileAlreadyOpen);
    files.closeAll();
    EXPECT_EQ(readAll(report), "line\r\n");
}

// Numbers 0 and 4 fall outside the range that the shown tests use, which is 1 to 3, and are
// refused before the name is looked at.
TEST_F(FilesTest, NumbersOutOfRangeOrInUse) {
    const std::string input = dir.write("obs.txt", "1");
    EXPECT_EQ(errorOf([&] { files.openForInput(input, 0); }), err::kBadFileNameOrNumber);
    EXPECT_EQ(errorOf([&] { files.openForInput(input, 4); }), err::kBadFileNameOrNumber);
    EXPECT_EQ(errorOf([&] { files.openForInput(input, 1); }), 0);
    EXPECT_EQ(errorOf([&] { files.openForOutput(dir / "other.txt", 1); }), err::kFileAlreadyOpen);
}

// The failed open must not leave number 1 marked as in use. Repeating input(1) shows that each
// later use raises the same error, with no state that clears after the first report.
TEST_F(FilesTest, LaterUseOfAFailedNumberRaises52) {
    EXPECT_EQ(errorOf([&] { files.openForInput(dir / "missing.txt", 1); }), 53);
    EXPECT_EQ(errorOf([&] { files.input(1); }), err::kBadFileNameOrNumber);
    EXPECT_EQ(errorOf([&] { files.input(1); }), err::kBadFileNameOrNumber);
    EXPECT_EQ(errorOf([&] { files.output(2); }), err::kBadFileNameOrNumber);
}

// A number opened for input asked for as output, or the reverse, raises kBadFileMode rather than
// kBadFileNameOrNumber.
TEST_F(FilesTest, FileUsedAgainstItsModeRaises54) {
    const std::string input = dir.write("obs.txt", "1");
    files.openForInput(input, 1);
    files.openForOutput(dir / "rel.txt", 2);
    EXPECT_EQ(errorOf([&] { files.output(1); }), err::kBadFileMode);
    EXPECT_EQ(errorOf([&] { files.input(2); }), err::kBadFileMode);
}

// peek gives kEnd when the file is empty or its first byte is Ctrl-Z, even when bytes follow;
// otherwise it gives the first byte, '1' for "12".
TEST_F(FilesTest, EmptyFileAndLeadingCtrlZAreAtTheirEnd) {
    const struct {
        const char* bytes;
        int first;
    } cases[] = {{"", InputFile::kEnd},
                 {"\x1a", InputFile::kEnd},
                 {"\x1a"
                  "12",
                  InputFile::kEnd},
                 {"12", '1'}};
    for (const auto& c : cases) {
        files.openForInput(dir.write("in.txt", c.bytes), 1);
        InputFile* in = files.input(1);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->peek(), c.first);
        // Closing frees number 1 and releases in.txt, so the next case can rewrite the file and
        // reopen the number.
        files.closeAll();
    }
}

TEST_F(FilesTest, InputReadsForwardAndStopsAtCtrlZWithoutConsumingIt) {
    // The explicit length 5 keeps the bytes after the Ctrl-Z in the file. Without it they would
    // still be there, but the test would show nothing about stopping at Ctrl-Z.
    files.openForInput(dir.write("in.txt", std::string("ab\x1a"
                                                       "cd",
                                                       5)),
                       1);
    InputFile* in = files.input(1);
    std::string seen;
    // The cap of 5 iterations bounds the loop if end is never reported; a negative peek means end.
    for (int i = 0; i < 5 && in->peek() >= 0; ++i) {
        seen += static_cast<char>(in->peek());
        in->advance();
    }
    EXPECT_EQ(seen, "ab");
    // Peeking twice at the end must give kEnd both times, because the Ctrl-Z is not consumed and
    // reading does not move past it.
    EXPECT_EQ(in->peek(), InputFile::kEnd);
    EXPECT_EQ(in->peek(), InputFile::kEnd);
}

// An input that comes in pieces, as from a pipe: each piece is read on its own before the next
// is sent, so the opening meets the byte order mark split across its reads.
TEST_F(FilesTest, AByteOrderMarkSplitAcrossReadsIsStillPassedOver) {
    // pieces are written one at a time, and read is what the input must yield. A full mark split
    // over pieces is dropped, so "7,8" remains. A mark that is complete only across two pieces
    // leaves nothing. A mark cut short by the end of input, or broken by another byte, stays as
    // ordinary data.
    const struct {
        std::vector<std::string> pieces;
        std::string read;
    } cases[] = {
        {{"\xEF", "\xBB",
          "\xBF"
          "7,8"},
         "7,8"},
        {{"\xEF\xBB", "\xBF", "7"}, "7"},
        {{"\xEF", "\xBB\xBF"}, ""},
        {{"\xEF", "\xBB"}, "\xEF\xBB"},
        {{"\xEF", "7\xBB\xBF"},
         "\xEF"
         "7\xBB\xBF"},
    };
    for (const auto& c : cases) {
        const std::string pipe = dir / "pipe";
        // mkfifo fails if the name exists, so the pipe left by the previous case is removed first.
        std::filesystem::remove(pipe);
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        std::thread sender([&] {
            // Without a reader yet, opening for writing fails at once; the opening comes soon.
            int fd = -1;
            const auto opened = [&] {
                // Opening a FIFO for writing with O_NONBLOCK fails while no reader has it open, so
                // the retry only succeeds once Files has opened the pipe.
                return (fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK)) >= 0;
            };
            if (!waitUntil(opened)) {
                ADD_FAILURE() << "the pipe was never opened for reading";
                return;
            }
            // Clearing the flags makes later writes block, so a piece is never cut short because
            // the pipe is full.
            fcntl(fd, F_SETFL, 0);
            for (size_t i = 0; i < c.pieces.size(); ++i) {
                const auto sent = ::write(fd, c.pieces[i].data(), c.pieces[i].size());
                EXPECT_EQ(sent, static_cast<ssize_t>(c.pieces[i].size()));
                // There is no wait after the last piece, since closing the pipe gives the reader
                // its end, and none after a failed write.
                if (i + 1 == c.pieces.size() || sent < 0) break;
                // The next piece waits until this one has been read.
                const auto taken = [&] {
                    int queued = 0;
                    // FIONREAD gives the bytes still queued in the pipe. Zero means the reader has
                    // taken the piece, and a failing ioctl also ends the wait so that the sender
                    // cannot hang.
                    return ioctl(fd, FIONREAD, &queued) != 0 || queued == 0;
                };
                EXPECT_TRUE(waitUntil(taken)) << "piece " << i << " was never read";
            }
            close(fd);
        });
        EXPECT_EQ(errorOf([&] { files.openForInput(pipe, 1); }), 0);
        std::string seen;
        if (InputFile* in = files.input(1)) {
            for (int b; (b = in->peek()) >= 0; in->advance()) seen += static_cast<char>(b);
        }
        // The sender is joined before the bytes are compared, so its own expectations have
        // finished and the thread is not destroyed while still joinable.
        sender.join();
        EXPECT_EQ(seen, c.read) << ::testing::PrintToString(c.pieces);
        files.closeAll();
    }
}

TEST_F(FilesTest, InputLargerThanTheBufferReadsWhole) {
    std::string big(200000, 'x');
    // A digit every 7 bytes makes each region distinct, so a chunk read twice or skipped at a
    // buffer boundary changes the text.
    for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('0' + i % 10);
    files.openForInput(dir.write("big.txt", big), 1);
    InputFile* in = files.input(1);
    std::string seen;
    while (in->peek() >= 0) {
        seen += static_cast<char>(in->peek());
        in->advance();
    }
    EXPECT_EQ(seen, big);
}

TEST_F(FilesTest, OutputIsCreatedOrEmptiedAndKeepsItsColumn) {
    const std::string report = dir.write("rel.txt", "old contents that must go");
    files.openForOutput(report, 2);
    OutputFile* out = files.output(2);
    ASSERT_NE(out, nullptr);
    // The column starts at 1, and each byte written adds one.
    EXPECT_EQ(out->column(), 1);
    out->write("abc");
    EXPECT_EQ(out->column(), 4);
    // After "abc" the column is 4. Writing x makes it 5, the LF leaves it at 5, and y makes it 6.
    out->write("x\ny");
    EXPECT_EQ(out->column(), 6) << "LF leaves the column";
    out->write("12\r");
    EXPECT_EQ(out->column(), 1) << "CR sets it to 1";
    out->write("\r\n");
    files.closeAll();
    // The old longer contents are gone, so opening emptied the file, and closing appended no line
    // end of its own.
    EXPECT_EQ(readAll(report), "abcx\ny12\r\r\n") << "closing adds nothing";
    EXPECT_FALSE(files.isOpen(2));

    // A name that does not exist is created, and it stays empty when nothing is written.
    files.openForOutput(dir / "new.txt", 3);
    files.closeAll();
    EXPECT_TRUE(std::filesystem::exists(dir / "new.txt"));
    EXPECT_EQ(std::filesystem::file_size(dir / "new.txt"), 0u);
}

TEST_F(FilesTest, FlushAllHandsBufferedBytesToTheSystem) {
    const std::string report = dir / "rel.txt";
    files.openForOutput(report, 2);
    files.output(2)->write("kept");
    // flushAll hands buffered bytes to the system without closing, so another reader sees them
    // while the output stays open.
    files.flushAll();
    EXPECT_EQ(readAll(report), "kept");
}

TEST_F(FilesTest, AWriteFailureMetWhileFlushingIsReportedNotLost) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // Flushed before a dialog: the next write reports it.
    files.openForOutput("/dev/full", 2);
    EXPECT_EQ(files.output(2)->write("abc"), 0);
    // The flush fails here with nothing raised. The failure is kept and returned by the next
    // write, and only once.
    files.flushAll();
    EXPECT_EQ(files.output(2)->write("def"), err::kPathFileAccess);
    EXPECT_EQ(files.output(2)->write("ghi"), 0) << "reported once";
    // Flushed by the closing: the closing step raises it.
    EXPECT_EQ(errorOf([&] { files.closeAll(); }), err::kPathFileAccess);
    EXPECT_FALSE(files.isOpen(2));
}

// A report whose old contents cannot be emptied is not written over them: the opening fails
// and the old file stays whole. A sealed memory file refuses to shrink, even to root.
TEST_F(FilesTest, AReportThatCannotBeEmptiedIsRefused) {
    // F_SEAL_SHRINK makes truncation of the memory file fail, so the open through its
    // /proc/self/fd name cannot empty it. The open raises kPermissionDenied and the old bytes
    // stay.
    const int fd = memfd_create("old-report", MFD_ALLOW_SEALING);
    ASSERT_GE(fd, 0);
    const std::string old = "an old report, longer than any new one\r\n";
    ASSERT_EQ(write(fd, old.data(), old.size()), static_cast<ssize_t>(old.size()));
    ASSERT_EQ(fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK), 0);
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    EXPECT_EQ(errorOf([&] { files.openForOutput(name, 2); }), err::kPermissionDenied);
    EXPECT_FALSE(files.isOpen(2));
    EXPECT_EQ(readAll(name), old);
    close(fd);
}

// Every report or list that fails is recorded once, when it first fails, whether a dialog
// shows the failure or not, for the end of the run to name. /dev/full takes bytes into the
// report's buffer and refuses them when they go out.
TEST(FileLossTest, EveryOutputThatFailsIsRecordedOnceInTheOrderOfItsFailures) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    TempDir dir;
    // A second device that refuses every write, so that two reports can fail at once.
    const std::string secondFull = dir / "full";
    // mknod needs privilege. When it fails, the two cases that need a second refusing device are
    // skipped rather than failed.
    const bool twoDevices = mknod(secondFull.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;
    // A line of exactly kFileBufferSize bytes fills the buffer, so the writer sends it out at once
    // and the failure surfaces inside the step that wrote it.
    const std::string big(kFileBufferSize, 'x');  // goes out at once, and fails there
    const std::string report = dir / "rel.txt";
    const std::string nowhere = dir / "nowhere/xyz.txt";

    // The files as a run wires them, flushed before every dialog.
    struct Bench : ScriptedRun {
        // Bench adds a ReportWriter over the scripted run's files; each case gets a fresh Bench,
        // so no record or open number carries between cases.
        ReportWriter w{run, files};
    };
    // The fourth field, opened, is left at its default here. Cases whose output never opened pass
    // false.
    const LostOutput fullReport{2, "/dev/full", ENOSPC};
    const struct {
        const char* why;
        std::function<void(Bench&)> run;
        std::vector<LostOutput> lost;
        bool needsTwoDevices = false;
    } cases[] = {
        {"a report written without a failure",
         [&](Bench& b) {
             b.files.openForOutput(report, 2);
             // Writing big to an ordinary file succeeds, so nothing is recorded as lost.
             b.run.step(1, [&] { b.w.line(2, big); });
             b.run.step(2, [&] { b.files.closeAll(); });
         },
         {}},
        {"flushed before a dialog, then raised by the closing step and shown",
         [](Bench& b) {
             b.files.openForOutput("/dev/full", 2);
             b.w.line(2, "line");
             // The raise in step 1 leads to a dialog, before which the files are flushed. That
             // flush fails silently, and closing in step 2 raises the kept failure.
             b.run.step(1, [&] { b.run.raise(err::kInputPastEnd); });
             b.run.step(2, [&] { b.files.closeAll(); });
             EXPECT_EQ(b.dialogs.errors(), (std::vector<std::string>{"62@1", "75@2"}));
         },
         {fullReport}},
        {"flushed before a dialog whose No stops the run: closed when no dialog can follow",
         [](Bench& b) {
             b.files.openForOutput("/dev/full", 2);
             b.w.line(2, "line");
             // Answering No makes the step throw RunStopped. The later closeAll cannot show a
             // dialog but still records the report.
             b.dialogs.answers = {false};
             EXPECT_THROW(b.run.step(1, [&] { b.run.raise(err::kInputPastEnd); }), RunStopped);
             b.files.closeAll();
         },
         {fullReport}},
        {"raised by the writer and shown, then written again and failing again",
         [&](Bench& b) {
             b.files.openForOutput("/dev/full", 2);
             b.run.step(1, [&] { b.w.line(2, big); });
             // The report fails again in step 2 and the failure is shown again, yet the record
             // holds it once.
             b.run.step(2, [&] { b.w.line(2, big); });
             b.run.step(3, [&] { b.files.closeAll(); });
             EXPECT_EQ(b.dialogs.errors(), (std::vector<std::string>{"75@1", "75@2"}));
         },
         {fullReport}},
        {"raised by the writer, but the run stops before the step's dialog",
         [&](Bench& b) {
             b.files.openForOutput("/dev/full", 2);
             EXPECT_THROW(b.run.step(1,
                                     [&] {
                                         b.w.line(2, big);
                                         // Stopping inside the step skips its dialog, but the
                                         // writer's failure was recorded when it happened.
                                         b.run.requestStop();
                                     }),
                          RunStopped);
             b.files.closeAll();
         },
         {fullReport}},
        {"a list that cannot be opened, then a report that fails as it closes",
         [&](Bench& b) {
             b.files.openForOutput("/dev/full", 2);
             // Opening into a missing folder fails with ENOENT and is recorded with opened false.
             // It fails in step 1, before the report's failure at closing, so it comes first.
             b.run.step(1, [&] { b.files.openForOutput(nowhere, 3); });
             b.w.line(2, "line");
             b.run.step(2, [&] { b.files.closeAll(); });
             EXPECT_EQ(b.dialogs.errors(), (std::vector<std::string>{"76@1", "75@2"}));
         },
         {{3, nowhere, ENOENT, false}, fullReport}},
        {"a list refused because the report holds the same file",
         [&](Bench& b) {
             b.files.openForOutput(report, 2);
             // A refusal for an already open file carries no system reason, so its record has
             // reason 0.
             b.run.step(1, [&] { b.files.openForOutput(report, 3); });
             b.files.closeAll();
             EXPECT_EQ(b.dialogs.errors(), (std::vector<std::string>{"55@1"}));
         },
         {{3, report, 0, false}}},
        {"outputs cut short as the run ends: those open, each once, none closed before",
         [&](Bench& b) {
             b.files.openForOutput(report, 2);
             b.files.openForOutput("/dev/full", 3);
             b.run.step(1, [&] { b.w.line(3, big); });
             // cutShort records each open output that has no record yet, with the given reason.
             // Number 3 keeps its earlier ENOSPC, and the call after closeAll adds nothing,
             // because nothing is open.
             b.files.cutShort(ENOMEM);
             b.files.closeAll();
             b.files.cutShort(ENOMEM);
         },
         {{3, "/dev/full", ENOSPC}, {2, report, ENOMEM}}},
        {"two reports failing as they close: the step raises the first, both are recorded",
         [&](Bench& b) {
             b.files.openForOutput("/dev/full", 2);
             b.files.openForOutput(secondFull, 3);
             b.w.line(2, "report");
             b.w.line(3, "list");
             // closeAll raises only the first failure it meets, so one dialog is shown, while both
             // outputs are recorded.
             b.run.step(1, [&] { b.files.closeAll(); });
             EXPECT_EQ(b.dialogs.errors(), (std::vector<std::string>{"75@1"}));
         },
         {fullReport, {3, secondFull, ENOSPC}},
         true},
        {"the list failing before the report",
         [&](Bench& b) {
             b.files.openForOutput("/dev/full", 2);
             b.files.openForOutput(secondFull, 3);
             b.w.line(2, "report");
             // The list fails in step 1, earlier than the report at closing, so the records follow
             // the order of failure, not the file numbers.
             b.run.step(1, [&] { b.w.line(3, big); });
             b.run.step(2, [&] { b.files.closeAll(); });
         },
         {{3, secondFull, ENOSPC}, fullReport},
         true},
    };
    for (const auto& c : cases) {
        if (c.needsTwoDevices && !twoDevices) continue;
        Bench b;
        c.run(b);
        // takeLostOutputs hands over the records in the order they were made, and each field is
        // compared with the expected record in that order.
        const std::vector<LostOutput> lost = b.files.takeLostOutputs();
        ASSERT_EQ(lost.size(), c.lost.size()) << c.why;
        for (size_t i = 0; i < lost.size(); ++i) {
            EXPECT_EQ(lost[i].number, c.lost[i].number) << c.why << " " << i;
            EXPECT_EQ(lost[i].name, c.lost[i].name) << c.why << " " << i;
            EXPECT_EQ(lost[i].reason, c.lost[i].reason) << c.why << " " << i;
            EXPECT_EQ(lost[i].opened, c.lost[i].opened) << c.why << " " << i;
        }
    }
    if (!twoDevices) GTEST_SKIP() << "no device node can be made here: two cases not run";
}

// While the step has an error raised, openForOutput does nothing, so the report is not even
// created.
TEST_F(FilesTest, ServicesDoNothingWhileAnErrorIsRaised) {
    const std::string report = dir / "rel.txt";
    run.step(1, [&] {
        run.raise(62);
        files.openForOutput(report, 2);
    });
    EXPECT_FALSE(std::filesystem::exists(report));
}

TEST_F(FilesTest, TypedNamesBecomeTheirCharactersInUtf8) {
    // systemName turns a name given as UTF-32 characters into UTF-8 bytes. ASCII passes through
    // unchanged.
    EXPECT_EQ(systemName(U"abc 1.txt"), "abc 1.txt");
    // Letters of the code page and beyond it alike, a box-drawing glyph, and a control code
    // typed into the name, which stays its own byte.
    EXPECT_EQ(systemName(U"esta\u00e7\u00e3o \u00d5\u20ac\u255e\x1b"),
              "esta\xc3\xa7\xc3\xa3o \xc3\x95\xe2\x82\xac\xe2\x95\x9e\x1b");
    // A character beyond the 16-bit range takes the four-byte form: U+1F600 becomes F0 9F 98 80.
    EXPECT_EQ(systemName(U"\U0001F600"), "\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace topo
