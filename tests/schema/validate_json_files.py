#!/usr/bin/env python3
"""Validates the repository's JSON files against the document schema, and the
command's JSON outputs (check --json, list --json, the --report lines)
against their schemas.

Every *.json file under the repository (build folders and node_modules left
out) is either a kovdgm document, which must validate against
docs/kovdgm-document.schema.json and be read by `kovdgm list`, or one of the
known files that are not documents. A document the command writes must
validate too, and documents the reader refuses must be refused by the schema
as well, so that the schema is neither looser nor tighter than the reader on
what it can say.

Usage: validate_json_files.py --root REPO --kovdgm PATH --work DIR
"""

import argparse
import json
import pathlib
import subprocess
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is missing; scripts/test.sh installs it", file=sys.stderr)
    sys.exit(1)

# JSON files that are not documents: the schema itself and node's files.
NOT_DOCUMENTS = {
    "docs/kovdgm-document.schema.json",
    "docs/kovdgm-check.schema.json",
    "docs/kovdgm-list.schema.json",
    "docs/kovdgm-report.schema.json",
    "tests/interop/package.json",
    "tests/interop/package-lock.json",
    "wasm/package/package.json",
    "bench/bindings/package.json",
    "bench/bindings/package-lock.json",
}
SKIPPED_FOLDERS = {".git", "node_modules", "out"}

# Documents the reader refuses, each with what the schema must find.
REFUSED = {
    "version 2": {"kovdgm": 2, "diagrams": []},
    "unknown key": {"kovdgm": 1, "diagrams": [], "extra": 1},
    "symbol id 0": {"kovdgm": 1, "diagrams": [{"number": 1, "symbols": [{"id": 0, "type": 6}]}]},
    "position past 16 bits": {"kovdgm": 1, "diagrams": [
        {"number": 1, "symbols": [{"id": 1, "type": 6, "position": [40000, 1]}]}]},
    "connection without destination": {"kovdgm": 1, "diagrams": [
        {"number": 1, "symbols": [{"id": 1, "type": 781, "origin": 2}]}]},
    "connection with a size": {"kovdgm": 1, "diagrams": [
        {"number": 1, "symbols": [{"id": 1, "type": 781, "origin": 2, "destination": 2,
                                   "size": [1, 1]}]}]},
    "pool key on an activity": {"kovdgm": 1, "diagrams": [
        {"number": 1, "symbols": [{"id": 1, "type": 6, "pool": 3}]}]},
    "frames twice": {"kovdgm": 1, "diagrams": [
        {"number": 1, "symbols": [{"id": 1, "type": 848, "frames": [2, 2]}]}]},
    "origin on an activity": {"kovdgm": 1, "diagrams": [
        {"number": 1, "symbols": [{"id": 1, "type": 6, "origin": 2}]}]},
}


def json_files(root):
    for path in sorted(root.rglob("*.json")):
        relative = path.relative_to(root)
        parts = set(relative.parts[:-1])
        if parts & SKIPPED_FOLDERS or any(p.startswith("build") for p in relative.parts[:-1]):
            continue
        yield relative


def validator_of(root, name):
    schema = json.loads((root / f"docs/kovdgm-{name}.schema.json").read_text())
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    return validator_class(schema)


def check_outputs(root, kovdgm, work):
    """The command's JSON outputs, for one document and for several (JSON
    lines), each against its schema; answers the problems found."""
    failures = []
    example = str(root / "examples/order-handling.json")
    corpus = sorted(str(p) for p in (root / "tests/corpus").glob("*.bpmn"))
    broken = work / "broken.json"
    broken.write_text("{")
    runs = {
        "check": [["check", example, "--json"], ["check", example, *corpus, "--json"]],
        "list": [["list", example, "--json"], ["list", example, *corpus, "--json"]],
    }
    for name, commands in runs.items():
        validator = validator_of(root, name)
        for command in commands:
            run = subprocess.run([kovdgm, *command], capture_output=True, text=True)
            if run.returncode != 0:
                failures.append(f"kovdgm {name} failed: {run.stderr.strip()}")
                continue
            text = run.stdout
            outputs = [json.loads(text)] if len(command) == 3 else \
                [json.loads(line) for line in text.splitlines()]
            for output in outputs:
                for error in validator.iter_errors(output):
                    failures.append(f"kovdgm {name} --json: {'/'.join(map(str, error.path))}: "
                                    f"{error.message}")
    report = work / "report.jsonl"
    out = work / "laid-out"
    subprocess.run([kovdgm, "layout", example, *corpus, str(broken), "--out-dir", str(out),
                    "--report", str(report), "--tries", "2", "-q"], capture_output=True)
    validator = validator_of(root, "report")
    lines = report.read_text().splitlines() if report.exists() else []
    if len(lines) != len(corpus) + 2:
        failures.append(f"the report has {len(lines)} lines for {len(corpus) + 2} files")
    for line in lines:
        for error in validator.iter_errors(json.loads(line)):
            failures.append(f"--report: {'/'.join(map(str, error.path))}: {error.message}")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True, type=pathlib.Path)
    parser.add_argument("--kovdgm", required=True)
    parser.add_argument("--work", required=True, type=pathlib.Path)
    options = parser.parse_args()

    schema = json.loads((options.root / "docs/kovdgm-document.schema.json").read_text())
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    failures = []

    documents = []
    for relative in json_files(options.root):
        name = relative.as_posix()
        if name in NOT_DOCUMENTS:
            continue
        documents.append(relative)
        data = json.loads((options.root / relative).read_text(encoding="utf-8"))
        for error in validator.iter_errors(data):
            failures.append(f"{name}: {'/'.join(map(str, error.path))}: {error.message}")
        listed = subprocess.run([options.kovdgm, "list", str(options.root / relative)],
                                capture_output=True, text=True)
        if listed.returncode != 0:
            failures.append(f"{name}: the reader refuses it: {listed.stderr.strip()}")
    if not documents:
        failures.append("no JSON documents found under " + str(options.root))

    # What the command writes validates too.
    options.work.mkdir(parents=True, exist_ok=True)
    written = options.work / "order-handling.json"
    run = subprocess.run([options.kovdgm, "layout", str(options.root / "examples/order-handling.json"),
                          "-o", str(written), "--seed", "1", "-q"], capture_output=True, text=True)
    if run.returncode != 0:
        failures.append("kovdgm layout of the example failed: " + run.stderr.strip())
    else:
        for error in validator.iter_errors(json.loads(written.read_text())):
            failures.append(f"written document: {error.message}")

    for what, document in REFUSED.items():
        if validator.is_valid(document):
            failures.append(f"the schema accepts a document with {what}")
        path = options.work / "refused.json"
        path.write_text(json.dumps(document))
        listed = subprocess.run([options.kovdgm, "list", str(path)], capture_output=True)
        if listed.returncode == 0:
            failures.append(f"the reader accepts a document with {what}")

    failures += check_outputs(options.root, options.kovdgm, options.work)

    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(documents)} documents valid against the schema" if not failures
          else f"{len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
