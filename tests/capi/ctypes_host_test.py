"""A host written in Python lays its own diagram out through libkovdgm.so
(ctypes, standard library only): class factory, Run by name, the host's
object model as C function pointers. The result must equal what the
library's memory host makes of the same diagram with the same seed.

Usage: ctypes_host_test.py PATH-OF-libkovdgm.so
"""
import ctypes as C
import json
import sys
import unittest

LIBRARY_PATH = None

I32 = C.c_int32
P32 = C.POINTER(C.c_int32)

FIND_NEXT_SYMBOL = C.CFUNCTYPE(I32, C.c_void_p, I32, I32, C.c_char_p, I32, P32, P32)
OPEN_SYMBOL = C.CFUNCTYPE(I32, C.c_void_p, I32, I32, P32, P32)
GET_PROPERTY = C.CFUNCTYPE(I32, C.c_void_p, I32, I32, I32, C.c_void_p, I32, I32, P32)
SET_PROPERTY = C.CFUNCTYPE(I32, C.c_void_p, I32, I32, I32, C.c_char_p, P32)
CLOSE_SYMBOL = C.CFUNCTYPE(I32, C.c_void_p, I32, I32, P32)
REFRESH = C.CFUNCTYPE(I32, C.c_void_p, I32, P32)
SAVE = C.CFUNCTYPE(I32, C.c_void_p, I32, P32, P32)
FIND_NEXT_RELATED = C.CFUNCTYPE(I32, C.c_void_p, I32, I32, I32, P32, P32)
IS_MODIFIED = C.CFUNCTYPE(I32, C.c_void_p, P32)


class HostModelTable(C.Structure):
    _fields_ = [
        ("context", C.c_void_p),
        ("find_next_symbol", FIND_NEXT_SYMBOL),
        ("open_symbol", OPEN_SYMBOL),
        ("open_symbol_by_id", OPEN_SYMBOL),
        ("get_symbol_property", GET_PROPERTY),
        ("set_symbol_property", SET_PROPERTY),
        ("close_symbol", CLOSE_SYMBOL),
        ("refresh_diagram", REFRESH),
        ("save_diagram", SAVE),
        ("find_next_related", FIND_NEXT_RELATED),
        ("is_diagram_modified", IS_MODIFIED),
    ]


REQUEST_MODEL = C.CFUNCTYPE(I32, C.c_void_p, C.c_char_p, C.POINTER(C.POINTER(HostModelTable)))
MESSAGE_TEXT = C.CFUNCTYPE(I32, C.c_void_p, I32, C.c_void_p, I32)
MESSAGE_BOX = C.CFUNCTYPE(I32, C.c_void_p, C.c_char_p, C.c_char_p, I32, P32)


class HostTable(C.Structure):
    _fields_ = [
        ("context", C.c_void_p),
        ("request_model", REQUEST_MODEL),
        ("get_message_text", MESSAGE_TEXT),
        ("show_message_box", MESSAGE_BOX),
    ]


class LayoutOptions(C.Structure):
    _fields_ = [
        ("diagram", I32),
        ("has_seed", I32),
        ("seed", C.c_uint64),
        ("tries", I32),
        ("save_first", I32),
        ("literal", I32),
    ]


CONNECTIONS = (781, 782, 783)

