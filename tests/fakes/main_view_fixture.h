// A core fixture with a main window: a recording surface, a fake window host
// and lessons made of numbered one-line records, so a test can create the
// MainView, move it and step between lessons.
#pragma once

#include <string>
#include <vector>

#include "common/resource_blob.h"
#include "fakes/core_fixture.h"
#include "fakes/fake_window_host.h"
#include "fakes/recording_surface.h"
#include "state/app_state.h"
#include "view/text_view.h"

namespace tav::test {

constexpr WindowHandle kMainWindow = 0x1234;

// A document of `rows` one-line records whose text names the lesson and row.
inline std::vector<uint8_t> RowsDocument(int lesson, int rows) {
    std::vector<uint8_t> doc;
    for (int r = 0; r < rows; ++r) {
        doc.push_back(0x01);  // normal style, left-aligned
        doc.push_back(0x00);
        const std::string text = "L" + std::to_string(lesson) + " r" + std::to_string(r);
        doc.insert(doc.end(), text.begin(), text.end());
        doc.push_back(0);
    }
    doc.push_back(0);
    return doc;
}

class MainViewTest : public CoreTest {
  protected:
    RecordingSurface surface;
    FakeWindowHost host;

    void SetUp() override {
        CoreTest::SetUp();
        host.surface = &surface;
        gPlatform.window = &host;
        gApp.appFlags = kDefaultAppFlags;
    }

    void TearDown() override {
        DestroyTextView(gApp.mainView);
        gApp.mainView = nullptr;
        CoreTest::TearDown();
    }

    // Makes lesson `lesson` a document of `rows` rows.
    void AddLesson(int lesson, int rows) {
        const std::vector<uint8_t> doc = RowsDocument(lesson, rows);
        std::vector<uint8_t> blob;
        ASSERT_EQ(tools::MakeResourceBlob(doc.data(), doc.size() - 1, &blob), tools::kBlobOk);
        resources.blobs[static_cast<uint16_t>(1000 + lesson)] = blob;
    }

    // The text of the MainView's top line, as its document stores it.
    std::string TopLineText() const {
        const TextView* view = gApp.mainView;
        if (view == nullptr || view->document == nullptr || view->lineCount == 0)
            return "";
        return reinterpret_cast<const char*>(view->document + view->lines[view->topRow].start);
    }
};

}  // namespace tav::test
