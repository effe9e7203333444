// The texture, environment and font pack records, read by their serializers from a memory stream without a
// graphics device. The first byte picks the record's type; the rest is the record.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Support/FuzzTarget.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Renderer/Assets/EnvironmentSerializer.h"
#include "Tovin/Renderer/Assets/FontSerializer.h"
#include "Tovin/Renderer/Assets/TextureSerializer.h"
#include "Tovin/Renderer/EnvironmentMaps.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/TexturePack.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

namespace Tovin::Fuzzing {

namespace {

const TextureSerializer s_Texture;
const EnvironmentSerializer s_Environment;
const FontSerializer s_Font;

// The type byte, then a record the writers make.
std::vector<uint8_t> Seed(uint8_t type, const std::function<void(StreamWriter&)>& write)
{
    Buffer buffer;
    std::vector<uint8_t> bytes {type};
    {
        MemoryStreamWriter writer(buffer, 1 << 20);
        write(writer);
        bytes.insert(bytes.end(), buffer.As<uint8_t>(), buffer.As<uint8_t>() + writer.GetStreamPosition());
    }
    buffer.Release();
    return bytes;
}

} // namespace

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    if (input.empty())
        return;
    const std::span<const uint8_t> record = input.subspan(1);
    MemoryStreamReader reader(record);
    AssetPackAssetInfo info;
    info.PackedSize = record.size();
    info.Handle = 1350;
    switch (input[0] % 3) {
    case 0: info.Type = AssetType::Texture; s_Texture.DeserializeFromAssetPack(reader, info); break;
    case 1: info.Type = AssetType::EnvMap; s_Environment.DeserializeFromAssetPack(reader, info); break;
    default: {
        info.Type = AssetType::Font;
        // A font that reads caches its atlas under its name: the cache goes again, so the disk does not fill.
        Ref<Asset> font = s_Font.DeserializeFromAssetPack(reader, info);
        if (font) {
            std::error_code ignored;
            std::filesystem::remove(Font::GetCachePath(font.As<Font>()->GetName(), Font::AtlasGlyphSize), ignored);
        }
        break;
    }
    }
}

void WriteSeeds(SeedWriter& seeds)
{
    std::vector<uint8_t> texels(4 * 2 * 4);
    for (size_t i = 0; i < texels.size(); i++)
        texels[i] = uint8_t(i * 7 + 3);
    seeds.Add("texture.rec", Seed(0, [&](StreamWriter& writer) {
        TexturePack::WriteImageRecord(writer, {4, 2, ImageFormat::RGBA, 1}, Buffer(texels.data(), texels.size()));
    }));
    std::vector<float> sky(64 * 32 * 4, 0.5f);
    Buffer faces = EnvironmentMaps::EquirectangularToCubeFaces(sky.data(), 64, 32, 32);
    seeds.Add("environment.rec", Seed(1, [&](StreamWriter& writer) {
        TexturePack::WriteImageRecord(writer, {32, 32, ImageFormat::RGBA16F, 6}, faces);
        TexturePack::WriteImageRecord(writer, {32, 32, ImageFormat::RGBA16F, 6}, Buffer());
    }));
    faces.Release();
    // The distribution's font (fonts-dejavu-core), as the sample's caption has it.
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    seeds.Add("font.rec", Seed(2, [&](StreamWriter& writer) {
        writer.WriteString("DejaVuSerif-Bold");
        writer.WriteBuffer(Buffer(font.data(), font.size()));
    }));
}

} // namespace Tovin::Fuzzing
