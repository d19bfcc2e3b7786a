// Prints every row of one table of an Access file as one JSON object per line, read by the
// npm package mdb-reader (an implementation independent of ours).
// Usage: node dump-table.mjs FILE TABLE     (exit status 2 on any read error)
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const [file, tableName] = process.argv.slice(2);
try {
  const reader = new MDBReader(readFileSync(file));
  if (!tableName) {
    console.log(JSON.stringify(reader.getTableNames()));
  } else {
    const table = reader.getTable(tableName);
    for (const row of table.getData()) {
      console.log(JSON.stringify(row));
    }
  }
} catch (e) {
  console.error(`mdb-reader: ${e.message}`);
  process.exit(2);
}
