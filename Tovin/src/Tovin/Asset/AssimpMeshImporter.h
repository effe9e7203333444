#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace Tovin {

class Animation;
class Skeleton;

// Turns a model file into mesh data; on demand it reads the file again and builds one compressed clip for a
// given skeleton.
class AssimpMeshImporter {
public:
    explicit AssimpMeshImporter(std::filesystem::path path) : m_Path(std::move(path)) {}

    // True when the file holds a clip of that name: `animation` then holds the new clip (null when none could
    // be built; a clip held before is destroyed). False when the file cannot be read or has no such clip;
    // `animation` is then unchanged.
    bool ImportAnimation(std::string_view animationName, const Skeleton* skeleton, bool extractRootMotion,
                         uint32_t rootBoneIndex, const bool* rootTranslationMask, const bool* rootRotationMask,
                         bool discardRootMotion, std::unique_ptr<Animation>& animation);

    const std::filesystem::path& GetPath() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

} // namespace Tovin
