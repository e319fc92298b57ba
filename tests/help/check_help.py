#!/usr/bin/env python3
"""Checks the user guide: every page's links and pictures lead somewhere.

    check_help.py GUIDE_DIR [SOURCE_DIR]   check the guide (and that it is a copy of SOURCE_DIR)
    check_help.py --self-test             show that each kind of fault is found

A guide is a folder of HTML pages with index.html as its start page. Each page is UTF-8 and
says so; every link and picture leads to a file of the folder (and to an element with the
named id, where it names one) and never out of it or onto the network; a picture has a text
for those who cannot see it and the size the file has; every page shows at least one picture
and can be reached from index.html; every file of the folder is used by some page.
"""
import filecmp
import os
import struct
import sys
import tempfile
from html.parser import HTMLParser
from urllib.parse import unquote, urlsplit


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids = set()
        self.links = []  # (tag, attribute, value, attributes)
        self.charset = None
        self.lang = None
        self.title = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "html":
            self.lang = a.get("lang")
        if tag == "meta" and "charset" in a:
            self.charset = (a["charset"] or "").lower()
        if tag == "title":
            self.title = True
        for attr in ("href", "src"):
            if attr in a:
                self.links.append((tag, attr, a[attr] or "", a))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def check(guide, source=None):
    """Returns the faults found, one text each."""
    faults = []
    guide = os.path.realpath(guide)
    files = set()
    for root, _, names in os.walk(guide):
        for n in names:
            files.add(os.path.relpath(os.path.join(root, n), guide))
    pages = {}
    for rel in sorted(f for f in files if f.endswith(".html")):
        raw = open(os.path.join(guide, rel), "rb").read()
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError as e:
            faults.append(f"{rel}: not UTF-8 ({e})")
            continue
        page = Page()
        page.feed(text)
        page.close()
        pages[rel] = page
        if page.charset != "utf-8":
            faults.append(f"{rel}: no <meta charset=\"utf-8\">")
        if page.lang != "ru":
            faults.append(f"{rel}: <html> without lang=\"ru\"")
        if not page.title:
            faults.append(f"{rel}: no <title>")
    if "index.html" not in pages:
        faults.append("no index.html")

    used = set()
    graph = {rel: set() for rel in pages}
    for rel, page in pages.items():
        pictures = 0
        for tag, attr, value, attrs in page.links:
            where = f"{rel}: <{tag} {attr}=\"{value}\">"
            url = urlsplit(value)
            if url.scheme or url.netloc:
                faults.append(f"{where}: leads out of the guide")
                continue
            if not url.path and not url.fragment:
                faults.append(f"{where}: empty")
                continue
            target = rel
            if url.path:
                full = os.path.normpath(os.path.join(guide, os.path.dirname(rel),
                                                     unquote(url.path)))
                target = os.path.relpath(full, guide)
                if target.startswith(".."):
                    faults.append(f"{where}: leads out of the guide")
                    continue
                if target not in files:
                    faults.append(f"{where}: no such file")
                    continue
            used.add(target)
            if url.fragment:
                if target not in pages:
                    faults.append(f"{where}: #{url.fragment} names a part of no page")
                elif url.fragment not in pages[target].ids:
                    faults.append(f"{where}: {target} has no id \"{url.fragment}\"")
            if tag == "a" and target in pages:
                graph[rel].add(target)
            if tag == "img":
                pictures += 1
                if not (attrs.get("alt") or "").strip():
                    faults.append(f"{where}: no alt text")
                size = png_size(os.path.join(guide, target))
                if size is None:
                    faults.append(f"{where}: not a PNG picture")
                elif (attrs.get("width"), attrs.get("height")) != (str(size[0]), str(size[1])):
                    faults.append(f"{where}: width and height are not {size[0]} x {size[1]}")
        if pictures == 0:
            faults.append(f"{rel}: shows no picture")

    seen, todo = set(), ["index.html"] if "index.html" in pages else []
    while todo:
        p = todo.pop()
        if p not in seen:
            seen.add(p)
            todo.extend(graph[p])
    for rel in sorted(set(pages) - seen):
        faults.append(f"{rel}: cannot be reached from index.html")
    for rel in sorted(files - used - {"index.html"}):
        faults.append(f"{rel}: used by no page")

    if source is not None:
        compare = filecmp.dircmp(source, guide)
        faults += differences(compare, "")
    return faults


def differences(compare, prefix):
    out = [f"{prefix}{n}: only in the source" for n in compare.left_only]
    out += [f"{prefix}{n}: not in the source" for n in compare.right_only]
    _, mismatch, errors = filecmp.cmpfiles(compare.left, compare.right, compare.common_files,
                                           shallow=False)
    out += [f"{prefix}{n}: differs from the source" for n in mismatch + errors]
    for name, sub in compare.subdirs.items():
        out += differences(sub, f"{prefix}{name}/")
    return out


