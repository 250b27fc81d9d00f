#include "operations/addjob.h"

#include "listing/commands.h"
#include "operations/namesfile.h"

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

bool isFolder(const QFileInfo &info) { return info.isDir() && !info.isSymLink(); }

// The items inside a folder, by name.
QStringList childrenOf(const QString &folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Every folder above each name: "a/b/c" gives "a" and "a/b".
QSet<QString> foldersAbove(const QStringList &names) {
  QSet<QString> out;
  for (const QString &name : names)
    for (qsizetype slash = name.indexOf(u'/', 1); slash > 0; slash = name.indexOf(u'/', slash + 1))
      out.insert(name.left(slash));
  return out;
}

// One item of the request: the folder its run starts in, the name it is
// stored under, and its path.
struct Placed {
  QString folder, name, path;
};

// The request's items as they will be stored; items that do not exist, the
// archive itself and the root folder are left out.
std::vector<Placed> placedItems(const AddRequest &request) {
  const QString self = QFileInfo(request.archive).canonicalFilePath();
  std::vector<Placed> out;
  for (const QString &item : request.items) {
    const QFileInfo given(item);
    if (item.isEmpty() || (!given.exists() && !given.isSymLink())) continue;
    const QString path = QDir::cleanPath(given.absoluteFilePath());
    if (!self.isEmpty() && QFileInfo(path).canonicalFilePath() == self) continue;
    const QFileInfo info(path);
    const QString folder = request.fullPath ? QStringLiteral("/") : info.path();
    const QString name = request.fullPath ? path.mid(1) : info.fileName();
    if (name.isEmpty()) continue;  // the root folder itself: no name to store it under
    out.push_back({folder, name, path});
  }
  return out;
}

void collectExisting(const QString &name, const QString &path, const ArchiveEntries &archive,
                     const QSet<QString> &holders, QStringList &out) {
  const auto found = archive.constFind(name);
  const bool folder = isFolder(QFileInfo(path));
  if (found != archive.constEnd() && !(folder && found.value())) out << name;
  if (!folder || !holders.contains(name)) return;
  for (const QString &child : childrenOf(path))
    collectExisting(name + u'/' + child, path + u'/' + child, archive, holders, out);
}

// The names to hand to the tool for one item, leaving out `skip`: the item
// itself, or the items below a folder that holds a name to leave out.
void namesLeavingOut(const QString &name, const QString &path, const QSet<QString> &skip,
                     const QSet<QString> &skipHolders, QStringList &out) {
  const bool holds = skipHolders.contains(name);
  if (skip.contains(name) && !holds) return;
  if (!holds) {
    out << name;
    return;
  }
  // The folder entry itself is already in the archive (a name below it is):
  // only what is below it goes in, one item at a time.
  for (const QString &child : childrenOf(path))
    namesLeavingOut(name + u'/' + child, path + u'/' + child, skip, skipHolders, out);
}

}  // namespace

ArchiveEntries archiveEntries(const QStringList &listedNames) {
  ArchiveEntries out;
  out.reserve(listedNames.size());
  for (const QString &listed : listedNames) {
    QString key = listed;
    bool folder = false;
    while (key.size() > 1 && key.endsWith(u'/')) {
      key.chop(1);
      folder = true;
    }
    out.insert(key, folder);
  }
  return out;
}

QStringList existingEntries(const AddRequest &request, const ArchiveEntries &archive) {
  QStringList out;
  if (archive.isEmpty()) return out;
  const QSet<QString> holders = foldersAbove(archive.keys());
  for (const Placed &p : placedItems(request)) collectExisting(p.name, p.path, archive, holders, out);
  return out;
}

std::unique_ptr<CommandsJob> makeAddJob(ToolRunner &tools, const AddRequest &request, QString *error) {
  std::vector<AddGroup> groups;
  qint64 entries = 0;
  const QSet<QString> skipHolders = foldersAbove(request.skip.values());
  for (const Placed &p : placedItems(request)) {
    QStringList names;
    if (request.skip.isEmpty()) names << p.name;
    else namesLeavingOut(p.name, p.path, request.skip, skipHolders, names);
    if (names.isEmpty()) continue;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const AddGroup &g) { return g.folder == p.folder; });
    if (it == groups.end()) it = groups.insert(groups.end(), AddGroup{p.folder, {}});
    it->names << names;
    for (const QString &name : std::as_const(names)) entries += entriesOf(QDir(p.folder).filePath(name));
  }

  QList<ToolCommand> runs;
  std::vector<std::unique_ptr<NamesFile>> files;
  for (const AddGroup &g : groups) {
    auto names = NamesFile::create(request.privateFolder, g.names, error);
    if (!names) return nullptr;
    runs << commands::addNamesFrom(request.lha, request.method, request.level, request.names, request.archive, g.folder,
                                   names->path());
    files.push_back(std::move(names));
  }
  auto job = std::make_unique<CommandsJob>(tools, runs);
  for (auto &f : files) job->keep(std::move(f));
  job->setExpectedEntries(entries);
  return job;
}
