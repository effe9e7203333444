#pragma once

// A glTF 2.0 skin may leave out its inverse bind matrices (each is then the identity); the model library
// dereferences the missing accessor and crashes. The import hands the library the document with them added.

#include <optional>
#include <span>
#include <vector>

namespace Tovin {

// The most joints a skin gets identity binds for (4 MiB of matrices); a larger one is left as it is.
constexpr size_t MaxIdentityBindJoints = 65536;

// The document (a .gltf text or a .glb container) with every skin that names no inverse bind matrices given
// identity ones: an accessor per such skin over one added buffer, embedded as a data URI. Nothing when no
// skin needs them, or when the bytes are no glTF 2.0 document this can rewrite: the library then reads them
// as they are.
std::optional<std::vector<char>> WithIdentityInverseBinds(std::span<const char> document);

} // namespace Tovin
