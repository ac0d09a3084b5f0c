#include "qt/qt_surface.h"

#include <sys/mman.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QSaveFile>
#include <QScreen>
#include <QString>
#include <QStyleHints>
#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#include "qt/qt_bitmaps.h"

namespace tav {

struct QtSurface::FontData {
    // Lesson text is drawn in the codes 0..255 (Latin, and Hebrew letters
    // at base 97 or 224) and in the Hebrew block (letters at base 1488):
    // their advances sit in a flat table, each filled the first time it is
    // measured; any other character's in a hash. Both hold exactly what
    // QFontMetricsF gives for the character alone.
    static constexpr char16_t kHebrewBlock = 0x0590;
    static constexpr int kLowCodes = 256;
    static constexpr int kTableSize = kLowCodes + 0x70;  // + U+0590..U+05FF
    static constexpr qreal kNotMeasured = -1;

    // Glyphs of the table's characters in the font itself, found the first
    // time each is drawn; 0 is a character the font lacks.
    static constexpr quint32 kNotLooked = ~quint32{0};

    QFont font;
    TextMetrics tm;
    std::array<qreal, kTableSize> table;
    QHash<char16_t, qreal> others;
    std::array<quint32, kTableSize> glyphs;
    QRawFont raw;                          // made when a glyph is first looked up, unless given
    bool rawFromFont = false;              // raw is (or is to be) the database's font
    std::optional<QFontMetricsF> metrics;  // made when first needed

    // The back buffer's own text path. Qt places a glyph at a whole pixel
    // plus one of four quarter-pixel positions, each with a coverage mask of
    // its own; a mask is what Qt itself draws of the glyph, taken once.
    static constexpr int kQuarters = 4;
    struct Mask {
        bool made = false;
        bool usable = false;  // whole inside the sheet it was drawn on
        int left = 0;         // from the pen's whole pixel
        int top = 0;          // from the baseline
        int width = 0;
        int height = 0;
        std::array<quint64, 4> levels{};  // the coverage values it holds
        std::vector<uchar> coverage;
    };
    // Masks by table slot and quarter, made on first use; a slot's four
    // are allocated with the first of them (a page uses a hundred slots or
    // so of the table's 368).
    class MaskTable {
      public:
        static constexpr size_t kSize = size_t{kTableSize} * kQuarters;
        const Mask* Made(size_t i) const {
            const auto& slot = slots_[i / kQuarters];
            return slot != nullptr && (*slot)[i % kQuarters].made ? &(*slot)[i % kQuarters]
                                                                  : nullptr;
        }
        Mask& At(size_t i) {
            auto& slot = slots_[i / kQuarters];
            if (slot == nullptr)
                slot = std::make_unique<std::array<Mask, kQuarters>>();
            return (*slot)[i % kQuarters];
        }
        void Clear() {
            for (auto& slot : slots_)
                slot.reset();
        }

      private:
        std::array<std::unique_ptr<std::array<Mask, kQuarters>>, kTableSize> slots_{};
    };
    MaskTable masks;
    QImage maskSheet;  // blank between masks

    // What Qt's blend makes of each coverage value for one text colour over
    // one colour underneath: taken from Qt's own drawing of a glyph, so that
    // it holds Qt's gamma-corrected results.
    // Only the values learnt are kept, in order of coverage: the blends
    // over the colours overlapping glyphs meet know a few values each, and
    // a page makes a couple of hundred of them.
    struct Blend {
        QRgb text = 0;
        QRgb under = 0;
        std::array<quint64, 4> known{};  // the coverage values learnt
        std::array<quint8, 4> before{};  // how many of them lie below each word of `known`
        std::vector<QRgb> values;        // their results, by coverage
        mutable std::unique_ptr<std::array<QRgb, 256>> table;

        bool Knows(uchar c) const { return (known[c >> 6] >> (c & 63) & 1) != 0; }
        size_t Index(uchar c) const {
            const quint64 below = known[c >> 6] & ((quint64{1} << (c & 63)) - 1);
            return before[c >> 6] + static_cast<size_t>(std::popcount(below));
        }
        // The result of coverage `c`, which must be known.
        QRgb At(uchar c) const { return values[Index(c)]; }
        // Every known result at its coverage, for a run's pixels over the
        // page: made when first asked for after a change.
        const QRgb* Table() const {
            if (table == nullptr) {
                table = std::make_unique<std::array<QRgb, 256>>();
                for (int c = 0; c < 256; ++c)
                    if (Knows(static_cast<uchar>(c)))
                        (*table)[static_cast<size_t>(c)] = At(static_cast<uchar>(c));
            }
            return table->data();
        }
        void Learn(uchar c, QRgb result) {
            table.reset();
            if (Knows(c)) {
                values[Index(c)] = result;
                return;
            }
            values.insert(values.begin() + static_cast<std::ptrdiff_t>(Index(c)), result);
            known[c >> 6] |= quint64{1} << (c & 63);
            for (size_t w = static_cast<size_t>(c >> 6) + 1; w < before.size(); ++w)
                ++before[w];
        }
    };
    // By text colour and colour underneath; node-based, so a blend stays
    // where it is while others are added.
    std::unordered_map<quint64, Blend> blends;
    static constexpr size_t kMostBlends = 1024;
    // Qt's drawing of this face is not one colour per coverage value (a
    // mask in colour, say): its runs take Qt's own path.
    bool ownBlitRefused = false;

    // The mask of the glyph of table slot `slot` at `quarter`, made when
    // first asked for.
    const Mask& MaskFor(int slot, quint32 glyph, int quarter);
    // The mask as Qt draws it now.
    Mask DrawMask(quint32 glyph, int quarter);
    // The blend of `text` over `under` knowing at least the coverage values
    // of `mask` (the glyph's, at `quarter`), or nullptr when Qt's drawing of
    // this face cannot be told by coverage alone.
    const Blend* BlendFor(QRgb text, QRgb under, const Mask& mask, quint32 glyph, int quarter);
    // Qt's drawing of `glyph` over the blend's colour: what the blend did
    // not know yet is learnt. False when a value it knew came out otherwise.
    bool LearnBlend(Blend* blend, const Mask& mask, quint32 glyph, int quarter);
    // The blend of `text` over `under` as far as it is known, or nullptr.
    static quint64 BlendKey(QRgb text, QRgb under) {
        return (quint64{text & 0xFFFFFF} << 24) | (under & 0xFFFFFF);
    }
    Blend* Find(QRgb text, QRgb under) {
        auto it = blends.find(BlendKey(text, under));
        return it != blends.end() ? &it->second : nullptr;
    }

    // What a face has learnt (advances, glyphs, masks, blends) is kept on
    // disk between runs, so that a start draws its first page without
    // asking FreeType and Qt for each glyph again: a file a face and size,
    // read when the face is first used and written when it is let go, if it
    // learnt anything. A file is taken only whole, of this face (its 'head'
    // table, family, size, Qt, the platform and its font gamma) and agreeing
    // with Qt's rasterising of one of its glyphs now; anything else is as
    // if there were none.
    QString cacheFolder;  // empty: nothing kept
    bool cacheRead = false;
    bool learnt = false;
    QByteArray cacheKey;
    void ReadCacheOnce() {
        if (!cacheRead)
            ReadCache();
    }
    void ReadCache();
    void WriteCache();
    QString CachePath() const;
    QByteArray Encode() const;
    // Takes a file's bytes in whole, or with `merge` only where this object
    // knows nothing yet; false (nothing taken) unless they are a whole file
    // of this face.
    bool Decode(const QByteArray& bytes, bool merge);
    // Whether what was read agrees with Qt's face now: the glyphs and
    // advances on reading, the masks when a mask read is first drawn with
    // (a face only measured is never drawn).
    bool GlyphsAgreeWithQt();
    bool MasksAgreeWithQt();
    bool masksChecked = true;
    void Forget();

