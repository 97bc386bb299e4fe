"""The relay envelope from the other side: Debian's python3-cryptography seals and opens
the same layout (12-byte nonce, ciphertext, 16-byte tag) under a key and associated data.

    envelop.py open <key hex> <associated data> <sealed hex>   -> message hex, or "FOUT"
    envelop.py seal <key hex> <associated data> <message hex>  -> sealed hex
"""
import os
import sys

from cryptography.exceptions import InvalidTag
from cryptography.hazmat.primitives.ciphers.aead import ChaCha20Poly1305

soort, sleutel, extra, data = sys.argv[1], bytes.fromhex(sys.argv[2]), sys.argv[3].encode(), bytes.fromhex(sys.argv[4])
aead = ChaCha20Poly1305(sleutel)
if soort == "open":
    try:
        print(aead.decrypt(data[:12], data[12:], extra).hex())
    except InvalidTag:
        print("FOUT")
else:
    nonce = os.urandom(12)
    print((nonce + aead.encrypt(nonce, data, extra)).hex())
