// The files of a run by number (1 input, 2 report, 3 coordinate list): opening for input and
// output, buffered byte access for the field reader and the report writer, closing, and the
// error numbers that follow from the system's reasons. Field syntax and report layout live in
// field_reader and report_writer.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/runtime/runtime.h"

namespace topo {

inline constexpr int kFileNumbers = 3;  ///< file numbers 1..3 are in use

// What each file number holds in every computation.
namespace file {
inline constexpr int kInput = 1;           ///< the input file of field observations
inline constexpr int kReport = 2;          ///< the report
inline constexpr int kCoordinateList = 3;  ///< a coordinate list, where a computation writes one
}  // namespace file
inline constexpr int kCtrlZ = 26;  ///< a byte 26 ends an input file and is never consumed
inline constexpr size_t kFileBufferSize = 64 * 1024;  ///< bytes read or written per system call

// The error number for the system's reason (an errno value) why a name could not be opened,
// read or written. folderMissing tells whether the folder of the name does not exist.
int errorForSystemReason(int reason, bool folderMissing);

// An input file read strictly forwards through a buffer, one byte of look-ahead.
class InputFile {
public:
    static constexpr int kEnd = -1;     ///< physical end of the file, or the first byte 26
    static constexpr int kFailed = -2;  ///< the system refused or failed a read: see failure()

    explicit InputFile(int fd);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Reads the first bytes and passes over a UTF-8 byte order mark (EF BB BF) at the very
    // start, however the reads split it; nothing else is passed over. Called once, at the
    // opening, before any other use. False when the first read failed: failure() tells why.
    bool skipByteOrderMark();

    // The byte at the current position (0..255), kEnd or kFailed. Never consumes.
    int peek() {
        if (pos_ < len_) return buffer_[pos_] == kCtrlZ ? kEnd : buffer_[pos_];
        return refill();
    }
    // Moves past the byte that peek() returned (only when it was a byte).
    void advance() { ++pos_; }
    // The bytes already read from the current position on, for a look beyond one byte (a byte
    // 26 among them is not yet taken for the end); may be empty however much follows.
    std::string_view buffered() const {
        return {reinterpret_cast<const char*>(buffer_.data()) + pos_, len_ - pos_};
    }
    // Moves past the first n bytes of buffered().
    void skip(size_t n) { pos_ += n; }
    // The error number of the last failed read: 70 (refused) or 75.
    int failure() const { return failure_; }

    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }

private:
    int refill();

    int fd_;
    std::vector<unsigned char> buffer_;
    size_t pos_ = 0;
    size_t len_ = 0;
    bool atEnd_ = false;
    int failure_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// A report or coordinate list that could not be fully written, or not even opened: the run
// names it on standard error when it ends, whether an error dialog showed the failure or not
// (a dialog names no file).
struct LostOutput {
    int number = 0;      ///< 2 the report, 3 the coordinate list
    std::string name;    ///< as it was opened
    int reason = 0;      ///< the system's reason (an errno value); 0: refused as already open
    bool opened = true;  ///< false: it could not be opened, and nothing of the run is in it
};

// An output file written through a buffer; keeps the column of the report writer (1 = nothing
// written yet on the current line; CR sets 1, LF leaves it, a well-formed UTF-8 character of 2
// to 4 bytes inside one written text adds one, and so does every other byte).
// Its first failure, which may have cost it some of its bytes, is recorded as a lost output the
// moment it happens: in a list whose room for the record was made before the opening, so that
// recording needs no memory.
class OutputFile {
public:
    // The file fd, opened as number under name; lost: where its first failure is recorded.
    OutputFile(int fd, int number, std::string name, std::vector<LostOutput>& lost);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Appends bytes; returns 0, or the error number when the system refused or failed a write
    // (the bytes that could not be written are dropped and the column is left as it was).
    int write(std::string_view bytes) {
        if (!fits(bytes.size())) {
            if (const int e = appendSlowly(bytes)) return e;
            advanceColumn(bytes);
            return 0;
        }
        // Texts are short: each byte is copied where it is looked at, without a call. Most
        // hold only bytes that move the column by one each; a text with a control code or a
        // byte above 127 is counted again by the whole rule.
        char* to = buffer_.get() + used_;
        bool plain = true;
        for (const char c : bytes) {
            *to++ = c;
            plain &= static_cast<unsigned char>(c) - kFirstPlainByte < kPlainBytes;
        }
        used_ += bytes.size();
        if (plain) {
            column_ += static_cast<int>(bytes.size());
        } else {
            advanceColumn(bytes);
        }
        return 0;
    }
    // The same for bytes known to hold no CR and no LF (blanks, number fields): each moves the
    // column by one.
    int writePlain(std::string_view bytes) {
        if (const int e = append(bytes)) return e;
        column_ += static_cast<int>(bytes.size());
        return 0;
    }
    // n blanks, the same as writePlain of n blanks.
    int writeBlanks(size_t n) {
        if (!fits(n)) return writePlain(std::string(n, ' '));
        fillBlanks(buffer_.get() + used_, n);
        used_ += n;
        column_ += static_cast<int>(n);
        return 0;
    }
    // CR LF, the same as write of those two bytes.
    int writeLineEnd() {
        if (const int e = append("\r\n")) return e;
        column_ = 1;
        return 0;
    }
    // Hands everything buffered to the system; 0 or the error number.
    int flush();
    // Keeps the failure of a flush that nobody could be told about (one before a dialog), for
    // the next write or the closing to report.
    void defer(int error) {
        if (deferred_ == 0) deferred_ = error;
    }
    // The kept failure, now reported (0 when none).
    int takeDeferred() { return std::exchange(deferred_, 0); }
    // Flushes and closes the file: the kept failure, else the flush's, else the closing's error
    // (the closing is checked like a write); 0 when all went well.
    int close();
    // The run ends with the file unfinished (memory ran short): recorded as lost for that
    // reason, unless a failure was recorded already.
    void cutShort(int reason) { lose(reason); }

