#pragma once
// A list of delegates raised in subscription order. Subscribing the same delegate twice keeps one entry.
// A handler may subscribe or unsubscribe while the event is raised: a handler removed during the raise is
// not called after its removal, and one added during it is first called by the next raise. Raising does
// not allocate.

#include <algorithm>
#include <cstddef>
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
        if (!h) {
            return;
        }
        auto it = std::find(_handlers.begin(), _handlers.end(), h);
        if (it == _handlers.end()) {
            return;
        }
        if (_raising > 0) {
            *it = Handler();  // a hole, closed when the outermost raise ends
            _holes = true;
        } else {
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
        return h && std::find(_handlers.begin(), _handlers.end(), h) != _handlers.end();
    }
    void Clear() {
        if (_raising > 0) {
            std::fill(_handlers.begin(), _handlers.end(), Handler());
            _holes = true;
        } else {
            _handlers.clear();
        }
    }
    bool Empty() const { return Count() == 0; }
    std::size_t Count() const {
        return static_cast<std::size_t>(
            std::count_if(_handlers.begin(), _handlers.end(), [](const Handler& h) { return !h.IsEmpty(); }));
    }

    void Raise(Args... args) const {
        if (_handlers.empty()) {
            return;
        }
        ++_raising;
        const std::size_t n = _handlers.size();  // handlers added meanwhile wait for the next raise
        try {
            for (std::size_t i = 0; i < n; ++i) {
                if (_handlers[i]) {
                    Handler h = _handlers[i];  // the list may grow (and move) while it runs
                    h(args...);
                }
            }
        } catch (...) {
            EndRaise();
            throw;
        }
        EndRaise();
    }
    void operator()(Args... args) const { Raise(args...); }

  private:
    void EndRaise() const {
        if (--_raising == 0 && _holes) {
            _handlers.erase(std::remove_if(_handlers.begin(), _handlers.end(),
                                           [](const Handler& h) { return h.IsEmpty(); }),
                            _handlers.end());
            _holes = false;
        }
    }

    mutable std::vector<Handler> _handlers;
    mutable int _raising = 0;
    mutable bool _holes = false;
};

}  // namespace engine
