"""With its art nowhere to be found, the program's boxes name the file as
always, and standard error names every place searched, in order."""

import os
import shutil
import tempfile
import unittest

from glarescope_session import BINARY, GlarescopeSession

BOX = "Error"          # the box naming the art file that failed
FINAL_BOX = "ERROR"    # "Initialization Failed."


class ArtNowhereTest(unittest.TestCase):
    def test_standard_error_names_the_places_searched_in_order(self):
        with tempfile.TemporaryDirectory(prefix="glarescope-no-art-") as root:
            bin_dir, work = os.path.join(root, "bin"), os.path.join(root, "work")
            os.makedirs(bin_dir)
            os.makedirs(work)
            binary = shutil.copy2(BINARY, bin_dir)
            with GlarescopeSession(binary=binary, cwd=work, wait_for_title=None) as s:
                s.answer_box(BOX, "Return")  # the font: the demo would go on without text
                s.answer_box(BOX, "Return")  # the first flare bitmap: it cannot
                s.answer_box(FINAL_BOX, "Return")
                self.assertEqual(s.wait_exit(), 1)
                places = ["Art/Font.bmp", os.path.join(bin_dir, "Art", "Font.bmp"),
                          os.path.join(root, "share", "glarescope", "Art", "Font.bmp")]
                expected = "glarescope: Art/Font.bmp not found; looked in order at:\n" + "".join(
                    "  %s\n" % place for place in places)
                self.assertIn(expected, s.stderr())


if __name__ == "__main__":
    unittest.main()
