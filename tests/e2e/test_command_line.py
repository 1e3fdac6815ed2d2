"""The command line as a user meets it: each argument list's exit status,
where its text went, and whether a window or the start-up question came."""

import os
import subprocess
import tempfile
import unittest

from glarescope_session import (BINARY, FIRST_TITLE, ROOT, START_QUESTION, TIMEOUT,
                                GlarescopeSession, fullscreen, wait_until)

LENS = os.path.join(ROOT, "lenses", "cooke-triplet.toml")
# The double-Gauss as a TOML file, a lens table and Zemax files (UTF-16 and UTF-8).
FORMATS = os.path.join(ROOT, "tests", "optics", "lens_formats")
FORMAT_FILES = ["double-gauss-50.toml", "double-gauss-50.dat", "double-gauss-50.zmx",
                "double-gauss-50-utf8.zmx"]

# Arguments that end the program at once: (args, status, text on stdout, text on stderr).
AT_ONCE = [
    (["--help"], 0, "Usage: glarescope", ""),
    (["-h"], 0, "Usage: glarescope", ""),
    (["--version"], 0, "glarescope 1.0.0\n", ""),
    (["--bogus"], 2, "", "glarescope: unknown option '--bogus'\nUsage: glarescope"),
    (["extra"], 2, "", "glarescope: unexpected argument 'extra'\nUsage: glarescope"),
    (["--lens", LENS, "--print-flare"], 0, "# A Glarescope flare",
     "glarescope: loaded %s: EFL 50.02 mm, BFD 42.44 mm, f/5.00, 15 ghosts\n" % LENS),
    (["--lens", "/nowhere.toml", "--print-flare"], 1, "", "glarescope: /nowhere.toml:0: "),
    (["--flare", "f.toml", "--lens", LENS], 2, "",
     "glarescope: --flare and --lens cannot be used together\nUsage: glarescope"),
    (["--flare="], 2, "", "glarescope: option '--flare' needs FILE\nUsage: glarescope"),
    (["--print-flare=x"], 2, "", "glarescope: option '--print-flare' takes no value\n"),
    # --print-lens and --print-ghosts open with the numbers that every good
    # read says on standard error.
    (["--lens", os.path.join(FORMATS, "double-gauss-50.dat"), "--print-lens"], 0,
     "# double-gauss-50: EFL 50.36 mm, BFD 36.11 mm, f/2.03, 45 ghosts\nname = ",
     "glarescope: loaded %s: EFL 50.36 mm, BFD 36.11 mm, f/2.03, 45 ghosts\n"
     % os.path.join(FORMATS, "double-gauss-50.dat")),
    (["--lens", LENS, "--print-ghosts", "--angle", "10"], 0,
     "# Cooke triplet 50 mm f/5: EFL 50.02 mm, BFD 42.44 mm, f/5.00, 15 ghosts\nlens = ",
     "glarescope: loaded %s: EFL 50.02 mm, BFD 42.44 mm, f/5.00, 15 ghosts\n" % LENS),
    (["--lens", "/nowhere.zmx", "--print-lens"], 1, "", "glarescope: /nowhere.zmx:0: "),
    (["--print-lens"], 2, "", "glarescope: --print-lens needs --lens FILE\nUsage: glarescope"),
    (["--lens", LENS, "--blades", "4"], 2, "", "glarescope: --blades must be 0 (round) or a whole number"),
]

# No X server will ever answer there (and no TCP port is that high).
NO_DISPLAY = ":99999"


