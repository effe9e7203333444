#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace rhi {

// Native object kinds that getNativeObject answers; the rest return a null Object.
using ObjectType = uint32_t;
namespace ObjectTypes {
constexpr ObjectType VK_Device = 0x00030001;
constexpr ObjectType VK_PhysicalDevice = 0x00030002;
constexpr ObjectType VK_Instance = 0x00030003;
constexpr ObjectType VK_Queue = 0x00030004;
constexpr ObjectType VK_CommandBuffer = 0x00030005;
constexpr ObjectType VK_Image = 0x00030006;
constexpr ObjectType VK_Buffer = 0x00030007;
} // namespace ObjectTypes

// A native handle: a pointer for dispatchable Vulkan objects, a 64-bit value for the others.
struct Object {
    uint64_t integer = 0;

    Object() = default;
    Object(uint64_t value) : integer(value) {}
    Object(const void* pointer) : integer(reinterpret_cast<uintptr_t>(pointer)) {}
    template <typename T>
    T* as() const { return reinterpret_cast<T*>(static_cast<uintptr_t>(integer)); }
    explicit operator bool() const { return integer != 0; }
};

// Every RHI object counts its own references (atomically, any thread); the last release deletes it.
class IResource {
public:
    IResource() = default;
    IResource(const IResource&) = delete;
    IResource& operator=(const IResource&) = delete;
    virtual ~IResource() = default;

    uint32_t addRef() const noexcept { return m_RefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t release() const noexcept
    {
        const uint32_t count = m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0)
            delete this;
        return count;
    }
    uint32_t refCount() const noexcept { return m_RefCount.load(std::memory_order_relaxed); }

    virtual Object getNativeObject(ObjectType) { return {}; }

private:
    mutable std::atomic<uint32_t> m_RefCount{0};
};

// Owning pointer to an RHI object.
template <typename T>
class RefCountPtr {
public:
    RefCountPtr() = default;
    RefCountPtr(std::nullptr_t) {}
    RefCountPtr(T* object) : m_Ptr(object) { if (m_Ptr) m_Ptr->addRef(); }
    RefCountPtr(const RefCountPtr& other) : RefCountPtr(other.m_Ptr) {}
    template <typename U>
    RefCountPtr(const RefCountPtr<U>& other) : RefCountPtr(static_cast<T*>(other.Get())) {}
    RefCountPtr(RefCountPtr&& other) noexcept : m_Ptr(std::exchange(other.m_Ptr, nullptr)) {}
    ~RefCountPtr() { if (m_Ptr) m_Ptr->release(); }

    RefCountPtr& operator=(RefCountPtr other) noexcept
    {
        std::swap(m_Ptr, other.m_Ptr);
        return *this;
    }

    // Adopts a pointer that already carries one reference for this handle.
    static RefCountPtr Attach(T* object)
    {
        RefCountPtr result;
        result.m_Ptr = object;
        return result;
    }

    T* Get() const { return m_Ptr; }
    T* operator->() const { return m_Ptr; }
    T& operator*() const { return *m_Ptr; }
    operator T*() const { return m_Ptr; }
    explicit operator bool() const { return m_Ptr != nullptr; }

private:
    T* m_Ptr = nullptr;
};

template <typename T, typename... Args>
RefCountPtr<T> MakeRef(Args&&... args)
{
    return RefCountPtr<T>(new T(std::forward<Args>(args)...));
}

} // namespace rhi
