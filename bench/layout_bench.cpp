// LayoutDocument with the Qt surface's real font metrics, beside QTextLayout
// breaking the same paragraphs at the same width in the same fonts, for two
// documents: a generated sample of about 60 KB (three times the largest
// lesson, to show how the breaker scales) and Psalm 119 of the built-in
// almanac, its largest lesson (20,865 bytes), each at the handheld's
// 240 px and the desktop window's 520 px. Offscreen, no display.
//
//   build/release/bench/layout_bench [--benchmark_repetitions=N ...]
//
// Each case lays the whole document out once per iteration; "lines" counts
// the lines each made. QTextLayout does more (shaping, full bidi, grapheme
// rules); the comparison shows what the reader's own breaker costs against
// the toolkit's general one. After the usual table the program prints, per
// document and width, both real times (the median when repeated) and their ratio.
// The console table is always text; --benchmark_out=FILE
// --benchmark_out_format=json writes the machine-readable form beside it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextLayout>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/almanac_setup.h"
#include "common/sample_document.h"
#include "platform/alloc.h"
#include "qt/qt_surface.h"
#include "qt_reference.h"
#include "state/app_state.h"
#include "store/display_text.h"
#include "store/document.h"
#include "store/lesson_store.h"
#include "view/layout.h"
#include "view/text_view.h"

namespace {

// The handheld's column and the desktop window's default one.
constexpr int kWidths[] = {240, 520};
constexpr int kHeight = 294;
constexpr int32_t kLargestLesson = 119;  // Psalm 119

tav::FontSpec BenchFont() {
    tav::FontSpec font{};
    if (QFontDatabase::families().contains(QStringLiteral("David CLM"))) {
        const char16_t face[] = u"David CLM";
        std::memcpy(font.faceName, face, sizeof(face));
    }
    font.height = 0;
    font.asciiBase = tav::kBaseUnicode;
    return font;
}

// The bytes of a document up to its end marker.
size_t DocumentSize(const uint8_t* document) {
    tav::DocumentRecord record{};
    const uint8_t* at = document;
    while (tav::ReadRecord(at, &record))
        at = record.next;
    return static_cast<size_t>(at - document);
}

// A document as LoadLesson hands it over (end marker and padding, owned by
// the caller, released with tav::Free), or nullptr.
using DocumentSource = uint8_t* (*)();

uint8_t* SampleLong() {
    const std::vector<uint8_t> doc = tav::tools::SampleDocument(tav::tools::kSampleLong);
    auto* bytes = static_cast<uint8_t*>(tav::Alloc(doc.size() + tav::kDocumentPadding));
    if (bytes == nullptr)
        return nullptr;
    std::memcpy(bytes, doc.data(), doc.size());
    std::memset(bytes + doc.size(), 0, tav::kDocumentPadding);
    return bytes;
}

uint8_t* LargestLesson() {
    return tav::LoadLesson(kLargestLesson, nullptr);
}

struct Document {
    const char* name;
    DocumentSource source;
};

const Document kDocuments[] = {
    {"sample_long", &SampleLong},
    {"psalm119", &LargestLesson},
};

void BM_LayoutDocument(benchmark::State& state, DocumentSource source, int width) {
    tav::gApp.font = BenchFont();
    tav::QtSurface surface(width, kHeight);
    const tav::SurfaceRect rect{0, 0, width, kHeight};
    tav::TextView* view = tav::CreateTextView(&surface, &rect, tav::gApp.font, 100);
    uint8_t* document = source();
    if (view == nullptr || document == nullptr) {
        tav::Free(document);
        tav::DestroyTextView(view);
        state.SkipWithError("no view or no document");
        return;
    }
    const size_t size = DocumentSize(document);
    if (tav::LayoutDocument(view, document, tav::PreviousDocument::kRelease) != 0) {
        tav::Free(document);  // a refused document stays ours
        tav::DestroyTextView(view);
        state.SkipWithError("layout failed");
        return;
    }
    for (auto _ : state) {
        tav::LayoutDocument(view, view->document, tav::PreviousDocument::kKeep);
        benchmark::DoNotOptimize(view->lineCount);
    }
    state.counters["lines"] = view->lineCount;
    state.counters["bytes"] = static_cast<double>(size);
    tav::DestroyTextView(view);
    tav::ReleaseConversionBuffer(&tav::gConversion);
}

void BM_QTextLayout(benchmark::State& state, DocumentSource source, int width) {
    const tav::FontSpec fontSpec = BenchFont();
    uint8_t* document = source();
    if (document == nullptr) {
        state.SkipWithError("no document");
        return;
    }
    const size_t size = DocumentSize(document);
    const std::vector<tav::bench::Paragraph> paragraphs =
        tav::bench::Paragraphs(document, fontSpec, width);
    tav::Free(document);
    int lines = 0;
    for (auto _ : state) {
        lines = 0;
        for (const tav::bench::Paragraph& p : paragraphs) {
            QTextLayout layout(p.text, p.font);
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            option.setTextDirection(p.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(p.width);
                ++lines;
            }
            layout.endLayout();
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
    state.counters["bytes"] = static_cast<double>(size);
}

std::string CaseName(const Document& doc, int width) {
    return std::string(doc.name) + "/" + std::to_string(width);
}

// The console table as usual, and each case's real time per iteration kept
// (the median of repetitions when there are any) for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && medians_.count(name) == 0))
                times_[name] = {run.GetAdjustedRealTime(),
                                benchmark::GetTimeUnitString(run.time_unit)};
            if (median)
                medians_[name] = true;
        }
    }

    void PrintRatios() const {
        bool header = false;
        for (const Document& doc : kDocuments) {
            for (const int width : kWidths) {
                const std::string name = CaseName(doc, width);
                const auto own = times_.find("BM_LayoutDocument/" + name);
                const auto qt = times_.find("BM_QTextLayout/" + name);
                if (own == times_.end() || qt == times_.end() || own->second.first <= 0)
                    continue;
                if (!header) {
                    std::printf("\n%-16s %16s %16s %18s\n", "document/width", "LayoutDocument",
                                "QTextLayout", "QTextLayout/ours");
                    header = true;
                }
                std::printf("%-16s %13.3f %-2s %13.3f %-2s %18.2f\n", name.c_str(),
                            own->second.first, own->second.second, qt->second.first,
                            qt->second.second, qt->second.first / own->second.first);
            }
        }
    }

  private:
    std::map<std::string, std::pair<double, const char*>> times_;
    std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    std::string message;
    if (tav::InstallAlmanac(nullptr, tav::EmbeddedAlmanac(), &message) != 0) {
        std::fprintf(stderr, "layout_bench: %s\n", message.c_str());
        return 1;
    }
    for (const Document& doc : kDocuments) {
        for (const int width : kWidths) {
            const std::string name = CaseName(doc, width);
            benchmark::RegisterBenchmark(("BM_LayoutDocument/" + name).c_str(), BM_LayoutDocument,
                                         doc.source, width)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_QTextLayout/" + name).c_str(), BM_QTextLayout,
                                         doc.source, width)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    // Colour only on a terminal, as the library's own console reporter does.
    RatioReporter reporter(isatty(fileno(stdout)) != 0 ? benchmark::ConsoleReporter::OO_Color
                                                       : benchmark::ConsoleReporter::OO_None);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    tav::ReleaseAlmanac();
    return 0;
}
