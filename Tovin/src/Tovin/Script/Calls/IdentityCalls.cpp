#include "InternalCalls.g.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/Script/ScriptCall.h"

namespace Tovin::InternalCalls {

uint64_t UUID_Generate() { return uint64_t(UUID()); }

// The hash of the name's UTF-8 bytes; a null name is refused with 0.
uint32_t Identifier_Get(Brenn::String name)
{
    ScriptCall call("Identifier_Get");
    if (!call.NotNull(name, "name"))
        return 0;
    return Identifier(std::string(name)).GetHash();
}

int32_t AssetHandle_IsValid(uint64_t handle) { return AssetManager::IsAssetHandleValid(handle) ? 1 : 0; }

} // namespace Tovin::InternalCalls
