// Every allocation of every operation made to fail in turn, on the real
// almanac: loading, the text view from creation to destruction, the plain
// text and the clipboard, the settings, the outline and the bookmarks, the
// search and the font dialog. Each run checks what running out of memory
// must give (a refusal the caller can see, never a wrong result passed off
// as done), that every block and surface object went back, and that no
// message box appears except the one that ends the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/almanac_setup.h"
#include "app/choose_section.h"
#include "app/font_dialog.h"
#include "app/main_view.h"
#include "app/search_command.h"
#include "app/session.h"
#include "bookmarks/bookmark_list.h"
#include "bookmarks/bookmarks_page.h"
#include "clipboard/copy_lesson.h"
#include "clipboard/plain_text.h"
#include "fakes/every_allocation.h"
#include "fakes/fake_bitmaps.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_dialog_host.h"
#include "fakes/fake_registry.h"
#include "fakes/main_view_fixture.h"
#include "outline/outline_expansion.h"
#include "outline/outline_paint.h"
#include "outline/outline_view.h"
#include "platform/messages.h"
#include "search/matcher.h"
#include "search/search_lessons.h"
#include "settings/settings.h"
#include "store/document.h"
#include "store/lesson_store.h"
#include "view/layout.h"
#include "view/paint.h"

namespace tav::test {
namespace {

// Lesson 1 opens the almanac; 119 has long Hebrew verses with labels;
// 151 is the longest lesson.
constexpr uint16_t kLessons[] = {1, 119, 151};

std::vector<uint8_t> Bytes(const uint8_t* block, size_t size) {
    return std::vector<uint8_t>(block, block + size);
}

std::vector<LineEntry> LinesOf(const TextView* view) {
    std::vector<LineEntry> lines;
    for (uint32_t i = 0; view->lines != nullptr && i < view->lineCount; ++i)
        lines.push_back(view->lines[i]);
    return lines;
}

::testing::AssertionResult SameLines(const std::vector<LineEntry>& a,
                                     const std::vector<LineEntry>& b) {
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " lines, not " << b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        const LineEntry& x = a[i];
        const LineEntry& y = b[i];
        // Field by field: the entry's padding holds whatever was there.
        if (x.start != y.start || x.length != y.length || x.x != y.x || x.hang != y.hang ||
            x.width != y.width || x.height != y.height || x.attribute != y.attribute)
            return ::testing::AssertionFailure()
                   << "line " << i << ": start " << x.start << "/" << y.start << ", length "
                   << x.length << "/" << y.length << ", x " << x.x << "/" << y.x << ", hang "
                   << x.hang << "/" << y.hang << ", width " << x.width << "/" << y.width
                   << ", height " << x.height << "/" << y.height << ", attribute "
                   << int{x.attribute} << "/" << int{y.attribute};
    }
    return ::testing::AssertionSuccess();
}

// Whether every element of `part` appears in `whole`, in the same order:
// a paint cut short draws less, never something else.
bool IsSubsequence(const std::vector<std::u16string>& part,
                   const std::vector<std::u16string>& whole) {
    size_t at = 0;
    for (const std::u16string& piece : part) {
        while (at < whole.size() && whole[at] != piece)
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

class EveryAllocationTest : public MainViewTest {
  protected:
    FakeRegistry registry;
    FakeClipboard clipboard;
    FakeBitmaps bitmaps;

    void SetUp() override {
        MainViewTest::SetUp();
        std::string message;
        ASSERT_EQ(InstallAlmanac(nullptr, EmbeddedAlmanac(), &message), 0) << message;
        gPlatform.registry = &registry;
        gPlatform.clipboard = &clipboard;
        gPlatform.bitmaps = &bitmaps;
        gApp.mainWindow = kMainWindow;
    }

    void TearDown() override {
        EXPECT_TRUE(surface.misuse.empty()) << surface.misuse.front();
        ReleaseAlmanac();
        MainViewTest::TearDown();
    }

    static uint8_t* Load(uint16_t lesson, uint32_t* size = nullptr) {
        int32_t error = 0;
        uint8_t* document = LoadLesson(lesson, &error, size);
        EXPECT_NE(document, nullptr) << "lesson " << lesson << ": error " << error;
        return document;
    }

    // The characters every text call drew, in order.
    std::vector<std::u16string> DrawnTexts() const {
        std::vector<std::u16string> texts;
        for (const SurfaceCall& call : surface.calls) {
            if (call.op == SurfaceOp::DrawText || call.op == SurfaceOp::ExtTextOut)
                texts.push_back(call.text);
        }
        return texts;
    }

    // A run starts from an empty conversion buffer, so that its growth is
    // among the allocations that fail.
    static void ColdConversion() { ReleaseConversionBuffer(&gConversion); }

    // After a run: the surface selects what it did before, and no font or
    // brush is left that nobody will delete.
    void ExpectSurfaceRestored(int32_t liveObjects) {
        EXPECT_TRUE(surface.SelectionRestored());
        EXPECT_EQ(surface.LiveObjects(), liveObjects);
    }

    void ExpectNoBox() {
        EXPECT_TRUE(shell.boxes.empty())
            << "a box: " << std::string(shell.boxes[0].text.begin(), shell.boxes[0].text.end());
    }
    // The one box that running out of memory shows, after which the
    // program ends; the state is reset for the next run.
    void ExpectOutOfMemoryEnding() {
        ASSERT_EQ(shell.boxes.size(), 1u);
        EXPECT_EQ(shell.boxes[0].text, kOutOfMemoryText);
        EXPECT_TRUE(gApp.quitRequested);
        shell.boxes.clear();
        gApp.quitRequested = false;
        gApp.settingsSaved = false;
    }
};

TEST_F(EveryAllocationTest, LoadingLessonsAndTheOutline) {
    for (uint16_t lesson : {uint16_t{1}, uint16_t{119}, uint16_t{151}, uint16_t{163},
                            static_cast<uint16_t>(kOutlineLesson)}) {
        SCOPED_TRACE(lesson);
        uint32_t size = 0;
        uint8_t* whole = Load(lesson, &size);
        ASSERT_NE(whole, nullptr);
        const std::vector<uint8_t> expected = Bytes(whole, size);
        Free(whole);

        const int32_t made = ForEveryAllocationFailing([&](AllocationFailure& failure) {
            int32_t error = 0;
            uint32_t got = 0;
            failure.Arm();
            uint8_t* document = LoadLesson(lesson, &error, &got);
            failure.Disarm();
            if (failure.reached()) {
                EXPECT_EQ(document, nullptr);
                EXPECT_EQ(error, kLoadUnloadable);
            } else {
                ASSERT_NE(document, nullptr);
                EXPECT_EQ(Bytes(document, got), expected);
            }
            Free(document);
        });
        EXPECT_GE(made, 1);
        ExpectNoBox();
    }
}

// One view case: a lesson, the Reverse option and a width.
struct ViewCase {
    uint16_t lesson;
    bool reverse;
    int32_t width;
};

const ViewCase kViewCases[] = {
    {1, false, 240},   {1, true, 240},   {119, false, 240}, {119, true, 240},
    {151, false, 240}, {151, true, 240}, {151, true, 40},   {1, false, 40},
};

void PrintTo(const ViewCase& c, std::ostream* out) {
    *out << "lesson " << c.lesson << (c.reverse ? " reversed" : "") << ", width " << c.width;
}

class EveryAllocationViewTest : public EveryAllocationTest {
  protected:
    static constexpr int32_t kHeight = 294;

    FontSpec Font() const {
        FontSpec font{};
        CopyFaceName(font.faceName, u"David CLM");
        font.asciiBase = 1488;
        return font;
    }
    TextView* NewView(const ViewCase& c) {
        const SurfaceRect rect{0, 0, c.width, kHeight};
        TextView* view = CreateTextView(&surface, &rect, Font(), 0);
        EXPECT_NE(view, nullptr);
        if (view != nullptr)
            view->reverse = c.reverse;
        return view;
    }
    // A view with lesson c.lesson laid out, as an operation finds it.
    TextView* LaidOutView(const ViewCase& c) {
        TextView* view = NewView(c);
        if (view != nullptr) {
            EXPECT_EQ(LayoutDocument(view, Load(c.lesson), PreviousDocument::kRelease), 0);
        }
        return view;
    }
    // Highlights a few bytes of the third line, which every case shows.
    static void HighlightSome(TextView* view) {
        const LineEntry& line = view->lines[std::min<uint32_t>(2, view->lineCount - 1)];
        view->highlightStart = line.start;
        view->highlightEnd = static_cast<uint16_t>(line.start + std::min<uint16_t>(4, line.length));
    }
};

TEST_F(EveryAllocationViewTest, CreatingAView) {
    const ViewCase c = kViewCases[0];
    for (uint16_t capacity : {uint16_t{0}, uint16_t{64}}) {
        SCOPED_TRACE(capacity);
        ForEveryAllocationFailing([&](AllocationFailure& failure) {
            const SurfaceRect rect{0, 0, c.width, kHeight};
            failure.Arm();
            TextView* view = CreateTextView(&surface, &rect, Font(), capacity);
            failure.Disarm();
            if (view == nullptr) {
                EXPECT_TRUE(failure.reached());
                return;
            }
            // A table that could not be had is made by the first layout.
            EXPECT_EQ(view->capacity == capacity, !failure.reached() || capacity == 0);
            EXPECT_EQ(LayoutDocument(view, Load(c.lesson), PreviousDocument::kRelease), 0);
            DestroyTextView(view);
        });
    }
    ExpectSurfaceRestored(0);
    ExpectNoBox();
}

class EveryAllocationViewCaseTest : public EveryAllocationViewTest,
                                    public ::testing::WithParamInterface<ViewCase> {};

TEST_P(EveryAllocationViewCaseTest, LayingOutPaintingHighlightingResizingDestroying) {
    const ViewCase& c = GetParam();
    SCOPED_TRACE(::testing::Message()
                 << "lesson " << c.lesson << ", Reverse " << c.reverse << ", width " << c.width);
    const int32_t otherWidth = c.width == 240 ? 160 : 240;

    // What each operation gives with memory enough.
    TextView* view = LaidOutView(c);
    ASSERT_NE(view, nullptr);
    const std::vector<LineEntry> lines = LinesOf(view);
    ASSERT_GT(lines.size(), 3u);
    surface.calls.clear();
    PaintView(view, Background::kErase);
    const std::vector<std::u16string> painted = DrawnTexts();
    HighlightSome(view);
    surface.calls.clear();
    PaintHighlight(view);
    const std::vector<std::u16string> highlighted = DrawnTexts();
    ASSERT_FALSE(highlighted.empty());
    ASSERT_EQ(SetViewSize(view, otherWidth, kHeight), 0);
    const std::vector<LineEntry> resized = LinesOf(view);
    DestroyTextView(view);
    ASSERT_EQ(surface.LiveObjects(), 0);

    // Laying out: refused as a whole, or exactly the lines of a layout
    // with memory enough (a measurement or a font that could not be had
    // must not pass for a line that fits).
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        TextView* v = NewView(c);
        uint8_t* document = Load(c.lesson);
        ColdConversion();
        failure.Arm();
        const int32_t laid = LayoutDocument(v, document, PreviousDocument::kRelease);
        failure.Disarm();
        if (failure.reached()) {
            EXPECT_EQ(laid, kNoMemory);
            EXPECT_EQ(v->document, nullptr) << "the view did not take it";
            Free(document);
        } else {
            EXPECT_EQ(laid, 0);
            EXPECT_TRUE(SameLines(LinesOf(v), lines));
        }
        ExpectSurfaceRestored(surface.LiveObjects());
        DestroyTextView(v);
    });

    // Painting and highlighting: what is drawn is drawn right; a run
    // whose letters could not be converted is left out, never drawn
    // unreversed or half converted.
    struct Paint {
        const char* what;
        void (*paint)(TextView* view);
        const std::vector<std::u16string>* expected;
    } const paints[] = {
        {"paint", [](TextView* v) { PaintView(v, Background::kErase); }, &painted},
        {"highlight",
         [](TextView* v) {
             HighlightSome(v);
             PaintHighlight(v);
         },
         &highlighted},
    };
    for (const Paint& p : paints) {
        SCOPED_TRACE(p.what);
        ForEveryAllocationFailing([&](AllocationFailure& failure) {
            TextView* v = LaidOutView(c);
            ColdConversion();
            // The fonts are made again, so their nodes are allocations too.
            SetViewFont(v, nullptr);
            surface.calls.clear();
            failure.Arm();
            p.paint(v);
            failure.Disarm();
            const std::vector<std::u16string> drawn = DrawnTexts();
            if (failure.reached())
                EXPECT_TRUE(IsSubsequence(drawn, *p.expected));
            else
                EXPECT_EQ(drawn, *p.expected);
            ExpectSurfaceRestored(surface.LiveObjects());
            DestroyTextView(v);
        });
    }

    // Resizing lays the view's own document out again: refused, the
    // view keeping its document for a later layout, or the new lines.
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        TextView* v = LaidOutView(c);
        const uint8_t* document = v->document;
        ColdConversion();
        SetViewFont(v, nullptr);
        failure.Arm();
        const int32_t laid = SetViewSize(v, otherWidth, kHeight);
        failure.Disarm();
        EXPECT_EQ(v->document, document);
        if (failure.reached()) {
            EXPECT_EQ(laid, kNoMemory);
            EXPECT_EQ(SetViewSize(v, otherWidth, kHeight), 0);
            EXPECT_EQ(v->lineCount, resized.size());
        } else {
            EXPECT_EQ(laid, 0);
        }
        EXPECT_TRUE(SameLines(LinesOf(v), resized));
        DestroyTextView(v);
    });

    // Destroying needs no memory at all.
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        TextView* v = LaidOutView(c);
        failure.Arm();
        DestroyTextView(v);
        failure.Disarm();
        EXPECT_FALSE(failure.reached());
    });
    ExpectSurfaceRestored(0);
    ExpectNoBox();
}

