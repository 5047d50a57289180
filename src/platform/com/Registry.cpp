/*
 * Keeps a tree of named keys in one JSON file and uses it to register, find and load component
 * libraries. A change locks a neighbouring lock file, loads the whole tree, edits it in memory and
 * saves it before the lock goes; a read releases the lock before its callback runs. Registration
 * writes a library's classes in one such change, and FindClass turns the same keys back into a
 * ClassRecord. From that record ServerLibraries loads the library and asks its entry point for a
 * factory, which CreateObject uses. The lock timeout, the path override and the table of loaded
 * libraries are process-wide state.
 */
#include "platform/com/Registry.h"

#include "platform/automation/RuntimeError.h"
#include "platform/files/AtomicFile.h"
#include "platform/gdi/Picture.h"
#include "platform/resources/ElfResources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tavelo::platform::com {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Empty parts are dropped, so leading, trailing and doubled separators do not matter, and an empty
// path gives no parts at all. For "A\B" the first part ends at 1, the second starts at 2 and ends
// at 3, and start then becomes 4, past the size, which ends the loop. The views point into the
// caller's text, which must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Holds the one timeout that SetRegistryLockTimeout writes and FileLock reads once per lock, so a
// change does not affect a wait already under way.
std::chrono::milliseconds& LockTimeout() {
    static std::chrono::milliseconds timeout = DefaultRegistryLockTimeout;
    return timeout;
}

// The process holding a lock on the file open as `fd`, from the kernel's table of locks
// (/proc/locks: "1: FLOCK  ADVISORY  WRITE 4711 08:01:123456 0 EOF"); 0 when unknown.
long HolderOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 0;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream in(line);
        std::string index, kind, mode, access, device; // "1:", "FLOCK", "ADVISORY", "WRITE"
        long pid = 0;
        if (!(in >> index >> kind)) continue;
        // Such a line has "->" where the kind normally stands, which shifts the remaining fields
        // by one; reading on would also name a process that is itself waiting.
        if (kind == "->") continue; // a waiter, listed under the lock it waits for
        if (!(in >> mode >> access >> pid >> device) || kind != "FLOCK") continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        // Device numbers are hexadecimal and the inode is decimal: "08:01:123456" gives major 8,
        // minor 1, inode 123456. An inode is unique only within its device, so the comparison
        // below needs all three.
        if (std::sscanf(device.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
        if (inode == st.st_ino && major == ::major(st.st_dev) && minor == ::minor(st.st_dev) &&
            pid > 0)
            return pid;
    }
    return 0;
}

// An exclusive (or shared) lock on "<store>.lock" for as long as it lives. flock locks
// belong to the open file, so two openers in one process exclude each other too, and the
// kernel drops them when their holder dies. A holder that is stopped is waited for only
// so long: then the lock, and who holds it, is named in the error.
class FileLock {
  public:
    // Tries the lock without blocking and sleeps between tries, since a blocking flock could not
    // give up at a deadline. The constructor either returns holding the lock or throws, except for
    // a shared lock whose file cannot be opened: that one returns with no lock and fd_ at -1.
    FileLock(const fs::path& store, bool exclusive) {
        fs::path lockPath = store;
        // Appends to the file name instead of replacing the extension: registry.json gets
        // registry.json.lock.
        lockPath += ".lock";
        // A failure to create the directory is not reported here; it shows up as the failing open
        // below, with its own error text.
        std::error_code ec;
        if (lockPath.has_parent_path()) fs::create_directories(lockPath.parent_path(), ec);
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            // A read-only location still allows reading without a lock file.
            if (!exclusive) return;
            throw RegistryError("registry: cannot open lock file " + lockPath.string() + ": " +
                                std::strerror(errno));
        }
        const auto timeout = LockTimeout();
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        auto pause = std::chrono::milliseconds(1);
        while (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
            // An interrupted call says nothing about the lock, so it is tried again at once,
            // without a pause.
            if (errno == EINTR) continue;
            // Two cases end the wait: an error other than "held by someone else", or the deadline.
            // The first try comes before this check, so a timeout of 0 still takes a free lock.
            if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
                // Saved first because HolderOf and close may overwrite errno, and the message
                // below depends on it.
                const int err = errno;
                // The holder has to be looked up while fd_ is open. The descriptor is then closed
                // by hand, because the destructor does not run for an object whose constructor
                // throws.
                const long holder = err == EWOULDBLOCK ? HolderOf(fd_) : 0;
                ::close(fd_);
                if (err != EWOULDBLOCK)
                    throw RegistryError("registry: cannot lock " + lockPath.string() + ": " +
                                        std::strerror(err));
                throw RegistryError(
                    "registry: the lock " + lockPath.string() + " is held by " +
                    (holder > 0 ? "process " + std::to_string(holder) : "another process") +
                    "; gave up after " + std::to_string(timeout.count()) + " ms");
            }
            std::this_thread::sleep_for(pause);
            // Doubles the pause up to a cap: 1, 2, 4, 8, 16, 32, then 50 ms for each later try.
            pause = std::min(pause * 2, std::chrono::milliseconds(50));
        }
    }
    // Leaves the lock file on disk. Deleting it would let a waiter lock the deleted file while a
    // newcomer creates and locks a new one, and both would believe they hold the lock.
    ~FileLock() {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor twice and drop the lock while the other object still
    // counts on it.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int fd_ = -1;
};

