/*
 * Saves go through one path: links are resolved, leftovers of killed saves are swept, the contents
 * are written to a uniquely named file beside the target, owner and mode are copied, and the data
 * is flushed before the rename. That order matters: until the rename the target is untouched, so a
 * failure before it only has to delete the temporary file. The temporary name ties saving to
 * sweeping: what the save composes from prefix, process id, tag and suffix, the sweep must be able
 * to parse back.
 */
#include "platform/files/AtomicFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavelo::platform::files {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinks = 40; // as the kernel allows on one path
constexpr std::size_t kTagLength = 6;
constexpr std::string_view kSuffix = ".tmp";

// errno is read at the moment of the call, so the text describes whichever call set it last.
std::string Reason() {
    return std::strerror(errno);
}

// Must accept each character RandomTag can draw, or stale files would go unrecognised.
bool IsAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string TemporaryPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".";
}

// The process id in the name of one of our temporary files of `target`, or -1.
long long TemporaryOwnerPid(std::string_view name, const std::string& prefix) {
    // For target a.txt, the name ".a.txt.123.Ab3x9Z.tmp" leaves "123.Ab3x9Z.tmp" after the prefix,
    // which gives process id 123.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return -1;
    name.remove_prefix(prefix.size());
    std::size_t digits = 0;
    long long pid = 0;
    // Ten digits at most keep the number far from overflow; an eleventh digit fails the dot test
    // below.
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9' && digits < 10)
        pid = pid * 10 + (name[digits++] - '0');
    if (digits == 0 || pid <= 0) return -1;
    name.remove_prefix(digits);
    // The rest must be exactly a dot, the tag and the suffix: 1 + 6 + 4 = 11 characters.
    if (name.size() != 1 + kTagLength + kSuffix.size() || name[0] != '.') return -1;
    for (std::size_t i = 1; i <= kTagLength; ++i)
        if (!IsAlnum(name[i])) return -1;
    if (name.substr(1 + kTagLength) != kSuffix) return -1;
    return pid;
}

bool ProcessGone(long long pid) {
    // Tested before the cast, which could otherwise turn a large number into the id of some other
    // process.
    if (pid > INT32_MAX) return true; // no such process can exist
    // Signal 0 delivers nothing and only checks for existence. Failing with EPERM means the
    // process runs under another user, so only ESRCH counts as gone.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Tags need not be unique, since the exclusive open in ReplaceFileAtomically detects a clash and
// draws again. The alphabet's size less its terminating zero is 62.
std::string RandomTag() {
    static constexpr char alphabet[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    thread_local std::mt19937_64 engine{std::random_device{}() ^
                                        (static_cast<std::uint64_t>(::getpid()) << 32)};
    std::string tag(kTagLength, '0');
    for (char& c : tag)
        c = alphabet[engine() % (sizeof alphabet - 1)];
    return tag;
}

// Writes all of `contents`, retrying short writes.
bool WriteAll(int fd, std::string_view contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, because retrying it could loop for ever.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Flushing the directory makes the rename itself survive a power loss. Errors are ignored, as the
// new file is already in place.
void SyncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return; // the rename stands; only its durability is less certain
    ::fsync(fd);
    ::close(fd);
}

} // namespace

fs::path FollowLinks(const fs::path& path) {
    fs::path p = path;
    // Allows 40 links to be followed; the last pass only checks that the 40th led to something
    // other than a link.
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(p, ec);
        // A path that cannot be examined, such as a missing file, is returned as it stands, so a
        // dangling link yields the name to create.
        if (ec || !fs::is_symlink(st)) return p;
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) throw FileWriteError("cannot read the link " + p.string() + ": " + ec.message());
        // A relative link counts from the link's own directory: /a/link to b/c gives /a/b/c.
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    throw FileWriteError("too many levels of symbolic links at " + path.string());
}

std::size_t RemoveStaleTemporaries(const fs::path& target) {
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string prefix = TemporaryPrefix(target);
    const long long self = ::getpid();
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const long long pid = TemporaryOwnerPid(name, prefix);
        // Our own id is skipped because another thread may be in the middle of a save.
        if (pid < 0 || pid == self) continue;
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link with a matching name is not taken
        // for a regular file.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if (ProcessGone(pid) && ::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

void ReplaceFileAtomically(const fs::path& path, std::string_view contents) {
    // Resolving first puts the temporary file in the real file's directory, where the rename can
    // replace it without touching the link.
    const fs::path target = FollowLinks(path);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    RemoveStaleTemporaries(target);

    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        throw FileWriteError("cannot replace " + path.string() + ": not a regular file");

    // A new file is created as any file would be (0666 less the umask); a replacement starts
    // private and takes the old file's owner and mode before it becomes visible.
    const std::string prefix = TemporaryPrefix(target) + std::to_string(::getpid()) + ".";
    fs::path temp;
    int fd = -1;
    // O_EXCL refuses an existing name, and only that error leads to another tag; other errors end
    // the save at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir / (prefix + RandomTag() + std::string(kSuffix));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            throw FileWriteError("cannot write in " + dir.string() + ": " + Reason());
    }
    if (fd < 0) throw FileWriteError("cannot write in " + dir.string() + ": " + Reason());
    // Callers build the message before the call, so the cleanup here cannot change the errno it
    // reports.
    auto fail = [&](const std::string& why) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw FileWriteError(why);
    };
    if (!WriteAll(fd, contents)) fail("cannot write " + path.string() + ": " + Reason());
    if (exists) {
        // The owner where we may: another user's file keeps at least its group when we
        // belong to it; otherwise it becomes ours, as any rewrite by us would.
        if ((existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
            ::fchown(fd, existing.st_uid, existing.st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid) != 0) {
            // Neither: the new file is ours, with the old mode.
        }
        // After chown, which clears the set-id bits.
        if (::fchmod(fd, existing.st_mode & 07777) != 0)
            fail("cannot write " + path.string() + ": " + Reason());
    }
    // Without this flush before the rename, a crash could leave the new name pointing at
    // incomplete data.
    if (::fsync(fd) != 0) fail("cannot write " + path.string() + ": " + Reason());
    // Handled apart from fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        throw FileWriteError("cannot write " + path.string() + ": " + Reason());
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        // Taken before unlink, which may overwrite errno.
        const std::string why = Reason();
        ::unlink(temp.c_str());
        throw FileWriteError("cannot replace " + path.string() + ": " + why);
    }
    SyncDirectory(dir);
}

} // namespace tavelo::platform::files
