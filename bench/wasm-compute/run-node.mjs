// Runs one benchmark module in node. A freestanding module: calls _start
// (which traps on a wrong result) and prints the checksum. A WASI module:
// runs it with node:wasi, the standard streams and the arguments after the
// module passed through, and exits with its status.
import { readFileSync } from 'node:fs';

const module = await WebAssembly.compile(readFileSync(process.argv[2]));
if (WebAssembly.Module.imports(module).some((i) => i.module === 'wasi_snapshot_preview1')) {
  const { WASI } = await import('node:wasi');
  const wasi = new WASI({ version: 'preview1', args: ['module', ...process.argv.slice(3)], env: {} });
  const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
  process.exitCode = wasi.start(instance);
} else {
  const instance = await WebAssembly.instantiate(module, {});
  instance.exports._start();
  console.log(instance.exports.checksum() >>> 0);
}
