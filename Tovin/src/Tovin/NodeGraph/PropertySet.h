#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Tovin/GraphValue/Value.h"

namespace Tovin {

// The named values of a graph (its inputs, outputs or local variables): a small list in insertion order with
// exact, case-sensitive names, put into name order only by Sort. A new set is unallocated and reads as
// empty; its list is made by the first append (or by copying an allocated set onto it). The two empty
// states differ only as a copy source: an unallocated set copied onto another leaves it unchanged.
class PropertySet {
public:
    PropertySet() = default;
    PropertySet(const PropertySet& other);
    PropertySet(PropertySet&& other) noexcept = default;
    PropertySet& operator=(const PropertySet& other);
    PropertySet& operator=(PropertySet&& other) noexcept = default;

    // Replaces the value of an entry with exactly this name in place, else appends.
    void SetValue(std::string_view name, GraphValue::Value value);
    void SetValue(std::string_view name, const GraphValue::ValueView& value) { SetValue(name, GraphValue::Value(value)); }
    bool HasValue(std::string_view name) const;
    // A copy; void when absent.
    GraphValue::Value GetValue(std::string_view name) const;
    std::vector<std::string> GetNames() const;
    void Remove(std::string_view name);
    // By Utils::CompareIgnoreCase; names equal under it (one a prefix of the other) end in no fixed order.
    void Sort();

    // A "PropertySet" object with one member per entry, in order.
    GraphValue::Value ToValue() const;
    // The entries of a "PropertySet" object; anything else, or an object without members, gives an
    // unallocated set.
    static PropertySet FromValue(const GraphValue::ValueView& value);

    bool IsAllocated() const { return m_Entries != nullptr; }
    size_t GetCount() const { return m_Entries ? m_Entries->size() : 0; }

private:
    struct Entry {
        std::string Name;
        GraphValue::Value Data;
    };

    const Entry* Find(std::string_view name) const;

    std::unique_ptr<std::vector<Entry>> m_Entries;
};

} // namespace Tovin
