#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rhi {

// The five words every SPIR-V module starts with: magic, version, generator, id bound, schema.
constexpr uint32_t kSpirvMagic = 0x07230203u;
constexpr size_t kSpirvHeaderWords = 5;
// Every id of a module lies below its bound; no module may declare more ids than this.
constexpr uint32_t kSpirvMaxIdBound = 0x3FFFFFu;

// What is wrong with the header of a module of `byteSize` bytes, or empty when it is sound: a whole
// number of words holding at least the header, the magic number in host order, a version 1.0 to 1.6 and an
// id bound from 1 to kSpirvMaxIdBound. The words after the header are not looked at.
std::string DescribeSpirvHeaderFault(const void* code, size_t byteSize);

} // namespace rhi
