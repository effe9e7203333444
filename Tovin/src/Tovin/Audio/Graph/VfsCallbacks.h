#pragma once

#include <cstddef>
#include <cstdint>

#include "Tovin/Audio/Graph/GraphTypes.h"

namespace Tovin::Audio::Graph {

enum class SeekOrigin : uint32_t { Start = 0, Current = 1, End = 2 };
enum OpenMode : uint32_t { OpenRead = 1, OpenWrite = 2 };

struct FileInfo {
    uint64_t SizeInBytes = 0;
};

using VfsFile = void*;

// The file system through which sounds are opened by name. Every entry reports a Result; a read that
// ends early returns Success with the bytes it got, and AtEnd when it got none.
struct VfsCallbacks {
    Result (*OnOpen)(VfsCallbacks* vfs, const char* path, uint32_t openMode, VfsFile* file) = nullptr;
    Result (*OnClose)(VfsCallbacks* vfs, VfsFile file) = nullptr;
    Result (*OnRead)(VfsCallbacks* vfs, VfsFile file, void* dst, size_t bytes, size_t* bytesRead) = nullptr;
    Result (*OnSeek)(VfsCallbacks* vfs, VfsFile file, int64_t offset, SeekOrigin origin) = nullptr;
    Result (*OnTell)(VfsCallbacks* vfs, VfsFile file, int64_t* cursor) = nullptr;
    Result (*OnInfo)(VfsCallbacks* vfs, VfsFile file, FileInfo* info) = nullptr;
};

} // namespace Tovin::Audio::Graph
