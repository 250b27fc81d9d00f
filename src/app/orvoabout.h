// OrvoAbout: the small About window with the two pictures, the version and the
// notice of rights and credits. Its Close button, any other click or any key
// press closes it. Given the main window, it is a dialog of that window.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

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
  QPushButton *bbClose = nullptr;

protected:
  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
};
