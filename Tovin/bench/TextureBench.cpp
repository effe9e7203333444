// Image decoding, texture pack records and the host conversion of environments against the work they cannot
// avoid: the decoder alone, copying the record's bytes, and touching every source and face texel once.
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/packing.hpp>

#include "Tovin/Renderer/EnvironmentMaps.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureImporter.h"
#include "Tovin/Renderer/TexturePack.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

// The baseline decodes with a copy of the decoder of its own, as the engine's stays private to it.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

using namespace Tovin;

namespace {

// One RGBA image of this side is 1024 * 1024 * 4 = 4194304 bytes. The PNG and the pack record are
// both made from it.
constexpr uint32_t Side = 1024;

// Noise, so the decoder works as it does on a photograph rather than on a flat image.
std::vector<uint8_t> NoiseTexels(uint32_t width, uint32_t height)
{
    // The fixed seed gives the same sequence on every run and standard library, so timings from
    // different runs are of the same image.
    std::mt19937 random(7);
    std::vector<uint8_t> texels(size_t(width) * height * 4);
    for (uint8_t& byte : texels)
        byte = uint8_t(random() & 0xFF);
    return texels;
}

// Encoded on the first call and kept until the program ends. Both decode benchmarks call this
// before their loop, so they read identical bytes and the encoding is never timed.
const std::vector<uint8_t>& PngBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        const std::vector<uint8_t> texels = NoiseTexels(Side, Side);
        std::vector<uint8_t> png;
        // stb passes the encoded bytes to the callback, which appends them to the vector handed
        // over as context. Appending keeps the result right however many calls the bytes arrive
        // in.
        stbi_write_png_to_func(
            [](void* context, void* data, int size) {
                auto* out = static_cast<std::vector<uint8_t>*>(context);
                out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
            },
            &png, int(Side), int(Side), 4, texels.data(), int(Side * 4));
        return png;
    }();
    return bytes;
}

void TextureDecode_Baseline(benchmark::State& state)
{
    const std::vector<uint8_t>& png = PngBytes();
    for (auto _ : state) {
        int w = 0, h = 0, channels = 0;
        // The final 4 asks for RGBA output whatever the file holds, so the decoder writes four
        // bytes for each texel.
        stbi_uc* pixels = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &channels, 4);
        benchmark::DoNotOptimize(pixels);
        // Freeing is part of the timed work here, as Release is in the subject; without it each
        // iteration would leak 4 MiB.
        stbi_image_free(pixels);
    }
}
BENCHMARK(TextureDecode_Baseline)->Name("TextureDecode/Baseline")->Unit(benchmark::kMillisecond);

void TextureDecode_Subject(benchmark::State& state)
{
    const std::vector<uint8_t>& png = PngBytes();
    for (auto _ : state) {
        ImageFormat format = ImageFormat::RGBA;
        uint32_t width = 0, height = 0;
        Buffer texels = TextureImporter::ToBufferFromMemory(Buffer(png.data(), png.size()), format, width, height);
        benchmark::DoNotOptimize(texels.Data);
        texels.Release();
    }
    // The label is only text printed beside the result; the benchmark library itself does not act
    // on it.
    state.SetLabel("limit=1.05");
}
BENCHMARK(TextureDecode_Subject)->Name("TextureDecode/Subject")->Unit(benchmark::kMillisecond);

// The record of a 1024 x 1024 RGBA texture.
const std::vector<uint8_t>& TextureRecord()
{
    static const std::vector<uint8_t> bytes = [] {
        const std::vector<uint8_t> texels = NoiseTexels(Side, Side);
        Buffer buffer;
        std::vector<uint8_t> record;
        {
            // The capacity leaves 64 bytes beyond the texels for what the record stores besides
            // them. The inner scope ends the writer before Release frees the memory it writes to.
            MemoryStreamWriter writer(buffer, texels.size() + 64);
            TexturePack::WriteImageRecord(writer, {Side, Side, ImageFormat::RGBA, 1}, Buffer(texels.data(), texels.size()));
            // The stream position marks the end of the record, so unused capacity behind it is
            // left out. The copy lets the buffer be released while the record lives on.
            record.assign(buffer.As<uint8_t>(), buffer.As<uint8_t>() + writer.GetStreamPosition());
        }
        buffer.Release();
        return record;
    }();
    return bytes;
}

