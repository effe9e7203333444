#pragma once

// Every component record a scene stores.
#include "Tovin/Scene/Components/AnimationAudioComponents.h"
#include "Tovin/Scene/Components/CoreComponents.h"
#include "Tovin/Scene/Components/LightComponents.h"
#include "Tovin/Scene/Components/MujocoComponents.h"
#include "Tovin/Scene/Components/PhysicsComponents.h"
#include "Tovin/Scene/Components/RenderComponents.h"
#include "Tovin/Scene/Components/SceneEntityComponents.h"
