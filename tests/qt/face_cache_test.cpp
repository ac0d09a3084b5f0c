// Faces keep what they learnt of their glyphs (masks, advances, blends) in a
// cache folder between runs. A page drawn from the cache must have the
// pixels of Qt's own drawing, and a file that is damaged, or that no longer
// agrees with how Qt draws the face, must be as if it were not there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "qt/embedded_almanac_test.h"
#include "qt/qt_surface.h"
#include "view/paint.h"

namespace tav::test {
namespace {

constexpr int32_t kWidth = 506;
constexpr int32_t kHeight = 689;
// A psalm, a lesson with English and one with headings in other styles.
constexpr int32_t kLessons[] = {1, 62, 119, 163};

class FaceCacheTest : public EmbeddedAlmanacTest {
  protected:
    QTemporaryDir folder;

    void SetUp() override {
        EmbeddedAlmanacTest::SetUp();
        if (!QFontDatabase::hasFamily(QStringLiteral("David CLM")))
            GTEST_SKIP() << "the reading face David CLM (package culmus) is not installed";
        ASSERT_TRUE(folder.isValid());
        QtSurface::SetFaceCacheFolder(folder.path());
    }
    void TearDown() override {
        QtSurface::SetFaceCacheFolder({});
        EmbeddedAlmanacTest::TearDown();
    }

    // The first pages of kLessons side by side, drawn by a surface of its
    // own (which writes what it learnt when it goes), with the surface's
    // own blit or by Qt; and how many masks it learnt from Qt's drawing.
    std::vector<QImage> Pages(bool own, int64_t* masksLearnt = nullptr) {
        const int64_t before = QtSurface::MasksLearnt();
        std::vector<QImage> pages;
        {
            QtSurface surface(kWidth, kHeight);
            surface.SetOwnTextBlit(own);
            FontSpec font{};
            std::memcpy(font.faceName, u"David CLM", sizeof(u"David CLM"));
            font.asciiBase = kBaseUnicode;
            const SurfaceRect rect{0, 0, kWidth, kHeight};
            ViewPointer view(CreateTextView(&surface, &rect, font, 0), DestroyTextView);
            EXPECT_NE(view, nullptr);
            if (view == nullptr)
                return pages;
            for (const int32_t lesson : kLessons) {
                LayOutLesson(view.get(), lesson, "lesson " + std::to_string(lesson));
                PaintView(view.get(), Background::kErase);
                pages.push_back(surface.Image().copy());
            }
        }
        if (masksLearnt != nullptr)
            *masksLearnt = QtSurface::MasksLearnt() - before;
        return pages;
    }

    QStringList Files() const {
        return QDir(folder.path()).entryList({QStringLiteral("*.face")}, QDir::Files);
    }

