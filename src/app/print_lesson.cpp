/*
 * Runs the display-less --print and --rtf modes. PrintLessonCommand reads the arguments and
 * installs a console shell; when no lesson is named it also installs a read-only settings
 * registry. It then renders the lesson through RenderLessonText and writes the result to stdout.
 * RenderLessonText loads the lesson, builds Copy's text for the whole lesson or a verse span, and
 * turns that text into UTF-8 or Rich Text. The hooks are removed before any result is reported,
 * and each outcome becomes exit status 0, 1 or 2 with one message on stderr.
 */
#include "app/print_lesson.h"

#include <cstdio>
#include <cstring>

#include "calendar/daily_lesson.h"
#include "clipboard/copy_text.h"
#include "clipboard/rtf.h"
#include "platform/alloc.h"
#include "platform/console_shell.h"
#include "platform/file_registry.h"
#include "platform/platform.h"
#include "platform/utf.h"
#include "settings/settings.h"
#include "state/app_state.h"
#include "store/display_text.h"
#include "store/document.h"
#include "store/lesson_store.h"

namespace tav {
namespace {

// The exit statuses of the mode: printed, could not be loaded or written, and usage.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

}  // namespace

bool ParseLessonArgument(const char* text, int32_t* lesson) {
    const size_t length = std::strlen(text);
    // A leading zero is refused before any counting, so "0" and "07" fail while "7" passes; four
    // or more digits can never name a lesson.
    if (length == 0 || length > 3 || text[0] == '0')
        return false;
    int32_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        n = n * 10 + (text[i] - '0');
    }
    // Three digits can still be out of range: "999" parses to 999 and is refused here.
    if (!IsLessonNumber(n))
        return false;
    *lesson = n;
    return true;
}

void PrintLessonRangeError(const char* option) {
    std::fprintf(stderr, "tavrelon: %s takes one lesson number from %d to %d\n", option,
                 kFirstLesson, kLastLesson);
}

int32_t LessonToOpenNow(int32_t force) {
    // The choice the reader would make at start, from the stored settings,
    // without writing anything: only the values the choice depends on are
    // read, and the registry is never flushed.
    const auto flags =
        static_cast<uint32_t>(ReadSetting(u"Flags", static_cast<int32_t>(kDefaultAppFlags)));
    const auto lesson = static_cast<uint16_t>(ReadSetting(u"Lesson", 0));
    return LessonForStart(lesson, (flags & FlagManualLesson) != 0, force);
}

void PrintLoadFailure(int32_t lesson, int32_t code, const DocumentCheck& check) {
    if (code == kLoadMalformed) {
        // In the words `almanac check` uses for the same damage.
        char text[128];
        DocumentCheckText(check, text, sizeof text);
        std::fprintf(stderr, "tavrelon: lesson %d cannot be loaded: %s\n", lesson, text);
        return;
    }
    std::fprintf(stderr, "tavrelon: lesson %d cannot be loaded: %s (code %d)\n", lesson,
                 LoadErrorText(code), code);
}

int32_t RenderLessonText(int32_t lesson, LessonOutput output, std::string* text, int32_t* loadError,
                         DocumentCheck* check, const VerseSpan* verses) {
    text->clear();
    int32_t code = 0;
    Owned<uint8_t> document(LoadLessonChecked(lesson, &code, check));
    if (document == nullptr) {
        if (loadError != nullptr)
            *loadError = code;
        // A null document that comes back without a code still counts as a failure, reported as
        // kLoadNoResource.
        return code != 0 ? code : kLoadNoResource;
    }
    DocumentRange range{};
    if (verses != nullptr && !FindVerses(document.get(), verses->first, verses->last, &range))
        return kNoVerses;
    // Copy's text with Unicode Hebrew letters and Reverse off: Hebrew runs
    // in reading order.
    CopyText copy{};
    const ConversionMode hebrew{kBaseUnicode, true};
    const int made = verses != nullptr
                         ? MakeSelectionCopy(document.get(), range, hebrew, LineEnds::kLf, &copy)
                         : MakeCopyTextOf(document.get(), nullptr, hebrew, LineEnds::kLf, &copy);
    if (made != kOk)
        return made;
    int32_t result = 0;
    // The Rich Text request carries only the text, its line attributes and its line count; its
    // other fields stay null or 0.
    if (output == LessonOutput::kRtf) {
        size_t length = 0;
        Owned<char> rtf(MakeRtfCopy(
            RtfRequest{nullptr, 0, nullptr, RtfText{copy.text, copy.lineAttributes, copy.lineCount},
                       nullptr},
            &length));
        if (rtf != nullptr)
            text->assign(rtf.get(), length);
        else
            result = kNoMemory;
    } else {
        *text = Utf16ToUtf8(copy.text);
    }
    ReleaseCopyText(&copy);
    return result;
}

