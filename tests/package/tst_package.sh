#!/usr/bin/env bash
# tst_package.sh <build folder> <built program>
# Unpacks <build folder>/tabulon_<version>_amd64.deb into a scratch root and
# checks what a user installing it gets: the program runs from /usr/bin and
# lists the definitions of the installed demo, the desktop entry, the icon,
# the SQL scripts, and the dependencies apt installs with it.
set -uo pipefail
build="$1"
program="$2"
failures=0
fail() { echo "ÉCHEC : $*" >&2; failures=$((failures + 1)); }

shopt -s nullglob
debs=("$build"/tabulon_*_amd64.deb)
# Missing (a build folder where only the tests were built) or older than the
# program: made now, as scripts/test.sh does before CTest.
if [ ${#debs[@]} -eq 0 ] || [ "$program" -nt "${debs[0]}" ]; then
  log=$(mktemp)
  if ! cmake --build "$build" --target package >"$log" 2>&1; then
    tail -20 "$log" >&2
    rm -f "$log"
    echo "ÉCHEC : cmake --build $build --target package" >&2
    exit 1
  fi
  rm -f "$log"
  debs=("$build"/tabulon_*_amd64.deb)
fi
if [ ${#debs[@]} -ne 1 ]; then
  echo "ÉCHEC : un seul paquet tabulon_<version>_amd64.deb attendu dans $build, trouvé ${#debs[@]} :" \
       "supprimez les anciens." >&2
  exit 1
fi
deb="${debs[0]}"

version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "tabulon_${version}_amd64.deb" ] || fail "nom du paquet $(basename "$deb") pour la version $version"
[ "$(dpkg-deb -f "$deb" Package)" = tabulon ] || fail "nom de paquet $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture $(dpkg-deb -f "$deb" Architecture)"
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libqt6gui6 libqt6core6 libqt6sql6 libqt6printsupport6 libqt6sql6-sqlite libqt6sql6-psql \
         libqt6sql6-odbc libqt6svg6 qt6-translations-l10n fonts-wine; do
  [[ ", $depends," == *", $p"[\ ,]* ]] || fail "le paquet ne dépend pas de $p : $depends"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root" || { echo "ÉCHEC : dpkg -x $deb" >&2; exit 1; }
share="$root/usr/share"

# The program, from the unpacked tree.
out=$("$root/usr/bin/tabulon" --version 2>&1) || fail "tabulon --version : $out"
[[ "$out" == *Tabulon* ]] || fail "tabulon --version affiche : $out"

demo="$share/tabulon/demo/Demo"
[ -s "$demo" ] || fail "base de démonstration absente : $demo"
out=$("$root/usr/bin/tabulon" --list --database "$demo" 2>&1) || fail "tabulon --list : $out"
[[ "$out" == *"Factures impayées"* ]] || fail "tabulon --list sur la démonstration affiche : $out"
# Installed in a folder users cannot write, the demo must open without its
# WAL shared-memory file.
[ "$(sqlite3 "$demo" 'PRAGMA journal_mode' 2>/dev/null || echo delete)" = delete ] \
  || fail "la démonstration installée est en mode $(sqlite3 "$demo" 'PRAGMA journal_mode')"

# A database without Tabulon's tables: the message names the installed script.
empty="$root/vide.db"
sqlite3 "$empty" "CREATE TABLE t (x integer)"
out=$("$root/usr/bin/tabulon" --list --database "$empty" 2>&1) && fail "tabulon --list sur une base sans tables a réussi"
[[ "$out" == *"$share/tabulon/sql/sqlite/tables.sql"* ]] || fail "le message ne nomme pas le script installé : $out"

# Desktop entry and icon.
desktop="$share/applications/tabulon.desktop"
if [ -f "$desktop" ]; then
  for line in "Type=Application" "Name=Tabulon" "Exec=tabulon" "Icon=tabulon" "Categories=Office;"; do
    grep -qx "$line" "$desktop" || fail "$desktop n'a pas la ligne $line"
  done
  grep -q "^Comment=.*états" "$desktop" || fail "$desktop n'a pas de commentaire en français"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
  fi
else
  fail "entrée de bureau absente : $desktop"
fi
[ -s "$share/icons/hicolor/scalable/apps/tabulon.svg" ] || fail "icône absente"

# The creation scripts.
for db in sqlite postgresql sqlserver; do
  [ -s "$share/tabulon/sql/$db/tables.sql" ] || fail "script absent : /usr/share/tabulon/sql/$db/tables.sql"
done

if [ $failures -ne 0 ]; then
  echo "$failures vérification(s) du paquet en échec." >&2
  exit 1
fi
echo "Paquet $(basename "$deb") vérifié."
