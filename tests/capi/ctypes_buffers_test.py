"""Documents in memory through libkovdgm.so (ctypes): the laid-out text, the
check report and the pictures must be byte for byte what the kovdgm command
writes for the same file and seed, and bad input must fail with the
command's message and the right code.

Usage: ctypes_buffers_test.py LIBRARY KOVDGM CORPUS-DIR [MORE-CORPUS-DIR]
"""
import ctypes as C
import os
import subprocess
import sys
import tempfile
import unittest

LIBRARY = KOVDGM = None
CORPUS = []

OK, E_INVALID_ARGUMENT, E_DOCUMENT, E_NO_SUCH_DIAGRAM = 0, 1, 6, 7


class LayoutOptions(C.Structure):
    _fields_ = [("diagram", C.c_int32), ("has_seed", C.c_int32), ("seed", C.c_uint64),
                ("tries", C.c_int32), ("save_first", C.c_int32), ("literal", C.c_int32)]


class PictureOptions(C.Structure):
    _fields_ = [("diagram", C.c_int32), ("png", C.c_int32), ("scale", C.c_double),
                ("width", C.c_int32)]


def load_library():
    lib = C.CDLL(LIBRARY)
    out = [C.POINTER(C.c_void_p), C.POINTER(C.c_size_t)]
    lib.kovdgm_lay_out_named_buffer.argtypes = [
        C.c_char_p, C.c_size_t, C.c_char_p, C.c_char_p, C.POINTER(LayoutOptions)] + out
    lib.kovdgm_check_buffer.argtypes = [
        C.c_char_p, C.c_size_t, C.c_char_p, C.c_char_p, C.c_int32] + out
    lib.kovdgm_render_buffer.argtypes = [
        C.c_char_p, C.c_size_t, C.c_char_p, C.c_char_p, C.POINTER(PictureOptions)] + out
    lib.kovdgm_last_error.restype = C.c_char_p
    lib.kovdgm_free.argtypes = [C.c_void_p]
    return lib


def call(lib, function, text, *arguments):
    """(code, bytes or None, last error) of a buffer call."""
    output, length = C.c_void_p(), C.c_size_t(99)
    code = function(text, len(text), *arguments, C.byref(output), C.byref(length))
    if code != OK:
        assert not output.value and length.value == 0, "a failed call handed out a result"
        return code, None, lib.kovdgm_last_error().decode()
    result = C.string_at(output, length.value)
    lib.kovdgm_free(output)
    return code, result, ""


def read(path):
    with open(path, "rb") as file:
        return file.read()


def command(*arguments, text=None):
    return subprocess.run([KOVDGM, *arguments], input=text, capture_output=True)


def corpus_files():
    files = []
    for folder in CORPUS:
        files += sorted(os.path.join(folder, name) for name in os.listdir(folder)
                        if name.endswith(".bpmn"))
    return files


