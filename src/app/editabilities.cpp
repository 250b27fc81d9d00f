/*
 * Works out which Edit menu actions apply, from the focused widget's own state. A line edit, alone
 * or inside an editable combo box, and the two text edit kinds each have a routine. An item view
 * gets only Select All, and any other widget gets nothing.
 */
#include "app/editabilities.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

namespace {

bool clipboardHasText() {
  const QMimeData *data = QApplication::clipboard()->mimeData();
  return data && data->hasText();
}

EditAbilities ofLineEdit(const QLineEdit &e) {
  // A password field never gives its text away.
  const bool shown = e.echoMode() == QLineEdit::Normal;
  const bool writable = !e.isReadOnly();
  EditAbilities a;
  a.undo = writable && e.isUndoAvailable();
  a.copy = shown && e.hasSelectedText();
  // Cut needs both a shown selection and a writable field, so a password or read-only field never
  // cuts.
  a.cut = a.copy && writable;
  a.paste = writable && clipboardHasText();
  a.selectAll = !e.text().isEmpty();
  return a;
}

// A template, because QTextEdit and QPlainTextEdit offer these same members without sharing a base
// class that has them.
template <class TextEdit>
EditAbilities ofTextEdit(const TextEdit &e) {
  const bool writable = !e.isReadOnly();
  EditAbilities a;
  a.undo = writable && e.document()->isUndoAvailable();
  a.copy = e.textCursor().hasSelection();
  a.cut = a.copy && writable;
  a.paste = writable && e.canPaste();
  a.selectAll = !e.document()->isEmpty();
  return a;
}

}  // namespace

EditAbilities editAbilitiesOf(const QWidget *w) {
  if (const auto *e = qobject_cast<const QLineEdit *>(w)) return ofLineEdit(*e);
  // A combo box counts only when it is editable; one without a line edit falls through and gets
  // nothing.
  if (const auto *c = qobject_cast<const QComboBox *>(w); c && c->lineEdit()) return ofLineEdit(*c->lineEdit());
  if (const auto *e = qobject_cast<const QTextEdit *>(w)) return ofTextEdit(*e);
  if (const auto *e = qobject_cast<const QPlainTextEdit *>(w)) return ofTextEdit(*e);
  EditAbilities a;
  // A list selects all of its rows; it has nothing to undo, cut, copy or paste.
  if (const auto *v = qobject_cast<const QAbstractItemView *>(w))
    a.selectAll = v->selectionMode() == QAbstractItemView::ExtendedSelection ||
                  v->selectionMode() == QAbstractItemView::MultiSelection;
  return a;
}
