/*
 * Decodes a sound through libsndfile, whose I/O callbacks are answered by a ByteSource reading
 * either registered memory or an open file. Open chooses the source, checks the format and hands
 * both source and handle to the decoder once everything has succeeded. ReadFrames and SeekToFrame
 * move the handle's one read position, and DecodeAll loops over ReadFrames from wherever that
 * position stands. DecodeAll needs a successful Open first, because it divides by the channel
 * count.
 */
#include "Tovin/Audio/Graph/Decoder.h"

#include <sndfile.h>

#include <cstdio>
#include <cstring>

#include "Tovin/Audio/Graph/Engine.h"
#include "Tovin/Audio/Graph/ResourceManager.h"
#include "Tovin/Audio/Graph/VfsCallbacks.h"

namespace Tovin::Audio::Graph {

namespace {

// The operating system's files, for an engine without a file system of its own.
Result OsOpen(VfsCallbacks*, const char* path, uint32_t, VfsFile* file)
{
    std::FILE* handle = std::fopen(path, "rb");
    if (!handle)
        return Result::Error;
    *file = handle;
    return Result::Success;
}
Result OsClose(VfsCallbacks*, VfsFile file)
{
    std::fclose(static_cast<std::FILE*>(file));
    return Result::Success;
}
Result OsRead(VfsCallbacks*, VfsFile file, void* dst, size_t bytes, size_t* bytesRead)
{
    *bytesRead = std::fread(dst, 1, bytes, static_cast<std::FILE*>(file));
    // A short read still counts as Success. AtEnd means that no byte came although some were asked
    // for, and a read error that yields nothing looks the same.
    return *bytesRead == 0 && bytes > 0 ? Result::AtEnd : Result::Success;
}
Result OsSeek(VfsCallbacks*, VfsFile file, int64_t offset, SeekOrigin origin)
{
    const int whence = origin == SeekOrigin::Start ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    return std::fseek(static_cast<std::FILE*>(file), long(offset), whence) == 0 ? Result::Success : Result::Error;
}
Result OsTell(VfsCallbacks*, VfsFile file, int64_t* cursor)
{
    *cursor = std::ftell(static_cast<std::FILE*>(file));
    return *cursor < 0 ? Result::Error : Result::Success;
}
Result OsInfo(VfsCallbacks*, VfsFile file, FileInfo* info)
{
    std::FILE* handle = static_cast<std::FILE*>(file);
    // The size is found by seeking to the end, so the cursor is saved here and restored afterwards
    // to keep the caller's read position.
    const long cursor = std::ftell(handle);
    if (cursor < 0 || std::fseek(handle, 0, SEEK_END) != 0)
        return Result::Error;
    info->SizeInBytes = uint64_t(std::ftell(handle));
    std::fseek(handle, cursor, SEEK_SET);
    return Result::Success;
}
// One table serves every decoder, since these functions ignore their first argument and keep all
// state in the file handle.
VfsCallbacks OsVfs{&OsOpen, &OsClose, &OsRead, &OsSeek, &OsTell, &OsInfo};

} // namespace

// The bytes libsndfile reads: registered memory or an open file of a file system.
struct Decoder::ByteSource {
    // When set, it takes precedence in every callback and Position is the read cursor. Otherwise
    // Vfs and File are used, and the file keeps its own cursor.
    ResourceManager::Bytes Memory;
    int64_t Position = 0;
    VfsCallbacks* Vfs = nullptr;
    VfsFile File = nullptr;

    ~ByteSource()
    {
        // Open sets Vfs before it tries to open the file and puts File back to null on failure, so
        // a file that never opened is not closed here.
        if (Vfs && File && Vfs->OnClose)
            Vfs->OnClose(Vfs, File);
    }

    static sf_count_t Length(void* user)
    {
        auto* self = static_cast<ByteSource*>(user);
        if (self->Memory)
            return sf_count_t(self->Memory->size());
        FileInfo info;
        if (!self->Vfs->OnInfo || self->Vfs->OnInfo(self->Vfs, self->File, &info) != Result::Success)
            return -1;
        return sf_count_t(info.SizeInBytes);
    }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user)
    {
        auto* self = static_cast<ByteSource*>(user);
        if (self->Memory) {
            const int64_t size = int64_t(self->Memory->size());
            int64_t target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? self->Position + offset : size + offset;
            if (target < 0)
                return -1;
            // A target past the end is accepted: in a block of 100 bytes, seeking to 120 returns
            // 120 and the next Read returns 0.
            self->Position = target;
            return target;
        }
        const SeekOrigin origin = whence == SEEK_SET ? SeekOrigin::Start : whence == SEEK_CUR ? SeekOrigin::Current : SeekOrigin::End;
        if (!self->Vfs->OnSeek || self->Vfs->OnSeek(self->Vfs, self->File, offset, origin) != Result::Success)
            return -1;
        // OnSeek reports just success or failure, while libsndfile expects the new absolute
        // offset, so it is asked for separately.
        return Tell(user);
    }
    static sf_count_t Read(void* ptr, sf_count_t count, void* user)
    {
        auto* self = static_cast<ByteSource*>(user);
        if (count <= 0)
            return 0;
        if (self->Memory) {
            const int64_t size = int64_t(self->Memory->size());
            if (self->Position >= size)
                return 0;
            // Cuts the request at the end of the block: with 100 bytes, Position 90 and count 32,
            // 10 bytes are copied.
            const int64_t n = std::min<int64_t>(count, size - self->Position);
            std::memcpy(ptr, self->Memory->data() + self->Position, size_t(n));
            self->Position += n;
            return n;
        }
        size_t read = 0;
        if (!self->Vfs->OnRead)
            return 0;
        const Result result = self->Vfs->OnRead(self->Vfs, self->File, ptr, size_t(count), &read);
        // AtEnd may arrive together with the last bytes, so its count is passed on too; other
        // results count as nothing read.
        return result == Result::Success || result == Result::AtEnd ? sf_count_t(read) : 0;
    }
    // Fills the write slot of libsndfile's callback table; the file is opened with SFM_READ.
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* user)
    {
        auto* self = static_cast<ByteSource*>(user);
        if (self->Memory)
            return self->Position;
        int64_t cursor = 0;
        if (!self->Vfs->OnTell || self->Vfs->OnTell(self->Vfs, self->File, &cursor) != Result::Success)
            return -1;
        return cursor;
    }
};

