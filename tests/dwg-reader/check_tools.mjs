// What the checks of our DWG files share: their arguments, the corpus as every corpus
// test finds it, and work spread over a few processes at a time.
import { existsSync, statSync } from 'node:fs';
import { resolve } from 'node:path';

export function arg(name) {
  const at = process.argv.indexOf(name);
  return at < 0 ? undefined : process.argv[at + 1] ?? '';
}

// $QUODRA_CORPUS, else $QUODRA_DEFAULT_CORPUS, which CTest hands over from the build.
export const corpusWhere = () => process.env.QUODRA_CORPUS || process.env.QUODRA_DEFAULT_CORPUS || '';

export function corpusDir() {
  const dir = corpusWhere() && resolve(corpusWhere());
  return dir && existsSync(dir) && statSync(dir).isDirectory() ? dir : null;
}

export const SKIPPED = 77;

// The exit code of a check that finds no corpus: skipped, or failed when one is required.
export function noCorpus() {
  if (process.env.QUODRA_REQUIRE_CORPUS === '1') {
    console.error(`QUODRA_REQUIRE_CORPUS=1 but there is no corpus at ${corpusWhere()} (set QUODRA_CORPUS to a corpus folder)`);
    return 1;
  }
  console.log(`corpus test skipped: no corpus at ${corpusWhere()} (set QUODRA_CORPUS to a corpus folder)`);
  return SKIPPED;
}

export async function inParallel(items, limit, work) {
  const out = new Array(items.length);
  let next = 0;
  const worker = async () => { for (let i; (i = next++) < items.length;) out[i] = await work(items[i]); };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker));
  return out;
}
