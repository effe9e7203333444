#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Kav {

// One signal of the editor's event bus: subscribers called in the order they subscribed. An emission runs over
// a copy of the list, so a subscriber added during it is first called by the next emission and one removed
// during it is still called by this one. No lock: one thread subscribes, unsubscribes and emits.
template<typename... Args>
class EventSignal {
public:
    using Callback = std::function<void(Args...)>;

    // Ids start at 1 and are never reused.
    uint64_t subscribe(Callback callback)
    {
        const uint64_t id = nextId++;
        subscribers.push_back({ id, std::move(callback) });
        return id;
    }

    void unsubscribe(uint64_t id) { std::erase_if(subscribers, [id](const Subscriber& entry) { return entry.id == id; }); }

    // References stay references: every subscriber sees the same objects. An exception of a subscriber ends
    // the emission and reaches the emitter.
    void emit(Args... args) const
    {
        const std::vector<Subscriber> copy = subscribers;
        for (const Subscriber& entry : copy)
            entry.callback(args...);
    }

    // The emission of the (path, document) signals, named as their emitters call it.
    void emitPathDocument(Args... args) const { emit(std::forward<Args>(args)...); }

    size_t subscriberCount() const { return subscribers.size(); }

private:
    struct Subscriber {
        uint64_t id;
        Callback callback;
    };
    std::vector<Subscriber> subscribers;
    uint64_t nextId = 1;
};

} // namespace Kav
