// LayoutDocument of a long lesson (about 60 KB, the size of the largest) with
// the Qt surface's real font metrics, beside QTextLayout breaking the same
// paragraphs at the same width in the same fonts. Offscreen, no display.
//
//   build/release/bench/layout_bench
//
// Both lay the whole document out once per iteration; "lines" counts the
// lines each made. QTextLayout does more (shaping, full bidi, grapheme
// rules); the comparison shows what the reader's own breaker costs against
// the toolkit's general one.

#include <benchmark/benchmark.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextLayout>
#include <cstring>
#include <vector>

#include "app/app_state.h"
#include "common/sample_document.h"
#include "platform/alloc.h"
#include "qt/qt_surface.h"
#include "store/display_text.h"
#include "store/document.h"
#include "view/layout.h"
#include "view/text_view.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 294;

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

uint8_t* LongDocument(size_t* size) {
    const std::vector<uint8_t> doc = tav::tools::SampleDocument(tav::tools::kSampleLong);
    auto* bytes = static_cast<uint8_t*>(tav::Alloc(doc.size() + 3));
    std::memcpy(bytes, doc.data(), doc.size());
    std::memset(bytes + doc.size(), 0, 3);
    *size = doc.size();
    return bytes;
}

void BM_LayoutDocument(benchmark::State& state) {
    tav::gApp.font = BenchFont();
    tav::QtSurface surface(kWidth, kHeight);
    const tav::SurfaceRect rect{0, 0, kWidth, kHeight};
    tav::TextView* view = tav::CreateTextView(&surface, &rect, tav::gApp.font, 100);
    size_t size = 0;
    if (tav::LayoutDocument(view, LongDocument(&size), true) != 0) {
        state.SkipWithError("layout failed");
        return;
    }
    for (auto _ : state) {
        tav::LayoutDocument(view, view->document, false);
        benchmark::DoNotOptimize(view->lineCount);
    }
    state.counters["lines"] = view->lineCount;
    state.counters["bytes"] = static_cast<double>(size);
    tav::DestroyTextView(view);
    tav::ReleaseConversionBuffer(&tav::gConversion);
}
BENCHMARK(BM_LayoutDocument)->Unit(benchmark::kMillisecond);

struct Paragraph {
    QString text;  // in reading order
    QFont font;
    qreal width;
    bool rightToLeft;
};

// The text records of the document as QTextLayout takes them: reading order,
// the record's style font, the width the view leaves it.
std::vector<Paragraph> Paragraphs(const uint8_t* document, const tav::FontSpec& spec) {
    std::vector<Paragraph> out;
    tav::DocumentRecord record{};
    for (const uint8_t* at = document; tav::ReadRecord(at, &record); at = record.next) {
        if (tav::IsRuleRecord(record.attribute) || record.textLength == 0)
            continue;
        const bool hebrew = tav::IsHebrewRun(record.attribute);
        QString text;
        for (uint32_t i = 0; i < record.textLength; ++i) {
            const uint8_t b = hebrew ? record.text[record.textLength - 1 - i] : record.text[i];
            const bool letter = hebrew && b >= tav::kFirstLetter && b <= tav::kLastLetter;
            text.append(QChar(letter ? spec.asciiBase + (b - tav::kFirstLetter) : b));
        }
        tav::LogicalFont logical{};
        std::memcpy(logical.faceName, spec.faceName, sizeof(logical.faceName));
        const uint8_t style = tav::StyleCode(record.attribute);
        logical.height = tav::StyleFontHeight(style, spec.height);
        logical.weight = tav::IsBold(style) ? tav::kWeightBold : tav::kWeightNormal;
        const QFont font = tav::QtSurface::MakeFont(logical);
        out.push_back(Paragraph{
            text, font, static_cast<qreal>(kWidth - tav::Indent(record.parameter)), hebrew});
    }
    return out;
}

void BM_QTextLayout(benchmark::State& state) {
    const tav::FontSpec spec = BenchFont();
    size_t size = 0;
    uint8_t* document = LongDocument(&size);
    const std::vector<Paragraph> paragraphs = Paragraphs(document, spec);
    tav::Free(document);
    int lines = 0;
    for (auto _ : state) {
        lines = 0;
        for (const Paragraph& p : paragraphs) {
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
BENCHMARK(BM_QTextLayout)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
