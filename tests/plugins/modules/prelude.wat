;; Shared start of the test modules: the WASI imports they use, one memory and
;; small helpers. Memory layout: 0..63 scratch (iovecs, counts), 64..79 hex
;; digits, 1024.. input buffer, 4096.. canned texts, 8192.. output buffer.
(module
  (import "wasi_snapshot_preview1" "fd_read" (func $fd_read (param i32 i32 i32 i32) (result i32)))
  (import "wasi_snapshot_preview1" "fd_write" (func $fd_write (param i32 i32 i32 i32) (result i32)))
  (import "wasi_snapshot_preview1" "proc_exit" (func $proc_exit (param i32)))
  (import "wasi_snapshot_preview1" "random_get" (func $random_get (param i32 i32) (result i32)))
  (import "wasi_snapshot_preview1" "clock_time_get" (func $clock_time_get (param i32 i64 i32) (result i32)))
  (import "wasi_snapshot_preview1" "args_sizes_get" (func $args_sizes_get (param i32 i32) (result i32)))
  (import "wasi_snapshot_preview1" "args_get" (func $args_get (param i32 i32) (result i32)))
  (import "wasi_snapshot_preview1" "environ_sizes_get" (func $environ_sizes_get (param i32 i32) (result i32)))
  (memory (export "memory") 2)
  (data (i32.const 64) "0123456789abcdef")

  ;; Writes len bytes at ptr to fd; returns 0, or the first error.
  (func $write (param $fd i32) (param $ptr i32) (param $len i32) (result i32)
    (local $err i32)
    (block $done
      (loop $more
        (br_if $done (i32.eqz (local.get $len)))
        (i32.store (i32.const 0) (local.get $ptr))
        (i32.store (i32.const 4) (local.get $len))
        (local.set $err (call $fd_write (local.get $fd) (i32.const 0) (i32.const 1) (i32.const 8)))
        (br_if $done (local.get $err))
        (local.set $ptr (i32.add (local.get $ptr) (i32.load (i32.const 8))))
        (local.set $len (i32.sub (local.get $len) (i32.load (i32.const 8))))
        (br $more)))
    (local.get $err))

  ;; Writes the zero-terminated text at ptr to fd.
  (func $write_cstr (param $fd i32) (param $ptr i32)
    (local $end i32)
    (local.set $end (local.get $ptr))
    (block $done
      (loop $more
        (br_if $done (i32.eqz (i32.load8_u (local.get $end))))
        (local.set $end (i32.add (local.get $end) (i32.const 1)))
        (br $more)))
    (drop (call $write (local.get $fd) (local.get $ptr) (i32.sub (local.get $end) (local.get $ptr)))))

  ;; Copies standard input to standard output.
  (func $echo
    (local $n i32)
    (loop $more
      (i32.store (i32.const 16) (i32.const 1024))
      (i32.store (i32.const 20) (i32.const 3072))
      (if (call $fd_read (i32.const 0) (i32.const 16) (i32.const 1) (i32.const 24)) (then (return)))
      (local.set $n (i32.load (i32.const 24)))
      (if (i32.eqz (local.get $n)) (then (return)))
      (drop (call $write (i32.const 1) (i32.const 1024) (local.get $n)))
      (br $more)))

  ;; Writes len bytes at src as lower-case hex digits to dst.
  (func $hex (param $src i32) (param $len i32) (param $dst i32)
    (local $b i32)
    (block $done
      (loop $more
        (br_if $done (i32.eqz (local.get $len)))
        (local.set $b (i32.load8_u (local.get $src)))
        (i32.store8 (local.get $dst) (i32.load8_u (i32.add (i32.const 64) (i32.shr_u (local.get $b) (i32.const 4)))))
        (i32.store8 (i32.add (local.get $dst) (i32.const 1))
                    (i32.load8_u (i32.add (i32.const 64) (i32.and (local.get $b) (i32.const 15)))))
        (local.set $src (i32.add (local.get $src) (i32.const 1)))
        (local.set $dst (i32.add (local.get $dst) (i32.const 2)))
        (local.set $len (i32.sub (local.get $len) (i32.const 1)))
        (br $more))))
