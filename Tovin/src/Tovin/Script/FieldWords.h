#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "Brenn/InteropArray.h"
#include "Brenn/String.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/Script/InteropArrays.h"

// How a component field crosses to C# in the bodies generated from the field rows of InternalCalls.list:
// the word of the row names the wire form, the field's type must be the one that word carries. A row
// whose field does not fit fails to compile on the static_assert the generator writes beside it.
namespace Tovin::FieldWords {

struct Bool {};      // bool word (int32 0 or 1) <-> bool, or a byte flag (non-zero is true, written 0 or 1)
struct Text {};      // String <-> std::string (UTF-16 in, a new String out)
struct Bytes {};     // Array of uint8 result <- std::vector<uint8_t>, copied
struct Handle {};    // AssetHandle <-> AssetHandle or UUID
template <typename Wire>
struct Plain {};     // int32, uint32, int64, uint64, uint8, float, double <-> the same type, or an enum of that size
template <typename Value>
struct Pointee {};   // vecN*, quat*, mat4* <-> the same glm type

template <typename Word, typename Field>
struct Fits : std::false_type {};
template <>
struct Fits<Bool, bool> : std::true_type {};
template <>
struct Fits<Bool, uint8_t> : std::true_type {};
template <>
struct Fits<Text, std::string> : std::true_type {};
template <>
struct Fits<Bytes, std::vector<uint8_t>> : std::true_type {};
template <>
struct Fits<Handle, UUID> : std::true_type {};
template <typename Wire, typename Field>
struct Fits<Plain<Wire>, Field>
    : std::bool_constant<std::is_same_v<Wire, Field> ||
                         (std::is_enum_v<Field> && sizeof(Field) == sizeof(Wire) && std::is_integral_v<Wire>)> {};
template <typename Value, typename Field>
struct Fits<Pointee<Value>, Field> : std::is_same<Value, Field> {};

template <typename Word, typename Field>
inline constexpr bool FitsV = Fits<Word, std::remove_cvref_t<Field>>::value;

// Field -> wire.
inline int32_t Out(Bool, bool value) { return value ? 1 : 0; }
inline int32_t Out(Bool, uint8_t value) { return value != 0 ? 1 : 0; }
inline Brenn::String Out(Text, const std::string& value) { return Brenn::String::New(value); }
inline uint64_t Out(Handle, UUID value) { return uint64_t(value); }
inline Brenn::InteropArray<uint8_t> Out(Bytes, const std::vector<uint8_t>& value)
{
    return CopyToInteropArray<uint8_t>(value);
}
template <typename Wire, typename Field>
Wire Out(Plain<Wire>, const Field& value)
{
    return static_cast<Wire>(value);
}
template <typename Value>
const Value& Out(Pointee<Value>, const Value& value)
{
    return value;
}

// Wire -> field.
template <typename Field>
Field In(Bool, int32_t value)
{
    return Field(value != 0 ? 1 : 0);
}
template <typename Field>
Field In(Text, const Brenn::String& value)
{
    return std::string(value);
}
template <typename Field>
Field In(Handle, uint64_t value)
{
    return Field(value);
}
template <typename Field, typename Wire>
Field In(Plain<Wire>, Wire value)
{
    return static_cast<Field>(value);
}
// Element by element: C# builds the value in place one element at a time, and a load wider than an
// element across those separate stores waits until they reach the cache, several nanoseconds a call.
template <typename Field, typename Value>
Value In(Pointee<Value>, const Value& value)
{
    using Element = typename Value::value_type;
    constexpr size_t count = sizeof(Value) / sizeof(Element);
    static_assert(count * sizeof(Element) == sizeof(Value), "a glm value is its elements and nothing more");
    const volatile Element* from = reinterpret_cast<const volatile Element*>(&value);
    Value copy;
    Element* to = reinterpret_cast<Element*>(&copy);
    for (size_t i = 0; i < count; i++)
        to[i] = from[i];
    return copy;
}

// Wire -> field when every element is finite, else false and the field as it was: the value read once,
// element by element as In reads it, tested and written from the same registers. A vec3 (a transform's
// translation, written by scripts every frame) is tested in one SSE register.
template <typename Value>
[[gnu::always_inline]] inline bool InFinite(Pointee<Value>, const Value& value, Value& field)
{
#if defined(__SSE2__)
    if constexpr (std::is_same_v<Value, glm::vec3>) {
        const __m128 xy = _mm_unpacklo_ps(_mm_load_ss(&value.x), _mm_load_ss(&value.y));
        const __m128 z = _mm_load_ss(&value.z);
        // x - x is 0 for a finite x and NaN for an infinite or NaN one; the fourth lane is 0 - 0.
        const __m128 xyz = _mm_movelh_ps(xy, z);
        const __m128 zeros = _mm_sub_ps(xyz, xyz);
        if (_mm_movemask_ps(_mm_cmpunord_ps(zeros, zeros)) != 0) [[unlikely]]
            return false;
        _mm_storel_pi(reinterpret_cast<__m64*>(&field.x), xy);
        _mm_store_ss(&field.z, z);
        return true;
    }
#endif
    const Value copy = In<Value>(Pointee<Value>{}, value);
    using Element = typename Value::value_type;
    const Element* elements = reinterpret_cast<const Element*>(&copy);
    for (size_t i = 0; i < sizeof(Value) / sizeof(Element); i++)
        if (!std::isfinite(elements[i]))
            return false;
    field = copy;
    return true;
}

} // namespace Tovin::FieldWords
