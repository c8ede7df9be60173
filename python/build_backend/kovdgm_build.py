"""The package's build backend, standard library only: a wheel of the kovdgm
package and, when one is found, the libkovdgm.so it calls, so that
`pip install ./python` works without a package index.

The library bundled is the one KOVDGM_LIBRARY names, else the repository's
build/libkovdgm.so; with neither the wheel holds the Python code alone and
finds the library at run time (KOVDGM_LIBRARY, or the system's loader).
"""
import base64
import hashlib
import io
import os
import re
import shutil
import subprocess
import sysconfig
import tarfile
import tempfile
import zipfile

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NAME = "kovdgm"


def _version():
    with open(os.path.join(HERE, "pyproject.toml"), encoding="utf-8") as file:
        return re.search(r'^version = "([^"]+)"', file.read(), re.M).group(1)


def _library():
    given = os.environ.get("KOVDGM_LIBRARY")
    if given:
        if not os.path.isfile(given):
            raise FileNotFoundError(f"KOVDGM_LIBRARY names {given}, which is not a file")
        return given
    built = os.path.join(HERE, "..", "build", "libkovdgm.so")
    return os.path.realpath(built) if os.path.isfile(built) else None


def _library_bytes(path):
    """The library without its debugging information, which is most of a
    development build's size (as it is where there is no strip)."""
    strip = shutil.which("strip")
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, "libkovdgm.so")
        shutil.copyfile(path, copy)
        if strip:
            subprocess.run([strip, "--strip-debug", copy], check=True)
        with open(copy, "rb") as file:
            return file.read()


def _metadata(version):
    with open(os.path.join(HERE, "README.md"), encoding="utf-8") as file:
        readme = file.read()
    return (f"Metadata-Version: 2.1\nName: {NAME}\nVersion: {version}\n"
            "Summary: Automatic layout of BPMN 2.0 process diagrams\n"
            "Requires-Python: >=3.9\nDescription-Content-Type: text/markdown\n\n" + readme)


def _record_line(path, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{path},sha256={digest},{len(data)}"


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    version = _version()
    library = _library()
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    tag = f"py3-none-{platform}" if library else "py3-none-any"
    files = []
    package = os.path.join(HERE, NAME)
    for name in sorted(os.listdir(package)):
        if name.endswith(".py") or name == "py.typed":
            with open(os.path.join(package, name), "rb") as file:
                files.append((f"{NAME}/{name}", file.read()))
    if library:
        files.append((f"{NAME}/libkovdgm.so", _library_bytes(library)))
    info = f"{NAME}-{version}.dist-info"
    files.append((f"{info}/METADATA", _metadata(version).encode()))
    files.append((f"{info}/WHEEL", (
        f"Wheel-Version: 1.0\nGenerator: kovdgm_build\nRoot-Is-Purelib: "
        f"{'false' if library else 'true'}\nTag: {tag}\n").encode()))
    wheel_name = f"{NAME}-{version}-{tag}.whl"
    record = [_record_line(path, data) for path, data in files] + [f"{info}/RECORD,,"]
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel_name), "w",
                         zipfile.ZIP_DEFLATED) as wheel:
        for path, data in files:
            entry = zipfile.ZipInfo(path, date_time=(1980, 1, 1, 0, 0, 0))
            entry.external_attr = (0o755 if path.endswith(".so") else 0o644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(entry, data)
        wheel.writestr(f"{info}/RECORD", "\n".join(record) + "\n")
    return wheel_name


def build_sdist(sdist_directory, config_settings=None):
    version = _version()
    base = f"{NAME}-{version}"
    name = f"{base}.tar.gz"
    with tarfile.open(os.path.join(sdist_directory, name), "w:gz") as sdist:
        for part in ("pyproject.toml", "README.md", "build_backend", NAME):
            sdist.add(os.path.join(HERE, part), arcname=f"{base}/{part}",
                      filter=lambda entry: None if "__pycache__" in entry.name else entry)
        info = _metadata(version).encode()
        entry = tarfile.TarInfo(f"{base}/PKG-INFO")
        entry.size = len(info)
        sdist.addfile(entry, io.BytesIO(info))
    return name
