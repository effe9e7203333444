#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Tovin {

struct PhysicsLayer {
    uint32_t LayerID;      // equal to the layer's position in the table
    std::string Name;      // unique within the table
    int32_t BitValue;      // 1 << (LayerID mod 32)
    int32_t CollidesWith;  // mask of the BitValues of the layers this one collides with
    bool CollidesWithSelf; // bodies of this layer collide with each other
};

// The process-wide layer table. Written on the main thread while the project is read; read without a lock
// afterwards (the physics filters query it during steps).
class PhysicsLayerManager {
public:
    // An existing name returns its id and changes nothing. setCollisions makes the new layer and every
    // layer collide both ways. An id of 31 or more has no bit of its own in the 32-bit masks: such a layer
    // is refused with an error and the null layer's id comes back.
    static uint32_t AddLayer(std::string_view name, bool setCollisions = true);
    static void ClearLayers();

    // The null layer for an id or name that names no layer; it must not be written through.
    static PhysicsLayer& GetLayer(uint32_t layerID);
    static PhysicsLayer& GetLayerByName(std::string_view name);
    static bool IsNullLayer(const PhysicsLayer& layer);

    static bool IsLayerValid(uint32_t layerID);
    static bool IsLayerValidByName(std::string_view name);

    // Sets or clears the two layers' bits in each other's mask; an id without a layer changes nothing.
    static void SetLayerCollision(uint32_t layerA, uint32_t layerB, bool collides);

    static uint32_t GetLayerCount();

    // Whether bodies on the two layers collide: a layer with itself by its CollidesWithSelf, two layers by
    // the first one's mask. Ids without a layer read as the null layer. Any thread while no layer changes.
    static bool ShouldCollide(uint32_t layerA, uint32_t layerB);
};

} // namespace Tovin
