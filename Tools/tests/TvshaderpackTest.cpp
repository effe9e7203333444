/*
 * Runs tvshaderpack as a child process to build and list shader packs, and loads the build's own
 * pack to check the reflection data stored in it. The fixture gives each test a fresh temporary
 * directory, sends the tool's two output streams to files there and reads them back. Tests of
 * refused input work on a copy of the shader sources, change one file in it and expect exit code
 * 1, a message that starts with that file's path, and no pack on disk.
 */
#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Support/NullRenderer.h"
#include "Support/TestSupport.h"
#include "Tovin/Renderer/ShaderPack.h"
#include "Tovin/Renderer/VulkanShader.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Treat this directory as read-only: a test that needs a changed file takes it from CopySources.
const std::filesystem::path kShaderSources = TV_SHADER_SOURCE_DIR;

struct ToolResult {
    // The tool's exit code, or -1 if the shell did not exit normally; no test expects -1, so that
    // always fails.
    int Code;
    std::string Out;
    std::string Err;
};

// Binary mode keeps the bytes as they are, which the comparison of two packs needs. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class TvshaderpackTest : public testing::Test {
protected:
    // The shell splits arguments into words, so callers pass one string with spaces between them.
    // Each run overwrites the two output files, and their text is copied into the result before
    // the next run.
    ToolResult Run(const std::string& arguments)
    {
        const std::filesystem::path out = m_Temp.Path() / "stdout.txt";
        const std::filesystem::path err = m_Temp.Path() / "stderr.txt";
        const std::string command = std::string(TV_TVSHADERPACK_PATH) + " " + arguments + " >" + out.string() + " 2>" + err.string();
        const int status = std::system(command.c_str());
        return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err) };
    }

    // A copy of the shader sources to change.
    std::filesystem::path CopySources()
    {
        const std::filesystem::path copy = m_Temp.Path() / "Shaders";
        // Without an overwrite option this throws if the files are already there, so a test that
        // calls it again must first remove the earlier copy.
        std::filesystem::copy(kShaderSources, copy, std::filesystem::copy_options::recursive);
        return copy;
    }

    // The path is the program's name in the manifest, not a file on disk. Callers check the
    // returned reference before they use it.
    Ref<VulkanShader> Load(ShaderPack& pack, const char* path) { return pack.LoadShader(path).As<VulkanShader>(); }

    TempDirectory m_Temp;
};

TEST_F(TvshaderpackTest, BuildsTheSameBytesAsTheBuildAndListsEveryProgram)
{
    // Nothing has created the Out directory, so a successful build also shows that the tool makes
    // it.
    const std::filesystem::path pack = m_Temp.Path() / "Out" / "ShaderPack.tsp";
    const ToolResult build = Run("build " + (kShaderSources / "Manifest.txt").string() + " " + pack.string());
    ASSERT_EQ(build.Code, 0) << build.Err;
    EXPECT_FALSE(std::filesystem::exists(pack.string() + ".partial"));
    EXPECT_EQ(ReadAll(pack), ReadAll(ShaderPackPath()));

    const ToolResult list = Run("list " + ShaderPackPath().string());
    ASSERT_EQ(list.Code, 0) << list.Err;
    // One line per program of the manifest (a program is a line of it that is neither blank nor a comment).
    size_t programs = 0;
    // The comparison yields 0 or 1 for each line, so "Resources/Shaders/Grid.glsl Grid.glsl glsl"
    // adds one, while an empty line or one starting with # adds none.
    std::istringstream manifest(ReadAll(kShaderSources / "Manifest.txt"));
    for (std::string line; std::getline(manifest, line);)
        programs += !line.empty() && line[0] != '#';
    EXPECT_EQ(size_t(std::count(list.Out.begin(), list.Out.end(), '\n')), programs);
    // The lower bound keeps an empty listing from matching an empty or unreadable manifest as 0 ==
    // 0.
    EXPECT_GE(programs, 49u);
    // The text starts with a space because a hexadecimal number stands before the name, as the
    // next check shows in full.
    EXPECT_NE(list.Out.find(" LinearSample stages compute sets 1 push 12\n"), std::string::npos) << list.Out;
    EXPECT_NE(list.Out.find("0x7F6E6C4F Renderer2D stages vertex|fragment sets 2 push 64\n"), std::string::npos) << list.Out;
}

