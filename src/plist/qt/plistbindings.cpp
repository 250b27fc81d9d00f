// Window and control bindings: a window's title and frame as a small
// dictionary, lists of texts as arrays, colours as hexadecimal texts, and
// the value of a control under its object name. Every Get reads with the
// control's current state as the default, so a missing key stores it.
#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

#include "plist/plistdict.h"

namespace {

std::string text(const QString &s) { return s.toStdString(); }
QString qtext(const std::string &s) { return QString::fromStdString(s); }
// The object name is the key under which the Set and Get bindings store a control, so controls
// sharing a name share one value.
std::string nameOf(const QObject *o) { return o->objectName().toStdString(); }

void storeFrame(plistDict *pos, const QWidget *window) {
  // geometry() excludes the window frame, so these four integers are the client area's position
  // and size.
  const QRect frame = window->geometry();
  pos->SetInteger("left", frame.x());
  pos->SetInteger("top", frame.y());
  pos->SetInteger("width", frame.width());
  pos->SetInteger("height", frame.height());
}

// The positions `first` to `last` of a list of `size` texts, bounded.
void listRange(qsizetype size, int first, int last, qsizetype &start, qsizetype &end) {
  // end is last, capped at the final position; start is first, or 0 when first lies beyond the
  // list. Size 3 with first 1 and last 10 gives 1..2, and first 5 gives 0..2. An empty list gives
  // end -1, so the loops run zero times.
  const qsizetype lastPos = size - 1;
  end = last;
  if (lastPos < end) end = lastPos;
  start = lastPos < first ? 0 : first;
  if (start < 0) start = 0;  // a negative first position reads from the start
}

}  // namespace

void plistDict::SetWindow(const std::string &key, QWidget *window) {
  if (!window) return;
  // A new key gets a child dictionary marked not searched. An existing key is reused, so its other
  // entries stay.
  if (!Exists(key)) {
    AddChild(key);
    setSearched(key, false);
  }
  plistDict *c = child(key);
  if (!c) return;  // the key holds a scalar: reported by AddChild
  c->SetString("windowName", text(window->windowTitle()));
  // WindowPos is created once; its four entries are overwritten on every call.
  if (!c->Exists("WindowPos")) c->AddChild("WindowPos");
  if (plistDict *pos = c->child("WindowPos")) storeFrame(pos, window);
}

void plistDict::GetWindow(const std::string &key, QWidget *window) {
  if (!window) return;
  // A missing key is first filled from the window itself, so the reads below give back its current
  // title and geometry.
  if (!Exists(key)) SetWindow(key, window);
  plistDict *c = child(key);
  if (!c) return;
  window->setWindowTitle(qtext(c->GetString("windowName")));
  plistDict *pos = c->child("WindowPos");
  if (!pos) return;
  // Missing position entries read as 0.
  const auto left = static_cast<int>(pos->GetInteger("left", 0));
  const auto top = static_cast<int>(pos->GetInteger("top", 0));
  const auto width = static_cast<int>(pos->GetInteger("width", 0));
  const auto height = static_cast<int>(pos->GetInteger("height", 0));
  window->setGeometry(left, top, width, height);
}

void plistDict::AppendWindow(QWidget *window) {
  if (!window || !CheckArray()) return;
  AppendDict();
  // The member just appended is taken as the last index.
  plistDict *member = index(count() - 1);
  if (!member) return;
  member->SetString("windowName", text(window->windowTitle()));
  member->AddChild("WindowPos");
  if (plistDict *pos = member->child("WindowPos")) storeFrame(pos, window);
}

void plistDict::AppendColor(const QColor &color) {
  if (!CheckArray()) return;
  // The three channels are written in upper-case hexadecimal, joined in red, green, blue order.
  const QString hex = QString::number(color.red(), 16).toUpper() + QString::number(color.green(), 16).toUpper() +
                      QString::number(color.blue(), 16).toUpper();
  AppendString(text(hex));
}

void plistDict::SetList(const std::string &key, const QStringList &list, int first, int last) {
  // The old entry is removed first, so the array is built fresh from positions first..last of the
  // list only.
  if (Exists(key)) Remove(key);
  qsizetype start = 0, end = 0;
  listRange(list.size(), first, last, start, end);
  if (AddArray(key)) {
    setSearched(key, false);
    plistDict *array = findChild(key);
    for (qsizetype i = start; i <= end; ++i) array->AppendString(text(list.at(i)));
  }
}

void plistDict::GetList(const std::string &key, QStringList &list, int base) {
  QStringList made;
  // A nonzero base puts an empty text in front, so stored member 0 lands at list position 1.
  if (base != 0) made.append(QString());
  if (plistDict *c = child(key)) {
    const std::int64_t n = c->count();
    // Members are read by their position as key text "0", "1", and so on. A missing key leaves
    // only the base entry.
    for (std::int64_t i = 0; i < n; ++i) made.append(qtext(c->GetString(std::to_string(i))));
  }
  // The caller's list is replaced whole, not appended to.
  list = made;
}

void plistDict::AppendList(const QStringList &list, int first, int last) {
  if (!CheckArray()) return;
  qsizetype start = 0, end = 0;
  listRange(list.size(), first, last, start, end);
  // Appends one nested array holding the bounded range, even when that range is empty.
  AppendArray();
  plistDict *member = index(count() - 1);
  if (!member) return;
  for (qsizetype i = start; i <= end; ++i) member->AppendString(text(list.at(i)));
}

void plistDict::SetEditField(QTextEdit *field) {
  if (field) SetString(nameOf(field), text(field->toPlainText()));
}

// Only plain text makes the round trip; formatting in the QTextEdit is not stored.
void plistDict::GetEditField(QTextEdit *field) {
  if (field) field->setPlainText(qtext(GetString(nameOf(field), text(field->toPlainText()))));
}

void plistDict::SetEditField(QPlainTextEdit *field) {
  if (field) SetString(nameOf(field), text(field->toPlainText()));
}

void plistDict::GetEditField(QPlainTextEdit *field) {
  if (field) field->setPlainText(qtext(GetString(nameOf(field), text(field->toPlainText()))));
}

void plistDict::SetTextField(QLineEdit *field) {
  if (field) SetString(nameOf(field), text(field->text()));
}

void plistDict::GetTextField(QLineEdit *field) {
  if (field) field->setText(qtext(GetString(nameOf(field), text(field->text()))));
}

void plistDict::SetStaticText(QLabel *label) {
  if (label) SetString(nameOf(label), text(label->text()));
}

void plistDict::GetStaticText(QLabel *label) {
  if (label) label->setText(qtext(GetString(nameOf(label), text(label->text()))));
}

void plistDict::SetCheckbox(QCheckBox *box) {
  if (box) SetBoolean(nameOf(box), box->isChecked());
}

void plistDict::GetCheckbox(QCheckBox *box) {
  if (box) box->setChecked(GetBoolean(nameOf(box), box->isChecked()));
}

// Each radio button is stored under its own name, so a group takes one key per button.
void plistDict::SetRadio(QRadioButton *button) {
  if (button) SetBoolean(nameOf(button), button->isChecked());
}

void plistDict::GetRadio(QRadioButton *button) {
  if (button) button->setChecked(GetBoolean(nameOf(button), button->isChecked()));
}
