# An SMTP server for the bulk-mail tests (aiosmtpd on a loopback address): per-address replies
# to DATA, a hold after DATA for one address until a release file exists, and one JSON line per
# event in --log ({"data": address, "rcpt": how many envelope recipients, and the mail as
# Python's email package reads it: "aan", "cc", "bcc" and "van" (the addresses of those
# headers) and "onderwerp"} when DATA arrives, {"geleverd": address} when accepted).
# "klaar" on standard output once it listens.
import argparse, asyncio, email, email.policy, json, os, signal, warnings
from aiosmtpd.controller import Controller

p = argparse.ArgumentParser()
p.add_argument('--host'); p.add_argument('--port', type=int); p.add_argument('--log')
p.add_argument('--antwoorden', default='{}')  # {"address": "421 ..."}: the reply to its DATA
p.add_argument('--houd', default='')          # address whose DATA waits for --los to exist
p.add_argument('--los', default='')
a = p.parse_args()
warnings.simplefilter('ignore')
log = open(a.log, 'a')
antwoorden = json.loads(a.antwoorden)

def schrijf(**k):
    log.write(json.dumps(k) + '\n'); log.flush()

class Handler:
    async def handle_DATA(self, server, session, envelope):
        aan = envelope.rcpt_tos[0] if envelope.rcpt_tos else ''
        m = email.message_from_bytes(envelope.original_content or envelope.content, policy=email.policy.default)
        adressen = lambda k: [x.addr_spec for h in (m.get_all(k) or []) for x in h.addresses]
        schrijf(data=aan, rcpt=len(envelope.rcpt_tos), aan=adressen('To'), cc=adressen('Cc'), bcc=adressen('Bcc'),
                van=adressen('From'), onderwerp=str(m.get('Subject', '')))
        if aan == a.houd:
            while not os.path.exists(a.los):
                await asyncio.sleep(0.01)
        if aan in antwoorden:
            return antwoorden[aan]
        schrijf(geleverd=aan)
        return '250 OK queued'

c = Controller(Handler(), hostname=a.host, port=a.port)
c.start()
print('klaar', flush=True)
signal.sigwait([signal.SIGTERM, signal.SIGINT])
c.stop()
