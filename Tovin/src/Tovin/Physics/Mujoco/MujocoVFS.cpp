/*
 * Holds the files of a packed scene in memory so MuJoCo can load them by name. MountPackedFiles
 * checks each entry against the blob and copies it in through AddBuffer under an alias; the first
 * bad entry drops the whole mount, so a caller gets all files or none.
 */
#include "Tovin/Physics/Mujoco/MujocoVFS.h"

#include <cstring>
#include <filesystem>
#include <unordered_set>

#include <mujoco/mujoco.h>

#include "Tovin/Core/Log.h"

namespace Tovin {

MujocoVFS::MujocoVFS() : m_VFS(new mjVFS) { mj_defaultVFS(m_VFS.get()); }

MujocoVFS::~MujocoVFS() = default;

// mj_deleteVFS frees the file contents but not the struct, which came from new.
void MujocoVFS::Deleter::operator()(mjVFS_* vfs) const
{
    mj_deleteVFS(vfs);
    delete vfs;
}

int MujocoVFS::AddBuffer(const std::string& name, const void* data, uint64_t size)
{
    if (size == 0 || size > uint64_t(INT32_MAX) || name.empty() || name.size() >= mjMAXVFSNAME)
        return -1;
    // Reserves the buffer inside the file system first, then copies into it, so the caller's data
    // need not outlive the call.
    const int result = mj_makeEmptyFileVFS(m_VFS.get(), name.c_str(), int(size));
    if (result != 0)
        return result;
    const int slot = mj_findFileVFS(m_VFS.get(), name.c_str());
    std::memcpy(m_VFS->filedata[slot], data, size);
    return 0;
}

bool MujocoVFS::Contains(const std::string& name) const
{
    return name.size() < mjMAXVFSNAME && mj_findFileVFS(m_VFS.get(), name.c_str()) >= 0;
}

// MuJoCo 2.2.2's mj_deleteFileVFS never returns: the slot is freed and the later ones move up here.
void MujocoVFS::Remove(const std::string& name)
{
    const int slot = name.size() < mjMAXVFSNAME ? mj_findFileVFS(m_VFS.get(), name.c_str()) : -1;
    if (slot < 0)
        return;
    mjVFS& vfs = *m_VFS;
    // Example with four files and slot 1: files 2 and 3 move to slots 1 and 2, and slot 3 is
    // cleared. Without the clearing, two slots would hold one pointer. Slots found before this
    // call may no longer match.
    mju_free(vfs.filedata[slot]);
    for (int i = slot; i + 1 < vfs.nfile; i++) {
        std::memcpy(vfs.filename[i], vfs.filename[i + 1], mjMAXVFSNAME);
        vfs.filesize[i] = vfs.filesize[i + 1];
        vfs.filedata[i] = vfs.filedata[i + 1];
    }
    vfs.nfile--;
    vfs.filedata[vfs.nfile] = nullptr;
    vfs.filesize[vfs.nfile] = 0;
    vfs.filename[vfs.nfile][0] = '\0';
}

std::string MujocoVFS::PackedAlias(size_t index, const std::string& name)
{
    return "f" + std::to_string(index) + "_" + std::filesystem::path(name).filename().string();
}

std::unique_ptr<MujocoVFS> MujocoVFS::MountPackedFiles(const std::vector<MujocoPackedFile>& files, const Buffer& blob)
{
    if (files.empty() || blob.Size == 0)
        return nullptr;
    auto vfs = std::make_unique<MujocoVFS>();
    std::unordered_set<std::string> names;
    for (size_t i = 0; i < files.size(); i++) {
        const MujocoPackedFile& file = files[i];
        // Subtracting avoids the wrap-around of Offset + Size, and the first test keeps the
        // subtraction from going below zero. In a blob of 100 bytes, offset 90 with size 20 fails
        // because 20 > 10.
        if (file.Offset > blob.Size || file.Size > blob.Size - file.Offset) {
            TV_CORE_ERROR_TAG("MujocoVFS", "Packed file entry '{}' is out of bounds (offset: {}, size: {}, buffer size: {})",
                              file.Name, file.Offset, file.Size, blob.Size);
            return nullptr;
        }
        if (file.Size == 0) {
            TV_CORE_ERROR_TAG("MujocoVFS", "Packed file entry '{}' is empty", file.Name);
            return nullptr;
        }
        // Aliases never clash; two entries of one name would make the scene's references ambiguous.
        const int result = names.insert(file.Name).second
                               ? vfs->AddBuffer(PackedAlias(i, file.Name), blob.Data + file.Offset, file.Size)
                               : 2;
        if (result != 0) {
            TV_CORE_ERROR_TAG("MujocoVFS", "mj_addBufferVFS failed for '{}' (result={})", file.Name, result);
            return nullptr;
        }
    }
    return vfs;
}

} // namespace Tovin
