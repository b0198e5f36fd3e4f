// Our DWG files of every version we write, opened by an independent reader (LibreDWG
// built for WebAssembly): each must open without a critical error and hold the same
// entities, by type, as the drawing we saved (counted in its DXF save, with what that
// save could not keep), less at most what the DWG save said it could not write.
//
//   node dwg_reader_check.mjs --cli QUODRA_CLI --corpus
//       the corpus samples (DWG and their DXF twins), each saved at its own version;
//       exits 77 (skipped) without a corpus, and fails then under QUODRA_REQUIRE_CORPUS=1
//   node dwg_reader_check.mjs --cli QUODRA_CLI --every-kind SAMPLES_TOOL
//       the drawing with every kind we write, saved at every version
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { arg, corpusDir, inParallel, noCorpus } from './check_tools.mjs';

const run = promisify(execFile);
const here = dirname(fileURLToPath(import.meta.url));

// Kinds the reader's conversion to entities does not give back, from any file, so they
// cannot be checked with it.
// (It reads a helix's record, but gives no entity of it.)
const NOT_DECODED = new Set(['MESH', 'REGION', 'SECTION', 'PDFUNDERLAY', 'TRACE', 'POLYLINE_PFACE', 'POLYLINE_MESH',
                             'HELIX']);

// What the save writes in another form before 2007: a helix as the spline it carries, a
// multileader as a leader and its text.
function savedForm(kinds, year) {
  const out = { ...kinds };
  const move = (from, ...to) => {
    for (const t of to) out[t] = (out[t] ?? 0) + (out[from] ?? 0);
    delete out[from];
  };
  if (year < 2007) {
    move('HELIX', 'SPLINE');
    move('MULTILEADER', 'LEADER', 'MTEXT');
  }
  return out;
}

// Polylines by their form, as the reader names them.
const POLYLINE_FORMS = {
  AcDb2dPolyline: 'POLYLINE2D',
  AcDb3dPolyline: 'POLYLINE3D',
  AcDbPolyFaceMesh: 'POLYLINE_PFACE',
  AcDbPolygonMesh: 'POLYLINE_MESH',
};

const VERSIONS = { AC1015: 2000, AC1018: 2004, AC1021: 2007, AC1024: 2010, AC1027: 2013, AC1032: 2018 };

// Entities by type in an ASCII DXF file: model space and every layout (the ENTITIES
// section, and the blocks *Paper_Space…). Vertices and sequence ends belong to their
// polyline or insert; polylines are told apart by their form.
function dxfKinds(path) {
  const lines = readFileSync(path, 'latin1').split(/\r?\n/);
  const kinds = {};
  let section = '';
  let block = null; // the name of the block being read, once known
  let inBlock = false;
  let polyline = false; // a polyline's form is still to be seen
  for (let i = 0; i + 1 < lines.length; i += 2) {
    const code = lines[i].trim();
    const value = lines[i + 1].trim();
    if (polyline && code === '100' && POLYLINE_FORMS[value]) {
      kinds[POLYLINE_FORMS[value]] = (kinds[POLYLINE_FORMS[value]] ?? 0) + 1;
      polyline = false;
    }
    if (code === '0' && value === 'SECTION') {
      section = lines[i + 3]?.trim() ?? '';
      continue;
    }
    if (section === 'BLOCKS') {
      if (code === '0' && value === 'BLOCK') { inBlock = true; block = null; continue; }
      if (code === '0' && value === 'ENDBLK') { inBlock = false; block = null; continue; }
      if (inBlock && block === null && code === '2') { block = value; continue; }
    }
    if (code !== '0' || value === 'VERTEX' || value === 'SEQEND' || value === 'ENDSEC') continue;
    polyline = false;
    const counted = section === 'ENTITIES' || (section === 'BLOCKS' && /^\*paper_space/i.test(block ?? ''));
    if (!counted) continue;
    if (value === 'POLYLINE') polyline = true;
    else kinds[value] = (kinds[value] ?? 0) + 1;
  }
  return kinds;
}

async function readerKinds(file) {
  try {
    const { stdout } = await run(process.execPath, [join(here, 'read_dwg.mjs'), file], { maxBuffer: 1 << 24 });
    return JSON.parse(stdout.trim().split('\n').pop());
  } catch (e) {
    return { crash: (e.stderr || e.message || String(e)).split('\n').slice(0, 6).join('\n') };
  }
}

// Opens `input` in quodra-cli and saves it as DXF and as DWG of each version; gives
// the DXF's path, and for each DWG its path and what the save said it left out.
async function save(cli, dir, name, input, years) {
  const dxf = join(dir, `${name}.dxf`);
  const cmds = ['--cmd', `saveas ${JSON.stringify({ path: dxf })}`];
  const dwgs = years.map((year) => ({ year, path: join(dir, `${name}_${year}.dwg`) }));
  for (const d of dwgs) cmds.push('--cmd', `saveas ${JSON.stringify({ path: d.path, version: d.year })}`);
  const { stdout } = await run(cli, ['run', input, ...cmds], { maxBuffer: 1 << 26 });
  const results = stdout.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
  const notSaved = (path) => results.find((r) => r.path === path)?.notSaved ?? {};
  for (const d of dwgs) d.notSaved = notSaved(d.path);
  return { dxf, dxfNotSaved: notSaved(dxf), dwgs };
}

