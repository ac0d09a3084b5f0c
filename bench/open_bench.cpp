// Opening a lesson as the reader does it, beside what a Qt program would do
// with the toolkit's rich-text classes, and the reader's memory while it
// pages through the almanac.
//
// BM_OpenLesson: the reader's own window (the real ReaderWindow with its
// settings in a file of a fresh folder, its face "David CLM" when
// installed, a 520 x 720 window), and per iteration what the Right arrow
// does: the key event, the next lesson loaded, decompressed and laid out
// and its page painted into the back buffer, then a synchronous repaint
// that puts the back buffer on the window.
// BM_QTextDocumentOpen: per iteration the next lesson's text as HTML with
// right-to-left blocks (the same text, fonts and indents, made before
// timing) set into a QTextDocument, laid out at the view's width and its
// first page drawn into an image of the view's size.
// BM_PaintPage: the floor under BM_OpenLesson, the reader's paint of the
// page alone (the window's paint message: the same glyphs drawn with the
// same QPainter calls any Qt program makes), nothing loaded or laid out.
// BM_QTextDocumentDraw: the same for the reference, its first page drawn
// from a document laid out before. All go through the 163 lessons in turn.
// BM_ScrollOneRow: Psalm 119 (lesson 119) in the reader's window, its page
// brought one row on in the back buffer as the Down and Up arrows do it,
// down and up in turn from the middle of the psalm; BM_RepaintPage: the
// same page painted whole, as every scroll was before the rows that stay
// in view kept their pixels.
//
// With --memory the program runs no benchmark: it opens the first lesson,
// pages through every lesson twice with the Right arrow, and prints
// "FIRST_KIB AFTER_KIB", the resident set (VmRSS) after the first lesson
// and after the paging.
//
//   build/release/bench/open_bench [--memory | benchmark options]
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/almanac_setup.h"
#include "app/startup.h"
#include "platform/file_registry.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "qt/qt_bitmaps.h"
#include "qt/qt_clipboard.h"
#include "qt/qt_dialog_host.h"
#include "qt/qt_shell.h"
#include "qt/reader_window.h"
#include "qt_reference.h"
#include "state/app_state.h"
#include "store/lesson_store.h"
#include "view/paint.h"
#include "view/scrolling.h"
#include "view/text_view.h"

namespace {

// The reader as RunReader starts it, without its single running copy.
struct Reader {
    QTemporaryDir folder;
    tav::FileRegistry registry;
    tav::qt::QtShell shell;
    tav::qt::QtDialogHost dialogs;
    tav::qt::QtClipboard clipboard;
    tav::QtBitmaps bitmaps;
    std::unique_ptr<tav::qt::ReaderWindow> window;

    bool Start() {
        const QString path = folder.filePath(QStringLiteral("registry.reg"));
        QFile file(path);
        if (!folder.isValid() || !file.open(QIODevice::WriteOnly))
            return false;
        // A reader whose face was chosen: the first start's dialog stays shut.
        if (QFontDatabase::families().contains(QStringLiteral("David CLM")))
            file.write(
                "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n"
                "\"FontName\"=\"David CLM\"\n");
        file.close();
        registry.Open(path.toStdString());
        tav::gPlatform.registry = &registry;
        tav::gPlatform.shell = &shell;
        tav::gPlatform.dialogs = &dialogs;
        tav::gPlatform.clipboard = &clipboard;
        tav::gPlatform.bitmaps = &bitmaps;
        tav::BeginStartup(u"");
        tav::gApp.pageMargins = true;
        tav::LoadSession();
        window = std::make_unique<tav::qt::ReaderWindow>();
        tav::gPlatform.window = window.get();
        window->resize(520, 720);
        window->show();
        window->Create();
        QApplication::processEvents();
        window->view()->repaint();
        return tav::gApp.mainView != nullptr && tav::gApp.lesson != 0;
    }

    // The Right arrow, and the page it brings painted.
    void NextLesson() {
        QWidget* view = window->view();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QApplication::sendEvent(view, &release);
        view->repaint();
    }

    ~Reader() {
        if (window != nullptr)
            window->DestroyWindow(window->handle());
        window.reset();
        tav::gPlatform.window = nullptr;
    }
};

Reader* gReader = nullptr;

void BM_OpenLesson(benchmark::State& state) {
    for (auto _ : state)
        gReader->NextLesson();
    state.counters["lessons"] = static_cast<double>(state.iterations());
}

// Each lesson's page painted again, the step to it left out of the time.
void BM_PaintPage(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        gReader->NextLesson();
        state.ResumeTiming();
        gReader->window->Send(tav::kWmPaint, 0, 0);
    }
}

// Psalm 119 in the reader's window, a third of the way down.
bool ShowPsalm119() {
    while (tav::gApp.lesson != 119)
        gReader->NextLesson();
    tav::TextView* view = tav::gApp.mainView;
    view->topRow = static_cast<uint16_t>(view->rowCount / 3);
    tav::PaintView(view, tav::Background::kErase);
    return view->rowCount > 10;
}

void BM_ScrollOneRow(benchmark::State& state) {
    if (!ShowPsalm119()) {
        state.SkipWithError("Psalm 119 is too short to scroll");
        return;
    }
    int32_t rows = 1;
    for (auto _ : state) {
        tav::ScrollBy(tav::gApp.mainView, rows);
        rows = -rows;
    }
}

