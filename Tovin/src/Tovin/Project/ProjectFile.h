#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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

    // Where a script's network server listens unless the project names another address.
    static constexpr const char* DefaultListenAddress = "127.0.0.1";

    uint32_t Version = CurrentVersion;
    AssetHandle StartScene = 0;
    double StreamingThreshold = 0.0; // seconds; longer sound-bank entries are streamed
    PhysicsSettings Physics;
    std::vector<Layer> Layers;       // in layer order, after "Default"
    std::vector<Tag> Tags;
    // "Network.ListenAddress": a numeric IPv4 or IPv6 address without a port, the file's last field. A file
    // that ends after the tags has none and gets the default.
    std::string ListenAddress = DefaultListenAddress;

    // "1.2.3.4", "::1" or "[::1]": what the server can listen on; no host names, no port.
    static bool IsListenAddress(std::string_view text);
};

} // namespace Tovin
