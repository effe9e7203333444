/*
 * Checks the shaders in the loaded shader pack against what the renderer binds and uploads, using
 * three tests on one fixture. The first compares a hand-written table of programs with the inputs
 * and push-constant sizes each shader reflects. The second looks up named material values in the
 * reflected push buffers. The third parses raw SPIR-V words and compares struct offsets and array
 * strides with the C++ structs from FrameBlocks.h. The tables hold expectations written by hand,
 * so a change to a shader's inputs or to a block's layout has to be repeated here.
 */
#include <cstddef>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/NullRenderer.h"
#include "Tovin/Renderer/SceneRenderer/DrawLists.h"
#include "Tovin/Renderer/SceneRenderer/FrameBlocks.h"
#include "Tovin/Renderer/ShaderPack.h"
#include "Tovin/Renderer/VulkanShader.h"

namespace Tovin::Testing {
namespace {

// The frame's blocks, bound by name in set 1 at fixed bindings by every pass that reads them.
struct FrameBlock {
    uint32_t Binding;
    ShaderInputType Type;
};
// Keys are the block names as the shaders spell them. Bindings 0 to 4 are uniform buffers and 5 to
// 11 storage buffers. Pass images start at 16, so 12 to 15 are free for more blocks before the two
// ranges would meet.
const std::map<std::string, FrameBlock> kFrameBlocks = {
    { "Camera", { 0, ShaderInputType::UniformBuffer } },
    { "ScreenData", { 1, ShaderInputType::UniformBuffer } },
    { "SceneData", { 2, ShaderInputType::UniformBuffer } },
    { "RendererData", { 3, ShaderInputType::UniformBuffer } },
    { "ShadowData", { 4, ShaderInputType::UniformBuffer } },
    { "PointLightData", { 5, ShaderInputType::StorageBuffer } },
    { "SpotLightData", { 6, ShaderInputType::StorageBuffer } },
    { "SpotShadowData", { 7, ShaderInputType::StorageBuffer } },
    { "VisibleLightIndicesBuffer", { 8, ShaderInputType::StorageBuffer } },
    { "InstanceTransforms", { 9, ShaderInputType::StorageBuffer } },
    { "ObjectIndexes", { 10, ShaderInputType::StorageBuffer } },
    { "BoneTransforms", { 11, ShaderInputType::StorageBuffer } },
};

// An image or sampler input: T 2D texture, C cube texture, S storage image, P sampler.
struct Image {
    const char* Name;
    char Kind;
};

// One program: the frame blocks its passes bind, the pass's images and samplers (set 1 from binding 16 on, in
// this order), a material's inputs (set 0 from binding 0 on) and the push-constant bytes. The inputs are exactly
// those the scene renderer binds, plus the samplers marked in the comments, which the binding managers fill
// with the renderer's linear sampler.
struct Program {
    const char* Path;
    // Order is irrelevant here, because each name takes its binding from kFrameBlocks.
    std::vector<const char*> Blocks;
    // Order matters: the position in the list is the binding. The first entry is expected at set 1
    // binding 16, the third at 18, so inserting one in the middle shifts every later expectation.
    std::vector<Image> PassImages;
    // Also positional, but counted from 0 in set 0. A texture that moves from PassImages to this
    // list changes both its set and its binding.
    std::vector<Image> MaterialInputs;
    // Compared with the sum over the program's push-constant ranges, so it is a total and not the
    // size of one stage's block. 0 means that no push constants are expected.
    uint32_t PushBytes;
};

// Base lists for the geometry programs. Each program adds through With() the one block that
// supplies its view: Camera, ShadowData or SpotShadowData.
const std::vector<const char*> kMeshBlocks = { "InstanceTransforms", "ObjectIndexes" };
const std::vector<const char*> kSkinnedBlocks = { "InstanceTransforms", "ObjectIndexes", "BoneTransforms" };
// BoneTransforms is left out because the static program does not declare it; the animated entry
// appends it.
const std::vector<const char*> kPBRBlocks = { "Camera", "SpotShadowData", "ShadowData", "PointLightData", "SpotLightData", "SceneData",
                                              "VisibleLightIndicesBuffer", "InstanceTransforms", "ObjectIndexes", "RendererData" };
// With the base of 16, u_EnvRadianceTex is expected at binding 16, r_ShadowSampler at 21 and
// r_LinearSampler at 22.
const std::vector<Image> kPBRImages = { { "u_EnvRadianceTex", 'C' }, { "u_EnvIrradianceTex", 'C' }, { "u_BRDFLUTTexture", 'T' },
                                        { "u_ShadowMapTexture", 'T' }, { "u_SpotShadowTexture", 'T' }, { "r_ShadowSampler", 'P' },
                                        { "r_LinearSampler", 'P' } }; // r_LinearSampler: filled by default
// The four textures take bindings 0 to 3 and their samplers 4 to 7 in the same order, so a
// texture's sampler sits four bindings after it.
const std::vector<Image> kPBRMaterial = { { "u_AlbedoTexture", 'T' }, { "u_NormalTexture", 'T' }, { "u_MetalnessTexture", 'T' },
                                          { "u_RoughnessTexture", 'T' }, { "u_AlbedoTextureSampler", 'P' },
                                          { "u_NormalTextureSampler", 'P' }, { "u_MetalnessTextureSampler", 'P' },
                                          { "u_RoughnessTextureSampler", 'P' } };

// Takes the list by value, so the push_back changes a copy and the shared constants above stay as
// they are for the next entry. Only pointers are copied; the names are string literals, which live
// for the whole run.
std::vector<const char*> With(std::vector<const char*> blocks, const char* extra)
{
    blocks.push_back(extra);
    return blocks;
}

// Returns the table of expectations, one row per program in the order path, blocks, pass images,
// material inputs, push bytes. Variants of one effect are written out in full, so an input added
// to a shared binding path must be added to each variant's row.
const std::vector<Program>& ScenePrograms()
{
    // Built on the first call, which happens inside a test body. By then the namespace-scope lists
    // that it copies have been initialized; a namespace-scope table in another source file would
    // not have that guarantee.
    static const std::vector<Program> programs = {
        { "Resources/Shaders/PreDepth.glsl", With(kMeshBlocks, "Camera"), {}, {}, 16 },
        { "Resources/Shaders/PreDepth_Anim.glsl", With(kSkinnedBlocks, "Camera"), {}, {}, 16 },
        { "Resources/Shaders/DirShadowMap.glsl", With(kMeshBlocks, "ShadowData"), {}, {}, 16 },
        { "Resources/Shaders/DirShadowMap_Anim.glsl", With(kSkinnedBlocks, "ShadowData"), {}, {}, 16 },
        { "Resources/Shaders/SpotShadowMap.glsl", With(kMeshBlocks, "SpotShadowData"), {}, {}, 16 },
        { "Resources/Shaders/SpotShadowMap_Anim.glsl", With(kSkinnedBlocks, "SpotShadowData"), {}, {}, 16 },
        { "Resources/Shaders/SelectedGeometry.glsl", With(kMeshBlocks, "Camera"), {}, {}, 16 },
        { "Resources/Shaders/SelectedGeometry_Anim.glsl", With(kSkinnedBlocks, "Camera"), {}, {}, 16 },
        { "Resources/Shaders/Wireframe.glsl", With(kMeshBlocks, "Camera"), {}, {}, 32 },
        { "Resources/Shaders/Wireframe_Anim.glsl", With(kSkinnedBlocks, "Camera"), {}, {}, 32 },
        { "Resources/Shaders/TovinPBR_Static.glsl", kPBRBlocks, kPBRImages, kPBRMaterial, 64 },
        { "Resources/Shaders/TovinPBR_Anim.glsl", With(kPBRBlocks, "BoneTransforms"), kPBRImages, kPBRMaterial, 64 },
        { "Resources/Shaders/TovinPBR_Transparent.glsl", { "Camera", "SceneData", "InstanceTransforms", "ObjectIndexes" }, {},
          { { "u_AlbedoTexture", 'T' }, { "u_AlbedoTextureSampler", 'P' } }, 56 },
        { "Resources/Shaders/LightCulling.glsl",
          { "Camera", "ScreenData", "PointLightData", "SpotLightData", "BoneTransforms", "VisibleLightIndicesBuffer" },
          { { "u_DepthMap", 'T' } }, {}, 0 },
        // u_TextureSampler: filled by default.
        { "Resources/Shaders/Skybox.glsl", { "Camera" }, {}, { { "u_Texture", 'C' }, { "u_TextureSampler", 'P' } }, 8 },
        { "Resources/Shaders/Grid.glsl", { "Camera" }, {}, {}, 72 },
        { "Resources/Shaders/PostProcessing/SceneComposite.glsl", { "Camera" },
          { { "u_Texture", 'T' }, { "u_BloomTexture", 'T' }, { "u_BloomDirtTexture", 'T' }, { "u_DepthTexture", 'T' },
            { "u_TransparentDepthTexture", 'T' }, { "u_EdgeTexture", 'T' }, { "u_AODebugTexture", 'T' } },
          {}, 24 },
        { "Resources/Shaders/PostProcessing/SceneComposite-AODebug.glsl", { "Camera" },
          { { "u_Texture", 'T' }, { "u_BloomTexture", 'T' }, { "u_BloomDirtTexture", 'T' }, { "u_DepthTexture", 'T' },
            { "u_TransparentDepthTexture", 'T' }, { "u_EdgeTexture", 'T' }, { "u_AODebugTexture", 'T' } },
          {}, 24 },
        { "Resources/Shaders/PostProcessing/SceneComposite-NoDirt.glsl", { "Camera" },
          { { "u_Texture", 'T' }, { "u_BloomTexture", 'T' }, { "u_BloomDirtTexture", 'T' }, { "u_DepthTexture", 'T' },
            { "u_TransparentDepthTexture", 'T' }, { "u_EdgeTexture", 'T' }, { "u_AODebugTexture", 'T' } },
          {}, 24 },
        { "Resources/Shaders/HZB.glsl", {}, {}, { { "u_InputDepth", 'T' }, { "o_HZB", 'S' } }, 32 },
        { "Resources/Shaders/HZB-FirstPass.glsl", {}, {}, { { "u_InputDepth", 'T' }, { "o_HZB", 'S' } }, 32 },
        { "Resources/Shaders/Pre-Integration.glsl", {}, {},
          { { "o_VisibilityImage", 'S' }, { "u_VisibilityTex", 'T' }, { "u_HZB", 'T' } }, 28 },
        { "Resources/Shaders/PostProcessing/Pre-Convolution.glsl", {}, {}, { { "o_Image", 'S' }, { "u_Input", 'T' } }, 8 },
        { "Resources/Shaders/PostProcessing/SSR.glsl", { "Camera", "ScreenData" },
          { { "outColor", 'S' }, { "u_InputColor", 'T' }, { "u_VisibilityBuffer", 'T' }, { "u_HiZBuffer", 'T' }, { "u_Normal", 'T' },
            { "u_MetalnessRoughness", 'T' }, { "u_GTAOTex", 'T' } },
          {}, 52 },
        { "Resources/Shaders/PostProcessing/SSR-Composite.glsl", {}, { { "u_SSR", 'T' } }, {}, 0 },
        { "Resources/Shaders/PostProcessing/Bloom.glsl", {}, {}, { { "o_Image", 'S' }, { "u_Texture", 'T' }, { "u_BloomTexture", 'T' } }, 40 },
        { "Resources/Shaders/PostProcessing/BloomBlur.glsl", {}, {}, { { "o_Image", 'S' }, { "u_Texture", 'T' }, { "u_BloomTexture", 'T' } }, 40 },
        { "Resources/Shaders/PostProcessing/BloomUpsample.glsl", {}, {}, { { "o_Image", 'S' }, { "u_Texture", 'T' }, { "u_BloomTexture", 'T' } }, 40 },
        { "Resources/Shaders/PostProcessing/BloomTail.glsl", {}, {},
          { { "o_Down", 'S' }, { "u_Texture", 'T' }, { "o_Half", 'S' }, { "o_Up", 'S' } }, 0 },
        { "Resources/Shaders/PostProcessing/BloomTail3.glsl", {}, {},
          { { "o_Down", 'S' }, { "u_Texture", 'T' }, { "o_Half", 'S' }, { "o_Up", 'S' } }, 0 },
        { "Resources/Shaders/PostProcessing/DOF.glsl", { "Camera" }, { { "u_Texture", 'T' }, { "u_DepthTexture", 'T' } }, {}, 8 },
        { "Resources/Shaders/PostProcessing/EdgeDetection.glsl", { "Camera" },
          { { "u_ViewNormalsTexture", 'T' }, { "u_DepthTexture", 'T' } }, {}, 0 },
        { "Resources/Shaders/JumpFlood_Init.glsl", {}, { { "u_Texture", 'T' } }, {}, 0 },
        { "Resources/Shaders/JumpFlood_Pass.glsl", {}, { { "u_Texture", 'T' } }, {}, 12 },
        { "Resources/Shaders/JumpFlood_Composite.glsl", {}, { { "u_Texture", 'T' } }, {}, 0 },
        { "Resources/Shaders/PostProcessing/GTAO-PrefilterDepths.glsl", {}, {},
          { { "u_SourceDepth", 'T' }, { "o_WorkingDepth", 'S' }, { "u_samplerPointClamp", 'P' } }, 28 },
        { "Resources/Shaders/PostProcessing/GTAO-PrefilterDepths-Atlas.glsl", {}, {},
          { { "u_SourceDepth", 'T' }, { "o_WorkingDepthAtlas", 'S' }, { "u_samplerPointClamp", 'P' } }, 28 },
        { "Resources/Shaders/PostProcessing/GTAO.hlsl", { "Camera", "ScreenData" },
          { { "u_WorkingDepth", 'T' }, { "u_HilbertTexels", 'S' }, { "u_ViewNormal", 'S' }, { "o_AOwBentNormals", 'S' }, { "o_Edges", 'S' },
            { "u_samplerPointClamp", 'P' }, { "u_WorkingDepthAtlas", 'S' } },
          {}, 80 },
        { "Resources/Shaders/PostProcessing/GTAO-SquaredSteps.glsl", { "Camera", "ScreenData" },
          { { "u_WorkingDepth", 'T' }, { "u_HilbertTexels", 'S' }, { "u_ViewNormal", 'S' }, { "o_AOwBentNormals", 'S' }, { "o_Edges", 'S' },
            { "u_samplerPointClamp", 'P' }, { "u_WorkingDepthAtlas", 'S' } },
          {}, 80 },
        { "Resources/Shaders/PostProcessing/GTAO-HalfRes.glsl", { "Camera", "ScreenData" },
          { { "u_WorkingDepth", 'T' }, { "u_HilbertLut", 'T' }, { "u_ViewNormal", 'S' }, { "o_AOwBentNormals", 'S' }, { "o_Edges", 'S' },
            { "u_samplerPointClamp", 'P' } },
          {}, 80 },
        { "Resources/Shaders/PostProcessing/GTAO-Denoise.glsl", { "ScreenData" },
          { { "u_Edges", 'S' }, { "u_AOTerm", 'S' }, { "o_AOTerm", 'S' } }, {}, 12 },
        { "Resources/Shaders/PostProcessing/GTAO-Denoise-BentNormals.glsl", { "ScreenData" },
          { { "u_Edges", 'S' }, { "u_AOTerm", 'S' }, { "o_AOTerm", 'S' } }, {}, 12 },
        { "Resources/Shaders/PostProcessing/AO-Composite.glsl", {}, { { "u_GTAOTex", 'S' } }, {}, 0 },
        { "Resources/Shaders/PostProcessing/AO-Composite-BentNormals.glsl", {}, { { "u_GTAOTex", 'S' } }, {}, 0 },
        { "Resources/Shaders/PostProcessing/AO-Composite-HalfRes.glsl", { "Camera", "ScreenData" },
          { { "u_GTAOTex", 'T' }, { "u_WorkingDepth", 'T' } }, {}, 8 },
        { "Resources/Shaders/PostProcessing/SMAA-EdgeDetection.glsl", {},
          { { "o_Edges", 'S' }, { "u_InputTex", 'T' }, { "o_ColorCopy", 'S' } }, {}, 28 },
        { "Resources/Shaders/PostProcessing/SMAA-BlendAndResolve.glsl", {},
          { { "o_Output", 'S' }, { "u_InputTex", 'T' }, { "u_AreaTex", 'T' }, { "u_SearchTex", 'T' }, { "u_EdgesTex", 'T' } }, {}, 32 },
        { "Resources/Shaders/PostProcessing/SMAA-EdgePass.glsl", {}, { { "u_InputTex", 'T' } }, {}, 28 },
        { "Resources/Shaders/PostProcessing/SMAA-WeightsPass.glsl", {},
          { { "u_EdgesTex", 'T' }, { "u_AreaTex", 'T' }, { "u_SearchTex", 'T' } }, {}, 32 },
        { "Resources/Shaders/PostProcessing/SMAA-BlendPass.glsl", {}, { { "u_InputTex", 'T' }, { "u_WeightsTex", 'T' } }, {}, 32 },
    };
    return programs;
}

// Turns the table's letter into the type that reflection reports. A cube texture is expected as
// TextureDim3, not as a type of its own.
ShaderInputType KindType(char kind)
{
    switch (kind) {
        case 'T': return ShaderInputType::TextureDim2;
        case 'C': return ShaderInputType::TextureDim3;
        case 'S': return ShaderInputType::StorageImageDim2;
        // 'P' lands here, and so does any letter not listed above, so a mistyped kind shows up as
        // an expected sampler in the failure output.
        default: return ShaderInputType::Sampler;
    }
}

// Where an input sits and what it is, in a form that can be compared. The same type holds the
// expected and the reflected side, so the two maps can be checked with a single equality.
struct Input {
    uint32_t Set = 0;
    uint32_t Binding = 0;
    ShaderInputType Type = ShaderInputType::None;
    // Compares set, binding and type together; std::map's equality relies on it for the mapped
    // values.
    bool operator==(const Input&) const = default;
};

// Lets GoogleTest print readable values when the maps differ. It has to stay in the same namespace
// as Input, since it is found by argument-dependent lookup. The type is printed as the enum's
// number.
std::ostream& operator<<(std::ostream& out, const Input& input)
{
    return out << "set " << input.Set << " binding " << input.Binding << " type " << uint32_t(input.Type);
}

// GoogleTest builds a new fixture object for each test, so every test gets its own device scope
// and its own pack.
class SceneRendererProgramsTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can call Load() without
    // checking the pack again.
    void SetUp() override { ASSERT_TRUE(m_Pack->IsLoaded()); }

