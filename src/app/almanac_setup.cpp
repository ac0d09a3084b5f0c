#include "app/almanac_setup.h"

#include <cstdio>
#include <cstring>

#include "platform/alloc.h"
#include "platform/file_io.h"
#include "platform/pack_resources.h"
#include "platform/platform.h"
#include "search/search_lessons.h"

namespace tav {
namespace {

// Far above the size of any almanac (a few hundred KiB).
constexpr size_t kMaxPackFile = size_t{64} << 20;

// The installed pack and, for a file, the bytes it reads from. One owner:
// this module, for the life of the program or until ReleaseAlmanac.
PackResources gPack;
Owned<uint8_t> gFileBytes;

// Why ReadWholeFile refused a pack file, for "<path>: <why>".
const char* PackFileErrorText(int code, int error) {
    switch (code) {
        case kFileTooLarge:
            return "too large to be an almanac pack";
        case kFileReadFailed:
            return "cannot be read";
        default:
            return FileErrorText(code, error);
    }
}

}  // namespace

int InstallAlmanac(const char* path, EmbeddedBytes embedded, std::string* message) {
    Owned<uint8_t> fileBytes;
    const uint8_t* bytes = embedded.bytes;
    size_t size = embedded.size;
    if (path != nullptr) {
        int error = 0;
        const int read = ReadWholeFile(path, kMaxPackFile, &fileBytes, &size, &error);
        if (read != kFileOk) {
            *message = std::string(path) + ": " + PackFileErrorText(read, error);
            return 1;
        }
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
    // The lessons searches keep decoded are those of the almanac going away.
    ReleaseDecodedLessons();
    if (gPlatform.resources == &gPack)
        gPlatform.resources = nullptr;
    gPack = PackResources{};
    gFileBytes.reset();
}

int TakeAlmanacOption(int* argc, char** argv, EmbeddedBytes embedded, std::string* refused) {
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
        if (refused == nullptr)
            return 1;
        // The caller goes on with the built-in almanac and tells the user.
        *refused = message;
        return InstallAlmanac(nullptr, embedded, &message) == 0 ? 0 : 1;
    }
    return 0;
}

}  // namespace tav
