#pragma once

#include <unordered_map>
#include <vector>

#include "Support/NullRenderer.h"
#include "Physics/PhysicsTestSupport.h"
#include "Support/StubAssetManager.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Physics/Bullet/BulletCookingFactory.h"
#include "Tovin/Physics/PhysicsAPI.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Mesh.h"

namespace Tovin::Testing {

// Assets by handle, each either a file asset (AddFile) or memory-only (AddMemoryOnlyAsset).
class MeshAssetManager : public StubAssetManager<> {
public:
    Ref<Asset> GetAsset(AssetHandle handle) override
    {
        auto it = m_Assets.find(handle);
        return it != m_Assets.end() ? it->second.Object : nullptr;
    }
    AssetType GetAssetType(AssetHandle handle) override
    {
        Ref<Asset> asset = GetAsset(handle);
        return asset ? asset->GetAssetType() : AssetType::None;
    }
    bool IsAssetHandleValid(AssetHandle handle) override { return handle != 0 && m_Assets.contains(handle); }
    bool IsMemoryAsset(AssetHandle handle) override
    {
        auto it = m_Assets.find(handle);
        return it != m_Assets.end() && it->second.MemoryOnly;
    }
    Ref<Asset> GetMemoryAsset(AssetHandle handle) override { return IsMemoryAsset(handle) ? GetAsset(handle) : nullptr; }
    void AddMemoryOnlyAsset(Ref<Asset> asset) override { m_Assets[asset->Handle] = {asset, true}; }
    void AddFile(AssetHandle handle, Ref<Asset> asset)
    {
        asset->Handle = handle;
        m_Assets[handle] = {asset, false};
    }

private:
    struct Entry {
        Ref<Asset> Object;
        bool MemoryOnly = false;
    };
    std::unordered_map<AssetHandle, Entry> m_Assets;
};

// A Bullet cooking factory that counts the submesh lists it cooks.
class CountingCookingFactory final : public BulletCookingFactory {
public:
    CookingResult CookConvexMesh(const MeshColliderAsset& asset, const MeshSource& source,
                                 const std::vector<uint32_t>& submeshes, MeshColliderData& data) override
    {
        ConvexCooks++;
        return BulletCookingFactory::CookConvexMesh(asset, source, submeshes, data);
    }
    CookingResult CookTriangleMesh(const MeshColliderAsset& asset, const MeshSource& source,
                                   const std::vector<uint32_t>& submeshes, MeshColliderData& data) override
    {
        TriangleCooks++;
        return BulletCookingFactory::CookTriangleMesh(asset, source, submeshes, data);
    }
    int ConvexCooks = 0;
    int TriangleCooks = 0;
};

// One part of a test mesh: a box of the half size around the centre, or a flat square (four coplanar
// vertices), or two loose vertices.
struct TestSubmesh {
    enum Kind { Box, Flat, TwoVertices } Shape = Box;
    glm::vec3 Centre = {0.0f, 0.0f, 0.0f};
    glm::vec3 HalfSize = {0.5f, 0.5f, 0.5f};
    glm::mat4 Transform = glm::mat4(1.0f);
};

// A running Bullet back end (PhysicsTest), an active project in a temporary directory whose cache the cooked
// files go to, and an asset manager for the meshes and colliders the test makes.
class MeshColliderTest : public PhysicsTest {
protected:
    ShaderPackScope m_ShaderPack; // static meshes over sources without materials take the default one
    void SetUp() override
    {
        Project::SetActiveAssetManager(m_Assets);
        Ref<Project> project = Ref<Project>::Create();
        project->Config.ProjectDirectory = m_Directory.Path();
        Project::SetActiveProject(project);
        PhysicsTest::SetUp();
    }
    void TearDown() override
    {
        PhysicsTest::TearDown();
        Project::SetActiveProject(nullptr);
        Project::SetActiveAssetManager(nullptr);
    }