class CommandLineTest(unittest.TestCase):
    def test_arguments_that_end_the_program_at_once(self):
        for args, status, out, err in AT_ONCE:
            with self.subTest(args=args):
                # answer=None, no window awaited: nothing is asked or shown.
                with GlarescopeSession(args=args, answer=None, wait_for_title=None) as s:
                    seen = set()

                    def ended():
                        seen.update(s.window_names().values())
                        return s.process.poll() is not None
                    wait_until(ended, "glarescope %s to end" % " ".join(args), TIMEOUT)
                    self.assertEqual(s.process.returncode, status)
                    self.assertFalse(seen & {START_QUESTION, FIRST_TITLE}, seen)
                # the session's log mixes the two streams: run once more apart
                result = subprocess.run([s.binary] + args, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, timeout=TIMEOUT)
                self.assertEqual(result.returncode, status)
                self.assertTrue(result.stdout.decode().startswith(out), result.stdout)
                self.assertTrue(result.stderr.decode().startswith(err), result.stderr)

    def test_print_lens_prints_every_format_alike_and_reads_back(self):
        def print_lens(path, *options, action="--print-lens"):
            result = subprocess.run([BINARY, "--lens", path, action] + list(options),
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    timeout=TIMEOUT)
            self.assertEqual(result.returncode, 0, result.stderr)
            return result.stdout.decode()
        options = ["--blades", "6", "--coating", "quarter-wave"]
        # The same lens, the same ghosts and the same gain from every format:
        # the printed lens, its ghosts at 10 degrees and its flare chain alike.
        for action, extra in (("--print-lens", []), ("--print-ghosts", ["--angle", "10"]),
                              ("--print-flare", [])):
            printed = [print_lens(os.path.join(FORMATS, name), *(options + extra), action=action)
                       for name in FORMAT_FILES]
            for name, text in zip(FORMAT_FILES, printed):
                self.assertEqual(text, printed[0], "%s of %s" % (action, name))
        lens_text = print_lens(os.path.join(FORMATS, FORMAT_FILES[0]), *options)
        self.assertIn("blades = 6\n", lens_text)
        self.assertIn('kind = "quarter-wave"\n', lens_text)
        with tempfile.TemporaryDirectory(prefix="glarescope-print-lens-") as folder:
            path = os.path.join(folder, "printed.toml")
            with open(path, "w") as file:
                file.write(lens_text)
            self.assertEqual(print_lens(path), lens_text)
            bad = os.path.join(folder, "bad.zmx")
            with open(bad, "w") as file:
                file.write("MODE SEQ\nSURF 0\nSURF 1\n  TYPE EVENASPH\nSURF 2\n")
            result = subprocess.run([BINARY, "--lens", bad, "--print-lens"],
                                    stderr=subprocess.PIPE, timeout=TIMEOUT)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stderr.decode().splitlines()[0],
                             "glarescope: %s:4: an asphere (TYPE \"EVENASPH\"): this program "
                             "reads spheres and planes (TYPE STANDARD) only" % bad)

    def test_help_ends_with_the_keys_and_the_mouse(self):
        result = subprocess.run([BINARY, "--help"], stdout=subprocess.PIPE, timeout=TIMEOUT)
        keys, mouse = result.stdout.decode().split("\nKeys:\n")[1].split("\nMouse:\n")
        self.assertEqual([row.split()[0] for row in mouse.splitlines()], ["left", "wheel"])
        keys = keys.splitlines()
        self.assertEqual([row.split()[0] for row in keys][:3], ["W", "S", "D"])
        self.assertIn("F12", [row.split()[0] for row in keys])
        self.assertEqual(keys[-1].split(), ["Escape", "quit"])

    def test_a_display_that_cannot_be_opened_is_named(self):
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY",)}
        env["DISPLAY"] = NO_DISPLAY
        result = subprocess.run([BINARY, "--windowed"], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=env, timeout=TIMEOUT)
        self.assertEqual(result.returncode, 1)
        lines = result.stderr.decode().splitlines()
        self.assertEqual(lines.count("glarescope: cannot open the display DISPLAY=%s"
                                     % NO_DISPLAY), 1, lines)

    def test_no_arguments_asks_the_question(self):
        with GlarescopeSession(answer="No") as s:  # the question is answered, then the window
            self.assertFalse(fullscreen(s))
            self.assertEqual(s.quit(), 0)

    def test_windowed_and_fullscreen_answer_the_question_in_advance(self):
        for args, screen, full in ((["--windowed"], "1024x768x24", False),
                                   (["--fullscreen"], "800x600x24", True)):
            with self.subTest(args=args):
                with GlarescopeSession(args=args, answer=None, screen=screen,
                                       window_manager="openbox") as s:
                    self.assertFalse(s.has_window(START_QUESTION))
                    if full:
                        s.wait_until(lambda: fullscreen(s), "the fullscreen state")
                    else:
                        self.assertFalse(fullscreen(s))
                    self.assertNotIn(START_QUESTION, s.stderr())
                    self.assertEqual(s.quit(), 0)


if __name__ == "__main__":
    unittest.main()
