  ;; Writes to standard error, then traps.
  (data (i32.const 4096) "about to fail\n")
  (func (export "_start")
    (call $write_cstr (i32.const 2) (i32.const 4096))
    unreachable))
