"""The Debian package that make deb builds (make test builds it first): its
files and their modes, lintian without errors, valid metainfo, desktop entry
and manual page, and the program unpacked into a folder of its own, started
from / with a clean environment, finding its art and drawing."""

import glob
import gzip
import os
import re
import subprocess
import tempfile
import unittest

from glarescope_session import ROOT, TIMEOUT, GlarescopeSession
from pictures import cylinder_drawn

PACKAGES = sorted(glob.glob(os.path.join(ROOT, "build-deb", "glarescope_*_*.deb")))
METAINFO = "usr/share/metainfo/io.github.glarescope.Glarescope.metainfo.xml"
ENTRY = "usr/share/applications/glarescope.desktop"
MAN_PAGE = "usr/share/man/man6/glarescope.6.gz"

# (path in the package, mode)
EXPECTED = [("usr/bin/glarescope", "-rwxr-xr-x"), (ENTRY, "-rw-r--r--"),
            (METAINFO, "-rw-r--r--"), (MAN_PAGE, "-rw-r--r--"),
            ("usr/share/doc/glarescope/copyright", "-rw-r--r--"),
            ("usr/share/doc/glarescope/changelog.gz", "-rw-r--r--")] + [
    ("usr/share/glarescope/flares/%s.toml" % name, "-rw-r--r--") for name in (
        "builtin", "cold-streaks", "warm-halo", "ghost-chain")] + [
    ("usr/share/glarescope/lenses/%s.toml" % name, "-rw-r--r--") for name in (
        "double-gauss-50", "cooke-triplet", "sigler-telephoto-250", "nakamura-wide-22")] + [
    ("usr/share/glarescope/Art/%s.bmp" % name, "-rw-r--r--") for name in (
        "Font", "HardGlow2", "BigGlow3", "Halo3", "Streaks4",
        "Icon16", "Icon32", "Icon64", "Icon128")] + [
    ("usr/share/icons/hicolor/%dx%d/apps/glarescope.png" % (n, n), "-rw-r--r--")
    for n in (16, 32, 64, 128)]


def run(args, **options):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=TIMEOUT, **options)


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not PACKAGES:
            raise AssertionError("no build-deb/glarescope_*.deb: run make deb (make test does)")
        cls.package = PACKAGES[-1]
        cls.unpacked = tempfile.TemporaryDirectory(prefix="glarescope-deb-")
        subprocess.run(["dpkg-deb", "-x", cls.package, cls.unpacked.name], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.unpacked.cleanup()

    def path(self, inside):
        return os.path.join(self.unpacked.name, inside)

    def test_it_holds_the_files_with_their_modes(self):
        listing = run(["dpkg-deb", "--contents", self.package]).stdout.decode()
        modes = {m.group(2): m.group(1) for m in re.finditer(
            r"^(\S+) \S+ +\d+ \S+ \S+ \./(\S+)$", listing, re.M)}
        for inside, mode in EXPECTED:
            self.assertEqual(modes.get(inside), mode, inside)

    def test_lintian_reports_no_error(self):
        report = run(["lintian", self.package]).stdout.decode()
        self.assertEqual([line for line in report.splitlines() if line.startswith("E:")], [],
                         report)

    def test_its_metainfo_desktop_entry_and_manual_page_are_valid(self):
        checks = [["appstreamcli", "validate", "--no-net", self.path(METAINFO)],
                  ["desktop-file-validate", self.path(ENTRY)]]
        for check in checks:
            with self.subTest(check=check[0]):
                result = run(check)
                self.assertEqual(result.returncode, 0, result.stdout.decode())
        with gzip.open(self.path(MAN_PAGE)) as page:
            source = page.read()
        result = subprocess.run(["groff", "-ww", "-z", "-man"], input=source,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
        self.assertEqual((result.returncode, result.stderr.decode()), (0, ""))

    def test_it_carries_the_mit_licence(self):
        with open(os.path.join(ROOT, "LICENSE")) as licence:
            terms = licence.read().split("\n\n", 2)[2]  # after the title and the copyright line
        with open(self.path("usr/share/doc/glarescope/copyright")) as copyright_file:
            copyright_text = copyright_file.read()
        self.assertIn("Files: *\nCopyright: 2026 The Glarescope developers\nLicense: Expat\n",
                      copyright_text)
        # The licence's text, as the copyright format folds it: each line
        # indented by one space, an empty line as " .".
        folded = "\n".join(" " + line if line else " ." for line in terms.strip().split("\n"))
        self.assertIn("License: Expat\n" + folded, copyright_text)
        with open(self.path(METAINFO)) as metainfo:
            self.assertIn("<project_license>MIT</project_license>", metainfo.read())

    def test_its_dependencies_name_the_libraries_it_links_and_the_one_it_loads(self):
        depends = run(["dpkg-deb", "-f", self.package, "Depends"]).stdout.decode()
        names = {re.match(r"\s*([^\s(]+)", part).group(1) for part in depends.split(",")}
        for library in ("libsdl2-2.0-0", "libsdl2-image-2.0-0", "libglu1-mesa",
                        "libtomlplusplus3", "libc6"):
            self.assertIn(library, names, depends)
        self.assertFalse([name for name in names if name.endswith("-dev")], depends)

    def test_the_manual_page_sees_only_what_is_installed(self):
        with gzip.open(self.path(MAN_PAGE)) as page:
            see_also = page.read().decode().split(".SH SEE ALSO")[1]
        paths = re.findall(r"(/usr/\S+?)/?\s", see_also)
        self.assertTrue(paths, see_also)
        for path in paths:
            self.assertTrue(os.path.exists(self.path(path.lstrip("/"))), path)
        self.assertNotIn("README", see_also)

    def test_the_unpacked_program_started_from_the_root_finds_its_art_and_draws(self):
        with GlarescopeSession(binary=self.path("usr/bin/glarescope"), cwd="/",
                               clean_env=True, probe=False) as s:
            self.assertTrue(cylinder_drawn(s.watch(cylinder_drawn)), "no scene drawn")
            self.assertEqual(s.quit(), 0)


if __name__ == "__main__":
    unittest.main()
