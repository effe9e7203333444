/*
 * Keeps up to N elements in an array inside the object, so the container itself needs no heap
 * allocation. The first m_Size slots are the contents, and iteration, comparison and size() look
 * at those alone.
 */
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>

namespace rhi {

// A vector of at most N elements stored in place; pushing past N is ignored (callers check size()).
template <typename T, size_t N>
class StaticVector {
public:
    StaticVector() = default;
    StaticVector(std::initializer_list<T> items)
    {
        for (const T& item : items)
            push_back(item);
    }

    void push_back(const T& item)
    {
        if (m_Size < N)
            m_Items[m_Size++] = item;
    }
    // Caps at N and touches no element: with N = 8, resize(10) gives a size of 8, and slots that
    // come into view keep what they held.
    void resize(size_t size) { m_Size = size < N ? size : N; }
    void clear()
    {
        // Resetting the used slots releases what they hold, such as a counted reference, at once.
        for (size_t i = 0; i < m_Size; ++i)
            m_Items[i] = T{};
        m_Size = 0;
    }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    static constexpr size_t max_size() { return N; }
    T& operator[](size_t i) { return m_Items[i]; }
    const T& operator[](size_t i) const { return m_Items[i]; }
    T* begin() { return m_Items.data(); }
    T* end() { return m_Items.data() + m_Size; }
    const T* begin() const { return m_Items.data(); }
    const T* end() const { return m_Items.data() + m_Size; }

    bool operator==(const StaticVector& other) const
    {
        if (m_Size != other.m_Size)
            return false;
        for (size_t i = 0; i < m_Size; ++i)
            if (!(m_Items[i] == other.m_Items[i]))
                return false;
        return true;
    }

private:
    std::array<T, N> m_Items{};
    size_t m_Size = 0;
};

} // namespace rhi