class BuffersMatchTheCommand(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lib = load_library()
        cls.files = corpus_files()
        cls.folder = tempfile.TemporaryDirectory()

    def test_layout_check_and_svg_are_the_commands_bytes(self):
        for path in self.files:
            text = read(path)
            name = os.path.basename(path).encode()
            for tries in (1, 4):
                with self.subTest(file=path, tries=tries):
                    options = LayoutOptions(0, 1, 7, tries, 0)
                    code, mine, error = call(self.lib, self.lib.kovdgm_lay_out_named_buffer,
                                             text, b"bpmn", name, C.byref(options))
                    theirs = command("layout", "-", "--format", "bpmn", "-o", "-", "-q",
                                     "--seed", "7", "--tries", str(tries), text=text)
                    self.assertEqual((code, error), (OK, ""))
                    self.assertEqual(mine, theirs.stdout)
            with self.subTest(file=path, report="check"):
                code, mine, _ = call(self.lib, self.lib.kovdgm_check_buffer, text, b"bpmn",
                                     path.encode(), 0)
                self.assertEqual(mine, command("check", path, "--json").stdout)
            with self.subTest(file=path, picture="svg"):
                svg = os.path.join(self.folder.name, "picture.svg")
                command("render", path, "-o", svg, "--force")
                code, mine, _ = call(self.lib, self.lib.kovdgm_render_buffer, text, b"bpmn",
                                     None, None)
                self.assertEqual(mine, read(svg))

    def test_png_and_a_diagram_by_number(self):
        path = self.files[0]
        text = read(path)
        png = os.path.join(self.folder.name, "picture.png")
        self.assertEqual(command("render", path, "-o", png, "--width", "300",
                                 "--force").returncode, 0)
        code, mine, error = call(self.lib, self.lib.kovdgm_render_buffer, text, b"bpmn", None,
                                 C.byref(PictureOptions(1, 1, 0, 300)))
        self.assertEqual((code, error), (OK, ""))
        self.assertEqual(mine, read(png))
        code, mine, _ = call(self.lib, self.lib.kovdgm_check_buffer, text, b"bpmn", b"d", 1)
        self.assertEqual(mine, command("check", "-", "--format", "bpmn", "--json",
                                       "--diagram", "1", text=text).stdout
                         .replace(b'"standard input"', b'"d"'))


class BuffersRefuseBadInput(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lib = load_library()

    def test_malformed_documents_fail_with_the_commands_message(self):
        cases = [
            ("broken XML", b"bpmn", b"<definitions><process>"),
            ("JSON of a wrong key", b"json", b'{"kovdgm": 1, "diagrams": [], "x": 1}'),
            ("an empty text", b"bpmn", b""),
        ]
        for name, format, text in cases:
            with self.subTest(case=name):
                theirs = command("check", "-", "--format", format.decode(), text=text)
                expected = theirs.stderr.decode().strip().removeprefix("kovdgm: error: ")
                expected = expected.replace("standard input", "in.doc")
                for function, extra in (
                        (self.lib.kovdgm_check_buffer, (b"in.doc", 0)),
                        (self.lib.kovdgm_render_buffer, (b"in.doc", None)),
                        (self.lib.kovdgm_lay_out_named_buffer, (b"in.doc", None))):
                    code, _, error = call(self.lib, function, text, format, *extra)
                    self.assertEqual((code, error), (E_DOCUMENT, expected))

    def test_a_failed_layout_is_told_as_the_command_tells_it(self):
        # A chain of 250 tasks grows wider than 16-bit positions allow: laid
        # out literally, it overflows; by default, it is laid out in 32 bits.
        tasks = "".join(f'<task id="t{i}"/><sequenceFlow id="f{i}" sourceRef="t{i}" '
                        f'targetRef="t{i + 1}"/>' for i in range(250))
        text = ('<definitions xmlns="http://www.omg.org/spec/BPMN/20100524/MODEL" id="d" '
                f'targetNamespace="t"><process id="p"><startEvent id="t-1"/>'
                f'<sequenceFlow id="s" sourceRef="t-1" targetRef="t0"/>{tasks}'
                '<endEvent id="t250"/></process></definitions>').encode()
        theirs = command("layout", "-", "--format", "bpmn", "-o", "-", "--seed", "1",
                         "--literal", text=text)
        expected = theirs.stderr.decode().strip().removeprefix("kovdgm: error: ")
        expected = expected.replace("standard input", "long.bpmn").split("; how wide")[0]
        options = LayoutOptions(0, 1, 1, 1, 0, 1)
        code, mine, error = call(self.lib, self.lib.kovdgm_lay_out_named_buffer, text, b"bpmn",
                                 b"long.bpmn", C.byref(options))
        self.assertEqual((code, error), (101, expected))
        options.literal = 0
        code, mine, error = call(self.lib, self.lib.kovdgm_lay_out_named_buffer, text, b"bpmn",
                                 b"long.bpmn", C.byref(options))
        self.assertEqual(code, 0, error)
        self.assertEqual(mine, command("layout", "-", "--format", "bpmn", "-o", "-", "--seed",
                                       "1", text=text).stdout)

    def test_wrong_arguments_are_told_by_code_and_message(self):
        text = b'{"kovdgm": 1, "diagrams": [{"number": 2, "name": "A", "symbols": []}]}'
        cases = [
            ("no such diagram to check", self.lib.kovdgm_check_buffer, (b"json", b"a", 5),
             E_NO_SUCH_DIAGRAM, "a has no diagram 5 (it has 2)"),
            ("no such diagram to draw", self.lib.kovdgm_render_buffer,
             (b"json", b"a", C.byref(PictureOptions(3, 0, 0, 0))),
             E_NO_SUCH_DIAGRAM, "a has no diagram 3 (it has 2)"),
            ("an unknown format", self.lib.kovdgm_check_buffer, (b"yaml", None, 0),
             E_INVALID_ARGUMENT, 'unknown format "yaml" (use json or bpmn)'),
            ("a negative width", self.lib.kovdgm_render_buffer,
             (b"json", None, C.byref(PictureOptions(0, 1, 0, -4))),
             E_INVALID_ARGUMENT, "the PNG width is -4; give a number of pixels, or 0"),
            ("a scale that is no number", self.lib.kovdgm_render_buffer,
             (b"json", None, C.byref(PictureOptions(0, 1, float("nan"), 0))),
             E_INVALID_ARGUMENT, None),
        ]
        for name, function, arguments, code, message in cases:
            with self.subTest(case=name):
                got, _, error = call(self.lib, function, text, *arguments)
                self.assertEqual(got, code)
                if message is not None:
                    self.assertEqual(error, message)
        empty = b'{"kovdgm": 1, "diagrams": []}'
        got, _, error = call(self.lib, self.lib.kovdgm_render_buffer, empty, b"json", b"e", None)
        self.assertEqual((got, error), (E_NO_SUCH_DIAGRAM, "e: the document holds no diagram"))

    def test_null_pointers_are_refused(self):
        self.assertEqual(self.lib.kovdgm_check_buffer(b"x", 1, b"json", None, 0, None, None),
                         E_INVALID_ARGUMENT)
        output = C.c_void_p(1)
        self.assertEqual(self.lib.kovdgm_render_buffer(None, 0, b"json", None, None,
                                                       C.byref(output), None),
                         E_INVALID_ARGUMENT)
        self.assertIsNone(output.value)


if __name__ == "__main__":
    LIBRARY, KOVDGM = sys.argv[1], sys.argv[2]
    CORPUS = [folder for folder in sys.argv[3:] if os.path.isdir(folder)]
    if len(sys.argv) > 4 and not os.path.isdir(sys.argv[4]):
        print(f"{sys.argv[4]} is not there: only the repository's corpus is used")
    unittest.main(argv=sys.argv[:1], verbosity=1)
