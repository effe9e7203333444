/*
 * Turns a typed value into one flat run of bytes and back. Writing puts the type descriptor first,
 * then the packed data, then any string text behind a varint length; reading takes the same parts
 * in the same order through one Reader, whose position is the only state. The size functions
 * mirror the writers branch by branch, so a change of layout has to be made in the writer, the
 * size count and the reader together. Lengths, nesting and string handles are checked before a
 * value is built, and a failed check throws.
 */
#include "Tovin/GraphValue/ByteForm.h"

namespace Tovin::GraphValue {

namespace {
    // These numbers go into the output, so renumbering one makes bytes already written read back
    // as another type. Tags 0 to 5 also index the Kinds table in ReadType.
    enum Tag : uint8_t {
        TagVoid = 0,
        TagInt32 = 1,
        TagInt64 = 2,
        TagFloat32 = 3,
        TagFloat64 = 4,
        TagBool = 5,
        TagVector = 6,
        TagArray = 7,
        TagObject = 8,
        TagString = 9,
    };

    // An explicit mapping instead of a cast keeps the bytes independent of the order of Kind.
    // Composite kinds end in the throw; WriteType handles them before it comes here.
    uint8_t PrimitiveTag(Kind kind)
    {
        switch (kind) {
        case Kind::Void: return TagVoid;
        case Kind::Int32: return TagInt32;
        case Kind::Int64: return TagInt64;
        case Kind::Float32: return TagFloat32;
        case Kind::Float64: return TagFloat64;
        case Kind::Bool: return TagBool;
        case Kind::String: return TagString;
        default: throw Error("Invalid type");
        }
    }

    // One byte per started group of 7 bits, and one byte for 0: 127 takes 1 byte, 128 takes 2.
    // Must agree with WriteVarint.
    uint64_t VarintSize(uint32_t value)
    {
        uint64_t size = 1;
        while (value >= 0x80) {
            value >>= 7;
            ++size;
        }
        return size;
    }

    void WriteVarint(std::vector<uint8_t>& output, uint32_t value)
    {
        while (value >= 0x80) {
            // The cast keeps the low 8 bits and the OR sets the top one, meaning that more
            // follows: 300 is written as 0xAC 0x02.
            output.push_back(uint8_t(value | 0x80));
            value >>= 7;
        }
        output.push_back(uint8_t(value));
    }

    void WriteName(std::vector<uint8_t>& output, std::string_view name)
    {
        output.insert(output.end(), name.begin(), name.end());
        // No length is written for a name, so the reader finds its end by this byte alone.
        output.push_back(0);
    }

    // Writes counts ahead of the parts they count and recurses into each part, so the reader knows
    // how much to expect without looking ahead.
    void WriteType(std::vector<uint8_t>& output, const Type& type)
    {
        switch (type.GetKind()) {
        case Kind::Vector:
            output.push_back(TagVector);
            WriteVarint(output, type.GetNumElements());
            // One tag byte is enough, since a vector's element is never composite.
            output.push_back(PrimitiveTag(type.GetElementType().GetKind()));
            return;
        case Kind::PrimitiveArray:
            output.push_back(TagArray);
            // An empty array has no element type to describe, so it is stored as zero groups with
            // nothing after them.
            if (type.GetNumElements() == 0) {
                WriteVarint(output, 0);
                return;
            }
            // A uniform array uses the layout of a mixed one with a single group: three Int32
            // elements give 7, 1, 3, 1.
            WriteVarint(output, 1);
            WriteVarint(output, type.GetNumElements());
            WriteType(output, type.GetElementType());
            return;
        case Kind::ComplexArray:
            output.push_back(TagArray);
            WriteVarint(output, uint32_t(type.GetElementGroups().size()));
            for (const ElementGroup& group : type.GetElementGroups()) {
                WriteVarint(output, group.Count);
                WriteType(output, group.ElementType);
            }
            return;
        case Kind::Object:
            output.push_back(TagObject);
            WriteVarint(output, type.GetNumMembers());
            WriteName(output, type.GetClassName());
            for (uint32_t i = 0; i < type.GetNumMembers(); ++i) {
                const Member& member = type.GetMember(i);
                WriteType(output, member.MemberType);
                WriteName(output, member.Name);
            }
            return;
        default: output.push_back(PrimitiveTag(type.GetKind())); return;
        }
    }

