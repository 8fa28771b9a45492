;; Declares 4 MiB of memory to start with.
(module
  (memory 64)
  (func (export "_start")))
