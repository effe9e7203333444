#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/LogTypes.h"
#include "Tovin/Project/PhysicsSettings.h"

namespace Tovin {

// Contents of "Project.tdat", as read and before anything is applied.
struct ProjectFile {
    static constexpr char Magic[4] = { 'T', 'D', 'A', 'T' };
    static constexpr uint32_t CurrentVersion = 1;

    struct Layer {
        std::string Name;
        bool CollidesWithSelf = true;
        std::vector<std::string> CollidesWith; // names of other layers
    };

    struct Tag {
        std::string Name;
        TagSettings Settings;
        // The file's level byte named no level: applying keeps the tag's current level (the flag applies).
        bool KeepsCurrentLevel = false;
    };

    uint32_t Version = CurrentVersion;
    AssetHandle StartScene = 0;
    double StreamingThreshold = 0.0; // seconds; longer sound-bank entries are streamed
    PhysicsSettings Physics;
    std::vector<Layer> Layers;       // in layer order, after "Default"
    std::vector<Tag> Tags;
};

} // namespace Tovin
