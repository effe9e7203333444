#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Tovin/Core/Buffer.h"

struct mjVFS_;

namespace Tovin {

// One file of a packed MuJoCo scene: its name as the scene's XML refers to it, relative to the root XML's
// directory ('/' separated, "../" for files outside it), and its bytes within the packed blob.
struct MujocoPackedFile {
    std::string Name;
    uint64_t Offset = 0;
    uint64_t Size = 0;
};

// An owned MuJoCo virtual file system (about 2 MB, so it lives on the heap). MuJoCo keeps only the base name
// of each file, holds at most 1,999 of them, and ends the process on an empty file or a name of 1,000 or more
// characters: AddBuffer refuses those two before calling it.
class MujocoVFS {
public:
    MujocoVFS();
    ~MujocoVFS();
    MujocoVFS(const MujocoVFS&) = delete;
    MujocoVFS& operator=(const MujocoVFS&) = delete;

    // 0 on success; 1 when the file system is full, 2 for a repeated name (MuJoCo's results); -1 for an
    // empty file or an over-long name.
    int AddBuffer(const std::string& name, const void* data, uint64_t size);
    bool Contains(const std::string& name) const;
    void Remove(const std::string& name);
    const mjVFS_* Get() const { return m_VFS.get(); }

    // The name a packed entry is mounted under: "f{index}_{base name}". Names are unique per index, as
    // MuJoCo's file system keeps base names only ("meshes/a.stl" and "other/a.stl" would clash).
    static std::string PackedAlias(size_t index, const std::string& name);
    // One buffer per packed file under its alias, or null (messages tagged "MujocoVFS"): an entry out of the
    // blob's bounds, an empty entry, a repeated entry name, or a full file system. Null without a message for
    // an empty list or blob.
    static std::unique_ptr<MujocoVFS> MountPackedFiles(const std::vector<MujocoPackedFile>& files, const Buffer& blob);

private:
    struct Deleter {
        void operator()(mjVFS_* vfs) const;
    };
    std::unique_ptr<mjVFS_, Deleter> m_VFS;
};

} // namespace Tovin
