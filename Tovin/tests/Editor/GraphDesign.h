#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "Support/StubAssetManager.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphNodeEditorModel.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"
#include "Tovin/NodeGraph/SpecialNodes.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Project/Project.h"

namespace Tovin::Testing {

// Motion graph pin types by index.
namespace Pins {
    inline constexpr int Flow = 0, Bool = 1, Int = 2, Float = 3, MotionAsset = 5, String = 6, JointStates = 8, BodyOrSite = 9;
}

// A motion graph design built in code: nodes of any name and pins, or from the registry's catalogues, added
// to a graph of the asset with numbered pins, and links between their pins. The model works on the asset.
class MotionDesign {
public:
    explicit MotionDesign(AssetHandle model = 1501)
    {
        Asset->Model = model;
        Model = std::make_unique<MotionGraphNodeEditorModel>(Asset);
    }

    // A node of that name with pins of those types (each pin's type default as its value).
    Node* Make(const std::string& name, std::initializer_list<std::pair<const char*, int>> inputs,
               std::initializer_list<std::pair<const char*, int>> outputs, UUID graph = 0, const char* category = "Test")
    {
        auto* node = new MotionGraph::Types::Node(name, glm::vec4(1.0f));
        node->Category = category;
        for (const auto& [pin, type] : inputs)
            node->Inputs.push_back(MotionGraph::CreatePinOfType(type, pin));
        for (const auto& [pin, type] : outputs)
            node->Outputs.push_back(MotionGraph::CreatePinOfType(type, pin));
        return Add(node, graph);
    }
    Node* Spawn(const Nodes::NodeCatalogue& catalogue, const char* category, const char* name, UUID graph = 0)
    {
        return Add(Nodes::SpawnNodeStatic(catalogue, category, name), graph);
    }
    Node* Main(const char* category, const char* name, UUID graph = 0)
    {
        return Spawn(MotionGraph::GraphNodeRegistry(), category, name, graph);
    }
    Node* Output(UUID graph = 0) { return Add(MotionGraph::CreateOutputNode(), graph); }

    Node* Add(Node* node, UUID graph = 0)
    {
        if (!node)
            return nullptr;
        for (Pin* pin : node->Inputs) {
            pin->ID = UUID();
            pin->NodeID = node->ID;
            pin->Kind = EPinKind::Input;
        }
        for (Pin* pin : node->Outputs) {
            pin->ID = UUID();
            pin->NodeID = node->ID;
            pin->Kind = EPinKind::Output;
        }
        Asset->Nodes[graph].push_back(node);
        Asset->Links[graph];
        Asset->GraphState[graph];
        return node;
    }
    // The sub-graph a node owns, made empty.
    UUID SubGraph(const Node* owner)
    {
        Asset->Nodes[owner->ID];
        Asset->Links[owner->ID];
        Asset->GraphState[owner->ID];
        return owner->ID;
    }
    Link& Connect(const Pin* from, const Pin* to, UUID graph = 0) { return Asset->Links[graph].emplace_back(from->ID, to->ID); }
    Link& Connect(const Node* from, const Node* to, size_t output = 0, size_t input = 0, UUID graph = 0)
    {
        return Connect(from->Outputs.at(output), to->Inputs.at(input), graph);
    }

    const std::vector<Node*>& NodesOf(UUID graph = 0) const { return Asset->Nodes.at(graph); }

    Ref<MotionGraphAsset> Asset = Ref<MotionGraphAsset>::Create();
    std::unique_ptr<MotionGraphNodeEditorModel> Model;
};

// The assets a design refers to: loaded assets by handle, and handles that are valid without an asset.
class DesignAssets : public StubAssetManager<> {
public:
    Ref<Asset> GetAsset(AssetHandle handle) override
    {
        auto found = Assets.find(handle);
        return found != Assets.end() ? found->second : nullptr;
    }
    AssetType GetAssetType(AssetHandle handle) override
    {
        Ref<Asset> asset = GetAsset(handle);
        return asset ? asset->GetAssetType() : AssetType::None;
    }
    bool IsAssetHandleValid(AssetHandle handle) override { return Assets.contains(handle) || Valid.contains(handle); }
    void RegisterDependency(AssetHandle dependency, AssetHandle handle) override { Dependencies.emplace_back(dependency, handle); }

    // The scene of the data folder's file under the handle.
    void AddScene(AssetHandle handle, const char* file)
    {
        Ref<MujocoSceneAsset> scene = Ref<MujocoSceneAsset>::Create(std::filesystem::path(TV_TEST_DATA_DIR) / file);
        scene->Handle = handle;
        Assets[handle] = scene;
    }

    std::unordered_map<AssetHandle, Ref<Asset>> Assets;
    std::unordered_set<AssetHandle> Valid;
    std::vector<std::pair<AssetHandle, AssetHandle>> Dependencies;
};

// DesignAssets as the active manager for the object's lifetime.
struct ActiveDesignAssets {
    ActiveDesignAssets() { Project::SetActiveAssetManager(Manager); }
    ~ActiveDesignAssets() { Project::SetActiveAssetManager(nullptr); }
    ActiveDesignAssets(const ActiveDesignAssets&) = delete;
    ActiveDesignAssets& operator=(const ActiveDesignAssets&) = delete;
    DesignAssets* operator->() const { return Manager.Raw(); }

    Ref<DesignAssets> Manager = Ref<DesignAssets>::Create();
};

// A "MotionAsset" reference, as a pin holds it.
inline GraphValue::Value MotionAssetValue(uint64_t handle)
{
    GraphValue::Value value = GraphValue::CreateObject("MotionAsset");
    value.AddMember("Value", GraphValue::Value(int64_t(handle)));
    return value;
}

inline GraphValue::Value BodyOrSite(const char* name) { return Utils::MakeObjectWithString("TBodyOrSite", "Value", name); }

} // namespace Tovin::Testing