Decoder::Decoder() = default;

Decoder::~Decoder()
{
    // Closed in the destructor's body, while m_Bytes still exists, because libsndfile holds a
    // pointer to it for its callbacks.
    if (m_File)
        sf_close(m_File);
}

bool Decoder::Open(Engine& engine, const std::string& name, std::string& error)
{
    auto bytes = std::make_unique<ByteSource>();
    // Registered data comes first, so a registered name hides a file of the same name.
    bytes->Memory = engine.GetResourceManager().Find(name);
    if (!bytes->Memory) {
        bytes->Vfs = engine.GetVfs() ? engine.GetVfs() : &OsVfs;
        if (!bytes->Vfs->OnOpen || bytes->Vfs->OnOpen(bytes->Vfs, name.c_str(), OpenRead, &bytes->File) != Result::Success) {
            bytes->File = nullptr;
            error = "the file cannot be opened";
            return false;
        }
    }
    static SF_VIRTUAL_IO io{&ByteSource::Length, &ByteSource::Seek, &ByteSource::Read, &ByteSource::Write, &ByteSource::Tell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, bytes.get());
    if (!file) {
        // A failed open leaves no handle to ask, and null makes libsndfile return the error of the
        // last open attempt.
        error = sf_strerror(nullptr);
        return false;
    }
    if (info.channels <= 0 || uint32_t(info.channels) > MaxChannels || info.samplerate < int(MinSampleRate) ||
        info.samplerate > int(MaxSampleRate)) {
        error = "unsupported channel count " + std::to_string(info.channels) + " or sample rate " + std::to_string(info.samplerate);
        // Must come before the return, which destroys the ByteSource the handle still points to.
        sf_close(file);
        return false;
    }
    // Moving the unique_ptr leaves the ByteSource at its heap address, so the pointer given to
    // libsndfile stays valid.
    m_Bytes = std::move(bytes);
    m_File = file;
    m_Channels = uint32_t(info.channels);
    m_SampleRate = uint32_t(info.samplerate);
    m_Frames = info.frames > 0 ? uint64_t(info.frames) : 0;
    return true;
}

uint64_t Decoder::ReadFrames(float* out, uint64_t frames)
{
    if (!m_File)
        return 0;
    const sf_count_t read = sf_readf_float(m_File, out, sf_count_t(frames));
    return read > 0 ? uint64_t(read) : 0;
}

bool Decoder::SeekToFrame(uint64_t frame)
{
    return m_File && sf_seek(m_File, sf_count_t(frame), SEEK_SET) >= 0;
}

bool Decoder::DecodeAll(std::vector<float>& samples, std::string& error)
{
    // For stereo this is 536870912 / 8 = 67108864 frames, about 23 minutes at 48000 Hz.
    const uint64_t maxFrames = MaxDecodedBytes / (sizeof(float) * m_Channels);
    // Turns away a sound whose header already gives too many frames before anything is decoded;
    // the check in the loop catches one that decodes to more than its header says.
    if (m_Frames > maxFrames) {
        error = "more than 512 MiB of samples";
        return false;
    }
    samples.clear();
    constexpr uint64_t Chunk = 16384;
    uint64_t frames = 0;
    for (;;) {
        // Makes room for one more chunk after the frames decoded so far. A file of 20000 frames
        // reads 16384, then 3616, which is less than a chunk and ends the loop; the final resize
        // trims the buffer to 20000 frames.
        samples.resize(size_t(frames + Chunk) * m_Channels);
        const uint64_t read = ReadFrames(samples.data() + size_t(frames) * m_Channels, Chunk);
        frames += read;
        if (frames > maxFrames) {
            samples.clear();
            // clear keeps the capacity, so this asks for the large block to be given back as well.
            samples.shrink_to_fit();
            error = "more than 512 MiB of samples";
            return false;
        }
        if (read < Chunk)
            break;
    }
    samples.resize(size_t(frames) * m_Channels);
    samples.shrink_to_fit();
    return true;
}

} // namespace Tovin::Audio::Graph
