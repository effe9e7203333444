#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Tovin {

// Base of every engine object shared by reference. The count is atomic, so Refs may be copied and
// dropped on any thread; the object is entered in LiveReferences for its whole lifetime.
class RefCounted {
public:
    RefCounted();
    RefCounted(const RefCounted&);
    RefCounted& operator=(const RefCounted&) { return *this; }
    virtual ~RefCounted();

    void IncRefCount() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Returns the count after the release.
    uint32_t DecRefCount() const { return m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    // Acquire: a thread that sees the count fall sees what the releasing threads did before.
    uint32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

private:
    mutable std::atomic<uint32_t> m_RefCount = 0;
};

namespace RefDetail {
    // Ends the process through a fatal Verify naming both types.
    [[noreturn]] void FailedDowncast(const char* from, const char* to);
}

// Intrusive handle to a RefCounted object. The last release deletes the object. Taking ownership of a
// raw pointer is explicit; a Ref converts implicitly only to a Ref of a base type, downcasts go through
// As.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(T* instance) : m_Instance(instance) { IncRef(); }
    Ref(const Ref& other) : m_Instance(other.m_Instance) { IncRef(); }
    Ref(Ref&& other) noexcept : m_Instance(other.m_Instance) { other.m_Instance = nullptr; }

    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : m_Instance(other.m_Instance) { IncRef(); }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(Ref<U>&& other) noexcept : m_Instance(other.m_Instance) { other.m_Instance = nullptr; }

    ~Ref() { DecRef(); }

    Ref& operator=(std::nullptr_t) { DecRef(); m_Instance = nullptr; return *this; }
    Ref& operator=(const Ref& other)
    {
        if (this != &other) {
            other.IncRef();
            DecRef();
            m_Instance = other.m_Instance;
        }
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other) {
            DecRef();
            m_Instance = other.m_Instance;
            other.m_Instance = nullptr;
        }
        return *this;
    }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref& operator=(const Ref<U>& other) { return *this = Ref(other); }

    explicit operator bool() const { return m_Instance != nullptr; }

    T* operator->() const { return m_Instance; }
    T& operator*() const { return *m_Instance; }
    T* Raw() const { return m_Instance; }

    void Reset(T* instance = nullptr) { *this = Ref(instance); }

    // Downcast to the object's dynamic type or a base of it. Debug builds check the type: a wrong one
    // ends the process. A null Ref gives a null Ref.
    template <typename U>
    Ref<U> As() const
    {
#ifndef NDEBUG
        if (m_Instance && !dynamic_cast<U*>(m_Instance))
            RefDetail::FailedDowncast(typeid(*m_Instance).name(), typeid(U).name());
#endif
        return UncheckedAs<U>();
    }
    // Downcast without any check, for callers whose contract is a plain conversion.
    template <typename U>
    Ref<U> UncheckedAs() const { return Ref<U>(static_cast<U*>(m_Instance)); }

    template <typename... Args>
    static Ref<T> Create(Args&&... args) { return Ref<T>(new T(std::forward<Args>(args)...)); }

    bool operator==(const Ref& other) const { return m_Instance == other.m_Instance; }
    bool operator==(std::nullptr_t) const { return m_Instance == nullptr; }

private:
    void IncRef() const
    {
        if (m_Instance)
            m_Instance->IncRefCount();
    }
    void DecRef()
    {
        if (m_Instance && m_Instance->DecRefCount() == 0) {
            delete m_Instance;
            m_Instance = nullptr;
        }
    }

    template <typename U>
    friend class Ref;

    T* m_Instance = nullptr;
};

// Non-owning reference that can tell whether its object still lives.
template <typename T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* instance) : m_Instance(instance) {}
    WeakRef(const Ref<T>& ref) : m_Instance(ref.Raw()) {}

    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }
    Ref<T> Lock() const { return IsValid() ? Ref<T>(m_Instance) : Ref<T>(); }

private:
    T* m_Instance = nullptr;
};

} // namespace Tovin

#include "Tovin/Core/LiveReferences.h"

namespace Tovin {
// The kept address may be stale by design: it is only compared, never followed, so the compiler's
// use-after-free warning does not apply here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wuse-after-free"
template <typename T>
bool WeakRef<T>::IsValid() const { return m_Instance && LiveReferences::Contains(m_Instance); }
#pragma GCC diagnostic pop
} // namespace Tovin
