/*
 * Writes a small MuJoCo scene from disk into a pack record, reads it back, and compares the two by
 * compiling both. The root XML pulls in an included body file and a mesh, so the record has to
 * gather three files into one blob. The second test builds records by hand, field by field, and
 * matches the reader's log messages down to the byte offset. Both tests read through
 * MujocoSceneSerializer::ReadRecord, with the stream first moved to where the record starts.
 */
#include <gtest/gtest.h>

#include <mujoco/mujoco.h>

#include "Physics/MujocoTestSupport.h"
#include "Support/ByteBuilder.h"
#include "Support/LogCapture.h"
#include "Tovin/Physics/Assets/MujocoSceneSerializer.h"
#include "Tovin/Physics/Mujoco/MjcfSpec.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The record after `at` bytes of something else, as in a pack; at most `size` bytes of it are the record's.
Ref<MujocoSceneAsset> ReadBytes(const std::vector<uint8_t>& record, size_t at = 0, uint64_t size = UINT64_MAX)
{
    // Padding with `at` zero bytes moves the record away from the start of the stream, which shows
    // whether reported offsets count from the file or from the record.
    std::vector<uint8_t> bytes(at, 0);
    bytes.insert(bytes.end(), record.begin(), record.end());
    MemoryStreamReader reader(bytes);
    reader.SetStreamPosition(at);
    return MujocoSceneSerializer::ReadRecord(reader, "scene.tap", size);
}

// Compiles either kind of asset: a packed one reads its XML and meshes from the blob, another one
// from disk. A parse failure is a non-fatal expectation and yields null, so callers check the
// pointer before using it. The caller owns the model and frees it with mj_deleteModel.
mjModel* CompileAsset(const MujocoSceneAsset& asset)
{
    std::string error;
    // Compile() uses the mounted files, so the mount has to outlive it; declared before the spec,
    // it is also destroyed after it.
    std::unique_ptr<MujocoVFS> vfs = asset.IsPacked() ? MujocoVFS::MountPackedFiles(asset.PackedFiles, asset.PackedBlob)
                                                      : std::make_unique<MujocoVFS>();
    std::unique_ptr<MjcfSpec> spec = MjcfSpec::Parse(
        asset.Path, asset.IsPacked() ? MjcfSource::Packed(asset.PackedFiles, asset.PackedBlob) : MjcfSource::Disk(), error);
    EXPECT_TRUE(spec) << error;
    return spec ? spec->Compile(*vfs, error) : nullptr;
}

} // namespace

TEST(MujocoSceneSerializerTest, PacksTheSceneWithItsFilesAndReadsItBack)
{
    TempDirectory dir;
    WriteTetrahedronStl(dir.Path() / "Robots/meshes/part.stl");
    WriteTextFile(dir.Path() / "Robots/body.xml", R"(<mujoco><worldbody><body name="b" pos="1 2 3"><joint/>
<geom type="mesh" mesh="part"/></body></worldbody></mujoco>)");
    WriteTextFile(dir.Path() / "Robots/robot.xml", R"(<mujoco><compiler meshdir="meshes"/><include file="body.xml"/>
<asset><mesh file="part.stl"/></asset></mujoco>)");
    Buffer buffer;
    MemoryStreamWriter writer(buffer, 1 << 20);
    writer.WriteZero(5); // the record need not start the stream
    AssetSerializationInfo info;
    // The "./" in the asset path is there to be normalised: the record reads back as
    // "Robots/robot.xml".
    ASSERT_TRUE(MujocoSceneSerializer::WriteRecord(dir.Path() / "Robots/robot.xml", "Robots/./robot.xml", writer, info, dir.Path()));
    EXPECT_EQ(info.Offset, 5u);
    EXPECT_EQ(info.Size, writer.GetStreamPosition() - 5);

    // The span ends at the writer's position, so the reader sees only bytes that were written.
    MemoryStreamReader reader(std::span<const uint8_t>(buffer.Data, writer.GetStreamPosition()));
    reader.SetStreamPosition(5);
    Ref<MujocoSceneAsset> packed = MujocoSceneSerializer::ReadRecord(reader, "scene.tap");
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->Path, "Robots/robot.xml");
    // Root, include, then mesh. Names are relative to the root file's folder, and the mesh name
    // carries the meshdir.
    ASSERT_EQ(packed->PackedFiles.size(), 3u);
    EXPECT_EQ(packed->PackedFiles[0].Name, "robot.xml");
    EXPECT_EQ(packed->PackedFiles[1].Name, "body.xml");
    EXPECT_EQ(packed->PackedFiles[2].Name, "meshes/part.stl");
    // Each entry starts where the one before it ends, and the last one ends with the blob, so
    // there are no gaps or spare bytes.
    for (size_t i = 1; i < 3; i++)
        EXPECT_EQ(packed->PackedFiles[i].Offset, packed->PackedFiles[i - 1].Offset + packed->PackedFiles[i - 1].Size);
    EXPECT_EQ(packed->PackedFiles[2].Offset + packed->PackedFiles[2].Size, packed->PackedBlob.Size);
    EXPECT_EQ(packed->BodyAndSiteNames, std::vector<std::string>{"b"});

    Ref<MujocoSceneAsset> disk = Ref<MujocoSceneAsset>::Create(dir.Path() / "Robots/robot.xml");
    mjModel* fromDisk = CompileAsset(*disk);
    mjModel* fromPack = CompileAsset(*packed);
    ASSERT_TRUE(fromDisk && fromPack);
    EXPECT_EQ(fromDisk->nq, fromPack->nq);
    EXPECT_EQ(fromDisk->nbody, fromPack->nbody);
    // body_pos holds three numbers for each body, the world body included: with "b" that makes two
    // bodies and six values, compared exactly.
    EXPECT_EQ(std::vector<double>(fromDisk->body_pos, fromDisk->body_pos + 3 * fromDisk->nbody),
              std::vector<double>(fromPack->body_pos, fromPack->body_pos + 3 * fromPack->nbody));
    mj_deleteModel(fromDisk);
    mj_deleteModel(fromPack);
    buffer.Release();
}

