#pragma once
// The registry: a file-backed hierarchical key store standing in for the system registry,
// the class-registration service that a library's four entry points hand straight through
// to, and the container side that finds a class by programmatic identifier or class
// identifier, loads its library by the registered path (dlopen) and asks the library's
// DllGetClassObject for the factory.
//
// The store is one JSON file: by default $XDG_CONFIG_HOME/tavelo/registry.json (or
// ~/.config/tavelo/registry.json), overridden by the environment variable TAVELO_REGISTRY
// and, above both, in code (SetDefaultRegistryPath). Every operation is a transaction on the
// file: it takes an exclusive lock on "<file>.lock" (waiting a bounded time, see
// SetRegistryLockTimeout), reads the file, and — for changes — replaces it atomically
// (files/AtomicFile.h: mode, owner and symbolic links kept, stale temporaries removed). Two writers
// (two processes, or two copies of this code in one process) never lose each other's keys, and a
// crash mid-write leaves the previous file. A store file that cannot be read as a registry raises
// RegistryError and is left untouched. Key paths use '\' between names
// ("CLSID\{…}\InprocServer32"), compare without regard to ASCII case and keep their case
// as first written. The value name "" is the key's default value.
#include "platform/com/ClassFactory.h"
#include "platform/com/Guid.h"
#include "platform/com/TypeInfo.h"
#include "platform/gdi/Gdi.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavelo::platform::com {

class RegistryError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A value: text (REG_SZ) or a 32-bit number (REG_DWORD).
using RegistryValue = std::variant<std::string, std::uint32_t>;

// One key of the tree, with its values and subkeys; used inside a transaction.
class RegistryKey {
  public:
    // The subkey at a relative path (names separated by '\'), created on the way when asked.
    RegistryKey* Find(std::string_view path) noexcept;
    const RegistryKey* Find(std::string_view path) const noexcept;
    RegistryKey& Create(std::string_view path);
    // Removes a subkey with everything below it; false when absent.
    bool Remove(std::string_view path);

    void Set(std::string_view valueName, RegistryValue value);
    const RegistryValue* Get(std::string_view valueName) const noexcept;
    bool RemoveValue(std::string_view valueName);

    const std::string& Name() const noexcept { return name_; }
    std::vector<std::string> SubKeyNames() const;
    std::vector<std::string> ValueNames() const;
    bool Empty() const noexcept { return subkeys_.empty() && values_.empty(); }

  private:
    friend class RegistryStore;
    std::string name_;
    std::map<std::string, RegistryValue> values_;                 // lower-case name -> value
    std::map<std::string, std::string> valueNames_;               // lower-case -> as written
    std::map<std::string, std::unique_ptr<RegistryKey>> subkeys_; // lower-case name -> key
};

class RegistryStore {
  public:
    explicit RegistryStore(std::filesystem::path file) : file_(std::move(file)) {}
    // The store at the default path (see above), resolved at each call.
    static RegistryStore Default();

    const std::filesystem::path& Path() const noexcept { return file_; }

    // Runs `change` on the whole tree under the lock and saves the result atomically. If
    // `change` throws, nothing is saved.
    void Modify(const std::function<void(RegistryKey& root)>& change);
    // Runs `read` on a snapshot of the tree (under the lock while reading the file).
    void Read(const std::function<void(const RegistryKey& root)>& read) const;

    // Single-operation conveniences.
    std::optional<RegistryValue> GetValue(std::string_view keyPath,
                                          std::string_view valueName = {}) const;
    std::optional<std::string> GetString(std::string_view keyPath,
                                         std::string_view valueName = {}) const;
    void SetValue(std::string_view keyPath, std::string_view valueName, RegistryValue value);
    bool KeyExists(std::string_view keyPath) const;
    std::vector<std::string> SubKeys(std::string_view keyPath) const;
    bool DeleteTree(std::string_view keyPath);

  private:
    std::filesystem::path file_;
};

// The default store's path: the code override, else TAVELO_REGISTRY, else the user's
// configuration directory. An empty path clears the code override.
std::filesystem::path DefaultRegistryPath();
void SetDefaultRegistryPath(std::filesystem::path path);

// How long an operation waits for the store's lock before it raises RegistryError naming the
// lock file and the process that holds it (a holder that was stopped, say). A holder that
// dies releases the lock at once.
inline constexpr std::chrono::milliseconds DefaultRegistryLockTimeout{10000};
std::chrono::milliseconds RegistryLockTimeout();
void SetRegistryLockTimeout(std::chrono::milliseconds timeout);

// ---- the class-registration service ----

// One class of a server library, as its registration table lists it.
struct ServerClass {
    const CoClassInfo* coclass = nullptr; // name, CLSID, control flag, interfaces
    std::string progId;                   // "Library.Class"
    std::uint32_t miscStatus = 0;         // OLEMISC bits (controls)
    int toolboxBitmap = 0;                // resource id of the toolbox bitmap, 0 = none
    ClassFactory* factory = nullptr;      // nullptr: not creatable yet, so not registered
};