# ---- self-test: a sound little guide, then one fault at a time ----

def png(width, height):
    import zlib
    raw = b"".join(b"\x00" + b"\x00" * width for _ in range(height))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data)))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def page(body, charset="utf-8", lang="ru"):
    return (f'<!DOCTYPE html><html lang="{lang}"><head><meta charset="{charset}">'
            f'<title>т</title><link rel="stylesheet" href="style.css"></head>'
            f'<body>{body}</body></html>').encode("utf-8")


SOUND = {
    "index.html": page('<a href="a.html#part">А</a><img src="img/p.png" alt="п" width="3" height="2">'),
    "a.html": page('<h2 id="part">Ч</h2><a href="index.html">к</a><img src="img/q.png" alt="к" '
                   'width="4" height="5">'),
    "style.css": b"body { margin: 0; }",
    "img/p.png": png(3, 2),
    "img/q.png": png(4, 5),
}

FAULTS = [  # (what is broken, file changed, its new bytes, a word of the fault expected)
    ("a link to a missing page", "index.html",
     page('<a href="b.html">Б</a><a href="a.html">А</a><img src="img/p.png" alt="п" width="3" '
          'height="2">'), "no such file"),
    ("a missing picture", "a.html",
     page('<h2 id="part">Ч</h2><img src="img/r.png" alt="к" width="4" height="5"><img '
          'src="img/q.png" alt="к" width="4" height="5">'), "no such file"),
    ("a part that no page has", "index.html",
     page('<a href="a.html#none">А</a><img src="img/p.png" alt="п" width="3" height="2">'),
     "has no id"),
    ("a link onto the network", "a.html",
     page('<h2 id="part">Ч</h2><a href="https://example.org/">x</a><img src="img/q.png" alt="к" '
          'width="4" height="5">'), "out of the guide"),
    ("a link out of the folder", "a.html",
     page('<h2 id="part">Ч</h2><a href="../secret.html">x</a><img src="img/q.png" alt="к" '
          'width="4" height="5">'), "out of the guide"),
    ("a picture without alt text", "a.html",
     page('<h2 id="part">Ч</h2><img src="img/q.png" width="4" height="5">'), "no alt text"),
    ("a picture of another size", "a.html",
     page('<h2 id="part">Ч</h2><img src="img/q.png" alt="к" width="40" height="5">'),
     "are not 4 x 5"),
    ("a page without a picture", "a.html", page('<h2 id="part">Ч</h2><a href="index.html">к</a>'),
     "shows no picture"),
    ("a page that nobody links", "c.html",
     page('<img src="img/p.png" alt="п" width="3" height="2">'), "cannot be reached"),
    ("a file that no page uses", "img/unused.png", png(1, 1), "used by no page"),
    ("a page that is not UTF-8", "a.html", "<html lang=\"ru\">Ч</html>".encode("cp1251"),
     "not UTF-8"),
    ("a page that names another charset", "a.html",
     page('<h2 id="part">Ч</h2><img src="img/q.png" alt="к" width="4" height="5">',
          charset="windows-1251"), "charset"),
    ("a page in another language", "a.html",
     page('<h2 id="part">Ч</h2><img src="img/q.png" alt="к" width="4" height="5">', lang="en"),
     "lang"),
]


def write(folder, files):
    for rel, data in files.items():
        path = os.path.join(folder, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def self_test():
    failed = 0
    with tempfile.TemporaryDirectory() as t:
        sound = os.path.join(t, "sound")
        write(sound, SOUND)
        copy = os.path.join(t, "copy")
        write(copy, SOUND)
        if check(sound) or check(copy, sound):
            print("FAIL: a sound guide has faults:", check(sound) + check(copy, sound))
            failed += 1
        for n, (what, rel, data, word) in enumerate(FAULTS):
            broken = os.path.join(t, f"broken{n}")
            write(broken, SOUND)
            write(broken, {rel: data})
            found = check(broken)
            hit = any(word in f for f in found)
            print(("ok  " if hit else "FAIL") + f": {what}: {found}")
            failed += not hit
        stale = os.path.join(t, "stale")
        write(stale, SOUND)
        write(stale, {"img/p.png": png(3, 3)})
        found = check(stale, sound)
        hit = any("differs from the source" in f for f in found)
        print(("ok  " if hit else "FAIL") + f": a copy that differs from its source: {found}")
        failed += not hit
    return failed


def main():
    if sys.argv[1:] == ["--self-test"]:
        return 1 if self_test() else 0
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    faults = check(sys.argv[1], sys.argv[2] if len(sys.argv) == 3 else None)
    for f in faults:
        print("FAULT:", f)
    if not faults:
        print("the guide's links and pictures all lead somewhere")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