# The diagram, as the native JSON document would hold it.
DIAGRAM = {
    "number": 1,
    "name": "Claims",
    "modified": False,
    "symbols": [
        {"id": 100, "type": 779, "name": "Insurer", "position": [1200, 900], "size": [1200, 600]},
        {"id": 110, "type": 780, "name": "Intake", "position": [1200, 600], "size": [1100, 300], "pool": 100},
        {"id": 120, "type": 780, "name": "Assessment", "position": [1200, 900], "size": [1100, 300], "pool": 100},
        {"id": 1, "type": 12, "name": "Claim in", "position": [100, 400], "size": [36, 36]},
        {"id": 2, "type": 6, "name": "Register claim", "position": [300, 420], "size": [100, 80]},
        {"id": 3, "type": 778, "name": "Covered?", "position": [500, 700], "size": [50, 50]},
        {"id": 4, "type": 6, "name": "Pay out", "position": [700, 800], "size": [100, 80]},
        {"id": 5, "type": 6, "name": "Refuse", "position": [700, 650], "size": [100, 80]},
        {"id": 6, "type": 777, "name": "Closed", "position": [900, 700], "size": [36, 36]},
        {"id": 7, "type": 6, "name": "Archive", "position": [1000, 500], "size": [100, 80]},
        {"id": 901, "type": 781, "name": "", "origin": 1, "destination": 2},
        {"id": 902, "type": 781, "name": "", "origin": 2, "destination": 3},
        {"id": 903, "type": 781, "name": "yes", "origin": 3, "destination": 4},
        {"id": 904, "type": 781, "name": "no", "origin": 3, "destination": 5},
        {"id": 905, "type": 781, "name": "", "origin": 4, "destination": 6},
        {"id": 906, "type": 781, "name": "", "origin": 5, "destination": 6},
    ],
}


