/*
 * A tool window that previews one archive entry as text, an image, hex lines or a message, with
 * its bytes read by an EntryReader. showEntry clears the window, turns away folders, links and
 * oversized entries, and starts the reader. received classifies the first kHeadBytes, and a text
 * then streams in as decoded slices while data arrives. finished settles the kind from the
 * reader's outcome and records damage. The pages share one QStackedWidget; setPage emits
 * pageShown, and updateStatus rebuilds the status line from the page, the reader and the damage
 * state.
 */
#include "app/previewwindow.h"

#include <QAbstractListModel>
#include <QFontDatabase>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "operations/entryreader.h"

// The hex page's lines, made when the view draws them: 50,000,000 bytes are
// 3,125,000 lines, far too many to build as one text.
class HexLinesModel : public QAbstractListModel {
public:
  using QAbstractListModel::QAbstractListModel;
  void setBytes(const QByteArray &bytes) {
    beginResetModel();
    bytes_ = bytes;
    endResetModel();
  }
  // The list is flat: only the invisible root has rows, one for each hex line of the held bytes.
  int rowCount(const QModelIndex &parent = {}) const override {
    return parent.isValid() ? 0 : int(preview::hexLineCount(bytes_.size()));
  }
  QVariant data(const QModelIndex &index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // Row r starts at r × kHexLineBytes. hexLine gets the bytes from there to the end, along with
    // the offset.
    const qint64 offset = qint64(index.row()) * preview::kHexLineBytes;
    return preview::hexLine(QByteArrayView(bytes_).sliced(offset), offset);
  }

private:
  QByteArray bytes_;
};

namespace {

// Texts up to this size wrap at the window's edge; longer ones do not, since
// laying out one very long line again at each change of width would stall
// the window.
constexpr qint64 kWrapLimit = 1000000;
// The most text decoded and added in one turn of the event loop, so that a
// burst of data never holds the window for long.
constexpr qsizetype kTextSlice = 512 * 1024;

// Latin1, and any value the switch does not name, fall through to "Latin-1".
QString encodingName(preview::Encoding e) {
  switch (e) {
    case preview::Encoding::Utf8: return QStringLiteral("UTF-8");
    case preview::Encoding::ShiftJis: return QStringLiteral("Shift_JIS");
    case preview::Encoding::Latin1: break;
  }
  return QStringLiteral("Latin-1");
}

}  // namespace

// The pages are added in the order loading, text, image, hex, message. The label starts out
// current, so the window shows "Reading…" until a page is set.
PreviewWindow::PreviewWindow(QWidget *parent) : QWidget(parent, Qt::Tool) {
  setObjectName(QStringLiteral("previewWindow"));
  // The list keeps the keyboard: its arrow keys move the preview.
  setAttribute(Qt::WA_ShowWithoutActivating);
  resize(720, 540);

  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  pages_ = new QStackedWidget(this);

  loading_ = new QLabel(tr("Reading…"), pages_);
  loading_->setAlignment(Qt::AlignCenter);
  pages_->addWidget(loading_);

  textView_ = new QPlainTextEdit(pages_);
  textView_->setObjectName(QStringLiteral("previewText"));
  textView_->setReadOnly(true);
  textView_->setFont(fixed);
  // Without an undo stack, text appended in slices is not kept a second time.
  textView_->setUndoRedoEnabled(false);
  textView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  pages_->addWidget(textView_);

  imageArea_ = new QScrollArea(pages_);
  imageArea_->setObjectName(QStringLiteral("previewImage"));
  imageArea_->setAlignment(Qt::AlignCenter);
  imageArea_->setWidgetResizable(true);
  imageLabel_ = new QLabel(imageArea_);
  imageLabel_->setAlignment(Qt::AlignCenter);
  imageArea_->setWidget(imageLabel_);
  pages_->addWidget(imageArea_);

  hexModel_ = new HexLinesModel(this);
  hexView_ = new QListView(pages_);
  hexView_->setObjectName(QStringLiteral("previewHex"));
  hexView_->setFont(fixed);
  // Uniform row sizes let the list skip measuring millions of hex lines one by one.
  hexView_->setUniformItemSizes(true);
  hexView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  hexView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  hexView_->setModel(hexModel_);
  pages_->addWidget(hexView_);

  messageLabel_ = new QLabel(pages_);
  messageLabel_->setObjectName(QStringLiteral("previewMessage"));
  messageLabel_->setAlignment(Qt::AlignCenter);
  messageLabel_->setWordWrap(true);
  // Messages carry entry names and the tool's own words; plain text keeps them from being taken as
  // markup.
  messageLabel_->setTextFormat(Qt::PlainText);
  messageLabel_->setMargin(24);
  pages_->addWidget(messageLabel_);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("previewStatus"));
  status_->setTextFormat(Qt::PlainText);
  status_->setMargin(4);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pages_, 1);
  layout->addWidget(status_);

  // Each view and its viewport is filtered, so Space and Escape close the window before a focused
  // view can use them itself.
  for (QWidget *w : {static_cast<QWidget *>(textView_), textView_->viewport(), static_cast<QWidget *>(imageArea_),
                     imageArea_->viewport(), static_cast<QWidget *>(hexView_), hexView_->viewport()})
    w->installEventFilter(this);
}

