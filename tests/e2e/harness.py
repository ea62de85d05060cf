"""Running Win32 programs under Wine for the end-to-end tests.

A WinePrefix wraps one Wine prefix and its wineserver; drive() runs a command
line under build/bin/twdriver.exe, which answers message boxes and reports
what it saw as JSON lines, parsed into a Transcript. SetupImage reads and
changes the bytes of a setup executable.
"""

import json
import os
import shutil
import struct
import subprocess
import tempfile
import time
import zlib
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
BIN = REPO / "build" / "bin"
DRIVER = BIN / "twdriver.exe"
SELFTEST = BIN / "twselftest.exe"
STUB = BIN / "tarnwick-stub.exe"
BUILDER = BIN / "tarnwick"
PLANTED = BIN / "planted"
EXAMPLES = REPO / "examples"

# Mono and Gecko would ask to be installed; winemenubuilder would write
# desktop entries into the home folder for every shortcut.
BASE_DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"

# Under Wine a crashed process ends with its exception code.
CRASH_CODES = range(0xC0000000, 0x100000000)
DLL_NOT_FOUND = 0xC0000135


class HarnessError(Exception):
    """The harness or the driver failed, not the program under test."""


# --------------------------------------------------------------- transcripts

class Transcript:
    """The events of one driven run (one dict per JSON line of the driver)."""

    def __init__(self, events, command, stderr=""):
        self.events = events
        self.command = command
        self.stderr = stderr

    def of(self, kind):
        return [e for e in self.events if e["event"] == kind]

    @property
    def boxes(self):
        return self.of("box")

    @property
    def timed_out(self):
        return bool(self.of("timeout"))

    @property
    def exit_code(self):
        """Exit code of the started process; None after a timeout."""
        exits = self.of("exit")
        return exits[-1]["code"] if exits else None

    @property
    def processes(self):
        return self.of("process")

    @property
    def crashed(self):
        """A process of the tree ended by an exception, or Wine's debugger ran."""
        images = {e["pid"]: e["image"] for e in self.processes}
        for e in self.of("process-exit"):
            # Saving a shortcut makes Wine start its desktop-integration helper,
            # which the test prefixes disable: it ends with "DLL not found".
            helper = Path(images.get(e["pid"], "").replace("\\", "/")).name.lower()
            if e["code"] == DLL_NOT_FOUND and helper in ("", "winemenubuilder.exe"):
                continue
            if e["code"] in CRASH_CODES:
                return True
        return any(Path(e["image"].replace("\\", "/")).name.lower() == "winedbg.exe"
                   for e in self.processes)

    def boxes_with(self, text):
        """Boxes whose text holds text."""
        return [b for b in self.boxes if text in b["text"]]

    def summary(self):
        """A short account of the run for assertion messages."""
        lines = [f"command: {self.command}"]
        for e in self.events:
            if e["event"] == "box":
                lines.append(f"  box [{e['caption']}] {e['text']!r} icon={e['icon']} "
                             f"buttons={e['buttons']} -> {e['answer']}")
            elif e["event"] in ("process", "process-exit", "exit", "timeout", "error", "unused",
                                "window"):
                rest = {k: v for k, v in e.items() if k not in ("event", "t")}
                lines.append(f"  {e['event']} {rest}")
        if self.stderr.strip():
            lines.append("  stderr: " + self.stderr.strip()[-2000:])
        return "\n".join(lines)

    def __repr__(self):
        return self.summary()


def parse_transcript(stdout, command, stderr=""):
    events = []
    for line in stdout.splitlines():
        line = line.strip()
        if line.startswith("{"):
            events.append(json.loads(line))
    return Transcript(events, command, stderr)


# --------------------------------------------------------------- display

