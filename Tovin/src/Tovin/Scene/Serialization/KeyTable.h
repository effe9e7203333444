#pragma once

// Key tables: one row per key of a YAML map, giving the key's name, the value it stands for, what an absent
// key gives and whether it is always written. A block's writer walks its table in order; its reader walks
// the same rows, in a read order of row indices where the two orders differ. Include from .cpp files only:
// it brings in yaml-cpp.
//
//     const auto s_Keys = std::make_tuple(
//         Keys::Member<&Light::Radiance>("Radiance").Required(),
//         Keys::Member<&Light::Lod>("Lod").Or(1.0f),
//         Keys::Member<&Light::Sky>("Sky").OnlyIf([](const Light& l) { return l.Dynamic; }));
//     Keys::Write(out, light, s_Keys);
//     Keys::Read(node, light, s_Keys);
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <yaml-cpp/yaml.h>

namespace Tovin::Keys {

// What reading gives for a key.
enum class Absent : uint8_t {
    Keep,    // an absent key keeps the value; a present one that does not convert raises
    Raise,   // an absent key, or one that does not convert, raises the library's conversion error
    Default, // an absent key, or one that does not convert, gives the row's default
};

// The keys of one YAML map, walked once for all the rows read from it: looking a key up in the map itself
// converts every key it passes to a string and adds an entry for an absent one. Any other node is looked
// up as the library does it (a scalar raises, a null node is read as an empty map).
class MapKeys {
public:
    explicit MapKeys(YAML::Node map) : m_Map(map), m_Walked(map.IsMap())
    {
        if (!m_Walked)
            return;
        m_Entries.reserve(map.size());
        for (auto pair : map) {
            if (pair.first.IsScalar())
                m_Entries.emplace_back(pair.first.Scalar(), pair.second);
        }
    }

    // The value of the first entry with that key, or null; the pointer lasts until the next look-up.
    const YAML::Node* Find(const char* name) const
    {
        if (!m_Walked) {
            m_Last = m_Map[name];
            return m_Last.IsDefined() ? &m_Last : nullptr;
        }
        const std::string_view key(name);
        for (const auto& [entryKey, value] : m_Entries) {
            if (entryKey == key)
                return &value;
        }
        return nullptr;
    }
    // What the map gives for the key as the library looks it up: an absent key gives an undefined node.
    YAML::Node Get(const char* name) const
    {
        if (const YAML::Node* found = Find(name))
            return *found;
        return m_Map[name];
    }

private:
    mutable YAML::Node m_Map;
    bool m_Walked;
    std::vector<std::pair<std::string_view, YAML::Node>> m_Entries;
    mutable YAML::Node m_Last;
};

// T is the value's type in memory, Stored the type the file holds (written as Stored(value), read back as
// T(stored)).
template <typename C, typename T, typename Stored = T>
struct Key {
    const char* Name;
    T (*Get)(const C&);
    void (*Set)(C&, const T&);
    Absent IfAbsent = Absent::Keep;
    T Default {};
    // Null: always written. A conditional key is written, and read, only where the condition holds on the
    // values read before it.
    bool (*WrittenIf)(const C&) = nullptr;
    const char* FormerName = nullptr; // read when Name is absent
    // Runs after the key is read; with Keep, only when the file held it.
    void (*AfterRead)(C&) = nullptr;
    // A key of the engine's own beside a document's listed ones: left out of the file while it holds its
    // default, so a document that never had it reads and writes back unchanged.
    bool OmittedAtDefault = false;

    Key Required() const { return Changed([](Key& key) { key.IfAbsent = Absent::Raise; }); }
    Key Or(T value) const
    {
        return Changed([&](Key& key) {
            key.IfAbsent = Absent::Default;
            key.Default = std::move(value);
        });
    }
    Key OmittedAt(T value) const
    {
        return Or(std::move(value)).Changed([](Key& key) { key.OmittedAtDefault = true; });
    }
    Key OnlyIf(bool (*condition)(const C&)) const { return Changed([&](Key& key) { key.WrittenIf = condition; }); }
    Key Formerly(const char* name) const { return Changed([&](Key& key) { key.FormerName = name; }); }
    Key Then(void (*afterRead)(C&)) const { return Changed([&](Key& key) { key.AfterRead = afterRead; }); }
    template <typename S>
    Key<C, T, S> As() const
    {
        return {Name, Get, Set, IfAbsent, Default, WrittenIf, FormerName, AfterRead, OmittedAtDefault};
    }

