#pragma once
// A form being run by the host: the container with its controls, the script bound to them,
// the event log, and the window system it shows on (headless with its virtual clock, or real
// windows). Opening another form replaces the controls; the script's handles on the old ones
// are refused from then on. A failing script, handler or form file is reported and counted,
// and the form shown stays as it was.
#include "host/KeySequence.h"
#include "host/LuaControls.h"
#include "host/LuaScript.h"

#include "platform/com/TypeInfo.h"
#include "platform/control/Container.h"
#include "platform/persist/FormFile.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavelo::host {

struct SessionOptions {
    bool headless = true;
    bool traceEvents = false;                          // print each event as it is raised
    const platform::com::TypeLibrary* types = nullptr; // enumerations by name
};

class FormSession {
  public:
    explicit FormSession(SessionOptions options);
    ~FormSession(); // Form_Unload, then the controls' Terminate
    FormSession(const FormSession&) = delete;
    FormSession& operator=(const FormSession&) = delete;

    platform::control::Container& Form() noexcept { return *form_; }
    LuaScript& Script() noexcept { return script_; }
    bool Headless() const noexcept { return options_.headless; }

    // Replaces the form (all or nothing), publishes its controls to the script, shows it and
    // runs Form_Load. Form file errors raise FormFileError; creation errors RuntimeError.
    void Open(const platform::persist::FormRecord& record);
    void OpenFile(const std::filesystem::path& path);
    // Runs the script of the form shown: its top level first, then its Form_Load, if it
    // defines one. Relative paths in it are taken from its folder. False when it failed.
    bool RunFormScript(const std::filesystem::path& script);

    // Where form files named by scripts are found (the script's folder).
    void SetBaseDirectory(std::filesystem::path dir) { base_ = std::move(dir); }
    std::filesystem::path Resolve(const std::filesystem::path& path) const;

    // "DateBox1.KeyDown 115 0", in the order raised.
    const std::vector<std::string>& EventLog() const noexcept { return log_; }
    // Events since the last call (what the script's events() gives).
    std::vector<std::string> TakeNewEvents();
    // Told every event text as it is raised (the demo's log pane).
    std::function<void(const std::string&)> OnEventText;

    // Keys for a modal loop opened later: each batch is typed when such a loop runs out of
    // input (headless), in the order queued.
    void QueueForModalLoop(std::vector<KeyStroke> strokes) {
        queued_.push_back(std::move(strokes));
    }

    // Checks made by the script: check() counts here.
    void CountCheck(bool passed) noexcept { passed ? ++passed_ : ++failed_; }
    int ChecksPassed() const noexcept { return passed_; }
    int ChecksFailed() const noexcept { return failed_; }
    // Script errors (syntax, run time, inside handlers) plus failed checks.
    int Failures() const noexcept { return failed_ + script_.ErrorCount(); }

    // Paints what is pending and saves the screen.
    void SavePng(const std::filesystem::path& path);
    // Runs the window system until the form's window closes (real windows only).
    void RunUntilClosed();

    // The session a script's helpers act on (set in the Lua registry).
    static FormSession& Of(lua_State* L);

    // What the container's sink calls for every event: logs it and runs its handler, whose
    // results replace the by-reference arguments (coerced to their declared types).
    void OnEvent(platform::control::SitedControl& control, const platform::com::FuncInfo& event,
                 std::span<platform::automation::Variant> args);

  private:
    void Publish();
    void Retire();

    SessionOptions options_;
    LuaScript script_;
    std::unique_ptr<platform::control::Container> form_;
    // Forms replaced while one of their events was being raised; freed by
    // the next Open outside any event, or with the session.
    std::vector<std::unique_ptr<platform::control::Container>> retired_;
    int eventDepth_ = 0;
    std::vector<HandlePtr> handles_;
    std::vector<std::string> log_;
    std::size_t taken_ = 0;
    std::filesystem::path base_;
    int passed_ = 0, failed_ = 0;
    std::deque<std::vector<KeyStroke>> queued_;
};

} // namespace tavelo::host
