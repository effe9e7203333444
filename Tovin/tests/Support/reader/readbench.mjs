// Benchmark baseline of the engine's Parquet reader: DuckDB on one thread reads every column of a motion
// table into an in-memory table. "write" makes the table's file (one row per frame, the motion columns
// with values that change from frame to frame, as recorded motions do); "read" prints the milliseconds
// the read took.
// usage: node readbench.mjs write <out.parquet> <zstd|uncompressed> <frames> <bodies> <joints>
//        node readbench.mjs read <file.parquet>
import { DuckDBInstance } from '@duckdb/node-api';

const [mode, file, ...rest] = process.argv.slice(2);
const usage = () => {
  console.error('usage: node readbench.mjs write <out.parquet> <zstd|uncompressed> <frames> <bodies> <joints>\n' +
                '       node readbench.mjs read <file.parquet>');
  process.exit(2);
};
if (!file || (mode !== 'write' && mode !== 'read')) usage();
const path = `'${file.replaceAll("'", "''")}'`;
const instance = await DuckDBInstance.create(':memory:');
const connection = await instance.connect();
await connection.run('SET threads = 1');

if (mode === 'write') {
  const [codec, framesText, bodiesText, jointsText] = rest;
  const [frames, bodies, joints] = [framesText, bodiesText, jointsText].map(text => Number.parseInt(text, 10));
  if (!['zstd', 'uncompressed'].includes(codec) || !(frames > 0) || !(bodies > 0) || !(joints > 0)) usage();
  const vector = (...parts) => `[${parts.join(', ')}]::DOUBLE[]`;
  const perBody = value => `list_transform(range(${bodies}), j -> ${value})::DOUBLE[][]`;
  await connection.run(`COPY (select 50::BIGINT fps, ${joints}::BIGINT num_joints, ${bodies}::BIGINT num_bodies,
      ${perBody(vector('j + sin(0.01 * i + j)', '0.9 + 0.1 * cos(0.02 * i + j)', '0.01 * j * i'))} body_pos_w,
      ${perBody(vector('cos(0.005 * i + j)', '0.1 * sin(0.01 * i)', 'sin(0.005 * i + j)', '0.1 * cos(0.01 * i)'))} body_quat_w,
      ${perBody(vector('cos(0.01 * i + j)', '-0.2 * sin(0.02 * i + j)', '0.01 * j'))} body_lin_vel_w,
      ${perBody(vector('0.3 * sin(0.01 * i * j)', '0.25 * j', '-0.3 * cos(0.01 * i + j)'))} body_ang_vel_w,
      list_transform(range(${joints}), k -> sin(0.01 * i * (k + 1)))::DOUBLE[] joint_pos,
      list_transform(range(${joints}), k -> 0.01 * (k + 1) * cos(0.01 * i * (k + 1)))::DOUBLE[] joint_vel
    from range(${frames}) t(i)) TO ${path} (FORMAT parquet, COMPRESSION ${codec})`);
} else {
  const start = performance.now();
  await connection.run(`create table t as select * from read_parquet(${path})`);
  process.stdout.write(`${performance.now() - start}\n`);
}
