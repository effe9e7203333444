#pragma once

#include <cstdint>
#include <cstring>

#include "Tovin/Core/Buffer.h"

namespace Tovin {

// A script field's value bytes, read and written as a Buffer's are. A value of up to kHeld bytes (every
// scalar, vector and short text) sits in the buffer itself, so reading it touches no block of its own; a
// longer one gets a block. Data stays valid while the buffer lives and is neither reallocated nor moved
// from. A move copies held bytes, so Data then points into the new buffer, and hands a block over. Never
// copied. The Buffer is a private base: a Buffer& to it would let Buffer's own Release free held bytes,
// so readers get a const view (View) and every change goes through the members below.
struct FieldValueBuffer : private Buffer {
    static constexpr uint64_t kHeld = 16;

    using Buffer::Data;
    using Buffer::Read;
    using Buffer::Size;
    using Buffer::Write;
    using Buffer::ZeroInitialize;
    const Buffer& View() const { return *this; }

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
