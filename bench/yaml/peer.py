#!/usr/bin/env python3
"""The peer of wm-yaml: reads each file with PyYAML's C loader and prints the
same count of values.

    peer.py FILE...
"""
import sys

import yaml


def count(value):
    if isinstance(value, dict):
        return 1 + sum(count(v) for v in value.values())
    if isinstance(value, list):
        return 1 + sum(count(v) for v in value)
    return 1


for path in sys.argv[1:]:
    with open(path, "rb") as f:
        value = yaml.load(f, Loader=yaml.CSafeLoader)
    print(f"{path}: {count(value)} value(s)")
