#include "common/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "common/platform/cp437.h"
#include "common/runtime/errors.h"

namespace topo {

namespace {

// The folder part of a name: everything before its last "/", "/" alone for a name in the
// root, "." for a name without a folder.
std::string folderOf(const std::string& name) {
    const auto cut = name.rfind('/');
    if (cut == std::string::npos) return ".";
    if (cut == 0) return "/";
    return name.substr(0, cut);
}

bool folderMissing(const std::string& name) {
    struct stat st {};
    return stat(folderOf(name).c_str(), &st) != 0;
}

int openError(const std::string& name, int reason) {
    return errorForSystemReason(reason, reason == ENOENT && folderMissing(name));
}

}  // namespace

int errorForSystemReason(int reason, bool folderMissing) {
    switch (reason) {
        case ENOENT:
            return folderMissing ? err::kPathNotFound : err::kFileNotFound;
        case ENOTDIR:  // a folder in the name is a regular file
            return err::kPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EBUSY:
        case EISDIR:  // a folder cannot be opened as a file: access is refused
            return err::kPermissionDenied;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return err::kDeviceUnavailable;
        default:
            return err::kFileNotFound;
    }
}

// The UTF-8 byte order mark that editors put at the start of a file, passed over when an input
// file is opened.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Read and write failures: refused access is 70, everything else 75.
static int transferError(int reason) {
    switch (reason) {
        case EACCES:
        case EPERM:
        case EISDIR:
            return err::kPermissionDenied;
        default:
            return err::kPathFileAccess;
    }
}

InputFile::InputFile(int fd) : fd_(fd), buffer_(kFileBufferSize) {
    struct stat st {};
    if (fstat(fd_, &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
}

InputFile::~InputFile() {
    close(fd_);
}

bool InputFile::skipByteOrderMark() {
    // The reads go on only while the bytes so far may still be the mark.
    while (len_ < kByteOrderMark.size() && !atEnd_ && kByteOrderMark.starts_with(buffered())) {
        const ssize_t got = ::read(fd_, buffer_.data() + len_, buffer_.size() - len_);
        if (got > 0) {
            len_ += static_cast<size_t>(got);
        } else if (got == 0) {
            atEnd_ = true;
        } else if (errno != EINTR) {
            // After the first bytes, a failure is left to the read that needs the bytes after
            // them, as for any later read: the bytes read stay as they are.
            if (len_ > 0) break;
            failure_ = transferError(errno);
            return false;
        }
    }
    if (buffered().starts_with(kByteOrderMark)) skip(kByteOrderMark.size());
    return true;
}

int InputFile::refill() {
    if (atEnd_) return kEnd;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got > 0) {
            pos_ = 0;
            len_ = static_cast<size_t>(got);
            failure_ = 0;
            return buffer_[0] == kCtrlZ ? kEnd : buffer_[0];
        }
        if (got == 0) {
            atEnd_ = true;
            return kEnd;
        }
        if (errno == EINTR) continue;
        failure_ = transferError(errno);
        return kFailed;
    }
}

OutputFile::OutputFile(int fd, int number, std::string name, std::vector<LostOutput>& lost)
    : fd_(fd),
      number_(number),
      name_(std::move(name)),
      lost_(lost),
      buffer_(std::make_unique<char[]>(kFileBufferSize)) {
    struct stat st {};
    if (fstat(fd_, &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
}

OutputFile::~OutputFile() {
    if (fd_ < 0) return;
    flush();
    ::close(fd_);
}

void OutputFile::advanceColumn(std::string_view bytes) {
    const size_t lastCr = bytes.rfind('\r');
    if (lastCr != std::string_view::npos) {
        column_ = 1;
        bytes.remove_prefix(lastCr + 1);
    }
    // After the last CR: a LF leaves the column, a well-formed UTF-8 character of 2 to 4 bytes
    // adds one, every other byte adds one. A CR or LF is no continuation byte, so no character
    // spans one.
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = utf8CharacterAt(bytes.substr(i));
        if (length > 0) {
            ++column_;
            i += length;
        } else {
            if (bytes[i] != '\n') ++column_;
            ++i;
        }
    }
}

int OutputFile::appendSlowly(std::string_view bytes) {
    int error = takeDeferred();
    if (error == 0 && used_ + bytes.size() > kFileBufferSize) error = flush();
    if (error == 0 && bytes.size() >= kFileBufferSize) {
        error = send(bytes);
    } else if (error == 0) {
        std::copy(bytes.begin(), bytes.end(), buffer_.get() + used_);
        used_ += bytes.size();
    }
    return error;
}

int OutputFile::close() {
    int error = takeDeferred();
    const int last = flush();
    if (error == 0) error = last;
    // A closing cut short by a signal has still released the file; its data went out with
    // the writes, so only a real failure counts.
    if (::close(fd_) != 0 && errno != EINTR) {
        const int closing = lose(errno);
        if (error == 0) error = closing;
    }
    fd_ = -1;
    return error;
}

int OutputFile::flush() {
    const int error = send(std::string_view(buffer_.get(), used_));
    used_ = 0;
    return error;
}

int OutputFile::send(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += static_cast<size_t>(put);
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else {
            // A write that takes nothing and gives no reason is an input/output failure.
            return lose(put < 0 ? errno : EIO);
        }
    }
    return 0;
}

int OutputFile::lose(int reason) {
    if (!failed_) {
        failed_ = true;
        lost_.push_back({number_, std::move(name_), reason});
    }
    return transferError(reason);
}

bool Files::claim(int n) {
    if (n < 1 || n > kFileNumbers) {
        run_.raise(err::kBadFileNameOrNumber);
        return false;
    }
    if (isOpen(n)) {
        run_.raise(err::kFileAlreadyOpen);
        return false;
    }
    return true;
}

bool Files::isOpen(int n) const {
    if (n < 1 || n > kFileNumbers) return false;
    return slots_[n].in || slots_[n].out;
}

bool Files::alreadyOpen(dev_t device, ino_t inode) const {
    for (const Slot& s : slots_) {
        if (s.in && s.in->device() == device && s.in->inode() == inode) return true;
        if (s.out && s.out->device() == device && s.out->inode() == inode) return true;
    }
    return false;
}

void Files::openForInput(std::string_view given, int n) {
    if (run_.failed() || !claim(n)) return;
    const std::string name(given);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        run_.raise(openError(name, errno));
        return;
    }
    auto file = std::make_unique<InputFile>(fd);
    // The first bytes are read at once: a byte order mark is passed over, and an empty file,
    // or one that starts with byte 26 (after the mark, if it has one), is at its end from the
    // start.
    if (!file->skipByteOrderMark()) {
        run_.raise(file->failure());
        return;
    }
    slots_[n].in = std::move(file);
}

