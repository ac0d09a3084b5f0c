/*
 * Implements the almanac tool's build, samples, check, list and dump commands. Build compiles
 * lesson and outline sources into resource blobs and writes a pack only when no source has an
 * error. Check, list and dump open a pack and install its resources in gPlatform, so documents
 * come back through the reader's own LoadLesson path. Each of these three clears
 * gPlatform.resources before the pack is destroyed. Check and list also detach the shell so that
 * damage is printed instead of shown in message boxes.
 */
#include "almanac/commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "common/almanac_source.h"
#include "common/pack_writer.h"
#include "common/resource_blob.h"
#include "common/sample_document.h"
#include "platform/alloc.h"
#include "platform/file_io.h"
#include "platform/pack_resources.h"
#include "platform/platform.h"
#include "platform/utf.h"
#include "store/display_text.h"
#include "store/document.h"
#include "store/lesson_store.h"

namespace tav::tools {
namespace {

// Exit codes: 0 on success and 1 on any failure. DumpCommand uses 2 for a bad argument.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;

// The outline's resource ID; lessons 1 to 163 use IDs 1001 to 1163.
constexpr uint16_t kOutlineId = 32767;
constexpr int32_t kLessonCount = 163;
// Upper bounds that ReadWholeFile enforces; a larger file yields kFileTooLarge instead of being
// read.
constexpr size_t kMaxSourceBytes = 1 << 20;  // far above any lesson's 64 KiB of text
constexpr size_t kMaxPackBytes = 64u << 20;

int Fail(const std::string& line) {
    std::fprintf(stderr, "almanac: %s\n", line.c_str());
    return kExitFailed;
}

// The resource ID a source file compiles to, or 0 when the name is neither
// lesson-NNN.txt (NNN = 1..163) nor outline.txt.
uint16_t SourceId(const std::string& name) {
    if (name == "outline.txt")
        return kOutlineId;
    // Only the part between the prefix and the suffix is parsed. For example, "lesson-42.txt"
    // gives n = 42 and ID 1042, "lesson-0.txt" is rejected by the range check, and
    // "lesson-1000.txt" is rejected for having four digits.
    const std::string prefix = "lesson-", suffix = ".txt";
    if (!name.starts_with(prefix) || !name.ends_with(suffix))
        return 0;
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.empty() || digits.size() > 3)
        return 0;
    int32_t n = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9')
            return 0;
        n = n * 10 + (ch - '0');
    }
    return n >= 1 && n <= kLessonCount ? static_cast<uint16_t>(1000 + n) : 0;
}

// An open pack with its bytes; resources answer through gPlatform while it
// is installed.
struct OpenedPack {
    Owned<uint8_t> bytes;
    size_t size = 0;
    PackResources resources;
};

bool OpenPack(const std::string& path, OpenedPack* pack) {
    int error = 0;
    // The pack's bytes must outlive its use, since the resources are opened over them and used
    // through gPlatform afterwards.
    const int read = ReadWholeFile(path, kMaxPackBytes, &pack->bytes, &pack->size, &error);
    if (read == kFileTooLarge) {
        Fail(path + ": larger than any almanac pack can be");
        return false;
    }
    if (read != kFileOk) {
        Fail("cannot read " + path + ": " + FileErrorText(read, error));
        return false;
    }
    uint32_t entry = 0;
    const int code = pack->resources.Open(pack->bytes.get(), pack->size, &entry);
    if (code != kPackOk) {
        std::string line = path + ": " + PackErrorText(code);
        // Codes from kPackEntryOutside upward concern a single entry, so the entry number that
        // Open reported is added to the message.
        if (code >= kPackEntryOutside)
            line += " (entry " + std::to_string(entry) + ")";
        Fail(line);
        return false;
    }
    // Installed only on success; the caller must reset gPlatform.resources before `pack` goes out
    // of scope.
    gPlatform.resources = &pack->resources;
    return true;
}

// LoadLesson addresses resource (lesson + 1000) mod 65536; this is the
// lesson number that reaches `id`, so every resource goes through the same
// loader the reader uses.
int32_t LessonForId(uint16_t id) {
    // Adding 64536 and then 1000 wraps modulo 65536 back to the ID. For example, ID 500 gives
    // 65036, and 65036 + 1000 = 66036, which wraps to 500. ID 1000 gives 65536, which fits because
    // the result is 32-bit.
    return id > 1000 ? id - 1000 : id + 64536;
}

// Header fields of a blob, when it holds a header at all.
struct BlobSizes {
    bool known;
    uint16_t compressed;
    uint16_t uncompressed;
};