    // `sized`, when valid, is the face at the font's size already (a raw
    // font rescaled from another size of the face): its metrics, glyphs and
    // advances are taken from it, and the font database is asked for the
    // font only if Qt has to draw or measure something the face lacks.
    FontData(const QFont& f, const QRawFont& sized, const QString& folder)
        : font(f), tm{}, raw(sized), cacheFolder(folder) {
        if (raw.isValid()) {
            const int ascent = qRound(raw.ascent());
            tm.tmAscent = ascent;
            tm.tmHeight = ascent + qRound(raw.descent());
            tm.tmAveCharWidth = qRound(raw.averageCharWidth());
            tm.tmMaxCharWidth = qRound(raw.maxCharWidth());
        } else {
            const QFontMetrics whole(f);
            tm.tmAscent = whole.ascent();
            tm.tmHeight = whole.ascent() + whole.descent();
            tm.tmAveCharWidth = whole.averageCharWidth();
            tm.tmMaxCharWidth = whole.maxWidth();
            rawFromFont = true;
        }
        table.fill(kNotMeasured);
        glyphs.fill(kNotLooked);
    }
    ~FontData() {
        if (learnt && !cacheFolder.isEmpty())
            WriteCache();
    }
    FontData(const FontData&) = delete;
    FontData& operator=(const FontData&) = delete;

    static int Slot(char16_t c) {
        if (c < kLowCodes)
            return c;
        const int hebrew = static_cast<int>(c) - kHebrewBlock;
        return hebrew >= 0 && hebrew < kTableSize - kLowCodes ? kLowCodes + hebrew : -1;
    }

    qreal Advance(char16_t c) {
        const int slot = Slot(c);
        if (slot >= 0) {
            qreal& advance = table[static_cast<size_t>(slot)];
            if (advance == kNotMeasured) {
                ReadCacheOnce();
                if (advance == kNotMeasured) {
                    advance = Measure(c);
                    learnt = true;
                }
            }
            return advance;
        }
        auto it = others.constFind(c);
        if (it != others.constEnd())
            return *it;
        const qreal advance = Measure(c);
        others.insert(c, advance);
        return advance;
    }

    // The advance of `c` alone: QFontMetricsF's, or for a face taken at its
    // size the face's own where it has the character.
    qreal Measure(char16_t c) {
        if (!rawFromFont) {
            quint32 glyph = 0;
            int found = 1;
            const QChar one(c);
            QPointF advance;
            if (raw.glyphIndexesForChars(&one, 1, &glyph, &found) && found == 1 && glyph != 0 &&
                raw.advancesForGlyphIndexes(&glyph, &advance, 1))
                return advance.x();
        }
        if (!metrics)
            metrics.emplace(font);
        return metrics->horizontalAdvance(QChar(c));
    }

    // The glyph of `c` in the font itself, or 0 when it has none there (a
    // character outside the table counts as none).
    quint32 Glyph(char16_t c) {
        const int slot = Slot(c);
        if (slot < 0)
            return 0;
        quint32& glyph = glyphs[static_cast<size_t>(slot)];
        if (glyph == kNotLooked)
            ReadCacheOnce();
        if (glyph == kNotLooked) {
            learnt = true;
            if (!raw.isValid())
                raw = QRawFont::fromFont(font);
            const QChar one(c);
            int found = 1;
            glyph = 0;
            if (!raw.isValid() || !raw.glyphIndexesForChars(&one, 1, &glyph, &found) || found != 1)
                glyph = 0;
        }
        return glyph;
    }
};

namespace {

// Left-to-right override and its end: the text is already in display order.
constexpr char16_t kLeftToRightOverride = 0x202D;
constexpr char16_t kPopDirectionalFormatting = 0x202C;

int DefaultPixelSize() {
    const QFont font = QGuiApplication::font();
    if (font.pixelSize() > 0)
        return font.pixelSize();
    qreal dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : 9;
    return std::max(1, static_cast<int>(std::lround(points * dpi / 72)));
}

// Cell heights (ascent + descent as QFontMetrics rounds them) of one face
// at any pixel size. Asking the font database for a size loads and matches
// a new engine through fontconfig; a raw font of the face is rescaled from
// the engine it already has.
class CellHeights {
  public:
    explicit CellHeights(const QFont& font) : font_(font) {
        QFont base = font;
        base.setPixelSize(DefaultPixelSize());  // the size the reader's text is likely in already
        raw_ = QRawFont::fromFont(base);
    }
    int At(int pixelSize) {
        if (raw_.isValid()) {
            raw_.setPixelSize(pixelSize);
            if (raw_.isValid())
                return qRound(raw_.ascent()) + qRound(raw_.descent());
        }
        QFont font = font_;
        font.setPixelSize(pixelSize);
        const QFontMetrics m(font);
        return m.ascent() + m.descent();
    }
    // The face at `pixelSize`, or an invalid raw font.
    QRawFont Sized(int pixelSize) {
        if (raw_.isValid())
            raw_.setPixelSize(pixelSize);
        return raw_;
    }

  private:
    QFont font_;
    QRawFont raw_;
};

// Text already in display order, wrapped so that Qt draws it as it stands.
QString DisplayOrderLine(const char16_t* text, int32_t count) {
    QString line;
    line.reserve(count + 2);
    line.append(QChar(kLeftToRightOverride));
    line.append(QString::fromUtf16(text, count));
    line.append(QChar(kPopDirectionalFormatting));
    return line;
}

// Whole-pixel width of a run of advances, never below what was summed.
int32_t WholePixels(qreal width) {
    return static_cast<int32_t>(std::ceil(width - 1e-6));
}

// Where Qt puts a glyph whose pen stands at x: the whole pixel and the
// quarter-pixel position of its mask. Qt works in 1/64 pixel and places a
// glyph one 64th on, so 15/64 already counts as the first quarter.
void PenPosition(qreal x, int* pixel, int* quarter) {
    const auto v = static_cast<int64_t>(std::floor(x * 64 + 0.5)) + 1;
    const int64_t whole = v >= 0 ? v / 64 : -((-v + 63) / 64);
    *pixel = static_cast<int>(whole);
    *quarter = static_cast<int>((v - whole * 64) / 16);
}

bool HasAll(const std::array<quint64, 4>& known, const std::array<quint64, 4>& wanted) {
    for (size_t i = 0; i < wanted.size(); ++i)
        if ((wanted[i] & ~known[i]) != 0)
            return false;
    return true;
}

// The sheet a glyph is drawn on to take its mask or its blend: room for any
// glyph of a font whose cell is `cell` pixels high, the pen well inside.
struct Sheet {
    int width;
    int height;
    int penX;
    int baseline;
};

Sheet SheetFor(int cell) {
    const int h = std::max(cell, 8);
    return Sheet{4 * h + 16, 3 * h + 16, h + 8, 2 * h + 8};
}

// The first and last non-zero byte of a sheet's row of `width` bytes, or -1
// when the row is blank; most rows are, so eight bytes are looked at a time.
int FirstInked(const uchar* line, int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        quint64 word = 0;
        std::memcpy(&word, line + x, sizeof(word));
        if (word != 0)
            break;
    }
    for (; x < width; ++x)
        if (line[x] != 0)
            return x;
    return -1;
}

int LastInked(const uchar* line, int width) {
    int x = width;
    for (; x >= 8; x -= 8) {
        quint64 word = 0;
        std::memcpy(&word, line + x - 8, sizeof(word));
        if (word != 0)
            break;
    }
    for (--x; x >= 0; --x)
        if (line[x] != 0)
            return x;
    return -1;
}

// The smallest rectangle holding every non-zero byte of an 8-bit image
// (right or bottom below left or top when there is none).
QRect InkedRect(const QImage& image) {
    int x0 = image.width();
    int y0 = image.height();
    int x1 = -1;
    int y1 = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        const int first = FirstInked(line, image.width());
        if (first < 0)
            continue;
        x0 = std::min(x0, first);
        x1 = std::max(x1, LastInked(line, image.width()));
        y0 = std::min(y0, y);
        y1 = y;
    }
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

void DrawOneGlyph(QPainter& p, const QRawFont& raw, quint32 glyph, int quarter,
                  const Sheet& sheet) {
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes({glyph});
    run.setPositions({QPointF(quarter / 4.0, 0)});
    p.drawGlyphRun(QPointF(sheet.penX, sheet.baseline), run);
}

// Masks learnt from Qt's drawing in this process (MasksLearnt).
int64_t gMasksLearnt = 0;

}  // namespace