// Save writes this mark and Load insists on it, so changing it makes existing stores unreadable.
constexpr const char* kFormat = "tavelo-registry";

// Declared early with the default depth, which the definition further down must not repeat.
void KeyFromJson(RegistryKey& key, const ordered_json& node, const std::string& where,
                 int depth = 0);

void Fail(const std::string& where, const std::string& what) {
    throw RegistryError("registry " + where + ": " + what);
}

} // namespace

// ---- RegistryKey ----

RegistryKey* RegistryKey::Find(std::string_view path) noexcept {
    return const_cast<RegistryKey*>(static_cast<const RegistryKey*>(this)->Find(path));
}

// Descends one map lookup per name and stops at the first that is absent. An empty path returns
// this key itself, so Find("") on the root succeeds.
const RegistryKey* RegistryKey::Find(std::string_view path) const noexcept {
    const RegistryKey* key = this;
    for (auto part : SplitPath(path)) {
        auto it = key->subkeys_.find(LowerAscii(part));
        if (it == key->subkeys_.end()) return nullptr;
        key = it->second.get();
    }
    return key;
}

// Existing keys on the way are reused and keep their first spelling; name_ is set only when a slot
// is new. The returned reference stays valid while other keys are added, because each key is
// allocated separately; RegisterServer relies on this when it holds several at once.
RegistryKey& RegistryKey::Create(std::string_view path) {
    RegistryKey* key = this;
    for (auto part : SplitPath(path)) {
        auto& slot = key->subkeys_[LowerAscii(part)];
        if (!slot) {
            slot = std::make_unique<RegistryKey>();
            slot->name_ = std::string(part);
        }
        key = slot.get();
    }
    return *key;
}

bool RegistryKey::Remove(std::string_view path) {
    auto parts = SplitPath(path);
    // An empty path names this key itself, which cannot be erased from within, so the root can
    // never be removed.
    if (parts.empty()) return false;
    RegistryKey* parent = this;
    // Walks to the parent of the last name with find rather than Create, so a failed removal
    // leaves no new keys behind. References into the removed subtree are invalid afterwards.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        auto it = parent->subkeys_.find(LowerAscii(parts[i]));
        if (it == parent->subkeys_.end()) return false;
        parent = it->second.get();
    }
    return parent->subkeys_.erase(LowerAscii(parts.back())) > 0;
}

