#pragma once

#include <cstdint>
#include <cstring>

namespace Tovin {

// Owned byte block, allocated and released explicitly by its owner (copies share the pointer).
struct Buffer {
    uint8_t* Data = nullptr;
    uint64_t Size = 0;

    Buffer() = default;
    Buffer(const void* data, uint64_t size) : Data((uint8_t*)data), Size(size) {}

    static Buffer Copy(const Buffer& other);
    static Buffer Copy(const void* data, uint64_t size);

    void Allocate(uint64_t size);
    void Release();
    void ZeroInitialize();

    // Copies size bytes in at offset; writing past the end is a fatal "Buffer overflow!".
    void Write(const void* data, uint64_t size, uint64_t offset = 0);

    // Reads a value at offset; reading past the end is fatal too.
    template <typename T>
    T& Read(uint64_t offset = 0) { CheckRange(offset, sizeof(T)); return *(T*)(Data + offset); }
    template <typename T>
    const T& Read(uint64_t offset = 0) const { CheckRange(offset, sizeof(T)); return *(const T*)(Data + offset); }

    uint8_t* ReadBytes(uint64_t size, uint64_t offset) const;

    template <typename T>
    T* As() const { return (T*)Data; }

    uint64_t GetSize() const { return Size; }
    explicit operator bool() const { return Data != nullptr; }
    uint8_t& operator[](uint64_t index) { return Data[index]; }
    uint8_t operator[](uint64_t index) const { return Data[index]; }

private:
    void CheckRange(uint64_t offset, uint64_t size) const;
};

// Buffer that releases its block when it goes out of scope.
struct ScopedBuffer {
    ScopedBuffer() = default;
    explicit ScopedBuffer(Buffer buffer) : m_Buffer(buffer) {}
    ScopedBuffer(const ScopedBuffer&) = delete;
    ScopedBuffer& operator=(const ScopedBuffer&) = delete;
    ~ScopedBuffer() { m_Buffer.Release(); }

    uint8_t* Data() const { return m_Buffer.Data; }
    uint64_t Size() const { return m_Buffer.Size; }
    Buffer& Get() { return m_Buffer; }

private:
    Buffer m_Buffer;
};

} // namespace Tovin
