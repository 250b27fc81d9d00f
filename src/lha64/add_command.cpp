// Adding (-a). The new archive is written beside the old one: members that
// stay are copied byte for byte (never re-encoded, so unknown methods and
// extensions survive), an entry of the same name is replaced where it stood,
// new entries follow, then the end marker; the result replaces the archive
// only when every file was read and written. A member whose data would not
// shrink is stored (-lh0-): the encoder stops at the original size and the
// file is read again.
#include "lha64/add_inputs.h"
#include "lha64/archive_open.h"
#include "lha64/commands.h"
#include "lha64/matching.h"
#include "lha64/output.h"
#include "lha64/temp_cleanup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>

namespace lha64 {

namespace {

constexpr std::uint64_t k4G = 0x100000000ULL;

class FdSource : public lzh::ByteSource {
public:
  FdSource(int fd, Progress *p) : fd_(fd), progress_(p) {}
  std::size_t read(std::uint8_t *buf, std::size_t n) override {
    for (;;) {
      ssize_t r = ::read(fd_, buf, n);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        errno_ = errno;
        return 0;
      }
      if (progress_) progress_->advance(static_cast<std::uint64_t>(r));
      return static_cast<std::size_t>(r);
    }
  }
  bool failed() const override { return errno_ != 0; }
  int error() const { return errno_; }

private:
  int fd_;
  Progress *progress_;
  int errno_ = 0;
};

lzh::MemberHeader baseHeader(const AddInput &in, const Options &opt) {
  lzh::MemberHeader h;
  h.level = opt.headerLevel;
  h.mtime = in.st.st_mtime;
  h.unixMode = static_cast<std::uint16_t>(in.st.st_mode & 0xFFFF);
  h.uid = static_cast<std::uint16_t>(in.st.st_uid);
  h.gid = static_cast<std::uint16_t>(in.st.st_gid);
  bool dir = S_ISDIR(in.st.st_mode);
  if (dir || S_ISLNK(in.st.st_mode)) {
    h.method = "-lhd-";
    h.attribute = opt.headerLevel == 0 ? 0x10 : 0x20;
  } else {
    h.method = std::string(lzh::methodTag(opt.method));
    h.originalSize = static_cast<std::uint64_t>(in.st.st_size);
    h.size64 = opt.headerLevel == 2 && h.originalSize >= k4G;
  }
  std::vector<std::string> parts = in.parts;
  if (S_ISLNK(in.st.st_mode)) parts.back() += "|" + in.linkTarget;
  lzh::setHeaderPath(h, parts, dir);
  return h;
}

class Adder {
public:
  Adder(const Options &o, lzh::ArchiveWriter &w) : opt_(o), w_(w) {}

  // Writes one entry at the writer's position.
  bool add(const AddInput &in) {
    lzh::MemberHeader h = baseHeader(in, opt_);
    std::vector<std::uint8_t> header;
    std::string error;
    if (!lzh::buildHeader(h, header, error)) {
      printError(in.source + ": " + error);
      return false;
    }
    std::uint64_t headerAt = w_.position();
    if (!w_.write(header.data(), header.size())) return writeFailed();
    if (h.isDirectoryMethod()) {
      printLine("Added " + in.key() + (S_ISDIR(in.st.st_mode) ? "/" : " -> " + in.linkTarget));
      return true;
    }
    std::uint64_t dataAt = w_.position();

    int fd = ::open(in.source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      printError(in.source + ": " + std::strerror(errno));
      return false;
    }
    Progress progress("Adding", in.key(), h.originalSize);
    lzh::Method method = opt_.method;
    lzh::EncodeResult r;
    if (h.originalSize > 0) {
      FdSource src(fd, &progress);
      lzh::EncodeOptions eo;
      eo.level = opt_.compression;
      eo.packedLimit = h.originalSize - 1;
      r = lzh::encode(method, src, w_, eo);
      if (src.failed()) return readFailed(fd, in, src.error());
    } else {
      r.result = lzh::Result::too_big;  // an empty file is stored
    }
    if (r.result == lzh::Result::too_big) {
      method = lzh::Method::lh0;
      if (!w_.truncate(dataAt) || ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return writeFailed();
      }
      FdSource src(fd, nullptr);
      r = lzh::encode(method, src, w_, {});
      if (src.failed()) return readFailed(fd, in, src.error());
    }
    ::close(fd);
    if (r.result != lzh::Result::ok) {
      if (r.result == lzh::Result::io_error) return writeFailed();
      printError(in.source + ": " + std::string(lzh::resultText(r.result)));
      return false;
    }
    h.method = std::string(lzh::methodTag(method));
    h.packedSize = r.packed;
    h.originalSize = r.original;
    h.crc = r.crc;
    std::vector<std::uint8_t> final;
    if (!lzh::buildHeader(h, final, error) || final.size() != header.size()) {
      printError(in.source + ": the file changed while it was read" + (error.empty() ? "" : ": " + error));
      return false;
    }
    if (!w_.writeAt(headerAt, final.data(), final.size())) return writeFailed();
    printLine("Added " + in.key() + " " + h.method + " " + formatRatio(h.packedSize, h.originalSize));
    return true;
  }

private:
  bool writeFailed() {
    printError(w_.lastError().empty() ? std::string("cannot write the archive") : w_.lastError());
    return false;
  }
  bool readFailed(int fd, const AddInput &in, int err) {
    ::close(fd);
    printError(in.source + ": cannot read: " + std::strerror(err));
    return false;
  }

