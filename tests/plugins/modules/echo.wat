  ;; Answers with the request itself.
  (func (export "_start") (call $echo)))
