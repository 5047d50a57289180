#pragma once
// Replacing a file atomically: the new contents go to a temporary file beside the target,
// which is then renamed over it, so a reader sees the old file or the new one, never a mix,
// and a crash while saving leaves the old file intact.
//
// The replacement keeps the target's permission bits and, where the process may, its owner
// and group; a new file gets the usual 0666 less the umask. A symbolic link is followed: the
// link stays a link and the file it leads to is replaced (a dangling link creates it).
//
// Temporary files are named ".<target name>.<pid>.<six letters or digits>.tmp". Before each
// save, the temporary files of the same target that are ours and stale are removed: ours
// means a regular file with exactly that name form, owned by this user; stale means that
// the process whose id the name carries no longer runs (a save that was killed). Files of a
// live process, of this process, of another target or of any other name are left alone.
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace tavelo::platform::files {

class FileWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Replaces the file at `path` (or the file its links lead to) with `contents`. Raises
// FileWriteError with the reason when it cannot, leaving any existing file as it was.
void ReplaceFileAtomically(const std::filesystem::path& path, std::string_view contents);

// The file a path names once every symbolic link on its last component is followed; the
// path itself when it is no link. Raises FileWriteError for a loop of links.
std::filesystem::path FollowLinks(const std::filesystem::path& path);

// Removes the stale temporary files of ours beside `target` (see above); returns how many.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& target);

} // namespace tavelo::platform::files
