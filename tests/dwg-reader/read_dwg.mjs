// Reads one DWG file with LibreDWG (built for WebAssembly) and prints one line of JSON:
// the reader's error code (0 when clean; bits from 128 up are critical) and the
// entities of model space and the layouts, counted by type; with --objects also every
// record of the file counted by its DXF type name (`objects`). One file per process,
// since the reader's state does not always survive a second file in the same instance.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Dwg_File_Type, LibreDwg } from '@mlightcad/libredwg-web';

const file = process.argv[2];
const wasm = join(dirname(fileURLToPath(import.meta.url)), 'node_modules/@mlightcad/libredwg-web/wasm/');

// The wrapper tells the error code only on the console ("Open dwg file with error code: N").
let error = 0;
const warn = console.warn;
console.warn = (...args) => {
  const text = args.join(' ');
  const m = /error code:?\s*(\d+)/.exec(text);
  if (m) error = Number(m[1]);
  else warn(...args);
};

const lib = await LibreDwg.create(wasm);
const data = lib.dwg_read_data(readFileSync(file), Dwg_File_Type.DWG);
const kinds = {};
if (data !== undefined && error < 128) {
  const db = lib.convert(data);
  for (const e of db.entities) kinds[e.type] = (kinds[e.type] ?? 0) + 1;
}
const result = { error, kinds };
if (process.argv.includes('--objects')) {
  result.objects = {};
  if (data !== undefined && error < 128) {
    const n = lib.dwg_get_num_objects(data);
    for (let i = 0; i < n; i++) {
      const name = lib.dwg_object_get_dxfname(lib.dwg_get_object(data, i));
      result.objects[name] = (result.objects[name] ?? 0) + 1;
    }
  }
}
process.stdout.write(JSON.stringify(result) + '\n');