void Files::openForOutput(std::string_view given, int n) {
    if (run_.failed() || !claim(n)) return;
    std::string name(given);
    lost_.reserve(++outputOpenings_);
    // A file that cannot be opened gets nothing of the run: the error is raised, and the file
    // is named at the end as not written. reason: the system's, 0 for a file already open.
    const auto refuse = [&](int error, int reason) {
        lost_.push_back({n, std::move(name), reason, false});
        run_.raise(error);
    };
    // Opened without emptying first, so that a file this run already holds (the input file
    // typed again as the report) is recognised and left as it is.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int reason = errno;
        return refuse(openError(name, reason), reason);
    }
    const auto refuseOpened = [&](int error, int reason) {
        ::close(fd);
        refuse(error, reason);
    };
    struct stat st {};
    if (fstat(fd, &st) != 0) return refuseOpened(transferError(errno), errno);
    if (alreadyOpen(st.st_dev, st.st_ino)) return refuseOpened(err::kFileAlreadyOpen, 0);
    // A terminal, a device such as /dev/null, a pipe or a socket holds nothing to outlast the
    // report; anything else is emptied, or the opening fails, so that no tail of an old file
    // is ever left behind the report (a block device cannot be emptied, and is refused).
    const bool stream = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
    if (!stream && ftruncate(fd, 0) != 0) return refuseOpened(transferError(errno), errno);
    try {
        slots_[n].out = std::make_unique<OutputFile>(fd, n, name, lost_);
    } catch (const std::bad_alloc&) {
        // Emptied, but no room to write it: named as not written, and the run ends.
        ::close(fd);
        lost_.push_back({n, std::move(name), ENOMEM, false});
        throw;
    }
}

void Files::closeAll() {
    for (int n = 1; n <= kFileNumbers; ++n) {
        Slot& s = slots_[n];
        s.in.reset();
        if (!s.out) continue;
        if (const int error = s.out->close(); error != 0) run_.raise(error);
        s.out.reset();
    }
}

void Files::cutShort(int reason) {
    for (Slot& s : slots_) {
        if (s.out) s.out->cutShort(reason);
    }
}

void Files::flushAll() {
    for (Slot& s : slots_) {
        if (s.out) s.out->defer(s.out->flush());
    }
}

InputFile* Files::inputFailure(int n) {
    if (!isOpen(n)) {
        run_.raise(err::kBadFileNameOrNumber);
        return nullptr;
    }
    if (!slots_[n].in) {
        run_.raise(err::kBadFileMode);
        return nullptr;
    }
    return slots_[n].in.get();
}

OutputFile* Files::outputFailure(int n) {
    if (!isOpen(n)) {
        run_.raise(err::kBadFileNameOrNumber);
        return nullptr;
    }
    if (!slots_[n].out) {
        run_.raise(err::kBadFileMode);
        return nullptr;
    }
    return slots_[n].out.get();
}

std::string systemName(std::u32string_view typed) {
    return utf8(typed);
}

std::string programFolder() {
    std::string path(4096, '\0');
    const ssize_t len = readlink("/proc/self/exe", path.data(), path.size());
    if (len <= 0) return {};
    path.resize(static_cast<size_t>(len));
    const auto cut = path.rfind('/');
    if (cut == std::string::npos) return {};
    return cut == 0 ? "/" : path.substr(0, cut);
}

}  // namespace topo
