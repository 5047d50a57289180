/*
 * Tests the file-backed registry and the server registration built on it. Every test runs in a
 * directory of its own, to which TAVELO_REGISTRY points, so store objects opened on that path, and
 * code that asks for the default path, meet in one file. The tests follow that file from plain
 * reads and writes through bad content, rival writers, interrupted saves and a held lock, and end
 * with a plug-in that registers itself, makes objects by ProgID and unregisters, and a class whose
 * library is missing.
 */
#include "Gadget.h"

#include "platform/automation/RuntimeError.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

using namespace tavelo::platform::com;
namespace fs = std::filesystem;

namespace {

// Each test gets its own store file, also for code (the plug-in) that reads the environment.
class RegistryFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tavelo-registry-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so an earlier run that was cut short may have left a directory
        // of this name; an old store would change the results.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "registry.json";
        const char* old = std::getenv("TAVELO_REGISTRY");
        // Copied now, because the setenv below may invalidate the pointer getenv returned.
        oldEnv_ = old ? old : "";
        hadEnv_ = old != nullptr;
        ::setenv("TAVELO_REGISTRY", file_.c_str(), 1);
    }
    void TearDown() override {
        // An unset variable and an empty one are kept apart, so hadEnv_ decides between restoring
        // and unsetting.
        if (hadEnv_)
            ::setenv("TAVELO_REGISTRY", oldEnv_.c_str(), 1);
        else
            ::unsetenv("TAVELO_REGISTRY");
        // A path set by code outranks the environment, so one left behind would lead later tests
        // into a deleted directory.
        SetDefaultRegistryPath({});
        fs::remove_all(dir_);
    }
    static std::string ReadAll(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_, file_;
    std::string oldEnv_;
    bool hadEnv_ = false;
};

} // namespace

TEST_F(RegistryFixture, KeysAndValuesPersistAndIgnoreCase) {
    RegistryStore store(file_);
    store.SetValue("CLSID\\{X}\\InprocServer32", "", std::string("/lib/a.so"));
    store.SetValue("CLSID\\{X}\\InprocServer32", "ThreadingModel", std::string("Apartment"));
    store.SetValue("Software\\Numbers", "Count", std::uint32_t{7});

    RegistryStore again(file_); // a second opener sees the file, not a cache
    EXPECT_EQ(again.GetString("clsid\\{x}\\inprocserver32"), "/lib/a.so");
    EXPECT_EQ(again.GetString("CLSID\\{X}\\InprocServer32", "threadingmodel"), "Apartment");
    // std::get throws if the value came back as another type, so the stored number must still be a
    // number.
    EXPECT_EQ(std::get<std::uint32_t>(*again.GetValue("Software\\Numbers", "Count")), 7u);
    EXPECT_EQ(again.SubKeys("CLSID"), std::vector<std::string>{"{X}"}); // case as first written
    EXPECT_TRUE(again.DeleteTree("clsid\\{X}"));
    // The deleted key was the parent: its subkeys go with it.
    EXPECT_FALSE(again.KeyExists("CLSID\\{X}\\InprocServer32"));
    EXPECT_FALSE(again.GetValue("CLSID\\{X}\\InprocServer32").has_value());
}

TEST_F(RegistryFixture, DefaultPathFollowsCodeThenEnvironment) {
    EXPECT_EQ(DefaultRegistryPath(), file_);
    SetDefaultRegistryPath(dir_ / "code.json");
    EXPECT_EQ(RegistryStore::Default().Path(), dir_ / "code.json");
    // An empty path withdraws the one set by code; with the variable gone too, the built-in
    // default is left.
    SetDefaultRegistryPath({});
    ::unsetenv("TAVELO_REGISTRY");
    EXPECT_EQ(DefaultRegistryPath().filename(), "registry.json");
    EXPECT_EQ(DefaultRegistryPath().parent_path().filename(), "tavelo");
}

TEST_F(RegistryFixture, AFileThatIsNoRegistryIsRefusedAndLeftAlone) {
    // Four ways to be wrong: text that breaks off, a list instead of an object, a format of the
    // wrong type, and a bare number among the values.
    for (const char* text :
         {"{ \"format\": \"tavelo-registry\", \"root\": ", "[1, 2]", "{\"format\": 5}",
          "{\"format\":\"tavelo-registry\",\"version\":1,\"root\":{\"values\":{\"a\":5}}}"}) {
        { std::ofstream(file_) << text; }
        RegistryStore store(file_);
        EXPECT_THROW(store.SetValue("A", "", std::string("b")), RegistryError) << text;
        EXPECT_THROW(store.GetValue("A"), RegistryError) << text;
        EXPECT_EQ(ReadAll(file_), text);
    }
}