def start_xvfb():
    """Starts Xvfb on a free display; returns the process and the DISPLAY."""
    for n in range(91, 121):
        if Path(f"/tmp/.X{n}-lock").exists() or Path(f"/tmp/.X11-unix/X{n}").exists():
            continue
        proc = subprocess.Popen(["Xvfb", f":{n}", "-nolisten", "tcp", "-screen", "0",
                                 "1024x768x24"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if proc.poll() is not None:
                break  # lost a race for this display: try the next one
            if Path(f"/tmp/.X11-unix/X{n}").exists():
                return proc, f":{n}"
            time.sleep(0.05)
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    raise HarnessError("no free X display in :91..:120 for Xvfb")


# --------------------------------------------------------------- prefixes

BINARY_SUFFIXES = {".dll", ".exe", ".drv", ".sys", ".ocx", ".acm", ".cpl", ".tlb", ".ax",
                   ".ds", ".mui", ".nls", ".msstyles", ".com", ".vxd", ".dll16", ".exe16",
                   ".drv16", ".mod16", ".manifest"}
SHARED_FOLDERS = ("drive_c/windows/system32", "drive_c/windows/syswow64",
                  "drive_c/windows/winsxs")


def clone_prefix(template, target):
    """Copies a prefix quickly: Wine's own libraries (over a gigabyte) are hard
    links to the template, everything else (registry, ini files, profiles,
    Program Files) is a real copy. A test that rewrites one of Wine's own
    libraries in place must first call WinePrefix.own_copy() on it."""
    template = Path(template)
    target = Path(target)
    for root, dirs, files in os.walk(template):
        rel = Path(root).relative_to(template)
        dest = target / rel
        dest.mkdir(parents=True, exist_ok=True)
        shutil.copystat(root, dest)
        shared = any(str(rel).startswith(s) for s in SHARED_FOLDERS)
        for name in dirs[:]:
            src = Path(root) / name
            if src.is_symlink():
                os.symlink(os.readlink(src), dest / name)
                dirs.remove(name)
        for name in files:
            src = Path(root) / name
            if src.is_symlink():
                os.symlink(os.readlink(src), dest / name)
            elif shared and src.suffix.lower() in BINARY_SUFFIXES:
                os.link(src, dest / name)
            else:
                shutil.copy2(src, dest / name)


def run_to_files(args, env, timeout, input=None):
    """subprocess.run with the output going to files, not pipes: a Wine
    process that outlives the command (a service started on demand) would
    keep a pipe open and the read would never end."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.TemporaryFile() as inp:
        inp.write((input or "").encode())
        inp.seek(0)
        proc = subprocess.run(args, env=env, stdin=inp, stdout=out, stderr=err, timeout=timeout)
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(
            args, proc.returncode, out.read().decode("utf-8", "replace"),
            err.read().decode("utf-8", "replace"))


class WinePrefix:
    """One Wine prefix, its environment and its wineserver."""

    def __init__(self, path, display):
        self.path = Path(path)
        self.display = display
        self.server_started = False

    @property
    def drive_c(self):
        return self.path / "drive_c"

    def env(self, dll_overrides=None, extra=None):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("WINE") and k not in ("DISPLAY", "LANG", "LANGUAGE")
               and not k.startswith("LC_")}
        overrides = BASE_DLL_OVERRIDES + (";" + dll_overrides if dll_overrides else "")
        env.update(WINEPREFIX=str(self.path), WINEARCH="win64", WINEDEBUG="-all",
                   WINEDLLOVERRIDES=overrides, DISPLAY=self.display, LANG="C.UTF-8")
        if extra:
            env.update(extra)
        return env

    def start_server(self):
        """A persistent wineserver saves a second or more on every start. The
        prefix's own processes (services, the desktop) start here, with no
        pipes of a test run to hold open."""
        if not self.server_started:
            # Fails harmlessly when the prefix's server runs already.
            subprocess.run(["wineserver", "-p"], env=self.env(), timeout=60,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            self.server_started = True
            subprocess.run(["wine", str(DRIVER), "--cmdline", self.win_path(SELFTEST) + " exit 0"],
                           env=self.env(), timeout=120, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop_server(self):
        """Ends this prefix's wineserver and with it every process of the prefix."""
        subprocess.run(["wineserver", "-k"], env=self.env(), timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env(), timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.server_started = False

    def wine(self, args, timeout=120, dll_overrides=None, env=None, check=True, input=None):
        """Runs wine with args; returns (returncode, stdout, stderr)."""
        self.start_server()
        proc = run_to_files(["wine", *[str(a) for a in args]], self.env(dll_overrides, env),
                             timeout, input)
        if check and proc.returncode != 0:
            raise HarnessError(f"wine {args} failed with {proc.returncode}: {proc.stderr}")
        return proc

    # ----- paths and files

    def win_path(self, unix_path):
        """The Windows path of a Unix path: C:\\ inside drive_c, else Z:\\."""
        p = Path(unix_path).resolve()
        try:
            rel = p.relative_to(self.drive_c.resolve())
            return "C:\\" + str(rel).replace("/", "\\")
        except ValueError:
            return "Z:" + str(p).replace("/", "\\")

    def unix_path(self, win_path):
        """The Unix path of a C:\\ path of this prefix."""
        if not win_path[:3].upper() == "C:\\":
            raise ValueError(f"not a C: path: {win_path}")
        return self.drive_c / win_path[3:].replace("\\", "/")

    def put(self, src, win_folder, name=None):
        """Copies src into the prefix folder win_folder (C:\\...); returns the
        Windows path of the copy."""
        folder = self.unix_path(win_folder)
        folder.mkdir(parents=True, exist_ok=True)
        dest = folder / (name or Path(src).name)
        shutil.copyfile(src, dest)
        return self.win_path(dest)

    def own_copy(self, win_path):
        """Replaces a hard link shared with the template by a private copy."""
        p = self.unix_path(win_path)
        tmp = p.with_name(p.name + ".own")
        shutil.copy2(p, tmp)
        os.replace(tmp, p)

    # ----- registry

    def reg_query(self, key, value=None):
        """Values of a registry key as {name: (type, data)}, or None when the
        key (or the named value) does not exist. The default value is ""."""
        args = ["reg", "query", key] + (["/v", value] if value is not None else [])
        proc = self.wine(args, check=False)
        if proc.returncode != 0:
            return None
        values = {}
        in_key = False
        for line in proc.stdout.splitlines():
            if not line.strip():
                continue
            if not line.startswith(" "):
                in_key = line.strip().lower() == key.lower()
                continue
            if not in_key:
                continue
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                name = "" if parts[0] == "(Default)" else parts[0]
                values[name] = (parts[1], parts[2] if len(parts) > 2 else "")
        return values

    def reg_add(self, key, value, data, kind="REG_SZ"):
        self.wine(["reg", "add", key, "/v", value, "/t", kind, "/d", str(data), "/f"])

    # ----- driven runs

    def drive(self, command, script=(), timeout=30, dll_overrides=None, env=None,
              default=None, cwd=None, icons=True):
        """Runs the Windows command line `command` under the driver.

        script: driver actions, one per item. timeout: seconds before the
        driver kills the process tree. dll_overrides: added to
        WINEDLLOVERRIDES for the whole run. env: variables for the program.
        Returns a Transcript; raises HarnessError when the driver failed."""
        args = ["wine", str(DRIVER), "--timeout", str(int(timeout * 1000)), "--script", "-"]
        for k, v in (env or {}).items():
            args += ["--env", f"{k}={v}"]
        if default:
            args += ["--default", default]
        if cwd:
            args += ["--cwd", cwd]
        if not icons:
            args.append("--no-icons")
        args += ["--cmdline", command]
        self.start_server()
        proc = run_to_files(args, self.env(dll_overrides), timeout + 60,
                             "\n".join(script) + "\n")
        if proc.returncode == 3 and "no display" in proc.stdout:
            # Seen rarely: the prefix's desktop process ends while the next
            # program starts, and the prefix creates no windows until its
            # server is restarted. A second refusal is a real one.
            self.stop_server()
            self.start_server()
            proc = run_to_files(args, self.env(dll_overrides), timeout + 60,
                                 "\n".join(script) + "\n")
        t = parse_transcript(proc.stdout, command, proc.stderr)
        if proc.returncode != 0 or not t.of("start"):
            raise HarnessError(f"driver failed ({proc.returncode}):\n{proc.stdout}\n{proc.stderr}")
        return t

    def run_exe(self, exe, args="", folder=None, name=None, **kw):
        """Copies exe into a folder of the prefix and drives it with args.
        folder defaults to C:\\tw\\<name without .exe>."""
        name = name or Path(exe).name
        folder = folder or "C:\\tw\\" + Path(name).stem
        win = self.put(exe, folder, name)
        command = f'"{win}"' + (" " + args if args else "")
        return self.drive(command, **kw)


def create_template(path, display):
    """A new prefix at path, booted and prepared for the tests; its
    wineserver has ended when this returns."""
    prefix = WinePrefix(path, display)
    env = prefix.env()
    proc = run_to_files(["wineboot", "-i"], env, 300)
    if proc.returncode != 0:
        raise HarnessError(f"wineboot failed: {proc.stderr}")
    # No window manager runs on the test display: Wine then waits two seconds
    # for each window it hides unless its windows are unmanaged. A crash must
    # end the process without a dialog of Wine's debugger. There is no sound
    # card: without an audio driver a message box's beep is silent, not an
    # error on stderr.
    reg = ("REGEDIT4\n\n"
           "[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n\"Managed\"=\"N\"\n\n"
           "[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\n\"ShowCrashDialog\"=dword:00000000\n\n"
           "[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]\n\"Audio\"=\"\"\n\n")
    reg_file = Path(path) / "drive_c" / "tw-settings.reg"
    reg_file.write_text(reg.replace("\n", "\r\n"), encoding="ascii")
    proc = run_to_files(["wine", "regedit", "/S", "C:\\tw-settings.reg"], env, 120)
    if proc.returncode != 0:
        raise HarnessError(f"regedit failed: {proc.stderr}")
    reg_file.unlink()
    fonts = Path(path) / "drive_c" / "windows" / "Fonts"
    fonts.mkdir(parents=True, exist_ok=True)
    for name in ("tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf", "sserife.fon"):
        src = Path("/usr/share/wine/fonts") / name
        if src.exists():
            shutil.copyfile(src, fonts / name)
    subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=120)
    return prefix


# --------------------------------------------------------------- setups

def build_setup(project, output, stub=None):
    """Builds a setup executable from a project file with the builder."""
    args = [str(BUILDER), "build", str(project), "-o", str(output)]
    if stub:
        args += ["--stub", str(stub)]
    proc = subprocess.run(args, capture_output=True, text=True, timeout=120)
    if proc.returncode != 0:
        raise HarnessError(f"builder failed: {proc.stdout}{proc.stderr}")
    return Path(output)


class SetupImage:
    """The bytes of a setup executable, with the header fields and the
    package layout named."""

    PACKAGE_OFFSET = 0x12
    SCRIPT_READ_SIZE = 0x1C
    CHECKSUM = 0x24
    CHECKSUM_START = 40

    def __init__(self, data):
        self.data = bytearray(data)

    @classmethod
    def load(cls, path):
        return cls(Path(path).read_bytes())

    def save(self, path):
        Path(path).write_bytes(bytes(self.data))
        return Path(path)

    def copy(self):
        return SetupImage(self.data)

    def u16(self, off):
        return struct.unpack_from("<H", self.data, off)[0]

    def u32(self, off):
        return struct.unpack_from("<I", self.data, off)[0]

    @property
    def package_offset(self):
        return self.u16(self.PACKAGE_OFFSET)

    @package_offset.setter
    def package_offset(self, value):
        struct.pack_into("<H", self.data, self.PACKAGE_OFFSET, value)

    @property
    def script_read_size(self):
        return self.u32(self.SCRIPT_READ_SIZE)

    @property
    def checksum(self):
        return self.u32(self.CHECKSUM)

    def package_header(self):
        """(tree offset, script offset, installed size), relative to the package."""
        return struct.unpack_from("<III", self.data, self.package_offset)

    @property
    def tree_start(self):
        return self.package_offset + self.package_header()[0]

    @property
    def script_start(self):
        """File offset of the script block (its 4-byte size field)."""
        return self.package_offset + self.package_header()[1]

    def compute_checksum(self):
        return zlib.adler32(bytes(self.data[self.CHECKSUM_START:])) & 0xFFFFFFFF

    def restamp(self):
        struct.pack_into("<I", self.data, self.CHECKSUM, self.compute_checksum())
        return self

    def flip(self, off, mask=0xFF):
        self.data[off] ^= mask
        return self

    def truncate(self, size):
        del self.data[size:]
        return self

    # ----- the file tree

    def file_tree(self):
        """The file tree as a list of groups, each a dict (overwrite,
        compare, shared, destination, entries); an entry is a dict (name,
        depth, flags, and for files attributes, times (creation, access,
        write), size, version (ms, ls), data, offset: its file offset)."""
        start = self.package_offset
        pos = self.tree_start
        end = self.script_start
        groups = []
        while pos < end:
            nxt, overwrite, compare, shared = struct.unpack_from("<IIII", self.data, pos)
            name_end = self.data.index(b"\0", pos + 20)
            group = dict(overwrite=overwrite, compare=compare, shared=shared,
                         destination=self.data[pos + 20:name_end].decode("cp1252"), entries=[])
            pos = name_end + 1
            while pos < start + nxt:
                name_end = self.data.index(b"\0", pos)
                entry = dict(offset=pos, name=self.data[pos:name_end].decode("cp1252"))
                entry["depth"], entry["flags"] = struct.unpack_from("<IB", self.data, name_end + 1)
                pos = name_end + 6
                if entry["flags"] & 1:
                    f = struct.unpack_from("<I6IIIIII", self.data, pos)
                    entry.update(attributes=f[0], times=(f[1] | f[2] << 32, f[3] | f[4] << 32,
                                                         f[5] | f[6] << 32),
                                 size=f[8], version=(f[9], f[10]))
                    pos += 48
                    entry["data"] = bytes(self.data[pos:pos + f[11]])
                    pos += f[11]
                group["entries"].append(entry)
            groups.append(group)
            pos = start + nxt
        return groups

    def with_tree(self, groups):
        """A copy whose file tree is rebuilt from groups (as file_tree gives
        them): the offsets and the package header's script offset follow,
        and the checksum is stamped again."""
        start = self.package_offset
        tree = bytearray()
        base = self.package_header()[0]
        for group in groups:
            body = bytearray(group["destination"].encode("cp1252") + b"\0")
            for e in group["entries"]:
                body += e["name"].encode("cp1252") + b"\0" + struct.pack("<IB", e["depth"], e["flags"])
                if e["flags"] & 1:
                    t = e["times"]
                    body += struct.pack("<I6IIIIII", e["attributes"], t[0] & 0xFFFFFFFF, t[0] >> 32,
                                        t[1] & 0xFFFFFFFF, t[1] >> 32, t[2] & 0xFFFFFFFF, t[2] >> 32,
                                        0, e["size"], e["version"][0], e["version"][1],
                                        len(e["data"]))
                    body += e["data"]
            nxt = base + len(tree) + 20 + len(body)
            tree += struct.pack("<IIIII", nxt, group["overwrite"], group["compare"],
                                group["shared"], 0) + body
        out = SetupImage(self.data[:self.tree_start] + tree + self.data[self.script_start:])
        struct.pack_into("<I", out.data, start + 4, base + len(tree))
        return out.restamp()


def pe_imports(path):
    """Names of the libraries in the import table of a 32-bit PE file."""
    data = Path(path).read_bytes()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError(f"{path}: not a PE file")
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    opt_size = struct.unpack_from("<H", data, pe + 20)[0]
    opt = pe + 24
    if struct.unpack_from("<H", data, opt)[0] != 0x10B:
        raise ValueError(f"{path}: not a 32-bit PE file")
    import_rva = struct.unpack_from("<I", data, opt + 104)[0]
    table = []
    for k in range(sections):
        s = opt + opt_size + 40 * k
        vsize, va, raw_size, raw = struct.unpack_from("<IIII", data, s + 8)
        table.append((va, max(vsize, raw_size), raw))

    def at(rva):
        for va, size, raw in table:
            if va <= rva < va + size:
                return rva - va + raw
        raise ValueError(f"{path}: RVA {rva:#x} outside every section")

    names = []
    if not import_rva:
        return names
    entry = at(import_rva)
    while True:
        fields = struct.unpack_from("<IIIII", data, entry)
        if not any(fields):
            return names
        start = at(fields[3])
        names.append(data[start:data.index(b"\0", start)].decode("ascii"))
        entry += 20
