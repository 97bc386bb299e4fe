// The PEPPOL tab: one list of everything that went out over Peppol (sendings and attempts
// the access point refused) and everything that came in, with filters, a refresh that asks
// the access point, and the background refresh of sent invoices' states. Also the PEPPOL
// column of the document lists (`Peppol.lijstKolom`).
//
// Reasons, statuses, addresses, names and numbers come from the access point or from the
// senders of received documents, while this page holds the desktop bridge: they enter the
// page as text only (the grid escapes its cells; every html() here goes through esc()).
//
// Uses the shell's api, t, esc, toast, Grid, fmtMoney, fmtDate, isoNaarDag, schermTab,
// toonTab, peppolTeZien and the document events "veldorix" and "modules".
'use strict';

const Peppol = (() => {
  const SOORTEN_DIE_HERLADEN = new Set(['factuur', 'klant', 'uitgave', 'peppolinbox']);
  const ACHTERGROND_MS = 15 * 60 * 1000;
  const VERVERS_NA_MS = 5 * 60 * 1000;
  const MAX_RONDES = 20;

  const mislukt = r => r.richting === 'uit' ? (r.map === 'FAILED' || r.map === 'GEWEIGERD') && !r.opgelost
    : r.soort === 'ONLEESBAAR';
  const FILTERS = [
    ['alles', () => t('Alles', 'All', 'Alle'), () => true],
    ['inbox', () => t('Inbox', 'Inbox', 'Posteingang'), r => r.richting === 'in'],
    ['uitbox', () => t('Uitbox', 'Outbox', 'Postausgang'), r => r.richting === 'uit'],
    ['mislukt', () => t('Mislukt', 'Failed', 'Fehlgeschlagen'), mislukt],
  ];

  let el = null;
  let grid = null;
  let rijen = [];
  let antwoord = null;    // the last `peppol_overzicht` without its rows
  let geladen = false;
  let herladen = false;
  let vraagNr = 0;
  let filter = filterLezen();
  let bezig = false;      // a refresh at the access point runs
  let laatsteVerversing = 0;
  let achtergrondLoopt = false;
  let achtergrondTimer = null;

  function filterLezen() {
    let f = null;
    try { f = localStorage.getItem('peppol.filter'); } catch (e) { f = null; }
    return FILTERS.some(x => x[0] === f) ? f : 'alles';
  }
  function filterZetten(f) {
    filter = f;
    try { localStorage.setItem('peppol.filter', f); } catch (e) { /* no storage */ }
  }
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const mag = (gebied, niveau) => (window.Gebruikers && typeof Gebruikers.mag === 'function' ? Gebruikers.mag(gebied, niveau) : true);

  // ---------------------------------------------------------------------------------------
  // The rows

  // "YYYY-MM-DD HH:MM[:SS]" as a day number with the time as fraction.
  function momentDag(moment) {
    const dag = isoNaarDag(moment);
    if (dag === null) return null;
    const m = /[ T](\d{2}):(\d{2})(?::(\d{2}))?/.exec(String(moment));
    return m ? dag + (+m[1] * 3600 + +m[2] * 60 + +(m[3] || 0)) / 86400 : dag;
  }
  function tijdTekst(moment) {
    const m = /[ T](\d{2}):(\d{2})/.exec(String(moment || ''));
    return m && !(m[1] === '00' && m[2] === '00') ? m[1] + ':' + m[2] : '';
  }
  function bedrijfNaam(id) {
    const b = antwoord && Array.isArray(antwoord.bedrijven) ? antwoord.bedrijven.find(x => x.id === id) : null;
    return b ? b.naam : '';
  }

  function uitStatus(r) {
    if (r.map === 'GEWEIGERD') return [t('niet aangenomen', 'not accepted', 'nicht angenommen'), r.opgelost ? 'st-grijs' : 'st-rood'];
    if (r.map === 'SENT') return [t('afgeleverd', 'delivered', 'zugestellt'), 'st-groen'];
    if (r.map === 'FAILED') return [t('mislukt', 'failed', 'fehlgeschlagen'), r.opgelost ? 'st-grijs' : 'st-rood'];
    return [t('onderweg', 'in transit', 'unterwegs'), 'st-blauw'];
  }
  function uitToelichting(r) {
    if (!r.bestaat) return t('De factuur bestaat niet meer', 'The invoice no longer exists', 'Die Rechnung existiert nicht mehr');
    if (r.map === 'FAILED' || r.map === 'GEWEIGERD') {
      const reden = r.reden || t('Peppyrus gaf geen reden', 'Peppyrus gave no reason', 'Peppyrus hat keinen Grund genannt');
      return r.opgelost ? t('Daarna opnieuw verstuurd', 'Sent again afterwards', 'Danach erneut gesendet') + ' · ' + reden : reden;
    }
    if (r.map === 'SENT') return t('Afgeleverd bij de ontvanger', 'Delivered to the recipient', 'Beim Empfänger zugestellt');
    return t('Aangeboden, wacht op aflevering', 'Submitted, awaiting delivery', 'Übergeben, wartet auf Zustellung');
  }
  function uitRij(r) {
    const [status, klasse] = uitStatus(r);
    const tijd = typeof r.tijd === 'number' ? r.tijd : momentDag(r.moment);
    return {
      sleutel: r.sleutel, richting: 'uit', dag: tijd, tijdTekst: tijdTekst(r.moment),
      richtingTekst: t('Verzonden', 'Sent', 'Gesendet'), status, klasse,
      nummer: r.nummer || '', relatie: r.relatie || '', bedrag: r.bedrag, valuta: r.valuta || '',
      toelichting: uitToelichting(r), bedrijf: bedrijfNaam(r.bedrijfId), door: r.door || '',
      adres: r.adres || '', bericht: r.bericht || '',
      map: r.map, opgelost: !!r.opgelost, bestaat: !!r.bestaat, cardsHandle: r.cardsHandle,
    };
  }

  const isFactuurSoort = s => ['invoice', 'creditnote'].includes(String(s || '').toLowerCase());
  function inStatus(r) {
    if (r.soort === 'ONLEESBAAR') return [t('onleesbaar', 'unreadable', 'unlesbar'), 'st-rood'];
    if (!isFactuurSoort(r.soort)) return [t('bericht', 'message', 'Nachricht'), 'st-grijs'];
    if (r.uitgaveId !== null && r.uitgaveId !== undefined) return [t('geboekt', 'booked', 'gebucht'), 'st-groen'];
    return [t('te boeken', 'to book', 'zu buchen'), 'st-oranje'];
  }
  function inToelichting(r) {
    const delen = [];
    if (r.soort === 'ONLEESBAAR') delen.push(t('onleesbaar: niets te boeken', 'unreadable: nothing to book', 'unlesbar: nichts zu buchen'));
    else if (!isFactuurSoort(r.soort)) delen.push(t('geen factuur maar een {s}', 'not an invoice but a {s}', 'keine Rechnung, sondern ein {s}', { s: r.soort }));
    else {
      if (r.credit) delen.push(t('creditnota', 'credit note', 'Gutschrift'));
      if (r.uitgaveId !== null && r.uitgaveId !== undefined) {
        let u = t('uitgave “{u}”', 'expense “{u}”', 'Ausgabe „{u}“', { u: r.uitgave || ('#' + r.uitgaveId) });
        if (r.betaald) u += ' · ' + t('betaald', 'paid', 'bezahlt');
        delen.push(u);
      }
      if (!r.pdf) delen.push(t('zonder PDF', 'without PDF', 'ohne PDF'));
    }
    return delen.join(' · ');
  }
  function inRij(r) {
    const [status, klasse] = inStatus(r);
    const moment = r.moment || r.ontvangen || '';
    const incl = Number(r.incl) || 0;
    return {
      sleutel: 'i' + r.id, richting: 'in', dag: momentDag(moment), tijdTekst: tijdTekst(moment),
      richtingTekst: t('Ontvangen', 'Received', 'Empfangen'), status, klasse,
      nummer: r.nummer || '', relatie: r.leverancier || '', bedrag: r.credit ? -Math.abs(incl) : incl, valuta: r.valuta || '',
      toelichting: inToelichting(r), bedrijf: bedrijfNaam(r.bedrijfId), door: '',
      adres: r.afzender || '', bericht: r.bericht || '',
      soort: r.soort, inboxId: r.id, uitgaveId: r.uitgaveId ?? null,
    };
  }

  const KOLOMMEN = () => [
    { field: 'dag', title: t('Datum', 'Date', 'Datum'), type: 'date', width: 92 },
    { field: 'tijdTekst', title: t('Tijd', 'Time', 'Zeit'), width: 56 },
    { field: 'richtingTekst', title: t('Richting', 'Direction', 'Richtung'), width: 96 },
    { field: 'status', title: t('Status', 'Status', 'Status'), width: 128,
      html: r => html`<span class="badge ${r.klasse}">${r.status}</span>` },
    { field: 'nummer', title: t('Nummer', 'Number', 'Nummer'), width: 120 },
    { field: 'relatie', title: t('Klant of leverancier', 'Customer or supplier', 'Kunde oder Lieferant'), width: 220 },
    { field: 'bedrag', title: t('Bedrag', 'Amount', 'Betrag'), width: 110, align: 'num',
      html: r => fmtMoney(r.bedrag, r.valuta) },
    { field: 'toelichting', title: t('Toelichting', 'Explanation', 'Erläuterung'), width: 380 },
    { field: 'bedrijf', title: t('Bedrijf', 'Company', 'Firma'), width: 140, hidden: true },
    { field: 'door', title: t('Door', 'By', 'Von'), width: 140, hidden: true },
    { field: 'adres', title: t('PEPPOL-adres', 'PEPPOL address', 'PEPPOL-Adresse'), width: 160, hidden: true },
    { field: 'bericht', title: t('Berichtnummer', 'Message number', 'Nachrichtennummer'), width: 200, hidden: true },
  ];

  // ---------------------------------------------------------------------------------------
  // Drawing

  function knop(id, tekst) {
    const b = document.createElement('button');
    b.className = 'btn small';
    b.id = id;
    b.type = 'button';
    b.textContent = tekst;
    return b;
  }

  function opbouwen() {
    el = schermTab('peppol', 'PEPPOL', 'peppol');
    zetHtml(el, html`<div class="peppol-balk"><h2 class="titel">PEPPOL</h2><div class="peppol-filters" role="group"></div><span class="peppol-vul"></span><span class="pill peppol-chip" hidden></span><div class="peppol-acties"></div></div><div class="peppol-grid"></div>`);
    const filters = el.querySelector('.peppol-filters');
    for (const [sleutel] of FILTERS) {
      const b = knop('peppolFilter-' + sleutel, '');
      b.dataset.filter = sleutel;
      b.onclick = () => { filterZetten(sleutel); filterToepassen(); };
      filters.appendChild(b);
    }
    const chip = el.querySelector('.peppol-chip');
    chip.textContent = t('PEPPOL is niet ingesteld', 'PEPPOL is not set up', 'PEPPOL ist nicht eingerichtet');
    chip.title = t('Naar Instellingen → PEPPOL', 'To Settings → PEPPOL', 'Zu Einstellungen → PEPPOL');
    chip.style.cursor = 'pointer';
    chip.onclick = () => { if (window.Instellingen && typeof Instellingen.open === 'function') Instellingen.open('peppol'); };

    const acties = el.querySelector('.peppol-acties');
    for (const [id, tekst, f] of [
      ['peppolOpen', t('Openen', 'Open', 'Öffnen'), () => openen(gekozen())],
      ['peppolOpnieuw', t('Opnieuw versturen…', 'Send again…', 'Erneut senden…'), () => opnieuw(gekozen())],
      ['peppolVervers', t('Vernieuwen', 'Refresh', 'Aktualisieren'), () => verversen(true)],
    ]) {
      const b = knop(id, tekst);
      b.onclick = f;
      acties.appendChild(b);
    }
    const kolommen = knop('peppolKolommen', t('Kolommen…', 'Columns…', 'Spalten…'));
    kolommen.onclick = () => grid.openChooser(kolommen);
    acties.appendChild(kolommen);

    grid = new Grid(el.querySelector('.peppol-grid'), {
      id: 'peppol', key: 'sleutel', columns: KOLOMMEN(), sort: { field: 'dag', dir: -1 },
      emptyText: t('Nog niets via PEPPOL verstuurd of ontvangen', 'Nothing sent or received via PEPPOL yet',
        'Noch nichts über PEPPOL gesendet oder empfangen'),
      onFocus: () => knoppenZetten(),
      onOpen: r => openen(r),
    });

    wijzigingenVolgen(SOORTEN_DIE_HERLADEN, zichtbaar, () => laad(), () => { herladen = true; }, 'peppol');
    document.addEventListener('modules', moduleZetten);
    document.addEventListener('rechten', moduleZetten);
    moduleZetten();
    filterknoppenZetten();
    knoppenZetten();
  }

  function moduleZetten() { tabVolgtModule('peppol', peppolTeZien(), el); }

  // `aantallen`: the counts of a first screenful's whole list, before its rows are in.
  function filterknoppenZetten(aantallen = null) {
    if (aantallen) filterknoppenAantallen(el, FILTERS, aantallen, filter, 'peppol-aantal');
    else filterknoppenTekenen(el, FILTERS, rijen, filter, 'peppol-aantal');
    el.querySelector('#peppolFilter-inbox').hidden = !!(antwoord && antwoord.inVerborgen);
    el.querySelector('#peppolFilter-uitbox').hidden = !!(antwoord && antwoord.uitVerborgen);
  }
  // `getekend`: the grid was just drawn with its new rows and the filter already in place.
  function filterToepassen(getekend = false) {
    const f = FILTERS.find(x => x[0] === filter) || FILTERS[0];
    if (!getekend) grid.setFilter(f[0] === 'alles' ? null : f[2]);
    filterknoppenZetten();
    const r = grid.focusedKey !== null ? grid.byKey(grid.focusedKey) : null;
    grid.setFocus(r ? r.sleutel : (grid.view[0] ? grid.view[0].sleutel : null), false);
    knoppenZetten();
  }

  function gekozen() { return grid && grid.focusedKey !== null ? grid.byKey(grid.focusedKey) : null; }
  const kanOpenen = r => !!(r && (r.richting === 'uit' ? r.bestaat && r.cardsHandle
    : isFactuurSoort(r.soort) && (r.uitgaveId !== null || (mag('uitgaven', 2) && mag('peppol', 2)))));
  const kanOpnieuw = r => !!(r && r.richting === 'uit' && r.bestaat && r.cardsHandle && !r.opgelost &&
    (r.map === 'FAILED' || r.map === 'GEWEIGERD') && mag('klanten', 2) && mag('peppol', 2));

  function knoppenZetten() {
    if (!el) return;
    const r = gekozen();
    el.querySelector('#peppolOpen').disabled = !kanOpenen(r);
    el.querySelector('#peppolOpnieuw').disabled = !kanOpnieuw(r);
    el.querySelector('#peppolVervers').disabled = bezig;
    el.querySelector('.peppol-chip').hidden = !antwoord || !!antwoord.ingesteld;
  }

  // ---------------------------------------------------------------------------------------
  // Loading and refreshing

  const antwoordLezen = a => ({ ingesteld: !!a.ingesteld, bedrijven: Array.isArray(a.bedrijven) ? a.bedrijven : [],
    uitVerborgen: !!a.uitVerborgen, inVerborgen: !!a.inVerborgen });
  const rijenLezen = a => [...(Array.isArray(a.uit) ? a.uit.map(uitRij) : []), ...(Array.isArray(a.in) ? a.in.map(inRij) : [])];

  // The list grows with every sending: with all its rows in view, in its own date order from
  // its top and without a search, its first screenful comes first, read on its own (the first
  // outgoing rows and the whole inbox, of which the grid's order keeps the first screenful),
  // then the counts of the whole list; the rest follows.
  async function eersteScherm(nr) {
    if (filter !== 'alles' || grid.zoek || grid.scroll.scrollTop > 0 || (grid.sort && !(grid.sort.field === 'dag' && grid.sort.dir === -1))) return false;
    const n = grid.schermRijen();
    let a;
    try { a = await api('peppol_overzicht', { eerste: n }); } catch (e) { return false; }
    if (nr !== vraagNr || !a) return false;
    // The rows read their companies' names from the answer; the tab's state (what a refresh
    // asks for first) stays that of a whole list until the whole list is in.
    const vorig = antwoord;
    antwoord = antwoordLezen(a);
    const kop = rijenLezen(a);
    antwoord = vorig;
    grid.filter = null;
    grid.setVoorlopig(kop);
    if (grid.view.length > n) grid.setVoorlopig(grid.view.slice(0, n));
    knoppenZetten();
    let tt;
    try { tt = await api('peppol_overzicht', { eerste: 0, totalen: true }); } catch (e) { return true; }
    if (nr !== vraagNr || !tt) return true;
    const inRijen = Array.isArray(tt.in) ? tt.in : [];
    const uit = tt.uitTotalen || { aantal: 0, mislukt: 0 };
    const aantal = { inbox: inRijen.length, uitbox: Number(uit.aantal) || 0 };
    aantal.alles = aantal.inbox + aantal.uitbox;
    aantal.mislukt = (Number(uit.mislukt) || 0) + inRijen.filter(r => r.soort === 'ONLEESBAAR').length;
    grid.setTotalen({ aantal: aantal.alles, sommen: {} });
    filterknoppenZetten(aantal);
    return true;
  }

  // The reading under way: a reading asked meanwhile (a notice) takes over from it, and whoever
  // waits for the list waits for that one.
  let lezing = null;
  async function laad() {
    const p = lezen();
    lezing = p;
    try { await p; } finally { if (lezing === p) lezing = null; }
  }
  async function lezen() {
    if (!el) return;
    const nr = ++vraagNr;
    herladen = false;
    const eerst = await eersteScherm(nr);
    if (nr !== vraagNr) return;
    let a;
    try {
      a = await api('peppol_overzicht', {});
    } catch (e) {
      if (nr === vraagNr) {
        if (eerst) { grid.setData(rijen); filterToepassen(); }
        toast(foutTekst(e), 5000);
      }
      return;
    }
    if (nr !== vraagNr) return;
    antwoord = antwoordLezen(a);
    rijen = rijenLezen(a);
    geladen = true;
    const f = FILTERS.find(x => x[0] === filter) || FILTERS[0];
    grid.filter = f[0] === 'alles' ? null : f[2];
    grid.setData(rijen);
    filterToepassen(true);
  }

  // The access point first (new e-invoices, then the states of sent ones), then the list.
  async function verversen(handmatig) {
    if (bezig) return;
    if (!antwoord) await laad();
    while (!antwoord && lezing) await lezing;
    if (!antwoord || !antwoord.ingesteld) {
      if (handmatig) await laad();
      return;
    }
    bezig = true;
    knoppenZetten();
    let nieuw = 0, gewijzigd = 0, misluktAantal = 0;
    const meldingen = [];
    try {
      if (!antwoord.inVerborgen && mag('uitgaven', 2) && mag('peppol', 2)) {
        for (let i = 0; i < MAX_RONDES; i++) {
          const o = await api('peppol_ophalen', {});
          nieuw += Number(o && o.nieuw) || 0;
          misluktAantal += Number(o && o.mislukt) || 0;
          if (o && Array.isArray(o.meldingen)) meldingen.push(...o.meldingen.map(String));
          if (!(o && o.meer)) break;
        }
      }
      if (!antwoord.uitVerborgen) {
        const b = await api('peppol_bijwerken', { nu: true });
        gewijzigd = b && Array.isArray(b.gewijzigd) ? b.gewijzigd.length : 0;
        if (gewijzigd) anderenBijwerken();
      }
      laatsteVerversing = Date.now();
      const delen = [];
      if (nieuw) delen.push(t('{n} nieuwe e-facturen', '{n} new e-invoices', '{n} neue E-Rechnungen', { n: nieuw }));
      if (gewijzigd) delen.push(t('{n} verzonden facturen met een nieuwe stand', '{n} sent invoices with a new state',
        '{n} gesendete Rechnungen mit neuem Stand', { n: gewijzigd }));
      if (misluktAantal) delen.push(t('{n} niet opgehaald', '{n} not fetched', '{n} nicht abgerufen', { n: misluktAantal }));
      delen.push(...meldingen);
      toast(delen.length ? delen.join(' · ') : t('Alles is bijgewerkt; niets nieuws', 'Everything is up to date; nothing new',
        'Alles ist aktuell; nichts Neues'), delen.length ? 7000 : 4000);
    } catch (e) {
      toast(foutTekst(e), 7000);
    } finally {
      bezig = false;
      knoppenZetten();
    }
    await laad();
  }

  // The open customer's invoices and the dashboard show the states too.
  function anderenBijwerken() {
    if (typeof window.reloadFacturen === 'function') { try { window.reloadFacturen(); } catch (e) { console.error(e); } }
    if (window.Dashboard && typeof Dashboard.laad === 'function') { try { Dashboard.laad(); } catch (e) { console.error(e); } }
  }

  // At start and every 15 minutes; never two at once; a failure is only logged. The back
  // end throttles the calls of all workstations together.
  async function achtergrond() {
    if (achtergrondLoopt || !peppolTeZien()) return;
    achtergrondLoopt = true;
    try {
      const b = await api('peppol_bijwerken', {});
      if (b && Array.isArray(b.gewijzigd) && b.gewijzigd.length) {
        anderenBijwerken();
        if (zichtbaar()) laad(); else herladen = true;
      }
    } catch (e) {
      console.warn('PEPPOL: ' + foutTekst(e));
    } finally {
      achtergrondLoopt = false;
    }
  }
  function achtergrondStarten() {
    if (achtergrondTimer !== null) return;
    achtergrond();
    achtergrondTimer = setInterval(achtergrond, ACHTERGROND_MS);
  }

  // ---------------------------------------------------------------------------------------
  // Row actions

  function openen(r) {
    if (!kanOpenen(r)) return;
    if (r.richting === 'uit') {
      if (window.Factuur && typeof Factuur.open === 'function') Factuur.open({ CardsHandle: r.cardsHandle, FullCardID: r.nummer });
      return;
    }
    boeken(r);
  }

  // Booking goes through the expenses screen's own routine, which asks what it has to ask.
  function boeken(r) {
    const u = window.Uitgaven;
    if (!u) return;
    const na = () => laad();
    if (r.uitgaveId !== null && typeof u.open === 'function') { u.open(r.uitgaveId, false, na); return; }
    if (typeof u.boeken === 'function') u.boeken(r.inboxId, na);
  }

  // Sending again happens in the invoice window, on its PEPPOL panel.
  function opnieuw(r) {
    if (!kanOpnieuw(r) || !window.Factuur) return;
    if (typeof Factuur.actie === 'function') Factuur.actie({ CardsHandle: r.cardsHandle, FullCardID: r.nummer }, 'peppol');
    else if (typeof Factuur.open === 'function') Factuur.open({ CardsHandle: r.cardsHandle, FullCardID: r.nummer });
  }

  // ---------------------------------------------------------------------------------------
  // The PEPPOL column of the document lists

  // A grid column for `PeppolMap` / `PeppolReden`; present only with the module on and the
  // right to see Peppol.
  function lijstKolom() {
    return {
      field: 'PeppolMap', title: 'PEPPOL', width: 64, align: 'c', als: () => peppolTeZien(),
      html: r => {
        const map = String(r.PeppolMap || '');
        if (!map) return '';
        let woord, teken, klasse;
        if (map === 'SENT') { woord = t('afgeleverd', 'delivered', 'zugestellt'); teken = '✓'; klasse = 'peppol-ok'; }
        else if (map === 'FAILED') { woord = t('mislukt', 'failed', 'fehlgeschlagen'); teken = '✗'; klasse = 'peppol-mis'; }
        else { woord = t('onderweg', 'in transit', 'unterwegs'); teken = '➜'; klasse = 'peppol-weg'; }
        const tip = 'PEPPOL: ' + woord + (r.PeppolReden ? ' – ' + r.PeppolReden : '');
        return html`<span class="peppol-teken ${klasse}" title="${tip}">${teken}</span>`;
      },
    };
  }

  // ---------------------------------------------------------------------------------------
  // The screen module

  function zichtbaar() { return !!(el && !el.hidden); }

  async function getoond() {
    moduleZetten();
    if (!zichtbaar()) return;
    if (!geladen || herladen) {
      await laad();
      if (antwoord && antwoord.ingesteld && Date.now() - laatsteVerversing > VERVERS_NA_MS) verversen(false);
    }
  }

  function toets(e) {
    if (e.key === 'F5') { e.preventDefault(); verversen(true); }
  }

  const stijl = document.createElement('style');
  stijl.textContent =
    '.peppol-balk{display:flex;align-items:center;gap:8px;padding:8px 12px}.peppol-vul{flex:1}' +
    '.peppol-filters{display:flex;gap:4px}.peppol-filters .btn.actief{background:var(--focus)}' +
    '.peppol-aantal{opacity:.7;margin-left:2px}.peppol-acties{display:flex;gap:4px}' +
    '.peppol-grid{height:calc(100vh - 170px);margin:0 12px}' +
    '.peppol-teken{font-weight:bold}.peppol-ok{color:var(--groen)}.peppol-mis{color:var(--rood)}.peppol-weg{color:var(--blauw)}';
  document.head.appendChild(stijl);
  opbouwen();
  // The first look at the start waits until the page is idle after its first screen, so that it
  // does not hold the database when the user's first action asks.
  const straksStarten = () => inRust(achtergrondStarten, 'peppol bijwerken');
  document.addEventListener('vz-klaar', straksStarten);
  if (window.vzKlaar) straksStarten();

  return { getoond, zichtbaar, laad, toets, verversen, lijstKolom };
})();
window.Peppol = Peppol;
Schermen.peppol = Peppol;

