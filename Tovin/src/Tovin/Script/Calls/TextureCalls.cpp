#include <fmt/format.h>

#include "InternalCalls.g.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Script/Calls/PixelBytes.h"
#include "Tovin/Script/ScriptCall.h"

// Textures a script makes and fills at run time. A handle of another asset type is refused by name; a
// handle of no asset changes nothing, silently. Pixels arrive as RGBA floats and are stored as RGBA8.
namespace Tovin::InternalCalls {

namespace {

constexpr uint32_t MaxTextureSide = 65535;

// The texture of that handle; null, silently, for no asset, and after the warning for another type.
Ref<Texture2D> FindTexture(ScriptCall& call, uint64_t handle)
{
    if (!AssetManager::IsAssetHandleValid(handle))
        return nullptr;
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    if (!asset)
        return nullptr;
    if (asset->GetAssetType() != AssetType::Texture) {
        call.ReportWarning(fmt::format("asset {} is not a texture", handle));
        return nullptr;
    }
    return asset.As<Texture2D>();
}

} // namespace

int32_t Texture2D_Create(uint32_t width, uint32_t height, int32_t wrap, int32_t filter, uint64_t* handle)
{
    ScriptCall call("Texture2D_Create");
    if (!call.NotNull(handle, "handle"))
        return 0;
    if (width == 0 || height == 0) {
        call.ReportWarning("width and height must not be 0");
        return 0;
    }
    // Larger sides are a broken invariant of the texture itself; a script's are refused here.
    if (width > MaxTextureSide || height > MaxTextureSide) {
        call.ReportWarning(fmt::format("width and height must not exceed {}", MaxTextureSide));
        return 0;
    }
    TextureSpecification specification;
    specification.Format = ImageFormat::RGBA;
    specification.Width = width;
    specification.Height = height;
    specification.SamplerWrap = SamplerWrapMode(wrap);
    specification.SamplerFilter = SamplerFilterMode(filter);
    specification.GenerateMips = true;
    specification.Storage = false;
    Ref<Texture2D> texture = Ref<Texture2D>::Create(specification);
    const AssetHandle made = AssetManager::AddMemoryOnlyAsset(texture);
    if (made == 0)
        return 0;
    *handle = made;
    return 1;
}

void Texture2D_GetSize(uint64_t handle, uint32_t* width, uint32_t* height)
{
    ScriptCall call("Texture2D_GetSize");
    if (!call.NotNull(width, "width") || !call.NotNull(height, "height"))
        return;
    if (Ref<Texture2D> texture = FindTexture(call, handle)) {
        *width = texture->GetWidth();
        *height = texture->GetHeight();
    }
}

// Width x height pixels, rows as stored; the array must hold exactly that many.
void Texture2D_SetData(uint64_t handle, Brenn::InteropArray<glm::vec4>* pixels)
{
    ScriptCall call("Texture2D_SetData");
    if (!call.ArrayIn(pixels, "pixels"))
        return;
    Ref<Texture2D> texture = FindTexture(call, handle);
    if (!texture)
        return;
    const uint64_t needed = uint64_t(texture->GetWidth()) * texture->GetHeight();
    const uint64_t given = uint64_t(pixels->m_Length);
    if (given < needed) {
        call.ReportWarning(fmt::format("argument 'pixels' has {} elements, the texture needs {}", given, needed));
        return;
    }
    texture->BeginPixelWrite();
    Buffer buffer = texture->GetPixelBuffer();
    if (buffer.Size < given * 4) {
        call.ReportBroken(fmt::format("argument 'pixels' has {} elements, the texture holds {}", given, buffer.Size / 4));
        return;
    }
    PixelsToRGBA8(pixels->m_Elements, needed, static_cast<uint8_t*>(buffer.Data));
    texture->EndPixelWrite();
}

} // namespace Tovin::InternalCalls
