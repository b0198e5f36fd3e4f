// Reads one DWG file with LibreDWG (built for WebAssembly) and prints one line of JSON:
// the reader's error code and, for each DIMASSOC object, its flags and the point
// references it holds, by point bit: the object snap, the handles of the objects the
// point lies on and of an intersection's second object, and whether a last point is kept.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Dwg_File_Type, LibreDwg } from '@mlightcad/libredwg-web';

const DWG_TYPE_DIMASSOC = 626;
const wasm = join(dirname(fileURLToPath(import.meta.url)), 'node_modules/@mlightcad/libredwg-web/wasm/');

let error = 0;
const warn = console.warn;
console.warn = (...args) => {
  const m = /error code:?\s*(\d+)/.exec(args.join(' '));
  if (m) error = Number(m[1]);
  else warn(...args);
};

const lib = await LibreDwg.create(wasm);
const data = lib.dwg_read_data(readFileSync(process.argv[2]), Dwg_File_Type.DWG);
const field = (p, name) => lib.dwg_dynapi_subclass_value(p, 'DIMASSOC_Ref', name).data;
const handles = (p, count, name) =>
  count > 0 ? lib.dwg_ptr_to_object_ref_ptr_array(field(p, name), count).map((r) => Number(lib.dwg_ref_get_absref(r))) : [];
const assocs = [];
if (data !== undefined && error < 128) {
  const size = lib.dwg_dynapi_subclass_size('DIMASSOC_Ref');
  for (const o of lib.dwg_getall_object_by_type(data, DWG_TYPE_DIMASSOC)) {
    const flags = lib.dwg_dynapi_entity_value(o, 'associativity').data;
    const base = lib.dwg_dynapi_entity_value(o, 'ref').data;
    const refs = {};
    // The reader keeps a point's reference at the index of its bit.
    for (let bit = 0; bit < 4; ++bit) {
      if (!(flags & (1 << bit))) continue;
      const p = base + bit * size;
      refs[bit] = {
        snap: field(p, 'osnap_type'),
        objects: handles(p, field(p, 'num_xrefs'), 'xrefs'),
        second: handles(p, field(p, 'num_intsectobj'), 'intsectobj'),
        lastPoint: field(p, 'has_lastpt_ref'),
      };
    }
    assocs.push({ flags, refs });
  }
}
process.stdout.write(JSON.stringify({ error, assocs }) + '\n');
