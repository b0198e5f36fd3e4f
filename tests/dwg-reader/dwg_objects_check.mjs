// Every DWG of the corpus opened in quodra-cli and saved as a DWG of its own version,
// read by an independent reader (LibreDWG built for WebAssembly): the saved file holds
// as many records as the original of each kind drawings keep their styles, materials,
// dynamic-block behaviour, associations, solids and attributes in.
//
//   node dwg_objects_check.mjs --cli QUODRA_CLI
//       exits 77 (skipped) without a corpus, and fails then under QUODRA_REQUIRE_CORPUS=1
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { arg, corpusDir, inParallel, noCorpus } from './check_tools.mjs';

const run = promisify(execFile);
const here = dirname(fileURLToPath(import.meta.url));
const YEARS = { AC1015: 2000, AC1018: 2004, AC1021: 2007, AC1024: 2010, AC1027: 2013, AC1032: 2018 };

// The kinds compared: a drawing's objects that the program keeps as they were read.
const KEPT = /^(VISUALSTYLE|MATERIAL|TABLESTYLE|MLEADERSTYLE|ACDBDETAILVIEWSTYLE|ACDBSECTIONVIEWSTYLE|DBCOLOR|ACAD_EVALUATION_GRAPH|ACDBASSOC.*|ACDB_.*|ACDBPERSSUBENTMANAGER|BLOCK(?!_CONTROL$|_HEADER$|$).*|ACSH_.*|HELIX)$/;
// Kinds the program makes again from its own model, from DWG as from DXF: a table's
// content and a table style's cell styles, annotation scale data.
const REMADE = /^(CELLSTYLEMAP|TABLECONTENT|TABLEGEOMETRY|ACDB_.*OBJECTCONTEXTDATA_CLASS)$/;
// Entities kept as the file holds them where no codec reads them, and attributes.
const KEPT_ENTITIES = /^(3DSOLID|REGION|BODY|ATTRIB|ATTDEF)$/;
// A solid's history and what hangs from it go with the solid, which the reader keeps
// only where it reads the solid's modeler data.
const WITH_SOLIDS = /^(ACSH_.*|ACAD_EVALUATION_GRAPH)$/;

function dwgFiles(dir) {
  const out = [];
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name);
    if (e.isDirectory()) out.push(...dwgFiles(p));
    else if (/\.dwg$/i.test(e.name)) out.push(p);
  }
  return out.sort();
}

// The file's records by type, as read_dwg.mjs counts them.
async function records(file) {
  try {
    const { stdout } = await run(process.execPath, [join(here, 'read_dwg.mjs'), file, '--objects'], { maxBuffer: 1 << 24 });
    const r = JSON.parse(stdout.trim().split('\n').pop());
    return { error: r.error, kinds: r.objects };
  } catch (e) {
    return { crash: (e.stderr || e.message || String(e)).split('\n').slice(0, 6).join('\n') };
  }
}

async function check(cli, dir, file) {
  const year = YEARS[readFileSync(file).subarray(0, 6).toString('latin1')];
  if (!year) return [`${basename(file)}: not a DWG version saved`];
  const out = join(dir, `${basename(file, '.dwg')}_${year}.dwg`);
  await run(cli, ['run', file, '--cmd', `saveas ${JSON.stringify({ path: out, version: String(year) })}`], {
    maxBuffer: 1 << 26,
  });
  const [before, after] = [await records(file), await records(out)];
  const faults = [];
  for (const [what, r] of [['the original', before], ['our save', after]]) {
    if (r.crash) faults.push(`the reader failed on ${what}: ${r.crash}`);
    else if (r.error >= 128) faults.push(`the reader's critical error code on ${what}: ${r.error}`);
  }
  if (faults.length) return faults.map((f) => `${basename(file)}: ${f}`);
  // Records the reader cannot name in the original may be some of those it names in ours.
  const unnamed = before.kinds.UNKNOWN_OBJ ?? 0;
  const solidsGone = (before.kinds['3DSOLID'] ?? 0) > (after.kinds['3DSOLID'] ?? 0);
  let spare = unnamed;
  for (const k of new Set([...Object.keys(before.kinds), ...Object.keys(after.kinds)])) {
    if (!(KEPT.test(k) || KEPT_ENTITIES.test(k)) || REMADE.test(k) || (solidsGone && WITH_SOLIDS.test(k))) continue;
    const had = before.kinds[k] ?? 0, has = after.kinds[k] ?? 0;
    if (has === had) continue;
    if (has > had && has - had <= spare) {
      spare -= has - had;
      continue;
    }
    faults.push(`${basename(file)} as DWG ${year}: ${k} ${had} in the original, ${has} in our save`);
  }
  return faults;
}

async function main() {
  const cli = arg('--cli');
  if (!cli || !existsSync(cli)) throw new Error('--cli must name the built quodra-cli');
  const corpus = corpusDir();
  if (!corpus) return noCorpus();
  const files = dwgFiles(corpus);
  const dir = mkdtempSync(join(tmpdir(), 'quodra-dwg-objects-'));
  try {
    const results = await inParallel(files, Math.max(1, Math.min(4, availableParallelism() - 1)), (f) => check(cli, dir, f));
    let failed = 0;
    results.forEach((faults, i) => {
      if (faults.length) {
        ++failed;
        console.log(`FAIL ${basename(files[i])}\n  ${faults.join('\n  ')}`);
      } else {
        console.log(`ok   ${basename(files[i])}`);
      }
    });
    return failed ? 1 : 0;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

main().then((code) => process.exit(code), (e) => { console.error(e.stack || String(e)); process.exit(1); });