// values_ and valueNames_ must hold the same lower-case names, because ValuesToJson looks up every
// listed name and uses the result without a null check. The value is replaced but try_emplace
// keeps the first spelling: setting "Version" and then "VERSION" leaves one value, still called
// "Version".
void RegistryKey::Set(std::string_view valueName, RegistryValue value) {
    std::string lower = LowerAscii(valueName);
    values_[lower] = std::move(value);
    valueNames_.try_emplace(lower, std::string(valueName));
}

const RegistryValue* RegistryKey::Get(std::string_view valueName) const noexcept {
    auto it = values_.find(LowerAscii(valueName));
    return it == values_.end() ? nullptr : &it->second;
}

// Erases from both maps to keep them in step; a later Set under this name then brings its own
// spelling.
bool RegistryKey::RemoveValue(std::string_view valueName) {
    std::string lower = LowerAscii(valueName);
    valueNames_.erase(lower);
    return values_.erase(lower) > 0;
}

// Names come in the order of their lower-case forms, spelled as first written. Saving follows this
// order, so the file's layout does not depend on the order of creation.
std::vector<std::string> RegistryKey::SubKeyNames() const {
    std::vector<std::string> names;
    for (const auto& [lower, key] : subkeys_)
        names.push_back(key->name_);
    return names;
}

std::vector<std::string> RegistryKey::ValueNames() const {
    std::vector<std::string> names;
    for (const auto& [lower, name] : valueNames_)
        names.push_back(name);
    return names;
}

// ---- serialisation ----

namespace {

ordered_json KeyToJson(const RegistryKey& key);

// Text becomes a plain JSON string and a number becomes an object, so the text "7" and the number
// 7, written as {"dword": 7}, stay distinct when loaded again.
ordered_json ValuesToJson(const RegistryKey& key) {
    ordered_json values = ordered_json::object();
    for (const auto& name : key.ValueNames()) {
        const RegistryValue* v = key.Get(name);
        if (const auto* s = std::get_if<std::string>(v))
            values[name] = *s;
        else
            values[name] = ordered_json{{"dword", std::get<std::uint32_t>(*v)}};
    }
    return values;
}

ordered_json KeyToJson(const RegistryKey& key) {
    ordered_json node = ordered_json::object();
    node["values"] = ValuesToJson(key);
    ordered_json keys = ordered_json::object();
    // Looking a key up again by its own name works because names never contain a separator: Create
    // splits on it and loading refuses it. A name that held one would be read as a path here, and
    // Find could return null.
    for (const auto& name : key.SubKeyNames())
        keys[name] = KeyToJson(*key.Find(name));
    node["keys"] = std::move(keys);
    return node;
}

// Adds to `key` rather than clearing it first. Names that differ only in ASCII case fall together:
// subkeys merge, and for values the later one wins. An error leaves `key` partly filled, so the
// caller must discard it.
void KeyFromJson(RegistryKey& key, const ordered_json& node, const std::string& where, int depth) {
    if (!node.is_object()) Fail(where, "a key must be an object");
    // The root has depth 0, so 64 levels below it are accepted and the 65th is refused. This
    // bounds the recursion here.
    if (depth > 64) Fail(where, "keys nested too deeply");
    for (const auto& [name, value] : node.items()) {
        if (name == "values") {
            if (!value.is_object()) Fail(where, "\"values\" must be an object");
            for (const auto& [vname, v] : value.items()) {
                // A number must be the sole member of its object, unsigned and at most 4294967295.
                // Thus -1, 1.5 and 4294967296 are refused instead of being cut to 32 bits.
                if (v.is_string())
                    key.Set(vname, v.get<std::string>());
                else if (v.is_object() && v.size() == 1 && v.contains("dword") &&
                         v["dword"].is_number_unsigned() &&
                         v["dword"].get<std::uint64_t>() <= 0xFFFFFFFFu)
                    key.Set(vname, static_cast<std::uint32_t>(v["dword"].get<std::uint64_t>()));
                else
                    Fail(where + "\\" + vname, "a value must be text or {\"dword\": n}");
            }
        } else if (name == "keys") {
            if (!value.is_object()) Fail(where, "\"keys\" must be an object");
            for (const auto& [kname, sub] : value.items()) {
                // Create would return `key` itself for an empty name and build two levels from
                // "a\b", so both are refused before the call.
                if (kname.empty() || kname.find('\\') != std::string::npos)
                    Fail(where, "invalid key name \"" + kname + "\"");
                KeyFromJson(key.Create(kname), sub, where + "\\" + kname, depth + 1);
            }
        } else {
            // Save writes nothing but "values" and "keys", so an unknown member that was let
            // through would vanish at the next change.
            Fail(where, "unexpected member \"" + name + "\"");
        }
    }
}

// Reads the store into `root`; a missing file is an empty registry.
void Load(const fs::path& file, RegistryKey& root) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // A file that exists but does not open raises an error instead of counting as empty, since
        // Modify would otherwise save over its contents.
        if (!fs::exists(file, ec)) return;
        throw RegistryError("registry: cannot read " + file.string());
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    ordered_json doc;
    try {
        doc = ordered_json::parse(buffer.str());
    } catch (const nlohmann::json::exception& e) {
        throw RegistryError("registry file " + file.string() + " is not valid: " + e.what());
    }
    // The order of the tests matters: operator[] on this non-const document would add a missing
    // "format", and get<std::string> throws a library exception on any other type.
    if (!doc.is_object() || !doc.contains("format") || !doc["format"].is_string() ||
        doc["format"].get<std::string>() != kFormat || !doc.contains("root"))
        throw RegistryError("registry file " + file.string() + " is not a registry");
    KeyFromJson(root, doc["root"], file.string());
}

