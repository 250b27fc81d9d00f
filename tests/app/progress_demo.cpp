// A look at the window while the add job packs a large file: started under
// Xvfb by progress_screenshot.sh. It opens the real window with the real
// tool runner and lha64, adds the file given on the command line (the file dialog
// answered by script), saves a screenshot once the status line shows a
// progress line, and reports how long the event loop was ever kept waiting
// while the tool worked (a frozen window would show seconds here).
#include "app/archiveview.h"
#include "app/orvomain.h"
#include "fakedialogs.h"
#include "platform/qttoolrunner.h"
#include "tempfolderlocations.h"
#include "windowdriving.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: progress_demo FILE SCREENSHOT.png\n");
    return 2;
  }
  const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const QString shot = QString::fromLocal8Bit(argv[2]);

  FakeDialogs dialogs;
  TempSpecialFolders folders;
  QtToolRunner tools;
  Platform platform{dialogs, folders, tools};
  OrvoMain w(platform);
  w.show();

  const QString archive = folders.root() + QStringLiteral("/Large.lha");
  dialogs.answerSaveArchive(archive);
  dialogs.answerOpenFiles({file});

  // The longest gap between two 20 ms heartbeats while the job runs.
  QElapsedTimer beat;
  qint64 worstGap = 0;
  QTimer heartbeat;
  heartbeat.setInterval(20);
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    if (!w.idle()) worstGap = std::max(worstGap, beat.elapsed());
    beat.restart();
  });

  bool shotTaken = false;
  QStringList statusSeen;
  QTimer watch;
  watch.setInterval(100);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const QString text = windowtest::statusText(w);
    if (statusSeen.isEmpty() || statusSeen.last() != text) statusSeen << text;
    if (!shotTaken && !w.idle() && text.contains(QLatin1Char('%')) && text.contains(QStringLiteral("4"))) {
      shotTaken = true;
      QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QString::number(w.winId()), shot});
      beat.restart();  // the capture itself is not the window's wait
      std::printf("screenshot at status \"%s\", toolbar %s\n", qPrintable(text),
                  windowtest::button(w, "bbAdd")->isEnabled() ? "enabled" : "disabled");
    }
    if (w.idle() && windowtest::list(w)->rowCount() > 0) {
      std::printf("status lines seen: %lld (first \"%s\", last \"%s\")\n", qint64(statusSeen.size()),
                  qPrintable(statusSeen.value(1)), qPrintable(statusSeen.last()));
      std::printf("longest event-loop wait while the job ran: %lld ms\n", worstGap);
      app.quit();
    }
  });

  QTimer::singleShot(500, [&] {
    beat.start();
    heartbeat.start();
    watch.start();
    if (!windowtest::click(w, "bbNew")) {
      std::printf("New could not be clicked\n");
      app.exit(1);
    }
  });
  QTimer::singleShot(600000, &app, [&] {
    std::printf("timed out\n");
    app.exit(1);
  });
  const int rc = app.exec();
  return shotTaken ? rc : 1;
}
