// The settings file: which keys the window reads at start-up (with their
// defaults) and writes at shut-down. The file is an XML property list,
// <preferences folder>/org.orvo.Orvo.plist, read and written by orvo_plist.
//
// The values are typed here; their stored spellings ("5"/"6"/"7" for the
// method, "0"/"1"/"2" for the header level, "utf8"/"sjis" for the names of
// new entries) live only in settings_plist.cpp.
// A file that cannot be read as a property list is moved aside to
// "org.orvo.Orvo.plist.bad" (the newest bad copy replaces an older one) and
// the defaults are used; a key of the wrong type or with a value out of range
// reads as its default and is replaced when the settings are written.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>

#include "listing/addoptions.h"

class plist;
struct SessionSettings;

namespace settings {

struct Values {
  CompressionMethod comp = CompressionMethod::lh7;
  HeaderLevel headerlevel = HeaderLevel::level2;
  NameEncoding nameencoding = NameEncoding::utf8;
  bool details = false;
  bool fullpath = false;
  QString archivepath, extractpath, addpath;
  QStringList recent;  // the texts under recent0 .. recent4, in order
};

// Deletes a settings document; defined beside the store, so that holders of
// a Document need not see the store's headers.
struct DocumentDeleter {
  void operator()(plist *doc) const;
};
using Document = std::unique_ptr<plist, DocumentDeleter>;

// The file's name inside the preferences folder.
QString fileName();

// Settings files are a few kilobytes; anything larger is damaged.
constexpr std::size_t maxFileBytes = 1u << 20;

// Reads the settings document at `file` (a missing file gives the defaults)
// and stores it in `prefs`, in place of the one it held. An unreadable file
// is first moved aside; `movedAside` then names where it went.
Values read(const QString &file, Document &prefs, QString *movedAside = nullptr);

// Reads the document afresh into `prefs` (moving an unreadable file aside as
// `read` does), sets every key from the session's settings and the version
// text, and saves it. Keys the state does not name (and recent keys beyond its list) are
// kept. Returns false when it could not be saved.
bool write(const QString &file, const SessionSettings &state, const QString &version, Document &prefs);

}  // namespace settings