// The complete text is built before the file is touched, so a failure to serialise leaves the
// stored registry as it was.
void Save(const fs::path& file, const RegistryKey& root) {
    ordered_json doc = ordered_json::object();
    doc["format"] = kFormat;
    doc["version"] = 1;
    doc["root"] = KeyToJson(root);
    std::string text;
    // dump throws when a string is not valid UTF-8. Names and values are not checked when they are
    // set, so the mistake surfaces here, at the end of the change.
    try {
        text = doc.dump(2) + "\n";
    } catch (const nlohmann::json::exception&) {
        throw RegistryError("registry: a key or value is not valid UTF-8");
    }

    try {
        files::ReplaceFileAtomically(file, text);
    } catch (const files::FileWriteError& e) {
        throw RegistryError(std::string("registry: ") + e.what());
    }
}

// An empty path means that no override is set.
fs::path& CodeOverride() {
    static fs::path path;
    return path;
}

} // namespace

// ---- RegistryStore ----

fs::path DefaultRegistryPath() {
    // Variables that are set but empty count as unset. With neither XDG_CONFIG_HOME nor HOME to go
    // by, the store lands under the system's temporary directory.
    if (!CodeOverride().empty()) return CodeOverride();
    if (const char* env = std::getenv("TAVELO_REGISTRY"); env && *env) return env;
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = fs::path(home) / ".config";
    else
        config = fs::temp_directory_path();
    return config / "tavelo" / "registry.json";
}

void SetDefaultRegistryPath(fs::path path) {
    CodeOverride() = std::move(path);
}

std::chrono::milliseconds RegistryLockTimeout() {
    return LockTimeout();
}

void SetRegistryLockTimeout(std::chrono::milliseconds timeout) {
    // Negative timeouts become 0, which means one try and no waiting.
    LockTimeout() = std::max(timeout, std::chrono::milliseconds(0));
}

RegistryStore RegistryStore::Default() {
    return RegistryStore(DefaultRegistryPath());
}

// Loading, changing and saving happen under one exclusive lock, so no other writer's change can
// fall between them and be lost. The callback must not call Modify or Read on the same store: that
// opens the lock file a second time, and the call waits for this very lock until it times out.
void RegistryStore::Modify(const std::function<void(RegistryKey& root)>& change) {
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    FileLock lock(file_, true);
    RegistryKey root;
    Load(file_, root);
    change(root);
    Save(file_, root);
}

