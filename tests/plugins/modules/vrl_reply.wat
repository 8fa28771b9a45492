  ;; A canned VRL reply.
  (data (i32.const 4096) "{\"abi\":1,\"vector_version\":\"0.39.0\",\"vrl_version\":\"0.18.0\",\"compiled\":true,\"diagnostics\":[],\"results\":[{\"event\":{\"message\":\"hi\"},\"output\":{\"message\":\"HI\"},\"dropped\":false,\"error\":null}]}")
  (func (export "_start") (call $write_cstr (i32.const 1) (i32.const 4096))))