class PythonHost:
    """The model over a list of dicts, with MemoryHost's conventions:
    handles are positions from 1, references are numbers from 1, status 1
    for what cannot be done, and a call for another diagram fails."""

    def __init__(self, diagram):
        self.number = diagram["number"]
        self.modified = diagram["modified"]
        self.symbols = [dict(s) for s in diagram["symbols"]]
        self.saved = None
        self.references = {}
        self.next_reference = 1
        self.messages = []
        self.answer = 6
        self._keep = []  # the C function objects must outlive the run
        self.model = HostModelTable(
            None,
            self._fn(FIND_NEXT_SYMBOL, self.find_next_symbol),
            self._fn(OPEN_SYMBOL, self.open_symbol),
            self._fn(OPEN_SYMBOL, self.open_symbol_by_id),
            self._fn(GET_PROPERTY, self.get_property),
            self._fn(SET_PROPERTY, self.set_property),
            self._fn(CLOSE_SYMBOL, self.close_symbol),
            self._fn(REFRESH, self.refresh),
            self._fn(SAVE, self.save),
            self._fn(FIND_NEXT_RELATED, self.find_next_related),
            self._fn(IS_MODIFIED, self.is_modified),
        )
        self.host = HostTable(
            None,
            self._fn(REQUEST_MODEL, self.request_model),
            self._fn(MESSAGE_TEXT, self.message_text),
            self._fn(MESSAGE_BOX, self.message_box),
        )

    def _fn(self, prototype, method):
        def guarded(*arguments):
            # An exception cannot cross into C: it becomes a failed call.
            try:
                return method(*arguments)
            except Exception as error:  # noqa: BLE001
                print("host function failed:", error, file=sys.stderr)
                return 1
        function = prototype(guarded)
        self._keep.append(function)
        return function

    def _index(self, symbol_id):
        for i, s in enumerate(self.symbols):
            if s["id"] == symbol_id:
                return i
        return None

    def _open(self, index, reference, status):
        reference[0] = self.next_reference
        self.references[self.next_reference] = index
        self.next_reference += 1
        status[0] = 0

    def find_next_symbol(self, _, diagram, previous, name_filter, type_code, found, end):
        if diagram != self.number:
            return 1
        for i in range(max(previous, 0), len(self.symbols)):
            s = self.symbols[i]
            if type_code and s["type"] != type_code:
                continue
            if name_filter and s["name"] != name_filter.decode():
                continue
            found[0], end[0] = i + 1, 0
            return 0
        found[0], end[0] = 0, 1
        return 0

    def open_symbol(self, _, diagram, handle, reference, status):
        if diagram != self.number:
            return 1
        if not 1 <= handle <= len(self.symbols):
            reference[0], status[0] = 0, 1
            return 0
        self._open(handle - 1, reference, status)
        return 0

    def open_symbol_by_id(self, _, diagram, symbol_id, reference, status):
        if diagram != self.number:
            return 1
        index = self._index(symbol_id)
        if symbol_id == 0 or index is None:
            reference[0], status[0] = 0, 1
            return 0
        self._open(index, reference, status)
        return 0

    def get_property(self, _, diagram, reference, code, buffer, _length, capacity, status):
        if diagram != self.number:
            return 1
        index = self.references.get(reference)
        status[0] = 1
        if index is None:
            return 0
        s = self.symbols[index]
        connection = s["type"] in CONNECTIONS
        values = {
            0: str(s["type"]),
            2: "0 0" if connection else "%d %d" % tuple(s["position"]),
            3: "0 0" if connection else "%d %d" % tuple(s["size"]),
            23: s["name"],
            42: str(s["id"]),
        }
        if code not in values:
            return 0
        text = values[code].encode() + b"\0"
        if len(text) > capacity:
            return 1
        C.memmove(buffer, text, len(text))
        status[0] = 0
        return 0

    def set_property(self, _, diagram, reference, code, text, status):
        if diagram != self.number:
            return 1
        index = self.references.get(reference)
        status[0] = 1
        parts = text.decode().split(" ")
        keys = {2: "position", 3: "size", 20: "label"}
        if index is None or code not in keys or len(parts) != 2:
            return 0
        s = self.symbols[index]
        if s["type"] in CONNECTIONS:
            return 0
        s[keys[code]] = [int(parts[0]), int(parts[1])]
        self.modified = True
        status[0] = 0
        return 0

    def close_symbol(self, _, diagram, reference, status):
        if diagram != self.number:
            return 1
        status[0] = 0 if self.references.pop(reference, None) is not None else 1
        return 0

    def refresh(self, _, diagram, status):
        status[0] = 0
        return 0 if diagram == self.number else 1

    def save(self, _, diagram, _flag, status):
        if diagram != self.number:
            return 1
        self.saved = [dict(s) for s in self.symbols]
        self.modified = False
        status[0] = 0
        return 0

    def find_next_related(self, _, previous, relation, item, found, end):
        found[0], end[0] = 0, 1
        index = self._index(item)
        if index is None or previous != 0:
            return 0
        s = self.symbols[index]
        key = {7: "origin", 9: "destination", 29: "pool"}.get(relation)
        value = s.get(key, 0) if key else 0
        found[0], end[0] = value, 0 if value else 1
        return 0

    def is_modified(self, _, flag):
        flag[0] = 1 if self.modified else 0
        return 0

    def request_model(self, _, name, model):
        model[0] = C.pointer(self.model) if name == b"IKovImf" else None
        return 0

    def message_text(self, _, message_id, buffer, capacity):
        text = ("message %d" % message_id).encode()[: capacity - 1] + b"\0"
        C.memmove(buffer, text, len(text))
        return 0

    def message_box(self, _, text, title, style, answer):
        self.messages.append((text.decode(), title.decode(), style))
        answer[0] = self.answer if style == 35 else 1
        return 0


def load_library():
    lib = C.CDLL(LIBRARY_PATH)
    lib.kovdgm_last_error.restype = C.c_char_p
    lib.kovdgm_create_object.argtypes = [C.c_char_p, C.POINTER(C.c_void_p)]
    lib.kovdgm_release.argtypes = [C.c_void_p]
    lib.kovdgm_release.restype = C.c_uint32
    lib.kovdgm_invoke.argtypes = [C.c_void_p, C.c_char_p, I32, C.POINTER(C.c_char_p)]
    lib.kovdgm_register_host.argtypes = [C.POINTER(HostTable)]
    lib.kovdgm_lay_out_buffer.argtypes = [
        C.c_char_p, C.c_size_t, C.c_char_p, C.POINTER(LayoutOptions),
        C.POINTER(C.c_void_p), C.POINTER(C.c_size_t)]
    lib.kovdgm_free.argtypes = [C.c_void_p]
    return lib