// The inner scope ends the lock before the callback runs, so a slow callback holds up no writer
// and may itself call Modify. The tree is destroyed on return; callers must copy what they need
// and keep no pointers into it.
void RegistryStore::Read(const std::function<void(const RegistryKey& root)>& read) const {
    RegistryKey root;
    {
        FileLock lock(file_, false);
        Load(file_, root);
    }
    read(root);
}

// Copies the value out of the short-lived tree. A missing key and a missing value both give
// nullopt.
std::optional<RegistryValue> RegistryStore::GetValue(std::string_view keyPath,
                                                     std::string_view valueName) const {
    std::optional<RegistryValue> result;
    Read([&](const RegistryKey& root) {
        if (const RegistryKey* key = root.Find(keyPath))
            if (const RegistryValue* v = key->Get(valueName)) result = *v;
    });
    return result;
}

std::optional<std::string> RegistryStore::GetString(std::string_view keyPath,
                                                    std::string_view valueName) const {
    auto v = GetValue(keyPath, valueName);
    if (!v) return std::nullopt;
    if (const auto* s = std::get_if<std::string>(&*v)) return *s;
    // A number comes back as decimal text, so 16 gives "16".
    return std::to_string(std::get<std::uint32_t>(*v));
}

// Creates missing keys along the path and leaves other values alone. An empty path sets a value on
// the root.
void RegistryStore::SetValue(std::string_view keyPath, std::string_view valueName,
                             RegistryValue value) {
    Modify([&](RegistryKey& root) { root.Create(keyPath).Set(valueName, std::move(value)); });
}

bool RegistryStore::KeyExists(std::string_view keyPath) const {
    bool exists = false;
    Read([&](const RegistryKey& root) { exists = root.Find(keyPath) != nullptr; });
    return exists;
}

// An absent key and a key without subkeys both give an empty list; KeyExists tells them apart.
std::vector<std::string> RegistryStore::SubKeys(std::string_view keyPath) const {
    std::vector<std::string> names;
    Read([&](const RegistryKey& root) {
        if (const RegistryKey* key = root.Find(keyPath)) names = key->SubKeyNames();
    });
    return names;
}

// The file is written again even if nothing matched, because Modify saves after every callback
// that returns normally.
bool RegistryStore::DeleteTree(std::string_view keyPath) {
    bool removed = false;
    Modify([&](RegistryKey& root) { removed = root.Remove(keyPath); });
    return removed;
}

// ---- the class-registration service ----

fs::path ModulePath(const void* address) {
    // dladdr may report the name as it was given to the loader, which can be relative. It is made
    // absolute against the current directory, because other processes will read the registered
    // path from elsewhere.
    Dl_info info{};
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) return {};
    std::error_code ec;
    fs::path path = fs::absolute(info.dli_fname, ec);
    return ec ? fs::path(info.dli_fname) : path;
}

namespace {

std::string LocaleKey(LCID lcid) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(lcid));
    return buf;
}

std::string TypeLibKey(const TypeLibrary& lib) {
    return "TypeLib\\" + lib.LibId().ToString();
}

} // namespace

