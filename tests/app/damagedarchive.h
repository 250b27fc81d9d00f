// A damaged archive for the recovery tests: one byte of the second entry's
// header is changed, so the tool reads the first entry, meets damage there,
// and finds the third again only when it searches on (--recover).
#pragma once

#include <QFile>
#include <QString>

namespace fixture {

// The offset of the second header of the LHA archive `bytes` (first header
// at 0): the first header's size plus its packed size. -1 when too short.
inline qint64 secondHeaderOffset(const QByteArray &bytes) {
  if (bytes.size() < 22) return -1;
  const auto byte = [&](int i) { return qint64(quint8(bytes.at(i))); };
  const int level = int(byte(20));
  const qint64 header = level == 2 ? byte(0) | byte(1) << 8 : byte(0) + 2;
  const qint64 packed = byte(7) | byte(8) << 8 | byte(9) << 16 | byte(10) << 24;
  const qint64 next = header + packed;
  return next + 7 <= bytes.size() ? next : -1;
}

// Changes the 'l' of the second header's method tag ("-lh5-" becomes
// "-\x93h5-"): that header no longer counts as one. Returns its offset, or -1.
inline qint64 breakSecondHeader(const QString &archive) {
  QFile f(archive);
  if (!f.open(QIODevice::ReadWrite)) return -1;
  QByteArray bytes = f.readAll();
  const qint64 at = secondHeaderOffset(bytes);
  if (at < 0 || bytes.at(at + 3) != 'l') return -1;
  bytes[at + 3] = char(bytes.at(at + 3) ^ 0xFF);
  if (!f.seek(0) || f.write(bytes) != bytes.size()) return -1;
  return at;
}

}  // namespace fixture