const QtSurface::FontData::Mask& QtSurface::FontData::MaskFor(int slot, quint32 glyph,
                                                              int quarter) {
    ReadCacheOnce();
    if (!masksChecked) {
        masksChecked = true;
        if (!MasksAgreeWithQt()) {
            masks.Clear();
            blends.clear();
            QFile::remove(CachePath());
        }
    }
    Mask& m = masks.At(static_cast<size_t>(slot) * kQuarters + static_cast<size_t>(quarter));
    if (m.made)
        return m;
    m = DrawMask(glyph, quarter);
    learnt = true;
    ++gMasksLearnt;
    return m;
}

int64_t QtSurface::MasksLearnt() {
    return gMasksLearnt;
}

QtSurface::FontData::Mask QtSurface::FontData::DrawMask(quint32 glyph, int quarter) {
    Mask m;
    m.made = true;
    const Sheet sheet = SheetFor(tm.tmHeight);
    // One sheet for every mask of the face, cleared where each glyph fell:
    // a page's first paint takes a few hundred masks.
    if (maskSheet.isNull()) {
        maskSheet = QImage(sheet.width, sheet.height, QImage::Format_Alpha8);
        maskSheet.fill(0);
    }
    QImage& image = maskSheet;
    {
        QPainter p(&image);
        p.setPen(Qt::black);
        DrawOneGlyph(p, raw, glyph, quarter, sheet);
    }
    const QRect inked = InkedRect(image);
    const int x0 = inked.left();
    const int y0 = inked.top();
    const int x1 = inked.right();
    const int y1 = inked.bottom();
    // The sheet is blank again for the next mask once this one is taken.
    const auto clearSheet = [&image, x0, x1, y0, y1] {
        for (int y = y0; y <= y1; ++y)
            std::memset(image.scanLine(y) + x0, 0, static_cast<size_t>(x1 - x0 + 1));
    };
    if (x1 < 0) {
        m.usable = true;  // a space: nothing to draw
        return m;
    }
    if (x0 == 0 || y0 == 0 || x1 == sheet.width - 1 || y1 == sheet.height - 1) {
        clearSheet();
        return m;  // it may reach past the sheet: Qt draws it
    }
    m.left = x0 - sheet.penX;
    m.top = y0 - sheet.baseline;
    m.width = x1 - x0 + 1;
    m.height = y1 - y0 + 1;
    m.coverage.resize(static_cast<size_t>(m.width) * static_cast<size_t>(m.height));
    for (int y = 0; y < m.height; ++y) {
        const uchar* line = image.constScanLine(y0 + y) + x0;
        for (int x = 0; x < m.width; ++x) {
            const uchar c = line[x];
            m.coverage[static_cast<size_t>(y * m.width + x)] = c;
            m.levels[c >> 6] |= quint64{1} << (c & 63);
        }
    }
    clearSheet();
    m.usable = true;
    return m;
}

const QtSurface::FontData::Blend* QtSurface::FontData::BlendFor(QRgb text, QRgb under,
                                                                const Mask& mask, quint32 glyph,
                                                                int quarter) {
    if (ownBlitRefused)
        return nullptr;
    Blend* blend = Find(text, under);
    if (blend != nullptr && HasAll(blend->known, mask.levels))
        return blend;
    if (blend == nullptr) {
        // The colours glyphs meet where they overlap are those Qt's blend
        // makes of the page: a few hundred a face. Past a bound the cache
        // starts again.
        if (blends.size() >= kMostBlends)
            blends.clear();
        Blend fresh;
        fresh.text = text;
        fresh.under = under;
        blend = &blends.emplace(BlendKey(text, under), std::move(fresh)).first->second;
        blend->Learn(0, under);
    }
    if (!LearnBlend(blend, mask, glyph, quarter)) {
        ownBlitRefused = true;
        return nullptr;
    }
    return blend;
}

bool QtSurface::FontData::LearnBlend(Blend* blend, const Mask& mask, quint32 glyph, int quarter) {
    // Qt draws the glyph over the colour underneath; every pixel of its mask
    // shows what Qt's blend makes of that pixel's coverage.
    const Sheet sheet = SheetFor(tm.tmHeight);
    QImage image(sheet.width, sheet.height, QImage::Format_RGB32);
    image.fill(blend->under);
    {
        QPainter p(&image);
        p.setPen(QColor::fromRgb(blend->text));
        DrawOneGlyph(p, raw, glyph, quarter, sheet);
    }
    for (int y = 0; y < mask.height; ++y) {
        const auto* line =
            reinterpret_cast<const QRgb*>(image.constScanLine(sheet.baseline + mask.top + y)) +
            (sheet.penX + mask.left);
        for (int x = 0; x < mask.width; ++x) {
            const uchar c = mask.coverage[static_cast<size_t>(y * mask.width + x)];
            const QRgb shown = line[x];
            if (blend->Knows(c)) {
                if (blend->At(c) != shown)
                    return false;
            } else {
                blend->Learn(c, shown);
                learnt = true;
            }
        }
    }
    return true;
}

namespace {

// The face cache's files: what a face learnt, in little-endian fields, then
// a checksum of all of it (Checksum, 64 bits).
constexpr char kFaceFileMagic[8] = {'T', 'a', 'v', 'F', 'a', 'c', 'e', '1'};
constexpr qint64 kMostFaceFileBytes = qint64{16} << 20;
constexpr int kMostMaskSide = 4096;

// The files' checksum, and their names' hash of the key: FNV-1a's step
// taken eight bytes at a time, with the high bits folded down after each
// (a file is read at every start).
quint64 Checksum(const char* bytes, qsizetype count) {
    quint64 h = 14695981039346656037ULL ^ static_cast<quint64>(count);
    qsizetype i = 0;
    for (; i + 8 <= count; i += 8) {
        h = (h ^ qFromLittleEndian<quint64>(bytes + i)) * 1099511628211ULL;
        h ^= h >> 32;
    }
    for (; i < count; ++i)
        h = (h ^ static_cast<uchar>(bytes[i])) * 1099511628211ULL;
    return h;
}

template <typename T>
void Put(QByteArray* out, T value) {
    const T little = qToLittleEndian(value);
    out->append(reinterpret_cast<const char*>(&little), sizeof(T));
}

// Reads fields off a byte string; once a read would pass its end, every
// read fails.
struct FieldReader {
    const char* at;
    const char* end;
    bool ok = true;

    template <typename T>
    T Get() {
        T value{};
        if (!ok || end - at < static_cast<qsizetype>(sizeof(T))) {
            ok = false;
            return value;
        }
        std::memcpy(&value, at, sizeof(T));
        at += sizeof(T);
        return qFromLittleEndian(value);
    }
    const char* Take(qsizetype count) {
        if (!ok || count < 0 || end - at < count) {
            ok = false;
            return nullptr;
        }
        const char* taken = at;
        at += count;
        return taken;
    }
};

QString& FaceCacheFolder() {
    static QString folder;
    return folder;
}

}  // namespace

void QtSurface::SetFaceCacheFolder(const QString& folder) {
    FaceCacheFolder() = folder;
}

QString QtSurface::FontData::CachePath() const {
    const quint64 name = Checksum(cacheKey.constData(), cacheKey.size());
    return cacheFolder + QStringLiteral("/%1.face").arg(name, 16, 16, QLatin1Char('0'));
}

