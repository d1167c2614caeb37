#!/usr/bin/env python3
"""Makes the site to deploy from a browser build folder: the page (index.html, with its
script inside), the game's files named by their content, the web app manifest, the icons
painted by the build's icon tool, the service worker that keeps the build for offline
starts, and a brotli and a gzip copy of every file worth compressing (served in place of
the file to a browser that takes them).

Usage: site.py BUILD_WEB_DIR ICON_TOOL OUT_DIR   (prints the bytes a first visit downloads:
                                                  brotli, then gzip)
"""
import brotli
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
GAME_FILES = {'js': 'timberline.js', 'wasm': 'timberline.wasm', 'data': 'timberline.data'}
ICONS = {'icon-192.png': 192, 'icon-512.png': 512, 'apple-touch-icon.png': 180, 'favicon.png': 32}
COMPRESSED = ('.html', '.js', '.wasm', '.data', '.webmanifest')
THEME = '#1d2b1f'
BACKGROUND = '#101510'


def digest(path):
    h = hashlib.sha256()
    with open(path, 'rb') as f:
        for block in iter(lambda: f.read(1 << 20), b''):
            h.update(block)
    return h.hexdigest()[:16]


def replace_once(text, old, new, what):
    if text.count(old) != 1:
        sys.exit(f'site.py: the page has no single {what} ({old!r})')
    return text.replace(old, new)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1])
    build_dir, icon_tool, out = sys.argv[1:]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)

    files, sizes, hashes = {}, {}, []
    for key, name in GAME_FILES.items():
        src = os.path.join(build_dir, name)
        h = digest(src)
        stem, ext = os.path.splitext(name)
        files[key] = f'{stem}.{h}{ext}'
        sizes[key] = os.path.getsize(src)
        hashes.append(h)
        shutil.copyfile(src, os.path.join(out, files[key]))

    for name, size in ICONS.items():
        subprocess.run([icon_tool, os.path.join(out, name), str(size)], check=True)

    manifest = {
        'name': 'Timberline',
        'short_name': 'Timberline',
        'description': 'Throw axes, shatter targets: a hundred levels of wood.',
        'start_url': './',
        'scope': './',
        'display': 'fullscreen',
        'display_override': ['fullscreen', 'standalone'],
        'orientation': 'portrait',
        'theme_color': THEME,
        'background_color': BACKGROUND,
        'icons': [{'src': n, 'sizes': f'{s}x{s}', 'type': 'image/png', 'purpose': 'any'}
                  for n, s in ICONS.items() if s >= 192],
    }
    with open(os.path.join(out, 'manifest.webmanifest'), 'w') as f:
        json.dump(manifest, f, indent=1)

    with open(os.path.join(build_dir, 'timberline.html'), encoding='utf-8') as f:
        page = f.read()
    with open(os.path.join(HERE, 'page.js'), encoding='utf-8') as f:
        script = f.read()
    build_id = hashlib.sha256((''.join(hashes) + digest(os.path.join(HERE, 'page.js')) +
                               digest(os.path.join(HERE, 'sw.js'))).encode()).hexdigest()[:16]
    info = {'files': files, 'sizes': sizes, 'serviceWorker': 'sw.js', 'id': build_id}
    page = replace_once(page, 'var timberlineBuild = null;', 'var timberlineBuild = ' + json.dumps(info) + ';',
                        'build slot')
    page = replace_once(page, '<script src="page.js"></script>', '<script>\n' + script + '</script>', 'page script')
    with open(os.path.join(out, 'index.html'), 'w', encoding='utf-8') as f:
        f.write(page)

    # What a first visit fetches and keeps offline; the large icons are the browser's to
    # fetch when the game is installed.
    kept = ['index.html', 'manifest.webmanifest', 'favicon.png', 'icon-192.png'] + list(files.values())
    with open(os.path.join(HERE, 'sw.js'), encoding='utf-8') as f:
        worker = f.read()
    worker = worker.replace('@BUILD@', build_id).replace('@FILES@', json.dumps(kept))
    with open(os.path.join(out, 'sw.js'), 'w', encoding='utf-8') as f:
        f.write(worker)

    for name in sorted(os.listdir(out)):
        if name.endswith(COMPRESSED):
            path = os.path.join(out, name)
            with open(path, 'rb') as f:
                packed = gzip.compress(f.read(), 9, mtime=0)
            with open(path + '.gz', 'wb') as f:
                f.write(packed)
            with open(path, 'rb') as f:
                packed = brotli.compress(f.read(), quality=11)
            with open(path + '.br', 'wb') as f:
                f.write(packed)

    def sent(name, packing):
        packed = os.path.join(out, name + packing)
        return os.path.getsize(packed if os.path.exists(packed) else os.path.join(out, name))

    # The bytes a first visit downloads (the kept files and the service worker), brotli
    # and gzip.
    print(sum(sent(n, '.br') for n in kept + ['sw.js']), sum(sent(n, '.gz') for n in kept + ['sw.js']))


if __name__ == '__main__':
    main()
