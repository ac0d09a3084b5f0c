// What the view tests share: a document builder and a fixture with a
// recording surface and a view on it.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "fakes/core_fixture.h"
#include "fakes/recording_surface.h"
#include "platform/alloc.h"
#include "view/layout.h"
#include "view/paint.h"
#include "view/text_view.h"

namespace tav::test {

// Builds document bytes record by record; Take() hands them over in a block
// from Alloc, followed by the three zero bytes LoadLesson appends.
class DocBuilder {
  public:
    // Adds a record and returns the document offset of its text.
    uint16_t Add(uint8_t attribute, uint8_t parameter, const std::string& text) {
        bytes_.push_back(attribute);
        bytes_.push_back(parameter);
        const auto offset = static_cast<uint16_t>(bytes_.size());
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
        return offset;
    }
    uint8_t* Take() const {
        auto* block = static_cast<uint8_t*>(Alloc(bytes_.size() + 3));
        if (!bytes_.empty())
            std::memcpy(block, bytes_.data(), bytes_.size());
        std::memset(block + bytes_.size(), 0, 3);
        return block;
    }

  private:
    std::vector<uint8_t> bytes_;
};

class ViewTest : public CoreTest {
  protected:
    RecordingSurface surface;
    TextView* view = nullptr;

    // A view at `left`, `top` of `width` x `height` on a fresh surface.
    void MakeView(int32_t left, int32_t top, int32_t width, int32_t height,
                  int32_t fontHeight = 0) {
        DestroyTextView(view);
        FontSpec font{};
        std::memcpy(font.faceName, u"Face", 10);
        font.height = fontHeight;
        font.asciiBase = 1488;
        const SurfaceRect rect{left, top, left + width, top + height};
        view = CreateTextView(&surface, &rect, font, 100);
        ASSERT_NE(view, nullptr);
    }

    // Lays `doc` out as a new document; the view owns it on success.
    int32_t Layout(const DocBuilder& doc) {
        uint8_t* bytes = doc.Take();
        const int32_t result = LayoutDocument(view, bytes, PreviousDocument::kRelease);
        if (result != 0)
            Free(bytes);
        return result;
    }

    std::vector<LineEntry> Lines() const {
        return std::vector<LineEntry>(view->lines, view->lines + view->lineCount);
    }

    // DrawText calls, in order.
    std::vector<SurfaceCall> Drawn() const { return surface.CallsOf(SurfaceOp::DrawText); }

    int32_t W(const std::string& text, int32_t height = 0) const {
        return surface.Width(text, height);
    }

    void TearDown() override {
        DestroyTextView(view);
        view = nullptr;
        EXPECT_EQ(surface.LiveObjects(), 0) << "fonts, pens or brushes were not deleted";
        EXPECT_TRUE(surface.SelectionRestored()) << "a selection was not selected back";
        EXPECT_TRUE(surface.misuse.empty()) << surface.misuse.front();
        CoreTest::TearDown();
    }
};

// Stored text of a Hebrew string given in reading order with Latin letters
// standing for LetterForm bytes: reversed into display order.
inline std::string Stored(std::string reading) {
    return std::string(reading.rbegin(), reading.rend());
}

}  // namespace tav::test
