// What the benchmarks give Qt's own text classes to compare the reader with:
// a lesson's text records as paragraphs in reading order, in the fonts the
// reader would use, and the same as HTML with right-to-left blocks.
#pragma once

#include <QFont>
#include <QString>
#include <cstring>
#include <vector>

#include "platform/alloc.h"
#include "qt/qt_surface.h"
#include "state/app_state.h"
#include "store/display_text.h"
#include "store/document.h"

namespace tav::bench {

struct Paragraph {
    QString text;  // in reading order
    QFont font;
    qreal width;  // the width the view leaves the record
    int indent;   // what the record's level takes from the view's width
    bool rightToLeft;
};

// The text records of `document` as Qt takes them: reading order (a Hebrew
// run is stored in display order, so reversed with its brackets mirrored
// back), the record's style font in `fontSpec`'s face, the width a view of
// `width` leaves it.
inline std::vector<Paragraph> Paragraphs(const uint8_t* document, const FontSpec& fontSpec,
                                         int width) {
    std::vector<Paragraph> out;
    DocumentRecord record{};
    for (const uint8_t* at = document; ReadRecord(at, &record); at = record.next) {
        if (IsRuleRecord(record.attribute) || record.textLength == 0)
            continue;
        const bool hebrew = IsHebrewRun(record.attribute);
        // The reader's own conversion; a Hebrew run converted with the
        // Reverse choice comes out in reading order.
        Owned<char16_t> wide(ToDisplayText(record.text, nullptr, record.textLength,
                                           ModeFor(record.attribute, fontSpec.asciiBase, true)));
        if (wide == nullptr)
            continue;
        LogicalFont logical{};
        std::memcpy(logical.faceName, fontSpec.faceName, sizeof(logical.faceName));
        const uint8_t style = StyleCode(record.attribute);
        logical.height = StyleFontHeight(style, fontSpec.height);
        logical.weight = IsBold(style) ? kWeightBold : kWeightNormal;
        const int indent = Indent(record.parameter);
        out.push_back(Paragraph{QString::fromUtf16(wide.get(), record.textLength),
                                QtSurface::MakeFont(logical), static_cast<qreal>(width - indent),
                                indent, hebrew});
    }
    return out;
}

// The paragraphs as one HTML document: a block a paragraph, right-to-left
// and right-aligned for Hebrew, with its font's size and weight and its
// indent as a margin on its leading side.
inline QString Html(const std::vector<Paragraph>& paragraphs) {
    QString html = QStringLiteral("<html><body>");
    for (const Paragraph& p : paragraphs) {
        html += QStringLiteral(
                    "<p dir=\"%1\" align=\"%2\" style=\"margin:0; %3:%4px; "
                    "font-size:%5px; font-weight:%6\">")
                    .arg(p.rightToLeft ? "rtl" : "ltr", p.rightToLeft ? "right" : "left",
                         p.rightToLeft ? "margin-right" : "margin-left")
                    .arg(p.indent)
                    .arg(p.font.pixelSize() > 0 ? p.font.pixelSize() : 16)
                    .arg(p.font.bold() ? 700 : 400);
        html += p.text.toHtmlEscaped();
        html += QStringLiteral("</p>");
    }
    html += QStringLiteral("</body></html>");
    return html;
}

}  // namespace tav::bench
