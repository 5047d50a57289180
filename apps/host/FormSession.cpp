/*
 * Runs a form together with a Lua script: the form's controls become script globals, and their
 * events become calls of script functions named after control and event. Opening a form loads it
 * into a fresh container first, then retires the old handles, publishes the new ones, shows the
 * form and calls Form_Load. Handlers may open another form while an event is still running;
 * eventDepth_ tells, and the old form then waits in retired_. Events are also logged as text for
 * the host, and headless sessions feed queued keystrokes in when the window system is idle.
 */
#include "host/FormSession.h"

#include "host/LuaTestHelpers.h"
#include "host/LuaValues.h"

#include "platform/com/Dispatch.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Screen.h"

#include <cstdio>

namespace tavelo::host {

namespace com = platform::com;
namespace control = platform::control;
namespace persist = platform::persist;
namespace ui = platform::ui;
using platform::automation::Variant;

namespace {
constexpr const char* SessionKey = "tavelo.Session";

// Gives lines such as "Text1.KeyPress 65"; an argument that has no text form shows as "?" and does
// not lose the event.
std::string EventText(const control::SitedControl& c, const com::FuncInfo& event,
                      std::span<Variant> args) {
    std::string text = c.Name() + "." + event.name;
    for (const Variant& a : args) {
        try {
            text += " " + a.ToString();
        } catch (const std::exception&) {
            text += " ?";
        }
    }
    return text;
}
} // namespace

FormSession::FormSession(SessionOptions options)
    : options_(options), form_(std::make_unique<control::Container>()) {
    lua_State* L = script_.State();
    // Lets C functions called from Lua find the session through Of. The registry holds a bare
    // address, so the session must not move while the state is in use.
    lua_pushlightuserdata(L, this);
    lua_setfield(L, LUA_REGISTRYINDEX, SessionKey);
    InstallObjects(L, options_.types);
    InstallHelpers(L);
    form_->OnEvent([this](control::SitedControl& c, const com::FuncInfo& e, std::span<Variant> a) {
        OnEvent(c, e, a);
    });
    if (options_.headless)
        ui::SetIdleHook([this] {
            if (queued_.empty()) return false;
            std::vector<KeyStroke> batch = std::move(queued_.front());
            // The batch is taken off the queue before it is injected, so handlers that queue more
            // keys cannot disturb it.
            queued_.pop_front();
            InjectKeyStrokes(batch, false);
            return true;
        });
}

FormSession::~FormSession() {
    // The hook captures this session, so it goes first. Form_Unload then still finds the controls,
    // and handles are cleared before the containers they point into.
    if (options_.headless) ui::SetIdleHook({});
    script_.CallGlobal("Form_Unload", [](lua_State*) { return 0; });
    Retire();
    form_.reset();
    retired_.clear();
}

FormSession& FormSession::Of(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, SessionKey);
    auto* session = static_cast<FormSession*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return *session;
}

std::filesystem::path FormSession::Resolve(const std::filesystem::path& path) const {
    return path.is_absolute() || base_.empty() ? path : base_ / path;
}

// Handles are shared, so one held elsewhere must learn that its control is gone: it is marked dead
// and loses its object and site before the container is destroyed.
void FormSession::Retire() {
    lua_State* L = script_.State();
    for (const HandlePtr& h : handles_) {
        h->alive = false;
        h->object.reset();
        h->site = nullptr;
        lua_pushnil(L);
        lua_setglobal(L, h->name.c_str());
    }
    handles_.clear();
}

void FormSession::Publish() {
    lua_State* L = script_.State();
    for (const auto& c : form_->Controls()) {
        auto h = std::make_shared<ObjectHandle>();
        h->object = c->ObjectPtr();
        h->site = c.get();
        h->name = c->Name();
        h->className = c->Object().TypeInfo().Name();
        handles_.push_back(h);
        PublishControl(L, h);
    }
}

