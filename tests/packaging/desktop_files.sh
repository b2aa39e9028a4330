#!/usr/bin/env bash
# The launcher entry and the AppStream data pass their validators, and each hicolor PNG
# is as large as the folder it is installed into says. Skips (77) where no validator is
# installed; the PNG sizes are checked everywhere.
set -euo pipefail
packaging=$1
status=0

for png in "$packaging"/icons/icon*.png; do
  size=${png##*/icon}
  size=${size%.png}
  # Width and height are the big-endian words at bytes 16 and 20 of a PNG.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8}')
  if [[ "$width" != "$size" || "$height" != "$size" ]]; then
    echo "$png is ${width}x$height, not ${size}x$size (run scripts/make_icons)"
    status=1
  fi
done

validated=0
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$packaging/org.zendra.Zendra.desktop" || status=1
  validated=1
fi
if command -v appstreamcli >/dev/null; then
  checks=(--no-net --pedantic)
  # The program has no homepage and the metainfo names none (docs/decisions.md). AppStream 1.0
  # (Debian 13) warns of that; 0.16 (Debian 12) neither warns nor knows the tag to lower it.
  version=$(appstreamcli --version | grep -o '[0-9][0-9.]*' | head -n 1)
  [[ ${version%%.*} -ge 1 ]] && checks+=(--override=url-homepage-missing=info)
  appstreamcli validate "${checks[@]}" "$packaging/org.zendra.Zendra.metainfo.xml" >/dev/null ||
    { appstreamcli validate "${checks[@]}" "$packaging/org.zendra.Zendra.metainfo.xml"; status=1; }
  validated=1
fi
if [[ $status -eq 0 && $validated -eq 0 ]]; then
  echo "no desktop-file-validate or appstreamcli: only the icon sizes were checked"
  exit 77
fi
exit $status