void QtSurface::FontData::ReadCache() {
    cacheRead = true;
    if (cacheFolder.isEmpty())
        return;
    if (!raw.isValid())
        raw = QRawFont::fromFont(font);
    if (!raw.isValid()) {
        cacheFolder.clear();
        return;
    }
    // The face's 'head' table carries its revision and the checksum of its
    // whole file: another version of the face is another key.
    cacheKey = font.key().toUtf8() + '|' + raw.familyName().toUtf8() + '|' +
               raw.styleName().toUtf8() + '|' + QByteArray::number(raw.pixelSize()) + '|' +
               QByteArray::number(raw.weight()) + '|' + qVersion() + '|' +
               QGuiApplication::platformName().toUtf8() + '|' +
               QByteArray::number(QGuiApplication::styleHints()->fontSmoothingGamma()) + '|' +
               raw.fontTable("head").toHex();
    QFile file(CachePath());
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMostFaceFileBytes)
        return;
    if (Decode(file.readAll(), false) && GlyphsAgreeWithQt()) {
        masksChecked = false;
    } else {
        file.close();
        Forget();
    }
}

void QtSurface::FontData::WriteCache() {
    if (cacheKey.isEmpty() || !QDir().mkpath(cacheFolder))
        return;
    // Another surface's object of the face, or another running reader's,
    // may have written since this one read: what it knew is kept.
    if (QFile before(CachePath());
        before.open(QIODevice::ReadOnly) && before.size() <= kMostFaceFileBytes)
        Decode(before.readAll(), true);
    const QByteArray bytes = Encode();
    if (bytes.size() > kMostFaceFileBytes)
        return;
    // Written aside and renamed over: a reader never sees half a file.
    QSaveFile file(CachePath());
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        file.commit();
}

QByteArray QtSurface::FontData::Encode() const {
    QByteArray out;
    out.append(kFaceFileMagic, sizeof(kFaceFileMagic));
    Put<quint32>(&out, static_cast<quint32>(cacheKey.size()));
    out.append(cacheKey);
    Put<quint32>(&out, kTableSize);
    for (int slot = 0; slot < kTableSize; ++slot) {
        Put<double>(&out, table[static_cast<size_t>(slot)]);
        Put<quint32>(&out, glyphs[static_cast<size_t>(slot)]);
    }
    quint32 made = 0;
    for (size_t i = 0; i < MaskTable::kSize; ++i)
        made += masks.Made(i) != nullptr ? 1 : 0;
    Put<quint32>(&out, made);
    for (size_t i = 0; i < MaskTable::kSize; ++i) {
        const Mask* kept = masks.Made(i);
        if (kept == nullptr)
            continue;
        const Mask& m = *kept;
        Put<quint16>(&out, static_cast<quint16>(i / kQuarters));
        Put<quint8>(&out, static_cast<quint8>(i % kQuarters));
        Put<quint8>(&out, m.usable ? 1 : 0);
        Put<qint32>(&out, m.left);
        Put<qint32>(&out, m.top);
        Put<quint16>(&out, static_cast<quint16>(m.width));
        Put<quint16>(&out, static_cast<quint16>(m.height));
        for (quint64 level : m.levels)
            Put<quint64>(&out, level);
        out.append(reinterpret_cast<const char*>(m.coverage.data()),
                   static_cast<qsizetype>(m.coverage.size()));
    }
    Put<quint32>(&out, static_cast<quint32>(blends.size()));
    for (const auto& [key, blend] : blends) {
        Put<quint32>(&out, blend.text);
        Put<quint32>(&out, blend.under);
        for (quint64 known : blend.known)
            Put<quint64>(&out, known);
        for (QRgb value : blend.values)
            Put<quint32>(&out, value);
    }
    Put<quint64>(&out, Checksum(out.constData(), out.size()));
    return out;
}

bool QtSurface::FontData::Decode(const QByteArray& bytes, bool merge) {
    if (bytes.size() < static_cast<qsizetype>(sizeof(kFaceFileMagic) + sizeof(quint64)))
        return false;
    const qsizetype body = bytes.size() - static_cast<qsizetype>(sizeof(quint64));
    FieldReader sum{bytes.constData() + body, bytes.constData() + bytes.size()};
    if (sum.Get<quint64>() != Checksum(bytes.constData(), body))
        return false;
    FieldReader in{bytes.constData(), bytes.constData() + body};
    const char* magic = in.Take(sizeof(kFaceFileMagic));
    if (magic == nullptr || std::memcmp(magic, kFaceFileMagic, sizeof(kFaceFileMagic)) != 0)
        return false;
    const auto keySize = static_cast<qsizetype>(in.Get<quint32>());
    const char* key = in.Take(keySize);
    if (key == nullptr || QByteArrayView(key, keySize) != QByteArrayView(cacheKey))
        return false;
    if (in.Get<quint32>() != kTableSize)
        return false;
    std::array<qreal, kTableSize> readTable{};
    std::array<quint32, kTableSize> readGlyphs{};
    for (int slot = 0; slot < kTableSize; ++slot) {
        readTable[static_cast<size_t>(slot)] = in.Get<double>();
        readGlyphs[static_cast<size_t>(slot)] = in.Get<quint32>();
    }
    MaskTable readMasks;
    const quint32 maskCount = in.Get<quint32>();
    if (maskCount > MaskTable::kSize)
        return false;
    for (quint32 i = 0; i < maskCount && in.ok; ++i) {
        const quint16 slot = in.Get<quint16>();
        const quint8 quarter = in.Get<quint8>();
        const quint8 usable = in.Get<quint8>();
        Mask m;
        m.made = true;
        m.usable = usable == 1;
        m.left = in.Get<qint32>();
        m.top = in.Get<qint32>();
        m.width = in.Get<quint16>();
        m.height = in.Get<quint16>();
        for (quint64& level : m.levels)
            level = in.Get<quint64>();
        if (!in.ok || slot >= kTableSize || quarter >= kQuarters || usable > 1 ||
            m.width > kMostMaskSide || m.height > kMostMaskSide ||
            std::abs(m.left) > kMostMaskSide || std::abs(m.top) > kMostMaskSide)
            return false;
        const size_t area = static_cast<size_t>(m.width) * static_cast<size_t>(m.height);
        const char* coverage = in.Take(static_cast<qsizetype>(area));
        if (coverage == nullptr)
            return false;
        m.coverage.assign(reinterpret_cast<const uchar*>(coverage),
                          reinterpret_cast<const uchar*>(coverage) + area);
        Mask& place = readMasks.At(static_cast<size_t>(slot) * kQuarters + quarter);
        if (place.made)
            return false;
        place = std::move(m);
    }
    const quint32 blendCount = in.Get<quint32>();
    if (!in.ok || blendCount > kMostBlends)
        return false;
    std::unordered_map<quint64, Blend> readBlends;
    for (quint32 i = 0; i < blendCount && in.ok; ++i) {
        Blend blend;
        blend.text = in.Get<quint32>();
        blend.under = in.Get<quint32>();
        size_t count = 0;
        for (size_t w = 0; w < blend.known.size(); ++w) {
            blend.known[w] = in.Get<quint64>();
            blend.before[w] = static_cast<quint8>(count);
            count += static_cast<size_t>(std::popcount(blend.known[w]));
        }
        if (!in.ok || count * sizeof(quint32) > static_cast<size_t>(in.end - in.at))
            return false;
        blend.values.resize(count);
        for (QRgb& value : blend.values)
            value = in.Get<quint32>();
        if (!readBlends.emplace(BlendKey(blend.text, blend.under), std::move(blend)).second)
            return false;
    }
    if (!in.ok || in.at != in.end)
        return false;
    if (!merge) {
        table = readTable;
        glyphs = readGlyphs;
        masks = std::move(readMasks);
        blends = std::move(readBlends);
        return true;
    }
    // What another object of the same face wrote meanwhile, where this one
    // knows nothing.
    for (size_t slot = 0; slot < table.size(); ++slot) {
        if (table[slot] == kNotMeasured)
            table[slot] = readTable[slot];
        if (glyphs[slot] == kNotLooked)
            glyphs[slot] = readGlyphs[slot];
    }
    for (size_t i = 0; i < MaskTable::kSize; ++i)
        if (masks.Made(i) == nullptr && readMasks.Made(i) != nullptr)
            masks.At(i) = std::move(readMasks.At(i));
    for (auto& [blendKey, read] : readBlends) {
        auto it = blends.find(blendKey);
        if (it == blends.end()) {
            if (blends.size() < kMostBlends)
                blends.emplace(blendKey, std::move(read));
            continue;
        }
        Blend& mine = it->second;
        for (int c = 0; c < 256; ++c) {
            const auto level = static_cast<uchar>(c);
            if (read.Knows(level) && !mine.Knows(level))
                mine.Learn(level, read.At(level));
        }
    }
    return true;
}

