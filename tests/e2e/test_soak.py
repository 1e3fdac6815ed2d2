"""The soak of soak.py, short: a random session of the sanitizer build ends
with status 0, no sanitizer report and no growth of the heap. `make soak` runs
the full minute (GLARESCOPE_SOAK_SECONDS=60); GLARESCOPE_SOAK_SEED replays a
sequence."""

import os
import unittest

from soak import new_seed, run_soak

HEAP_GROWTH_LIMIT_KIB = 1024


class Soak(unittest.TestCase):
    def test_random_session_ends_cleanly_without_growth(self):
        seconds = float(os.environ.get("GLARESCOPE_SOAK_SECONDS", "15"))
        seed = new_seed()
        print("soak seed %d (replay with GLARESCOPE_SOAK_SEED=%d)" % (seed, seed), flush=True)
        result = run_soak(seconds, seed)
        print(result.summary(), flush=True)
        self.assertEqual(result.reports, [], "sanitizer reports (seed %d)" % seed)
        self.assertEqual(result.status, 0, "exit status (seed %d)" % seed)
        self.assertLessEqual(result.heap_growth_kib, HEAP_GROWTH_LIMIT_KIB,
                             "heap growth after the first switch (seed %d)" % seed)


if __name__ == "__main__":
    unittest.main()
