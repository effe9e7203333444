#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Tovin::GraphValue {

enum class Kind : uint8_t {
    Void,
    Bool,
    Int32,
    Int64,
    Float32,
    Float64,
    String,         // 4 bytes of data: a handle into the value's StringDictionary
    Vector,         // 0 to 256 elements of one primitive kind (bool, int32, int64, float32, float64)
    PrimitiveArray, // elements of one type, any type; an empty array has no element type (void)
    ComplexArray,   // element groups {count, type} of differing types
    Object,         // class name and ordered, uniquely named members
};

struct Member;
struct ElementGroup;

// The shape of a value: its kind and, for the compound kinds, what they hold. Also knows the size of the
// packed data block (little-endian, no padding, members and elements back to back).
class Type {
public:
    static constexpr uint32_t MaxVectorSize = 256;

    Type() = default; // void
    // A primitive or string type; "Invalid type" for a compound kind.
    explicit Type(Kind kind);
    static Type CreateVector(Kind elementKind, uint32_t count);
    // Count 0 gives the empty array, whose element type is void.
    static Type CreateArray(const Type& elementType, uint32_t count);
    static Type CreateObject(std::string_view className);

    Type(const Type& other);
    Type(Type&& other) noexcept;
    Type& operator=(const Type& other);
    Type& operator=(Type&& other) noexcept;
    ~Type();

    Kind GetKind() const { return m_Kind; }
    bool IsVoid() const { return m_Kind == Kind::Void; }
    bool IsBool() const { return m_Kind == Kind::Bool; }
    bool IsInt32() const { return m_Kind == Kind::Int32; }
    bool IsInt64() const { return m_Kind == Kind::Int64; }
    bool IsFloat32() const { return m_Kind == Kind::Float32; }
    bool IsFloat64() const { return m_Kind == Kind::Float64; }
    bool IsString() const { return m_Kind == Kind::String; }
    bool IsVector() const { return m_Kind == Kind::Vector; }
    // Vectors are not arrays.
    bool IsArray() const { return m_Kind == Kind::PrimitiveArray || m_Kind == Kind::ComplexArray; }
    bool IsPrimitiveArray() const { return m_Kind == Kind::PrimitiveArray; }
    bool IsComplexArray() const { return m_Kind == Kind::ComplexArray; }
    bool IsObject() const { return m_Kind == Kind::Object; }
    bool IsPrimitive() const { return m_Kind >= Kind::Bool && m_Kind <= Kind::Float64; }

    // True when a value of this type holds a string anywhere inside.
    bool ContainsStrings() const;

    // Bytes of packed data a value of this type holds.
    uint64_t GetValueDataSize() const { return m_Size; }

    // Vectors and arrays: the element count (every group of a complex array together); 0 for other kinds.
    uint32_t GetNumElements() const { return m_Count; }
    // Vectors and uniform arrays: their element type; a complex array whose groups all have one type: that
    // type; other complex arrays: "This array does not contain a single element type". Other kinds:
    // "This type is not an array or vector".
    const Type& GetElementType() const;
    // The type of element `index` and its offset in the data; "Index out of range".
    const Type& GetElementTypeAndOffset(uint32_t index, uint64_t& offset) const;
    // Complex arrays only; a uniform array reports no groups.
    const std::vector<ElementGroup>& GetElementGroups() const;
    // Appends `count` elements of the given type: the empty array takes the type, a uniform array of the
    // same type stays uniform, anything else becomes (or stays) a complex array. "This type is not an array".
    void AddArrayElements(const Type& elementType, uint32_t count);

    // Objects; "This type is not an object" for other kinds.
    std::string_view GetClassName() const;
    uint32_t GetNumMembers() const;
    // "Index out of range".
    const Member& GetMember(uint32_t index) const;
    // -1 when absent.
    int32_t GetMemberIndex(std::string_view name) const;
    // "This object already contains a member with the given name".
    void AddMember(std::string_view name, const Type& type);

    // Kind; element type and count; group counts and types; class name and every member's name and type.
    bool operator==(const Type& other) const;

private:
    void ExpectObject() const;

    Kind m_Kind = Kind::Void;
    uint32_t m_Count = 0;
    uint64_t m_Size = 0;
    std::vector<Type> m_Element; // one entry for a vector or a non-empty uniform array
    std::string m_ClassName;
    std::vector<Member> m_Members;
    std::vector<ElementGroup> m_Groups;
    // Name -> member index, kept once an object grows past a few members so adding stays linear overall.
    std::unique_ptr<std::unordered_map<std::string, uint32_t>> m_MemberIndex;
};

struct Member {
    std::string Name;
    Type MemberType;
    uint64_t Offset = 0; // in the object's data
};

struct ElementGroup {
    uint32_t Count = 0;
    Type ElementType;
};

// Bytes of one element of a vector of this primitive kind.
uint32_t GetPrimitiveSize(Kind kind);

// Calls visit(slot) with the address of every string handle in data laid out as `type`, in data order.
// Parts without strings are skipped whole, so the walk costs no more than the strings it finds.
template <typename F>
void VisitStringSlots(const Type& type, uint8_t* data, F&& visit)
{
    if (!type.ContainsStrings())
        return;
    switch (type.GetKind()) {
    case Kind::String: visit(data); return;
    case Kind::PrimitiveArray: {
        const Type& element = type.GetElementType();
        for (uint32_t i = 0; i < type.GetNumElements(); ++i)
            VisitStringSlots(element, data + uint64_t(i) * element.GetValueDataSize(), visit);
        return;
    }
    case Kind::ComplexArray:
        for (const ElementGroup& group : type.GetElementGroups()) {
            for (uint32_t i = 0; i < group.Count; ++i) {
                VisitStringSlots(group.ElementType, data, visit);
                data += group.ElementType.GetValueDataSize();
            }
        }
        return;
    case Kind::Object:
        for (uint32_t i = 0; i < type.GetNumMembers(); ++i)
            VisitStringSlots(type.GetMember(i).MemberType, data + type.GetMember(i).Offset, visit);
        return;
    default: return;
    }
}

} // namespace Tovin::GraphValue
