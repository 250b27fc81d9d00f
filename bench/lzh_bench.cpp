// Codec-level benchmark driver, used by bench/run.sh.
//
//   lzh_bench encode METHOD LEVEL IN OUT [THREADS]
//                                            encode IN to a raw stream on
//                                            THREADS threads (default 1)
//   lzh_bench decode METHOD ORIGSIZE IN      decode a raw stream, discard it
//   lzh_bench archive METHOD LEVEL IN OUT    one-member level-0 archive of IN
//   lzh_bench extract ARCHIVE DIR            extract a one-member level-0
//                                            archive written by `archive`
//   lzh_bench huge METHOD MIB TMPFILE        stream MIB MiB of generated data
//                                            through encode and decode (files
//                                            over 4 GiB), checking every byte
//                                            and the peak memory
// Each prints "seconds=S in=N out=M" (wall time of the codec work itself,
// file reading and writing included) so the script can form ratios.
#include "lzh/codec.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads a stdio file for the codec, handing out at most `limit` bytes in all. The default of
// UINT64_MAX reads to the end of the file. `extract` passes the packed size so the decoder never
// reaches the end-mark byte that follows the data.
class FileSource : public lzh::ByteSource {
public:
  explicit FileSource(std::FILE *f, std::uint64_t limit = UINT64_MAX) : f_(f), left_(limit) {}
  std::size_t read(std::uint8_t *buf, std::size_t n) override {
    // Clamps the request to what is left. When nothing is left, no fread is issued and 0 is
    // returned, which the codec sees as the end of input.
    if (n > left_) n = static_cast<std::size_t>(left_);
    const std::size_t got = n ? std::fread(buf, 1, n, f_) : 0;
    left_ -= got;
    return got;
  }
  // Only a stdio read error counts as failure; a short read at the end of the file does not.
  bool failed() const override { return std::ferror(f_) != 0; }

private:
  std::FILE *f_;
  std::uint64_t left_;
};

// Counts every byte it is handed in `total`. With a null file nothing is written and every write
// succeeds, which is how `decode` discards its output while still measuring it.
class FileSink : public lzh::ByteSink {
public:
  explicit FileSink(std::FILE *f) : f_(f) {}
  bool write(const std::uint8_t *d, std::size_t n) override {
    total += n;
    return !f_ || std::fwrite(d, 1, n, f_) == n;
  }
  std::uint64_t total = 0;

private:
  std::FILE *f_;
};

// Steady-clock seconds as a double; only the difference between two calls means anything.
double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Either returns a parsed method or ends the process with status 2, so callers never see an
// unparsed tag.
lzh::Method method(const char *tag) {
  lzh::Method m;
  if (!lzh::parseMethod(tag, m)) {
    std::fprintf(stderr, "unknown method %s\n", tag);
    std::exit(2);
  }
  return m;
}

// Exits with status 2 after perror on failure, so every returned FILE* is non-null.
std::FILE *open(const char *path, const char *mode) {
  std::FILE *f = std::fopen(path, mode);
  if (!f) {
    std::perror(path);
    std::exit(2);
  }
  return f;
}

// Prints the library's text for the result and returns 1, for main to return directly.
int fail(lzh::Result r) {
  std::fprintf(stderr, "lzh_bench: %s\n", std::string(lzh::resultText(r)).c_str());
  return 1;
}

