// Copy and Append under a real X server, read and written by another
// program: the reader window runs on an Xvfb of this test's own (on a
// display number the server picks free), and xclip plays the other program.
// Without Xvfb or xclip every test is skipped with the reason.
//
// Nothing waits without a limit: the server must announce itself within
// 10 s, every xclip run is ended after 10 s, and the server is ended with
// this process (and would end by itself if this process died).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qt/desktop_clipboard.h"
#include "qt/display_servers.h"

namespace tav::test {
namespace {

class X11ClipboardTest : public DesktopClipboardTest {
  protected:
    X11ClipboardTest() : DesktopClipboardTest("xclip") {}

    // Runs xclip on the clipboard selection with `args` (fed `input` when
    // given); returns what it printed.
    static QByteArray Xclip(QStringList args, const QByteArray& input = {}) {
        args.prepend(QStringLiteral("clipboard"));
        args.prepend(QStringLiteral("-selection"));
        return RunAnotherProgram(QStringLiteral("xclip"), args, input);
    }

    // Makes another program the clipboard's owner with `data` as `type`.
    // xclip takes the selection in a process of its own after it returned:
    // wait until that one answers.
    static void PutByAnotherProgram(const char* type, const QByteArray& data) {
        Xclip({"-t", type, "-i"}, data);
        const QDeadlineTimer deadline(10000);
        while (Xclip({"-t", type, "-o"}) != data && !deadline.hasExpired())
            QTest::qWait(20);
        ASSERT_EQ(Xclip({"-t", type, "-o"}), data);
    }

    static QByteArray ReadRichText(const char* type = "text/rtf") {
        return Xclip({"-t", type, "-o"});
    }

    // What a middle click would paste: the primary selection as text.
    static QByteArray ReadPrimary() {
        return RunAnotherProgram(QStringLiteral("xclip"),
                                 {"-selection", "primary", "-t", "UTF8_STRING", "-o"});
    }
};

// Every program can paste the copy: a word processor takes the Rich Text,
// a terminal, a chat or a plain editor the text, and both hold the lesson.
TEST_F(X11ClipboardTest, AnotherProgramReadsTheCopiedLessonAsRichTextAndAsText) {
    Press(Qt::Key_C, Qt::ControlModifier);
    const QByteArray psalm66 = RtfOf(kTodaysLesson);
    EXPECT_EQ(ReadRichText(), psalm66);
    EXPECT_EQ(ReadRichText("application/rtf"), psalm66);
    const QByteArray text = TextOf(kTodaysLesson);
    for (const char* type : {"UTF8_STRING", "text/plain"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(Xclip({"-t", type, "-o"}), text);
    }
    const QByteArray targets = Xclip({"-t", "TARGETS", "-o"});
    for (const char* type : {"text/rtf", "application/rtf", "UTF8_STRING", "text/plain"})
        EXPECT_TRUE(targets.contains(type)) << type << " in " << targets.toStdString();
    // The same verses in both: the first English verse, and the label of
    // the first Hebrew verse (alef), which Rich Text writes as an escape.
    const QByteArray verse = "1 Make a joyful noise unto God, all ye lands:";
    EXPECT_TRUE(text.contains(verse));
    EXPECT_TRUE(psalm66.contains(verse));
    EXPECT_TRUE(text.contains("\n\xd7\x90 "));   // the first verse's label, alef
    EXPECT_TRUE(psalm66.contains("\\u1488  "));  // the same label as an escape
}

TEST_F(X11ClipboardTest, AppendTwiceGivesOneDocumentWithTwoLessons) {
    // Another program holds plain text: the first Append has no Rich Text
    // to add to and makes the lesson's own document.
    // Another program holds plain text: the first Append has no Rich Text
    // to add to; the text leads the lesson's own document as a paragraph.
    PutByAnotherProgram("UTF8_STRING", "another program's text");
    Press(Qt::Key_E, Qt::ControlModifier);
    const QByteArray psalm66 = RtfOf(kTodaysLesson);
    const QByteArray withNotes = psalm66.left(static_cast<qsizetype>(kRtfHeaderSize)) +
                                 "\\pard\\ltrpar\\ql\\ltrch\\lang1033 another program's text" +
                                 kRtfLineBreak +
                                 psalm66.mid(static_cast<qsizetype>(kRtfHeaderSize));
    EXPECT_EQ(ReadRichText(), withNotes);
    EXPECT_EQ(Xclip({"-t", "UTF8_STRING", "-o"}),
              "another program's text\n" + TextOf(kTodaysLesson));
    Press(Qt::Key_Right);
    Press(Qt::Key_E, Qt::ControlModifier);
    const QByteArray both = ReadRichText();
    EXPECT_EQ(both, Appended(withNotes, RtfOf(kTodaysLesson + 1)));
    EXPECT_EQ(both.count("{\\rtf1"), 1) << "one document";
    EXPECT_EQ(both.count(kRtfSeparator), 1) << "two lessons";
    EXPECT_EQ(Xclip({"-t", "UTF8_STRING", "-o"}), "another program's text\n" +
                                                      TextOf(kTodaysLesson) + "*  *  *  *  *\n\n" +
                                                      TextOf(kTodaysLesson + 1));
}

TEST_F(X11ClipboardTest, AppendAddsToAnotherProgramsRichText) {
    PutByAnotherProgram("text/rtf", "{\\rtf1 theirs\\par}\r\n");
    Press(Qt::Key_E, Qt::ControlModifier);
    const QByteArray psalm66 = RtfOf(kTodaysLesson);
    EXPECT_EQ(ReadRichText(), "{\\rtf1 theirs\\par" + QByteArray(kRtfSeparator) +
                                  psalm66.mid(static_cast<qsizetype>(kRtfHeaderSize)));
}

// Selecting offers the selection to a middle click; Copy then takes the
// selection with its reference.
TEST_F(X11ClipboardTest, TheSelectionIsThePrimarySelection) {
    Press(Qt::Key_A, Qt::ControlModifier);
    const QDeadlineTimer deadline(10000);
    while (ReadPrimary().isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
    const QByteArray primary = ReadPrimary();
    ASSERT_FALSE(primary.isEmpty());
    // The lesson without its heading: from the first Hebrew verse on.
    const QByteArray lesson = TextOf(kTodaysLesson);
    EXPECT_TRUE(lesson.endsWith(primary));
    EXPECT_TRUE(primary.startsWith("\xd7\x90 ")) << primary.left(40).toStdString();
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Xclip({"-t", "UTF8_STRING", "-o"}), primary +
                                                      "\xe2\x80\x94 Psalm 66:1\xe2\x80\x93"
                                                      "20\n");
}

}  // namespace
}  // namespace tav::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();  // listing the tests needs no server
    tav::test::OwnXServer server;
    if (!server.Start(&tav::test::gDesktopSkipReason)) {
        std::fprintf(stderr, "x11 clipboard tests skipped: %s\n",
                     tav::test::gDesktopSkipReason.c_str());
        return RUN_ALL_TESTS();
    }
    qputenv("DISPLAY", server.display.c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
