/*
 * Holds the scripting guides that the model can request by topic and picks one by name. Each guide
 * is a compile-time literal; getDocumentation compares the topic with short lists of accepted
 * spellings and returns a copy of the matching text, or the index when none fits. The two robot
 * building guides are joined at call time from a heading, a shared preamble and their own body.
 * The guides name tools, parameters and defaults that Dispatcher.cpp implements, so a change there
 * has to be carried over by hand.
 */
#include "Agent/Tools/Docs.h"

#include <initializer_list>

namespace Kav::MCP {

namespace {

// The layouts rest on a few sums. The top-down camera stands 15 up and 15 back, so a pitch of -45
// degrees aims it at the origin. A board at Y -0.5 with height 1 has its top at Y 0, and a
// unit-sized object centred at Y 0.5 stands on it. Width 10 gives the X range -5 to 5, length 20
// puts the enemies' Z -10 at the far edge. In the side view, camera height 5 lies halfway between
// ground 0 and ceiling 10. Changing one number means redoing those that depend on it.
constexpr const char* GameSetup = R"DOC(
# GAME SETUP - READ THIS FIRST!

## createScene Already Creates Camera + Light!
createScene creates a Camera at (0, 15, 15) with rotation (-45, 0, 0) - the top-down defaults - and a Light at
(5, 10, 5) with a PointLight (radius 50, intensity 1.0). For side-view games only reposition them.

## Coordinate System
- X = left/right
- Y = up/down (height)
- Z = forward/back

## TWO TYPES OF 2D GAMES:

### TYPE A: TOP-DOWN GAMES (Space Invaders, Breakout, Pong)
- The camera looks down at the board.
- ALL objects at Y=0.5; movement on X and Z only.
- Board at (0, -0.5, 0) with scale (10, 1, 20).
- Camera and light stay as createScene made them.

### TYPE B: SIDE-VIEW GAMES (Flappy Bird, Platformers)
- Movement on X and Y; Z stays constant (for example 0).
- Board at (0, 0, 0) with scale (20, 10, 1) as a vertical wall.
- Move the camera to (0, 5, 20) with rotation (0, 0, 0).
- Move the light to (10, 5, 10).

## Scene Setup - What You Need To Do:

### 1. Camera & Light - ALREADY CREATED!
Use setEntityProperty to reposition them for a side view.

### 2. Board/Background (if needed)
createGameObject with shape cube:
- top-down: position (0, -0.5, 0), scale (10, 1, 20)
- side-view: position (0, 5, -1), scale (20, 10, 1)

### 3. GameManager
An entity with a Script component that holds the game script.

## Example Layouts:
Top-down:
```
Z=-10  [E] [E] [E]   <- enemies spawn here
         ...
Z=8       [P]        <- player
X from -5 to 5, all objects at Y=0.5
```
Side-view:
```
Y=10  ---------- ceiling
Y=5     [B]        <- bird
Y=0   ---------- ground
X from -10 to 10, all objects at Z=0
```
)DOC";

// The template's three Prefab fields are public because they are filled from outside with
// setEntityProperty, as the Prefabs guide shows; the entity lists and the timer are private
// run-time state. The movement line copies Translation into a local, changes one axis and assigns
// the whole value back, since only the assignment moves the entity. Speeds are multiplied by dt,
// the frame time in seconds, so 5.0 means five units per second at any frame rate. The rule
// against adding components at run time is the reason why the guides spawn visible objects from
// prefabs.
constexpr const char* Script = R"DOC(
# C# SCRIPT BASICS

## IMPORTANT: Use ONE Script for Simple Games!
Put ALL logic of a simple game in ONE script. Separate Player, Enemy or Bullet scripts are over-engineering.
The Example topic holds a complete single-script game.

## Script Template
```csharp
using System;
using System.Collections.Generic;
using Tovin;
using Robots; // for robot scripts

namespace Sandbox
{
    public class MyGame : Entity
    {
        // Prefabs - assign them with setEntityProperty
        public Prefab PlayerPrefab;
        public Prefab EnemyPrefab;
        public Prefab BulletPrefab;

        // Settings
        public float PlayerSpeed = 5.0f;
        public float EnemySpeed = 3.0f;
        public float BulletSpeed = 10.0f;
        public float SpawnInterval = 2.0f;

        // State
        private Entity player;
        private List<Entity> enemies = new List<Entity>();
        private List<Entity> bullets = new List<Entity>();
        private float spawnTimer = 0.0f;
        private bool gameOver = false;

        protected override void OnCreate()
        {
            // Called once when the entity is created
            Log.Info("Game Started!");
        }

        protected override void OnUpdate(float dt)
        {
            // Called every frame; dt is the frame time in seconds
        }
    }
}
```

## Key Entity Properties
- Position: `entity.Translation = new Vector3(x, y, z);`
- Size: `entity.Scale = new Vector3(2, 1, 1);` - USE THIS TO RESIZE SPAWNED ENTITIES!
- Move one axis: `var p = entity.Translation; p.X += speed * dt; entity.Translation = p;`
- Destroy: `entity.Destroy();` or `Scene.DestroyEntity(entity);`

## IMPORTANT: You CANNOT Add Components at Runtime!
There is no AddComponent in C#. Spawn visible objects from prefabs, which already carry mesh and material.
After spawning you may change Translation, Scale and Rotation.
)DOC";

