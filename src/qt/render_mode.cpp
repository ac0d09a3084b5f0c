/*
 * Implements the command-line render mode: it parses the arguments after "--render", loads and
 * checks one lesson, and lays it out in a text view over an offscreen QtSurface of the requested
 * size. It then paints the view with the options applied and saves the surface's image as a PNG.
 * RunRenderMode is the entry point: it parses first and exits with status 2 on bad arguments, then
 * selects Qt's offscreen platform before creating the QGuiApplication. RenderLesson returns 1 when
 * the lesson cannot be loaded, laid out or saved, and 0 otherwise.
 */
#include "qt/render_mode.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/print_lesson.h"
#include "platform/alloc.h"
#include "platform/console_shell.h"
#include "platform/platform.h"
#include "platform/result.h"
#include "platform/utf.h"
#include "qt/qt_surface.h"
#include "state/app_state.h"
#include "store/display_text.h"
#include "store/document.h"
#include "store/lesson_store.h"
#include "view/layout.h"
#include "view/paint.h"
#include "view/text_view.h"

namespace tav {

namespace {

const char kUsage[] =
    "usage: tavrelon --render N -o FILE.png [--size WxH] [--top ROW] [--font FACE]\n"
    "                [--font-size H] [--base 97|224|1488] [--reverse] [--banner]\n"
    "                [--highlight START:END]\n";

// ParseRenderOptions' error for a lesson number it cannot take, which the
// mode reports in the words every mode uses.
const char kLessonRangeError[] = "a lesson number from 1 to 163 comes first";

// Takes only a whole decimal number with nothing after it, within low..high. For example, "12x"
// stops at 'x' and fails, and "" fails because end stays at text. On failure *out is left
// untouched.
bool ParseInt(const char* text, int32_t low, int32_t high, int32_t* out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < low || value > high)
        return false;
    *out = static_cast<int32_t>(value);
    return true;
}

bool ParsePair(const char* text, char separator, int32_t low, int32_t high, int32_t* a,
               int32_t* b) {
    // Splits at the first separator only, so "800x600x2" gives "800" and "600x2", and the second
    // part then fails. Both parts are held to the same range.
    const char* split = std::strchr(text, separator);
    if (split == nullptr)
        return false;
    const std::string first(text, split);
    return ParseInt(first.c_str(), low, high, a) && ParseInt(split + 1, low, high, b);
}

}  // namespace

// argv[0] must be the lesson number. Options may follow in any order, and a repeated option
// overwrites the earlier value.
bool ParseRenderOptions(int argc, char** argv, RenderOptions* options, std::string* error) {
    if (argc < 1 || !ParseLessonArgument(argv[0], &options->lesson)) {
        *error = kLessonRangeError;
        return false;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (arg == "--reverse") {
            options->reverse = true;
            continue;
        }
        if (arg == "--banner") {
            options->banner = true;
            continue;
        }
        // Every option other than the two flags needs a value. An unknown option at the very end
        // is therefore reported as "unknown option or missing value".
        if (value == nullptr) {
            *error = "unknown option or missing value: " + arg;
            return false;
        }
        // Consumes the value so the next pass does not read it as an option.
        ++i;
        if (arg == "-o") {
            options->output = value;
        } else if (arg == "--size") {
            ok = ParsePair(value, 'x', 1, 8192, &options->width, &options->height);
        } else if (arg == "--top") {
            ok = ParseInt(value, 0, 65535, &options->topRow);
        } else if (arg == "--font") {
            options->face = value;
            ok = !options->face.empty() && options->face.size() < 32;
        } else if (arg == "--font-size") {
            ok = ParseInt(value, -1000, 1000, &options->fontHeight);
        } else if (arg == "--base") {
            // The range check alone would let through 98..1487; the equality tests narrow it to
            // the three bases.
            ok = ParseInt(value, 97, 1488, &options->asciiBase) &&
                 (options->asciiBase == 97 || options->asciiBase == 224 ||
                  options->asciiBase == 1488);
        } else if (arg == "--highlight") {
            ok = ParsePair(value, ':', 0, 65535, &options->highlightStart, &options->highlightEnd);
        } else {
            *error = "unknown option: " + arg;
            return false;
        }
        if (!ok) {
            *error = "bad value for " + arg + ": " + value;
            return false;
        }
    }
    // -o is the only option that must be given.
    if (options->output.empty()) {
        *error = "-o FILE.png is required";
        return false;
    }
    return true;
}

int RenderLesson(const RenderOptions& options) {
    // Damaged data is reported on stderr in this mode.
    ConsoleShell console;
    // The console shell is installed only when no shell is set, and removed at the end only if it
    // is still this one, so a caller's shell stays in place.
    if (gPlatform.shell == nullptr)
        gPlatform.shell = &console;

    // An empty face: the reading face the reader itself falls back to.
    QtSurface::UseReadingFaceAsDefault();
    FontSpec font{};
    CopyFaceName(font.faceName, Utf8ToUtf16(options.face).c_str());
    font.height = options.fontHeight;
    font.asciiBase = options.asciiBase;

    int status = 0;
    int32_t code = 0;
    DocumentCheck check{};
    uint8_t* document = LoadLessonChecked(options.lesson, &code, &check);
    TextView* view = nullptr;
    QtSurface surface(options.width, options.height, 1.0);
    if (document == nullptr) {
        PrintLoadFailure(options.lesson, code, check);
        status = 1;
    } else {
        const SurfaceRect rect{0, 0, options.width, options.height};
        view = CreateTextView(&surface, &rect, font, 100);
        // A view that cannot be created is treated as kNoMemory, so both failures take the same
        // error path.
        const int32_t laid = view != nullptr
                                 ? LayoutDocument(view, document, PreviousDocument::kRelease)
                                 : kNoMemory;
        if (laid != kOk) {
            Free(document);  // a refused document stays ours
            std::fprintf(stderr, "tavrelon: lesson %d cannot be laid out (%d)\n", options.lesson,
                         laid);
            status = 1;
        } else {
            view->reverse = options.reverse;
            // These casts cannot truncate, because the parser limited topRow and the highlight
            // bounds to 0..65535.
            view->topRow = static_cast<uint16_t>(options.topRow);
            view->highlightStart = static_cast<uint16_t>(options.highlightStart);
            view->highlightEnd = static_cast<uint16_t>(options.highlightEnd);
            PaintView(view, Background::kErase);
            // The banner is drawn after the page, so it lies over it.
            if (options.banner)
                ShowTitleBanner(view);
            if (!surface.Image().save(QString::fromStdString(options.output), "PNG")) {
                std::fprintf(stderr, "tavrelon: cannot write %s\n", options.output.c_str());
                status = 1;
            }
        }
    }
    // Reached on every path, including a failed load or layout.
    DestroyTextView(view);
    ReleaseConversionBuffer(&gConversion);
    if (gPlatform.shell == &console)
        gPlatform.shell = nullptr;
    return status;
}

int RunRenderMode(int argc, char** argv) {
    RenderOptions options;
    std::string error;
    // Skips the program name and "--render", so for "tavrelon --render 5 -o a.png" the parser sees
    // 3 arguments starting at "5".
    if (!ParseRenderOptions(argc - 2, argv + 2, &options, &error)) {
        if (error == kLessonRangeError)
            PrintLessonRangeError("--render");
        else
            std::fprintf(stderr, "tavrelon: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    // Rendering never needs a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only the program name is handed to Qt, so the render options are not parsed as Qt's own.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    return RenderLesson(options);
}

}  // namespace tav
