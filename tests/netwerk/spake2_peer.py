"""The other side of SPAKE2: Debian's python3-spake2 (Ed25519 parameters) under a fixed entropy
source, so that a message made here can be compared byte for byte with one made by the program.

    spake2_peer.py start  <A|B> <password hex> <idA hex> <idB hex> <entropy hex>
        -> the side's message as hex
    spake2_peer.py finish <A|B> <password hex> <idA hex> <idB hex> <entropy hex> <inbound hex>
        -> the shared key as hex, or "FOUT <reason>"

Every number is read from the fixed entropy in order; the library asks for 64 bytes once.
"""
import sys

from spake2 import SPAKE2_A, SPAKE2_B

soort, kant = sys.argv[1], sys.argv[2]
wachtwoord, id_a, id_b, entropie = (bytes.fromhex(a) for a in sys.argv[3:7])
voorraad = bytearray(entropie)


def bron(n):
    global voorraad
    if len(voorraad) < n:
        raise SystemExit("te weinig entropie")
    uit, voorraad = bytes(voorraad[:n]), voorraad[n:]
    return uit


klasse = SPAKE2_A if kant == "A" else SPAKE2_B
s = klasse(wachtwoord, idA=id_a, idB=id_b, entropy_f=bron)
bericht = s.start()
if soort == "start":
    print(bericht.hex())
else:
    try:
        print(s.finish(bytes.fromhex(sys.argv[7])).hex())
    except Exception as e:  # the library's refusals (side, point, reflection)
        print("FOUT " + type(e).__name__)