// Parameter names here must be spelled as runTool reads them. An unknown key raises no error: with
// "colourR" instead of "colorR" the red channel would quietly stay at 0.8. The values are quoted
// because arguments arrive as texts, and addCollider takes "true", "1" or "yes". The setup steps
// depend on their order: createGameObject has to return the handles A, B and C before
// setEntityProperty can store them in the script's fields, and the Script component must be on the
// GameManager before its fields can be set.
constexpr const char* Prefabs = R"DOC(
# PREFABS
Prefabs are reusable entity templates with mesh/material. USE THEM for visible objects!

## PREFAB SYNC SYSTEM
- A change to ANY instance syncs back to the prefab asset and to all other instances.
- setEntityProperty on an instance updates the prefab file.
- Nothing has to be saved by hand; instances stay linked.

## CREATING PREFABS - USE createGameObject!
createGameObject with savePrefab does everything in one call and returns the prefab handle:
```
createGameObject(name="Player", shape="cube", colorR="0.2", colorG="0.9", colorB="0.2", savePrefab="P_Player")
```
Shapes: cube, sphere, capsule, cylinder, plane, cone, torus.
Parameters: name, shape, x/y/z (default 0), scaleX/scaleY/scaleZ (default 1), colorR/colorG/colorB (default 0.8),
metalness (default 0), roughness (default 0.5), addCollider (default false), savePrefab.

Setup example:
```
1. createGameObject(name="Player", shape="cube", savePrefab="P_Player")  -> handle A
2. createGameObject(name="Enemy", shape="sphere", colorR="1", colorG="0.2", colorB="0.2", savePrefab="P_Enemy")  -> handle B
3. createGameObject(name="Bullet", shape="capsule", scaleX="0.2", scaleY="0.2", scaleZ="0.2", savePrefab="P_Bullet")  -> handle C
4. createEntity(name="GameManager") and addComponent(componentType="Script", scriptClassOrMeshHandle="MyGame")
5. setEntityProperty(component="ScriptComponent", property="PlayerPrefab", value=A) - and the same for B and C
```

### IMPORTANT: Always assign prefab fields!
Never leave prefab assignment for the user to do manually.

## In Your Script
```csharp
Entity enemy = Scene.InstantiatePrefab(EnemyPrefab, new Vector3(x, 0.5f, -10)); // top-down: Y=0.5
if (bullet.Translation.Z < -12) { Scene.DestroyEntity(bullet); }                // keep bullets on the board
pipe.Scale = new Vector3(1, height, 1);                                          // scale a spawned pipe
```

## Scaling Spawned Entities
Set Scale right after InstantiatePrefab.

## Finding Available Prefabs
Call listAssets with the filter Prefab. DO NOT assume prefabs exist - always check first with listAssets!
Create missing ones with createPrefabFromEntity.

## Destroy Entities
```csharp
Scene.DestroyEntity(enemies[i]);
enemies.RemoveAt(i);
```
)DOC";

