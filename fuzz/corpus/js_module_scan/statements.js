import x, { a as b, c } from 'shared-steps';
export const { a, b: [c, ...d] } = o, e = 1;
const t = `${ {a: 1} }` / 2; y = /im[/]port/g;
