#!/usr/bin/env bash
# Builds the Debian package of Zendri into dist/ and checks it.
#
# The check unpacks the package into a scratch root and runs what it
# installed there, as a new user would: the launcher makes the user's program
# folder, zendri-cli answers --version and --help, lists the bundled patch,
# and patches and un-patches copies of the bundled demo characters, adding
# them to a select.def and taking them out again. As root (as on CI), and
# when no zendri package is installed yet, it also installs the package with
# apt-get, starts the window for a patch run (on a virtual X screen when
# xvfb-run is there), and removes the package again.
#
# Builds in build/ (or $ZENDRI_BUILD_DIR) like scripts/build.sh; extra
# arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
root_dir=$PWD
build_dir="${ZENDRI_BUILD_DIR:-build}"

scripts/build.sh "$@"
echo "== Debian package"
rm -f dist/zendri_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(ls dist/zendri_*.deb)
dpkg-deb --field "$deb" Package Version Architecture Depends

scratch="$(mktemp -d "${TMPDIR:-/tmp}/zendri-package.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "package check failed: $*" >&2
  exit 1
}

echo "== Checking the unpacked package"
dpkg-deb -x "$deb" "$scratch/root"
for file in usr/bin/zendri-cli usr/lib/zendri/zendri-cli \
  usr/lib/zendri/zendri_tag.ini "usr/lib/zendri/read me.txt" \
  usr/share/zendri/examples/chars/ember/ember.def \
  usr/share/zendri/examples/chars/ember/ember.sff \
  usr/share/zendri/examples/chars/ember/ember.snd; do
  [[ -e $scratch/root/$file ]] || fail "the package has no /$file"
done
if [[ -e $scratch/root/usr/lib/zendri/zendri ]]; then
  for file in usr/bin/zendri usr/share/applications/zendri.desktop \
    usr/share/icons/hicolor/scalable/apps/zendri.svg; do
    [[ -e $scratch/root/$file ]] || fail "the package has no /$file"
  done
fi

# A user without a program folder yet, as after a fresh install.
user_home="$scratch/home"
mkdir -p "$user_home"
cli() {
  env -u ZENDRI_HOME -u XDG_DATA_HOME HOME="$user_home" \
    "$scratch/root/usr/bin/zendri-cli" "$@"
}
cli --version
cli --help >"$scratch/help.txt"
program_folder="$user_home/.local/share/zendri"
[[ -f $program_folder/zendri_tag.ini && -f "$program_folder/read me.txt" ]] ||
  fail "the first start did not make $program_folder with the bundled files"
title=$(cli patches | head -n 1)
[[ $title == "Zendri Tag" ]] || fail "the bundled patch is not on offer: '$title'"

cp -r "$scratch/root/usr/share/zendri/examples/chars" "$scratch/chars"
chmod -R u+w "$scratch/chars"
printf '[Characters]\r\nkfm\r\n\r\n[ExtraStages]\r\n' >"$scratch/select.def"
cp "$scratch/select.def" "$scratch/select.def.before"
if grep -q '^  patch ' "$scratch/help.txt"; then
  cli patch --patch "$title" "$scratch/chars" >/dev/null ||
    fail "patching the demo characters"
  [[ -f $scratch/chars/ember/ember_tag.def ]] || fail "ember was not patched"
  cli select add "$scratch/select.def" --chars "$scratch/chars" >/dev/null ||
    fail "select add"
  grep -q '^ember/ember_tag.def' "$scratch/select.def" ||
    fail "select add wrote no line for ember"
  cli unpatch "$scratch/chars" >/dev/null || fail "un-patching the demo characters"
  cli select remove "$scratch/select.def" --chars "$scratch/chars" >/dev/null ||
    fail "select remove"
  cmp -s "$scratch/select.def" "$scratch/select.def.before" ||
    fail "select remove did not give back the old select.def"
  diff -r "$scratch/chars" "$scratch/root/usr/share/zendri/examples/chars" ||
    fail "un-patching did not give back the demo characters"
  echo "patched, listed, un-patched and unlisted the demo characters"
else
  echo "(this zendri-cli has no patch command yet: patching not checked)"
fi

install_check() {
  [[ $(id -u) == 0 ]] || { echo "(not root: the package was not installed)"; return; }
  if dpkg-query -W -f='${Status}' zendri 2>/dev/null | grep -q "ok installed"; then
    echo "(a zendri package is installed already: left alone)"
    return
  fi
  echo "== Installing the package"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$root_dir/$deb" \
    >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; fail "apt-get install"; }
  local ok=1 home="$scratch/installed-home"
  mkdir -p "$home"
  env -u ZENDRI_HOME -u XDG_DATA_HOME HOME="$home" zendri-cli --version ||
    ok=0
  if [[ $ok == 1 && -x /usr/lib/zendri/zendri ]]; then
    # A whole patch run in the window: on a virtual X screen when there is
    # one to be had (the platform users have), else offscreen.
    local screen=(env QT_QPA_PLATFORM=offscreen)
    command -v xvfb-run >/dev/null && screen=(env -u QT_QPA_PLATFORM xvfb-run -a)
    mkdir -p "$scratch/shots"
    cp -r /usr/share/zendri/examples/chars "$scratch/window-chars"
    chmod -R u+w "$scratch/window-chars"
    if env -u ZENDRI_HOME -u XDG_DATA_HOME HOME="$home" "${screen[@]}" \
      zendri --screenshots "$scratch/shots" "$scratch/window-chars" \
      >/dev/null 2>"$scratch/window.err" &&
      [[ -f $scratch/shots/main-window-after.png ]]; then
      echo "the installed window patched the demo characters (${screen[*]})"
    else
      cat "$scratch/window.err" >&2
      ok=0
    fi
  fi
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq zendri \
    >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; fail "apt-get purge"; }
  [[ $ok == 1 ]] || fail "the installed package does not run"
}
install_check
echo "== $deb is fine"
