#include "Brenn/ManagedObject.h"

#include "Brenn/ManagedFunctions.h"
#include "Brenn/Type.h"

namespace Brenn {

ManagedObject::ManagedObject(const ManagedObject& other)
{
    if (other.m_Handle) {
        m_Handle = g_ManagedFunctions.CopyObjectFptr(other.m_Handle);
        m_Type = other.m_Type;
    }
}

ManagedObject::ManagedObject(ManagedObject&& other) noexcept : m_Handle(other.m_Handle), m_Type(other.m_Type)
{
    other.m_Handle = nullptr;
    other.m_Type = nullptr;
}

ManagedObject& ManagedObject::operator=(const ManagedObject& other)
{
    if (this == &other)
        return *this;
    Destroy();
    if (other.m_Handle) {
        m_Handle = g_ManagedFunctions.CopyObjectFptr(other.m_Handle);
        m_Type = other.m_Type;
    }
    return *this;
}

ManagedObject& ManagedObject::operator=(ManagedObject&& other) noexcept
{
    if (this == &other)
        return *this;
    Destroy();
    m_Handle = other.m_Handle;
    m_Type = other.m_Type;
    other.m_Handle = nullptr;
    other.m_Type = nullptr;
    return *this;
}

void ManagedObject::Destroy()
{
    if (m_Handle)
        g_ManagedFunctions.DestroyObjectFptr(m_Handle);
    m_Handle = nullptr;
    m_Type = nullptr;
}

Type& ManagedObject::GetType()
{
    if (!m_Handle)
        return Type::Empty();
    if (!m_Type) {
        int32_t id = -1;
        g_ManagedFunctions.GetObjectTypeIdFptr(m_Handle, &id);
        m_Type = &Type::FromId(id);
    }
    return *m_Type;
}

namespace {

template <typename Fn, typename Pointer>
void CallWithName(Fn* function, void* handle, std::string_view name, Pointer pointer)
{
    String nameString = String::New(name);
    function(handle, nameString, pointer);
    nameString.Free();
}

}

void ManagedObject::GetFieldValueRaw(std::string_view name, void* destination) const
{
    CallWithName(g_ManagedFunctions.GetFieldValueFptr, m_Handle, name, destination);
}

void ManagedObject::GetPropertyValueRaw(std::string_view name, void* destination) const
{
    CallWithName(g_ManagedFunctions.GetPropertyValueFptr, m_Handle, name, destination);
}

void ManagedObject::SetFieldValueRaw(std::string_view name, const void* value) const
{
    CallWithName(g_ManagedFunctions.SetFieldValueFptr, m_Handle, name, value);
}

void ManagedObject::InvokeMethodRaw(std::string_view name, const void* const* arguments, const int32_t* codes,
                                    int32_t count) const
{
    String methodName = String::New(name);
    g_ManagedFunctions.InvokeMethodFptr(m_Handle, methodName, arguments, codes, count);
    methodName.Free();
}

}
