/*
 * Reads the properties of a sound file with the reader that matches its extension. Both public
 * overloads end in one helper, which takes the path that tells the kind apart from the path that
 * is opened.
 */
#include "Tovin/Audio/AudioFileInfo.h"

#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Project/Project.h"

namespace Tovin::Audio {

namespace {

// The kind is told by `named`, the bytes are read from `file`.
std::optional<AudioFileInfo> ReadByExtension(const std::filesystem::path& named, const std::filesystem::path& file)
{
    const std::filesystem::path extension = named.extension();
    if (extension == ".wav")
        return ReadWavInfo(file);
    if (extension == ".ogg")
        return ReadOggInfo(file);
    return std::nullopt;
}

} // namespace

std::optional<AudioFileInfo> GetAudioFileInfo(const std::filesystem::path& path) { return ReadByExtension(path, path); }

std::optional<AudioFileInfo> GetAudioFileInfo(const AssetMetadata& metadata)
{
    // The cast gives null for any other kind of manager, and the result is then empty.
    auto* editor = dynamic_cast<EditorAssetManager*>(Project::GetAssetManager().Raw());
    if (!editor)
        return std::nullopt;
    const std::optional<std::filesystem::path> path = editor->GetFileSystemPath(metadata);
    if (!path)
        return std::nullopt;
    // The extension is taken from the metadata's own path, so the resolved path has no say in
    // which reader runs.
    return ReadByExtension(metadata.FilePath, *path);
}

} // namespace Tovin::Audio
