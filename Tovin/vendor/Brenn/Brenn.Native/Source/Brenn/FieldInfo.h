#pragma once

#include <cstdint>
#include <vector>

#include "Brenn/Attribute.h"
#include "Brenn/String.h"

namespace Brenn {

class Type;

// Accessibility codes of a field.
enum class Accessibility : int32_t {
    Public = 0,
    Private = 1,
    Protected = 2,
    Internal = 3,
    ProtectedInternal = 4,
    PrivateProtected = 5,
};

class FieldInfo {
public:
    FieldInfo() = default;
    explicit FieldInfo(int32_t id) : m_Id(id) {}

    int32_t GetId() const { return m_Id; }
    String GetName() const; // the caller frees it
    Type& GetType();
    int32_t GetAccessibility() const;
    std::vector<Attribute> GetAttributes() const;

private:
    int32_t m_Id = -1;
    Type* m_Type = nullptr;
};

}
