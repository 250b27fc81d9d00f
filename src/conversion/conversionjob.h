// What the two conversion jobs share. A conversion is a job of the archive
// tool like any other (status, progress, Stop, a JobResult at its end, and
// nothing known of the window), with three things of its own:
//  - Before any work it looks at the file it is to write. When that exists
//    it asks (targetExists) and waits for answerTarget(): Replace writes over
//    it, Keep Both writes "NAME (2).ext" (or the next free number), Cancel
//    ends the job as stopped, with nothing changed.
//  - The ZIP packing or unpacking runs on a worker thread, which Stop ends
//    at its next step.
//  - Everything it writes on the way (its private folder, the names file, the
//    new file under a temporary name beside the target) goes when the job
//    ends, whether it succeeded, failed or was stopped; only the finished
//    file, renamed into place, stays.
#pragma once

#include "conversion/placefile.h"
#include "operations/tooljob.h"
#include "platform/platform.h"

#include <QFutureWatcher>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class NamesFile;
namespace scratch {
class OutsideNote;
}

namespace conversion {

// What a worker step hands back to the job: an error for the user (empty on
// success) and, for the packing, where the ZIP went.
struct StepResult {
  QString error;
  QString written;
};

class ConversionJob : public ToolJob {
  Q_OBJECT
public:
  ~ConversionJob() override;

  // The answer to targetExists(); ignored when no question is open.
  void answerTarget(ExistingFileAnswer answer);
  // The file the conversion writes unless the user keeps both.
  const QString &target() const { return target_; }
  // Where the finished file went; empty until it is in place.
  const QString &written() const { return written_; }
  // One line for the user on why the job failed; empty when it did not.
  const QString &failure() const { return failure_; }

signals:
  // The target exists (its file name): answerTarget() says what to do.
  void targetExists(const QString &fileName);
  // The finished file is in place at `path`; finished() follows.
  void converted(const QString &path);

protected:
  ConversionJob(ToolRunner &tools, QString lha, QString target, QString temporaryRoot, QObject *parent);

  // The first step, once it is settled where the result goes.
  virtual void convert() = 0;
  // A worker step has ended (never after the job has ended).
  virtual void stepEnded(const StepResult &result) = 0;

  void begin() final;
  void releaseFiles() override;

  // A new private folder inside the temporary root, named after `base`;
  // empty (and the job failed) when it cannot be made.
  QString makeFolder(const QString &base);
  // Writes `names` into a names file in the temporary root; nullptr (and the
  // job failed) when it cannot be written.
  std::unique_ptr<NamesFile> namesFile(const QStringList &names);
  // Runs `step` on the worker. It is given the stop flag to watch.
  void startStep(std::function<StepResult(const std::atomic<bool> &stop)> step);
  // Ends the job as failed with `summary` for the user (and the tool's exit
  // status when it was the tool that failed).
  void failWith(const QString &summary, int exitCode = 1);
  // Renames `partial` (beside the target) into place as the user chose;
  // false, with the job failed, when it cannot be.
  bool place(const QString &partial);
  // The file is in place: remembered and told.
  void placed(const QString &path);

  orvo::conversion::Placement placement() const { return placement_; }
  // partial_ has just been made: it is named in a note in the temporary
  // root until it is placed or removed, so that one left by a killed Orvo
  // is removed at the next start.
  void notePartial();

  const QString lha_, temporaryRoot_;
  QString folder_;   // the private folder; removed when the job ends
  QString partial_;  // the new file beside the target until it is in place

private:
  void cleanUp();

  const QString target_;
  QString written_, failure_;
  std::unique_ptr<scratch::OutsideNote> partialNote_;
  orvo::conversion::Placement placement_ = orvo::conversion::Placement::KeepBoth;
  bool asking_ = false;
  std::atomic<bool> stop_{false};
  QFutureWatcher<StepResult> watcher_;
};

}  // namespace conversion
