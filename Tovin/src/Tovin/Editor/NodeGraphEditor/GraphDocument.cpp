// The .tanimgraph and .tmograph documents: the target asset, one map of nodes, links and view state per
// graph (graph 0 the root, sub-graphs keyed by the ID of the node that owns them, in ascending order), the
// three property sets and the compiled prototype. Older files hold graph 0's keys at the root.
#include <exception>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

#include "Tovin/Asset/GraphValueYAML.h"
#include "Tovin/Core/Buffer.h"
#include "Tovin/Editor/NodeGraphEditor/AnimationGraph/AnimationGraphDocument.h"
#include "Tovin/Editor/NodeGraphEditor/GraphDocumentKinds.h"
#include "Tovin/Editor/NodeGraphEditor/GraphNodeReconstruction.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphDocument.h"
#include "Tovin/NodeGraph/Base64.h"
#include "Tovin/NodeGraph/GraphDocumentFields.h"
#include "Tovin/NodeGraph/GraphPrototypeSerializer.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

namespace Tovin {

namespace {
    using GraphDocumentFields::Child;
    using GraphDocumentFields::Read;
    using Factory = DefaultGraphSerializer::DeserializationFactory;

    // Tells the asset's own root keys from graph IDs. ReadDocument converts each key not accepted
    // here to a number, so an asset key left out of this list makes the conversion raise and the
    // whole load fail. The target keys depend on the kind: "Mesh" is skipped in an animation
    // document but not in a motion one.
    bool IsAssetKey(const GraphDocumentKind& kind, const std::string& key)
    {
        static const std::set<std::string, std::less<>> Shared = { "Prototype", "GraphInputs", "LocalVariables", "GraphOutputs", "GraphState" };
        if (Shared.contains(key))
            return true;
        if (kind.IsMotion)
            return key == "Model";
        return key == "Mesh" || key == "Rig" || key == "Skeleton";
    }

    bool ReadGraph(GraphAssetBase& asset, const Factory& factory, UUID id, const YAML::Node& map)
    {
        // Both lists are checked before operator[] below makes any entry, so a refused map leaves
        // no half-made graph under this ID.
        if (!Child(map, "Nodes").IsDefined() || !Child(map, "Links").IsDefined())
            return false;
        DefaultGraphSerializer::TryLoadNodes(map, asset.Nodes[id], factory);
        DefaultGraphSerializer::TryLoadLinks(map, asset.Links[id]);
        const YAML::Node state = Child(map, "GraphState");
        asset.GraphState[id] = state.IsDefined() ? state.as<std::string>() : std::string();
        return true;
    }

    // False when a graph map lacks its node or link list. Raises what the YAML library and the node reader
    // raise; the caller reports it.
    template <typename TAsset>
    bool ReadDocument(const GraphDocumentKind& kind, const YAML::Node& root, const std::string& name, TAsset& asset)
    {
        if (root.IsDefined() && !root.IsNull() && !root.IsMap())
            throw std::runtime_error("the document is not a map");
        // The two asset classes name their target member differently, so the member is picked at
        // compile time. The explicit reference return type is what lets the assignments below
        // write into the asset.
        AssetHandle& target = [&asset]() -> AssetHandle& {
            if constexpr (std::is_same_v<TAsset, AnimationGraphAsset>)
                return asset.Mesh;
            else
                return asset.Model;
        }();
        target = Read<uint64_t>(root, kind.TargetKey, UINT64_MAX);
        // UINT64_MAX stands for a missing key. An animation document then logs the error and goes
        // on with target 0, so its graphs still load; a motion document keeps UINT64_MAX without a
        // message.
        if (!kind.IsMotion && target == UINT64_MAX) {
            TV_CONSOLE_LOG_ERROR("Old animation graph asset format detected.  Please re-initialize the mesh for animation graph '{}'!", name);
            target = 0;
        }
        // The property sets must be filled before any graph is read: the factory made below holds
        // the asset by reference and spawns property nodes from these sets. Their place in the
        // file does not matter, since they are looked up by key.
        asset.GraphInputs = GraphDocumentFields::ReadPropertySet(root, "GraphInputs");
        asset.GraphOutputs = GraphDocumentFields::ReadPropertySet(root, "GraphOutputs");
        asset.LocalVariables = GraphDocumentFields::ReadPropertySet(root, "LocalVariables");

        Factory factory;
        if constexpr (std::is_same_v<TAsset, AnimationGraphAsset>)
            factory = AnimationGraph::MakeDeserializationFactory(asset);
        else
            factory = MotionGraph::MakeDeserializationFactory(asset);

        // A "Nodes" key at the root settles the layout: the whole root is read as graph 0, and the
        // loop over numbered graphs is not reached.
        if (Child(root, "Nodes").IsDefined())
            return ReadGraph(asset, factory, 0, root);
        // An empty document ends here as a success with no graphs.
        if (!root.IsMap())
            return true;
        for (const auto& entry : root) {
            const std::string key = entry.first.as<std::string>();
            if (IsAssetKey(kind, key))
                continue;
            // A key such as "17" becomes graph 17. Text that is not a number raises in
            // as<uint64_t>() and is caught in Deserialize. One refused graph ends the loop, and
            // the graphs read before it are dropped with the asset.
            if (!ReadGraph(asset, factory, entry.first.as<uint64_t>(), entry.second))
                return false;
        }
        return true;
    }

