/*
 * Writes small MJCF documents and meshes to a temporary directory and takes them through parsing,
 * dependency listing, editing, compiling and mounting from a packed blob. Most cases are tables of
 * a document and the error it should give, where an empty or null error means the document is
 * accepted. Load chains Parse and Compile and reports through one error string, so a case need not
 * know which step refuses it. A model that compiles belongs to the test, which frees it with
 * mj_deleteModel.
 */
#include <fstream>

#include <gtest/gtest.h>

#include <mujoco/mujoco.h>

#include "Physics/MujocoTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Physics/Mujoco/MjcfSpec.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Parses and compiles; the model or null with the error of whichever step failed.
mjModel* Load(const std::filesystem::path& root, std::string& error, const MjcfSource& source = MjcfSource::Disk(),
              MujocoVFS* mounted = nullptr)
{
    std::unique_ptr<MjcfSpec> spec = MjcfSpec::Parse(root, source, error);
    if (!spec)
        return nullptr;
    // Compile needs a file system even when the caller mounted nothing, so an empty one takes its
    // place. The spec is destroyed on return, while the model lives on in the caller's hands.
    MujocoVFS empty;
    return spec->Compile(mounted ? *mounted : empty, error);
}

class MjcfSpecTest : public testing::Test {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& text)
    {
        // Names may contain folders, as in "parts/body.xml", and a file stream does not create
        // them, so the parents are made first.
        std::filesystem::create_directories((m_Dir.Path() / name).parent_path());
        WriteTextFile(m_Dir.Path() / name, text);
        return m_Dir.Path() / name;
    }
    TempDirectory m_Dir;
};

} // namespace

TEST_F(MjcfSpecTest, IncludesAndFilesResolveAsTheLoaderWould)
{
    // The two meshes share a base name but differ in size by a factor of two, which later shows
    // which file each reference has read.
    WriteTetrahedronStl(m_Dir.Path() / "meshes/a.stl", 1.0f);
    WriteTetrahedronStl(m_Dir.Path() / "other/a.stl", 2.0f);
    // The first mesh asset has no name, so MuJoCo calls it "a" after its file. The second file
    // would get the same name and is therefore named "b" explicitly.
    Write("parts/body.xml", R"(<mujoco><worldbody><geom type="mesh" mesh="a"/><geom type="mesh" mesh="b"/></worldbody></mujoco>)");
    const std::filesystem::path root = Write("root.xml", R"(<mujoco>
  <compiler meshdir="meshes"/>
  <asset><mesh file="a.stl"/><mesh name="b" file="../other/a.stl"/></asset>
  <include file="parts/body.xml"/>
</mujoco>)");
    std::string error;
    mjModel* model = Load(root, error);
    ASSERT_NE(model, nullptr) << error;
    EXPECT_EQ(model->nmesh, 2) << "one base name in two folders";
    EXPECT_EQ(model->ngeom, 2);
    auto spread = [&](int mesh) { // the largest distance between two vertices survives recentring
        float largest = 0.0f;
        // mesh_vert packs the xyz floats of all meshes back to back, and mesh_vertadr counts
        // vertices, not floats, hence the factor 3.
        const float* v = model->mesh_vert + 3 * model->mesh_vertadr[mesh];
        for (int i = 0; i < model->mesh_vertnum[mesh]; i++)
            for (int j = 0; j < model->mesh_vertnum[mesh]; j++)
                largest = std::max(largest, glm::distance(glm::vec3(v[3 * i], v[3 * i + 1], v[3 * i + 2]),
                                                          glm::vec3(v[3 * j], v[3 * j + 1], v[3 * j + 2])));
        return largest;
    };
    EXPECT_NEAR(spread(1), 2.0f * spread(0), 1e-4f) << "each reference reads its own file";
    mj_deleteModel(model);

    std::vector<std::filesystem::path> files;
    ASSERT_TRUE(MjcfSpec::ListDependencies(root, files, error, m_Dir.Path())) << error;
    // The list starts with the root, then the included document, then the two meshes in the order
    // of their references.
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0], root);
    // Paths are compared in normal form because a joined path may still contain "..", as
    // meshes/../other/a.stl does.
    EXPECT_EQ(files[1].lexically_normal(), (m_Dir.Path() / "parts/body.xml").lexically_normal()) << "includes first";
    EXPECT_EQ(files[2].lexically_normal(), (m_Dir.Path() / "meshes/a.stl").lexically_normal());
    EXPECT_EQ(files[3].lexically_normal(), (m_Dir.Path() / "other/a.stl").lexically_normal());
}