    void Write(YAML::Emitter& out, const C& object) const
    {
        if (OmittedAtDefault && Get(object) == Default)
            return;
        if (!WrittenIf || WrittenIf(object))
            out << YAML::Key << Name << YAML::Value << Stored(Get(object));
    }

    void Read(const MapKeys& map, C& object) const
    {
        if (WrittenIf && !WrittenIf(object))
            return;
        const YAML::Node* node = map.Find(Name);
        if (!node && FormerName)
            node = map.Find(FormerName);
        if (node) {
            if (IfAbsent == Absent::Default)
                Set(object, T(node->template as<Stored>(Stored(Default))));
            else
                Set(object, T(node->template as<Stored>()));
        } else {
            switch (IfAbsent) {
            case Absent::Keep: return;
            // The library's own error for the absent key.
            case Absent::Raise: Set(object, T(map.Get(FormerName ? FormerName : Name).template as<Stored>())); break;
            case Absent::Default: Set(object, T(Stored(Default))); break;
            }
        }
        if (AfterRead)
            AfterRead(object);
    }

private:
    template <typename F>
    Key Changed(F change) const
    {
        Key key = *this;
        change(key);
        return key;
    }
};

template <typename>
struct ClassOf;
template <typename M, typename O>
struct ClassOf<M O::*> {
    using Type = O;
};

// A member of C reached through member pointers, for a member declared in a base class of C or nested in
// other members: MemberOf<MujocoTaskSettings, &TimeTaskSettings::Task, &TimeTask::Priority>.
template <typename C, auto... Path>
auto MemberOf(const char* name)
{
    using T = std::remove_cvref_t<decltype((std::declval<C&>() .* ... .* Path))>;
    return Key<C, T> {name, [](const C& object) -> T { return (object .* ... .* Path); },
                      [](C& object, const T& value) { (object .* ... .* Path) = value; }};
}

// A member of the class its first member pointer names: Member<&Light::Radiance>.
template <auto First, auto... Rest>
auto Member(const char* name)
{
    return MemberOf<typename ClassOf<decltype(First)>::Type, First, Rest...>(name);
}

// A value behind a getter and a setter.
template <auto Getter, auto Setter>
auto Property(const char* name)
{
    return [name]<typename T, typename C>(T (C::*)() const) {
        return Key<C, T> {name, [](const C& object) -> T { return (object.*Getter)(); },
                          [](C& object, const T& value) { (object.*Setter)(value); }};
    }(Getter);
}

// Every row, in table order; a row is any type with Write(out, object) and Read(const MapKeys&, object).
template <typename C, typename Table>
void Write(YAML::Emitter& out, const C& object, const Table& table)
{
    std::apply([&](const auto&... row) { (row.Write(out, object), ...); }, table);
}

// Calls visit(row) for each row, in table order or in the given order of row indices.
template <typename Table, typename F>
void EachRow(const Table& table, F&& visit, std::span<const uint8_t> order = {})
{
    if (order.size() == 0) {
        std::apply([&](const auto&... row) { (visit(row), ...); }, table);
        return;
    }
    for (uint8_t index : order) {
        std::apply(
            [&](const auto&... row) {
                size_t at = 0;
                ((at++ == index ? visit(row) : void()), ...);
            },
            table);
    }
}

template <typename C, typename Table>
void Read(const MapKeys& keys, C& object, const Table& table, std::span<const uint8_t> order = {})
{
    EachRow(table, [&](const auto& row) { row.Read(keys, object); }, order);
}

template <typename C, typename Table>
void Read(YAML::Node map, C& object, const Table& table, std::span<const uint8_t> order = {})
{
    Read(MapKeys(map), object, table, order);
}

} // namespace Tovin::Keys
