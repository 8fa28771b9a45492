;; Imports a function that WASI does not provide.
(module
  (import "env" "host_secret" (func $secret))
  (func (export "_start") (call $secret)))
