// Mollie payment links on screen: the settings section, the payment-link block of the invoice
// view, the quiet link before a preview (`zorg`), the refresh at start-up and every half hour,
// and the reports of links booked as payments. Everything Mollie or a customer wrote (status
// details, names, link addresses) goes into the page as text; a link opens only through the
// direct command `link_openen`, which opens Mollie's own addresses and nothing else.
'use strict';

const Mollie = (() => {
  const css = document.createElement('style');
  css.textContent = `
.mol-blok .mol-link { display: flex; align-items: center; gap: 6px; flex-wrap: wrap; margin: 4px 0; }
.mol-blok .mol-adres { color: var(--accent); text-decoration: underline; cursor: pointer; word-break: break-all; background: none; border: 0; padding: 0; font: inherit; text-align: left; }
.mol-blok .mol-knoppen { display: flex; gap: 6px; flex-wrap: wrap; margin-top: 4px; }
.mol-blok .mol-eerder { margin-top: 6px; }
.mol-blok .mol-eerder .r { display: flex; justify-content: space-between; align-items: center; gap: 6px; }
.mol-chip { display: inline-block; padding: 0 8px; border-radius: 999px; font-size: 12px; background: var(--focus); }
.mol-chip.open { background: var(--blauw); color: #fff; }
.mol-chip.paid { background: var(--groen); color: #fff; }
.mol-chip.expired, .mol-chip.archived { background: var(--grijs); color: #fff; }
#instMollie .mol-veld { display: flex; align-items: center; gap: 8px; margin: 8px 0; }
#instMollie .mol-veld input[type=password] { width: 340px; font: inherit; padding: 4px 6px; }
#instMollie .mol-veld input.mol-vanaf { width: 90px; font: inherit; padding: 4px 6px; }
#instMollie .mol-waarschuwing { background: #fff4e5; border: 1px solid var(--oranje); border-radius: 6px; padding: 8px; margin: 8px 0; }
#instMollie .mol-fout { color: var(--rood); margin: 6px 0; white-space: pre-wrap; }
#instMollie h4 { margin: 16px 0 4px; }
`;
  document.head.appendChild(css);

  // Mollie's published key prefixes, live first as the placeholder shows them.
  const LIVE = 'live_', TEST = 'test_';
  const HALF_UUR = 30 * 60 * 1000;
  const fout = e => (typeof e === 'string' ? e : String(e && e.message || e));

  let inst = null;      // the loaded `mollie` answer
  let laden = null;     // the request that loads it
  let klok = null;      // the half-hour refresh

  const knop = (tekst, klik, klasse = 'btn small') => el('button', { type: 'button', klasse, tekst, onclick: klik });

  async function instellingen(opnieuw) {
    if (inst && !opnieuw) return inst;
    if (!laden || opnieuw) {
      laden = api('mollie', {}).then(a => { inst = a; return a; }).finally(() => { laden = null; });
    }
    return laden;
  }
  const aan = () => !!(inst && inst.actief);

  // "2024-06-03 10:00:00" as 03-06-2024 10:00.
  function moment(v) {
    const m = /^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2}))?/.exec(String(v || ''));
    if (!m) return String(v || '');
    return m[3] + '-' + m[2] + '-' + m[1] + (m[4] ? ' ' + m[4] + ':' + m[5] : '');
  }

  // ---- booked links ----------------------------------------------------------------------

  // Reports links that an answer booked as payments and refreshes what shows them; true when
  // something was booked.
  function melden(geboekt) {
    const lijst = Array.isArray(geboekt) ? geboekt : [];
    const betaald = lijst.filter(g => Number(g.bedrag) > 0);
    if (betaald.length === 1) {
      const g = betaald[0];
      toast(t('Betaald via Mollie: {nr} ({b})', 'Paid via Mollie: {nr} ({b})', 'Über Mollie bezahlt: {nr} ({b})', { nr: g.nummer, b: fmtMoney(g.bedrag) }), 6000);
    } else if (betaald.length > 1) {
      toast(t('{n} facturen betaald via Mollie', '{n} invoices paid via Mollie', '{n} Rechnungen über Mollie bezahlt', { n: betaald.length }), 6000);
    }
    const teveel = lijst.find(g => Number(g.teveel) > 0.004);
    if (teveel) {
      toast(t('Let op: {nr} is via Mollie meer betaald dan er openstond ({b} te veel).', 'Note: {nr} was paid more via Mollie than was outstanding ({b} too much).',
        'Achtung: {nr} wurde über Mollie mehr bezahlt als offen war ({b} zu viel).', { nr: teveel.nummer, b: fmtMoney(teveel.teveel) }), 9000);
    }
    if (!lijst.length) return false;
    if (typeof window.reloadKlanten === 'function') { try { Promise.resolve(window.reloadKlanten()).catch(() => {}); } catch (e) { /* the list shows its own error */ } }
    if (typeof window.reloadFacturen === 'function') { try { window.reloadFacturen(); } catch (e) { /* idem */ } }
    if (window.Factuur && typeof Factuur.ververs === 'function') {
      for (const h of new Set(lijst.map(g => g.cardsHandle))) { try { Factuur.ververs(h); } catch (e) { /* idem */ } }
    }
    if (window.Herinneringen && typeof Herinneringen.ververs === 'function') { try { Herinneringen.ververs(); } catch (e) { /* idem */ } }
    return betaald.length > 0;
  }

  // ---- refresh -----------------------------------------------------------------------------

  // `mollie_bijwerken` for all links; quiet: a failure only goes to the console.
  async function bijwerken(stil) {
    let a;
    try {
      a = await api('mollie_bijwerken', { stil: !!stil });
    } catch (e) {
      if (stil) console.warn('Mollie:', fout(e));
      else toast(fout(e), 7000);
      return null;
    }
    const iets = melden(a.geboekt);
    if (!stil && !iets) toast(t('Bijgewerkt: niets nieuws betaald', 'Updated: nothing new paid', 'Aktualisiert: nichts Neues bezahlt'), 3000);
    return a;
  }

  async function stilBijwerken() {
    try { await instellingen(true); } catch (e) { console.warn('Mollie:', fout(e)); return; }
    if (aan()) await bijwerken(true);
  }

  // After sign-in, for a user who may edit customers: a quiet refresh once the page is idle
  // after its first screen (so that it does not hold the database when the user's first action
  // asks), and every half hour.
  function start() {
    const mag = window.Gebruikers && typeof Gebruikers.mag === 'function' ? Gebruikers.mag('klanten', 2) : true;
    if (!mag || !invoke) return;
    stilBijwerken();
    if (klok === null) klok = setInterval(stilBijwerken, HALF_UUR);
  }
  const straks = () => inRust(start, 'mollie bijwerken');
  if (window.vzKlaar) straks();
  else document.addEventListener('vz-klaar', straks, { once: true });

  // ---- before a preview ------------------------------------------------------------------

  // Makes sure a document with something outstanding has its link before its preview is built.
  // Never rejects; a failure is shown and the preview goes on without a link.
  async function zorg(handle) {
    try {
      const h = Number(handle && typeof handle === 'object' ? handle.CardsHandle ?? handle.cardsHandle : handle);
      if (!Number.isInteger(h)) return;
      await instellingen();
      if (!aan()) return;
      const a = await api('betaallink_maken', { cardsHandle: h, stil: true });
      if (a && a.geboekt) melden(a.geboekt);
    } catch (e) {
      toast(t('Geen betaallink: {e}', 'No payment link: {e}', 'Kein Zahlungslink: {e}', { e: fout(e) }), 7000);
    }
  }

  // ---- the block of the invoice view ---------------------------------------------------

  const STATUSKLASSE = { open: 'open', created: 'open', paid: 'paid', completed: 'paid', expired: 'expired', archived: 'archived', canceled: 'archived' };
  const chip = l => el('span', { klasse: 'mol-chip ' + (STATUSKLASSE[l.status] || ''), tekst: l.statusTekst || l.status || '' });

  // Draws the block "Payment link (Mollie)" into `vak` for the invoice `handle`; `kop` is the
  // shown invoice's header (its kind and status), when the caller has it.
  async function blok(vak, handle, kop) {
    if (!vak) return;
    vak.hidden = true;
    const h = Number(handle);
    if (kop && (Number(kop.CardType) !== 0 || Number(kop.CardStatus) === -1)) return;
    try { await instellingen(); } catch (e) { return; }
    if (!aan() || !vak.isConnected) return;
    const b = { vak, handle: h, bezig: false };
    vak.classList.add('mol-blok');
    vak.replaceChildren(el('h4', { tekst: t('Betaallink (Mollie)', 'Payment link (Mollie)', 'Zahlungslink (Mollie)') }), el('div', { klasse: 'muted', tekst: '…' }));
    vak.hidden = false;
    try { blokTekenen(b, await api('betaallinks', { cardsHandle: h })); } catch (e) { vak.lastChild.textContent = fout(e); }
  }

  function linkOpenen(url) {
    if (!invoke) return;
    invoke('link_openen', { url, taal: TAAL }).catch(e => toast(fout(e), 7000));
  }

  async function actie(b, f) {
    if (b.bezig) return;
    b.bezig = true;
    b.vak.querySelectorAll('button').forEach(k => { k.disabled = true; });
    let antwoord = null;
    try { antwoord = await f(); } catch (e) { toast(fout(e), 7000); }
    b.bezig = false;
    if (!b.vak.isConnected) return;
    if (antwoord) blokTekenen(b, antwoord);
    else {
      try { blokTekenen(b, await api('betaallinks', { cardsHandle: b.handle })); } catch (e) { b.vak.querySelectorAll('button').forEach(k => { k.disabled = false; }); }
    }
  }

  const status = b => actie(b, async () => {
    const a = await api('mollie_bijwerken', { cardsHandle: b.handle, stil: false });
    if (!melden(a.geboekt)) toast(t('Status bijgewerkt', 'Status updated', 'Status aktualisiert'), 2500);
    return a.factuur || null;
  });
  const maken = b => actie(b, async () => {
    const a = await api('betaallink_maken', { cardsHandle: b.handle, stil: false });
    if (a.gemaakt) toast(t('Betaallink gemaakt', 'Payment link created', 'Zahlungslink erstellt'), 2500);
    melden(a.geboekt);
    return a;
  });
  async function intrekken(b, id) {
    const ja = await weggooiVraag(t('Betaallink intrekken', 'Withdraw payment link', 'Zahlungslink zurückziehen'), { tekst: t('Deze betaallink intrekken? De klant kan er dan niet meer mee betalen, ook niet vanuit een factuur of herinnering die hij al heeft.',
      'Withdraw this payment link? The customer can then no longer pay with it, not even from an invoice or reminder they already have.',
      'Diesen Zahlungslink zurückziehen? Der Kunde kann dann nicht mehr damit bezahlen, auch nicht aus einer Rechnung oder Erinnerung, die er schon hat.'), ja: t('Intrekken', 'Withdraw', 'Zurückziehen') });
    if (!ja) return;
    await actie(b, async () => {
      const a = await api('betaallink_intrekken', { cardsHandle: b.handle, id });
      melden(a.geboekt);
      return a;
    });
  }

  function blokTekenen(b, a) {
    const links = Array.isArray(a.links) ? a.links : [];
    const huidig = a.huidige ? links.find(l => l.link === a.huidige) || null : null;
    const delen = [el('h4', { tekst: t('Betaallink (Mollie)', 'Payment link (Mollie)', 'Zahlungslink (Mollie)') })];
    const statusKnop = () => knop(t('Status ophalen', 'Fetch status', 'Status abrufen'), () => status(b));
    if (huidig) {
      delen.push(el('div', { klasse: 'mol-link' }, chip(huidig),
        el('button', { type: 'button', klasse: 'mol-adres', tekst: String(huidig.link).replace(/^https:\/\//, ''), title: huidig.link, onclick: () => linkOpenen(huidig.link) })));
      delen.push(el('div', { klasse: 'muted mol-uitleg', tekst: t('Voor {b}, gemaakt {d}. Staat op de factuur en in de e-mail.', 'For {b}, created {d}. Shown on the invoice and in the email.',
        'Für {b}, erstellt {d}. Steht auf der Rechnung und in der E-Mail.', { b: fmtMoney(huidig.bedrag, huidig.valuta), d: moment(huidig.aangemaakt) }) }));
      delen.push(el('div', { klasse: 'mol-knoppen' },
        knop(t('Kopiëren', 'Copy', 'Kopieren'), async () => {
          try { await navigator.clipboard.writeText(huidig.link); toast(t('Betaallink gekopieerd', 'Payment link copied', 'Zahlungslink kopiert'), 2500); } catch (e) { toast(fout(e), 7000); }
        }),
        statusKnop(),
        knop(t('Intrekken…', 'Withdraw…', 'Zurückziehen…'), () => intrekken(b, huidig.id))));
    } else if (!a.geenLink) {
      delen.push(el('div', { klasse: 'muted', tekst: t('Nog geen link voor het openstaande bedrag.', 'No link yet for the outstanding amount.', 'Noch kein Link für den offenen Betrag.') }));
      delen.push(el('div', { klasse: 'mol-knoppen' }, knop(t('Betaallink maken', 'Create payment link', 'Zahlungslink erstellen'), () => maken(b), 'btn small primary'),
        links.length ? statusKnop() : null));
    } else {
      delen.push(el('div', { klasse: 'muted mol-geen', tekst: a.geenLink }));
      if (links.some(l => l.status === 'open')) delen.push(el('div', { klasse: 'mol-knoppen' }, statusKnop()));
    }
    const eerder = links.filter(l => l !== huidig);
    if (eerder.length) {
      const lijst = el('div', { hidden: true });
      for (const l of eerder) {
        const wanneer = l.betaald ? moment(l.betaald) : moment(l.aangemaakt);
        lijst.append(el('div', { klasse: 'r' }, el('span', {}, chip(l), ' ', fmtMoney(l.bedrag, l.valuta), ' ', el('span', { klasse: 'muted', tekst: wanneer })),
          l.status === 'open' && String(l.mollieId || '').startsWith('pl_') ? knop(t('intrekken', 'withdraw', 'zurückziehen'), () => intrekken(b, l.id)) : null));
      }
      const open = el('a', { href: '#', klasse: 'mol-eerder-knop', tekst: t('Eerdere links ({n})', 'Earlier links ({n})', 'Frühere Links ({n})', { n: eerder.length }) });
      open.addEventListener('click', e => { e.preventDefault(); lijst.hidden = !lijst.hidden; });
      delen.push(el('div', { klasse: 'mol-eerder' }, open, lijst));
    }
    b.vak.replaceChildren(...delen);
    b.vak.hidden = false;
  }

  // ---- the settings section --------------------------------------------------------------

  const form = { geladen: null, fout: '' };
  const paneel = () => $('instMollie');
  const pv = n => paneel() && paneel().querySelector('[data-m="' + n + '"]');
  // A typed amount with a comma read as a decimal point; unreadable: 0.
  function vanafLezen(s) {
    const n = Number(String(s ?? '').trim().replace(/\s/g, '').replace(',', '.'));
    return Number.isFinite(n) ? n : 0;
  }
  function formWaarden() {
    return { actief: pv('actief').checked, qr: pv('qr').checked, vanaf: vanafLezen(pv('vanaf').value), sleutel: pv('sleutel').value.trim() };
  }
  function gewijzigd() {
    if (!form.geladen || !pv('actief')) return false;
    const w = formWaarden(), g = form.geladen;
    return w.actief !== !!g.actief || w.qr !== !!g.qr || Math.abs(w.vanaf - Number(g.vanaf)) > 0.0001 || w.sleutel !== '';
  }
  function formBijwerken() {
    const g = gewijzigd();
    pv('opslaan').disabled = !g;
    pv('terug').disabled = !g;
    pv('onopgeslagen').hidden = !g;
    if (window.Instellingen && typeof Instellingen.markeer === 'function') Instellingen.markeer('mollie', g);
  }
  function paneelFout(tekst) { const f = pv('fout'); if (f) f.textContent = tekst || ''; }

  async function toon() {
    const p = paneel();
    if (!p) return;
    p.replaceChildren(el('h3', { tekst: t('Betaallinks (Mollie)', 'Payment links (Mollie)', 'Zahlungslinks (Mollie)') }), el('div', { klasse: 'muted', tekst: '…' }));
    let a;
    try { a = await instellingen(true); } catch (e) { p.lastChild.textContent = fout(e); p.lastChild.className = 'mol-fout'; return; }
    tekenInst(a);
  }

  function tekenInst(a) {
    const p = paneel();
    if (!p) return;
    form.geladen = a;
    const plaats = a.heeftSleutel
      ? t('opgeslagen: …{e} — typ een nieuwe om te vervangen', 'saved: …{e} — type a new one to replace it', 'gespeichert: …{e} — neuen eingeben zum Ersetzen', { e: a.sleutelEind })
      : LIVE + '… / ' + TEST + '…';
    const wijzig = () => formBijwerken();
    p.replaceChildren(...[
      el('h3', { tekst: t('Betaallinks (Mollie)', 'Payment links (Mollie)', 'Zahlungslinks (Mollie)') }),
      el('div', { klasse: 'muted', tekst: t('Online betalen via een betaallink op de factuur', 'Online payment via a payment link on the invoice', 'Online bezahlen über einen Zahlungslink auf der Rechnung') }),
      el('label', { klasse: 'mol-veld' }, el('input', { type: 'checkbox', 'data-m': 'actief', onchange: wijzig }), t('Mollie-betaallinks gebruiken', 'Use Mollie payment links', 'Mollie-Zahlungslinks verwenden')),
      el('label', { klasse: 'mol-veld' }, t('Vanaf een openstaand bedrag van', 'From an outstanding amount of', 'Ab einem offenen Betrag von'), ' €',
        el('input', { type: 'text', inputmode: 'decimal', klasse: 'mol-vanaf', 'data-m': 'vanaf', oninput: wijzig })),
      el('label', { klasse: 'mol-veld' }, el('input', { type: 'checkbox', 'data-m': 'qr', onchange: wijzig }), t('QR-code met de betaallink op de factuur', 'QR code with the payment link on the invoice', 'QR-Code mit dem Zahlungslink auf der Rechnung')),
      el('h4', {}, t('API-sleutel', 'API key', 'API-Schlüssel'), ' ', a.modus === 'test' ? el('span', { klasse: 'mol-chip', 'data-m': 'testmodus', tekst: t('testmodus', 'test mode', 'Testmodus') }) : null),
      el('div', { klasse: 'mol-veld' },
        el('input', { type: 'password', 'data-m': 'sleutel', autocomplete: 'off', placeholder: plaats, oninput: wijzig }),
        a.heeftSleutel ? knop(t('Controleren', 'Check', 'Prüfen'), testen, 'btn') : null,
        a.heeftSleutel ? knop(t('Verwijderen…', 'Remove…', 'Entfernen…'), sleutelWeg, 'btn') : null),
      el('div', { klasse: 'mol-fout', 'data-m': 'fout' }),
      el('div', { klasse: 'inst-balk' },
        el('button', { type: 'button', klasse: 'btn primary', 'data-m': 'opslaan', tekst: t('Opslaan', 'Save', 'Speichern'), onclick: () => Instellingen.opslaan('mollie') }),
        el('button', { type: 'button', klasse: 'btn', 'data-m': 'terug', tekst: t('Wijzigingen weggooien', 'Discard changes', 'Änderungen verwerfen'), onclick: async () => { if (!await Instellingen.weggooien('mollie')) tekenInst(form.geladen); } }),
        el('span', { klasse: 'muted', 'data-m': 'onopgeslagen', tekst: t('Niet-opgeslagen wijzigingen', 'Unsaved changes', 'Nicht gespeicherte Änderungen') })),
      el('h4', { tekst: t('Betalingen ophalen', 'Fetch payments', 'Zahlungen abrufen') }),
      el('div', { klasse: 'muted', tekst: t('Het programma vraagt bij het starten en elk half uur aan Mollie welke links betaald zijn en boekt die als betaling op de factuur.',
        'The program asks Mollie at start-up and every half hour which links have been paid and books them as payments on the invoice.',
        'Das Programm fragt beim Start und jede halbe Stunde bei Mollie nach, welche Links bezahlt wurden, und bucht sie als Zahlung auf die Rechnung.') }),
      a.actief && !a.heeftSleutel ? el('div', { klasse: 'mol-waarschuwing', 'data-m': 'geenSleutel', tekst: t('Betaallinks staan aan, maar de computer met de database heeft geen API-sleutel (bijvoorbeeld nadat de database verhuisd is). Vul de sleutel hierboven opnieuw in.',
        'Payment links are on, but the computer with the database has no API key (for example after the database was moved). Enter the key above again.',
        'Zahlungslinks sind eingeschaltet, aber der Computer mit der Datenbank hat keinen API-Schlüssel (zum Beispiel nach einem Umzug der Datenbank). Geben Sie den Schlüssel oben erneut ein.') }) : null,
      el('div', { klasse: 'mol-knoppen' }, el('button', { type: 'button', klasse: 'btn', 'data-m': 'nu', tekst: t('Nu bijwerken', 'Update now', 'Jetzt aktualisieren'),
        disabled: !(a.actief && a.heeftSleutel), onclick: async e => { const k = e.currentTarget; k.disabled = true; await bijwerken(false); k.disabled = !(form.geladen.actief && form.geladen.heeftSleutel); } })),
    ].filter(Boolean));
    pv('actief').checked = !!a.actief;
    pv('qr').checked = !!a.qr;
    pv('vanaf').value = String(a.vanaf ?? '');
    formBijwerken();
  }

  // True once the settings are stored (or nothing was changed), false when refused.
  async function opslaan() {
    if (!gewijzigd()) return true;
    const w = formWaarden();
    const args = { actief: w.actief, qr: w.qr, vanaf: w.vanaf };
    if (w.sleutel) args.sleutel = w.sleutel;
    pv('opslaan').disabled = true;
    paneelFout('');
    try {
      const a = await api('mollie_opslaan', args);
      inst = a;
      tekenInst(a);
      toast(t('Opgeslagen', 'Saved', 'Gespeichert'), 2200);
      return true;
    } catch (e) {
      paneelFout(fout(e));
      formBijwerken();
      return false;
    }
  }

  async function testen() {
    paneelFout('');
    try {
      const a = await api('mollie_testen', {});
      toast(a && a.modus === 'test' ? t('De sleutel werkt (testmodus)', 'The key works (test mode)', 'Der Schlüssel funktioniert (Testmodus)')
        : t('De sleutel werkt', 'The key works', 'Der Schlüssel funktioniert'), 3000);
    } catch (e) { paneelFout(fout(e)); }
  }

  async function sleutelWeg() {
    const ja = await weggooiVraag(t('API-sleutel verwijderen', 'Remove API key', 'API-Schlüssel entfernen'), { tekst: t('De API-sleutel verwijderen? Betaallinks worden dan uitgezet; bestaande links blijven voor de klant werken.',
      'Remove the API key? Payment links are then switched off; existing links keep working for the customer.',
      'Den API-Schlüssel entfernen? Zahlungslinks werden dann ausgeschaltet; bestehende Links funktionieren für den Kunden weiter.'), ja: t('Verwijderen', 'Remove', 'Entfernen') });
    if (!ja) return;
    paneelFout('');
    try {
      const a = await api('mollie_opslaan', { sleutel: '', actief: false });
      inst = a;
      tekenInst(a);
      toast(t('Opgeslagen', 'Saved', 'Gespeichert'), 2200);
    } catch (e) { paneelFout(fout(e)); }
  }

  // The section beside what is stored meanwhile (the settings frame merges the two); a key
  // typed is the user's alone (none is ever read).
  const waardenVan = g => ({ actief: !!g.actief, qr: !!g.qr, vanaf: Number(g.vanaf) || 0, sleutel: '' });
  const stand = {
    gelezen: () => waardenVan(form.geladen),
    invoer: formWaarden,
    lezen: async () => { const a = await api('mollie', {}); return { waarden: waardenVan(a), a }; },
    aannemen: (g, w) => {
      inst = g.a;
      tekenInst(g.a);
      pv('actief').checked = !!w.actief;
      pv('qr').checked = !!w.qr;
      pv('vanaf').value = String(w.vanaf ?? '');
      pv('sleutel').value = w.sleutel || '';
      formBijwerken();
    },
    gelijk: (k, a, b) => (k === 'vanaf' ? Math.abs(Number(a) - Number(b)) <= 0.0001 : (a ?? null) === (b ?? null)),
    naam: k => ({ actief: t('Mollie-betaallinks gebruiken', 'Use Mollie payment links', 'Mollie-Zahlungslinks verwenden'),
      qr: t('QR-code met de betaallink op de factuur', 'QR code with the payment link on the invoice', 'QR-Code mit dem Zahlungslink auf der Rechnung'),
      vanaf: t('Vanaf een openstaand bedrag van', 'From an outstanding amount of', 'Ab einem offenen Betrag von'), sleutel: t('API-sleutel', 'API key', 'API-Schlüssel') })[k] || k,
    tonen: (k, w) => (typeof w === 'boolean' ? (w ? t('aan', 'on', 'an') : t('uit', 'off', 'aus')) : k === 'sleutel' ? '' : String(w ?? '')),
  };

  return { zorg, blok, toon, gewijzigd, bijwerken, melden, start, instellingen, werk: { heeftWerk: gewijzigd, opslaan, stand } };
})();
window.Mollie = Mollie;
