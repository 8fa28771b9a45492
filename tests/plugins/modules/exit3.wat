  ;; Complains on standard error (with one byte that is not UTF-8) and exits with 3.
  (data (i32.const 4096) "bad config \ff\n")
  (func (export "_start")
    (call $write_cstr (i32.const 2) (i32.const 4096))
    (call $proc_exit (i32.const 3))))