PreviewWindow::~PreviewWindow() { clear(); }

// The reader is cancelled and deleted later, so one whose signal is being handled is not destroyed
// under it. With reader_ null, any signal still arriving makes received and finished return at
// once.
void PreviewWindow::clear() {
  if (reader_) {
    reader_->cancel();
    reader_->deleteLater();
    reader_ = nullptr;
  }
  content_.reset();
  decoder_.reset();
  decoded_ = 0;
  damaged_ = false;
  damageText_.clear();
  textView_->clear();
  hexModel_->setBytes({});
  pixmap_ = {};
  imageLabel_->clear();
  status_->clear();
  status_->setStyleSheet({});
  pages_->setCurrentWidget(loading_);
}

void PreviewWindow::showEntry(const QString &tool, const QString &archive, const Entry &entry) {
  clear();
  entry_ = entry;
  setWindowTitle(preview::titleText(entry.name, entry.size, entry.method));
  // A folder's name would select everything below it, and a link has no
  // bytes of its own: neither is read.
  if (entry.name.endsWith(u'/')) {
    showMessage(tr("%1 is a folder: there is nothing to preview.").arg(preview::shownName(entry.name)));
    return;
  }
  // Entries of method -lhd- are treated as links.
  if (entry.method == QLatin1String("-lhd-")) {
    showMessage(tr("%1 is a link: there is nothing to preview.").arg(preview::shownName(entry.name)));
    return;
  }
  if (entry.size > preview::kPreviewLimit) {
    // Not read at all: the size the listing gives is enough to know.
    showMessage(tr("%1 is too large to preview (over %2 bytes): use Extract.")
                    .arg(preview::shownName(entry.name))
                    .arg(preview::kPreviewLimit));
    return;
  }
  // The wrap mode is chosen from the listed size before any byte arrives.
  textView_->setLineWrapMode(entry.size <= kWrapLimit ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // The reader is capped at kPreviewLimit. If the real data runs past it, finished sees TooLarge.
  reader_ = new EntryReader(tool, archive, entry.name, preview::kPreviewLimit, this);
  connect(reader_, &EntryReader::received, this, &PreviewWindow::received);
  connect(reader_, &EntryReader::finished, this, &PreviewWindow::finished);
  pages_->setCurrentWidget(loading_);
  updateStatus();
  reader_->start();
}

PreviewWindow::Page PreviewWindow::page() const {
  // No entry shown yet means Nothing, whatever page is current; any widget not named below counts
  // as Loading.
  if (entry_.name.isEmpty()) return Page::Nothing;
  QWidget *w = pages_->currentWidget();
  if (w == textView_) return Page::Text;
  if (w == imageArea_) return Page::Image;
  if (w == hexView_) return Page::Hex;
  if (w == messageLabel_) return Page::Message;
  return Page::Loading;
}

bool PreviewWindow::isLoading() const {
  if (!reader_) return false;
  // Still loading while the reader runs, or while decoded text lags the bytes read. With 1,000,000
  // bytes read and 524,288 decoded, this is true.
  return reader_->outcome() == EntryReader::Outcome::Reading || (decoder_ && decoded_ < reader_->bytes().size());
}

QString PreviewWindow::text() const { return textView_->toPlainText(); }
QString PreviewWindow::message() const { return messageLabel_->text(); }
QString PreviewWindow::statusLine() const { return status_->text(); }
QSize PreviewWindow::imageSize() const { return pixmap_.size(); }
qint64 PreviewWindow::hexLineCount() const { return hexModel_->rowCount(); }
QString PreviewWindow::hexLine(int line) const { return hexModel_->index(line, 0).data().toString(); }

void PreviewWindow::received() {
  if (!reader_) return;
  const QByteArray &bytes = reader_->bytes();
  // Classification happens once, from exactly the first kHeadBytes; after that content_ is set.
  // Only a text is shown early; images and binary data wait for finished.
  if (!content_ && bytes.size() >= preview::kHeadBytes) {
    // Enough to tell a text from the rest; a text shows from here on.
    content_ = preview::classify(QByteArrayView(bytes).first(preview::kHeadBytes), false);
    if (content_->kind == preview::Kind::Text) beginText(content_->encoding);
  }
  if (decoder_) appendText();
  updateStatus();
}

void PreviewWindow::beginText(preview::Encoding encoding) {
  decoder_ = std::make_unique<preview::TextDecoder>(encoding);
  decoded_ = 0;
  textView_->clear();
  setPage(textView_);
}

void PreviewWindow::appendText() {
  if (!reader_ || !decoder_) return;
  const QByteArray &bytes = reader_->bytes();
  // Each call decodes at most kTextSlice bytes. For example, 1,300,000 bytes decode as 524,288,
  // then 524,288, then 251,424 over three turns of the event loop.
  const qsizetype n = std::min(bytes.size() - decoded_, kTextSlice);
  QString piece = decoder_->feed(QByteArrayView(bytes).sliced(decoded_, n));
  decoded_ += n;
  // finish() is asked only once the reader has stopped and every byte has gone through the
  // decoder, so its output comes last.
  const bool done = reader_->outcome() != EntryReader::Outcome::Reading && decoded_ == bytes.size();
  if (done) piece += decoder_->finish();
  if (!piece.isEmpty()) {
    // A cursor of its own: the view stays where the user is reading.
    QTextCursor cursor(textView_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(piece);
  }
  // Only one continuation is queued at a time. Its receiver is this, so it is dropped if the
  // window goes.
  if (decoded_ < bytes.size() && !appendQueued_) {
    appendQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      appendQueued_ = false;
      appendText();
      updateStatus();
    });
  }
}