INSTANTIATE_TEST_SUITE_P(Lessons, EveryAllocationViewCaseTest, ::testing::ValuesIn(kViewCases),
                         [](const ::testing::TestParamInfo<ViewCase>& param) {
                             return "Lesson" + std::to_string(param.param.lesson) +
                                    (param.param.reverse ? "Reversed" : "") + "Width" +
                                    std::to_string(param.param.width);
                         });

TEST_F(EveryAllocationTest, PlainTextAndTheCopyCommands) {
    for (uint16_t lesson : kLessons) {
        for (bool reverse : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "lesson " << lesson << ", Reverse " << reverse);
            const ConversionMode mode{1488, reverse};
            uint8_t* document = Load(lesson);
            ASSERT_NE(document, nullptr);
            uint32_t size = 0;
            char16_t* buffer = AllocPlainText(document, &size);
            ASSERT_EQ(RenderPlainText(document, buffer, size, mode, gApp.mainWindow), kOk);
            const std::u16string expected(buffer);
            Free(buffer);

            // The plain text: all of it, or a refusal (the reversed title
            // coming out backwards was this fault).
            ForEveryAllocationFailing([&](AllocationFailure& failure) {
                ColdConversion();
                failure.Arm();
                uint32_t bytes = 0;
                char16_t* text = AllocPlainText(document, &bytes);
                const int rendered =
                    text != nullptr ? RenderPlainText(document, text, bytes, mode, gApp.mainWindow)
                                    : kOk;
                failure.Disarm();
                if (failure.reached())
                    EXPECT_TRUE(text == nullptr || rendered == kNoMemory);
                else
                    EXPECT_EQ(std::u16string(text), expected);
                Free(text);
            });

            // Copy and Append in both formats: the clipboard gets the whole
            // lesson, or keeps what it held.
            TextView view{};
            view.document = document;
            for (int32_t base : {224, 1488}) {
                for (bool append : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "base " << base << ", append " << append);
                    gApp.font.asciiBase = base;
                    gApp.appFlags =
                        reverse ? kDefaultAppFlags | FlagReverse : kDefaultAppFlags & ~FlagReverse;
                    clipboard.blocks.clear();
                    clipboard.PutText(u"held before");
                    const auto before = clipboard.blocks;
                    ASSERT_EQ(
                        CopyLesson(&view, gApp.font.asciiBase, ReverseOption(), gApp.mainWindow,
                                   append ? ClipboardAction::kAppend : ClipboardAction::kCopy),
                        kOk);
                    const auto copied = clipboard.blocks;
                    ForEveryAllocationFailing([&](AllocationFailure& failure) {
                        clipboard.blocks = before;
                        ColdConversion();
                        failure.Arm();
                        const int result =
                            CopyLesson(&view, gApp.font.asciiBase, ReverseOption(), gApp.mainWindow,
                                       append ? ClipboardAction::kAppend : ClipboardAction::kCopy);
                        failure.Disarm();
                        if (failure.reached()) {
                            EXPECT_EQ(result, kNoMemory);
                            EXPECT_EQ(clipboard.blocks, before);
                        } else {
                            EXPECT_EQ(result, kOk);
                            EXPECT_EQ(clipboard.blocks, copied);
                        }
                    });
                }
            }
            Free(document);
        }
    }
    ExpectNoBox();
}

