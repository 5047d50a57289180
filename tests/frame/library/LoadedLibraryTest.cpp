/*
 * Tests the built shared library from outside, through its exported entry points, the registry and
 * its file on disk. The fixture points the registry at a fresh temporary file, the library
 * registers itself there, and the tests then look its classes up as a container would. The first
 * test follows that path to a factory and a live instance, the second to the toolbox bitmaps
 * stored in the file. Registration has to come before any lookup, and both tests unregister before
 * they close the library.
 */
#include "frame/ToolboxBitmaps.h"
#include "frame/TypeLibrary.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Registry.h"
#include "platform/gdi/Gdi.h"
#include "platform/resources/ElfResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>

namespace tavelo::frame {
namespace {

namespace fs = std::filesystem;
namespace gdi = platform::gdi;
namespace resources = platform::resources;

// A registry file of the test's own. The loaded library keeps its own copy of the registry
// code, which finds the file through the environment.
class LoadedLibrary : public ::testing::Test {
  protected:
    // The process id keeps test processes that run at the same time apart, and anything left under
    // that name by an earlier run is cleared first. The variable is set before a test loads the
    // library, so registration goes to this file and not to the user's registry.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tavelo-library-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The value is copied into a string at once, since the pointer from getenv may not survive
        // the setenv below.
        if (const char* old = std::getenv("TAVELO_REGISTRY")) oldRegistry_ = old;
        ::setenv("TAVELO_REGISTRY", (dir_ / "registry.json").c_str(), 1);
    }
    void TearDown() override {
        // An empty saved value stands for a variable that was not set, so it is removed again
        // instead of being restored.
        if (oldRegistry_.empty())
            ::unsetenv("TAVELO_REGISTRY");
        else
            ::setenv("TAVELO_REGISTRY", oldRegistry_.c_str(), 1);
        fs::remove_all(dir_);
    }

