// Writes a motion table with hyparquet-writer, whose data pages are DATA_PAGE_V2 (which DuckDB never
// writes), so the engine's reader is checked on them against DuckDB's reading of the same file. Repeated
// values (fps, the counts) come out dictionary-encoded. Beside the motion columns: "edge" holds a null row,
// an empty list, null inner lists and null elements; "label" (text) and "record" (a struct) are only listed.
// usage: node write-v2.mjs <out.parquet> <snappy|gzip|uncompressed> <rows>
import { gzipSync } from 'node:zlib';
import { parquetWriteFile } from 'hyparquet-writer';

const [out, codecText, rowsText] = process.argv.slice(2);
const codecs = { snappy: 'SNAPPY', gzip: 'GZIP', uncompressed: 'UNCOMPRESSED' };
const rows = Number.parseInt(rowsText, 10);
if (!out || !(codecText in codecs) || !(rows > 0)) {
  console.error('usage: node write-v2.mjs <out.parquet> <snappy|gzip|uncompressed> <rows>');
  process.exit(2);
}

const range = (n, f) => Array.from({ length: n }, (_, k) => f(k));
// A list of lists of doubles (or a list of doubles when inner is false), every level nullable.
const list = (name, inner) => {
  const leaf = { name: 'element', type: 'DOUBLE', repetition_type: 'OPTIONAL' };
  const element = inner
    ? [{ name: 'element', repetition_type: 'OPTIONAL', converted_type: 'LIST', num_children: 1 },
       { name: 'list', repetition_type: 'REPEATED', num_children: 1 }, leaf]
    : [leaf];
  return [{ name, repetition_type: 'OPTIONAL', converted_type: 'LIST', num_children: 1 },
          { name: 'list', repetition_type: 'REPEATED', num_children: 1 }, ...element];
};
const int64 = name => ({ name, type: 'INT64', repetition_type: 'REQUIRED' });
const schema = [
  { name: 'root', num_children: 12 },
  int64('fps'), int64('num_joints'), int64('num_bodies'),
  ...list('body_pos_w', true), ...list('body_quat_w', true), ...list('body_lin_vel_w', true), ...list('body_ang_vel_w', true),
  ...list('joint_pos', false), ...list('joint_vel', false), ...list('edge', true),
  { name: 'label', type: 'BYTE_ARRAY', converted_type: 'UTF8', repetition_type: 'OPTIONAL' },
  { name: 'record', repetition_type: 'OPTIONAL', num_children: 1 },
  { name: 'a', type: 'INT64', repetition_type: 'OPTIONAL' },
];
const edges = [null, [], [[1.5, null], null, []]];
const columnData = [
  { name: 'fps', data: range(rows, i => BigInt(50 + (i % 3))) },
  { name: 'num_joints', data: range(rows, () => 2n) },
  { name: 'num_bodies', data: range(rows, () => 3n) },
  { name: 'body_pos_w', data: range(rows, i => range(3, j => [j, 0.5 + 0.01 * i, 0])) },
  { name: 'body_quat_w', data: range(rows, i => range(3, () => [0.6, 0, 0.8, i % 5])) },
  { name: 'body_lin_vel_w', data: range(rows, i => range(3, j => [0, 0.5, j * i])) },
  { name: 'body_ang_vel_w', data: range(rows, () => range(3, j => [0, 0, 0.25 * j])) },
  { name: 'joint_pos', data: range(rows, i => [0.01 * i, -0.02 * i]) },
  { name: 'joint_vel', data: range(rows, () => [0.5, -1]) },
  { name: 'edge', data: range(rows, i => (i % 5 < 3 ? edges[i % 5] : [[i], [-i, 2]])) },
  { name: 'label', data: range(rows, i => `text${i}`) },
  { name: 'record', data: range(rows, i => ({ a: BigInt(i) })) },
];
parquetWriteFile({
  filename: out,
  columnData,
  schema,
  codec: codecs[codecText],
  compressors: { GZIP: bytes => new Uint8Array(gzipSync(bytes)) },
});