// The PEPPOL section of the settings: one card per own company with its key state, the
// key field and the check. Only the last four characters of a stored key ever reach the page;
// the field is emptied after every save or removal.
const PeppolInst = (() => {
  const paneel = () => $('instPeppol');
  let data = null;        // the `peppol_instellingen` reply
  let laadFout = '';
  let bezig = null;       // the company id a call runs for
  const uitslag = {};     // company id -> {tekst, fout}
  const getypt = {};      // company id -> a key typed and not stored yet, kept over a redraw
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));


  async function toon() {
    laadFout = '';
    render();
    try { data = await api('peppol_instellingen', {}); } catch (e) { laadFout = foutTekst(e); data = null; }
    render();
  }

  function organisatieTekst(a) {
    const o = a.organisatie || {};
    const adres = [o.postcode, o.plaats].filter(Boolean).join(' ');
    let s = t('De sleutel werkt. Bij Peppyrus: {o}', 'The key works. At Peppyrus: {o}', 'Der Schlüssel funktioniert. Bei Peppyrus: {o}',
      { o: [o.naam, o.adres, adres, o.btw].filter(x => x && String(x).trim()).join(' · ') });
    if (a.handelsnaam) s += ' ' + t('De officiële naam bij Peppyrus wijkt af: de naam hier is dan een handelsnaam van hetzelfde bedrijf.',
      'The official name at Peppyrus differs: the name here is then a trade name of the same business.',
      'Der offizielle Name bei Peppyrus weicht ab: der Name hier ist dann ein Handelsname derselben Firma.');
    return s;
  }

  // One call for a company at a time; true when it went through.
  async function actie(id, f) {
    if (bezig !== null) return false;
    bezig = id;
    delete uitslag[id];
    render();
    let goed = false;
    try {
      uitslag[id] = await f();
      goed = true;
    } catch (e) {
      uitslag[id] = { tekst: foutTekst(e), fout: true };
    } finally {
      bezig = null;
      render();
    }
    return goed;
  }
  // After a save or removal the settings come back with the answer, and the modules follow
  // (a stored key switches the PEPPOL tab on).
  function naOpslaan(a) {
    if (a && a.instellingen) data = a.instellingen;
    if (window.Modules && typeof Modules.laad === 'function') Modules.laad().catch(() => {});
  }
  // True once the key is stored; a refused key stays in its field to be mended.
  async function opslaan(b, veld) {
    const sleutel = veld.value.trim();
    if (!sleutel) { uitslag[b.id] = { tekst: t('Plak eerst de PEPPOL-sleutel.', 'Paste the PEPPOL key first.', 'Fügen Sie zuerst den PEPPOL-Schlüssel ein.'), fout: true }; render(); return false; }
    return actie(b.id, async () => {
      const a = await api('peppol_opslaan', { bedrijf: b.id, sleutel });
      delete getypt[b.id];
      const v = paneel() && paneel().querySelector('input[data-bedrijf="' + b.id + '"]');
      if (v) v.value = '';
      naOpslaan(a);
      return { tekst: organisatieTekst(a) };
    });
  }
  // The page's save: every key typed, one company after the other; true when all are stored.
  async function allesOpslaan() {
    let goed = true;
    for (const b of data && Array.isArray(data.bedrijven) ? data.bedrijven : []) {
      const v = paneel() && paneel().querySelector('input[data-bedrijf="' + b.id + '"]');
      if (v && v.value.trim() && !await opslaan(b, v)) goed = false;
    }
    return goed;
  }
  // A key typed and not stored: in its field, or kept while the page is not drawn.
  function gewijzigd() {
    const velden = paneel() ? [...paneel().querySelectorAll('input[data-bedrijf]')] : [];
    return velden.length ? velden.some(v => v.value.trim()) : Object.values(getypt).some(v => String(v).trim());
  }
  function controleren(b) {
    actie(b.id, async () => ({ tekst: organisatieTekst(await api('peppol_controleren', { bedrijf: b.id })) }));
  }
  async function weghalen(b) {
    const ja = await weggooiVraag(t('Sleutel weghalen', 'Remove key', 'Schlüssel entfernen'), { tekst: t('De PEPPOL-sleutel van {b} weghalen? Dit bedrijf verstuurt en ontvangt dan geen e-facturen meer.',
      'Remove the PEPPOL key of {b}? This company then no longer sends or receives e-invoices.',
      'Den PEPPOL-Schlüssel von {b} entfernen? Diese Firma sendet und empfängt dann keine E-Rechnungen mehr.', { b: b.naam || '' }), ja: t('Weghalen', 'Remove', 'Entfernen') });
    if (!ja) return;
    actie(b.id, async () => {
      naOpslaan(await api('peppol_opslaan', { bedrijf: b.id, sleutel: '' }));
      return { tekst: t('De sleutel is weggehaald.', 'The key has been removed.', 'Der Schlüssel wurde entfernt.') };
    });
  }

  function kaart(b) {
    const heeft = !!b.heeftSleutel;
    const veld = el('input', { type: 'password', klasse: 'fld', maxlength: '200', autocomplete: 'off', 'data-bedrijf': b.id, value: getypt[b.id] || '' });
    veld.onkeydown = e => { if (e.key === 'Enter') { e.preventDefault(); opslaan(b, veld); } };
    const delen = [
      el('div', { klasse: 'pp-kop' }, el('strong', {}, b.naam || t('(zonder naam)', '(no name)', '(ohne Namen)')),
        b.btw ? el('span', { klasse: 'muted' }, ' ' + b.btw) : null,
        el('span', { klasse: 'pill pp-chip' + (heeft ? ' pp-aan' : '') }, heeft ? t('Ingesteld', 'Set up', 'Eingerichtet') : t('Niet ingesteld', 'Not set up', 'Nicht eingerichtet'))),
    ];
    if (heeft) {
      let s = t('Sleutel eindigt op {s}', 'Key ends in {s}', 'Schlüssel endet auf {s}', { s: b.sleutelEind || '' });
      if (b.gecontroleerd) s += ' · ' + t('btw-nummer {b} gecontroleerd', 'VAT number {b} checked', 'USt-IdNr. {b} geprüft', { b: b.gecontroleerd });
      delen.push(el('p', { klasse: 'pp-eind' }, s));
    }
    if (Array.isArray(b.ontbreekt) && b.ontbreekt.length) {
      delen.push(el('p', { klasse: 'pp-ontbreekt' },
        t('Voor PEPPOL ontbreekt bij de bedrijfsgegevens: {v}.', 'For PEPPOL the company details are missing: {v}.',
          'Für PEPPOL fehlt in den Firmendaten: {v}.', { v: b.ontbreekt.join(', ') }), ' ',
        el('button', { type: 'button', klasse: 'btn small', onclick: () => { if (window.Instellingen) Instellingen.open('bedrijf'); } },
          t('Bedrijfsgegevens…', 'Company details…', 'Firmendaten…'))));
    }
    delen.push(el('label', {}, heeft ? t('Nieuwe PEPPOL-sleutel (API-key van Peppyrus)', 'New PEPPOL key (Peppyrus API key)', 'Neuer PEPPOL-Schlüssel (API-Key von Peppyrus)')
      : t('PEPPOL-sleutel (API-key van Peppyrus)', 'PEPPOL key (Peppyrus API key)', 'PEPPOL-Schlüssel (API-Key von Peppyrus)'), veld));
    const uit = bezig !== null;
    const knoppen = el('div', { klasse: 'pp-knoppen' },
      el('button', { type: 'button', klasse: 'btn', 'data-a': 'opslaan', disabled: uit, onclick: () => opslaan(b, veld) },
        t('Controleren en opslaan', 'Check and save', 'Prüfen und speichern')));
    if (heeft) {
      knoppen.append(el('button', { type: 'button', klasse: 'btn', 'data-a': 'controleren', disabled: uit, onclick: () => controleren(b) },
        t('Opnieuw controleren', 'Check again', 'Erneut prüfen')));
      knoppen.append(el('button', { type: 'button', klasse: 'btn', 'data-a': 'weghalen', disabled: uit, onclick: () => weghalen(b) },
        t('Weghalen…', 'Remove…', 'Entfernen…')));
    }
    delen.push(knoppen);
    if (bezig === b.id) delen.push(el('p', { klasse: 'muted pp-uitslag' }, t('Bezig met Peppyrus…', 'Contacting Peppyrus…', 'Verbindung mit Peppyrus…')));
    else if (uitslag[b.id]) delen.push(el('p', { klasse: 'pp-uitslag' + (uitslag[b.id].fout ? ' pp-fout' : '') }, uitslag[b.id].tekst));
    return el('div', { klasse: 'pp-kaart', 'data-bedrijf': b.id }, delen);
  }

  function render() {
    const p = paneel();
    if (!p) return;
    // A key being typed keeps its text over a redraw.
    for (const v of p.querySelectorAll('input[data-bedrijf]')) getypt[v.dataset.bedrijf] = v.value;
    const delen = [
      el('h3', {}, t('E-facturen versturen en ontvangen via Peppyrus', 'Send and receive e-invoices via Peppyrus', 'E-Rechnungen über Peppyrus senden und empfangen')),
      el('p', { klasse: 'muted' }, t('Facturen en creditnota’s gaan als e-factuur naar klanten die via PEPPOL ontvangen; inkoopfacturen komen binnen in de PEPPOL-inbox bij Uitgaven. Eén sleutel dient voor versturen en ontvangen. De sleutel blijft op de computer met de database: niet in de administratie en niet in een backup.',
        'Invoices and credit notes go out as e-invoices to customers who receive via PEPPOL; purchase invoices arrive in the PEPPOL inbox under Expenses. One key serves sending and receiving. The key stays on the computer with the database: not in the administration and not in a backup.',
        'Rechnungen und Gutschriften gehen als E-Rechnung an Kunden, die über PEPPOL empfangen; Einkaufsrechnungen kommen im PEPPOL-Posteingang unter Ausgaben an. Ein Schlüssel dient zum Senden und Empfangen. Der Schlüssel bleibt auf dem Computer mit der Datenbank: nicht in der Verwaltung und nicht in einer Sicherung.')),
    ];
    if (laadFout) delen.push(el('p', { klasse: 'pp-fout' }, laadFout));
    else if (!data) delen.push(el('p', { klasse: 'muted' }, t('Laden…', 'Loading…', 'Wird geladen…')));
    else for (const b of Array.isArray(data.bedrijven) ? data.bedrijven : []) delen.push(kaart(b));
    p.replaceChildren(...delen);
  }

  const stijl = document.createElement('style');
  stijl.textContent =
    '.pp-kaart{border:1px solid var(--rand, #ccc);border-radius:8px;padding:10px 14px;margin:10px 0;max-width:640px}' +
    '.pp-kop{display:flex;gap:8px;align-items:center}.pp-chip{margin-left:auto}.pp-aan{background:var(--groen);color:#fff}' +
    '.pp-kaart label{display:block;margin:8px 0 3px}.pp-kaart input{width:100%}.pp-knoppen{display:flex;gap:6px;margin-top:8px}' +
    '.pp-fout,.pp-ontbreekt{color:var(--rood)}';
  document.head.appendChild(stijl);

  return { toon, werk: { heeftWerk: gewijzigd, opslaan: allesOpslaan } };
})();
window.PeppolInst = PeppolInst;