TEST(MujocoSceneSerializerTest, RefusesDamagedRecords)
{
    const std::string xml = "<mujoco/>";
    // Lays out magic at byte 0, version at 4, reserved at 6, count at 8, the root name's length at
    // 12 and its text at 20, then the data size at 28. The single entry takes 8 + 8 + 8 + 8 = 32
    // bytes, so the data starts at 68 and the whole record is 77 bytes. For another count no entry
    // is written.
    auto record = [&](uint32_t magic, uint16_t version, uint32_t count, uint64_t dataSize) {
        ByteBuilder bytes;
        bytes.U32(magic).U16(version).U16(0).U32(count).Str("root.xml").U64(dataSize);
        if (count == 1)
            bytes.Str("root.xml").U64(0).U64(xml.size());
        return bytes.Raw(xml);
    };
    struct Case {
        std::vector<uint8_t> Bytes;
        const char* Message; // empty: loads
        size_t At = 0;       // where the record starts in the file
        uint64_t Size = UINT64_MAX; // the record's size in the pack's index
    };
    // The table check takes 24 bytes as the least an entry can need: 0xFFFFFFFF * 24 =
    // 103079215080, against the 33 bytes after the count. The size of 76 cuts the 77-byte record
    // to leave 8 data bytes.
    const Case cases[] = {
        {record(0x50564A4D, 1, 1, xml.size()).Bytes(), ""},
        {record(0x50564A4D, 1, 1, 0).Bytes(), "Failed to allocate memory for MuJoCo scene blob (size 0) in 'scene.tap' at byte 28"},
        {record(0x51564A4D, 1, 1, 9).Bytes(),
         "Invalid MuJoCo scene pack magic (expected 1347832397, got 1364609613) in 'scene.tap' at byte 0"},
        {record(0x50564A4D, 2, 1, 9).Bytes(), "Unsupported MuJoCo scene pack version: 2 in 'scene.tap' at byte 4"},
        {record(0x50564A4D, 1, 0xFFFFFFFFu, 9).Bytes(),
         "Damaged MuJoCo scene pack record in 'scene.tap' at byte 8: the file table needs 103079215080 bytes, 33 left"},
        {record(0x50564A4D, 1, 1, 10).Bytes(), "Damaged MuJoCo scene pack record in 'scene.tap' at byte 68: the data block needs 10 bytes, 9 left"},
        {record(0x50564A4D, 1, 1, 10).Bytes(), "Damaged MuJoCo scene pack record in 'scene.tap' at byte 1068: the data block", 1000},
        // The index's size ends the record one byte short: the bytes after it are another record's.
        {record(0x50564A4D, 1, 1, xml.size()).Bytes(),
         "Damaged MuJoCo scene pack record in 'scene.tap' at byte 68: the data block needs 9 bytes, 8 left", 0, 76},
        {ByteBuilder().U32(0x50564A4D).U16(1).U16(0).U32(1).U64(1u << 31).Zero(30).Bytes(),
         "Damaged MuJoCo scene pack record in 'scene.tap' at byte 12: the root file name needs 2147483648 bytes, 30 left"},
        {ByteBuilder().U32(0x50564A4D).U16(1).Bytes(), "Damaged MuJoCo scene pack record in 'scene.tap' at byte 6: the reserved field needs 2 bytes, 0 left"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps one case's message from satisfying the next.
        LogCapture log;
        Ref<MujocoSceneAsset> asset = ReadBytes(c.Bytes, c.At, c.Size);
        EXPECT_EQ(bool(asset), std::string(c.Message).empty()) << c.Message << "\n" << log.Text();
        if (*c.Message)
            EXPECT_TRUE(log.Contains(c.Message)) << log.Text();
    }
    // Here the table is well formed: "a.stl" has size 0 at offset 9, exactly the end of the blob.
    // The record therefore still yields an asset, and the trouble shows only in the log.
    ByteBuilder empty;
    empty.U32(0x50564A4D).U16(1).U16(0).U32(2).Str("root.xml").U64(xml.size());
    empty.Str("root.xml").U64(0).U64(xml.size()).Str("a.stl").U64(xml.size()).U64(0).Raw(xml);
    LogCapture log;
    Ref<MujocoSceneAsset> asset = ReadBytes(empty.Bytes());
    ASSERT_TRUE(asset) << "the record reads; its empty entry fails the mount";
    EXPECT_TRUE(log.Contains("Packed file entry 'a.stl' is empty")) << log.Text();
    EXPECT_TRUE(log.Contains("Failed to create MuJoCo VFS for: root.xml")) << log.Text();
}
