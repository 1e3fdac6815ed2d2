"""The soak of soak.py, short: a random session of the sanitizer build ends
with status 0 and no sanitizer report (leaks included), and what its own code,
SDL and GLU hold in the heap does not grow. `make soak` runs the full minute
(GLARESCOPE_SOAK_SECONDS=60); GLARESCOPE_SOAK_SEED replays a sequence."""

import os
import unittest

from soak import new_seed, run_soak

OWN_GROWTH_LIMIT_KIB = 1024
# The GL driver keeps working memory by high-water marks of what it has drawn
# (up to ~4 MB here between two checkpoints in the same state); this bound
# catches only gross growth of the whole heap.
HEAP_GROWTH_LIMIT_KIB = 16 * 1024


class Soak(unittest.TestCase):
    def test_random_session_ends_cleanly_without_growth(self):
        seconds = float(os.environ.get("GLARESCOPE_SOAK_SECONDS", "15"))
        seed = new_seed()
        line = "soak seed %d (replay with GLARESCOPE_SOAK_SEED=%d)" % (seed, seed)
        print(line, flush=True)
        if os.environ.get("GLARESCOPE_SOAK_SEED_FILE"):  # make soak shows it, pass or fail
            with open(os.environ["GLARESCOPE_SOAK_SEED_FILE"], "w") as seed_file:
                seed_file.write(line + "\n")
        result = run_soak(seconds, seed)
        print(result.summary(), flush=True)
        self.assertEqual(result.reports, [], "sanitizer reports (seed %d)" % seed)
        self.assertEqual(result.status, 0, "exit status (seed %d)" % seed)
        if result.growth(result.own_kib) is not None:  # listed by the sanitizer build only
            self.assertLessEqual(result.growth(result.own_kib), OWN_GROWTH_LIMIT_KIB,
                                 "own heap growth between the checkpoints (seed %d)" % seed)
        self.assertLessEqual(result.growth(result.heap_kib), HEAP_GROWTH_LIMIT_KIB,
                             "heap growth between the checkpoints (seed %d)" % seed)


if __name__ == "__main__":
    unittest.main()
