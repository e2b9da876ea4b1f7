#!/usr/bin/env bash
# Makes data/fonts/Quillet.otf, the face in which hand-printed values are
# shown, from Comic Neue Regular (Debian package fonts-comic-neue, SIL Open
# Font License 1.1): the outlines are kept, every name is changed to Quillet.
# Run once by hand; the result is committed. Needs python3-fonttools.
set -euo pipefail
cd "$(dirname "$0")/.."

SOURCE=/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf
LICENCE=/usr/share/doc/fonts-comic-neue/copyright
OUT=data/fonts/Quillet.otf

for f in "$SOURCE" "$LICENCE"; do
  [ -f "$f" ] || { echo "missing $f (apt-get install fonts-comic-neue)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import fontTools' 2>/dev/null || { echo "needs python3-fonttools" >&2; exit 1; }

/usr/bin/python3 - "$SOURCE" "$OUT" <<'PY'
import sys
from fontTools.ttLib import TTFont

src, out = sys.argv[1], sys.argv[2]
font = TTFont(src)
names = {
    1: "Quillet",            # family
    2: "Regular",            # subfamily
    3: "Quillet Regular",    # unique id
    4: "Quillet",            # full name
    6: "Quillet-Regular",    # PostScript name
    16: "Quillet",           # typographic family
    17: "Regular",           # typographic subfamily
}
table = font["name"]
for rec in list(table.names):
    if rec.nameID in (1, 2, 3, 4, 6, 16, 17, 18, 21, 22):
        table.removeNames(nameID=rec.nameID)
for nid, text in names.items():
    table.setName(text, nid, 3, 1, 0x409)
    table.setName(text, nid, 1, 0, 0)
table.setName("Derived from Comic Neue Regular by renaming; SIL Open Font License 1.1.", 5, 3, 1, 0x409)
if "CFF " in font:
    cff = font["CFF "].cff
    top = cff.topDictIndex[0]
    cff.fontNames = ["Quillet-Regular"]
    top.FullName = "Quillet"
    top.FamilyName = "Quillet"
font.save(out)
PY

{
  echo "Quillet.otf is Comic Neue Regular with its names changed to Quillet"
  echo "(made by tools/make-value-font.sh from Debian's fonts-comic-neue)."
  echo "It is distributed under the SIL Open Font License 1.1, as below."
  echo
  cat "$LICENCE"
} > data/fonts/Quillet-LICENSE.txt
echo "wrote $OUT"
