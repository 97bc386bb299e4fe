// The web-shop link: the tab "Webwinkel" (the shop's orders with what their invoices will
// hold, invoicing, handling, another customer), the log book, the products and stock dialog
// and the WooCommerce section of the settings.
//
// The list is always asked whole ({"filter": "alle"}) and filtered here, so switching a filter
// costs no request and every filter button carries its count. Everything that comes from the
// shop (names, addresses, notes, product names, log lines) enters the page as text: the grid
// escapes its cells, and every element drawn here is made with `el` or the html template.
//
// Uses the shell's api, t, el, html, zetHtml, esc, toast, bevestig, debounce, toObjects,
// fmtMoney, aantalFmt, intFmt, Grid, Dialoog, filterknoppenTekenen, wijzigingenVolgen and the
// document event "veldorix"; Factuur.open, Offertes.kiesKlant, Instellingen.open, Rijk.kaal.
'use strict';

const Woo = (() => {
  const STATUSTEKSTEN = {
    pending: ['Wacht op betaling', 'Pending payment', 'Zahlung ausstehend'],
    processing: ['In behandeling', 'Processing', 'In Bearbeitung'],
    'on-hold': ['In de wacht', 'On hold', 'In Wartestellung'],
    completed: ['Afgerond', 'Completed', 'Abgeschlossen'],
    cancelled: ['Geannuleerd', 'Cancelled', 'Storniert'],
    refunded: ['Terugbetaald', 'Refunded', 'Erstattet'],
    failed: ['Mislukt', 'Failed', 'Fehlgeschlagen'],
    'checkout-draft': ['Concept', 'Draft', 'Entwurf'],
  };
  const statusTekst = s => (STATUSTEKSTEN[s] ? t(...STATUSTEKSTEN[s]) : String(s ?? ''));
  const statusKleur = s => (['processing', 'completed'].includes(s) ? 'st-groen'
    : ['on-hold', 'pending'].includes(s) ? 'st-oranje'
      : ['cancelled', 'refunded', 'failed'].includes(s) ? 'st-rood' : 'st-grijs');
  // Shop statuses that are never a sale: no "Toch factureren" for them.
  const NOOIT_VERKOOP = new Set(['cancelled', 'refunded', 'failed', 'checkout-draft', 'trash']);

  const STANDEN = {
    nieuw: [() => t('Te factureren', 'To invoice', 'Abzurechnen'), 0],
    wacht: [() => t('Wacht', 'Waiting', 'Wartet'), 13],
    gefactureerd: [() => t('Gefactureerd', 'Invoiced', 'Abgerechnet'), 1],
    afgehandeld: [() => t('Afgehandeld', 'Handled', 'Erledigt'), 4],
  };
  const FILTERS = [
    ...Object.keys(STANDEN).map(s => [s, STANDEN[s][0], r => r.Stand === s]),
    ['alle', () => t('Alle', 'All', 'Alle'), () => true],
  ];
  const LOGSOORTEN = {
    verbinding: ['Verbinding', 'Connection', 'Verbindung'],
    bestellingen: ['Bestellingen', 'Orders', 'Bestellungen'],
    producten: ['Producten', 'Products', 'Produkte'],
    voorraad: ['Voorraad', 'Stock', 'Bestand'],
    prijzen: ['Prijzen', 'Prices', 'Preise'],
    factuur: ['Factuur', 'Invoice', 'Rechnung'],
    koppeling: ['Koppeling', 'Link', 'Verknüpfung'],
  };

  let main = null;          // the tab's <main>
  let grid = null;
  let inst = null;          // the last reply of woo_instellingen
  let bedrijf = opslagLezen('woo.bedrijf', v => (v === null || v === '' ? null : Number(v)));
  let filter = opslagLezen('woo.filter', v => (FILTERS.some(f => f[0] === v) ? v : 'nieuw'));
  let rijen = [];
  let geladenOoit = false;
  let laatst = null;
  let bezig = '';           // '', 'ophalen' or 'factureren'
  let seq = 0, detailSeq = 0;
  let verouderd = false;

  function opslagLezen(sleutel, lees) {
    let v = null;
    try { v = localStorage.getItem(sleutel); } catch (e) { v = null; }
    return lees(v);
  }
  function opslagZetten(sleutel, v) {
    try { localStorage.setItem(sleutel, String(v)); } catch (e) { /* no storage */ }
  }
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));

  // "YYYY-MM-DD[ HH:MM…]" as dd-mm-yyyy with the hours and minutes when there are any.
  function datumTijd(iso) {
    const s = String(iso ?? '');
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(s);
    if (!m) return s;
    return m[3] + '-' + m[2] + '-' + m[1] + (s.length >= 16 ? ' ' + s.slice(11, 16) : '');
  }
  const leeg = v => v === null || v === undefined || v === '';
  const geld = (v, valuta) => (leeg(v) ? '–' : fmtMoney(v, valuta));

  // ---------------------------------------------------------------------------------------
  // Settings and the chosen company

  const kandidaten = () => (inst && Array.isArray(inst.bedrijven) ? inst.bedrijven.filter(b => b.winkel && b.winkel.url) : []);
  function gekozenBedrijf() { return kandidaten().find(b => b.bedrijf === bedrijf) || null; }
  function winkel() { const b = gekozenBedrijf(); return b ? b.winkel : null; }

  async function laadInst() {
    try {
      inst = await api('woo_instellingen', {});
    } catch (e) {
      inst = null;
      showError(e);
    }
    const k = kandidaten();
    if (!k.some(b => b.bedrijf === bedrijf)) bedrijf = k.length ? k[0].bedrijf : null;
    const knop = document.querySelector('#tabs [data-tab="woo"]');
    if (knop) knop.hidden = !(inst && inst.ingesteld) && !zichtbaar();
    if (main) {
      const sel = main.querySelector('#wooBedrijf');
      sel.replaceChildren(...k.map(b => el('option', { value: String(b.bedrijf), tekst: b.naam || '#' + b.bedrijf })));
      sel.hidden = k.length < 2;
      if (bedrijf !== null) sel.value = String(bedrijf);
      knoppenZetten();
    }
    return inst;
  }

  // ---------------------------------------------------------------------------------------
  // The tab

  const KOLOMMEN = () => [
    { field: 'Nummer', title: t('Bestelling', 'Order', 'Bestellung'), width: 86 },
    { field: 'DatumD', title: t('Datum', 'Date', 'Datum'), type: 'date', width: 96 },
    { field: 'Naam', title: t('Naam', 'Name', 'Name'), width: 200 },
    { field: 'Plaats', title: t('Plaats', 'City', 'Ort'), width: 120 },
    { field: 'StatusWoo', title: t('Status in de winkel', 'Shop status', 'Status im Shop'), width: 130 },
    { field: 'StatusText', title: t('In ZEV', 'In ZEV', 'In ZEV'), width: 120,
      html: r => html`<span class="badge ${statusClass(r.CardStatus)}">${r.StatusText}</span>` },
    { field: 'Totaal', title: t('Totaal', 'Total', 'Summe'), type: 'money', width: 104, align: 'num', sum: true },
    { field: 'Betaalwijze', title: t('Betaald met', 'Paid with', 'Bezahlt mit'), width: 130 },
    { field: 'BetaaldD', title: t('Betaald op', 'Paid on', 'Bezahlt am'), type: 'date', width: 96, hidden: true },
    { field: 'Klant', title: t('Klant in ZEV', 'Customer in ZEV', 'Kunde in ZEV'), width: 180 },
    { field: 'Factuur', title: t('Factuur', 'Invoice', 'Rechnung'), width: 110 },
    { field: 'Email', title: t('E-mail', 'Email', 'E-Mail'), width: 180, hidden: true },
    { field: 'Land', title: t('Land', 'Country', 'Land'), width: 54, hidden: true },
    { field: 'Regels', title: t('Producten', 'Products', 'Produkte'), type: 'int', width: 74, align: 'num', hidden: true },
  ];

  function rijVoorbereiden(r) {
    r.DatumD = isoNaarDag(r.Datum);
    r.BetaaldD = isoNaarDag(r.BetaaldOp);
    r.StatusWoo = statusTekst(r.Status);
    r.StatusText = r.LetOp ? t('Let op: {s}', 'Note: {s}', 'Achtung: {s}', { s: statusTekst(r.Status).toLowerCase() })
      : (STANDEN[r.Stand] ? STANDEN[r.Stand][0]() : String(r.Stand ?? ''));
    r.CardStatus = r.LetOp ? 11 : (STANDEN[r.Stand] ? STANDEN[r.Stand][1] : 0);
    if (leeg(r.Naam)) r.Naam = r.Email ?? '';
    r.Klant = r.Klant ?? '';
    r.Factuur = r.Factuur ?? '';
    return r;
  }

  function knop(id, tekst, titel, klasse = 'btn small') {
    return el('button', { type: 'button', klasse, id, tekst, title: titel || null });
  }

  function opbouwen() {
    main = schermTab('woo', t('Webwinkel', 'Web shop', 'Webshop'), 'woo');
    const tabKnop = document.querySelector('#tabs [data-tab="woo"]');
    if (tabKnop) tabKnop.hidden = true;
    const filters = el('div', { klasse: 'woo-filters', role: 'group' }, FILTERS.map(([s]) => {
      const b = knop('wooFilter-' + s, '');
      b.dataset.filter = s;
      b.onclick = () => { filter = s; opslagZetten('woo.filter', s); filterToepassen(); };
      return b;
    }));
    const sel = el('select', { klasse: 'fld', id: 'wooBedrijf', title: t('Bedrijf', 'Company', 'Unternehmen'), hidden: true });
    sel.onchange = () => {
      bedrijf = Number(sel.value);
      opslagZetten('woo.bedrijf', bedrijf);
      rijen = [];
      grid.setData([]);
      laad();
    };
    const ophalen = knop('wooOphalen', t('Bestellingen ophalen', 'Fetch orders', 'Bestellungen abrufen'),
      t('Nieuwe en gewijzigde bestellingen ophalen (F5)', 'Fetch new and changed orders (F5)', 'Neue und geänderte Bestellungen abrufen (F5)'), 'btn small primary');
    ophalen.onclick = ophalenNu;
    const producten = knop('wooProducten', t('Producten en voorraad…', 'Products and stock…', 'Produkte und Bestand…'),
      t('Producten, prijzen en voorraad vergelijken met de winkel; eerst een voorbeeld', 'Compare products, prices and stock with the shop; preview first',
        'Produkte, Preise und Bestand mit dem Shop vergleichen; zuerst eine Vorschau'));
    producten.onclick = () => productenOpenen();
    const logboek = knop('wooLogboek', t('Logboek', 'Log', 'Protokoll'));
    logboek.onclick = logboekOpenen;
    const instKnop = knop('wooInst', '⚙', t('Instellingen van de webwinkel', 'Web shop settings', 'Webshop-Einstellungen'));
    instKnop.setAttribute('aria-label', t('Instellingen', 'Settings', 'Einstellungen'));
    instKnop.onclick = instellingenOpenen;

    const zoek = el('input', { type: 'search', klasse: 'fld woo-zoek', id: 'wooZoek',
      placeholder: t('Zoeken in bestellingen…  (Ctrl+F)', 'Search orders…  (Ctrl+F)', 'Bestellungen durchsuchen…  (Strg+F)') });
    const zoekLater = debounce(() => zoeken(zoek.value), 60);
    zoek.addEventListener('input', zoekLater);
    zoek.addEventListener('keydown', e => {
      if (e.key === 'Escape') { e.preventDefault(); zoek.value = ''; zoeken(''); }
      else if (e.key === 'ArrowDown' || e.key === 'Enter') { e.preventDefault(); grid.scroll.focus(); }
    });
    const alles = knop('wooAlles', t('Alles factureren', 'Invoice all', 'Alle abrechnen'), null, 'btn small primary');
    alles.onclick = () => factureer(rijen.filter(r => r.Stand === 'nieuw').map(r => r.ID));
    const kolommen = knop('wooKolommen', t('Kolommen', 'Columns', 'Spalten'), t('Kolommen kiezen', 'Choose columns', 'Spalten wählen'));
    kolommen.onclick = () => grid.openChooser(kolommen);

    const gridEl = el('div', { klasse: 'woo-grid' });
    const uitleg = el('div', { klasse: 'woo-uitleg', hidden: true });
    main.append(
      el('div', { klasse: 'woo-balk woo-kop' },
        el('h2', { klasse: 'titel', tekst: t('Webwinkel', 'Web shop', 'Webshop') }), sel, filters,
        el('span', { klasse: 'pill woo-chip' }), el('span', { klasse: 'woo-vul' }), ophalen, producten, logboek, instKnop),
      uitleg,
      el('div', { klasse: 'woo-lijf' },
        el('div', { klasse: 'woo-lijst' },
          el('div', { klasse: 'woo-balk' },
            el('h3', { tekst: t('Bestellingen', 'Orders', 'Bestellungen') }), el('span', { klasse: 'muted woo-telling' }),
            zoek, el('span', { klasse: 'woo-vul' }), alles, kolommen),
          gridEl),
        el('div', { klasse: 'woo-detail' })));

    grid = new Grid(gridEl, {
      id: 'woo', key: 'ID', columns: KOLOMMEN(), footer: true, sort: { field: 'DatumD', dir: -1 },
      emptyText: t('Geen bestellingen', 'No orders', 'Keine Bestellungen'),
      onFocus: r => { toonDetail(r); },
      onOpen: r => openen(r),
    });

    wijzigingenVolgen(new Set(['woo', 'factuur', 'klant']), zichtbaar, () => laad(), () => { verouderd = true; }, 'woo');
    lijstVolgt('woo.instellingen', ['woo'], { laad: () => laadInst().then(() => { if (instZichtbaar()) instTeken(); }) });
    filterknoppenZetten();
    knoppenZetten();
  }

  function zichtbaar() { return !!main && !main.hidden; }

  function filterknoppenZetten() { filterknoppenTekenen(main, FILTERS, rijen, filter, 'woo-aantal'); }
  function filterFunctie() {
    const f = FILTERS.find(x => x[0] === filter) || FILTERS[0];
    return f[0] === 'alle' ? null : f[2];
  }
  function filterToepassen() {
    grid.setFilter(filterFunctie());
    filterknoppenZetten();
    tellingZetten();
    focusHouden();
  }
  function zoeken(tekst) {
    grid.setSearch(tekst);
    tellingZetten();
    focusHouden();
  }
  function tellingZetten() {
    const n = rijen.length, v = grid.view.length;
    main.querySelector('.woo-telling').textContent = v === n ? intFmt(n)
      : t('{v} van {n}', '{v} of {n}', '{v} von {n}', { v: intFmt(v), n: intFmt(n) });
  }
  // The focus stays on its row when that row is still shown, else it moves to the first.
  function focusHouden() {
    const r = grid.focusedKey !== null ? grid.byKey(grid.focusedKey) : null;
    if (r) return;
    grid.setFocus(grid.view[0] ? grid.view[0].ID : null, false);
  }

  function knoppenZetten() {
    if (!main) return;
    const w = winkel();
    main.querySelector('#wooOphalen').disabled = !w || !!bezig;
    main.querySelector('#wooProducten').disabled = !w;
    main.querySelector('#wooLogboek').disabled = !w;
    const n = rijen.reduce((s, r) => s + (r.Stand === 'nieuw' ? 1 : 0), 0);
    const alles = main.querySelector('#wooAlles');
    alles.disabled = !!bezig || n === 0;
    alles.textContent = n ? t('Alles factureren ({n})', 'Invoice all ({n})', 'Alle abrechnen ({n})', { n })
      : t('Alles factureren', 'Invoice all', 'Alle abrechnen');
  }

  function chipZetten() {
    if (!main) return;
    const chip = main.querySelector('.woo-chip');
    const w = winkel();
    chip.classList.remove('woo-groen', 'woo-bezig');
    chip.title = '';
    if (bezig === 'ophalen') { chip.textContent = t('Ophalen…', 'Fetching…', 'Abruf…'); chip.classList.add('woo-bezig'); }
    else if (bezig === 'factureren') { chip.textContent = t('Factureren…', 'Invoicing…', 'Abrechnen…'); chip.classList.add('woo-bezig'); }
    else if (w && w.heeftSleutels) {
      const naam = w.winkelNaam || String(w.url).replace(/^[a-z][a-z0-9+.-]*:\/\//i, '');
      chip.textContent = naam + (laatst ? ' · ' + t('opgehaald {d}', 'fetched {d}', 'abgerufen {d}', { d: datumTijd(laatst) }) : '');
      chip.title = w.url;
      chip.classList.add('woo-groen');
    } else chip.textContent = '';
    chip.hidden = !chip.textContent;
    knoppenZetten();
  }

  async function getoond() {
    await laadInst();
    if (verouderd || !geladenOoit) await laad();
    else chipZetten();
    if (grid && main.querySelector('.woo-lijf').hidden === false) grid.scroll.focus();
  }

  function uitlegTonen(w) {
    const u = main.querySelector('.woo-uitleg');
    const b = gekozenBedrijf();
    const instellen = knop('wooInstellen', t('Webwinkel instellen…', 'Set up web shop…', 'Webshop einrichten…'), null, 'btn primary');
    instellen.onclick = instellingenOpenen;
    // replaceChildren would write a null as the text "null": only the parts that are there.
    u.replaceChildren(...[
      el('p', { tekst: t('Koppel je WooCommerce-winkel: dan komen bestellingen hier binnen en maak je er in één klik een factuur van, met de klant, de regels en de btw zoals in de winkel. Producten, prijzen en voorraad houd je gelijk, met eerst een voorbeeld van wat er verandert.',
        'Link your WooCommerce shop: orders arrive here and you turn them into an invoice in one click, with the customer, lines and VAT as in the shop. Keep products, prices and stock in sync, with a preview of what changes first.',
        'Verbinden Sie Ihren WooCommerce-Shop: Bestellungen kommen hier an und werden mit einem Klick zur Rechnung, mit Kunde, Zeilen und MwSt. wie im Shop. Produkte, Preise und Bestand halten Sie abgeglichen, mit einer Vorschau der Änderungen.') }),
      b && w && !w.heeftSleutels ? el('p', { klasse: 'woo-geensleutels', tekst: t('De sleutels van de winkel staan niet op deze computer.',
        'The shop keys are not on this computer.', 'Die Schlüssel des Shops sind nicht auf diesem Computer.') }) : null,
      instellen].filter(Boolean));
    u.hidden = false;
    main.querySelector('.woo-lijf').hidden = true;
  }

  async function laad() {
    if (!main) return;
    const nr = ++seq;
    verouderd = false;
    const w = winkel();
    if (!w || !w.heeftSleutels) {
      uitlegTonen(w);
      laatst = null;
      chipZetten();
      return;
    }
    main.querySelector('.woo-uitleg').hidden = true;
    main.querySelector('.woo-lijf').hidden = false;
    const lijst = main.querySelector('.woo-lijst');
    const dim = setTimeout(() => { if (nr === seq) lijst.classList.add('woo-laadt'); }, 150);
    let a;
    try {
      a = await api('woo_bestellingen', { bedrijf, filter: 'alle' });
    } catch (e) {
      if (nr === seq) { showError(e); clearTimeout(dim); lijst.classList.remove('woo-laadt'); }
      return;
    }
    if (nr !== seq) return;
    clearTimeout(dim);
    lijst.classList.remove('woo-laadt');
    geladenOoit = true;
    laatst = a.laatstOpgehaald ?? null;
    rijen = toObjects(a.rijen).map(rijVoorbereiden);
    const vorige = grid.focusedKey;
    const scroll = grid.scroll.scrollTop;
    grid.filter = filterFunctie();
    grid.setData(rijen);
    filterknoppenZetten();
    tellingZetten();
    if (vorige !== null && grid.byKey(vorige)) {
      grid.scroll.scrollTop = scroll;
      grid.setFocus(vorige, false);
    } else {
      grid.setFocus(grid.view[0] ? grid.view[0].ID : null, false);
    }
    chipZetten();
  }

  // ---------------------------------------------------------------------------------------
  // The detail pane

  function vak(titel, ...inhoud) {
    return el('div', { klasse: 'woo-vak' }, el('h4', { tekst: titel }), ...inhoud);
  }

  async function toonDetail(r) {
    const nr = ++detailSeq;
    const pane = main.querySelector('.woo-detail');
    if (!r) {
      pane.replaceChildren(el('p', { klasse: 'muted', tekst: t('Kies een bestelling', 'Select an order', 'Wählen Sie eine Bestellung') }));
      return;
    }
    let d;
    try {
      d = await api('woo_bestelling', { id: r.ID });
    } catch (e) {
      if (nr === detailSeq) pane.replaceChildren(el('div', { klasse: 'woo-let', tekst: foutTekst(e) }));
      return;
    }
    if (nr !== detailSeq) return;
    pane.replaceChildren(...detailInhoud(r, d));
  }

  function detailInhoud(r, d) {
    const k = d.kop || {};
    const valuta = k.Valuta || r.Valuta;
    const uit = [];
    uit.push(el('div', { klasse: 'woo-dkop' }, el('h3', { tekst: '#' + (k.Nummer ?? r.Nummer) }),
      el('span', { klasse: 'badge ' + statusKleur(k.Status), tekst: statusTekst(k.Status) })));
    const grijs = [datumTijd(k.Datum)];
    if (k.Betaalwijze) grijs.push(k.Betaalwijze);
    if (k.BetaaldOp) grijs.push(t('betaald {d}', 'paid {d}', 'bezahlt {d}', { d: datumTijd(k.BetaaldOp) }));
    uit.push(el('div', { klasse: 'muted', tekst: grijs.join(' · ') }));
    if (r.LetOp) {
      uit.push(el('div', { klasse: 'woo-let', tekst: t('Deze bestelling is in de winkel {s}, maar er is al een factuur. Maak zo nodig een creditfactuur.',
        'This order was {s} in the shop, but it has already been invoiced. Create a credit note if needed.',
        'Diese Bestellung wurde im Shop {s}, ist aber schon abgerechnet. Erstellen Sie bei Bedarf eine Gutschrift.', { s: statusTekst(k.Status).toLowerCase() }) }));
    }

    // The customer in ZEV.
    const klant = [];
    if (d.factuur) {
      const f = d.factuur;
      const openKnop = knop('wooFactuurOpenenKlein', t('Openen', 'Open', 'Öffnen'));
      openKnop.onclick = () => factuurOpenen({ CardsHandle: f.CardsHandle, FullCardID: f.FullCardID });
      klant.push(el('div', { klasse: 'woo-naam', tekst: r.Klant || (d.klant && d.klant.naam) || '' }),
        el('div', { klasse: 'muted' }, t('Factuur {f}', 'Invoice {f}', 'Rechnung {f}', { f: f.FullCardID }) + ' · ' + geld(f.TotaalBedragInclBTW, valuta) + ' ', openKnop));
    } else {
      if (d.klant) {
        klant.push(el('div', { klasse: 'woo-naam' }, d.klant.naam || '', ' ', el('span', { klasse: 'muted', tekst: d.klant.hoeTekst || '' })));
      } else if (d.klantenAanmaken) {
        klant.push(el('div', { klasse: 'woo-naam' }, t('Nieuwe klant', 'New customer', 'Neuer Kunde'), ' ',
          el('span', { klasse: 'muted', tekst: t('wordt bij het factureren aangemaakt uit de bestelling', 'is created from the order when invoicing', 'wird beim Abrechnen aus der Bestellung angelegt') })));
      } else {
        klant.push(el('div', { klasse: 'woo-naam' }, t('Nog geen klant', 'No customer yet', 'Noch kein Kunde'), ' ',
          el('span', { klasse: 'muted', tekst: t('kies een klant om te kunnen factureren', 'choose a customer to be able to invoice', 'wählen Sie einen Kunden, um abrechnen zu können') })));
      }
      const ander = knop('wooAndereKlant', t('Andere klant…', 'Other customer…', 'Anderer Kunde…'));
      ander.onclick = () => andereKlant(r, d);
      klant.push(ander);
    }
    uit.push(vak(t('Klant in ZEV', 'Customer in ZEV', 'Kunde in ZEV'), ...klant));

    // Billing address.
    const adres = [k.Bedrijf, [k.Voornaam, k.Achternaam].filter(x => !leeg(x)).join(' '), k.Adres, k.Adres2,
      [k.Postcode, k.Plaats].filter(x => !leeg(x)).join('  '), k.Land && k.Land !== 'NL' ? k.Land : ''].filter(x => !leeg(x));
    const fa = [el('div', { klasse: 'woo-adres', tekst: adres.length ? adres.join('\n') : '–' })];
    if (k.Email) fa.push(el('div', {}, el('a', { href: 'mailto:' + k.Email, tekst: k.Email })));
    if (k.Telefoon) fa.push(el('div', { tekst: k.Telefoon }));
    if (k.BtwNummer) fa.push(el('div', { tekst: t('Btw-nummer', 'VAT number', 'USt-IdNr.') + ' ' + k.BtwNummer }));
    uit.push(vak(t('Factuuradres', 'Billing address', 'Rechnungsadresse'), ...fa));

    if ((k.BezorgAdres || k.BezorgPostcode) && (k.BezorgAdres !== k.Adres || k.BezorgPostcode !== k.Postcode)) {
      const b = [k.BezorgBedrijf, k.BezorgNaam, k.BezorgAdres, k.BezorgAdres2,
        [k.BezorgPostcode, k.BezorgPlaats].filter(x => !leeg(x)).join('  ')].filter(x => !leeg(x));
      uit.push(vak(t('Bezorgadres', 'Delivery address', 'Lieferadresse'), el('div', { klasse: 'woo-adres', tekst: b.join('\n') })));
    }
    if (!leeg(k.KlantNotitie)) {
      const notitie = window.Rijk && typeof Rijk.kaal === 'function' ? Rijk.kaal(String(k.KlantNotitie)) : String(k.KlantNotitie);
      uit.push(vak(t('Opmerking van de klant', 'Customer note', 'Anmerkung des Kunden'), el('div', { klasse: 'woo-notitie', tekst: notitie })));
    }

    // What the invoice will hold.
    const regels = Array.isArray(d.regels) ? d.regels : [];
    const soortTekst = s => (s === 'verzending' ? t('verzending', 'shipping', 'Versand') : s === 'toeslag' ? t('toeslag', 'fee', 'Gebühr') : s);
    const tbody = el('tbody', {}, regels.map(g => {
      const oms = [el('div', {}, g.omschrijving || '', g.soort !== 'product' ? el('span', { klasse: 'muted', tekst: ' ' + soortTekst(g.soort) }) : null)];
      if (g.product) {
        oms.push(el('div', { klasse: 'muted woo-sub', title: t('Gekoppeld product in ZEV', 'Linked product in ZEV', 'Verknüpftes Produkt in ZEV'),
          tekst: '↳ ' + (g.product.code || g.product.omschrijving || '') }));
      } else if (g.sku) {
        oms.push(el('div', { klasse: 'muted woo-sub', tekst: '↳ SKU ' + g.sku }));
      }
      if (Number(g.korting) > 0.004) oms.push(el('div', { klasse: 'muted woo-sub', tekst: t('korting {b}', 'discount {b}', 'Rabatt {b}', { b: fmtMoney(g.korting, valuta) }) }));
      return el('tr', {}, el('td', {}, oms), el('td', { klasse: 'num', tekst: aantalFmt(g.aantal) }),
        el('td', { klasse: 'num', tekst: aantalFmt(g.pct) + '%',
          title: g.tariefUitWinkel ? t('Tarief uit de winkel', 'Rate from the shop', 'Satz aus dem Shop') : t('Uit de bedragen', 'From the amounts', 'Aus den Beträgen') }),
        el('td', { klasse: 'num', tekst: fmtMoney(g.incl, valuta) }));
    }));
    const excl = Number(d.totaalExcl) || 0, btw = Number(d.totaalBtw) || 0;
    const tabel = el('table', { klasse: 'woo-regels' },
      el('thead', {}, el('tr', {}, el('th', {}), el('th', { klasse: 'num', tekst: t('Aantal', 'Qty', 'Menge') }),
        el('th', { klasse: 'num', tekst: t('Btw', 'VAT', 'MwSt.') }), el('th', { klasse: 'num', tekst: t('Incl.', 'Incl.', 'Brutto') }))),
      tbody,
      el('tfoot', {}, el('tr', {}, el('td', { colspan: '3', tekst: t('Totaal (btw {b})', 'Total (VAT {b})', 'Summe (MwSt. {b})', { b: fmtMoney(btw, valuta) }) }),
        el('td', { klasse: 'num', tekst: fmtMoney(Math.round((excl + btw) * 100) / 100, valuta) }))));
    const opFactuur = [tabel];
    if (!leeg(k.Kortingsbonnen)) opFactuur.push(el('div', { klasse: 'muted', tekst: t('Kortingsbon: {c}', 'Coupon: {c}', 'Gutschein: {c}', { c: k.Kortingsbonnen }) }));
    const verschil = Math.abs(excl + btw - (Number(k.Totaal) || 0));
    if (verschil >= 0.0099999) {
      opFactuur.push(el('div', { klasse: 'woo-let woo-verschil', tekst: t('Let op: de regels tellen op tot {r}, de winkel zegt {w}.',
        'Note: the lines add up to {r}, the shop says {w}.', 'Achtung: Die Zeilen ergeben {r}, der Shop sagt {w}.',
        { r: fmtMoney(excl + btw, valuta), w: fmtMoney(k.Totaal, valuta) }) }));
    }
    uit.push(vak(t('Op de factuur', 'On the invoice', 'Auf der Rechnung'), ...opFactuur));

    uit.push(el('div', { klasse: 'woo-knoppen' }, detailKnoppen(r, d, k)));
    return uit;
  }

  // The order's buttons: open its invoice, or invoice it (also when its shop status is not
  // one to invoice) and handle it without an invoice or back again.
  function detailKnoppen(r, d, k) {
    const knoppen = [];
    if (d.factuur) {
      const b = knop('wooFactuurOpenen', t('Factuur openen', 'Open invoice', 'Rechnung öffnen'), null, 'btn primary');
      b.onclick = () => factuurOpenen({ CardsHandle: d.factuur.CardsHandle, FullCardID: d.factuur.FullCardID });
      knoppen.push(b);
    } else {
      if (d.teFactureren) {
        const b = knop('wooFactureren', t('Factureren', 'Invoice', 'Abrechnen'), null, 'btn primary');
        b.onclick = () => factureer([r.ID]);
        knoppen.push(b);
      } else if (r.Stand === 'wacht' && !NOOIT_VERKOOP.has(k.Status)) {
        const b = knop('wooTochFactureren', t('Toch factureren', 'Invoice anyway', 'Trotzdem abrechnen'),
          t('De status in de winkel staat niet bij "te factureren" (Instellingen → WooCommerce)', 'The shop status is not set to "to invoice" (Settings → WooCommerce)',
            'Der Shop-Status ist nicht "abzurechnen" (Einstellungen → WooCommerce)'), 'btn');
        b.onclick = () => factureer([r.ID]);
        knoppen.push(b);
      }
      if (r.Stand === 'afgehandeld') {
        const b = knop('wooTerug', t('Weer te factureren', 'Back to invoice', 'Wieder abrechnen'), null, 'btn');
        b.onclick = () => afhandelen(r, false);
        knoppen.push(b);
      } else {
        const b = knop('wooAfhandelen', t('Afhandelen zonder factuur', 'Handle without invoice', 'Ohne Rechnung erledigen'),
          t('Geen factuur maken (bijvoorbeeld al met de hand gefactureerd)', 'Do not create an invoice (e.g. already invoiced by hand)',
            'Keine Rechnung erstellen (z. B. schon von Hand abgerechnet)'), 'btn');
        b.onclick = () => afhandelen(r, true);
        knoppen.push(b);
      }
    }
    return knoppen;
  }

  // ---------------------------------------------------------------------------------------
  // Actions of the tab

  function factuurOpenen(rij) {
    if (window.Factuur && typeof Factuur.open === 'function') Factuur.open(rij);
  }

  function openen(r) {
    if (!r) return;
    if (r.CardsHandle) factuurOpenen({ CardsHandle: r.CardsHandle, FullCardID: r.Factuur });
    else if (r.Stand === 'nieuw') factureer([r.ID]);
  }

  async function factureer(ids) {
    if (bezig || !ids.length) return;
    if (ids.length > 1 && !await bevestig(t('{n} bestellingen factureren? Klanten die er nog niet zijn, worden aangemaakt; betaald in de winkel wordt meteen als betaling geboekt.',
      'Invoice {n} orders? Customers that do not exist yet are created; orders paid in the shop get a payment right away.',
      '{n} Bestellungen abrechnen? Noch nicht vorhandene Kunden werden angelegt; im Shop bezahlte Bestellungen erhalten sofort eine Zahlung.', { n: ids.length }),
    { ja: t('Factureren', 'Invoice', 'Abrechnen'), titel: t('Webwinkel', 'Web shop', 'Webshop') })) return;
    if (bezig) return;
    bezig = 'factureren';
    chipZetten();
    try {
      const a = await api('woo_factureren', { ids });
      const gemaakt = Array.isArray(a.gemaakt) ? a.gemaakt : [];
      const fouten = Array.isArray(a.fouten) ? a.fouten : [];
      let m = gemaakt.length === 1 ? t('Factuur {f} gemaakt', 'Invoice {f} created', 'Rechnung {f} erstellt', { f: gemaakt[0].fullCardId })
        : t('{n} facturen gemaakt', '{n} invoices created', '{n} Rechnungen erstellt', { n: gemaakt.length });
      const afwijkend = gemaakt.filter(g => Math.abs(Number(g.verschil) || 0) >= 0.0099999).length;
      if (afwijkend) m += ' · ' + t('{n} wijken af van de winkel (zie logboek)', '{n} differ from the shop (see log)', '{n} weichen vom Shop ab (siehe Protokoll)', { n: afwijkend });
      if (fouten.length) m = (gemaakt.length ? m + ' · ' : '') + fouten.map(f => f.fout).join(' · ');
      toast(m, fouten.length || afwijkend ? 8000 : 3000);
      if (ids.length === 1 && gemaakt.length === 1) factuurOpenen({ CardsHandle: gemaakt[0].cardsHandle, FullCardID: gemaakt[0].fullCardId });
    } catch (e) {
      toast(foutTekst(e), 6000);
    } finally {
      bezig = '';
    }
    await laad();
    chipZetten();
  }

  async function andereKlant(r, d) {
    if (!window.Offertes || typeof Offertes.kiesKlant !== 'function') return;
    const k = await Offertes.kiesKlant(d && d.klant ? d.klant.id : r.KlantID, {
      titel: t('Klant voor bestelling #{n}', 'Customer for order #{n}', 'Kunde für Bestellung #{n}', { n: r.Nummer }),
      sub: t('Deze klant komt op de factuur (en volgende bestellingen van dezelfde winkelklant ook).',
        'This customer goes on the invoice (and on future orders of the same shop customer).',
        'Dieser Kunde kommt auf die Rechnung (und auf künftige Bestellungen desselben Shop-Kunden).'),
      knop: t('Koppelen', 'Link', 'Verknüpfen'),
    });
    if (k === null || k === undefined) return;
    const klantId = typeof k === 'object' ? k.KlantID : k;
    try {
      await api('woo_klant_koppelen', { id: r.ID, klantId });
    } catch (e) {
      toast(foutTekst(e), 5000);
    }
    await laad();
  }

  async function afhandelen(r, aan) {
    try {
      await api('woo_afhandelen', { ids: [r.ID], afgehandeld: aan });
    } catch (e) {
      toast(foutTekst(e), 5000);
    }
    await laad();
  }

  async function ophalenNu() {
    if (bezig || !winkel()) return;
    bezig = 'ophalen';
    chipZetten();
    try {
      const a = await api('woo_ophalen', { bedrijf, alles: false });
      toast(String(a.samenvatting ?? ''), 4000);
      if (Number(a.nieuw) > 0 && filter !== 'nieuw') { filter = 'nieuw'; opslagZetten('woo.filter', filter); }
    } catch (e) {
      toast(foutTekst(e), 9000);
    } finally {
      bezig = '';
    }
    await laad();
    chipZetten();
  }

  function instellingenOpenen() {
    if (window.Instellingen && typeof Instellingen.open === 'function') Instellingen.open('woocommerce');
  }

  // ---------------------------------------------------------------------------------------
  // The log book

  async function logboekOpenen() {
    if (!winkel()) return;
    let rijenLog;
    try {
      rijenLog = toObjects(await api('woo_logboek', { bedrijf }));
    } catch (e) {
      toast(foutTekst(e), 5000);
      return;
    }
    const lijnen = v => {
      try { const j = JSON.parse(String(v ?? '')); return Array.isArray(j) ? j : []; } catch (e) { return []; }
    };
    const inhoud = rijenLog.length ? el('table', { klasse: 'woo-log' },
      el('thead', {}, el('tr', {}, el('th', { tekst: t('Wanneer', 'When', 'Wann') }), el('th', { tekst: t('Wat', 'What', 'Was') }), el('th', {}),
        el('th', { tekst: t('Samenvatting', 'Summary', 'Zusammenfassung') }), el('th', { tekst: t('Door', 'By', 'Von') }))),
      el('tbody', {}, rijenLog.map(r => {
        const details = lijnen(r.Details);
        const samen = details.length
          ? el('details', {}, el('summary', { tekst: r.Samenvatting ?? '' }), el('ul', {}, details.map(x => el('li', { tekst: String(x) }))))
          : String(r.Samenvatting ?? '');
        return el('tr', { klasse: r.Gelukt ? null : 'woo-mislukt' },
          el('td', { klasse: 'woo-wanneer', tekst: datumTijd(r.Begin) }),
          el('td', { tekst: LOGSOORTEN[r.Soort] ? t(...LOGSOORTEN[r.Soort]) : String(r.Soort ?? '') }),
          el('td', { tekst: r.Gelukt ? '✓' : '✗' }), el('td', {}, samen), el('td', { tekst: r.Door ?? '' }));
      })))
      : el('p', { klasse: 'muted', tekst: t('Nog niets gebeurd', 'Nothing yet', 'Noch nichts') });
    Dialoog.open({
      titel: t('Logboek webwinkel', 'Web shop log', 'Webshop-Protokoll'),
      klasse: 'woo-logdlg',
      werk: false,
      inhoud: el('div', {}, el('div', { klasse: 'dlg-sub', tekst: t('Elke verbinding, ophaalronde, synchronisatie en factuur',
        'Every connection, fetch, sync and invoice', 'Jede Verbindung, jeder Abruf, Abgleich und jede Rechnung') }), inhoud),
      knoppen: [{ tekst: t('Sluiten', 'Close', 'Schließen'), annuleer: true, standaard: true }],
    });
  }

  // ---------------------------------------------------------------------------------------
  // The products and stock dialog

  const pd = { dlg: null, sub: null, rijen: [], keuzes: new Map(), antwoord: null, uitkomst: null, werkt: false, laadt: false };
  const keuzeSleutel = r => r.rij + ':' + r.soort;
  const GROEPEN = [
    ['nieuw', () => t('Alleen in de winkel', 'Only in the shop', 'Nur im Shop'), 'naarZev'],
    ['prijs', () => t('Prijs verschilt', 'Price differs', 'Preis unterschiedlich'), 'naarWinkel'],
    ['naam', () => t('Naam verschilt', 'Name differs', 'Name unterschiedlich'), null],
    ['voorraad', () => t('Voorraad', 'Stock', 'Bestand'), 'naarWinkel'],
  ];

  function keuzes(r) {
    const niets = ['', t('Niets doen', 'Do nothing', 'Nichts tun')];
    switch (r.soort) {
      case 'nieuw': return [niets, ['naarZev', t('Product aanmaken in ZEV', 'Create product in ZEV', 'Produkt in ZEV anlegen')]];
      case 'prijs': return [niets, ['naarWinkel', t('Prijs van ZEV naar de winkel', 'ZEV price to the shop', 'ZEV-Preis in den Shop')],
        ['naarZev', t('Prijs van de winkel naar ZEV', 'Shop price to ZEV', 'Shop-Preis nach ZEV')]];
      case 'naam': return [niets, ['naarZev', t('Naam van de winkel naar ZEV', 'Shop name to ZEV', 'Shop-Name nach ZEV')]];
      case 'voorraad': return [niets, ['naarWinkel', t('Voorraad van ZEV naar de winkel', 'ZEV stock to the shop', 'ZEV-Bestand in den Shop')],
        ...(leeg(r.winkel) ? [] : [['naarZev', t('Voorraad van de winkel naar ZEV (telling)', 'Shop stock to ZEV (count)', 'Shop-Bestand nach ZEV (Zählung)')]])];
      default: return [niets];
    }
  }

  // The rows of a reply; rows that are still there keep their choice, new ones start with
  // their suggestion (or with nothing when `opnieuw`).
  function rijenZetten(nieuw, opnieuw) {
    const oud = pd.keuzes;
    pd.keuzes = new Map();
    pd.rijen = Array.isArray(nieuw) ? nieuw : [];
    for (const r of pd.rijen) {
      const s = keuzeSleutel(r);
      const mag = keuzes(r).map(x => x[0]);
      let k = opnieuw ? '' : oud.has(s) ? oud.get(s) : (r.standaard || '');
      if (!mag.includes(k)) k = '';
      pd.keuzes.set(s, k);
    }
  }

  function waarden(r) {
    const getal = v => (leeg(v) ? '–' : aantalFmt(v));
    switch (r.soort) {
      case 'nieuw':
        return [geld(r.winkel) + (leeg(r.voorraad) ? '' : ' · ' + t('voorraad {v}', 'stock {v}', 'Bestand {v}', { v: aantalFmt(r.voorraad) })),
          t('btw {p} %', 'VAT {p} %', 'MwSt. {p} %', { p: aantalFmt(r.pct ?? 0) })];
      case 'prijs': return [geld(r.winkel), geld(r.zev)];
      case 'naam': return [String(r.winkel ?? '–'), String(r.zev ?? '–')];
      case 'voorraad': {
        let eigen = getal(r.zev);
        if (Number(r.open) > 0) eigen += ' ' + t('(− {o} besteld, nog niet gefactureerd → {d})', '(− {o} ordered, not yet invoiced → {d})',
          '(− {o} bestellt, noch nicht abgerechnet → {d})', { o: aantalFmt(r.open), d: aantalFmt(r.doel) });
        else if (!leeg(r.doel) && Number(r.doel) !== Number(r.zev)) eigen += ' ' + t('(naar de winkel: {d})', '(to the shop: {d})', '(an den Shop: {d})', { d: aantalFmt(r.doel) });
        return [leeg(r.winkel) ? t('niet bijgehouden', 'not tracked', 'nicht geführt') : getal(r.winkel), eigen];
      }
      default: return ['–', '–'];
    }
  }

  function pdTekenen() {
    if (!pd.dlg) return;
    const body = pd.dlg.body;
    const a = pd.antwoord;
    const delen = [];
    if (a) {
      const kop = el('div', { klasse: 'woo-pkop' }, t('{t} producten in de winkel, {g} gekoppeld aan ZEV. Prijzen zijn {i}.',
        '{t} products in the shop, {g} linked to ZEV. Prices are {i}.', '{t} Produkte im Shop, {g} mit ZEV verknüpft. Preise sind {i}.',
        { t: intFmt(a.totaal ?? 0), g: intFmt(a.gekoppeld ?? 0), i: a.prijzenInclBtw ? t('incl. btw', 'incl. VAT', 'inkl. MwSt.') : t('excl. btw', 'excl. VAT', 'ohne MwSt.') }));
      const nieuw = Array.isArray(a.nieuwGekoppeld) ? a.nieuwGekoppeld : [];
      if (nieuw.length) {
        kop.append(' ', el('span', { klasse: 'pill woo-groen woo-sku', title: nieuw.join('\n'),
          tekst: t('{n} nieuw gekoppeld op SKU', '{n} newly linked by SKU', '{n} neu über SKU verknüpft', { n: nieuw.length }) }));
      }
      delen.push(kop);
    }
    if (!pd.rijen.length) {
      delen.push(el('p', { klasse: 'woo-gelijk', tekst: t('Winkel en ZEV zijn gelijk: er is niets bij te werken.', 'Shop and ZEV match: there is nothing to update.',
        'Shop und ZEV stimmen überein: es gibt nichts zu aktualisieren.') }));
    } else {
      const tbody = el('tbody');
      for (const [soort, label, alles] of GROEPEN) {
        const groep = pd.rijen.filter(r => r.soort === soort);
        if (!groep.length) continue;
        const kies = waarde => { for (const r of groep) if (keuzes(r).some(x => x[0] === waarde)) pd.keuzes.set(keuzeSleutel(r), waarde); pdTekenen(); };
        tbody.append(el('tr', { klasse: 'woo-groep', 'data-groep': soort }, el('td', { colspan: '5' },
          el('b', { tekst: label() }), ' ', el('span', { klasse: 'muted', tekst: '(' + intFmt(groep.length) + ')' }), ' ',
          alles ? el('button', { type: 'button', klasse: 'btn small woo-alles', tekst: t('Alles kiezen', 'Select all', 'Alle wählen'), onclick: () => kies(alles) }) : null,
          el('button', { type: 'button', klasse: 'btn small woo-niets', tekst: t('Niets', 'None', 'Keine'), onclick: () => kies('') }))));
        for (const r of groep) {
          const [w, z] = waarden(r);
          let eigen;
          if (!leeg(r.productId)) eigen = String(r.productCode || r.omschrijving || '#' + r.productId);
          else eigen = el('button', { type: 'button', klasse: 'btn small woo-koppel', tekst: t('Koppelen…', 'Link…', 'Verknüpfen…'), onclick: () => koppelen(r) });
          const sel = el('select', { klasse: 'fld woo-keuze' }, keuzes(r).map(([v, tekst]) => el('option', { value: v, tekst })));
          sel.value = pd.keuzes.get(keuzeSleutel(r)) || '';
          sel.onchange = () => { pd.keuzes.set(keuzeSleutel(r), sel.value); voetZetten(); };
          tbody.append(el('tr', { 'data-rij': keuzeSleutel(r) },
            el('td', {}, el('div', { tekst: r.naam ?? '' }), r.sku ? el('div', { klasse: 'muted', tekst: r.sku }) : null,
              r.waarschuwing ? el('div', { klasse: 'woo-waarschuwing', tekst: String(r.waarschuwing) }) : null),
            el('td', {}, eigen), el('td', { tekst: w }), el('td', { tekst: z }), el('td', {}, sel)));
        }
      }
      delen.push(el('table', { klasse: 'woo-ptabel' },
        el('thead', {}, el('tr', {}, ...[t('Product in de winkel', 'Product in the shop', 'Produkt im Shop'), t('In ZEV', 'In ZEV', 'In ZEV'),
          t('Winkel', 'Shop', 'Shop'), 'ZEV', t('Wat doen?', 'Action', 'Aktion')].map(x => el('th', { tekst: x })))), tbody));
    }
    if (pd.uitkomst) {
      const u = pd.uitkomst;
      const det = el('details', { klasse: 'woo-uitkomst ' + (u.mislukt ? 'woo-amber' : 'woo-groen'), open: !!u.mislukt },
        el('summary', {}, el('b', { tekst: String(u.samenvatting ?? '') }), ' ', t('Details', 'Details', 'Details')),
        el('ul', {}, (Array.isArray(u.details) ? u.details : []).map(x => el('li', { tekst: String(x) }))));
      delen.push(det);
    }
    body.replaceChildren(pd.sub, ...delen);
    voetZetten();
  }

  function voetZetten() {
    if (!pd.dlg) return;
    const n = [...pd.keuzes.values()].filter(Boolean).length;
    const v = pd.dlg.voet;
    v.querySelector('.woo-gekozen').textContent = t('{n} gekozen', '{n} selected', '{n} gewählt', { n });
    const uit = v.querySelector('#wooUitvoeren');
    uit.disabled = !n || pd.werkt || pd.laadt;
    uit.textContent = pd.werkt ? t('Bezig…', 'Working…', 'Läuft…') : t('Uitvoeren', 'Apply', 'Ausführen');
  }

  async function productenOpenen() {
    if (pd.dlg || !winkel()) return;
    pd.rijen = [];
    pd.keuzes = new Map();
    pd.antwoord = null;
    pd.uitkomst = null;
    pd.werkt = false;
    pd.laadt = true;
    const sluit = () => { if (!pd.werkt && pd.dlg) pd.dlg.sluit(undefined); };
    const dlg = Dialoog.open({
      titel: t('Producten en voorraad', 'Products and stock', 'Produkte und Bestand'),
      klasse: 'woo-pdlg',
      // The choices of one run of changes hold no work; what is typed in it is the frame's.
      werk: false,
      inhoud: el('p', { klasse: 'muted', tekst: t('Producten ophalen uit de winkel…', 'Fetching products from the shop…', 'Produkte werden aus dem Shop abgerufen…') }),
      knoppen: [],
      opAnnuleren: sluit,
      bijSluiten: () => { pd.dlg = null; if (grid && zichtbaar()) grid.scroll.focus(); },
    });
    pd.dlg = dlg;
    dlg.kruis.title = t('Sluiten (Esc)', 'Close (Esc)', 'Schließen (Esc)');
    const sub = el('div', { klasse: 'dlg-sub', tekst: t('Eerst kijken, dan kiezen: er verandert niets tot je op Uitvoeren klikt.',
      'Look first, then choose: nothing changes until you click Apply.', 'Erst ansehen, dann wählen: nichts ändert sich, bis Sie auf Ausführen klicken.') });
    pd.sub = sub;
    dlg.body.prepend(sub);
    const uitvoerKnop = el('button', { type: 'button', klasse: 'btn primary', id: 'wooUitvoeren', tekst: t('Uitvoeren', 'Apply', 'Ausführen'), onclick: uitvoeren });
    dlg.voet.append(el('span', { klasse: 'muted woo-gekozen' }), el('span', { klasse: 'woo-vul' }),
      el('button', { type: 'button', klasse: 'btn', id: 'wooSluiten', tekst: t('Sluiten', 'Close', 'Schließen'), onclick: sluit }), uitvoerKnop);
    dlg.voet.hidden = false;
    voetZetten();
    let a;
    try {
      a = await api('woo_producten_voorbeeld', { bedrijf });
    } catch (e) {
      pd.laadt = false;
      if (pd.dlg === dlg) { dlg.body.replaceChildren(sub, el('p', { klasse: 'woo-rood', tekst: foutTekst(e) })); voetZetten(); }
      return;
    }
    pd.laadt = false;
    if (pd.dlg !== dlg) return;
    pd.antwoord = a;
    rijenZetten(a.verschillen, false);
    pdTekenen();
  }

  async function koppelen(r) {
    const productId = await productKiezen(r);
    if (productId === undefined || productId === null || !pd.dlg) return;
    try {
      const a = await api('woo_product_koppelen', { rij: r.rij, productId });
      rijenZetten(a.verschillen, false);
      pdTekenen();
    } catch (e) {
      toast(foutTekst(e), 5000);
    }
  }

  async function uitvoeren() {
    if (pd.werkt || !pd.dlg) return;
    const acties = pd.rijen.filter(r => pd.keuzes.get(keuzeSleutel(r))).map(r => ({ rij: r.rij, soort: r.soort, richting: pd.keuzes.get(keuzeSleutel(r)) }));
    if (!acties.length) return;
    const naarWinkel = acties.filter(x => x.richting === 'naarWinkel').length;
    if (naarWinkel && !await bevestig(t('{n} wijzigingen gaan naar de webwinkel (prijzen of voorraad die klanten zien). Doorgaan?',
      '{n} changes go to the web shop (prices or stock customers see). Continue?', '{n} Änderungen gehen an den Webshop (Preise oder Bestand, die Kunden sehen). Fortfahren?', { n: naarWinkel }),
    { ja: t('Uitvoeren', 'Apply', 'Ausführen'), titel: t('Webwinkel bijwerken', 'Update web shop', 'Webshop aktualisieren') })) return;
    if (pd.werkt || !pd.dlg) return;
    pd.werkt = true;
    voetZetten();
    try {
      const a = await api('woo_producten_uitvoeren', { bedrijf, acties });
      pd.uitkomst = { samenvatting: a.samenvatting, details: a.details, mislukt: Number(a.mislukt) > 0 };
      pd.antwoord = Object.assign({}, pd.antwoord, { gekoppeld: a.gekoppeld, totaal: a.totaal });
      rijenZetten(a.verschillen, true);
    } catch (e) {
      pd.uitkomst = { samenvatting: foutTekst(e), details: [], mislukt: true };
    } finally {
      pd.werkt = false;
    }
    pdTekenen();
  }

  // The product picker: a ProductID, or undefined.
  function productKiezen(r) {
    const zoek = el('input', { type: 'search', klasse: 'fld woo-pzoek', placeholder: t('Zoek op code of omschrijving', 'Search by code or description', 'Suche nach Code oder Beschreibung') });
    zoek.value = r.sku || '';
    const lijst = el('div', { klasse: 'woo-plijst' });
    let nr = 0;
    let dlg = null;
    const zoeken = async () => {
      const mijn = ++nr;
      let gevonden = [];
      try {
        gevonden = toObjects(await api('producten', { zoek: zoek.value }));
      } catch (e) {
        if (mijn === nr) toast(foutTekst(e), 4000);
        gevonden = [];
      }
      if (mijn !== nr) return;
      lijst.replaceChildren(...(gevonden.length ? gevonden.slice(0, 100).map(p => el('button', {
        type: 'button', klasse: 'woo-product', onclick: () => dlg.sluit(p.ProductID),
      }, el('b', { tekst: String(p.ProductCode ?? '') }), ' ', String(p.Omschrijving ?? ''))) : [el('p', { klasse: 'muted', tekst: t('Geen product gevonden', 'No product found', 'Kein Produkt gefunden') })]));
    };
    zoek.addEventListener('input', debounce(zoeken, 150));
    dlg = Dialoog.open({
      titel: t('Koppelen aan een product', 'Link to a product', 'Mit einem Produkt verknüpfen'),
      klasse: 'woo-pickdlg',
      // A choice in a list to search holds no work; what is typed in its search is the frame's.
      werk: false,
      inhoud: el('div', {}, el('div', { klasse: 'dlg-sub', tekst: String(r.naam ?? '') + (r.sku ? ' · SKU ' + r.sku : '') }), zoek, lijst),
      knoppen: [],
    });
    zoek.focus();
    zoek.select();
    zoeken();
    return dlg.klaar;
  }

  // ---------------------------------------------------------------------------------------
  // The WooCommerce section of the settings

  // `concept`: what was typed into the section's fields, kept when saving them failed, so that
  // the section drawn anew shows it again.
  const ist = { bedrijf: null, melding: '', fout: '', werkt: false, concept: null, basis: null };
  // The section's fields as they stand, or null while they are not drawn.
  function instVelden() {
    const p = $('instWoo');
    if (!p || !$('wooIUrl')) return null;
    return {
      bedrijf: ist.bedrijf, url: $('wooIUrl').value, sleutel: $('wooISleutel').value, geheim: $('wooIGeheim').value,
      prijzenInclBtw: $('wooIIncl').checked, klantenAanmaken: $('wooIKlanten').checked, factuurDatum: $('wooIDatum').value,
      bestellingenVanaf: $('wooIVanaf').value, teFactureren: [...p.querySelectorAll('[data-status]')].filter(v => v.checked).map(v => v.dataset.status),
    };
  }
  // What the stored settings of the chosen shop put into those fields (in answer `a` of
  // woo_instellingen, by default the last one read).
  function instOpgeslagen(a = inst) {
    const b = a && Array.isArray(a.bedrijven) ? a.bedrijven.find(x => x.bedrijf === ist.bedrijf) : null;
    const w = (b && b.winkel) || {};
    return {
      bedrijf: ist.bedrijf, url: w.url || '', sleutel: '', geheim: '', prijzenInclBtw: w.prijzenInclBtw ?? true, klantenAanmaken: w.klantenAanmaken ?? true,
      factuurDatum: w.factuurDatum === 'vandaag' ? 'vandaag' : 'bestelling', bestellingenVanaf: w.bestellingenVanaf || '',
      teFactureren: Array.isArray(w.teFactureren) ? w.teFactureren : ['processing', 'completed'],
    };
  }
  // The section holds what was typed and not stored: its fields against what they were drawn
  // from (`ist.basis`), which a read while they hold work does not change.
  // The statuses as a set: the boxes stand in their own order.
  const instVorm = w => JSON.stringify(Object.assign({}, w, { teFactureren: (w.teFactureren || []).slice().sort() }));
  function instGewijzigd() {
    const nu = instVelden() || ist.concept;
    return !!nu && instVorm(nu) !== instVorm(ist.basis || instOpgeslagen());
  }
  // The section beside what is stored meanwhile (the settings frame merges the two); keys typed
  // are the user's alone (none is ever read).
  const instStand = {
    gelezen: () => ist.basis || instOpgeslagen(),
    invoer: () => instVelden() || ist.concept,
    lezen: async () => { const a = await api('woo_instellingen', {}); return { waarden: instOpgeslagen(a), a }; },
    aannemen: (g, w) => {
      inst = g.a;
      ist.basis = instOpgeslagen(g.a);
      ist.concept = Object.assign({}, w, { bedrijf: ist.bedrijf });
      instTeken();
    },
    gelijk: (k, a, b) => (k === 'teFactureren' ? instVorm({ teFactureren: a }) === instVorm({ teFactureren: b })
      : typeof a === 'string' || typeof b === 'string' ? String(a ?? '').trim() === String(b ?? '').trim() : (a ?? null) === (b ?? null)),
    naam: k => ({ url: t('Adres van de winkel', 'Shop address', 'Shop-Adresse'), sleutel: 'Consumer key', geheim: 'Consumer secret',
      prijzenInclBtw: t('Prijzen in de winkel', 'Shop prices', 'Shop-Preise'), teFactureren: t('Factureren bij status', 'Invoice at status', 'Abrechnen bei Status'),
      factuurDatum: t('Factuurdatum', 'Invoice date', 'Rechnungsdatum'), klantenAanmaken: t('Klanten', 'Customers', 'Kunden'),
      bestellingenVanaf: t('Bestellingen vanaf', 'Orders from', 'Bestellungen ab') })[k] || k,
    tonen: (k, w) => (typeof w === 'boolean' ? (w ? t('aan', 'on', 'an') : t('uit', 'off', 'aus')) : Array.isArray(w) ? w.map(statusTekst).join(', ')
      : k === 'sleutel' || k === 'geheim' ? '' : String(w ?? '')),
  };
  const instZichtbaar = () => { const p = $('instWoo'); return !!p && !p.hidden; };

  async function instToon() {
    // Shown again: what was typed and not stored stays; else the stored values.
    ist.concept = instGewijzigd() ? instVelden() || ist.concept : null;
    await laadInst();
    instTeken();
  }

  function instTeken() {
    const p = $('instWoo');
    if (!p) return;
    const kop = el('h2', { tekst: 'WooCommerce' });
    if (!inst) { p.replaceChildren(kop, el('p', { tekst: t('Kan de instellingen niet lezen.', 'Cannot read the settings.', 'Einstellungen können nicht gelesen werden.') })); return; }
    const lijst = Array.isArray(inst.bedrijven) ? inst.bedrijven : [];
    if (!lijst.length) { p.replaceChildren(kop, el('p', { tekst: t('Vul eerst de bedrijfsgegevens in.', 'First fill in the company details.', 'Füllen Sie zuerst die Firmendaten aus.') })); return; }
    if (!lijst.some(b => b.bedrijf === ist.bedrijf)) ist.bedrijf = (lijst.find(b => b.winkel) || lijst[0]).bedrijf;
    const b = lijst.find(x => x.bedrijf === ist.bedrijf);
    const w = b.winkel || {};
    const rij = (label, ...inhoud) => el('div', { klasse: 'woo-irij' }, el('label', { klasse: 'woo-ilabel', tekst: label }), el('div', { klasse: 'woo-iveld' }, ...inhoud));
    const velden = [];
    if (lijst.length > 1) {
      const sel = el('select', { klasse: 'fld', id: 'wooIBedrijf' }, lijst.map(x => el('option', { value: String(x.bedrijf), tekst: x.naam || '#' + x.bedrijf })));
      sel.value = String(ist.bedrijf);
      sel.onchange = () => { ist.bedrijf = Number(sel.value); ist.melding = ''; ist.fout = ''; ist.concept = null; instTeken(); };
      velden.push(rij(t('Bedrijf', 'Company', 'Unternehmen'), sel));
    }
    // The fields show what was typed and refused, else what is stored.
    const concept = ist.concept && ist.concept.bedrijf === ist.bedrijf ? ist.concept : null;
    if (!concept) ist.basis = instOpgeslagen();
    const waarden = concept || instOpgeslagen();
    const url = el('input', { klasse: 'fld', id: 'wooIUrl', type: 'text', spellcheck: 'false', placeholder: 'https://www.mijnwinkel.nl', value: waarden.url });
    const sleutel = el('input', { klasse: 'fld', id: 'wooISleutel', type: 'password', autocomplete: 'off',
      placeholder: w.heeftSleutels ? t('opgeslagen (…{e}); leeg laten om te houden', 'saved (…{e}); leave empty to keep', 'gespeichert (…{e}); leer lassen zum Behalten', { e: w.sleutelEind ?? '' }) : 'ck_…' });
    const geheim = el('input', { klasse: 'fld', id: 'wooIGeheim', type: 'password', autocomplete: 'off',
      placeholder: w.heeftSleutels ? t('opgeslagen', 'saved', 'gespeichert') : 'cs_…' });
    sleutel.value = waarden.sleutel;
    geheim.value = waarden.geheim;
    const incl = el('input', { type: 'checkbox', id: 'wooIIncl' });
    incl.checked = waarden.prijzenInclBtw;
    const statussen = ['pending', 'processing', 'on-hold', 'completed'].map(s => {
      const v = el('input', { type: 'checkbox', 'data-status': s });
      v.checked = waarden.teFactureren.includes(s);
      return el('label', { klasse: 'vink' }, v, ' ' + statusTekst(s));
    });
    const datum = el('select', { klasse: 'fld', id: 'wooIDatum' },
      el('option', { value: 'bestelling', tekst: t('datum van de bestelling', 'order date', 'Bestelldatum') }),
      el('option', { value: 'vandaag', tekst: t('de dag van factureren', 'the day of invoicing', 'Tag der Abrechnung') }));
    datum.value = waarden.factuurDatum;
    const klanten = el('input', { type: 'checkbox', id: 'wooIKlanten' });
    klanten.checked = waarden.klantenAanmaken;
    const vanaf = datumVeld({ klasse: 'fld', id: 'wooIVanaf', 'aria-label': t('Bestellingen vanaf', 'Orders from', 'Bestellungen ab'), value: waarden.bestellingenVanaf });
    // The hint under the field keeps its room when it goes, so that nothing under it moves.
    const hintTekst = t('leeg: vanaf 30 dagen geleden (de datum komt erin bij opslaan)',
      'empty: from 30 days ago (the date is filled in when saving)', 'leer: ab vor 30 Tagen (das Datum wird beim Speichern eingetragen)');
    const hint = veldregel({ klasse: 'muted woo-vanafhint' });
    const hintZetten = () => {
      if (!vanaf.value) veldregelZetten(hint, hintTekst);
      hint.hidden = !!vanaf.value;
    };
    vanaf.addEventListener('input', hintZetten);
    vanaf.addEventListener('change', hintZetten);
    hintZetten();
    velden.push(
      rij(t('Adres van de winkel', 'Shop address', 'Shop-Adresse'), url),
      rij('Consumer key', sleutel),
      rij('Consumer secret', geheim),
      rij(t('Prijzen in de winkel', 'Shop prices', 'Shop-Preise'), el('label', { klasse: 'vink' }, incl, ' ' + t('zijn inclusief btw (wordt bij het testen uit de winkel gelezen)',
        'include VAT (read from the shop when testing)', 'sind inkl. MwSt. (wird beim Testen aus dem Shop gelesen)'))),
      rij(t('Factureren bij status', 'Invoice at status', 'Abrechnen bei Status'), ...statussen),
      rij(t('Factuurdatum', 'Invoice date', 'Rechnungsdatum'), datum),
      rij(t('Klanten', 'Customers', 'Kunden'), el('label', { klasse: 'vink' }, klanten, ' ' + t('nieuwe klanten aanmaken als ze er nog niet zijn (gezocht op winkelklant, e-mailadres, naam + postcode)',
        'create new customers if they do not exist (matched by shop customer, email, name + postcode)', 'neue Kunden anlegen, wenn es sie noch nicht gibt (Suche nach Shop-Kunde, E-Mail, Name + PLZ)'))),
      rij(t('Bestellingen vanaf', 'Orders from', 'Bestellungen ab'), vanaf, hint));
    const getest = w.gecontroleerd ? el('p', { klasse: 'muted woo-getest', tekst: t('Laatst getest: {d}{n}', 'Last tested: {d}{n}', 'Zuletzt getestet: {d}{n}',
      { d: datumTijd(w.gecontroleerd), n: w.winkelNaam ? ' · ' + w.winkelNaam : '' }) }) : null;

    const opslaan = el('button', { type: 'button', klasse: 'btn primary', id: 'wooIOpslaan', tekst: ist.werkt ? t('Bezig…', 'Working…', 'Läuft…') : t('Controleren en opslaan', 'Check and save', 'Prüfen und speichern') });
    const knoppen = [opslaan];
    opslaan.onclick = () => Instellingen.opslaan('woocommerce');
    // True once the settings are stored, false when refused.
    ist.opslaan = async () => {
      // A date that is no date is not saved as empty ("30 days ago"): it is named beside the field.
      const onjuist = veldenNazien(p);
      if (onjuist) { veldregelZetten(hint, onjuist, 'fout'); hint.hidden = false; return false; }
      return instOpslaan();
    };
    const instOpslaan = () => instActie(async () => {
      const typte = !!(sleutel.value.trim() || geheim.value.trim());
      // Nothing is stored when the shop refuses: the fields keep what was typed to mend it.
      ist.concept = instVelden();
      await api('woo_opslaan', Object.assign({}, ist.concept, { url: url.value.trim() }));
      ist.concept = null;
      ist.melding = typte ? t('Verbinding gelukt en opgeslagen.', 'Connection works and has been saved.', 'Verbindung erfolgreich und gespeichert.')
        : t('Opgeslagen.', 'Saved.', 'Gespeichert.');
      bedrijf = ist.bedrijf;
      opslagZetten('woo.bedrijf', bedrijf);
      verouderd = true;
    });
    if (w.heeftSleutels) {
      const testen = el('button', { type: 'button', klasse: 'btn', id: 'wooITesten', tekst: t('Verbinding testen', 'Test connection', 'Verbindung testen') });
      testen.onclick = () => instActie(async () => {
        // The test uses the stored keys; what was typed stays in the fields, unsaved.
        ist.concept = instVelden();
        const a = await api('woo_testen', { bedrijf: ist.bedrijf });
        ist.melding = [t('Verbinding in orde.', 'Connection OK.', 'Verbindung in Ordnung.'), ...(Array.isArray(a.details) ? a.details : [])].join(' · ');
      });
      const wissen = el('button', { type: 'button', klasse: 'btn', id: 'wooIWissen', tekst: t('Sleutels verwijderen', 'Remove keys', 'Schlüssel entfernen') });
      wissen.onclick = () => instActie(async () => {
        if (!await weggooiVraag('WooCommerce', { tekst: t('De sleutels van de webwinkel van deze computer verwijderen? De bestellingen en koppelingen blijven. Intrekken doe je in WooCommerce zelf.',
          'Remove the web shop keys from this computer? Orders and links stay. To revoke the key, use WooCommerce itself.',
          'Die Webshop-Schlüssel von diesem Computer entfernen? Bestellungen und Verknüpfungen bleiben. Widerrufen Sie den Schlüssel in WooCommerce selbst.'), ja: t('Verwijderen', 'Remove', 'Entfernen') })) return;
        await api('woo_sleutels_wissen', { bedrijf: ist.bedrijf });
      });
      knoppen.push(testen, wissen);
    }
    const melding = ist.fout ? el('div', { klasse: 'woo-ifout', tekst: ist.fout }) : ist.melding ? el('div', { klasse: 'woo-imelding', tekst: ist.melding }) : null;
    p.replaceChildren(...[kop,
      el('p', { klasse: 'uitleg', tekst: t('Koppel je WooCommerce-webwinkel. Maak in WordPress bij WooCommerce → Instellingen → Geavanceerd → REST API een sleutel met lees- en schrijfrechten en vul hieronder consumer key en consumer secret in. De sleutels gaan naar de sleutelbos van de computer met de database, niet in de database.',
        'Link your WooCommerce web shop. In WordPress, create a key with read/write permissions under WooCommerce → Settings → Advanced → REST API and enter the consumer key and consumer secret below. The keys go to the keychain of the computer with the database, not into the database.',
        'Verbinden Sie Ihren WooCommerce-Webshop. Erstellen Sie in WordPress unter WooCommerce → Einstellungen → Erweitert → REST-API einen Schlüssel mit Lese- und Schreibrechten und geben Sie unten Consumer Key und Consumer Secret ein. Die Schlüssel kommen in den Schlüsselbund des Computers mit der Datenbank, nicht in die Datenbank.') }),
      el('div', { klasse: 'woo-inst' }, velden), getest, el('div', { klasse: 'woo-iknoppen' }, knoppen), melding].filter(Boolean));
  }

  // One action of the settings section at a time; each clears the previous messages first.
  // True when it went through.
  async function instActie(f) {
    if (ist.werkt) return false;
    // The section is drawn anew while the action runs: with what was typed, not what is stored.
    if (instGewijzigd()) ist.concept = instVelden() || ist.concept;
    ist.werkt = true;
    ist.melding = '';
    ist.fout = '';
    instTeken();
    let goed = false;
    try {
      await f();
      goed = true;
    } catch (e) {
      ist.melding = '';
      ist.fout = foutTekst(e);
    } finally {
      ist.werkt = false;
    }
    await laadInst();
    instTeken();
    return goed;
  }

  // ---------------------------------------------------------------------------------------
  // Keys

  function toets(e) {
    if (pd.dlg) return;
    if ((e.ctrlKey || e.metaKey) && (e.key === 'f' || e.key === 'F')) {
      e.preventDefault();
      const z = main.querySelector('#wooZoek');
      z.focus();
      z.select();
    } else if (e.key === 'F5') {
      e.preventDefault();
      ophalenNu();
    } else if (e.key === 'Escape') {
      closeChooser();
    }
  }

  const link = document.createElement('link');
  link.rel = 'stylesheet';
  link.href = 'woo.css';
  document.head.appendChild(link);
  opbouwen();
  // The settings, so that the tab button shows only with a shop. They are read only once the
  // user is known: the shell tells each sign-in (also after a sign-out and in) with the event
  // "rechten"; without users the shell sends it at start as well.
  const aangemeld = () => { const st = window.Gebruikers ? Gebruikers.st : null; return !!st && (!st.nodig || !!st.aangemeld); };
  document.addEventListener('rechten', () => { if (aangemeld()) laadInst(); });
  // Without the users module nothing else would ask.
  setTimeout(() => { if (!window.Gebruikers) laadInst(); }, 0);

  return {
    zichtbaar, getoond, laad, toets, instToon,
    dialoogOpen: () => !!pd.dlg,
    // The settings section's work, by its own account.
    werk: { heeftWerk: instGewijzigd, opslaan: () => (ist.opslaan ? ist.opslaan() : Promise.resolve(false)), stand: instStand },
  };
})();
window.Woo = Woo;
// The shell finds a tab's module here (a top-level const is no property of window).
Schermen.woo = Woo;
