// SIGTERM, SIGINT and SIGHUP turned into an ordinary event of the GUI thread,
// so that being killed politely (or the terminal closing) takes the same
// orderly way out as the Exit command: the settings are saved once.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>

namespace tav::qt {

class UnixSignalWatcher : public QObject {
  public:
    // `onSignal` runs on the GUI thread, once per signal delivered.
    explicit UnixSignalWatcher(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~UnixSignalWatcher() override;

    // False when the pipe or the handlers could not be set up.
    bool ok() const { return notifier_ != nullptr; }

  private:
    void OnReadable();

    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tav::qt
