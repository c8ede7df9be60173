"""The package against the kovdgm command: over the corpus (the repository's,
and ../shared/corpus when it is there), as each file is and stripped of its
diagram information, layout gives the command's bytes for the same seed,
check its report, render its pictures, and a failure its message.

KOVDGM names the command (default: build/kovdgm of the repository).
"""
import os
import re
import shutil
import subprocess
from pathlib import Path

import pytest

import kovdgm

ROOT = Path(__file__).resolve().parents[2]
COMMAND = os.environ.get("KOVDGM", str(ROOT / "build" / "kovdgm"))
SHARED = Path(os.environ.get("KOVDGM_SHARED_CORPUS", ROOT.parent / "shared" / "corpus"))


def corpus():
    folders = [ROOT / "tests" / "corpus"] + ([SHARED] if SHARED.is_dir() else [])
    return [path for folder in folders for path in sorted(folder.glob("*.bpmn"))]


def stripped(data: bytes) -> bytes:
    text = data.decode("latin-1")
    return re.sub(r"<([\w.-]+:)?BPMNDiagram\b.*?</\1BPMNDiagram\s*>", "", text,
                  flags=re.S).encode("latin-1")


def command(*arguments, data=None):
    return subprocess.run([COMMAND, *arguments], input=data, capture_output=True)


def test_the_command_and_the_corpus_are_there(capsys):
    assert shutil.which(COMMAND) or os.access(COMMAND, os.X_OK), f"no command at {COMMAND}"
    assert corpus()
    if not SHARED.is_dir():
        with capsys.disabled():
            print(f"\n{SHARED} is not there: the repository's corpus only")


CASES = [(path, kind) for path in corpus() for kind in ("as it is", "stripped")]


@pytest.mark.parametrize("path,kind", CASES, ids=[f"{p.name}-{k}" for p, k in CASES])
def test_layout_check_and_render_are_the_commands(path, kind, tmp_path):
    data = path.read_bytes()
    if kind == "stripped":
        data = stripped(data)
    for seed, tries in ((1, 1), (5, 3)):
        native = command("layout", "-", "--format", "bpmn", "-o", "-", "-q", "--seed", str(seed),
                         "--tries", str(tries), data=data)
        assert native.returncode == 0, native.stderr
        assert kovdgm.layout(data, seed=seed, tries=tries) == native.stdout
    laid_out = kovdgm.layout(data, seed=1)
    if b'encoding="ISO-8859-1"' not in data[:100]:
        assert kovdgm.layout(data.decode("utf-8"), seed=1) == laid_out.decode("utf-8")
    saved = tmp_path / path.name
    saved.write_bytes(laid_out)
    assert kovdgm.check(laid_out, name=str(saved)) == \
        __import__("json").loads(command("check", str(saved), "--json").stdout)
    assert kovdgm.render(laid_out) == command("render", str(saved), "-o", "-").stdout.decode()


def test_literal_is_the_commands():
    if b"--literal" not in command("layout", "--help").stdout:
        pytest.skip("this kovdgm command has no --literal")
    data = corpus()[0].read_bytes()
    native = command("layout", "-", "--format", "bpmn", "-o", "-", "-q", "--seed", "1",
                     "--literal", data=data)
    assert kovdgm.layout(data, seed=1, literal=True) == native.stdout


def test_png_is_the_commands(tmp_path):
    path = corpus()[0]
    picture = tmp_path / "picture.png"
    assert command("render", str(path), "-o", str(picture), "--width", "240").returncode == 0
    assert kovdgm.render(path.read_bytes(), png=True, width=240) == picture.read_bytes()


@pytest.mark.parametrize("text,format", [
    ("<bpmn:definitions><bpmn:process>", "bpmn"),
    ('{"kovdgm": 1, "diagrams": [], "extra": 1}', "json"),
    ("", "bpmn"),
])
def test_errors_carry_the_commands_message(text, format):
    native = command("layout", "-", "--format", format, "-o", "-", data=text.encode())
    message = native.stderr.decode().strip().removeprefix("kovdgm: error: ")
    with pytest.raises(kovdgm.KovdgmError) as raised:
        kovdgm.layout(text, format=format, seed=1, name="standard input")
    assert (raised.value.message, raised.value.code, raised.value.code_name) == \
        (message, 6, "document error")


@pytest.mark.parametrize("call,message", [
    (lambda text: kovdgm.layout(text, seed=-1), "seed is -1"),
    (lambda text: kovdgm.layout(text, tries=0), "tries is 0"),
    (lambda text: kovdgm.layout(text, diagram=True), "diagram is True"),
    (lambda text: kovdgm.layout(text, format="yaml"), 'unknown format "yaml"'),
    (lambda text: kovdgm.layout(text, diagram=9), "has no diagram 9"),
    (lambda text: kovdgm.check(text, diagram=9), "has no diagram 9"),
    (lambda text: kovdgm.render(text, png=True, width=0), "width is 0"),
    (lambda text: kovdgm.layout(42), "must be str or bytes"),
])
def test_wrong_arguments_are_refused_by_name(call, message):
    with pytest.raises(kovdgm.KovdgmError, match=re.escape(message)):
        call(corpus()[0].read_bytes())
