  ;; Reports what the module sees, as hex: 20 random bytes, 20 more, the wall
  ;; clock (u64 nanoseconds, little-endian), the argument count and size, the
  ;; environment count and size; then the arguments' bytes as they are.
  (func (export "_start")
    (drop (call $random_get (i32.const 2048) (i32.const 20)))
    (drop (call $random_get (i32.const 2068) (i32.const 20)))
    (drop (call $clock_time_get (i32.const 0) (i64.const 1) (i32.const 2088)))
    (drop (call $args_sizes_get (i32.const 2096) (i32.const 2100)))
    (drop (call $environ_sizes_get (i32.const 2104) (i32.const 2108)))
    (call $hex (i32.const 2048) (i32.const 64) (i32.const 8192))
    (drop (call $write (i32.const 1) (i32.const 8192) (i32.const 128)))
    (drop (call $args_get (i32.const 2560) (i32.const 2600)))
    (drop (call $write (i32.const 1) (i32.const 2600) (i32.load (i32.const 2100))))))
