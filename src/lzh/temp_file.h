// Temporary files that a program writes beside their targets, and the sweep
// that clears those of its dead runs.
//
// A program names its temporaries after a family of its own (TempFamily):
// ".NAME" + the family's mark + SUFFIX (NAME the file they will replace,
// SUFFIX 16 hex digits), and renames them into place when complete. A run
// killed with SIGKILL cannot remove its own, so a later run in the same
// folder does. Such a sweep removes only what is provably a temporary of
// that family, and only when no run owns it:
//  - the SUFFIX is a mark computed from the file's inode number and the
//    family's salt, so a file that merely looks like a temporary (named by a
//    user, copied, or made by another program) is never taken for one;
//  - each temporary is held under an exclusive flock for as long as its run
//    lives (the kernel drops the lock when the process dies, whatever killed
//    it), and the sweep removes only those whose lock it can take at once.
// Process ids are never consulted: they are reused, and a run may live in
// another PID namespace. Where inode numbers are not stable (some network
// and FAT mounts), a stale temporary simply stays.
//
// The lock is held from the moment the file has its marked name: it is
// created unnamed (O_TMPFILE), locked, then linked into the folder. Where
// the file system cannot do that, it is created under an unmarked name,
// locked, then renamed to its marked name.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace lzh {

// Whose temporaries these are: the mark between NAME and SUFFIX (it starts
// with '.' and ends with '-', e.g. ".tool-"), and a salt mixed into the
// inode mark so that two families never take each other's files.
struct TempFamily {
  std::string_view mark;
  std::uint64_t salt;
};

// Does a folder entry name have the form of a temporary of the family: "."
// + at least one byte + its mark + 16 lowercase hex digits? (The sweep also
// checks that the digits are the mark of the file's inode.)
bool isTempName(std::string_view name, const TempFamily &family);

// The temporary name for a file called near, up to the suffix: near cut to
// at most 64 bytes (at a UTF-8 character boundary) so the name stays within
// NAME_MAX.
std::string tempStem(const std::string &near, const TempFamily &family);

// Creates ".near" + mark + SUFFIX in dirFd (O_EXCL, O_NOFOLLOW, the given
// mode) and returns its descriptor, opened for reading and writing and
// holding the exclusive lock; sets name. The lock stays as long as the
// descriptor or a dup of it is open. Returns -1 with errno set on failure.
int createLockedTemp(int dirFd, const std::string &near, mode_t mode, const TempFamily &family, std::string &name);

// Removes from the folder dirFd every regular file with a temporary name of
// the family marked for its inode whose lock is free (its run has ended).
// Never follows a link, never touches another kind of entry, an unmarked or
// a locked file. Returns how many files were removed; folders that cannot be
// read are left alone. Callers sweep only folders they chose themselves
// (the archive's own), never folders that the data being read names.
std::size_t sweepStaleTemps(int dirFd, const TempFamily &family);

}  // namespace lzh
