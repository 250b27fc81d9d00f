// Adding (-a). The new archive is written beside the old one: members that
// stay are copied byte for byte (never re-encoded, so unknown methods and
// extensions survive), an entry of the same name is replaced where it stood,
// new entries follow, then the end marker; the result replaces the archive
// only when every file was read and written.
//
// With several files to add, files up to kInMemoryMax are encoded ahead on
// two worker threads into memory (at most kLookahead members ahead of the
// writer, so memory stays bounded) while the main thread writes members in
// order and encodes large files straight into the archive; a file longer
// than the codec's chunk is itself coded on two threads. Every member is
// encoded independently, and the codec's output does not depend on its
// thread count, so the archive is byte-identical to a single-threaded run.
#include "lha64/add_inputs.h"
#include "lha64/archive_lock.h"
#include "lha64/archive_open.h"
#include "lha64/commands.h"
#include "lha64/json_records.h"
#include "lha64/matching.h"
#include "lha64/member_encoder.h"
#include "lha64/output.h"
#include "lha64/temp_cleanup.h"
#include "lha64/temp_family.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace lha64 {

namespace {

constexpr std::uint64_t kInMemoryMax = 8u << 20;
constexpr std::size_t kLookahead = 6;

// Encodes the in-memory members ahead of the writer on worker threads.
class Preparer {
public:
  Preparer(const Options &opt, std::vector<const AddInput *> jobs)
      : opt_(opt), jobs_(std::move(jobs)), results_(jobs_.size()) {}
  ~Preparer() {
    {
      std::lock_guard<std::mutex> l(m_);
      stop_ = true;
    }
    cv_.notify_all();
    for (std::thread &t : threads_) t.join();
  }

  void start(unsigned threads) {
    // The workers never take the cleanup signals: they go to the main thread,
    // whose SignalBlock then really holds them back.
    SignalBlock held;
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
  }

  // Waits for member k (in write order), hands it over and frees its slot.
  EncodedMember take(std::size_t k, std::vector<std::uint8_t> &bytes) {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [&] { return results_[k].ready; });
    bytes = std::move(results_[k].bytes);
    EncodedMember e = std::move(results_[k].member);
    results_[k].bytes.clear();
    consumed_ = k + 1;
    l.unlock();
    cv_.notify_all();
    return e;
  }

private:
  struct Slot {
    bool ready = false;
    EncodedMember member;
    std::vector<std::uint8_t> bytes;
  };

  void work() {
    for (;;) {
      std::size_t k;
      {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [&] { return stop_ || next_ >= jobs_.size() || next_ < consumed_ + kLookahead; });
        if (stop_ || next_ >= jobs_.size()) return;
        k = next_++;
      }
      MemoryTarget target;
      EncodedMember e = encodeMember(*jobs_[k], opt_, target, nullptr);
      {
        std::lock_guard<std::mutex> l(m_);
        results_[k].member = std::move(e);
        results_[k].bytes = std::move(target.bytes);
        results_[k].ready = true;
      }
      cv_.notify_all();
    }
  }

  const Options &opt_;
  std::vector<const AddInput *> jobs_;
  std::vector<Slot> results_;
  std::mutex m_;
  std::condition_variable cv_;
  std::size_t next_ = 0, consumed_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// LHA64_THREADS=N (1..8) sets both thread counts; 1 keeps everything on
// one thread (tests compare).
int threadsFromEnvironment() {
  if (const char *env = std::getenv("LHA64_THREADS")) return std::min(std::atoi(env), 8);
  return 0;
}

unsigned defaultThreads() { return std::min(2u, std::max(1u, std::thread::hardware_concurrency())); }

unsigned workerThreads(std::size_t inMemoryJobs) {
  if (int n = threadsFromEnvironment(); n >= 1) return n == 1 ? 0u : static_cast<unsigned>(n);
  if (inMemoryJobs < 2) return 0;
  return defaultThreads();
}

// Threads the codec may use for one member written straight into the
// archive.
unsigned memberThreads() {
  if (int n = threadsFromEnvironment(); n >= 1) return static_cast<unsigned>(n);
  return defaultThreads();
}

}  // namespace

