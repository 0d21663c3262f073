#pragma once
// A list of delegates raised in subscription order. Subscribing the same delegate twice keeps one entry.

#include <algorithm>
#include <vector>

#include "engine/base/delegate.h"

namespace engine {

template <typename... Args>
class Event {
  public:
    using Handler = Delegate<void(Args...)>;

    void Subscribe(const Handler& h) {
        if (!h || Contains(h)) {
            return;
        }
        _handlers.push_back(h);
    }
    void Unsubscribe(const Handler& h) {
        auto it = std::find(_handlers.begin(), _handlers.end(), h);
        if (it != _handlers.end()) {
            _handlers.erase(it);
        }
    }
    Event& operator+=(const Handler& h) {
        Subscribe(h);
        return *this;
    }
    Event& operator-=(const Handler& h) {
        Unsubscribe(h);
        return *this;
    }
    bool Contains(const Handler& h) const {
        return std::find(_handlers.begin(), _handlers.end(), h) != _handlers.end();
    }
    void Clear() { _handlers.clear(); }
    bool Empty() const { return _handlers.empty(); }
    std::size_t Count() const { return _handlers.size(); }

    // Walks a snapshot so a handler may subscribe or unsubscribe while the event is raised.
    void Raise(Args... args) const {
        if (_handlers.empty()) {
            return;
        }
        auto snapshot = _handlers;
        for (const auto& h : snapshot) {
            h(args...);
        }
    }
    void operator()(Args... args) const { Raise(args...); }

  private:
    std::vector<Handler> _handlers;
};

}  // namespace engine
