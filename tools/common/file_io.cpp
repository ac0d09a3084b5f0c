/*
 * Reads a whole file into memory up to a byte limit, and writes a whole file by filling a
 * temporary file beside the target, named with the process ID, then renaming it over the target.
 * Failures come back as the system's strerror text.
 */
#include "common/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace tav::tools {

bool ReadFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>* out,
                   bool* truncated, std::string* error) {
    out->clear();
    *truncated = false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        *error = std::strerror(errno);
        return false;
    }
    // Reads in 16 KiB chunks; a chunk that crosses the limit is cut to the room left and marks the
    // file as truncated, so *out never grows past limit bytes.
    uint8_t chunk[16384];
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, f);
        // A zero-byte read means end of file or an error, and ferror tells the two apart.
        if (got == 0) {
            if (std::ferror(f) != 0) {
                *error = std::strerror(errno);
                ok = false;
            }
            break;
        }
        const size_t room = limit - out->size();
        if (got > room) {
            out->insert(out->end(), chunk, chunk + room);
            *truncated = true;
            break;
        }
        out->insert(out->end(), chunk, chunk + got);
    }
    std::fclose(f);
    return ok;
}

bool WriteFileBytes(const std::string& path, const uint8_t* data, size_t size, std::string* error) {
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        *error = std::strerror(errno);
        return false;
    }
    // A size of 0 skips fwrite. fflush is called before `ok` is tested, so it is still attempted
    // after a short write.
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    ok = std::fflush(f) == 0 && ok;
    if (!ok)
        *error = std::strerror(errno);
    if (std::fclose(f) != 0 && ok) {
        *error = std::strerror(errno);
        ok = false;
    }
    // The rename happens only when every earlier step succeeded, so on failure the target is left
    // as it was and the temporary file is removed.
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        *error = std::strerror(errno);
        ok = false;
    }
    if (!ok)
        std::remove(temp.c_str());
    return ok;
}

}  // namespace tav::tools