// The two calls differ in how often they fire, and the guides rely on it: IsKeyHeld goes with
// movement scaled by dt, while IsKeyPressed suits single actions. With the held test for shooting,
// the Example game would spawn a bullet in each frame the key is down. That game uses held Left,
// Right, A and D to move and pressed Up or Space to shoot.
constexpr const char* Input = R"DOC(
# INPUT

## Keyboard
```csharp
if (Input.IsKeyHeld(KeyCode.Left)) { /* move every frame while held */ }
if (Input.IsKeyPressed(KeyCode.Space)) { /* once per press, e.g. shoot */ }
```

## Common KeyCodes
- KeyCode.Left, KeyCode.Right, KeyCode.Up, KeyCode.Down
- KeyCode.W, KeyCode.A, KeyCode.S, KeyCode.D
- KeyCode.Space, KeyCode.Escape
- KeyCode.A to KeyCode.Z
)DOC";

constexpr const char* Movement = R"DOC(
# MOVEMENT & COLLISION

## TOP-DOWN GAMES (Space Invaders, Breakout, Pong)
Move on X and Z; keep Y at 0.5 so that collisions work.
```csharp
var p = player.Translation;
p.X += PlayerSpeed * dt;
p.Y = 0.5f;
player.Translation = p;
```

## SIDE-VIEW GAMES (Flappy Bird, Platformers)
Move on X and Y; keep Z at 0.
```csharp
velocityY -= 20.0f * dt;                          // gravity
if (Input.IsKeyPressed(KeyCode.Space)) velocityY = 7.0f; // flap
var p = bird.Translation; p.Y += velocityY * dt; p.Z = 0; bird.Translation = p;
if (p.Y < 0.5f || p.Y > 9.5f) gameOver = true;   // ground and ceiling
```

## Clamping to Board
```csharp
p.X = Math.Clamp(p.X, -5.0f, 5.0f); // half the board width
```

## Distance-Based Collision (works when Y is same!)
```csharp
for (int i = bullets.Count - 1; i >= 0; i--)
    for (int j = enemies.Count - 1; j >= 0; j--)
        if (Vector3.Distance(bullets[i].Translation, enemies[j].Translation) < 1.0f)
        {
            Scene.DestroyEntity(bullets[i]); bullets.RemoveAt(i);
            Scene.DestroyEntity(enemies[j]); enemies.RemoveAt(j);
            break;
        }
```

## Safe List Iteration (removing while iterating)
Iterate from the end when removing: `for (int i = list.Count - 1; i >= 0; i--)`.

## Random Position
```csharp
var random = new Random();
float x = (float)(random.NextDouble() * 10.0 - 5.0); // -5 to 5
```

## Spawning Objects
Top-down spawns at Y=0.5; side-view spawns at Z=0.
)DOC";

// The third value in the addComponent steps is the `extra` text that runTool forwards: a mesh
// handle for StaticMesh, the joint type "free" for MujocoJoint. Property values are texts too, so
// Friction packs three numbers into one string. Mass follows from density times volume: a block of
// 0.06 x 0.013 x 0.013 has a volume of about 0.00001, so density 50 gives roughly 0.0005, and the
// default 500 ten times that. The joint is what makes the block movable; a collider alone does not
// let the robot pick it up.
constexpr const char* Components = R"DOC(
# COMPONENTS

## Editor Component Types (for addComponent tool)
- StaticMesh, Camera, PointLight, DirectionalLight, Script
- Text (for scoreboards and labels)
- RigidBody, BoxCollider, SphereCollider, CapsuleCollider (Jolt physics)

## MuJoCo Components (for robot interaction)
Use these INSTEAD of the regular colliders when objects interact with robots.

### Colliders:
- MujocoBoxCollider (size from the entity scale), MujocoSphereCollider, MujocoCapsuleCollider,
  MujocoCylinderCollider, MujocoMeshCollider
- Properties (setEntityProperty): Density (mass = density x volume, default 500), Friction "slide torsion roll"
  (e.g. "1.0 0.1 0.01"), Contype (default 1), Conaffinity (default 1), Radius, HalfHeight, StaticMesh (mesh
  collider only)