// What a library's entry points hand through: its type library, its classes, its counts,
// and any address inside the library (to find the library's own file by dladdr).
struct ServerModule {
    const TypeLibrary* typeLibrary = nullptr;
    std::vector<ServerClass> classes;
    ModuleCounts* counts = nullptr;
    const void* addressInModule = nullptr;
    std::string threadingModel = "Apartment";
};

// The keys the service writes (and removes again) for a module at `serverPath`, for each
// class that has a factory (a class without one is left out, and keys an earlier
// registration wrote for it are removed):
//   CLSID\{clsid}                      = class name ("" default value)
//     InprocServer32                   = server path; "ThreadingModel" = threading model
//     ProgID                           = programmatic identifier
//     Control                          (present for controls)
//     MiscStatus                       = "0";  MiscStatus\1 = misc-status word (decimal)
//     ToolboxBitmap32                  = "<server path>, <resource id>"
//     TypeLib                          = "{libid}";  Version = "major.minor"
//   <ProgID>                           = class name;  <ProgID>\CLSID = "{clsid}"
//   TypeLib\{libid}\<major.minor>      = help string
//     FLAGS = library flags (decimal); 0\win32 = server path; HELPDIR = server directory
//     (0 is the library's locale in hex: "409" for 0x409)
//   Interface\{iid}                    = interface name; TypeLib = "{libid}"; Version
HRESULT RegisterServer(const ServerModule& module, RegistryStore store = RegistryStore::Default());
HRESULT UnregisterServer(const ServerModule& module,
                         RegistryStore store = RegistryStore::Default());
// GetClassObject also hands out the module's type library (a `const TypeLibrary*`) for the
// interface IID_ITypeLib, asked with the library's LIBID, one of its CLSIDs or the null GUID:
// a container reads the type information of a loaded library that way.
HRESULT GetClassObject(const ServerModule& module, const CLSID* clsid, const IID* iid, void** out);
inline constexpr IID IID_ITypeLib = Guid::FromString("{3C9F2B70-5D14-4E6A-9B27-0A8E1F4D6C05}");
HRESULT CanUnloadNow(const ServerModule& module);
// The file of the library containing `address` (dladdr); empty when unknown.
std::filesystem::path ModulePath(const void* address);

// The four entry points a server library exports (extern "C").
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
using DllGetClassObjectFn = HRESULT (*)(const CLSID* clsid, const IID* iid, void** out);
using DllCanUnloadNowFn = HRESULT (*)();

// ---- the container side ----

// What the registry says about one class.
struct ClassRecord {
    CLSID clsid;
    std::string className;
    std::string progId;
    std::filesystem::path serverPath;
    std::string threadingModel;
    bool isControl = false;
    std::uint32_t miscStatus = 0;
    int toolboxBitmap = 0;
    std::filesystem::path toolboxBitmapFile; // the file ToolboxBitmap32 names; empty when none
    std::optional<Guid> typeLib;
    std::string typeLibVersion;
};

// The registered class for "Library.Class" or "{clsid}"; nullopt when not registered.
std::optional<ClassRecord> FindClass(std::string_view progIdOrClsid,
                                     RegistryStore store = RegistryStore::Default());

// The class's toolbox bitmap (BMP file bytes), read out of the file its registration names
// without loading that file. Raises resources::ResourceError when the class registers none, or
// the file or the resource is missing or damaged.
std::vector<std::uint8_t> ToolboxBitmapBytes(const ClassRecord& record);
// The same as a bitmap (gdi::DecodeBmp); a resource that is no BMP raises RuntimeError 481.
gdi::HBITMAP LoadToolboxBitmap(const ClassRecord& record);

// Loaded server libraries, kept open while anything may still use them.
class ServerLibraries {
  public:
    // The process's one table of loaded libraries.
    static ServerLibraries& Instance();

    // The class factory of a registered class, loading its library on first use. Failures
    // (not registered, library missing, no entry point, class not available) raise
    // RuntimeError 429 with the reason.
    ClassFactory& GetFactory(const ClassRecord& record);
    // Unloads every library whose DllCanUnloadNow says S_OK; returns how many.
    std::size_t FreeUnused();
    std::size_t LoadedCount() const noexcept { return libraries_.size(); }

    ~ServerLibraries();

  private:
    struct Library {
        std::filesystem::path path;
        void* handle = nullptr;
        DllGetClassObjectFn getClassObject = nullptr;
        DllCanUnloadNowFn canUnloadNow = nullptr;
    };
    std::vector<Library> libraries_;
};

// Creates an instance of a registered class: finds it, loads its library, asks its factory.
DispatchPtr CreateObject(std::string_view progIdOrClsid,
                         RegistryStore store = RegistryStore::Default());

inline constexpr int CannotCreateObject = 429; // runtime error number

} // namespace tavelo::platform::com
