// Temporary files of lha64 runs and the sweep that clears those of dead runs.
//
// Every run writes into hidden temporaries named ".NAME.lha64-SUFFIX" (NAME
// the file they will replace, SUFFIX 16 hex digits) and renames them into
// place when complete. A run killed with SIGKILL cannot remove its own, so a
// later run on an archive in the same folder does. Such a sweep removes only
// what is provably a temporary of lha64, and only when no run owns it:
//  - the SUFFIX is a mark computed from the file's inode number, so a file
//    that merely looks like a temporary (".notes.lha64-0123456789abcdef",
//    named by a user or copied) is never taken for one;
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

#include <string>
#include <string_view>

namespace lzh {

// Does a folder entry name have the form of a temporary of lha64: "." + at
// least one byte + ".lha64-" + 16 lowercase hex digits? (The sweep also
// checks that the digits are the mark of the file's inode.)
bool isTempName(std::string_view name);

// The temporary name for a file called near: near cut to at most 64 bytes
// (at a UTF-8 character boundary) so the name stays within NAME_MAX.
std::string tempStem(const std::string &near);

// Creates ".near.lha64-SUFFIX" in dirFd (O_EXCL, O_NOFOLLOW, the given mode)
// and returns its descriptor, opened for reading and writing and holding the
// exclusive lock; sets name. The lock stays as long as the descriptor or a
// dup of it is open. Returns -1 with errno set on failure.
int createLockedTemp(int dirFd, const std::string &near, mode_t mode, std::string &name);

// Removes from the folder dirFd every regular file with a temporary name
// marked for its inode whose lock is free (its run has ended). Never follows
// a link, never touches another kind of entry, an unmarked or a locked file.
// Returns how many files were removed; folders that cannot be read are left
// alone. lha64 sweeps only the folder of the archive it works on: the
// folders an extraction writes into are named by the archive, and must not
// become a way to aim the sweep.
std::size_t sweepStaleTemps(int dirFd);

}  // namespace lzh
