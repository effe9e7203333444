#pragma once

#include <cstdint>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Renderer/Texture2D.h"

namespace Tovin {

class RenderCommandBuffer;

// A six-face cube texture (environment maps, the renderer's black cube): a storage image of six layers
// with a sampler of its own. Made while there is no graphics device, a cube has no image and keeps the
// texels it was given on the host.
class TextureCube : public Texture {
public:
    // `data`, when given, holds level 0 of the six faces, face after face: Width x Height texels of the
    // format's size each.
    explicit TextureCube(const TextureSpecification& specification = TextureSpecification(), Buffer data = Buffer());
    ~TextureCube() override;

    static AssetType GetStaticType() { return AssetType::EnvMap; }
    AssetType GetAssetType() const override { return GetStaticType(); }
    TextureType GetType() const override { return TextureType::TextureCube; }

    void Invalidate();
    void Release();
    // Fills mips 1.. of every face from mip 0 on the GPU, one frame later.
    void GenerateMips();

    // The level 0 texels the cube was made from (six faces), kept on the host; empty when it had none.
    const Buffer& GetHostTexels() const { return m_LocalStorage; }

    // Cubes with a GPU texture right now.
    static size_t GetLiveCount();

private:
    Buffer m_LocalStorage;
    Ref<RenderCommandBuffer> m_CommandBuffer;
};

} // namespace Tovin
