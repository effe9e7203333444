/*
 * Keeps a graph's inputs in a flat vector searched from the front. Set and At both go through
 * Find, so an id is stored once, in the order first set.
 */
#include "Tovin/Scene/GraphInstances.h"

#include <stdexcept>
#include <string>

namespace Tovin {

void GraphInputTable::Set(uint32_t id, GraphValue::Value value)
{
    if (GraphValue::Value* existing = Find(id))
        *existing = std::move(value);
    else
        m_Inputs.emplace_back(id, std::move(value));
}

GraphValue::Value* GraphInputTable::Find(uint32_t id)
{
    for (Entry& entry : m_Inputs) {
        if (entry.first == id)
            return &entry.second;
    }
    return nullptr;
}

GraphValue::Value& GraphInputTable::At(uint32_t id)
{
    if (GraphValue::Value* value = Find(id))
        return *value;
    throw std::out_of_range("graph input " + std::to_string(id));
}

} // namespace Tovin
