#!/usr/bin/env python3
"""The benchmark's peer: parses every *.toml below DIR with tomllib and
writes it back with tomli_w (names beginning with "." and symbolic links
skipped, like wm-spec-check --root). Exits 1 when a file does not parse."""
import os
import sys
import tomllib

import tomli_w


def files(root):
    for directory, subdirs, names in os.walk(root):
        subdirs[:] = sorted(d for d in subdirs
                            if not d.startswith('.') and not os.path.islink(os.path.join(directory, d)))
        for name in sorted(names):
            path = os.path.join(directory, name)
            if name.endswith('.toml') and not name.startswith('.') and not os.path.islink(path):
                yield path


def main():
    total = 0
    for path in files(sys.argv[1]):
        with open(path, 'rb') as f:
            total += len(tomli_w.dumps(tomllib.load(f)))
    print(total, file=sys.stderr)


if __name__ == '__main__':
    main()
