#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/StringUtils.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/NodeGraph/ValueNodes.h"

namespace Tovin::NodeGraph {

// Fills a graph runtime's processor registry at static initialisation: creators of Processor from the node's
// UUID and the runtime's sizes (Args), keyed by the Identifier of the node type's display name. When two
// entries share a key the first stays.
template <typename Processor, typename... Args>
struct RegistryBuilder {
    using Creator = std::function<Processor*(UUID, Args...)>;
    std::unordered_map<Identifier, Creator> Map;

    // Nodes sized by the runtime take (id, sizes...); the small value nodes take the id alone.
    template <typename T>
    static Processor* Make(UUID id, Args... args)
    {
        if constexpr (std::is_constructible_v<T, UUID, Args...>)
            return new T(id, args...);
        else
            return new T(id);
    }
    // Keyed by the display name of the type name ("CheckGreaterEqual<float>" -> Check Greater Equal (Float)).
    template <typename T>
    void Entry(const char* typeName)
    {
        Map.try_emplace(Identifier(Utils::MakeDisplayName(typeName)), &Make<T>);
    }
    // Keyed by the text unchanged.
    template <typename T>
    void Whole(std::string_view keyText)
    {
        Map.try_emplace(Identifier(keyText), &Make<T>);
    }
    void Add(Identifier key, Creator creator) { Map.try_emplace(key, std::move(creator)); }
};

// The value nodes of ValueNodes<Base> under their registry names, with the runtime's own MapRange; the int64
// array nodes are "Get (<Assets>)" and "Get Random (<Assets>)", the arrays of the runtime's clips.
template <typename Base, template <typename> class MapRange, typename Builder>
void AddValueNodes(Builder& builder, std::string_view assets)
{
    using F = ValueNodes<Base>;
    namespace O = Ops;
    builder.template Whole<typename F::template Get<int64_t>>("Get (" + std::string(assets) + ")");
    builder.template Whole<typename F::template GetRandom<int64_t>>("Get Random (" + std::string(assets) + ")");
    builder.template Entry<typename F::template Get<float>>("Get<float>");
    builder.template Entry<typename F::template Get<int32_t>>("Get<int>");
    builder.template Entry<typename F::template Pair<bool, O::And>>("And");
    builder.template Entry<typename F::template Check<float, O::Equal<float>>>("CheckEqual<float>");
    builder.template Entry<typename F::template Check<int32_t, O::Equal<int32_t>>>("CheckEqual<int>");
    builder.template Entry<typename F::template Check<float, O::Greater<float>>>("CheckGreater<float>");
    builder.template Entry<typename F::template Check<int32_t, O::Greater<int32_t>>>("CheckGreater<int>");
    builder.template Entry<typename F::template Check<float, O::GreaterEqual<float>>>("CheckGreaterEqual<float>");
    builder.template Entry<typename F::template Check<int32_t, O::GreaterEqual<int32_t>>>("CheckGreaterEqual<int>");
    builder.template Entry<typename F::template Check<float, O::Less<float>>>("CheckLess<float>");
    builder.template Entry<typename F::template Check<int32_t, O::Less<int32_t>>>("CheckLess<int>");
    builder.template Entry<typename F::template Check<float, O::LessEqual<float>>>("CheckLessEqual<float>");
    builder.template Entry<typename F::template Check<int32_t, O::LessEqual<int32_t>>>("CheckLessEqual<int>");
    builder.template Entry<typename F::template Check<float, O::NotEqual<float>>>("CheckNotEqual<float>");
    builder.template Entry<typename F::template Check<int32_t, O::NotEqual<int32_t>>>("CheckNotEqual<int>");
    builder.template Entry<typename F::Not>("Not");
    builder.template Entry<typename F::template Pair<bool, O::Or>>("Or");
    builder.template Entry<typename F::template Pair<float, O::Add<float>>>("Add<float>");
    builder.template Entry<typename F::template Pair<int32_t, O::Add<int32_t>>>("Add<int>");
    builder.template Entry<typename F::template Clamp<float>>("Clamp<float>");
    builder.template Entry<typename F::template Clamp<int32_t>>("Clamp<int>");
    builder.template Entry<typename F::template Quotient<float, O::Divide<float>>>("Divide<float>");
    builder.template Entry<typename F::template Quotient<int32_t, O::Divide<int32_t>>>("Divide<int>");
    builder.template Entry<typename F::Log>("Log");
    builder.template Entry<typename F::MakeVec3>("MakeVec3");
    builder.template Entry<MapRange<float>>("MapRange<float>");
    builder.template Entry<MapRange<int32_t>>("MapRange<int>");
    builder.template Entry<typename F::template Choice<float, O::Max<float>>>("Max<float>");
    builder.template Entry<typename F::template Choice<int32_t, O::Max<int32_t>>>("Max<int>");
    builder.template Entry<typename F::template Choice<float, O::Min<float>>>("Min<float>");
    builder.template Entry<typename F::template Choice<int32_t, O::Min<int32_t>>>("Min<int>");
    builder.template Entry<typename F::template Quotient<int32_t, O::Modulo>>("Modulo");
    builder.template Entry<typename F::template Multiply<float>>("Multiply<float>");
    builder.template Entry<typename F::template Multiply<int32_t>>("Multiply<int>");
    builder.template Entry<typename F::Power>("Power");
    builder.template Entry<typename F::SplitVec3>("SplitVec3");
    builder.template Entry<typename F::template Pair<float, O::Subtract<float>>>("Subtract<float>");
    builder.template Entry<typename F::template Pair<int32_t, O::Subtract<int32_t>>>("Subtract<int>");
}

} // namespace Tovin::NodeGraph