    // Counts the bytes of WriteType case by case; a vector of 3 Float32 gives 1 + 1 + 1 = 3.
    uint64_t TypeSize(const Type& type)
    {
        switch (type.GetKind()) {
        case Kind::Vector: return 1 + VarintSize(type.GetNumElements()) + 1;
        case Kind::PrimitiveArray:
            if (type.GetNumElements() == 0)
                return 2;
            return 1 + 1 + VarintSize(type.GetNumElements()) + TypeSize(type.GetElementType());
        case Kind::ComplexArray: {
            uint64_t size = 1 + VarintSize(uint32_t(type.GetElementGroups().size()));
            for (const ElementGroup& group : type.GetElementGroups())
                size += VarintSize(group.Count) + TypeSize(group.ElementType);
            return size;
        }
        case Kind::Object: {
            // The final 1 is the 0 byte that ends the class name; the loop adds the same for each
            // member name.
            uint64_t size = 1 + VarintSize(type.GetNumMembers()) + type.GetClassName().size() + 1;
            for (uint32_t i = 0; i < type.GetNumMembers(); ++i) {
                const Member& member = type.GetMember(i);
                size += TypeSize(member.MemberType) + member.Name.size() + 1;
            }
            return size;
        }
        default: return 1;
        }
    }

    [[noreturn]] void Malformed() { throw Error("Malformed data"); }

    // A cursor over bytes it does not own. Name and Take return views into them without copying,
    // so the results last only as long as the input.
    class Reader {
    public:
        explicit Reader(std::span<const uint8_t> bytes) : m_Bytes(bytes) {}

        // Cannot wrap, because no read moves the position past the end.
        uint64_t Remaining() const { return m_Bytes.size() - m_Position; }
        bool AtEnd() const { return m_Position == m_Bytes.size(); }

        uint8_t Byte()
        {
            if (AtEnd())
                Malformed();
            return m_Bytes[m_Position++];
        }

        uint32_t Varint()
        {
            uint32_t value = 0;
            for (int i = 0; i < 5; ++i) {
                uint8_t byte = Byte();
                // The fifth byte supplies bits 28 to 31, so 15 is the most it can hold; anything
                // larger exceeds 32 bits or asks for a sixth byte.
                if (i == 4 && byte > 15)
                    Malformed();
                value |= uint32_t(byte & 0x7F) << (7 * i);
                if ((byte & 0x80) == 0)
                    return value;
            }
            Malformed();
        }

        std::string_view Name()
        {
            // Dereferenced only inside the loop, where at least one byte is left; an input already
            // at its end drops to the error.
            auto begin = m_Bytes.begin() + m_Position;
            for (size_t i = m_Position; i < m_Bytes.size(); ++i) {
                if (m_Bytes[i] == 0) {
                    std::string_view name(reinterpret_cast<const char*>(&*begin), i - m_Position);
                    m_Position = i + 1;
                    return name;
                }
            }
            Malformed();
        }

        const uint8_t* Take(uint64_t size)
        {
            // Compared with what remains instead of added to the position, so a huge size cannot
            // wrap the sum.
            if (size > Remaining())
                Malformed();
            const uint8_t* data = m_Bytes.data() + m_Position;
            m_Position += size;
            return data;
        }

        // Rebuilds a type by the recursion WriteType used, going one level deeper for each array
        // group and object member. The depth check bounds the call stack, which the input would
        // otherwise control.
        Type ReadType(uint32_t depth)
        {
            if (depth > MaxTypeDepth)
                Malformed();
            switch (Byte()) {
            case TagVoid: return Type();
            case TagInt32: return Type(Kind::Int32);
            case TagInt64: return Type(Kind::Int64);
            case TagFloat32: return Type(Kind::Float32);
            case TagFloat64: return Type(Kind::Float64);
            case TagBool: return Type(Kind::Bool);
            case TagString: return Type(Kind::String);
            case TagVector: {
                uint32_t count = Varint();
                uint8_t element = Byte();
                // Tested ahead of CreateVector, so bad input gives this reader's error and the
                // table below is indexed only from 1 to 5.
                if (count > Type::MaxVectorSize || element < TagInt32 || element > TagBool)
                    Malformed();
                static constexpr Kind Kinds[] = { Kind::Void, Kind::Int32, Kind::Int64, Kind::Float32, Kind::Float64, Kind::Bool };
                return Fits(Type::CreateVector(Kinds[element], count));
            }
            case TagArray: {
                uint32_t groups = Varint();
                // Starts empty; AddArrayElements takes the element type from the first group, so a
                // single group comes back as a uniform array.
                Type array = Type::CreateArray(Type(), 0);
                uint64_t total = 0;
                for (uint32_t i = 0; i < groups; ++i) {
                    uint32_t count = Varint();
                    // Summed in 64 bits and tested at every group, so large counts cannot wrap
                    // before the limit catches them.
                    total += count;
                    if (total > MaxArrayElements)
                        Malformed();
                    Type element = ReadType(depth + 1);
                    // Skipped only after its type has been read, since those bytes are present
                    // even for a group of 0 elements.
                    if (count == 0)
                        continue;
                    array.AddArrayElements(element, count);
                    // Tested after each group, so an oversized array stops at the group that
                    // breaks the limit and not after all of them.
                    Fits(array);
                }
                return array;
            }
            case TagObject: {
                uint32_t members = Varint();
                Type object = Type::CreateObject(Name());
                for (uint32_t i = 0; i < members; ++i) {
                    // Read into a local first: the type precedes the name in the bytes, and C++
                    // does not fix the order in which call arguments are evaluated.
                    Type member = ReadType(depth + 1);
                    object.AddMember(Name(), member);
                    Fits(object);
                }
                return object;
            }
            default: Malformed();
            }
        }