### Joints:
MujocoJoint is REQUIRED for dynamic objects. Properties: Type (free for pickable objects, ball, slide, hinge;
default hinge), Position, Axis (default "0 1 0"), Limited, LimitMin/LimitMax (radians), Stiffness (default 0),
Damping (default 1), Armature (default 0.1).

A pickable block:
```
1. createEntity(name="Block")
2. addComponent(entityID, "StaticMesh", <cube handle>)
3. addComponent(entityID, "MujocoBoxCollider")
4. addComponent(entityID, "MujocoJoint", "free")
5. setEntityProperty(entityID, "MujocoBoxCollider", "Density", "500")
```

## C# Component Access
```csharp
var transform = GetComponent<TransformComponent>();
var light = GetComponent<PointLightComponent>();
light.Intensity = 1.0f; // Don't go higher - too bright!
light.Radius = 50.0f;
```

## Runtime Material Changes
```csharp
var mesh = GetComponent<StaticMeshComponent>();
Material material = mesh.GetMaterial(0);
material.AlbedoColor = new Vector3(1, 0, 0);
material.Emission = 0.5f; material.Metalness = 0.0f; material.Roughness = 0.5f;
mesh.SetMaterial(0, material);
```

## TextComponent (C# Runtime)
```csharp
var text = GetComponent<TextComponent>();
text.Text = "Score: " + score;
text.Color = new Vector4(1, 1, 1, 1);
```
IMPORTANT: Use `.Text` property to update text at runtime, NOT `.TextString`!
)DOC";

// One script runs the whole game, in the order move, shoot, spawn, enemies, bullets. Bullets and
// enemies take their Y from the player, so the distance tests depend on X and Z alone. An enemy
// starts at Z -10 and moves 4 units per second; against a player at Z 8 in the same column it
// comes within 1 unit after 17 / 4, about 4.3 s. Enemies that miss are removed past Z 10 and
// bullets past -12, otherwise both lists would keep growing. After a bullet is removed, `continue`
// or `break` leaves its index before it is used again.
constexpr const char* Example = R"DOC(
# COMPLETE SPACE INVADERS EXAMPLE

```csharp
using System;
using System.Collections.Generic;
using Tovin;

namespace Sandbox
{
    public class SpaceInvaders : Entity
    {
        public Prefab PlayerPrefab;
        public Prefab EnemyPrefab;
        public Prefab BulletPrefab;

        public float PlayerSpeed = 8.0f;
        public float EnemySpeed = 4.0f;
        public float BulletSpeed = 15.0f;
        public float SpawnInterval = 1.5f;
        public float BoardWidth = 10.0f;

        private Entity player;
        private List<Entity> enemies = new List<Entity>();
        private List<Entity> bullets = new List<Entity>();
        private float spawnTimer = 0.0f;
        private bool gameOver = false;
        private Random random = new Random();

        protected override void OnCreate()
        {
            player = Scene.InstantiatePrefab(PlayerPrefab, new Vector3(0, 0, 8));
        }

        protected override void OnUpdate(float dt)
        {
            if (gameOver) return;
            float half = BoardWidth / 2.0f;

            var p = player.Translation;
            if (Input.IsKeyHeld(KeyCode.Left) || Input.IsKeyHeld(KeyCode.A)) p.X -= PlayerSpeed * dt;
            if (Input.IsKeyHeld(KeyCode.Right) || Input.IsKeyHeld(KeyCode.D)) p.X += PlayerSpeed * dt;
            p.X = Math.Clamp(p.X, -half, half);
            player.Translation = p;

            if (Input.IsKeyPressed(KeyCode.Up) || Input.IsKeyPressed(KeyCode.Space))
                bullets.Add(Scene.InstantiatePrefab(BulletPrefab, new Vector3(p.X, p.Y, p.Z - 1)));

            spawnTimer += dt;
            if (spawnTimer >= SpawnInterval)
            {
                spawnTimer = 0.0f;
                float x = (float)(random.NextDouble() * BoardWidth - half);
                enemies.Add(Scene.InstantiatePrefab(EnemyPrefab, new Vector3(x, p.Y, -10)));
            }

            for (int i = enemies.Count - 1; i >= 0; i--)
            {
                var e = enemies[i].Translation;
                e.Z += EnemySpeed * dt;
                enemies[i].Translation = e;
                if (Vector3.Distance(e, player.Translation) < 1.0f) { gameOver = true; Log.Info("GAME OVER!"); return; }
                if (e.Z > 10) { Scene.DestroyEntity(enemies[i]); enemies.RemoveAt(i); }
            }

            for (int i = bullets.Count - 1; i >= 0; i--)
            {
                var b = bullets[i].Translation;
                b.Z -= BulletSpeed * dt;
                bullets[i].Translation = b;
                if (b.Z < -12) { Scene.DestroyEntity(bullets[i]); bullets.RemoveAt(i); continue; }
                for (int j = enemies.Count - 1; j >= 0; j--)
                {
                    if (Vector3.Distance(b, enemies[j].Translation) < 1.0f)
                    {
                        Scene.DestroyEntity(enemies[j]); enemies.RemoveAt(j);
                        Scene.DestroyEntity(bullets[i]); bullets.RemoveAt(i);
                        break;
                    }
                }
            }
        }
    }
}
```
)DOC";

