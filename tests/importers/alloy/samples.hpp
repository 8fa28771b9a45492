#pragma once
// Alloy configurations written for the tests, in the shapes real ones take.

#include <string_view>

namespace wm::importers::alloy::samples {

// Edge hosts: metrics, logs and traces, with a remote configuration block.
inline constexpr std::string_view kEdgePipeline = R"ALLOY(// Pipeline of the edge hosts.
// Owned by the platform team.

logging {
  level  = "info"
  format = "logfmt"
}

remotecfg {
  url            = "https://fleet.example.internal"
  id             = constants.hostname
  poll_frequency = "1m"
  bearer_token   = "tok-1234"
  attributes     = { "env" = "prod", "team" = "platform" }
}

// Scrape the node exporter.
prometheus.scrape "node" {
  targets         = [{ "__address__" = "localhost:9100", "job" = "node" }]
  forward_to      = [prometheus.remote_write.central.receiver]
  scrape_interval = "15s"
  honor_labels    = true
}

prometheus.remote_write "central" {
  endpoint {
    url = "https://metrics.example.internal/api/v1/push"

    basic_auth {
      username = "edge"
      password = sys.env("REMOTE_WRITE_PASSWORD")
    }

    queue_config {
      capacity    = 10000
      max_backoff = "5s"
    }
  }
  external_labels = { cluster = "edge-1" }
}

local.file_match "logs" {
  path_targets = [
    { __path__ = "/var/log/*.log", job = "varlogs" },
    { __path__ = "/var/log/nginx/*.log", job = "nginx" },
  ]
}

loki.source.file "logs" {
  targets       = local.file_match.logs.targets
  forward_to    = [loki.process.drop_debug.receiver]
  tail_from_end = true
}

loki.process "drop_debug" {
  // Debug lines are too chatty for the central store.
  stage.drop {
    expression = ".*level=debug.*"
  }

  stage.regex {
    expression = `^(?P<ts>\S+)\s+(?P<msg>.*)$`
  }
  forward_to = [loki.write.central.receiver]
}

loki.write "central" {
  endpoint {
    url = "https://logs.example.internal/loki/api/v1/push"
  }
}

otelcol.receiver.otlp "default" {
  grpc {
    endpoint = "0.0.0.0:4317"
  }

  http { }

  output {
    metrics = [otelcol.exporter.prometheus.default.input]
    traces  = [otelcol.processor.batch.default.input]
  }
}

otelcol.processor.batch "default" {
  timeout         = "5s"
  send_batch_size = 8192 * 2

  output {
    traces = [otelcol.exporter.otlp.tempo.input]
  }
}
)ALLOY";

// A module body holding the components, with one component outside it.
inline constexpr std::string_view kDeclaredModule = R"ALLOY(declare "wendlemarch" {
  argument "endpoint" {
    optional = true
    default  = "http://localhost:9009"
  }

  prometheus.exporter.unix "host" {
    set_collectors = ["cpu", "meminfo"]
  }

  prometheus.scrape "host" {
    targets    = prometheus.exporter.unix.host.targets
    forward_to = [prometheus.remote_write.out.receiver]
  }

  prometheus.remote_write "out" {
    endpoint {
      url = argument.endpoint.value
    }
  }
}

prometheus.scrape "outside" {
  targets    = []
  forward_to = []
}
)ALLOY";

}  // namespace wm::importers::alloy::samples
