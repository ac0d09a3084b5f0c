#include "qt/reader_app.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/print_lesson.h"
#include "app/startup.h"
#include "platform/file_registry.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/utf.h"
#include "qt/qt_shell.h"
#include "qt/reader_window.h"
#include "qt/single_instance.h"
#include "qt/unix_signals.h"

namespace tav::qt {
namespace {

// How long a second launch waits for the running copy to act.
constexpr int kHandOverTimeoutMs = 10000;

QString SocketName(const std::string& registryPath) {
    const std::filesystem::path folder = std::filesystem::path(registryPath).parent_path();
    return InstanceSocketName(QString::fromStdString(folder.string()));
}

bool HasDisplay() {
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && v[0] != 0;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int PrintInstead(const char* why) {
    std::fprintf(stderr, "tavrelon: %s; printing today's lesson instead\n", why);
    return PrintLessonCommand(0, nullptr);
}

// What the running copy does when another launch asks for it, deciding from
// its own active window as the handheld did from the foreground window.
QByteArray AnswerLaunch(ReaderWindow* window) {
    if (window->destroyed()) {
        return "ending";
    }
    QWidget* active = QApplication::activeWindow();
    if (active == window) {
        window->Send(kWmCommand, kCmdToday, 0);
        return "today";
    }
    if (active != nullptr) {
        return "busy";  // one of its dialogs is in front: leave it be
    }
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->raise();
    window->activateWindow();
    return "raised";
}

}  // namespace

int RunReader(int argc, char** argv, int argsCount, char** args) {
    std::string line;
    for (int i = 0; i < argsCount; ++i) {
        line += (i > 0 ? " " : "") + std::string(args[i]);
    }
    const std::u16string commandLine = Utf8ToUtf16(line);

    FileRegistry registry;
    const std::string registryPath = FileRegistry::DefaultPath();
    gPlatform.registry = &registry;
    registry.Open(registryPath);

    if (!HasDisplay()) {
        return PrintInstead("no display is available (DISPLAY and WAYLAND_DISPLAY are unset)");
    }
    const bool platformChosen = std::getenv("QT_QPA_PLATFORM") != nullptr;
    if (!platformChosen) {
        // When the display cannot be opened Qt falls back to drawing
        // offscreen, which this process then notices.
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        qputenv("QT_QPA_PLATFORM", wayland != nullptr && wayland[0] != 0 ? "wayland;xcb;offscreen"
                                                                         : "xcb;offscreen");
    }
    QApplication app(argc, argv);
    if (!platformChosen) {
        qunsetenv("QT_QPA_PLATFORM");
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            return PrintInstead("the display cannot be opened");
        }
    }
    QApplication::setApplicationName(QStringLiteral("Tavrelon"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrelon"));
    QApplication::setQuitOnLastWindowClosed(false);

    BeginStartup(commandLine.c_str());

    // A copy that already runs on these settings takes over; this process
    // then ends at once without touching them.
    const QString socketName = SocketName(registryPath);
    QByteArray answer;
    switch (ContactRunningCopy(socketName, kRequestLaunch, kHandOverTimeoutMs, &answer)) {
        case ContactResult::kAnswered:
            return 0;
        case ContactResult::kNoAnswer:
            std::fputs("tavrelon: another copy is running but does not answer\n", stderr);
            return 1;
        case ContactResult::kNoRunningCopy:
            break;
    }

    QtShell shell;
    gPlatform.shell = &shell;
    LoadSession();

    ReaderWindow window;
    gPlatform.window = &window;
    InstanceServer server([&window](const QByteArray& request) -> QByteArray {
        if (request == kRequestLaunch) {
            return AnswerLaunch(&window);
        }
        if (request == kRequestQuit) {
            window.Send(kWmQuitReader, 0, 0);
            return "bye";
        }
        return "unknown";
    });
    QString listenError;
    if (!server.Listen(socketName, &listenError)) {
        // The reader works without it; only a second launch would not find it.
        std::fprintf(stderr, "tavrelon: cannot listen for other launches: %s\n",
                     qPrintable(listenError));
    }
    UnixSignalWatcher signals([&window](int) { window.Send(kWmQuitReader, 0, 0); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.Send(kWmQuitReader, 0, 0); });

    // The handheld filled its screen; on a desktop the window takes a
    // comfortable reading column of the screen.
    QSize size(520, 720);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        size = size.boundedTo(QSize(area.width() * 9 / 10, area.height() * 9 / 10));
    }
    window.resize(size);
    if (gSwitches.fullScreen != 0) {
        window.showFullScreen();
    } else {
        window.show();
    }
    window.Create();

    const int status = QApplication::exec();
    // A quit that did not come through the window (the session ending)
    // still leaves through its destruction, which saves the settings once.
    window.DestroyWindow(window.handle());
    gPlatform.window = nullptr;
    gPlatform.shell = nullptr;
    gPlatform.registry = nullptr;
    return status;
}

int RunQuit(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QByteArray answer;
    const QString socketName = SocketName(FileRegistry::DefaultPath());
    switch (ContactRunningCopy(socketName, kRequestQuit, kHandOverTimeoutMs, &answer)) {
        case ContactResult::kAnswered:
            return 0;
        case ContactResult::kNoAnswer:
            std::fputs("tavrelon: the running copy does not answer\n", stderr);
            return 1;
        case ContactResult::kNoRunningCopy:
            break;
    }
    std::fputs("tavrelon: no running copy to quit\n", stderr);
    return 1;
}

}  // namespace tav::qt
