// Listing (-vv, -l). The -vv text is read by the application's listing
// parser, which relies on its exact shape: a header line (never containing
// the word "error"), a rule, then per entry the name on a line of its own and
// an attribute line of at least nine tokens, a closing rule, and a summary of
// exactly eight tokens. Names have control characters escaped (escapeName),
// so no name can add a line or pass for the summary. With --json the same
// walk writes one entry record per member instead, and no text.
#include "lha64/archive_open.h"
#include "lha64/commands.h"
#include "lha64/json_records.h"
#include "lha64/output.h"
#include "lha64/stream_walk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace lha64 {

namespace {

const char *kRule = "----------------------------------------------------------------------------";

std::string osPlaceholder(const lzh::MemberHeader &h) {
  if (!h.osId) return "[generic]";
  switch (*h.osId) {
    case 'M': return "[MS-DOS]";
    case '2': return "[OS/2]";
    case '9': return "[OS-9]";
    case 'K': return "[OS-9/68K]";
    case '3': return "[OS/386]";
    case 'H': return "[Human68K]";
    case 'U': return "[UNIX]";
    case 'C': return "[CP/M]";
    case 'F': return "[FLEX]";
    case 'm': return "[Mac]";
    case 'R': return "[Runser]";
    case 'T': return "[TownsOS]";
    case 'X': return "[XOSK]";
    case 'W':
    case 'w': return "[Windows]";
    case 'J': return "[Java]";
    case 'A': return "[Amiga]";
    case 'a': return "[Atari]";
    default: return "[generic]";
  }
}

std::string permission(const lzh::MemberHeader &h) {
  if (!h.unixMode) return osPlaceholder(h);
  unsigned m = *h.unixMode;
  std::string s(10, '-');
  unsigned type = m & lzh::kUnixTypeMask;
  s[0] = type == lzh::kUnixDirectory ? 'd' : type == lzh::kUnixSymlink ? 'l' : '-';
  const char *rwx = "rwxrwxrwx";
  for (int i = 0; i < 9; ++i)
    if (m & (0400u >> i)) s[static_cast<std::size_t>(i + 1)] = rwx[i];
  if (m & 04000) s[3] = (m & 0100) ? 's' : 'S';
  if (m & 02000) s[6] = (m & 0010) ? 's' : 'S';
  if (m & 01000) s[9] = (m & 0001) ? 't' : 'T';
  return s;
}

std::string owner(const lzh::MemberHeader &h) {
  if (!h.uid && !h.gid) return "-/-";
  return (h.uid ? std::to_string(*h.uid) : "-") + "/" + (h.gid ? std::to_string(*h.gid) : "-");
}

std::string stamp(std::int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  char buf[64];
  if (!localtime_r(&tt, &tm) || tm.tm_year + 1900 > 9999 || tm.tm_year + 1900 < 0 ||
      std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm) == 0)
    return "1970-01-01 00:00:00";
  return buf;
}

std::string method(const lzh::MemberHeader &h) {
  std::string m = lzh::replaceControls(h.method);
  for (char &c : m)
    if (c == ' ' || static_cast<unsigned char>(c) >= 0x80) c = '?';
  return m;
}

std::string attributeLine(const lzh::MemberHeader &h) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%-10s %11s %10llu %10llu %6s %s %04x %s lv%d", permission(h).c_str(),
                owner(h).c_str(), static_cast<unsigned long long>(h.packedSize),
                static_cast<unsigned long long>(h.originalSize), formatRatio(h.packedSize, h.originalSize).c_str(),
                method(h).c_str(), h.crc, stamp(h.mtime).c_str(), h.level);
  return buf;
}

// Lists the members of a scan; name is what messages call the archive.
int listScan(const Options &opt, const std::string &name, const lzh::ArchiveScan &scan) {
  const auto &members = scan.members;
  if (jsonMode()) {
    for (const auto &m : members) emitEntry(m, permission(m.header), method(m.header));
    return reportDamage(name, scan, "the entries from there on are not listed") ? 1 : 0;
  }

  std::string out;
  out.reserve(members.size() * 120 + 512);
  std::uint64_t packed = 0, size = 0;
  std::int64_t newest = 0;
  std::size_t count = 0;
  if (opt.command == Command::list) {
    out += "PERMISSION      UID/GID     PACKED       SIZE  RATIO METHOD CRC  STAMP               LEVEL\n";
    out += kRule;
    out += '\n';
  } else {
    out += "PERMISSION      UID/GID       SIZE  RATIO STAMP               NAME\n";
    out += kRule;
    out += '\n';
  }
  for (const auto &m : members) {
    const lzh::MemberHeader &h = m.header;
    if (opt.command == Command::list) {
      out += m.display;
      out += '\n';
      out += attributeLine(h);
      out += '\n';
    } else {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%-10s %11s %10llu %6s %s ", permission(h).c_str(), owner(h).c_str(),
                    static_cast<unsigned long long>(h.originalSize), formatRatio(h.packedSize, h.originalSize).c_str(),
                    stamp(h.mtime).c_str());
      out += buf;
      out += m.display;
      out += '\n';
    }
    packed += h.packedSize;
    size += h.originalSize;
    if (count == 0 || h.mtime > newest) newest = h.mtime;
    ++count;
    if (out.size() > (1u << 20)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  if (count == 0 && !readsStdin(opt.archive)) {
    struct stat st {};
    if (::stat(opt.archive.c_str(), &st) == 0) newest = st.st_mtime;
  }
  out += kRule;
  out += '\n';
  char buf[200];
  std::snprintf(buf, sizeof buf, "Total %5zu %-5s %10llu %10llu %6s %s", count, count == 1 ? "file" : "files",
                static_cast<unsigned long long>(packed), static_cast<unsigned long long>(size),
                formatRatio(packed, size).c_str(), stamp(newest).c_str());
  out += buf;
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return reportDamage(name, scan, "the entries from there on are not listed") ? 1 : 0;
}

}  // namespace

int runList(const Options &opt) {
  if (readsStdin(opt.archive)) {
    // The headers are collected as the data streams past; the listing is
    // printed at the end, with its totals, as for a file.
    lzh::StreamReader in(STDIN_FILENO);
    lzh::ArchiveScan scan;
    walkStream(in, scan, [](const lzh::ArchiveMember &) {});
    if (!scan.ok) {
      fail("not_an_archive", std::string(kStdinName) + ": " + scan.error);
      return 1;
    }
    return listScan(opt, kStdinName, scan);
  }
  bool missing = false;
  auto a = openArchive(opt.archive, false, missing, opt.recover);
  if (!a) return 1;
  return listScan(opt, opt.archive, a->scan);
}

}  // namespace lha64
