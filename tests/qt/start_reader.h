// Starting the reader in a Qt test as RunReader starts it, without its
// single running copy and message loop.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "app/startup.h"
#include "platform/platform.h"
#include "qt/reader_window.h"

namespace tav::test {

// The start-up with `commandLine`, then the main window at the handheld's
// size, shown and created, installed as gPlatform.window. The caller owns
// the window (and destroys it before gPlatform is reset).
inline std::unique_ptr<qt::ReaderWindow> StartReaderWindow(const char16_t* commandLine) {
    BeginStartup(commandLine);
    LoadSession();
    auto window = std::make_unique<qt::ReaderWindow>();
    gPlatform.window = window.get();
    window->resize(300, 400);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->Create();
    QApplication::processEvents();
    return window;
}

}  // namespace tav::test
