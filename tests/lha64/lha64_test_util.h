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

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace lha64test {

namespace fs = std::filesystem;

inline std::string lha64() { return LHA64_PATH; }

// The shared helpers these tests use.
using orvotest::haveProgram;
using orvotest::runIn;
using orvotest::TempDir;
using Proc = orvotest::RunResult;
using orvotest::readFile;
using orvotest::writeFile;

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
    else m[rel] = "f:" + readFile(it->path());
  }
  return m;
}

// The readers an archive lha64 writes must extract identically: lha64
// itself and the independent lhasa, 7-Zip ("7zz") and libarchive's
// bsdtar.
inline const std::vector<std::string> &independentReaders() {
  static const std::vector<std::string> readers = {"lhasa", "7zz", "bsdtar"};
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
  else if (reader == "lhasa") cmd = {"lhasa", "xq"};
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

// One record of lha64 --json, as Python's JSON parser read it: every field
// as text (numbers in decimal), with the fields that were null apart.
struct JsonRecord {
  std::map<std::string, std::string> fields;
  std::set<std::string> nulls;
  std::string type() const { return get("type"); }
  bool has(const std::string &key) const { return fields.count(key) > 0; }
  bool isNull(const std::string &key) const { return nulls.count(key) > 0; }
  std::string get(const std::string &key) const {
    auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
  }
  std::uint64_t number(const std::string &key) const { return std::stoull(get(key)); }
};

// A run of lha64 with --json: its exit status and standard error, and the
// records of its standard output. parseError is empty when every line of
// standard output is one JSON object with a "type" (checked by a real JSON
// parser, tests/lha64/jsonl_dump.py) and the first is the tool's greeting.
struct JsonRun {
  Proc proc;
  std::vector<JsonRecord> records;
  std::string parseError;
  std::vector<JsonRecord> of(const std::string &type) const {
    std::vector<JsonRecord> v;
    for (const JsonRecord &r : records)
      if (r.type() == type) v.push_back(r);
    return v;
  }
  // The "name" of every record of that type, in order.
  std::vector<std::string> names(const std::string &type) const {
    std::vector<std::string> v;
    for (const JsonRecord &r : of(type)) v.push_back(r.get("name"));
    return v;
  }
};

// Reads records from the text lha64 --json wrote, through Python's parser.
inline std::vector<JsonRecord> readRecords(const std::string &text, std::string &error) {
  TempDir scratch;
  const fs::path file = scratch.path() / "out.jsonl";
  writeFile(file, text);
  Proc dump = orvotest::run({PYTHON3_PATH, JSONL_DUMP_PATH, file.string()});
  std::vector<JsonRecord> records;
  if (dump.status != 0) {
    error = "not JSON Lines: " + dump.err;
    return records;
  }
  std::istringstream in(dump.out);
  std::string line;
  while (std::getline(in, line)) {
    std::size_t count = 0;
    if (std::sscanf(line.c_str(), "R %zu", &count) != 1) {
      error = "bad framing: " + line;
      return records;
    }
    JsonRecord r;
    for (std::size_t i = 0; i < count; ++i) {
      char kind = 0;
      std::size_t klen = 0, vlen = 0;
      std::getline(in, line);
      if (std::sscanf(line.c_str(), "%c %zu %zu", &kind, &klen, &vlen) != 3) {
        error = "bad framing: " + line;
        return records;
      }
      std::string key(klen, '\0'), value(vlen, '\0');
      in.read(key.data(), static_cast<std::streamsize>(klen));
      in.read(value.data(), static_cast<std::streamsize>(vlen));
      if (kind == 'z') r.nulls.insert(key);
      else r.fields[key] = value;
    }
    records.push_back(std::move(r));
  }
  if (records.empty() || records.front().type() != "lha64" || records.front().get("format") != "1")
    error = "the first record is not {\"type\":\"lha64\",...,\"format\":1}";
  return records;
}

// Runs lha64 with --json before the other arguments, in cwd.
inline JsonRun lhaJson(const std::string &cwd, std::vector<std::string> args) {
  args.insert(args.begin(), "--json");
  JsonRun run;
  run.proc = lha(cwd, args);
  run.records = readRecords(run.proc.out, run.parseError);
  return run;
}

// The entries of an archive, as lha64 -vv --json lists them.
inline JsonRun listJson(const std::string &cwd, const std::string &archive) { return lhaJson(cwd, {"-vv", archive}); }

// An archive as lha64 -vv --json lists it: the entry records and their
// names in order; error is empty when the output parsed.
struct Listed {
  std::vector<JsonRecord> entries;
  std::vector<std::string> names;
  std::string error;
  std::uint64_t totalSize() const {
    std::uint64_t n = 0;
    for (const JsonRecord &e : entries) n += e.number("size");
    return n;
  }
};

inline Listed listed(const std::string &cwd, const std::string &archive) {
  JsonRun run = listJson(cwd, archive);
  return {run.of("entry"), run.names("entry"), run.parseError};
}

inline std::vector<std::string> listedNames(const std::string &cwd, const std::string &archive) {
  return listed(cwd, archive).names;
}

}  // namespace lha64test
