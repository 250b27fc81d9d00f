// Names and folders of the two conversions, apart from the window.
#pragma once

#include <QString>
#include <QStringList>

namespace conversion {

// The base name of a file: its name with every occurrence of "." plus its
// extension removed, the extension being the text after the last "." (empty
// when there is none). Photos.lzh gives Photos, a.b.lha gives a.b, x.lha.lha
// gives x.
QString baseName(const QString &fileName);

// The entry names (trimmed, in list order) that the LHA to ZIP conversion
// hands to the tool's one extraction run. The tool extracts a folder
// together with everything below it, so an entry below a listed folder is
// left out, as is a name already taken: extracting it again would only find
// the file written a moment before and ask whether to overwrite it.
QStringList entriesToExtract(const QStringList &rowNames);

// The file beside `source` named by its base name plus `extension` (".zip",
// ".lha").
QString targetBeside(const QString &source, const QString &extension);

// A new folder of this conversion's own inside `temporaryRoot` (Orvo's private
// temporary folder, which must exist: a 0700 folder of this user's), named after the base name with a
// unique suffix, mode 0700. Never an existing folder: leftovers of an earlier
// run can neither be packed nor raise questions. Empty on failure, with the
// reason in *error.
QString makeConversionFolder(const QString &temporaryRoot, const QString &base, QString *error);

// Gives the owner full rights on every folder below `folder` (and on it),
// without following links: archives may bring folders their owner can neither
// write nor enter, whose contents could then not be removed.
void restoreOwnerRights(const QString &folder);

// Removes a conversion folder with everything in it, however deep, giving the
// owner back the rights each folder needs; false, with the reason in *error,
// when something is left.
bool removeConversionFolder(const QString &folder, QString *error);

}  // namespace conversion
