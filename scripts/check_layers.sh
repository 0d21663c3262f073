#!/usr/bin/env bash
# Fails when an `#include "..."` points up: between layers (app > game > core > sdk > engine), between
# engine folders (the order written in docs/architecture.md) or between the game's folders (game/ itself <
# game/ui < game/program, the game assembled), and when engine/, core/ or sdk/ names the game. Programs under examples/ stand on core like
# the game does, and nothing else includes them. A plain scan of the include lines of every
# tracked or new C++ file; run from anywhere, exits non-zero with one line per offending include.
set -euo pipefail
cd "$(dirname "$0")/.."

# The framework below the game (engine/, core/, sdk/) serves any program, so it never names this one.
named=$(git ls-files --cached --others --exclude-standard -- engine core sdk |
  while IFS= read -r f; do
    [ -f "$f" ] && grep -HniE 'peekaboo' "$f" || true
  done)
if [ -n "$named" ]; then
  echo "$named" | sed 's/$/   <- the game'"'"'s name below game\//'
  exit 1
fi

order_line=$(grep -m1 -E '^ +base( < [a-z]+)+ *$' docs/architecture.md || true)
if [ -z "$order_line" ]; then
  echo "check_layers: no engine folder order (\"base < ...\") in docs/architecture.md" >&2
  exit 2
fi
engine_order=$(echo "$order_line" | tr -d ' ' | tr '<' ' ')

git ls-files --cached --others --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.inl' |
  { grep -E '^(app|game|core|sdk|engine|tests|examples)/' || true; } |
  while IFS= read -r f; do
    [ -f "$f" ] && grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$f" || true
  done |
  awk -v engine_order="$engine_order" '
    BEGIN {
      n = split("engine sdk core game app", layers, " ")
      for (i = 1; i <= n; i++) layer_rank[layers[i]] = i
      n = split(engine_order, folders, " ")
      for (i = 1; i <= n; i++) folder_rank[folders[i]] = i
      game_rank[""] = 1; game_rank["ui"] = 2; game_rank["program"] = 3
      bad = 0
    }
    {
      # file:line:#include "path"
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      inc = rest; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)

      split(file, fp, "/")
      is_test = fp[1] == "tests"
      if (is_test) {
        own = fp[2] == "support" ? "engine" : fp[2]
      } else {
        own = fp[1]
      }
      split(inc, ip, "/")
      target = ip[1]
      if (target == "examples" && own != "examples") {
        printf "%s:%s: includes \"%s\": only examples/ itself includes a program of examples/\n", file, line, inc
        bad = 1
        next
      }
      if (own == "examples") {
        own_rank = layer_rank["core"]
      } else if (own in layer_rank) {
        own_rank = layer_rank[own]
      } else {
        next
      }
      if (!(target in layer_rank)) next
      if (layer_rank[target] > own_rank) {
        printf "%s:%s: includes \"%s\": layer %s is above %s\n", file, line, inc, target, own
        bad = 1
        next
      }
      if (!is_test && own == "game" && target == "game") {
        from = length(fp) > 2 ? fp[2] : ""; to = length(ip) > 2 ? ip[2] : ""
        if (game_rank[to] > game_rank[from]) {
          printf "%s:%s: includes \"%s\": game/%s is above game/%s\n", file, line, inc, to, from
          bad = 1
        }
        next
      }
      if (is_test || own != "engine" || target != "engine") next

      from = fp[2]; to = ip[2]
      if (!(from in folder_rank)) {
        printf "%s:%s: engine/%s is not in the engine folder order (docs/architecture.md)\n", file, line, from
        bad = 1
      } else if (!(to in folder_rank)) {
        printf "%s:%s: includes \"%s\": engine/%s is not in the engine folder order (docs/architecture.md)\n", file, line, inc, to
        bad = 1
      } else if (folder_rank[to] > folder_rank[from]) {
        printf "%s:%s: includes \"%s\": engine/%s is above engine/%s\n", file, line, inc, to, from
        bad = 1
      }
    }
    END { exit bad }
  '
