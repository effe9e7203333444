// The tests' Parquet reader: footer, schema, row groups, every codec's pages, levels and values.
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "Support/FuzzTarget.h"
#include "Support/ParquetFixtures.h"
#include "Support/ParquetTestReader.h"
#include "Tovin/Parquet/Codecs.h"
#include "Tovin/Parquet/FileWriter.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    // Only std::runtime_error counts as a refusal; an exception of another type leaves Run and
    // ends the process.
    try {
        Testing::ParseParquet(input);
    } catch (const std::runtime_error&) {
        // Refused with a message: the reader's answer to a malformed file.
    }
}

namespace {
// One file of the writer, as bytes.
template <typename Rows>
std::vector<uint8_t> Written(const Rows& rows, const Parquet::Schema& schema, Parquet::Codec codec)
{
    // Each call reuses this path, which works because the bytes are read back before the next seed
    // is written.
    std::filesystem::path path = ScratchDirectory() / "seed.parquet";
    Parquet::FileWriter writer;
    writer.Open(path, schema, {codec});
    std::vector<Parquet::ColumnView> columns = rows.Columns();
    writer.WriteTable(columns, 3);
    // Closed before the file is read back: a Parquet file ends with its footer, so an open one
    // could still be incomplete.
    writer.Close();
    std::ifstream stream(path, std::ios::binary);
    // The iterator pair copies the stream to its end, turning each char into a uint8_t.
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}
} // namespace

void WriteSeeds(SeedWriter& seeds)
{
    Testing::DataRows data = Testing::DataRows::Make(5, 3, 2);
    // The same rows are written once per codec, so these seeds share their values and schema and
    // differ in how the pages are compressed.
    for (Parquet::Codec codec : {Parquet::Codec::Uncompressed, Parquet::Codec::Snappy, Parquet::Codec::Gzip,
                                 Parquet::Codec::Zstd})
        seeds.Add("data-" + std::string(Parquet::CodecName(codec)) + ".parquet", Written(data, data.Schema(), codec));
    seeds.Add("episodes.parquet",
              Written(Testing::EpisodeRows::Make(8), Testing::EpisodeRows::Schema(), Parquet::Codec::Uncompressed));
    // The second name has bytes outside ASCII, so the text column holds more than plain letters.
    Testing::TaskRows tasks = Testing::TaskRows::Make({"Default Task", "\xC3\xA9"});
    seeds.Add("tasks.parquet", Written(tasks, Testing::TaskRows::Schema(), Parquet::Codec::Uncompressed));
    Testing::DataRows empty = Testing::DataRows::Make(4, 0, 1);
    seeds.Add("empty-lists.parquet", Written(empty, empty.Schema(), Parquet::Codec::Uncompressed));
}

} // namespace Tovin::Fuzzing
