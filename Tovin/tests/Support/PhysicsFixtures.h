#pragma once

namespace Tovin::Testing {

// The Bullet back end running over a layer table holding only "Default" and the default physics
// settings, as tests that build a 3D world start it; StopBulletPhysics shuts it down and clears both.
void StartBulletPhysics();
void StopBulletPhysics();

} // namespace Tovin::Testing
