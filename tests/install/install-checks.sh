#!/usr/bin/env bash
# Checks of the installed game (run by CTest from tests/install):
#   install-checks.sh tree  <cmake> <build-dir> <root> <prefix>   DESTDIR install
#   install-checks.sh files <root><prefix> <app-id> <source-dir> <icon sizes...>
#   install-checks.sh deb   <build-dir> <out-dir> <app-id> <version> <cpack> <icon sizes...>
set -u
fail=0
check() { # check <what> <command...>
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; fail=1; fi
}

lacks() { ! grep -qF "$1" "$2"; }

# Width and height from a PNG's header, as "WxH"; empty when not a PNG.
png_size() {
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || return 0
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }'
}

# Runs an install (cmake --install or cpack) of <build> and puts back the
# build's install_manifest.txt, which both overwrite: it lists a player's
# own `cmake --install`, and the README uninstalls from it.
keeping_manifest() {
  local manifest="$1/install_manifest.txt" saved="" status; shift
  if [ -f "$manifest" ]; then saved=$(mktemp) && cp "$manifest" "$saved"; fi
  "$@"; status=$?
  if [ -n "$saved" ]; then mv "$saved" "$manifest"; else rm -f "$manifest"; fi
  return $status
}

mode=$1; shift
case "$mode" in
tree)
  cmake=$1 build=$2 root=$3 prefix=$4
  rm -rf "$root"
  DESTDIR="$root" keeping_manifest "$build" "$cmake" --install "$build" --prefix "$prefix" || exit 1
  ;;
files)
  prefix=$1 id=$2 source=$3; shift 3
  check "executable" test -x "$prefix/bin/brimblefrost"
  check "no source-tree path in the executable" lacks "$source" "$prefix/bin/brimblefrost"
  check "desktop entry is valid" desktop-file-validate "$prefix/share/applications/$id.desktop"
  check "desktop entry names the icon" grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop"
  check "desktop entry starts the installed executable" grep -qx "Exec=brimblefrost" "$prefix/share/applications/$id.desktop"
  check "metainfo is valid" appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
  check "metainfo launches the desktop entry" grep -q ">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml"
  for size in "$@"; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    check "icon ${size}x${size} is a PNG of that size" test "$(png_size "$icon" 2>/dev/null)" = "${size}x${size}"
  done
  for font in LeckerliOne Quicksand; do
    check "$font licence" grep -q "OFL-1.1" "$prefix/share/doc/brimblefrost/$font-LICENSE.txt"
  done
  ;;
deb)
  build=$1 out=$2 id=$3 version=$4 cpack=$5; shift 5
  rm -rf "$out"
  (cd "$build" && keeping_manifest . "$cpack" -G DEB -B "$out") >"$out.log" 2>&1 || { cat "$out.log"; exit 1; }
  deb=$(find "$out" -maxdepth 1 -name 'brimblefrost_*.deb' | head -n1)
  check "package built" test -f "$deb"
  [ -f "$deb" ] || exit 1
  field() { dpkg-deb -f "$deb" "$1"; }
  depends=$(field Depends)
  echo "Depends: $depends"
  check "package name" test "$(field Package)" = brimblefrost
  check "version" test "$(field Version)" = "$version"
  check "architecture" test "$(field Architecture)" = "$(dpkg --print-architecture)"
  for lib in liballegro5 liballegro-audio5 libbox2d; do
    check "depends on $lib" grep -q "$lib" <<<"$depends"
  done
  contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
  for path in ./usr/bin/brimblefrost ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml; do
    check "holds $path" grep -qx "$path" <<<"$contents"
  done
  for size in "$@"; do
    check "holds the ${size}x${size} icon" grep -qx "./usr/share/icons/hicolor/${size}x${size}/apps/$id.png" <<<"$contents"
  done
  ;;
*)
  echo "install-checks: unknown mode $mode" >&2
  exit 2
  ;;
esac
exit $fail