int runAdd(const Options &opt) {
  ArchiveLock lock;
  lock.acquire(opt.archive);
  bool missing = false;
  auto a = openArchive(opt.archive, true, missing);
  if (!a || !readyForRewrite(opt.archive, a->scan)) return 1;
  struct stat archiveStat {};
  bool haveStat = !missing && ::fstat(a->reader.fd(), &archiveStat) == 0;

  lzh::ArchiveWriter w(kTempFamily);
  std::string error;
  {
    SignalBlock held;
    if (!w.begin(opt.archive, error)) {
      fail(errnoCode(errno), error);
      return 1;
    }
    setCleanupPath(w.tempPath());
  }
  // The temporary archive sits in the folder being added when the archive
  // does: it must not add itself (nor the archive).
  std::vector<AddInput> inputs;
  bool ok = collectInputs(opt.names, haveStat ? &archiveStat : nullptr, inputs);
  struct stat tempStat {};
  if (ok && ::stat(w.tempPath().c_str(), &tempStat) == 0) {
    std::vector<AddInput> kept;
    for (AddInput &in : inputs)
      if (!(in.st.st_dev == tempStat.st_dev && in.st.st_ino == tempStat.st_ino)) kept.push_back(std::move(in));
    inputs = std::move(kept);
  }
  if (ok && inputs.empty()) {
    fail("nothing_to_add", "nothing to add");
    ok = false;
  }
  if (ok && opt.namesShiftJis)
    for (const AddInput &in : inputs)
      if (!hasShiftJisForm(in))
        warn("no_shift_jis", in.key() + ": the name has no Shift_JIS form: stored in UTF-8", in.key());

  // The order of the new archive: kept members copied, replaced ones at their
  // old place, then the remaining new entries.
  struct Step {
    const lzh::ArchiveMember *copy = nullptr;
    const AddInput *add = nullptr;
    std::size_t prepared = SIZE_MAX;  // index in the worker jobs, or direct
  };
  std::vector<Step> steps;
  if (ok) {
    std::unordered_map<std::string, std::size_t> byKey;
    for (std::size_t i = 0; i < inputs.size(); ++i) byKey.emplace(inputs[i].key(), i);
    std::vector<bool> placed(inputs.size(), false);
    for (const auto &m : a->scan.members) {
      auto it = byKey.find(matchKey(m.display));
      if (it == byKey.end()) steps.push_back({&m, nullptr});
      else if (!placed[it->second]) {
        placed[it->second] = true;
        steps.push_back({nullptr, &inputs[it->second]});
      }
    }
    for (std::size_t i = 0; i < inputs.size(); ++i)
      if (!placed[i]) steps.push_back({nullptr, &inputs[i]});
  }
  std::vector<const AddInput *> jobs;
  for (Step &s : steps)
    if (s.add && S_ISREG(s.add->st.st_mode) && static_cast<std::uint64_t>(s.add->st.st_size) <= kInMemoryMax) {
      s.prepared = jobs.size();
      jobs.push_back(s.add);
    }
  unsigned threads = workerThreads(jobs.size());
  if (threads == 0) {
    for (Step &s : steps) s.prepared = SIZE_MAX;
    jobs.clear();
  }
  Preparer prep(opt, jobs);
  prep.start(threads);
  const unsigned codecThreads = memberThreads();
  std::uint64_t totalBytes = 0;
  for (const Step &s : steps)
    if (s.add && S_ISREG(s.add->st.st_mode)) totalBytes += static_cast<std::uint64_t>(s.add->st.st_size);
  RunMeter::instance().start(totalBytes);

  if (ok && !missing && a->scan.prefixLength > 0) ok = w.copyFrom(a->reader, 0, a->scan.prefixLength);
  for (const Step &s : steps) {
    if (!ok) break;
    if (s.copy) {
      ok = w.copyFrom(a->reader, s.copy->headerOffset, s.copy->end() - s.copy->headerOffset);
      continue;
    }
    EncodedMember e;
    if (s.prepared != SIZE_MAX) {
      std::vector<std::uint8_t> bytes;
      e = prep.take(s.prepared, bytes);
      if (e.ok && !w.write(bytes.data(), bytes.size())) e = EncodedMember{false, true, {}, {}};
      RunMeter::instance().finishEntry(static_cast<std::uint64_t>(s.add->st.st_size));
    } else {
      Progress progress("Adding", s.add->key(), static_cast<std::uint64_t>(s.add->st.st_size));
      e = encodeMember(*s.add, opt, w, &progress, codecThreads);
    }
    const std::string name = s.add->key() + (S_ISDIR(s.add->st.st_mode) ? "/" : "");
    if (e.ok) {
      printLine(e.line);
      emitDone("add", name);
    } else {
      if (!e.error.empty()) entryFailed("add", name, "unreadable", e.error);
      else emitFailed("add", name, "io", w.lastError());
      ok = false;
    }
  }
  if (ok) {
    std::uint8_t end = 0;
    ok = w.write(&end, 1) && w.commit(error);
    if (!ok && !error.empty() && error != w.lastError()) fail("io", error);
  }
  if (!ok) {
    if (!w.lastError().empty()) fail("io", w.lastError());
    w.abort();
    setCleanupPath("");
    fail("not_changed", opt.archive + ": not changed");
    return 1;
  }
  setCleanupPath("");
  return 0;
}

}  // namespace lha64