    // A mesh source of the parts, each after `gap` unused vertices, and a static mesh over all of it.
    AssetHandle MakeMesh(const std::vector<TestSubmesh>& parts, uint32_t gap = 0)
    {
        Ref<MeshSource> source = Ref<MeshSource>::Create();
        source->Handle = UUID();
        for (const TestSubmesh& part : parts) {
            source->GetVertices().resize(source->GetVertices().size() + gap);
            Submesh submesh;
            submesh.BaseVertex = uint32_t(source->GetVertices().size());
            submesh.BaseIndex = uint32_t(source->GetIndices().size() * 3);
            submesh.Transform = part.Transform;
            submesh.MeshName = "Part" + std::to_string(source->GetSubmeshes().size());
            std::vector<glm::vec3> corners;
            std::vector<Index> triangles;
            const glm::vec3 h = part.HalfSize;
            if (part.Shape == TestSubmesh::Box) {
                for (int i = 0; i < 8; i++)
                    corners.push_back(part.Centre + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
                triangles = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                             {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
            } else if (part.Shape == TestSubmesh::Flat) {
                for (int i = 0; i < 4; i++)
                    corners.push_back(part.Centre + glm::vec3(i & 1 ? h.x : -h.x, 0.0f, i & 2 ? h.z : -h.z));
                triangles = {{0, 2, 1}, {1, 2, 3}};
            } else {
                corners = {part.Centre, part.Centre + h};
            }
            for (const glm::vec3& corner : corners) {
                Vertex vertex;
                vertex.Position = corner;
                source->GetVertices().push_back(vertex);
            }
            source->GetIndices().insert(source->GetIndices().end(), triangles.begin(), triangles.end());
            submesh.VertexCount = uint32_t(corners.size());
            submesh.IndexCount = uint32_t(triangles.size() * 3);
            source->GetSubmeshes().push_back(submesh);
        }
        const AssetHandle sourceHandle = AssetManager::AddMemoryOnlyAsset(source);
        return AssetManager::AddMemoryOnlyAsset(Ref<StaticMesh>::Create(sourceHandle));
    }

    // A collider asset held as a file asset under the handle.
    Ref<MeshColliderAsset> MakeCollider(AssetHandle handle, AssetHandle mesh, uint8_t complexity = 0)
    {
        Ref<MeshColliderAsset> collider = Ref<MeshColliderAsset>::Create(mesh);
        collider->CollisionComplexity = complexity;
        m_Assets->AddFile(handle, collider);
        return collider;
    }

    // An entity with a mesh collider over the collider asset (the component takes the asset's complexity)
    // and, unless bodyType is -1, a rigid body.
    Entity MakeMeshEntity(const std::string& name, const glm::vec3& position, AssetHandle collider, int32_t bodyType)
    {
        Entity entity = Make(name, position);
        MeshColliderComponent component;
        component.ColliderHandle = collider;
        if (Ref<Asset> asset = AssetManager::GetAsset<Asset>(collider); asset && asset->GetAssetType() == AssetType::MeshCollider)
            component.CollisionComplexity = asset.As<MeshColliderAsset>()->CollisionComplexity;
        entity.AddComponent<MeshColliderComponent>(component);
        if (bodyType >= 0)
            entity.AddComponent<RigidBodyComponent>().BodyType = bodyType;
        return entity;
    }

    std::filesystem::path CacheFile(AssetHandle collider, const char* kind) const
    {
        return m_Directory.Path() / "Cache" / "Colliders" / "Jolt" /
               ("Mesh-" + std::to_string(uint64_t(collider)) + "-" + kind + ".tmc");
    }

    MeshCookingFactory& Factory() { return *PhysicsSystem::GetMeshCookingFactory(); }

    TempDirectory m_Directory;
    Ref<MeshAssetManager> m_Assets = Ref<MeshAssetManager>::Create();
};

} // namespace Tovin::Testing
