// The font-atlas cache file: a 12-byte header {hash, width, height} and width x height texels of four floats,
// read as a font finds its cache under the resource root. Every texel the header promises is read.
#include <cstring>
#include <fstream>
#include <vector>

#include "Support/FuzzTarget.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"

namespace Tovin::Fuzzing {

void Setup() { Renderer::GetConfig().ResourceRoot = ScratchDirectory(); }

void Run(std::span<const uint8_t> input)
{
    const std::filesystem::path path = Font::GetCachePath("Fuzz", Font::AtlasGlyphSize);
    std::filesystem::create_directories(path.parent_path());
    // Written through the stream library, whose writes resume after a signal (the fuzzer's timers
    // interrupt a file copy's system call).
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
    Font::AtlasHeader header;
    const float* texels = nullptr;
    Buffer storage;
    if (!Font::TryReadCachedAtlas("Fuzz", Font::AtlasGlyphSize, header, texels, storage))
        return;
    float sum = 0.0f;
    const uint64_t count = uint64_t(header.Width) * header.Height * 4;
    for (uint64_t i = 0; i < count; i++) {
        float value;
        std::memcpy(&value, texels + i, sizeof(value));
        sum += value;
    }
    volatile float sink = sum;
    (void)sink;
    storage.Release();
}

void WriteSeeds(SeedWriter& seeds)
{
    std::vector<uint8_t> tiny(12 + 2 * 2 * 16, 0);
    const uint32_t header[3] = { 0x1234u, 2, 2 };
    std::memcpy(tiny.data(), header, sizeof(header));
    seeds.Add("tiny.tfa", tiny);
    tiny.resize(20);
    seeds.Add("short.tfa", tiny);
}

} // namespace Tovin::Fuzzing