namespace {

// The inked mask with the most pixels among `masks` (the most telling of
// the face's drawing), every `step`-th from the first, or kSize.
template <typename Masks>
size_t BiggestMask(const Masks& masks, size_t step = 1) {
    size_t best = Masks::kSize;
    size_t bestArea = 0;
    for (size_t i = 0; i < Masks::kSize; i += step) {
        const auto* m = masks.Made(i);
        if (m != nullptr && m->usable && m->coverage.size() > bestArea) {
            best = i;
            bestArea = m->coverage.size();
        }
    }
    return best;
}

}  // namespace

bool QtSurface::FontData::GlyphsAgreeWithQt() {
    // A glyph and its advance, asked of the face now: another face, size or
    // hinting shows in either.
    const size_t best = BiggestMask(masks);
    int slot = best < MaskTable::kSize ? static_cast<int>(best / kQuarters) : -1;
    for (int s = 0; slot < 0 && s < kTableSize; ++s)
        if (glyphs[static_cast<size_t>(s)] != kNotLooked && glyphs[static_cast<size_t>(s)] != 0)
            slot = s;
    if (slot < 0)
        return false;  // nothing worth keeping
    const QChar one(slot < kLowCodes ? static_cast<char16_t>(slot)
                                     : static_cast<char16_t>(kHebrewBlock + slot - kLowCodes));
    const quint32 glyph = glyphs[static_cast<size_t>(slot)];
    quint32 found = 0;
    int count = 1;
    if (!raw.glyphIndexesForChars(&one, 1, &found, &count) || count != 1 || found != glyph)
        return false;
    const qreal advance = table[static_cast<size_t>(slot)];
    if (advance == kNotMeasured)
        return true;
    QPointF now;
    return raw.advancesForGlyphIndexes(&found, &now, 1) && now.x() == advance;
}

bool QtSurface::FontData::MasksAgreeWithQt() {
    // The biggest mask against Qt's rasterising of its glyph now: a change
    // of hinting or rendering shows in it. A mask at the first quarter is
    // compared with the face's alpha map of the glyph, which needs no
    // painter (the first drawing through one in a process costs Qt about
    // a million instructions of set-up); one at another quarter is drawn.
    // The blends need no check: they follow from Qt's version, the platform
    // and its font gamma, all in the key.
    size_t best = BiggestMask(masks, kQuarters);  // at the first quarter
    if (best == MaskTable::kSize) {
        best = BiggestMask(masks);
        if (best == MaskTable::kSize)
            return true;  // no mask to doubt
        const Mask fresh = DrawMask(glyphs[best / kQuarters], static_cast<int>(best % kQuarters));
        const Mask& kept = *masks.Made(best);
        return fresh.usable && fresh.left == kept.left && fresh.top == kept.top &&
               fresh.width == kept.width && fresh.height == kept.height &&
               fresh.coverage == kept.coverage;
    }
    const Mask& kept = *masks.Made(best);
    const QImage map = raw.alphaMapForGlyph(glyphs[best / kQuarters], QRawFont::PixelAntialiasing);
    if (map.format() != QImage::Format_Alpha8)
        return false;
    // The map's inked rectangle, as a mask keeps it.
    const QRect inked = InkedRect(map);
    if (inked.width() != kept.width || inked.height() != kept.height)
        return false;
    for (int y = 0; y < kept.height; ++y) {
        if (std::memcmp(map.constScanLine(inked.top() + y) + inked.left(),
                        kept.coverage.data() + static_cast<size_t>(y) * kept.width,
                        static_cast<size_t>(kept.width)) != 0)
            return false;
    }
    return true;
}

void QtSurface::FontData::Forget() {
    // Gone at once, so that no other object of the face merges it back.
    QFile::remove(CachePath());
    table.fill(kNotMeasured);
    glyphs.fill(kNotLooked);
    masks.Clear();
    blends.clear();
}

QColor QtSurface::NightColour(Colour colour) {
    // The program's own colours, each with its counterpart of the same
    // contrast on a dark page; any other colour has its lightness turned
    // over.
    switch (colour & 0xFFFFFF) {
        case kWhite:
            return QColor(30, 30, 30);
        case kBlack:
            return QColor(222, 222, 222);
        case kBlue:
            return QColor(138, 180, 255);
        case kRed:
            return QColor(255, 128, 118);
        case kYellow:
            return QColor(86, 74, 0);
        default: {
            const QColor day = ToQColor(colour);
            float h = 0, s = 0, l = 0;
            day.getHslF(&h, &s, &l);
            return QColor::fromHslF(h < 0 ? 0 : h, s, 0.12f + (1.0f - l) * 0.76f);
        }
    }
}

QColor QtSurface::Shown(Colour colour) const {
    return night_ ? NightColour(colour) : ToQColor(colour);
}

void QtSurface::SetNight(bool on) {
    night_ = on;
}

