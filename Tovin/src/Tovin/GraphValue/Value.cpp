#include "Tovin/GraphValue/Value.h"

#include <cstdlib>
#include <new>

namespace Tovin::GraphValue {

namespace {
    // Re-interns the strings of data laid out as `type` from one dictionary into another.
    void RemapStrings(const Type& type, uint8_t* data, const StringDictionary* from, StringDictionary& to)
    {
        VisitStringSlots(type, data, [from, &to](uint8_t* slot) {
            uint32_t handle;
            std::memcpy(&handle, slot, 4);
            if (handle == 0)
                return;
            if (!from)
                throw Error("No string dictionary supplied");
            handle = to.Intern(from->GetString(handle));
            std::memcpy(slot, &handle, 4);
        });
    }
}

// ---- ValueView ------------------------------------------------------------------------------------------

bool ValueView::GetBool() const
{
    if (!IsBool())
        throw Error("Value is not a bool");
    return ReadRaw<uint8_t>() != 0;
}

int32_t ValueView::GetInt32() const
{
    if (!IsInt32())
        throw Error("Value is not an int32");
    return ReadRaw<int32_t>();
}

int64_t ValueView::GetInt64() const
{
    if (!IsInt64())
        throw Error("Value is not an int64");
    return ReadRaw<int64_t>();
}

float ValueView::GetFloat32() const
{
    if (!IsFloat32())
        throw Error("Value is not a float32");
    return ReadRaw<float>();
}

double ValueView::GetFloat64() const
{
    if (!IsFloat64())
        throw Error("Value is not a float64");
    return ReadRaw<double>();
}

std::string_view ValueView::GetString() const
{
    if (!IsString())
        throw Error("Value is not a string");
    uint32_t handle = ReadRaw<uint32_t>();
    if (handle == 0)
        return {};
    if (!m_Dictionary)
        throw Error("No string dictionary supplied");
    return m_Dictionary->GetString(handle);
}

void ValueView::Set(bool value)
{
    if (!IsBool())
        throw Error("Value is not a bool");
    WriteRaw<uint8_t>(value ? 1 : 0);
}

void ValueView::Set(int32_t value)
{
    if (!IsInt32())
        throw Error("Value is not an int32");
    WriteRaw(value);
}

void ValueView::Set(int64_t value)
{
    if (!IsInt64())
        throw Error("Value is not an int64");
    WriteRaw(value);
}

void ValueView::Set(float value)
{
    if (!IsFloat32())
        throw Error("Value is not a float32");
    WriteRaw(value);
}

void ValueView::Set(double value)
{
    if (!IsFloat64())
        throw Error("Value is not a float64");
    WriteRaw(value);
}

void ValueView::Set(std::string_view value)
{
    if (!IsString())
        throw Error("Value is not a string");
    if (!m_Dictionary && !value.empty())
        throw Error("No string dictionary supplied");
    WriteRaw<uint32_t>(value.empty() ? 0 : m_Dictionary->Intern(value));
}

uint32_t ValueView::Size() const
{
    if (IsObject())
        return m_Type->GetNumMembers();
    if (IsVector() || IsArray())
        return m_Type->GetNumElements();
    return 0;
}

ValueView ValueView::operator[](uint32_t index) const
{
    if (IsObject())
        return GetObjectMemberAt(index).Value;
    uint64_t offset = 0;
    const Type& element = m_Type->GetElementTypeAndOffset(index, offset);
    return ValueView(element, m_Data + offset, m_Dictionary);
}

ValueView ValueView::operator[](std::string_view name) const
{
    if (IsObject()) {
        int32_t index = m_Type->GetMemberIndex(name);
        if (index >= 0)
            return GetObjectMemberAt(uint32_t(index)).Value;
    }
    static const Type s_Void;
    return ValueView(s_Void, nullptr, m_Dictionary);
}

bool ValueView::HasObjectMember(std::string_view name) const
{
    return IsObject() && m_Type->GetMemberIndex(name) >= 0;
}

ValueView::MemberView ValueView::GetObjectMemberAt(uint32_t index) const
{
    const Member& member = m_Type->GetMember(index);
    return { member.Name, ValueView(member.MemberType, m_Data + member.Offset, m_Dictionary) };
}

bool operator==(const ValueView& a, const ValueView& b)
{
    const Type& type = a.GetType();
    if (!(type == b.GetType()))
        return false;
    switch (type.GetKind()) {
    case Kind::Void: return true;
    case Kind::String: return a.GetString() == b.GetString();
    case Kind::PrimitiveArray:
    case Kind::ComplexArray:
    case Kind::Object:
        if (!type.ContainsStrings())
            break;
        for (uint32_t i = 0; i < a.Size(); ++i) {
            if (!(a[i] == b[i]))
                return false;
        }
        return true;
    default: break;
    }
    uint64_t size = type.GetValueDataSize();
    return size == 0 || std::memcmp(a.GetRawData(), b.GetRawData(), size) == 0;
}

// ---- Value ----------------------------------------------------------------------------------------------

void Value::Block::Reserve(uint64_t capacity)
{
    if (capacity <= Capacity)
        return;
    // Whole 8-byte words keep the block 8-aligned and let the runtime view doubles in place.
    uint64_t words = (capacity + 7) / 8;
    auto* bytes = static_cast<uint8_t*>(::operator new(words * 8, std::align_val_t(8)));
    if (Size > 0)
        std::memcpy(bytes, Bytes, Size);
    Free();
    Bytes = bytes;
    Capacity = words * 8;
}

void Value::Block::Resize(uint64_t size)
{
    if (size > Capacity)
        Reserve(std::max(size, Capacity * 2));
    if (size > Size)
        std::memset(Bytes + Size, 0, size - Size);
    Size = size;
}

void Value::Block::Free()
{
    if (Bytes)
        ::operator delete(Bytes, std::align_val_t(8));
    Bytes = nullptr;
    Capacity = 0;
}

Value::Value() = default;

Value::Value(const Type& type) : m_Type(type) { m_Data.Resize(type.GetValueDataSize()); }

Value::Value(bool value) : Value(Type(Kind::Bool)) { GetView().Set(value); }
Value::Value(int32_t value) : Value(Type(Kind::Int32)) { GetView().Set(value); }
Value::Value(int64_t value) : Value(Type(Kind::Int64)) { GetView().Set(value); }
Value::Value(float value) : Value(Type(Kind::Float32)) { GetView().Set(value); }
Value::Value(double value) : Value(Type(Kind::Float64)) { GetView().Set(value); }
Value::Value(std::string_view text) : Value(Type(Kind::String)) { GetView().Set(text); }

Value::Value(const ValueView& view) : Value(view.GetType())
{
    uint64_t size = m_Type.GetValueDataSize();
    if (size > 0)
        std::memcpy(m_Data.Bytes, view.GetRawData(), size);
    if (m_Type.ContainsStrings())
        RemapStrings(m_Type, m_Data.Bytes, view.GetDictionary(), m_Dictionary);
}

Value::Value(const Value& other) : m_Type(other.m_Type), m_Dictionary(other.m_Dictionary)
{
    m_Data.Resize(other.m_Data.Size);
    if (m_Data.Size > 0)
        std::memcpy(m_Data.Bytes, other.m_Data.Bytes, m_Data.Size);
}

Value::Value(Value&& other) noexcept
    : m_Type(std::move(other.m_Type)), m_Data(other.m_Data), m_Dictionary(std::move(other.m_Dictionary))
{
    other.m_Type = Type();
    other.m_Data = Block();
    other.m_Dictionary.Clear();
}

Value& Value::operator=(const Value& other)
{
    if (this != &other) {
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this != &other) {
        m_Data.Free();
        m_Type = std::move(other.m_Type);
        m_Data = other.m_Data;
        m_Dictionary = std::move(other.m_Dictionary);
        other.m_Type = Type();
        other.m_Data = Block();
        other.m_Dictionary.Clear();
    }
    return *this;
}

Value::~Value() { m_Data.Free(); }

void Value::AppendData(const ValueView& value)
{
    uint64_t offset = m_Data.Size;
    uint64_t size = value.GetType().GetValueDataSize();
    m_Data.Resize(offset + size);
    if (size > 0) {
        std::memcpy(m_Data.Bytes + offset, value.GetRawData(), size);
        if (value.GetType().ContainsStrings())
            RemapStrings(value.GetType(), m_Data.Bytes + offset, value.GetDictionary(), m_Dictionary);
    }
}

void Value::AddMember(std::string_view name, const ValueView& value)
{
    // A view into this value's own block would move under the resize below.
    if (value.GetRawData() && value.GetRawData() >= m_Data.Bytes && value.GetRawData() < m_Data.Bytes + m_Data.Size) {
        Value copy(value);
        AddMember(name, copy.GetView());
        return;
    }
    m_Type.AddMember(name, value.GetType());
    AppendData(value);
}

void Value::AddArrayElement(const ValueView& value)
{
    if (value.GetRawData() && value.GetRawData() >= m_Data.Bytes && value.GetRawData() < m_Data.Bytes + m_Data.Size) {
        Value copy(value);
        AddArrayElement(copy.GetView());
        return;
    }
    m_Type.AddArrayElements(value.GetType(), 1);
    AppendData(value);
}

Value Value::FromPackedData(Type type, const uint8_t* data, StringDictionary dictionary)
{
    Value value;
    value.m_Type = std::move(type);
    value.m_Data.Resize(value.m_Type.GetValueDataSize());
    if (value.m_Data.Size > 0)
        std::memcpy(value.m_Data.Bytes, data, value.m_Data.Size);
    value.m_Dictionary = std::move(dictionary);
    return value;
}

Value CreateObject(std::string_view className) { return Value(Type::CreateObject(className)); }

Value CreateEmptyArray() { return Value(Type::CreateArray(Type(), 0)); }

Value CreateArray(uint32_t count, const std::function<Value(uint32_t)>& generator)
{
    Value array = CreateEmptyArray();
    for (uint32_t i = 0; i < count; ++i)
        array.AddArrayElement(generator(i));
    return array;
}

} // namespace Tovin::GraphValue
