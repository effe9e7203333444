#pragma once

#include <cstdint>
#include <cstring>

#include "Tovin/Core/Buffer.h"

namespace Tovin {

// A script field's value bytes, used as a Buffer is. A value of up to kHeld bytes (every scalar, vector and
// short text) sits in the buffer itself, so reading it touches no block of its own; a longer one gets a block.
// Data stays valid while the buffer lives and is neither reallocated nor moved from. A move copies held
// bytes, so Data then points into the new buffer, and hands a block over. Never copied.
struct FieldValueBuffer : Buffer {
    static constexpr uint64_t kHeld = 16;

    FieldValueBuffer() = default;
    ~FieldValueBuffer() { Release(); }
    FieldValueBuffer(const FieldValueBuffer&) = delete;
    FieldValueBuffer& operator=(const FieldValueBuffer&) = delete;
    FieldValueBuffer(FieldValueBuffer&& other) noexcept { TakeFrom(other); }
    FieldValueBuffer& operator=(FieldValueBuffer&& other) noexcept
    {
        if (this != &other) {
            Release();
            TakeFrom(other);
        }
        return *this;
    }
    // Takes over a block made as a Buffer's is; whoever held it no longer releases it.
    FieldValueBuffer& operator=(const Buffer& block)
    {
        Release();
        Data = block.Data;
        Size = block.Size;
        return *this;
    }

    bool IsHeld() const { return Data == m_Held; }

    // Uninitialised bytes, as Buffer::Allocate gives; the old value is released first.
    void Allocate(uint64_t size)
    {
        Release();
        if (size == 0 || size > kHeld) {
            Buffer::Allocate(size);
            return;
        }
        Data = m_Held;
        Size = size;
    }
    void Release()
    {
        if (IsHeld()) {
            Data = nullptr;
            Size = 0;
            return;
        }
        Buffer::Release();
    }
    // The value replaced by a copy of size bytes.
    void Assign(const void* data, uint64_t size)
    {
        Allocate(size);
        if (size)
            std::memcpy(Data, data, size);
    }

private:
    void TakeFrom(FieldValueBuffer& other)
    {
        Data = other.Data;
        Size = other.Size;
        if (other.IsHeld()) {
            std::memcpy(m_Held, other.m_Held, other.Size);
            Data = m_Held;
        }
        other.Data = nullptr;
        other.Size = 0;
    }

    alignas(8) uint8_t m_Held[kHeld];
};

} // namespace Tovin
