#pragma once
// A form run by the host, headless, with the built library registered in the test's own
// registry file: a chunk of Lua runs against it and its globals are read back as text.
#include "RegisteredLibrary.h"
#include "host/FormSession.h"

#include "platform/persist/FormFile.h"
#include "platform/ui/WindowSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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
        library_ = std::make_unique<RegisteredLibrary>("session");
        platform::ui::ResetWindowSystem(1024, 768);
        session_ = std::make_unique<FormSession>(SessionOptions{true, false, &library_->Types()});
        session_->Script().OnError([this](const std::string& text) { errors_.push_back(text); });
        persist::FormRecord form;
        form.controls = {DateBoxRecord("DateBox1", 150), DateBoxRecord("DateBox2", 600)};
        session_->Open(form);
    }
    void TearDown() override {
        session_.reset();
        platform::ui::ResetWindowSystem();
        library_.reset();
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

    std::unique_ptr<RegisteredLibrary> library_;
    std::unique_ptr<FormSession> session_;
    std::vector<std::string> errors_;
};

} // namespace tavelo::host::testing