std::vector<uint8_t> Utf16Bytes(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

TEST_F(EveryAllocationTest, LoadingAndSavingTheSettings) {
    // Every kind of value, numbers stored as text among them (they need a
    // buffer to be read).
    registry.Put(kSettingsKey, u"FontName", kRegSz, Utf16Bytes(u"David CLM"));
    registry.Put(kSettingsKey, u"SearchString", kRegBinary, {'h', 'j', '*', 'a', 0});
    registry.Put(kSettingsKey, u"FontSize", kRegSz, Utf16Bytes(u"16"));
    registry.Put(kSettingsKey, u"FontAsciiBase", kRegDword, {0xE0, 0, 0, 0});
    registry.Put(kSettingsKey, u"LastPosition", kRegSz, Utf16Bytes(u"7"));
    registry.Put(kSettingsKey, u"Flags", kRegDword, {0x05, 0, 0, 0});
    registry.Put(kSettingsKey, u"Lesson", kRegSz, Utf16Bytes(u"119"));
    registry.Put(kSettingsKey, u"Bookmarks", kRegBinary, {12, 0, 140, 0, 0, 0});
    const auto stored = registry.values;

    const auto release = [this] {
        for (SurfaceObject marker : gApp.markerBitmaps)
            bitmaps.DeleteBitmap(marker);
        ResetAppState();
    };
    ResetAppState();
    LoadSettings();
    ASSERT_TRUE(gApp.settingsLoaded);
    const AppState loaded = gApp;
    const std::vector<uint16_t> bookmarks(gApp.bookmarks.list,
                                          gApp.bookmarks.list + gApp.bookmarks.count);
    ASSERT_EQ(bookmarks, (std::vector<uint16_t>{12, 140}));
    release();

    // Loading: everything, or the program ends having read nothing it
    // would save over the stored values.
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        registry.values = stored;
        failure.Arm();
        LoadSettings();
        failure.Disarm();
        if (failure.reached()) {
            ExpectOutOfMemoryEnding();
            EXPECT_FALSE(gApp.settingsLoaded);
            EXPECT_EQ(gApp.bookmarks.list, nullptr);
            EXPECT_TRUE(bitmaps.live.empty()) << "the markers went back";
            auto after = registry.values;
            after.erase({FakeRegistry::Fold(kSettingsKey), FakeRegistry::Fold(u"Program Path")});
            EXPECT_EQ(after, stored) << "nothing half-read was written";
        } else {
            EXPECT_TRUE(gApp.settingsLoaded);
            EXPECT_EQ(std::u16string(gApp.font.faceName), std::u16string(loaded.font.faceName));
            EXPECT_EQ(gApp.font.height, loaded.font.height);
            EXPECT_EQ(gApp.font.asciiBase, loaded.font.asciiBase);
            EXPECT_EQ(gApp.lesson, loaded.lesson);
            EXPECT_EQ(gApp.lastPosition, loaded.lastPosition);
            EXPECT_EQ(gApp.appFlags, loaded.appFlags);
            EXPECT_EQ(std::memcmp(gApp.searchPattern, loaded.searchPattern, kSearchPatternSize), 0);
            EXPECT_EQ(std::vector<uint16_t>(gApp.bookmarks.list,
                                            gApp.bookmarks.list + gApp.bookmarks.count),
                      bookmarks);
        }
        release();
    });

    // Saving: every value the session means to write is written (the face
    // name was once left out), or the user is told.
    const auto session = [] {
        ResetAppState();
        gApp.settingsLoaded = true;
        CopyFaceName(gApp.font.faceName, u"Frank Ruehl CLM");
        gApp.font.height = 18;
        gApp.font.asciiBase = 1488;
        gApp.appFlags = kDefaultAppFlags | FlagManualLesson;
        gApp.lesson = 42;
        gApp.night = 1;
        std::memcpy(gApp.searchPattern, "abc", 4);
        gApp.lesson = 42;
        AddBookmark(&gApp.bookmarks, gApp.lesson);
    };
    session();
    registry.values = stored;
    SaveSettings();
    ExpectNoBox();
    const auto saved = registry.values;
    ASSERT_NE(saved, stored);
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        session();
        registry.values = stored;
        gApp.quitRequested = false;
        failure.Arm();
        SaveSettings();
        failure.Disarm();
        EXPECT_TRUE(gApp.quitRequested);
        if (failure.reached()) {
            ASSERT_EQ(shell.boxes.size(), 1u);
            shell.boxes.clear();
        } else {
            ExpectNoBox();
            EXPECT_EQ(registry.values, saved);
        }
        EXPECT_EQ(gApp.bookmarks.list, nullptr) << "released";
    });
}

