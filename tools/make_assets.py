#!/usr/bin/python3
"""Makes every picture and sound of the game under assets/, the resource list
assets/assets.qrc, the desktop icons under dist/icons/ and a contact sheet of the
pictures in docs/.

The output depends only on the seeds in this code and on the versions of Pillow, NumPy
and espeak-ng, so running it twice gives the same files.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from assets import pictures, preview, sounds  # noqa: E402


def write_qrc(root, paths):
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', '<qresource prefix="/">']
    lines += [f"    <file>{p}</file>" for p in sorted(paths)]
    lines += ["</qresource>", "</RCC>", ""]
    with open(os.path.join(root, "assets.qrc"), "w", encoding="ascii") as f:
        f.write("\n".join(lines))


APP_ID = "org.pellamy.Pellamy"


def write_icons(root):
    """The desktop icon in the hicolor theme's layout, at every size and as SVG."""
    for size, img in pictures.app_icons().items():
        folder = os.path.join(root, "hicolor", f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        img.save(os.path.join(folder, f"{APP_ID}.png"), "PNG", optimize=True)
    folder = os.path.join(root, "hicolor", "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f"{APP_ID}.svg"), "w", encoding="ascii") as f:
        f.write(pictures.icon_svg())


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.dirname(here)
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", default=os.path.join(repo, "assets"))
    parser.add_argument("--docs", default=os.path.join(repo, "docs"))
    parser.add_argument("--icons", default=os.path.join(repo, "dist", "icons"))
    parser.add_argument("--no-sounds", action="store_true", help="only remake the pictures")
    args = parser.parse_args()

    written = []
    images = pictures.make_all()
    for rel, img in images.items():
        path = os.path.join(args.out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if rel.endswith(".jpg"):
            img.convert("RGB").save(path, "JPEG", quality=92, subsampling=0, optimize=True)
        else:
            img.save(path, "PNG", optimize=True)
        written.append(rel)

    if args.no_sounds:
        written += [
            os.path.relpath(os.path.join(dp, f), args.out)
            for dp, _, files in os.walk(os.path.join(args.out, "sounds"))
            for f in files
            if f.endswith(".wav")
        ]
    else:
        for rel, samples in sounds.make_all().items():
            path = os.path.join(args.out, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            sounds.write_wav(path, samples)
            written.append(rel)

    write_qrc(args.out, written)
    write_icons(args.icons)
    os.makedirs(args.docs, exist_ok=True)
    preview.contact_sheet(images).save(os.path.join(args.docs, "assets-sheet.png"), optimize=True)
    preview.table(images).save(os.path.join(args.docs, "assets-table.png"), optimize=True)
    print(f"wrote {len(written)} assets to {args.out}")


if __name__ == "__main__":
    main()
