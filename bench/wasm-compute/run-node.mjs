// Runs one freestanding benchmark module in node: calls _start (which traps
// on a wrong result) and prints the checksum.
import { readFileSync } from 'node:fs';

const { instance } = await WebAssembly.instantiate(readFileSync(process.argv[2]), {});
instance.exports._start();
console.log(instance.exports.checksum() >>> 0);
