// orva: the desktop window over the same engine as the terminal front end.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "orva/platform/console.hpp"
#include "orva/platform/environment.hpp"
#include "orva/setup/command_line.hpp"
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
    // Read before Qt starts, so that --help and --version need no display and a wrong option
    // touches nothing.
    orva::platform::write_to_parent_console();
    orva::ProgramOptions folders;
    const orva::CommandLine line{"orva", "[--project-root FOLDER] [--data-root FOLDER]", orva::folder_options(folders)};
    if (const auto ended =
            orva::read_command_line(line, orva::platform::program_arguments(argc, argv), std::cout, std::cerr))
        return *ended;

    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORVA AI"));
    QApplication::setDesktopFileName(QStringLiteral("orva"));

    std::optional<orva::ORVAApp> app;
    try {
        app.emplace(orva::desktop_parts(folders));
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
