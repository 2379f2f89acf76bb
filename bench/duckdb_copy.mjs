// Copies a delimited file to CSV with DuckDB (every field as text), for the side-by-side bench.
// Usage: node duckdb_copy.mjs INPUT OUTPUT THREADS; exits non-zero when DuckDB refuses the file.
import { DuckDBInstance } from '@duckdb/node-api';

const [input, output, threads] = process.argv.slice(2);
const quoted = (text) => `'${text.replace(/'/g, "''")}'`;
const db = await DuckDBInstance.create(':memory:', { threads: String(threads) });
const connection = await db.connect();
await connection.run(`COPY (SELECT * FROM read_csv(${quoted(input)}, all_varchar = true, header = false))
                      TO ${quoted(output)} (FORMAT csv, HEADER false)`);
