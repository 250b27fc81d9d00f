// The search field above the list (Edit > Find): typing narrows the list to
// the names that contain the text, letter by letter. Escape in the field
// clears it and hides the bar; Down or Return hand the keyboard to the list,
// so the user can go on from the first match.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class FindBar : public QWidget {
  Q_OBJECT
public:
  explicit FindBar(QWidget *parent = nullptr);

  QLineEdit *field() const { return field_; }
  QString text() const;
  // Shows the bar and puts the keyboard in the field, its text selected so
  // that typing replaces it.
  void open();
  // Clears the field and hides the bar (textEdited("") follows when there
  // was a text).
  void dismiss();

signals:
  // The text as the user changes it (each keystroke), and "" on dismiss.
  void textEdited(const QString &text);
  void dismissed();
  // Down, Return or Enter in the field: the list takes over.
  void toList();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QLineEdit *field_ = nullptr;
  QToolButton *close_ = nullptr;
};
