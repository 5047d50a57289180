/*
 * Runs the library's exported entry points in-process and checks what they leave in the registry
 * and when they let the library unload. Registration and class lookup both depend on one
 * process-wide table of class factories, which the tests fill with Probe objects in place of real
 * controls. No test takes a factory out again, so the tests use different classes: the check that
 * CommandBox is unavailable holds only while nothing has registered it earlier in the same
 * process.
 */
#include "frame/EntryPoints.h"

#include "frame/ClassFactories.h"
#include "frame/TypeLibrary.h"

#include "Probe.h"

#include "platform/com/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace tavelo::frame {
namespace {

namespace fs = std::filesystem;

// Each test registers into a registry file of its own.
class EntryPoints : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep parallel runs out of each other's folder.
        dir_ = fs::temp_directory_path() /
               ("tavelo-frame-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Redirected before any entry point runs, so registration writes here and not to the
        // default registry.
        com::SetDefaultRegistryPath(dir_ / "registry.json");
    }
    void TearDown() override {
        com::SetDefaultRegistryPath({});
        fs::remove_all(dir_);
    }
    com::RegistryStore Store() const { return com::RegistryStore(dir_ / "registry.json"); }

    fs::path dir_;
};

// Builds the path of a class key, "CLSID\{...}", or of a subkey such as "CLSID\{...}\ProgID"; a
// null sub means the class key itself.
std::string Key(const com::CLSID& clsid, const char* sub = nullptr) {
    std::string k = "CLSID\\" + clsid.ToString();
    if (sub) k += std::string("\\") + sub;
    return k;
}

struct Row {
    const char* cls;
    com::CLSID clsid;
    bool control;
    const char* misc; // decimal, as the registry keeps it
    // Only the end of the stored value, compared with ends_with, because the text before it is not
    // fixed here.
    const char* bitmap;
};
// The test below takes rows[0] as DateBox, so that row has to stay first.
const Row rows[] = {
    {"DateBox", CLSID_DateBox, true, "131473", ", 30002"},
    {"CommandBox", CLSID_CommandBox, true, "201105", ", 30001"},
    {"ProgressBox", CLSID_ProgressBox, true, "147857", ", 30000"},
    {"General", CLSID_General, false, nullptr, nullptr},
};

// A container lists exactly the classes it can create: those with a factory when the
// library registers, whichever they are at that moment.
TEST_F(EntryPoints, RegisterWritesExactlyTheCreatableClassesAndUnregisterRemovesThem) {
    ASSERT_EQ(DllRegisterServer(), com::S_OK);
    // This one store stays in use through the later calls, so its reads must see what the entry
    // points write afterwards.
    auto store = Store();
    int creatable = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cls);
        const std::string progId = std::string("Tavelo.") + row.cls;
        void* out = nullptr;
        // Whether a factory can be had right now is the yardstick: class key, programmatic
        // identifier and lookup must all agree with it.
        const bool hasFactory =
            DllGetClassObject(&row.clsid, &com::IID_IClassFactory, &out) == com::S_OK;
        creatable += hasFactory;
        EXPECT_EQ(store.KeyExists(Key(row.clsid)), hasFactory);
        EXPECT_EQ(store.KeyExists(progId), hasFactory);
        EXPECT_EQ(com::FindClass(progId).has_value(), hasFactory);
    }
    EXPECT_LT(creatable, 4) << "this program links no control; at least General has no factory";

    // A control that registers its factory later is listed by the next registration.
    ASSERT_TRUE(
        RegisterClassFactory(CLSID_DateBox, [] { return std::make_shared<Probe>("DateBox"); }));
    // Registers over the existing entries, with no unregistering in between.
    ASSERT_EQ(DllRegisterServer(), com::S_OK);
    const Row& row = rows[0];
    const std::string progId = "Tavelo.DateBox";
    EXPECT_EQ(store.GetString(Key(row.clsid)), row.cls);
    EXPECT_EQ(store.GetString(Key(row.clsid, "ProgID")), progId);
    EXPECT_EQ(store.GetString(progId + "\\CLSID"), row.clsid.ToString());
    EXPECT_EQ(store.GetString(Key(row.clsid, "InprocServer32"), "ThreadingModel"), "Apartment");
    EXPECT_TRUE(store.KeyExists(Key(row.clsid, "Control")));
    EXPECT_EQ(store.GetString(Key(row.clsid, "MiscStatus\\1")), row.misc);
    auto bitmap = store.GetString(Key(row.clsid, "ToolboxBitmap32"));
    // Must stop here on failure, since the value is dereferenced next.
    ASSERT_TRUE(bitmap.has_value());
    EXPECT_TRUE(bitmap->ends_with(row.bitmap)) << *bitmap;
    EXPECT_EQ(store.GetString(Key(row.clsid, "TypeLib")), LIBID_Tavelo.ToString());
    auto record = com::FindClass(progId);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->clsid, row.clsid);
    EXPECT_TRUE(record->isControl);
    EXPECT_FALSE(record->serverPath.empty());
    EXPECT_FALSE(store.KeyExists(Key(CLSID_General))); // still no factory
    EXPECT_EQ(store.GetString("TypeLib\\" + LIBID_Tavelo.ToString() + "\\2.1"),
              "Morvane - Controlli avanzati Windows");

    ASSERT_EQ(DllUnregisterServer(), com::S_OK);
    // Covers every row, including classes that were never listed.
    for (const auto& r : rows) {
        EXPECT_FALSE(store.KeyExists(Key(r.clsid))) << r.cls;
        EXPECT_FALSE(com::FindClass(std::string("Tavelo.") + r.cls).has_value()) << r.cls;
    }
    // The whole type library key has to go, not just its version subkey.
    EXPECT_FALSE(store.KeyExists("TypeLib\\" + LIBID_Tavelo.ToString()));
}