TEST_F(EveryAllocationTest, AFullDiskAtExitIsTold) {
    ResetAppState();
    gApp.settingsLoaded = true;
    gApp.lesson = 42;
    registry.failFlush = true;
    registry.flushProblem =
        u"cannot write /home/r/.config/tavrelon/registry.reg.new: No space "
        u"left on device";
    SaveSettings();
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text,
              u"The settings could not be saved (cannot write "
              u"/home/r/.config/tavrelon/registry.reg.new: No space left on device). The "
              u"settings saved before are kept.");
    EXPECT_EQ(shell.boxes[0].flags, kMbOk | kMbIconExclamation);
    EXPECT_TRUE(gApp.quitRequested) << "the reader still ends";

    // A store that never writes said so when it was opened: no box again.
    shell.boxes.clear();
    ResetAppState();
    gApp.settingsLoaded = true;
    registry.failFlush = false;
    registry.readOnly = true;
    SaveSettings();
    ExpectNoBox();
}

class EveryAllocationOutlineTest : public EveryAllocationTest {
  protected:
    static constexpr SurfaceRect kRect{0, 0, 220, 160};

    void SetUp() override {
        EveryAllocationTest::SetUp();
        for (int i = 0; i < kMarkerCount; ++i)
            gApp.markerBitmaps[i] =
                bitmaps.LoadBitmap(static_cast<uint16_t>(kFirstMarkerBitmap + i));
        gApp.font.asciiBase = 1488;
        Bookmark();
    }
    // Two bookmarks, so the bookmarks page is joined in front.
    static void Bookmark() {
        FreeBookmarks(&gApp.bookmarks);
        gApp.lesson = 66;
        AddBookmark(&gApp.bookmarks, gApp.lesson);
        gApp.lesson = 119;
        AddBookmark(&gApp.bookmarks, gApp.lesson);
    }
    void TearDown() override {
        for (SurfaceObject& marker : gApp.markerBitmaps)
            bitmaps.DeleteBitmap(marker);
        FreeBookmarks(&gApp.bookmarks);
        EveryAllocationTest::TearDown();
    }