    int column() const { return column_; }

    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }

private:
    // Whether n bytes go into the buffer as they stand: nothing kept to report, and room left.
    bool fits(size_t n) const { return deferred_ == 0 && n < kFileBufferSize - used_; }
    // The bytes 14..127, none of them CR, LF or part of a UTF-8 character, each move the
    // column by one.
    static constexpr unsigned kFirstPlainByte = 14;
    static constexpr unsigned kPlainBytes = 128 - kFirstPlainByte;

    // CR sets the column to 1, LF leaves it, a UTF-8 character of several bytes adds one, every
    // other byte adds one. Out of line, for the few texts that come here: those with a control
    // code or a byte above 127, and those too large for the buffer.
    void advanceColumn(std::string_view bytes);
    // Blanks in a few overlapping stores rather than by a call: most runs are short, and of
    // every length.
    static void fillBlanks(char* to, size_t n) {
        constexpr std::uint64_t kEightBlanks = 0x2020'2020'2020'2020;
        if (n >= 8) {
            for (size_t i = 0; i + 8 < n; i += 8) std::memcpy(to + i, &kEightBlanks, 8);
            std::memcpy(to + n - 8, &kEightBlanks, 8);
        } else if (n >= 4) {
            std::memcpy(to, &kEightBlanks, 4);
            std::memcpy(to + n - 4, &kEightBlanks, 4);
        } else if (n > 0) {
            to[0] = ' ';
            to[n / 2] = ' ';
            to[n - 1] = ' ';
        }
    }
    // Adds bytes to the buffer; 0 or the error number (then the bytes are dropped).
    int append(std::string_view bytes) {
        if (!fits(bytes.size())) return appendSlowly(bytes);
        std::copy(bytes.begin(), bytes.end(), buffer_.get() + used_);
        used_ += bytes.size();
        return 0;
    }
    // The same when the bytes do not fit: a kept failure is reported, the buffer is handed to
    // the system first, and bytes that would fill it on their own go straight to the system.
    int appendSlowly(std::string_view bytes);
    // Hands bytes to the system; 0 or the error number.
    int send(std::string_view bytes);
    // Records the first failure, for the system's reason; the error number of the failure.
    int lose(int reason);

    int fd_;
    int number_;
    std::string name_;  ///< handed to the record of the first failure
    std::vector<LostOutput>& lost_;
    bool failed_ = false;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;  ///< bytes waiting in the buffer
    int column_ = 1;
    int deferred_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

class Files {
public:
    explicit Files(Runtime& run) : run_(run) {}
    ~Files() { closeAll(); }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    // Names are in the system's encoding (UTF-8): systemName gives it for a typed name.

    // Opens an existing file for reading as number n. Services: nothing while an error is raised.
    void openForInput(std::string_view name, int n);
    // Opens a file for writing as number n: created, or emptied when it exists. A file that this
    // run already holds open under another number is refused with error 55 and left untouched.
    // A file that cannot be opened is among the lost outputs, as not written.
    void openForOutput(std::string_view name, int n);
    // Closes every open file: afterwards every number is free. Reports are buffered, so a write or
    // a closing that the system fails is raised here rather than lost unseen; one error is raised
    // per step, and every file that failed is among the lost outputs.
    void closeAll();
    // Hands every report's buffered bytes to the system (before a box, at every ending).
    void flushAll();
    // The run ends with its open outputs unfinished, for reason (memory ran short): each is
    // recorded as lost, unless it failed already.
    void cutShort(int reason);
    // The outputs that could not be fully written or not opened, each once, in the order of
    // their first failures; handed over once the files are closed for good.
    std::vector<LostOutput> takeLostOutputs() { return std::move(lost_); }

    // The open input file n, or nullptr after raising 52 (not open) or 54 (open for output).
    InputFile* input(int n) {
        if (n >= 1 && n <= kFileNumbers && slots_[n].in) return slots_[n].in.get();
        return inputFailure(n);
    }
    // The open output file n, or nullptr after raising 52 (not open) or 54 (open for input).
    OutputFile* output(int n) {
        if (n >= 1 && n <= kFileNumbers && slots_[n].out) return slots_[n].out.get();
        return outputFailure(n);
    }

    bool isOpen(int n) const;

private:
    struct Slot {
        std::unique_ptr<InputFile> in;
        std::unique_ptr<OutputFile> out;
    };
    bool claim(int n);
    bool alreadyOpen(dev_t device, ino_t inode) const;
    // Raise 52 or 54 for a number that is not open for input or for output; nullptr.
    InputFile* inputFailure(int n);
    OutputFile* outputFailure(int n);

    Runtime& run_;
    // Each opening of an output adds at most one record, and makes room for it first. Before
    // the slots, so that it outlives the output files that record into it.
    std::vector<LostOutput> lost_;
    size_t outputOpenings_ = 0;
    std::array<Slot, kFileNumbers + 1> slots_;
};

// Turns a name as typed (its characters, as a line input gives them) into the system's encoding
// (UTF-8): exactly those characters.
std::string systemName(std::u32string_view typed);

// The folder of the program's own file, by the start-up rule: the path cut at its last "/";
// empty when it cannot be found.
std::string programFolder();

}  // namespace topo
