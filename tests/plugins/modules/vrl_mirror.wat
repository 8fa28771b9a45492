  ;; Answers with a VRL reply that holds what the module saw: its wall clock
  ;; (u64 nanoseconds, little-endian, as hex) as the Vector version, and the
  ;; request as the event of the one result.
  (data (i32.const 4096) "{\"abi\":1,\"vector_version\":\"")
  (data (i32.const 4224) "\",\"vrl_version\":\"w\",\"compiled\":true,\"results\":[{\"event\":")
  (data (i32.const 4352) ",\"dropped\":false}]}")
  (func (export "_start")
    (drop (call $clock_time_get (i32.const 0) (i64.const 1) (i32.const 2048)))
    (call $hex (i32.const 2048) (i32.const 8) (i32.const 2064))
    (call $write_cstr (i32.const 1) (i32.const 4096))
    (call $write_cstr (i32.const 1) (i32.const 2064))
    (call $write_cstr (i32.const 1) (i32.const 4224))
    (call $echo)
    (call $write_cstr (i32.const 1) (i32.const 4352))))