// The sizes are big-endian 16-bit values at offsets 6 and 8 of the blob header. A missing resource
// or a blob shorter than the header gives known = false and zero sizes.
BlobSizes SizesOf(uint16_t id) {
    ResourceData data{};
    if (gPlatform.resources->FindData(id, &data) != kResourceFound ||
        data.size < kResourceHeaderSize)
        return BlobSizes{false, 0, 0};
    return BlobSizes{true, ReadBigEndian16(data.bytes + 6), ReadBigEndian16(data.bytes + 8)};
}

std::string Describe(uint16_t id) {
    if (id == kOutlineId)
        return "outline (resource 32767)";
    if (id >= 1001 && id <= 1000 + kLessonCount)
        return "lesson " + std::to_string(id - 1000) + " (resource " + std::to_string(id) + ")";
    return "resource " + std::to_string(id);
}

// What the reader's own walk says of a lesson's document, as one sentence;
// empty when it is sound.
std::string CheckText(const DocumentCheck& check) {
    if (check.problem == kDocumentSound)
        return "";
    char text[128];
    DocumentCheckText(check, text, sizeof text);
    return text;
}

// Walks an IndexDocument; it must end with its own end record.
std::string CheckOutline(const uint8_t* doc, uint32_t size, std::vector<bool>* hasEntry) {
    // Each record holds a little-endian 16-bit ID in bytes 0 and 1 and its text from byte 4 up to
    // a zero byte. A zero at byte 2 marks the end record. An empty string means the outline is
    // sound.
    uint32_t at = 0;
    bool first = true;
    for (;;) {
        if (at + 4 > size)
            return "the outline ends without its end record";
        const uint16_t id = static_cast<uint16_t>(doc[at] | (doc[at + 1] << 8));
        // An end record as the very first record means the outline is otherwise empty.
        if (doc[at + 2] == 0)
            return first ? "the outline has no entries" : "";
        uint32_t end = at + 4;
        while (end < size && doc[end] != 0)
            ++end;
        if (end >= size)
            return "the entry at offset " + std::to_string(at) +
                   " runs past the end of the outline";
        if (first && end == at + 4)
            return "the first entry has no text, so the reader shows nothing";
        // IDs with bit 0x4000 set name a lesson in their low 14 bits, which must lie in 1 to 163.
        // The lesson is marked in hasEntry, which must have room for index 163.
        if ((id & 0x4000) != 0) {
            const uint16_t lesson = id & 0x3FFF;
            if (lesson < 1 || lesson > kLessonCount) {
                return "the entry at offset " + std::to_string(at) + " names lesson " +
                       std::to_string(lesson) + ", which does not exist";
            }
            (*hasEntry)[lesson] = true;
        }
        first = false;
        at = end + 1;
    }
}

// The title of a lesson in reading order, UTF-8; empty when it has none.
std::string ReadingOrderTitle(const uint8_t* document) {
    HeaderField title{};
    ReadDocumentHeader(document, &title, nullptr);
    if (title.text == nullptr || title.textLength == 0)
        return "";
    // Hebrew runs are stored in display order: converting them with the
    // Unicode letter base and the Reverse option gives reading order.
    Owned<char16_t> text(ToDisplayText(title.text, nullptr, title.textLength,
                                       ModeFor(title.attribute, kBaseUnicode, true)));
    return text != nullptr ? Utf16ToUtf8(text.get()) : "";
}

// Writes the entries as a pack file and says so on stdout.
int WritePack(std::vector<PackEntry> entries, const std::string& packPath) {
    std::vector<uint8_t> pack;
    // The count is taken before `entries` is moved into MakePack.
    const size_t count = entries.size();
    if (MakePack(std::move(entries), &pack) != kPackWriteOk)
        return Fail("the pack would exceed the format's limits");
    int error = 0;
    if (ReplaceFileAtomically(packPath, pack.data(), pack.size(), kFileModeDefault, &error) !=
        kReplaceOk)
        return Fail("cannot write " + packPath + ": " + std::strerror(error));
    std::printf("almanac: %zu resources, %zu bytes in %s\n", count, pack.size(), packPath.c_str());
    return kExitOk;
}

}  // namespace

