#pragma once
// One Lua 5.4 state (built as C++, so errors unwind C++ frames) with the host's libraries:
// values, objects, events and the helpers. Chunks run protected; a failure is reported with
// the script's name and line and never leaves the state or the form unusable.
#include <lua.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace tavelo::host {

class LuaScript {
  public:
    LuaScript();
    ~LuaScript();
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;

    lua_State* State() const noexcept { return L_; }

    // Runs a file or a text (named `chunkName` in messages). False on a syntax or run-time
    // error, whose text (with the line) goes to the error sink.
    bool RunFile(const std::string& path);
    bool RunText(std::string_view text, const std::string& chunkName);
    // Calls the global function `name` with the values `push` pushes (returning their count)
    // and hands its results to `take` (given the index of the first and their count), all
    // protected. Returns false when the function does not exist or failed (then reported).
    bool CallGlobal(const char* name, const std::function<int(lua_State*)>& push,
                    const std::function<void(lua_State*, int first, int count)>& take = {});
    bool HasFunction(const char* name) const;
    // Calls the function kept in the registry under `reference`, protected.
    bool CallReference(int reference);

    // Where failures are told (stderr by default); each one counts.
    void OnError(std::function<void(const std::string&)> sink) { errorSink_ = std::move(sink); }
    int ErrorCount() const noexcept { return errors_; }

  private:
    bool Protected(int nargs, int nresults);
    void Report(const std::string& text);

    lua_State* L_;
    std::function<void(const std::string&)> errorSink_;
    int errors_ = 0;
};

} // namespace tavelo::host
