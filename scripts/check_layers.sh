#!/usr/bin/env bash
# Fails when a source file includes a header from a higher layer.
# Layers, lowest first: base < board < eval < book, tablebases < search < engine < tools.
# book/ and tablebases/ stand side by side and do not include each other.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

files=()
for dir in base board eval book tablebases search engine tools; do
  for file in "$dir"/*.h "$dir"/*.cpp; do
    [ -e "$file" ] && files+=("$file")
  done
done

{ grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "${files[@]}" || true; } | awk '
  BEGIN {
    rank["base"] = 0; rank["board"] = 1; rank["eval"] = 2; rank["book"] = 3
    rank["tablebases"] = 3; rank["search"] = 4; rank["engine"] = 5; rank["tools"] = 6
  }
  {
    file = substr($0, 1, index($0, ":") - 1)
    split(file, f, "/")
    inc = $0
    sub(/^[^"]*"/, "", inc)
    sub(/".*$/, "", inc)
    split(inc, t, "/")
    if (!(t[1] in rank) || t[1] == f[1]) next
    if (rank[t[1]] >= rank[f[1]]) {
      printf "%s includes %s (layer %s is not below %s)\n", file, inc, t[1], f[1]
      bad = 1
    }
  }
  END { exit bad }'
