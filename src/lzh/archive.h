// Whole archives: a buffered reader over an archive file, the scan that finds
// every member (self-extracting prefixes, missing end marker, trailing junk),
// and the writer that builds a new archive beside the old one and renames it
// into place only when everything succeeded.
#pragma once

#include "lzh/codec.h"
#include "lzh/header.h"
#include "lzh/names.h"
#include "lzh/temp_file.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace lzh {

// Read-only archive file with a read-ahead buffer: listing walks headers and
// seeks over data, so most headers come out of one buffered read.
class FileReader : public RandomReader {
public:
  FileReader() = default;
  FileReader(const FileReader &) = delete;
  FileReader &operator=(const FileReader &) = delete;
  ~FileReader() override;
  bool open(const std::string &path, std::string &error);
  std::size_t readAt(std::uint64_t offset, std::uint8_t *buf, std::size_t n) override;
  std::uint64_t size() const override { return size_; }
  int fd() const { return fd_; }
  bool failed() const { return failed_; }
  // After a failed open: the path leads to something other than a regular
  // file (error then reads "is a folder" or "is not a regular file").
  bool notRegular() const { return notRegular_; }

private:
  int fd_ = -1;
  bool notRegular_ = false;
  std::uint64_t size_ = 0;
  std::vector<std::uint8_t> buf_;
  std::uint64_t bufOffset_ = 0;
  std::size_t bufLen_ = 0;
  bool failed_ = false;
};

struct ArchiveMember {
  MemberHeader header;
  EntryPath path;
  std::string display;  // path.display(): the name listed and matched
  std::uint64_t headerOffset = 0;
  std::uint64_t dataOffset = 0;
  std::uint64_t end() const { return dataOffset + header.packedSize; }
};

// A deque: large archives grow it without moving the members already read.
using MemberList = std::deque<ArchiveMember>;

// A stretch of an archive that the recovering walk (recoverArchive) could
// not read as members: [from, to), why, and the entries whose headers were
// still readable but whose data lies in it (listed in archive order).
struct DamageRegion {
  std::uint64_t from = 0, to = 0;
  std::string why;
  std::vector<std::string> entries;
};

struct ArchiveScan {
  bool ok = false;    // false: no archive was found (error says why)
  std::string error;  // when !ok
  // Where and why the archive breaks off ("bad header at offset N (...)",
  // "truncated at offset N (...)"); members holds the entries before it.
  std::string damage;
  std::string warning;             // trailing data after the last member and no marker
  std::uint64_t prefixLength = 0;  // bytes before the first member (self-extractor)
  MemberList members;
  // Set by recoverArchive: every damaged stretch it walked past (damage then
  // names the first of them).
  bool recovered = false;
  std::vector<DamageRegion> regions;

  // True when the walk reached the end marker (or the end of the file, or
  // padding), so that rewriting the archive drops nothing of it.
  bool readToEnd() const { return ok && damage.empty() && warning.empty(); }
};

// Finds every member, and how the archive ends. An empty input is an empty
// archive.
ArchiveScan scanArchive(RandomReader &in);

// The members of a damaged archive, read past the damage. Where the walk
// meets bytes that are no header, it searches forward for the next offset
// where a whole valid header begins (its checksum or header CRC right, a
// known method, sizes that fit in the file, a name without control
// characters; a folder or link there needs a header CRC as well) and goes
// on from there. The search starts after the end of the last member, unless
// that member's data fails its CRC check: then the damage may have cut bytes
// out of it, and the search starts at its data. So an archive stored inside
// an intact member is never taken apart, while one inside a damaged member
// may be. The time is linear in the size of the input. An archive that
// scanArchive reads to its end (no damage, no trailing data) gives what it
// gives. ok is false when no member was found.
ArchiveScan recoverArchive(RandomReader &in);

// Packed data of one member as a codec source.
class RangeSource : public ByteSource {
public:
  RangeSource(RandomReader &in, std::uint64_t offset, std::uint64_t length) : in_(in), pos_(offset), left_(length) {}
  std::size_t read(std::uint8_t *buf, std::size_t n) override;
  bool failed() const override { return failed_; }

private:
  RandomReader &in_;
  std::uint64_t pos_, left_;
  bool failed_ = false;
};

// A new archive written to a temporary file in the folder of the target and
// renamed over it by commit(). Dropping the writer without commit removes the
// temporary file, so a failed operation leaves the original untouched. The
// temporary is of the caller's family, and begin() sweeps that family's stale
// temporaries from the folder.
class ArchiveWriter : public ByteSink {
public:
  explicit ArchiveWriter(const TempFamily &temps) : temps_(temps) {}
  ArchiveWriter(const ArchiveWriter &) = delete;
  ArchiveWriter &operator=(const ArchiveWriter &) = delete;
  ~ArchiveWriter() override;

  bool begin(const std::string &target, std::string &error);
  bool write(const std::uint8_t *data, std::size_t n) override;
  bool copyFrom(RandomReader &in, std::uint64_t offset, std::uint64_t length);
  bool writeAt(std::uint64_t offset, const std::uint8_t *data, std::size_t n);
  bool truncate(std::uint64_t length);  // drops everything after length
  std::uint64_t position() const { return pos_; }
  // Writes nothing itself: the caller ends the archive with its 0x00.
  // With replace false the rename fails, and the temporary file is removed,
  // when something stands at the target by then.
  bool commit(std::string &error, bool replace = true);
  void abort();
  const std::string &tempPath() const { return temp_; }
  const std::string &lastError() const { return error_; }

private:
  bool flush();
  void releaseLock();
  int fd_ = -1;
  TempFamily temps_;
  int lockFd_ = -1;  // a second descriptor of the temporary, holding its lock
  std::string target_, temp_, error_;
  std::vector<std::uint8_t> buf_;
  std::uint64_t pos_ = 0;      // logical end of the archive written so far
  std::uint64_t flushed_ = 0;  // bytes of it on disk
};

}  // namespace lzh
