/*
 * Tests reading shader packs from disk, from the header and program index up to finished shaders
 * and the library that stores them by name. Most tests build a pack in memory with
 * ShaderPackWriter, often patch bytes at computed offsets, write it to a temporary directory and
 * open it again. Opening reads the header and index; a program's reflection data and SPIR-V are
 * checked when it is loaded, so many damaged packs open and fail only in LoadShader. The pack
 * reports such damage in the log and returns null, while ShaderLibrary ends the process.
 */
#include <chrono>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/ShaderPackFixtures.h"
#include "Support/TestSupport.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/ShaderPack.h"
#include "Tovin/Renderer/VulkanShader.h"

namespace Tovin::Testing {
namespace {

// The sample pack holds these two programs: the first with a vertex and a pixel module, the second
// with one compute module.
constexpr const char* kRenderer2D = "Resources/Shaders/Renderer2D.glsl";
constexpr const char* kLinearSample = "Resources/Shaders/LinearSample.glsl";

using Bytes = std::vector<uint8_t>;

template <typename T>
void Patch(Bytes& bytes, uint64_t offset, T value)
{
    // A failed ASSERT leaves only this function, not the calling test, which goes on with the
    // bytes unpatched.
    ASSERT_LE(offset + sizeof(T), bytes.size());
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// Offset of the first occurrence of a stored string's bytes.
uint64_t Find(const Bytes& bytes, const std::string& text)
{
    // Only the first match counts, so the text must not occur earlier in the pack. A miss records
    // a failure and returns the size of the pack.
    auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    EXPECT_NE(it, bytes.end()) << text;
    return uint64_t(it - bytes.begin());
}

class ShaderPackTest : public testing::Test {
protected:
    // Tests that use the default name share one file, so a second Write replaces the contents
    // beneath a pack opened before. The damage tests below depend on this.
    std::filesystem::path Write(const Bytes& bytes, const std::string& name = "ShaderPack.tsp")
    {
        const std::filesystem::path path = m_Dir.Path() / name;
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a reader opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    Ref<ShaderPack> Open(const Bytes& bytes) { return Ref<ShaderPack>::Create(Write(bytes)); }

    // The program index of the sample pack, as the reader sees it.
    ShaderPackFile Index(const Bytes& bytes) { return Ref<ShaderPack>::Create(Write(bytes, "Index.tsp"))->GetFile(); }

    Ref<VulkanShader> Load(const Ref<ShaderPack>& pack, const char* path) { return pack->LoadShader(path).As<VulkanShader>(); }

    // The fixture outlives the locals of a test body, so packs and shaders held there are released
    // while this device scope still exists.
    NullDeviceScope m_Device;
    TempDirectory m_Dir;
};

TEST_F(ShaderPackTest, KeysHashThePathBytesAsTheyStand)
{
    struct Case {
        const char* Path;
        uint32_t Key;
    };
    // Packs store these hashes as program keys, so a change to the hash would make existing packs
    // miss their programs. A different separator or letter case gives a different key, and a
    // non-ASCII letter is hashed as its UTF-8 bytes.
    for (const Case& c : { Case { kRenderer2D, 0x7F6E6C4Fu }, Case { "abc", 0x6A33DC51u }, Case { "", 0x050C5D1Fu },
                           Case { "Resources\\Shaders\\Renderer2D.glsl", 0x154B853Fu },
                           Case { "resources/shaders/renderer2d.glsl", 0xE2F8348Fu }, Case { "Shaders/\xC3\xA9.glsl", 0x3A8780ECu } })
        EXPECT_EQ(Identifier(c.Path).GetHash(), c.Key) << c.Path;

    Ref<ShaderPack> pack = Open(SamplePackWriter().Build());
    ASSERT_TRUE(pack->IsLoaded());
    EXPECT_TRUE(pack->Contains(kRenderer2D));
    EXPECT_FALSE(pack->Contains("Resources\\Shaders\\Renderer2D.glsl"));
    EXPECT_FALSE(pack->Contains("resources/shaders/renderer2d.glsl"));
}

TEST_F(ShaderPackTest, WrittenProgramsReadBackFieldForField)
{
    Ref<ShaderPack> pack = Open(SamplePackWriter().Build());
    ASSERT_TRUE(pack->IsLoaded());
    EXPECT_EQ(pack->GetFile().Header.Version, 1u);
    EXPECT_EQ(pack->GetFile().Programs.size(), 2u);
    // Three modules: two for the Renderer2D program and one for the LinearSample program.
    EXPECT_EQ(pack->GetFile().Modules.size(), 3u);

    Ref<VulkanShader> shader = Load(pack, kRenderer2D);
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->GetName(), "Renderer2D");
    EXPECT_EQ(shader->GetFilePath(), std::filesystem::path(kRenderer2D));
    // The shader's hash is the same number as the key of its path in the pack.
    EXPECT_EQ(shader->GetHash(), 0x7F6E6C4Fu);
    EXPECT_EQ(shader->GetSPIRVData().at(rhi::ShaderType::Vertex), SampleWords(1));
    EXPECT_EQ(shader->GetSPIRVData().at(rhi::ShaderType::Pixel), SampleWords(2, 6));
    EXPECT_EQ(shader->GetShaderHandles().size(), 2u);
    // The device shader must have received the same words that GetSPIRVData keeps.
    EXPECT_EQ(shader->GetShaderHandle(rhi::ShaderType::Pixel)->getBytecode(), SampleWords(2, 6));

    const ShaderReflectionData expected = SampleReflection();
    const ShaderReflectionData& read = shader->GetReflectionData();
    ASSERT_EQ(read.ShaderDescriptorSets.size(), 1u);
    const ShaderDescriptorSet& set = read.ShaderDescriptorSets[0];
    EXPECT_EQ(set.UniformBuffers.at(0).Name, "u_Camera");
    EXPECT_EQ(set.UniformBuffers.at(0).ShaderStage, 0x0001);
    EXPECT_EQ(set.StorageBuffers.at(1).Name, "s_Lights");
    EXPECT_EQ(set.StorageBuffers.at(1).ReadOnly, 1);
    EXPECT_EQ(set.SeparateTextures.at(2).Dimension, 2u);
    EXPECT_EQ(set.SeparateTextures.at(2).ArraySize, 1u);
    EXPECT_EQ(set.SeparateSamplers.at(3).Name, "u_AlbedoSampler");
    EXPECT_EQ(set.StorageImages.at(4).Name, "o_Image");
    EXPECT_TRUE(set.ImageSamplers.empty());
    ASSERT_EQ(set.TextureSamplerPairs.size(), 1u);
    // The pair links the separate texture at binding 2 with the sampler at binding 3 under one
    // name, and takes no entry in ImageSamplers.
    EXPECT_EQ(set.TextureSamplerPairs[0].TextureBinding, 2u);
    EXPECT_EQ(set.TextureSamplerPairs[0].SamplerBinding, 3u);
    EXPECT_EQ(set.TextureSamplerPairs[0].Name, "u_Albedo");
    EXPECT_EQ(read.Resources.at("u_Camera").GetName(), "u_Camera");
    EXPECT_EQ(read.Resources.at("u_Camera").GetValue2(), 1u);
    const ShaderBuffer& buffer = read.ShaderBuffers.at("u_Push");
    EXPECT_EQ(buffer.Size, 16u);
    for (const auto& [name, uniform] : expected.ShaderBuffers.at("u_Push").Uniforms) {
        EXPECT_EQ(buffer.Uniforms.at(name).Name, uniform.Name);
        EXPECT_EQ(buffer.Uniforms.at(name).Type, uniform.Type);
        EXPECT_EQ(buffer.Uniforms.at(name).Size, uniform.Size);
        EXPECT_EQ(buffer.Uniforms.at(name).Offset, uniform.Offset);
    }
    ASSERT_EQ(read.PushConstantRanges.size(), 1u);
    // The value 0x0011 joins the vertex bit 0x0001 and the pixel bit 0x0010: both stages share the
    // range.
    EXPECT_EQ(read.PushConstantRanges[0].ShaderStage, 0x0011u);
    EXPECT_EQ(read.PushConstantRanges[0].Size, 16u);
    // The input declarations come from the binding layouts, one per named resource.
    EXPECT_EQ(set.InputDeclarations.size(), 5u);
    // The five declarations are those of bindings 0 to 4 checked above; the texture and sampler
    // pair adds none.
    EXPECT_EQ(set.InputDeclarations.at("o_Image").Type, ShaderInputType::StorageImageDim2);
    EXPECT_EQ(shader->GetBindingLayouts().size(), 1u);

    // A compute program without sets: no layouts, the compute stage as the first handle.
    Ref<VulkanShader> compute = Load(pack, kLinearSample);
    ASSERT_TRUE(compute);
    EXPECT_TRUE(compute->GetBindingLayouts().empty());
    EXPECT_EQ(compute->GetShaderHandle()->getDesc().shaderType, rhi::ShaderType::Compute);
}

TEST_F(ShaderPackTest, CountsStoredAfterTheIndexOrBeforeTheWordsReadTheSame)
{
    ShaderPackWriter::Options options;
    // With this option the module count in the header, at byte 12, is zero, and the reader has to
    // find it behind the program index.
    options.ModuleCountAfterIndex = true;
    options.WordCountsInData = true;
    const Bytes bytes = SamplePackWriter().Build(options);
    uint32_t headerCount = 0;
    std::memcpy(&headerCount, bytes.data() + 12, 4);
    EXPECT_EQ(headerCount, 0u);
    Ref<ShaderPack> pack = Open(bytes);
    ASSERT_TRUE(pack->IsLoaded());
    EXPECT_EQ(pack->GetFile().Modules.size(), 3u);
    // The table entry keeps its zero after opening. The real count stands before the words and
    // matters only when the program is loaded, as checked at the end.
    EXPECT_EQ(pack->GetFile().Modules[0].WordCount, 0u);
    // Index writes to a file of its own. Reusing the default name would change the file under the
    // open pack, and the Load below would be refused.
    const ShaderPackFile plain = Index(SamplePackWriter().Build());
    ASSERT_EQ(pack->GetFile().Programs.size(), plain.Programs.size());
    for (const auto& [key, program] : plain.Programs)
        EXPECT_EQ(pack->GetFile().Programs.at(key).ModuleIndices, program.ModuleIndices);
    Ref<VulkanShader> shader = Load(pack, kRenderer2D);
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->GetSPIRVData().at(rhi::ShaderType::Pixel), SampleWords(2, 6));
}

TEST_F(ShaderPackTest, HeaderDecidesWhetherThePackOpens)
{
    Bytes version7 = SamplePackWriter().Build();
    // The version is at byte 4, after the four magic bytes. A pack with another number still
    // opens, so the version alone does not refuse it.
    Patch<uint32_t>(version7, 4, 7);
    EXPECT_TRUE(Open(version7)->IsLoaded());

    Bytes foreign = SamplePackWriter().Build();
    foreign[3] = 'X';
    // The count cannot be met by 64 bytes: refused before anything is allocated for it.
    Bytes huge(64, 0);
    std::memcpy(huge.data(), "TVSP", 4);
    // The program count is at byte 8. An entry takes at least 16 bytes, so this count would need
    // more than 64 GiB.
    Patch<uint32_t>(huge, 8, 0xFFFFFFFFu);
    Bytes truncated = SamplePackWriter().Build();
    // The 16-byte header stays whole, but the first index entry is cut after 10 bytes.
    truncated.resize(16 + 10);
    // Besides the wrong magic, this covers a file shorter than the header and an empty one. Each
    // must leave both lists empty, with no half-read index.
    for (const Bytes& bytes : { foreign, Bytes(version7.begin(), version7.begin() + 10), huge, truncated, Bytes {} }) {
        Ref<ShaderPack> pack = Open(bytes);
        EXPECT_FALSE(pack->IsLoaded()) << bytes.size();
        EXPECT_TRUE(pack->GetFile().Programs.empty());
        EXPECT_TRUE(pack->GetFile().Modules.empty());
    }
    EXPECT_FALSE(Ref<ShaderPack>::Create(m_Dir.Path() / "missing.tsp")->IsLoaded());

    LogCapture log;
    ShaderLibrary library;
    const std::filesystem::path path = Write(foreign, "Foreign.tsp");
    library.LoadShaderPack(path);
    EXPECT_EQ(library.GetShaderPack(), nullptr);
    // The whole log is compared, so a failed load may report this one line and nothing more.
    EXPECT_EQ(log.Text(), "error: Could not load shader pack: " + path.string() + "\n");
    // A failed pack replaces a good one.
    library.LoadShaderPack(Write(SamplePackWriter().Build()));
    ASSERT_NE(library.GetShaderPack(), nullptr);
    library.LoadShaderPack(path);
    EXPECT_EQ(library.GetShaderPack(), nullptr);
}

TEST_F(ShaderPackTest, AnIndexLargerThanTheFirstReadIsReadInFull)
{
    // 5000 entries of 20 bytes, past the first read of the index.
    ShaderPackWriter writer;
    for (int i = 0; i < 5000; i++)
        writer.AddProgram("Shaders/" + std::to_string(i) + ".glsl", { { 0x0020, SampleWords(1) } }, {});
    // The index alone takes 5000 * 20 = 100000 bytes. All programs use the same words, which the
    // pack stores as a single module.
    Ref<ShaderPack> pack = Open(writer.Build());
    ASSERT_TRUE(pack->IsLoaded());
    EXPECT_EQ(pack->GetFile().Programs.size(), writer.GetProgramCount());
    EXPECT_EQ(pack->GetFile().Modules.size(), 1u);
    EXPECT_TRUE(pack->Contains("Shaders/4999.glsl"));
    EXPECT_TRUE(pack->LoadShader("Shaders/4999.glsl"));
}

TEST_F(ShaderPackTest, RepeatedEntriesEndWithTheLaterOne)
{
    // A key twice: the later entry's offset and modules.
    const Bytes sample = SamplePackWriter().Build();
    const ShaderPackFile index = Index(sample);
    Bytes repeatedKey = sample;
    const uint32_t firstKey = index.Programs.begin()->first;
    const ShaderProgramInfo& second = std::next(index.Programs.begin())->second;
    // The second entry follows the 16-byte header and the first entry, which has 16 fixed bytes
    // and 4 for each module index. With two modules in the first entry that is 16 + 16 + 8 = 40.
    // This holds as long as the file lists its entries in the order in which Programs iterates.
    const uint64_t secondEntry = 16 + 16 + 4 * index.Programs.begin()->second.ModuleIndices.size();
    Patch(repeatedKey, secondEntry, firstKey);
    ShaderPackFile read = Index(repeatedKey);
    ASSERT_EQ(read.Programs.size(), 1u);
    EXPECT_EQ(read.Programs.at(firstKey).ReflectionDataOffset, second.ReflectionDataOffset);
    EXPECT_EQ(read.Programs.at(firstKey).ModuleIndices, second.ModuleIndices);

    // Two modules of one stage: the later module's words.
    Bytes sameStage = sample;
    const ShaderProgramInfo& renderer2D = index.Programs.at(Identifier(kRenderer2D));
    const uint32_t fragment = renderer2D.ModuleIndices[1];
    // The module table begins after the header, two entries of 16 bytes and three module indices,
    // at 16 + 32 + 12 = 60. Its rows take 24 bytes with the stage at byte 18, so the stage of
    // module 1 is at 60 + 24 + 18 = 102. The patch turns the pixel module into a second vertex
    // module.
    Patch<uint16_t>(sameStage, 16 + index.Programs.size() * 16 + 3 * 4 + fragment * 24 + 18, 0x0001);
    Ref<VulkanShader> shader = Load(Open(sameStage), kRenderer2D);
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->GetSPIRVData().size(), 1u);
    EXPECT_EQ(shader->GetSPIRVData().at(rhi::ShaderType::Vertex), SampleWords(2, 6));

