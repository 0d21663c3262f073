#pragma once
// The entries of one signal type, in slot order.
//
// Slot rule: entries take slots in subscription order; a removed entry leaves its slot empty and the next
// new entry takes the most recently emptied slot before any slot at the end; when the last entry goes the
// set starts afresh. A walk visits the occupied slots from first to last.
//
// Changes while the set is being walked (a handler subscribing or unsubscribing the type being
// dispatched): the walk never sees the set change shape. An unsubscription is effective at once for the
// walks still running (the entry is not called again), but its slot is emptied only when the outermost
// walk of the set ends; a subscription is recorded and made then. The recorded changes are applied in the
// order they were made, so the slot order ends exactly as if they had been made outside the walk. This
// keeps a running handler's own closure alive while it runs, even when it unsubscribes itself.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/notifier.h"

namespace Vant::Games::Core {

// Slot bookkeeping shared by every signal type.
class SlotTable {
  public:
    // The slot for a new entry: the most recently emptied one, else a new one at the end.
    std::size_t Take();
    // Empties a slot; returns true when that left the table without entries (it then starts afresh).
    bool Free(std::size_t slot);
    std::size_t Count() const { return _count; }
    std::size_t Size() const { return _size; }

  private:
    std::vector<std::uint32_t> _holes;  // most recently emptied last
    std::size_t _size = 0;
    std::size_t _count = 0;
};

class NotifierSetBase {
  public:
    virtual ~NotifierSetBase() = default;
    // Calls every entry with the message (a T of the set's signal type) in slot order.
    virtual void Fire(const void* message) = 0;
    // The entry is a Notifier<T> of the set's signal type.
    virtual void Add(const INotifier& entry) = 0;
    virtual void Remove(const INotifier& entry) = 0;
    virtual std::size_t Count() const = 0;
};

template <typename T>
class NotifierSet final : public NotifierSetBase {
  public:
    void Fire(const void* message) override {
        const T& signal = *static_cast<const T*>(message);
        ++_walks;
        try {
            // Nothing changes the vector's shape while _walks > 0, so the loop may hold on to it.
            Slot* slot = _slots.data();
            Slot* const end = slot + _slots.size();
            for (; slot != end; ++slot) {
                if (slot->state == State::Live) {
                    slot->entry->Fire(signal);
                }
            }
        } catch (...) {
            EndWalk();
            throw;
        }
        EndWalk();
    }

    void Add(const INotifier& entry) override {
        const auto& notifier = static_cast<const Notifier<T>&>(entry);
        if (_walks > 0) {
            _pending.push_back({true, notifier});
            return;
        }
        AddNow(notifier);
    }

    void Remove(const INotifier& entry) override {
        const auto& notifier = static_cast<const Notifier<T>&>(entry);
        if (_walks > 0) {
            if (Slot* slot = Find(notifier); slot != nullptr && slot->state == State::Live) {
                slot->state = State::Muted;
            }
            _pending.push_back({false, notifier});
            return;
        }
        RemoveNow(notifier);
    }

    std::size_t Count() const override { return _table.Count(); }

  private:
    enum class State : std::uint8_t { Empty, Live, Muted };
    struct Slot {
        std::optional<Notifier<T>> entry;
        State state = State::Empty;
    };
    struct Change {
        bool add;
        Notifier<T> entry;
    };

    Slot* Find(const Notifier<T>& notifier) {
        for (auto& slot : _slots) {
            if (slot.state != State::Empty && *slot.entry == notifier) {
                return &slot;
            }
        }
        return nullptr;
    }

    void AddNow(const Notifier<T>& notifier) {
        if (Find(notifier) != nullptr) {
            return;
        }
        const std::size_t index = _table.Take();
        if (index == _slots.size()) {
            _slots.emplace_back();
        }
        _slots[index].entry.emplace(notifier);
        _slots[index].state = State::Live;
    }

    void RemoveNow(const Notifier<T>& notifier) {
        Slot* slot = Find(notifier);
        if (slot == nullptr) {
            return;
        }
        slot->entry.reset();
        slot->state = State::Empty;
        if (_table.Free(static_cast<std::size_t>(slot - _slots.data()))) {
            _slots.clear();  // keeps the capacity
        }
    }

    void EndWalk() {
        if (--_walks > 0 || _pending.empty()) {
            return;
        }
        std::vector<Change> changes;
        changes.swap(_pending);
        for (const auto& change : changes) {
            if (change.add) {
                AddNow(change.entry);
            } else {
                RemoveNow(change.entry);
            }
        }
    }

    std::vector<Slot> _slots;
    SlotTable _table;
    std::vector<Change> _pending;
    std::uint32_t _walks = 0;
};

}  // namespace Vant::Games::Core
