"""libkovdgm.so through ctypes: where it is found, and the C interface's
document calls with their argument types."""
import ctypes
import ctypes.util
import os
from typing import Optional

_OUT = [ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_size_t)]


class LayoutOptions(ctypes.Structure):
    _fields_ = [("diagram", ctypes.c_int32), ("has_seed", ctypes.c_int32),
                ("seed", ctypes.c_uint64), ("tries", ctypes.c_int32),
                ("save_first", ctypes.c_int32), ("literal", ctypes.c_int32)]


class PictureOptions(ctypes.Structure):
    _fields_ = [("diagram", ctypes.c_int32), ("png", ctypes.c_int32),
                ("scale", ctypes.c_double), ("width", ctypes.c_int32)]


def _candidates() -> list:
    """Where the library may be, in order: KOVDGM_LIBRARY, the copy bundled
    beside this package, then the system's loader."""
    given = os.environ.get("KOVDGM_LIBRARY")
    if given:
        return [given]
    bundled = os.path.join(os.path.dirname(os.path.abspath(__file__)), "libkovdgm.so")
    found = ctypes.util.find_library("kovdgm")
    return [path for path in (bundled if os.path.isfile(bundled) else None,
                              found, "libkovdgm.so.0") if path]


def _declare(library: ctypes.CDLL) -> ctypes.CDLL:
    text = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_char_p]
    library.kovdgm_lay_out_named_buffer.argtypes = text + [ctypes.POINTER(LayoutOptions)] + _OUT
    library.kovdgm_check_buffer.argtypes = text + [ctypes.c_int32] + _OUT
    library.kovdgm_render_buffer.argtypes = text + [ctypes.POINTER(PictureOptions)] + _OUT
    for function in ("kovdgm_lay_out_named_buffer", "kovdgm_check_buffer",
                     "kovdgm_render_buffer"):
        getattr(library, function).restype = ctypes.c_int32
    library.kovdgm_last_error.restype = ctypes.c_char_p
    library.kovdgm_code_name.argtypes = [ctypes.c_int32]
    library.kovdgm_code_name.restype = ctypes.c_char_p
    library.kovdgm_version.restype = ctypes.c_char_p
    library.kovdgm_free.argtypes = [ctypes.c_void_p]
    library.kovdgm_free.restype = None
    return library


_loaded: Optional[ctypes.CDLL] = None


def library() -> ctypes.CDLL:
    """The library, loaded on first use; OSError naming every place tried."""
    global _loaded
    if _loaded is None:
        tried = []
        for path in _candidates():
            try:
                _loaded = _declare(ctypes.CDLL(path))
                break
            except OSError as error:
                tried.append(f"{path} ({error})")
        else:
            raise OSError("kovdgm: libkovdgm.so not found; tried " + "; ".join(tried) +
                          ". Set KOVDGM_LIBRARY to its path, or install the library.")
    return _loaded
