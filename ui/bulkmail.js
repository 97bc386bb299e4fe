// The bulk-mail window: the list of mails and templates, and the open mail with its
// recipients (chosen by a filter over the candidate rows, in the window, without asking the
// back end again), its composing (placeholders, footer, attachments, a preview per recipient
// and a test mail) and, once sent, its progress with pause, resume and resending the failed.
//
// Every name and address from the data enters the page as text (el(), textContent) or through
// the html template; the preview is the back end's whole document, written into a frame whose
// sandbox runs no script.
//
// Uses the shell's api, t, html, zetHtml, el, toast, showError, bevestig, Dialoog, Grid,
// debounce, klokZetten, klokWissen, wijzigingenVolgen, filterknoppenTekenen, intFmt, fmtMoney,
// collator, and Rijk (the memo field).
'use strict';

const Bulkmail = (() => {
  const link = document.createElement('link');
  link.rel = 'stylesheet';
  link.href = 'bulkmail.css';
  document.head.appendChild(link);

  const MAX_RIJEN = 2000;
  const STAND_MS = 1500;
  const FILTER_STANDAARD = { bron: 'klanten', adressen: 'factuur', relatie: 'klanten', actief: true, soort: 'alle',
    open: 'alle', land: '', plaats: '', taal: '', sinds: '', zoek: '' };
  const REDENEN = [
    ['geen', () => t('geen e-mailadres', 'no email address', 'keine E-Mail-Adresse')],
    ['ongeldig', () => t('ongeldig adres', 'invalid address', 'ungültige Adresse')],
    ['afgemeld', () => t('afgemeld', 'unsubscribed', 'abgemeldet')],
    ['dubbel', () => t('dubbel', 'duplicate', 'doppelt')],
    ['uit', () => t('uitgezet', 'switched off', 'abgewählt')],
  ];
  const redenTekst = r => { const x = REDENEN.find(([k]) => k === r); return x ? x[1]() : ''; };
  const SOORT = {
    klant: () => t('klant', 'customer', 'Kunde'),
    contact: () => t('contactpersoon', 'contact person', 'Kontaktperson'),
    los: () => t('los adres', 'single address', 'Einzeladresse'),
  };
  const MAILSTATUS = {
    concept: () => t('Concept', 'Draft', 'Entwurf'),
    bezig: () => t('Bezig met versturen', 'Sending', 'Wird versendet'),
    gepauzeerd: () => t('Gepauzeerd', 'Paused', 'Pausiert'),
    klaar: () => t('Verstuurd', 'Sent', 'Versendet'),
  };
  const ONTVANGERSTATUS = {
    wacht: () => t('Wacht', 'Waiting', 'Wartet'),
    bezig: () => t('Bezig', 'Sending', 'Wird gesendet'),
    verstuurd: () => t('Verstuurd', 'Sent', 'Versendet'),
    fout: () => t('Fout', 'Error', 'Fehler'),
    overgeslagen: () => t('Overgeslagen', 'Skipped', 'Übersprungen'),
  };
  const mailStatus = s => (MAILSTATUS[s] ? MAILSTATUS[s]() : String(s ?? ''));
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const kB = n => intFmt(Math.floor((Number(n) || 0) / 1024)) + ' kB';

  // The screen's own address check: one at sign with something before it; after it something,
  // a dot and something more; no white space and none of < > , ; ".
  function adresPlausibel(adres) {
    const a = String(adres ?? '').trim();
    if (!a || /[\s<>,;"]/.test(a)) return false;
    const at = a.indexOf('@');
    if (at < 1 || a.indexOf('@', at + 1) >= 0) return false;
    return /^.+\..+$/.test(a.slice(at + 1));
  }

  // ---- state ---------------------------------------------------------------------------

  let dlg = null;          // the open window
  let basis = null;        // bulkmail_basis
  let kandidaten = [];     // candidate rows, each with its lower-case search texts
  let afmeldingen = null;  // the unsubscribe list, once loaded
  let lijst = { mails: [], sjablonen: [], afgemeld: 0 };
  let mail = null;         // the open mail (id null for a new draft)
  let filter = null;       // the open draft's filter
  let tab = 'ontvangers';
  let berekend = { rijen: [], ontvangers: [], tellers: {} };
  let vbIndex = 0;
  let vbVolg = 0;
  let standKlok = null;
  let vuil = false;
  let mailGrid = null, ontvGrid = null, standGrid = null;
  let memo = null;
  let memoBereik = null;
  let laatsteVeld = 'tekst';

  const q = s => (dlg ? dlg.element.querySelector(s) : null);
  const bewerkbaar = () => !!mail && mail.status === 'concept';
  const isSjabloon = () => !!mail && !!mail.sjabloon;

  // ---- the opening button ------------------------------------------------------------------

  function knop() {
    let k = document.getElementById('bulkmailKnop');
    if (k) return k;
    const plek = document.querySelector('#kop .kop-rechts');
    if (!plek) return null;
    k = el('button', { id: 'bulkmailKnop', type: 'button', klasse: 'btn small', tekst: t('Bulkmail', 'Bulk email', 'Serienmail'),
      title: t('Eén e-mail aan veel klanten tegelijk', 'One email to many customers at once', 'Eine E-Mail an viele Kunden gleichzeitig') });
    k.onclick = () => { if (!k.classList.contains('recht-uit')) open(); };
    plek.prepend(k);
    return k;
  }
  knop();

  // ---- candidates and the recipient rules ------------------------------------------------

  function kandidatenZetten(rijen) {
    kandidaten = (Array.isArray(rijen) ? rijen : []).map(r => {
      const lc = v => String(v ?? '').toLowerCase();
      r._plaats = lc(r.plaats);
      r._zoek = [lc(r.klant), lc(r.persoon), lc(r.email), r._plaats, lc(r.functie)];
      return r;
    });
  }

  function filterVan(opgeslagen) {
    const f = Object.assign({}, FILTER_STANDAARD, opgeslagen && typeof opgeslagen === 'object' && !Array.isArray(opgeslagen) ? opgeslagen : {});
    f.uit = Array.isArray(f.uit) ? f.uit.filter(x => typeof x === 'string') : [];
    f.extra = Array.isArray(f.extra) ? f.extra.filter(x => x && typeof x.email === 'string')
      .map(x => ({ email: x.email, persoon: String(x.persoon ?? '') })) : [];
    f.actief = f.actief !== false;
    return f;
  }

  // Does a candidate row pass every rule of the filter?
  function passer(f) {
    const plaats = String(f.plaats || '').trim().toLowerCase();
    const zoek = String(f.zoek || '').trim().toLowerCase();
    const land = String(f.land ?? ''), taal = String(f.taal ?? ''), sinds = String(f.sinds || '');
    return r => {
      if (f.bron === 'klanten' ? r.soort !== 'klant' : f.bron === 'contacten' ? r.soort !== 'contact' : false) return false;
      if (f.adressen !== 'alle' && r.soort === 'klant' && !r.standaard) return false;
      if (f.relatie === 'klanten' && r.zicht !== 0 && r.zicht !== 1) return false;
      if (f.relatie === 'leveranciers' && r.zicht !== 0 && r.zicht !== 2) return false;
      if (f.actief && !r.actief) return false;
      if (f.soort === 'bedrijf' && !r.bedrijf) return false;
      if (f.soort === 'particulier' && r.bedrijf) return false;
      if (f.open === 'open' && !(r.openstaand > 0)) return false;
      if (f.open === 'vervallen' && !r.vervallen) return false;
      if (f.open === 'geen' && r.openstaand > 0) return false;
      if (land && String(r.landId ?? '') !== land) return false;
      if (taal && String(r.taal ?? '') !== taal) return false;
      if (sinds && !(r.laatsteFactuur && r.laatsteFactuur >= sinds)) return false;
      if (plaats && !r._plaats.includes(plaats)) return false;
      if (zoek && !r._zoek.some(x => x.includes(zoek))) return false;
      return true;
    };
  }

  // The rows that pass the filter plus the single addresses, each with the reason it is left
  // out ('' when it is a recipient), the recipients and the count per reason.
  function berekenen(f) {
    const past = passer(f);
    const uit = new Set(f.uit);
    const afgemeld = new Set((afmeldingen || []).map(a => String(a.email || '').toLowerCase()));
    const genomen = new Set();
    const rijen = [], ontvangers = [];
    const tellers = { geen: 0, ongeldig: 0, afgemeld: 0, dubbel: 0, uit: 0 };
    const los = f.extra.map(x => {
      const email = String(x.email).trim();
      return { sleutel: 'x:' + email.toLowerCase(), soort: 'los', klantId: null, contactId: null, klant: '', persoon: x.persoon,
        functie: '', email, plaats: '', ongeldig: !adresPlausibel(email), afgemeld: null };
    });
    const wegen = r => {
      const lager = String(r.email || '').toLowerCase();
      let reden = '';
      if (!r.email) reden = 'geen';
      else if (r.ongeldig) reden = 'ongeldig';
      else if (r.afgemeld || afgemeld.has(lager)) reden = 'afgemeld';
      else if (genomen.has(lager)) reden = 'dubbel';
      else if (uit.has(r.sleutel)) reden = 'uit';
      if (reden === '' || reden === 'uit') genomen.add(lager);
      if (reden) ++tellers[reden];
      else ontvangers.push(r);
      rijen.push({ r, reden });
    };
    for (const r of kandidaten) if (past(r)) wegen(r);
    for (const r of los) wegen(r);
    return { rijen, ontvangers, tellers };
  }

  // ---- opening and closing ---------------------------------------------------------------

  async function open() {
    if (dlg) return;
    bouwen();
    try {
      const [b, k, a] = await Promise.all([api('bulkmail_basis', {}), api('bulkmail_kandidaten', {}), api('emailafmeldingen', {})]);
      basis = b;
      kandidatenZetten(k.rijen);
      afmeldingen = a.afmeldingen || [];
      await lijstLaden();
      nieuw();
    } catch (e) {
      if (dlg) dlg.fout(foutTekst(e));
    }
  }

  // Another mail, a new one or a close throws the mail being written away: the window's question.
  async function mogelijkVerder() {
    if (!vuil || !bewerkbaar()) return true;
    return dlg ? dlg.werk.vragen() : true;
  }

  // The mail being written is the window's work, by its own account; a close of the window asks
  // about it.
  const werk = {
    heeftWerk: () => !!(dlg && mail && vuil && bewerkbaar()),
    velden: '.bm-opstellen',
    opslaan: async () => !!(await opslaan()),
  };

  function bouwen() {
    dlg = Dialoog.open({
      titel: t('Bulkmail', 'Bulk email', 'Serienmail'),
      klasse: 'bm-dlg',
      werk,
      inhoud: el('div', { klasse: 'bm-romp' },
        el('div', { klasse: 'bm-links' },
          el('div', { klasse: 'bm-balk bm-lijstbalk' },
            el('h3', { tekst: t('Bulkmails', 'Bulk emails', 'Serienmails') }),
            el('button', { type: 'button', klasse: 'btn small primary bm-nieuw', tekst: t('Nieuwe e-mail', 'New email', 'Neue E-Mail'),
              onclick: async () => { if (await mogelijkVerder()) nieuw(); } }),
            el('button', { type: 'button', klasse: 'btn small bm-excel', tekst: t('Naar Excel…', 'To Excel…', 'Nach Excel…'),
              onclick: () => mailGrid.naarExcel(q('.bm-lijstbalk')) })),
          el('div', { klasse: 'bm-maillijst' }),
          el('h3', { tekst: t('Sjablonen', 'Templates', 'Vorlagen') }),
          el('ul', { klasse: 'bm-sjablonen' }),
          el('button', { type: 'button', klasse: 'btn small bm-afmeldknop', onclick: afmeldingenOpenen })),
        el('div', { klasse: 'bm-rechts' })),
      opAnnuleren: async () => { if (await mogelijkVerder()) dlg.sluit(); },
      bijSluiten: () => {
        klokWissen(standKlok);
        standKlok = null;
        dlg = null; mail = null; filter = null; vuil = false; memo = null; memoBereik = null;
        mailGrid = ontvGrid = standGrid = null;
      },
    });
    mailGrid = new Grid(q('.bm-maillijst'), {
      id: 'bulkmails', key: 'id', emptyText: t('Nog geen bulkmails.', 'No bulk emails yet.', 'Noch keine Serienmails.'),
      columns: [
        { field: 'onderwerp', title: t('Onderwerp', 'Subject', 'Betreff'), width: 130 },
        { field: 'statusTekst', title: t('Status', 'Status', 'Status'), width: 80 },
        { field: 'aantal', title: t('Ontvangers', 'Recipients', 'Empfänger'), type: 'int', align: 'num', width: 60 },
        { field: 'verstuurd', title: t('Verstuurd', 'Sent', 'Versendet'), type: 'int', align: 'num', width: 60, hidden: true },
        { field: 'fout', title: t('Fout', 'Failed', 'Fehler'), type: 'int', align: 'num', width: 50, hidden: true },
        { field: 'gewijzigd', title: t('Gewijzigd', 'Changed', 'Geändert'), type: 'moment', width: 120, hidden: true },
      ],
    });
    mailGrid.tbody.addEventListener('click', async e => {
      const tr = e.target.closest('tr[data-i]');
      const r = tr ? mailGrid.view[Number(tr.dataset.i)] : null;
      if (r && (!mail || mail.id !== r.id) && await mogelijkVerder()) openen(r.id);
    });
    mailGrid.onOpen = r => openen(r.id);
  }

  async function lijstLaden() {
    const l = await api('bulkmail_lijst', {});
    if (!dlg) return;
    lijst = l;
    for (const m of lijst.mails) m.statusTekst = mailStatus(m.status);
    mailGrid.setData(lijst.mails);
    lijstMarkeren();
    const ul = q('.bm-sjablonen');
    ul.replaceChildren(...(lijst.sjablonen.length ? lijst.sjablonen.map(s => el('li', { 'data-id': s.id, title: s.onderwerp,
      tekst: s.naam, onclick: async () => { if ((!mail || mail.id !== s.id) && await mogelijkVerder()) openen(s.id); } }))
      : [el('li', { klasse: 'muted', tekst: t('Nog geen sjablonen.', 'No templates yet.', 'Noch keine Vorlagen.') })]));
    q('.bm-afmeldknop').textContent = t('Afmeldingen ({n})…', 'Unsubscribes ({n})…', 'Abmeldungen ({n})…', { n: intFmt(lijst.afgemeld) });
    lijstMarkeren();
  }
  function lijstMarkeren() {
    if (!dlg) return;
    const id = mail ? mail.id : null;
    dlg.element.querySelectorAll('.bm-sjablonen li[data-id]').forEach(li => li.classList.toggle('actief', Number(li.dataset.id) === id));
    if (mailGrid) mailGrid.tbody.querySelectorAll('tr[data-i]').forEach(tr => {
      const r = mailGrid.view[Number(tr.dataset.i)];
      tr.classList.toggle('bm-open', !!r && r.id === id);
    });
  }

  // A new, empty draft with the default filter.
  function nieuw() {
    const eerste = basis && basis.bedrijven && basis.bedrijven[0];
    mailTonen({ id: null, sjabloon: false, naam: '', onderwerp: '', tekst: '', companyId: eerste ? eerste.id : null, footerId: null,
      zonderVoet: false, afmeldregel: true, filter: {}, status: 'concept', bijlagen: [], ontvangers: [], tellers: {} });
  }

  async function openen(id) {
    let m;
    try { m = await api('bulkmail_get', { id }); } catch (e) { toast(foutTekst(e), 5000); return; }
    if (dlg) mailTonen(m);
  }

  function mailTonen(m) {
    klokWissen(standKlok);
    standKlok = null;
    mail = m;
    filter = filterVan(m.filter);
    vuil = false;
    vbIndex = 0;
    tab = m.sjabloon ? 'opstellen' : m.status === 'concept' ? 'ontvangers' : 'voortgang';
    rechtsTekenen();
    lijstMarkeren();
    standVolgen();
  }

  // ---- the right side -------------------------------------------------------------------

  function titel() {
    if (!mail) return '';
    if (mail.sjabloon) return t('Sjabloon: {n}', 'Template: {n}', 'Vorlage: {n}', { n: mail.naam });
    if (mail.id === null) return t('Nieuwe e-mail', 'New email', 'Neue E-Mail');
    return (mail.onderwerp || t('(zonder onderwerp)', '(no subject)', '(ohne Betreff)')) + ' — ' + mailStatus(mail.status);
  }

  function rechtsTekenen() {
    const rechts = q('.bm-rechts');
    const knoppen = [];
    const k = (klasse, tekst, actie, extra = {}) => knoppen.push(el('button', Object.assign({ type: 'button', klasse: 'btn small ' + klasse, tekst, onclick: actie }, extra)));
    if (bewerkbaar()) {
      k('bm-opslaan', t('Opslaan', 'Save', 'Speichern'), () => opslaan().then(a => { if (a) toast(t('Opgeslagen', 'Saved', 'Gespeichert')); }));
      if (!isSjabloon()) {
        k('bm-alssjabloon', t('Als sjabloon opslaan…', 'Save as template…', 'Als Vorlage speichern…'), alsSjabloon);
        if (lijst.sjablonen.length) {
          knoppen.push(el('select', { klasse: 'fld bm-toepassen', onchange: e => { const v = e.target.value; e.target.value = ''; if (v) sjabloonToepassen(Number(v)); } },
            el('option', { value: '', tekst: t('Sjabloon toepassen…', 'Apply template…', 'Vorlage anwenden…') }),
            lijst.sjablonen.map(s => el('option', { value: String(s.id), tekst: s.naam }))));
        }
      } else {
        k('bm-metsjabloon', t('Nieuwe e-mail met dit sjabloon', 'New email with this template', 'Neue E-Mail mit dieser Vorlage'), kopie);
      }
    } else {
      k('bm-kopie', t('Kopiëren naar nieuwe e-mail', 'Copy to new email', 'In neue E-Mail kopieren'), kopie);
    }
    // Not while the mail is being sent; the progress shows the button again once it stops.
    if (mail.id !== null) k('bm-verwijder', t('Verwijderen', 'Delete', 'Löschen'), verwijderen, { hidden: mail.status === 'bezig' });
    if (bewerkbaar() && !isSjabloon()) k('primary bm-verstuur', t('Versturen…', 'Send…', 'Senden…'), versturen);

    const tabs = [];
    if (!isSjabloon() && bewerkbaar()) tabs.push(['ontvangers', t('Ontvangers', 'Recipients', 'Empfänger')]);
    tabs.push(['opstellen', t('Opstellen', 'Compose', 'Verfassen')]);
    if (!bewerkbaar()) tabs.push(['voortgang', t('Voortgang', 'Progress', 'Fortschritt')]);
    rechts.replaceChildren(
      el('div', { klasse: 'bm-kop' }, el('div', { klasse: 'bm-titel', tekst: titel() }), ...knoppen),
      el('div', { klasse: 'bm-tabs' }, tabs.map(([n, tekst]) => el('button', { type: 'button', 'data-tab': n, klasse: n === tab ? 'actief' : null, tekst,
        onclick: () => { tab = n; tabTonen(); } }))),
      el('div', { klasse: 'bm-paneel bm-p-ontvangers' }),
      el('div', { klasse: 'bm-paneel bm-p-opstellen' }),
      el('div', { klasse: 'bm-paneel bm-p-voortgang' }));
    ontvGrid = null;
    standGrid = null;
    if (tabs.some(x => x[0] === 'ontvangers')) ontvangersBouwen();
    opstellenBouwen();
    if (!bewerkbaar()) voortgangBouwen();
    tabTonen();
  }

  function tabTonen() {
    if (!dlg) return;
    for (const n of ['ontvangers', 'opstellen', 'voortgang']) {
      const p = q('.bm-p-' + n);
      if (p) p.hidden = n !== tab;
    }
    dlg.element.querySelectorAll('.bm-tabs [data-tab]').forEach(b => b.classList.toggle('actief', b.dataset.tab === tab));
    if (tab === 'ontvangers') ontvangersTekenen();
    if (tab === 'opstellen') voorbeeldLaden();
    if (tab === 'voortgang' && standGrid) standGrid.herschik();
  }

  // ---- recipients ------------------------------------------------------------------------

  function keuze(naam, waarden, titelTekst) {
    return el('label', {}, titelTekst, el('select', { 'data-f': naam, value: String(filter[naam] ?? '') },
      waarden.map(([v, tekst]) => el('option', { value: String(v), tekst }))));
  }

  function ontvangersBouwen() {
    const p = q('.bm-p-ontvangers');
    const alle = t('(alle)', '(all)', '(alle)');
    p.append(
      el('div', { klasse: 'bm-filter' },
        keuze('bron', [['klanten', t('Klanten', 'Customers', 'Kunden')], ['contacten', t('Contactpersonen', 'Contact persons', 'Kontaktpersonen')],
          ['beide', t('Beide', 'Both', 'Beide')]], t('Bron', 'Source', 'Quelle')),
        keuze('adressen', [['factuur', t('Factuuradressen', 'Invoice addresses', 'Rechnungsadressen')], ['alle', t('Alle adressen', 'All addresses', 'Alle Adressen')]],
          t('Adressen', 'Addresses', 'Adressen')),
        keuze('relatie', [['klanten', t('Klanten', 'Customers', 'Kunden')], ['leveranciers', t('Leveranciers', 'Suppliers', 'Lieferanten')], ['alle', alle]],
          t('Relatie', 'Relation', 'Beziehung')),
        keuze('soort', [['alle', alle], ['bedrijf', t('Bedrijven', 'Companies', 'Unternehmen')], ['particulier', t('Particulieren', 'Private persons', 'Privatpersonen')]],
          t('Soort', 'Kind', 'Art')),
        keuze('open', [['alle', alle], ['open', t('Met openstaande facturen', 'With outstanding invoices', 'Mit offenen Rechnungen')],
          ['vervallen', t('Met vervallen facturen', 'With overdue invoices', 'Mit überfälligen Rechnungen')], ['geen', t('Niets openstaand', 'Nothing outstanding', 'Nichts offen')]],
        t('Openstaand', 'Outstanding', 'Offen')),
        keuze('land', [['', alle], ...(basis.landen || []).map(l => [l.id, l.naam])], t('Land', 'Country', 'Land')),
        el('label', {}, t('Plaats', 'Town', 'Ort'), el('input', { type: 'search', 'data-f': 'plaats', value: filter.plaats })),
        keuze('taal', [['', alle], ...(basis.talen || []).map(l => [l.id, l.naam])], t('Taal', 'Language', 'Sprache')),
        el('label', {}, t('Gefactureerd sinds', 'Invoiced since', 'Berechnet seit'), datumVeld({ 'data-f': 'sinds', value: filter.sinds })),
        el('label', {}, t('Zoeken', 'Search', 'Suchen'), el('input', { type: 'search', 'data-f': 'zoek', value: filter.zoek })),
        el('label', { klasse: 'bm-vink' }, el('input', { type: 'checkbox', 'data-f': 'actief', checked: filter.actief }), t('Alleen actieve klanten', 'Active customers only', 'Nur aktive Kunden'))),
      el('div', { klasse: 'bm-balk' },
        el('button', { type: 'button', klasse: 'btn small bm-allesaan', tekst: t('Alles aan', 'All on', 'Alle an'), onclick: () => allesZetten(true) }),
        el('button', { type: 'button', klasse: 'btn small bm-allesuit', tekst: t('Alles uit', 'All off', 'Alle aus'), onclick: () => allesZetten(false) }),
        el('button', { type: 'button', klasse: 'btn small bm-wisfilter', tekst: t('Filter wissen', 'Clear filter', 'Filter zurücksetzen'), onclick: filterWissen }),
        el('button', { type: 'button', klasse: 'btn small bm-los', tekst: t('+ Los adres…', '+ Single address…', '+ Einzeladresse…'), onclick: losAdres })),
      el('div', { klasse: 'bm-telling' }, el('span', { klasse: 'bm-aantal' }),
        REDENEN.map(([k]) => el('span', { klasse: 'bm-reden', 'data-filter': k }))),
      el('div', { klasse: 'bm-ontvangers' }),
      el('div', { klasse: 'bm-meer muted' }));
    p.querySelector('.bm-filter').addEventListener('input', filterGewijzigd);
    p.querySelector('.bm-filter').addEventListener('change', filterGewijzigd);
    ontvGrid = new Grid(p.querySelector('.bm-ontvangers'), {
      id: 'bulkontvangers', key: 'sleutel', emptyText: t('Geen adressen bij dit filter.', 'No addresses with this filter.', 'Keine Adressen bei diesem Filter.'),
      columns: [
        { field: 'aan', title: '', width: 30, align: 'c', html: r => html`<input type="checkbox" class="bm-aan" ${r.aan ? html`checked` : null} ${r.kiesbaar ? null : html`disabled`}>` },
        { field: 'klant', title: t('Klant', 'Customer', 'Kunde'), width: 200 },
        { field: 'persoon', title: t('Naam', 'Name', 'Name'), width: 170 },
        { field: 'email', title: t('E-mailadres', 'Email address', 'E-Mail-Adresse'), width: 220 },
        { field: 'functie', title: t('Functie', 'Position', 'Funktion'), width: 100, hidden: true },
        { field: 'plaats', title: t('Plaats', 'Town', 'Ort'), width: 110 },
        { field: 'soortTekst', title: t('Soort', 'Kind', 'Art'), width: 100 },
        { field: 'redenTekst', title: t('Weggelaten', 'Left out', 'Ausgelassen'), width: 130 },
      ],
    });
    // The sort is kept per workstation under its own key; it orders all rows before the
    // first ones are taken.
    let s = null;
    try { s = JSON.parse(localStorage.getItem('bulkSort') || 'null'); } catch (e) { s = null; }
    ontvGrid.sort = s && typeof s.field === 'string' && (s.dir === 1 || s.dir === -1) ? s : null;
    ontvGrid.herschik();
    ontvGrid.thead.addEventListener('click', () => {
      try { localStorage.setItem('bulkSort', JSON.stringify(ontvGrid.sort || null)); } catch (e) { /* no storage */ }
      ontvangersTekenen();
    });
    ontvGrid.tbody.addEventListener('change', e => {
      const vak = e.target.closest('.bm-aan');
      const tr = vak && vak.closest('tr[data-i]');
      const r = tr ? ontvGrid.view[Number(tr.dataset.i)] : null;
      if (!r) return;
      const uit = new Set(filter.uit);
      if (vak.checked) uit.delete(r.sleutel);
      else uit.add(r.sleutel);
      filter.uit = [...uit];
      gewijzigd();
      ontvangersTekenen();
    });
  }

  function filterGewijzigd(e) {
    const v = e.target.closest('[data-f]');
    if (!v) return;
    filter[v.dataset.f] = v.type === 'checkbox' ? v.checked : v.value;
    gewijzigd();
    ontvangersTekenen();
  }

  function filterVeldenZetten() {
    const p = q('.bm-p-ontvangers');
    if (!p) return;
    p.querySelectorAll('.bm-filter [data-f]').forEach(v => {
      if (v.type === 'checkbox') v.checked = !!filter[v.dataset.f];
      else v.value = String(filter[v.dataset.f] ?? '');
    });
  }

  function filterWissen() {
    filter = Object.assign({}, FILTER_STANDAARD, { uit: filter.uit, extra: filter.extra });
    filterVeldenZetten();
    gewijzigd();
    ontvangersTekenen();
  }

  function allesZetten(aan) {
    const uit = new Set(filter.uit);
    const past = passer(filter);
    const afgemeld = new Set((afmeldingen || []).map(a => String(a.email || '').toLowerCase()));
    const kiesbaar = r => r.email && !r.ongeldig && !r.afgemeld && !afgemeld.has(String(r.email).toLowerCase());
    for (const r of kandidaten) if (past(r) && kiesbaar(r)) { if (aan) uit.delete(r.sleutel); else uit.add(r.sleutel); }
    for (const x of filter.extra) {
      const sleutel = 'x:' + String(x.email).trim().toLowerCase();
      if (adresPlausibel(x.email) && !afgemeld.has(String(x.email).trim().toLowerCase())) { if (aan) uit.delete(sleutel); else uit.add(sleutel); }
    }
    filter.uit = [...uit];
    gewijzigd();
    ontvangersTekenen();
  }

  function sorteren(rijen) {
    const s = ontvGrid && ontvGrid.sort;
    if (!s) return rijen;
    const k = ontvGrid.alleKolommen.find(x => x.field === s.field);
    if (!k || k.field === 'aan') return rijen;
    return rijen.slice().sort((a, b) => collator.compare(String(a[s.field] ?? ''), String(b[s.field] ?? '')) * s.dir);
  }

  // The recipients anew from the filter: the counts, and at most the first 2000 rows.
  function ontvangersTekenen() {
    if (!filter || !bewerkbaar() || isSjabloon()) return;
    berekend = berekenen(filter);
    if (!ontvGrid || tab !== 'ontvangers') return;
    const p = q('.bm-p-ontvangers');
    const n = berekend.ontvangers.length;
    p.querySelector('.bm-aantal').textContent = n === 1 ? t('1 ontvanger', '1 recipient', '1 Empfänger')
      : t('{n} ontvangers', '{n} recipients', '{n} Empfänger', { n: intFmt(n) });
    const telbaar = berekend.rijen.map(x => x.reden);
    filterknoppenTekenen(p.querySelector('.bm-telling'), REDENEN.map(([k, label]) => [k, label, r => r === k]), telbaar, null, 'bm-tel');
    p.querySelectorAll('.bm-reden').forEach(s => { s.hidden = !berekend.tellers[s.dataset.filter]; });
    const rijen = sorteren(berekend.rijen.map(({ r, reden }) => ({
      sleutel: r.sleutel, klant: r.klant, persoon: r.persoon, email: r.email, functie: r.functie, plaats: r.plaats,
      soortTekst: SOORT[r.soort] ? SOORT[r.soort]() : r.soort, reden, redenTekst: redenTekst(reden),
      aan: reden === '', kiesbaar: reden === '' || reden === 'uit' })));
    const getoond = rijen.length > MAX_RIJEN ? rijen.slice(0, MAX_RIJEN) : rijen;
    ontvGrid.setData(getoond);
    const meer = rijen.length - getoond.length;
    p.querySelector('.bm-meer').textContent = meer > 0 ? t('en nog {n} adressen die hier niet getoond worden', 'and {n} more addresses not shown here',
      'und {n} weitere Adressen, die hier nicht angezeigt werden', { n: intFmt(meer) }) : '';
  }

  function losAdres() {
    const adres = el('input', { type: 'email', klasse: 'fld bm-los-adres', autofocus: true });
    const naam = el('input', { type: 'text', klasse: 'fld bm-los-naam' });
    Dialoog.open({
      titel: t('Los adres toevoegen', 'Add a single address', 'Einzeladresse hinzufügen'),
      klasse: 'bm-losdlg',
      inhoud: el('div', { klasse: 'bm-veld' }, t('E-mailadres', 'Email address', 'E-Mail-Adresse'), adres, t('Naam', 'Name', 'Name'), naam),
      // The address is stored once it stands among the mail's recipients.
      werk: {
        opslaan: async () => {
          const a = adres.value.trim();
          if (!adresPlausibel(a)) throw t('{a} is geen geldig e-mailadres.', '{a} is not a valid email address.', '{a} ist keine gültige E-Mail-Adresse.', { a });
          filter.extra = filter.extra.filter(x => String(x.email).trim().toLowerCase() !== a.toLowerCase());
          filter.extra.push({ email: a, persoon: naam.value.trim() });
          gewijzigd();
          ontvangersTekenen();
          return true;
        },
      },
      knoppen: [
        { tekst: t('Annuleren', 'Cancel', 'Abbrechen'), annuleer: true },
        { tekst: t('Toevoegen', 'Add', 'Hinzufügen'), standaard: true, klasse: 'bm-los-ok', opslaan: true },
      ],
    });
  }

  // ---- composing --------------------------------------------------------------------------

  function opstellenBouwen() {
    const p = q('.bm-p-opstellen');
    const uit = !bewerkbaar();
    const bedrijven = basis.bedrijven || [];
    const onderwerp = el('input', { type: 'text', klasse: 'bm-onderwerp', value: mail.onderwerp, disabled: uit,
      onfocus: () => { laatsteVeld = 'onderwerp'; } });
    memo = el('rijk-memo', { klasse: 'bm-tekst', disabled: uit, value: mail.tekst });
    const velden = el('select', { klasse: 'fld bm-velden', disabled: uit, onchange: e => { const c = e.target.value; e.target.value = ''; if (c) veldInvoegen(c); } },
      el('option', { value: '', tekst: t('Veld invoegen…', 'Insert field…', 'Feld einfügen…') }),
      (basis.velden || []).map(([code, oms]) => el('option', { value: code, tekst: code + ' — ' + oms })));
    p.append(el('div', { klasse: 'bm-opstellen' },
      el('div', {},
        el('div', { klasse: 'bm-rij' },
          el('label', { klasse: 'bm-veld' }, t('Afzender (bedrijf)', 'Sender (company)', 'Absender (Unternehmen)'),
            el('select', { klasse: 'bm-bedrijf', disabled: uit, value: String(mail.companyId ?? ''), onchange: () => { voetenZetten(); gewijzigd(); } },
              bedrijven.length ? null : el('option', { value: '', tekst: t('(het eerste bedrijf)', '(the first company)', '(das erste Unternehmen)') }),
              bedrijven.map(b => el('option', { value: String(b.id), tekst: (b.naam || t('Bedrijf {n}', 'Company {n}', 'Unternehmen {n}', { n: b.id })) +
                (b.afzender && b.afzender.email ? ' <' + b.afzender.email + '>' : '') })))),
          el('label', { klasse: 'bm-veld' }, t('Voettekst', 'Footer', 'Fußzeile'), el('select', { klasse: 'bm-voet', disabled: uit, onchange: gewijzigd }))),
        el('div', { klasse: 'bm-rij' },
          el('label', {}, el('input', { type: 'checkbox', klasse: 'bm-zondervoet', checked: mail.zonderVoet, disabled: uit, onchange: gewijzigd }), ' ',
            t('Zonder voettekst', 'Without footer', 'Ohne Fußzeile')),
          el('label', {}, el('input', { type: 'checkbox', klasse: 'bm-afmeldregel', checked: mail.afmeldregel, disabled: uit, onchange: gewijzigd }), ' ',
            t('Afmeldregel onder de e-mail', 'Unsubscribe line below the email', 'Abmeldezeile unter der E-Mail'))),
        el('label', { klasse: 'bm-veld' }, t('Onderwerp', 'Subject', 'Betreff'), onderwerp),
        el('div', { klasse: 'bm-rij' }, velden),
        memo,
        el('div', { klasse: 'bm-rij' }, el('b', { tekst: t('Bijlagen', 'Attachments', 'Anhänge') }),
          el('span', { klasse: 'muted', tekst: t('samen hooguit 7 MB', 'at most 7 MB together', 'zusammen höchstens 7 MB') }),
          uit ? null : el('button', { type: 'button', klasse: 'btn small bm-bijlageknop', tekst: t('+ Bestand…', '+ File…', '+ Datei…'), onclick: bijlageKiezen }),
          uit ? null : el('select', { klasse: 'fld bm-algemeen', onchange: e => { const v = e.target.value; e.target.value = ''; if (v) algemeenToevoegen(Number(v)); } })),
        el('ul', { klasse: 'bm-bijlagen' }),
        el('div', { klasse: 'bm-fouten' }),
        el('div', { klasse: 'bm-rij' },
          el('label', { klasse: 'bm-veld' }, t('Testmail naar', 'Test email to', 'Testmail an'),
            el('input', { type: 'email', klasse: 'bm-testaan', 'data-geen-werk': true, placeholder: t('het adres van de afzender', 'the sender’s address', 'die Adresse des Absenders') })),
          el('button', { type: 'button', klasse: 'btn small bm-testknop', tekst: t('Testmail versturen', 'Send test email', 'Testmail senden'), onclick: testmail }))),
      el('div', { klasse: 'bm-voorbeeld' },
        el('div', { klasse: 'bm-rij' }, el('b', { tekst: t('Voorbeeld', 'Preview', 'Vorschau') }),
          el('button', { type: 'button', klasse: 'btn small bm-vb-vorige', tekst: '◀', title: t('Vorige ontvanger', 'Previous recipient', 'Vorheriger Empfänger'), onclick: () => vbStap(-1) }),
          el('span', { klasse: 'bm-vb-nr muted' }),
          el('button', { type: 'button', klasse: 'btn small bm-vb-volgende', tekst: '▶', title: t('Volgende ontvanger', 'Next recipient', 'Nächster Empfänger'), onclick: () => vbStap(1) })),
        el('div', { klasse: 'bm-vb-kop' },
          el('b', { tekst: t('Van', 'From', 'Von') }), el('span', { klasse: 'bm-vb-van' }),
          el('b', { tekst: t('Aan', 'To', 'An') }), el('span', { klasse: 'bm-vb-aan' }),
          el('b', { tekst: t('Onderwerp', 'Subject', 'Betreff') }), el('span', { klasse: 'bm-vb-onderwerp' })),
        el('div', { klasse: 'bm-vb-let' }),
        el('iframe', { klasse: 'bm-vb-frame', sandbox: 'allow-same-origin', title: t('Voorbeeld', 'Preview', 'Vorschau') }))));
    p.querySelector('.bm-opstellen').addEventListener('input', e => { if (!e.target.closest('.bm-testaan')) { gewijzigd(); voorbeeldStraks(); } });
    p.querySelector('.bm-opstellen').addEventListener('change', e => { if (!e.target.closest('.bm-testaan')) voorbeeldStraks(); });
    memo.addEventListener('focusin', () => { laatsteVeld = 'tekst'; });
    voetenZetten();
    bijlagenTekenen();
  }

  // The cursor in the memo is remembered, so that a field chosen from the list goes there.
  document.addEventListener('selectionchange', () => {
    if (!memo || !memo._tekst) return;
    const s = document.getSelection();
    if (s && s.rangeCount && memo._tekst.contains(s.anchorNode)) memoBereik = s.getRangeAt(0).cloneRange();
  });

  function veldInvoegen(code) {
    const invoeg = '[*' + code + '*]';
    if (laatsteVeld === 'onderwerp') {
      const o = q('.bm-onderwerp');
      const a = o.selectionStart ?? o.value.length, b = o.selectionEnd ?? o.value.length;
      o.focus();
      o.setRangeText(invoeg, a, b, 'end');
      o.dispatchEvent(new Event('input', { bubbles: true }));
      return;
    }
    const box = memo && memo._tekst;
    if (!box) return;
    box.focus();
    const s = document.getSelection();
    s.removeAllRanges();
    if (memoBereik && box.contains(memoBereik.startContainer)) s.addRange(memoBereik);
    else { const r = document.createRange(); r.selectNodeContents(box); r.collapse(false); s.addRange(r); }
    document.execCommand('insertText', false, invoeg);
  }

  function voetenZetten() {
    const sel = q('.bm-voet');
    if (!sel) return;
    const bedrijf = Number(q('.bm-bedrijf').value) || null;
    const eigen = (basis.voetteksten || []).filter(v => v.companyId === null || v.companyId === bedrijf || bedrijf === null);
    const huidig = sel.options.length ? sel.value : String(mail.footerId ?? '');
    sel.replaceChildren(el('option', { value: '', tekst: t('Standaardvoettekst van het bedrijf', 'The company’s default footer', 'Standard-Fußzeile des Unternehmens') }),
      ...eigen.map(v => el('option', { value: String(v.id), tekst: v.naam + (v.standaard ? ' ★' : '') })));
    sel.value = eigen.some(v => String(v.id) === huidig) ? huidig : '';
  }

  function inhoud() {
    const getal = s => { const v = q(s) ? q(s).value : ''; return v === '' ? null : Number(v); };
    return {
      onderwerp: q('.bm-onderwerp').value,
      tekst: memo ? memo.value : mail.tekst,
      companyId: getal('.bm-bedrijf'),
      footerId: getal('.bm-voet'),
      zonderVoet: q('.bm-zondervoet').checked,
      afmeldregel: q('.bm-afmeldregel').checked,
    };
  }

  function gewijzigd() {
    if (bewerkbaar()) vuil = true;
  }

  // ---- attachments -----------------------------------------------------------------------

  function bijlagenTekenen() {
    const ul = q('.bm-bijlagen');
    if (!ul) return;
    const namen = new Set((mail.bijlagen || []).map(b => String(b.naam).toLowerCase()));
    ul.replaceChildren(...(mail.bijlagen || []).map(b => el('li', {},
      el('span', { klasse: 'bm-bijlagenaam', tekst: b.naam }), el('span', { klasse: 'bm-grootte', tekst: kB(b.grootte) }),
      bewerkbaar() ? el('button', { type: 'button', klasse: 'btn small bm-bijlageweg', tekst: '×', title: t('Weghalen', 'Remove', 'Entfernen'),
        onclick: () => bijlageWeg(b.naam) }) : null)));
    const alg = q('.bm-algemeen');
    if (alg) {
      const docs = (basis && basis.algemeen) || [];
      alg.hidden = !docs.length;
      alg.replaceChildren(el('option', { value: '', tekst: t('+ Algemeen document', '+ General document', '+ Allgemeines Dokument') }),
        ...docs.map(d => {
          const er = namen.has(String(d.naam).toLowerCase());
          return el('option', { value: String(d.id), disabled: er, tekst: (er ? '✓ ' : '') + d.naam + (d.omschrijving ? ' — ' + d.omschrijving : '') });
        }));
    }
  }

  // A mail without a number is saved first, so that the attachment has a mail to belong to.
  async function metNummer() {
    if (mail.id !== null) return mail.id;
    const a = await opslaan();
    return a ? a.id : null;
  }

  // A file chosen in the program's own open dialog (a typed path included), one at a time;
  // a refusal (too large together, unreadable) is shown under the list.
  async function bijlageKiezen() {
    const fouten = q('.bm-fouten');
    let k;
    try {
      k = await invoke('bijlage_kies', { taal: TAAL });
    } catch (e) {
      if (fouten) fouten.textContent = foutTekst(e);
      return;
    }
    if (!k || !dlg || !mail) return;
    const id = await metNummer();
    if (id === null) return;
    try {
      const a = await api('bulkmail_bijlage', { id, naam: k.naam, data: k.data });
      if (dlg && mail && mail.id === id) { mail.bijlagen = a.bijlagen; bijlagenTekenen(); }
      if (q('.bm-fouten')) q('.bm-fouten').textContent = '';
    } catch (e) {
      if (q('.bm-fouten')) q('.bm-fouten').textContent = k.naam + ': ' + foutTekst(e);
    }
    voorbeeldStraks();
  }

  async function algemeenToevoegen(docId) {
    const id = await metNummer();
    if (id === null) return;
    try {
      const d = await api('algemeen_document', { id: docId });
      const a = await api('bulkmail_bijlage', { id, naam: d.naam, data: d.data });
      if (dlg && mail && mail.id === id) { mail.bijlagen = a.bijlagen; bijlagenTekenen(); }
      q('.bm-fouten').textContent = '';
    } catch (e) {
      if (q('.bm-fouten')) q('.bm-fouten').textContent = foutTekst(e);
    }
  }

  async function bijlageWeg(naam) {
    const id = mail.id;
    try {
      const a = await api('bulkmail_bijlage_weg', { id, naam });
      if (dlg && mail && mail.id === id) { mail.bijlagen = a.bijlagen; bijlagenTekenen(); }
    } catch (e) {
      q('.bm-fouten').textContent = foutTekst(e);
    }
  }

  // ---- preview and test mail -------------------------------------------------------------

  // A recipient as the back end takes it (no ids for a single address).
  const alsOntvanger = r => ({ klantId: r.klantId ?? null, contactId: r.contactId ?? null, persoon: r.persoon, email: r.email });

  // The recipients the preview steps through: for a draft those the filter includes now, for
  // a mail that was sent its stored ones.
  function vbOntvangers() {
    if (!mail || isSjabloon()) return [];
    return (bewerkbaar() ? berekend.ontvangers : mail.ontvangers || []).map(alsOntvanger);
  }
  function vbStap(d) {
    const n = vbOntvangers().length;
    if (!n) return;
    vbIndex = Math.max(0, Math.min(n - 1, vbIndex + d));
    voorbeeldLaden();
  }
  const voorbeeldStraks = debounce(() => voorbeeldLaden(), 400);

  async function voorbeeldLaden() {
    if (!dlg || !mail || tab !== 'opstellen') return;
    if (bewerkbaar() && !isSjabloon()) berekend = berekenen(filter);
    const ontv = vbOntvangers();
    if (vbIndex >= ontv.length) vbIndex = Math.max(0, ontv.length - 1);
    const ontvanger = ontv[vbIndex] || {};
    const args = Object.assign(inhoud(), { ontvanger });
    if (mail.id !== null) args.id = mail.id;
    const volg = ++vbVolg;
    let v;
    try { v = await api('bulkmail_voorbeeld', args); } catch (e) { if (volg === vbVolg && q('.bm-vb-let')) q('.bm-vb-let').textContent = foutTekst(e); return; }
    if (volg !== vbVolg || !dlg) return;
    q('.bm-vb-nr').textContent = ontv.length ? (vbIndex + 1) + ' / ' + intFmt(ontv.length) : t('geen ontvanger', 'no recipient', 'kein Empfänger');
    q('.bm-vb-vorige').disabled = vbIndex <= 0;
    q('.bm-vb-volgende').disabled = vbIndex >= ontv.length - 1;
    q('.bm-vb-van').textContent = v.van;
    q('.bm-vb-aan').textContent = v.aan;
    q('.bm-vb-onderwerp').textContent = v.onderwerp;
    const let_ = [];
    if (v.onbekend && v.onbekend.length) let_.push(t('Onbekende velden: {v}', 'Unknown fields: {v}', 'Unbekannte Felder: {v}', { v: v.onbekend.join(', ') }));
    if (v.leeg && v.leeg.length) let_.push(t('Leeg bij deze ontvanger: {v}', 'Empty for this recipient: {v}', 'Leer bei diesem Empfänger: {v}', { v: v.leeg.join(', ') }));
    q('.bm-vb-let').textContent = let_.join(' · ');
    const d = q('.bm-vb-frame').contentDocument;
    if (d) {
      d.open();
      // Allowed here: the back end's whole mail document, into a frame whose sandbox runs no script.
      // eslint-disable-next-line no-restricted-syntax
      d.write(String(v.html || ''));
      d.close();
    }
  }

  async function testmail() {
    const knopEl = q('.bm-testknop');
    knopEl.disabled = true;
    try {
      // A draft without a number is saved first, so that its stored attachments go along.
      if (bewerkbaar() && !isSjabloon() && mail.id === null && await metNummer() === null) return;
      const args = Object.assign(inhoud(), { ontvanger: vbOntvangers()[vbIndex] || {}, aan: q('.bm-testaan').value.trim() });
      if (mail.id !== null) args.id = mail.id;
      const a = await api('bulkmail_testmail', args);
      toast(t('Testmail verstuurd naar {a} (via {v}).', 'Test email sent to {a} (via {v}).', 'Testmail an {a} gesendet (über {v}).', { a: a.aan, v: a.via }), 5000);
    } catch (e) {
      toast(foutTekst(e), 6000);
    } finally {
      if (knopEl.isConnected) knopEl.disabled = false;
    }
  }

  // ---- saving, copying, templates --------------------------------------------------------

  // Saves the open draft or template; the reply (the mail with `weggelaten`), or null after a
  // refusal, which is shown. Saves run one after the other, so a second one of a new draft
  // (a double click, a file added while saving) updates the draft the first one made.
  let opslaanRij = Promise.resolve();
  function opslaan() {
    const p = opslaanRij.then(opslaanNu);
    opslaanRij = p.catch(() => null);
    return p;
  }
  async function opslaanNu() {
    if (!bewerkbaar()) return null;
    const m = mail;
    const args = inhoud();
    if (mail.id !== null) args.id = mail.id;
    if (isSjabloon()) {
      args.sjabloon = true;
      args.naam = mail.naam;
    } else {
      berekend = berekenen(filter);
      args.filter = filter;
      args.ontvangers = berekend.ontvangers.map(alsOntvanger);
    }
    let a;
    try { a = await api('bulkmail_opslaan', args); } catch (e) { toast(foutTekst(e), 6000); return null; }
    if (!dlg) return a;
    // The reply belongs to the mail that was saved, even when another one was opened meanwhile.
    const nieuwNummer = m.id === null;
    Object.assign(m, { id: a.id, onderwerp: a.onderwerp, bijlagen: a.bijlagen, status: a.status, ontvangers: a.ontvangers });
    if (m === mail) {
      vuil = false;
      if (nieuwNummer) q('.bm-titel').textContent = titel();
    }
    lijstLaden().catch(showError);
    return a;
  }

  function alsSjabloon() {
    const naam = el('input', { type: 'text', klasse: 'fld bm-sjabloonnaam', autofocus: true });
    Dialoog.open({
      titel: t('Als sjabloon opslaan', 'Save as template', 'Als Vorlage speichern'),
      inhoud: el('label', { klasse: 'bm-veld' }, t('Naam van het sjabloon', 'Name of the template', 'Name der Vorlage'), naam),
      werk: {
        opslaan: async () => {
          if (!naam.value.trim()) throw t('Geef het sjabloon een naam.', 'Give the template a name.', 'Geben Sie der Vorlage einen Namen.');
          // The template takes the content on the screen: the draft is saved first.
          const a = await opslaan();
          if (!a) return false;
          await api('bulkmail_als_sjabloon', { id: a.id, naam: naam.value.trim() });
          toast(t('Sjabloon opgeslagen', 'Template saved', 'Vorlage gespeichert'));
          await lijstLaden();
          rechtsTekenen();
          return true;
        },
      },
      knoppen: [
        { tekst: t('Annuleren', 'Cancel', 'Abbrechen'), annuleer: true },
        { tekst: t('Opslaan', 'Save', 'Speichern'), standaard: true, klasse: 'bm-sjabloon-ok', opslaan: true },
      ],
    });
  }

  async function sjabloonToepassen(sjabloonId) {
    const id = await metNummer();
    if (id === null) return;
    let a;
    try { a = await api('bulkmail_sjabloon_toepassen', { id, sjabloonId }); } catch (e) { toast(foutTekst(e), 6000); return; }
    if (!dlg || !mail || mail.id !== id) return;
    // The content and attachments are the template's; the recipients and filter stay.
    Object.assign(mail, { onderwerp: a.onderwerp, tekst: a.tekst, companyId: a.companyId, footerId: a.footerId, zonderVoet: a.zonderVoet,
      afmeldregel: a.afmeldregel, bijlagen: a.bijlagen });
    const bewaardTab = tab;
    rechtsTekenen();
    tab = bewaardTab;
    tabTonen();
    vuil = false;
  }

  // A copy as a new draft: "Copy to new email" of a sent mail, "New email with this template".
  // Its recipients, computed anew from its filter, are stored with it at once, so that its row
  // in the list counts the recipients its page shows.
  async function kopie() {
    let a;
    try { a = await api('bulkmail_kopie', { id: mail.id }); } catch (e) { toast(foutTekst(e), 6000); return; }
    if (!dlg) return;
    mailTonen(a);
    if (!isSjabloon()) await opslaan();
  }

  async function verwijderen() {
    const vraag = isSjabloon() ? t('Sjabloon "{n}" verwijderen?', 'Delete template "{n}"?', 'Vorlage "{n}" löschen?', { n: mail.naam })
      : t('Deze e-mail verwijderen?', 'Delete this email?', 'Diese E-Mail löschen?');
    if (!await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: vraag, ja: t('Verwijderen', 'Delete', 'Löschen') })) return;
    try { await api('bulkmail_verwijderen', { id: mail.id }); } catch (e) { toast(foutTekst(e), 6000); return; }
    await lijstLaden();
    if (dlg) nieuw();
  }

  // ---- sending and progress --------------------------------------------------------------

  async function versturen() {
    berekend = berekenen(filter);
    const n = berekend.ontvangers.length;
    if (!n) { toast(t('Er zijn geen ontvangers.', 'There are no recipients.', 'Es gibt keine Empfänger.'), 4000); return; }
    const vraag = n === 1 ? t('De e-mail gaat naar 1 ontvanger. Nu versturen?', 'The email goes to 1 recipient. Send it now?', 'Die E-Mail geht an 1 Empfänger. Jetzt senden?')
      : t('De e-mail gaat naar {n} ontvangers. Nu versturen?', 'The email goes to {n} recipients. Send it now?', 'Die E-Mail geht an {n} Empfänger. Jetzt senden?', { n: intFmt(n) });
    if (!await bevestig(vraag, { ja: t('Versturen', 'Send', 'Senden') })) return;
    // Saved right before the start, so what is sent is what the screen shows.
    const a = await opslaan();
    if (!a) return;
    try { await api('bulkmail_start', { id: a.id }); } catch (e) { toast(foutTekst(e), 6000); return; }
    await openen(a.id);
    lijstLaden().catch(showError);
    if (a.weggelaten > 0) {
      const m = t('{n} adressen zijn weggelaten (dubbel, ongeldig of afgemeld).', '{n} addresses were left out (duplicate, invalid or unsubscribed).',
        '{n} Adressen wurden weggelassen (doppelt, ungültig oder abgemeldet).', { n: a.weggelaten });
      toast(m, 6000);
      if (q('.bm-weggelaten')) q('.bm-weggelaten').textContent = m;
    }
  }

  function voortgangBouwen() {
    const p = q('.bm-p-voortgang');
    p.append(
      el('div', { klasse: 'bm-stand' }),
      el('div', { klasse: 'bm-balkje' }, el('div', {})),
      el('div', { klasse: 'bm-melding' }),
      el('div', { klasse: 'bm-weggelaten muted' }),
      el('div', { klasse: 'bm-balk' },
        el('button', { type: 'button', klasse: 'btn small bm-pauze', tekst: t('Pauzeren', 'Pause', 'Pausieren'), onclick: () => standActie('bulkmail_pauze') }),
        el('button', { type: 'button', klasse: 'btn small bm-hervat', tekst: t('Hervatten', 'Resume', 'Fortsetzen'), onclick: () => standActie('bulkmail_start') }),
        el('button', { type: 'button', klasse: 'btn small bm-opnieuw', tekst: t('Mislukte opnieuw versturen', 'Resend the failed', 'Fehlgeschlagene erneut senden'),
          onclick: () => standActie('bulkmail_opnieuw') })),
      el('div', { klasse: 'bm-voortgang' }));
    standGrid = new Grid(p.querySelector('.bm-voortgang'), {
      id: 'bulkvoortgang', key: 'id',
      columns: [
        { field: 'klant', title: t('Klant', 'Customer', 'Kunde'), width: 180, was: 200 },
        { field: 'persoon', title: t('Naam', 'Name', 'Name'), width: 150, was: 170 },
        { field: 'email', title: t('E-mailadres', 'Email address', 'E-Mail-Adresse'), width: 220 },
        { field: 'statusTekst', title: t('Status', 'Status', 'Status'), width: 100 },
        { field: 'op', title: t('Verstuurd op', 'Sent at', 'Versendet am'), type: 'moment', width: 140, was: 160 },
        { field: 'fout', title: t('Melding', 'Message', 'Meldung'), width: 260 },
      ],
    });
    standTekenen();
  }

  function standTekenen() {
    if (!dlg || !mail || bewerkbaar() || !q('.bm-stand')) return;
    const tl = mail.tellers || {};
    const teller = (k, tekst) => el('span', { klasse: 'bm-teller', 'data-k': k }, tekst + ': ', el('b', { tekst: intFmt(tl[k] || 0) }));
    q('.bm-stand').replaceChildren(el('b', { klasse: 'bm-status', tekst: mailStatus(mail.status) }),
      teller('totaal', t('Totaal', 'Total', 'Gesamt')), teller('verstuurd', t('Verstuurd', 'Sent', 'Versendet')),
      teller('wacht', t('Wacht', 'Waiting', 'Wartet')), teller('fout', t('Fout', 'Failed', 'Fehler')),
      teller('overgeslagen', t('Overgeslagen', 'Skipped', 'Übersprungen')));
    const klaar = (tl.verstuurd || 0) + (tl.fout || 0) + (tl.overgeslagen || 0);
    q('.bm-balkje > div').style.width = (tl.totaal ? Math.round(100 * klaar / tl.totaal) : 0) + '%';
    q('.bm-melding').textContent = mail.melding || '';
    q('.bm-pauze').hidden = mail.status !== 'bezig';
    q('.bm-hervat').hidden = mail.status !== 'gepauzeerd';
    q('.bm-opnieuw').hidden = mail.status === 'bezig' || !(tl.fout > 0);
    for (const r of mail.ontvangers || []) r.statusTekst = ONTVANGERSTATUS[r.status] ? ONTVANGERSTATUS[r.status]() : r.status;
    if (standGrid) standGrid.setData(mail.ontvangers || []);
    const verw = q('.bm-verwijder');
    if (verw) verw.hidden = mail.status === 'bezig';
  }

  function standToepassen(s) {
    if (!dlg || !mail || s.id !== mail.id) return;
    const was = mail.status;
    Object.assign(mail, { status: s.status, melding: s.melding, loopt: s.loopt, gestart: s.gestart, klaarOp: s.klaarOp, tellers: s.tellers, ontvangers: s.ontvangers });
    if (was !== s.status) {
      q('.bm-titel').textContent = titel();
      lijstLaden().catch(showError);
    }
    standTekenen();
    standVolgen();
  }

  // While the open mail is being sent its progress is asked for every 1.5 s; also after a pause
  // while its thread still finishes the delivery under way, since the notices of a send started
  // in this window do not come back to it.
  const wordtVerstuurd = () => !!dlg && !!mail && (mail.status === 'bezig' || (mail.status !== 'concept' && mail.loopt === true));
  function standVolgen() {
    if (!wordtVerstuurd()) { klokWissen(standKlok); standKlok = null; return; }
    if (standKlok !== null) return;
    standKlok = klokZetten(async () => {
      standKlok = null;
      if (!wordtVerstuurd()) return;
      const id = mail.id;
      try { standToepassen(await api('bulkmail_stand', { id })); } catch (e) { toast(foutTekst(e), 5000); }
      if (dlg && mail && mail.id === id) standVolgen();
    }, STAND_MS, 'bulkmail-stand');
  }

  async function standActie(naam) {
    const id = mail.id;
    try { standToepassen(await api(naam, { id })); } catch (e) { toast(foutTekst(e), 6000); return; }
    lijstLaden().catch(showError);
  }

  // ---- unsubscribes -----------------------------------------------------------------------

  function afmeldingenOpenen() {
    const adressen = el('input', { type: 'text', klasse: 'fld bm-afm-adressen', placeholder: t('adres@voorbeeld.nl, …', 'address@example.com, …', 'adresse@beispiel.de, …') });
    const reden = el('input', { type: 'text', klasse: 'fld bm-afm-reden', placeholder: t('Reden (optioneel)', 'Reason (optional)', 'Grund (optional)') });
    const tabel = el('div', { klasse: 'bm-afm-lijst' });
    let afm = null;
    const na = async lijstNu => {
      afmeldingen = lijstNu;
      const k = await api('bulkmail_kandidaten', {});
      kandidatenZetten(k.rijen);
      tekenen();
      ontvangersTekenen();
      lijstLaden().catch(showError);
    };
    const tekenen = () => {
      const rijen = afmeldingen || [];
      tabel.replaceChildren(el('table', {}, el('thead', {}, el('tr', {}, [t('E-mailadres', 'Email address', 'E-Mail-Adresse'), t('Van', 'Of', 'Von'),
        t('Sinds', 'Since', 'Seit'), t('Reden', 'Reason', 'Grund'), ''].map(x => el('th', { tekst: x })))),
      el('tbody', {}, rijen.map(r => el('tr', { 'data-email': r.email }, el('td', { tekst: r.email }), el('td', { tekst: r.wie }), el('td', { tekst: momentNl(r.op) }),
        el('td', { tekst: r.reden }), el('td', {}, el('button', { type: 'button', klasse: 'btn small bm-afm-weg', tekst: t('Weghalen', 'Remove', 'Entfernen'),
          onclick: async () => {
            try { await na((await api('emailafmelding_weg', { email: r.email })).afmeldingen); } catch (e) { afm.fout(e); }
          } })))))));
    };
    afm = Dialoog.open({
      titel: t('Afgemelde adressen', 'Unsubscribed addresses', 'Abgemeldete Adressen'),
      klasse: 'bm-afmdlg',
      inhoud: el('div', {}, el('p', { klasse: 'muted', tekst: t('Deze adressen krijgen geen bulkmail meer; facturen en herinneringen gaan er wel heen.',
        'These addresses no longer get bulk email; invoices and reminders still go there.', 'Diese Adressen erhalten keine Serienmails mehr; Rechnungen und Mahnungen gehen weiterhin dorthin.') }),
      el('div', { klasse: 'bm-rij' }, adressen, reden, el('button', { type: 'button', klasse: 'btn small primary bm-afm-erbij', tekst: t('Afmelden', 'Unsubscribe', 'Abmelden'),
        onclick: () => afm.werk.opslaan() })), tabel),
      // The addresses typed are the window's work until they are unsubscribed.
      werk: {
        velden: '.bm-rij',
        opslaan: async () => {
          const lijstA = adressen.value.split(/[\s,;]+/).map(x => x.trim()).filter(Boolean);
          if (!lijstA.length) return false;
          afm.fout('');
          try {
            await na((await api('emailafmelden', { emails: lijstA, reden: reden.value.trim() })).afmeldingen);
            adressen.value = '';
            return true;
          } catch (e) { afm.fout(e); return false; }
        },
      },
      knoppen: [{ tekst: t('Sluiten', 'Close', 'Schließen'), annuleer: true }],
    });
    tekenen();
  }

  // ---- notices ---------------------------------------------------------------------------

  // Another session (or the sending thread) changed bulk mail: the list, and the progress of an
  // open mail that is no longer a draft.
  wijzigingenVolgen(new Set(['bulkmail']), () => !!dlg, async () => {
    if (!dlg) return;
    try {
      await lijstLaden();
      if (mail && mail.id !== null && !bewerkbaar()) standToepassen(await api('bulkmail_stand', { id: mail.id }));
    } catch (e) { showError(e); }
  }, () => {}, 'bulkmail');

  document.addEventListener('rechten', knop);
  document.addEventListener('vz-klaar', knop);

  return { open, _staat: () => ({ mail, filter, tab, berekend, vuil, standKlok, afmeldingen, kandidaten: kandidaten.length,
    getoond: ontvGrid ? ontvGrid.rows.length : 0, eersteRij: ontvGrid && ontvGrid.view[0] ? ontvGrid.view[0].email : null }) };
})();
window.Bulkmail = Bulkmail;
