# An SMTP server for the mail tests (aiosmtpd on a loopback address). Every event is one JSON
# line in --log; "klaar" on standard output once the server listens.
import argparse, base64, json, signal, ssl, sys, warnings
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

p = argparse.ArgumentParser()
p.add_argument('--host'); p.add_argument('--port', type=int)
p.add_argument('--mode', default='plain')  # plain, starttls, require_starttls, tls
p.add_argument('--cert'); p.add_argument('--key')
p.add_argument('--user'); p.add_argument('--password')
p.add_argument('--login-only', action='store_true')
p.add_argument('--weiger'); p.add_argument('--log')
a = p.parse_args()
warnings.simplefilter('ignore')
log = open(a.log, 'a')

def schrijf(**k):
    log.write(json.dumps(k) + '\n'); log.flush()

class Handler:
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        schrijf(ehlo=hostname, ssl=session.ssl is not None)
        return responses
    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        schrijf(mail=address, aangemeld=bool(session.authenticated))
        envelope.mail_from = address
        return '250 OK'
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        schrijf(rcpt=address)
        if address == a.weiger:
            return '550 5.1.1 No such user'
        envelope.rcpt_tos.append(address)
        return '250 OK'
    async def handle_DATA(self, server, session, envelope):
        versleuteld = session.ssl is not None or server.transport.get_extra_info('ssl_object') is not None
        schrijf(data=base64.b64encode(envelope.original_content).decode(), ssl=versleuteld,
                ontvangers=envelope.rcpt_tos)
        return '250 OK queued'

def aanmelden(server, session, envelope, mechanism, auth_data):
    ok = auth_data.login.decode() == a.user and auth_data.password.decode() == a.password
    schrijf(auth=mechanism, ok=ok)
    return AuthResult(success=ok, handled=False)

kw = dict(auth_require_tls=False)
if a.user:
    kw['authenticator'] = aanmelden
if a.login_only:
    kw['auth_exclude_mechanism'] = ['PLAIN']
ctx = None
if a.cert:
    # A context that can serve both sides: the controller's own readiness probe connects as a client.
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS)
    ctx.load_cert_chain(a.cert, a.key)
if a.mode in ('starttls', 'require_starttls'):
    kw['tls_context'] = ctx
    kw['require_starttls'] = a.mode == 'require_starttls'
c = Controller(Handler(), hostname=a.host, port=a.port, ssl_context=ctx if a.mode == 'tls' else None, **kw)
c.start()
print('klaar', flush=True)
signal.sigwait([signal.SIGTERM, signal.SIGINT])
c.stop()
