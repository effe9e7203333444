#include <algorithm>
#include <cstring>

#include "InternalCalls.g.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Script/ScriptCall.h"

// The text and tile rows that change more than one field: a new text refreshes its hash, and the tile grid
// keeps one material ID per tile, Width x Height bytes, through every size change. The sprite rows are all
// field rows.
namespace Tovin::InternalCalls {

namespace {

// 64-bit FNV-1a over the text's bytes, taken as unsigned.
uint64_t TextHash(const std::string& text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : text) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The list grows with zeros or is cut at its end; the IDs are not re-laid out by row.
void ResizeTiles(TileRendererComponent& tiles)
{
    tiles.MaterialIDs.resize(size_t(tiles.Width) * tiles.Height, 0);
}

} // namespace

void TextComponent_SetText(uint64_t entityID, Brenn::String text)
{
    ScriptCall call("TextComponent_SetText");
    auto* component = call.Component<TextComponent>(entityID);
    if (!component || !call.NotNull(text, "text"))
        return;
    component->TextString = std::string(text);
    component->TextHash = TextHash(component->TextString);
}

void TileRendererComponent_SetWidth(uint64_t entityID, uint32_t width)
{
    ScriptCall call("TileRendererComponent_SetWidth");
    if (auto* tiles = call.Component<TileRendererComponent>(entityID)) {
        tiles->Width = width;
        ResizeTiles(*tiles);
    }
}

void TileRendererComponent_SetHeight(uint64_t entityID, uint32_t height)
{
    ScriptCall call("TileRendererComponent_SetHeight");
    if (auto* tiles = call.Component<TileRendererComponent>(entityID)) {
        tiles->Height = height;
        ResizeTiles(*tiles);
    }
}

// The given IDs over the list from its start; the list keeps its length. Too few leaves zeros after them,
// too many are ignored, each with its warning; a negative count is refused before anything is copied.
void TileRendererComponent_SetMaterialIDs(uint64_t entityID, Brenn::InteropArray<uint8_t>* ids)
{
    ScriptCall call("TileRendererComponent_SetMaterialIDs");
    auto* tiles = call.Component<TileRendererComponent>(entityID);
    if (!tiles || !call.ArrayIn(ids, "ids"))
        return;
    const size_t given = size_t(ids->m_Length);
    std::vector<uint8_t>& list = tiles->MaterialIDs;
    const size_t needed = list.size();
    if (given < needed) {
        TV_CORE_WARN_TAG("Scripting", "TileRenderer.SetMaterialIDs - provided {} IDs but needed {}. Setting remainder to ID 0.",
                         given, needed);
        std::fill(list.begin() + ptrdiff_t(given), list.end(), uint8_t(0));
    } else if (given > needed) {
        TV_CORE_WARN_TAG("Scripting", "TileRenderer.SetMaterialIDs - provided {} IDs but only needed {}", given, needed);
    }
    if (const size_t copied = std::min(given, needed))
        std::memcpy(list.data(), ids->m_Elements, copied);
}

} // namespace Tovin::InternalCalls
