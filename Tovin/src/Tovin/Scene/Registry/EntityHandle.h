#pragma once

#include <cstdint>

namespace Tovin {

// Registry entity id: bits 0-19 are the slot index, bits 20-31 the slot's version. A destroyed
// entity's slot gets a new version, so every old copy of its handle stops matching.
using EntityHandle = uint32_t;

constexpr uint32_t EntityIndexBits = 20;
constexpr uint32_t EntityIndexMask = 0xFFFFF;
constexpr uint32_t EntityVersionMask = 0xFFF;
constexpr uint32_t NullEntityIndex = EntityIndexMask;
constexpr EntityHandle NullEntity = NullEntityIndex;

constexpr uint32_t EntityIndex(EntityHandle handle) { return handle & EntityIndexMask; }
constexpr uint32_t EntityVersion(EntityHandle handle) { return handle >> EntityIndexBits; }
constexpr EntityHandle MakeEntityHandle(uint32_t index, uint32_t version)
{
    return (index & EntityIndexMask) | ((version & EntityVersionMask) << EntityIndexBits);
}

} // namespace Tovin
