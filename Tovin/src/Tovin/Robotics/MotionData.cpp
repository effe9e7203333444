/*
 * Turns a Parquet table with one row per frame into flat float arrays and hands out bounds-checked
 * rows of them. Both load entry points clear the old motion, open a reader and run a short-lived
 * Loader, which reads the counts, checks the total size, allocates zero-filled arrays and then
 * fills them column by column. The counts set before filling serve as loop bounds there and as
 * index limits in the row accessors. A missing or misshapen column is logged and leaves its zeros,
 * while a failed column read clears the whole motion and ends the load.
 */
#include "Tovin/Robotics/MotionData.h"

#include <algorithm>
#include <optional>

#include "Tovin/Core/Log.h"
#include "Tovin/Parquet/FileReader.h"

namespace Tovin::Robotics {

namespace {

// Names a column's type for error messages, wrapping the leaf once per list level: a double at
// ListDepth 2 gives "list<list<double>>".
std::string ShapeName(const Parquet::ColumnInfo& column)
{
    // Byte arrays are let through even when unreadable, so the default case below can call them
    // "binary".
    if (!column.Readable && column.Type != Parquet::PhysicalType::ByteArray)
        return "a group";
    std::string leaf;
    switch (column.Type) {
    case Parquet::PhysicalType::Boolean:
        leaf = "boolean";
        break;
    case Parquet::PhysicalType::Int32:
        leaf = "int32";
        break;
    case Parquet::PhysicalType::Int64:
        leaf = "int64";
        break;
    case Parquet::PhysicalType::Float:
        leaf = "float";
        break;
    case Parquet::PhysicalType::Double:
        leaf = "double";
        break;
    default:
        leaf = "binary";
    }
    for (int32_t depth = 0; depth < column.ListDepth; ++depth)
        leaf = "list<" + leaf + ">";
    return leaf;
}

bool IsInteger(Parquet::PhysicalType type) { return type == Parquet::PhysicalType::Int32 || type == Parquet::PhysicalType::Int64; }
bool IsFloating(Parquet::PhysicalType type) { return type == Parquet::PhysicalType::Float || type == Parquet::PhysicalType::Double; }

} // namespace

// One load: the reader, the column being read and where the first short inner list was.
class MotionData::Loader {
public:
    // Data and reader are held by reference, so both must outlive the loader; the name is copied.
    Loader(MotionData& data, Parquet::FileReader& reader, std::string name) : m_Data(data), m_Reader(reader), m_Name(std::move(name)) {}

    bool Run();

private:
    // The column's first value as its low 32 bits; 0 when the column is missing or of another shape.
    bool ReadCount(const char* column, int32_t& value);
    // The column as the shape asks (list depth, floating leaves); null with its message when missing or
    // of another shape, after a failed read (with loadFailed).
    const Parquet::ColumnData* Column(const char* name, int32_t depth, bool& loadFailed);
    bool FillBodies(const char* name, std::vector<float>& values, bool quaternion);
    bool FillJoints(const char* name, std::vector<float>& values);
    void Fail(const std::string& message);

    MotionData& m_Data;
    Parquet::FileReader& m_Reader;
    // Used in the messages of Run about counts and size; the column messages name the column
    // instead.
    std::string m_Name;
    // One buffer serves every column, so a pointer returned by Column() is good only until the
    // next ReadColumn.
    Parquet::ColumnData m_Column;
};

// Also empties the motion, so a caller must return at once and not write to arrays it held before.
void MotionData::Loader::Fail(const std::string& message)
{
    TV_CORE_ERROR("[MotionData] Load failed: {}", message);
    m_Data.Clear();
}

// False only when the read itself fails. A missing column gives 0 silently, and one of another
// shape gives 0 with an error, so the load goes on in both cases.
bool MotionData::Loader::ReadCount(const char* name, int32_t& value)
{
    value = 0;
    bool loadFailed = false;
    const int32_t index = m_Reader.FindColumn(name);
    if (index < 0)
        return true;
    const Parquet::ColumnInfo& info = m_Reader.Columns()[size_t(index)];
    if (!info.Readable || info.ListDepth != 0 || !IsInteger(info.Type)) {
        TV_CORE_ERROR("[MotionData] Column '{}' is {}; an integer expected", name, ShapeName(info));
        return true;
    }
    if (Parquet::Status status = m_Reader.ReadColumn(name, m_Column); !status) {
        Fail(status.Message);
        loadFailed = true;
        return false;
    }
    // Both integer widths are read from Int64s. Going through unsigned keeps the low 32 bits:
    // 4294967298 becomes 2, and 2147483648 becomes -2147483648, which Run rejects for the joint
    // and body counts. A null first value leaves 0.
    if (!m_Column.Int64s.empty() && m_Column.ValueValidity[0])
        value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(m_Column.Int64s[0])));
    return !loadFailed;
}

