#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/Renderer2DBatch.h"
#include "Tovin/Renderer/Texture2D.h"

namespace Tovin {

class Framebuffer;
class IndexBuffer;
class Material;
class MaterialPass;
class Pipeline;
class RenderCommandBuffer;
class RenderPass;
class UniformBufferSet;
struct TextComponent;

struct Renderer2DSpecification {
    bool SwapChainTarget = false; // carried; every caller draws into a framebuffer
    uint32_t MaxQuads = 5000;     // quads (and glyphs) per batch
    uint32_t MaxLines = 1000;     // lines per batch
};

// The vertex records, the same in the staging blocks and the GPU vertex buffers.
struct QuadVertex {
    glm::vec3 Position;
    glm::vec4 Color;
    glm::vec2 TexCoord;
    float TexIndex;      // texture slot of the vertex's batch, 0 = white
    float TilingFactor;
};
static_assert(sizeof(QuadVertex) == 44);

struct LineVertex {
    glm::vec3 Position;
    glm::vec4 Color;
};
static_assert(sizeof(LineVertex) == 28);

struct TextVertex {
    glm::vec3 Position;
    glm::vec4 Color;
    glm::vec2 TexCoord;
    float TexIndex; // font atlas slot of the vertex's batch
};
static_assert(sizeof(TextVertex) == 40);

struct CircleVertex {
    glm::vec3 WorldPosition;
    float Thickness;
    glm::vec2 LocalPosition;
    glm::vec4 Color;
};
static_assert(sizeof(CircleVertex) == 40);

enum class Renderer2DBatchKind : uint32_t { Quad = 0, Text = 1, Line = 2, OnTopLine = 3, Circle = 4 };

// Batched 2D drawing (quads, billboards, lines, outlines, text) into a target framebuffer, between
// BeginScene and EndScene. BeginScene and the draws only fill CPU state (the camera, staging blocks of the
// frame in flight at BeginScene); EndScene records all of the scene's GPU work into the object's command
// buffer: the camera upload, then every filled batch and one indexed draw per batch. Main thread; the
// renderer must be initialised. EndScene may come later on the thread that flushes an immediate scene
// renderer, with nothing else using the object meanwhile.
class Renderer2D : public RefCounted {
public:
    struct Statistics {
        uint32_t DrawCalls = 0;       // batches drawn by EndScene
        uint32_t QuadCount = 0;       // quads, textured quads, billboards and glyphs
        uint32_t LineCount = 0;       // lines, circle segments and rectangle sides
        uint64_t VertexDataBytes = 0; // uploaded by EndScene
    };

    explicit Renderer2D(const Renderer2DSpecification& specification = Renderer2DSpecification());
    ~Renderer2D() override;

    const Renderer2DSpecification& GetSpecification() const { return m_Specification; }

    void BeginScene(const glm::mat4& viewProjection, const glm::mat4& view, bool depthTest = true);
    void EndScene();
    // Rebuilds the quad, line and text pipelines for the framebuffer when it differs from the current one.
    void SetTargetFramebuffer(const Ref<Framebuffer>& framebuffer);
    const Ref<Framebuffer>& GetTargetFramebuffer() const;

    void DrawQuad(const glm::mat4& transform, const glm::vec4& color);
    void DrawTexturedQuad(const glm::mat4& transform, const Ref<Texture2D>& texture, float tilingFactor,
                          const glm::vec4& tintColor, const glm::vec2& uv0 = glm::vec2(0.0f),
                          const glm::vec2& uv1 = glm::vec2(1.0f));
    // A quad facing the camera of the scene's view matrix.
    void DrawQuadBillboard(const glm::vec3& position, const glm::vec2& size, const glm::vec4& color);
    void DrawLine(const glm::vec3& p0, const glm::vec3& p1, const glm::vec4& color, bool onTop = false);
    // 32 lines around the unit circle of the transform's xy plane, from local (1, 0).
    void DrawCircleWithTransform(const glm::mat4& transform, const glm::vec4& color, bool onTop = false);
    void DrawCircle(const glm::vec3& position, const glm::vec3& rotation, float radius, const glm::vec4& color,
                    bool onTop = false);
    // Rotated rectangle outline of `size` (full extents) about `position`, rotated about z.
    void DrawRect(const glm::vec3& position, const glm::vec2& size, float rotation, const glm::vec4& color,
                  bool onTop = false);
    void DrawRect(const glm::vec2& position, const glm::vec2& size, float rotation, const glm::vec4& color,
                  bool onTop = false);
    // UTF-8 text in the font's em-normalised text space (baseline of the first line at y = 0), one glyph
    // quad per visible character; invalid UTF-8 draws U+FFFD per maximal invalid subpart.
    void DrawString(const std::string& text, const Ref<Font>& font, const glm::mat4& transform, float maxWidth,
                    const glm::vec4& color = glm::vec4(1.0f), float lineHeightOffset = 0.0f, float kerningOffset = 0.0f);
    void DrawString(const TextComponent& component, const Ref<Font>& font, const glm::mat4& transform, float maxWidth,
                    const glm::vec4& color, float lineHeightOffset, float kerningOffset);

