#pragma once

#include <cstddef>

#include "Tovin/Core/Ref.h"

namespace Tovin {

// A component's Ref to a runtime object of a system (a physics world, a MuJoCo instance) that the
// component header only declares. It holds the object as a RefCounted, so copying and releasing it needs
// nothing of T; reading it as a T (conversion, ->, Raw, As) is written where T is known, which is where
// the system uses it.
template <typename T>
class SystemRef {
public:
    SystemRef() = default;
    SystemRef(std::nullptr_t) {}
    template <typename U>
    SystemRef(const Ref<U>& object) : m_Object(static_cast<T*>(object.Raw()))
    {
    }

    operator Ref<T>() const { return Ref<T>(Raw()); }
    T* Raw() const { return static_cast<T*>(m_Object.Raw()); }
    T* operator->() const { return Raw(); }
    template <typename U>
    Ref<U> As() const { return Ref<T>(*this).template As<U>(); }

    explicit operator bool() const { return bool(m_Object); }
    bool operator==(const SystemRef& other) const { return m_Object == other.m_Object; }
    bool operator==(const Ref<T>& other) const { return Raw() == other.Raw(); }
    bool operator==(std::nullptr_t) const { return !m_Object; }

private:
    Ref<RefCounted> m_Object;
};

} // namespace Tovin
