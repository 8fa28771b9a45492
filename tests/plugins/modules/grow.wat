  ;; Asks for 2 MiB more memory; exits with 7 when that is refused.
  (data (i32.const 4096) "memory growth refused\n")
  (func (export "_start")
    (if (i32.eq (memory.grow (i32.const 32)) (i32.const -1))
      (then
        (call $write_cstr (i32.const 2) (i32.const 4096))
        (call $proc_exit (i32.const 7))))))
