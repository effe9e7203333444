/*
 * Holds what can be known of a MuJoCo scene without an instance, and caches the visuals made for
 * its geoms. Both constructors end in LoadNames, which parses and compiles the scene, fills the
 * name and actuator lists and deletes the model. If that fails, the errors are logged and the
 * asset still exists with empty lists. The visual cache is guarded by one mutex, with a condition
 * variable for threads that wait on a visual another thread is making; the destructor removes the
 * cached assets.
 */
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"

#include <cmath>

#include <mujoco/mujoco.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Physics/Mujoco/MjcfSpec.h"
#include "Tovin/Project/Project.h"

namespace Tovin {

namespace {

// A quaternion holds the cosine and sine of half the rotation angle, so callers pass half of what
// they want.
glm::quat RotationAboutX(float halfAngle) { return glm::quat(std::cos(halfAngle), std::sin(halfAngle), 0.0f, 0.0f); }

} // namespace

// Half of -90 degrees about X takes MuJoCo's Z-up axes to the engine's Y-up ones: (1, 2, 3)
// becomes (1, 3, -2). The second rotation is the inverse.
MujocoSceneAsset::MujocoSceneAsset(const std::filesystem::path& path)
    : Path(path), MjToEngineRotation(RotationAboutX(-0.7853982f)), EngineToMjRotation(RotationAboutX(0.7853982f))
{
    LoadNames("");
}

// Takes over the blob, which the destructor releases. Files and blob must be in place before
// LoadNames mounts them.
MujocoSceneAsset::MujocoSceneAsset(const std::filesystem::path& rootName, std::vector<MujocoPackedFile> files,
                                   Buffer blob)
    : PackedFiles(std::move(files)), PackedBlob(blob), Path(rootName),
      MjToEngineRotation(RotationAboutX(-0.7853982f)), EngineToMjRotation(RotationAboutX(0.7853982f))
{
    LoadNames(" from packed");
}

MujocoSceneAsset::~MujocoSceneAsset()
{
    // Without an asset manager there is nothing to remove the visuals from; the blob is released
    // either way.
    if (Project::GetAssetManager()) {
        std::lock_guard lock(m_VisualMutex);
        for (const auto& [key, handle] : m_Visuals)
            if (handle)
                AssetManager::RemoveAsset(handle);
        m_Visuals.clear();
    }
    PackedBlob.Release();
}

// Compiles the scene once for its names; the model is not kept.
void MujocoSceneAsset::LoadNames(const char* suffix)
{
    // suffix is also the switch between the two sources: empty reads from disk, anything else uses
    // the packed files.
    std::unique_ptr<MujocoVFS> vfs;
    if (*suffix) {
        vfs = MujocoVFS::MountPackedFiles(PackedFiles, PackedBlob);
        if (!vfs) {
            TV_CORE_ERROR("Failed to create MuJoCo VFS for: {0}", Path.string());
            return;
        }
    } else {
        vfs = std::make_unique<MujocoVFS>();
    }
    std::string error;
    const MjcfSource source = *suffix ? MjcfSource::Packed(PackedFiles, PackedBlob) : MjcfSource::Disk();
    std::unique_ptr<MjcfSpec> spec = MjcfSpec::Parse(Path, source, error);
    if (!spec) {
        TV_CORE_ERROR("Failed to parse XML into mjSpec while constructing{}: {}", suffix, Path.string());
        TV_CORE_ERROR("MuJoCo XML Parse Error: {0}", error);
        return;
    }
    mjModel* model = spec->Compile(*vfs, error);
    if (!model) {
        TV_CORE_ERROR("Failed to compile MuJoCo model from spec while constructing{}: {}", suffix, Path.string());
        TV_CORE_ERROR("MuJoCo Model Compile Error: {0}", error);
        return;
    }
    BuildNameList(model);
    BuildActuatorList(model);
    // The lists hold copies of the names, so they stay valid after the model is gone.
    mj_deleteModel(model);
}

void MujocoSceneAsset::BuildNameList(const mjModel_* model)
{
    BodyAndSiteNames.clear();
    BodyAndSiteIndices.clear();
    // Unnamed bodies are left out of the names, so a name's position is not its id: the ids are kept beside.
    for (int i = 1; i < model->nbody; i++) {
        if (const char* name = mj_id2name(model, mjOBJ_BODY, i); name && *name) {
            BodyAndSiteNames.emplace_back(name);
            BodyAndSiteIndices.push_back(i);
        }
    }
    for (int i = 0; i < model->nsite; i++) {
        if (const char* name = mj_id2name(model, mjOBJ_SITE, i); name && *name) {
            BodyAndSiteNames.emplace_back(name);
            // Site ids are shifted by the body count so that one number tells the two apart: with
            // 5 bodies, site 2 is stored as 7, and anything below 5 is a body.
            BodyAndSiteIndices.push_back(model->nbody + i);
        }
    }
}

void MujocoSceneAsset::BuildActuatorList(const mjModel_* model)
{
    Actuators.resize(size_t(model->nu));
    for (int i = 0; i < model->nu; i++) {
        MujocoActuator& actuator = Actuators[size_t(i)];
        actuator.Id = i;
        const char* name = mj_id2name(model, mjOBJ_ACTUATOR, i);
        // FindActuator also finds unnamed actuators by this made-up name, such as "Actuator 3".
        actuator.Name = name && *name ? name : fmt::format("Actuator {}", i);
        // An actuator without a control limit keeps the default range of its entry.
        if (model->actuator_ctrllimited[i]) {
            actuator.CtrlRange[0] = model->actuator_ctrlrange[2 * i];
            actuator.CtrlRange[1] = model->actuator_ctrlrange[2 * i + 1];
        }
    }
}

// Returns the first match as a pointer into Actuators, which rebuilding that list can invalidate.
const MujocoActuator* MujocoSceneAsset::FindActuator(const std::string& name) const
{
    for (const MujocoActuator& actuator : Actuators)
        if (actuator.Name == name)
            return &actuator;
    return nullptr;
}

// Bodies are listed before sites, so a body wins when a site has the same name.
int32_t MujocoSceneAsset::FindBodyOrSiteIndex(const std::string& name) const
{
    for (size_t i = 0; i < BodyAndSiteNames.size(); i++)
        if (BodyAndSiteNames[i] == name)
            return int32_t(i);
    return -1;
}

int32_t MujocoSceneAsset::FindBodyOrSiteRuntimeIndex(const std::string& name) const
{
    const int32_t index = FindBodyOrSiteIndex(name);
    return index < 0 || size_t(index) >= BodyAndSiteIndices.size() ? -1 : BodyAndSiteIndices[size_t(index)];
}

Ref<MujocoSceneAsset> MujocoSceneAsset::Find(AssetHandle handle)
{
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    // A dynamic_cast of null gives null, so a missing asset and one of another kind end the same
    // way.
    return Ref<MujocoSceneAsset>(dynamic_cast<MujocoSceneAsset*>(asset.Raw()));
}

std::string MujocoSceneAsset::GetName() const { return Path.stem().string(); }

AssetHandle MujocoSceneAsset::GetOrCreateGeomVisual(uint32_t key, const std::function<AssetHandle()>& create)
{
    {
        std::unique_lock lock(m_VisualMutex);
        // A stored 0 counts as a miss, so a failed visual is tried again.
        if (auto it = m_Visuals.find(key); it != m_Visuals.end() && it->second != 0)
            return it->second;
        if (m_VisualsInProgress.contains(key)) {
            // The waiting caller returns what the other thread stored, even if it is 0, instead of
            // trying again at once.
            m_VisualSignal.wait(lock, [&] { return !m_VisualsInProgress.contains(key); });
            if (auto it = m_Visuals.find(key); it != m_Visuals.end())
                return it->second;
        }
        m_VisualsInProgress.insert(key);
    }
    // Running without the lock lets other keys proceed meanwhile. create must not ask for the same
    // key, as it would wait for itself.
    const AssetHandle handle = create();
    {
        std::lock_guard lock(m_VisualMutex);
        // Storing the handle and clearing the mark under one lock means that a woken waiter finds
        // the entry.
        m_Visuals[key] = handle;
        m_VisualsInProgress.erase(key);
    }
    // Waiters for different keys share this signal, so all are woken and each checks its own key.
    m_VisualSignal.notify_all();
    return handle;
}

} // namespace Tovin
