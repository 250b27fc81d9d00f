#include "lha64/member_encoder.h"

#include "lzh/archive.h"
#include "lzh/header.h"
#include "lzh/names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The path components as the header stores them: a link's last one carries
// "|target".
std::vector<std::string> storedParts(const AddInput &in) {
  std::vector<std::string> parts = in.parts;
  if (S_ISLNK(in.st.st_mode)) parts.back() += "|" + in.linkTarget;
  return parts;
}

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
  if (!opt.namesShiftJis) lzh::setHeaderPath(h, storedParts(in), dir);
  else lzh::setHeaderPathShiftJis(h, storedParts(in), dir);  // UTF-8 when it has no CP932 form
  return h;
}

EncodedMember failure(std::string why) {
  EncodedMember e;
  e.error = std::move(why);
  return e;
}

EncodedMember writeFailure() {
  EncodedMember e;
  e.writeFailed = true;
  return e;
}

}  // namespace

bool hasShiftJisForm(const AddInput &in) {
  std::string out;
  for (const std::string &p : storedParts(in))
    if (!lzh::encodeShiftJis(p, out)) return false;
  return true;
}

template <class Target>
EncodedMember encodeMember(const AddInput &in, const Options &opt, Target &t, Progress *progress, unsigned threads) {
  lzh::MemberHeader h = baseHeader(in, opt);
  std::vector<std::uint8_t> header;
  std::string error;
  if (!lzh::buildHeader(h, header, error)) return failure(in.source + ": " + error);
  std::uint64_t headerAt = t.position();
  if (!t.write(header.data(), header.size())) return writeFailure();
  EncodedMember done;
  done.ok = true;
  if (h.isDirectoryMethod()) {
    done.line = "Added " + in.key() + (S_ISDIR(in.st.st_mode) ? "/" : " -> " + lzh::escapeName(in.linkTarget));
    return done;
  }
  std::uint64_t dataAt = t.position();
  // O_NONBLOCK: a file replaced by a FIFO since it was listed must not hang
  // the run; it is refused below.
  Fd fd{::open(in.source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  if (fd.fd < 0) return failure(in.source + ": " + std::strerror(errno));
  struct stat opened {};
  if (::fstat(fd.fd, &opened) != 0 || !S_ISREG(opened.st_mode)) return failure(in.source + " is not a regular file");

  lzh::Method method = opt.method;
  lzh::EncodeResult r;
  if (h.originalSize > 0) {
    FdSource src(fd.fd, progress);
    lzh::EncodeOptions eo;
    eo.level = opt.compression;
    eo.threads = threads;
    eo.packedLimit = h.originalSize - 1;  // not smaller than the file: store it
    r = lzh::encode(method, src, t, eo);
    if (src.failed()) return failure(in.source + ": cannot read: " + std::strerror(src.error()));
  } else {
    r.result = lzh::Result::too_big;  // an empty file is stored
  }
  if (r.result == lzh::Result::too_big) {
    method = lzh::Method::lh0;
    if (!t.truncate(dataAt)) return writeFailure();
    if (::lseek(fd.fd, 0, SEEK_SET) != 0) return failure(in.source + ": cannot read: " + std::strerror(errno));
    FdSource src(fd.fd, nullptr);
    r = lzh::encode(method, src, t, {});
    if (src.failed()) return failure(in.source + ": cannot read: " + std::strerror(src.error()));
  }
  if (r.result == lzh::Result::io_error) return writeFailure();
  if (r.result != lzh::Result::ok) return failure(in.source + ": " + std::string(lzh::resultText(r.result)));
  h.method = std::string(lzh::methodTag(method));
  h.packedSize = r.packed;
  h.originalSize = r.original;
  h.crc = r.crc;
  std::vector<std::uint8_t> final;
  if (!lzh::buildHeader(h, final, error)) return failure(in.source + ": " + error);
  if (final.size() != header.size()) return failure(in.source + ": the file grew past 4 GiB while it was read");
  if (!t.writeAt(headerAt, final.data(), final.size())) return writeFailure();
  done.line = "Added " + in.key() + " " + h.method + " " + formatRatio(h.packedSize, h.originalSize);
  return done;
}

template EncodedMember encodeMember(const AddInput &, const Options &, MemoryTarget &, Progress *, unsigned);
template EncodedMember encodeMember(const AddInput &, const Options &, lzh::ArchiveWriter &, Progress *, unsigned);

}  // namespace lha64
