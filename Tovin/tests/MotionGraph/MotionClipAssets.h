#pragma once

#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "Support/AssetFixtures.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/MotionAsset.h"
#include "Tovin/MotionGraph/NodeProcessor.h"
#include "Tovin/MotionGraph/Tracks/MotionTracks.h"

namespace Tovin::Testing {

// A clip `seconds` long at 30 Hz whose track i (from 0) follows q(t) = offset + slope (i + 1) t.
inline std::unique_ptr<CompressedMotion> LinearClip(uint32_t tracks, float seconds, float slope = 0.1f,
                                                    float offset = 0.0f, bool wrap = false)
{
    constexpr float rate = 30.0f;
    const uint32_t samples = uint32_t(std::lround(seconds * rate)) + (wrap ? 0 : 1);
    std::vector<MotionTracks::Float2> values;
    for (uint32_t s = 0; s < samples; s++)
        for (uint32_t i = 0; i < tracks; i++)
            values.push_back({offset + slope * float(i + 1) * float(s) / rate, slope * float(i + 1)});
    return MotionTracks::Encode(values, tracks, rate, wrap);
}

// Registers a memory-only motion asset under that handle; null motion gives an asset without a clip.
inline AssetHandle AddMotion(AssetHandle handle, std::unique_ptr<CompressedMotion> motion)
{
    auto asset = Ref<MotionAsset>::Create(0, "", std::move(motion));
    asset->Handle = handle;
    return AssetManager::AddMemoryOnlyAsset(asset);
}

// An active editor project whose asset manager holds the memory-only clips of a test.
class MotionClipProject {
public:
    TestProject Project;
    ActiveEditorProject Active{Project};
};

// What reaches one output event of a processor, in order.
inline std::shared_ptr<std::vector<Identifier>> Listen(MotionGraph::NodeProcessor& node, std::string_view event)
{
    auto fired = std::make_shared<std::vector<Identifier>>();
    node.OutEvents.at(Identifier(event))->Destinations.push_back(
        std::make_shared<MotionGraph::NodeProcessor::InputEvent>([fired](Identifier id) { fired->push_back(id); }));
    return fired;
}

} // namespace Tovin::Testing