bool ParseVerses(const char* text, VerseSpan* verses) {
    // A, or A-B with A <= B, each 1 to 3 digits without a leading zero.
    int32_t numbers[2] = {0, 0};
    int count = 0;
    const char* at = text;
    // At most two numbers are read. A second '-' after B lets count reach 2, and that case is
    // refused below.
    for (; count < 2; ++count) {
        int digits = 0;
        if (*at == '0')
            return false;
        // Up to four digits are taken so that an over-long number fails on its length: "1234"
        // stops with digits 4.
        while (*at >= '0' && *at <= '9' && digits < 4) {
            numbers[count] = numbers[count] * 10 + (*at++ - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3)
            return false;
        if (*at != '-')
            break;
        ++at;
    }
    if (*at != 0 || count == 2)
        return false;
    verses->first = numbers[0];
    // Example: "3-5" gives first 3 and last 5, "4" gives 4 to 4, and "5-3" returns false.
    verses->last = count == 1 ? numbers[1] : numbers[0];
    return verses->first <= verses->last;
}

int PrintLessonCommand(int argc, char** args, bool today, LessonOutput output) {
    const char* option = output == LessonOutput::kRtf ? "--rtf" : "--print";
    int32_t lesson = 0;
    // --verses A-B may follow the lesson number.
    VerseSpan verses{};
    bool withVerses = false;
    // --verses is only recognised as the last two arguments; what remains before it may be at most
    // the lesson number.
    if (argc >= 2 && std::strcmp(args[argc - 2], "--verses") == 0) {
        if (!ParseVerses(args[argc - 1], &verses)) {
            std::fprintf(stderr, "tavrelon: --verses takes A or A-B, verse numbers with A <= B\n");
            return kExitUsage;
        }
        withVerses = true;
        argc -= 2;
    }
    if (argc > 1 || (argc == 1 && !ParseLessonArgument(args[0], &lesson))) {
        PrintLessonRangeError(option);
        return kExitUsage;
    }
    // The services of this display-less mode, for its whole run: message
    // boxes (damaged data) go to stderr, and the stored settings are read
    // (never written) to find the lesson the reader would open.
    ConsoleShell console;
    FileRegistry registry;
    // An existing shell is kept; the console is installed, and later removed, only when no shell
    // is set.
    if (gPlatform.shell == nullptr)
        gPlatform.shell = &console;
    if (argc == 0) {
        registry.Open(FileRegistry::DefaultPath(), RegistryAccess::kReadOnly);
        gPlatform.registry = &registry;
        lesson = LessonToOpenNow(today ? 1 : 0);
    }
    std::string text;
    int32_t loadError = 0;
    DocumentCheck check{};
    int32_t result = 0;
    // A number outside the range is not rendered; it is reported once the hooks are undone.
    if (lesson >= kFirstLesson && lesson <= kLastLesson)
        result = RenderLessonText(lesson, output, &text, &loadError, &check,
                                  withVerses ? &verses : nullptr);
    // The console and the registry are locals of this function, so the hooks must stop pointing at
    // them before it returns.
    if (gPlatform.shell == &console)
        gPlatform.shell = nullptr;
    if (gPlatform.registry == &registry)
        gPlatform.registry = nullptr;
    ReleaseConversionBuffer(&gConversion);
    if (!IsLessonNumber(lesson)) {
        PrintLessonRangeError(option);
        return kExitUsage;
    }
    // kNoVerses is tested first because it is not a load error and leaves loadError at 0.
    if (result == kNoVerses) {
        std::fprintf(stderr, "tavrelon: lesson %d has no verse %d\n", lesson, verses.first);
        return kExitFailed;
    }
    if (result != 0) {
        if (loadError != 0)
            PrintLoadFailure(lesson, loadError, check);
        else
            std::fprintf(stderr, "tavrelon: lesson %d cannot be rendered as text\n", lesson);
        return kExitFailed;
    }
    // A short write or a failed flush counts as a failure, so a closed pipe gives status 1.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        std::fputs("tavrelon: cannot write the lesson to stdout\n", stderr);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace tav