// Only classes whose control has registered a factory are available; every object made
// and every lock keeps the library loaded.
TEST_F(EntryPoints, ClassObjectsAndUnloading) {
    // Starts non-null so that the null check below proves the failed call cleared it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(DllGetClassObject(&CLSID_CommandBox, &com::IID_IClassFactory, &out),
              com::CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    const com::CLSID unknown = com::Guid::FromString("{00000000-1111-2222-3333-444444444444}");
    EXPECT_EQ(DllGetClassObject(&unknown, &com::IID_IClassFactory, &out),
              com::CLASS_E_CLASSNOTAVAILABLE);
    // A factory is accepted only for a class the library knows; an unknown identifier throws
    // instead of returning false.
    EXPECT_THROW(RegisterClassFactory(unknown, [] { return com::DispatchPtr(); }),
                 std::logic_error);
    // CommandBox has no factory yet, so this result also shows that the null pointer is reported
    // ahead of the missing class.
    EXPECT_EQ(DllGetClassObject(&CLSID_CommandBox, &com::IID_IClassFactory, nullptr),
              com::E_POINTER);

    ASSERT_TRUE(RegisterClassFactory(CLSID_CommandBox,
                                     [] { return std::make_shared<Probe>("CommandBox"); }));
    ASSERT_EQ(DllGetClassObject(&CLSID_CommandBox, &com::IID_IClassFactory, &out), com::S_OK);
    // The pointer travels as void*, so the cast must name exactly the type that was stored.
    auto* factory = static_cast<com::ClassFactory*>(out);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->Clsid(), CLSID_CommandBox);
    // Both routes lead to the same factory object; a request does not make a new one.
    EXPECT_EQ(factory, FindClassFactory(CLSID_CommandBox));

    // Holding the factory pointer alone does not keep the library loaded.
    EXPECT_EQ(DllCanUnloadNow(), com::S_OK);
    auto object = factory->CreateInstance();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE);
    // Drops the only reference, which destroys the object and lets the library go again.
    object.reset();
    EXPECT_EQ(DllCanUnloadNow(), com::S_OK);
    // A lock holds the library with no object alive, and needs its matching unlock.
    factory->LockServer(true);
    EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE);
    factory->LockServer(false);
    EXPECT_EQ(DllCanUnloadNow(), com::S_OK);
}

} // namespace
} // namespace tavelo::frame