TEST_F(TvshaderpackTest, RealProgramsCarryTheirInterfaces)
{
    // Declared before the pack and the shaders, so it is destroyed after them and the device
    // outlives everything loaded here.
    NullDeviceScope device;
    ShaderPack pack(ShaderPackPath());
    ASSERT_TRUE(pack.IsLoaded());

    Ref<VulkanShader> linear = Load(pack, "Resources/Shaders/LinearSample.glsl");
    ASSERT_TRUE(linear);
    const ShaderDescriptorSet& set = linear->GetShaderDescriptorSets().at(0);
    EXPECT_EQ(set.InputDeclarations.at("u_InputTexture").Type, ShaderInputType::TextureDim2);
    EXPECT_EQ(set.InputDeclarations.at("o_OutputTexture").Type, ShaderInputType::StorageImageDim2);
    ASSERT_EQ(set.TextureSamplerPairs.size(), 1u);
    // GLSL declares the texture and its sampler separately, and the pair records that the shader
    // uses them together. Comparing with the declared bindings, not fixed numbers, lets the source
    // renumber them.
    EXPECT_EQ(set.TextureSamplerPairs[0].TextureBinding, set.InputDeclarations.at("u_InputTexture").Binding);
    EXPECT_EQ(set.TextureSamplerPairs[0].SamplerBinding, set.InputDeclarations.at("u_InputTextureSampler").Binding);
    ASSERT_EQ(linear->GetReflectionData().PushConstantRanges.size(), 1u);
    EXPECT_EQ(linear->GetReflectionData().PushConstantRanges[0].Size, 12u);
    // 0x20 is Vulkan's compute stage bit.
    EXPECT_EQ(linear->GetReflectionData().PushConstantRanges[0].ShaderStage, 0x20u);

    Ref<VulkanShader> imgui = Load(pack, "Resources/Shaders/ImGui.hlsl");
    ASSERT_TRUE(imgui);
    const ShaderDescriptorSet& imguiSet = imgui->GetShaderDescriptorSets().at(0);
    // The texture is expected at binding 0 and the sampler at binding 1, each listed under its own
    // kind.
    EXPECT_EQ(imguiSet.SeparateTextures.count(0), 1u);
    EXPECT_EQ(imguiSet.SeparateSamplers.count(1), 1u);
    EXPECT_EQ(imgui->GetReflectionData().PushConstantRanges.at(0).Size, 20u);
    // Vertex 0x01 and fragment 0x10 together: both stages share one range of 20 bytes.
    EXPECT_EQ(imgui->GetReflectionData().PushConstantRanges.at(0).ShaderStage, 0x11u);

    Ref<VulkanShader> texturePass = Load(pack, "Resources/Shaders/TexturePass.glsl");
    ASSERT_TRUE(texturePass);
    const auto& inputs = texturePass->GetShaderDescriptorSets().at(0).InputDeclarations;
    EXPECT_EQ(inputs.at("u_Texture").Type, ShaderInputType::TextureDim2);
    EXPECT_EQ(inputs.at("u_Sampler").Type, ShaderInputType::Sampler);

    // The draw's 16 bytes, then the material's values; a bool is stored as a uint in a block, so both get the Int code.
    Ref<VulkanShader> pbr = Load(pack, "Resources/Shaders/TovinPBR_Static.glsl");
    ASSERT_TRUE(pbr);
    const ShaderBuffer& block = pbr->GetShaderBuffers().at("u_MaterialUniforms");
    EXPECT_EQ(block.Size, 64u);
    struct Member {
        const char* Name;
        uint32_t Offset, Size, Type;
    };
    // The members follow each other without a gap. AlbedoColor covers bytes 16 to 27, UseNormalMap
    // fills the four bytes up to 32, and UVOffset ends at 56 + 8 = 64, the block size checked
    // above. A new or moved member shifts the offsets after it, so this table must change with the
    // shader.
    for (const Member& m : { Member { "TransformOffset", 0, 4, 7 }, Member { "PassValue", 4, 4, 7 }, Member { "SkinningWord2", 8, 4, 7 },
                             Member { "SkinningWord3", 12, 4, 7 }, Member { "AlbedoColor", 16, 12, 3 }, Member { "UseNormalMap", 28, 4, 7 },
                             Member { "Metalness", 32, 4, 1 }, Member { "Roughness", 36, 4, 1 }, Member { "Emission", 40, 4, 1 },
                             Member { "Transparency", 44, 4, 1 }, Member { "UVScale", 48, 8, 2 }, Member { "UVOffset", 56, 8, 2 } }) {
        // Uniforms are keyed by block name and member name; at() throws for a missing one, which
        // fails the test.
        const ShaderUniform& uniform = block.Uniforms.at(std::string("u_MaterialUniforms.") + m.Name);
        EXPECT_EQ(uniform.Offset, m.Offset) << m.Name;
        EXPECT_EQ(uniform.Size, m.Size) << m.Name;
        EXPECT_EQ(uniform.Type, m.Type) << m.Name;
    }
    EXPECT_EQ(pbr->GetShaderDescriptorSets().at(0).TextureSamplerPairs.size(), 4u);
}