// Appends the low n bytes of x, least significant first; x=0x5A21 with n=2 pushes 0x21, then 0x5A.
void putLe(std::vector<std::uint8_t> &v, std::uint64_t x, int n) {
  for (int i = 0; i < n; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}

// Generated data: 1 MiB blocks of words from a fixed vocabulary, each
// block drawn with its own seed, so the stream compresses but never
// repeats as a whole.
class PatternSource : public lzh::ByteSource {
public:
  // Builds 512 words of 2 to 10 letters from a fixed seed, each ending in a space or, about one
  // time in eight, a newline. Because the seed is fixed, a second PatternSource of the same total
  // yields the identical stream, which CompareSink relies on.
  explicit PatternSource(std::uint64_t total) : left_(total) {
    std::uint32_t x = 12345;
    for (int i = 0; i < 512; ++i) {
      std::string w;
      x = x * 1103515245u + 12345u;
      const unsigned len = 2 + (x >> 16) % 9;
      for (unsigned k = 0; k < len; ++k) {
        x = x * 1103515245u + 12345u;
        w.push_back(static_cast<char>('a' + (x >> 16) % 26));
      }
      w.push_back((x >> 20) % 8 == 0 ? '\n' : ' ');
      words_.push_back(w);
    }
  }
  // Copies from the current block, making a new one when it is used up, until n bytes are given or
  // the total runs out. It returns fewer than n only at the end of the total.
  std::size_t read(std::uint8_t *buf, std::size_t n) override {
    std::size_t done = 0;
    while (done < n && left_ > 0) {
      // `pos_` and the empty block's size are both 0 at first, so the first read makes the first
      // block.
      if (pos_ == block_.size()) makeBlock();
      std::size_t k = std::min(n - done, block_.size() - pos_);
      if (k > left_) k = static_cast<std::size_t>(left_);
      std::memcpy(buf + done, block_.data() + pos_, k);
      pos_ += k;
      done += k;
      left_ -= k;
    }
    return done;
  }

private:
  void makeBlock() {
    block_.clear();
    // `seed_` advances once per block, so each block gets a different sequence and the stream
    // never repeats as a whole.
    std::uint32_t x = seed_++ * 2654435761u + 1;
    while (block_.size() < (1u << 20)) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      const unsigned r = x & 511;
      // r runs over 0..511 and (r*r)>>9 over 0..510. Every r below 256 lands below 128, so half
      // the draws fall in the first quarter of the vocabulary.
      const std::string &w = words_[(r * r) >> 9];  // low indexes are frequent
      block_.insert(block_.end(), w.begin(), w.end());
    }
    // The last word usually runs past 1 MiB. Cutting it keeps every block exactly 1<<20 bytes, so
    // the stream depends only on the block sequence and not on where a word ended.
    block_.resize(1u << 20);
    pos_ = 0;
  }

  std::uint64_t left_;
  std::uint32_t seed_ = 1;
  std::vector<std::string> words_;
  std::vector<char> block_;
  std::size_t pos_ = 0;
};

// Regenerates the expected stream and compares each chunk as the decoder writes it. Reading past
// the total also clears `same`. It always returns true so decoding runs to the end and its counts
// stay complete.
class CompareSink : public lzh::ByteSink {
public:
  explicit CompareSink(std::uint64_t total) : expect_(total) {}
  bool write(const std::uint8_t *d, std::size_t n) override {
    want_.resize(n);
    if (expect_.read(want_.data(), n) != n || std::memcmp(want_.data(), d, n) != 0) same = false;
    return true;
  }
  bool same = true;

private:
  PatternSource expect_;
  std::vector<std::uint8_t> want_;
};

