// The -lh5-/-lh6-/-lh7- encoder driver: reads a member chunk by chunk,
// codes the chunks (encode_chunk.h) and joins their bit strings in order.
//
// On one thread each chunk is coded as soon as it is read, in one buffer
// whose tail becomes the next chunk's history. On more threads, the calling
// thread reads chunks into a ring of slots (SLOTS_PER_WORKER per worker, so
// a worker finds the next chunk waiting even while an earlier one is still
// being coded), and writes the coded chunks in order, while the workers code
// them; while the chunk it must write next is not ready, it codes waiting
// chunks itself. Memory stays a few slots (a window, one chunk and its coded
// bytes) per thread, whatever the member size.
// Workers start only once the member turns out to be longer than a chunk.
//
// Since a chunk's bytes depend on the input and the level alone, the stream
// is the same on any number of threads.
#include "lzh/bit_join.h"
#include "lzh/encode_chunk.h"
#include "lzh/encoder_state.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace lzh {
namespace {

// Chunks read ahead per worker. With one spare slot in all, a worker that
// finished its chunk while another still codes the one before found nothing
// to take: the ring was full of chunks coded or being coded, and the oldest
// could not be written yet. On a busy machine, where a worker or the caller
// is often descheduled, that left the second core idle a third of the time.
// Three slots per worker let the others run ahead of a slow chunk.
constexpr unsigned SLOTS_PER_WORKER = 3;

struct Slot {
  explicit Slot(std::uint32_t capacity) : in(capacity) {}
  ChunkInput in;
  ChunkOutput out;
  bool coded = false;
};

// The worker side of the ring: chunks read but not yet taken are handed
// out in order; a worker marks its slot coded when done.
class Workers {
public:
  Workers(std::vector<Slot> &slots, const MethodParams &method, const LevelParams &lv, std::uint64_t packedLimit)
      : slots_(slots), method_(method), lv_(lv), packedLimit_(packedLimit) {}
  ~Workers() { stop(); }

  // Starts `count` workers; returns how many the system let it start.
  unsigned start(unsigned count) {
    try {
      for (unsigned i = 0; i < count; ++i)
        threads_.emplace_back([this] {
          EncoderState st;
          run(st);
        });
    } catch (const std::system_error &) {
      // Fewer threads (or none: the caller then codes on its own) give the
      // same stream.
    }
    return static_cast<unsigned>(threads_.size());
  }

  // Chunk k (in slot k mod size) is ready to code.
  void publish(std::uint64_t k) {
    {
      std::lock_guard<std::mutex> lock(m_);
      slots_[k % slots_.size()].coded = false;
      read_ = k + 1;
    }
    ready_.notify_one();
  }

  // While chunk k is not coded yet, the caller codes chunks that no worker
  // has taken, with its own state `st`, instead of sleeping: on a busy
  // machine the workers are often descheduled, and a caller that only
  // waited left its share of the processors unused. Then waits for chunk k.
  void help(std::uint64_t k, EncoderState &st) {
    for (;;) {
      std::uint64_t j;
      {
        std::lock_guard<std::mutex> lock(m_);
        if (slots_[k % slots_.size()].coded || taken_ >= read_) break;
        j = taken_++;
      }
      code(st, j);
    }
    wait(k);
  }

  // Waits until chunk k is coded.
  void wait(std::uint64_t k) {
    std::unique_lock<std::mutex> lock(m_);
    done_.wait(lock, [&] { return slots_[k % slots_.size()].coded; });
  }

  void stop() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread &t : threads_) t.join();
    threads_.clear();
  }

private:
  void run(EncoderState &st) {
    for (;;) {
      std::uint64_t k;
      {
        std::unique_lock<std::mutex> lock(m_);
        ready_.wait(lock, [&] { return stopping_ || taken_ < read_; });
        if (stopping_) return;  // every chunk written, or the member failed
        k = taken_++;
      }
      code(st, k);
    }
  }

  void code(EncoderState &st, std::uint64_t k) {
    Slot &s = slots_[k % slots_.size()];
    encodeChunk(st, method_, lv_, s.in, packedLimit_, s.out);
    {
      std::lock_guard<std::mutex> lock(m_);
      s.coded = true;
    }
    done_.notify_all();
  }

  std::vector<Slot> &slots_;
  const MethodParams &method_;
  const LevelParams &lv_;
  std::uint64_t packedLimit_;
  std::mutex m_;
  std::condition_variable ready_, done_;
  std::uint64_t read_ = 0, taken_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

EncodeResult encodeLz(EncoderState &st, const MethodParams &method, ByteSource &in, ByteSink &sink,
                      const EncodeOptions &options) {
  EncodeResult res;
  const int level = std::clamp(options.level, 0, MAX_LEVEL);
  const LevelParams &lv = LEVELS[static_cast<std::size_t>(level)];
  const std::uint32_t capacity = CHUNK_SIZE;
  const unsigned threads = std::max(1u, options.threads);

  std::vector<Slot> slots;
  const std::size_t ringSize = threads == 1 ? 1 : std::size_t{threads} * SLOTS_PER_WORKER;
  slots.reserve(ringSize);
  slots.emplace_back(capacity);
  Workers workers(slots, method, lv, options.packedLimit);
  bool parallel = false;
  BitJoiner joiner(sink);
  std::uint64_t read = 0, written = 0;  // chunks read, chunks written
  bool eof = false;

  while (res.result == Result::ok) {
    // Read ahead while a slot is free.
    while (!eof && read - written < slots.size()) {
      Slot &s = slots[read % slots.size()];  // slots never move: their room is reserved
      const ChunkInput *prev = read == 0 ? nullptr : &slots[(read - 1) % slots.size()].in;
      const std::uint32_t n = readChunk(in, prev, method.window, s.in, res);
      if (in.failed()) {
        res.result = Result::io_error;
        break;
      }
      if (n == 0) {
        eof = true;
        break;
      }
      eof = n < capacity;  // the source had no more
      if (read == 0 && threads > 1 && !eof) {
        // A full first chunk: the member may be worth the threads.
        while (slots.size() < ringSize) slots.emplace_back(capacity);
        parallel = workers.start(threads) > 0;
      }
      if (parallel) workers.publish(read);
      else encodeChunk(st, method, lv, s.in, options.packedLimit, s.out);
      ++read;
    }
    if (res.result != Result::ok || written == read) break;
    if (parallel) workers.help(written, st);
    const ChunkOutput &out = slots[written % slots.size()].out;
    ++written;
    if (out.result != Result::ok) {
      res.result = out.result;
      break;
    }
    if (!joiner.append(out.bytes.data(), out.bytes.size(), out.tail, out.tailBits)) res.result = Result::io_error;
    else if (joiner.written() > options.packedLimit) res.result = Result::too_big;
  }
  workers.stop();
  if (res.result == Result::ok && !joiner.finish()) res.result = Result::io_error;
  if (res.result == Result::ok && joiner.written() > options.packedLimit) res.result = Result::too_big;
  res.packed = joiner.written();
  return res;
}

}  // namespace lzh
