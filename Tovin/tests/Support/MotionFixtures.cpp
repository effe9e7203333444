/*
 * Generates a motion table from the struct's fields, writes it as a Parquet file with one row
 * group and can return that file's bytes. The values are first laid out flat, row after row, then
 * wrapped in column views whose list shapes match the schema fields.
 */
#include "Support/MotionFixtures.h"

#include <fstream>
#include <iterator>

#include "Support/ParquetFixtures.h"
#include "Tovin/Parquet/FileWriter.h"

namespace Tovin::Testing {

using namespace Parquet;

std::filesystem::path MotionFile::Write(const std::string& name) const
{
    const size_t frames = size_t(Frames), joints = size_t(Joints), bodies = size_t(Bodies);
    // The override changes just the num_bodies column; the list widths keep following Bodies, so
    // the two can disagree on purpose.
    std::vector<int64_t> fps(frames, Fps), numJoints(frames, Joints), numBodies(frames, NumBodies.value_or(Bodies));
    std::vector<double> jointPos, jointVel, pos, quat, lin, ang;
    for (size_t i = 0; i < frames; ++i) {
        for (size_t k = 0; k < joints; ++k) {
            const double sign = k % 2 ? -1.0 : 1.0;
            // Row 3, joint 1 gives 0.01 * 3 * 2 * -1 = -0.06, and its velocity is -1.0 in every
            // row.
            jointPos.push_back(0.01 * double(i) * double(k + 1) * sign);
            jointVel.push_back(0.5 * double(k + 1) * sign);
        }
        for (size_t j = 0; j < bodies; ++j) {
            pos.insert(pos.end(), {double(j), 0.5 + 0.01 * double(i), 0.0});
            // Copies the first QuatWidth components, so QuatWidth must not exceed Quat.size().
            quat.insert(quat.end(), Quat.begin(), Quat.begin() + QuatWidth);
            lin.insert(lin.end(), {0.0, 0.5, 0.0});
            ang.insert(ang.end(), {0.0, 0.0, 0.25 * double(j)});
        }
    }
    Schema schema;
    std::vector<ColumnView> columns;
    // Adds field and view together, so both lists keep the same order and length when a column is
    // left out.
    auto add = [&](const char* column, Field field, ColumnView view) {
        if (Without.contains(column))
            return;
        field.Name = column;
        schema.Fields.push_back(field);
        columns.push_back(view);
    };
    const int32_t b = int32_t(Bodies), jw = int32_t(Joints);
    add("fps", {"", ColumnType::Int64}, ColumnView::Int64(fps));
    add("num_joints", {"", ColumnType::Int64}, ColumnView::Int64(numJoints));
    add("num_bodies", {"", ColumnType::Int64}, ColumnView::Int64(numBodies));
    // Both shapes use the same flat data: with 3 bodies a row is either one list of 9 numbers or 3
    // lists of 3.
    if (FlatPositions)
        add("body_pos_w", {"", ColumnType::DoubleList, 3 * b}, ColumnView::DoubleList(pos, 3 * b));
    else
        add("body_pos_w", {"", ColumnType::DoubleListList, b, 3}, ColumnView::DoubleListList(pos, b, 3));
    add("body_quat_w", {"", ColumnType::DoubleListList, b, QuatWidth}, ColumnView::DoubleListList(quat, b, QuatWidth));
    add("body_lin_vel_w", {"", ColumnType::DoubleListList, b, 3}, ColumnView::DoubleListList(lin, b, 3));
    add("body_ang_vel_w", {"", ColumnType::DoubleListList, b, 3}, ColumnView::DoubleListList(ang, b, 3));
    add("joint_pos", {"", ColumnType::DoubleList, jw}, ColumnView::DoubleList(jointPos, jw));
    add("joint_vel", {"", ColumnType::DoubleList, jw}, ColumnView::DoubleList(jointVel, jw));
    const std::filesystem::path path = Testing::ParquetOutputDirectory() / (name + ".parquet");
    FileWriter writer;
    // The first step that fails stops the chain, and the caller gets an empty path.
    if (!writer.Open(path, schema, {Codec::Zstd}) || !writer.WriteRowGroup(columns) || !writer.Close())
        return {};
    return path;
}

std::vector<uint8_t> MotionFile::Bytes() const
{
    // Goes through a file of fixed name, so calls share one path. After a failed write the stream
    // does not open and the result is empty.
    std::ifstream stream(Write("motion-bytes"), std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

} // namespace Tovin::Testing
