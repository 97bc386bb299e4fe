"""The peer of the SPAKE2 benchmark: python3-spake2's one side (its message, and the key from
the other side's message) timed in a loop.

    spake2_peer.py <rounds>  -> seconds per round
"""
import sys
import time

from spake2 import SPAKE2_A, SPAKE2_B

PW, ID_A, ID_B = b"veldorix-koppel-v2:123456789:K7M4Q9XP", b"werkplek", b"hoofdcomputer:123456789"
rondes = int(sys.argv[1])
b = SPAKE2_B(PW, idA=ID_A, idB=ID_B)
van_b = b.start()
begin = time.perf_counter()
for _ in range(rondes):
    a = SPAKE2_A(PW, idA=ID_A, idB=ID_B)
    a.start()
    a.finish(van_b)
print((time.perf_counter() - begin) / rondes)
