// The floor for the reader's start-up: a Qt Widgets program that shows one
// QLabel and ends right after its first paint. bench/run.sh times it
// beside the reader, both from process start to exit after the first frame.
//
//   build/release/bench/minimal_label
//
// The window has the reader's default size (520x720), so the backing store
// both programs allocate is the same and the difference is the program.

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace {

class FirstPaintLabel : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (!painted_) {
            painted_ = true;
            // Leave from the event loop, once this frame has been flushed.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

  private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstPaintLabel label(QStringLiteral("Tavrelon"));
    label.setAlignment(Qt::AlignCenter);
    label.resize(520, 720);
    label.show();
    return QApplication::exec();
}
