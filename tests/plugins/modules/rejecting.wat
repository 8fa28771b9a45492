  ;; Refuses every request.
  (data (i32.const 4096) "{\"abi\":2,\"error\":\"parser \\\"nope\\\" is not available\"}")
  (func (export "_start") (call $write_cstr (i32.const 1) (i32.const 4096))))