    static IndexDocument Outline() {
        IndexDocument outline{};
        outline.bytes = LoadLesson(kOutlineLesson, nullptr, &outline.size);
        EXPECT_NE(outline.bytes, nullptr);
        return outline;
    }
    // The outline with the bookmarks page in front, as the dialog shows it.
    static IndexDocument Shown() { return BuildBookmarksPage(Outline(), gApp.bookmarks); }

    OutlineView* LaidOut() {
        OutlineView* view = CreateOutlineView(&surface, kRect, gApp.font, 0);
        EXPECT_NE(view, nullptr);
        view->markers = gApp.markerBitmaps;
        EXPECT_EQ(LayoutOutline(view, Shown()), 0);
        RevealLesson(view, 119);
        return view;
    }
    static std::vector<uint8_t> Flags(const OutlineView* view) {
        std::vector<uint8_t> flags;
        for (uint32_t i = 0; i < view->entryCount; ++i)
            flags.push_back(view->entries[i].attribute);
        return flags;
    }
    static std::vector<uint8_t> DocumentBytes(IndexDocument document) {
        return Bytes(document.bytes, document.size);
    }
};

TEST_F(EveryAllocationOutlineTest, TheBookmarksPageAndTheOutlineView) {
    // The page: joined in front, or the outline alone.
    const IndexDocument outlineOnly = Outline();
    const std::vector<uint8_t> alone = DocumentBytes(outlineOnly);
    Free(outlineOnly.bytes);
    const IndexDocument full = Shown();
    const std::vector<uint8_t> joined = DocumentBytes(full);
    Free(full.bytes);
    ASSERT_GT(joined.size(), alone.size());
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        const IndexDocument outline = Outline();
        failure.Arm();
        const IndexDocument shown = BuildBookmarksPage(outline, gApp.bookmarks);
        failure.Disarm();
        const std::vector<uint8_t> got = DocumentBytes(shown);
        EXPECT_TRUE(got == joined || (failure.reached() && got == alone));
        Free(shown.bytes);
    });

    // Creating and laying out.
    OutlineView* reference = LaidOut();
    const std::vector<uint8_t> flags = Flags(reference);
    const uint32_t entries = reference->entryCount;
    surface.calls.clear();
    PaintOutline(reference);
    const std::vector<std::u16string> painted = DrawnTexts();
    ASSERT_FALSE(painted.empty());
    DestroyOutlineView(reference);

    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        failure.Arm();
        OutlineView* view = CreateOutlineView(&surface, kRect, gApp.font, 32);
        failure.Disarm();
        if (view == nullptr) {
            EXPECT_TRUE(failure.reached());
        }
        DestroyOutlineView(view);
    });
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        OutlineView* view = CreateOutlineView(&surface, kRect, gApp.font, 0);
        const IndexDocument shown = Shown();
        ColdConversion();
        failure.Arm();
        const int32_t laid = LayoutOutline(view, shown);
        failure.Disarm();
        if (laid != 0)
            Free(shown.bytes);  // refused: still the caller's
        if (failure.reached()) {
            EXPECT_EQ(laid, kNoMemory);
            EXPECT_EQ(view->entryCount, 0u) << "shows nothing rather than a part";
        } else {
            EXPECT_EQ(laid, 0);
            EXPECT_EQ(view->entryCount, entries);
        }
        ExpectSurfaceRestored(surface.LiveObjects());
        DestroyOutlineView(view);
    });

    // Painting, opening a group, saving and restoring what is open, a new
    // size: the entries' state never depends on memory, the drawing only
    // leaves things out.
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        OutlineView* view = LaidOut();
        ColdConversion();
        surface.calls.clear();
        failure.Arm();
        PaintOutline(view);
        failure.Disarm();
        if (failure.reached())
            EXPECT_TRUE(IsSubsequence(DrawnTexts(), painted));
        else
            EXPECT_EQ(DrawnTexts(), painted);
        ExpectSurfaceRestored(surface.LiveObjects());
        DestroyOutlineView(view);
    });
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        OutlineView* view = LaidOut();
        ColdConversion();
        failure.Arm();
        ToggleOutlineGroup(view, 0);  // the bookmarks page's heading
        failure.Disarm();
        EXPECT_NE(Flags(view), flags);
        ToggleOutlineGroup(view, 0);
        EXPECT_EQ(Flags(view), flags);
        DestroyOutlineView(view);
    });
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        OutlineView* view = LaidOut();
        int32_t status = 0;
        failure.Arm();
        uint16_t* list = SaveOutlineExpansion(view, &status);
        failure.Disarm();
        if (failure.reached()) {
            EXPECT_EQ(list, nullptr);
            EXPECT_EQ(status, -2);
        } else {
            ASSERT_NE(list, nullptr);
            OutlineView* again = CreateOutlineView(&surface, kRect, gApp.font, 0);
            ASSERT_EQ(LayoutOutline(again, Shown()), 0);
            EXPECT_EQ(RestoreOutlineExpansion(again, list), 0);
            EXPECT_EQ(Flags(again), flags);
            DestroyOutlineView(again);
        }
        Free(list);
        DestroyOutlineView(view);
    });
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        OutlineView* view = LaidOut();
        ColdConversion();
        failure.Arm();
        const int32_t laid = SetOutlineSize(view, 120, 160);
        failure.Disarm();
        if (failure.reached()) {
            EXPECT_EQ(laid, kNoMemory);
            EXPECT_EQ(SetOutlineSize(view, 120, 160), 0) << "the view kept its document";
        } else {
            EXPECT_EQ(laid, 0);
        }
        EXPECT_GE(view->entryCount, entries) << "narrower: as many lines or more";
        DestroyOutlineView(view);
    });
    ExpectSurfaceRestored(0);
    ExpectNoBox();
}

