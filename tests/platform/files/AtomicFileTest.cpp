// Atomic replacement of a file: what it keeps of the file it replaces (mode, links) and
// which temporary files it cleans up.
#include "platform/files/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavelo::platform::files {
namespace {

namespace fs = std::filesystem;

// Fixture that gives a test an empty directory of its own. The process id and the test's name are
// part of the path, so test programs running side by side do not meet in one place.
class AtomicFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tavelo-files-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left a directory of this name, if its process
        // id has come round again. Names() must see just what the current test made.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the caller goes on. An existing file is emptied and keeps its mode.
    static void Write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    // Follows symbolic links and drops the file type bits: a regular file with st_mode 0100640
    // gives 0640.
    static unsigned Mode(const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.insert(e.path().filename().string());
        return names;
    }
    // The id of a process that has run and is gone.
    static pid_t DeadPid() {
        const pid_t child = ::fork();
        // _exit ends the child without running the exit handlers or flushing the buffers it
        // inherited from the test program.
        if (child == 0) ::_exit(0);
        // Without the wait the child would stay a zombie, whose id still counts as in use.
        int status = 0;
        ::waitpid(child, &status, 0);
        return child;
    }

    fs::path dir_;
};

TEST_F(AtomicFile, KeepsTheModeOfTheFileItReplaces) {
    const fs::path file = dir_ / "form.json";
    // 0444 leaves even the owner no right to write, so an ordinary user cannot save by opening the
    // old file for writing.
    for (const unsigned mode : {0600u, 0640u, 0604u, 0444u, 0751u}) {
        SCOPED_TRACE(mode);
        Write(file, "old");
        ::chmod(file.c_str(), mode);
        ReplaceFileAtomically(file, "new");
        EXPECT_EQ(Read(file), "new");
        EXPECT_EQ(Mode(file), mode);
        ::chmod(file.c_str(), 0600);
        fs::remove(file);
    }
    EXPECT_TRUE(Names().empty()); // no temporary left
}

TEST_F(AtomicFile, ANewFileGetsTheUsualModeLessTheUmask) {
    for (const mode_t mask : {022u, 077u, 002u}) {
        SCOPED_TRACE(mask);
        // The mask belongs to the whole process, so it is put back right after the save. 022 gives
        // 0644, 077 gives 0600 and 002 gives 0664.
        const mode_t old = ::umask(mask);
        ReplaceFileAtomically(dir_ / "new.json", "x");
        ::umask(old);
        EXPECT_EQ(Mode(dir_ / "new.json"), 0666u & ~mask);
        // Otherwise the next round would replace this file and take over its mode instead of
        // creating a new one.
        fs::remove(dir_ / "new.json");
    }
}

TEST_F(AtomicFile, WritesThroughSymbolicLinksToTheirTarget) {
    fs::create_directories(dir_ / "real");
    // The target lies in another folder than the links, so the relative link has to be resolved
    // from the folder of the link itself.
    const fs::path target = dir_ / "real" / "registry.json";
    const struct {
        const char* what;
        fs::path link;
        fs::path points; // what the link holds
    } cases[] = {
        {"absolute", dir_ / "abs.json", target},
        {"relative", dir_ / "rel.json", fs::path("real") / "registry.json"},
        {"chain", dir_ / "chain.json", "abs.json"},
    };
    for (const auto& c : cases)
        fs::create_symlink(c.points, c.link);
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(target, "old");
        ::chmod(target.c_str(), 0600);
        const std::string text = "saved " + std::to_string(++round);
        ReplaceFileAtomically(c.link, text);
        // symlink_status looks at the link itself. Renaming the new file over the link, and not
        // over its target, would leave a regular file here.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(c.link)));
        EXPECT_EQ(fs::read_symlink(c.link), c.points);
        EXPECT_EQ(Read(target), text);
        EXPECT_EQ(Mode(target), 0600u);
        EXPECT_EQ(FollowLinks(c.link).lexically_normal(), target.lexically_normal());
    }
    // A dangling link creates the file it leads to.
    fs::create_symlink("later.json", dir_ / "dangling.json");
    ReplaceFileAtomically(dir_ / "dangling.json", "first");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "dangling.json")));
    EXPECT_EQ(Read(dir_ / "later.json"), "first");
    // A loop of links is refused.
    fs::create_symlink("loop-b", dir_ / "loop-a");
    fs::create_symlink("loop-a", dir_ / "loop-b");
    EXPECT_THROW(ReplaceFileAtomically(dir_ / "loop-a", "x"), FileWriteError);
}

TEST_F(AtomicFile, ADirectoryOrAMissingFolderIsRefusedWithTheReason) {
    fs::create_directories(dir_ / "sub");
    try {
        ReplaceFileAtomically(dir_ / "sub", "x");
        ADD_FAILURE();
    } catch (const FileWriteError& e) {
        EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos);
    }
    EXPECT_THROW(ReplaceFileAtomically(dir_ / "missing" / "f.json", "x"), FileWriteError);
    EXPECT_TRUE(fs::is_directory(dir_ / "sub"));
}

// Only our own temporaries of the same target whose process is gone are removed.
TEST_F(AtomicFile, ASaveRemovesOnlyStaleTemporariesOfItsOwn) {
    const std::string dead = std::to_string(DeadPid());
    const std::string self = std::to_string(::getpid());
    // The name form is a dot, the target's name, a process id, six characters and ".tmp". The
    // names that stay break this form, belong to another target or carry the id of a running
    // process.
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".form.json." + dead + ".a1B2c3.tmp", true},   // a killed save
        {".form.json." + dead + ".zzzzzz.tmp", true},   // another one
        {".form.json." + self + ".a1B2c3.tmp", false},  // this process: may be saving now
        {".form.json.1.a1B2c3.tmp", false},             // a live process
        {".other.json." + dead + ".a1B2c3.tmp", false}, // another target's
        {".form.json." + dead + ".a1B2c.tmp", false},   // not our name form
        {".form.json." + dead + ".a1B2c3.tmp~", false}, //
        {"form.json." + dead + ".a1B2c3.tmp", false},   //
        {".form.json.backup", false},                   //
    };
    for (const auto& c : cases)
        Write(dir_ / c.name, "left");
    // The name fits the form in every part, so being a directory is what keeps it.
    fs::create_directories(dir_ / (".form.json." + dead + ".dirdir.tmp")); // not a file
    ReplaceFileAtomically(dir_ / "form.json", "saved");
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(dir_ / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(dir_ / (".form.json." + dead + ".dirdir.tmp")));
    EXPECT_EQ(Read(dir_ / "form.json"), "saved");
    // The save above already took both stale files, so a second pass counts none.
    EXPECT_EQ(RemoveStaleTemporaries(dir_ / "form.json"), 0u);
}

} // namespace
} // namespace tavelo::platform::files