  const Options &opt_;
  lzh::ArchiveWriter &w_;
};

}  // namespace

int runAdd(const Options &opt) {
  bool missing = false;
  auto a = openArchive(opt.archive, true, missing);
  if (!a) return 1;
  struct stat archiveStat{};
  bool haveStat = !missing && ::fstat(a->reader.fd(), &archiveStat) == 0;

  lzh::ArchiveWriter w;
  std::string error;
  if (!w.begin(opt.archive, error)) {
    printError(error);
    return 1;
  }
  setCleanupPath(w.tempPath());
  struct stat tempStat{};
  // The temporary archive sits in the folder being added when the archive
  // does: it must not add itself (nor the archive).
  std::vector<AddInput> inputs;
  bool ok = collectInputs(opt.names, haveStat ? &archiveStat : nullptr, inputs);
  if (ok && ::stat(w.tempPath().c_str(), &tempStat) == 0) {
    std::vector<AddInput> kept;
    for (AddInput &in : inputs)
      if (!(in.st.st_dev == tempStat.st_dev && in.st.st_ino == tempStat.st_ino)) kept.push_back(std::move(in));
    inputs = std::move(kept);
  }
  if (ok && inputs.empty()) {
    printError("nothing to add");
    ok = false;
  }

  Adder adder(opt, w);
  if (ok && !missing && a->scan.prefixLength > 0) ok = w.copyFrom(a->reader, 0, a->scan.prefixLength);
  if (ok) {
    std::unordered_map<std::string, std::size_t> byKey;
    for (std::size_t i = 0; i < inputs.size(); ++i) byKey.emplace(inputs[i].key(), i);
    std::vector<bool> written(inputs.size(), false);
    for (const auto &m : a->scan.members) {
      auto it = byKey.find(matchKey(m.display));
      if (it == byKey.end()) {
        if (!(ok = w.copyFrom(a->reader, m.headerOffset, m.end() - m.headerOffset))) break;
      } else if (!written[it->second]) {
        written[it->second] = true;
        if (!(ok = adder.add(inputs[it->second]))) break;
      }
    }
    for (std::size_t i = 0; ok && i < inputs.size(); ++i)
      if (!written[i]) ok = adder.add(inputs[i]);
  }
  if (ok) {
    std::uint8_t end = 0;
    ok = w.write(&end, 1) && w.commit(error);
    if (!ok) printError(error.empty() ? w.lastError() : error);
  } else if (!w.lastError().empty()) {
    printError(w.lastError());
  }
  if (!ok) {
    w.abort();
    setCleanupPath("");
    printError(opt.archive + ": not changed");
    return 1;
  }
  setCleanupPath("");
  return 0;
}

}  // namespace lha64
