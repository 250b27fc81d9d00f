#include "operations/previewcontent.h"

#include <QCoreApplication>

namespace preview {

namespace {

bool startsWith(QByteArrayView bytes, QByteArrayView prefix) { return bytes.startsWith(prefix); }

quint32 le32(QByteArrayView b, qsizetype at) {
  return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
         quint32(quint8(b[at + 3])) << 24;
}

// An SVG document: markup from its first non-blank byte (after a byte order
// mark) that opens an <svg element near the start.
bool looksLikeSvg(QByteArrayView head) {
  QByteArrayView b = head.first(std::min<qsizetype>(head.size(), 4096));
  if (b.startsWith("\xEF\xBB\xBF")) b = b.sliced(3);
  while (!b.isEmpty() && (b[0] == ' ' || b[0] == '\t' || b[0] == '\r' || b[0] == '\n')) b = b.sliced(1);
  return b.startsWith('<') && b.indexOf("<svg") >= 0;
}

// A control character that a text would not hold (its line breaks, tabs,
// form feeds and escape sequences it may). NUL is counted apart.
bool oddControl(uchar c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1B) || c == 0x7F;
}

// Whether the decoded head is free of errors; a character cut at the end of
// a head that is not the whole entry is no error (a stateful decoder keeps
// it for more bytes that never come).
bool decodesCleanly(QStringDecoder &decoder, QByteArrayView head, QString *out) {
  *out = decoder.decode(head);
  return !decoder.hasError();
}

// A decoder that reports a character cut at the end as an error when the
// bytes are the whole text, and keeps it for more bytes otherwise.
QStringDecoder decoderNamed(const char *name, bool whole) {
  return QStringDecoder(name, whole ? QStringDecoder::Flag::Stateless : QStringDecoder::Flag::Default);
}

bool holdsShiftJisText(QByteArrayView head, bool whole) {
  QStringDecoder decoder = decoderNamed("Shift_JIS", whole);
  if (!decoder.isValid()) return false;
  QString text;
  if (!decodesCleanly(decoder, head, &text)) return false;
  // The converter puts SUB (0x1A) for bytes it cannot map.
  if (text.count(QChar(0x1A)) != head.count('\x1A')) return false;
  bool doubleByte = false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= 0xE000 && u <= 0xF8FF) return false;  // private use: user-defined codes, unlikely in a text
    if (u == 0xFFFD) return false;
    // Beyond Latin-1 and the half-width katakana that single bytes give:
    // a double-byte character, which Latin-1 text hardly ever forms.
    if (u > 0xFF && !(u >= 0xFF61 && u <= 0xFF9F)) doubleByte = true;
  }
  return doubleByte;
}

Content classifyText(QByteArrayView head, bool whole) {
  Content c;
  qsizetype odd = 0;
  for (const char ch : head) {
    if (ch == '\0') return c;  // binary
    if (oddControl(uchar(ch))) ++odd;
  }
  // A few stray control characters leave a text a text; many make it data.
  if (odd * 64 > head.size()) return c;
  QStringDecoder utf8 = decoderNamed("UTF-8", whole);
  QString text;
  if (decodesCleanly(utf8, head, &text)) {
    c.kind = Kind::Text;
    c.encoding = Encoding::Utf8;
    return c;
  }
  if (holdsShiftJisText(head, whole)) {
    c.kind = Kind::Text;
    c.encoding = Encoding::ShiftJis;
    return c;
  }
  // Latin-1: every byte is a character, but C1 controls (0x80 to 0x9F)
  // count as control characters like the C0 ones.
  for (const char ch : head)
    if (uchar(ch) >= 0x80 && uchar(ch) <= 0x9F) ++odd;
  if (odd * 64 > head.size()) return c;
  c.kind = Kind::Text;
  c.encoding = Encoding::Latin1;
  return c;
}

}  // namespace

QByteArray imageFormatOf(QByteArrayView head) {
  if (startsWith(head, "\x89PNG\r\n\x1A\n")) return "png";
  if (startsWith(head, "\xFF\xD8\xFF")) return "jpeg";
  if (startsWith(head, "GIF87a") || startsWith(head, "GIF89a")) return "gif";
  // "BM" alone starts many texts: the size of the header that follows the
  // file header must be one of the known ones too.
  if (startsWith(head, "BM") && head.size() >= 18) {
    switch (le32(head, 14)) {
      case 12:
      case 40:
      case 52:
      case 56:
      case 64:
      case 108:
      case 124: return "bmp";
      default: break;
    }
  }
  if (looksLikeSvg(head)) return "svg";
  return {};
}

