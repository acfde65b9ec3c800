#!/usr/bin/env bash
# Lints every Qt Quick file in qml/ with qmllint; any warning fails the check.
# The bundle serves every file flat at "qrc:/Name.qml" and the files name one
# another by type, so they are linted as flat copies in one folder. Context
# properties (controller, session, design, ...) are unqualified on purpose;
# unused imports count as warnings.
set -euo pipefail
cd "$(dirname "$0")/.."
QT_BIN=${QT_BIN:-/usr/lib/qt6/bin}
QMLLINT="$QT_BIN/qmllint"
[ -x "$QMLLINT" ] || { echo "check-qml.sh: $QMLLINT not found (scripts/deps.sh installs it)" >&2; exit 2; }
QT_QML=$("$QT_BIN/qtpaths" --query QT_INSTALL_QML)

work=$(mktemp -d "${TMPDIR:-/tmp}/check-qml.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files" "$work/imports"

mapfile -t sources < <(find qml -type f \( -name '*.qml' -o -name '*.js' \) | sort)
[ ${#sources[@]} -gt 0 ] || { echo "check-qml.sh: no files in qml/" >&2; exit 1; }
sedmap="$work/paths.sed"
: > "$sedmap"
for f in "${sources[@]}"; do
  name=$(basename "$f")
  if [ -e "$work/files/$name" ]; then
    echo "check-qml.sh: $f: another file is already served as qrc:/$name" >&2
    exit 1
  fi
  cp "$f" "$work/files/$name"
  printf 's|%s|%s|g\n' "$work/files/$name" "$f" >> "$sedmap"
done

# Debian's Qt5Compat.GraphicalEffects names a type file for its private module
# that the package does not ship; a copy of that module with an empty one keeps
# qmllint from warning about every file that imports the effects.
private="$QT_QML/Qt5Compat/GraphicalEffects/private"
if [ -f "$private/qmldir" ] && [ ! -f "$private/plugins.qmltypes" ]; then
  mkdir -p "$work/imports/Qt5Compat/GraphicalEffects/private"
  cp "$private"/qmldir "$private"/*.qml "$work/imports/Qt5Compat/GraphicalEffects/private/"
  printf 'import QtQuick.tooling 1.2\nModule {}\n' > "$work/imports/Qt5Compat/GraphicalEffects/private/plugins.qmltypes"
fi

set +e
output=$("$QMLLINT" --bare -I "$work/imports" -I "$QT_QML" \
  --unqualified disable --deferred-property-id disable --unused-imports warning \
  "$work"/files/* 2>&1)
rc=$?
set -e
[ -z "$output" ] || printf '%s\n' "$output" | sed -f "$sedmap"
if [ $rc -ne 0 ] || printf '%s\n' "$output" | grep -q '^Warning'; then
  echo "check-qml.sh: qmllint found problems in qml/ (exit $rc)" >&2
  exit 1
fi
echo "check-qml.sh: ${#sources[@]} files clean"
