// The reader window of the Qt tests, started as RunReader starts it: the
// built-in almanac, a scripted shell, settings in memory and the desktop's
// clipboard. The tests run it on whatever platform their main() chose.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <cstring>
#include <memory>
#include <string>

#include "app/almanac_setup.h"
#include "app/startup.h"
#include "clipboard/rtf.h"
#include "fakes/fake_registry.h"
#include "fakes/fake_shell.h"
#include "platform/platform.h"
#include "qt/qt_clipboard.h"
#include "qt/reader_window.h"
#include "qt/start_reader.h"
#include "settings/settings.h"
#include "store/display_text.h"

namespace tav::test {

// 1 January 2000, the fake shell's date, is 23 Tevet 5760: Psalm 66.
constexpr uint16_t kTodaysLesson = 66;

class ReaderWindowTest : public ::testing::Test {
  protected:
    FakeShell shell;
    FakeRegistry registry;
    qt::QtClipboard clipboard;  // the desktop's, as the reader has it
    std::unique_ptr<qt::ReaderWindow> window;

    void SetUp() override {
        ResetPlatform();
        std::string message;
        ASSERT_EQ(InstallAlmanac(nullptr, EmbeddedAlmanac(), &message), 0) << message;
        gPlatform.shell = &shell;
        gPlatform.registry = &registry;
        gPlatform.clipboard = &clipboard;
    }

    void TearDown() override {
        if (window != nullptr) {
            window->DestroyWindow(window->handle());
            window.reset();
        }
        ReleaseAlmanac();
        ReleaseConversionBuffer(&gConversion);
        ResetPlatform();
    }

    // Starts the reader as RunReader does, in a window of the handheld's size.
    void Start(const char16_t* commandLine = u"") { window = StartReaderWindow(commandLine); }

    QImage Shown() { return window->view()->grab().toImage(); }

    uint32_t StoredDword(const char16_t* name) {
        const FakeRegistry::Value* v = registry.Get(kSettingsKey, name);
        if (v == nullptr || v->bytes.size() != 4)
            return 0xDEADBEEF;
        uint32_t value = 0;
        std::memcpy(&value, v->bytes.data(), 4);
        return value;
    }

    // What `tavrelon --rtf N` writes: the document Copy makes of lesson N
    // with the reader's defaults (letter base 1488, Reverse off).
    static QByteArray RtfOf(int lesson) { return ReaderPrints({"--rtf", QString::number(lesson)}); }

    // What `tavrelon --print N` writes: the text Copy makes of lesson N, in
    // UTF-8 with LF line ends, as it goes on the clipboard beside the Rich
    // Text.
    static QByteArray TextOf(int lesson) {
        return ReaderPrints({"--print", QString::number(lesson)});
    }

    static QByteArray ReaderPrints(const QStringList& args) {
        QProcess process;
        process.start(QStringLiteral(TAVRELON_EXE), args);
        EXPECT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    // The document Append makes of `second` onto `first`, both as --rtf
    // writes them: one header, the separator between the lessons, one
    // closing.
    static QByteArray Appended(const QByteArray& first, const QByteArray& second) {
        return first.chopped(static_cast<qsizetype>(kRtfClosingSize)) + kRtfSeparator +
               second.mid(static_cast<qsizetype>(kRtfHeaderSize));
    }
};

}  // namespace tav::test
