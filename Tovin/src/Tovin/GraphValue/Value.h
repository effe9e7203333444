#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "Tovin/GraphValue/Error.h"
#include "Tovin/GraphValue/StringDictionary.h"
#include "Tovin/GraphValue/Type.h"

namespace Tovin::GraphValue {

class Value;

// A typed window on packed data and the dictionary its strings live in; owns nothing. Counts and member
// positions are read from the type on every call, so a view stays right while its value keeps its type.
class ValueView {
public:
    struct MemberView;

    ValueView() = default;
    ValueView(const Type& type, void* data, StringDictionary* dictionary)
        : m_Type(&type), m_Data(static_cast<uint8_t*>(data)), m_Dictionary(dictionary) {}

    const Type& GetType() const { return *m_Type; }
    Kind GetKind() const { return m_Type->GetKind(); }
    bool IsVoid() const { return m_Type->IsVoid(); }
    bool IsBool() const { return m_Type->IsBool(); }
    bool IsInt32() const { return m_Type->IsInt32(); }
    bool IsInt64() const { return m_Type->IsInt64(); }
    bool IsFloat32() const { return m_Type->IsFloat32(); }
    bool IsFloat64() const { return m_Type->IsFloat64(); }
    bool IsString() const { return m_Type->IsString(); }
    bool IsVector() const { return m_Type->IsVector(); }
    bool IsArray() const { return m_Type->IsArray(); }
    bool IsObject() const { return m_Type->IsObject(); }
    bool IsObjectWithClassName(std::string_view name) const { return IsObject() && m_Type->GetClassName() == name; }

    // Strict reads: the kind must match ("Value is not a bool", "... an int32", ...).
    bool GetBool() const;
    int32_t GetInt32() const;
    int64_t GetInt64() const;
    float GetFloat32() const;
    double GetFloat64() const;
    // "No string dictionary supplied", "Value is not a string", "Unknown string".
    std::string_view GetString() const;
    template <typename T> T Get() const;

    // From bool, int32, int64, float32, float64 or a vector of one element; otherwise "Cannot convert this
    // value to a numeric type".
    template <typename T> T GetWithConversion() const;

    // Writes in place; the kind must match as for the strict reads. A string is interned in the dictionary.
    void Set(bool value);
    void Set(int32_t value);
    void Set(int64_t value);
    void Set(float value);
    void Set(double value);
    void Set(std::string_view value);

    // Element count of a vector or array, member count of an object, 0 otherwise.
    uint32_t Size() const;
    // Element of a vector or array, member of an object; "Index out of range".
    ValueView operator[](uint32_t index) const;
    // An absent member (or a non-object) gives a void view; nothing is created.
    ValueView operator[](std::string_view name) const;
    ValueView operator[](const char* name) const { return (*this)[std::string_view(name)]; }
    bool HasObjectMember(std::string_view name) const;
    // "This type is not an object", "Index out of range".
    MemberView GetObjectMemberAt(uint32_t index) const;
    std::string_view GetObjectClassName() const { return m_Type->GetClassName(); }

    // Null for void; 8-aligned at the start of a value.
    uint8_t* GetRawData() const { return m_Data; }
    StringDictionary* GetDictionary() const { return m_Dictionary; }

private:
    template <typename T> T ReadRaw() const
    {
        T value;
        std::memcpy(&value, m_Data, sizeof(T));
        return value;
    }
    template <typename T> void WriteRaw(T value) const { std::memcpy(m_Data, &value, sizeof(T)); }

