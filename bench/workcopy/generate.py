#!/usr/bin/env python3
"""Spec trees for the working-copy benchmark.

Usage: generate.py tree DIR    writes 10,000 valid Layer documents (about
                               26 MB) in 320 directories under DIR/layers
       generate.py edit DIR    changes a tree written by `tree` the way a
                               user would: 100 files modified, 10 deleted
                               and 10 added
       generate.py upstream DIR  changes the last line of 100 files of such a
                               tree, as a later revision would
       generate.py local DIR   changes the owner near the top of 30 of those
                               100 files, so that each merges cleanly

The output is the same on every run.
"""
import os
import random
import sys

FILES = 10_000
DIRECTORIES = 320
PLUGINS = ['cpu', 'mem', 'disk', 'net', 'system', 'processes', 'kernel', 'swap', 'diskio', 'netstat']


def path_of(i):
    return os.path.join('layers', f'group-{i % DIRECTORIES:03d}', f'hosts-{i:05d}.toml')


def layer(i, rnd, instances=12):
    out = [f'# layer {i}', 'apiVersion = "v1"', 'kind = "Layer"', '',
           '[metadata]', f'name = "hosts-{i:05d}"', 'owner = "platform"',
           f'labels = {{ tier = "t{i % 3}", zone = "z{i % 7}" }}', '',
           '[spec]', f'precedence = {i % 50}', 'agentKind = "telegraf"',
           f'selector = {{ matchLabels = {{ role = "r{i % 11}" }} }}',
           'tags = { dc = "fra1", team = "web" }']
    for k in range(instances):
        name = f'inputs.{PLUGINS[k % len(PLUGINS)]}.n{k}'
        out += ['', f'[spec.instances."{name}".options]',
                f'interval = "{10 + k}s"',
                f'percpu = {"true" if k % 2 else "false"}',
                f'fieldpass = ["usage_idle", "usage_user", "f{rnd.randint(0, 999)}"]',
                f'ratio = {rnd.random():.6f}',
                f'limit = {rnd.randint(1, 100000)}',
                f'tags = {{ host = "h{k}", rack = "r{k % 4}" }}']
    return '\n'.join(out) + '\n'


def write(root, i, text):
    path = os.path.join(root, path_of(i))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ('tree', 'edit', 'upstream', 'local'):
        sys.exit(__doc__)
    mode, root = sys.argv[1], sys.argv[2]
    if mode == 'tree':
        rnd = random.Random(42)
        for i in range(FILES):
            write(root, i, layer(i, rnd))
        return
    if mode in ('upstream', 'local'):
        count = 100 if mode == 'upstream' else 30
        for n in range(count):
            path = os.path.join(root, path_of(n * 101 % FILES))
            with open(path, encoding='utf-8') as f:
                lines = f.read().split('\n')
            if mode == 'upstream':
                lines[-2] = lines[-2].replace('", rack', '-up", rack')
            else:
                lines = [line.replace('owner = "platform"', 'owner = "web"') for line in lines]
            with open(path, 'w', encoding='utf-8') as f:
                f.write('\n'.join(lines))
        return
    rnd = random.Random(7)
    for n in range(100):
        write(root, n * 97 % FILES, layer(n * 97 % FILES, rnd, instances=13))
    for n in range(10):
        os.remove(os.path.join(root, path_of(FILES - 1 - n * 13)))
    for n in range(10):
        write(root, FILES + n, layer(FILES + n, rnd))


if __name__ == '__main__':
    main()
