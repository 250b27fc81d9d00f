/*
 * Recognises a decoded member as MacBinary and splits it after extraction. parseMacBinary checks
 * the 128-byte header and works out where each fork starts, from the header CRC when it matches
 * and from an exact size fit otherwise. unwrapMacBinary reads back the temporary file, copies the
 * data fork into a new temporary file and writes any resource fork, behind an AppleDouble header
 * built by appleDoubleHeader, into a second one. On success it swaps the caller's descriptor and
 * temporary name for the data-fork file.
 */
#include "lha64/macbinary.h"

#include "lha64/safe_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace lha64 {

namespace {

// MacBinary II header offsets.
constexpr std::size_t kNameLength = 1, kType = 65, kFlagsHigh = 73, kZero74 = 74, kZero82 = 82, kDataLength = 83,
                      kRsrcLength = 87, kFlagsLow = 101, kSecondaryLength = 120, kCrc = 124;
// Fork lengths above this are rejected, which keeps them within a signed 32-bit length.
constexpr std::uint64_t kMaxForkLength = 0x7FFFFFFF;

std::uint32_t be32(const std::uint8_t *p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// CRC-16/XMODEM (polynomial 0x1021, initial 0), the header CRC of MacBinary II.
std::uint16_t crcXmodem(const std::uint8_t *p, std::size_t n) {
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Each byte goes into the top of the register, then eight shifts apply polynomial 0x1021 MSB
    // first.
    crc ^= static_cast<std::uint16_t>(p[i] << 8);
    for (int b = 0; b < 8; ++b) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// Rounds up to a multiple of 128: 200 gives 256, 128 stays 128, 0 stays 0.
std::uint64_t padded(std::uint64_t n) { return (n + 127) / 128 * 128; }

void putBe32(std::string &s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Copies length bytes from offset of in to the end of out.
bool copyRange(int in, std::uint64_t offset, std::uint64_t length, int out) {
  std::vector<std::uint8_t> buf(1 << 16);
  while (length > 0) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, buf.size()));
    ssize_t got = ::pread(in, buf.data(), want, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // A read of zero bytes means the file ended before the fork did; EIO is set so the caller's
      // strerror has a reason.
      if (got == 0) errno = EIO;
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      ssize_t w = ::write(out, buf.data() + done, static_cast<std::size_t>(got - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        // A write that takes nothing is reported as a full disk.
        if (w == 0) errno = ENOSPC;
        return false;
      }
      done += w;
    }
    offset += static_cast<std::uint64_t>(got);
    length -= static_cast<std::uint64_t>(got);
  }
  return true;
}

bool writeAll(int fd, const std::string &s) {
  std::size_t done = 0;
  while (done < s.size()) {
    ssize_t w = ::write(fd, s.data() + done, s.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

std::optional<MacBinaryLayout> parseMacBinary(const std::uint8_t (&h)[kMacBinaryHeaderSize], std::uint64_t total) {
  // Byte 0 and the bytes at 74 and 82 must be zero, and the name length must be 1 to 63; most data
  // that is not MacBinary fails here before any lengths are trusted.
  if (h[0] != 0 || h[kZero74] != 0 || h[kZero82] != 0) return std::nullopt;
  if (h[kNameLength] < 1 || h[kNameLength] > 63) return std::nullopt;
  MacBinaryLayout l;
  l.dataLength = be32(h + kDataLength);
  l.rsrcLength = be32(h + kRsrcLength);
  if (l.dataLength > kMaxForkLength || l.rsrcLength > kMaxForkLength) return std::nullopt;
  // The CRC covers the first 124 bytes and is stored big-endian in bytes 124 and 125.
  if (crcXmodem(h, kCrc) == (static_cast<std::uint16_t>(h[kCrc] << 8) | h[kCrc + 1])) {
    // MacBinary II/III: the CRC vouches for the header, so forks may be
    // followed by anything (the last one's padding is often left out).
    const std::uint64_t secondary = static_cast<std::uint64_t>(h[kSecondaryLength]) << 8 | h[kSecondaryLength + 1];
    // A secondary header of 10 bytes pads to 128, so the data fork starts at 256.
    l.dataStart = kMacBinaryHeaderSize + padded(secondary);
    l.rsrcStart = l.dataStart + padded(l.dataLength);
    if (l.dataStart + l.dataLength > total) return std::nullopt;
    if (l.rsrcLength > 0 && l.rsrcStart + l.rsrcLength > total) return std::nullopt;
  } else {
    // MacBinary I has no CRC; with nothing else to vouch for the header, the
    // padded forks must fill the entry exactly.
    l.dataStart = kMacBinaryHeaderSize;
    l.rsrcStart = l.dataStart + padded(l.dataLength);
    // With a 200-byte data fork and no resource fork, total must be exactly 128 + 256 = 384.
    if (l.rsrcStart + padded(l.rsrcLength) != total) return std::nullopt;
  }
  // FInfo: type, creator, Finder flags (high byte, then low), location and
  // folder; FXInfo stays zero.
  std::memcpy(l.finderInfo.data(), h + kType, 8);
  l.finderInfo[8] = h[kFlagsHigh];
  l.finderInfo[9] = h[kFlagsLow];
  // Location and folder are the six bytes following the high flags byte.
  std::memcpy(l.finderInfo.data() + 10, h + 75, 6);
  return l;
}

std::string appleDoubleHeader(const MacBinaryLayout &l) {
  constexpr std::uint32_t kMagic = 0x00051607, kVersion = 0x00020000, kResourceFork = 2, kFinderInfo = 9;
  // The fixed header part is 26 bytes (magic, version, 16 filler bytes, a two-byte entry count),
  // then 12 bytes per entry: 26 + 24 = 50 for Finder info, and 50 + 32 = 82 for the resource fork.
  constexpr std::uint32_t kEntries = 2, kFinderAt = 26 + 12 * kEntries, kRsrcAt = kFinderAt + 32;
  std::string s;
  putBe32(s, kMagic);
  putBe32(s, kVersion);
  s.append(16, '\0');
  // The entry count is a big-endian 16-bit value, high byte first.
  s.push_back(0);
  s.push_back(static_cast<char>(kEntries));
  putBe32(s, kFinderInfo);
  putBe32(s, kFinderAt);
  putBe32(s, 32);
  putBe32(s, kResourceFork);
  putBe32(s, kRsrcAt);
  putBe32(s, static_cast<std::uint32_t>(l.rsrcLength));
  s.append(l.finderInfo.begin(), l.finderInfo.end());
  return s;
}

bool unwrapMacBinary(int dirFd, const std::string &name, std::uint64_t total, int &fd, std::string &temp,
                     TempGuard &dataGuard, TempGuard &rsrcGuard, std::string &rsrcTemp, std::string &why) {
  rsrcTemp.clear();
  // A member shorter than one header cannot be MacBinary and is left as it is.
  if (total < kMacBinaryHeaderSize) return true;
  int in = ::openat(dirFd, temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) {
    why = std::string("cannot read back: ") + std::strerror(errno);
    return false;
  }
  std::uint8_t h[kMacBinaryHeaderSize];
  std::optional<MacBinaryLayout> l;
  // A short read leaves l empty, so the member is treated as not MacBinary.
  if (::pread(in, h, sizeof h, 0) == static_cast<ssize_t>(sizeof h)) l = parseMacBinary(h, total);
  if (!l) {
    ::close(in);
    return true;
  }
  std::string dataTemp;
  int out;
  {
    SignalBlock held;
    out = createTempFile(dirFd, name, dataTemp);
    if (out >= 0) dataGuard.arm(dirFd, dataTemp, out);
  }
  bool ok = out >= 0 && copyRange(in, l->dataStart, l->dataLength, out);
  int rsrc = -1;
  if (ok && l->rsrcLength > 0) {
    {
      SignalBlock held;
      rsrc = createTempFile(dirFd, appleDoubleName(name), rsrcTemp);
      if (rsrc >= 0) rsrcGuard.arm(dirFd, rsrcTemp, rsrc);
    }
    // Clearing the name on failure keeps the caller from finding a resource file that was never
    // made.
    if (rsrc < 0) rsrcTemp.clear();
    ok = rsrc >= 0 && writeAll(rsrc, appleDoubleHeader(*l)) && copyRange(in, l->rsrcStart, l->rsrcLength, rsrc);
    // A failing close can report a delayed write error, so it counts as a failed write.
    if (rsrc >= 0 && ::close(rsrc) != 0) ok = false;
  }
  // errno is saved before close(in) can overwrite it, so why gives the error that stopped the
  // copy.
  const int e = errno;
  ::close(in);
  // On failure the caller's fd and temp are untouched, and the new files made here are removed.
  if (!ok) {
    why = std::string("cannot write: ") + std::strerror(e);
    if (out >= 0) {
      ::close(out);
      ::unlinkat(dirFd, dataTemp.c_str(), 0);
    }
    if (!rsrcTemp.empty()) ::unlinkat(dirFd, rsrcTemp.c_str(), 0);
    rsrcTemp.clear();
    return false;
  }
  ::close(fd);
  ::unlinkat(dirFd, temp.c_str(), 0);
  // The original temporary file is already closed and removed; the caller now holds the data-fork
  // file in its place.
  fd = out;
  temp = dataTemp;
  return true;
}

}  // namespace lha64
