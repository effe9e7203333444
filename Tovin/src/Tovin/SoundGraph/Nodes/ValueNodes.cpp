/*
 * Works out how many elements a node may read from its array, limited by both the value's count
 * and its bytes.
 */
#include "Tovin/SoundGraph/Nodes/ValueNodes.h"

#include <algorithm>

namespace Tovin::SoundGraph {

namespace {
    const Identifier s_Array("Array");
}

uint32_t ArrayElementCount(NodeProcessor& node, size_t elementSize)
{
    const GraphValue::ValueView& view = node.GetInputStream(s_Array);
    if (!view.GetRawData())
        return 0;
    const uint64_t count = view.IsArray() || view.IsVector() ? view.Size() : 1;
    // The division drops a partial element: 10 bytes hold two 4-byte elements.
    return uint32_t(std::min<uint64_t>(count, view.GetType().GetValueDataSize() / elementSize));
}

} // namespace Tovin::SoundGraph
