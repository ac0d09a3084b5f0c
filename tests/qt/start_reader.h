// Starting the reader in a Qt test through RunReader's own start, without
// its single running copy and message loop.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "qt/reader_app.h"
#include "qt/reader_window.h"

namespace tav::test {

// The start-up with `commandLine`, then the main window at `size` (where no
// place is stored), shown and created, installed as gPlatform.window. The
// caller owns the window (and destroys it before gPlatform is reset).
inline std::unique_ptr<qt::ReaderWindow> StartReaderWindow(const char16_t* commandLine,
                                                           QSize size = QSize(300, 400)) {
    std::unique_ptr<qt::ReaderWindow> window = qt::MakeReaderWindow(commandLine);
    EXPECT_NE(window, nullptr);
    if (window == nullptr)
        return window;
    qt::ShowReaderWindow(window.get(), size);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    return window;
}

}  // namespace tav::test
