#pragma once
// A form run by the host, headless, with the built library registered in the test's own
// registry file: a chunk of Lua runs against it and its globals are read back as text.
#include "host/FormSession.h"
#include "host/ServerLibrary.h"

#include "platform/locale/Locale.h"
#include "platform/persist/FormFile.h"
#include "platform/ui/WindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace tavelo::host::testing {

namespace persist = platform::persist;

inline persist::ControlRecord DateBoxRecord(std::string name, int top) {
    persist::ControlRecord r;
    r.progId = "Tavelo.DateBox";
    r.name = std::move(name);
    r.extender = {150, top, 1800, 330, true, 0, true};
    r.properties.Put("DateFormat", platform::automation::Variant(std::string("dd/mm/yyyy")));
    return r;
}

class SessionFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // A registry file of the test's own, never the user's.
        registry_ = std::filesystem::temp_directory_path() /
                    ("tavelo-host-session-" + std::to_string(::getpid()) + ".json");
        ::setenv("TAVELO_REGISTRY", registry_.c_str(), 1);
        platform::locale::SetLocale("en_US");
        platform::ui::ResetWindowSystem(1024, 768);
        library_ = std::make_unique<ServerLibrary>(DefaultLibraryPath());
        EnsureRegistered(*library_);
        session_ =
            std::make_unique<FormSession>(SessionOptions{true, false, &library_->TypeLibrary()});
        session_->Script().OnError([this](const std::string& text) { errors_.push_back(text); });
        persist::FormRecord form;
        form.controls = {DateBoxRecord("DateBox1", 150), DateBoxRecord("DateBox2", 600)};
        session_->Open(form);
    }
    void TearDown() override {
        session_.reset();
        platform::ui::ResetWindowSystem();
        std::filesystem::remove(registry_);
        std::filesystem::remove(registry_.string() + ".lock");
    }

    // Runs a chunk; false when it failed (the text is in errors_).
    bool Run(const std::string& code, const std::string& name = "case.lua") {
        return session_->Script().RunText(code, name);
    }
    // tostring() of a global.
    std::string Global(const char* name) {
        lua_State* L = session_->Script().State();
        lua_getglobal(L, name);
        std::string text = luaL_tolstring(L, -1, nullptr);
        lua_pop(L, 2);
        return text;
    }

    std::filesystem::path registry_;
    std::unique_ptr<ServerLibrary> library_;
    std::unique_ptr<FormSession> session_;
    std::vector<std::string> errors_;
};

} // namespace tavelo::host::testing
