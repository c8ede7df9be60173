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
# Examples, for the page only: each command's --help ends with one.
cat >>"$include" <<'EXAMPLES'
[EXAMPLES]
.TP
.B kovdgm layout order.bpmn \-\-svg order.svg
Lays out every diagram of order.bpmn in place and draws the first as SVG.
The same file always gets the same layout; \fB\-\-seed random\fR draws another.
.TP
.B kovdgm layout \-\-check models/*.bpmn
Writes nothing; exits 1 naming each file that laying out would change, 0 when
all are laid out already.
.TP
.B kovdgm layout models/*.bpmn \-\-out\-dir laid\-out \-\-report report.jsonl
Lays out many files at once into laid\-out/, one JSON line per file in report.jsonl.
.TP
.B kovdgm check order.bpmn \-\-strict \-\-max\-crossings 2
Exits 1 when a diagram is not drawn, has overlapping symbols, flows through
symbols, collinear overlaps or more than two crossings; says which.
.TP
.B kovdgm render order.bpmn \-o order.png \-\-width 1200
Draws the document as it stands as a PNG picture 1200 pixels wide.
EXAMPLES
"$help2man" --no-info --no-discard-stderr \
  --name "lays out process diagrams in JSON and BPMN documents" \
  --include "$include" --output "$output" "$kovdgm"
