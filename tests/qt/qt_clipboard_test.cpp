// The Qt clipboard as the copy commands use it: the formats and their MIME
// types, one change per opening, reading what another program put there;
// and the presentation forms against Qt's own Unicode decompositions.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <cstring>
#include <string>

#include "clipboard/rtf.h"
#include "qt/qt_clipboard.h"

namespace tav::test {
namespace {

// Each test gets a new QtClipboard over the application's system clipboard. The members are
// initialised in declaration order, so `clipboard` must stay declared above `rtf`, whose
// initialiser registers the Rich Text name through it.
class QtClipboardTest : public ::testing::Test {
  protected:
    QClipboard* board = QGuiApplication::clipboard();
    qt::QtClipboard clipboard;
    uint32_t rtf = clipboard.RegisterFormat(u"Rich Text Format");

    // The clipboard is shared by the whole process, so it is emptied before each test; otherwise
    // one test's data would be read by the next.
    void SetUp() override { board->clear(); }

    // The block GetData lends for `format` during one opening.
    std::string Read(uint32_t format) {
        // The block GetData returns is lent only for the opening, so Read copies it into a string
        // before Close. An absent format reads as "(none)", which cannot be confused with an empty
        // block.
        EXPECT_TRUE(clipboard.Open());
        size_t size = 0;
        const void* block = clipboard.GetData(format, &size);
        std::string bytes = block != nullptr ? std::string(static_cast<const char*>(block), size)
                                             : std::string("(none)");
        clipboard.Close();
        return bytes;
    }
};

TEST_F(QtClipboardTest, FormatsAreRegisteredOnceByName) {
    EXPECT_NE(rtf, 0u);
    EXPECT_NE(rtf, kCfUnicodeText);
    // Names are matched without regard to case, so a second registration returns the first id
    // instead of adding a new format.
    EXPECT_EQ(clipboard.RegisterFormat(u"rich text format"), rtf) << "case does not matter";
    const uint32_t other = clipboard.RegisterFormat(u"HTML Format");
    EXPECT_NE(other, rtf);
    EXPECT_EQ(clipboard.RegisterFormat(u""), 0u);
    // Rich Text is published under both MIME types. A name with no MIME type of its own is wrapped
    // in Qt's Windows-MIME form. An id nothing registered maps to no types.
    EXPECT_EQ(clipboard.MimeTypesOf(rtf), QStringList({"text/rtf", "application/rtf"}));
    EXPECT_EQ(clipboard.MimeTypesOf(kCfUnicodeText), QStringList({"text/plain"}));
    EXPECT_EQ(clipboard.MimeTypesOf(other),
              QStringList({"application/x-qt-windows-mime;value=\"HTML Format\""}));
    EXPECT_TRUE(clipboard.MimeTypesOf(rtf + 100).isEmpty());
}

TEST_F(QtClipboardTest, AnOpeningChangesTheClipboardWhenItCloses) {
    board->setText(QStringLiteral("before"));
    ASSERT_TRUE(clipboard.Open());
    EXPECT_FALSE(clipboard.Open()) << "one opening at a time";
    EXPECT_TRUE(clipboard.Empty());
    // The literal holds an embedded NUL with more bytes after it, and `sizeof` counts all of them
    // plus the final terminator. Only the bytes before the first NUL must reach the clipboard.
    const char document[] = "{\\rtf1 x}\0after the terminator";
    EXPECT_TRUE(clipboard.SetData(rtf, document, sizeof document));
    EXPECT_FALSE(clipboard.SetData(rtf + 100, document, 3)) << "nobody registered it";
    // SetData only stages the data; the system clipboard keeps its old text until Close publishes
    // the opening's changes.
    EXPECT_EQ(board->text(), "before") << "nothing changes before the opening ends";
    clipboard.Close();

    const QMimeData* data = board->mimeData();
    EXPECT_EQ(data->data("text/rtf"), QByteArray("{\\rtf1 x}")) << "no terminator";
    EXPECT_EQ(data->data("application/rtf"), QByteArray("{\\rtf1 x}"));
    // The Empty call made during the opening dropped the earlier "before" text.
    EXPECT_FALSE(data->hasText()) << "emptied";
    // The 9 stored bytes come back as 10, because the block is lent with a NUL appended.
    EXPECT_EQ(Read(rtf), std::string("{\\rtf1 x}\0", 10)) << "lent with a terminator";

    // Unicode text, set without emptying: the Rich Text stays beside it.
    ASSERT_TRUE(clipboard.Open());
    const char16_t text[] = u"\u05E9\u05DC\u05D5\u05DD\r\n";
    EXPECT_TRUE(clipboard.SetData(kCfUnicodeText, text, sizeof text));
    clipboard.Close();
    EXPECT_EQ(board->text(), QString::fromUtf16(text));
    EXPECT_EQ(board->mimeData()->data("text/rtf"), QByteArray("{\\rtf1 x}"));
    EXPECT_EQ(Read(kCfUnicodeText), std::string(reinterpret_cast<const char*>(text), sizeof text));

    // Closing an opening that changed nothing leaves it all alone.
    ASSERT_TRUE(clipboard.Open());
    clipboard.Close();
    EXPECT_EQ(board->text(), QString::fromUtf16(text));
    EXPECT_FALSE(clipboard.Empty()) << "not open";
    EXPECT_FALSE(clipboard.SetData(kCfUnicodeText, text, sizeof text)) << "not open";
}

TEST_F(QtClipboardTest, ReadsEitherRichTextTypeFromAnotherProgram) {
    for (const char* type : {"application/rtf", "text/rtf"}) {
        SCOPED_TRACE(type);
        // setMimeData takes ownership of `data`, so each pass allocates a new one and never
        // deletes it.
        auto* data = new QMimeData;
        data->setData(type, "{\\rtf1 theirs}");
        board->setMimeData(data);
        // "{\rtf1 theirs}" is 14 bytes; the 15th is the terminator Read's block is lent with.
        EXPECT_EQ(Read(rtf), std::string("{\\rtf1 theirs}\0", 15));
        EXPECT_EQ(Read(kCfUnicodeText), "(none)");
    }
    board->clear();
    EXPECT_EQ(Read(rtf), "(none)");
}

// Each form's replacement is its full canonical decomposition, as Qt's
// Unicode tables give it.
TEST(PresentationForms, AreTheirCanonicalDecompositions) {
    int entries = 0;
    // The table ends at an entry whose key is 0. Each replacement is a fixed-size array padded
    // with zeros, and that padding is skipped when building the string.
    for (const PresentationForm* form = kPresentationForms; form->key != 0; ++form, ++entries) {
        SCOPED_TRACE(static_cast<int>(form->key));
        const QString decomposed =
            QString(QChar(form->key)).normalized(QString::NormalizationForm_D);
        QString replacement;
        for (char16_t part : form->replacement) {
            if (part != 0)
                replacement += QChar(part);
        }
        EXPECT_EQ(replacement, decomposed);
    }
    // The count pins the table's length, so an entry added or lost fails here even if every entry
    // present decomposes correctly.
    EXPECT_EQ(entries, 27);
}

}  // namespace
}  // namespace tav::test