// In the pick-up sequence `above` is worked out when the tasks are queued, while the descend step
// reads block.Translation when it runs and so follows a block that has moved meanwhile. The grip
// offset is 0.132, so the arm first stops 1.5 times that, 0.198, above the block. A move's
// duration is written twice, once for the controller and once for the task; if the task were
// shorter, the next step would start before the arm arrives. This literal holds non-ASCII
// characters, so the source must be read as UTF-8.
constexpr const char* Robot = R"DOC(
# ROBOT PICK AND PLACE SCRIPTING

## ⚠️⚠️⚠️ NEVER TELEPORT BLOCKS - USE THE ROBOT! ⚠️⚠️⚠️
NEVER set a block's Translation or Rotation - that is CHEATING! The correct steps:
1. Move the arm above the block
2. Lower it
3. Close the gripper (Value 0)
4. Lift
5. Move to the target
6. Lower and release (Value 255)
Block positions are NEVER fixed or adjusted by setting Translation.

## Required Components on Robot Entity
- MujocoSceneComponent (physics simulation)
- RobotControllerComponent (motion control)

## REQUIRED USINGS FOR ROBOT SCRIPTS
`using Robots;` is REQUIRED for RobotControllerComponent, MujocoSceneComponent, MujocoActuator, TaskManager and
Identifier - without it you get compile errors.

## Basic Setup
```csharp
using System;
using Tovin;
using Robots;

namespace Sandbox
{
    public class PickPlace : Entity
    {
        private RobotControllerComponent controller;
        private MujocoSceneComponent scene;
        private MujocoActuator gripper;
        private TaskManager tasks = new TaskManager();
        private Vector3 homePosition = new Vector3(0.42f, 0.47f, 0.0f);
        private Vector3 homeRotation = new Vector3(-90.0f, 0.0f, -97.69f); // degrees
        private Vector3 gripOffset = new Vector3(0.0f, 0.132f, 0.0f);

        protected override void OnCreate()
        {
            controller = GetComponent<RobotControllerComponent>();
            scene = GetComponent<MujocoSceneComponent>();
            gripper = scene.GetActuator("gripper", false); // IK off
            gripper.Value = 255;                            // start open
        }

        protected override void OnUpdate(float dt)
        {
            tasks.Update(dt);
            if (Input.IsKeyPressed(KeyCode.Enter)) StartSequence();
        }
    }
}
```

## TaskManager Pattern
```csharp
tasks.AddTask(() => SetTarget(position, rotation, 1.0f), 1.0f); // action, duration
tasks.AddTask(() => { }, 0.5f);                                  // an empty action waits
```

## CRITICAL LESSON: LAMBDA VARIABLE CAPTURE
Copy the loop variable into a local before creating lambdas in a loop:
```csharp
for (int i = 0; i < blocks.Count; i++) { int index = i; tasks.AddTask(() => Pick(index), 1.0f); }
```

## ⚠️ CRITICAL: ALWAYS SET ENTITY PROPERTIES AFTER ADDING NEW FIELDS!
A new public field's code default is ignored at run time: the entity's serialized value wins. Workflow:
1. editFile (add the field)
2. buildScriptAssembly
3. setEntityProperty(component="ScriptComponent", property=<field>, value=<value>)

