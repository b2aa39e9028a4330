#!/usr/bin/env bash
# Makes the .deb from the build tree into a scratch folder and holds it to lintian: no
# error and no warning. Skips (77) where lintian is not installed.
set -euo pipefail
build_dir=$1
command -v lintian >/dev/null || { echo "lintian is not installed"; exit 77; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cpack --config "$build_dir/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
deb=$(echo "$scratch"/*.deb)
# Root is refused a warning of its own, which says nothing about the package.
checks=(--fail-on error,warning)
# AppStream 1.0 (Debian 13) warns that the metainfo names no homepage, which it leaves out on
# purpose (docs/decisions.md); lintian would report that as a failed validation. The metainfo
# is validated whole, that one finding lowered, in packaging.desktop_files.
version=$(appstreamcli --version 2>/dev/null | grep -o '[0-9][0-9.]*' | head -n 1)
[[ ${version%%.*} -ge 1 ]] 2>/dev/null && checks+=(--suppress-tags appstream-metadata-validation-failed)
lintian "${checks[@]}" "$deb" >"$scratch/lintian.log" 2>&1 || status=1
grep -v '^running with root privileges' "$scratch/lintian.log" || true
contents=$(dpkg-deb --contents "$deb")
for file in usr/share/man/man1/zendra.1.gz usr/share/man/man1/zendra-site.1.gz \
  usr/share/doc/zendra/copyright usr/share/doc/zendra/changelog.gz \
  usr/share/icons/hicolor/16x16/apps/org.zendra.Zendra.png \
  usr/share/icons/hicolor/256x256/apps/org.zendra.Zendra.png; do
  grep -q " \./$file\$" <<<"$contents" || { echo "missing from the package: $file"; status=1; }
done
exit "${status:-0}"
