  ;; The first byte of the request chooses: "1" writes 64 MiB to standard
  ;; output and ends well; "2" writes 256 KiB to standard error and exits with 1.
  (func $flood (param $fd i32) (param $times i32)
    (block $done
      (loop $more
        (br_if $done (i32.eqz (local.get $times)))
        (drop (call $write (local.get $fd) (i32.const 8192) (i32.const 65536)))
        (local.set $times (i32.sub (local.get $times) (i32.const 1)))
        (br $more))))
  (func (export "_start")
    (memory.fill (i32.const 8192) (i32.const 120) (i32.const 65536))
    (i32.store (i32.const 16) (i32.const 1024))
    (i32.store (i32.const 20) (i32.const 1))
    (drop (call $fd_read (i32.const 0) (i32.const 16) (i32.const 1) (i32.const 24)))
    (if (i32.eq (i32.load8_u (i32.const 1024)) (i32.const 49))
      (then (call $flood (i32.const 1) (i32.const 1024)) (return)))
    (call $flood (i32.const 2) (i32.const 4))
    (call $proc_exit (i32.const 1))))