    private:
        // A type whose data could not fit in what is left is refused before anything that size is made.
        const Type& Fits(const Type& type) const
        {
            if (type.GetValueDataSize() > Remaining())
                Malformed();
            return type;
        }
        // For temporaries: the same check, but the type is moved out instead of copied.
        Type Fits(Type&& type) const
        {
            Fits(static_cast<const Type&>(type));
            return std::move(type);
        }

        std::span<const uint8_t> m_Bytes;
        size_t m_Position = 0;
    };

    // Handles inside the packed data come from the input, so each is tested before a value can use
    // it. With a text of 6 bytes, handles 1 to 6 pass and 7 is refused; 0 is the empty string and
    // is let through before the subtraction could wrap. The callback only reads, despite the
    // const_cast.
    void CheckHandles(const Type& type, const uint8_t* data, uint64_t textSize)
    {
        VisitStringSlots(type, const_cast<uint8_t*>(data), [textSize](const uint8_t* slot) {
            uint32_t handle;
            // Packed data has no padding, so a slot may lie at an unaligned address; memcpy reads
            // it regardless.
            std::memcpy(&handle, slot, 4);
            if (handle != 0 && handle - 1 >= textSize)
                Malformed();
        });
    }
}

void Serialize(const ValueView& value, std::vector<uint8_t>& output)
{
    const Type& type = value.GetType();
    WriteType(output, type);
    // A void value is its tag byte alone.
    if (type.IsVoid())
        return;
    const uint8_t* data = value.GetRawData();
    output.insert(output.end(), data, data + type.GetValueDataSize());
    const StringDictionary* dictionary = value.GetDictionary();
    // Without strings not even a zero length is written; Deserialize refuses a block of size 0.
    if (dictionary && !dictionary->IsEmpty()) {
        const std::string& text = dictionary->GetText();
        WriteVarint(output, uint32_t(text.size()));
        output.insert(output.end(), text.begin(), text.end());
    }
}

std::vector<uint8_t> Serialize(const ValueView& value)
{
    std::vector<uint8_t> output;
    // Reserving the exact size up front spares the appends from regrowing the buffer.
    output.reserve(GetSerializedSize(value));
    Serialize(value, output);
    return output;
}

uint64_t GetSerializedSize(const ValueView& value)
{
    const Type& type = value.GetType();
    uint64_t size = TypeSize(type);
    if (type.IsVoid())
        return size;
    size += type.GetValueDataSize();
    const StringDictionary* dictionary = value.GetDictionary();
    // Has to be the same condition as in Serialize, or the count and the bytes drift apart.
    if (dictionary && !dictionary->IsEmpty())
        size += VarintSize(uint32_t(dictionary->GetText().size())) + dictionary->GetText().size();
    return size;
}

Value Deserialize(std::span<const uint8_t> bytes)
{
    Reader reader(bytes);
    Type type = reader.ReadType(0);
    if (type.IsVoid()) {
        if (!reader.AtEnd())
            Malformed();
        return Value();
    }
    // Still points into the caller's bytes; ReadType left the position at the first byte after the
    // descriptor.
    const uint8_t* data = reader.Take(type.GetValueDataSize());
    StringDictionary dictionary;
    if (!reader.AtEnd()) {
        uint32_t size = reader.Varint();
        const uint8_t* text = reader.Take(size);
        // The size is tested first, so text[size - 1] is not read for an empty block. The closing
        // 0 is what lets GetString use strlen.
        if (size == 0 || text[size - 1] != 0 || !reader.AtEnd())
            Malformed();
        dictionary.SetText(std::string(reinterpret_cast<const char*>(text), size));
    }
    // Without a string block the text size is 0, so any handle other than 0 is refused here.
    CheckHandles(type, data, dictionary.GetText().size());
    return Value::FromPackedData(std::move(type), data, std::move(dictionary));
}

} // namespace Tovin::GraphValue