    // Fetches a shader by its full path in the pack and views it as the Vulkan type, which exposes
    // the reflection data and the SPIR-V. Callers assert that the result is set before they use
    // it.
    Ref<VulkanShader> Load(const char* path) { return m_Pack->LoadShader(path).As<VulkanShader>(); }

    // Must be declared before m_Pack. Members are constructed in declaration order and destroyed
    // in reverse, so the pack is created and released while the device scope exists.
    NullDeviceScope m_Device;
    Ref<ShaderPack> m_Pack = Ref<ShaderPack>::Create(ShaderPackPath());
};

// Builds the expected inputs from the table and the declared ones from reflection, both keyed by
// name, then compares the whole maps. A missing input, an extra one, a moved binding and a changed
// type all fail.
TEST_F(SceneRendererProgramsTest, EveryProgramDeclaresExactlyTheInputsItsPassesBind)
{
    // Pins the size of the table, so a row cannot be dropped unnoticed. Adding or removing a
    // program means changing this number too.
    ASSERT_EQ(ScenePrograms().size(), 50u);
    for (const Program& program : ScenePrograms()) {
        // Adds the program's path to any failure in this iteration; the messages below would
        // otherwise not tell which shader they concern.
        SCOPED_TRACE(program.Path);
        Ref<VulkanShader> shader = Load(program.Path);
        // Ends the whole test, not just this iteration, so programs later in the table go
        // unchecked once one fails to load. The EXPECT checks further down let the loop go on.
        ASSERT_TRUE(shader);

        // For DOF.glsl this becomes Camera at set 1 binding 0, u_Texture at set 1 binding 16 and
        // u_DepthTexture at set 1 binding 17. The lookup uses at(), so a block name missing from
        // kFrameBlocks throws instead of giving a default binding.
        std::map<std::string, Input> expected;
        for (const char* block : program.Blocks)
            expected[block] = { 1, kFrameBlocks.at(block).Binding, kFrameBlocks.at(block).Type };
        for (uint32_t i = 0; i < program.PassImages.size(); i++)
            expected[program.PassImages[i].Name] = { 1, 16 + i, KindType(program.PassImages[i].Kind) };
        for (uint32_t i = 0; i < program.MaterialInputs.size(); i++)
            expected[program.MaterialInputs[i].Name] = { 0, i, KindType(program.MaterialInputs[i].Kind) };

        std::map<std::string, Input> declared;
        // The index in this vector is taken as the set number.
        const std::vector<ShaderDescriptorSet>& sets = shader->GetShaderDescriptorSets();
        for (uint32_t set = 0; set < sets.size(); set++)
            for (const auto& [name, declaration] : sets[set].InputDeclarations) {
                // The set stored in the declaration has to agree with the position it was found
                // at.
                EXPECT_EQ(declaration.Set, set) << name;
                // Must come before the assignment below: the map is keyed by name alone, so the
                // same name in two sets would overwrite the first entry and the comparison would
                // see just one of them.
                EXPECT_FALSE(declared.contains(name)) << name << " is declared twice";
                declared[name] = { declaration.Set, declaration.Binding, declaration.Type };
            }
        EXPECT_EQ(declared, expected);

        // Sizes are added without merging ranges, so two ranges covering the same bytes would
        // count twice. A program without ranges sums to 0, matching rows with 0 push bytes.
        uint32_t push = 0;
        for (const PushConstantRange& range : shader->GetReflectionData().PushConstantRanges)
            push += range.Size;
        EXPECT_EQ(push, program.PushBytes);
    }
}

// The material values the scene renderer writes by name: a name the program lacks is dropped without a word.
TEST_F(SceneRendererProgramsTest, EveryMaterialValueTheRendererSetsIsDeclared)
{
    // Program is relative to Resources/Shaders/, unlike the full paths in ScenePrograms(). Name is
    // the full reflected name, with the block's instance name before the dot.
    struct Value {
        const char* Program;
        const char* Name;
        ShaderDataType Type;
    };
    const Value values[] = {
        { "PostProcessing/SceneComposite.glsl", "u_Uniforms.Exposure", ShaderDataType::Float },
        { "PostProcessing/SceneComposite.glsl", "u_Uniforms.BloomIntensity", ShaderDataType::Float },
        { "PostProcessing/SceneComposite.glsl", "u_Uniforms.BloomDirtIntensity", ShaderDataType::Float },
        { "PostProcessing/SceneComposite.glsl", "u_Uniforms.Opacity", ShaderDataType::Float },
        { "PostProcessing/SceneComposite.glsl", "u_Uniforms.Time", ShaderDataType::Float },
        { "PostProcessing/SceneComposite.glsl", "u_Uniforms.AODebugView", ShaderDataType::Int },
        { "Skybox.glsl", "u_Uniforms.TextureLod", ShaderDataType::Float },
        { "Skybox.glsl", "u_Uniforms.Intensity", ShaderDataType::Float },
        { "Grid.glsl", "u_Settings.Transform", ShaderDataType::Mat4 },
        { "Grid.glsl", "u_Settings.Scale", ShaderDataType::Float },
        { "Grid.glsl", "u_Settings.Size", ShaderDataType::Float },
        { "Wireframe.glsl", "u_MaterialUniforms.Color", ShaderDataType::Float4 },
        { "PostProcessing/DOF.glsl", "u_Uniforms.DOFParams", ShaderDataType::Float2 },
        { "PostProcessing/AO-Composite-HalfRes.glsl", "u_Uniforms.HalfRes", ShaderDataType::Int },
        { "PostProcessing/AO-Composite-HalfRes.glsl", "u_Uniforms.DepthSigma", ShaderDataType::Float },
    };
    // The shader is fetched again for each row, so rows stay independent of each other and may be
    // listed in any order.
    for (const Value& value : values) {
        SCOPED_TRACE(std::string(value.Program) + " " + value.Name);
        // "Skybox.glsl" becomes "Resources/Shaders/Skybox.glsl". The temporary string lives until
        // the end of this full expression, so the pointer is valid during the call but must not be
        // kept after it.
        Ref<VulkanShader> shader = Load((std::string("Resources/Shaders/") + value.Program).c_str());
        ASSERT_TRUE(shader);
        // Exactly one buffer is required because the next line takes the first one without looking
        // at its name. With none, begin() could not be dereferenced; with two, the value might be
        // in the other.
        ASSERT_EQ(shader->GetShaderBuffers().size(), 1u);
        const auto& uniforms = shader->GetShaderBuffers().begin()->second.Uniforms;
        // Fatal so that at() below is not reached with an absent name, which would throw.
        ASSERT_TRUE(uniforms.contains(value.Name));
        EXPECT_EQ(uniforms.at(value.Name).Type, uint32_t(value.Type));
    }
}

// The members of the named structs of a SPIR-V module, with their byte offsets, and the array strides.
struct ModuleLayout {
    // Struct types that share a name within a module are merged, and for a member they have in
    // common the type with the higher id wins.
    std::map<std::string, std::map<std::string, uint32_t>> Offsets; // struct name -> member name -> offset
    // Filled just for members whose own type carries an ArrayStride decoration; scalars, vectors
    // and single matrices have no entry.
    std::map<std::string, uint32_t> MemberStride;                   // "struct.member" -> array stride

