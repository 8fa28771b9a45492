  ;; Answers with the request, then exits with status 0.
  (func (export "_start") (call $echo) (call $proc_exit (i32.const 0))))