    const Type* m_Type = nullptr;
    uint8_t* m_Data = nullptr;
    StringDictionary* m_Dictionary = nullptr;
};

struct ValueView::MemberView {
    std::string_view Name;
    ValueView Value;
};

// A value that owns its type, its packed data and its strings. The data is one 8-aligned heap block that
// moves only when the value's type grows (AddMember, AddArrayElement) or the value is assigned; moving a
// Value keeps the block where it is, so views and raw pointers into it stay valid.
class Value {
public:
    Value(); // void
    // Zero-filled data of the given type.
    explicit Value(const Type& type);
    Value(bool value);
    Value(int32_t value);
    Value(int64_t value);
    Value(float value);
    Value(double value);
    Value(std::string_view text);
    Value(const char* text) : Value(std::string_view(text)) {}
    Value(const std::string& text) : Value(std::string_view(text)) {}
    // Copies the viewed data; its strings are interned anew by text, so only those the view uses come along.
    Value(const ValueView& view);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    ValueView GetView() { return ValueView(m_Type, m_Data.Bytes, &m_Dictionary); }
    // Views of a const value are for reading.
    ValueView GetView() const { return ValueView(m_Type, m_Data.Bytes, const_cast<StringDictionary*>(&m_Dictionary)); }
    operator ValueView() { return GetView(); }
    operator ValueView() const { return GetView(); }

    const Type& GetType() const { return m_Type; }
    Kind GetKind() const { return m_Type.GetKind(); }
    bool IsVoid() const { return m_Type.IsVoid(); }
    bool IsBool() const { return m_Type.IsBool(); }
    bool IsInt32() const { return m_Type.IsInt32(); }
    bool IsInt64() const { return m_Type.IsInt64(); }
    bool IsFloat32() const { return m_Type.IsFloat32(); }
    bool IsFloat64() const { return m_Type.IsFloat64(); }
    bool IsString() const { return m_Type.IsString(); }
    bool IsVector() const { return m_Type.IsVector(); }
    bool IsArray() const { return m_Type.IsArray(); }
    bool IsObject() const { return m_Type.IsObject(); }
    bool IsObjectWithClassName(std::string_view name) const { return GetView().IsObjectWithClassName(name); }

    bool GetBool() const { return GetView().GetBool(); }
    int32_t GetInt32() const { return GetView().GetInt32(); }
    int64_t GetInt64() const { return GetView().GetInt64(); }
    float GetFloat32() const { return GetView().GetFloat32(); }
    double GetFloat64() const { return GetView().GetFloat64(); }
    std::string_view GetString() const { return GetView().GetString(); }
    template <typename T> T Get() const { return GetView().Get<T>(); }
    template <typename T> T GetWithConversion() const { return GetView().GetWithConversion<T>(); }

    uint32_t Size() const { return GetView().Size(); }
    ValueView operator[](uint32_t index) { return GetView()[index]; }
    ValueView operator[](uint32_t index) const { return GetView()[index]; }
    ValueView operator[](std::string_view name) { return GetView()[name]; }
    ValueView operator[](std::string_view name) const { return GetView()[name]; }
    ValueView operator[](const char* name) { return GetView()[std::string_view(name)]; }
    ValueView operator[](const char* name) const { return GetView()[std::string_view(name)]; }
    bool HasObjectMember(std::string_view name) const { return GetView().HasObjectMember(name); }
    ValueView::MemberView GetObjectMemberAt(uint32_t index) const { return GetView().GetObjectMemberAt(index); }
    std::string_view GetObjectClassName() const { return m_Type.GetClassName(); }

    // Objects: "This type is not an object", "This object already contains a member with the given name".
    void AddMember(std::string_view name, const ValueView& value);
    void AddMember(std::string_view name, const Value& value) { AddMember(name, value.GetView()); }
    template <typename T>
        requires(!std::is_same_v<std::decay_t<T>, ValueView> && !std::is_same_v<std::decay_t<T>, Value>)
    void AddMember(std::string_view name, T&& value) { AddMember(name, Value(std::forward<T>(value)).GetView()); }
    // Arrays: appends one element (see Type::AddArrayElements for how the type changes).
    void AddArrayElement(const ValueView& value);
    void AddArrayElement(const Value& value) { AddArrayElement(value.GetView()); }

