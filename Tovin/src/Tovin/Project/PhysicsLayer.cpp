/*
 * Keeps the physics layers in one vector where a layer's id is also its index, so id lookups are
 * plain indexing and name lookups a linear search. Each layer owns one bit, and two layers are
 * made to collide by setting each one's bit in the other's mask. Lookups that find nothing yield a
 * null record instead of failing. Adding or clearing layers can move or destroy the records, so a
 * reference handed out earlier must not be kept across either.
 */
#include "Tovin/Project/PhysicsLayer.h"

#include <vector>

#include "Tovin/Core/Log.h"

namespace Tovin {

namespace {
    std::vector<PhysicsLayer> s_Layers;

    // Bit 31 is the sign bit: such a layer would never be valid, and ids from 32 on share lower layers' bits.
    constexpr uint32_t MaxLayers = 31;

    constexpr PhysicsLayer NullLayerValue() { return { 0xFFFFFFFFu, "NULL", -1, -1, true }; }

    // Handed out by reference like the live records; reset on every lookup so a stray write never sticks.
    PhysicsLayer& NullLayer()
    {
        static PhysicsLayer s_Null = NullLayerValue();
        s_Null = NullLayerValue();
        return s_Null;
    }

    const PhysicsLayer* FindByName(std::string_view name)
    {
        for (const PhysicsLayer& layer : s_Layers) {
            if (layer.Name == name)
                return &layer;
        }
        return nullptr;
    }

    bool IsUsable(const PhysicsLayer& layer)
    {
        return layer.LayerID != NullLayerValue().LayerID && !layer.Name.empty() && layer.BitValue > 0;
    }
}

uint32_t PhysicsLayerManager::AddLayer(std::string_view name, bool setCollisions)
{
    if (const PhysicsLayer* existing = FindByName(name))
        return existing->LayerID;

    uint32_t id = uint32_t(s_Layers.size());
    for (size_t i = 1; i < s_Layers.size(); i++) {
        if (s_Layers[i].LayerID != s_Layers[i - 1].LayerID + 1) {
            id = s_Layers[i - 1].LayerID + 1;
            break;
        }
    }

    if (id >= MaxLayers) {
        TV_CORE_ERROR_TAG("Physics", "Physics layer '{}' refused: at most 31 layers fit the collision masks", name);
        return NullLayerValue().LayerID;
    }

    // Id 3 gets bit 8, and id 30 gets 1 << 30, the highest that stays positive. The mask starts
    // with the layer's own bit.
    int32_t bit = int32_t(1u << (id % 32));
    s_Layers.insert(s_Layers.begin() + id, PhysicsLayer { id, std::string(name), bit, bit, true });

    if (setCollisions) {
        for (PhysicsLayer& layer : s_Layers) {
            PhysicsLayer& added = s_Layers[id];
            // The new layer meets itself in this loop and is skipped, as its mask already holds
            // its own bit. For id 1 added beside "Default", both masks end as 3.
            if (added.CollidesWith & layer.BitValue)
                continue;
            added.CollidesWith |= layer.BitValue;
            layer.CollidesWith |= added.BitValue;
        }
    }
    return id;
}

void PhysicsLayerManager::ClearLayers() { s_Layers.clear(); }

PhysicsLayer& PhysicsLayerManager::GetLayer(uint32_t layerID)
{
    return layerID < s_Layers.size() ? s_Layers[layerID] : NullLayer();
}

PhysicsLayer& PhysicsLayerManager::GetLayerByName(std::string_view name)
{
    const PhysicsLayer* layer = FindByName(name);
    return layer ? s_Layers[layer->LayerID] : NullLayer();
}

bool PhysicsLayerManager::IsNullLayer(const PhysicsLayer& layer) { return layer.LayerID == NullLayerValue().LayerID; }

bool PhysicsLayerManager::IsLayerValid(uint32_t layerID) { return layerID < s_Layers.size() && IsUsable(s_Layers[layerID]); }

bool PhysicsLayerManager::IsLayerValidByName(std::string_view name)
{
    const PhysicsLayer* layer = FindByName(name);
    return layer && IsUsable(*layer);
}

void PhysicsLayerManager::SetLayerCollision(uint32_t layerA, uint32_t layerB, bool collides)
{
    PhysicsLayer& a = GetLayer(layerA);
    PhysicsLayer& b = GetLayer(layerB);
    // The null record's bits are all ones, so going on with it would set or clear the other
    // layer's entire mask.
    if (IsNullLayer(a) || IsNullLayer(b))
        return;
    if (collides) {
        if (a.CollidesWith & b.BitValue)
            return;
        a.CollidesWith |= b.BitValue;
        b.CollidesWith |= a.BitValue;
    } else {
        a.CollidesWith &= ~b.BitValue;
        b.CollidesWith &= ~a.BitValue;
    }
}

uint32_t PhysicsLayerManager::GetLayerCount() { return uint32_t(s_Layers.size()); }

bool PhysicsLayerManager::ShouldCollide(uint32_t layerA, uint32_t layerB)
{
    // A constant of its own, because NullLayer() writes its shared record on every call and this
    // function may run on several threads.
    static const PhysicsLayer Null = NullLayerValue();
    const size_t count = s_Layers.size();
    const PhysicsLayer& a = layerA < count ? s_Layers[layerA] : Null;
    const PhysicsLayer& b = layerB < count ? s_Layers[layerB] : Null;
    // The layer's own bit in its mask does not decide this case, as AddLayer sets that bit
    // whatever the flag says.
    if (a.LayerID == b.LayerID)
        return a.CollidesWithSelf;
    return (a.CollidesWith & b.BitValue) != 0;
}

} // namespace Tovin