TEST_F(RegistryFixture, TwoWritersLoseNothing) {
    constexpr int perWriter = 40;
    // Each save rewrites a file both share; if the read and the write were not under one lock, one
    // writer could put back an old copy and drop the other's keys.
    auto writer = [&](int id) {
        RegistryStore store(file_); // each writer its own store object, as two processes
        for (int i = 0; i < perWriter; ++i)
            store.SetValue("W" + std::to_string(id) + "\\K" + std::to_string(i), "",
                           std::uint32_t(i));
    };
    std::thread a(writer, 1), b(writer, 2);
    a.join();
    b.join();
    RegistryStore store(file_);
    // The keys differ, W1\K0 to K39 and W2\K0 to K39, so a lost update shows as a count below 40.
    EXPECT_EQ(store.SubKeys("W1").size(), std::size_t{perWriter});
    EXPECT_EQ(store.SubKeys("W2").size(), std::size_t{perWriter});
    std::set<std::string> names; // no temporary left behind
    for (const auto& entry : fs::directory_iterator(dir_))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"registry.json", "registry.json.lock"}));
}

// A save keeps the store's permissions, writes through a link to its target, and removes
// the temporary file a killed save left.
TEST_F(RegistryFixture, SavingKeepsTheModeWritesThroughALinkAndCleansUp) {
    RegistryStore(file_).SetValue("A", "", std::string("1"));
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
    // A relative target is resolved from the link's own directory, so this is file_.
    fs::create_symlink("registry.json", dir_ / "link.json");
    // The child exits at once and is waited for, which gives the id of a process that has surely
    // ended; a temporary file bearing it belongs to nobody.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const fs::path left = dir_ / (".registry.json." + std::to_string(gone) + ".Kill3d.tmp");
    { std::ofstream(left) << "half a save"; }

    RegistryStore viaLink(dir_ / "link.json");
    // Replacing the path itself would turn the link into a plain file and leave the target without
    // B.
    viaLink.SetValue("B", "", std::string("2"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "link.json")));
    EXPECT_EQ(RegistryStore(file_).GetString("B"), "2");
    EXPECT_EQ(RegistryStore(file_).GetString("A"), "1");
    EXPECT_EQ(fs::status(file_).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(left));
}

