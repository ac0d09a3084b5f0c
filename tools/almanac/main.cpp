// almanac: the content tool. Compiles the almanac's sources into a pack and
// reads packs and single lesson resources.
//
//   almanac build SRC_DIR -o PACK   lesson-NNN.txt and outline.txt -> one pack
//   almanac check PACK              every lesson and the outline present and sound
//   almanac list PACK               one line per resource: ID, sizes, title
//   almanac dump PACK ID            one resource's document bytes on stdout
//   almanac samples -o PACK         the generated sample documents as lessons 1..3
//   almanac pack IN OUT             raw document bytes -> one resource blob
//   almanac unpack IN OUT           one resource blob -> raw document bytes
//
// Exit status: 0 done, 1 the input was refused or has problems (reported one
// line each), 2 usage.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "almanac/commands.h"
#include "common/resource_blob.h"
#include "platform/alloc.h"
#include "platform/console_shell.h"
#include "platform/file_io.h"
#include "platform/memory_resources.h"
#include "platform/platform.h"
#include "store/lesson_store.h"

namespace {

using tav::FileErrorText;
using tav::kFileModeDefault;
using tav::kFileOk;
using tav::kFileTooLarge;
using tav::kReplaceOk;
using tav::ReadWholeFile;
using tav::ReplaceFileAtomically;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The largest blob a 16-bit block length can describe: 6 + 65,535 bytes.
constexpr size_t kMaxBlobBytes = 6 + 65535;

const char kUsage[] =
    "usage: almanac build SRC_DIR -o PACK  compile the almanac's sources into a pack\n"
    "       almanac check PACK             check that every lesson and the outline are sound\n"
    "       almanac list PACK              list the resources with their sizes and titles\n"
    "       almanac dump PACK ID           write one resource's document bytes to stdout\n"
    "       almanac samples -o PACK        write the generated sample lessons 1..3 as a pack\n"
    "       almanac pack IN OUT            compress raw document bytes into a lesson resource\n"
    "       almanac unpack IN OUT          decode a lesson resource back to document bytes\n";

int Usage(const char* problem) {
    if (problem != nullptr)
        std::fprintf(stderr, "almanac: %s\n", problem);
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

int Fail(const std::string& line) {
    std::fprintf(stderr, "almanac: %s\n", line.c_str());
    return kExitFailed;
}

int Pack(const std::string& in, const std::string& out) {
    tav::Owned<uint8_t> document;
    size_t size = 0;
    int error = 0;
    const int read = ReadWholeFile(in, tav::tools::kMaxDocumentBytes, &document, &size, &error);
    if (read == kFileTooLarge) {
        return Fail("pack: " + in + ": " + tav::tools::BlobErrorText(tav::tools::kBlobTooLong));
    }
    if (read != kFileOk) {
        return Fail("pack: cannot read " + in + ": " + FileErrorText(read, error));
    }
    std::vector<uint8_t> blob;
    size_t compressed = 0;
    const int result = tav::tools::MakeResourceBlob(document.get(), size, &blob, &compressed);
    if (result == tav::tools::kBlobEmpty) {
        return Fail("pack: " + in + ": " + tav::tools::BlobErrorText(result) + " (code " +
                    std::to_string(tav::kLoadEmpty) + ")");
    }
    if (result == tav::tools::kBlobTooLarge) {
        return Fail("pack: " + in + ": " + tav::tools::BlobErrorText(result) + " (" +
                    std::to_string(compressed) + " bytes compressed, at most " +
                    std::to_string(tav::tools::kMaxCompressedBytes) + ")");
    }
    if (result != tav::tools::kBlobOk) {
        return Fail("pack: " + in + ": " + tav::tools::BlobErrorText(result));
    }
    if (ReplaceFileAtomically(out, blob.data(), blob.size(), kFileModeDefault, &error) !=
        kReplaceOk) {
        return Fail("pack: cannot write " + out + ": " + std::strerror(error));
    }
    return kExitOk;
}

int Unpack(const std::string& in, const std::string& out) {
    tav::Owned<uint8_t> blob;
    size_t blobSize = 0;
    int error = 0;
    const int read = ReadWholeFile(in, kMaxBlobBytes, &blob, &blobSize, &error);
    if (read == kFileTooLarge) {
        return Fail("unpack: " + in + ": larger than any resource can be (at most " +
                    std::to_string(kMaxBlobBytes) + " bytes) (code " +
                    std::to_string(tav::kLoadUnloadable) + ")");
    }
    if (read != kFileOk) {
        return Fail("unpack: cannot read " + in + ": " + FileErrorText(read, error));
    }
    // Decode through the same path the reader uses: a resource table holding
    // this one blob. The bytes may be any document, so it stands where the
    // outline does, whose records the loader leaves to their own reader.
    tav::MemoryResources resources;
    resources.Put(static_cast<uint16_t>(tav::kOutlineLesson + 1000), blob.get(),
                  static_cast<uint32_t>(blobSize));
    tav::gPlatform.resources = &resources;
    int32_t code = 0;
    tav::Owned<uint8_t> document(tav::LoadLesson(tav::kOutlineLesson, &code));
    tav::gPlatform.resources = nullptr;
    if (document == nullptr) {
        return Fail("unpack: " + in + ": " + tav::LoadErrorText(code) + " (code " +
                    std::to_string(code) + ")");
    }
    const size_t size = tav::ReadBigEndian16(blob.get() + 8);
    if (ReplaceFileAtomically(out, document.get(), size, kFileModeDefault, &error) != kReplaceOk) {
        return Fail("unpack: cannot write " + out + ": " + std::strerror(error));
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    tav::ConsoleShell console;
    tav::gPlatform.shell = &console;
    if (argc < 2)
        return Usage(nullptr);
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (command == "build") {
        std::string source, pack;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc && pack.empty())
                pack = argv[++i];
            else if (source.empty() && argv[i][0] != '-')
                source = argv[i];
            else
                return Usage("build needs SRC_DIR and -o PACK");
        }
        if (source.empty() || pack.empty())
            return Usage("build needs SRC_DIR and -o PACK");
        return tav::tools::BuildCommand(source, pack);
    }
    if (command == "check" || command == "list") {
        if (argc != 3)
            return Usage((command + " needs PACK").c_str());
        return command == "check" ? tav::tools::CheckCommand(argv[2])
                                  : tav::tools::ListCommand(argv[2]);
    }
    if (command == "dump") {
        if (argc != 4)
            return Usage("dump needs PACK and ID");
        return tav::tools::DumpCommand(argv[2], argv[3]);
    }
    if (command == "samples") {
        if (argc != 4 || std::strcmp(argv[2], "-o") != 0)
            return Usage("samples needs -o PACK");
        return tav::tools::SamplesCommand(argv[3]);
    }
    if (command == "pack" || command == "unpack") {
        if (argc != 4)
            return Usage((command + " needs IN and OUT").c_str());
        return command == "pack" ? Pack(argv[2], argv[3]) : Unpack(argv[2], argv[3]);
    }
    return Usage(("unknown command \"" + command + "\"").c_str());
}