    // A binding twice in one map: the earlier entry, updated in place.
    ShaderReflectionData reflection;
    ShaderDescriptorSet& set = reflection.ShaderDescriptorSets.emplace_back();
    set.UniformBuffers[0] = { {}, 0, 0, "u_First", 0x0001 };
    set.UniformBuffers[1] = { {}, 0, 0, "u_Later", 0x0010 };
    ShaderPackWriter writer;
    writer.AddProgram(kRenderer2D, { { 0x0001, SampleWords(1) } }, reflection);
    Bytes repeatedBinding = writer.Build();
    // Steps back from the name over its 8-byte length, two 4-byte fields and a 24-byte block to
    // the 4-byte map key, 44 bytes in all. Setting the key from 1 to 0 makes both entries claim
    // binding 0.
    Patch<uint32_t>(repeatedBinding, Find(repeatedBinding, "u_Later") - 8 - 4 - 4 - 24 - 4, 0);
    shader = Load(Open(repeatedBinding), kRenderer2D);
    ASSERT_TRUE(shader);
    const auto& buffers = shader->GetShaderDescriptorSets()[0].UniformBuffers;
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(buffers.at(0).Name, "u_Later");
    EXPECT_EQ(buffers.at(0).ShaderStage, 0x0010);
}

TEST_F(ShaderPackTest, NamesAreTheFilePartWithoutItsLastExtension)
{
    struct Case {
        const char* Path;
        const char* Name;
    };
    // Only the last extension is cut, so a.b.glsl gives a.b. A path without a dot comes back
    // whole, directory included. A backslash separates directories here, although the key hash
    // treats it as a different byte.
    for (const Case& c : { Case { "Shaders/Grid.glsl", "Grid" }, Case { "a.b.glsl", "a.b" }, Case { "Shaders/Grid", "Shaders/Grid" },
                           Case { "Shaders/.glsl", "" }, Case { "Shaders\\Grid.glsl", "Grid" },
                           Case { "Resources/Shaders/PostProcessing/SSR-Composite.glsl", "SSR-Composite" } })
        EXPECT_EQ(ShaderPack::ShaderNameFromPath(c.Path), c.Name) << c.Path;
}

TEST_F(ShaderPackTest, DamagedProgramsAreRefusedWithWhatIsDamaged)
{
    const Bytes sample = SamplePackWriter().Build();
    const ShaderPackFile index = Index(sample);
    // Header, two fixed entry parts and three module indices put the module table at 16 + 32 + 12
    // = 60.
    const uint64_t tableOffset = 16 + index.Programs.size() * 16 + 3 * 4;
    // The entry is either first, at byte 16, or behind the LinearSample entry with its single
    // module index, at 16 + 16 + 4 = 36.
    const uint64_t renderer2DEntry = index.Programs.begin()->first == Identifier(kRenderer2D) ? 16 : 16 + 16 + 4;
    const uint32_t vertexModule = index.Programs.at(Identifier(kRenderer2D)).ModuleIndices[0];

    struct Case {
        const char* What;
        std::function<void(Bytes&)> Damage;
    };
    // Within an index entry the reflection offset is at byte 4 and the first module index at byte
    // 16; a module row starts with its 64-bit offset. The 8 bytes before a stored string are its
    // length. In a SPIR-V module the first word is the magic number and the fourth, at byte 12,
    // the id bound.
    const std::vector<Case> cases = {
        { "module index 9 is past the module table (3 modules)", [&](Bytes& b) { Patch<uint32_t>(b, renderer2DEntry + 16, 9); } },
        { "starts past the end of the file", [&](Bytes& b) { Patch<uint64_t>(b, tableOffset + vertexModule * 24, b.size() + 1); } },
        { "runs past the end of the file", [&](Bytes& b) { Patch<uint32_t>(b, tableOffset + vertexModule * 24 + 8, 0x10000000u); } },
        { "the reflection block starts past the end of the file", [&](Bytes& b) { Patch<uint64_t>(b, renderer2DEntry + 4, b.size() + 8); } },
        { "the reflection block runs past the end of the file", [&](Bytes& b) { Patch<uint64_t>(b, Find(b, "u_Camera") - 8, 0xFFFFFFFFull); } },
        { "the module of stage 0x0001 is not SPIR-V: the magic number is 0xdeadbeef",
          [&](Bytes& b) { Patch<uint32_t>(b, index.Modules[vertexModule].PackedOffset, 0xDEADBEEFu); } },
        { "the module of stage 0x0001 is not SPIR-V: the id bound 0",
          [&](Bytes& b) { Patch<uint32_t>(b, index.Modules[vertexModule].PackedOffset + 12, 0u); } },
    };
    for (const Case& c : cases) {
        Bytes bytes = sample;
        c.Damage(bytes);
        Ref<ShaderPack> pack = Open(bytes);
        // None of these patches touches what opening checks, so the pack must still open and the
        // refusal has to come from LoadShader.
        ASSERT_TRUE(pack->IsLoaded()) << c.What;
        LogCapture log;
        EXPECT_EQ(pack->LoadShader(kRenderer2D), nullptr) << c.What;
        EXPECT_TRUE(log.Contains("error: Shader pack '" + pack->GetPath().string() + "': program '" + kRenderer2D + "' is damaged: "))
            << log.Text();
        EXPECT_TRUE(log.Contains(c.What)) << log.Text();
    }

    // Programs no device can take: nine sets, no stage.
    ShaderPackWriter writer;
    ShaderReflectionData nineSets;
    // One set more than the limit of 8 named in the message.
    nineSets.ShaderDescriptorSets.resize(9);
    writer.AddProgram(kRenderer2D, { { 0x0001, SampleWords(1) } }, nineSets);
    writer.AddProgram(kLinearSample, {}, {});
    Ref<ShaderPack> pack = Open(writer.Build());
    LogCapture log;
    EXPECT_EQ(pack->LoadShader(kRenderer2D), nullptr);
    EXPECT_EQ(pack->LoadShader(kLinearSample), nullptr);
    EXPECT_TRUE(log.Contains("is damaged: 9 descriptor sets (at most 8)")) << log.Text();
    EXPECT_TRUE(log.Contains("is damaged: it has no stage")) << log.Text();

    // The file changed after the index was read: grown, or rewritten to the same size.
    pack = Open(sample);
    Bytes grown = sample;
    grown.push_back(0);
    // This overwrites the file of the open pack, which still holds the index read before. The
    // extra byte changes the file size, which is enough to refuse the load.
    Write(grown);
    log.Clear();
    EXPECT_EQ(pack->LoadShader(kRenderer2D), nullptr);
    EXPECT_TRUE(log.Contains("is damaged: the file changed after it was opened")) << log.Text();

    pack = Open(sample);
    const auto opened = std::filesystem::last_write_time(pack->GetPath());
    Bytes rewritten = sample;
    // Byte 20 lies just past the five-word SPIR-V header, so the magic number and id bound stay
    // valid and the checks on them cannot notice the change.
    Patch<uint32_t>(rewritten, index.Modules[vertexModule].PackedOffset + 20, 0x12345678u);
    Write(rewritten);
    // The size is the same, so only the modification time can reveal the rewrite. It is moved on
    // by two seconds because a write this soon after opening could leave an equal time stamp.
    std::filesystem::last_write_time(pack->GetPath(), opened + std::chrono::seconds(2));
    log.Clear();
    EXPECT_EQ(pack->LoadShader(kRenderer2D), nullptr);
    EXPECT_TRUE(log.Contains("is damaged: the file changed after it was opened")) << log.Text();
}

TEST_F(ShaderPackTest, LibraryStoresShadersByNameAndRefusesWhatItCannotBuild)
{
    const std::filesystem::path path = Write(SamplePackWriter().Build());
    ShaderLibrary library;
    library.LoadShaderPack(path);
    library.Load(kRenderer2D);
    EXPECT_EQ(library.Get("Renderer2D")->GetName(), "Renderer2D");
    // Shaders are stored under the name without extension, and an unknown name throws instead of
    // returning null.
    EXPECT_THROW(library.Get("Renderer2D.glsl"), std::out_of_range);

    // Two paths with one file name: the second replaces the first under "SSR".
    ShaderPackWriter writer;
    writer.AddProgram("Resources/Shaders/PostProcessing/SSR.glsl", { { 0x0020, SampleWords(1) } }, {});
    writer.AddProgram("Other/SSR.glsl", { { 0x0020, SampleWords(2) } }, {});
    library.LoadShaderPack(Write(writer.Build(), "SSR.tsp"));
    library.Load("Resources/Shaders/PostProcessing/SSR.glsl");
    library.Load("Other/SSR.glsl");
    EXPECT_EQ(library.Get("SSR").As<VulkanShader>()->GetFilePath(), std::filesystem::path("Other/SSR.glsl"));
    // The two are Renderer2D and SSR: shaders loaded from an earlier pack stay in the library when
    // another pack takes its place.
    EXPECT_EQ(library.GetShaders().size(), 2u);

    library.LoadShaderPack(path);
    // Each EXPECT_EXIT runs in a child process, so the library here keeps its state for the checks
    // that follow. The first pack was loaded again above because the message names its file.
    EXPECT_EXIT(library.Load("Resources/Shaders/Missing.glsl"), testing::ExitedWithCode(1),
                "Shader 'Resources/Shaders/Missing.glsl' is not in the shader pack '.*/ShaderPack.tsp'");
    // The second argument asks for a fresh compile, which is refused even though the pack contains
    // the program.
    EXPECT_EXIT(library.Load(kRenderer2D, true), testing::ExitedWithCode(1),
                "Shader 'Resources/Shaders/Renderer2D.glsl' cannot be compiled at run time");
    Bytes damaged = SamplePackWriter().Build();
    // A string length of 0xFFFFFFFF runs past the end of the file. The index is intact, so
    // LoadShaderPack accepts the pack and the process ends only in Load.
    Patch<uint64_t>(damaged, Find(damaged, "u_Camera") - 8, 0xFFFFFFFFull);
    library.LoadShaderPack(Write(damaged, "Damaged.tsp"));
    EXPECT_EXIT(library.Load(kRenderer2D), testing::ExitedWithCode(1),
                "Shader 'Resources/Shaders/Renderer2D.glsl' cannot be loaded: the program in '.*/Damaged.tsp' is damaged");
    // A module that is not SPIR-V is a damaged program too.
    Bytes junk = SamplePackWriter().Build();
    const ShaderPackFile index = Index(junk);
    // Follows the index from the program to its first module and overwrites the magic number
    // there.
    Patch<uint32_t>(junk, index.Modules[index.Programs.at(Identifier(kRenderer2D)).ModuleIndices[0]].PackedOffset, 0xDEADBEEFu);
    library.LoadShaderPack(Write(junk, "Junk.tsp"));
    EXPECT_EXIT(library.Load(kRenderer2D), testing::ExitedWithCode(1), "the program in '.*/Junk.tsp' is damaged");
    // A failed load leaves the library without a pack, so the message differs from that for a
    // program missing from a loaded pack.
    library.LoadShaderPack(m_Dir.Path() / "missing.tsp");
    EXPECT_EXIT(library.Load(kRenderer2D), testing::ExitedWithCode(1),
                "Shader 'Resources/Shaders/Renderer2D.glsl' cannot be loaded: no shader pack is loaded");
}

} // namespace
} // namespace Tovin::Testing
