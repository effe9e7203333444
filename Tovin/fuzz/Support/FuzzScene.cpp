/*
 * Gives scene-reading targets their process-wide state and a seed pack. SetUpSceneReads installs
 * an asset manager that answers from a fixed table of handles and registers one script class under
 * 9001; NewFuzzScene makes a new scene on each call. CanonicalScenePack turns a scene fixture into
 * pack bytes by way of a file in the scratch folder.
 */
#include "Support/FuzzScene.h"

#include "PackTools/PackWriter.h"
#include "Support/ByteBuilder.h"
#include "Support/FuzzTarget.h"
#include "Support/StubAssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Scene.h"
#include "Support/FakeScripts.h"

namespace Tovin::Fuzzing {

namespace {
    // The assets the scene fixtures name, by handle and type. No thread of its own, so every input's
    // allocations are its own (the leak check runs when they do not balance).
    class FixtureAssetManager : public Testing::StubAssetManager<> {
    public:
        AssetType GetAssetType(AssetHandle handle) override
        {
            switch (uint64_t(handle)) {
            case 101: return AssetType::Mesh;
            case 102: return AssetType::StaticMesh;
            case 201:
            case 202: return AssetType::Material;
            case 301: return AssetType::Texture;
            case 401: return AssetType::EnvMap;
            case 501: return AssetType::Font;
            case 601: return AssetType::Prefab;
            default: return AssetType::None;
            }
        }
        // Validity follows from the table above: 202 is a Material and valid, while 203 falls to
        // the default, gives None and is invalid.
        bool IsAssetHandleValid(AssetHandle handle) override { return GetAssetType(handle) != AssetType::None; }
    };
}

void SetUpSceneReads()
{
    // Made on the first call and held for the rest of the process; a second call would install the
    // same manager again.
    static Ref<FixtureAssetManager> s_Manager = Ref<FixtureAssetManager>::Create();
    Project::SetActiveAssetManager(s_Manager);

    ScriptMetadata player;
    player.FullName = "Game.Player";
    player.Fields = {
        { 1, { "Speed", DataType::Float } },           { 2, { "Count", DataType::Int } },
        { 3, { "Flag", DataType::Bool } },             { 4, { "Name", DataType::String } },
        { 5, { "Targets", DataType::Vector3, true } }, { 6, { "Letter", DataType::Byte } },
        { 7, { "Ids", DataType::ULong, true } },       { 8, { "Self", DataType::Entity } },
        { 9, { "Bools", DataType::Bool, true } },      { 10, { "Level", DataType::Scene } },
    };
    Testing::FakeScripts::AddScript(9001, player);
}

Ref<Scene> NewFuzzScene() { return Ref<Scene>::Create("UntitledScene", false, true); }

std::vector<uint8_t> CanonicalScenePack()
{
    PackWriter writer;
    // A missing fixture reads as an empty string and is still added as scene 5; only a failed
    // Write gives the empty result below.
    writer.AddScene(5, ReadFixture("Tovin/tests/Scene/data/canonical.tscene"));
    std::filesystem::path path = ScratchDirectory() / "seed.tap";
    if (!writer.Write(path, 1))
        return {};
    return Testing::ByteBuilder::ReadBytes(path);
}

} // namespace Tovin::Fuzzing
