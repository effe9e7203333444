/*
 * Writes a project file as a bare run of binary values without names or markers, so the order and
 * width of the writes in WriteBody are the format itself. Write opens the file, hands the stream
 * to WriteBody and judges success by closing it.
 */
#include "PackTools/ProjectFileWriter.h"

#include <system_error>

#include "Tovin/Project/ProjectFile.h"
#include "Tovin/Serialization/FileStream.h"

namespace Tovin {

namespace {
    void WriteBody(StreamWriter& stream, const ProjectFile& file)
    {
        stream.WriteData(ProjectFile::Magic, 4);
        stream.WriteRaw(file.Version);
        stream.WriteRaw<uint64_t>(file.StartScene);
        stream.WriteRaw(file.StreamingThreshold);

        const PhysicsSettings& physics = file.Physics;
        stream.WriteRaw(physics.FixedTimestep);
        stream.WriteRaw(physics.Gravity.x);
        stream.WriteRaw(physics.Gravity.y);
        stream.WriteRaw(physics.Gravity.z);
        stream.WriteRaw(physics.PositionSolverIterations);
        stream.WriteRaw(physics.VelocitySolverIterations);
        stream.WriteRaw(physics.Reserved);

        // The names of all layers stand before the first collision rule, so every layer's name is
        // already known when a rule refers to one that comes later in the list.
        stream.WriteRaw(uint32_t(file.Layers.size()));
        for (const ProjectFile::Layer& layer : file.Layers)
            stream.WriteString(layer.Name);
        for (const ProjectFile::Layer& layer : file.Layers) {
            // Flags are written as an explicit byte, 0 or 1, so the format does not depend on how
            // bool is stored.
            stream.WriteRaw(uint8_t(layer.CollidesWithSelf ? 1 : 0));
            stream.WriteRaw(uint32_t(layer.CollidesWith.size()));
            for (const std::string& name : layer.CollidesWith)
                stream.WriteString(name);
        }

        stream.WriteRaw(uint32_t(file.Tags.size()));
        for (const ProjectFile::Tag& tag : file.Tags) {
            stream.WriteString(tag.Name);
            stream.WriteRaw(uint8_t(tag.Settings.Enabled ? 1 : 0));
            stream.WriteRaw(uint8_t(tag.Settings.LevelFilter));
        }

        // The network section only when it says something: a file that ends after the tags listens on the
        // default address, and older readers stop there.
        if (file.ListenAddress != ProjectFile::DefaultListenAddress)
            stream.WriteString(file.ListenAddress);
    }
}

bool ProjectFileWriter::Write(const std::filesystem::path& path, const ProjectFile& file)
{
    bool written = false;
    {
        FileStreamWriter stream(path);
        if (!stream.IsStreamGood())
            return false;
        WriteBody(stream, file);
        // Whether the bytes arrived is known only after closing. The block then ends the stream's
        // life before the removal below, since an open file cannot be deleted on some platforms.
        written = stream.Close();
    }
    if (!written) {
        // The error_code form does not throw; the caller gets false whether or not the removal
        // works.
        std::error_code error;
        std::filesystem::remove(path, error);
    }
    return written;
}

} // namespace Tovin
