// Arbitrary document bytes laid out in a view of arbitrary width (1 pixel
// included), then painted: LayoutDocument must end, never read outside the
// document nor write outside the line table, and every line it records must
// lie inside the document.
//
// Input: 2 bytes of view width (1..1024), 1 byte of view height, 1 byte of
// flags (bit 0: Reverse, bit 1: a table of 1 line to start with), then the
// document, which gets the three zero bytes LoadLesson appends.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fakes/recording_surface.h"
#include "platform/alloc.h"
#include "state/app_state.h"
#include "store/display_text.h"
#include "view/layout.h"
#include "view/paint.h"
#include "view/text_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 4 + 65535 - 3)
        return 0;
    const int32_t width = 1 + ((data[0] << 8 | data[1]) % 1024);
    const int32_t height = 1 + data[2];
    const uint8_t flags = data[3];
    data += 4;
    size -= 4;

    // An exact-size copy, so any read past the padding is caught.
    auto* document = static_cast<uint8_t*>(tav::Alloc(size + 3));
    if (document == nullptr)
        return 0;
    if (size > 0)
        std::memcpy(document, data, size);
    std::memset(document + size, 0, 3);

    tav::FontSpec font{};
    font.asciiBase = 1488;

    tav::test::RecordingSurface surface;
    surface.record = false;
    surface.charWidths[u' '] = 3;
    surface.charWidths[u'W'] = 20;
    surface.metricsByHeight[20] = tav::test::FakeMetrics{11, 22, 30, 18};
    surface.metricsByHeight[14] = tav::test::FakeMetrics{6, 12, 9, 10};
    const tav::SurfaceRect rect{0, 0, width, height};
    tav::TextView* view = tav::CreateTextView(&surface, &rect, font, (flags & 2) != 0 ? 1 : 100);
    if (view == nullptr) {
        tav::Free(document);
        return 0;
    }
    view->reverse = (flags & 1) != 0;

    const int32_t result = tav::LayoutDocument(view, document, tav::PreviousDocument::kRelease);
    if (result == 0) {
        for (uint32_t i = 0; i < view->lineCount; ++i) {
            const tav::LineEntry& line = view->lines[i];
            if (uint32_t{line.start} + line.length > size + 1)
                __builtin_trap();  // a slice outside the document
        }
        if (view->lineCount > view->capacity || view->lastTopRow > view->rowCount)
            __builtin_trap();
        view->highlightStart = static_cast<uint16_t>(size / 3);
        view->highlightEnd = static_cast<uint16_t>(size / 2);
        view->topRow = static_cast<uint16_t>(data[0] % (view->rowCount + 2));
        tav::PaintView(view, tav::Background::kErase);
        tav::ShowTitleBanner(view);
        tav::TopLineForOffset(view, static_cast<uint16_t>(size / 2));
        // Laying the view's own document out again at another width.
        tav::SetViewSize(view, 1 + width / 2, height);
    } else {
        tav::Free(document);
    }
    if (!surface.SelectionRestored())
        __builtin_trap();
    tav::DestroyTextView(view);
    if (surface.LiveObjects() != 0 || !surface.misuse.empty())
        __builtin_trap();
    tav::ReleaseConversionBuffer(&tav::gConversion);
    return 0;
}