    // Works in two steps. The loop collects names, offsets, strides and member types by numeric
    // id, then the second part joins them into name-keyed maps. Joining has to wait, because in
    // SPIR-V the names and decorations come before the types they refer to.
    explicit ModuleLayout(const std::vector<uint32_t>& words)
    {
        // Outer keys are SPIR-V result ids. The inner key of memberNames and memberOffsets is the
        // member's index in its struct, strides is keyed by the array type's id, and structMembers
        // lists each struct's member type ids in order.
        std::map<uint32_t, std::string> names;
        std::map<uint32_t, std::map<uint32_t, std::string>> memberNames;
        std::map<uint32_t, std::map<uint32_t, uint32_t>> memberOffsets;
        std::map<uint32_t, uint32_t> strides;
        std::map<uint32_t, std::vector<uint32_t>> structMembers;
        // Reads a nul-terminated string packed four bytes to a word, first character in the lowest
        // byte, which matches memory order on a little-endian host. "View" fills one word and its
        // terminator takes a second.
        auto text = [&](size_t at) { return std::string(reinterpret_cast<const char*>(&words[at])); };
        // A SPIR-V module opens with a five-word header, so the first instruction is at word 5.
        // There is no increment here since instructions differ in length.
        for (size_t i = 5; i < words.size();) {
            // The first word of an instruction holds its length in words, itself included, in the
            // upper half and the opcode in the lower. 0x00050048 gives count 5 and opcode 72, a
            // member decoration with one extra operand.
            const uint32_t count = words[i] >> 16, op = words[i] & 0xFFFFu;
            // A length of zero would leave i unchanged and the loop would never end.
            if (count == 0)
                break;
            // In each branch words[i + 1] is the id being named, decorated or defined. For a
            // struct, the words from i + 2 up to the end of the instruction are member type ids,
            // so a count of 4 means two members.
            if (op == 5) // OpName
                names[words[i + 1]] = text(i + 2);
            else if (op == 6) // OpMemberName
                memberNames[words[i + 1]][words[i + 2]] = text(i + 3);
            else if (op == 72 && words[i + 3] == 35) // OpMemberDecorate Offset
                memberOffsets[words[i + 1]][words[i + 2]] = words[i + 4];
            else if (op == 71 && words[i + 2] == 6) // OpDecorate ArrayStride
                strides[words[i + 1]] = words[i + 3];
            else if (op == 30) // OpTypeStruct
                structMembers[words[i + 1]].assign(words.begin() + long(i) + 2, words.begin() + long(i + count));
            // Opcodes not handled above are stepped over by their length, so the parser needs no
            // knowledge of them.
            i += count;
        }
        // Starts from the offsets, so structs without Offset decorations, such as ones not laid
        // out in a buffer, do not appear in the result.
        for (const auto& [type, members] : memberOffsets) {
            const std::string& name = names[type];
            for (const auto& [index, offset] : members) {
                const std::string& member = memberNames[type][index];
                Offsets[name][member] = offset;
                // The stride belongs to the member's array type, not to the struct, hence the step
                // through structMembers. Testing with contains() first keeps operator[] from
                // inserting a stride of 0 for members that are not arrays.
                if (index < structMembers[type].size() && strides.contains(structMembers[type][index]))
                    MemberStride[name + "." + member] = strides[structMembers[type][index]];
            }
        }
    }
};

// Compares the compiled shaders' view of the buffers with offsetof and sizeof of the C++ structs.
// Buffers are uploaded as raw bytes, so a member that shifts on one side would make the shader
// read another member's data.
TEST_F(SceneRendererProgramsTest, FrameBlocksMatchTheUploadedBytes)
{
    struct Member {
        // Struct and Name are the shader's spelling, which is also the key into
        // ModuleLayout::Offsets; Offset comes from the C++ side.
        const char* Struct;
        const char* Name;
        uint32_t Offset;
    };
    // The shaders' names beside the blocks the renderer uploads; a few differ (a flag word for a byte, two floats
    // for a vec2 this layout cannot place at byte 68).
#define TV_AT(block, member) uint32_t(offsetof(block, member))
    // Where the spelling differs, the C++ member is named in the macro, as with LightSize beside
    // SourceSize. A vec2 needs 8-byte alignment and 68 is not a multiple of 8, so the atlas offset
    // is two floats: X at the C++ member's offset and Y 4 bytes later, at 72.
    const Member members[] = {
        { "Camera", "ViewProjection", TV_AT(CameraBlock, ViewProjection) },
        { "Camera", "InverseViewProjection", TV_AT(CameraBlock, InverseViewProjection) },
        { "Camera", "Projection", TV_AT(CameraBlock, Projection) },
        { "Camera", "InverseProjection", TV_AT(CameraBlock, InverseProjection) },
        { "Camera", "View", TV_AT(CameraBlock, View) },
        { "Camera", "InverseView", TV_AT(CameraBlock, InverseView) },
        { "Camera", "NdcToViewScale", TV_AT(CameraBlock, NdcToViewScale) },
        { "Camera", "NdcToViewOffset", TV_AT(CameraBlock, NdcToViewOffset) },
        { "Camera", "DepthLinearize", TV_AT(CameraBlock, DepthLinearize) },
        { "Camera", "TanHalfFov", TV_AT(CameraBlock, TanHalfFov) },
        { "ScreenData", "InvFullSize", TV_AT(ScreenBlock, InvFullSize) },
        { "ScreenData", "FullSize", TV_AT(ScreenBlock, FullSize) },
        { "ScreenData", "InvHalfSize", TV_AT(ScreenBlock, InvHalfSize) },
        { "ScreenData", "HalfSize", TV_AT(ScreenBlock, HalfSize) },
        { "SceneData", "MainLightDirection", TV_AT(SceneBlock, MainLightDirection) },
        { "SceneData", "MainLightShadowAmount", TV_AT(SceneBlock, MainLightShadowAmount) },
        { "SceneData", "MainLightRadiance", TV_AT(SceneBlock, MainLightRadiance) },
        { "SceneData", "MainLightIntensity", TV_AT(SceneBlock, MainLightIntensity) },
        { "SceneData", "CameraPosition", TV_AT(SceneBlock, CameraPosition) },
        { "SceneData", "EnvironmentIntensity", TV_AT(SceneBlock, EnvironmentIntensity) },
        { "RendererData", "CascadeSplitDepths", TV_AT(RendererBlock, CascadeSplitDepths) },
        { "RendererData", "LightTileCountX", TV_AT(RendererBlock, LightTileCountX) },
        { "RendererData", "LightTileCountY", TV_AT(RendererBlock, LightTileCountY) },
        { "RendererData", "RendererValue0", TV_AT(RendererBlock, RendererValue0) },
        { "RendererData", "RendererValue1", TV_AT(RendererBlock, RendererValue1) },
        { "RendererData", "RendererValue2", TV_AT(RendererBlock, RendererValue2) },
        { "RendererData", "RendererValue5", TV_AT(RendererBlock, RendererValue5) },
        { "RendererData", "RendererValue8", TV_AT(RendererBlock, RendererValue8) },
        { "ShadowData", "ViewProjection", TV_AT(ShadowBlock, ViewProjection) },
        { "PointLightData", "LightCount", TV_AT(PointLightBlock, LightCount) },
        { "PointLightData", "Lights", TV_AT(PointLightBlock, Lights) },
        { "PointLight", "Position", TV_AT(PointLightRecord, Position) },
        { "PointLight", "Intensity", TV_AT(PointLightRecord, Intensity) },
        { "PointLight", "Radiance", TV_AT(PointLightRecord, Radiance) },
        { "PointLight", "MinRadius", TV_AT(PointLightRecord, MinRadius) },
        { "PointLight", "Radius", TV_AT(PointLightRecord, Radius) },
        { "PointLight", "Falloff", TV_AT(PointLightRecord, Falloff) },
        { "PointLight", "LightSize", TV_AT(PointLightRecord, SourceSize) },
        { "PointLight", "CastShadows", TV_AT(PointLightRecord, CastsShadows) },
        { "SpotLightData", "LightCount", TV_AT(SpotLightBlock, LightCount) },
        { "SpotLightData", "Lights", TV_AT(SpotLightBlock, Lights) },
        { "SpotLight", "Position", TV_AT(SpotLightRecord, Position) },
        { "SpotLight", "Intensity", TV_AT(SpotLightRecord, Intensity) },
        { "SpotLight", "Direction", TV_AT(SpotLightRecord, Direction) },
        { "SpotLight", "AngleAttenuation", TV_AT(SpotLightRecord, AngleAttenuation) },
        { "SpotLight", "Radiance", TV_AT(SpotLightRecord, Radiance) },
        { "SpotLight", "Range", TV_AT(SpotLightRecord, Range) },
        { "SpotLight", "Angle", TV_AT(SpotLightRecord, Angle) },
        { "SpotLight", "Falloff", TV_AT(SpotLightRecord, Falloff) },
        { "SpotLight", "ShadowIndex", TV_AT(SpotLightRecord, ShadowIndex) },
        { "SpotLight", "Flags", TV_AT(SpotLightRecord, Reserved) }, // byte 1 of the word: CastsShadows
        { "SpotLight", "ShadowCandidate", TV_AT(SpotLightRecord, ShadowCandidate) },
        { "SpotLight", "ShadowAtlasOffsetX", TV_AT(SpotLightRecord, ShadowAtlasOffset) },
        { "SpotLight", "ShadowAtlasOffsetY", TV_AT(SpotLightRecord, ShadowAtlasOffset) + 4 },
        { "SpotLight", "ShadowAtlasScale", TV_AT(SpotLightRecord, ShadowAtlasScale) },
    };
#undef TV_AT
    struct Stride {
        // Written as "struct.member", the key format of ModuleLayout::MemberStride.
        const char* Member;
        size_t Bytes;
    };
    // Rows holds three elements per InstanceTransform, so its stride is a third of the struct. A
    // tile of visible lights is MaxLightsPerTile + 1 equal elements, so dividing the tile's bytes
    // by that count gives the size of one.
    const Stride strides[] = { { "ShadowData.ViewProjection", sizeof(glm::mat4) },
                               { "PointLightData.Lights", sizeof(PointLightRecord) },
                               { "SpotLightData.Lights", sizeof(SpotLightRecord) },
                               { "SpotShadowData.ViewProjection", sizeof(glm::mat4) },
                               { "InstanceTransforms.Rows", sizeof(InstanceTransform) / 3 },
                               { "ObjectIndexes.Indexes", 4 },
                               { "VisibleLightIndicesBuffer.Words", VisibleLightIndicesTileBytes / (MaxLightsPerTile + 1) } };

    // The geometry pass's two stages and light culling declare every block between them.
    Ref<VulkanShader> pbr = Load("Resources/Shaders/TovinPBR_Static.glsl");
    Ref<VulkanShader> culling = Load("Resources/Shaders/LightCulling.glsl");
    ASSERT_TRUE(pbr && culling);
    // One layout per shader stage, since each stage is a SPIR-V module with its own ids. at()
    // throws if a program lacks the stage asked for.
    const ModuleLayout modules[] = { ModuleLayout(pbr->GetSPIRVData().at(rhi::ShaderType::Pixel)),
                                     ModuleLayout(pbr->GetSPIRVData().at(rhi::ShaderType::Vertex)),
                                     ModuleLayout(culling->GetSPIRVData().at(rhi::ShaderType::Compute)) };
    // A module that does not declare the member is skipped, but each one that does must agree, so
    // a wrong offset in both the vertex and pixel stage is reported twice.
    for (const Member& m : members) {
        bool found = false;
        for (const ModuleLayout& module : modules)
            if (module.Offsets.contains(m.Struct) && module.Offsets.at(m.Struct).contains(m.Name)) {
                EXPECT_EQ(module.Offsets.at(m.Struct).at(m.Name), m.Offset) << m.Struct << "." << m.Name;
                found = true;
            }
        // Without this check, a member renamed or removed in the shaders would match no module and
        // pass without being compared.
        EXPECT_TRUE(found) << m.Struct << "." << m.Name;
    }
    // Same scheme as for the offsets: every module that has the array must match, and at least one
    // must have it.
    for (const Stride& s : strides) {
        bool found = false;
        for (const ModuleLayout& module : modules)
            if (module.MemberStride.contains(s.Member)) {
                EXPECT_EQ(module.MemberStride.at(s.Member), s.Bytes) << s.Member;
                found = true;
            }
        EXPECT_TRUE(found) << s.Member;
    }
}

} // namespace
} // namespace Tovin::Testing
