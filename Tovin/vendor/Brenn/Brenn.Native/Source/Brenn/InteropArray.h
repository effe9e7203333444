#pragma once

#include <cstddef>
#include <cstdint>

#include "Brenn/Memory.h"

namespace Brenn {

// A block of elements crossing the managed boundary by value (32 bytes, as the managed NativeArray).
// The maker allocates the elements with Memory::AllocHGlobal and gives them up; the receiver frees them.
template <typename T>
struct InteropArray {
    T* m_Elements = nullptr;
    uint64_t m_Reserved = 0;
    int32_t m_Length = 0;
    alignas(8) int32_t m_Reserved2 = 0;

    static InteropArray New(int32_t length)
    {
        InteropArray result;
        if (length > 0) {
            result.m_Elements = static_cast<T*>(Memory::AllocHGlobal(sizeof(T) * size_t(length)));
            result.m_Length = result.m_Elements ? length : 0;
        }
        return result;
    }

    void Free()
    {
        if (m_Elements && m_Length != 0)
            Memory::FreeHGlobal(m_Elements);
        m_Elements = nullptr;
        m_Length = 0;
    }

    int32_t Length() const { return m_Length; }
    T& operator[](int32_t index) { return m_Elements[index]; }
    const T& operator[](int32_t index) const { return m_Elements[index]; }
};

static_assert(sizeof(InteropArray<int32_t>) == 32);
static_assert(offsetof(InteropArray<int32_t>, m_Reserved) == 8);
static_assert(offsetof(InteropArray<int32_t>, m_Length) == 16);
static_assert(offsetof(InteropArray<int32_t>, m_Reserved2) == 24);

}
