#include "qt/reader_app.h"

#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_window.h"
#include "app/print_lesson.h"
#include "app/startup.h"
#include "platform/file_registry.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/utf.h"
#include "qt/qt_bitmaps.h"
#include "qt/qt_clipboard.h"
#include "qt/qt_dialog_host.h"
#include "qt/qt_shell.h"
#include "qt/qt_surface.h"
#include "qt/reader_window.h"
#include "qt/single_instance.h"
#include "qt/unix_signals.h"
#include "state/app_state.h"

namespace tav::qt {
namespace {

// How long a second launch waits for the running copy to act.
constexpr int kHandOverTimeoutMs = 10000;

QString SettingsFolder(const std::string& registryPath) {
    return QString::fromStdString(std::filesystem::path(registryPath).parent_path().string());
}

bool HasDisplay() {
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && v[0] != 0;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int PrintInstead(const char* why, bool today) {
    std::fprintf(stderr, "tavrelon: %s; printing %s instead\n", why,
                 today ? "today's lesson" : "the lesson it would open");
    return PrintLessonCommand(0, nullptr, today);
}

// The Qt platform, chosen before the application is made. Where the user
// named none, the display's own is asked for with Qt's offscreen platform
// behind it, so that a display that cannot be opened is noticed
// (DisplayOpened) instead of ending the process. False when no display is
// named at all; `*chosenHere` whether the choice was this function's.
bool ChooseQtPlatform(bool* chosenHere) {
    *chosenHere = false;
    if (!HasDisplay())
        return false;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        *chosenHere = true;
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        qputenv("QT_QPA_PLATFORM",
                wayland != nullptr && wayland[0] != 0 ? "wayland;xcb;offscreen" : "xcb;offscreen");
    }
    return true;
}

// Once the application is made: false when Qt fell back to drawing
// offscreen from the display ChooseQtPlatform chose.
bool DisplayOpened(bool chosenHere) {
    if (!chosenHere)
        return true;
    qunsetenv("QT_QPA_PLATFORM");
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

// Makes this process the running copy on the socket `socketName`, holding
// `lock`, or hands the launch over to the one that is. False, with the
// process's exit status, when this process is to end.
bool ClaimRunningCopy(const QString& socketName, StartLock* lock, int* exitStatus) {
    switch (BecomeTheRunningCopy(socketName, lock, kHandOverTimeoutMs)) {
        case Claim::kHandedOver:
            *exitStatus = 0;
            return false;
        case Claim::kNoAnswer:
            std::fputs("tavrelon: another copy is running but does not answer\n", stderr);
            *exitStatus = 1;
            return false;
        case Claim::kClaimed:
            break;
    }
    return true;
}

// The platform of the reader's window, installed in gPlatform for as long as
// this lives. What was there before is put back when it goes, whichever way
// RunReader returns, so gPlatform never points at what RunReader destroyed:
// the window that MakeReaderWindow installs included.
class InstalledPlatform {
  public:
    explicit InstalledPlatform(const std::string& registryPath) : saved_(gPlatform) {
        gPlatform.registry = &registry;
        gPlatform.shell = &shell_;
        gPlatform.dialogs = &dialogs_;
        gPlatform.clipboard = &clipboard_;
        gPlatform.bitmaps = &bitmaps_;
        registry.Open(registryPath);
    }
    ~InstalledPlatform() {
        gPlatform.registry = saved_.registry;
        gPlatform.shell = saved_.shell;
        gPlatform.dialogs = saved_.dialogs;
        gPlatform.clipboard = saved_.clipboard;
        gPlatform.bitmaps = saved_.bitmaps;
        gPlatform.window = saved_.window;
    }
    InstalledPlatform(const InstalledPlatform&) = delete;
    InstalledPlatform& operator=(const InstalledPlatform&) = delete;

    FileRegistry registry;

  private:
    const Platform saved_;
    QtShell shell_;
    QtDialogHost dialogs_;
    QtClipboard clipboard_;
    QtBitmaps bitmaps_;
};

// The handheld filled its screen; on a desktop the window takes a
// comfortable reading column of the screen.
QSize ReadingColumn() {
    QSize size(520, 720);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        size = size.boundedTo(QSize(area.width() * 9 / 10, area.height() * 9 / 10));
    }
    return size;
}

}  // namespace

std::unique_ptr<ReaderWindow> MakeReaderWindow(const char16_t* commandLine) {
    BeginStartup(commandLine);
    // A desktop window keeps its text off the window's edges.
    gApp.pageMargins = true;
    LoadSession();
    if (gApp.quitRequested)
        return nullptr;
    auto window = std::make_unique<ReaderWindow>();
    gPlatform.window = window.get();
    return window;
}

void ShowReaderWindow(ReaderWindow* window, QSize size) {
    window->resize(size);
    window->ShowAtStoredPlace(gSwitches.fullScreen != 0);
    window->Create();
}

int RunReader(int argc, char** argv, bool today, const std::string& refusedAlmanac) {
    bool platformChosenHere = false;
    if (!ChooseQtPlatform(&platformChosenHere)) {
        return PrintInstead("no display is available (DISPLAY and WAYLAND_DISPLAY are unset)",
                            today);
    }
    // A copy that already runs on these settings takes over; this process
    // then ends at once without reading or touching them. Asked before the
    // display is opened, so that the start lock is held from the first
    // moments of a launch (a --quit sent right after it then finds it).
    const std::string registryPath = FileRegistry::DefaultPath();
    const QString socketName = InstanceSocketName(SettingsFolder(registryPath));
    StartLock startLock(InstanceLockPath(SettingsFolder(registryPath)));
    if (int status = 0; !ClaimRunningCopy(socketName, &startLock, &status)) {
        return status;
    }
    QApplication app(argc, argv);
    if (!DisplayOpened(platformChosenHere)) {
        return PrintInstead("the display cannot be opened", today);
    }
    QApplication::setApplicationName(QStringLiteral("Tavrelon"));
    // The screen readers' bridge (AT-SPI, over the session's D-Bus) is made
    // now, while the process is small, rather than by the window's first
    // accessible name: where no session bus runs, D-Bus forks to start one,
    // and a fork from a process that has loaded its fonts and built its
    // window makes every page it writes afterwards a copy (some 170 page
    // faults more before the first frame).
    QAccessible::isActive();
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrelon"));
    QApplication::setQuitOnLastWindowClosed(false);
    const InstalledPlatform platform(registryPath);
    // What the faces learn of their glyphs is kept for the next start
    // ($XDG_CACHE_HOME/tavrelon/faces): a start then draws its page without
    // rasterising every glyph again.
    if (const QString cache =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        !cache.isEmpty())
        QtSurface::SetFaceCacheFolder(cache + QStringLiteral("/tavrelon/faces"));

    ReaderWindow* windowPointer = nullptr;
    bool quitOnceShown = false;  // a --quit that came while the reader was starting
    InstanceServer server([&windowPointer, &quitOnceShown](const QByteArray& line) -> QByteArray {
        const Request request = ReadRequest(line.constData(), static_cast<size_t>(line.size()));
        if (windowPointer == nullptr) {
            quitOnceShown = quitOnceShown || request == Request::kQuit;
            return kAnswerStarting;
        }
        switch (request) {
            case Request::kLaunch:
                return windowPointer->AnswerLaunch();
            case Request::kQuit:
                // A copy that is ending (behind the box that says its
                // settings could not be saved, say) says so at once.
                if (windowPointer->ending())
                    return kAnswerEnding;
                // Answered first and done from the event loop, whichever
                // loop runs (a message box's included): ending the
                // reader here could keep the caller waiting behind a box.
                QMetaObject::invokeMethod(
                    windowPointer, [window = windowPointer] { window->RequestQuit(); },
                    Qt::QueuedConnection);
                return kAnswerBye;
            case Request::kState:
                return windowPointer->ending() ? kAnswerEnding : kAnswerRunning;
            case Request::kUnknown:
                break;
        }
        return kAnswerUnknown;
    });
    QString listenError;
    if (!server.Listen(socketName, &listenError)) {
        // The reader works without it; only a second launch would not find it.
        std::fprintf(stderr, "tavrelon: cannot listen for other launches: %s\n",
                     qPrintable(listenError));
    }

    const std::unique_ptr<ReaderWindow> window = MakeReaderWindow(today ? u"/today" : u"");
    if (window == nullptr) {
        // Memory ran out while the settings were read: the message has been
        // shown, and the reader ends before it has a window.
        return 0;
    }
    windowPointer = window.get();
    UnixSignalWatcher signalWatcher([&window](int) { window->RequestQuit(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, window.get(),
                     [&window](QSessionManager&) { window->RequestQuit(); });
    // For bench/run.sh only (not in --help): end once the first frame is
    // drawn, as the minimal Qt program it is compared with does; with
    // TAVRELON_CHECK_FIRST_FRAME, saying whether that frame showed the
    // whole page.
    if (qEnvironmentVariableIsSet("TAVRELON_EXIT_AFTER_FIRST_FRAME"))
        window->EndAfterFirstFrame(qEnvironmentVariableIsSet("TAVRELON_CHECK_FIRST_FRAME"));
    ShowReaderWindow(window.get(), ReadingColumn());
    if (quitOnceShown) {
        window->RequestQuit();
    }
    if (!window->quitRequested()) {
        TellStartupProblems(window->handle(), platform.registry.OpenProblem(), refusedAlmanac);
    }
    // The first start asks for a font, over the window it will apply to.
    if (!window->quitRequested()) {
        AskForFontAtFirstStart(window->handle());
    }

    // A quit asked for before the loop runs (during the "Resource not
    // found" message, say, whose own loop took the request) ends the reader
    // here instead of leaving it running without a window.
    const int status = window->quitRequested() ? window->exitCode() : QApplication::exec();
    // A quit that did not come through the window (the session ending)
    // still leaves through its destruction, which saves the settings once.
    window->DestroyWindow(window->handle());
    // Returning destroys the application, whose X11 clipboard then hands
    // what the reader copied to a clipboard manager, where one runs, so
    // that it can still be pasted after the reader has ended.
    return status;
}

int RunQuit(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString folder = SettingsFolder(FileRegistry::DefaultPath());
    // A launch made a moment ago may not have reached its start lock yet.
    char exe[4096];
    const ssize_t exeSize = readlink("/proc/self/exe", exe, sizeof(exe));
    const QByteArray exePath(exe, exeSize > 0 ? static_cast<qsizetype>(exeSize) : 0);
    const auto startingCopy = [&exePath] { return AnotherCopyJustStarted(exePath, 2000); };
    switch (QuitRunningCopy(InstanceSocketName(folder), InstanceLockPath(folder),
                            kHandOverTimeoutMs, startingCopy)) {
        case QuitResult::kAnswered:
            return 0;
        case QuitResult::kEnding:
            std::fputs("tavrelon: the running copy is already ending\n", stderr);
            return 0;
        case QuitResult::kNoAnswer:
            std::fputs("tavrelon: the running copy does not answer\n", stderr);
            return 1;
        case QuitResult::kStillStarting:
            std::fprintf(stderr,
                         "tavrelon: a copy is starting but did not begin listening within %d "
                         "seconds; it was not asked to quit\n",
                         kHandOverTimeoutMs / 1000);
            return 1;
        case QuitResult::kNoRunningCopy:
            break;
    }
    std::fputs("tavrelon: no running copy to quit\n", stderr);
    return 1;
}

}  // namespace tav::qt
