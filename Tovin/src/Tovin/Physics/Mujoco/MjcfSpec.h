#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Physics/Mujoco/MujocoVFS.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}
struct mjModel_;

namespace Tovin {

// Where a scene document and the files it names come from: the disk, or the packed files of a scene asset
// (both outlive the parse). A packed scene reads nothing from the disk.
struct MjcfSource {
    const std::vector<MujocoPackedFile>* PackedFiles = nullptr; // null: the disk
    const Buffer* PackedBlob = nullptr;
    // The disk: when set, a file (the root's includes and asset files) that resolves outside this directory,
    // symbolic links followed, is refused instead of read.
    std::filesystem::path ProjectDirectory;

    static MjcfSource Disk() { return {}; }
    static MjcfSource DiskWithin(std::filesystem::path projectDirectory) { return {nullptr, nullptr, std::move(projectDirectory)}; }
    static MjcfSource Packed(const std::vector<MujocoPackedFile>& files, const Buffer& blob) { return {&files, &blob, {}}; }
    bool IsPacked() const { return PackedFiles != nullptr; }
};

// The MJCF document of one scene, parsed, with its includes expanded and its file references rewritten to
// the names they are mounted under, and the few edits the engine makes before compiling it (bodies, joints
// and geoms of engine entities). MuJoCo 2.2.2 has no model-editing API: the edited document is compiled
// through MuJoCo's XML loader. Not shared between threads; compiling is serialised process-wide.
class MjcfSpec {
public:
    using Element = tinyxml2::XMLElement;
    enum class Kind : uint8_t { Body, Joint, Geom, Site, Mesh, Count };

    ~MjcfSpec();

    // Null with the reason in error: a syntax error, a root other than <mujoco>, an include or file that is
    // missing (or, for a packed scene, not among the packed files), includes deeper than 16 or in a cycle,
    // a size past the bounds of MjcfSpecBounds.h.
    static std::unique_ptr<MjcfSpec> Parse(const std::filesystem::path& root, const MjcfSource& source,
                                           std::string& error);
    // The root, its includes and the asset files it names, in document order, as Parse finds them on disk
    // (within projectDirectory, when one is given: see MjcfSource).
    static bool ListDependencies(const std::filesystem::path& root, std::vector<std::filesystem::path>& files,
                                 std::string& error, const std::filesystem::path& projectDirectory = {});

    Element* World();
    // The body of that name, the world body for "world", or null.
    Element* FindBody(const std::string& name);
    Element* AddBody(Element* parent);
    Element* AddJoint(Element* body);
    Element* AddFreeJoint(Element* body);
    Element* AddGeom(Element* body);
    Element* AddInertial(Element* body);
    // An asset mesh given inline; MuJoCo 2.2.2 reads vertex and face attributes.
    Element* AddMesh(std::span<const float> vertices, std::span<const int> faces);

    // One name table per kind: a repeated name returns false and keeps "repeated name '{}' in {} array".
    bool SetName(Element* element, Kind kind, const std::string& name);
    bool HasName(Kind kind, const std::string& name) const;
    // name, else name_1, name_2, ...: the first free one.
    std::string FreeName(Kind kind, const std::string& name) const;

    // Written with 17 significant digits (floats widened first), so values arrive exact.
    static void SetInt(Element* element, const char* attribute, int value);
    static void SetText(Element* element, const char* attribute, const std::string& value);
    static void SetFloats(Element* element, const char* attribute, std::span<const float> values);
    static void SetDoubles(Element* element, const char* attribute, std::span<const double> values);

    // The last edit error, empty when none.
    const std::string& GetError() const { return m_Error; }
    std::string Write() const;
    const std::filesystem::path& GetRoot() const { return m_Root; }

    // Compiles the document with its files through vfs (the packed files' mount, or an empty one): the
    // document is added as "mjcf_{n}_{stem}.xml" and removed again. Null with MuJoCo's text in error.
    mjModel_* Compile(MujocoVFS& vfs, std::string& error);

private:
    struct File {
        std::string Alias;
        const uint8_t* Data = nullptr; // into Owned or the packed blob
        uint64_t Size = 0;
        Buffer Owned;
    };
    MjcfSpec();
    bool Load(const std::filesystem::path& root, const MjcfSource& source, std::string& error);

    std::unique_ptr<tinyxml2::XMLDocument> m_Document;
    std::filesystem::path m_Root;
    std::vector<File> m_Files;
    std::vector<std::filesystem::path> m_Dependencies;
    std::array<std::unordered_set<std::string>, size_t(Kind::Count)> m_Names;
    std::string m_Error;

    friend class MjcfLoader;
};

} // namespace Tovin
