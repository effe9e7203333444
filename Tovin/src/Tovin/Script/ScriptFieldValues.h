#pragma once

// Include from .cpp files only: it brings in yaml-cpp.
#include <yaml-cpp/yaml.h>

#include "Tovin/Script/ScriptEntityStorage.h"

namespace Tovin {

// The scene format has no form for String arrays.
inline bool IsSerializableField(const FieldStorage& storage, DataType type)
{
    return !(storage.IsArray() && type == DataType::String);
}

// The "Value" of a field entry, converted by the type the script's metadata gives: a scalar, or a block
// sequence for an array (an empty one flow). Call only for serializable fields.
void SerializeFieldValue(YAML::Emitter& out, const FieldStorage& storage, DataType type);
// Raises the library's conversion error for a value of the wrong form; an array needs a sequence.
void DeserializeFieldValue(YAML::Node node, FieldStorage& storage, DataType type);

} // namespace Tovin
