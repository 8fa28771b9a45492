#!/usr/bin/env python3
"""Writes a spec tree of generated files for the spec-validate benchmark.

Usage: generate.py DIR [COUNT]

COUNT files (2,000 by default) in four equal shares: telegraf layers with 20
instances, browser tests with a 10 KiB script, suites and vector workloads,
each under its kind's directory, with comments here and there. The output is
the same for the same COUNT.
"""
import os
import random
import sys


def layer(i, rnd):
    out = [f'# layer {i}', 'apiVersion = "v1"', 'kind = "Layer"', '',
           '[metadata]', f'name = "hosts-{i}"', 'owner = "platform"',
           f'labels = {{ tier = "t{i % 3}", zone = "z{i % 7}" }}', '',
           '[spec]', f'precedence = {i % 50}', 'agentKind = "telegraf"',
           f'selector = {{ matchLabels = {{ role = "r{i % 11}" }} }}',
           'tags = { dc = "fra1", team = "web" }']
    plugins = ['cpu', 'mem', 'disk', 'net', 'system', 'processes', 'kernel', 'swap', 'diskio', 'netstat']
    for k in range(20):
        name = f'inputs.{plugins[k % len(plugins)]}.n{k}'
        out += ['', f'# instance {k}', f'[spec.instances."{name}".options]',
                f'interval = "{10 + k}s"  # collection interval',
                f'percpu = {"true" if k % 2 else "false"}',
                f'fieldpass = ["usage_idle", "usage_user", "f{rnd.randint(0, 999)}"]',
                f'ratio = {rnd.random():.6f}',
                f'limit = {rnd.randint(1, 100000)}',
                f'tags = {{ host = "h{k}", rack = "r{k % 4}" }}']
    return '\n'.join(out) + '\n'


def test(i, rnd):
    lines = []
    size = 0
    n = 0
    while size < 10 * 1024:
        line = (f"await page.getByRole('button', {{ name: 'Step {n}' }}).click(); "
                f"expect(await page.title()).toContain('v{rnd.randint(0, 9999)}');")
        lines.append(line)
        size += len(line) + 1
        n += 1
    script = '\n'.join(lines) + '\n'
    return '\n'.join([
        'apiVersion = "v1"', 'kind = "Test"', '',
        '[metadata]', f'name = "checkout-{i}"', 'owner = "qa"',
        '', '[spec]', 'timeout = "60s"  # whole test', 'environments = ["staging"]',
        'evidence = "failure"', "script = '''", script + "'''", '',
        '# the browser', '[spec.browser]', 'startUrl = "https://shop.example/"',
        'allowHosts = ["https://cdn.shop.example/"]', 'viewport = { width = 1280, height = 800 }',
        'locale = "en-US"', '',
        '[spec.params.user]', 'type = "string"', 'default = "guest"', 'description = "who logs in"',
    ]) + '\n'


def suite(i, rnd):
    tests = ', '.join(f'"checkout-{(i + k) % 500}"' for k in range(6))
    return '\n'.join([
        f'# suite {i}', 'apiVersion = "v1"', 'kind = "Suite"', '',
        '[metadata]', f'name = "nightly-{i}"', 'owner = "qa"', '',
        '[spec]', f'tests = [{tests}]', 'environment = "staging"', f'retries = {i % 3}',
        'maxParallel = 4  # runner pool', 'schedule = "0 3 * * *"', 'timezone = "Europe/Berlin"',
        'matrix = { browser = ["chromium", "firefox"], width = [800, 1280] }',
        'matrixExclude = [{ browser = "firefox", width = 800 }]', '',
        '[[spec.cases]]', 'name = "admin"', 'params = { user = "root" }', '',
        '[[spec.cases]]', 'name = "guest"', '',
        '[[spec.notify]]', 'kind = "webhook"', f'url = "https://hooks.example/{i}"', 'on = ["failed", "cancelled"]',
    ]) + '\n'


def workload(i, rnd):
    return '\n'.join([
        'apiVersion = "v1"', 'kind = "Workload"', '',
        '[metadata]', f'name = "agg-{i}"', 'owner = "platform"', '',
        '[spec]', 'connector = "k8s-prod/observability"', 'agentKind = "vector"', 'version = "0.41.0"',
        f'replicas = {1 + i % 3}', f'labels = {{ app = "agg-{i}" }}',
        'resources = { requests = { cpu = "100m", memory = "256Mi" }, limits = { memory = "512Mi" } }',
        'podMonitor = { port = "metrics", path = "/metrics", interval = "30s" }', '',
        '[[spec.ports]]', 'name = "logs"', f'port = {6000 + i % 1000}', 'protocol = "TCP"', '',
        '[[spec.ports]]', 'name = "metrics"', 'port = 9598', '',
        '[[spec.env]]', 'name = "MODE"', 'value = "fast"', '',
        '[[spec.volumes]]', 'name = "cache"', 'mountPath = "/data"', 'emptyDir = { sizeLimit = "1Gi" }',
    ]) + '\n'


KINDS = [('layers', layer), ('tests', test), ('suites', suite), ('workloads', workload)]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    root = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) == 3 else 2000
    rnd = random.Random(42)
    for directory, _ in KINDS:
        os.makedirs(os.path.join(root, directory), exist_ok=True)
    for n in range(count):
        directory, make = KINDS[n % len(KINDS)]
        i = n // len(KINDS)
        with open(os.path.join(root, directory, f'{directory[:-1]}-{i:04d}.toml'), 'w', encoding='utf-8') as f:
            f.write(make(i, rnd))


if __name__ == '__main__':
    main()