TEST_F(EveryAllocationOutlineTest, TheChooseSectionDialog) {
    FakeDialogHost dialogs;
    RecordingSurface dialogSurface;
    dialogs.surface = &dialogSurface;
    dialogs.client = SurfaceRect{0, 0, 240, 160};
    gPlatform.dialogs = &dialogs;
    // A tap on the text of shown row k, while the dialog has its view.
    const auto tapRow = [&dialogs](WindowHandle dialog, int32_t k) {
        const OutlineView* v = ChooseSectionOf(dialog)->view;
        if (v == nullptr || dialogs.Get(dialog).ended)
            return;
        int32_t row = -static_cast<int32_t>(v->topLine);
        for (uint32_t i = 0; i < v->entryCount; ++i) {
            if ((v->entries[i].attribute & kIndexShown) != 0 && row++ == k) {
                const auto x = static_cast<uint32_t>(EntryX(v->entries[i]) + 1);
                const auto y = static_cast<uint32_t>(k * 16 + 8);
                dialogs.Send(dialog, kWmLButtonDown, 0, static_cast<intptr_t>(MakeWord(x, y)));
                return;
            }
        }
    };
    // The user closes the bookmarks page and opens it again (each a new
    // paint), then taps its first lesson.
    dialogs.script = [&](WindowHandle dialog) {
        tapRow(dialog, 0);
        tapRow(dialog, 0);
        tapRow(dialog, 1);
    };
    const uint16_t chosen = RunChooseSection(kMainWindow, 119, gApp.font);
    ExpectNoBox();
    ASSERT_EQ(chosen, 66) << "the first bookmark";
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        ColdConversion();
        failure.Arm();
        const uint16_t got = RunChooseSection(kMainWindow, 119, gApp.font);
        failure.Disarm();
        if (failure.reached() && !shell.boxes.empty()) {
            // The program ends, choosing nothing; its end released the
            // bookmarks, which the next run has again.
            ExpectOutOfMemoryEnding();
            EXPECT_EQ(got, 0);
            Bookmark();
        } else {
            ExpectNoBox();
            EXPECT_EQ(got, chosen);
        }
        EXPECT_EQ(dialogs.dcsOut, 0) << "the dialog's surface was handed back";
        EXPECT_EQ(dialogSurface.LiveObjects(), 0);
        EXPECT_TRUE(dialogSurface.SelectionRestored());
    });
    gPlatform.dialogs = nullptr;
}

