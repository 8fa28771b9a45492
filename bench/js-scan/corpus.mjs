// Compares wm-js-scan with acorn over every .js file below a directory (see
// corpus.sh). Usage: node corpus.mjs WM_JS_SCAN DIR
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, relative } from 'node:path';

const require = createRequire(join(process.env.NODE_PATH, 'x.js'));
const acorn = require('acorn');
const [tool, root] = process.argv.slice(2);

// Differences that the scanner's own rules dictate, by file: each with its
// reason, and a unit test in tests/spec/js_module_test.cpp.
const expected = new Map([
]);

function jsFiles(dir) {
  const out = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) out.push(...jsFiles(path));
    else if (entry.isFile() && entry.name.endsWith('.js')) out.push(path);
  }
  return out.sort();
}

function acornSequence(text) {
  const program = acorn.parse(text, { ecmaVersion: 'latest', sourceType: 'module', locations: true });
  const out = [];
  for (const node of program.body) {
    const loads =
      node.type === 'ImportDeclaration' ||
      node.type === 'ExportAllDeclaration' ||
      (node.type === 'ExportNamedDeclaration' && node.source);
    if (loads) out.push(`${node.source.value}:${node.loc.start.line}`);
  }
  return out;
}

function scannerSequence(path) {
  let stdout;
  try {
    stdout = execFileSync(tool, ['--exports', path], { encoding: 'utf8' });
  } catch (e) {
    if (e.status !== 3) throw e;
    stdout = e.stdout;
  }
  const result = JSON.parse(stdout);
  if (result.errors) {
    return result.errors.map((e) =>
      e.kind === 'invalid_module_name' ? `${e.specifier}:${e.line}` : `<${e.kind} ${e.message ?? ''}>:${e.line}`,
    );
  }
  const statements = [
    ...result.imports,
    ...result.exports.filter((e) => e.specifier !== undefined),
  ].sort((a, b) => a.start - b.start);
  return statements.map((s) => `${s.specifier}:${s.line}`);
}

let files = 0;
let statements = 0;
let differences = 0;
let excused = 0;
for (const path of jsFiles(root)) {
  const name = relative(root, path);
  const want = acornSequence(readFileSync(path, 'utf8'));
  const got = scannerSequence(path);
  files += 1;
  statements += want.length;
  if (JSON.stringify(want) === JSON.stringify(got)) continue;
  if (expected.has(name)) {
    excused += 1;
    console.log(`expected difference in ${name}: ${expected.get(name)}`);
    continue;
  }
  differences += 1;
  console.log(`DIFFERENCE in ${name}`);
  console.log(`  acorn:   ${want.join(' ')}`);
  console.log(`  scanner: ${got.join(' ')}`);
}
console.log(`${files} files, ${statements} statements, ${differences} differences, ${excused} expected`);
process.exit(differences === 0 ? 0 : 1);
