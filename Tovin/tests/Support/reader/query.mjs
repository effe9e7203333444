// Runs one SQL statement in an in-memory database and prints its rows as JSON: BIGINT as decimal
// strings, DOUBLE as numbers, lists as arrays, NULL as null. A failed statement prints its error on
// standard error and exits 1.
import { DuckDBInstance } from '@duckdb/node-api';

const sql = process.argv[2];
if (sql === undefined) {
  console.error('usage: node query.mjs <sql>');
  process.exit(2);
}
try {
  const instance = await DuckDBInstance.create(':memory:');
  const connection = await instance.connect();
  const reader = await connection.runAndReadAll(sql);
  process.stdout.write(JSON.stringify(reader.getRowObjectsJson()) + '\n');
} catch (error) {
  console.error(String(error && error.message ? error.message : error));
  process.exit(1);
}
