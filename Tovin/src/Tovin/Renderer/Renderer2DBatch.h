#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Core/Ref.h"

namespace Tovin {

class Material;
class Texture2D;
class VertexBuffer;

// One batch of a Renderer2D batch set: per frame in flight a GPU vertex buffer and a CPU staging block of
// the same size, the write pointer into the current frame's block, and the batch's own texture slots.
struct Renderer2DBatch {
    static constexpr uint32_t SlotCount = 32;

    std::vector<Ref<VertexBuffer>> VertexBuffers; // one per frame in flight
    std::vector<Buffer> Staging;                  // one per frame in flight, released by the set
    uint8_t* WritePointer = nullptr;
    std::array<Ref<Texture2D>, SlotCount> Slots;
    uint32_t NextSlot = 0;
    Ref<Material> BatchMaterial; // the material that binds the slots, made on the batch's first draw
};

// The batches of one kind of primitive. Batches are added on demand and kept for the set's lifetime.
class Renderer2DBatchSet {
public:
    // firstSlot: the slots a batch starts with filled (1 for quads: slot 0 is the white texture).
    Renderer2DBatchSet(uint32_t vertexSize, uint32_t verticesPerBatch, uint32_t indicesPerBatch,
                       uint32_t verticesPerPrimitive, uint32_t indicesPerPrimitive, uint32_t firstSlot);
    ~Renderer2DBatchSet();
    Renderer2DBatchSet(const Renderer2DBatchSet&) = delete;
    Renderer2DBatchSet& operator=(const Renderer2DBatchSet&) = delete;

    // Appends a batch of framesInFlight buffers and blocks; returns the bytes of GPU buffers it made.
    uint64_t AddBatch(uint32_t framesInFlight, uint32_t frame);
    // Empties every batch for a new scene: write pointers at the frame's blocks, slot tables cleared
    // (slotZero, when given, stays in slot 0).
    void Reset(uint32_t frame, const Ref<Texture2D>& slotZero);
    // The batch the next primitive goes to, added when needed; *addedBytes grows by the new buffers' size.
    Renderer2DBatch& SelectWriteBatch(uint32_t framesInFlight, uint32_t frame, uint64_t* addedBytes);
    // The batch last selected while it has room for another primitive; null when one must be selected.
    Renderer2DBatch* CurrentWriteBatch() { return m_IndexCount < m_WriteBatchEnd ? &m_Batches[m_WriteBatch] : nullptr; }
    // Moves the index count to the next batch boundary, so the next primitive opens a fresh batch.
    void SkipToNextBatch();
    void CountPrimitive() { m_IndexCount += m_IndicesPerPrimitive; }

    // The slot of the texture in the batch, taking a free one; -1 when the table is full. Textures are the
    // same when `same` says so.
    template <typename Same>
    static int32_t FindOrTakeSlot(Renderer2DBatch& batch, const Ref<Texture2D>& texture, uint32_t firstSlot, Same&& same)
    {
        for (uint32_t i = firstSlot; i < batch.NextSlot; i++)
            if (same(batch.Slots[i], texture))
                return int32_t(i);
        if (batch.NextSlot >= Renderer2DBatch::SlotCount)
            return -1;
        batch.Slots[batch.NextSlot] = texture;
        return int32_t(batch.NextSlot++);
    }

    // Bytes written into the batch's block of the frame.
    uint64_t WrittenBytes(uint32_t batch, uint32_t frame) const;
    // Indices a batch draws: its whole primitives written.
    uint32_t IndexCountOf(uint32_t batch, uint32_t frame) const;

    std::vector<Renderer2DBatch>& GetBatches() { return m_Batches; }
    const std::vector<Renderer2DBatch>& GetBatches() const { return m_Batches; }
    uint32_t GetIndexCount() const { return m_IndexCount; }
    uint32_t GetWriteBatch() const { return m_WriteBatch; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint32_t GetFirstSlot() const { return m_FirstSlot; }

private:
    std::vector<Renderer2DBatch> m_Batches;
    uint32_t m_VertexSize;
    uint32_t m_VerticesPerBatch;
    uint32_t m_IndicesPerBatch;
    uint32_t m_VerticesPerPrimitive;
    uint32_t m_IndicesPerPrimitive;
    uint32_t m_FirstSlot;
    Ref<Texture2D> m_SlotZero; // what every batch's slot 0 holds this scene
    uint32_t m_IndexCount = 0;
    uint32_t m_WriteBatch = 0;
    uint32_t m_WriteBatchEnd = 0; // the index count at which the selected batch is full; 0 after a reset
};

} // namespace Tovin