QColor QtSurface::ToQColor(Colour colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

namespace {
QString& DefaultFamily() {
    static QString family;
    return family;
}
}  // namespace

void QtSurface::SetDefaultFamily(const QString& family) {
    DefaultFamily() = family;
}

void QtSurface::UseReadingFaceAsDefault() {
    const QString reading = QStringLiteral("David CLM");
    if (QFontDatabase::hasFamily(reading))
        SetDefaultFamily(reading);
}

QFont QtSurface::MakeFont(const LogicalFont& logical) {
    return MakeFont(logical, nullptr);
}

QFont QtSurface::MakeFont(const LogicalFont& logical, QRawFont* sized) {
    size_t length = 0;
    while (length < 32 && logical.faceName[length] != 0)
        ++length;
    QFont font = QGuiApplication::font();
    if (length > 0)
        font.setFamily(QString::fromUtf16(logical.faceName, static_cast<qsizetype>(length)));
    else if (!DefaultFamily().isEmpty())
        font.setFamily(DefaultFamily());
    // Qt weighs fonts on the same 1..1000 scale as logical fonts do.
    font.setWeight(logical.weight <= 0
                       ? QFont::Normal
                       : static_cast<QFont::Weight>(std::clamp(logical.weight, 1, 1000)));
    font.setUnderline(logical.underline);
    font.setItalic(false);
    font.setKerning(false);

    int pixels = 0;
    if (logical.height < 0) {
        pixels = -logical.height;
    } else if (logical.height == 0) {
        pixels = DefaultPixelSize();
    } else {
        // The largest size whose cell (ascent + descent) is not above the height.
        const int wanted = logical.height;
        CellHeights cell(font);
        pixels = std::max(1, wanted * wanted / std::max(1, cell.At(wanted)));
        for (int step = 0; step < 8 && pixels > 1 && cell.At(pixels) > wanted; ++step)
            --pixels;
        for (int step = 0; step < 8 && cell.At(pixels + 1) <= wanted; ++step)
            ++pixels;
        // The face rescaled to the size found, for the font object to draw
        // and measure with: the font database need not load that size.
        if (sized != nullptr && !logical.underline)
            *sized = cell.Sized(std::max(1, pixels));
    }
    font.setPixelSize(std::max(1, pixels));
    return font;
}

QtSurface::QtSurface(int width, int height, qreal devicePixelRatio) {
    Object font{Kind::Font, true, 0, FontDataFor(MakeFont(LogicalFont{}), QRawFont())};
    defaultFont_ = Add(std::move(font));
    defaultPen_ = Add(Object{Kind::Pen, true, kBlack, nullptr});
    pen_ = defaultPen_;
    whiteBrush_ = Add(Object{Kind::Brush, true, kWhite, nullptr});
    blackBrush_ = Add(Object{Kind::Brush, true, kBlack, nullptr});
    font_ = defaultFont_;
    brush_ = whiteBrush_;
    Resize(width, height, devicePixelRatio);
}

QtSurface::~QtSurface() {
    painter_.reset();
}

void QtSurface::Resize(int width, int height, qreal devicePixelRatio) {
    painter_.reset();
    ratio_ = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    pixels_ = QSize(std::max(1, static_cast<int>(std::lround(width * ratio_))),
                    std::max(1, static_cast<int>(std::lround(height * ratio_))));
    blank_ = Shown(kWhite);
    // Made when first drawn on or shown: a window that changes size several
    // times while it opens allocates and clears one buffer, not one a size.
    shown_ = QImage();
    image_ = QImage();
    origin_ = 0;
}

namespace {

struct Mapping {
    void* address;
    size_t size;
};

void Unmap(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->address, mapping->size);
    delete mapping;
}

// An RGB32 image whose pages are all there from the start: a page touched
// for the first time costs the kernel a fault each (a window's buffer is a
// few hundred), where mapping them in one call costs a fraction of that.
// A plain QImage where that cannot be had.
QImage PrefaultedImage(QSize size) {
#ifdef MAP_POPULATE
    const qsizetype bytesPerLine = qsizetype{size.width()} * 4;
    const size_t bytes = static_cast<size_t>(bytesPerLine) * static_cast<size_t>(size.height());
    if (size.width() > 0 && size.height() > 0 &&
        bytes / 4 / size.width() == size_t(size.height())) {
        void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (address != MAP_FAILED) {
            auto* mapping = new Mapping{address, bytes};
            QImage image(static_cast<uchar*>(address), size.width(), size.height(), bytesPerLine,
                         QImage::Format_RGB32, Unmap, mapping);
            if (!image.isNull())
                return image;
            Unmap(mapping);
        }
    }
#endif
    return QImage(size, QImage::Format_RGB32);
}

}  // namespace

QImage& QtSurface::Buffer() {
    if (image_.isNull()) {
        image_ = PrefaultedImage(pixels_);
        image_.setDevicePixelRatio(ratio_);
        image_.fill(blank_);
        origin_ = 0;
    }
    return image_;
}

uchar* QtSurface::WritableBits() {
    QImage& image = Buffer();
    // Writing through bits() may copy an image shared with a reader of
    // Image(); a painter left on the old pixels would then draw where
    // nobody looks.
    const uchar* before = image.constBits();
    uchar* bits = image.bits();
    if (bits != before)
        painter_.reset();
    return bits + origin_ * image.bytesPerLine();
}

void QtSurface::PlacePainter() {
    if (painter_ == nullptr)
        return;
    painter_->resetTransform();
    if (origin_ != 0)
        painter_->translate(0, origin_);
}

bool QtSurface::MovePixels(const SurfaceRect& source, int32_t dy) {
    // A buffer not made yet (a new size) holds nothing that was drawn, and
    // at another pixel ratio rows of the view are not rows of the buffer.
    if (image_.isNull() || ratio_ != 1.0)
        return false;
    const QRect bounds(QPoint(0, 0), pixels_);
    const QRect from =
        QRect(source.left, source.top, source.right - source.left, source.bottom - source.top) &
        bounds;
    const QRect to = from.translated(0, dy) & bounds;
    ++pixelMoves_;
    if (to.isEmpty() || dy == 0)
        return true;
    const int height = pixels_.height();
    const int width = pixels_.width();
    if (image_.height() == height) {
        // Room to move the page's rows within: the buffer's rows are a
        // window onto a taller image, so a move shifts the window and
        // copies only what must stay where it was.
        QImage taller(width, 2 * height, QImage::Format_RGB32);
        taller.setDevicePixelRatio(ratio_);
        const int start = height / 2;
        for (int row = 0; row < height; ++row)
            std::memcpy(taller.scanLine(start + row), image_.constScanLine(row),
                        static_cast<size_t>(width) * sizeof(QRgb));
        painter_.reset();
        shown_ = QImage();
        image_ = taller;
        origin_ = start;
    }
    shown_ = QImage();
    uchar* base = WritableBits() - origin_ * image_.bytesPerLine();
    const qsizetype stride = image_.bytesPerLine();
    const int slack = image_.height() - height;
    int origin = origin_;
    if (origin - dy < 0 || origin - dy > slack) {
        // Out of room: the page goes back to the middle first.
        const int middle = slack / 2 + dy;
        if (middle < 0 || middle > slack)
            return MoveRows(to, dy);
        std::memmove(base + middle * stride, base + origin * stride,
                     static_cast<size_t>(height) * static_cast<size_t>(stride));
        origin = middle;
    }
    const int next = origin - dy;
    // What lies outside the moved rectangle stays: whole rows outside it,
    // the columns beside it. A row is read before the copy of another row
    // is written over it (dy rows apart, so in the order of the move).
    const auto keep = [&](int row) {
        uchar* dst = base + (next + row) * stride;
        const uchar* src = base + (origin + row) * stride;
        if (row < to.top() || row > to.bottom()) {
            std::memcpy(dst, src, static_cast<size_t>(width) * sizeof(QRgb));
            return;
        }
        const size_t left = static_cast<size_t>(to.left()) * sizeof(QRgb);
        const size_t right = static_cast<size_t>(to.right() + 1) * sizeof(QRgb);
        const size_t end = static_cast<size_t>(width) * sizeof(QRgb);
        if (left > 0)
            std::memcpy(dst, src, left);
        if (right < end)
            std::memcpy(dst + right, src + right, end - right);
    };
    if (dy > 0) {
        for (int row = 0; row < height; ++row)
            keep(row);
    } else {
        for (int row = height - 1; row >= 0; --row)
            keep(row);
    }
    origin_ = next;
    PlacePainter();
    return true;
}

bool QtSurface::MoveRows(const QRect& to, int32_t dy) {
    const QRect bounds(QPoint(0, 0), pixels_);
    uchar* bits = WritableBits();
    const qsizetype stride = image_.bytesPerLine();
    const auto bytes = static_cast<size_t>(to.width()) * sizeof(QRgb);
    const qsizetype offset =
        static_cast<qsizetype>(to.left()) * static_cast<qsizetype>(sizeof(QRgb));
    // Rows copied in the order that never reads a row already written; a
    // row never overlaps another, and a rectangle as wide as the buffer is
    // one block.
    if (to.width() == bounds.width()) {
        std::memmove(bits + to.top() * stride, bits + (to.top() - dy) * stride,
                     static_cast<size_t>(to.height()) * static_cast<size_t>(stride));
    } else if (dy < 0) {
        for (int row = to.top(); row <= to.bottom(); ++row)
            std::memcpy(bits + row * stride + offset, bits + (row - dy) * stride + offset, bytes);
    } else {
        for (int row = to.bottom(); row >= to.top(); --row)
            std::memcpy(bits + row * stride + offset, bits + (row - dy) * stride + offset, bytes);
    }
    return true;
}

const QImage& QtSurface::Image() {
    painter_.reset();  // everything drawn is in the image once the painter ends
    QImage& image = Buffer();
    if (image.height() == pixels_.height())
        return image;
    // The rows of a buffer that moves its pixels by moving its window.
    shown_ = QImage(image.constBits() + origin_ * image.bytesPerLine(), pixels_.width(),
                    pixels_.height(), image.bytesPerLine(), QImage::Format_RGB32);
    shown_.setDevicePixelRatio(ratio_);
    return shown_;
}

