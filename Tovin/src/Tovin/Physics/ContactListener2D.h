#pragma once

#include <box2d/b2_world_callbacks.h>

namespace Tovin {

// The scene's 2D contact listener: contacts reach no script yet, so every callback does nothing.
class ContactListener2D : public b2ContactListener {
public:
    void BeginContact(b2Contact*) override {}
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}
};

} // namespace Tovin