## GRIPPER CONTROL
- Value 255 = open
- Value 0 = closed

## SETTARGET HELPER
```csharp
void SetTarget(Vector3 position, Vector3 rotationDegrees, float duration)
{
    controller.SetInputVector3(new Identifier("TargetPosition"), position);
    controller.SetInputVector3(new Identifier("TargetOrientation"), rotationDegrees);
    controller.SetInputFloat(new Identifier("Duration"), duration);
    controller.SetInputTrigger(new Identifier("Start"));
    if (debugTarget != null) debugTarget.Translation = position; // optional debug target
}
```

## PICK-UP SEQUENCE (for each object)
```csharp
Vector3 above = block.Translation + gripOffset * 1.5f;
tasks.AddTask(() => SetTarget(above, homeRotation, 3.0f), 3.0f);                        // pre-grasp
tasks.AddTask(() => SetTarget(block.Translation + gripOffset, homeRotation, 0.5f), 0.5f); // descend
tasks.AddTask(() => gripper.Value = 0, 1.0f);                                           // close
tasks.AddTask(() => SetTarget(above, homeRotation, 0.5f), 0.5f);                        // lift
```
)DOC";

// Shared preamble of the Jenga and Domino guides, placed between heading and body so that the
// model reads it before any building step. It relies on two tools of runTool: getCurrentScene to
// see what is open, and openScene with the scene's path. Both building guides assume the objects
// it lists, above all the container whose children are the blocks. Moving or renaming the scene or
// its script means changing the paths here and in Index.
constexpr const char* OpenSceneFirst = R"DOC(
## ⚠️⚠️⚠️ STOP! OPEN CORRECT SCENE FIRST! ⚠️⚠️⚠️
1. FIRST call getCurrentScene.
2. If the scene is not 'Piper-Pick-Place.tscene', IMMEDIATELY call
   openScene('Quillmere/Examples/Piper Pick Place/Piper-Pick-Place.tscene'). Do NOTHING else before.
The script to edit is PiperLego.cs (NOT Piper.cs!) at Quillmere/Examples/Piper Pick Place/Scripts/PiperLego.cs;
listAssets('Script') finds it. The scene holds the Piper arm with the PiperLego script, a LegoContainer entity whose
children are the blocks, and a DropBox entity (BoxTarget).
)DOC";

// Has no top-level heading, as getDocumentation puts one in front. For blockIndex 8 with 3 blocks
// per layer, integer division gives layer 2, the third one, and the block is the last of its row,
// position 2. Safe height is 0.35 + 2 * 0.013 = 0.376, drop height 0.147 + 0.026 = 0.173, and the
// offset (2 - 1) * 0.018 = 0.018 along Z, layer 2 being even. HeightOffset equals the block
// thickness of 0.013, and GapOffset leaves 0.005 between neighbours, so all three change together.
// The twenty listed positions fill six layers and leave two blocks.
constexpr const char* JengaBody = R"DOC(
## SCENE SETUP
A parent entity tagged "LegoContainer" holds all blocks.

## ADD THESE PUBLIC SETTINGS (EXACT VALUES REQUIRED)
```csharp
public float HeightOffset = 0.013f;     // per layer
public float GapOffset = 0.018f;        // between blocks
public int BlocksPerLayer = 3;
public float MovingHeight = 0.35f;
public float GripHeight = 0.132f;
public float GripperOpenValue = 0.017f; // fully open
```

## ADD THESE PRIVATE FIELDS (EXACT VALUES REQUIRED)
```csharp
private Vector3 dropTarget = new Vector3(0.24f, 0.147f, 0.0f); // directly in front of the robot
private Entity container;
```
OnCreate sets gripOffset from GripHeight, initialises tempRotation to homeRotation, finds the container by its tag and
opens the gripper to GripperOpenValue.

## PICKUP SEQUENCE (with layer-aware height)
Six tasks per block, with layer = blockIndex / BlocksPerLayer and safeHeight = MovingHeight + layer * HeightOffset:
1. Move to safeHeight above the block.
2. Pre-grasp with the yaw of the block's unwrapped rotation, wrapped and shifted by PI into PI/2 .. 3PI/2.
3. Fine alignment.
4. Descend.
5. Close (1.0 s).
6. Lift to safeHeight.

