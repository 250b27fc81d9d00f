// Reads one entry of an archive into memory for the preview: the archive
// tool prints the entry (lha64 -p) and its standard output is taken in as it
// comes, while the event loop runs. The entry's name goes to the tool on its
// standard input (--names-from=-), the tool is started from an argument list
// (no shell), and nothing is written to disk. Not through the window's tool
// runner: that one merges the tool's messages into its output, and here the
// output is the entry's bytes. At most `limit` bytes are
// taken: a tool that prints more is stopped.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

class EntryReader : public QObject {
  Q_OBJECT
public:
  enum class Outcome {
    Reading,   // not finished yet
    Read,      // the whole entry, checked
    Damaged,   // the tool printed what it decoded, then found the entry damaged (its CRC failed)
    TooLarge,  // more than the limit came: the reading was stopped
    Failed,    // the tool could not print the entry (message() says why)
  };

  // `tool` is the path of lha64, `archive` the archive's path, `entry` the
  // entry's name exactly as listed.
  EntryReader(QString tool, QString archive, QString entry, qint64 limit, QObject *parent = nullptr);
  ~EntryReader() override;

  void start();
  // Stops the tool; finished() does not follow.
  void cancel();

  const QString &entry() const { return entry_; }
  const QByteArray &bytes() const { return bytes_; }
  Outcome outcome() const { return outcome_; }
  // The tool's own words on standard error when it failed or found damage.
  QString message() const { return message_; }

signals:
  // More bytes have come in; bytes() holds all of them so far.
  void received();
  void finished();

private:
  void readOutput();
  void ended(int exitCode, QProcess::ExitStatus status);
  void failToStart();

  QString tool_, archive_, entry_;
  qint64 limit_;
  QPointer<QProcess> process_;
  QByteArray bytes_;
  QByteArray errors_;
  QString message_;
  Outcome outcome_ = Outcome::Reading;
};
