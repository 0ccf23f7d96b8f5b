#!/usr/bin/env bash
# Makes the code-stream fixtures of the JPEG 2000 tests with OpenJPEG's
# encoder (Debian package libopenjp2-tools) from a small generated
# elevation raster.  The outputs are kept in the repository; run this
# again only to change them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# 97 × 75 heights (signed 16 bits, little endian): two hills, a valley
# below sea level and some roughness; an 8-bit grey copy and an 8-bit
# three-component image of the same size
python3 - "$scratch" <<'PY'
import math, struct, sys
w, h = 97, 75
out = sys.argv[1]
dem = []
for y in range(h):
    for x in range(w):
        v = 1800 * math.exp(-((x - 30) ** 2 + (y - 25) ** 2) / 400.0)
        v += 1200 * math.exp(-((x - 75) ** 2 + (y - 55) ** 2) / 250.0)
        v += 40 * math.sin(x * 0.7) * math.cos(y * 0.5) - 120
        v += ((x * 7919 + y * 104729) % 23) - 11
        dem.append(int(round(v)))
open(out + '/dem.rawl', 'wb').write(struct.pack('<%dh' % len(dem), *dem))
lo, hi = min(dem), max(dem)
grey = bytes((v - lo) * 255 // (hi - lo) for v in dem)
open(out + '/grey.raw', 'wb').write(grey)
rgb = bytearray()
for i, g in enumerate(grey):
    rgb += bytes((g, (g * 3 + i) % 256, 255 - g))
# planar: one plane per component
planes = bytes(rgb[0::3]) + bytes(rgb[1::3]) + bytes(rgb[2::3])
open(out + '/rgb.raw', 'wb').write(planes)
PY

dem="-i $scratch/dem.rawl -F 97,75,1,16,s"
grey="-i $scratch/grey.raw -F 97,75,1,8,u"
rgb="-i $scratch/rgb.raw -F 97,75,3,8,u -mct 0"

make() {
  local name=$1
  shift
  opj_compress "$@" -o "$name" > /dev/null
}

# progression orders, tiles, layers and precincts
make lrcp_tiles.j2k $dem -t 32,32 -n 3 -r 8,4,1 -p LRCP
make rlcp.j2k $dem -t 48,48 -n 4 -r 4,1 -p RLCP
make rpcl_precincts.j2k $dem -n 4 -r 4,1 -c [32,32],[16,16] -p RPCL
make pcrl_precincts.j2k $dem -n 3 -r 4,1 -c [16,16] -p PCRL
make cprl_rgb.j2k $rgb -n 3 -r 4,1 -c [16,16] -p CPRL

# packet markers and lengths (the tests add the packet bodies up)
make sop_eph_plt.j2k $dem -t 48,48 -n 3 -r 8,2,1 -c [16,16] -SOP -EPH -PLT

# code-block styles, each with small code blocks over several layers
for mode in 1 2 4 8 16 32 63; do
  make "style$mode.j2k" $dem -n 3 -b 16,16 -r 6,2,1 -M $mode -SOP -EPH -PLT
done

# the irreversible filter, unsigned 8 bits, three components
make irreversible.j2k $dem -n 4 -I -r 12,4
make grey_u8.j2k $grey -n 3 -t 64,64
make rgb_subsampled.j2k -i "$scratch/rgb.raw" -F 97,75,3,8,u@1x1:2x2:2x1 -mct 0 -n 3

# tile-parts by resolution and by layer; offsets of image and tiles
make tile_parts_r.j2k $dem -t 48,48 -n 3 -r 4,1 -TP R
make tile_parts_l.j2k $dem -t 48,48 -n 3 -r 8,4,1 -TP L -SOP -EPH -PLT
make offsets.j2k $dem -t 40,40 -d 3,5 -T 1,2 -n 3

# progression changes in tile headers (tiles count from 1 here)
make poc.j2k $dem -t 48,48 -n 3 -r 4,2,1 -POC T1=0,0,1,3,1,RLCP/T1=0,0,2,2,1,CPRL/T3=1,0,3,3,1,PCRL

# a JP2 file with the bounds comment of a map file
make comment.jp2 $dem -t 48,48 -n 3 -C "Zeplor 5 10 45 47"
