// Method tags and result texts.
#include "lzh/codec.h"

#include <array>
#include <utility>

namespace lzh {
namespace {

// Both lookups below scan this table in order, so each Method must appear in it once: methodTag
// falls back to "unknown" for a missing one, and parseMethod rejects its tag.
constexpr std::array<std::pair<Method, std::string_view>, 12> TAGS = {{
    {Method::lh0, "-lh0-"},
    {Method::lh1, "-lh1-"},
    {Method::lh4, "-lh4-"},
    {Method::lh5, "-lh5-"},
    {Method::lh6, "-lh6-"},
    {Method::lh7, "-lh7-"},
    {Method::lhd, "-lhd-"},
    {Method::lzs, "-lzs-"},
    {Method::lz4, "-lz4-"},
    {Method::lz5, "-lz5-"},
    {Method::lhx, "-lhx-"},
    {Method::pm0, "-pm0-"},
}};

}  // namespace

// The match is exact and case-sensitive, so "-LH5-" or "lh5" returns false. method_ret is written
// only on success.
bool parseMethod(std::string_view tag, Method &method_ret) {
  for (const auto &[m, t] : TAGS) {
    if (t == tag) {
      method_ret = m;
      return true;
    }
  }
  return false;
}

std::string_view methodTag(Method m) {
  for (const auto &[mm, t] : TAGS)
    if (mm == m) return t;
  return "unknown";
}

std::string_view resultText(Result r) {
  switch (r) {
    case Result::ok: return "ok";
    case Result::bad_data: return "corrupt compressed data";
    case Result::truncated: return "compressed data ends too early";
    case Result::io_error: return "read or write error";
    case Result::unsupported: return "unsupported method";
    case Result::too_big: return "data does not shrink";
  }
  // Only a Result holding a value outside its enumerators reaches here, because the switch has a
  // case for each one and no default.
  return "unknown error";
}

}  // namespace lzh
