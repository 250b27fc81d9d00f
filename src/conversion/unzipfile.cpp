// Unpacking a ZIP file into a folder (see zipfolder.h).
//
// libarchive's own absolute-path check would also refuse the target folder we
// put in front of every name, so names are checked here: each is split into
// components, "" and "." dropped, and any ".." or a leading "/" refused.
// libarchive then writes with NODOTDOT and SECURE_SYMLINKS below the
// canonical target. Names stored without the UTF-8 flag in a Windows code
// page are turned into UTF-8 first (zipnames.h).
//
// Links are made last, once every entry has been read: no link exists while
// files are written, and each link's target is followed through all the
// links of the ZIP, whatever their order, so a chain of links that are each
// harmless on their own (b -> ".", L1 -> "b/..", S -> "L1/etc/passwd") is
// seen to end outside and refused. A name the ZIP holds twice (or as a file
// and as a folder, or below a file or a link) can keep only one entry; the
// others are named in the error, and then nothing is converted.
//
// The free room of the disk is asked before each entry and after every few
// MiB: a ZIP that unpacks to more than it declared, or another program
// writing meanwhile, then ends the unpacking before the disk is full rather
// than after, and a write that fails for want of room is told apart from
// other failures.
#include "conversion/zipfolder.h"

#include "conversion/utf8locale.h"
#include "conversion/zipnames.h"

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

