#pragma once
// Connection points: how an object raises events to the sinks a container connects. A
// connection point serves one event interface; sinks advise (getting a cookie) and
// unadvise. Firing delivers to every sink advised at that moment, in the order they were
// advised. Arguments go by reference: each sink sees the values the previous one left,
// and the raiser reads the final values back. A sink may unadvise itself or others, or
// drop the object, while an event is being delivered; a sink unadvised during delivery is
// not called afterwards. An exception thrown by a sink propagates to the raiser.
#include "platform/automation/Variant.h"
#include "platform/com/Guid.h"
#include "platform/com/TypeInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace tavelo::platform::com {

using automation::Variant;

class EventSink {
  public:
    virtual ~EventSink() = default;
    // One event: the entry of the event interface and its arguments (changeable).
    virtual void OnEvent(const FuncInfo& event, std::span<Variant> args) = 0;
};

// A sink made of a function, for containers, scripts and tests.
class FunctionSink final : public EventSink {
  public:
    using Handler = std::function<void(const FuncInfo& event, std::span<Variant> args)>;
    explicit FunctionSink(Handler handler) : handler_(std::move(handler)) {}
    void OnEvent(const FuncInfo& event, std::span<Variant> args) override { handler_(event, args); }

  private:
    Handler handler_;
};

class ConnectionPoint {
  public:
    explicit ConnectionPoint(const InterfaceInfo& eventInterface) : iface_(&eventInterface) {}

    const InterfaceInfo& Interface() const noexcept { return *iface_; }

    // Connects a sink; returns its cookie (never 0). A null sink gives 0 and connects nothing.
    std::uint32_t Advise(std::shared_ptr<EventSink> sink);
    // Disconnects; false when the cookie is not connected.
    bool Unadvise(std::uint32_t cookie) noexcept;
    std::size_t SinkCount() const noexcept { return sinks_.size(); }

    // Delivers an event by DISPID or by name (any case). An identifier the event interface
    // does not have is a fault of the raiser (std::logic_error).
    void Fire(DispId id, std::span<Variant> args);
    void Fire(std::string_view name, std::span<Variant> args);
    void Fire(const FuncInfo& event, std::span<Variant> args);

  private:
    struct Connection {
        std::uint32_t cookie;
        std::shared_ptr<EventSink> sink;
    };
    const InterfaceInfo* iface_;
    std::vector<Connection> sinks_;
    std::uint32_t nextCookie_ = 1;
};

// The event side of an object: its connection points, one per event interface.
class ConnectionPointContainer {
  public:
    ConnectionPointContainer() = default;
    ConnectionPointContainer(const ConnectionPointContainer&) = delete;
    ConnectionPointContainer& operator=(const ConnectionPointContainer&) = delete;

    ConnectionPoint& Add(const InterfaceInfo& eventInterface);
    // The connection point of an event interface (older identifiers too), or nullptr.
    ConnectionPoint* Find(const IID& iid) noexcept;
    std::span<const std::unique_ptr<ConnectionPoint>> All() const noexcept { return points_; }

  private:
    std::vector<std::unique_ptr<ConnectionPoint>> points_;
};

} // namespace tavelo::platform::com