int BuildCommand(const std::string& sourceDir, const std::string& packPath) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // The error_code overload does not throw; a failure ends the loop and is reported through `ec`
    // below.
    for (const auto& entry : std::filesystem::directory_iterator(sourceDir, ec)) {
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path());
    }
    if (ec)
        return Fail("cannot read " + sourceDir + ": " + ec.message());
    // Sorting makes the processing order deterministic, so of two names for one ID, such as
    // lesson-1.txt and lesson-001.txt, the earlier one owns the ID and the later one is the error.
    std::sort(files.begin(), files.end());

    std::vector<SourceError> errors;
    std::vector<PackEntry> entries;
    // One slot per possible 16-bit ID, holding the path that claimed it.
    std::vector<std::string> owners(65536);
    for (const auto& path : files) {
        const std::string name = path.string();
        const uint16_t id = SourceId(path.filename().string());
        if (id == 0) {
            errors.push_back(
                SourceError{name, 0, 0,
                            "not a source of the almanac (lesson-NNN.txt with NNN from 1 to 163, "
                            "or outline.txt)"});
            continue;
        }
        if (!owners[id].empty()) {
            errors.push_back(SourceError{
                name, 0, 0,
                "the same lesson as " + owners[id] + " (resource " + std::to_string(id) + ")"});
            continue;
        }
        // The owner is recorded before reading, so a later duplicate is reported even when this
        // file cannot be read.
        owners[id] = name;
        std::string text;
        int error = 0;
        const int read = ReadWholeFile(name, kMaxSourceBytes, &text, &error);
        if (read == kFileTooLarge) {
            errors.push_back(SourceError{name, 0, 0, "larger than any lesson can be"});
            continue;
        }
        if (read != kFileOk) {
            errors.push_back(
                SourceError{name, 0, 0, std::string("cannot read: ") + FileErrorText(read, error)});
            continue;
        }
        std::vector<uint8_t> document;
        const bool ok = id == kOutlineId ? CompileOutlineSource(name, text, &document, &errors)
                                         : CompileLessonSource(name, text, &document, &errors);
        // Compile errors have already been appended to `errors` by the compiler.
        if (!ok)
            continue;
        PackEntry entry{id, {}};
        size_t compressed = 0;
        const int result =
            MakeResourceBlob(document.data(), document.size(), &entry.blob, &compressed);
        if (result != kBlobOk) {
            errors.push_back(SourceError{name, 0, 0, BlobErrorText(result)});
            continue;
        }
        entries.push_back(std::move(entry));
    }
    // All errors are gathered first and printed together, and any single error means no pack is
    // written at all.
    if (files.empty())
        errors.push_back(SourceError{sourceDir, 0, 0, "no sources (*.txt) found"});
    for (const SourceError& e : errors)
        std::fprintf(stderr, "%s\n", FormatSourceError(e).c_str());
    if (!errors.empty()) {
        return Fail(std::to_string(errors.size()) + (errors.size() == 1 ? " error" : " errors") +
                    "; no pack written");
    }

    return WritePack(std::move(entries), packPath);
}

int SamplesCommand(const std::string& packPath) {
    std::vector<PackEntry> entries;
    for (int n = 1; n <= kSampleCount; ++n) {
        const std::vector<uint8_t> document = SampleDocument(n);
        // Sample n becomes resource 1000 + n, the ID that lesson n loads from.
        PackEntry entry{static_cast<uint16_t>(1000 + n), {}};
        if (MakeResourceBlob(document.data(), document.size(), &entry.blob) != kBlobOk)
            return Fail("sample " + std::to_string(n) + " does not fit a lesson resource");
        entries.push_back(std::move(entry));
    }
    return WritePack(std::move(entries), packPath);
}

