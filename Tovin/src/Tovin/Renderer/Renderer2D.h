#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/Texture2D.h"

namespace Tovin {

class Framebuffer;
struct TextComponent;

struct Renderer2DSpecification {
    bool SwapChainTarget = false; // off in the player
    uint32_t MaxQuads = 5000;
    uint32_t MaxLines = 1000;
};

// Batched 2D drawing (quads, lines, outlines, text) into a target framebuffer, between BeginScene and
// EndScene. Main thread. Until the 2D batches are built, a temporary body keeps the calls in order since
// the last BeginScene (GetRecordedCalls) so callers can be checked; nothing reaches the GPU.
class Renderer2D : public RefCounted {
public:
    explicit Renderer2D(const Renderer2DSpecification& specification = Renderer2DSpecification());
    ~Renderer2D() override;

    const Renderer2DSpecification& GetSpecification() const { return m_Specification; }

    void BeginScene(const glm::mat4& viewProjection, const glm::mat4& view, bool depthTest = true);
    void EndScene();
    // Recreates the 2D passes when the target differs from the current one.
    void SetTargetFramebuffer(const Ref<Framebuffer>& framebuffer);
    const Ref<Framebuffer>& GetTargetFramebuffer() const { return m_TargetFramebuffer; }
    void ResetStats();

    void DrawQuad(const glm::mat4& transform, const glm::vec4& color);
    void DrawTexturedQuad(const glm::mat4& transform, const Ref<Texture2D>& texture, float tilingFactor,
                          const glm::vec4& tintColor, const glm::vec2& uvStart, const glm::vec2& uvEnd);
    void DrawLine(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color);
    // Rotated rectangle outline of `size` (full extents) about `position`, rotated about Z.
    void DrawRect(const glm::vec3& position, const glm::vec2& size, float rotation, const glm::vec4& color,
                  bool onTop = false);
    void DrawRect(const glm::vec2& position, const glm::vec2& size, float rotation, const glm::vec4& color,
                  bool onTop = false);
    // Circle outline placed by position, Euler rotation and radius.
    void DrawCircle(const glm::vec3& position, const glm::vec3& rotation, float radius, const glm::vec4& color,
                    bool onTop = false);
    void DrawString(const std::string& text, const Ref<Font>& font, const glm::mat4& transform, float maxWidth,
                    const glm::vec4& color, float lineSpacing, float kerning);
    void DrawString(const TextComponent& component, const Ref<Font>& font, const glm::mat4& transform, float maxWidth,
                    const glm::vec4& color, float lineSpacing, float kerning);

    float GetLineWidth() const { return m_LineWidth; }
    void SetLineWidth(float lineWidth);

    struct RecordedCall {
        enum class Kind { BeginScene, EndScene, SetTarget, ResetStats, Quad, TexturedQuad, Line, Rect, Circle, Text, LineWidth };
        Kind Call;
        glm::mat4 Transform = glm::mat4(1.0f); // BeginScene: view-projection; Line: rows 0 and 1 are from and to
        glm::mat4 View = glm::mat4(1.0f);      // BeginScene only
        glm::vec4 Color = glm::vec4(0.0f);
        glm::vec3 Position = glm::vec3(0.0f); // Rect, Circle
        glm::vec3 Rotation = glm::vec3(0.0f); // Rect: z only
        glm::vec2 Size = glm::vec2(0.0f);     // Rect: full size; Circle: (radius, radius); TexturedQuad: UV start
        glm::vec2 UVEnd = glm::vec2(0.0f);
        float Value = 0.0f;                   // tiling factor, max width or line width
        bool Flag = false;                    // BeginScene: depth test
        std::string Text;
        Ref<Texture2D> Texture;
        Ref<Font> TextFont;
        const Framebuffer* Target = nullptr;  // SetTarget only
    };
    const std::vector<RecordedCall>& GetRecordedCalls() const { return m_Recorded; }
    // The recorded calls of one kind, in order.
    std::vector<RecordedCall> GetRecordedCalls(RecordedCall::Kind kind) const;
    void ClearRecordedCalls() { m_Recorded.clear(); }

private:
    Renderer2DSpecification m_Specification;
    Ref<Framebuffer> m_TargetFramebuffer;
    float m_LineWidth = 1.0f;
    std::vector<RecordedCall> m_Recorded;
};

} // namespace Tovin
