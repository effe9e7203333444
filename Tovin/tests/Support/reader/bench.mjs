// Benchmark baseline: DuckDB writes the recording benchmark's rows, held in an in-memory table, to one
// Parquet file on one thread. Prints the milliseconds the COPY took and the file's size in bytes.
// usage: node bench.mjs <out.parquet> <zstd|snappy> <rows> <rows per episode>
import { statSync } from 'node:fs';
import { DuckDBInstance } from '@duckdb/node-api';

const [out, codec, rowsText, episodeText] = process.argv.slice(2);
const rows = Number.parseInt(rowsText, 10);
const episode = Number.parseInt(episodeText, 10);
if (!out || !['zstd', 'snappy'].includes(codec) || !(rows > 0) || !(episode > 0)) {
  console.error('usage: node bench.mjs <out.parquet> <zstd|snappy> <rows> <rows per episode>');
  process.exit(2);
}
const instance = await DuckDBInstance.create(':memory:');
const connection = await instance.connect();
await connection.run('SET threads = 1');
await connection.run(`create table t as select
    i as "index", 1000::BIGINT as robot_id, ((i % ${episode}) / 30)::DOUBLE as "timestamp",
    i // ${episode} as episode_index, i % ${episode} as frame_index, 0::BIGINT as task_index,
    list_transform(range(7), k -> i * 0.5 + k * 0.01 - 1)::DOUBLE[] as action,
    list_transform(range(12), k -> i * 0.25 - k * 0.02)::DOUBLE[] as "observation.state"
  from range(${rows}) r(i)`);
const level = codec === 'zstd' ? ', COMPRESSION_LEVEL 1' : '';
const target = out.replaceAll("'", "''");
const start = performance.now();
await connection.run(`COPY t TO '${target}' (FORMAT parquet, COMPRESSION ${codec}${level}, ROW_GROUP_SIZE 50)`);
const elapsed = performance.now() - start;
process.stdout.write(`${elapsed} ${statSync(out).size}\n`);
