#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace Tovin::Audio::DSP {

// A vector that keeps up to N elements inline and moves to the heap only beyond them. Assigning from one
// of no more elements than the capacity reuses the storage, so same-sized copies never allocate.
template <typename T, size_t N>
class InlineVector {
public:
    InlineVector() = default;
    InlineVector(const InlineVector& other) { *this = other; }
    InlineVector& operator=(const InlineVector& other)
    {
        if (this == &other)
            return *this;
        if constexpr (std::is_trivially_copyable_v<T>) {
            // Both inline: the whole inline block at once, which needs no call for a few elements.
            if (!m_Heap && !other.m_Heap) {
                std::copy_n(other.m_Inline, N, m_Inline);
                m_Size = other.m_Size;
                return *this;
            }
        }
        Reserve(other.m_Size);
        std::copy(other.begin(), other.end(), begin());
        m_Size = other.m_Size;
        return *this;
    }

    void Resize(size_t size, const T& value = T())
    {
        Reserve(size);
        std::fill(begin(), begin() + size, value);
        m_Size = size;
    }

    size_t size() const { return m_Size; }
    T* data() { return m_Heap ? m_Heap.get() : m_Inline; }
    const T* data() const { return m_Heap ? m_Heap.get() : m_Inline; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T* begin() { return data(); }
    T* end() { return data() + m_Size; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_Size; }
    bool IsInline() const { return !m_Heap; }

private:
    void Reserve(size_t size)
    {
        if (size <= m_Capacity)
            return;
        auto heap = std::make_unique<T[]>(size);
        std::move(begin(), end(), heap.get());
        m_Heap = std::move(heap);
        m_Capacity = size;
    }

    T m_Inline[N] = {};
    std::unique_ptr<T[]> m_Heap;
    size_t m_Capacity = N;
    size_t m_Size = 0;
};

} // namespace Tovin::Audio::DSP