TEST_F(MjcfSpecTest, FilesOutsideTheProjectAreRefused)
{
    // The project is a subfolder of the temporary directory, so outside.stl and outside.xml are
    // real files just beyond its edge. Refusing them is then a matter of where they are, not of a
    // missing file.
    const std::filesystem::path project = m_Dir.Path() / "Project";
    WriteTetrahedronStl(m_Dir.Path() / "outside.stl");
    WriteTetrahedronStl(project / "Assets/inside.stl");
    Write("outside.xml", "<mujoco/>");
    std::filesystem::create_directories(project / "Assets/Mujoco");
    // The link's own path lies inside Assets and only its target is outside, so comparing path
    // text would accept it. The check has to follow the link.
    std::filesystem::create_symlink(m_Dir.Path() / "outside.stl", project / "Assets/link.stl");
    const std::string outsideXml = (m_Dir.Path() / "outside.xml").string();
    struct Case {
        std::string Text;
        std::string Reference; // empty: every file is inside
    };
    // Paths start from Project/Assets/Mujoco. "../inside.stl" ends in Assets, while
    // "../../../outside.stl" climbs past Assets and Project to the temporary directory. With
    // meshdir "../.." the file "../outside.stl" becomes "../../../outside.stl", and the message
    // quotes that joined form.
    const Case cases[] = {
        {R"(<mujoco><asset><mesh file="../inside.stl"/></asset></mujoco>)", ""},
        {R"(<mujoco><asset><mesh file="../../../outside.stl"/></asset></mujoco>)", "../../../outside.stl"},
        {R"(<mujoco><compiler meshdir="../.."/><asset><mesh file="../outside.stl"/></asset></mujoco>)", "../../../outside.stl"},
        {R"(<mujoco><asset><mesh file="../link.stl"/></asset></mujoco>)", "../link.stl"},
        {R"(<mujoco><asset><texture type="cube" fileright="../../../outside.png"/></asset></mujoco>)", "../../../outside.png"},
        {R"(<mujoco><include file=")" + outsideXml + R"("/></mujoco>)", outsideXml},
    };
    for (const Case& c : cases) {
        const std::filesystem::path root = Write("Project/Assets/Mujoco/scene.xml", c.Text);
        std::vector<std::filesystem::path> files;
        std::string error;
        EXPECT_EQ(MjcfSpec::ListDependencies(root, files, error, project), c.Reference.empty()) << c.Text << "\n" << error;
        if (!c.Reference.empty())
            EXPECT_EQ(error, fmt::format("File '{}' referenced by '{}' resolves outside the project directory '{}'",
                                         c.Reference, root.generic_string(), project.string()));
    }
}

TEST_F(MjcfSpecTest, ParseAndCompileErrors)
{
    Write("cycle.xml", R"(<mujoco><include file="cycle.xml"/></mujoco>)");
    // Builds a chain in which deep0 includes deep1 and so on up to deep18. From case.xml that
    // makes 19 nested includes, past the limit of 16, and no file repeats, so the depth check has
    // to stop it and not the cycle check.
    for (int depth = 0; depth < 18; depth++)
        Write(fmt::format("deep{}.xml", depth), fmt::format(R"(<mujoco><include file="deep{}.xml"/></mujoco>)", depth + 1));
    Write("deep18.xml", "<mujoco/>");
    struct Case {
        const char* Text;
        const char* Error;
    };
    // The table mixes failures of different stages: broken XML, a wrong root element, unresolved
    // includes, files that cannot be found, and elements or attributes outside the schema. Only a
    // characteristic part of each message is compared.
    const Case cases[] = {
        {"<mujoco><worldbody>", "XML parse error in"},
        {"<robot/>", "is not <mujoco>"},
        {R"(<mujoco><include file="missing.xml"/></mujoco>)", "does not exist"},
        {R"(<mujoco><asset><mesh file="missing.stl"/></asset></mujoco>)", "missing.stl"},
        {R"(<mujoco><include file="cycle.xml"/></mujoco>)", "include cycle"},
        {R"(<mujoco><include file="deep0.xml"/></mujoco>)", "deeper than 16"},
        {R"(<mujoco><worldbody><frame/></worldbody></mujoco>)", "Schema violation: unrecognized element"},
        {R"(<mujoco><worldbody><body gravcomp="1"><geom size="1"/></body></worldbody></mujoco>)",
         "unrecognized attribute: 'gravcomp'"},
        {R"(<mujoco><compiler autolimits="false"/><worldbody><body><joint range="-1 1"/><geom size="1"/></body></worldbody></mujoco>)",
         "joint has `range` but not `limited`"},
    };
    for (const Case& c : cases) {
        std::string error;
        mjModel* model = Load(Write("case.xml", c.Text), error);
        EXPECT_EQ(model, nullptr) << c.Text;
        EXPECT_NE(error.find(c.Error), std::string::npos) << c.Text << "\n" << error;
        if (model)
            mj_deleteModel(model);
    }
}