// The outcomes are checked in order: too large, failed, skipped with a warning. A damaged entry is
// still shown, with its message kept for the status line.
void PreviewWindow::finished() {
  if (!reader_) return;
  const EntryReader::Outcome outcome = reader_->outcome();
  if (outcome == EntryReader::Outcome::TooLarge) {
    showMessage(tr("%1 is too large to preview (over %2 bytes): use Extract.")
                    .arg(preview::shownName(entry_.name))
                    .arg(preview::kPreviewLimit));
    return;
  }
  if (outcome == EntryReader::Outcome::Failed) {
    showMessage(tr("%1 could not be read.").arg(preview::shownName(entry_.name)) + QStringLiteral("\n\n") +
                reader_->message());
    return;
  }
  if (outcome == EntryReader::Outcome::Read && reader_->bytes().isEmpty() && !reader_->message().isEmpty()) {
    // Nothing printed, with a warning: the tool skipped the entry.
    showMessage(reader_->message());
    return;
  }
  if (outcome == EntryReader::Outcome::Damaged) {
    damaged_ = true;
    damageText_ = reader_->message();
  }
  const QByteArray &bytes = reader_->bytes();
  // An entry shorter than kHeadBytes was never classified in received; it is classified here from
  // all its bytes.
  if (!content_) content_ = preview::classify(bytes, true);
  switch (content_->kind) {
    case preview::Kind::Text:
      // A text already streaming keeps its decoder and position; appendText goes on with the rest
      // and then finishes.
      if (!decoder_) beginText(content_->encoding);
      appendText();
      break;
    case preview::Kind::Image: showImageOrFallBack(); break;
    case preview::Kind::Binary: showHex(); break;
  }
  updateStatus();
}