int huge(const char *tag, std::uint64_t mib, const char *tmpPath) {
  // The extra 12345 bytes keep the length off a whole number of MiB, so the final block is only
  // partly used.
  const std::uint64_t total = mib * 1024 * 1024 + 12345;
  const lzh::Method m = method(tag);
  std::FILE *tmp = open(tmpPath, "wb");
  PatternSource src(total);
  FileSink sink(tmp);
  const double t0 = now();
  const lzh::EncodeResult e = lzh::encode(m, src, sink);
  std::fclose(tmp);
  if (e.result != lzh::Result::ok) return fail(e.result);
  const double t1 = now();
  std::FILE *in = open(tmpPath, "rb");
  FileSource psrc(in);
  CompareSink check(total);
  // `e.packed` tells the decoder how many compressed bytes the temporary file holds.
  const lzh::DecodeResult d = lzh::decode(m, psrc, e.packed, total, check);
  std::fclose(in);
  std::remove(tmpPath);
  const double t2 = now();
  struct rusage ru {};
  // The peak resident size covers the whole process, encode and decode together.
  getrusage(RUSAGE_SELF, &ru);
  // The round trip counts only if decoding succeeded, the decoder's CRC equals the encoder's,
  // every byte matched, and exactly `total` bytes came out.
  const bool good = d.result == lzh::Result::ok && d.crc == e.crc && check.same && d.written == total;
  std::printf("huge: %llu bytes -> %llu packed; encode %.1f s, decode %.1f s; %s; peak RSS %ld KiB\n",
              static_cast<unsigned long long>(e.original), static_cast<unsigned long long>(e.packed), t1 - t0, t2 - t1,
              good ? "round trip exact" : "ROUND TRIP FAILED", ru.ru_maxrss);
  return good ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: see the comment at the top of lzh_bench.cpp\n");
    return 2;
  }
  const std::string cmd = argv[1];
  if (cmd == "encode" && (argc == 6 || argc == 7)) {
    lzh::EncodeOptions opt;
    opt.level = std::atoi(argv[3]);
    // `std::max` turns 0, a negative count or a non-number into one thread.
    if (argc == 7) opt.threads = static_cast<unsigned>(std::max(1, std::atoi(argv[6])));
    std::FILE *in = open(argv[4], "rb");
    std::FILE *out = open(argv[5], "wb");
    FileSource src(in);
    FileSink sink(out);
    const double t0 = now();
    const lzh::EncodeResult r = lzh::encode(method(argv[2]), src, sink, opt);
    std::fclose(out);
    const double t1 = now();
    if (r.result != lzh::Result::ok) return fail(r.result);
    std::printf("seconds=%.4f in=%llu out=%llu\n", t1 - t0, static_cast<unsigned long long>(r.original),
                static_cast<unsigned long long>(r.packed));
    return 0;
  }
  if (cmd == "decode" && argc == 5) {
    std::FILE *in = open(argv[4], "rb");
    // The packed length is the file's size, found by seeking to the end and back.
    std::fseek(in, 0, SEEK_END);
    const long packed = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    FileSource src(in);
    // A null sink counts the decoded bytes without writing them.
    FileSink sink(nullptr);
    const double t0 = now();
    const lzh::DecodeResult r = lzh::decode(method(argv[2]), src, static_cast<std::uint64_t>(packed),
                                            std::strtoull(argv[3], nullptr, 10), sink);
    const double t1 = now();
    if (r.result != lzh::Result::ok) return fail(r.result);
    std::printf("seconds=%.4f in=%ld out=%llu\n", t1 - t0, packed, static_cast<unsigned long long>(r.written));
    return 0;
  }
  if (cmd == "archive" && argc == 6) {
    // Encode to a temporary raw file, then write header + data + end mark.
    const std::string raw = std::string(argv[5]) + ".raw";
    lzh::EncodeOptions opt;
    opt.level = std::atoi(argv[3]);
    std::FILE *in = open(argv[4], "rb");
    std::FILE *tmp = open(raw.c_str(), "wb");
    FileSource src(in);
    FileSink sink(tmp);
    const double t0 = now();
    const lzh::Method m = method(argv[2]);
    const lzh::EncodeResult r = lzh::encode(m, src, sink, opt);
    std::fclose(tmp);
    if (r.result != lzh::Result::ok) return fail(r.result);
    std::string name = argv[4];
    // Only the last path component is stored as the member name.
    if (auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    std::vector<std::uint8_t> body;
    const std::string_view tag = lzh::methodTag(m);
    body.insert(body.end(), tag.begin(), tag.end());
    putLe(body, r.packed, 4);
    putLe(body, r.original, 4);
    putLe(body, 0, 2);       // time
    putLe(body, 0x5A21, 2);  // date 2025-01-01
    body.push_back(0x20);    // attribute
    body.push_back(0);       // header level 0
    body.push_back(static_cast<std::uint8_t>(name.size()));
    body.insert(body.end(), name.begin(), name.end());
    putLe(body, r.crc, 2);
    unsigned sum = 0;
    // The byte sum of the body goes into the second header byte (its low 8 bits). The first header
    // byte holds the body length.
    for (auto b : body) sum += b;
    std::FILE *out = open(argv[5], "wb");
    const std::uint8_t head[2] = {static_cast<std::uint8_t>(body.size()), static_cast<std::uint8_t>(sum)};
    std::fwrite(head, 1, 2, out);
    std::fwrite(body.data(), 1, body.size(), out);
    std::FILE *rawf = open(raw.c_str(), "rb");
    std::vector<char> buf(1 << 20);
    // The raw stream is appended after the header in 1 MiB chunks, then the temporary file is
    // removed.
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), rawf)) > 0;) std::fwrite(buf.data(), 1, n, out);
    std::fclose(rawf);
    std::remove(raw.c_str());
    // A zero byte after the data marks the end of the archive.
    std::fputc(0, out);
    std::fclose(out);
    std::printf("seconds=%.4f in=%llu out=%llu\n", now() - t0, static_cast<unsigned long long>(r.original),
                static_cast<unsigned long long>(r.packed));
    return 0;
  }
  if (cmd == "extract" && argc == 4) {
    const double t0 = now();
    std::FILE *in = open(argv[2], "rb");
    std::uint8_t h[2];
    if (std::fread(h, 1, 2, in) != 2) return 1;
    std::vector<std::uint8_t> body(h[0]);
    // The 22-byte minimum is a body with an empty name: 5 tag, 4 packed, 4 original, 2 time, 2
    // date, then attribute, level and name length bytes (20), plus 2 CRC bytes.
    if (std::fread(body.data(), 1, body.size(), in) != body.size() || body.size() < 22) return 1;
    auto le = [&](std::size_t o, int n) {
      std::uint64_t x = 0;
      // Reads n bytes at offset o, least significant first, undoing putLe.
      for (int i = n - 1; i >= 0; --i) x = (x << 8) | body[o + static_cast<std::size_t>(i)];
      return x;
    };
    const lzh::Method m = method(std::string(body.begin(), body.begin() + 5).c_str());
    const std::uint64_t packed = le(5, 4), original = le(9, 4);
    const std::size_t nameLen = body[19];
    const std::string name(body.begin() + 20, body.begin() + 20 + static_cast<std::ptrdiff_t>(nameLen));
    const std::uint16_t crc = static_cast<std::uint16_t>(le(20 + nameLen, 2));
    // A name with a slash, "..", or an empty name is refused with status 1, so the output is
    // written as a single component directly in DIR.
    if (name.find('/') != std::string::npos || name == ".." || name.empty()) return 1;
    std::FILE *out = open((std::string(argv[3]) + "/" + name).c_str(), "wb");
    std::setvbuf(out, nullptr, _IOFBF, 1 << 20);
    // The source is limited to the packed size, so the trailing end mark is never handed to the
    // decoder.
    FileSource src(in, packed);
    FileSink sink(out);
    const lzh::DecodeResult r = lzh::decode(m, src, packed, original, sink);
    std::fclose(out);
    if (r.result != lzh::Result::ok) return fail(r.result);
    // The decoder's CRC of the output must equal the CRC stored in the header.
    if (r.crc != crc) {
      std::fprintf(stderr, "lzh_bench: CRC error\n");
      return 1;
    }
    std::printf("seconds=%.4f in=%llu out=%llu\n", now() - t0, static_cast<unsigned long long>(packed),
                static_cast<unsigned long long>(original));
    return 0;
  }
  // The MiB count comes from strtoull; anything else, including wrong argument counts, falls
  // through to the usage message and status 2.
  if (cmd == "huge" && argc == 5) return huge(argv[2], std::strtoull(argv[3], nullptr, 10), argv[4]);
  std::fprintf(stderr, "usage: see the comment at the top of lzh_bench.cpp\n");
  return 2;
}
