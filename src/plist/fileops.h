// File operations of the property-list store, made safe for shared folders:
// files are replaced atomically (written to a fresh private name in the same
// folder, then renamed over the target), copies are created exclusively and
// never through a symbolic link, and only regular files of bounded size are
// read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvo::plistcore {

// Replaces (or creates) `target` with `content`. A symbolic link (or a chain
// of them, relative or absolute) is written through to the file it finally
// names, and the links stay; an existing file keeps its permission bits. On
// failure `message` is "Could not open file for saving" (no file could be
// created) or "Could not write file", and the target is unchanged.
bool atomicWrite(const std::filesystem::path &target, std::string_view content, std::string &message);

// The path a chain of symbolic links starting at `file` finally names: each
// relative link is taken from its own folder. `file` itself when it is no
// link; the last name of the chain when that does not exist (a dangling link
// names where the file is to be created). Empty after more than 40 links (a
// loop).
std::filesystem::path followLinks(const std::filesystem::path &file);

// Moves the file `file` names (through its links, which stay) aside to the
// same name followed by ".bad" in the same folder, replacing an older bad
// copy, so that an unreadable file is kept for the user and never written
// over. Fills `movedTo`; on failure `message` says why.
bool moveAside(const std::filesystem::path &file, std::filesystem::path &movedTo, std::string &message);

// Reads a whole regular file of at most `limit` bytes.
bool readFileBounded(const std::filesystem::path &file, std::size_t limit, std::string &out, std::string &message);

// A folder other users can write to (world-writable, or owned by another
// user): predictable names there are unsafe.
bool isSharedFolder(const std::filesystem::path &folder);

// Creates the converted copy of a binary list beside `file`, holding
// `content`: "<file> temp" in the user's own folder (an old copy replaced),
// "<file> temp.XXXXXX" with a random suffix in a shared folder. Returns the
// path, or an empty path (and `message`) on failure.
std::filesystem::path createCopyBeside(const std::filesystem::path &file, std::string_view content,
                                       std::string &message);

// Hides a file from file browsers: adds its name to the ".hidden" list of
// its folder (dot-files are hidden already).
bool hideFile(const std::filesystem::path &file);
bool isHiddenFile(const std::filesystem::path &file);

}  // namespace orvo::plistcore