int CheckCommand(const std::string& packPath) {
    OpenedPack pack;
    if (!OpenPack(packPath, &pack))
        return kExitFailed;
    // Damage is reported here, one line each, not through message boxes.
    Shell* const shell = gPlatform.shell;
    gPlatform.shell = nullptr;

    int problems = 0;
    auto report = [&](uint16_t id, const std::string& what) {
        std::printf("%s: %s\n", Describe(id).c_str(), what.c_str());
        ++problems;
    };
    std::vector<bool> hasEntry(kLessonCount + 1, false);
    bool outlineSound = false;
    // The expected IDs are the 163 lesson IDs followed by the outline's, 164 in all; anything else
    // in the pack is reported after the main loop.
    std::vector<uint16_t> expected;
    for (int32_t n = 1; n <= kLessonCount; ++n)
        expected.push_back(static_cast<uint16_t>(1000 + n));
    expected.push_back(kOutlineId);
    for (const uint16_t id : expected) {
        int32_t code = 0;
        DocumentCheck check{};
        Owned<uint8_t> document(LoadLessonChecked(LessonForId(id), &code, &check));
        if (document == nullptr) {
            // A malformed document is described by the reader's own check; other load failures are
            // reported by name and numeric code.
            report(id, code == kLoadMalformed ? CheckText(check)
                                              : std::string(LoadErrorText(code)) + " (code " +
                                                    std::to_string(code) + ")");
            continue;
        }
        // The outline walk is bounded by the uncompressed size from the blob header.
        const uint32_t size = SizesOf(id).uncompressed;
        const std::string problem =
            id == kOutlineId ? CheckOutline(document.get(), size, &hasEntry) : CheckText(check);
        if (!problem.empty())
            report(id, problem);
        else if (id == kOutlineId)
            outlineSound = true;
    }
    // Missing lesson entries are reported only when the outline itself walked cleanly, since a
    // broken walk leaves hasEntry incomplete.
    if (outlineSound) {
        for (int32_t n = 1; n <= kLessonCount; ++n) {
            if (!hasEntry[static_cast<size_t>(n)])
                report(kOutlineId, "lesson " + std::to_string(n) + " has no entry");
        }
    }
    for (uint16_t i = 0; i < pack.resources.Count(); ++i) {
        const uint16_t id = pack.resources.IdAt(i);
        if (std::find(expected.begin(), expected.end(), id) == expected.end())
            report(id, "not a lesson or the outline");
    }
    // The shell is restored and the resources are uninstalled before `pack` is destroyed on
    // return.
    gPlatform.shell = shell;
    gPlatform.resources = nullptr;
    if (problems > 0)
        return kExitFailed;
    std::printf("%s: lessons 1 to %d and the outline are sound\n", packPath.c_str(), kLessonCount);
    return kExitOk;
}

int ListCommand(const std::string& packPath) {
    OpenedPack pack;
    if (!OpenPack(packPath, &pack))
        return kExitFailed;
    Shell* const shell = gPlatform.shell;
    gPlatform.shell = nullptr;
    std::printf("%5s %10s %12s  %s\n", "ID", "compressed", "decompressed", "title");
    for (uint16_t i = 0; i < pack.resources.Count(); ++i) {
        const uint16_t id = pack.resources.IdAt(i);
        const BlobSizes sizes = SizesOf(id);
        std::string title;
        // The outline is not loaded here. Other IDs are loaded so that damage shows in the title
        // column, but only lesson IDs get a reading-order title.
        if (id == kOutlineId) {
            title = "(outline)";
        } else {
            int32_t code = 0;
            Owned<uint8_t> document(LoadLesson(LessonForId(id), &code));
            if (document == nullptr)
                title = "(damaged: " + std::string(LoadErrorText(code)) + ")";
            else if (id >= 1001 && id <= 1000 + kLessonCount)
                title = ReadingOrderTitle(document.get());
        }
        if (sizes.known) {
            std::printf("%5u %10u %12u  %s\n", unsigned{id}, unsigned{sizes.compressed},
                        unsigned{sizes.uncompressed}, title.c_str());
        } else {
            std::printf("%5u %10s %12s  %s\n", unsigned{id}, "-", "-", title.c_str());
        }
    }
    gPlatform.shell = shell;
    gPlatform.resources = nullptr;
    return kExitOk;
}

int DumpCommand(const std::string& packPath, const std::string& idText) {
    uint32_t id = 0;
    // At most five digits are accepted. The value keeps accumulating after a bad character, but
    // `valid` stays false, and 65536 to 99999 are rejected by the range check.
    bool valid = !idText.empty() && idText.size() <= 5;
    for (char ch : idText) {
        valid = valid && ch >= '0' && ch <= '9';
        id = id * 10 + static_cast<uint32_t>(ch - '0');
    }
    if (!valid || id > 65535) {
        std::fprintf(stderr, "almanac: dump: \"%s\" is not a resource ID (0 to 65535)\n",
                     idText.c_str());
        return 2;
    }
    OpenedPack pack;
    if (!OpenPack(packPath, &pack))
        return kExitFailed;
    int32_t code = 0;
    Owned<uint8_t> document(LoadLesson(LessonForId(static_cast<uint16_t>(id)), &code));
    // The size is read while the pack is still installed, just before the resources are cleared.
    const uint32_t size = SizesOf(static_cast<uint16_t>(id)).uncompressed;
    gPlatform.resources = nullptr;
    if (document == nullptr) {
        return Fail(Describe(static_cast<uint16_t>(id)) + ": " + LoadErrorText(code) + " (code " +
                    std::to_string(code) + ")");
    }
    // Exactly the uncompressed size from the header is written, and the flush makes sure a write
    // failure is detected before exit.
    if (std::fwrite(document.get(), 1, size, stdout) != size || std::fflush(stdout) != 0)
        return Fail("cannot write to stdout");
    return kExitOk;
}

}  // namespace tav::tools
