// What the outline tests share: an IndexDocument builder and a fixture with
// a recording surface, the marker bitmaps and an outline view on it.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "fakes/core_fixture.h"
#include "fakes/recording_surface.h"
#include "outline/outline_expansion.h"
#include "outline/outline_paint.h"
#include "outline/outline_view.h"
#include "platform/alloc.h"
#include "store/index_document.h"

namespace tav::test {

// Builds IndexDocument bytes record by record. Text is given as stored:
// in display order, so the reading order is the string reversed.
class IndexBuilder {
  public:
    // Adds a record and returns the document offset of its text.
    uint16_t Add(uint16_t id, uint8_t attribute, uint8_t level, const std::string& text) {
        bytes_.push_back(static_cast<uint8_t>(id & 0xFF));
        bytes_.push_back(static_cast<uint8_t>(id >> 8));
        bytes_.push_back(attribute);
        bytes_.push_back(level);
        const auto offset = static_cast<uint16_t>(bytes_.size());
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
        return offset;
    }
    // The records followed by the five-byte end record.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out = bytes_;
        out.insert(out.end(), 5, 0);
        return out;
    }
    // Bytes() in a block from Alloc, exactly as long as they are.
    IndexDocument Take() const { return Copy(Bytes()); }

    static IndexDocument Copy(const std::vector<uint8_t>& bytes) {
        auto* block = static_cast<uint8_t*>(Alloc(bytes.size() + 1));
        if (block == nullptr)
            return IndexDocument{};
        if (!bytes.empty())
            std::memcpy(block, bytes.data(), bytes.size());
        return IndexDocument{block, static_cast<uint32_t>(bytes.size())};
    }

  private:
    std::vector<uint8_t> bytes_;
};

// IndexId bits and attributes as the tests use them.
constexpr uint16_t Group(uint16_t number) {
    return kIndexGroup | number;
}
constexpr uint16_t Lesson(uint16_t number) {
    return kIndexLesson | number;
}
constexpr uint8_t kShown = 0x81;       // shown, StyleCode 1
constexpr uint8_t kHidden = 0x01;      // hidden, StyleCode 1
constexpr uint8_t kShownOpen = 0xC1;   // shown and expanded
constexpr uint8_t kHiddenOpen = 0x41;  // hidden but expanded

class OutlineTest : public CoreTest {
  protected:
    RecordingSurface surface;
    OutlineView* view = nullptr;
    SurfaceObject markers[kMarkerCount] = {};
    // Every character is 8 pixels wide and every line 16 high.
    static constexpr int32_t kChar = 8;
    static constexpr int32_t kLine = 16;

    void SetUp() override {
        CoreTest::SetUp();
        for (int i = 0; i < kMarkerCount; ++i)
            markers[i] = Marker(i);
    }

    static SurfaceObject Marker(int which) { return 0x5000 + static_cast<SurfaceObject>(which); }

    void MakeView(int32_t width, int32_t height, int32_t left = 0, int32_t top = 0) {
        DestroyOutlineView(view);
        FontSpec font{};
        font.asciiBase = 1488;
        view = CreateOutlineView(&surface, SurfaceRect{left, top, left + width, top + height}, font,
                                 100);
        ASSERT_NE(view, nullptr);
        view->markers = markers;
    }

    // Lays `doc` out; the view owns it when the layout accepts it.
    int32_t Layout(const IndexBuilder& doc) {
        const IndexDocument bytes = doc.Take();
        const int32_t result = LayoutOutline(view, bytes);
        if (view->document.bytes != bytes.bytes)
            Free(bytes.bytes);
        return result;
    }

    std::vector<OutlineEntry> Entries() const {
        return std::vector<OutlineEntry>(view->entries, view->entries + view->entryCount);
    }

    // The stored text of entry `i`.
    std::string Text(uint32_t i) const {
        const OutlineEntry& e = view->entries[i];
        return std::string(reinterpret_cast<const char*>(view->document.bytes + e.start), e.length);
    }

    bool Shown(uint32_t i) const { return (view->entries[i].attribute & kIndexShown) != 0; }
    bool Expanded(uint32_t i) const { return (view->entries[i].attribute & kIndexExpanded) != 0; }
    // Which entries are shown, as a string of '#' (shown) and '.' (hidden).
    std::string ShownMap() const {
        std::string map;
        for (uint32_t i = 0; i < view->entryCount; ++i)
            map += Shown(i) ? '#' : '.';
        return map;
    }
    // The shown count as the entries say it.
    uint32_t CountShown() const {
        uint32_t n = 0;
        for (uint32_t i = 0; i < view->entryCount; ++i)
            n += Shown(i) ? 1 : 0;
        return n;
    }

    // The y of the middle of the k-th drawn row (rows all kLine high).
    int32_t RowY(int32_t k) const { return view->top + k * kLine + kLine / 2; }

    void TearDown() override {
        DestroyOutlineView(view);
        view = nullptr;
        EXPECT_EQ(surface.LiveObjects(), 0) << "fonts were not deleted";
        EXPECT_TRUE(surface.SelectionRestored()) << "a selection was not selected back";
        EXPECT_TRUE(surface.misuse.empty()) << surface.misuse.front();
        CoreTest::TearDown();
    }
};

}  // namespace tav::test
