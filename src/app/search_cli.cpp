/*
 * Runs the display-less --search mode. The typed pattern is turned into a search pattern, every
 * lesson is loaded in turn, and each match is printed as one tab-separated line: lesson, offset,
 * length, and its text in reading order. A console shell stands in when none is set, so that
 * damaged data is reported on err.
 */
#include "app/search_cli.h"

#include <string>

#include "platform/alloc.h"
#include "platform/console_shell.h"
#include "platform/platform.h"
#include "platform/utf.h"
#include "search/match_list.h"
#include "search/matcher.h"
#include "store/display_text.h"
#include "store/document.h"
#include "store/lesson_store.h"

namespace tav {
namespace {

const char kUsage[] =
    "usage: tavrelon --search PATTERN   (1 to 33 characters in reading order; ? is any one\n"
    "       character, * any run of characters within a paragraph)\n";

// Writes the line of one match; false when memory ran out.
bool PrintMatch(std::FILE* out, int32_t lesson, const uint8_t* document, const Match& match) {
    const uint32_t first = match.first;
    const uint32_t length = match.length;
    // The Hebrew-run attribute is used only for a Hebrew match, with Unicode letters, so the
    // printed text reads as the reader shows it.
    const ConversionMode reading = ModeFor(match.hebrew ? kAttrHebrewRun : 0, kBaseUnicode, true);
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
    // No argument, more than one, or an empty or over-long pattern is a usage error.
    if (typed.empty() || typed.size() > static_cast<size_t>(kMaxPatternLength)) {
        std::fputs(kUsage, err);
        return kSearchCliUsage;
    }
    uint8_t pattern[kSearchPatternSize] = {};
    PatternScript script = PatternScript::kEveryRecord;
    if (PatternFromReadingText(typed.c_str(), pattern, &script) != kOk) {
        std::fputs("tavrelon: not enough memory\n", err);
        return kSearchCliNotFound;
    }

    // Damaged compressed data is reported as the reader reports it, on err.
    ConsoleShell console;
    Shell* const previousShell = gPlatform.shell;
    if (previousShell == nullptr)
        gPlatform.shell = &console;

    bool found = false;
    bool failed = false;
    MatchList matches{};
    for (int32_t lesson = kFirstLesson; lesson <= kLastLesson && !failed; ++lesson) {
        int32_t error = 0;
        Owned<uint8_t> document(LoadLesson(lesson, &error));
        // A lesson that fails to load is reported and skipped, and the search goes on with the
        // next one.
        if (document == nullptr) {
            std::fprintf(err, "tavrelon: lesson %d cannot be loaded: %s (code %d)\n", lesson,
                         LoadErrorText(error), error);
            continue;
        }
        if (ListDocumentMatches(document.get(), pattern, script, &matches) != kOk) {
            std::fputs("tavrelon: not enough memory\n", err);
            failed = true;
            break;
        }
        for (uint32_t i = 0; i < matches.count && !failed; ++i) {
            failed = !PrintMatch(out, lesson, document.get(), matches.items[i]);
            // found is set even when printing fails; failed then stops the loop and decides the
            // status.
            found = true;
        }
    }
    ReleaseMatchList(&matches);
    if (gPlatform.shell == &console)
        gPlatform.shell = previousShell;

    // This is checked before the other outcomes, so an output error is reported even when matches
    // were found.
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