// A null result has two meanings, told apart by loadFailed: false means carry on with zeros, true
// means the motion has already been cleared.
const Parquet::ColumnData* MotionData::Loader::Column(const char* name, int32_t depth, bool& loadFailed)
{
    loadFailed = false;
    const int32_t index = m_Reader.FindColumn(name);
    if (index < 0) {
        TV_CORE_ERROR("[MotionData] Missing column: {}", name);
        return nullptr;
    }
    const Parquet::ColumnInfo& info = m_Reader.Columns()[size_t(index)];
    if (!info.Readable || info.ListDepth != depth || !IsFloating(info.Type)) {
        TV_CORE_ERROR("[MotionData] Column '{}' is {}; {} expected", name, ShapeName(info),
                      depth == 2 ? "list<list<double>>" : "list<double>");
        return nullptr;
    }
    if (Parquet::Status status = m_Reader.ReadColumn(name, m_Column); !status) {
        Fail(status.Message);
        loadFailed = true;
        return nullptr;
    }
    return &m_Column;
}

// Copies a column of rows, bodies and components into values, which Run has sized to frames x
// bodies x width.
bool MotionData::Loader::FillBodies(const char* name, std::vector<float>& values, bool quaternion)
{
    bool loadFailed = false;
    const Parquet::ColumnData* column = Column(name, 2, loadFailed);
    if (!column)
        return !loadFailed;
    const size_t width = quaternion ? 4 : 3;
    const size_t bodies = size_t(m_Data.m_Bodies);
    uint64_t shortLists = 0;
    std::string firstShort;
    for (size_t row = 0; row < size_t(m_Data.m_Frames); ++row) {
        const uint64_t first = column->RowOffsets[row];
        // Lists beyond the body count are ignored so that writes stay inside the row; bodies
        // without a list, or with a null one, keep their zeros, orientations included.
        const uint64_t lists = std::min<uint64_t>(column->RowOffsets[row + 1] - first, bodies);
        for (uint64_t body = 0; body < lists; ++body) {
            const uint64_t list = first + body;
            if (!column->InnerValidity[list])
                continue;
            const uint64_t begin = column->InnerOffsets[list];
            const uint64_t count = column->InnerOffsets[list + 1] - begin;
            // The counter rises only for short lists, and the first one alone is described, so a
            // column gives at most one warning.
            if (count < width && shortLists++ == 0)
                firstShort = fmt::format("row {} body {} holds {} values, {} expected", row, body, count, width);
            float read[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (uint64_t k = 0; k < std::min<uint64_t>(count, width); ++k)
                read[k] = static_cast<float>(column->Doubles[begin + k]); // a null element's slot holds 0
            // With 3 bodies and width 4, row 2 body 1 starts at (2 * 3 + 1) * 4 = 28.
            float* out = values.data() + (row * bodies + body) * width;
            if (quaternion) { // stored w, x, y, z
                // Moves w to the end: a stored 1, 0, 0, 0 becomes 0, 0, 0, 1.
                out[0] = read[1];
                out[1] = read[2];
                out[2] = read[3];
                out[3] = read[0];
            } else {
                std::copy(read, read + 3, out);
            }
        }
    }
    if (shortLists > 0)
        TV_CORE_WARN("[MotionData] Column '{}' {}; {} such lists read with zeros", name, firstShort, shortLists);
    return true;
}

// Short rows keep zeros at their end and long ones are cut, both without a warning. With 3 joints,
// a row 2 of two values fills slots 6 and 7 and leaves 8 at zero.
bool MotionData::Loader::FillJoints(const char* name, std::vector<float>& values)
{
    bool loadFailed = false;
    const Parquet::ColumnData* column = Column(name, 1, loadFailed);
    if (!column)
        return !loadFailed;
    const size_t joints = size_t(m_Data.m_Joints);
    for (size_t row = 0; row < size_t(m_Data.m_Frames); ++row) {
        const uint64_t first = column->RowOffsets[row];
        const uint64_t count = std::min<uint64_t>(column->RowOffsets[row + 1] - first, joints);
        for (uint64_t k = 0; k < count; ++k)
            values[row * joints + k] = static_cast<float>(column->Doubles[first + k]);
    }
    return true;
}

bool MotionData::Loader::Run()
{
    const uint64_t rows = m_Reader.RowCount();
    if (rows == 0) {
        TV_CORE_ERROR("[MotionData] Empty table");
        return false;
    }
    int32_t fps = 0, joints = 0, bodies = 0;
    if (!ReadCount("fps", fps) || !ReadCount("num_joints", joints) || !ReadCount("num_bodies", bodies))
        return false;
    // A negative count would turn into a huge number in the unsigned size arithmetic below.
    for (const auto& [name, value] : {std::pair{"num_joints", joints}, std::pair{"num_bodies", bodies}})
        if (value < 0) {
            Fail(fmt::format("'{}': column '{}' holds {}, 0 or more expected", m_Name, name, value));
            return false;
        }
    // The reader caps rows well below 2^31.
    const uint64_t bytes = rows * (13 * uint64_t(bodies) + 2 * uint64_t(joints)) * sizeof(float);
    // Checked before anything is allocated. The 13 floats per body are 3 + 4 + 3 + 3, the 2 per
    // joint position and velocity: 1000 frames of 30 bodies and 29 joints need 1000 * 448 * 4 =
    // 1792000 bytes.
    if (bytes > kMaxBytes) {
        Fail(fmt::format("'{}': {} frames of {} bodies and {} joints need {} bytes, over the limit of {}", m_Name, rows,
                         bodies, joints, bytes, kMaxBytes));
        return false;
    }
    // Must be set before the fills, which take their loop bounds from these members.
    m_Data.m_Frames = int32_t(rows);
    m_Data.m_Fps = fps;
    m_Data.m_Joints = joints;
    m_Data.m_Bodies = bodies;
    TV_CORE_INFO("[MotionData] Loading {} frames, {} joints, {} bodies at {} FPS", rows, joints, bodies, fps);

    const size_t jointValues = size_t(rows) * size_t(joints), bodyRows = size_t(rows) * size_t(bodies);
    // The zeros are the final values wherever a column, row or list supplies nothing.
    m_Data.m_JointPositions.assign(jointValues, 0.0f);
    m_Data.m_JointVelocities.assign(jointValues, 0.0f);
    m_Data.m_BodyPositions.assign(bodyRows * 3, 0.0f);
    m_Data.m_BodyOrientations.assign(bodyRows * 4, 0.0f);
    m_Data.m_BodyLinearVelocities.assign(bodyRows * 3, 0.0f);
    m_Data.m_BodyAngularVelocities.assign(bodyRows * 3, 0.0f);

    // Stops at the first failed read, by which time Fail has emptied everything, including columns
    // already filled.
    if (!FillBodies("body_pos_w", m_Data.m_BodyPositions, false) || !FillBodies("body_quat_w", m_Data.m_BodyOrientations, true) ||
        !FillBodies("body_lin_vel_w", m_Data.m_BodyLinearVelocities, false) ||
        !FillBodies("body_ang_vel_w", m_Data.m_BodyAngularVelocities, false) ||
        !FillJoints("joint_pos", m_Data.m_JointPositions) || !FillJoints("joint_vel", m_Data.m_JointVelocities))
        return false;
    TV_CORE_INFO("[MotionData] Load successful");
    return true;
}

void MotionData::Clear()
{
    m_Fps = m_Frames = m_Joints = m_Bodies = 0;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    for (std::vector<float>* values : {&m_JointPositions, &m_JointVelocities, &m_BodyPositions, &m_BodyOrientations,
                                       &m_BodyLinearVelocities, &m_BodyAngularVelocities})
        std::vector<float>().swap(*values);
}

bool MotionData::Load(const std::filesystem::path& path)
{
    // Done before opening, so a file that cannot be opened also leaves an empty motion.
    Clear();
    Parquet::FileReader reader;
    if (Parquet::Status status = reader.Open(path); !status) {
        TV_CORE_ERROR("[MotionData] Load failed: {}", status.Message);
        return false;
    }
    return Loader(*this, reader, path.string()).Run();
}

bool MotionData::LoadFromMemory(std::span<const uint8_t> bytes, const std::string& name)
{
    Clear();
    Parquet::FileReader reader;
    if (Parquet::Status status = reader.OpenMemory(bytes, name); !status) {
        TV_CORE_ERROR("[MotionData] Load failed: {}", status.Message);
        return false;
    }
    return Loader(*this, reader, name).Run();
}

// The pointer goes into the array itself and is invalid after the next load. A cleared motion has
// 0 frames, so every index gives null.
const float* MotionData::BodyRow(const std::vector<float>& values, size_t width, int32_t frame, int32_t body) const
{
    if (frame < 0 || frame >= m_Frames || body < 0 || body >= m_Bodies)
        return nullptr;
    return values.data() + (size_t(frame) * size_t(m_Bodies) + size_t(body)) * width;
}

// With 3 joints, frame 2 is the three values from index 6; like the body pointers, the span ends
// with the next load.
std::span<const float> MotionData::JointRow(const std::vector<float>& values, int32_t frame) const
{
    if (frame < 0 || frame >= m_Frames || m_Joints == 0)
        return {};
    return {values.data() + size_t(frame) * size_t(m_Joints), size_t(m_Joints)};
}

} // namespace Tovin::Robotics
