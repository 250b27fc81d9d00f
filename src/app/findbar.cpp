/*
 * Builds the search bar as one row: a label, a line edit and a close button, hidden until open()
 * is called. Every change of the field's text is passed on as textEdited. The close button and
 * plain Escape both go through dismiss(), which clears, hides and then emits dismissed. Plain
 * Down, Return or Enter emit toList instead of reaching the field.
 */
#include "app/findbar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

FindBar::FindBar(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("findBar"));
  auto *label = new QLabel(tr("Find:"), this);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("findField"));
  field_->setPlaceholderText(tr("Part of a name; * and ? as wildcards"));
  field_->setClearButtonEnabled(true);
  field_->setAccessibleName(tr("Find in the list"));
  label->setBuddy(field_);
  close_ = new QToolButton(this);
  close_->setObjectName(QStringLiteral("findClose"));
  close_->setAutoRaise(true);
  close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  close_->setToolTip(tr("Show all entries"));
  close_->setAccessibleName(tr("Close the search field"));

  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 2, 6, 2);
  layout->addWidget(label);
  layout->addWidget(field_, 1);
  layout->addWidget(close_);

  // textChanged also fires on changes made in code, so the clear() in dismiss() emits
  // textEdited("") when the field held text.
  connect(field_, &QLineEdit::textChanged, this, &FindBar::textEdited);
  connect(close_, &QToolButton::clicked, this, &FindBar::dismiss);
  // The filter sees the field's keys before the line edit does, so Escape, Down and Return can be
  // taken here.
  field_->installEventFilter(this);
  hide();
}

QString FindBar::text() const { return field_->text(); }

void FindBar::open() {
  show();
  field_->setFocus(Qt::ShortcutFocusReason);
  field_->selectAll();
}

void FindBar::dismiss() {
  field_->clear();
  hide();
  emit dismissed();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    // The keypad flag is masked out so keypad Enter and the keypad arrow count as plain; with
    // Shift, Ctrl or Alt held, these keys go to the field as usual.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && key->key() == Qt::Key_Escape) {
      dismiss();
      return true;
    }
    if (plain && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      emit toList();
      return true;
    }
  }
  // Every other event goes on as usual.
  return QWidget::eventFilter(watched, event);
}
