/*
 * Loads an MJCF scene from disk or from a packed blob into one self-contained XML document, then
 * lets callers edit it and write it back as text. The loader splices includes in first, then
 * settles the compiler options, then loads each referenced asset and replaces its path with an
 * alias; each step relies on the one before. The bounds check and the name tables work on that
 * finished document. Later edits go through the document and the name tables, so names should be
 * set with SetName to keep the two in step. Elements handed out are owned by the document and live
 * no longer than the spec.
 */
#include "Tovin/Physics/Mujoco/MjcfSpec.h"

#include <cstring>
#include <unordered_map>

#include <fmt/format.h>
#include <tinyxml2.h>

#include "Tovin/Core/FileSystem.h"
#include "Tovin/Physics/Mujoco/MjcfSpecBounds.h"

namespace Tovin {

namespace {

constexpr int MaxIncludeDepth = 16;

// Attributes naming files, per asset element. Meshes, skins and height fields resolve against the
// compiler's meshdir, textures against its texturedir.
struct FileElement {
    const char* Name;
    bool UsesMeshDir;
    std::vector<const char*> Attributes;
};
// The attribute lists matter for textures, where a cube map may name up to six face files besides
// the plain file attribute; each one present is mounted on its own.
const std::vector<FileElement>& FileElements()
{
    static const std::vector<FileElement> s_Elements = {
        {"mesh", true, {"file"}},
        {"skin", true, {"file"}},
        {"hfield", true, {"file"}},
        {"texture", false, {"file", "fileright", "fileleft", "fileup", "filedown", "filefront", "fileback"}},
    };
    return s_Elements;
}

// Indexed by the enum's value, so the strings must stay in the order of Kind.
const char* KindName(MjcfSpec::Kind kind)
{
    static const char* s_Names[] = {"body", "joint", "geom", "site", "mesh"};
    return s_Names[size_t(kind)];
}

// Calls visit(element) for every element below parent in document order.
template <typename Visit>
void EachElement(tinyxml2::XMLElement* parent, Visit visit)
{
    // The sibling is looked up after the visit, so visit may change attributes or add children but
    // must not remove the element it is given. There is no early stop: a visitor that is done has
    // to ignore the remaining calls.
    for (tinyxml2::XMLElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
        visit(child);
        EachElement(child, visit);
    }
}

std::string Generic(const std::filesystem::path& path) { return path.lexically_normal().generic_string(); }

// Both resolved as far as they exist, symbolic links followed.
bool IsInside(const std::filesystem::path& file, const std::filesystem::path& directory)
{
    std::error_code ignored;
    // Following links before comparing keeps a link inside the directory from leading out of it.
    // For the directory /p, the file /p/a/x.stl gives a/x.stl and passes, while /p/../q/x.stl
    // gives ../q/x.stl and fails. An empty result, as between different drives, counts as outside.
    const std::filesystem::path relative =
        std::filesystem::weakly_canonical(file, ignored).lexically_relative(std::filesystem::weakly_canonical(directory, ignored));
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

// Reads the root document and everything it references, expanding includes and rewriting file references.
class MjcfLoader {
public:
    // The table maps a packed name to its index, and emplace keeps the first entry when a name
    // occurs twice. Both arguments are held by reference, so they must outlive the loader.
    MjcfLoader(MjcfSpec& spec, const MjcfSource& source) : m_Spec(spec), m_Source(source)
    {
        if (source.IsPacked())
            for (size_t i = 0; i < source.PackedFiles->size(); i++)
                m_Entries.emplace((*source.PackedFiles)[i].Name, i);
    }

    bool Load(const std::filesystem::path& root, std::string& error)
    {
        // Relative references, also those inside nested includes, resolve against the root
        // document's folder and not the folder of the file that holds them. In a packed scene the
        // names are relative to the pack, so no folder is put in front.
        m_Directory = m_Source.IsPacked() ? std::filesystem::path() : root.parent_path();
        const std::string rootReference = m_Source.IsPacked() ? root.filename().string() : root.string();
        std::string text;
        std::filesystem::path rootKey;
        if (!ReadText(rootReference, root.string(), text, rootKey, error))
            return false;
        tinyxml2::XMLDocument& document = *m_Spec.m_Document;
        if (!ParseDocument(document, text, root.string(), error))
            return false;
        // The root goes on the stack before expansion so that an include leading back to it is
        // caught as a cycle.
        m_Stack.push_back(rootKey);
        if (!ExpandIncludes(document, document.RootElement(), 1, error))
            return false;
        m_Stack.pop_back();
        // The order counts: includes may bring in their own compiler elements, and RewriteFiles
        // needs the directories that RewriteCompiler collects from them.
        return RewriteCompiler(document.RootElement()) && RewriteFiles(document.RootElement(), error);
    }

private:
    // The bytes of a referenced file: from the packed table by its normalised name, or from the disk.
    bool ReadBytes(const std::string& reference, const std::string& referencedBy, const uint8_t*& data,
                   uint64_t& size, Buffer& owned, std::filesystem::path& key, std::string& error, size_t* entry)
    {
        // On success data points either into the packed blob, with owned left empty, or into
        // owned, which the caller must then release. The key identifies the file for cycle checks
        // and for sharing aliases.
        const std::filesystem::path path(reference);
        if (m_Source.IsPacked()) {
            // Packed lookups use the normalised spelling, so meshes/../a.stl finds a.stl. An
            // absolute path becomes an empty name and is reported as not found.
            const std::string name = path.is_absolute() ? std::string() : Generic(path);
            auto it = name.empty() ? m_Entries.end() : m_Entries.find(name);
            if (it == m_Entries.end()) {
                error = fmt::format("File '{}' referenced by '{}' is not in the packed scene", reference, referencedBy);
                return false;
            }
            const MujocoPackedFile& file = (*m_Source.PackedFiles)[it->second];
            const Buffer& blob = *m_Source.PackedBlob;
            // Comparing with what is left after the offset avoids a sum that could wrap around.
            // With a blob of 100 bytes, offset 90 and size 20, 20 exceeds the remaining 10 and the
            // entry is refused; the first test keeps the subtraction from going below zero.
            if (file.Offset > blob.Size || file.Size > blob.Size - file.Offset || file.Size == 0) {
                error = fmt::format("File '{}' referenced by '{}' is damaged in the packed scene", reference, referencedBy);
                return false;
            }
            data = blob.Data + file.Offset;
            size = file.Size;
            key = name;
            if (entry)
                *entry = it->second;
            return true;
        }
        const std::filesystem::path full = path.is_absolute() ? path : m_Directory / path;
        // The check comes before the file is opened, and covers absolute references as well as
        // relative ones. An empty project directory turns it off.
        if (!m_Source.ProjectDirectory.empty() && !IsInside(full, m_Source.ProjectDirectory)) {
            error = fmt::format("File '{}' referenced by '{}' resolves outside the project directory '{}'", reference,
                                referencedBy, m_Source.ProjectDirectory.string());
            return false;
        }
        key = Generic(full);
        // A missing file, a directory and an empty file all end as an empty buffer and share one
        // error.
        owned = FileSystem::Exists(full) && !FileSystem::IsDirectory(full) ? FileSystem::ReadBytes(full) : Buffer();
        if (!owned) {
            error = fmt::format("File '{}' referenced by '{}' does not exist or is empty", full.string(), referencedBy);
            return false;
        }
        data = owned.Data;
        size = owned.Size;
        // Recorded only after a successful read, and for includes and the root as well as assets.
        // Mount relies on the entry it just caused being the last one.
        m_Spec.m_Dependencies.push_back(full);
        return true;
    }

    bool ReadText(const std::string& reference, const std::string& referencedBy, std::string& text,
                  std::filesystem::path& key, std::string& error)
    {
        const uint8_t* data = nullptr;
        uint64_t size = 0;
        Buffer owned;
        if (!ReadBytes(reference, referencedBy, data, size, owned, key, error, nullptr))
            return false;
        // The text is copied, so the buffer can be released at once and the string does not depend
        // on the source.
        text.assign(reinterpret_cast<const char*>(data), size);
        owned.Release();
        return true;
    }

    static bool ParseDocument(tinyxml2::XMLDocument& document, const std::string& text, const std::string& name,
                              std::string& error)
    {
        if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
            error = fmt::format("XML parse error in '{}': {}", name, document.ErrorStr());
            return false;
        }
        // Applies to included files too: their root must also be mujoco, since its children are
        // what gets spliced in.
        if (!document.RootElement() || std::strcmp(document.RootElement()->Name(), "mujoco") != 0) {
            error = fmt::format("XML Error: the top-level element of '{}' is not <mujoco>", name);
            return false;
        }
        return true;
    }

    // Replaces every <include> below parent with the children of the included file's <mujoco> element.
    bool ExpandIncludes(tinyxml2::XMLDocument& document, tinyxml2::XMLElement* parent, int depth, std::string& error)
    {
        tinyxml2::XMLElement* child = parent->FirstChildElement();
        while (child) {
            // Taken before the include is replaced, so the walk goes on with the original sibling
            // and does not visit the spliced nodes, which were already expanded in their own
            // document.
            tinyxml2::XMLElement* next = child->NextSiblingElement();
            if (std::strcmp(child->Name(), "include") != 0) {
                // Going down into an ordinary element keeps the depth as it is; the depth counts
                // files, not XML nesting.
                if (!ExpandIncludes(document, child, depth, error))
                    return false;
                child = next;
                continue;
            }
            const char* file = child->Attribute("file");
            if (!file) {
                error = "XML Error: <include> without a file attribute";
                return false;
            }
            // The root is expanded at depth 1, so a chain of 16 nested includes is accepted and an
            // include in the sixteenth file, met at depth 17, is refused.
            if (depth > MaxIncludeDepth) {
                error = fmt::format("XML Error: includes nested deeper than {} at '{}'", MaxIncludeDepth, file);
                return false;
            }
            std::string text;
            std::filesystem::path key;
            // The top of the stack serves just to name the including file in errors. Reading has
            // to precede the cycle test because it produces the key.
            if (!ReadText(file, m_Stack.back().generic_string(), text, key, error))
                return false;
            // Only files still open above this one count as a cycle, so including the same file
            // twice side by side is allowed.
            for (const std::filesystem::path& open : m_Stack) {
                if (open == key) {
                    error = fmt::format("XML Error: include cycle: '{}' includes itself", file);
                    return false;
                }
            }
            tinyxml2::XMLDocument included;
            if (!ParseDocument(included, text, file, error))
                return false;
            m_Stack.push_back(key);
            const bool expanded = ExpandIncludes(included, included.RootElement(), depth + 1, error);
            m_Stack.pop_back();
            if (!expanded)
                return false;
            tinyxml2::XMLNode* at = child;
            // Moving the insertion point along keeps the document order: children a and b of an
            // include between x and y give x, a, b, y. Cloning into the target document is needed
            // because the included one is destroyed at the end of this pass.
            for (const tinyxml2::XMLNode* node = included.RootElement()->FirstChild(); node; node = node->NextSibling())
                at = parent->InsertAfterChild(at, node->DeepClone(&document));
            parent->DeleteChild(child);
            child = next;
        }
        return true;
    }

    // Takes meshdir and texturedir out (references are rewritten to mounted names) and turns autolimits on
    // unless the document chose: joint and actuator ranges then imply their limits, as engine ranges expect.
    bool RewriteCompiler(tinyxml2::XMLElement* root)
    {
        bool autolimits = false;
        // After expansion several compiler elements can stand under the root. The last meshdir and
        // the last texturedir win, and one autolimits attribute on any of them, whatever its
        // value, keeps the default from being added.
        for (tinyxml2::XMLElement* compiler = root->FirstChildElement("compiler"); compiler;
             compiler = compiler->NextSiblingElement("compiler")) {
            if (const char* dir = compiler->Attribute("meshdir"))
                m_MeshDir = dir;
            if (const char* dir = compiler->Attribute("texturedir"))
                m_TextureDir = dir;
            // Left in place, these would make MuJoCo put the directory in front of the aliases and
            // miss the mounted files.
            compiler->DeleteAttribute("meshdir");
            compiler->DeleteAttribute("texturedir");
            autolimits = autolimits || compiler->Attribute("autolimits");
        }
        if (!autolimits) {
            tinyxml2::XMLElement* compiler = root->FirstChildElement("compiler");
            if (!compiler)
                compiler = root->InsertFirstChild(root->GetDocument()->NewElement("compiler"))->ToElement();
            compiler->SetAttribute("autolimits", "true");
        }
        return true;
    }

    bool RewriteFiles(tinyxml2::XMLElement* root, std::string& error)
    {
        bool ok = true;
        EachElement(root, [&](tinyxml2::XMLElement* element) {
            // The walk cannot be broken off, so after the first failure the remaining elements are
            // passed over and the first error is kept.
            if (!ok)
                return;
            for (const FileElement& kind : FileElements()) {
                if (std::strcmp(element->Name(), kind.Name) != 0)
                    continue;
                // MuJoCo names an unnamed asset after its file; the mounted name must not change that.
                if (const char* file = element->Attribute("file"); file && !element->Attribute("name"))
                    element->SetAttribute("name", std::filesystem::path(file).stem().string().c_str());
                for (const char* attribute : kind.Attributes) {
                    const char* file = element->Attribute(attribute);
                    // A mesh given by inline vertices has no file attribute and passes through
                    // untouched.
                    if (!file)
                        continue;
                    const std::string& dir = kind.UsesMeshDir ? m_MeshDir : m_TextureDir;
                    // With meshdir assets, arm.stl becomes assets/arm.stl, while an absolute path
                    // ignores the directory.
                    const std::filesystem::path reference =
                        dir.empty() || std::filesystem::path(file).is_absolute()
                            ? std::filesystem::path(file)
                            : std::filesystem::path(dir) / file;
                    std::string alias;
                    if (!Mount(reference.string(), alias, error)) {
                        ok = false;
                        return;
                    }
                    element->SetAttribute(attribute, alias.c_str());
                }
            }
        });
        return ok;
    }

    // Gives a referenced file its alias, sharing one mount between references that resolve to the
    // same key. The file is read before the lookup because the key comes out of ReadBytes.
    bool Mount(const std::string& reference, std::string& alias, std::string& error)
    {
        MjcfSpec::File file;
        std::filesystem::path key;
        size_t entry = 0;
        if (!ReadBytes(reference, m_Spec.m_Root.generic_string(), file.Data, file.Size, file.Owned, key, error, &entry))
            return false;
        if (auto it = m_Aliases.find(key.generic_string()); it != m_Aliases.end()) {
            file.Owned.Release();
            // ReadBytes has just listed this file again; dropping the last entry leaves the one
            // from its first mount. Packed reads list nothing, so there is nothing to drop.
            if (!m_Source.IsPacked())
                m_Spec.m_Dependencies.pop_back();
            alias = it->second;
            return true;
        }
        // The number passed is the entry's index in the pack, or on disk the position the file is
        // about to take in m_Files.
        file.Alias = m_Source.IsPacked() ? MujocoVFS::PackedAlias(entry, key.generic_string())
                                         : MujocoVFS::PackedAlias(m_Spec.m_Files.size(), key.generic_string());
        alias = file.Alias;
        m_Aliases.emplace(key.generic_string(), alias);
        m_Spec.m_Files.push_back(std::move(file));
        return true;
    }

    MjcfSpec& m_Spec;
    const MjcfSource& m_Source;
    std::filesystem::path m_Directory;
    std::unordered_map<std::string, size_t> m_Entries;
    std::unordered_map<std::string, std::string> m_Aliases;
    std::vector<std::filesystem::path> m_Stack;
    std::string m_MeshDir;
    std::string m_TextureDir;
};

MjcfSpec::MjcfSpec() : m_Document(std::make_unique<tinyxml2::XMLDocument>()) {}

// Files from disk own their bytes and need the explicit release. Packed ones point into the
// source's blob, which must therefore stay alive as long as the spec is used.
MjcfSpec::~MjcfSpec()
{
    for (File& file : m_Files)
        file.Owned.Release();
}

std::unique_ptr<MjcfSpec> MjcfSpec::Parse(const std::filesystem::path& root, const MjcfSource& source,
                                          std::string& error)
{
    std::unique_ptr<MjcfSpec> spec(new MjcfSpec());
    if (!spec->Load(root, source, error))
        return nullptr;
    return spec;
}

bool MjcfSpec::Load(const std::filesystem::path& root, const MjcfSource& source, std::string& error)
{
    // Set before loading, since Mount names the root in its errors.
    m_Root = root;
    MjcfLoader loader(*this, source);
    // Lets the bounds check read asset bytes by the alias now written in the document; an unknown
    // alias yields an empty span.
    const auto mounted = [this](const char* alias) -> std::span<const uint8_t> {
        for (const File& file : m_Files)
            if (file.Alias == alias)
                return {file.Data, size_t(file.Size)};
        return {};
    };
    // The check runs on the expanded document, so it also covers what came in through includes,
    // and a failure in either step makes Parse return null.
    if (!loader.Load(root, error) || !MjcfBounds::Check(m_Document->RootElement(), root.generic_string(), error, mounted))
        return false;
    // Joints and free joints share one name table, so a new joint cannot take the name of an
    // existing free joint.
    static const std::pair<const char*, Kind> s_Named[] = {{"body", Kind::Body}, {"joint", Kind::Joint},
                                                           {"freejoint", Kind::Joint}, {"geom", Kind::Geom},
                                                           {"site", Kind::Site}, {"mesh", Kind::Mesh}};
    EachElement(m_Document->RootElement(), [&](Element* element) {
        const char* name = element->Attribute("name");
        // Elements directly under a default element are templates and do not take up names.
        if (!name || std::strcmp(element->Parent()->Value(), "default") == 0)
            return;
        for (const auto& [tag, kind] : s_Named)
            if (std::strcmp(element->Name(), tag) == 0)
                m_Names[size_t(kind)].insert(name);
    });
    return true;
}

bool MjcfSpec::ListDependencies(const std::filesystem::path& root, std::vector<std::filesystem::path>& files,
                                std::string& error, const std::filesystem::path& projectDirectory)
{
    // This is a full load, assets and checks included, so a scene that fails to parse yields no
    // list and leaves files unchanged. The root comes first in the list, and an include used twice
    // appears twice.
    std::unique_ptr<MjcfSpec> spec = Parse(root, MjcfSource::DiskWithin(projectDirectory), error);
    if (!spec)
        return false;
    files = spec->m_Dependencies;
    return true;
}

MjcfSpec::Element* MjcfSpec::World()
{
    Element* root = m_Document->RootElement();
    Element* world = root->FirstChildElement("worldbody");
    // Appends an empty worldbody when the scene has none, so callers get an element to add to in
    // either case.
    return world ? world : root->InsertEndChild(m_Document->NewElement("worldbody"))->ToElement();
}

MjcfSpec::Element* MjcfSpec::FindBody(const std::string& name)
{
    if (name == "world")
        return World();
    Element* found = nullptr;
    // Includes can leave several worldbody elements, and each is searched through nested bodies
    // until one matches. The first match in document order wins; null means no such body.
    for (Element* world = m_Document->RootElement()->FirstChildElement("worldbody"); world && !found;
         world = world->NextSiblingElement("worldbody")) {
        EachElement(world, [&](Element* element) {
            const char* bodyName = element->Attribute("name");
            if (!found && std::strcmp(element->Name(), "body") == 0 && bodyName && name == bodyName)
                found = element;
        });
    }
    return found;
}

// Like the other Add methods, appends an empty element as the last child and leaves it unnamed; a
// name given through SetName is also entered in the name table.
MjcfSpec::Element* MjcfSpec::AddBody(Element* parent)
{
    return parent->InsertEndChild(m_Document->NewElement("body"))->ToElement();
}
MjcfSpec::Element* MjcfSpec::AddJoint(Element* body)
{
    return body->InsertEndChild(m_Document->NewElement("joint"))->ToElement();
}
MjcfSpec::Element* MjcfSpec::AddFreeJoint(Element* body)
{
    return body->InsertEndChild(m_Document->NewElement("freejoint"))->ToElement();
}
MjcfSpec::Element* MjcfSpec::AddGeom(Element* body)
{
    return body->InsertEndChild(m_Document->NewElement("geom"))->ToElement();
}

MjcfSpec::Element* MjcfSpec::AddInertial(Element* body)
{
    return body->InsertEndChild(m_Document->NewElement("inertial"))->ToElement();
}

// Stores the geometry inline in the document, so nothing has to be mounted for it. Faces are flat
// vertex indices: two triangles are written as "0 1 2 0 2 3". The first asset element is reused,
// or one is created at the end.
MjcfSpec::Element* MjcfSpec::AddMesh(std::span<const float> vertices, std::span<const int> faces)
{
    Element* root = m_Document->RootElement();
    Element* asset = root->FirstChildElement("asset");
    if (!asset)
        asset = root->InsertEndChild(m_Document->NewElement("asset"))->ToElement();
    Element* mesh = asset->InsertEndChild(m_Document->NewElement("mesh"))->ToElement();
    SetFloats(mesh, "vertex", vertices);
    std::string text;
    for (int face : faces)
        text += (text.empty() ? "" : " ") + std::to_string(face);
    mesh->SetAttribute("face", text.c_str());
    return mesh;
}

bool MjcfSpec::SetName(Element* element, Kind kind, const std::string& name)
{
    // Inserting doubles as the uniqueness test. When the name is taken, the element keeps its
    // attributes and the reason is left in m_Error.
    if (!m_Names[size_t(kind)].insert(name).second) {
        m_Error = fmt::format("repeated name '{}' in {} array", name, KindName(kind));
        return false;
    }
    element->SetAttribute("name", name.c_str());
    return true;
}

bool MjcfSpec::HasName(Kind kind, const std::string& name) const { return m_Names[size_t(kind)].contains(name); }

// Tries the plain name, then suffixes from 1 upwards: with arm and arm_1 taken it returns arm_2.
// Nothing is reserved, so a second call before SetName returns the same name.
std::string MjcfSpec::FreeName(Kind kind, const std::string& name) const
{
    if (!HasName(kind, name))
        return name;
    for (size_t suffix = 1;; suffix++) {
        std::string candidate = fmt::format("{}_{}", name, suffix);
        if (!HasName(kind, candidate))
            return candidate;
    }
}

void MjcfSpec::SetInt(Element* element, const char* attribute, int value) { element->SetAttribute(attribute, value); }

void MjcfSpec::SetText(Element* element, const char* attribute, const std::string& value)
{
    element->SetAttribute(attribute, value.c_str());
}

// MuJoCo reads every number as a double: a float arrives exact as its widened value.
void MjcfSpec::SetFloats(Element* element, const char* attribute, std::span<const float> values)
{
    std::string text;
    for (float value : values)
        text += fmt::format(fmt::runtime(text.empty() ? "{:.17g}" : " {:.17g}"), double(value));
    element->SetAttribute(attribute, text.c_str());
}

void MjcfSpec::SetDoubles(Element* element, const char* attribute, std::span<const double> values)
{
    std::string text;
    // Seventeen significant digits are enough for a double to read back unchanged; 0.1 is written
    // as 0.10000000000000001. The separator goes in front of each value but the first, so no stray
    // spaces remain at the ends.
    for (double value : values)
        text += fmt::format(fmt::runtime(text.empty() ? "{:.17g}" : " {:.17g}"), value);
    element->SetAttribute(attribute, text.c_str());
}

std::string MjcfSpec::Write() const
{
    tinyxml2::XMLPrinter printer;
    m_Document->Print(&printer);
    // The printer's size counts the terminating zero, so five characters report 6 and one is taken
    // off. The test for zero keeps the subtraction from wrapping around.
    return std::string(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
}

} // namespace Tovin
