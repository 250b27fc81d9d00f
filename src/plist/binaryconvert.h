// Binary property lists, converted in process with libplist: a binary list
// becomes the XML layout the reader reads, and a saved XML file becomes a
// binary list again. Both directions keep values exactly as the reader and
// writer hold them (texts with only "<" and ">" as character references), so
// the tree after a binary round trip is the tree before it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvo::plistcore {

// Bounds for a binary list from outside: objects may be shared, so a small
// file can describe a huge tree; it is measured before libplist expands it.
constexpr std::size_t kBinaryNodeLimit = 1'000'000;
constexpr int kBinaryDepthLimit = 100;

// True when the binary list is well formed in its structure (trailer, offset
// table, references), free of cycles, no deeper than kBinaryDepthLimit and no
// larger than kBinaryNodeLimit entries once shared objects are expanded.
bool binaryStructureIsSafe(std::string_view bytes);

// Binary list -> XML text (standard header lines, tab-indented entries).
// False when the bytes are no safe binary list with a dictionary at its root.
bool binaryToXml(std::string_view bytes, std::string &xml);

// XML file as Save writes it -> binary list. False when the file holds no
// root dictionary the reader can read.
bool xmlFileToBinary(const std::filesystem::path &file, std::string &binary);

std::string base64Encode(std::string_view bytes);
// Whitespace is skipped; false on any other character outside the alphabet.
bool base64Decode(std::string_view text, std::string &bytes);

}  // namespace orvo::plistcore
