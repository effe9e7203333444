#pragma once

namespace Tovin {

// Process-wide set of the addresses of every RefCounted object alive right now. Any thread.
// Contains() is a snapshot: hold a Ref<T> when the object must stay alive.
class LiveReferences {
public:
    static void Add(const void* instance);
    static void Remove(const void* instance);
    static bool Contains(const void* instance);
};

} // namespace Tovin