    // Clamped to the devices' range of line widths; each value out of it is reported once.
    void SetLineWidth(float width);
    float GetLineWidth() const { return m_LineWidth; }

    void ResetStats();
    const Statistics& GetStatistics() const { return m_Statistics; }
    // The sizes of every GPU vertex and index buffer made so far.
    uint64_t GpuBufferBytes() const { return m_GpuBufferBytes; }

    // Read access for the owner's checks: the batches and their staging blocks, the passes' pipelines.
    const Renderer2DBatchSet& GetBatchSet(Renderer2DBatchKind kind) const { return *m_Sets[uint32_t(kind)]; }
    Ref<Pipeline> GetQuadPipeline() const;
    Ref<Pipeline> GetLinePipeline() const;
    Ref<Pipeline> GetTextPipeline() const;
    const Ref<RenderCommandBuffer>& GetCommandBuffer() const { return m_CommandBuffer; }

    static constexpr float MinLineWidth = 1.0f;
    static constexpr float MaxLineWidth = 255.0f;

private:
    void Init();
    Ref<MaterialPass> CreatePass(const std::string& shader, const std::string& name, const VertexBufferLayout& layout,
                                 PrimitiveTopology topology, bool backfaceCulling, float lineWidth);
    Renderer2DBatchSet& Set(Renderer2DBatchKind kind) { return *m_Sets[uint32_t(kind)]; }
    // The batch of the set that the next primitive goes to.
    Renderer2DBatch& WriteBatch(Renderer2DBatchKind kind);
    template <typename Vertex>
    static Vertex* WriteVertices(Renderer2DBatch& batch, uint32_t count)
    {
        Vertex* vertices = reinterpret_cast<Vertex*>(batch.WritePointer);
        batch.WritePointer += sizeof(Vertex) * count;
        return vertices;
    }
    // Draws every filled batch of the set with the pass; `bind` sets a batch's textures on the material.
    template <typename Bind>
    void DrawBatches(Renderer2DBatchKind kind, const Ref<MaterialPass>& pass, const Ref<Material>& material,
                     const Ref<IndexBuffer>& indexBuffer, uint32_t frame, Bind&& bind);
    void RecordBatch(const Ref<MaterialPass>& pass, const Ref<Material>& material, const Ref<VertexBuffer>& vertexBuffer,
                     const Ref<IndexBuffer>& indexBuffer, uint32_t indexCount, float lineWidth);
    Ref<Pipeline> Retarget(const Ref<Pipeline>& pipeline, const Ref<Framebuffer>& framebuffer);

    Renderer2DSpecification m_Specification;
    uint32_t m_MaxVertices = 0;
    uint32_t m_MaxIndices = 0;
    uint32_t m_MaxLineVertices = 0;
    uint32_t m_MaxLineIndices = 0;
    uint32_t m_FramesInFlight = 1;

    Ref<RenderCommandBuffer> m_CommandBuffer;
    Ref<UniformBufferSet> m_CameraBuffer;
    Ref<Texture2D> m_WhiteTexture;
    Ref<RenderPass> m_TargetPass;
    Ref<MaterialPass> m_QuadPass;
    Ref<MaterialPass> m_LinePass;
    Ref<MaterialPass> m_TextPass;
    Ref<Pipeline> m_CirclePipeline;
    Ref<Material> m_QuadMaterial;
    Ref<Material> m_LineMaterial;
    Ref<Material> m_TextMaterial;
    Ref<Material> m_CircleMaterial;
    Ref<IndexBuffer> m_QuadIndexBuffer;
    Ref<IndexBuffer> m_TextIndexBuffer;
    Ref<IndexBuffer> m_LineIndexBuffer;
    Ref<IndexBuffer> m_OnTopLineIndexBuffer;
    std::unique_ptr<Renderer2DBatchSet> m_Sets[5];

    glm::mat4 m_ViewProjection = glm::mat4(1.0f);
    glm::mat4 m_View = glm::mat4(1.0f);
    // The frame in flight taken at BeginScene: its staging blocks are the ones the draws fill and EndScene
    // uploads, whichever thread ends the scene and whenever.
    uint32_t m_SceneFrame = 0;
    bool m_DepthTest = true;
    float m_LineWidth = 1.0f;
    std::vector<uint32_t> m_ReportedLineWidths; // bit patterns of the widths already warned about
    // DrawString's scratch, kept between calls so that text allocates only when it is longer than before:
    // the code points, each one's glyph (null when not drawn) and scaled advance, the wrapping spaces.
    struct TextCharacter {
        const FontGlyph* Glyph = nullptr;
        double Advance = 0.0;
    };
    std::u32string m_TextCodePoints;
    std::vector<TextCharacter> m_TextCharacters;
    std::vector<size_t> m_TextBreaks;
    Statistics m_Statistics;
    uint64_t m_GpuBufferBytes = 0;
};

} // namespace Tovin
