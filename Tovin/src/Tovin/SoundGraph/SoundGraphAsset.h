#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Tovin/Asset/Asset.h"
#include "Tovin/NodeGraph/Node.h"
#include "Tovin/NodeGraph/PropertySet.h"
#include "Tovin/SoundGraph/SoundGraphPrototype.h"

namespace Tovin {

// A sound graph (type 17, ".sound_graph"): one flat design graph, its properties, the waves it plays and
// the compiled graph once it has been read from the cache of compiled sound graphs. Owns its nodes.
class SoundGraphAsset : public Asset {
public:
    std::vector<Node*> Nodes;
    std::vector<Link> Links;
    std::string GraphState;             // the editor's view state, kept as stored
    PropertySet GraphInputs;            // the parameters a sound source can set
    PropertySet GraphOutputs;
    PropertySet LocalVariables;
    Ref<SoundGraph::Prototype> Prototype;  // never serialized
    std::filesystem::path CachedPrototype; // its stem names the cache entry; empty when never compiled
    std::vector<AssetHandle> Waves;        // preloaded before the graph plays; 0 names no asset
    bool NotCompiled = false;              // its file's compile on load failed, so it is not packed; never written

    SoundGraphAsset() = default;
    SoundGraphAsset(const SoundGraphAsset&) = delete;
    SoundGraphAsset& operator=(const SoundGraphAsset&) = delete;
    ~SoundGraphAsset() override
    {
        for (Node* node : Nodes)
            delete node;
    }

    static AssetType GetStaticType() { return AssetType::SoundGraphSound; }
    AssetType GetAssetType() const override { return GetStaticType(); }
};

} // namespace Tovin