QPainter& QtSurface::Painter() {
    if (painter_ == nullptr) {
        shown_ = QImage();
        painter_ = std::make_unique<QPainter>(&Buffer());
        painter_->setLayoutDirection(Qt::LeftToRight);
        painter_->setRenderHint(QPainter::TextAntialiasing, true);
        PlacePainter();
    }
    return *painter_;
}

SurfaceObject QtSurface::Add(Object object) {
    const SurfaceObject handle = next_++;
    objects_.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<QtSurface::FontData> QtSurface::FontDataFor(const QFont& font,
                                                            const QRawFont& sized) {
    for (const auto& [handle, object] : objects_) {
        if (object.font != nullptr && object.font->font == font &&
            object.font->rawFromFont == !sized.isValid())
            return object.font;
    }
    return std::make_shared<FontData>(font, sized, FaceCacheFolder());
}

QtSurface::Object* QtSurface::Find(SurfaceObject handle) {
    auto it = objects_.find(handle);
    return it != objects_.end() ? &it->second : nullptr;
}

const QtSurface::Object* QtSurface::Find(SurfaceObject handle) const {
    auto it = objects_.find(handle);
    return it != objects_.end() ? &it->second : nullptr;
}

QtSurface::FontData& QtSurface::SelectedFont() {
    Object* o = Find(font_);
    return o != nullptr && o->font != nullptr ? *o->font : *Find(defaultFont_)->font;
}

QFont QtSurface::FontOf(SurfaceObject font) const {
    const Object* o = Find(font);
    if (o == nullptr || o->font == nullptr)
        o = Find(defaultFont_);
    return o->font->font;
}

SurfaceObject QtSurface::AddFont(const QFont& font) {
    return Add(Object{Kind::Font, false, 0, FontDataFor(font, QRawFont())});
}

SurfaceObject QtSurface::CreateFontIndirect(const LogicalFont& font) {
    QRawFont sized;
    const QFont made = MakeFont(font, &sized);
    return Add(Object{Kind::Font, false, 0, FontDataFor(made, sized)});
}

SurfaceObject QtSurface::CreateSolidBrush(Colour colour) {
    return Add(Object{Kind::Brush, false, colour & 0xFFFFFF, nullptr});
}

SurfaceObject QtSurface::CreatePen(int32_t style, int32_t width, Colour colour) {
    if (style != kPenSolid || width > 1)
        return 0;  // the program draws with one-pixel solid pens only
    return Add(Object{Kind::Pen, false, colour & 0xFFFFFF, nullptr});
}

SurfaceObject QtSurface::GetStockObject(int32_t which) {
    if (which == kWhiteBrush)
        return whiteBrush_;
    if (which == kBlackBrush)
        return blackBrush_;
    return 0;
}

SurfaceObject QtSurface::SelectObject(SurfaceObject object) {
    const Object* o = Find(object);
    if (o == nullptr)
        return 0;
    SurfaceObject* slot = o->kind == Kind::Font ? &font_ : o->kind == Kind::Pen ? &pen_ : &brush_;
    const SurfaceObject previous = *slot;
    *slot = object;
    return previous;
}

bool QtSurface::DeleteObject(SurfaceObject object) {
    auto it = objects_.find(object);
    if (it == objects_.end())
        return false;
    if (it->second.stock)
        return true;
    // A selected object stays usable: the selection falls back to the stock one.
    if (object == font_)
        font_ = defaultFont_;
    if (object == brush_)
        brush_ = whiteBrush_;
    if (object == pen_)
        pen_ = defaultPen_;
    objects_.erase(it);
    return true;
}

bool QtSurface::GetTextMetrics(TextMetrics* out) {
    *out = SelectedFont().tm;
    return true;
}

bool QtSurface::GetTextExtentExPoint(const char16_t* text, int32_t count, int32_t maxExtent,
                                     int32_t* fit, TextSize* size) {
    FontData& font = SelectedFont();
    qreal width = 0;
    int32_t fitted = 0;
    // WholePixels(width) > maxExtent, without rounding at every character.
    const qreal beyond = static_cast<qreal>(maxExtent);
    for (int32_t i = 0; i < count; ++i) {
        width += font.Advance(text[i]);
        if (width - 1e-6 > beyond) {
            if (size == nullptr)
                break;  // the fit is known and nobody wants the whole width
        } else if (fitted == i) {
            fitted = i + 1;
        }
    }
    if (fit != nullptr)
        *fit = fitted;
    if (size != nullptr)
        *size = TextSize{WholePixels(width), font.tm.tmHeight};
    return true;
}

int32_t QtSurface::DrawText(const char16_t* text, int32_t count, const SurfaceRect& rect,
                            uint32_t) {
    FontData& font = SelectedFont();
    if (count <= 0)
        return font.tm.tmHeight;
    // Lesson text comes in display order, each character where the sum of
    // the advances before it puts it, as it was measured: the glyphs are
    // placed so, with nothing to shape or reorder. A line with a character
    // the font lacks (drawn from another font) or an underlined font goes
    // through the full text path.
    QVarLengthArray<quint32, 256> glyphs(count);
    QVarLengthArray<qreal, 256> offsets(count);
    bool whole = !font.font.underline() && !font.font.strikeOut();
    qreal width = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (whole) {
            glyphs[i] = font.Glyph(text[i]);
            offsets[i] = width;
            whole = glyphs[i] != 0;
        }
        width += font.Advance(text[i]);
    }
    const int32_t textWidth = WholePixels(width);
    // Centred on one line, as the platform centres: integer halves.
    const int32_t x = rect.left + (rect.right - rect.left - textWidth) / 2;
    const int32_t y = rect.top + (rect.bottom - rect.top - font.tm.tmHeight) / 2;
    const QRect clip(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);

    if (whole &&
        BlitGlyphs(font, text, glyphs.constData(), offsets.constData(), count, x, y, width, clip)) {
        ++ownBlitRuns_;
        return font.tm.tmHeight;
    }
    ++qtTextRuns_;

    QPainter& p = Painter();
    p.save();
    p.setClipRect(clip);
    p.fillRect(QRectF(x, y, width, font.tm.tmHeight), Shown(bkColour_));
    p.setFont(font.font);
    p.setPen(Shown(textColour_));
    const QPointF baseline(x, y + font.tm.tmAscent);
    if (whole) {
        QList<quint32> indexes(count);
        QList<QPointF> positions(count);
        for (int32_t i = 0; i < count; ++i) {
            indexes[i] = glyphs[i];
            positions[i] = QPointF(offsets[i], 0);
        }
        QGlyphRun run;
        run.setRawFont(font.raw);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        p.drawGlyphRun(baseline, run);
    } else {
        p.drawText(baseline, DisplayOrderLine(text, count));
    }
    p.restore();
    return font.tm.tmHeight;
}