void FormSession::Open(const persist::FormRecord& record) {
    if (eventDepth_ == 0) retired_.clear();
    // The new controls come up before the old ones go, so a failure keeps the old form.
    auto next = std::make_unique<control::Container>();
    next->OnEvent([this](control::SitedControl& c, const com::FuncInfo& e, std::span<Variant> a) {
        OnEvent(c, e, a);
    });
    next->Load(record);
    // No handles are published before the first Open, so no Form_Unload is called then.
    if (!handles_.empty()) script_.CallGlobal("Form_Unload", [](lua_State*) { return 0; });
    Retire();
    // A control of the old form may still be raising the event that led here, and destroying it
    // would pull it from under its caller. It is hidden and kept until an Open outside any event.
    if (eventDepth_ > 0) {
        form_->Hide();
        retired_.push_back(std::move(form_));
    }
    form_ = std::move(next);
    Publish();
    form_->Form().setCaption(record.caption.empty() ? record.name : record.caption);
    form_->Show();
    script_.CallGlobal("Form_Load", [](lua_State*) { return 0; });
    ui::DoEvents();
}

bool FormSession::RunFormScript(const std::filesystem::path& script) {
    SetBaseDirectory(script.parent_path());
    lua_State* L = script_.State();
    // A Form_Load left by an earlier script would otherwise run again when the new script defines
    // none.
    lua_pushnil(L);
    lua_setglobal(L, "Form_Load");
    if (!script_.RunFile(script.string())) return false;
    return !script_.HasFunction("Form_Load") ||
           script_.CallGlobal("Form_Load", [](lua_State*) { return 0; });
}

void FormSession::OpenFile(const std::filesystem::path& path) {
    Open(persist::ReadFormFile(Resolve(path)));
}

// The log stays whole and taken_ marks how far it was read: with five lines and taken_ at 3, the
// last two are returned.
std::vector<std::string> FormSession::TakeNewEvents() {
    std::vector<std::string> out(log_.begin() + static_cast<std::ptrdiff_t>(taken_), log_.end());
    taken_ = log_.size();
    return out;
}

void FormSession::OnEvent(control::SitedControl& c, const com::FuncInfo& event,
                          std::span<Variant> args) {
    std::string text = EventText(c, event, args);
    if (options_.traceEvents) {
        std::printf("event: %s\n", text.c_str());
        std::fflush(stdout);
    }
    // Logged before the handler runs, so events the handler causes come after this one, and the
    // text shows the arguments as they were passed in.
    log_.push_back(text);
    if (OnEventText) OnEventText(text);

    struct Depth {
        FormSession& s;
        explicit Depth(FormSession& session) : s(session) { ++s.eventDepth_; }
        ~Depth() { --s.eventDepth_; }
    };
    Depth depth(*this);

    // <Control>_<Event>(args...): the results, in order, replace the by-reference arguments;
    // nil keeps an argument as it was.
    const std::string handler = c.Name() + "_" + event.name;
    script_.CallGlobal(
        handler.c_str(),
        [&](lua_State* L) {
            for (const Variant& a : args)
                PushVariant(L, a);
            return static_cast<int>(args.size());
        },
        [&](lua_State* L, int first, int count) {
            for (int i = 0; i < count && static_cast<std::size_t>(i) < args.size(); ++i) {
                const std::size_t p = static_cast<std::size_t>(i);
                if (lua_isnil(L, first + i)) continue;
                // A by-value argument still takes a place in the results: for one by value and one
                // by reference, the handler returns nil and then the new value.
                if (p < event.params.size() && !event.params[p].byRef) continue;
                Variant v = ToVariant(L, first + i);
                Guarded(L, [&] {
                    args[p] = p < event.params.size() ? com::CoerceTo(v, event.params[p].type) : v;
                    return 0;
                });
            }
        });
}

void FormSession::SavePng(const std::filesystem::path& path) {
    ui::UpdateWindows();
    ui::SaveScreenPng(path.string());
}

void FormSession::RunUntilClosed() {
    // Looks up form_ anew each time, so when a script opens another form the loop waits for that
    // one.
    ui::RunModalLoop([this] { return !form_->Form().IsLoaded(); });
}

} // namespace tavelo::host