TEST_F(EveryAllocationTest, TheBookmarkList) {
    registry.Put(kSettingsKey, u"Bookmarks", kRegBinary, {12, 0, 140, 0, 0, 0});
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        failure.Arm();
        const int32_t loaded = LoadBookmarks(&gApp.bookmarks);
        failure.Disarm();
        if (failure.reached()) {
            EXPECT_EQ(loaded, -2);
            EXPECT_EQ(gApp.bookmarks.list, nullptr);
        } else {
            EXPECT_EQ(loaded, 0);
            EXPECT_EQ(gApp.bookmarks.count, 2);
        }
        FreeBookmarks(&gApp.bookmarks);
    });
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        ASSERT_EQ(LoadBookmarks(&gApp.bookmarks), 0);
        gApp.lesson = 7;
        failure.Arm();
        AddBookmark(&gApp.bookmarks, gApp.lesson);
        failure.Disarm();
        // Added, or not added: the lessons there before stay.
        EXPECT_EQ(IsBookmarked(gApp.bookmarks, gApp.lesson), !failure.reached());
        EXPECT_EQ(gApp.bookmarks.list[0], 12);
        EXPECT_EQ(gApp.bookmarks.list[1], 140);
        FreeBookmarks(&gApp.bookmarks);
    });
}