## PLACE SEQUENCE (Jenga layer pattern)
Even layers spread along Z with yaw PI; odd layers along X with yaw PI/2. The offset within a layer is
(position - (BlocksPerLayer - 1) / 2.0f) * GapOffset. Four tasks:
1. Above the drop point at safeHeight.
2. Lower to dropTarget.Y + layer * HeightOffset.
3. Release to GripperOpenValue (1.0 s).
4. Lift.

## DUPLICATING BLOCKS
Every new block needs StaticMesh, MujocoBoxCollider and MujocoJoint with type "free"; scale "0.06 0.013 0.013";
density "50"; parented to the container.

## SAFE BLOCK POSITIONS (use these when duplicating!)
All at Y=0.015, within reach (X 0.14 .. 0.44, Z -0.2 .. 0.2):
(0.44, 0.015, -0.025), (0.34, 0.015, 0.15), (0.39, 0.015, -0.15), (0.29, 0.015, 0.05), (0.24, 0.015, -0.1),
(0.19, 0.015, 0.15), (0.14, 0.015, -0.05), (0.44, 0.015, 0.1), (0.34, 0.015, -0.2), (0.29, 0.015, 0.2),
(0.39, 0.015, 0.05), (0.24, 0.015, 0.15), (0.19, 0.015, -0.15), (0.14, 0.015, 0.1), (0.44, 0.015, -0.15),
(0.34, 0.015, -0.05), (0.29, 0.015, -0.15), (0.24, 0.015, 0.2), (0.19, 0.015, 0.0), (0.14, 0.015, -0.2)

## COMMON MISTAKES TO AVOID
1. No CalculateTowerPlacement() helper.
2. No DropTarget entity - use the fixed dropTarget.
3. NEVER skip the safe-height move before the pre-grasp.
4. ALWAYS use the layer-aware height.
5. Compute gripOffset from GripHeight.
6. Capture the block index before creating lambdas.
7. NEVER forget the free MujocoJoint on new blocks.
8. Initialise tempRotation in OnCreate.
)DOC";

constexpr const char* DominoBody = R"DOC(
Changes needed to make the default Piper script place blocks UPRIGHT in a row for dominoes.

## CONCEPT
Pick up as in Jenga, place the blocks upright in a row along X, and tap the last block at the end.

## ADD THESE PUBLIC SETTINGS
```csharp
public float PlacePitchDegrees = 90.0f;
public float PlaceYawDegrees = -7.0f;    // NOT -97.69 (that's home pose)
public float UprightRollDegrees = 90.0f;
public float ReleaseHeight = 0.08f;
public float MovingHeight = 0.35f;
public float DominoSpacing = 0.06f;
public float TapBackoffX = 0.07f;
public float TapPushDistance = 0.06f;
public float TapHeight = 0.12f;
```

## ADD THESE PRIVATE FIELDS
```csharp
private Vector3 dropPosition = new Vector3(0.30f, 0.08f, 0.0f);
```

## ONCREATE INITIALIZATION
```csharp
tempRotation = homeRotation;
gripper.Value = 255; // 255 = open, 0 = closed
```

## PLACEMENT SEQUENCE (replaces DropTarget move + drop)
X of block i = dropPosition.X - DominoSpacing * i; Z stays constant.
1. Above at MovingHeight (2.0 s).
2. Lower to ReleaseHeight (2.5 s).
3. Open (0.5 s).
4. Retreat straight up (2.0 s).

## TAP SEQUENCE (after all blocks placed)
1. Close the gripper (0.25 s).
2. Approach the last block from -X: TapBackoffX back and TapHeight + 0.1 up (1.0 s).
3. Lower to TapHeight (0.6 s).
4. Push TapPushDistance past it towards +X (0.7 s).
5. Retreat (0.6 s).
6. Lift (0.8 s).

## KEY DIFFERENCES FROM JENGA
| | Jenga | Domino |
|---|---|---|
| Placement | flat, stacked in layers | upright, one row |
| Rotation | yaw PI / PI/2 per layer | pitch 90, yaw -7, roll 90 |
| Position | layer-aware height | X steps of DominoSpacing, Z constant |
| End | done after the last block | tap the last block |

