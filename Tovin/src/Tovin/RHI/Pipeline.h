#pragma once

#include "Tovin/RHI/Binding.h"
#include "Tovin/RHI/Framebuffer.h"

namespace rhi {

enum class PrimitiveType : uint8_t { PointList, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };
enum class BlendFactor : uint8_t { Zero, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DstAlpha, InvDstAlpha, DstColor, InvDstColor };
enum class BlendOp : uint8_t { Add, Subtract, ReverseSubtract, Min, Max };
enum class ColorMask : uint8_t { None = 0, Red = 1, Green = 2, Blue = 4, Alpha = 8, All = 15 };
enum class ComparisonFunc : uint8_t { Never, Less, Equal, LessOrEqual, Greater, NotEqual, GreaterOrEqual, Always };
enum class RasterFillMode : uint8_t { Solid, Wireframe };
enum class RasterCullMode : uint8_t { Back, Front, None };

struct BlendState {
    struct RenderTarget {
        bool blendEnable = false;
        BlendFactor srcBlend = BlendFactor::One;
        BlendFactor destBlend = BlendFactor::Zero;
        BlendOp blendOp = BlendOp::Add;
        BlendFactor srcBlendAlpha = BlendFactor::One;
        BlendFactor destBlendAlpha = BlendFactor::Zero;
        BlendOp blendOpAlpha = BlendOp::Add;
        ColorMask colorWriteMask = ColorMask::All;
    };
    RenderTarget targets[MaxRenderTargets];
};

struct DepthStencilState {
    bool depthTestEnable = true;
    bool depthWriteEnable = true;
    ComparisonFunc depthFunc = ComparisonFunc::Less;
    bool stencilEnable = false;
};

struct RasterState {
    RasterFillMode fillMode = RasterFillMode::Solid;
    RasterCullMode cullMode = RasterCullMode::Back;
    // Counter-clockwise as seen on the image (rows counted from the top).
    bool frontCounterClockwise = false;
    bool depthClipEnable = true;
    bool scissorEnable = false;
};

struct RenderState {
    BlendState blendState;
    DepthStencilState depthStencilState;
    RasterState rasterState;
};

using BindingLayoutVector = StaticVector<BindingLayoutHandle, 8>;

struct GraphicsPipelineDesc {
    PrimitiveType primType = PrimitiveType::TriangleList;
    InputLayoutHandle inputLayout;
    ShaderHandle VS;
    ShaderHandle PS;
    RenderState renderState;
    // Index = descriptor set number.
    BindingLayoutVector bindingLayouts;
    // The line width of the graphics state becomes dynamic pipeline state.
    bool dynamicLineWidth = false;
};

class IGraphicsPipeline : public IResource {
public:
    virtual const GraphicsPipelineDesc& getDesc() const = 0;
    virtual const FramebufferInfo& getFramebufferInfo() const = 0;
};
using GraphicsPipelineHandle = RefCountPtr<IGraphicsPipeline>;

struct ComputePipelineDesc {
    ShaderHandle CS;
    BindingLayoutVector bindingLayouts;
};

class IComputePipeline : public IResource {
public:
    virtual const ComputePipelineDesc& getDesc() const = 0;
};
using ComputePipelineHandle = RefCountPtr<IComputePipeline>;

} // namespace rhi
