/*
 * Builds the About dialog with fixed positions in a 275 x 214 window: two pictures, the version
 * line, the credits text and a Close button. A transparent widget covering the whole dialog is
 * raised above the labels and filtered, so a press anywhere except on Close, which is raised above
 * it in turn, rejects the dialog. keyPressEvent rejects on keys that reach the dialog. The version
 * text is filled in at each showing.
 */
#include "app/orvoabout.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "platform/qtdialogs.h"

#include "app/appversion.h"
#include "app/pictures.h"

OrvoAbout::OrvoAbout(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("OrvoAbout"));
  setWindowTitle(tr("About Orvo"));
  // There is no layout: each child is placed by absolute geometry inside this fixed size.
  setFixedSize(275, 214);
  dialogs::attachTo(*this, parent);

  cLogo1 = new QLabel(this);
  cLogo1->setObjectName(QStringLiteral("cLogo1"));
  cLogo1->setGeometry(30, 14, 159, 52);
  // The pictures are drawn at the screen's pixel ratio, so they stay sharp on scaled displays.
  cLogo1->setPixmap(pictures::logo(cLogo1->size(), devicePixelRatioF()));
  cLogo1->setAlignment(Qt::AlignCenter);

  cLogo2 = new QLabel(this);
  cLogo2->setObjectName(QStringLiteral("cLogo2"));
  cLogo2->setGeometry(190, 15, 52, 52);
  cLogo2->setPixmap(pictures::pixmap(QStringLiteral("archive_lha_48x48"), 48, devicePixelRatioF()));
  cLogo2->setAlignment(Qt::AlignCenter);

  lCopyr = new QLabel(this);
  lCopyr->setObjectName(QStringLiteral("lCopyr"));
  lCopyr->setGeometry(20, 98, 242, 76);
  QFont small = lCopyr->font();
  small.setPointSize(9);
  lCopyr->setFont(small);
  lCopyr->setWordWrap(true);
  lCopyr->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lCopyr->setText(
      tr("Copyright \u00a9 2026 the Orvo developers.\n"
         "Archives are read and written by lha64, Orvo's own LHA archiver, "
         "which ships with it.\nIcons and artwork made for Orvo."));

  // This is only a placeholder; showEvent replaces it with versionText().
  lVersion = new QLabel(tr("Version"), this);
  lVersion->setObjectName(QStringLiteral("lVersion"));
  lVersion->setGeometry(0, 66, 275, 20);
  QFont bold = lVersion->font();
  bold.setBold(true);
  lVersion->setFont(bold);
  lVersion->setAlignment(Qt::AlignCenter);

  // Lies over everything, so every click in the window reaches it.
  cvExit = new QWidget(this);
  cvExit->setObjectName(QStringLiteral("cvExit"));
  cvExit->setGeometry(0, 0, 275, 214);
  cvExit->setAttribute(Qt::WA_TranslucentBackground);
  cvExit->setFocusPolicy(Qt::NoFocus);
  cvExit->installEventFilter(this);
  cvExit->raise();

  // Above cvExit, so it is seen and pressed as a button of its own.
  bbClose = new QPushButton(tr("Close"), this);
  bbClose->setObjectName(QStringLiteral("bbClose"));
  // The button sits 12 px from the right edge and 10 px from the bottom: x = 175, y = 176.
  bbClose->setGeometry(275 - 12 - 88, 214 - 10 - 28, 88, 28);
  bbClose->setDefault(true);
  // Close rejects, like every other way out, so exec() returns Rejected each time.
  connect(bbClose, &QPushButton::clicked, this, &QDialog::reject);
  bbClose->raise();
}

QString OrvoAbout::versionText() {
  return tr("Version %1.%2.%3").arg(appversion::major).arg(appversion::minor).arg(appversion::nonRelease);
}

void OrvoAbout::showEvent(QShowEvent *event) {
  lVersion->setText(versionText());  // current at every showing
  QDialog::showEvent(event);
}

void OrvoAbout::keyPressEvent(QKeyEvent *event) {
  // Any key that reaches the dialog itself closes it and goes no further.
  event->accept();
  reject();
}

bool OrvoAbout::eventFilter(QObject *watched, QEvent *event) {
  if (watched == cvExit && event->type() == QEvent::MouseButtonPress) {
    reject();
    // The press is consumed, so nothing beneath the overlay sees it.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
