/*
 * Describes a buffer as plain values and gives read access to them through a reference-counted
 * interface; the argument checks read size, name and CPU access back through it.
 */
#pragma once

#include <string>

#include "Tovin/RHI/Format.h"
#include "Tovin/RHI/Resource.h"
#include "Tovin/RHI/States.h"

namespace rhi {

struct BufferDesc {
    // The default is not creatable: CheckBufferDesc refuses 0. CheckWriteBuffer measures each
    // write against this value.
    uint64_t byteSize = 0;
    uint32_t structStride = 0;
    uint32_t maxVersions = 0;
    std::string debugName;
    Format format = Format::UNKNOWN;
    bool canHaveUAVs = false;
    bool canHaveTypedViews = false;
    bool canHaveRawViews = false;
    bool isVertexBuffer = false;
    bool isIndexBuffer = false;
    bool isConstantBuffer = false;
    bool isDrawIndirectArgs = false;
    bool isVolatile = false;
    bool isVirtual = false;

    ResourceStates initialState = ResourceStates::Common;
    bool keepInitialState = false;
    // Write: host-visible, mapped for writing; Read: host-visible for read-back.
    CpuAccessMode cpuAccess = CpuAccessMode::None;
};

class IBuffer : public IResource {
public:
    virtual const BufferDesc& getDesc() const = 0;
};
using BufferHandle = RefCountPtr<IBuffer>;

} // namespace rhi
