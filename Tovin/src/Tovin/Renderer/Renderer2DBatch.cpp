/*
 * Spreads primitives of one kind over a growing list of fixed-size batches. A running index count
 * drives it: divided by the indices per batch, it names the batch to write, and batches are added
 * until that one exists. Reset rewinds the count, the write pointers and the slots for a new
 * scene, while the buffers stay for reuse. What a batch draws is worked out from its write
 * pointer, not from the count.
 */
#include "Tovin/Renderer/Renderer2DBatch.h"

#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/VertexBuffer.h"

namespace Tovin {

Renderer2DBatchSet::Renderer2DBatchSet(uint32_t vertexSize, uint32_t verticesPerBatch, uint32_t indicesPerBatch,
                                       uint32_t verticesPerPrimitive, uint32_t indicesPerPrimitive, uint32_t firstSlot)
    : m_VertexSize(vertexSize), m_VerticesPerBatch(verticesPerBatch), m_IndicesPerBatch(indicesPerBatch),
      m_VerticesPerPrimitive(verticesPerPrimitive), m_IndicesPerPrimitive(indicesPerPrimitive), m_FirstSlot(firstSlot)
{
}

Renderer2DBatchSet::~Renderer2DBatchSet()
{
    for (Renderer2DBatch& batch : m_Batches)
        for (Buffer& block : batch.Staging)
            block.Release();
}

uint64_t Renderer2DBatchSet::AddBatch(uint32_t framesInFlight, uint32_t frame)
{
    const uint64_t size = uint64_t(m_VerticesPerBatch) * m_VertexSize;
    Renderer2DBatch& batch = m_Batches.emplace_back();
    for (uint32_t f = 0; f < framesInFlight; f++) {
        batch.VertexBuffers.push_back(Ref<VertexBuffer>::Create(size));
        Buffer& block = batch.Staging.emplace_back();
        block.Allocate(size);
    }
    batch.WritePointer = batch.Staging[frame < framesInFlight ? frame : 0].Data;
    batch.Slots[0] = m_SlotZero;
    batch.NextSlot = m_FirstSlot;
    return size * framesInFlight;
}

void Renderer2DBatchSet::Reset(uint32_t frame, const Ref<Texture2D>& slotZero)
{
    m_IndexCount = 0;
    m_WriteBatch = 0;
    // An end of 0 makes CurrentWriteBatch return null, so the first primitive has to go through
    // SelectWriteBatch.
    m_WriteBatchEnd = 0;
    m_SlotZero = slotZero;
    for (Renderer2DBatch& batch : m_Batches) {
        batch.WritePointer = batch.Staging[frame < batch.Staging.size() ? frame : 0].Data;
        for (Ref<Texture2D>& slot : batch.Slots)
            slot = nullptr;
        batch.Slots[0] = slotZero;
        batch.NextSlot = m_FirstSlot;
    }
}

Renderer2DBatch& Renderer2DBatchSet::SelectWriteBatch(uint32_t framesInFlight, uint32_t frame, uint64_t* addedBytes)
{
    // With 600 indices per batch, a count of 594 selects batch 0 and a count of 600 selects batch
    // 1.
    m_WriteBatch = m_IndexCount / m_IndicesPerBatch;
    while (m_WriteBatch >= m_Batches.size()) {
        const uint64_t bytes = AddBatch(framesInFlight, frame);
        if (addedBytes)
            *addedBytes += bytes;
    }
    m_WriteBatchEnd = (m_WriteBatch + 1) * m_IndicesPerBatch;
    return m_Batches[m_WriteBatch];
}

void Renderer2DBatchSet::SkipToNextBatch()
{
    // Moves on even from an exact boundary: with 600 per batch, 12 becomes 600 and 600 becomes
    // 1200.
    m_IndexCount = (m_IndexCount / m_IndicesPerBatch + 1) * m_IndicesPerBatch;
}

uint64_t Renderer2DBatchSet::WrittenBytes(uint32_t batch, uint32_t frame) const
{
    const Renderer2DBatch& entry = m_Batches[batch];
    const Buffer& block = entry.Staging[frame < entry.Staging.size() ? frame : 0];
    return uint64_t(entry.WritePointer - block.Data);
}

uint32_t Renderer2DBatchSet::IndexCountOf(uint32_t batch, uint32_t frame) const
{
    // SkipToNextBatch moves the index count without writing vertices, so the bytes decide. With 4
    // vertices of 48 bytes and 6 indices per primitive, 384 bytes are 2 primitives and 12 indices.
    const uint64_t primitives = WrittenBytes(batch, frame) / (uint64_t(m_VertexSize) * m_VerticesPerPrimitive);
    return uint32_t(primitives * m_IndicesPerPrimitive);
}

} // namespace Tovin
