#pragma once

#include <cstdint>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Renderer/Texture2D.h"

namespace Tovin {

class RenderCommandBuffer;

// A six-face cube texture (environment maps, the renderer's black cube): a storage image of six layers
// with a sampler of its own. Cubes are created and destroyed on one thread at a time.
class TextureCube : public Texture {
public:
    // `data`, when given, holds Width x Height 4-byte texels per face, face after face.
    explicit TextureCube(const TextureSpecification& specification = TextureSpecification(), Buffer data = Buffer());
    ~TextureCube() override;

    static AssetType GetStaticType() { return AssetType::EnvMap; }
    AssetType GetAssetType() const override { return GetStaticType(); }
    TextureType GetType() const override { return TextureType::TextureCube; }

    void Invalidate();
    void Release();
    // Fills mips 1.. of every face from mip 0 on the GPU, one frame later.
    void GenerateMips();

    // Cubes with a GPU texture right now.
    static size_t GetLiveCount();

private:
    Buffer m_LocalStorage;
    Ref<RenderCommandBuffer> m_CommandBuffer;
};

} // namespace Tovin