    const StringDictionary& GetDictionary() const { return m_Dictionary; }
    StringDictionary& GetDictionary() { return m_Dictionary; }
    const uint8_t* GetRawData() const { return m_Data.Bytes; }
    uint8_t* GetRawData() { return m_Data.Bytes; }

    // Takes over a type and its packed data (the byte form's reader); `data` holds exactly the type's size.
    static Value FromPackedData(Type type, const uint8_t* data, StringDictionary dictionary);

private:
    struct Block {
        uint8_t* Bytes = nullptr;
        uint64_t Size = 0;
        uint64_t Capacity = 0;

        void Reserve(uint64_t capacity);
        void Resize(uint64_t size); // new bytes are zero
        void Free();
    };

    void AppendData(const ValueView& value);

    Type m_Type;
    Block m_Data;
    StringDictionary m_Dictionary;
};

// Equal types and equal data, strings compared by text.
bool operator==(const ValueView& a, const ValueView& b);
inline bool operator==(const Value& a, const Value& b) { return a.GetView() == b.GetView(); }
inline bool operator==(const Value& a, const ValueView& b) { return a.GetView() == b; }
inline bool operator==(const ValueView& a, const Value& b) { return a == b.GetView(); }

Value CreateObject(std::string_view className);
// The empty array; elements are added with AddArrayElement.
Value CreateEmptyArray();
// `count` elements, element i being generator(i).
Value CreateArray(uint32_t count, const std::function<Value(uint32_t)>& generator);
// A vector of `count` primitive elements; "Too many vector elements" beyond 256.
template <typename T> Value CreateVector(uint32_t count, const std::function<T(uint32_t)>& generator);

// ---------------------------------------------------------------------------------------------------------

template <typename T> T ValueView::Get() const
{
    if constexpr (std::is_same_v<T, bool>)
        return GetBool();
    else if constexpr (std::is_same_v<T, int32_t>)
        return GetInt32();
    else if constexpr (std::is_same_v<T, int64_t>)
        return GetInt64();
    else if constexpr (std::is_same_v<T, float>)
        return GetFloat32();
    else if constexpr (std::is_same_v<T, double>)
        return GetFloat64();
    else if constexpr (std::is_same_v<T, std::string_view>)
        return GetString();
    else if constexpr (std::is_same_v<T, std::string>)
        return std::string(GetString());
    else
        static_assert(sizeof(T) == 0, "no strict read for this type");
}

template <typename T> T ValueView::GetWithConversion() const
{
    static_assert(std::is_arithmetic_v<T>);
    switch (GetKind()) {
    case Kind::Bool: return T(ReadRaw<uint8_t>() != 0);
    case Kind::Int32: return T(ReadRaw<int32_t>());
    case Kind::Int64: return T(ReadRaw<int64_t>());
    case Kind::Float32: return T(ReadRaw<float>());
    case Kind::Float64: return T(ReadRaw<double>());
    case Kind::Vector:
        if (Size() == 1)
            return (*this)[0u].GetWithConversion<T>();
        break;
    default: break;
    }
    throw Error("Cannot convert this value to a numeric type");
}

template <typename T> Value CreateVector(uint32_t count, const std::function<T(uint32_t)>& generator)
{
    Kind kind;
    if constexpr (std::is_same_v<T, bool>)
        kind = Kind::Bool;
    else if constexpr (std::is_same_v<T, int32_t>)
        kind = Kind::Int32;
    else if constexpr (std::is_same_v<T, int64_t>)
        kind = Kind::Int64;
    else if constexpr (std::is_same_v<T, float>)
        kind = Kind::Float32;
    else if constexpr (std::is_same_v<T, double>)
        kind = Kind::Float64;
    else
        static_assert(sizeof(T) == 0, "vectors hold primitives only");
    Value value(Type::CreateVector(kind, count));
    for (uint32_t i = 0; i < count; ++i)
        value[i].Set(generator(i));
    return value;
}

} // namespace Tovin::GraphValue
