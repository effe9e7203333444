#include "Tovin/Core/LiveReferences.h"

#include <mutex>
#include <unordered_set>

namespace Tovin {

namespace {
    struct LiveSet {
        std::mutex Mutex;
        std::unordered_set<const void*> Addresses;
    };

    // Function-local so RefCounted objects built during static initialisation find it constructed.
    LiveSet& GetLiveSet()
    {
        static LiveSet* s_Set = new LiveSet(); // never destroyed: objects may die after main returns
        return *s_Set;
    }
}

void LiveReferences::Add(const void* instance)
{
    auto& set = GetLiveSet();
    std::lock_guard lock(set.Mutex);
    set.Addresses.insert(instance);
}

void LiveReferences::Remove(const void* instance)
{
    auto& set = GetLiveSet();
    std::lock_guard lock(set.Mutex);
    set.Addresses.erase(instance);
}

bool LiveReferences::Contains(const void* instance)
{
    if (!instance)
        return false;
    auto& set = GetLiveSet();
    std::lock_guard lock(set.Mutex);
    return set.Addresses.contains(instance);
}

} // namespace Tovin
