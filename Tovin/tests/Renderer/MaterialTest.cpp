/*
 * Checks how a material stores its uniform values, reports its state and is copied. The tests take
 * shaders from the renderer's library or build one, create a material from it, then write by
 * uniform name and read back by name or from the raw storage. The fixture's inline renderer is set
 * up before each test body, because the shader library and the textures come from the renderer.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "Renderer/RenderingFixtures.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/Texture2D.h"

namespace Tovin::Testing {
namespace {

class MaterialTest : public testing::Test {
protected:
    InlineRenderer m_Renderer;
};

TEST_F(MaterialTest, UniformsLiveInOneZeroedBlockLaidOutByTheShader)
{
    Ref<Material> material = Material::Create(Renderer::GetShaderLibrary()->Get("TovinPBR_Static"), "");
    const ShaderUniform* useNormalMap = material->FindUniformDeclaration("u_MaterialUniforms.UseNormalMap");
    ASSERT_NE(useNormalMap, nullptr);
    const Buffer& storage = material->GetUniformStorageBuffer();
    ASSERT_GT(storage.Size, 0u);
    for (uint64_t i = 0; i < storage.Size; i++)
        ASSERT_EQ(storage.Data[i], 0) << i;
    material->Set("u_MaterialUniforms.UseNormalMap", true);
    uint32_t stored = 0;
    // The bool is read back as four bytes: true must fill the whole slot as the integer 1, not
    // just its first byte.
    std::memcpy(&stored, storage.Data + useNormalMap->Offset, 4);
    EXPECT_EQ(stored, 1u);
    material->Set("u_MaterialUniforms.Roughness", 0.25f);
    EXPECT_EQ(material->Get<float>("u_MaterialUniforms.Roughness"), 0.25f);
    material->Set("u_Unknown", 7); // ignored
    EXPECT_EQ(material->GetFlags(), 0u);
    EXPECT_EQ(material->GetDescriptorSetManager().GetSpecification().DebugName, "TovinPBR_Static (Material)");
    // Invalidate also clears the values: the 0.25 written to Roughness above reads as 0
    // afterwards, so callers must set their uniforms again.
    material->Invalidate();
    EXPECT_EQ(material->GetFlags(), 6u);
    EXPECT_EQ(material->Get<float>("u_MaterialUniforms.Roughness"), 0.0f);

    // A material without shader buffers has nothing to push and ignores every name.
    Ref<Material> bare = Material::Create(Renderer::GetShaderLibrary()->Get("TexturePass"), "Bare");
    EXPECT_EQ(bare->GetUniformStorageBuffer().Size, 0u);
    EXPECT_EQ(bare->GetUniformStorageBuffer().Data, nullptr);
    bare->Set("u_MaterialUniforms.Roughness", 1.0f);
    EXPECT_EQ(bare->GetTexture("u_Missing"), nullptr);
}

TEST_F(MaterialTest, AWritePastTheStorageEndsTheProcess)
{
    Ref<VulkanShader> shader = MakeTestShader("Short", {}, 0, 8);
    // The uniform has to be declared, since an unknown name is ignored and the process would then
    // not exit.
    shader->GetReflectionData().ShaderBuffers["u_MaterialUniforms"].Uniforms["u_MaterialUniforms.Far"] = { "Far", 1, 4, 8 };
    Ref<Material> material = Material::Create(shader, "Short");
    // The exit happens in a child process that gtest starts, so the remaining tests still run.
    EXPECT_EXIT(material->Set("u_MaterialUniforms.Far", 1.0f), testing::ExitedWithCode(1), "Buffer overflow!");
}

TEST_F(MaterialTest, CopiesCarryNameBytesAndInputsBaked)
{
    Ref<Material> source = Material::Create(Renderer::GetShaderLibrary()->Get("TexturePass"), "Source");
    source->SetTexture("u_Texture", Renderer::GetBlackTexture());
    Ref<Material> pbr = Material::Create(Renderer::GetShaderLibrary()->Get("TovinPBR_Static"), "PBR");
    pbr->Set("u_MaterialUniforms.Metalness", 0.5f);

    Ref<Material> copy = Material::Copy(source, "");
    EXPECT_EQ(copy->GetName(), "Source");
    EXPECT_EQ(copy->GetTexture("u_Texture"), Renderer::GetBlackTexture());
    EXPECT_NE(copy->GetBindingSet(0), nullptr);
    // Asked after the copy was made, so this also shows that copying does not build the source's
    // own set.
    EXPECT_EQ(source->GetBindingSet(0), nullptr); // built at its first use
    {
        RenderCommandScope renderThread;
        source->Prepare();
    }
    EXPECT_NE(source->GetBindingSet(0), nullptr);

    Ref<Material> pbrCopy = Material::Copy(pbr, "Other");
    EXPECT_EQ(pbrCopy->GetName(), "Other");
    EXPECT_EQ(pbrCopy->Get<float>("u_MaterialUniforms.Metalness"), 0.5f);
    EXPECT_EQ(pbrCopy->GetUniformStorageBuffer().Size, pbr->GetUniformStorageBuffer().Size);
}

} // namespace
} // namespace Tovin::Testing
