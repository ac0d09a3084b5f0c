#include "app/almanac_setup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/alloc.h"
#include "platform/pack_resources.h"
#include "platform/platform.h"

namespace tav {
namespace {

// Far above the size of any almanac (a few hundred KiB).
constexpr long kMaxPackFile = 64L << 20;

// The installed pack and, for a file, the bytes it reads from. One owner:
// this module, for the life of the program or until ReleaseAlmanac.
PackResources gPack;
Owned<uint8_t> gFileBytes;

// Reads the whole file into a new block. Returns nullptr with *message set.
uint8_t* ReadPackFile(const char* path, size_t* size, std::string* message) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        *message = std::string(path) + ": " + std::strerror(errno);
        return nullptr;
    }
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        length = std::ftell(f);
    if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        *message = std::string(path) + ": cannot be read as a file";
        std::fclose(f);
        return nullptr;
    }
    if (length > kMaxPackFile) {
        *message = std::string(path) + ": too large to be an almanac pack";
        std::fclose(f);
        return nullptr;
    }
    auto* bytes = static_cast<uint8_t*>(Alloc(static_cast<size_t>(length)));
    if (bytes == nullptr) {
        *message = std::string(path) + ": not enough memory to read it";
        std::fclose(f);
        return nullptr;
    }
    const size_t got = std::fread(bytes, 1, static_cast<size_t>(length), f);
    std::fclose(f);
    if (got != static_cast<size_t>(length)) {
        *message = std::string(path) + ": cannot be read";
        Free(bytes);
        return nullptr;
    }
    *size = got;
    return bytes;
}

}  // namespace

int InstallAlmanac(const char* path, EmbeddedBytes embedded, std::string* message) {
    Owned<uint8_t> fileBytes;
    const uint8_t* bytes = embedded.bytes;
    size_t size = embedded.size;
    if (path != nullptr) {
        fileBytes.reset(ReadPackFile(path, &size, message));
        if (fileBytes == nullptr)
            return 1;
        bytes = fileBytes.get();
    }
    // Checked in a scratch object first, so a refused pack leaves the
    // installed one answering.
    PackResources candidate;
    uint32_t entry = 0;
    const int code = candidate.Open(bytes, size, &entry);
    if (code != kPackOk) {
        *message = std::string(path != nullptr ? path : "the built-in almanac") + ": " +
                   PackErrorText(code);
        if (code >= kPackEntryOutside)
            *message += " (entry " + std::to_string(entry) + ")";
        return 1;
    }
    ReleaseAlmanac();
    gPack = candidate;
    gFileBytes = std::move(fileBytes);
    gPlatform.resources = &gPack;
    return 0;
}

void ReleaseAlmanac() {
    if (gPlatform.resources == &gPack)
        gPlatform.resources = nullptr;
    gPack = PackResources{};
    gFileBytes.reset();
}

int TakeAlmanacOption(int* argc, char** argv, EmbeddedBytes embedded) {
    const char* path = nullptr;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], "--almanac") != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        if (path != nullptr || i + 1 >= *argc) {
            std::fputs(path != nullptr ? "tavrelon: --almanac is given twice\n"
                                       : "tavrelon: --almanac needs a pack FILE\n",
                       stderr);
            return 2;
        }
        path = argv[++i];
    }
    *argc = kept;
    argv[kept] = nullptr;
    std::string message;
    if (InstallAlmanac(path, embedded, &message) != 0) {
        std::fprintf(stderr, "tavrelon: %s\n", message.c_str());
        return 1;
    }
    return 0;
}

}  // namespace tav