// A holder of the lock that is stopped, not killed, makes others wait only so long: then
// the error names the lock file and the holding process. A killed holder blocks nobody.
TEST_F(RegistryFixture, AStoppedHolderOfTheLockIsNamedAfterABoundedWait) {
    RegistryStore store(file_);
    store.SetValue("A", "", std::string("1"));
    const pid_t holder = ::fork();
    if (holder == 0) {
        // The child stops itself inside Modify, so it keeps the lock and has no chance to release
        // it.
        RegistryStore(file_).Modify([](RegistryKey&) { ::raise(SIGSTOP); });
        ::_exit(0);
    }
    struct Reaped { // whatever fails below, no stopped child and no short timeout is left
        pid_t pid;
        // Read when reaped is built, before the timeout is shortened, so the destructor can put it
        // back even when an ASSERT returns early.
        std::chrono::milliseconds timeout = RegistryLockTimeout();
        ~Reaped() {
            SetRegistryLockTimeout(timeout);
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaped{holder};
    int status = 0;
    // WUNTRACED makes waitpid report a stop as well as an exit; after it the lock is known to be
    // held.
    ASSERT_EQ(::waitpid(holder, &status, WUNTRACED), holder);
    ASSERT_TRUE(WIFSTOPPED(status));

    SetRegistryLockTimeout(std::chrono::milliseconds(200));
    for (int reading = 0; reading < 2; ++reading) {
        try {
            if (reading)
                (void)store.GetString("A");
            else
                store.SetValue("A", "", std::string("2"));
            // Not a fatal failure, so the loop goes on and the child is still killed below.
            ADD_FAILURE() << "went past a held lock";
        } catch (const RegistryError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(file_.string() + ".lock"), std::string::npos) << what;
            EXPECT_NE(what.find("process " + std::to_string(holder)), std::string::npos) << what;
        }
    }
    ::kill(holder, SIGKILL);
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    // The child is reaped and its id may be given to another process; 0 keeps the destructor from
    // killing that one.
    reaped.pid = 0;
    store.SetValue("A", "", std::string("3")); // the lock died with its holder
    EXPECT_EQ(store.GetString("A"), "3");
}

TEST_F(RegistryFixture, AServerRegistersIsCreatedByProgIdAndUnregisters) {
    void* lib = ::dlopen(TAVELO_TEST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    auto reg = reinterpret_cast<DllRegisterServerFn>(::dlsym(lib, "DllRegisterServer"));
    auto unreg = reinterpret_cast<DllUnregisterServerFn>(::dlsym(lib, "DllUnregisterServer"));
    auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(lib, "DllCanUnloadNow"));
    ASSERT_TRUE(reg && unreg && canUnload);

    ASSERT_EQ(reg(), S_OK);
    RegistryStore store(file_);
    const std::string clsid = gadget::Library().CoClass("Gadget").Clsid().ToString();
    const std::string libid = gadget::Library().LibId().ToString();
    const std::string path = fs::absolute(TAVELO_TEST_PLUGIN).string();
    EXPECT_EQ(store.GetString("CLSID\\" + clsid), "Gadget");
    EXPECT_EQ(store.GetString("CLSID\\" + clsid + "\\InprocServer32"), path);
    EXPECT_EQ(store.GetString("CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel"),
              "Apartment");
    EXPECT_EQ(store.GetString("CLSID\\" + clsid + "\\ProgID"), "TestLib.Gadget");
    EXPECT_EQ(store.GetString("TestLib.Gadget\\CLSID"), clsid);
    EXPECT_TRUE(store.KeyExists("CLSID\\" + clsid + "\\Control"));
    // The number is kept as decimal text here: 0x20191 is written as 131473.
    EXPECT_EQ(store.GetString("CLSID\\" + clsid + "\\MiscStatus\\1"), std::to_string(0x20191));
    EXPECT_EQ(store.GetString("CLSID\\" + clsid + "\\ToolboxBitmap32"), path + ", 30002");
    EXPECT_EQ(store.GetString("CLSID\\" + clsid + "\\TypeLib"), libid);
    EXPECT_EQ(store.GetString("TypeLib\\" + libid + "\\1.2"), "Test library");
    EXPECT_EQ(store.GetString("TypeLib\\" + libid + "\\1.2\\409\\win32"), path);
    EXPECT_EQ(store.GetString("TypeLib\\" + libid + "\\1.2\\FLAGS"), "2");

    auto record = FindClass("TestLib.Gadget");
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->isControl);
    EXPECT_EQ(record->miscStatus, 0x20191u);
    EXPECT_EQ(record->toolboxBitmap, 30002);
    EXPECT_EQ(FindClass(clsid)->progId, "TestLib.Gadget");

    {
        // The block limits the object's life, as the library may be unloaded only when no object
        // of it is left.
        DispatchPtr object = CreateObject("TestLib.Gadget");
        ASSERT_NE(object, nullptr);
        SetProperty(*object, "Caption", "made through dlopen");
        EXPECT_EQ(GetProperty(*object, "caption"),
                  tavelo::platform::automation::Variant("made through dlopen"));
        EXPECT_EQ(canUnload(), S_FALSE); // an object of the library is alive
    }
    EXPECT_EQ(canUnload(), S_OK);

    ASSERT_EQ(unreg(), S_OK);
    EXPECT_FALSE(store.KeyExists("CLSID\\" + clsid));
    EXPECT_FALSE(store.KeyExists("TestLib.Gadget"));
    EXPECT_FALSE(store.KeyExists("TypeLib\\" + libid));
    EXPECT_FALSE(FindClass("TestLib.Gadget").has_value());
    try {
        CreateObject("TestLib.Gadget");
        FAIL() << "an unregistered class was created";
    } catch (const tavelo::platform::automation::RuntimeError& e) {
        EXPECT_EQ(e.number(), CannotCreateObject);
    }
    ::dlclose(lib);
}

TEST_F(RegistryFixture, AMissingServerLibraryGivesACreationError) {
    RegistryStore store(file_);
    const std::string clsid = "{11111111-2222-3333-4444-555555555555}";
    // The registration is complete enough to be followed from ProgID to CLSID to path; the failure
    // comes when the library is loaded, and the message has to name it.
    store.SetValue("Nowhere.Thing\\CLSID", "", clsid);
    store.SetValue("CLSID\\" + clsid + "\\InprocServer32", "", (dir_ / "missing.so").string());
    try {
        CreateObject("Nowhere.Thing");
        FAIL();
    } catch (const tavelo::platform::automation::RuntimeError& e) {
        EXPECT_EQ(e.number(), CannotCreateObject);
        EXPECT_NE(std::string(e.what()).find("missing.so"), std::string::npos);
    }
}