void PreviewWindow::showImageOrFallBack() {
  const QByteArray &bytes = reader_->bytes();
  QImage image;
  // The format found by classify is passed as a hint. A load that fails or gives a null image
  // falls back to reclassifying the bytes.
  if (image.loadFromData(bytes, content_->imageFormat.constData()) && !image.isNull()) {
    pixmap_ = QPixmap::fromImage(image);
    setPage(imageArea_);
    fitImage();
    return;
  }
  // Qt cannot read it: the bytes are shown for what they are.
  content_ = preview::classifyAsNotImage(bytes, true);
  if (content_->kind == preview::Kind::Text) {
    beginText(content_->encoding);
    appendText();
  } else {
    showHex();
  }
}

void PreviewWindow::showHex() {
  hexModel_->setBytes(reader_->bytes());
  setPage(hexView_);
}

void PreviewWindow::showMessage(const QString &text) {
  // A message ends the preview, so any reader still running is stopped the same way clear stops
  // it.
  if (reader_) {
    reader_->cancel();
    reader_->deleteLater();
    reader_ = nullptr;
  }
  messageLabel_->setText(text);
  setPage(messageLabel_);
  updateStatus();
}

void PreviewWindow::setPage(QWidget *page) {
  pages_->setCurrentWidget(page);
  // Listeners get the Page value of the widget that is now current.
  emit pageShown(this->page());
}

void PreviewWindow::fitImage() {
  if (pixmap_.isNull()) return;
  const QSize room = imageArea_->viewport()->size();
  // Shrunk to fit the window, never enlarged.
  if (pixmap_.width() > room.width() || pixmap_.height() > room.height())
    imageLabel_->setPixmap(pixmap_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  else imageLabel_->setPixmap(pixmap_);
}

void PreviewWindow::updateStatus() {
  QString line;
  const Page p = page();
  if (p == Page::Message || p == Page::Nothing) {
    line.clear();
  } else if (reader_ && reader_->outcome() == EntryReader::Outcome::Reading) {
    const qint64 got = reader_->bytes().size();
    // For example, 250,000 of 1,000,000 bytes shows 25%. A listed size of 0 shows no percentage,
    // which avoids dividing by zero.
    line = entry_.size > 0 ? tr("Reading… %1%").arg(got * 100 / entry_.size) : tr("Reading…");
  } else if (content_ && p == Page::Text) {
    line = tr("Text, %1").arg(encodingName(content_->encoding));
    if (isLoading()) line += QStringLiteral("  ") + tr("(showing the first part)");
  } else if (content_ && p == Page::Image) {
    line = tr("%1 image, %2 × %3 pixels")
               .arg(QString::fromLatin1(content_->imageFormat).toUpper())
               .arg(pixmap_.width())
               .arg(pixmap_.height());
  } else if (p == Page::Hex) {
    line = tr("Binary data, in hex");
  }
  // The damage warning goes in front of whatever line the page gave. It is shown in red, and the
  // tool's own message is the tooltip.
  if (damaged_) {
    line = tr("The CRC check failed: the entry is damaged; what could be decoded is shown.") +
           (line.isEmpty() ? QString() : QStringLiteral("  ") + line);
    status_->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold"));
    status_->setToolTip(damageText_);
  } else {
    status_->setStyleSheet({});
    status_->setToolTip({});
  }
  status_->setText(line);
}

bool PreviewWindow::handlesKey(const QKeyEvent *event) const {
  // The keypad flag is ignored; any other modifier, such as Shift+Space, leaves the key to the
  // view.
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  return plain && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape);
}

bool PreviewWindow::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    if (handlesKey(key)) {
      // The ShortcutOverride is also accepted, so no shortcut claims the key. closeRequested comes
      // only on KeyPress, so each press asks once.
      if (event->type() == QEvent::KeyPress) emit closeRequested();
      event->accept();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// This catches the keys when the window itself, not a filtered view, has them.
void PreviewWindow::keyPressEvent(QKeyEvent *event) {
  if (handlesKey(event)) {
    emit closeRequested();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PreviewWindow::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // After a resize, the image is fitted again to the new viewport.
  fitImage();
}

void PreviewWindow::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  // Nothing is read for a preview no one sees.
  if (reader_ && reader_->outcome() == EntryReader::Outcome::Reading) clear();
}