#include <cerrno>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace orvo::conversion {
namespace {

std::string quoted(const std::string &s) { return "\"" + s + "\""; }

struct ReadCloser {
  void operator()(struct archive *a) const { archive_read_free(a); }
};
struct WriteCloser {
  void operator()(struct archive *a) const { archive_write_free(a); }
};

// Splits a stored name into its components; false when the name is absolute
// or climbs with "..".
bool relativeComponents(const std::string &name, std::vector<std::string> &parts) {
  parts.clear();
  if (!name.empty() && name.front() == '/') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return true;
}

std::string joined(const std::vector<std::string> &parts) {
  std::string out;
  for (const std::string &p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

std::vector<std::string> components(const std::string &path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// How many links one target may pass through: a loop of links ends here.
constexpr int kMaxLinkHops = 40;

// Whether the link at `entryParts` stays inside the unpacking folder when
// its target is followed the way the system would follow it: folder by
// folder from the link's own folder, each name that is a link of the ZIP
// (`links`, by joined path) replaced by that link's target.
bool linkStaysInside(const std::vector<std::string> &entryParts, const std::string &target,
                     const std::map<std::string, std::string> &links) {
  if (target.empty() || target.front() == '/') return false;
  std::vector<std::string> at(entryParts.begin(), entryParts.end() - 1);  // the folder holding the link
  std::deque<std::string> rest;
  for (std::string &part : components(target)) rest.push_back(std::move(part));
  int hops = 0;
  while (!rest.empty()) {
    const std::string part = rest.front();
    rest.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (at.empty()) return false;
      at.pop_back();
      continue;
    }
    at.push_back(part);
    const auto link = links.find(joined(at));
    if (link == links.end()) continue;
    if (++hops > kMaxLinkHops || link->second.empty() || link->second.front() == '/') return false;
    at.pop_back();
    const std::vector<std::string> more = components(link->second);
    rest.insert(rest.begin(), more.begin(), more.end());
  }
  return true;
}

// How much is written between two questions for the free room.
constexpr std::uint64_t kRoomCheckBytes = 4u << 20;

class Unzipper {
public:
  Unzipper(const fs::path &zipPath, const fs::path &target, const UnzipOptions &options)
      : zipPath_(zipPath), target_(target), options_(options) {
    if (!options_.freeBytes) options_.freeBytes = [target] { return freeBytes(target); };
  }

  bool stopped() const { return stopped_; }
  bool diskFull() const { return diskFull_; }

  std::string run() {
    std::unique_ptr<struct archive, ReadCloser> in(archive_read_new());
    std::unique_ptr<struct archive, WriteCloser> out(archive_write_disk_new());
    if (!in || !out) return "Out of memory";
    in_ = in.get();
    out_ = out.get();
    archive_read_support_format_zip(in_);
    archive_write_disk_set_options(out_, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                             ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    if (archive_read_open_filename(in_, zipPath_.c_str(), 1 << 16) != ARCHIVE_OK)
      return readError("is not a readable ZIP archive");

    for (;;) {
      archive_entry *entry = nullptr;
      int r = archive_read_next_header(in_, &entry);
      if (r == ARCHIVE_EOF) break;
      if (r < ARCHIVE_WARN) return readError("is damaged");
      if (stopRequested()) return "Stopped";
      if (!roomLeft()) return noRoom();
      std::string err = extract(entry);
      if (!err.empty()) return err;
    }
    if (std::string err = makeLinks(); !err.empty()) return err;
    if (!notKept_.empty()) return notKeptError();
    if (archive_write_close(out_) < ARCHIVE_WARN)
      return writeFailure("Cannot finish unpacking " + quoted(zipPath_.string()));
    return {};
  }

private:
  bool stopRequested() {
    if (options_.stop && options_.stop->load(std::memory_order_relaxed)) stopped_ = true;
    return stopped_;
  }

  bool roomLeft() const { return options_.freeBytes() > options_.reserve; }

  std::string noRoom() {
    diskFull_ = true;
    return "The disk of " + quoted(target_.string()) + " is full";
  }

  // A failed write: the disk's being full is said as such.
  std::string writeFailure(const std::string &what) {
    const int err = archive_errno(out_);
    if (err == ENOSPC || err == EDQUOT) return noRoom();
    return what + ": " + writeErrorText();
  }

  std::string readError(const std::string &what) const {
    const char *detail = archive_error_string(in_);
    std::string text = "The ZIP file " + quoted(zipPath_.string()) + " " + what;
    return detail ? text + " (" + detail + ")" : text;
  }

  std::string writeErrorText() const {
    const char *detail = archive_error_string(out_);
    return detail ? detail : "unknown error";
  }

  std::string refuse(const std::string &name, const std::string &why) const {
    return "The ZIP file " + quoted(zipPath_.string()) + " holds " + quoted(name) + ", " + why +
           "; nothing was converted";
  }

  // An entry that cannot be kept; the unpacking goes on, so that the error
  // names them all.
  void notKept(const std::string &name, const std::string &why) { notKept_.push_back(quoted(name) + ", " + why); }

  std::string notKeptError() const {
    if (notKept_.size() == 1)
      return "The ZIP file " + quoted(zipPath_.string()) + " holds " + notKept_.front() + "; nothing was converted";
    constexpr size_t kNamed = 20;
    std::string text = "The ZIP file " + quoted(zipPath_.string()) + " holds " + std::to_string(notKept_.size()) +
                       " entries that cannot be kept: ";
    for (size_t i = 0; i < notKept_.size() && i < kNamed; ++i) text += (i ? "; " : "") + notKept_[i];
    if (notKept_.size() > kNamed) text += "; and " + std::to_string(notKept_.size() - kNamed) + " more";
    return text + "; nothing was converted";
  }

  enum class Kind { File, Folder, Link };

  static const char *kindWord(Kind kind) {
    switch (kind) {
      case Kind::File: return "a file";
      case Kind::Folder: return "a folder";
      case Kind::Link: return "a link";
    }
    return "an entry";
  }

  // Claims the name at `parts` for an entry of `kind`, and every folder
  // above it as a folder; false (with the entry noted as not kept) when an
  // earlier entry holds the name or one of those folders' names otherwise.
  bool claim(const std::string &name, const std::vector<std::string> &parts, Kind kind) {
    std::string path;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      path += (i ? "/" : "") + parts[i];
      const auto [it, added] = kinds_.emplace(path, Kind::Folder);
      if (!added && it->second != Kind::Folder) {
        const std::string above = quoted(std::as_const(path));
        notKept(name, it->second == Kind::Link ? "which cannot be written safely (it lies below the link " + above + ")"
                                               : "which lies below " + above + ", a file of the same ZIP");
        return false;
      }
    }
    const auto [it, added] = kinds_.emplace(joined(parts), kind);
    if (added || (kind == Kind::Folder && it->second == Kind::Folder)) return true;
    notKept(name, it->second == kind ? std::string("a second entry of that name")
                                     : std::string("which the same ZIP holds as ") + kindWord(it->second) + " too");
    return false;
  }

  // Makes the links, every entry having been read: each must stay inside
  // when followed through all the others.
  std::string makeLinks() {
    for (const PendingLink &link : links_) {
      if (!linkStaysInside(link.parts, link.target, linkTargets_)) {
        notKept(link.name, "a link pointing outside the destination folder");
        continue;
      }
      if (!notKept_.empty()) continue;  // nothing is converted: only the names are gathered
      int r = archive_write_header(out_, link.entry.get());
      if (r < ARCHIVE_WARN && (archive_errno(out_) == ENOSPC || archive_errno(out_) == EDQUOT)) return noRoom();
      if (r < ARCHIVE_WARN) return refuse(link.name, "which cannot be written safely (" + writeErrorText() + ")");
      if (archive_write_finish_entry(out_) < ARCHIVE_WARN) return writeFailure("Cannot unpack " + quoted(link.name));
    }
    return {};
  }

  std::string extract(archive_entry *entry) {
    const char *raw = archive_entry_pathname(entry);
    const std::string name = utf8EntryName(raw ? raw : "");
    if (archive_entry_is_encrypted(entry))
      return "The ZIP file " + quoted(zipPath_.string()) + " is encrypted (" + quoted(name) +
             "); encrypted ZIP files cannot be converted";
    std::vector<std::string> parts;
    if (name.empty() || !relativeComponents(name, parts))
      return refuse(name, "which would be written outside the destination folder");
    if (parts.empty()) return {};  // "./" and the like: the destination itself

    const mode_t type = archive_entry_filetype(entry);
    if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)
      return refuse(name, "which is not a file, a folder or a link");
    if (const char *hard = archive_entry_hardlink(entry)) {
      std::vector<std::string> linkParts;
      if (!relativeComponents(utf8EntryName(hard), linkParts) || linkParts.empty())
        return refuse(name, "a link to a file outside the destination folder");
      // Only to a file the ZIP has already unpacked (no link exists yet, so
      // none lies on the way).
      const auto known = kinds_.find(joined(linkParts));
      if (known == kinds_.end() || known->second != Kind::File)
        return refuse(name, "a link to something that is not a file of the same ZIP");
      archive_entry_copy_hardlink(entry, (target_ / joined(linkParts)).c_str());
    }
    const Kind kind = type == AE_IFDIR ? Kind::Folder : type == AE_IFLNK ? Kind::Link : Kind::File;
    const char *linkTarget = type == AE_IFLNK ? archive_entry_symlink(entry) : nullptr;
    if (type == AE_IFLNK && !linkTarget) return refuse(name, "a link without a target");
    if (!claim(name, parts, kind)) return {};

    // No set-id or sticky bits from foreign archives, and always enough
    // rights for the owner to read the contents and remove them afterwards.
    mode_t perm = archive_entry_perm(entry) & 0777;
    perm |= type == AE_IFDIR ? 0700 : 0600;
    archive_entry_set_perm(entry, perm);
    archive_entry_copy_pathname(entry, (target_ / joined(parts)).c_str());
    if (type == AE_IFLNK) {
      linkTargets_.emplace(joined(parts), linkTarget);
      links_.push_back(
          {name, parts, linkTarget, std::unique_ptr<archive_entry, EntryFreer>(archive_entry_clone(entry))});
      return {};
    }
    if (!notKept_.empty()) return {};  // nothing will be converted: only the names are gathered

    int r = archive_write_header(out_, entry);
    if (r < ARCHIVE_WARN && (archive_errno(out_) == ENOSPC || archive_errno(out_) == EDQUOT)) return noRoom();
    if (r < ARCHIVE_WARN) return refuse(name, "which cannot be written safely (" + writeErrorText() + ")");
    if (archive_entry_size(entry) > 0 || type == AE_IFREG) {
      std::string err = copyData(name);
      if (!err.empty()) return err;
    }
    if (archive_write_finish_entry(out_) < ARCHIVE_WARN) return writeFailure("Cannot unpack " + quoted(name));
    return {};
  }

  std::string copyData(const std::string &name) {
    for (;;) {
      const void *buffer = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      int r = archive_read_data_block(in_, &buffer, &size, &offset);
      if (r == ARCHIVE_EOF) return {};
      // A CRC mismatch comes back as a warning: still a damaged archive.
      if (r != ARCHIVE_OK) return readError("is damaged at " + quoted(name));
      if (stopRequested()) return "Stopped";
      sinceRoomCheck_ += size;
      if (sinceRoomCheck_ >= kRoomCheckBytes) {
        sinceRoomCheck_ = 0;
        if (!roomLeft()) return noRoom();
      }
      if (archive_write_data_block(out_, buffer, size, offset) != ARCHIVE_OK)
        return writeFailure("Cannot unpack " + quoted(name));
    }
  }

  struct EntryFreer {
    void operator()(archive_entry *e) const { archive_entry_free(e); }
  };
  struct PendingLink {
    std::string name;                // as the ZIP names it, for messages
    std::vector<std::string> parts;  // its path below the folder
    std::string target;
    std::unique_ptr<archive_entry, EntryFreer> entry;  // ready to be written
  };

  fs::path zipPath_;
  fs::path target_;
  UnzipOptions options_;
  std::map<std::string, Kind> kinds_;               // each name unpacked so far, with what it is
  std::map<std::string, std::string> linkTargets_;  // every link of the ZIP, by path
  std::vector<PendingLink> links_;                  // made once every entry is read
  std::vector<std::string> notKept_;
  std::uint64_t sinceRoomCheck_ = 0;
  bool stopped_ = false;
  bool diskFull_ = false;
  struct archive *in_ = nullptr;
  struct archive *out_ = nullptr;
};

}  // namespace

ZipResult unzipFile(const fs::path &zipPath, const fs::path &folder, const UnzipOptions &options) {
  ThreadUtf8Locale utf8;
  struct stat st {};
  if (::stat(zipPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return ZipResult::failure("The ZIP file " + quoted(zipPath.string()) + " does not exist");
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::path target = fs::canonical(folder, ec);
  if (ec || !fs::is_directory(target))
    return ZipResult::failure("Cannot create the folder " + quoted(folder.string()) + ": " + ec.message());
  Unzipper unzipper(zipPath, target, options);
  ZipResult result;
  result.error = unzipper.run();
  result.stopped = unzipper.stopped();
  result.diskFull = unzipper.diskFull();
  return result;
}

}  // namespace orvo::conversion
