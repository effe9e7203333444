#pragma once

namespace Tovin {

// The scene file's animation block and the animation graphs' part of the scene's reads, writes and prefab
// copies: before a write every graph instance restarts and runs one zero step, so the transforms written are
// the start pose; after a read, instances made for another mesh than the entity's are made again and their
// bones matched; a prefab copy remakes its graph and takes the source's inputs. The systems' start-up
// installs them.
struct AnimationComponentKeys {
    static void Install();
};

} // namespace Tovin