// Everything is written in one Modify, so a failure at any class leaves the store unchanged.
// Exceptions become a result code, since the callers are a library's C entry points.
HRESULT RegisterServer(const ServerModule& module, RegistryStore store) {
    try {
        fs::path server = ModulePath(module.addressInModule);
        if (server.empty() || !module.typeLibrary) return SELFREG_E_CLASS;
        const TypeLibrary& lib = *module.typeLibrary;
        const std::string path = server.string();
        store.Modify([&](RegistryKey& root) {
            for (const ServerClass& c : module.classes) {
                if (!c.coclass)
                    throw RegistryError("registration table: a class without type information");
                std::string clsid = c.coclass->Clsid().ToString();
                if (!c.factory) {
                    // Not creatable (yet): a container must not list it, also not from an
                    // earlier registration of this library.
                    root.Remove("CLSID\\" + clsid);
                    if (!c.progId.empty()) root.Remove(c.progId);
                    continue;
                }
                // Create returns the existing key on a repeated registration, so a library that
                // has moved gets its new path written over the old one.
                RegistryKey& key = root.Create("CLSID\\" + clsid);
                key.Set("", c.coclass->Name());
                RegistryKey& inproc = key.Create("InprocServer32");
                inproc.Set("", path);
                inproc.Set("ThreadingModel", module.threadingModel);
                // The check is needed because Create with an empty path returns the root, which
                // would then receive the class name as its default value.
                if (!c.progId.empty()) {
                    key.Create("ProgID").Set("", c.progId);
                    RegistryKey& prog = root.Create(c.progId);
                    prog.Set("", c.coclass->Name());
                    prog.Create("CLSID").Set("", clsid);
                }
                // For a control the mere presence of the "Control" key is the flag; FindClass
                // tests for the key and reads no value from it.
                if (c.coclass->IsControl()) {
                    key.Create("Control");
                    RegistryKey& misc = key.Create("MiscStatus");
                    misc.Set("", std::string("0"));
                    misc.Create("1").Set("", std::to_string(c.miscStatus));
                }
                if (c.toolboxBitmap != 0)
                    key.Create("ToolboxBitmap32")
                        .Set("", path + ", " + std::to_string(c.toolboxBitmap));
                key.Create("TypeLib").Set("", lib.LibId().ToString());
                key.Create("Version").Set("", lib.VersionText());
            }
            RegistryKey& tl = root.Create(TypeLibKey(lib) + "\\" + lib.VersionText());
            tl.Set("", lib.HelpString());
            tl.Create("FLAGS").Set("", std::to_string(lib.Flags()));
            tl.Create(LocaleKey(lib.Lcid()) + "\\win32").Set("", path);
            tl.Create("HELPDIR").Set("", server.parent_path().string());
            for (const auto& iface : lib.Interfaces()) {
                RegistryKey& ik = root.Create("Interface\\" + iface->Iid().ToString());
                ik.Set("", iface->Name());
                RegistryKey& itl = ik.Create("TypeLib");
                itl.Set("", lib.LibId().ToString());
                itl.Set("Version", lib.VersionText());
            }
        });
        return S_OK;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

// Needs no file path, and removing absent keys is no error, so a second call also returns S_OK.
// Classes without type information are skipped here, whereas RegisterServer fails on them.
HRESULT UnregisterServer(const ServerModule& module, RegistryStore store) {
    try {
        if (!module.typeLibrary) return SELFREG_E_CLASS;
        const TypeLibrary& lib = *module.typeLibrary;
        store.Modify([&](RegistryKey& root) {
            for (const ServerClass& c : module.classes) {
                if (!c.coclass) continue;
                root.Remove("CLSID\\" + c.coclass->Clsid().ToString());
                if (!c.progId.empty()) root.Remove(c.progId);
            }
            // Removes the whole key of the library identifier, with every version registered under
            // it.
            root.Remove(TypeLibKey(lib));
            for (const auto& iface : lib.Interfaces())
                root.Remove("Interface\\" + iface->Iid().ToString());
            // Leave no empty parents behind.
            for (const char* parent : {"CLSID", "TypeLib", "Interface"})
                if (const RegistryKey* k = root.Find(parent); k && k->Empty()) root.Remove(parent);
        });
        return S_OK;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

// Clears *out before the other checks, so a failing call leaves null there. The pointers handed
// out stay the module's own: nothing is allocated here and no count is taken.
HRESULT GetClassObject(const ServerModule& module, const CLSID* clsid, const IID* iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!clsid || !iid) return E_POINTER;
    if (*iid == IID_ITypeLib) {
        if (!module.typeLibrary) return E_NOINTERFACE;
        // The null GUID serves a caller that does not know any identifier of the library yet.
        bool ours = *clsid == Guid{} || *clsid == module.typeLibrary->LibId();
        for (const ServerClass& c : module.classes)
            ours = ours || (c.coclass && c.coclass->Clsid() == *clsid);
        if (!ours) return CLASS_E_CLASSNOTAVAILABLE;
        *out = const_cast<TypeLibrary*>(module.typeLibrary);
        return S_OK;
    }
    for (const ServerClass& c : module.classes) {
        if (!c.coclass || c.coclass->Clsid() != *clsid) continue;
        // The interface is checked before the factory, so a listed class without a factory still
        // answers E_NOINTERFACE to a wrong interface and CLASS_E_CLASSNOTAVAILABLE to a right one.
        if (*iid != IID_IClassFactory && *iid != IID_IUnknown) return E_NOINTERFACE;
        if (!c.factory) return CLASS_E_CLASSNOTAVAILABLE;
        *out = c.factory;
        return S_OK;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// The condition covers both tests: a module without counts always reports S_OK, and one with a
// live object or a lock reports S_FALSE.
HRESULT CanUnloadNow(const ServerModule& module) {
    return !module.counts || module.counts->CanUnload() ? S_OK : S_FALSE;
}

// ---- the container side ----

std::optional<ClassRecord> FindClass(std::string_view progIdOrClsid, RegistryStore store) {
    // Stays empty on each early return of the callback, which is how "not registered" reaches the
    // caller.
    std::optional<ClassRecord> record;
    store.Read([&](const RegistryKey& root) {
        std::optional<Guid> clsid = Guid::Parse(progIdOrClsid);
        if (!clsid) {
            // A programmatic identifier is a single key name. With a separator in it, the lookup
            // below would walk to some other place in the tree.
            if (progIdOrClsid.empty() || progIdOrClsid.find('\\') != std::string_view::npos) return;
            const RegistryKey* prog = root.Find(std::string(progIdOrClsid) + "\\CLSID");
            if (!prog) return;
            const auto* text = prog->Get("") ? std::get_if<std::string>(prog->Get("")) : nullptr;
            if (!text) return;
            clsid = Guid::Parse(*text);
            if (!clsid) return;
        }
        const RegistryKey* key = root.Find("CLSID\\" + clsid->ToString());
        if (!key) return;
        // A missing key or value gives an empty string, so a class with an incomplete registration
        // still yields a record, with gaps. Users of the record have to check the fields they
        // need.
        auto text = [](const RegistryKey* k, std::string_view sub,
                       std::string_view name = {}) -> std::string {
            if (k && !sub.empty()) k = k->Find(sub);
            if (!k) return {};
            const RegistryValue* v = k->Get(name);
            if (!v) return {};
            if (const auto* s = std::get_if<std::string>(v)) return *s;
            return std::to_string(std::get<std::uint32_t>(*v));
        };
        ClassRecord r;
        r.clsid = *clsid;
        r.className = text(key, {});
        r.serverPath = text(key, "InprocServer32");
        r.threadingModel = text(key, "InprocServer32", "ThreadingModel");
        r.progId = text(key, "ProgID");
        r.isControl = key->Find("Control") != nullptr;
        r.miscStatus = static_cast<std::uint32_t>(
            std::strtoul(text(key, "MiscStatus\\1").c_str(), nullptr, 10));
        std::string toolbox = text(key, "ToolboxBitmap32");
        // Splits at the last comma, so a path may contain commas: "/a,b/lib.so, 101" gives the
        // file "/a,b/lib.so" and the number 101, as atoi skips the blank. Without a comma the
        // number stays 0 and the file empty.
        if (auto comma = toolbox.rfind(','); comma != std::string::npos) {
            r.toolboxBitmap = std::atoi(toolbox.c_str() + comma + 1);
            r.toolboxBitmapFile = toolbox.substr(0, comma);
        }
        r.typeLib = Guid::Parse(text(key, "TypeLib"));
        r.typeLibVersion = text(key, "Version");
        record = std::move(r);
    });
    return record;
}

std::vector<std::uint8_t> ToolboxBitmapBytes(const ClassRecord& record) {
    // Matches what FindClass leaves when no bitmap is registered, and keeps a negative number from
    // turning into a huge unsigned identifier below.
    if (record.toolboxBitmap <= 0 || record.toolboxBitmapFile.empty())
        throw resources::ResourceError(record.progId + ": no toolbox bitmap registered");
    return resources::ReadResource(record.toolboxBitmapFile,
                                   static_cast<std::uint32_t>(record.toolboxBitmap));
}

gdi::HBITMAP LoadToolboxBitmap(const ClassRecord& record) {
    return gdi::DecodeBmp(ToolboxBitmapBytes(record));
}

namespace {
[[noreturn]] void CannotCreate(const std::string& why) {
    throw automation::RuntimeError(CannotCreateObject, "Cannot create object: " + why);
}
} // namespace

ServerLibraries& ServerLibraries::Instance() {
    static ServerLibraries libraries;
    return libraries;
}

ServerLibraries::~ServerLibraries() {
    // Libraries stay loaded to the end of the process: objects they made may still be
    // destroyed by other static destructors.
}

// Libraries are told apart by the registered path as written, and a known path reuses its open
// handle. The factory is asked for anew on each call. The reference it returns lives in the
// library, so it must not be kept beyond a FreeUnused that unloads it.
ClassFactory& ServerLibraries::GetFactory(const ClassRecord& record) {
    if (record.serverPath.empty())
        CannotCreate("no server registered for " + record.clsid.ToString());
    Library* lib = nullptr;
    for (auto& l : libraries_)
        if (l.path == record.serverPath) lib = &l;
    if (!lib) {
        // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, instead of at a
        // later call. RTLD_LOCAL keeps the library's symbols, including entry points that every
        // server names alike, from resolving references in libraries loaded later.
        void* handle = ::dlopen(record.serverPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // Read straight away, since a further dl call may replace the message; dlerror can
            // also return null, and the path then stands in for it.
            const char* err = ::dlerror();
            CannotCreate(err ? err : record.serverPath.string());
        }
        Library l;
        l.path = record.serverPath;
        l.handle = handle;
        l.getClassObject =
            reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
        // This entry point is optional: without it FreeUnused never unloads the library.
        l.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(handle, "DllCanUnloadNow"));
        if (!l.getClassObject) {
            ::dlclose(handle);
            CannotCreate(record.serverPath.string() + " exports no DllGetClassObject");
        }
        libraries_.push_back(l);
        // Points into the vector, so it is good only until the next insertion or removal; it is
        // not used beyond this call.
        lib = &libraries_.back();
    }
    void* factory = nullptr;
    HRESULT hr = lib->getClassObject(&record.clsid, &IID_IClassFactory, &factory);
    if (Failed(hr) || !factory) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        CannotCreate("class " + record.clsid.ToString() + " not available (" + code + ")");
    }
    // GetClassObject stores a ClassFactory* in the void*, and this cast must name exactly that
    // type. If either side changes, the other must follow.
    return *static_cast<ClassFactory*>(factory);
}

// Asks each library itself whether it can go. The handle is closed before its entry is erased, and
// erase supplies the next position, so no entry is skipped.
std::size_t ServerLibraries::FreeUnused() {
    std::size_t freed = 0;
    for (auto it = libraries_.begin(); it != libraries_.end();) {
        if (it->canUnloadNow && it->canUnloadNow() == S_OK) {
            ::dlclose(it->handle);
            it = libraries_.erase(it);
            ++freed;
        } else {
            ++it;
        }
    }
    return freed;
}

// An unregistered class and a failed load both raise runtime error 429, but trouble with the store
// itself, such as a lock timeout, passes through as RegistryError.
DispatchPtr CreateObject(std::string_view progIdOrClsid, RegistryStore store) {
    auto record = FindClass(progIdOrClsid, std::move(store));
    if (!record) CannotCreate("class " + std::string(progIdOrClsid) + " is not registered");
    return ServerLibraries::Instance().GetFactory(*record).CreateInstance();
}

} // namespace tavelo::platform::com
