#include "listing/lhafiletype.h"

#include <QFile>
#include <QFileInfo>

namespace lhafile {

namespace {

// A method tag: "-", three lower-case letters or digits, "-". The rule is the
// archive tool's own, so a member with a method the tool lists but cannot
// unpack (-pm2-, -ah0-, ...) still makes the file an archive here. Tags seen
// in the wild go well beyond -lh?- and -lz?-.
bool methodTagAt(const char *p) {
  const auto alnum = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); };
  return p[0] == '-' && alnum(p[1]) && alnum(p[2]) && alnum(p[3]) && p[4] == '-';
}

// A self-extractor's stub is searched as far as the archive tool searches it.
constexpr qint64 kSearchLimit = 16 << 20;
constexpr qint64 kChunk = 1 << 20;
constexpr int kHeaderPrefix = 21;  // the level byte is at offset 20

}  // namespace

bool isLhaArchive(const QString &path) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const qint64 size = f.size();
  QByteArray head = f.read(kHeaderPrefix);
  if (size == 1) return head.size() == 1 && head[0] == '\0';
  if (head.size() >= 7 && methodTagAt(head.constData() + 2)) return true;

  // A program in front of the archive: a member header further on, with a
  // header level of 0 to 3 where the header keeps it.
  if (!f.seek(0)) return false;
  QByteArray buf;
  qint64 base = 0;  // file offset of buf[0]
  while (base < kSearchLimit) {
    const QByteArray more = f.read(kChunk);
    if (more.isEmpty()) break;
    buf += more;
    const char *p = buf.constData();
    const qint64 n = buf.size();
    for (qint64 i = 0; i + kHeaderPrefix <= n; ++i)
      if (methodTagAt(p + i + 2) && static_cast<unsigned char>(p[i + 20]) <= 3) return true;
    // Keep the tail that a header could still start in.
    const qint64 keep = qMin<qint64>(n, kHeaderPrefix - 1);
    base += n - keep;
    buf = buf.right(keep);
  }
  return false;
}

}  // namespace lhafile
