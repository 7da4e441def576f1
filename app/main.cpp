// orva: the desktop window over the same engine as the terminal front end.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "orva/ui/app.hpp"

namespace {

// With ORVA_EXIT_AFTER_FIRST_FRAME set, the program prints the time of its first painted
// frame (wall clock, nanoseconds since the epoch, like `date +%s%N`) and exits: the
// stopwatch of the start-up benchmark.
class FirstFrame : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // The rest of this frame is painted and flushed before the zero timer fires.
            QTimer::singleShot(0, [] {
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                std::printf("first-frame %lld\n",
                            static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool seen_ = false;
};

} // namespace

int main(int argc, char **argv) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORVA AI"));
    QApplication::setDesktopFileName(QStringLiteral("orva"));

    std::optional<orva::ORVAApp> app;
    try {
        app.emplace(orva::desktop_parts());
    } catch (const std::exception &e) {
        QMessageBox::critical(nullptr, QStringLiteral("ORVA AI"),
                              QStringLiteral("ORVA tidak dapat dimulakan: ") + QString::fromUtf8(e.what()));
        return 1;
    }
    if (std::getenv("ORVA_EXIT_AFTER_FIRST_FRAME"))
        app->root->installEventFilter(new FirstFrame(app->root));

    const int status = app->run();
    // Workers still inside the core are abandoned: nothing waits for them, nothing tears down
    // under them.
    std::fflush(nullptr);
    std::_Exit(status);
}