void BM_RepaintPage(benchmark::State& state) {
    if (!ShowPsalm119()) {
        state.SkipWithError("Psalm 119 is too short to scroll");
        return;
    }
    tav::TextView* view = tav::gApp.mainView;
    const uint16_t top = view->topRow;
    int32_t rows = 1;
    for (auto _ : state) {
        view->topRow = static_cast<uint16_t>(top + (rows > 0 ? 1 : 0));
        tav::PaintView(view, tav::Background::kErase);
        rows = -rows;
    }
}

// The reference's input: every lesson as HTML, in the reader's fonts.
std::vector<QString> LessonsAsHtml(int width) {
    std::vector<QString> out;
    for (int32_t n = tav::kFirstLesson; n <= tav::kLastLesson; ++n) {
        tav::Owned<uint8_t> document(tav::LoadLesson(n, nullptr));
        if (document == nullptr)
            return {};
        out.push_back(
            tav::bench::Html(tav::bench::Paragraphs(document.get(), tav::gApp.font, width)));
    }
    return out;
}

// The reader's face at its size, the documents' default font.
QFont ReadingFont() {
    tav::LogicalFont logical{};
    std::memcpy(logical.faceName, tav::gApp.font.faceName, sizeof(logical.faceName));
    logical.height = tav::StyleFontHeight(0, tav::gApp.font.height);
    return tav::QtSurface::MakeFont(logical);
}

// What both reference cases work on: the view's size, every lesson as HTML
// and the reader's font; Usable is false (the case skipped) when a lesson
// could not be loaded.
struct ReferenceInput {
    int width = tav::gApp.mainView->width;
    int height = tav::gApp.mainView->height;
    std::vector<QString> html = LessonsAsHtml(width);
    QFont font = ReadingFont();

    bool Usable(benchmark::State& state) const {
        if (html.empty())
            state.SkipWithError("a lesson could not be loaded");
        return !html.empty();
    }
};

// `document` made from `html` in `font` and laid out at `width`.
void LayOut(QTextDocument* document, const QString& html, const QFont& font, int width) {
    document->setDefaultFont(font);
    document->setDocumentMargin(0);
    document->setHtml(html);
    document->setTextWidth(width);
    benchmark::DoNotOptimize(document->documentLayout()->documentSize());
}

void BM_QTextDocumentOpen(benchmark::State& state) {
    const ReferenceInput input;
    if (!input.Usable(state))
        return;
    QImage page(input.width, input.height, QImage::Format_RGB32);
    size_t next = 0;
    for (auto _ : state) {
        QTextDocument document;
        LayOut(&document, input.html[next], input.font, input.width);
        page.fill(Qt::white);
        QPainter painter(&page);
        document.drawContents(&painter, QRectF(0, 0, input.width, input.height));
        next = (next + 1) % input.html.size();
    }
    state.counters["lessons"] = static_cast<double>(state.iterations());
}

// The reference's own paint: the first page of each lesson, laid out before
// the timing, drawn into the image.
void BM_QTextDocumentDraw(benchmark::State& state) {
    const ReferenceInput input;
    if (!input.Usable(state))
        return;
    std::vector<std::unique_ptr<QTextDocument>> documents;
    for (const QString& lesson : input.html) {
        documents.push_back(std::make_unique<QTextDocument>());
        LayOut(documents.back().get(), lesson, input.font, input.width);
    }
    QImage page(input.width, input.height, QImage::Format_RGB32);
    size_t next = 0;
    for (auto _ : state) {
        page.fill(Qt::white);
        QPainter painter(&page);
        documents[next]->drawContents(&painter, QRectF(0, 0, input.width, input.height));
        next = (next + 1) % documents.size();
    }
}

// VmRSS of this process in KiB, or -1.
long ResidentKib() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof(line), status) != nullptr) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kib = std::strtol(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kib;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    std::string message;
    if (tav::InstallAlmanac(nullptr, tav::EmbeddedAlmanac(), &message) != 0) {
        std::fprintf(stderr, "open_bench: %s\n", message.c_str());
        return 1;
    }
    int status = 0;
    {
        Reader reader;
        if (!reader.Start()) {
            std::fprintf(stderr, "open_bench: the reader did not open a lesson\n");
            return 1;
        }
        gReader = &reader;
        const uint16_t shown = tav::gApp.lesson;
        reader.NextLesson();
        if (tav::gApp.lesson == shown) {
            std::fprintf(stderr, "open_bench: the Right arrow did not open another lesson\n");
            return 1;
        }
        if (argc == 2 && std::strcmp(argv[1], "--memory") == 0) {
            const long first = ResidentKib();
            for (int i = 0; i < 2 * tav::kLastLesson; ++i)
                reader.NextLesson();
            std::printf("%ld %ld\n", first, ResidentKib());
        } else {
            // Whole rounds of the almanac, so that every lesson counts alike.
            benchmark::RegisterBenchmark("BM_OpenLesson", BM_OpenLesson)
                ->Iterations(3 * tav::kLastLesson)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("BM_QTextDocumentOpen", BM_QTextDocumentOpen)
                ->Iterations(3 * tav::kLastLesson)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("BM_PaintPage", BM_PaintPage)
                ->Iterations(3 * tav::kLastLesson)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("BM_QTextDocumentDraw", BM_QTextDocumentDraw)
                ->Iterations(3 * tav::kLastLesson)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("BM_ScrollOneRow", BM_ScrollOneRow)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("BM_RepaintPage", BM_RepaintPage)
                ->Unit(benchmark::kMicrosecond);
            benchmark::Initialize(&argc, argv);
            if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
                status = 2;
            } else {
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
            }
        }
        gReader = nullptr;
    }
    tav::ReleaseAlmanac();
    tav::ReleaseConversionBuffer(&tav::gConversion);
    return status;
}
