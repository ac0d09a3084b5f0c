#include "app/search_cli.h"

#include <string>

#include "platform/alloc.h"
#include "platform/console_shell.h"
#include "platform/platform.h"
#include "platform/utf.h"
#include "search/matcher.h"
#include "store/display_text.h"
#include "store/document.h"
#include "store/lesson_store.h"

namespace tav {
namespace {

const char kUsage[] =
    "usage: tavrelon --search PATTERN   (1 to 33 characters in reading order; ? is any one\n"
    "       character, * any run of characters within a paragraph)\n";

bool HoldsHebrewLetter(const std::u16string& text) {
    for (const char16_t c : text) {
        if (UnitToLetter(c, kBaseUnicode) != 0)
            return true;
    }
    return false;
}

// The AttributeByte of the record whose text holds document offset `at`.
uint8_t AttributeAt(const uint8_t* document, uint32_t at) {
    DocumentRecord record{};
    for (const uint8_t* p = document; ReadRecord(p, &record); p = record.next) {
        if (at < static_cast<uint32_t>(record.next - document))
            return record.attribute;
    }
    return 0;
}

// Writes the line of one match; false when memory ran out.
bool PrintMatch(std::FILE* out, int32_t lesson, const uint8_t* document, uint32_t first,
                uint32_t length) {
    const ConversionMode reading = ModeFor(AttributeAt(document, first), kBaseUnicode, true);
    Owned<char16_t> text(ToDisplayText(document + first, nullptr, length, reading));
    if (text == nullptr)
        return false;
    std::fprintf(out, "%d\t%u\t%u\t%s\n", lesson, first, length,
                 Utf16ToUtf8(text.get(), length).c_str());
    return true;
}

}  // namespace

int RunSearch(int count, const char* const* args, std::FILE* out, std::FILE* err) {
    std::u16string typed = count == 1 ? Utf8ToUtf16(args[0]) : std::u16string();
    if (typed.empty() || typed.size() > static_cast<size_t>(kMaxPatternLength)) {
        std::fputs(kUsage, err);
        return kSearchCliUsage;
    }
    if (HoldsHebrewLetter(typed) &&
        MirrorReverse(typed.data(), static_cast<uint32_t>(typed.size())) != 0) {
        std::fputs("tavrelon: not enough memory\n", err);
        return kSearchCliNotFound;
    }
    uint8_t pattern[kSearchPatternSize] = {};
    PatternFromText(typed.c_str(), kBaseUnicode, pattern);

    // Damaged compressed data is reported as the reader reports it, on err.
    ConsoleShell console;
    Shell* const previousShell = gPlatform.shell;
    if (previousShell == nullptr)
        gPlatform.shell = &console;

    bool found = false;
    bool failed = false;
    for (int32_t lesson = kFirstLesson; lesson <= kLastLesson && !failed; ++lesson) {
        int32_t error = 0;
        Owned<uint8_t> document(LoadLesson(lesson, &error));
        if (document == nullptr) {
            std::fprintf(err, "tavrelon: lesson %d cannot be loaded: %s (code %d)\n", lesson,
                         LoadErrorText(error), error);
            continue;
        }
        uint16_t start = 0;
        for (;;) {
            uint16_t length = 0;
            int32_t status = kOk;
            const uint16_t last =
                SearchInDocument(document.get(), start, pattern, &length, &status);
            if (status != kOk) {
                std::fputs("tavrelon: not enough memory\n", err);
                failed = true;
                break;
            }
            if (last == 0)
                break;
            const auto first = static_cast<uint16_t>(last - length + 1);
            if (!PrintMatch(out, lesson, document.get(), first, length)) {
                failed = true;
                break;
            }
            found = true;
            start = NextSearchStart(document.get(), first);
        }
    }
    if (gPlatform.shell == &console)
        gPlatform.shell = previousShell;

    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        std::fputs("tavrelon: cannot write the matches to stdout\n", err);
        return kSearchCliNotFound;
    }
    if (failed)
        return kSearchCliNotFound;
    if (!found) {
        std::fputs("Not Found!\n", err);
        return kSearchCliNotFound;
    }
    return kSearchCliFound;
}

}  // namespace tav
