// The codec's public face: compress and decompress one member's data between
// a byte source and a byte sink. The codec knows no files and no headers; the
// archive layer (headers, names, members) sits on top of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace lzh {

// lhx and pm0 are read only: -lhx- is the -lh7- block format over a wider
// window (lh_format.h), -pm0- is PMarc's stored method.
enum class Method { lh0, lh1, lh4, lh5, lh6, lh7, lhd, lzs, lz4, lz5, lhx, pm0 };

// "-lh5-" <-> Method::lh5; parseMethod returns false for an unknown tag.
bool parseMethod(std::string_view tag, Method &method_ret);
std::string_view methodTag(Method m);

enum class Result {
  ok,
  bad_data,     // the stream is malformed (bad table, distance before start, ...)
  truncated,    // the packed data ended before the original size was produced
  io_error,     // the sink refused a write or the source failed
  unsupported,  // a method this codec cannot do in that direction
  too_big,      // encode: the packed size would exceed the caller's limit
};
std::string_view resultText(Result r);

// Pull-style input. read() returns the number of bytes stored, 0 at the end;
// a failing source returns 0 and reports failed() == true.
class ByteSource {
public:
  virtual ~ByteSource() = default;
  virtual std::size_t read(std::uint8_t *buf, std::size_t n) = 0;
  virtual bool failed() const { return false; }
};

// Push-style output. write() returns false when the bytes could not be kept.
class ByteSink {
public:
  virtual ~ByteSink() = default;
  virtual bool write(const std::uint8_t *data, std::size_t n) = 0;
};

std::uint16_t crc16(std::uint16_t crc, const std::uint8_t *data, std::size_t n);

struct DecodeResult {
  Result result = Result::ok;
  std::uint16_t crc = 0;  // CRC-16 of everything written to the sink
  std::uint64_t written = 0;
};

// Decodes exactly originalSize bytes from at most packedSize bytes of source.
// Memory is bounded by the method's window whatever the sizes say.
DecodeResult decode(Method method, ByteSource &packed, std::uint64_t packedSize, std::uint64_t originalSize,
                    ByteSink &out);

struct EncodeResult {
  Result result = Result::ok;
  std::uint16_t crc = 0;       // CRC-16 of the input
  std::uint64_t original = 0;  // bytes read from the source
  std::uint64_t packed = 0;    // bytes written to the sink
};

// Compression effort; level 0 is the fast default, higher levels pack tighter.
struct EncodeOptions {
  int level = 0;
  // Stop with Result::too_big once the packed size would pass this many
  // bytes, so the caller can store the member as -lh0- instead.
  std::uint64_t packedLimit = UINT64_MAX;
  // Threads one member may be coded on: a member longer than one chunk (1
  // MiB at the default level) is cut into chunks coded side by side. The
  // output is the same whatever the count.
  unsigned threads = 1;
};

// Encodes the whole source with -lh0-, -lh5-, -lh6- or -lh7-.
EncodeResult encode(Method method, ByteSource &in, ByteSink &out, const EncodeOptions &options = {});

// Reusable codec objects. Each holds its window, tables and buffers, so
// decoding or encoding many members allocates once. Objects share nothing:
// one object per thread lets members be coded in parallel, and an Encoder's
// output depends only on the input and the options, never on the thread or
// on what it encoded before.
class Decoder {
public:
  Decoder();
  ~Decoder();
  Decoder(const Decoder &) = delete;
  Decoder &operator=(const Decoder &) = delete;
  DecodeResult decode(Method method, ByteSource &packed, std::uint64_t packedSize, std::uint64_t originalSize,
                      ByteSink &out);

private:
  struct State;
  std::unique_ptr<State> state_;
};

class Encoder {
public:
  Encoder();
  ~Encoder();
  Encoder(const Encoder &) = delete;
  Encoder &operator=(const Encoder &) = delete;
  EncodeResult encode(Method method, ByteSource &in, ByteSink &out, const EncodeOptions &options = {});

private:
  struct State;
  std::unique_ptr<State> state_;
};

// Levels accepted by EncodeOptions::level: 0 (default) .. MAX_LEVEL; higher
// values are clamped.
constexpr int MAX_LEVEL = 9;

}  // namespace lzh
