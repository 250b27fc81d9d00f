// The preview: a read-only look at one entry without extracting it. It reads
// the entry through the archive tool into memory (EntryReader) and shows it
// as text, as an image, or in hex, with the entry's name, size and method in
// its title. Texts show their first screen while the rest is still coming;
// an entry over the preview's limit is not read at all. It floats over the
// main window without taking the keyboard from the list, so the arrow keys
// there can move it from entry to entry; Space or Escape in it ask to close
// it.
#pragma once

#include <QPixmap>
#include <QWidget>

#include <memory>
#include <optional>

#include "operations/previewcontent.h"

class EntryReader;
class QLabel;
class QListView;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class HexLinesModel;

class PreviewWindow : public QWidget {
  Q_OBJECT
public:
  explicit PreviewWindow(QWidget *parent = nullptr);
  ~PreviewWindow() override;

  struct Entry {
    QString name;  // exactly as listed
    qint64 size = 0;
    QString method;
  };
  // Shows `entry` of `archive`, read with the archive tool at `tool`; what
  // was shown before goes (its reading is stopped).
  void showEntry(const QString &tool, const QString &archive, const Entry &entry);
  // Stops any reading and forgets the entry (the window is being closed,
  // or the archive changes under it).
  void clear();

  enum class Page { Nothing, Loading, Text, Image, Hex, Message };
  Page page() const;
  const QString &entryName() const { return entry_.name; }
  bool isLoading() const;
  // What the pages show, for tests and for the accessible description.
  QString text() const;         // the text page
  QString message() const;      // the message page
  QString statusLine() const;   // kind, encoding or progress, and damage
  QSize imageSize() const;      // the image page's picture, at full size
  qint64 hexLineCount() const;  // the hex page's lines
  QString hexLine(int line) const;
  bool damaged() const { return damaged_; }

signals:
  void closeRequested();
  // A page is shown: the first screen of a text, an image, the hex view, a
  // message. (The text may still be coming in.)
  void pageShown(PreviewWindow::Page page);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  void received();
  void finished();
  // Starts the text page with what has come in so far.
  void beginText(preview::Encoding encoding);
  void appendText();
  void showImageOrFallBack();
  void showHex();
  void showMessage(const QString &text);
  void setPage(QWidget *page);
  void fitImage();
  void updateStatus();
  bool handlesKey(const QKeyEvent *event) const;

  QStackedWidget *pages_ = nullptr;
  QLabel *loading_ = nullptr;
  QPlainTextEdit *textView_ = nullptr;
  QScrollArea *imageArea_ = nullptr;
  QLabel *imageLabel_ = nullptr;
  QListView *hexView_ = nullptr;
  HexLinesModel *hexModel_ = nullptr;
  QLabel *messageLabel_ = nullptr;
  QLabel *status_ = nullptr;

  Entry entry_;
  EntryReader *reader_ = nullptr;
  std::optional<preview::Content> content_;
  std::unique_ptr<preview::TextDecoder> decoder_;
  qsizetype decoded_ = 0;  // bytes of the reader's fed to the text decoder
  bool appendQueued_ = false;
  QPixmap pixmap_;
  bool damaged_ = false;
  QString damageText_;
};
