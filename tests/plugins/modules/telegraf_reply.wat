  ;; A canned Telegraf parser reply.
  (data (i32.const 4096) "{\"abi\":1,\"telegraf_version\":\"1.30.0\",\"results\":[{\"sample\":\"cpu.txt\",\"metrics\":[{\"name\":\"cpu\",\"tags\":{\"host\":\"a\"},\"fields\":{\"usage\":3,\"idle\":97.5},\"time\":\"2024-06-01T12:00:00Z\"}],\"line_protocol\":\"cpu,host=a idle=97.5,usage=3i 1717243200000000000\\n\",\"error\":null},{\"sample\":\"bad.txt\",\"error\":\"metric parse error\"}],\"parsers\":[\"influx\",\"json\"]}\n")
  (func (export "_start") (call $write_cstr (i32.const 1) (i32.const 4096))))