    fs::path dir_;
    std::string oldRegistry_;
};

// The built library, loaded the way a container loads it: it registers its own file as the
// server, and the registry then leads back to it and to its DateBox factory.
TEST_F(LoadedLibrary, RegistersItselfAndHandsOutItsFactories) {
    // Resolved to its canonical form so that the comparison with the registered path does not
    // depend on links or relative parts.
    const fs::path library = fs::canonical(TAVELO_LIBRARY_FILE);
    // RTLD_NOW resolves every function at load time, so an unresolved one fails here and not in a
    // later call. RTLD_LOCAL keeps the library's symbols out of the global scope, which is why the
    // entry points are fetched by name below.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    // Reports a missing export by name without stopping. A fatal assertion cannot be used in a
    // lambda that returns a value, so the test is ended by the ASSERT_TRUE further down, before a
    // null pointer could be called.
    auto entry = [&](const char* name) {
        void* symbol = ::dlsym(handle, name);
        EXPECT_NE(symbol, nullptr) << name;
        return symbol;
    };
    auto registerServer = reinterpret_cast<com::DllRegisterServerFn>(entry("DllRegisterServer"));
    auto unregisterServer =
        reinterpret_cast<com::DllUnregisterServerFn>(entry("DllUnregisterServer"));
    auto canUnloadNow = reinterpret_cast<com::DllCanUnloadNowFn>(entry("DllCanUnloadNow"));
    ASSERT_NE(entry("DllGetClassObject"), nullptr);
    ASSERT_TRUE(registerServer && unregisterServer && canUnloadNow);

    ASSERT_EQ(registerServer(), com::S_OK);
    // Listed exactly when the library hands out a factory for it.
    auto getClassObject = reinterpret_cast<com::DllGetClassObjectFn>(entry("DllGetClassObject"));
    const std::pair<const char*, com::CLSID> classes[] = {{"DateBox", CLSID_DateBox},
                                                          {"CommandBox", CLSID_CommandBox},
                                                          {"ProgressBox", CLSID_ProgressBox},
                                                          {"General", CLSID_General}};
    for (const auto& [name, clsid] : classes) {
        void* out = nullptr;
        // Two yes-or-no answers are compared: whether the registry lists the class, and whether
        // the library supplies its factory. A class passes with both or with neither, but not with
        // only one.
        EXPECT_EQ(com::FindClass(std::string("Tavelo.") + name).has_value(),
                  getClassObject(&clsid, &com::IID_IClassFactory, &out) == com::S_OK)
            << name;
    }
    auto record = com::FindClass("Tavelo.DateBox");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(fs::canonical(record->serverPath), library);
    EXPECT_EQ(record->clsid, CLSID_DateBox);
    EXPECT_EQ(record->miscStatus, 0x20191u);
    EXPECT_EQ(record->toolboxBitmap, DateBoxBitmapResource);
    EXPECT_EQ(record->threadingModel, "Apartment");
    ASSERT_TRUE(record->typeLib.has_value());
    EXPECT_EQ(*record->typeLib, LIBID_Tavelo);
    EXPECT_EQ(record->typeLibVersion, "2.1");

    // This factory is reached through the registry record alone, without the handle opened above.
    // Holding it does not count as use of the library, as the next check of canUnloadNow shows.
    com::ClassFactory& factory = com::ServerLibraries::Instance().GetFactory(*record);
    EXPECT_EQ(factory.Clsid(), CLSID_DateBox);
    EXPECT_EQ(canUnloadNow(), com::S_OK);
    {
        // An instance made by the loaded library answers as a DateBox, and keeps the
        // library from being unloaded while it lives.
        com::DispatchPtr box = com::CreateObject("Tavelo.DateBox");
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(com::TypeOf(*box, IID__DateBox_v0));
        EXPECT_EQ(box->IdOfName("MaxDate"), 0x68030014);
        // The question goes through the test's own handle while the object came by way of the
        // registry. Both must therefore be the same loaded copy, sharing one count of live
        // objects. The object is released at the closing brace, after which the answer is S_OK
        // again.
        EXPECT_EQ(canUnloadNow(), com::S_FALSE);
    }
    EXPECT_EQ(canUnloadNow(), com::S_OK);

    ASSERT_EQ(unregisterServer(), com::S_OK);
    EXPECT_FALSE(com::FindClass("Tavelo.DateBox").has_value());
    ::dlclose(handle);
}

// The toolbox bitmaps read out of the library file, unloaded, are the ones the library hands
// out; the registry's "path, resource" leads a container to them.
TEST_F(LoadedLibrary, ToolboxBitmapsAreReadOutOfTheLibraryFile) {
    const fs::path library = fs::canonical(TAVELO_LIBRARY_FILE);
    const int ids[] = {ProgressBoxBitmapResource, CommandBoxBitmapResource, DateBoxBitmapResource};
    for (int id : ids) {
        // Read before the library is loaded below, so the bytes come from the file itself. They
        // are compared with ToolboxBitmap as linked into the test program.
        const auto bytes = resources::ReadResource(library, static_cast<std::uint32_t>(id));
        const auto expected = ToolboxBitmap(id);
        EXPECT_EQ(bytes, std::vector<std::uint8_t>(expected.begin(), expected.end())) << id;
        // Guards the fixed offsets read next, the highest of which is 28.
        ASSERT_GE(bytes.size(), 30u);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[28], 24) << "bits per pixel of " << id;
    }
    // Reading an identifier that is not in the file has to throw. Without ADD_FAILURE the test
    // would pass quietly if the call returned, and the message must name the resource that was
    // asked for.
    try {
        resources::ReadResource(library, 30003);
        ADD_FAILURE() << "resource 30003 read";
    } catch (const resources::ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("no resource 30003"), std::string::npos) << e.what();
    }

    // Loaded only now, because registering requires running the library's own code.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    auto registerServer =
        reinterpret_cast<com::DllRegisterServerFn>(::dlsym(handle, "DllRegisterServer"));
    auto unregisterServer =
        reinterpret_cast<com::DllUnregisterServerFn>(::dlsym(handle, "DllUnregisterServer"));
    ASSERT_TRUE(registerServer && unregisterServer);
    ASSERT_EQ(registerServer(), com::S_OK);
    const std::pair<const char*, int> classes[] = {
        {"Tavelo.DateBox", DateBoxBitmapResource},
        {"Tavelo.CommandBox", CommandBoxBitmapResource},
        {"Tavelo.ProgressBox", ProgressBoxBitmapResource}};
    for (const auto& [progId, id] : classes) {
        auto record = com::FindClass(progId);
        ASSERT_TRUE(record.has_value()) << progId;
        EXPECT_EQ(fs::canonical(record->toolboxBitmapFile), library) << progId;
        const auto expected = ToolboxBitmap(id);
        // The record alone must be enough to fetch the picture: the file and the resource number
        // both come from the registry.
        EXPECT_EQ(com::ToolboxBitmapBytes(*record),
                  std::vector<std::uint8_t>(expected.begin(), expected.end()))
            << progId;
        // The caller owns this bitmap and deletes it at the end of each round.
        gdi::HBITMAP bitmap = com::LoadToolboxBitmap(*record);
        gdi::BITMAP info{};
        ASSERT_NE(gdi::GetObjectA(bitmap, static_cast<int>(sizeof info), &info), 0) << progId;
        EXPECT_EQ(info.bmWidth, ToolboxBitmapWidth);
        EXPECT_EQ(info.bmHeight, ToolboxBitmapHeight);
        EXPECT_EQ(info.bmBitsPixel, 24);
        gdi::DeleteObject(bitmap);
    }
    // A registration that names a file without the resource: a clear error.
    auto record = com::FindClass("Tavelo.DateBox");
    ASSERT_TRUE(record.has_value());
    // Changes only the local record, not the registry. The fixture's directory exists, but nothing
    // creates this file in it, so the failure comes from the missing file and not from a missing
    // resource.
    record->toolboxBitmapFile = dir_ / "gone.so";
    try {
        com::ToolboxBitmapBytes(*record);
        ADD_FAILURE() << "read from a missing file";
    } catch (const resources::ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("no such file"), std::string::npos) << e.what();
    }
    ASSERT_EQ(unregisterServer(), com::S_OK);
    ::dlclose(handle);
}

} // namespace
} // namespace tavelo::frame
