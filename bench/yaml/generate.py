#!/usr/bin/env python3
"""Writes an OpenTelemetry Collector style configuration of N components
(receivers, processors, exporters in turn) with nested settings, lists,
quoted and plain scalars, an anchor with merge keys, and pipelines naming
every component.

    generate.py OUT COMPONENTS
"""
import sys

out_path, count = sys.argv[1], int(sys.argv[2])
kinds = ["receivers", "processors", "exporters"]
parts = {k: [] for k in kinds}
names = {k: [] for k in kinds}
for i in range(count):
    kind = kinds[i % 3]
    if kind == "receivers":
        name = f"otlp/r{i}"
        body = f"""  {name}:
    protocols:
      grpc:
        endpoint: "0.0.0.0:{4000 + i % 1000}"
        max_recv_msg_size_mib: {i % 64}
        keepalive: {{server_parameters: {{max_connection_idle: 11s, time: 30s}}}}
      http:
        endpoint: 0.0.0.0:{5000 + i % 1000}
        cors: {{allowed_origins: ["https://a{i}.example", "https://b{i}.example"]}}
"""
    elif kind == "processors":
        name = f"batch/p{i}"
        body = f"""  {name}:
    <<: *batch_defaults
    send_batch_size: {i % 9000 + 100}
    timeout: {i % 10}s
    metadata_keys: [tenant, "region-{i % 7}", zone]
    enabled: true
    ratio: {i % 100}.25
"""
    else:
        name = f"otlphttp/e{i}"
        body = f"""  {name}:
    endpoint: https://collector-{i}.example:4318
    compression: gzip
    headers:
      X-Scope-OrgID: tenant-{i % 50}
    retry_on_failure: {{enabled: true, initial_interval: 5s, max_elapsed_time: 300s}}
    sending_queue:
      enabled: yes
      num_consumers: {i % 16 + 1}
      queue_size: {i * 3 % 50000}
"""
    parts[kind].append(body)
    names[kind].append(name)

with open(out_path, "w") as out:
    out.write("# generated collector configuration\n")
    out.write("x-batch-defaults: &batch_defaults\n  send_batch_max_size: 10000\n  timeout: 1s\n\n")
    for kind in kinds:
        out.write(f"{kind}:\n")
        out.writelines(parts[kind])
    out.write("service:\n  pipelines:\n")
    per = 50
    for p in range(0, len(names["receivers"]), per):
        out.write(f"    traces/p{p // per}:\n")
        for kind in kinds:
            chunk = names[kind][p:p + per]
            out.write(f"      {kind}: [{', '.join(chunk)}]\n")
