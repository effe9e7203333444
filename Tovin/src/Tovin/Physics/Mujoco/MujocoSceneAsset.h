#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Core/Buffer.h"
#include "Tovin/Physics/Mujoco/MujocoVFS.h"

struct mjModel_;

namespace Tovin {

class MujocoSceneInstance;

// One actuator of a scene's model, as scripts and editors see it without an instance.
struct MujocoActuator {
    int32_t Id = 0;                      // index in the model
    double CtrlRange[2] = {-1.0, 1.0};   // the model's range when the actuator is control-limited
    std::string Name;

    // The instance's control value of this actuator; 0 without an instance or simulation data.
    double GetValue(Ref<MujocoSceneInstance> instance) const;
    void SetValue(double value, Ref<MujocoSceneInstance> instance) const;
    // useIK false hands the actuator to scripts (it leaves the targets and the policy); true gives it back
    // to the targets. Nothing without an instance.
    void SetIK(bool useIK, Ref<MujocoSceneInstance> instance) const;
    // The actuator takes the joint-state targets; false without an instance.
    bool UsesIK(Ref<MujocoSceneInstance> instance) const;
};

// A MuJoCo scene: the root MJCF file on disk, or the root's name and the files packed with it. Every
// instance parses and compiles its own copy; the asset keeps the names scripts and editors ask for and a
// cache of the visuals instances make for the scene's own geoms. Immutable after construction apart from
// the cache, which any thread may use.
class MujocoSceneAsset : public Asset {
public:
    explicit MujocoSceneAsset(const std::filesystem::path& path);
    MujocoSceneAsset(const std::filesystem::path& rootName, std::vector<MujocoPackedFile> files, Buffer blob);
    ~MujocoSceneAsset() override;

    // The loaded MuJoCo scene of that handle, or null (no asset, or one of another kind).
    static Ref<MujocoSceneAsset> Find(AssetHandle handle);

    static AssetType GetStaticType() { return AssetType::MujocoScene; }
    AssetType GetAssetType() const override { return AssetType::MujocoScene; }

    const MujocoActuator& GetActuator(size_t index) const { return Actuators[index]; }
    const MujocoActuator* FindActuator(const std::string& name) const;
    // Index in BodyAndSiteNames, else -1.
    int32_t FindBodyOrSiteIndex(const std::string& name) const;
    // The runtime index of the first body or site of that name (its BodyAndSiteIndices entry), else -1.
    int32_t FindBodyOrSiteRuntimeIndex(const std::string& name) const;
    // The root file's stem, naming the scene in messages.
    std::string GetName() const;
    bool IsPacked() const { return !PackedFiles.empty(); }

    // The handle cached for key; create runs at most once at a time per key, without the lock held, and a
    // 0 it returns is kept only until the next caller tries again.
    AssetHandle GetOrCreateGeomVisual(uint32_t key, const std::function<AssetHandle()>& create);

    void BuildNameList(const mjModel_* model);
    void BuildActuatorList(const mjModel_* model);

    std::vector<MujocoPackedFile> PackedFiles; // empty for a scene read from disk
    Buffer PackedBlob;                         // owned
    std::filesystem::path Path;                // disk path, or the root's name among the packed files
    std::vector<std::string> BodyAndSiteNames; // named bodies but the world, then named sites
    std::vector<int32_t> BodyAndSiteIndices;   // per name: the body id, or the body count + the site id
    std::vector<MujocoActuator> Actuators;

    // The engine is Y-up and MuJoCo Z-up: engine +Y is MuJoCo +Z.
    glm::quat MjToEngineRotation;
    glm::quat EngineToMjRotation;
    int32_t VisibleGeomGroups = -1; // bit mask of the MuJoCo geom groups that get visuals
    bool MarkColliderGeoms = true;  // geoms that collide count as colliders when visuals are made

private:
    void LoadNames(const char* suffix);

    std::mutex m_VisualMutex;
    std::condition_variable m_VisualSignal;
    std::set<uint32_t> m_VisualsInProgress;
    std::map<uint32_t, AssetHandle> m_Visuals;
};

} // namespace Tovin
