#pragma once

namespace Tovin {

// The audio area's asset kinds: the audio file, sound config and spatialization config serializers of the asset importer, which the systems' start-up installs.
struct AudioAssetKinds {
    static void Install();
};

} // namespace Tovin