bool QtSurface::BlitGlyphs(FontData& font, const char16_t* text, const quint32* glyphs,
                           const qreal* offsets, int32_t count, int32_t x, int32_t y, qreal width,
                           const QRect& clip) {
    // Only the plain case: our back buffer at one device pixel a pixel, a
    // face Qt draws by coverage alone.
    if (!ownBlit_ || ratio_ != 1.0 || font.ownBlitRefused)
        return false;
    QImage& image = Buffer();
    if (image.format() != QImage::Format_RGB32)
        return false;
    const QRect box = clip & QRect(QPoint(0, 0), pixels_);
    const QRgb ink = Shown(textColour_).rgb();
    const QRgb paper = Shown(bkColour_).rgb();
    const int baseline = y + font.tm.tmAscent;

    // Every glyph's mask, and the blend over the background for all of them,
    // before anything is drawn: a run Qt has to draw is drawn by Qt whole.
    struct Placed {
        const FontData::Mask* mask;
        quint32 glyph;
        int pixel;
        int quarter;
    };
    QVarLengthArray<Placed, 256> placed(count);
    std::array<quint64, 4> levels{};
    for (int32_t i = 0; i < count; ++i) {
        Placed& g = placed[i];
        PenPosition(x + offsets[i], &g.pixel, &g.quarter);
        g.glyph = glyphs[i];
        g.mask = &font.MaskFor(FontData::Slot(text[i]), glyphs[i], g.quarter);
        if (!g.mask->usable)
            return false;
        for (size_t k = 0; k < levels.size(); ++k)
            levels[k] |= g.mask->levels[k];
    }
    const FontData::Blend* over = font.Find(ink, paper);
    if (over == nullptr || !HasAll(over->known, levels)) {
        // Qt's blend of the coverage values this run has and nobody asked for yet.
        for (const Placed& g : placed)
            if (font.BlendFor(ink, paper, *g.mask, g.glyph, g.quarter) == nullptr)
                return false;
        over = font.Find(ink, paper);
        if (over == nullptr || !HasAll(over->known, levels))
            return false;
    }

    const QRgb* overTable = over->Table();
    uchar* bits = WritableBits();
    const qsizetype stride = image.bytesPerLine();

    // The background behind the text, as Qt fills a rectangle of fractional
    // width: to the nearest whole pixels.
    const int fillRight = static_cast<int>(std::floor(x + width + 0.5));
    const QRect fill = QRect(x, y, fillRight - x, font.tm.tmHeight) & box;
    for (int row = fill.top(); row <= fill.bottom(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(bits + row * stride);
        std::fill(line + fill.left(), line + fill.right() + 1, paper);
    }

    for (const Placed& g : placed) {
        const FontData::Mask& m = *g.mask;
        if (m.width == 0)
            continue;
        const QRect area = QRect(g.pixel + m.left, baseline + m.top, m.width, m.height) & box;
        if (area.isEmpty())
            continue;
        for (int row = area.top(); row <= area.bottom(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(bits + row * stride);
            const uchar* cov = m.coverage.data() +
                               static_cast<size_t>(row - (baseline + m.top)) * m.width -
                               (g.pixel + m.left);
            for (int col = area.left(); col <= area.right(); ++col) {
                const uchar c = cov[col];
                if (c == 0)
                    continue;
                QRgb& pixel = line[col];
                if (pixel == paper) {
                    pixel = overTable[c];
                    continue;
                }
                // A pixel another glyph (or other drawing) already took:
                // Qt's blend over that colour, learnt from this glyph.
                const FontData::Blend* other = font.BlendFor(ink, pixel, m, g.glyph, g.quarter);
                if (other != nullptr)
                    pixel = other->At(c);
                // The list of blends may have started again: the one over
                // the background is asked for anew (it knows every value
                // of this run unless it had to be dropped).
                over = font.Find(ink, paper);
                if (over == nullptr || !HasAll(over->known, levels)) {
                    for (const Placed& q : placed)
                        font.BlendFor(ink, paper, *q.mask, q.glyph, q.quarter);
                    over = font.Find(ink, paper);
                    if (over == nullptr || !HasAll(over->known, levels))
                        return true;  // Qt's drawing of the face turned out not to be by coverage
                }
                overTable = over->Table();
            }
        }
    }
    return true;
}

bool QtSurface::ExtTextOut(int32_t x, int32_t y, uint32_t options, const SurfaceRect* rect,
                           const char16_t* text, int32_t count) {
    FontData& font = SelectedFont();
    QPainter& p = Painter();
    if ((options & kEtoOpaque) != 0) {
        if (rect == nullptr)
            return false;
        if (rect->right > rect->left && rect->bottom > rect->top)
            p.fillRect(
                QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
                ToQColor(bkColour_));
    }
    if (count <= 0)
        return true;
    const QString line = DisplayOrderLine(text, count);
    p.save();
    p.setFont(font.font);
    p.setPen(ToQColor(textColour_));
    p.drawText(QPointF(x, y + font.tm.tmAscent), line);
    p.restore();
    return true;
}

Colour QtSurface::SetTextColor(Colour colour) {
    const Colour previous = textColour_;
    textColour_ = colour & 0xFFFFFF;
    return previous;
}

Colour QtSurface::SetBkColor(Colour colour) {
    const Colour previous = bkColour_;
    bkColour_ = colour & 0xFFFFFF;
    return previous;
}

bool QtSurface::FillRect(const SurfaceRect& rect, SurfaceObject brush) {
    const Object* o = Find(brush);
    if (o == nullptr || o->kind != Kind::Brush)
        return false;
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return true;
    Painter().fillRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                       Shown(o->colour));
    return true;
}

bool QtSurface::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right <= left || bottom <= top)
        return true;
    const Object* pen = Find(pen_);
    const Object* brush = Find(brush_);
    QPainter& p = Painter();
    // The outline is the outermost ring of pixels, the inside is the brush's.
    p.fillRect(QRect(left, top, right - left, bottom - top),
               Shown(pen != nullptr ? pen->colour : kBlack));
    if (right - left > 2 && bottom - top > 2 && brush != nullptr)
        p.fillRect(QRect(left + 1, top + 1, right - left - 2, bottom - top - 2),
                   Shown(brush->colour));
    return true;
}

const QImage* QtSurface::BitmapOf(SurfaceObject bitmap) const {
    if (Find(bitmap) != nullptr)
        return nullptr;  // a font, pen or brush of this surface
    // The program's pictures, shared by every surface.
    return QtBitmaps::Find(bitmap);
}

bool QtSurface::GetBitmapSize(SurfaceObject bitmap, int32_t* width, int32_t* height) {
    const QImage* image = BitmapOf(bitmap);
    if (image == nullptr)
        return false;
    *width = image->width();
    *height = image->height();
    return true;
}

bool QtSurface::StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height,
                           SurfaceObject bitmap, int32_t sourceX, int32_t sourceY,
                           int32_t sourceWidth, int32_t sourceHeight, uint32_t rop) {
    const QImage* image = BitmapOf(bitmap);
    if (image == nullptr || rop != kSourceCopy)
        return false;
    QImage picture = *image;
    if (night_) {
        // Pictures drawn black on white turn light on dark with the page.
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        picture.invertPixels(QImage::InvertRgb);
    }
    Painter().drawImage(QRect(x, y, width, height), picture,
                        QRect(sourceX, sourceY, sourceWidth, sourceHeight));
    return true;
}

void QtSurface::EnumFontFamilies(FontFamilyCallback callback, void* context) {
    // Qt names a family that several foundries make once per foundry
    // ("C059 [urw]", "C059 [UKWN]"); the reader lists each family once, by
    // the name a font is asked for, Hebrew when any of them has Hebrew.
    QStringList names;
    QHash<QString, bool> hebrew;
    for (const QString& qualified : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(qualified))
            continue;
        QString name = qualified;
        const qsizetype foundry = name.lastIndexOf(QLatin1String(" ["));
        if (foundry > 0 && name.endsWith(QLatin1Char(']')))
            name.truncate(foundry);
        const bool hasHebrew =
            QFontDatabase::writingSystems(qualified).contains(QFontDatabase::Hebrew);
        auto it = hebrew.find(name);
        if (it == hebrew.end()) {
            names << name;
            hebrew.insert(name, hasHebrew);
        } else if (hasHebrew) {
            *it = true;
        }
    }
    for (const QString& name : names) {
        FontFamily family{};
        const qsizetype n = std::min<qsizetype>(name.size(), 31);
        for (qsizetype i = 0; i < n; ++i)
            family.faceName[i] = name.at(i).unicode();
        family.charset = hebrew.value(name) ? kHebrewCharset : kAnsiCharset;
        if (!callback(family, context))
            return;
    }
}

}  // namespace tav
