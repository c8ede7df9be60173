#!/usr/bin/env bash
# Writes the manual page of the kovdgm command from its own --help: the
# top-level help through help2man, then one section per subcommand with
# that subcommand's --help, so the page never disagrees with the program.
# Usage: man_page.sh HELP2MAN KOVDGM OUTPUT
set -euo pipefail
help2man="$1" kovdgm="$2" output="$3"
include="$(mktemp)"
trap 'rm -f "$include"' EXIT

# Subcommand names: the lines after "Subcommands:" in the top-level help.
subcommands="$("$kovdgm" --help | awk '/^Subcommands:/ {on = 1; next} on && !NF {exit} on {print $1}')"
for name in $subcommands; do
  {
    echo "[COMMAND: $name]"
    echo ".nf"
    "$kovdgm" "$name" --help | sed 's/\\/\\e/g; s/^\./\\\&./'
    echo ".fi"
  } >>"$include"
done
"$help2man" --no-info --no-discard-stderr \
  --name "lays out process diagrams in JSON and BPMN documents" \
  --include "$include" --output "$output" "$kovdgm"
