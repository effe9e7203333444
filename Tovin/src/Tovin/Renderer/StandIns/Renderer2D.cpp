/*
 * Turns calls into records tagged with their kind and appends them to one list, which
 * GetRecordedCalls filters. BeginScene empties that list, so a target or line width set before it
 * leaves no record, although the members keep the values. Record fields are shared between kinds,
 * so Size, Value and Transform can only be read with the tag in hand.
 */
#include "Tovin/Renderer/Renderer2D.h"

#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Scene/Components/RenderComponents.h"

// No 2D batches exist yet: every call is kept in order in the renderer's own list and nothing is drawn.
namespace Tovin {

using Kind = Renderer2D::RecordedCall::Kind;

Renderer2D::Renderer2D(const Renderer2DSpecification& specification) : m_Specification(specification) {}

Renderer2D::~Renderer2D() = default;

void Renderer2D::BeginScene(const glm::mat4& viewProjection, const glm::mat4& view, bool depthTest)
{
    // Each scene begun starts the record afresh, so a running player keeps one frame's calls only.
    m_Recorded.clear();
    RecordedCall call {Kind::BeginScene};
    call.Transform = viewProjection;
    call.View = view;
    call.Flag = depthTest;
    m_Recorded.push_back(std::move(call));
}

void Renderer2D::EndScene() { m_Recorded.push_back({Kind::EndScene}); }

void Renderer2D::SetTargetFramebuffer(const Ref<Framebuffer>& framebuffer)
{
    // Setting the current target again adds no record, even when BeginScene has since cleared the
    // one that set it. A scene's record may therefore name no target at all.
    if (framebuffer == m_TargetFramebuffer)
        return;
    m_TargetFramebuffer = framebuffer;
    RecordedCall call {Kind::SetTarget};
    call.Target = framebuffer.Raw();
    m_Recorded.push_back(std::move(call));
}

void Renderer2D::ResetStats() { m_Recorded.push_back({Kind::ResetStats}); }

void Renderer2D::DrawQuad(const glm::mat4& transform, const glm::vec4& color)
{
    RecordedCall call {Kind::Quad};
    call.Transform = transform;
    call.Color = color;
    m_Recorded.push_back(std::move(call));
}

void Renderer2D::DrawTexturedQuad(const glm::mat4& transform, const Ref<Texture2D>& texture, float tilingFactor,
                                  const glm::vec4& tintColor, const glm::vec2& uvStart, const glm::vec2& uvEnd)
{
    RecordedCall call {Kind::TexturedQuad};
    call.Transform = transform;
    call.Texture = texture;
    call.Value = tilingFactor;
    call.Color = tintColor;
    // For this kind Size carries the start of the UV range, not an extent.
    call.Size = uvStart;
    call.UVEnd = uvEnd;
    m_Recorded.push_back(std::move(call));
}

void Renderer2D::DrawLine(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color)
{
    RecordedCall call {Kind::Line};
    // The end points travel as the first two columns of Transform, from in column 0 and to in
    // column 1; it is not a matrix to multiply by.
    call.Transform[0] = glm::vec4(from, 1.0f);
    call.Transform[1] = glm::vec4(to, 1.0f);
    call.Color = color;
    m_Recorded.push_back(std::move(call));
}

// The last argument is not recorded. The single angle becomes the z part of Rotation: 0.5 is
// stored as (0, 0, 0.5).
void Renderer2D::DrawRect(const glm::vec3& position, const glm::vec2& size, float rotation, const glm::vec4& color, bool)
{
    RecordedCall call {Kind::Rect};
    call.Position = position;
    call.Rotation = {0.0f, 0.0f, rotation};
    call.Size = size;
    call.Color = color;
    m_Recorded.push_back(std::move(call));
}

// Places the rectangle at z = 0 and forwards, so it leaves one Rect record like the 3D form.
void Renderer2D::DrawRect(const glm::vec2& position, const glm::vec2& size, float rotation, const glm::vec4& color,
                          bool onTop)
{
    DrawRect(glm::vec3(position, 0.0f), size, rotation, color, onTop);
}

void Renderer2D::DrawCircle(const glm::vec3& position, const glm::vec3& rotation, float radius, const glm::vec4& color,
                            bool)
{
    RecordedCall call {Kind::Circle};
    call.Position = position;
    call.Rotation = rotation;
    // The radius fills both parts, so a radius of 2 is stored as (2, 2), not as a diameter of 4.
    call.Size = {radius, radius};
    call.Color = color;
    m_Recorded.push_back(std::move(call));
}

void Renderer2D::DrawString(const std::string& text, const Ref<Font>& font, const glm::mat4& transform, float maxWidth,
                            const glm::vec4& color, float lineSpacing, float kerning)
{
    RecordedCall call {Kind::Text};
    call.Text = text;
    call.TextFont = font;
    call.Transform = transform;
    call.Value = maxWidth;
    call.Color = color;
    // Size holds line spacing first and kerning second here, while Value holds the maximum width.
    call.Size = {lineSpacing, kerning};
    m_Recorded.push_back(std::move(call));
}

// Only the string is read from the component; font, width, color and spacing come from the
// arguments, even where the component has its own.
void Renderer2D::DrawString(const TextComponent& component, const Ref<Font>& font, const glm::mat4& transform,
                            float maxWidth, const glm::vec4& color, float lineSpacing, float kerning)
{
    DrawString(component.TextString, font, transform, maxWidth, color, lineSpacing, kerning);
}

void Renderer2D::SetLineWidth(float lineWidth)
{
    m_LineWidth = lineWidth;
    // Line records carry no width, so a reader has to take it from the latest LineWidth record
    // ahead of them.
    RecordedCall call {Kind::LineWidth};
    call.Value = lineWidth;
    m_Recorded.push_back(std::move(call));
}

std::vector<Renderer2D::RecordedCall> Renderer2D::GetRecordedCalls(RecordedCall::Kind kind) const
{
    // Returns copies in call order, which outlast the next BeginScene. The order between different
    // kinds is lost.
    std::vector<RecordedCall> calls;
    for (const RecordedCall& call : m_Recorded)
        if (call.Call == kind)
            calls.push_back(call);
    return calls;
}

} // namespace Tovin
