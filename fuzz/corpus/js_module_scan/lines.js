'a\
b' /* x
*/ export default function main() {}
export * as ns from 'lib';