    // On text that does not parse, the caller's reference is left as it was. After that point it
    // is replaced in every case: by the loaded asset on true, by a fresh one on false.
    template <typename TAsset>
    bool Deserialize(const GraphDocumentKind& kind, const std::string& text, const std::string& name, Ref<TAsset>& asset)
    {
        YAML::Node root;
        if (!GraphDocumentFields::Parse(text, root))
            return false;
        asset = Ref<TAsset>::Create();
        try {
            if (ReadDocument(kind, root, name, *asset))
                return true;
        } catch (const std::exception& e) {
            // A document the readers refuse part-way (a refused pin, a malformed key) fails with its name
            // instead of leaving the exception to the loading thread.
            TV_CONSOLE_LOG_ERROR("Failed to read graph document '{}': {}", name, e.what());
        }
        // Reached both when ReadDocument returns false and when it raises. The fresh asset
        // discards the nodes and property sets already read, so no caller sees a partly filled
        // graph.
        asset = Ref<TAsset>::Create();
        return false;
    }

    // The writing side of ReadDocument: it emits only the numbered layout, with each graph in its
    // own map, never the form with graph 0's keys at the root. writeExtra is handed to the node
    // writer to add keys of the document kind's own to a node entry.
    template <typename TAsset>
    std::string Serialize(const GraphDocumentKind& kind, const TAsset& asset, void (*writeExtra)(YAML::Emitter&, const Node*))
    {
        // The ordered set gives ascending numeric order however asset.Nodes iterates, so graph 0
        // comes first when present. Only IDs found in asset.Nodes are written; links or state
        // stored under another ID are left out.
        std::set<uint64_t> graphs;
        for (const auto& [id, nodes] : asset.Nodes)
            graphs.insert(uint64_t(id));

        YAML::Emitter out;
        out << YAML::BeginMap;
        if constexpr (std::is_same_v<TAsset, AnimationGraphAsset>)
            out << YAML::Key << kind.TargetKey << YAML::Value << UUID(asset.Mesh);
        else
            out << YAML::Key << kind.TargetKey << YAML::Value << UUID(asset.Model);
        for (uint64_t id : graphs) {
            // Graph IDs are node IDs, not asset handles: written as they are, so no sub-graph reads back
            // as the root.
            out << YAML::Key << id << YAML::Value << YAML::BeginMap;
            // at() cannot miss here, since the IDs were gathered from this same map. Links and
            // state may have no entry for the ID, so those are looked up with find() and fall back
            // to an empty list and an empty string.
            DefaultGraphSerializer::SerializeNodes(out, asset.Nodes.at(id), writeExtra);
            auto links = asset.Links.find(id);
            DefaultGraphSerializer::SerializeLinks(out, links != asset.Links.end() ? links->second : std::vector<Link>());
            auto state = asset.GraphState.find(id);
            out << YAML::Key << "GraphState" << YAML::Value << (state != asset.GraphState.end() ? state->second : std::string());
            out << YAML::EndMap;
        }
        GraphDocumentFields::WritePropertySet(out, "GraphInputs", asset.GraphInputs);
        GraphDocumentFields::WritePropertySet(out, "GraphOutputs", asset.GraphOutputs);
        GraphDocumentFields::WritePropertySet(out, "LocalVariables", asset.LocalVariables);
        if (asset.Prototype) {
            // The byte vector is sized up front and the writer fills it through the buffer's
            // pointer, so it must not be resized before it is encoded. ReadDocument only skips
            // this key: loading the text does not bring the prototype back.
            std::vector<uint8_t> bytes(GraphPrototypeSerializer::GetSerializedSize(*asset.Prototype));
            Buffer buffer(bytes.data(), bytes.size());
            MemoryStreamWriter writer(buffer, bytes.size());
            GraphPrototypeSerializer::Serialize(writer, *asset.Prototype);
            out << YAML::Key << "Prototype" << YAML::Value << Base64::Encode(bytes);
        }
        out << YAML::EndMap;
        return out.c_str();
    }
}

// The kind and the asset class must be paired correctly: the kind decides which root keys are
// expected, while the class decides which target member is set and which node factory is used.
bool DeserializeFromYAML(const std::string& text, const std::string& name, Ref<AnimationGraphAsset>& asset)
{
    return Deserialize(AnimationDocumentKind(), text, name, asset);
}

bool DeserializeFromYAML(const std::string& text, const std::string& name, Ref<MotionGraphAsset>& asset)
{
    return Deserialize(MotionDocumentKind(), text, name, asset);
}

// The asset must not be null, as it is dereferenced at once.
std::string SerializeToYAML(const Ref<AnimationGraphAsset>& asset)
{
    return Serialize(AnimationDocumentKind(), *asset, &AnimationGraph::SerializeBlendSpaceKeys);
}

std::string SerializeToYAML(const Ref<MotionGraphAsset>& asset)
{
    return Serialize(MotionDocumentKind(), *asset, &MotionGraph::SerializeBlendSpaceKeys);
}

} // namespace Tovin
