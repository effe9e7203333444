/*
 * Describes how a value is laid out: its kind, element count, packed size and the parts of
 * vectors, arrays and objects. Types are built from the inside out, because an array or object
 * copies the type it is given and adds that type's size at that moment. Offsets are running sums
 * without padding. An array starts with one element type and turns into a list of groups when a
 * different one is added.
 */
#include "Tovin/GraphValue/Type.h"

#include "Tovin/GraphValue/Error.h"

namespace Tovin::GraphValue {

namespace {
    // From this many members on, names are looked up in a hash map instead of by a scan.
    constexpr uint32_t IndexedMemberCount = 16;
}

// A string takes 4 bytes because its slot holds a 32-bit handle and not the text. Void and
// composite kinds give 0.
uint32_t GetPrimitiveSize(Kind kind)
{
    switch (kind) {
    case Kind::Bool: return 1;
    case Kind::Int32:
    case Kind::Float32:
    case Kind::String: return 4;
    case Kind::Int64:
    case Kind::Float64: return 8;
    default: return 0;
    }
}

Type::Type(Kind kind) : m_Kind(kind)
{
    // Composite kinds are refused, as they need parts that only the Create functions set up.
    if (kind != Kind::Void && !IsPrimitive() && kind != Kind::String)
        throw Error("Invalid type");
    m_Size = GetPrimitiveSize(kind);
}

Type Type::CreateVector(Kind elementKind, uint32_t count)
{
    // A range test on the enum, so the kinds allowed as elements must stay together between Bool
    // and Float64.
    if (elementKind < Kind::Bool || elementKind > Kind::Float64)
        throw Error("Invalid type");
    if (count > MaxVectorSize)
        throw Error("Too many vector elements");
    Type type;
    type.m_Kind = Kind::Vector;
    type.m_Count = count;
    type.m_Element.emplace_back(elementKind);
    type.m_Size = uint64_t(count) * GetPrimitiveSize(elementKind);
    return type;
}

Type Type::CreateArray(const Type& elementType, uint32_t count)
{
    Type type;
    type.m_Kind = Kind::PrimitiveArray;
    // With a count of 0 the element type is not kept; the first elements added later decide it.
    if (count > 0)
        type.AddArrayElements(elementType, count);
    return type;
}

Type Type::CreateObject(std::string_view className)
{
    Type type;
    type.m_Kind = Kind::Object;
    type.m_ClassName = className;
    return type;
}

Type::Type(const Type& other)
    : m_Kind(other.m_Kind), m_Count(other.m_Count), m_Size(other.m_Size), m_Element(other.m_Element),
      m_ClassName(other.m_ClassName), m_Members(other.m_Members), m_Groups(other.m_Groups)
{
    // The map is held by a unique_ptr, so the copy gets one of its own.
    if (other.m_MemberIndex)
        m_MemberIndex = std::make_unique<std::unordered_map<std::string, uint32_t>>(*other.m_MemberIndex);
}

Type::Type(Type&& other) noexcept = default;
Type& Type::operator=(Type&& other) noexcept = default;
Type::~Type() = default;

Type& Type::operator=(const Type& other)
{
    if (this != &other) {
        // Copying before moving leaves this type unchanged if the copy throws, and also works when
        // the source is a part of this type, such as its own element.
        Type copy(other);
        *this = std::move(copy);
    }
    return *this;
}

const Type& Type::GetElementType() const
{
    if (m_Kind == Kind::Vector || m_Kind == Kind::PrimitiveArray) {
        // An empty array may have no element type and reports void; the object is static because a
        // reference is returned.
        static const Type s_Void;
        return m_Element.empty() ? s_Void : m_Element.front();
    }
    if (m_Kind == Kind::ComplexArray) {
        for (const ElementGroup& group : m_Groups) {
            if (!(group.ElementType == m_Groups.front().ElementType))
                throw Error("This array does not contain a single element type");
        }
        return m_Groups.front().ElementType;
    }
    throw Error("This type is not an array or vector");
}

const Type& Type::GetElementTypeAndOffset(uint32_t index, uint64_t& offset) const
{
    if (m_Kind != Kind::Vector && !IsArray())
        throw Error("This type is not an array or vector");
    if (index >= m_Count)
        throw Error("Index out of range");
    if (m_Kind != Kind::ComplexArray) {
        // An element type exists here, since the index test has already ruled out a count of 0.
        const Type& element = m_Element.front();
        offset = uint64_t(index) * element.m_Size;
        return element;
    }
    // Walks the groups, making the index relative to each. With 2 Int32 followed by 3 Float64,
    // index 3 passes the first group, leaving index 1 and start 8, so the offset is 8 + 1 * 8 =
    // 16.
    uint64_t start = 0;
    for (const ElementGroup& group : m_Groups) {
        if (index < group.Count) {
            offset = start + uint64_t(index) * group.ElementType.m_Size;
            return group.ElementType;
        }
        index -= group.Count;
        start += uint64_t(group.Count) * group.ElementType.m_Size;
    }
    throw Error("Index out of range");
}

const std::vector<ElementGroup>& Type::GetElementGroups() const { return m_Groups; }

// Elements go at the end. A uniform array stays uniform while the types match; the first differing
// type converts it to groups, and the new elements are then added by the code shared with mixed
// arrays.
void Type::AddArrayElements(const Type& elementType, uint32_t count)
{
    if (!IsArray())
        throw Error("This type is not an array");
    if (count == 0)
        return;
    if (m_Kind == Kind::PrimitiveArray) {
        if (m_Count == 0) {
            m_Element.assign(1, elementType);
            m_Count = count;
            m_Size = uint64_t(count) * elementType.m_Size;
            return;
        }
        if (m_Element.front() == elementType) {
            m_Count += count;
            m_Size += uint64_t(count) * elementType.m_Size;
            return;
        }
        // The elements so far become the first group, which keeps their offsets and means the list
        // is not empty when back() is called below.
        m_Groups.push_back({ m_Count, std::move(m_Element.front()) });
        m_Element.clear();
        m_Kind = Kind::ComplexArray;
    }
    // Only the last group may grow, because order decides offsets: Int32, Float32, Int32 makes
    // three groups.
    if (m_Groups.back().ElementType == elementType)
        m_Groups.back().Count += count;
    else
        m_Groups.push_back({ count, elementType });
    m_Count += count;
    m_Size += uint64_t(count) * elementType.m_Size;
}

void Type::ExpectObject() const
{
    if (m_Kind != Kind::Object)
        throw Error("This type is not an object");
}

std::string_view Type::GetClassName() const
{
    ExpectObject();
    return m_ClassName;
}

uint32_t Type::GetNumMembers() const
{
    ExpectObject();
    return uint32_t(m_Members.size());
}

const Member& Type::GetMember(uint32_t index) const
{
    ExpectObject();
    if (index >= m_Members.size())
        throw Error("Index out of range");
    return m_Members[index];
}

// A missing name gives -1 and not an error; calling this on anything but an object throws.
int32_t Type::GetMemberIndex(std::string_view name) const
{
    ExpectObject();
    if (m_MemberIndex) {
        auto it = m_MemberIndex->find(std::string(name));
        return it != m_MemberIndex->end() ? int32_t(it->second) : -1;
    }
    for (size_t i = 0; i < m_Members.size(); ++i) {
        if (m_Members[i].Name == name)
            return int32_t(i);
    }
    return -1;
}

void Type::AddMember(std::string_view name, const Type& type)
{
    // Also rejects types that are not objects, through GetMemberIndex, before anything is changed.
    if (GetMemberIndex(name) >= 0)
        throw Error("This object already contains a member with the given name");
    // The size before the addition is the new member's offset: a Bool and then an Int32 get
    // offsets 0 and 1, for a total of 5.
    m_Members.push_back({ std::string(name), type, m_Size });
    m_Size += type.m_Size;
    if (m_MemberIndex) {
        m_MemberIndex->emplace(std::string(name), uint32_t(m_Members.size() - 1));
    } else if (m_Members.size() >= IndexedMemberCount) {
        // Built once, when the 16th member arrives, and includes that member; later ones are added
        // singly above.
        m_MemberIndex = std::make_unique<std::unordered_map<std::string, uint32_t>>();
        for (size_t i = 0; i < m_Members.size(); ++i)
            m_MemberIndex->emplace(m_Members[i].Name, uint32_t(i));
    }
}

// Searches nested types and stops at the first string; an array with no element type gives false.
bool Type::ContainsStrings() const
{
    switch (m_Kind) {
    case Kind::String: return true;
    case Kind::PrimitiveArray: return !m_Element.empty() && m_Element.front().ContainsStrings();
    case Kind::ComplexArray:
        for (const ElementGroup& group : m_Groups) {
            if (group.ElementType.ContainsStrings())
                return true;
        }
        return false;
    case Kind::Object:
        for (const Member& member : m_Members) {
            if (member.MemberType.ContainsStrings())
                return true;
        }
        return false;
    default: return false;
    }
}

// Compares structure, including class name, member names and member order. Sizes and offsets
// follow from these and are not compared.
bool Type::operator==(const Type& other) const
{
    if (m_Kind != other.m_Kind || m_Count != other.m_Count)
        return false;
    switch (m_Kind) {
    case Kind::Vector:
    case Kind::PrimitiveArray: return m_Element == other.m_Element;
    case Kind::ComplexArray:
        if (m_Groups.size() != other.m_Groups.size())
            return false;
        // Comparing group by group is enough, since neighbours of equal type are merged when added
        // and so the same elements always split the same way.
        for (size_t i = 0; i < m_Groups.size(); ++i) {
            if (m_Groups[i].Count != other.m_Groups[i].Count || !(m_Groups[i].ElementType == other.m_Groups[i].ElementType))
                return false;
        }
        return true;
    case Kind::Object:
        if (m_ClassName != other.m_ClassName || m_Members.size() != other.m_Members.size())
            return false;
        for (size_t i = 0; i < m_Members.size(); ++i) {
            if (m_Members[i].Name != other.m_Members[i].Name || !(m_Members[i].MemberType == other.m_Members[i].MemberType))
                return false;
        }
        return true;
    default: return true;
    }
}

} // namespace Tovin::GraphValue
