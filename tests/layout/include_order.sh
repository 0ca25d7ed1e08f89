#!/bin/sh
# Every folder of src/ may include from itself and from the folders built before it, never
# from one built after it: a lower folder that reaches up into a higher one ties the two
# together and hides the real order of the build. The order is src/CMakeLists.txt's.
# Usage: include_order.sh SOURCE_DIR
set -eu
src="$1/src"
order=$(sed -n 's/^foreach(folder \(.*\))$/\1/p' "$src/CMakeLists.txt")
[ -n "$order" ] || { echo "no folder order found in $src/CMakeLists.txt"; exit 1; }
rank() {
    i=0
    for f in $order; do
        [ "$f" = "$1" ] && { echo $i; return; }
        i=$((i + 1))
    done
    echo -1
}
status=0
for folder in $order; do
    [ -d "$src/$folder" ] || continue
    own=$(rank "$folder")
    for file in "$src/$folder"/*.h "$src/$folder"/*.cpp; do
        [ -e "$file" ] || continue
        for used in $(sed -n 's/^#include "\([a-z_]*\)\/.*"/\1/p' "$file" | sort -u); do
            other=$(rank "$used")
            if [ "$other" -lt 0 ] || [ "$other" -gt "$own" ]; then
                echo "${file#"$1"/} includes from $used/, which is built after $folder/"
                status=1
            fi
        done
    done
done
exit $status
