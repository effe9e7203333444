/*
 * Turns the vertices gathered between BeginScene and EndScene into indexed draws on one target
 * framebuffer. Init builds the camera buffer, the passes for quads, lines and text, and a batch
 * set per Renderer2DBatchKind, with index buffers filled once because the index pattern never
 * changes. BeginScene fixes the frame index and resets the sets; EndScene uploads the camera and
 * walks the quad, text, line and on-top line sets through DrawBatches, which hands each filled
 * batch to RecordBatch. SetTargetFramebuffer swaps the target by rebuilding pipelines, while
 * materials, batch sets and the camera buffer stay as they are.
 */
#include "Tovin/Renderer/Renderer2D.h"

#include <cmath>
#include <cstring>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/RendererHost.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/UniformBuffer.h"
#include "Tovin/Renderer/UniformBufferSet.h"
#include "Tovin/Renderer/VertexBuffer.h"

namespace Tovin {

namespace {
    // Six indices per quad over four vertices: 4q, 4q+1, 4q+2, 4q+2, 4q+3, 4q.
    Ref<IndexBuffer> CreateQuadIndexBuffer(uint32_t maxIndices)
    {
        std::vector<uint32_t> indices(maxIndices);
        // The second quad shows the step: i = 6 and offset = 4 give indices 4, 5, 6, 6, 7, 4. The
        // i + 6 bound keeps the writes inside the vector when the count is not a multiple of six;
        // leftover entries stay zero.
        for (uint32_t i = 0, offset = 0; i + 6 <= maxIndices; i += 6, offset += 4) {
            indices[i + 0] = offset + 0;
            indices[i + 1] = offset + 1;
            indices[i + 2] = offset + 2;
            indices[i + 3] = offset + 2;
            indices[i + 4] = offset + 3;
            indices[i + 5] = offset + 0;
        }
        return Ref<IndexBuffer>::Create(Buffer(indices.data(), uint64_t(indices.size()) * 4));
    }

    // Lines share no vertices, so the indices simply count up: line n uses 2n and 2n + 1. The
    // buffer exists because lines go through the same indexed draw as quads and glyphs.
    Ref<IndexBuffer> CreateLineIndexBuffer(uint32_t maxIndices)
    {
        std::vector<uint32_t> indices(maxIndices);
        for (uint32_t i = 0; i < maxIndices; i++)
            indices[i] = i;
        return Ref<IndexBuffer>::Create(Buffer(indices.data(), uint64_t(indices.size()) * 4));
    }

