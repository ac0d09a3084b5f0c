// Arbitrary IndexDocument bytes laid out in an outline view of arbitrary
// size, then a random sequence of taps, toggles, reveals, scrolls, paints
// and new layouts: the outline must never read outside the document's
// bytes nor write outside its table, must keep its shown count equal to its
// shown lines, and must leave the surface as it found it.
//
// Input: 2 bytes of view width, 1 byte of view height, 1 byte with the
// number of operations N (each 3 bytes: what, a, b), then the document,
// copied into a block of exactly its size.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fakes/recording_surface.h"
#include "fuzz_check.h"
#include "outline/outline_expansion.h"
#include "outline/outline_paint.h"
#include "outline/outline_view.h"
#include "platform/alloc.h"
#include "store/display_text.h"

namespace {

using tav::fuzz::Check;

// Every line inside the document's records, the count of shown lines right,
// and the table ended.
void CheckView(const tav::OutlineView* view) {
    if (view->document.bytes == nullptr)
        return;
    const int32_t records = tav::IndexRecordsLength(view->document.bytes, view->document.size);
    Check(records >= 0);
    uint32_t shown = 0;
    for (uint32_t i = 0; i < view->entryCount; ++i) {
        const tav::OutlineEntry& e = view->entries[i];
        Check(e.length > 0 && uint32_t{e.start} + e.length <= static_cast<uint32_t>(records));
        shown += (e.attribute & tav::kIndexShown) != 0 ? 1 : 0;
    }
    Check(shown == view->shownCount);
    Check(view->entryCount <= view->capacity);
    Check(view->entries[view->entryCount].attribute == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const int32_t width = 1 + ((data[0] << 8 | data[1]) % 600);
    const int32_t height = 1 + data[2] * 2;
    const size_t operations = data[3];
    const bool smallTable = (data[1] & 1) != 0;  // a table of one line to start with
    data += 4;
    size -= 4;
    if (size < operations * 3)
        return 0;
    const uint8_t* ops = data;
    data += operations * 3;
    size -= operations * 3;

    auto* bytes = static_cast<uint8_t*>(tav::Alloc(size));
    if (bytes == nullptr)
        return 0;
    if (size > 0)
        std::memcpy(bytes, data, size);
    const tav::IndexDocument document{bytes, static_cast<uint32_t>(size)};

    tav::SurfaceObject markers[tav::kMarkerCount];
    for (int i = 0; i < tav::kMarkerCount; ++i)
        markers[i] = 0x5000 + static_cast<tav::SurfaceObject>(i);
    tav::FontSpec font{};
    font.asciiBase = 1488;
    tav::test::RecordingSurface surface;
    surface.record = false;
    surface.charWidths[u' '] = 3;
    surface.metricsByHeight[20] = tav::test::FakeMetrics{11, 22, 30, 18};
    surface.metricsByHeight[14] = tav::test::FakeMetrics{6, 12, 9, 10};
    tav::OutlineView* view = tav::CreateOutlineView(
        &surface, tav::SurfaceRect{3, 5, 3 + width, 5 + height}, font, smallTable ? 1 : 0);
    if (view == nullptr) {
        tav::Free(bytes);
        return 0;
    }
    view->reverse = size > 0 && (data[size - 1] & 1) != 0;
    view->markers = markers;
    if (tav::LayoutOutline(view, document) != 0)
        tav::Free(bytes);
    CheckView(view);

    for (size_t k = 0; k < operations; ++k) {
        const uint8_t what = ops[3 * k];
        const uint8_t a = ops[3 * k + 1];
        const uint8_t b = ops[3 * k + 2];
        switch (what % 8) {
            case 0:
                tav::HitTestOutline(view, a * 3 - 20, b * 4 - 20);
                break;
            case 1:
                tav::RevealLesson(view, static_cast<uint16_t>(a | (b << 8)));
                break;
            case 2: {
                int32_t status = 0;
                uint16_t* saved = tav::SaveOutlineExpansion(view, &status);
                tav::SetOutlineSize(view, 1 + a * 3, 1 + b * 3);
                tav::RestoreOutlineExpansion(view, saved);
                tav::Free(saved);
                break;
            }
            case 3:
                tav::ScrollOutline(view, static_cast<int8_t>(a));
                break;
            case 4:
                if (view->entryCount > 0)
                    tav::ToggleOutlineGroup(view, (a | (b << 8)) % view->entryCount);
                break;
            case 5:
                view->topLine = static_cast<uint16_t>(a | (b << 8));
                if (tav::PaintOutline(view) == 0)
                    Check(view->topLine <= view->shownCount || view->topLine == view->lastTopLine);
                break;
            case 6:
                // Sizes of 0 and below are stored as they come.
                tav::SetOutlineSize(view, static_cast<int8_t>(a), static_cast<int8_t>(b));
                break;
            default:
                tav::ShowRecordLines(view, a, (b & 1) != 0);
                break;
        }
        CheckView(view);
    }

    Check(surface.SelectionRestored());
    tav::DestroyOutlineView(view);
    Check(surface.LiveObjects() == 0 && surface.misuse.empty());
    tav::ReleaseConversionBuffer(&tav::gConversion);
    return 0;
}
