// The engine's Parquet reader: footer, schema, then every column it decodes over all row groups. Seeded
// with the project writer's files and the files the reader tests wrote.
#include <fstream>
#include <iterator>
#include <vector>

#include "Support/FuzzTarget.h"
#include "Support/MotionFixtures.h"
#include "Support/ParquetFixtures.h"
#include "Tovin/Parquet/Codecs.h"
#include "Tovin/Parquet/FileReader.h"
#include "Tovin/Parquet/FileWriter.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    Parquet::FileReader reader;
    if (!reader.OpenMemory(input, "input.parquet"))
        return;
    Parquet::ColumnData data;
    for (const Parquet::ColumnInfo& column : reader.Columns())
        if (column.Readable)
            reader.ReadColumn(column.Name, data);
}

void WriteSeeds(SeedWriter& seeds)
{
    Testing::DataRows rows = Testing::DataRows::Make(5, 3, 2);
    for (Parquet::Codec codec : {Parquet::Codec::Uncompressed, Parquet::Codec::Snappy, Parquet::Codec::Gzip,
                                 Parquet::Codec::Zstd}) {
        std::filesystem::path path = ScratchDirectory() / "seed.parquet";
        Parquet::FileWriter writer;
        writer.Open(path, rows.Schema(), {codec});
        std::vector<Parquet::ColumnView> columns = rows.Columns();
        writer.WriteTable(columns, 3);
        writer.Close();
        std::ifstream stream(path, std::ios::binary);
        seeds.Add("data-" + std::string(Parquet::CodecName(codec)) + ".parquet",
                  std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()));
    }
    Testing::MotionFile motion;
    motion.Frames = 4;
    seeds.Add("motion.parquet", motion.Bytes());
    // DuckDB's and hyparquet-writer's files of the reader tests, when they have run.
    seeds.AddTestOutputs("parquet", ".parquet");
}

} // namespace Tovin::Fuzzing
