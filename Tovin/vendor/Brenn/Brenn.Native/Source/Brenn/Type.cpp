/*
 * Answers questions about managed types, fields and attributes by passing their ids to the
 * function table g_ManagedFunctions. Type::FromId turns an id into a shared record, looking in the
 * TypeCache first and storing a new record on a miss. Related types (a field's, an attribute's, an
 * element type) are asked for once and then kept as pointers to such records, so they must not be
 * used after TypeCache::Clear.
 */
#include "Brenn/Type.h"

#include "Brenn/ManagedFunctions.h"
#include "Brenn/ManagedObject.h"
#include "Brenn/TwoPhaseList.h"
#include "Brenn/TypeCache.h"

namespace Brenn {

Type& Type::Empty()
{
    static Type s_Empty;
    return s_Empty;
}

Type& Type::FromId(int32_t id)
{
    TypeCache& cache = TypeCache::Get();
    if (Type* type = cache.GetTypeByID(id))
        return *type;
    if (Type* type = cache.CreateType(Type(id)))
        return *type;
    return Empty();
}

ManagedObject Type::CreateInstanceRaw(const void* const* arguments, const int32_t* codes, int32_t count)
{
    // The new object keeps this record's address as its type, so the record must outlive it.
    void* handle = g_ManagedFunctions.CreateObjectFptr(m_Id, 0, arguments, codes, count);
    return ManagedObject(handle, this);
}

Type& Type::GetElementType()
{
    if (!m_ElementType) {
        // Starts at -1, the id a default Type carries, so it is defined even if the call leaves it
        // unwritten.
        int32_t id = -1;
        g_ManagedFunctions.GetElementTypeFptr(m_Id, &id);
        m_ElementType = &FromId(id);
    }
    return *m_ElementType;
}

std::vector<FieldInfo> Type::GetFields() const
{
    std::vector<FieldInfo> fields;
    for (int32_t id : ListManagedIds(g_ManagedFunctions.GetTypeFieldsFptr, m_Id))
        fields.emplace_back(id);
    return fields;
}

String Type::GetFullName() const { return g_ManagedFunctions.GetFullTypeNameFptr(m_Id); }

bool Type::HasAttribute(const Type& attribute) const
{
    return g_ManagedFunctions.HasTypeAttributeFptr(m_Id, attribute.m_Id) != 0;
}

bool Type::IsSubclassOf(const Type& other) const
{
    return g_ManagedFunctions.IsTypeSubclassOfFptr(m_Id, other.m_Id) != 0;
}

bool Type::IsSZArray() const { return g_ManagedFunctions.IsTypeSZArrayFptr(m_Id) != 0; }

void Type::InvokeStaticMethodRaw(std::string_view name, const void* const* arguments, const int32_t* codes,
                                 int32_t count, void* result) const
{
    // A temporary block for this call: String never frees itself, so without the Free below each
    // invoke would leak one.
    String methodName = String::New(name);
    g_ManagedFunctions.InvokeStaticMethodRetFptr(m_Id, methodName, arguments, codes, count, result);
    methodName.Free();
}

String FieldInfo::GetName() const { return g_ManagedFunctions.GetFieldInfoNameFptr(m_Id); }

Type& FieldInfo::GetType()
{
    if (!m_Type) {
        int32_t id = -1;
        g_ManagedFunctions.GetFieldInfoTypeFptr(m_Id, &id);
        m_Type = &Type::FromId(id);
    }
    return *m_Type;
}

int32_t FieldInfo::GetAccessibility() const { return g_ManagedFunctions.GetFieldInfoAccessibilityFptr(m_Id); }

std::vector<Attribute> FieldInfo::GetAttributes() const
{
    std::vector<Attribute> attributes;
    for (int32_t id : ListManagedIds(g_ManagedFunctions.GetFieldInfoAttributesFptr, m_Id))
        attributes.emplace_back(id);
    return attributes;
}

Type& Attribute::GetType()
{
    if (!m_Type) {
        int32_t id = -1;
        g_ManagedFunctions.GetAttributeTypeFptr(m_Id, &id);
        m_Type = &Type::FromId(id);
    }
    return *m_Type;
}

}
