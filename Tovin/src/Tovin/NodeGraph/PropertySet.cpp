/*
 * Keeps named values in insertion order behind a pointer that stays null until the first SetValue,
 * so methods check it before reading. Lookups go through Find, a linear and case-sensitive search,
 * and SetValue overwrites a name already present, which keeps names unique. ToValue and FromValue
 * carry the set to and from an object value of class "PropertySet".
 */
#include "Tovin/NodeGraph/PropertySet.h"

#include <algorithm>

#include "Tovin/Core/StringUtils.h"

namespace Tovin {

// Copies the entries themselves, so the two sets share no vector; a source without one leaves this
// set without one too.
PropertySet::PropertySet(const PropertySet& other)
{
    if (other.m_Entries)
        m_Entries = std::make_unique<std::vector<Entry>>(*other.m_Entries);
}

PropertySet& PropertySet::operator=(const PropertySet& other)
{
    if (this != &other && other.m_Entries)
        m_Entries = std::make_unique<std::vector<Entry>>(*other.m_Entries);
    return *this;
}

// The pointer refers into the vector, so adding, removing or sorting entries can invalidate it.
const PropertySet::Entry* PropertySet::Find(std::string_view name) const
{
    if (!m_Entries)
        return nullptr;
    for (const Entry& entry : *m_Entries) {
        if (entry.Name == name)
            return &entry;
    }
    return nullptr;
}

void PropertySet::SetValue(std::string_view name, GraphValue::Value value)
{
    // The cast is sound because this method is not const and the entries are not either. An
    // overwritten entry keeps its position.
    if (Entry* entry = const_cast<Entry*>(Find(name))) {
        entry->Data = std::move(value);
        return;
    }
    if (!m_Entries)
        m_Entries = std::make_unique<std::vector<Entry>>();
    m_Entries->push_back({ std::string(name), std::move(value) });
}

bool PropertySet::HasValue(std::string_view name) const { return Find(name) != nullptr; }

// An absent name gives a default Value; HasValue tells that apart from a stored one.
GraphValue::Value PropertySet::GetValue(std::string_view name) const
{
    const Entry* entry = Find(name);
    return entry ? entry->Data : GraphValue::Value();
}

std::vector<std::string> PropertySet::GetNames() const
{
    std::vector<std::string> names;
    if (m_Entries) {
        names.reserve(m_Entries->size());
        for (const Entry& entry : *m_Entries)
            names.push_back(entry.Name);
    }
    return names;
}

void PropertySet::Remove(std::string_view name)
{
    if (m_Entries)
        std::erase_if(*m_Entries, [name](const Entry& entry) { return entry.Name == name; });
}

void PropertySet::Sort()
{
    if (!m_Entries)
        return;
    // The comparison is not a strict weak order for names that are prefixes of one another; a stable
    // merge sort stays within bounds and keeps every entry whatever the comparison answers.
    std::stable_sort(m_Entries->begin(), m_Entries->end(),
                     [](const Entry& a, const Entry& b) { return Utils::CompareIgnoreCase(a.Name, b.Name) < 0; });
}

GraphValue::Value PropertySet::ToValue() const
{
    GraphValue::Value object = GraphValue::CreateObject("PropertySet");
    if (m_Entries) {
        for (const Entry& entry : *m_Entries)
            object.AddMember(entry.Name, entry.Data);
    }
    return object;
}

// An object of another class gives an empty set. Members go through SetValue, so a repeated name
// keeps its first position and takes the last value.
PropertySet PropertySet::FromValue(const GraphValue::ValueView& value)
{
    PropertySet set;
    if (!value.IsObjectWithClassName("PropertySet"))
        return set;
    for (uint32_t i = 0; i < value.Size(); ++i) {
        GraphValue::ValueView::MemberView member = value.GetObjectMemberAt(i);
        set.SetValue(member.Name, member.Value);
    }
    return set;
}

} // namespace Tovin
