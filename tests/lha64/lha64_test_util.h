// Helpers for the lha64 tests, on the shared test support: running the built
// tool and the oracle programs, comparing folder trees, and building archives
// byte by byte (hostile ones included) with the library's header writer.
#pragma once

#include "files.h"
#include "lzh/codec.h"
#include "lzh/header.h"
#include "process.h"
#include "tempdir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace lha64test {

namespace fs = std::filesystem;

inline std::string lha64() { return LHA64_PATH; }

// The shared helpers under the names these tests use.
using orvotest::haveProgram;
using orvotest::runIn;
using orvotest::TempDir;
using Proc = orvotest::RunResult;
inline std::string slurp(const fs::path &p) { return orvotest::readFile(p); }
inline void spit(const fs::path &p, const std::string &data) { orvotest::writeFile(p, data); }

inline Proc lha(const std::string &cwd, std::vector<std::string> args) {
  args.insert(args.begin(), lha64());
  return runIn(cwd, args);
}

// Every file, folder and link below root, by relative path: "f:" + content,
// "d", or "l:" + target.
inline std::map<std::string, std::string> snapshot(const fs::path &root) {
  std::map<std::string, std::string> m;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = it->path().lexically_relative(root).string();
    if (it->is_symlink()) m[rel] = "l:" + fs::read_symlink(it->path()).string();
    else if (it->is_directory()) m[rel] = "d";
    else m[rel] = "f:" + slurp(it->path());
  }
  return m;
}

// The readers an archive lha64 writes must extract identically: lha64
// itself and the independent lhasa ("lha"), 7-Zip ("7zz") and libarchive's
// bsdtar.
inline const std::vector<std::string> &independentReaders() {
  static const std::vector<std::string> readers = {"lha", "7zz", "bsdtar"};
  return readers;
}
inline std::vector<std::string> everyReader() {
  std::vector<std::string> readers = {"lha64"};
  readers.insert(readers.end(), independentReaders().begin(), independentReaders().end());
  return readers;
}

// Extracts the archive at the absolute path `archive` with `reader` (a name
// from everyReader()) into the folder `out`, which is created. lhasa has no
// output option, so every reader runs inside `out`. `options` go before the
// archive's name.
inline Proc extractWith(const std::string &reader, const std::string &archive, const fs::path &out,
                        const std::vector<std::string> &options = {}) {
  fs::create_directories(out);
  std::vector<std::string> cmd;
  if (reader == "lha64") cmd = {lha64(), "-x", "-w=" + out.string()};
  else if (reader == "lha") cmd = {"lha", "xq"};
  else if (reader == "7zz") cmd = {"7zz", "x", "-y", "-o" + out.string()};
  else if (reader == "bsdtar") cmd = {"bsdtar", "-C", out.string(), "-xf"};
  else throw std::invalid_argument("no such reader: " + reader);
  cmd.insert(cmd.end() - (reader == "bsdtar" ? 1 : 0), options.begin(), options.end());
  cmd.push_back(archive);
  return runIn(out.string(), cmd);
}

// One member for a hand-built archive.
struct Member {
  lzh::MemberHeader h;
  std::string data;  // stored as -lh0- unless h.method says otherwise
};

inline Member fileMember(const std::string &name, const std::string &content, int level = 2) {
  Member m;
  m.h.level = level;
  m.h.method = "-lh0-";
  m.h.name = name;
  m.h.originalSize = m.h.packedSize = content.size();
  m.h.crc = lzh::crc16(0, reinterpret_cast<const std::uint8_t *>(content.data()), content.size());
  m.h.mtime = 1600000000;
  m.h.unixMode = 0100644;
  m.data = content;
  return m;
}

inline std::string buildArchive(const std::vector<Member> &members, bool endMarker = true) {
  std::string out;
  for (const Member &m : members) {
    std::vector<std::uint8_t> hdr;
    std::string err;
    if (!lzh::buildHeader(m.h, hdr, err)) throw std::runtime_error("buildHeader: " + err);
    out.append(hdr.begin(), hdr.end());
    out += m.data;
  }
  if (endMarker) out.push_back('\0');
  return out;
}

// Splits a -vv listing as the application's parser does: at line feeds.
inline std::vector<std::string> splitLines(const std::string &text) {
  std::vector<std::string> v;
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      v.push_back(text.substr(start));
      return v;
    }
    v.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
}

inline std::vector<std::string> tokens(const std::string &line) {
  std::vector<std::string> t;
  std::istringstream s(line);
  std::string w;
  while (s >> w) t.push_back(w);
  return t;
}

// Reads a -vv listing by the application's rule: even elements from 2 are
// names, odd ones attribute lines; the line with exactly 8 tokens is the
// summary, and it must be the second-to-last element. Returns the names and
// fails the test when the shape is broken.
struct ParsedListing {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> attrs;
  std::vector<std::string> summary;
  std::string error;  // empty when the listing has the expected shape
};

inline ParsedListing parseListing(const std::string &text) {
  ParsedListing p;
  std::vector<std::string> el = splitLines(text);
  std::size_t L = el.size() - 1;
  if (L < 3) {
    p.error = "too few lines";
    return p;
  }
  if (!el[L].empty()) {
    p.error = "text does not end with a line feed";
    return p;
  }
  std::string low = el[0];
  for (char &c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (low.find("error") != std::string::npos) {
    p.error = "header line contains error";
    return p;
  }
  if (el[1].find_first_not_of('-') != std::string::npos) {
    p.error = "second line is not a rule";
    return p;
  }
  for (std::size_t i = 2; i <= L - 1; ++i) {
    if (i % 2 == 0) continue;
    std::vector<std::string> t = tokens(el[i]);
    bool last = i == L - 1;
    if (last) {
      if (t.size() != 8) {
        p.error = "summary has " + std::to_string(t.size()) + " tokens";
        return p;
      }
      if (el[i - 1].find_first_not_of('-') != std::string::npos) {
        p.error = "no rule before the summary";
        return p;
      }
      p.summary = t;
    } else {
      if (t.size() < 9) {
        p.error = "attribute line " + std::to_string(i) + " has fewer than 9 tokens";
        return p;
      }
      p.names.push_back(el[i - 1]);
      p.attrs.push_back(t);
    }
  }
  if (p.summary.empty()) p.error = "no summary";
  return p;
}

}  // namespace lha64test
