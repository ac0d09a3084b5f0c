#include "app/print_lesson.h"

#include <cstdio>
#include <cstring>

#include "calendar/daily_lesson.h"
#include "clipboard/copy_lesson.h"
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

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

}  // namespace

bool ParseLessonArgument(const char* text, int32_t* lesson) {
    const size_t length = std::strlen(text);
    if (length == 0 || length > 3 || text[0] == '0')
        return false;
    int32_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        n = n * 10 + (text[i] - '0');
    }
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
                         DocumentCheck* check) {
    text->clear();
    int32_t code = 0;
    Owned<uint8_t> document(LoadLessonChecked(lesson, &code, check));
    if (document == nullptr) {
        if (loadError != nullptr)
            *loadError = code;
        return code != 0 ? code : kLoadNoResource;
    }
    int result = kOk;
    Owned<char16_t> copy(MakeCopyText(document.get(), kBaseUnicode, false, 0, &result));
    if (copy == nullptr)
        return result;

    if (output == LessonOutput::kRtf) {
        size_t length = 0;
        Owned<char> rtf(MakeRtfDocument(nullptr, 0, copy.get(), &length));
        if (rtf == nullptr)
            return kNoMemory;
        text->assign(rtf.get(), length);
        return 0;
    }
    const std::string utf8 = Utf16ToUtf8(copy.get());
    text->reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
            continue;
        *text += utf8[i];
    }
    return 0;
}

int PrintLessonCommand(int argc, char** args, bool today, LessonOutput output) {
    const char* option = output == LessonOutput::kRtf ? "--rtf" : "--print";
    int32_t lesson = 0;
    if (argc > 1 || (argc == 1 && !ParseLessonArgument(args[0], &lesson))) {
        PrintLessonRangeError(option);
        return kExitUsage;
    }
    // The services of this display-less mode, for its whole run: message
    // boxes (damaged data) go to stderr, and the stored settings are read
    // (never written) to find the lesson the reader would open.
    ConsoleShell console;
    FileRegistry registry;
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
    if (lesson >= kFirstLesson && lesson <= kLastLesson)
        result = RenderLessonText(lesson, output, &text, &loadError, &check);
    if (gPlatform.shell == &console)
        gPlatform.shell = nullptr;
    if (gPlatform.registry == &registry)
        gPlatform.registry = nullptr;
    ReleaseConversionBuffer(&gConversion);
    if (!IsLessonNumber(lesson)) {
        PrintLessonRangeError(option);
        return kExitUsage;
    }
    if (result != 0) {
        if (loadError != 0)
            PrintLoadFailure(lesson, loadError, check);
        else
            std::fprintf(stderr, "tavrelon: lesson %d cannot be rendered as text\n", lesson);
        return kExitFailed;
    }
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        std::fputs("tavrelon: cannot write the lesson to stdout\n", stderr);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace tav