def arguments(*texts):
    return (C.c_char_p * len(texts))(*[t.encode() for t in texts])


class PythonHostTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lib = load_library()

    def invoke(self, obj, method, *texts):
        code = self.lib.kovdgm_invoke(obj, method.encode(), len(texts), arguments(*texts))
        return code, self.lib.kovdgm_last_error().decode()

    def run_by_name(self, host, seed="11", diagram="1"):
        self.lib.kovdgm_register_host(C.byref(host.host))
        obj = C.c_void_p()
        self.assertEqual(self.lib.kovdgm_create_object(b"KovDgmLayout.Application", C.byref(obj)), 0)
        try:
            self.assertEqual(self.invoke(obj, "Seed", seed)[0], 0)
            return self.invoke(obj, "Run", diagram)
        finally:
            self.assertEqual(self.lib.kovdgm_release(obj), 0)
            self.lib.kovdgm_register_host(None)

    def memory_host_layout(self, seed):
        text = json.dumps({"kovdgm": 1, "diagrams": [DIAGRAM]}).encode()
        # The component's own Application lays out as its steps do: the
        # memory host's literal layout, without the document's refinements.
        options = LayoutOptions(0, 1, seed, 1, 0, 1)
        out, length = C.c_void_p(), C.c_size_t()
        code = self.lib.kovdgm_lay_out_buffer(
            text, len(text), b"json", C.byref(options), C.byref(out), C.byref(length))
        self.assertEqual(code, 0, self.lib.kovdgm_last_error())
        try:
            return json.loads(C.string_at(out, length.value))
        finally:
            self.lib.kovdgm_free(out)

    def test_layout_through_factory_and_dispatch_equals_memory_host(self):
        host = PythonHost(DIAGRAM)
        self.assertEqual(self.run_by_name(host, "11"), (0, ""))
        self.assertIsNotNone(host.saved)
        self.assertEqual(host.references, {}, "every opened symbol is closed")
        expected = self.memory_host_layout(11)["diagrams"][0]["symbols"]
        geometry = ("id", "position", "size", "label")
        self.assertEqual([{k: s[k] for k in geometry if k in s} for s in host.saved],
                         [{k: s[k] for k in geometry if k in s} for s in expected])
        self.assertNotEqual(host.saved, DIAGRAM["symbols"], "the layout moved something")

    def test_unknown_class_and_method_are_codes(self):
        obj = C.c_void_p()
        self.assertEqual(self.lib.kovdgm_create_object(b"KovDgmLayout.Other", C.byref(obj)), 2)
        self.assertIsNone(obj.value)
        self.assertEqual(self.lib.kovdgm_create_object(b"KovDgmLayout.Application", C.byref(obj)), 0)
        try:
            code, message = self.invoke(obj, "Explode", "1")
            self.assertEqual(code, 3)
            self.assertIn("Explode", message)
            self.assertEqual(self.invoke(obj, "Run")[0], 4)
        finally:
            self.lib.kovdgm_release(obj)

    def test_failing_host_function_ends_the_run_with_its_code(self):
        host = PythonHost(DIAGRAM)
        host.number = 2  # every call for diagram 1 fails as a call
        code, message = self.run_by_name(host)
        self.assertEqual(code, 105)
        self.assertIn("answered 1", message)
        self.assertIsNone(host.saved)

    def test_declined_save_question_leaves_the_model(self):
        host = PythonHost(dict(DIAGRAM, modified=True))
        host.answer = 2  # Cancel
        self.assertEqual(self.run_by_name(host), (0, ""))
        self.assertEqual([m[2] for m in host.messages], [35])
        self.assertIsNone(host.saved)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: ctypes_host_test.py PATH-OF-libkovdgm.so")
    LIBRARY_PATH = sys.argv.pop(1)
    unittest.main(verbosity=2)
