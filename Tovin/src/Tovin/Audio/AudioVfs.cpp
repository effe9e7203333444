/*
 * Implements the graph's file callbacks on top of a stream reader. Open creates a File and returns
 * its pointer as the handle; the other callbacks cast that handle back, and Close deletes it. The
 * current position lives in the reader, while the size noted at open limits reads and is the base
 * for seeks from the end.
 */
#include "Tovin/Audio/AudioVfs.h"

#include <algorithm>

namespace Tovin::Audio {

namespace {

using Graph::Result;

// The downcast holds because the AudioVfs constructor installs these callbacks, so the record
// passed in must be the base of an AudioVfs.
AudioVfs* Owner(Graph::VfsCallbacks* vfs) { return static_cast<AudioVfs*>(vfs); }
AudioVfs::File* OpenFile(Graph::VfsFile file) { return static_cast<AudioVfs::File*>(file); }

Result Open(Graph::VfsCallbacks* vfs, const char* name, uint32_t mode, Graph::VfsFile* file)
{
    if (!vfs || !name || !file)
        return Result::InvalidArgs;
    if (mode == Graph::OpenWrite)
        return Result::NotImplemented;
    AudioVfs& owner = *Owner(vfs);
    // A missing OpenReader is treated like a name that cannot be opened.
    std::unique_ptr<JPL::StreamReader> reader = owner.OpenReader ? owner.OpenReader(name) : nullptr;
    if (!reader)
        return Result::Error;
    // The caller owns the File through the handle until Close. Without a FileSize callable the
    // size is 0, and any read of one byte or more gives AtEnd.
    auto* open = new AudioVfs::File { std::move(reader), owner.FileSize ? owner.FileSize(name) : 0 };
    *file = open;
    return Result::Success;
}

Result Close(Graph::VfsCallbacks*, Graph::VfsFile file)
{
    if (!file)
        return Result::InvalidArgs;
    delete OpenFile(file);
    return Result::Success;
}

Result Read(Graph::VfsCallbacks*, Graph::VfsFile file, void* destination, size_t bytes, size_t* bytesRead)
{
    if (!file || !destination)
        return Result::InvalidArgs;
    AudioVfs::File& open = *OpenFile(file);
    const uint64_t position = open.Reader->GetPosition();
    // A position past the end (a seek beyond it) leaves nothing to read.
    const uint64_t left = position < open.Size ? open.Size - position : 0;
    // For a 100-byte file at position 90, a request for 32 bytes reads 10 and returns AtEnd; a
    // request for exactly 10 returns Success.
    const size_t count = size_t(std::min<uint64_t>(left, bytes));
    if (count > 0)
        open.Reader->Read(destination, count);
    if (bytesRead)
        *bytesRead = count;
    return count == bytes ? Result::Success : Result::AtEnd;
}

Result Seek(Graph::VfsCallbacks*, Graph::VfsFile file, int64_t offset, Graph::SeekOrigin origin)
{
    if (!file)
        return Result::InvalidArgs;
    AudioVfs::File& open = *OpenFile(file);
    int64_t target = offset;
    if (origin == Graph::SeekOrigin::Current)
        target += int64_t(open.Reader->GetPosition());
    else if (origin == Graph::SeekOrigin::End)
        target += int64_t(open.Size);
    // In a 100-byte file an offset of -10 from the end gives 90, while -101 gives -1 and is
    // refused before the reader is moved.
    if (target < 0)
        return Result::InvalidArgs;
    open.Reader->SetPosition(uint64_t(target));
    return Result::Success;
}

Result Tell(Graph::VfsCallbacks*, Graph::VfsFile file, int64_t* position)
{
    if (!file || !position)
        return Result::InvalidArgs;
    *position = int64_t(OpenFile(file)->Reader->GetPosition());
    return Result::Success;
}

Result Info(Graph::VfsCallbacks*, Graph::VfsFile file, Graph::FileInfo* info)
{
    if (!file || !info)
        return Result::InvalidArgs;
    info->SizeInBytes = OpenFile(file)->Size;
    return Result::Success;
}

} // namespace

AudioVfs::AudioVfs() : Graph::VfsCallbacks { &Open, &Close, &Read, &Seek, &Tell, &Info } { }

} // namespace Tovin::Audio