void TexturePackRead_Baseline(benchmark::State& state)
{
    const std::vector<uint8_t>& record = TextureRecord();
    for (auto _ : state) {
        MemoryStreamReader reader(std::span<const uint8_t>(record.data(), record.size()));
        // Steps over the header to the texel block, so this side pays for one allocation and copy
        // and for no header parsing.
        reader.SetStreamPosition(TexturePack::HeaderSize);
        Buffer texels;
        reader.ReadBuffer(texels);
        benchmark::DoNotOptimize(texels.Data);
        texels.Release();
    }
}
BENCHMARK(TexturePackRead_Baseline)->Name("TexturePackRead/Baseline")->Unit(benchmark::kMicrosecond);

// Without a device: the texture keeps the record's texels on the host.
void TexturePackRead_Subject(benchmark::State& state)
{
    const std::vector<uint8_t>& record = TextureRecord();
    for (auto _ : state) {
        MemoryStreamReader reader(std::span<const uint8_t>(record.data(), record.size()));
        // The reference is dropped at the end of the iteration, so letting go of the texture is
        // timed along with reading it.
        Ref<Texture2D> texture = ReadTexture2DFromPack(reader);
        benchmark::DoNotOptimize(texture.Raw());
    }
    state.SetLabel("limit=1.5");
}
BENCHMARK(TexturePackRead_Subject)->Name("TexturePackRead/Subject")->Unit(benchmark::kMicrosecond);

// The sky has 512 * 256 = 131072 texels and the six faces together 6 * 128 * 128 = 98304.
constexpr uint32_t SkyWidth = 512, SkyHeight = 256, FaceSize = 128;

const std::vector<float>& Sky()
{
    static const std::vector<float> texels = [] {
        std::vector<float> rgba(size_t(SkyWidth) * SkyHeight * 4);
        // The values repeat every 977 floats and stay below 1: index 976 gives 976/977, index 977
        // gives 0 again. A row is 2048 floats, no multiple of 977, so neighbouring rows differ.
        for (size_t i = 0; i < rgba.size(); i++)
            rgba[i] = float(i % 977) / 977.0f;
        return rgba;
    }();
    return texels;
}

// Every source texel read once, every face texel written once.
void EnvironmentCubeFaces_Baseline(benchmark::State& state)
{
    const std::vector<float>& sky = Sky();
    // Allocated once, outside the loop, while the subject receives a new buffer from each call and
    // so pays for its allocation too.
    std::vector<uint16_t> faces(size_t(FaceSize) * FaceSize * 6 * 4);
    for (auto _ : state) {
        float sum = 0.0f;
        for (float value : sky)
            sum += value;
        // The faces are filled from the sum so that the compiler cannot drop the reads; the value
        // itself does not matter, and adding the index simply wraps at 65536.
        const uint16_t half = glm::packHalf1x16(sum);
        for (size_t i = 0; i < faces.size(); i++)
            faces[i] = uint16_t(half + i);
        benchmark::DoNotOptimize(faces.data());
    }
}
BENCHMARK(EnvironmentCubeFaces_Baseline)->Name("EnvironmentCubeFaces/Baseline")->Unit(benchmark::kMicrosecond);

void EnvironmentCubeFaces_Subject(benchmark::State& state)
{
    const std::vector<float>& sky = Sky();
    for (auto _ : state) {
        Buffer faces = EnvironmentMaps::EquirectangularToCubeFaces(sky.data(), SkyWidth, SkyHeight, FaceSize);
        benchmark::DoNotOptimize(faces.Data);
        // The caller owns the returned faces, so they must be released in each iteration.
        faces.Release();
    }
    state.SetLabel("limit=4");
}
BENCHMARK(EnvironmentCubeFaces_Subject)->Name("EnvironmentCubeFaces/Subject")->Unit(benchmark::kMicrosecond);

} // namespace
