#!/usr/bin/env bash
# Checks that the includes of the program run one way: main.cpp and the
# controller (app/) on top, the areas (app/workspaces, app/screens,
# app/settings, app/upkeep) below them, app/runtime below the areas, common/
# at the ground. A file may include its own layer or any below it; the areas
# may include each other. Headers are named bare (every folder is on the
# include path), so each include is resolved as the compiler does: the
# including file's folder first, then the one folder that holds that name.
#   --graph  also prints how many includes run from each folder to each other
set -euo pipefail
cd "$(dirname "$0")/.."

graph=0
[ "${1:-}" = "--graph" ] && graph=1

# Layer of a folder; empty for folders the check does not cover.
layer_of() {
    case "$1" in
    common) echo 0 ;;
    app/runtime) echo 1 ;;
    app/workspaces | app/screens | app/settings | app/upkeep) echo 2 ;;
    app) echo 3 ;;
    *) echo "" ;;
    esac
}

folders="common app app/runtime app/workspaces app/screens app/settings app/upkeep"

# Where each header lives; a name in two folders would make the answer
# depend on the include path's order, so it fails the check itself.
declare -A home
status=0
for f in $folders; do
    for h in "$f"/*.h; do
        [ -e "$h" ] || continue
        name=$(basename "$h")
        if [ -n "${home[$name]:-}" ]; then
            echo "check-layers: $name is in both ${home[$name]}/ and $f/" >&2
            status=1
        fi
        home[$name]=$f
    done
done

declare -A edges
for f in $folders; do
    from_layer=$(layer_of "$f")
    for src in "$f"/*.h "$f"/*.cpp; do
        [ -e "$src" ] || continue
        # #include "x.h", #include <x.h> and Q_MOC_INCLUDE("x.h").
        while IFS= read -r inc; do
            [ -n "$inc" ] || continue
            if [ -e "$f/$inc" ]; then
                to=$(dirname "$f/$inc")
                to=$(realpath --relative-to=. "$to")
            elif [ -n "${home[$inc]:-}" ]; then
                to=${home[$inc]}
            else
                continue # Qt, the system, generated files
            fi
            to_layer=$(layer_of "$to")
            if [ -z "$to_layer" ]; then
                echo "check-layers: $src includes $inc from $to/, outside the layers" >&2
                status=1
                continue
            fi
            [ "$to" = "$f" ] || edges["$f -> $to"]=$((${edges["$f -> $to"]:-0} + 1))
            if [ "$to_layer" -gt "$from_layer" ]; then
                echo "check-layers: $src includes $inc from $to/, a layer above $f/" >&2
                status=1
            fi
        done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">].*/\1/p;
                          s/^[[:space:]]*Q_MOC_INCLUDE\("([^"]+)"\).*/\1/p' "$src")
    done
done

if [ "$graph" = 1 ]; then
    for e in "${!edges[@]}"; do
        echo "$e (${edges[$e]})"
    done | sort
fi

if [ "$status" != 0 ]; then
    echo "check-layers: includes run upward (see above)" >&2
    exit 1
fi
echo "check-layers: every include runs down or sideways"
