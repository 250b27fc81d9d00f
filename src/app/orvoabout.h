// OrvoAbout: the small About window with the two pictures, the version and the
// notice of rights and credits. Any click or key press closes it.
#pragma once

#include <QDialog>

class QLabel;

class OrvoAbout : public QDialog {
  Q_OBJECT
public:
  explicit OrvoAbout(QWidget *parent = nullptr);

  static QString versionText();  // "Version 1.0.0"

  QLabel *cLogo1 = nullptr;
  QLabel *cLogo2 = nullptr;
  QLabel *lCopyr = nullptr;
  QLabel *lVersion = nullptr;
  QWidget *cvExit = nullptr;

protected:
  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
};