async function main() {
  const cli = arg('--cli');
  if (!cli || !existsSync(cli)) throw new Error('--cli must name the built quodra-cli');
  const dir = mkdtempSync(join(tmpdir(), 'quodra-dwg-reader-'));
  try {
    // [name, input file, versions to save]
    const inputs = [];
    if (process.argv.includes('--corpus')) {
      const corpus = corpusDir();
      if (!corpus) return noCorpus();
      for (const [acadver, year] of Object.entries(VERSIONS)) {
        inputs.push([`dwg_${acadver}`, join(corpus, `acadsharp/sample_${acadver}.dwg`), [year]]);
        inputs.push([`dxf_${acadver}`, join(corpus, `acadsharp/sample_${acadver}_ascii.dxf`), [year]]);
      }
    }
    const tool = arg('--every-kind');
    if (tool !== undefined) {
      await run(tool, [join(dir, 'samples')]);
      inputs.push(['every_kind', join(dir, 'samples/every_kind_2018.dxf'), Object.values(VERSIONS)]);
      // A drawing of one line, which the reader must open without any error at all.
      const plain = join(dir, 'plain.dxf');
      writeFileSync(plain, ['0', 'SECTION', '2', 'ENTITIES', '0', 'LINE', '8', '0', '10', '0', '20', '0', '30', '0',
                            '11', '10', '21', '0', '31', '0', '0', 'ENDSEC', '0', 'EOF', ''].join('\n'));
      inputs.push(['plain', plain, Object.values(VERSIONS)]);
    }
    if (inputs.length === 0) throw new Error('say --corpus or --every-kind SAMPLES_TOOL');

    const saved = await inParallel(inputs, 3, ([name, input, years]) => save(cli, dir, name, input, years));
    const checks = [];
    saved.forEach((s, i) => {
      // The drawing's entities: those of its DXF save and those that save could not keep.
      // What the DXF save could not keep may lie in a block, where the reader counts
      // nothing: it raises what the DWG may hold, not what it must.
      const ours = dxfKinds(s.dxf);
      for (const [k, n] of Object.entries(s.dxfNotSaved)) ours[k] = (ours[k] ?? 0) + n;
      for (const d of s.dwgs) checks.push({ name: inputs[i][0], ours, maybeInBlocks: s.dxfNotSaved, ...d });
    });
    const read = await inParallel(checks, Math.max(1, Math.min(6, availableParallelism() - 1)), (c) => readerKinds(c.path));

    let failed = 0;
    const overstated = []; // losses the save's message tells of that did not happen
    checks.forEach((c, i) => {
      const r = read[i];
      const label = `${c.name} as DWG ${c.year}`;
      const faults = [];
      if (r.crash) faults.push(`the reader failed: ${r.crash}`);
      else {
        if (r.error >= 128) faults.push(`critical error code: ${r.error}`);
        // (2007 files, in a container of their own, still give it 64: a value out of bounds.)
        else if (c.name === 'plain' && r.error !== 0 && c.year !== 2007) faults.push(`error code: ${r.error}`);
        const ours = savedForm(c.ours, c.year);
        const kinds = new Set([...Object.keys(ours), ...Object.keys(r.kinds)]);
        for (const k of [...kinds].sort()) {
          if (NOT_DECODED.has(k)) continue;
          // All of the drawing's, less at most what the save said it could not write.
          const all = ours[k] ?? 0;
          const kept = all - (c.notSaved[k] ?? 0);
          const least = kept - (c.maybeInBlocks[k] ?? 0);
          const got = r.kinds[k] ?? 0;
          if (got >= least && got <= all) {
            if (got > kept) overstated.push(`${label}: ${got - kept} ${k}`);
            continue;
          }
          faults.push(`${k}: ours ${all}${least < all ? ` (${all - least} said not saved)` : ''}, the reader's ${got}`);
        }
      }
      if (faults.length) {
        ++failed;
        console.log(`FAIL ${label}\n  ${faults.join('\n  ')}`);
      } else {
        const total = Object.values(r.kinds).reduce((a, b) => a + b, 0);
        console.log(`ok   ${label}: ${total} entities${r.error ? `, error code: ${r.error} (not critical)` : ''}`);
      }
    });
    if (overstated.length) console.log(`written although the save's message lists them as not saved:\n  ${overstated.join('\n  ')}`);
    return failed ? 1 : 0;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

main().then((code) => process.exit(code), (e) => { console.error(e.stack || String(e)); process.exit(1); });
