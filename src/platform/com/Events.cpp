/*
 * Keeps the sinks of an event interface in connection order and calls them one after another.
 * Firing by identifier or name first resolves the interface's entry, then hands it to the overload
 * that delivers. Advise and Unadvise edit the same list that delivery checks again before each
 * call.
 */
#include "platform/com/Events.h"

#include <stdexcept>

namespace tavelo::platform::com {

std::uint32_t ConnectionPoint::Advise(std::shared_ptr<EventSink> sink) {
    if (!sink) return 0;
    std::uint32_t cookie = nextCookie_++;
    // 0 is the answer for a null sink, so the counter skips it: after cookie 4294967295 it wraps
    // to 0 and restarts at 1.
    if (nextCookie_ == 0) nextCookie_ = 1;
    sinks_.push_back(Connection{cookie, std::move(sink)});
    return cookie;
}

bool ConnectionPoint::Unadvise(std::uint32_t cookie) noexcept {
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->cookie == cookie) {
            sinks_.erase(it);
            return true;
        }
    }
    return false;
}

void ConnectionPoint::Fire(DispId id, std::span<Variant> args) {
    // Resolved before the check for sinks, so an unknown identifier throws even when nothing is
    // connected.
    const FuncInfo* event = iface_->Find(id, InvokeKind::Method);
    if (!event) throw std::logic_error(iface_->Name() + " has no event " + std::to_string(id));
    Fire(*event, args);
}

void ConnectionPoint::Fire(std::string_view name, std::span<Variant> args) {
    const FuncInfo* event = iface_->Find(name, InvokeKind::Method);
    if (!event) throw std::logic_error(iface_->Name() + " has no event " + std::string(name));
    Fire(*event, args);
}

void ConnectionPoint::Fire(const FuncInfo& event, std::span<Variant> args) {
    if (sinks_.empty()) return;
    // Deliver to a snapshot, so sinks may connect or disconnect while it runs; a sink
    // disconnected meanwhile is skipped, and the snapshot keeps every sink alive.
    std::vector<Connection> snapshot = sinks_;
    for (const auto& c : snapshot) {
        bool stillConnected = false;
        // Matches by cookie, since one sink may hold several connections.
        for (const auto& s : sinks_)
            if (s.cookie == c.cookie) stillConnected = true;
        if (stillConnected) c.sink->OnEvent(event, args);
    }
}

ConnectionPoint& ConnectionPointContainer::Add(const InterfaceInfo& eventInterface) {
    // Held by pointer, so the returned reference stays valid when the vector grows.
    points_.push_back(std::make_unique<ConnectionPoint>(eventInterface));
    return *points_.back();
}

ConnectionPoint* ConnectionPointContainer::Find(const IID& iid) noexcept {
    for (auto& p : points_)
        if (p->Interface().Answers(iid)) return p.get();
    return nullptr;
}

} // namespace tavelo::platform::com