TEST_F(MjcfSpecTest, SizesPastTheBoundsAreRefusedBeforeMujoco)
{
    // Places count bodies one unit apart along x, each with the given joint markup. The count
    // decides the totals: 10,000 hinges give 10,000 degrees of freedom, 1,667 free joints give 6 x
    // 1,667 = 10,002, and 3,000 ball joints give 3 x 3,000 = 9,000.
    auto bodies = [](int count, const char* joint) {
        std::string text = "<mujoco><worldbody>";
        for (int i = 0; i < count; i++)
            text += fmt::format(R"(<body pos="{} 0 0">{}<geom size="0.1"/></body>)", i, joint);
        return text + "</worldbody></mujoco>";
    };
    struct Case {
        std::string Text;
        const char* Error; // null: within the bounds
    };
    // Accepted entries sit on or near a bound and their partners lie beyond it. 4096 x 4096 is
    // exactly 16,777,216 and 8192 x 8192 exactly 67,108,864. The 99 x 101 grid has 9,999 elements,
    // which with the body around it makes 10,000. The skybox gives no height, but six faces of
    // 4000 x 4000 come to 96,000,000, so multiplying width by the given height of 0 would miss it.
    const Case cases[] = {
        {R"(<mujoco><asset><hfield name="ground" nrow="4096" ncol="4096" size="1 1 1 1"/></asset></mujoco>)", nullptr},
        {R"(<mujoco><asset><hfield name="ground" nrow="100000" ncol="100000" size="1 1 1 1"/></asset></mujoco>)",
         R"(<hfield name="ground"> asks for nrow x ncol = 100000 x 100000 samples, above the bound of 16777216)"},
        {R"(<mujoco><asset><texture type="2d" builtin="checker" width="8192" height="8192"/></asset></mujoco>)", nullptr},
        {R"(<mujoco><asset><texture type="2d" builtin="checker" width="60000" height="60000"/></asset></mujoco>)",
         "<texture> asks for width x height = 60000 x 60000, above the bound of 67108864"},
        {R"(<mujoco><asset><texture type="skybox" builtin="gradient" width="4000"/></asset></mujoco>)",
         "<texture> asks for width x height = 4000 x 0 (six faces), above the bound of 67108864"},
        {R"(<mujoco><worldbody><body><composite type="grid" count="99 101 1" spacing="0.1"/></body></worldbody></mujoco>)",
         nullptr},
        {R"(<mujoco><worldbody><body><composite type="grid" count="2000 2000 1" spacing="0.1"/></body></worldbody></mujoco>)",
         "<composite> asks for count 2000 2000 1 = 4000000 elements, above the bound of 10000"},
        {bodies(10'000, "<joint/>"), nullptr},
        {bodies(10'001, "<joint/>"), "<body> elements and composite elements total 10001, above the bound of 10000"},
        {bodies(1'667, "<freejoint/>"), "the degrees of freedom of the bodies' joints total 10002, above the bound of 10000"},
        {bodies(3'000, R"(<joint type="ball"/>)"), nullptr},
        // Only the PNG's header is read for its size (the image below has no pixels).
        {R"(<mujoco><asset><hfield file="huge.png" size="1 1 1 1"/></asset></mujoco>)",
         R"(<hfield name="huge"> reads a PNG of width x height = 60000 x 60000 samples, above the bound of 16777216)"},
    };
    {
        const uint8_t header[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                    0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60};
        // Write creates the empty file and the stream then fills it. Binary mode matters because
        // the header contains line-end characters that a text stream may translate on some
        // platforms.
        std::ofstream(Write("huge.png", "").parent_path() / "huge.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(header), sizeof(header));
    }
    std::string error;
    mjModel* terrain = Load(MujocoData("Terrain.xml"), error);
    ASSERT_NE(terrain, nullptr) << "a height field, textures and a composite well within the bounds: " << error;
    EXPECT_EQ(terrain->nhfield, 1);
    EXPECT_EQ(terrain->ntex, 2);
    EXPECT_EQ(terrain->nbody, 18);
    mj_deleteModel(terrain);
    for (const Case& c : cases) {
        const std::filesystem::path path = Write("case.xml", c.Text);
        // Only Parse runs here, which shows that the refusal comes before anything is compiled. It
        // also spares the accepted cases the cost of building models at the bounds.
        std::unique_ptr<MjcfSpec> spec = MjcfSpec::Parse(path, MjcfSource::Disk(), error);
        // The document is cut to 200 characters in the failure text, since one with 10,000 bodies
        // would bury the error.
        EXPECT_EQ(spec == nullptr, c.Error != nullptr) << c.Text.substr(0, 200) << "\n" << error;
        if (c.Error)
            EXPECT_EQ(error, fmt::format("XML Error in '{}': {}", path.generic_string(), c.Error));
    }
}

TEST_F(MjcfSpecTest, RangesImplyLimitsAndEditsArriveExact)
{
    std::string error;
    std::unique_ptr<MjcfSpec> spec = MjcfSpec::Parse(
        Write("r.xml", R"(<mujoco><worldbody><body name="b"><joint range="-1 1"/><geom name="g" size="1"/></body></worldbody></mujoco>)"),
        MjcfSource::Disk(), error);
    ASSERT_TRUE(spec) << error;
    // The new body is a child of "b". After compiling, the world is body 0, "b" is 1 and this one
    // is 2, which is why its position is read from 3 * 2 onwards.
    MjcfSpec::Element* body = spec->AddBody(spec->FindBody("b"));
    MjcfSpec::Element* geom = spec->AddGeom(body);
    // A refused name leaves the geom in place and usable, as the next rename of the same geom
    // shows.
    EXPECT_FALSE(spec->SetName(geom, MjcfSpec::Kind::Geom, "g"));
    EXPECT_EQ(spec->GetError(), "repeated name 'g' in geom array");
    EXPECT_EQ(spec->FreeName(MjcfSpec::Kind::Geom, "g"), "g_1");
    EXPECT_TRUE(spec->SetName(geom, MjcfSpec::Kind::Geom, "g_1"));
    const float size = 0.1f;
    MjcfSpec::SetFloats(geom, "size", std::span<const float>(&size, 1));
    // These values expose any detour through decimal text: 1/3 has no finite decimal form, and
    // -2e-9 would vanish at six decimals. The comparisons after compiling are therefore exact.
    const double position[3] = {0.1, 1.0 / 3.0, -2e-9};
    MjcfSpec::SetDoubles(body, "pos", position);
    MujocoVFS vfs;
    mjModel* model = spec->Compile(vfs, error);
    ASSERT_NE(model, nullptr) << error;
    EXPECT_EQ(model->jnt_limited[0], 1);
    EXPECT_EQ(model->ngeom, 2);
    // geom_size holds three values per geom, so index 3 is the first size of the second geom. The
    // expected value is the float 0.1 widened to double, which differs from the double 0.1.
    EXPECT_EQ(model->geom_size[3], double(0.1f));
    EXPECT_EQ(model->body_pos[3 * 2 + 1], 1.0 / 3.0);
    EXPECT_EQ(model->body_pos[3 * 2 + 2], -2e-9);
    EXPECT_FALSE(vfs.Contains("mjcf_0_r.xml")) << "the document leaves the file system after compiling";
    mj_deleteModel(model);
}

TEST_F(MjcfSpecTest, PackedScenesReadOnlyTheirOwnFiles)
{
    WriteTetrahedronStl(m_Dir.Path() / "floor.stl");
    const std::string stl = ReadTextFile(m_Dir.Path() / "floor.stl");
    struct Case {
        std::string Reference;
        bool Loads;
    };
    // The first reference is an absolute path that exists on many Linux systems, so falling back
    // to the disk could find it. The second has an entry of exactly that name and still must not
    // load.
    const Case cases[] = {{"/etc/hostname", false}, {"../../x", false}, {"../shared/floor.stl", true}};
    for (const Case& c : cases) {
        PackedScene packed;
        packed.Add("scene.xml", fmt::format(R"(<mujoco><asset><mesh name="m" file="{}"/></asset>
<worldbody><geom type="mesh" mesh="m"/></worldbody></mujoco>)", c.Reference));
        packed.Add("../shared/floor.stl", stl);
        packed.Add("../../x", "<mujoco/>"); // a name only counts when it is the normalised reference
        std::unique_ptr<MujocoVFS> vfs = MujocoVFS::MountPackedFiles(packed.Files, packed.Blob);
        ASSERT_TRUE(vfs);
        std::string error;
        // No Scenes folder is written to disk, so the document can only come from the package,
        // where it is stored as "scene.xml".
        mjModel* model = Load("Scenes/scene.xml", error, MjcfSource::Packed(packed.Files, packed.Blob), vfs.get());
        EXPECT_EQ(model != nullptr, c.Loads) << c.Reference << ": " << error;
        if (!c.Loads && c.Reference == "/etc/hostname")
            EXPECT_EQ(error, "File '/etc/hostname' referenced by 'Scenes/scene.xml' is not in the packed scene");
        if (model)
            mj_deleteModel(model);
        packed.Blob.Release();
    }
}

TEST_F(MjcfSpecTest, MountingPackedFiles)
{
    PackedScene packed;
    packed.Add("root.xml", "<mujoco/>");
    // The blob is now 12 bytes long, 9 for "<mujoco/>" and 3 for "123", and the offsets in the
    // table below are chosen around that length.
    packed.Add("a.stl", "123");
    LogCapture log;
    EXPECT_TRUE(MujocoVFS::MountPackedFiles(packed.Files, packed.Blob)) << "an entry ending at the blob's end";

    struct Case {
        MujocoPackedFile Entry;
        const char* Message;
    };
    // An entry at offset 4 with size 9 ends at 13, one past the end. Offset 13 is already outside,
    // even with size 0, while offset 12 with size 0 is within bounds but empty. The last entry
    // repeats a name that is already mounted.
    const Case cases[] = {
        {{"a.stl", 4, 9}, "Packed file entry 'a.stl' is out of bounds (offset: 4, size: 9, buffer size: 12)"},
        {{"a.stl", 13, 0}, "is out of bounds"},
        {{"a.stl", 12, 0}, "Packed file entry 'a.stl' is empty"},
        {{"root.xml", 0, 1}, "mj_addBufferVFS failed for 'root.xml' (result=2)"},
    };
    // The bad entry follows two good ones, so one failure has to fail the whole mount and not
    // return a partly filled file system.
    for (const Case& c : cases) {
        std::vector<MujocoPackedFile> files = packed.Files;
        files.push_back(c.Entry);
        // Without clearing, a message left by an earlier case could satisfy the checks of this
        // one.
        log.Clear();
        EXPECT_FALSE(MujocoVFS::MountPackedFiles(files, packed.Blob));
        EXPECT_TRUE(log.Contains(c.Message)) << log.Text();
        EXPECT_TRUE(log.Contains("[MujocoVFS]")) << log.Text();
    }
    // All 2,000 entries share the blob's first byte, so only their number matters. The message
    // names f1999, the last one, so the 1,999 before it were accepted.
    std::vector<MujocoPackedFile> many;
    for (int i = 0; i < 2000; i++)
        many.push_back({fmt::format("f{}.stl", i), 0, 1});
    log.Clear();
    EXPECT_FALSE(MujocoVFS::MountPackedFiles(many, packed.Blob));
    EXPECT_TRUE(log.Contains("mj_addBufferVFS failed for 'f1999.stl' (result=1)")) << log.Text();
    EXPECT_FALSE(MujocoVFS::MountPackedFiles({}, packed.Blob));
    packed.Blob.Release();
}
