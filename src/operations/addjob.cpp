#include "addjob.h"

#include "listing/commands.h"
#include "namesfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace {

// The items of one run: a parent folder and the names inside it.
struct AddGroup {
  QString folder;
  QStringList names;
};

// How many entries adding `path` makes: one, plus everything below a folder.
qint64 entriesOf(const QString &path) {
  qint64 n = 1;
  const QFileInfo info(path);
  if (info.isDir() && !info.isSymLink()) {
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      ++n;
    }
  }
  return n;
}

}  // namespace

std::unique_ptr<CommandsJob> makeAddJob(ShellRunner &shell, const AddRequest &request, QString *error) {
  const QString self = QFileInfo(request.archive).canonicalFilePath();
  std::vector<AddGroup> groups;
  qint64 entries = 0;
  for (const QString &item : request.items) {
    const QFileInfo given(item);
    if (item.isEmpty() || (!given.exists() && !given.isSymLink())) continue;
    const QString path = QDir::cleanPath(given.absoluteFilePath());
    if (!self.isEmpty() && QFileInfo(path).canonicalFilePath() == self) continue;
    const QFileInfo info(path);
    const QString folder = request.fullPath ? QStringLiteral("/") : info.path();
    const QString name = request.fullPath ? path.mid(1) : info.fileName();
    if (name.isEmpty()) continue;  // the root folder itself: no name to store it under
    auto it = std::find_if(groups.begin(), groups.end(), [&](const AddGroup &g) { return g.folder == folder; });
    if (it == groups.end()) it = groups.insert(groups.end(), AddGroup{folder, {}});
    it->names << name;
    entries += entriesOf(path);
  }

  QStringList commandTexts;
  std::vector<std::unique_ptr<NamesFile>> files;
  for (const AddGroup &g : groups) {
    auto names = NamesFile::create(request.privateFolder, g.names, error);
    if (!names) return nullptr;
    commandTexts << commands::addNamesFrom(request.lha, request.method, request.level, request.names, request.archive,
                                           g.folder, names->path());
    files.push_back(std::move(names));
  }
  auto job = std::make_unique<CommandsJob>(shell, commandTexts);
  for (auto &f : files) job->keep(std::move(f));
  job->setExpectedEntries(entries);
  return job;
}
