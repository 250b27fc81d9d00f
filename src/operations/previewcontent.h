// What an entry's bytes hold, for the preview: a text (and its encoding), an
// image of a kind Qt reads, or anything else (shown in hex). Also the pieces
// the viewer shows: the text decoded with its line breaks made one kind, the
// hex lines, and the title. Qt Core only; the viewer draws the result.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <optional>

namespace preview {

// The most bytes the preview reads into memory; an entry larger than this is
// not read at all. The same bound as a drag out of the list.
constexpr qint64 kPreviewLimit = 50000000;

// How many bytes the classification looks at (the rest streams in later).
constexpr qsizetype kHeadBytes = 65536;

enum class Kind { Text, Image, Binary };
enum class Encoding { Utf8, ShiftJis, Latin1 };

struct Content {
  Kind kind = Kind::Binary;
  Encoding encoding = Encoding::Latin1;  // for Text
  QByteArray imageFormat;                // for Image: the format's name as Qt's image readers know it
};

// The image format whose signature `bytes` begins with: "png", "jpeg",
// "gif", "bmp" or "svg"; empty for none of them.
QByteArray imageFormatOf(QByteArrayView head);

// What `head` (the first bytes of an entry, or all of them) holds. `whole`
// says that head is the entire entry; otherwise a character cut at its end
// does not count against a text. Images are told by their signature;
// texts are UTF-8 when they decode as UTF-8, Shift_JIS when they decode as
// that and hold a double-byte character, else Latin-1; bytes with NULs or
// with many control characters are binary.
Content classify(QByteArrayView head, bool whole);
// The same, never taking the bytes for an image (an image Qt could not
// decode is shown as text or hex, whichever its bytes are).
Content classifyAsNotImage(QByteArrayView head, bool whole);

// Decodes a text in pieces as they arrive: each piece's characters with CR
// LF and lone CR turned into LF, including a CR LF split between two
// pieces. A character cut between two pieces is completed by the next one.
class TextDecoder {
public:
  explicit TextDecoder(Encoding encoding);
  QString feed(QByteArrayView bytes);
  // The end of the text: a last CR, and a character left incomplete (shown
  // as the replacement character).
  QString finish();

private:
  QString lineBreaks(QString text);
  Encoding encoding_;
  QStringDecoder decoder_;
  bool pendingCr_ = false;
  static constexpr qsizetype kTail = 4;  // longer than any character's bytes
  QByteArray tail_;                      // the last bytes fed
};

// All of `bytes` decoded as `encoding`, line breaks made LF.
QString decodeText(QByteArrayView bytes, Encoding encoding);

// One line of the hex view for the 16 bytes (or fewer, at the end) at
// `offset`: "00000010  41 42 43 44 45 46 47 48  49 4a 0a 00 ff 80 7e 20  |ABCDEFGHIJ.....~ |".
constexpr int kHexLineBytes = 16;
QString hexLine(QByteArrayView bytes, qint64 offset);
// How many hex lines `size` bytes make.
qint64 hexLineCount(qint64 size);

// The name as shown in a title: control characters that are left in it
// (C0, DEL, C1) are written as \xHH, everything else as it is, so the title
// stays on one line and shows what the name holds.
QString shownName(const QString &name);

// The viewer's title: "NAME — SIZE bytes, METHOD".
QString titleText(const QString &name, qint64 size, const QString &method);

}  // namespace preview