## COMMON MISTAKES
1. Yaw -7, NOT -97.69.
2. Release height 0.08, NOT 0.02.
3. Retreat 2.0 s, NOT 0.5 s.
4. Keep Z constant.
5. Retreat straight up.
6. Initialise tempRotation.
)DOC";

// The answer to an empty or unknown topic, so a wrong guess still shows the model which names
// work. Each quoted topic has to be a spelling that getDocumentation accepts; one that is not
// would only lead back to this text. The same ten names stand in the missing-topic error of
// runTool, so a new guide has to be entered in both lists as well as in the chain below.
constexpr const char* Index = R"DOC(
# C# DOCUMENTATION TOPICS

## Quillmere - Example Projects Location
The example scenes and scripts lie under Assets/Quillmere/Examples/:
- Piper Pick Place: Quillmere/Examples/Piper Pick Place/Piper-Pick-Place.tscene, its script
  Quillmere/Examples/Piper Pick Place/Scripts/PiperLego.cs
- Welcome: Quillmere/Examples/Welcome/Welcome.tsc
listAssets('Script') and listAssets('Scene') find them; scripts lie in each example's Scripts subfolder.

## ⚠️ FOR ROBOT ARM TASKS - READ THESE FIRST:
- "Robot" - READ FIRST: arm basics, gripper, TaskManager; never teleport blocks
- "Domino" - place blocks upright in a row and tap the last one
- "Jenga" - build a tower in alternating layers

## For 2D games (Space Invaders, Breakout, etc.):
1. "GameSetup" - camera, light, board
2. "Script" - script structure
3. "Prefabs" - prefabs and spawning
4. "Movement" - collision and math
5. "Example" - a complete Space Invaders game

## Reference:
- "Input" - keyboard
- "Components" - component reference including the MuJoCo colliders
)DOC";

// Exact comparison by content, with no trimming or case folding. That is why the callers list a
// capitalised and a lower-case spelling: "Jenga" and "jenga" match, "JENGA" or "jenga " do not.
bool Matches(const std::string& topic, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (topic == name)
            return true;
    return false;
}

} // namespace

// The first matching list wins. No spelling stands in two lists at present, so the order of the
// tests has no effect; a word added to a second list would never be reached there. The literals
// are converted to a new string on return, so the caller may change the result freely.
std::string getDocumentation(const std::string& topic)
{
    if (Matches(topic, { "GameSetup", "gamesetup", "setup" }))
        return GameSetup;
    if (Matches(topic, { "Script", "script", "Entity", "entity" }))
        return Script;
    // "Scene" leads here because spawning and destroying go through the Scene class; setting up a
    // scene is the topic "GameSetup".
    if (Matches(topic, { "Prefabs", "prefabs", "Scene", "scene" }))
        return Prefabs;
    if (Matches(topic, { "Input", "input" }))
        return Input;
    if (Matches(topic, { "Movement", "movement", "Math", "math" }))
        return Movement;
    if (Matches(topic, { "Components", "components" }))
        return Components;
    if (Matches(topic, { "Example", "example", "SpaceInvaders", "spaceinvaders" }))
        return Example;
    // "Piper" and "RobotArm" give the general arm guide; the building tasks have topics of their
    // own.
    if (Matches(topic, { "Robot", "robot", "PickAndPlace", "pickandplace", "RobotArm", "robotarm", "Piper", "piper" }))
        return Robot;
    // The std::string in front is needed: two character pointers cannot be added. The preamble
    // starts with a line break, which leaves an empty line below the heading.
    if (Matches(topic, { "Jenga", "jenga", "JengaTower", "jengatower" }))
        return std::string("\n# JENGA TOWER BUILDING\n") + OpenSceneFirst + JengaBody;
    // "RobotExample" is answered with the domino guide, not with the Robot text.
    if (Matches(topic, { "Domino", "domino", "Dominoes", "dominoes", "RobotExample", "robotexample" }))
        return std::string("\n# DOMINO LINE BUILDING\n") + OpenSceneFirst + DominoBody;
    // Not reported as an error: the caller cannot tell from the result that the topic was unknown,
    // except by the text itself.
    return Index;
}

} // namespace Kav::MCP
