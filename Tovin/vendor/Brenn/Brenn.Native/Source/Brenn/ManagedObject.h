#pragma once

#include <cstdint>
#include <string_view>

namespace Brenn {

class Type;

// Owns one handle of a managed object: exactly one ManagedObject holds a given handle, and gives it back
// when destroyed or reassigned. A copy holds a second handle to the same object.
class ManagedObject {
public:
    ManagedObject() = default;
    ManagedObject(void* handle, Type* type) : m_Handle(handle), m_Type(type) {}
    ManagedObject(const ManagedObject& other);
    ManagedObject(ManagedObject&& other) noexcept;
    ManagedObject& operator=(const ManagedObject& other);
    ManagedObject& operator=(ManagedObject&& other) noexcept;
    ~ManagedObject() { Destroy(); }

    void Destroy();

    void* GetHandle() const { return m_Handle; }
    bool IsValid() const { return m_Handle != nullptr; }
    Type& GetType();

    void GetFieldValueRaw(std::string_view name, void* destination) const;
    void GetPropertyValueRaw(std::string_view name, void* destination) const;
    void SetFieldValueRaw(std::string_view name, const void* value) const;
    void InvokeMethodRaw(std::string_view name, const void* const* arguments, const int32_t* codes,
                         int32_t count) const;

private:
    void* m_Handle = nullptr;
    Type* m_Type = nullptr;
};

}
