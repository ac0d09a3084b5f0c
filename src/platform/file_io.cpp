#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tav {
namespace {

// How much a read buffer grows at least when the file holds more than its
// size said.
constexpr size_t kGrowBy = 16384;

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            close(fd);
    }
};

// Where ReadFile puts the bytes. Grow makes room for `capacity` bytes, keeps
// the first `kept` and returns where the room starts, or nullptr.
class StringRoom {
  public:
    explicit StringRoom(std::string* bytes) : bytes_(bytes) {}
    char* Grow(size_t capacity, size_t /*kept*/) {
        bytes_->resize(capacity);
        return bytes_->data();
    }

  private:
    std::string* bytes_;
};

class BlockRoom {
  public:
    char* Grow(size_t capacity, size_t kept) {
        auto* grown = static_cast<uint8_t*>(Alloc(capacity));
        if (grown == nullptr)
            return nullptr;
        if (kept != 0)
            std::memcpy(grown, block.get(), kept);
        block.reset(grown);
        return reinterpret_cast<char*>(grown);
    }
    Owned<uint8_t> block;
};

template <typename Room>
int ReadFile(const std::string& path, size_t limit, Room* room, size_t* size, int* error) {
    *size = 0;
    // Without O_NONBLOCK, opening a pipe would wait for a writer before the
    // check below could refuse it.
    Descriptor file{-1};
    do
        file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0) {
        *error = errno;
        return errno == ENOENT ? kFileNotFound : kFileCannotOpen;
    }
    struct stat st {};
    if (fstat(file.fd, &st) != 0) {
        *error = errno;
        return kFileReadFailed;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return kFileNotRegular;
    }
    const auto said = static_cast<uint64_t>(st.st_size);
    if (said > limit) {
        *error = EFBIG;
        return kFileTooLarge;
    }
    // One byte past the limit is room enough to see that a file holds more;
    // one byte past the size said lets the read that meets the end need no
    // second block.
    const size_t most = limit < SIZE_MAX ? limit + 1 : SIZE_MAX;
    size_t capacity = static_cast<size_t>(std::min<uint64_t>(said + 1, most));
    char* data = room->Grow(capacity, 0);
    size_t got = 0;
    while (data != nullptr) {
        if (got == capacity) {
            if (capacity == most) {
                *error = EFBIG;
                return kFileTooLarge;
            }
            const size_t step = std::max(capacity, kGrowBy);
            capacity = most - capacity > step ? capacity + step : most;
            data = room->Grow(capacity, got);
            continue;
        }
        const ssize_t n = read(file.fd, data + got, capacity - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = errno;
            return kFileReadFailed;
        }
        if (n == 0) {
            *size = got;
            return kFileOk;
        }
        got += static_cast<size_t>(n);
    }
    *error = ENOMEM;
    return kFileNoMemory;
}

bool WriteAll(int fd, const void* bytes, size_t size) {
    const char* at = static_cast<const char*>(bytes);
    size_t done = 0;
    while (done < size) {
        const ssize_t put = write(fd, at + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return false;
        if (put == 0) {
            errno = EIO;  // no progress and no reason given: do not spin
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

int ReadWholeFile(const std::string& path, size_t limit, std::string* bytes, int* error) {
    StringRoom room(bytes);
    size_t size = 0;
    const int code = ReadFile(path, limit, &room, &size, error);
    if (code == kFileOk)
        bytes->resize(size);
    else
        std::string().swap(*bytes);
    return code;
}

int ReadWholeFile(const std::string& path, size_t limit, Owned<uint8_t>* bytes, size_t* size,
                  int* error) {
    BlockRoom room;
    const int code = ReadFile(path, limit, &room, size, error);
    if (code == kFileOk)
        *bytes = std::move(room.block);
    else
        bytes->reset();
    return code;
}

const char* FileErrorText(int code, int error) {
    switch (code) {
        case kFileOk:
            return "no error";
        case kFileNotRegular:
            return error == EISDIR ? std::strerror(EISDIR) : "not a regular file";
        case kFileTooLarge:
            return "too large";
        case kFileNoMemory:
            return "not enough memory to read it";
        default:
            return std::strerror(error);
    }
}

namespace {

// Set by tests: the error every write of a new file fails with, 0 for none.
int gFailNewFileWrites = 0;

}  // namespace

void FailNewFileWritesForTesting(int error) {
    gFailNewFileWrites = error;
}

int ReplaceFileAtomically(const std::string& path, const void* bytes, size_t size, mode_t newMode,
                          int* error, std::string* tempPath, bool stopBeforeRename) {
    namespace fs = std::filesystem;
    fs::path target(path);
    *error = 0;
    // Write through a symbolic link rather than replace the link (users link
    // their settings into a folder of their own). A link to nothing is not
    // replaced by a file: the user's link would be lost without a word.
    struct stat linkInfo {};
    if (lstat(path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        char* resolved = realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            *error = errno;
            if (tempPath != nullptr)
                *tempPath = path;
            return kReplaceDanglingLink;
        }
        target = resolved;
        std::free(resolved);
    }
    const fs::path folder = target.parent_path();
    const std::string temp = target.string() + ".new";
    if (tempPath != nullptr)
        *tempPath = temp;

    std::error_code ec;
    if (!folder.empty())
        fs::create_directories(folder, ec);  // a failure shows when the file is created
    mode_t mode = newMode;
    struct stat st {};
    if (stat(target.c_str(), &st) == 0)
        mode = st.st_mode & 0777;
    // Whatever is at the temporary name (a file left by a crash, or a link,
    // a pipe or a device put there by someone) is removed, and the new file
    // made afresh: opening what was there would write through a link or wait
    // forever on a pipe. O_EXCL also refuses anything that appears between
    // the two steps.
    if (unlink(temp.c_str()) != 0 && errno != ENOENT) {
        *error = errno;
        return kReplaceCannotCreate;
    }
    int fd = -1;
    do
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *error = errno;
        return kReplaceCannotCreate;
    }
    int failed = kReplaceOk;
    if (gFailNewFileWrites != 0) {
        failed = kReplaceCannotWrite;
        *error = gFailNewFileWrites;
    } else if (!WriteAll(fd, bytes, size) || fsync(fd) != 0) {
        failed = kReplaceCannotWrite;
        *error = errno;
    }
    if (close(fd) != 0 && failed == kReplaceOk) {
        failed = kReplaceCannotWrite;
        *error = errno;
    }
    if (failed == kReplaceOk && stopBeforeRename)
        return kReplaceStopped;  // as if the process had died here
    if (failed == kReplaceOk && std::rename(temp.c_str(), target.c_str()) != 0) {
        failed = kReplaceCannotRename;
        *error = errno;
    }
    if (failed != kReplaceOk) {
        unlink(temp.c_str());
        return failed;
    }
    // Make the rename itself durable.
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return kReplaceOk;
}

}  // namespace tav
