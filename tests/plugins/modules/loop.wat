  ;; Never ends.
  (func (export "_start") (loop $forever (br $forever))))
