// The one reader of what lha64 says to the window: its --json records (JSON
// Lines on standard output, see lha64(1)) turned into typed values. The
// listing, the progress, the overwrite question, the delete report and the
// failure report read only these values, never the lines the tool writes for
// people, so no word inside a name can pass for a message.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace records {

// One entry of a listing.
struct Entry {
  QString name;  // as the tool lists it (escaped), so it names the entry again
  QString kind;  // "file", "folder" or "link"
  QString linkTarget;
  quint64 size = 0;
  quint64 packed = 0;
  QString method;
  quint16 crc = 0;
  qint64 mtime = 0;  // UNIX seconds
  QString permissions;
  std::optional<qint64> uid, gid;
  int level = 0;
};

// The result of one entry of an extraction, test, add or delete.
struct EntryResult {
  enum class Outcome { Done, Skipped, Failed };
  Outcome outcome = Outcome::Done;
  QString action;  // "extract", "test", "add", "delete"
  QString name;
  QString path;  // extraction: the file written or left, below the target folder
  QString code;  // Skipped and Failed: why ("exists", "crc", ...)
  QString message;
};

struct Progress {
  QString action;  // "add", "extract" or "test"
  QString name;
  quint64 entryDone = 0, entryTotal = 0;
  quint64 done = 0, total = 0;
};

struct Damage {
  quint64 offset = 0;
  QString message;
  // A listing with --recover names the whole damaged stretch: from its
  // first byte to the byte where reading went on, and why.
  bool ranged = false;
  quint64 from = 0, to = 0;
  QString why;
};

// A warning or error that is not one entry's result.
struct Notice {
  bool error = false;
  QString code;
  QString message;
  QString name;
};

// std::monostate: the greeting, a record of a type this version does not
// know, or a line that is not a record at all.
using Record = std::variant<std::monostate, Entry, EntryResult, Progress, Damage, Notice>;

Record parseLine(const QByteArray &line);

// Cuts the tool's output into lines as it arrives in chunks that may end
// anywhere; hands out the complete lines.
class LineReader {
public:
  QList<QByteArray> feed(const QByteArray &chunk);
  QList<QByteArray> finish();  // the unfinished last line, if any

private:
  QByteArray partial_;
};

// A whole run's output read at once.
struct Run {
  std::vector<Entry> entries;
  std::vector<EntryResult> results;
  std::vector<Damage> damage;
  std::vector<Notice> notices;
};
Run readRun(const QByteArray &output);

}  // namespace records