TEST_F(TvshaderpackTest, RefusesWhatTheDevicesCannotRunAndWritesNoPack)
{
    struct Case {
        const char* Source; // replaces LinearSample.glsl
        const char* What;
    };
    // The first source does not compile, and its error must carry the line number of the source,
    // 4. The others break a rule of the tool. The image2D case turns on an extension because plain
    // GLSL already rejects a read without a format, and then the tool's own check would not be
    // reached. Limits are passed by a small step: two mat4 and a vec4 take 64 + 64 + 16 = 144
    // bytes against 128, set 8 follows the last allowed set 7, and two vertex inputs at 0 and 2
    // leave out location 1.
    const Case cases[] = {
        { "#version 450\n#pragma stage compute\nlayout(local_size_x = 1) in;\nvoid main() { undefined_name = 1; }\n",
          "LinearSample.glsl:4: error: 'undefined_name' : undeclared identifier" },
        { "#version 450\n#pragma stage fragment\nlayout(binding = 0) uniform sampler2D u_Combined;\nlayout(location = 0) out vec4 o;\n"
          "void main() { o = texture(u_Combined, vec2(0.0)); }\n",
          "'u_Combined' is a combined image sampler" },
        { "#version 450\n#pragma stage compute\nlayout(local_size_x = 1) in;\nlayout(binding = 0) uniform texture1D u_Line;\n"
          "void main() { }\n",
          "'u_Line' is a 1D image" },
        { "#version 450\n#pragma stage compute\nlayout(local_size_x = 1) in;\nlayout(binding = 0) uniform texture3D u_Volume;\n"
          "void main() { }\n",
          "'u_Volume' is a 3D image" },
        { "#version 450\n#extension GL_EXT_shader_image_load_formatted : require\n#pragma stage compute\nlayout(local_size_x = 1) in;\n"
          "layout(binding = 0) uniform image2D u_Image;\n"
          "void main() { imageStore(u_Image, ivec2(0), imageLoad(u_Image, ivec2(1))); }\n",
          "the storage image 'u_Image' is read without a format qualifier" },
        { "#version 450\n#pragma stage compute\nlayout(local_size_x = 1) in;\nlayout(binding = 0) uniform texture2D u_Many[4];\n"
          "layout(binding = 1) uniform sampler u_ManySampler;\nlayout(binding = 2, rgba8) writeonly uniform image2D o_Out;\n"
          "void main() { imageStore(o_Out, ivec2(0), texture(sampler2D(u_Many[gl_GlobalInvocationID.x], u_ManySampler), vec2(0.0))); }\n",
          "'u_Many' is indexed by a value that is not a constant" },
        { "#version 450\n#pragma stage compute\nlayout(local_size_x = 1) in;\n"
          "layout(push_constant) uniform Big { mat4 A; mat4 B; vec4 C; } u_Big;\nvoid main() { }\n",
          "the push-constant block 'u_Big' has 144 bytes; at most 128 fit" },
        { "#version 450\n#pragma stage compute\nlayout(local_size_x = 1) in;\nlayout(set = 8, binding = 0) uniform texture2D u_Far;\n"
          "void main() { }\n",
          "'u_Far' is in set 8; sets 0 to 7 are available" },
        { "#version 450\n#pragma stage vertex\nlayout(location = 0) in vec3 a_Position;\nlayout(location = 2) in vec2 a_TexCoord;\n"
          "void main() { gl_Position = vec4(a_Position + vec3(a_TexCoord, 0.0), 1.0); }\n",
          "the vertex inputs are not at the locations 0 to 1" },
    };
    for (const Case& c : cases) {
        const std::filesystem::path sources = CopySources();
        // The temporary stream is closed at the end of this statement, so the whole source is on
        // disk before the tool starts.
        std::ofstream(sources / "LinearSample.glsl") << c.Source;
        const std::filesystem::path pack = m_Temp.Path() / "ShaderPack.tsp";
        const ToolResult result = Run("build " + (sources / "Manifest.txt").string() + " " + pack.string());
        EXPECT_EQ(result.Code, 1) << c.What;
        // rfind with position 0 can match only at the start, so the message must begin with the
        // tool's name and the path of the changed file.
        EXPECT_EQ(result.Err.rfind("tvshaderpack: " + (sources / "LinearSample.glsl").string() + ": ", 0), 0u) << result.Err;
        EXPECT_NE(result.Err.find(c.What), std::string::npos) << result.Err;
        // All cases use the same pack path, so a pack left by one would also fail the cases after
        // it.
        EXPECT_FALSE(std::filesystem::exists(pack)) << c.What;
        EXPECT_FALSE(std::filesystem::exists(pack.string() + ".partial")) << c.What;
        // Clears the way for the next CopySources, which needs the original LinearSample.glsl back
        // as well.
        std::filesystem::remove_all(sources);
    }

    // The manifest names every built-in path exactly once.
    const std::string manifest = ReadAll(kShaderSources / "Manifest.txt");
    const std::string line = "Resources/Shaders/Grid.glsl Grid.glsl glsl\n";
    // The erase below needs a valid position, so stop here if the manifest's line for Grid.glsl
    // has changed.
    ASSERT_NE(manifest.find(line), std::string::npos);
    struct ManifestCase {
        std::string Text;
        const char* What;
    };
    std::string missing = manifest;
    missing.erase(missing.find(line), line.size());
    // Only the manifest differs; Grid.glsl itself stays in the copied sources. "Missing" is thus
    // about the manifest entry. The second case appends the line again and relies on the manifest
    // ending with a newline.
    for (const ManifestCase& c : { ManifestCase { missing, "the built-in shader 'Resources/Shaders/Grid.glsl' is missing" },
                                   ManifestCase { manifest + line, "'Resources/Shaders/Grid.glsl' is named twice" } }) {
        const std::filesystem::path sources = CopySources();
        std::ofstream(sources / "Manifest.txt") << c.Text;
        const ToolResult result = Run("build " + (sources / "Manifest.txt").string() + " " + (m_Temp.Path() / "ShaderPack.tsp").string());
        EXPECT_EQ(result.Code, 1);
        // These errors belong to the manifest, so its path stands in front, not that of a shader.
        EXPECT_EQ(result.Err.rfind("tvshaderpack: " + (sources / "Manifest.txt").string() + ": ", 0), 0u) << result.Err;
        EXPECT_NE(result.Err.find(c.What), std::string::npos) << result.Err;
        EXPECT_FALSE(std::filesystem::exists(m_Temp.Path() / "ShaderPack.tsp"));
        std::filesystem::remove_all(sources);
    }
}

} // namespace
