"""Automatic layout of BPMN 2.0 and kovdgm JSON process diagrams, over the
library's C interface (libkovdgm.so): the same documents, byte for byte, as
the kovdgm command writes for the same file and seed.

    import kovdgm
    laid_out = kovdgm.layout(open("order.bpmn").read(), seed=1)
    report = kovdgm.check(laid_out)

A text goes in as UTF-8 and comes back as text; bytes go in as they are
(in the encoding their XML declaration names) and come back as bytes.
"""
import ctypes
import json
from typing import Any, Dict, Literal, Optional, Union, overload

from kovdgm._library import LayoutOptions, PictureOptions, library

__all__ = ["KovdgmError", "layout", "check", "render", "version"]

Text = Union[str, bytes]


class KovdgmError(Exception):
    """A failed call: the library's message (as the command prints it, after
    "kovdgm: error: "), its code and the code's name."""

    def __init__(self, message: str, code: int, code_name: str) -> None:
        super().__init__(message)
        self.message = message
        self.code = code
        self.code_name = code_name


def _usage(message: str) -> KovdgmError:
    return KovdgmError(message, 1, "invalid argument")


def _bytes_of(text: Text) -> bytes:
    if isinstance(text, str):
        return text.encode("utf-8")
    if isinstance(text, (bytes, bytearray, memoryview)):
        return bytes(text)
    raise _usage(f"the document must be str or bytes, not {type(text).__name__}")


def _format_of(data: bytes, format: Optional[str]) -> bytes:
    if format is None:
        return b"json" if data.lstrip()[:1] == b"{" else b"bpmn"
    if format not in ("json", "bpmn"):
        raise _usage(f'unknown format "{format}" (use json or bpmn)')
    return format.encode()


def _whole(value: Any, what: str, lowest: int, highest: int) -> int:
    if isinstance(value, bool) or not isinstance(value, int) or not lowest <= value <= highest:
        raise _usage(f"{what} is {value!r}; give a whole number from {lowest} to {highest}")
    return value


def _call(function: Any, *arguments: Any) -> bytes:
    """Calls a buffer function of the C interface and hands back its result."""
    lib = library()
    output, length = ctypes.c_void_p(), ctypes.c_size_t()
    code = function(*arguments, ctypes.byref(output), ctypes.byref(length))
    if code != 0:
        raise KovdgmError(lib.kovdgm_last_error().decode("utf-8", "replace"), code,
                          lib.kovdgm_code_name(code).decode())
    try:
        return ctypes.string_at(output, length.value)
    finally:
        lib.kovdgm_free(output)


@overload
def layout(text: str, format: Optional[str] = ..., seed: Optional[int] = ..., tries: int = ...,
           diagram: int = ..., literal: bool = ..., name: str = ...) -> str: ...
@overload
def layout(text: bytes, format: Optional[str] = ..., seed: Optional[int] = ...,
           tries: int = ..., diagram: int = ..., literal: bool = ..., name: str = ...) -> bytes: ...
def layout(text: Text, format: Optional[str] = None, seed: Optional[int] = None,
           tries: int = 1, diagram: int = 0, literal: bool = False,
           name: str = "document") -> Text:
    """Lays out every diagram of a document (or only `diagram`) and answers
    the laid-out document in its own format. `seed` makes the layout
    repeatable (without it the layout is seeded from the clock); `tries`
    keeps the best of that many seeds; `literal` keeps the layout's plain
    grid, as `kovdgm layout --literal` does. `name` stands for the document
    in error messages. Raises KovdgmError."""
    data = _bytes_of(text)
    options = LayoutOptions(_whole(diagram, "diagram", -2**31, 2**31 - 1),
                            0 if seed is None else 1,
                            0 if seed is None else _whole(seed, "seed", 0, 2**64 - 1),
                            _whole(tries, "tries", 1, 1000), 0, 1 if literal else 0)
    result = _call(library().kovdgm_lay_out_named_buffer, data, len(data),
                   _format_of(data, format), name.encode(), ctypes.byref(options))
    return result.decode("utf-8") if isinstance(text, str) else result


def check(text: Text, format: Optional[str] = None, diagram: int = 0,
          name: str = "document") -> Dict[str, Any]:
    """The quality report of a document as it stands, as `kovdgm check
    --json` gives it: {"path": name, "diagrams": [{"number": 1, "name":
    ..., "crossings": 0, ...}]}. Every diagram, or only `diagram`."""
    data = _bytes_of(text)
    result = _call(library().kovdgm_check_buffer, data, len(data), _format_of(data, format),
                   name.encode(), _whole(diagram, "diagram", -2**31, 2**31 - 1))
    return json.loads(result)


@overload
def render(text: Text, format: Optional[str] = ..., diagram: int = ..., *,
           png: Literal[False] = ..., scale: Optional[float] = ..., width: Optional[int] = ...,
           name: str = ...) -> str: ...
@overload
def render(text: Text, format: Optional[str] = ..., diagram: int = ..., *,
           png: Literal[True], scale: Optional[float] = ..., width: Optional[int] = ...,
           name: str = ...) -> bytes: ...
def render(text: Text, format: Optional[str] = None, diagram: int = 0, *, png: bool = False,
           scale: Optional[float] = None, width: Optional[int] = None,
           name: str = "document") -> Union[str, bytes]:
    """The picture of a diagram (the first unless `diagram` names one) as it
    stands: SVG text, or with png=True the PNG bytes, `width` pixels wide or
    `scale` pixels per unit (PNG needs librsvg on the system)."""
    data = _bytes_of(text)
    options = PictureOptions(_whole(diagram, "diagram", -2**31, 2**31 - 1), 1 if png else 0,
                             0.0 if scale is None else float(scale),
                             0 if width is None else _whole(width, "width", 1, 32767))
    result = _call(library().kovdgm_render_buffer, data, len(data), _format_of(data, format),
                   name.encode(), ctypes.byref(options))
    return result if png else result.decode("utf-8")


def version() -> str:
    """The library's version, "0.1.0"."""
    return library().kovdgm_version().decode()
