/*
 * Turns an audio file's metadata into an AudioFile, filled in by a reader function that all
 * serializer instances share.
 */
#include "Tovin/Audio/Assets/AudioFileSourceSerializer.h"

#include "Tovin/Asset/AssetMetadata.h"

namespace Tovin {

namespace {
    AudioFileSourceSerializer::FileInfoReader s_FileInfoReader = nullptr;
}

void AudioFileSourceSerializer::SetFileInfoReader(FileInfoReader reader) { s_FileInfoReader = reader; }

bool AudioFileSourceSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    Ref<AudioFile> file = AudioFile::Create();
    // The result is ignored: without a reader, or when it fails, the new file's initial values
    // stand.
    if (s_FileInfoReader)
        s_FileInfoReader(metadata, *file);
    // Set after the reader has run, so the metadata's handle wins.
    file->Handle = metadata.Handle;
    asset = file;
    return true;
}

} // namespace Tovin
