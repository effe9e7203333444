/*
 * Carries fonts from their source files into memory and into the asset pack, and back out of the
 * pack. Loading and packing both resolve the path with ConfinedSourceFile and take the bytes from
 * ReadFontFile, so the same size and face checks stand before either, and null Data tells them to
 * stop. Unpacking reads the name and the file in the order packing wrote them, through a reader
 * bounded to the record.
 */
#include "Tovin/Renderer/Assets/FontSerializer.h"

#include <string>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Assets/SourceFiles.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/FontAtlasGenerator.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Serialization/BoundedStreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

namespace {

// The font's file bytes; empty after an error when it cannot be read, is too large or is no font.
Buffer ReadFontFile(const std::filesystem::path& path)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    // The error has to be tested before the size: on failure file_size returns the largest
    // uintmax_t, which would otherwise be reported as an oversized font.
    if (error) {
        TV_CORE_ERROR_TAG("AssetManager", "Font '{}' cannot be read: {}", path.string(), error.message());
        return {};
    }
    // Tested before the file is read, so an oversized one is not brought into memory. The limit is
    // 64 << 20 = 67108864 bytes; a file of exactly that size passes.
    if (size > FontSerializer::MaxFileBytes) {
        TV_CORE_ERROR_TAG("AssetManager", "Font '{}': {} bytes are over the limit of {} MiB", path.string(), size,
                          FontSerializer::MaxFileBytes >> 20);
        return {};
    }
    Buffer bytes = FileSystem::ReadBytes(path);
    if (const std::string reason = FontAtlasGenerator::FaceError(bytes); !reason.empty()) {
        TV_CORE_ERROR_TAG("AssetManager", "Font '{}' is not a font file: {}", path.string(), reason);
        bytes.Release();
    }
    return bytes;
}

Ref<Asset> Refuse(const AssetPackAssetInfo& info, const std::string& what)
{
    TV_CORE_ERROR_TAG("AssetManager", "Pack record of asset {} (Font): {}", uint64_t(info.Handle), what);
    return nullptr;
}

} // namespace

bool FontSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    const std::optional<std::filesystem::path> path = ConfinedSourceFile(metadata, "Font");
    if (!path)
        return false;
    Buffer bytes = ReadFontFile(*path);
    if (!bytes.Data)
        return false;
    Ref<Font> font;
    if (Renderer::GetDevice())
        font = Ref<Font>::Create(path->stem().string(), bytes);
    else {
        bytes.Release();
        font = Ref<Font>::Create(*path, true);
    }
    font->Handle = metadata.Handle;
    asset = font;
    return true;
}

bool FontSerializer::SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const
{
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    // The source path comes from the editor manager's metadata; with another kind of manager the
    // cast gives null and nothing is packed.
    const auto* editor = dynamic_cast<const EditorAssetManager*>(manager.Raw());
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    if (!editor || !asset || asset->GetAssetType() != AssetType::Font)
        return false;
    const std::optional<std::filesystem::path> path = ConfinedSourceFile(editor->GetMetadata(handle), "Font");
    if (!path)
        return false;
    Buffer bytes = ReadFontFile(*path);
    if (!bytes.Data)
        return false;
    // Taken after the last failing return, so a refused font leaves the stream as it was. Size is
    // then the distance the stream moved.
    info.Offset = stream.GetStreamPosition();
    stream.WriteString(asset.As<Font>()->GetName());
    stream.WriteBuffer(bytes);
    bytes.Release();
    info.Size = stream.GetStreamPosition() - info.Offset;
    return true;
}

Ref<Asset> FontSerializer::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const
{
    BoundedStreamReader record(stream, info.PackedOffset, info.PackedSize);
    uint64_t nameSize = 0;
    record.ReadRaw(nameSize);
    if (!record)
        return Refuse(info, "the name's length passes the record's end");
    // Checked before the string is allocated, so a corrupt length cannot ask for more than 255
    // bytes.
    if (nameSize > MaxNameBytes)
        return Refuse(info, fmt::format("name length {} is over the limit of {}", nameSize, MaxNameBytes));
    std::string name(nameSize, '\0');
    record.ReadData(name.data(), nameSize);
    uint64_t fileSize = 0;
    record.ReadRaw(fileSize);
    if (!record)
        return Refuse(info, "the name passes the record's end");
    if (fileSize == 0)
        return Refuse(info, "file size 0 is below the minimum of 1");
    if (fileSize > MaxFileBytes)
        return Refuse(info, fmt::format("file size {} is over the limit of {}", fileSize, MaxFileBytes));
    // With a 5-byte name and a 1000-byte file the record holds 8 + 5 + 8 + 1000 = 1021 bytes. At
    // this point 1000 are left, so a stated size of 1001 is refused before ReadBuffer is asked for
    // it.
    if (fileSize > record.GetStreamSize())
        return Refuse(info, fmt::format("file size {} passes the record's end ({} bytes left)", fileSize, record.GetStreamSize()));
    Buffer bytes;
    record.ReadBuffer(bytes, fileSize);
    if (!bytes.Data || !record)
        return Refuse(info, "the file bytes could not be read");
    return Font::FontFromMemory(name, bytes);
}

} // namespace Tovin
