#pragma once

// The registry entries of the value node types, alike in the motion and the animation graph but for the
// registry names' prefix ("MG::", "AG::") and the graph kind's entry maker: TMaker::Make<T>(name, colour, kind,
// keepName) gives the entry of descriptor T.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Tovin/NodeGraph/Registry/MemberPins.h"
#include "Tovin/NodeGraph/Registry/ValueNodeMembers.h"

namespace Tovin::Nodes {

using RegistryEntries = std::vector<RegistryEntry>;

// Written as 8-bit components, held as the floats component x (1/255).
glm::vec4 Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255);

// A plain creator under its name, which goes through the category names' replacement.
RegistryEntry SpecialEntry(std::string_view name, Node* (*create)());

// The category named by its identifier ("Inverse_Kinematics" lists as "Inverse Kinematics"); a repeated key keeps
// its first entry.
void AddCategory(NodeCatalogue& registry, std::string_view identifier, RegistryEntries entries);

namespace ValueNodes {

    struct Colours {
        glm::vec4 Int = Rgba(68, 201, 156), Float = Rgba(147, 226, 74), Asset = Rgba(51, 150, 215), Vec3 = Rgba(251, 199, 34),
                  Logic = Rgba(220, 48, 48), Trigger = Rgba(200, 200, 200);
    };
    inline const Colours& EntryColours()
    {
        static const Colours s_Colours;
        return s_Colours;
    }

    // The int or float twin of a node type: "MG::Add" gives the registry name "MG::Add<int>" or "MG::Add<float>"
    // and, unless a colour is given, the twin's colour.
    template <typename TMaker, template <typename> class TNode, typename T>
    void AddTwin(RegistryEntries& entries, std::string_view prefix, std::string_view name, NodeType kind, const glm::vec4* colour = nullptr)
    {
        const std::string registryName = std::string(prefix) + std::string(name) + (std::is_same_v<T, int> ? "<int>" : "<float>");
        const glm::vec4& twinColour = std::is_same_v<T, int> ? EntryColours().Int : EntryColours().Float;
        entries.push_back(TMaker::template Make<TNode<T>>(registryName, colour ? *colour : twinColour, kind, false));
    }

    template <typename TMaker, typename T>
    void AddTwinMath(RegistryEntries& entries, std::string_view prefix)
    {
        AddTwin<TMaker, Add, T>(entries, prefix, "Add", NodeType::Simple);
        AddTwin<TMaker, Subtract, T>(entries, prefix, "Subtract", NodeType::Simple);
        AddTwin<TMaker, Multiply, T>(entries, prefix, "Multiply", NodeType::Simple);
        AddTwin<TMaker, Divide, T>(entries, prefix, "Divide", NodeType::Simple);
        AddTwin<TMaker, Min, T>(entries, prefix, "Min", NodeType::Blueprint);
        AddTwin<TMaker, Max, T>(entries, prefix, "Max", NodeType::Blueprint);
        AddTwin<TMaker, Clamp, T>(entries, prefix, "Clamp", NodeType::Blueprint);
        AddTwin<TMaker, MapRange, T>(entries, prefix, "MapRange", NodeType::Blueprint);
    }

    // "Math": the arithmetic and range twins, Modulo, Power, Log and the vector nodes.
    template <typename TMaker>
    RegistryEntries MathEntries(std::string_view prefix)
    {
        const Colours& colours = EntryColours();
        const std::string p(prefix);
        RegistryEntries entries;
        AddTwinMath<TMaker, float>(entries, prefix);
        AddTwinMath<TMaker, int>(entries, prefix);
        entries.push_back(TMaker::template Make<Modulo>(p + "Modulo", colours.Int, NodeType::Simple, false));
        entries.push_back(TMaker::template Make<Power>(p + "Power", colours.Float, NodeType::Simple, false));
        entries.push_back(TMaker::template Make<Log>(p + "Log", colours.Float, NodeType::Simple, false));
        entries.push_back(TMaker::template Make<MakeVec3>(p + "MakeVec3", colours.Vec3, NodeType::Simple, false));
        entries.push_back(TMaker::template Make<SplitVec3>(p + "SplitVec3", colours.Vec3, NodeType::Simple, false));
        return entries;
    }

    template <typename TMaker, typename T>
    void AddComparisons(RegistryEntries& entries, std::string_view prefix)
    {
        const glm::vec4* logic = &EntryColours().Logic;
        AddTwin<TMaker, CheckEqual, T>(entries, prefix, "CheckEqual", NodeType::Simple, logic);
        AddTwin<TMaker, CheckNotEqual, T>(entries, prefix, "CheckNotEqual", NodeType::Simple, logic);
        AddTwin<TMaker, CheckLess, T>(entries, prefix, "CheckLess", NodeType::Simple, logic);
        AddTwin<TMaker, CheckLessEqual, T>(entries, prefix, "CheckLessEqual", NodeType::Simple, logic);
        AddTwin<TMaker, CheckGreater, T>(entries, prefix, "CheckGreater", NodeType::Simple, logic);
        AddTwin<TMaker, CheckGreaterEqual, T>(entries, prefix, "CheckGreaterEqual", NodeType::Simple, logic);
    }

    // "Logic": the comparisons, float before int, then And, Or and Not.
    template <typename TMaker>
    RegistryEntries LogicEntries(std::string_view prefix)
    {
        const glm::vec4& logic = EntryColours().Logic;
        const std::string p(prefix);
        RegistryEntries entries;
        AddComparisons<TMaker, float>(entries, prefix);
        AddComparisons<TMaker, int>(entries, prefix);
        entries.push_back(TMaker::template Make<And>(p + "And", logic, NodeType::Simple, false));
        entries.push_back(TMaker::template Make<Or>(p + "Or", logic, NodeType::Simple, false));
        entries.push_back(TMaker::template Make<Not>(p + "Not", logic, NodeType::Simple, false));
        return entries;
    }

    // "Array": the float and int getters, then, when named, the asset getters under their kept names.
    template <typename TMaker>
    RegistryEntries ArrayEntries(std::string_view prefix, std::string_view assetGet = {}, std::string_view assetRandom = {})
    {
        const Colours& colours = EntryColours();
        const std::string p(prefix);
        RegistryEntries entries = {
            TMaker::template Make<Get<float>>(p + "Get<float>", colours.Float, NodeType::Blueprint, false),
            TMaker::template Make<Get<int>>(p + "Get<int>", colours.Int, NodeType::Blueprint, false),
        };
        if (!assetGet.empty()) {
            entries.push_back(TMaker::template Make<Get<int64_t>>(assetGet, colours.Asset, NodeType::Blueprint, true));
            entries.push_back(TMaker::template Make<GetRandom<int64_t>>(assetRandom, colours.Asset, NodeType::Blueprint, true));
        }
        return entries;
    }

    template <typename TMaker>
    RegistryEntry BoolTriggerEntry(std::string_view prefix)
    {
        return TMaker::template Make<BoolTrigger>(std::string(prefix) + "BoolTrigger", EntryColours().Trigger, NodeType::Blueprint, false);
    }

} // namespace ValueNodes

} // namespace Tovin::Nodes
