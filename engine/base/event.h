#pragma once
// A list of delegates raised in subscription order. Subscribing the same delegate twice keeps one entry.
// A handler may subscribe or unsubscribe while the event is raised: a handler removed during the raise is
// not called after its removal, and one added during it is first called by the next raise. Raising does
// not allocate.
//
// Two ways to subscribe. Connect returns a Subscription that ends itself when it is destroyed or reset,
// and does nothing when the event died first (a service torn down before a view that listens to it), so a
// listener keeps the Subscription as a member and writes nothing at its end:
//
//   _darkMode = options.OnDarkModeChanged().Connect(Handler::Bind<&View::OnDarkMode>(this));
//
// Subscribe / Unsubscribe are the pair for a listener that is sure to outlive nothing it listens to (an
// owner listening to its own parts).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/delegate.h"

namespace engine {

namespace detail {
// What a Subscription holds of its event: a way to end its entry while the event lives.
class EventAnchor {
  public:
    virtual void Disconnect(std::uint64_t id) = 0;

  protected:
    ~EventAnchor() = default;
};
}  // namespace detail

// One subscription made by Event::Connect; ends it when destroyed, reset or assigned over. Movable only.
class [[nodiscard]] Subscription {
  public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::EventAnchor> anchor, std::uint64_t id)
        : _anchor(std::move(anchor)), _id(id) {}
    Subscription(Subscription&& other) noexcept
        : _anchor(std::move(other._anchor)), _id(std::exchange(other._id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _anchor = std::move(other._anchor);
            _id = std::exchange(other._id, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    // Ends the subscription now (nothing when it is ended or its event is gone).
    void Reset() {
        if (auto anchor = _anchor.lock()) {
            anchor->Disconnect(_id);
        }
        _anchor.reset();
        _id = 0;
    }
    // Not reset and its event still alive: what the event belongs to may still be used.
    bool Connected() const { return !_anchor.expired(); }

  private:
    std::weak_ptr<detail::EventAnchor> _anchor;
    std::uint64_t _id = 0;
};

template <typename... Args>
class Event {
  public:
    using Handler = Delegate<void(Args...)>;

    Event() = default;
    // An event belongs to one object: its subscribers do not follow a copy.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        if (_anchor) {
            _anchor->owner = nullptr;
        }
    }

    void Subscribe(const Handler& h) { Add(h); }
    // Subscribes `h` (once, as Subscribe) for as long as the returned Subscription lives.
    Subscription Connect(const Handler& h) {
        Entry* entry = Add(h);
        if (entry == nullptr) {
            return {};
        }
        if (!_anchor) {
            _anchor = std::make_shared<Anchor>(this);
        }
        if (entry->id == 0) {
            entry->id = ++_lastId;
        }
        return Subscription(std::weak_ptr<detail::EventAnchor>(_anchor), entry->id);
    }
    void Unsubscribe(const Handler& h) {
        if (!h) {
            return;
        }
        Remove(std::find_if(_handlers.begin(), _handlers.end(),
                            [&h](const Entry& e) { return e.handler == h; }));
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
        return h && std::any_of(_handlers.begin(), _handlers.end(),
                                [&h](const Entry& e) { return e.handler == h; });
    }
    void Clear() {
        if (_raising > 0) {
            for (Entry& e : _handlers) {
                e = Entry{};
            }
            _holes = true;
        } else {
            _handlers.clear();
        }
    }
    bool Empty() const { return Count() == 0; }
    std::size_t Count() const {
        return static_cast<std::size_t>(std::count_if(_handlers.begin(), _handlers.end(),
                                                      [](const Entry& e) { return !e.handler.IsEmpty(); }));
    }

    void Raise(Args... args) const {
        if (_handlers.empty()) {
            return;
        }
        ++_raising;
        const std::size_t n = _handlers.size();  // handlers added meanwhile wait for the next raise
        try {
            for (std::size_t i = 0; i < n; ++i) {
                if (_handlers[i].handler) {
                    Handler h = _handlers[i].handler;  // the list may grow (and move) while it runs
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
    struct Entry {
        Handler handler;
        std::uint64_t id = 0;  // of its Subscription; 0 for none
    };
    struct Anchor final : detail::EventAnchor {
        explicit Anchor(Event* event) : owner(event) {}
        void Disconnect(std::uint64_t id) override {
            if (owner != nullptr) {
                owner->Remove(std::find_if(owner->_handlers.begin(), owner->_handlers.end(),
                                           [id](const Entry& e) { return e.id == id; }));
            }
        }
        Event* owner;
    };

    // The entry of `h`, added when it is not there; nullptr for an empty delegate.
    Entry* Add(const Handler& h) {
        if (!h) {
            return nullptr;
        }
        for (Entry& e : _handlers) {
            if (e.handler == h) {
                return &e;
            }
        }
        _handlers.push_back(Entry{h, 0});
        return &_handlers.back();
    }
    void Remove(typename std::vector<Entry>::iterator it) {
        if (it == _handlers.end()) {
            return;
        }
        if (_raising > 0) {
            *it = Entry{};  // a hole, closed when the outermost raise ends
            _holes = true;
        } else {
            _handlers.erase(it);
        }
    }
    void EndRaise() const {
        if (--_raising == 0 && _holes) {
            _handlers.erase(std::remove_if(_handlers.begin(), _handlers.end(),
                                           [](const Entry& e) { return e.handler.IsEmpty(); }),
                            _handlers.end());
            _holes = false;
        }
    }

    mutable std::vector<Entry> _handlers;
    std::shared_ptr<Anchor> _anchor;
    std::uint64_t _lastId = 0;
    mutable int _raising = 0;
    mutable bool _holes = false;
};

}  // namespace engine