Content classify(QByteArrayView head, bool whole) {
  const QByteArray format = imageFormatOf(head);
  if (!format.isEmpty()) {
    Content c;
    c.kind = Kind::Image;
    c.imageFormat = format;
    return c;
  }
  return classifyText(head, whole);
}

Content classifyAsNotImage(QByteArrayView head, bool whole) { return classifyText(head, whole); }

namespace {
QStringDecoder decoderFor(Encoding e, QStringDecoder::Flags flags = QStringDecoder::Flag::Default) {
  switch (e) {
    case Encoding::Utf8: return QStringDecoder(QStringDecoder::Utf8, flags);
    case Encoding::ShiftJis: return QStringDecoder("Shift_JIS", flags);
    case Encoding::Latin1: break;
  }
  return QStringDecoder(QStringDecoder::Latin1, flags);
}
}  // namespace

TextDecoder::TextDecoder(Encoding encoding) : encoding_(encoding), decoder_(decoderFor(encoding)) {}

QString TextDecoder::lineBreaks(QString text) {
  if (pendingCr_) {
    pendingCr_ = false;
    // The CR ended the last piece: it is a line break of its own unless
    // this piece goes on with the LF of a CR LF.
    if (!text.startsWith(u'\n')) text.prepend(u'\n');
  }
  if (text.endsWith(u'\r')) {
    text.chop(1);
    pendingCr_ = true;
  }
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

QString TextDecoder::feed(QByteArrayView bytes) {
  tail_ += bytes.last(std::min<qsizetype>(bytes.size(), kTail));
  if (tail_.size() > kTail) tail_.remove(0, tail_.size() - kTail);
  return lineBreaks(decoder_.decode(bytes));
}

QString TextDecoder::finish() {
  QString rest;
  // An incomplete character at the very end, which the decoder still holds
  // back for bytes that will not come: one replacement character. Told by
  // decoding the last bytes once more, holding back and not.
  QStringDecoder held = decoderFor(encoding_);
  QStringDecoder flushed = decoderFor(encoding_, QStringDecoder::Flag::Stateless);
  if (QString(flushed.decode(tail_)).size() > QString(held.decode(tail_)).size())
    rest += QChar(QChar::ReplacementCharacter);
  if (pendingCr_) rest.prepend(u'\n');
  pendingCr_ = false;
  return rest;
}

QString decodeText(QByteArrayView bytes, Encoding encoding) {
  TextDecoder d(encoding);
  QString text = d.feed(bytes);
  return text + d.finish();
}

QString hexLine(QByteArrayView bytes, qint64 offset) {
  static const char digits[] = "0123456789abcdef";
  const qsizetype n = std::min<qsizetype>(bytes.size(), kHexLineBytes);
  QString line = QStringLiteral("%1  ").arg(offset, 8, 16, QLatin1Char('0'));
  QString chars;
  for (int i = 0; i < kHexLineBytes; ++i) {
    if (i == 8) line += u' ';
    if (i < n) {
      const uchar b = uchar(bytes[i]);
      line += QLatin1Char(digits[b >> 4]);
      line += QLatin1Char(digits[b & 15]);
      line += u' ';
      chars += b >= 0x20 && b < 0x7F ? QChar(b) : QChar(u'.');
    } else {
      line += QStringLiteral("   ");
    }
  }
  return line + QStringLiteral(" |") + chars + u'|';
}

qint64 hexLineCount(qint64 size) { return (size + kHexLineBytes - 1) / kHexLineBytes; }

QString shownName(const QString &name) {
  QString out;
  out.reserve(name.size());
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F) || u == 0x2028 || u == 0x2029)
      out += QStringLiteral("\\x%1").arg(int(u), u > 0xFF ? 4 : 2, 16, QLatin1Char('0'));
    else out += c;
  }
  return out;
}

QString titleText(const QString &name, qint64 size, const QString &method) {
  return QCoreApplication::translate("Preview", "%1 — %2 bytes, %3").arg(shownName(name)).arg(size).arg(method);
}

}  // namespace preview
