#pragma once

#include <cstdint>

namespace Brenn {

class Type;

class Attribute {
public:
    Attribute() = default;
    explicit Attribute(int32_t id) : m_Id(id) {}

    int32_t GetId() const { return m_Id; }
    Type& GetType();

private:
    int32_t m_Id = -1;
    Type* m_Type = nullptr;
};

}