    // The default target takes the window's size; without an application window (tools, tests) a 1 x 1
    // stand-in until the owner retargets the renderer.
    Ref<Framebuffer> CreateDefaultTarget()
    {
        FramebufferSpecification specification;
        specification.ClearColor = { 0.1f, 0.5f, 0.5f, 1.0f };
        FramebufferTextureSpecification color(ImageFormat::RGBA16F);
        FramebufferTextureSpecification depth(ImageFormat::DEPTH24STENCIL8);
        // With this blend mode a source alpha of 0.25 gives a quarter of the new colour and three
        // quarters of what is already there, so the order of draws affects the result.
        color.Blend = depth.Blend = true;
        color.BlendMode = depth.BlendMode = FramebufferBlendMode::SrcAlphaOneMinusSrcAlpha;
        specification.Attachments = { color, depth };
        // RecordBatch opens a render pass on the target for each batch, so colour has to survive
        // from one pass to the next; clearing on load would lose the batches drawn before.
        specification.ClearColorOnLoad = false;
        specification.Samples = 1;
        specification.DebugName = "Renderer2D Framebuffer";
        if (!RendererHost::Get())
            specification.Width = specification.Height = 1;
        return Framebuffer::Create(specification);
    }
}

// Capacities are per batch, not per scene. The default 5000 quads give 20000 vertices and 30000
// indices, and 1000 lines give 2000 of each.
Renderer2D::Renderer2D(const Renderer2DSpecification& specification)
    : m_Specification(specification), m_MaxVertices(specification.MaxQuads * 4), m_MaxIndices(specification.MaxQuads * 6),
      m_MaxLineVertices(specification.MaxLines * 2), m_MaxLineIndices(specification.MaxLines * 2)
{
    Init();
}

// Defined here rather than in the header, which only forward-declares several of the member types;
// here their headers are included when the members are destroyed.
Renderer2D::~Renderer2D() = default;

// Builds a pipeline for the current target and wraps it in a pass with the camera bound. Reads
// m_TargetPass and m_CameraBuffer, so Init must have made both before the first call. The layout
// has to list the fields of the matching vertex struct in the same order and sizes, since staging
// bytes are uploaded unconverted.
Ref<MaterialPass> Renderer2D::CreatePass(const std::string& shader, const std::string& name, const VertexBufferLayout& layout,
                                         PrimitiveTopology topology, bool backfaceCulling, float lineWidth)
{
    PipelineSpecification specification;
    specification.Shader = Renderer::GetShaderLibrary()->Get(shader);
    specification.TargetFramebuffer = m_TargetPass->GetTargetFramebuffer();
    specification.Layout = layout;
    specification.Topology = topology;
    specification.BackfaceCulling = backfaceCulling;
    specification.DepthTest = true;
    specification.DepthWrite = true;
    // Larger depth wins, so the scene's projection must map nearer points to larger depth values.
    // Equal depth passes too, which lets a later coplanar draw cover an earlier one.
    specification.DepthOperator = DepthCompareOperator::GreaterOrEqual;
    specification.LineWidth = lineWidth;
    specification.DebugName = name;
    Ref<MaterialPass> pass = MaterialPass::Create({ Pipeline::Create(specification), name });
    // The camera goes in before Validate and Bake, so the pass is checked and baked with its input
    // present. SetTargetFramebuffer repeats the same sequence for rebuilt passes.
    pass->SetInput("Camera", m_CameraBuffer);
    TV_CORE_VERIFY(pass->Validate(), "Renderer2D pass '{}' does not validate", name);
    pass->Bake();
    return pass;
}

void Renderer2D::Init()
{
    m_FramesInFlight = Renderer::GetConfig().FramesInFlight;
    const uint32_t frame = Renderer::GetCurrentFrameIndex();
    m_CommandBuffer = RenderCommandBuffer::Create(0, "Renderer2D", true);
    // Room for one 4 x 4 float matrix: 16 values of 4 bytes. EndScene uploads exactly
    // sizeof(viewProjection), so a further camera field would need this size raised and the
    // shaders changed with it.
    m_CameraBuffer = Ref<UniformBufferSet>::Create(64u);
    m_TargetPass = RenderPass::Create({ CreateDefaultTarget(), "Renderer2D" });

    // Eleven floats, 3 + 4 + 2 + 1 + 1, make the 44 bytes of QuadVertex. A field added to one must
    // be added to the other at the same place.
    const VertexBufferLayout quadLayout = { { ShaderDataType::Float3, "a_Position" }, { ShaderDataType::Float4, "a_Color" },
                                            { ShaderDataType::Float2, "a_TexCoord" }, { ShaderDataType::Float, "a_TexIndex" },
                                            { ShaderDataType::Float, "a_TilingFactor" } };
    m_QuadPass = CreatePass("Renderer2D", "Renderer2D-Quad", quadLayout, PrimitiveTopology::Triangles, false, 1.0f);
    m_Sets[uint32_t(Renderer2DBatchKind::Quad)] = std::make_unique<Renderer2DBatchSet>(uint32_t(sizeof(QuadVertex)), m_MaxVertices,
                                                                                       m_MaxIndices, 4, 6, 1);
    // AddBatch's return value goes into the total behind GpuBufferBytes, so code that adds a batch
    // elsewhere has to add it as well.
    m_GpuBufferBytes += Set(Renderer2DBatchKind::Quad).AddBatch(m_FramesInFlight, frame);
    m_QuadIndexBuffer = CreateQuadIndexBuffer(m_MaxIndices);
    m_GpuBufferBytes += m_QuadIndexBuffer->GetSize();

    m_WhiteTexture = Renderer::GetWhiteTexture();
    Set(Renderer2DBatchKind::Quad).Reset(frame, m_WhiteTexture);

    const VertexBufferLayout lineLayout = { { ShaderDataType::Float3, "a_Position" }, { ShaderDataType::Float4, "a_Color" } };
    m_LinePass = CreatePass("Renderer2D_Line", "Renderer2D-Line", lineLayout, PrimitiveTopology::Lines, true, 2.0f);
    // Both line kinds use the same vertex format, pass and material; separate sets keep their
    // vertices apart so that EndScene can draw them one after the other.
    for (Renderer2DBatchKind kind : { Renderer2DBatchKind::Line, Renderer2DBatchKind::OnTopLine }) {
        m_Sets[uint32_t(kind)] = std::make_unique<Renderer2DBatchSet>(uint32_t(sizeof(LineVertex)), m_MaxLineVertices,
                                                                      m_MaxLineIndices, 2, 2, 0);
        m_GpuBufferBytes += Set(kind).AddBatch(m_FramesInFlight, frame);
    }
    m_LineIndexBuffer = CreateLineIndexBuffer(m_MaxLineIndices);
    m_OnTopLineIndexBuffer = CreateLineIndexBuffer(m_MaxLineIndices);
    m_GpuBufferBytes += m_LineIndexBuffer->GetSize() + m_OnTopLineIndexBuffer->GetSize();

    const VertexBufferLayout textLayout = { { ShaderDataType::Float3, "a_Position" }, { ShaderDataType::Float4, "a_Color" },
                                            { ShaderDataType::Float2, "a_TexCoord" }, { ShaderDataType::Float, "a_TexIndex" } };
    m_TextPass = CreatePass("Renderer2D_Text", "Renderer2D-Text", textLayout, PrimitiveTopology::Triangles, false, 1.0f);
    m_TextMaterial = Material::Create(m_TextPass->GetPipeline()->GetShader());
    m_Sets[uint32_t(Renderer2DBatchKind::Text)] = std::make_unique<Renderer2DBatchSet>(uint32_t(sizeof(TextVertex)), m_MaxVertices,
                                                                                       m_MaxIndices, 4, 6, 0);
    m_GpuBufferBytes += Set(Renderer2DBatchKind::Text).AddBatch(m_FramesInFlight, frame);
    m_TextIndexBuffer = CreateQuadIndexBuffer(m_MaxIndices);
    m_GpuBufferBytes += m_TextIndexBuffer->GetSize();

    // Filled circles are not drawn; the set and its pipeline exist for the vertex format.
    PipelineSpecification circle = m_QuadPass->GetPipeline()->GetSpecification();
    circle.Shader = Renderer::GetShaderLibrary()->Get("Renderer2D_Circle");
    circle.Layout = { { ShaderDataType::Float3, "a_WorldPosition" }, { ShaderDataType::Float, "a_Thickness" },
                      { ShaderDataType::Float2, "a_LocalPosition" }, { ShaderDataType::Float4, "a_Color" } };
    circle.DebugName = "Renderer2D-Circle";
    m_CirclePipeline = Pipeline::Create(circle);
    m_CircleMaterial = Material::Create(circle.Shader);
    m_Sets[uint32_t(Renderer2DBatchKind::Circle)] = std::make_unique<Renderer2DBatchSet>(uint32_t(sizeof(CircleVertex)), m_MaxVertices,
                                                                                         m_MaxIndices, 4, 6, 0);
    m_GpuBufferBytes += Set(Renderer2DBatchKind::Circle).AddBatch(m_FramesInFlight, frame);

    m_QuadMaterial = Material::Create(m_QuadPass->GetPipeline()->GetShader(), "QuadMaterial");
    m_LineMaterial = Material::Create(m_LinePass->GetPipeline()->GetShader(), "LineMaterial");
}

// Must precede the scene's draws, since they fill the staging blocks chosen by m_SceneFrame.
// Statistics are not touched here, so they add up over scenes until ResetStats.
void Renderer2D::BeginScene(const glm::mat4& viewProjection, const glm::mat4& view, bool depthTest)
{
    m_SceneFrame = Renderer::GetCurrentFrameIndex();
    m_ViewProjection = viewProjection;
    m_View = view;
    m_DepthTest = depthTest;
    TV_CORE_TRACE_TAG("Renderer", "Renderer2D::BeginScene frame {}", m_SceneFrame);

    // Covers the five values of Renderer2DBatchKind; a new kind needs this bound and the size of
    // m_Sets raised. Quads get the white texture because slot 0 stands for untextured, letting
    // plain and textured quads share a batch.
    for (uint32_t kind = 0; kind < 5; kind++)
        m_Sets[kind]->Reset(m_SceneFrame, kind == uint32_t(Renderer2DBatchKind::Quad) ? m_WhiteTexture : nullptr);
}

// Walks one set in the order it was filled and records a draw per batch that has data. The bind
// callback returns true when it has prepared batch.BatchMaterial, and false when the shared
// material will do, as for lines, which have no textures.
template <typename Bind>
void Renderer2D::DrawBatches(Renderer2DBatchKind kind, const Ref<MaterialPass>& pass, const Ref<Material>& material,
                             const Ref<IndexBuffer>& indexBuffer, uint32_t frame, Bind&& bind)
{
    // Batches with textures bind their own tables, so each has its own material (the first the named one):
    // the render thread reads a material's inputs when it draws, after every batch has been recorded.
    Renderer2DBatchSet& set = Set(kind);
    // Read once per set at EndScene, so the lines of a scene share one width: a SetLineWidth call
    // between two DrawLine calls affects both.
    const float lineWidth = pass->GetPipeline()->GetSpecification().LineWidth;
    // Batches past the write batch took no primitives in this scene and are left out, though they
    // stay in the set for later use.
    for (uint32_t i = 0; i < set.GetBatches().size() && i <= set.GetWriteBatch(); i++) {
        const uint64_t bytes = set.WrittenBytes(i, frame);
        if (bytes == 0)
            continue;
        Renderer2DBatch& batch = set.GetBatches()[i];
        const Ref<VertexBuffer>& vertexBuffer = batch.VertexBuffers[frame < batch.VertexBuffers.size() ? frame : 0];
        // Uploads just the written part of the block. Ten quads are 40 vertices, so 1760 bytes go
        // up and 60 indices are drawn, whatever the capacity of the batch. Each batch has its own
        // vertex buffer starting at vertex 0, which is why one index buffer serves the whole set.
        vertexBuffer->RT_SetData(Buffer(batch.Staging[frame < batch.Staging.size() ? frame : 0].Data, bytes));
        Ref<Material> batchMaterial = material;
        // The named material is offered to the first batch alone; a later batch gets an empty Ref,
        // which tells the callback to create one.
        if (bind(batch, i == 0 ? material : Ref<Material>()))
            batchMaterial = batch.BatchMaterial ? batch.BatchMaterial : material;
        RecordBatch(pass, batchMaterial, vertexBuffer, indexBuffer, set.IndexCountOf(i, frame), lineWidth);
        m_Statistics.DrawCalls++;
        m_Statistics.VertexDataBytes += bytes;
    }
}

// Records one draw inside a render pass of its own. The command buffer must already have been
// begun, as EndScene does before calling DrawBatches.
void Renderer2D::RecordBatch(const Ref<MaterialPass>& pass, const Ref<Material>& material, const Ref<VertexBuffer>& vertexBuffer,
                             const Ref<IndexBuffer>& indexBuffer, uint32_t indexCount, float lineWidth)
{
    Renderer::BeginRenderPass(m_CommandBuffer, m_TargetPass, false);
    Renderer::BindPassPipeline(m_CommandBuffer, pass);
    // The width in effect now, not when the render thread gets to the draw.
    Renderer::Submit([commandBuffer = m_CommandBuffer, lineWidth]() {
        if (commandBuffer->GetGraphicsState().lineWidth != 0.0f)
            commandBuffer->GetGraphicsState().lineWidth = lineWidth;
    });
    // The model matrix is the identity because one draw covers many primitives; their transforms
    // must already be applied to the vertex positions.
    Renderer::DrawGeometry(m_CommandBuffer, pass->GetPipeline(), material, vertexBuffer, indexBuffer, glm::mat4(1.0f), indexCount);
    Renderer::EndRenderPass(m_CommandBuffer);
}

void Renderer2D::EndScene()
{
    // Uses the frame saved by BeginScene, not the renderer's current index, which may have moved
    // on by the time the scene is ended; the current one could select staging blocks this scene
    // never filled.
    const uint32_t frame = m_SceneFrame;
    m_CommandBuffer->Begin();
    TV_CORE_TRACE_TAG("Renderer", "Renderer2D::EndScene frame {}", frame);
    // The camera goes into the scene's own command list, ahead of its draws: a scene's GPU work is all
    // recorded here, so an owner that ends the scene later (after its own passes) orders all of it.
    Renderer::Submit([cameraBuffer = m_CameraBuffer, commandBuffer = m_CommandBuffer, viewProjection = m_ViewProjection]() {
        cameraBuffer->Get()->SetData(commandBuffer, &viewProjection, sizeof(viewProjection));
    });

    // Returns the bind callback for a textured set. The inner lambda holds its own reference to
    // the named material and the plain name pointer, so the name must outlive the draw loop;
    // string literals do.
    const auto bindSlots = [this](const char* name, const Ref<Material>& named) {
        return [this, name, named](Renderer2DBatch& batch, const Ref<Material>& first) {
            // Made on first use and then kept in the batch, so later scenes reuse the material
            // instead of creating one per draw.
            if (!batch.BatchMaterial)
                batch.BatchMaterial = first ? first : Material::Create(named->GetShader());
            // Writes each slot, filling empty ones with white. Because the material is reused,
            // skipping empty slots would leave textures from an earlier scene bound.
            for (uint32_t j = 0; j < Renderer2DBatch::SlotCount; j++)
                batch.BatchMaterial->SetTextureArrayElement(name, batch.Slots[j] ? batch.Slots[j] : m_WhiteTexture, j);
            return true;
        };
    };
    const auto noTextures = [](Renderer2DBatch&, const Ref<Material>&) { return false; };
    Renderer::BeginTimerQuery(m_CommandBuffer, "Renderer2D");
    DrawBatches(Renderer2DBatchKind::Quad, m_QuadPass, m_QuadMaterial, m_QuadIndexBuffer, frame, bindSlots("u_Textures", m_QuadMaterial));
    DrawBatches(Renderer2DBatchKind::Text, m_TextPass, m_TextMaterial, m_TextIndexBuffer, frame,
                bindSlots("u_FontAtlases", m_TextMaterial));
    DrawBatches(Renderer2DBatchKind::Line, m_LinePass, m_LineMaterial, m_LineIndexBuffer, frame, noTextures);
    DrawBatches(Renderer2DBatchKind::OnTopLine, m_LinePass, m_LineMaterial, m_OnTopLineIndexBuffer, frame, noTextures);
    Renderer::EndTimerQuery(m_CommandBuffer);

    m_CommandBuffer->End();
    m_CommandBuffer->Submit();
}

// Works on a copy of the specification, so the old pipeline is unchanged and settings altered
// since creation, such as the line width, carry over to the new one.
Ref<Pipeline> Renderer2D::Retarget(const Ref<Pipeline>& pipeline, const Ref<Framebuffer>& framebuffer)
{
    PipelineSpecification specification = pipeline->GetSpecification();
    specification.TargetFramebuffer = framebuffer;
    return Pipeline::Create(specification);
}

void Renderer2D::SetTargetFramebuffer(const Ref<Framebuffer>& framebuffer)
{
    // The text pass can answer for the three passes because they are created and retargeted
    // together. A null framebuffer keeps the current target.
    if (!framebuffer || framebuffer == m_TextPass->GetPipeline()->GetSpecification().TargetFramebuffer)
        return;
    m_TargetPass = RenderPass::Create({ framebuffer, "Renderer2D" });
    for (Ref<MaterialPass>* pass : { &m_QuadPass, &m_LinePass, &m_TextPass }) {
        const std::string name = (*pass)->GetSpecification().DebugName;
        Ref<MaterialPass> retargeted = MaterialPass::Create({ Retarget((*pass)->GetPipeline(), framebuffer), name });
        retargeted->SetInput("Camera", m_CameraBuffer);
        TV_CORE_VERIFY(retargeted->Validate(), "Renderer2D pass '{}' does not validate", name);
        retargeted->Bake();
        *pass = retargeted;
    }
}

const Ref<Framebuffer>& Renderer2D::GetTargetFramebuffer() const { return m_TargetPass->GetTargetFramebuffer(); }

// Takes effect at the next EndScene, which reads the width from the line pipeline's specification.
// For example 0.5 becomes 1, 300 becomes 255 and NaN becomes 1.
void Renderer2D::SetLineWidth(float width)
{
    float clamped = width;
    // A comparison with NaN is false, so the negated test catches it, where width < MinLineWidth
    // would let it through.
    if (!(width >= MinLineWidth)) // NaN included
        clamped = MinLineWidth;
    else if (width > MaxLineWidth)
        clamped = MaxLineWidth;
    if (clamped != width || std::isnan(width)) {
        // Compared as bits because NaN never equals itself: a search by float value would not find
        // it and would warn on each call.
        uint32_t bits;
        std::memcpy(&bits, &width, sizeof(bits));
        if (std::find(m_ReportedLineWidths.begin(), m_ReportedLineWidths.end(), bits) == m_ReportedLineWidths.end()) {
            m_ReportedLineWidths.push_back(bits);
            TV_CORE_WARN_TAG("Renderer", "Renderer2D: line width {0} clamped to {1}", width, clamped);
        }
    }
    m_LineWidth = clamped;
    if (m_LinePass)
        m_LinePass->GetPipeline()->GetSpecification().LineWidth = clamped;
}

void Renderer2D::ResetStats() { m_Statistics = {}; }

Ref<Pipeline> Renderer2D::GetQuadPipeline() const { return m_QuadPass->GetPipeline(); }
Ref<Pipeline> Renderer2D::GetLinePipeline() const { return m_LinePass->GetPipeline(); }
Ref<Pipeline> Renderer2D::GetTextPipeline() const { return m_TextPass->GetPipeline(); }

} // namespace Tovin