TEST_F(EveryAllocationTest, SearchingTheLessons) {
    // Eight bytes of a verse of lesson 119, searched for from lesson 1's
    // start: the lessons are loaded one after another until it is found.
    uint8_t pattern[kSearchPatternSize] = {};
    {
        uint8_t* source = Load(119);
        DocumentRecord record{};
        const uint8_t* at = source;
        for (int i = 0; i < 6 && ReadRecord(at, &record); ++i)
            at = record.next;
        ASSERT_GE(record.textLength, 8u);
        std::memcpy(pattern, record.text, 8);
        Free(source);
    }
    uint8_t* shown = Load(1);
    SearchFind expected{};
    ASSERT_EQ(
        FindNextMatch(shown, 1, kDocumentStart, pattern, PatternScript::kEveryRecord, &expected),
        kFindFound);
    Free(expected.document);
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        SearchFind find{};
        failure.Arm();
        const int32_t found =
            FindNextMatch(shown, 1, kDocumentStart, pattern, PatternScript::kEveryRecord, &find);
        failure.Disarm();
        if (found == kNoMemory) {
            EXPECT_TRUE(failure.reached());
        } else if (found == kFindFound) {
            // A lesson that could not be loaded is passed over: whatever is
            // found is a real match.
            const uint8_t* document = find.document != nullptr ? find.document : shown;
            uint16_t length = 0;
            EXPECT_EQ(SearchInDocument(document, find.offset, pattern, &length), find.offset);
            EXPECT_EQ(length, find.length);
            if (!failure.reached()) {
                EXPECT_EQ(find.lesson, expected.lesson);
                EXPECT_EQ(find.offset, expected.offset);
            }
        } else {
            ADD_FAILURE() << "not found, though it is there";
        }
        Free(find.document);
    });
    Free(shown);

    // Search Again in the main window: the find shown, or the program
    // ends; never "Not Found!" for a pattern that is there.
    gApp.lesson = 1;
    ASSERT_EQ(CreateMainView(kMainWindow), 0);
    std::memcpy(gApp.searchPattern, pattern, kSearchPatternSize);
    ASSERT_EQ(SearchAgain(kMainWindow), 1);
    const uint16_t foundLesson = gApp.lesson;
    const uint16_t highlightEnd = gApp.mainView->highlightEnd;
    ExpectNoBox();
    DestroyTextView(gApp.mainView);
    gApp.mainView = nullptr;
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        gApp.lesson = 1;
        gApp.lastPosition = 0;
        ASSERT_EQ(CreateMainView(kMainWindow), 0);
        gApp.settingsLoaded = false;  // an ending run saves nothing here
        ColdConversion();
        failure.Arm();
        const int32_t shownFind = SearchAgain(kMainWindow);
        failure.Disarm();
        if (gApp.quitRequested) {
            ExpectOutOfMemoryEnding();
            EXPECT_EQ(shownFind, 0);
        } else {
            for (const ShownBox& box : shell.boxes)
                EXPECT_NE(box.text, u"Not Found!");
            shell.boxes.clear();
        }
        if (shownFind == 1 && !failure.reached()) {
            EXPECT_EQ(gApp.lesson, foundLesson);
            EXPECT_EQ(gApp.mainView->highlightEnd, highlightEnd);
        }
        DestroyTextView(gApp.mainView);
        gApp.mainView = nullptr;
    });
}

TEST_F(EveryAllocationTest, TheFontDialog) {
    FakeDialogHost dialogs;
    RecordingSurface dialogSurface;
    dialogs.surface = &dialogSurface;
    gPlatform.dialogs = &dialogs;
    // Sixty families: the face list takes three blocks.
    surface.families.clear();
    for (int i = 0; i < 60; ++i) {
        FontFamily family{};
        const std::u16string name = u"Face " + std::u16string(1, static_cast<char16_t>(u'A' + i));
        name.copy(family.faceName, 31);
        family.charset = i % 2 == 0 ? kHebrewCharset : kAnsiCharset;
        surface.families.push_back(family);
    }
    gApp.lesson = 1;
    ASSERT_EQ(CreateMainView(kMainWindow), 0);
    // The user picks the fifth face and a size and says OK.
    dialogs.script = [&dialogs](WindowHandle dialog) {
        dialogs.Pick(dialog, kFaceListId, 4);
        dialogs.Pick(dialog, kSizeListId, 3);
        dialogs.Send(dialog, kWmCommand, kIdOk);
    };
    FontSpec edited{};
    CopyFaceName(edited.faceName, u"Face C");
    edited.height = 16;
    edited.asciiBase = 1488;
    FontSpec expected = edited;
    ASSERT_EQ(RunFontDialog(kMainWindow, &expected), kIdOk);
    ASSERT_NE(std::u16string(expected.faceName), u"Face C");
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        FontSpec chosen = edited;
        const int64_t live = AllocLiveBlocks();
        failure.Arm();
        RunFontDialog(kMainWindow, &chosen);
        failure.Disarm();
        // A list cut short still leaves a sound choice: the face is one of
        // the families or the one the dialog opened with.
        const std::u16string face(chosen.faceName);
        EXPECT_TRUE(face == u"Face C" ||
                    std::any_of(surface.families.begin(), surface.families.end(),
                                [&](const FontFamily& f) { return face == f.faceName; }));
        if (!failure.reached()) {
            EXPECT_EQ(face, std::u16string(expected.faceName));
            EXPECT_EQ(chosen.height, expected.height);
        }
        EXPECT_EQ(AllocLiveBlocks(), live) << "the face list went back";
        EXPECT_EQ(dialogs.dcsOut, 0);
        EXPECT_EQ(dialogSurface.LiveObjects(), 0);
    });
    ExpectNoBox();
    gPlatform.dialogs = nullptr;
}

}  // namespace
}  // namespace tav::test