    // Rewrites every cache file through `change`.
    void Change(const std::function<void(QByteArray*)>& change) {
        for (const QString& name : Files()) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            change(&bytes);
            ASSERT_TRUE(file.resize(0));
            ASSERT_TRUE(file.seek(0));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
    }
};

void ExpectSamePages(const std::vector<QImage>& pages, const std::vector<QImage>& reference) {
    ASSERT_EQ(pages.size(), reference.size());
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(pages[i] == reference[i]) << "lesson " << kLessons[i];
}

TEST_F(FaceCacheTest, ASecondSurfaceDrawsTheSamePagesFromTheCache) {
    const std::vector<QImage> byQt = Pages(false);
    int64_t first = 0;
    ExpectSamePages(Pages(true, &first), byQt);
    EXPECT_GT(first, 100) << "the first surface has Qt draw its masks";
    EXPECT_FALSE(Files().isEmpty());

    int64_t second = 0;
    ExpectSamePages(Pages(true, &second), byQt);
    EXPECT_EQ(second, 0) << "the second takes them from the cache";
}

// The checksum over the whole file, its last eight bytes.
void Reseal(QByteArray* bytes) {
    const qsizetype body = bytes->size() - 8;
    quint64 h = 14695981039346656037ULL ^ static_cast<quint64>(body);
    qsizetype i = 0;
    for (; i + 8 <= body; i += 8) {
        h = (h ^ qFromLittleEndian<quint64>(bytes->constData() + i)) * 1099511628211ULL;
        h ^= h >> 32;
    }
    for (; i < body; ++i)
        h = (h ^ static_cast<uchar>(bytes->at(i))) * 1099511628211ULL;
    qToLittleEndian(h, bytes->data() + body);
}

TEST_F(FaceCacheTest, ADamagedFileIsNotUsedAndIsWrittenAgain) {
    const std::vector<QImage> byQt = Pages(false);
    const struct {
        const char* what;
        std::function<void(QByteArray*)> change;
    } cases[] = {
        {"empty", [](QByteArray* b) { b->clear(); }},
        {"cut in half", [](QByteArray* b) { b->truncate(b->size() / 2); }},
        {"one byte short", [](QByteArray* b) { b->chop(1); }},
        {"a byte changed", [](QByteArray* b) { (*b)[b->size() / 3] ^= 0x5A; }},
        {"one byte more", [](QByteArray* b) { b->append('\0'); }},
        {"another format", [](QByteArray* b) { (*b)[7] = '9'; }},
        // Sealed again after the change: the fields themselves must be
        // checked. The mask count, just past the table, made huge.
        {"a count past the file",
         [](QByteArray* b) {
             const qsizetype key = qFromLittleEndian<quint32>(b->constData() + 8);
             const qsizetype count = 8 + 4 + key + 4 + 368 * 12;
             qToLittleEndian<quint32>(0x7FFFFFFF, b->data() + count);
             Reseal(b);
         }},
        {"a mask larger than the file",
         [](QByteArray* b) {
             const qsizetype key = qFromLittleEndian<quint32>(b->constData() + 8);
             const qsizetype mask = 8 + 4 + key + 4 + 368 * 12 + 4;
             qToLittleEndian<quint16>(4000, b->data() + mask + 12);
             qToLittleEndian<quint16>(4000, b->data() + mask + 14);
             Reseal(b);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pages(true);  // a sound cache to damage
        Change(c.change);
        int64_t drawn = 0;
        ExpectSamePages(Pages(true, &drawn), byQt);
        EXPECT_GT(drawn, 100) << "nothing was taken from it";
        int64_t after = 0;
        ExpectSamePages(Pages(true, &after), byQt);
        EXPECT_EQ(after, 0) << "and a sound file took its place";
    }
}

// A file that is whole but holds masks Qt no longer draws so (another
// hinting, say): every coverage value turned over, the file sealed again.
TEST_F(FaceCacheTest, MasksThatQtNoLongerDrawsSoAreThrownAway) {
    const std::vector<QImage> byQt = Pages(false);
    Pages(true);
    Change([](QByteArray* b) {
        const qsizetype key = qFromLittleEndian<quint32>(b->constData() + 8);
        qsizetype at = 8 + 4 + key + 4 + 368 * 12;
        const quint32 masks = qFromLittleEndian<quint32>(b->constData() + at);
        at += 4;
        for (quint32 i = 0; i < masks; ++i) {
            const int width = qFromLittleEndian<quint16>(b->constData() + at + 12);
            const int height = qFromLittleEndian<quint16>(b->constData() + at + 14);
            at += 16 + 32;
            for (int k = 0; k < width * height; ++k, ++at)
                (*b)[at] = static_cast<char>(255 - static_cast<uchar>(b->at(at)));
        }
        Reseal(b);
    });
    int64_t drawn = 0;
    ExpectSamePages(Pages(true, &drawn), byQt);
    EXPECT_GT(drawn, 100) << "the masks were drawn again";
}

}  // namespace
}  // namespace tav::test
