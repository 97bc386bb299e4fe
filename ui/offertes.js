// The quotes tab, and the list machinery the orders and drafts tabs share with it: the grid
// of every document of one kind, filter buttons with counts, the year choice, the search
// box, the toolbar, the status menu and the customer picker.
//
// Viewing, editing and creating happen in the document window (`Factuur`); these tabs hand
// it the chosen row. Customer names and references go into the page through the grid (which
// escapes) or textContent.
'use strict';

const DocLijst = (() => {
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const tt = (d, w) => t(d[0], d[1], d[2], w);

  function stijl() {
    if ($('doclijstStijl')) return;
    const s = document.createElement('style');
    s.id = 'doclijstStijl';
    s.textContent = `
.dl-balk { display: flex; flex-wrap: wrap; gap: 6px; align-items: center; margin-bottom: 6px; }
.dl-balk h2 { margin: 0 10px 0 0; font-size: 18px; }
.dl-filters { display: flex; gap: 4px; flex-wrap: wrap; }
.dl-filters .btn.aan { background: var(--accent, #2d6cdf); color: #fff; }
.dl-tel { color: var(--zacht); margin-left: 6px; }
.dl-lijf { display: flex; gap: 10px; height: calc(100vh - 170px); }
.dl-lijf .grid { flex: 1; min-width: 0; }
.dl-paneel { width: 320px; overflow: auto; border-left: 1px solid #ddd; padding-left: 10px; }
.dl-menu { position: fixed; z-index: 60; background: var(--paneel, #fff); border: 1px solid #ccc; border-radius: 8px; box-shadow: var(--schaduw); padding: 6px; min-width: 220px; }
.dl-menu .kop { font-weight: bold; padding: 4px 6px; }
.dl-menu button { display: block; width: 100%; text-align: left; margin: 2px 0; }
.dl-menu button.huidig { outline: 2px solid #888; }
.kk-wrap { width: 520px; }
.kk-lijst { max-height: 50vh; overflow: auto; border: 1px solid #ddd; margin-top: 6px; }
.kk-rij { padding: 4px 6px; cursor: pointer; }
.kk-rij.focus { background: #dbe8ff; }
.verlopen { color: #c0392b; }
`;
    document.head.appendChild(s);
  }

  // ---- customer picker ----
  // `kiesKlant(voorstel, { titel, sub, knop })`: the customer proposed first (a number, or null
  // for none), the title, the line under it and the choosing button's text; resolves the chosen
  // customer row, or null. One picker at a time: a second call while one is open (or loading)
  // answers null. Whatever goes wrong while it opens, the next call opens one again.
  let pickerOpen = false;
  const klantTekst = k => k.Bedrijfsnaam || k.VolledigeNaam || t('klant {n}', 'customer {n}', 'Kunde {n}', { n: k.KlantID });
  async function kiesKlant(voorstel = null, opties = null) {
    if (pickerOpen) return null;
    pickerOpen = true;
    let dlg = null;
    try {
      dlg = await kiezerOpenen(Number(voorstel) > 0 ? Number(voorstel) : null, opties || {});
    } finally {
      if (!dlg) pickerOpen = false;
    }
    return dlg ? dlg.klaar.then(k => k || null) : null;
  }
  async function kiezerOpenen(voorstel, o) {
    let klanten = typeof window.klantRijen === 'function' ? window.klantRijen() : null;
    if (!Array.isArray(klanten) || !klanten.length) {
      try { klanten = toObjects(await api('klanten', {})); } catch (e) { toast(foutTekst(e), 6000); return null; }
    }
    if (voorstel) {
      const i = klanten.findIndex(k => Number(k.KlantID) === voorstel);
      if (i > 0) klanten = [klanten[i]].concat(klanten.slice(0, i), klanten.slice(i + 1));
    }
    const zoek = el('input', { klasse: 'fld', style: 'width:100%', type: 'search' });
    const tel = el('div', { klasse: 'kk-tel muted' });
    const lijst = el('div', { klasse: 'kk-lijst' });
    let zicht = [], i = 0;
    const velden = ['KlantID', 'Bedrijfsnaam', 'VolledigeNaam', 'Afdeling', 'Adres', 'Postcode', 'Woonplaats', 'Email'];
    let dlg = null;
    const teken = () => {
      const woorden = zoek.value.toLowerCase().split(/\s+/).filter(Boolean);
      const alle = klanten.filter(k => { const s = velden.map(v => String(k[v] ?? '')).join(' ').toLowerCase(); return woorden.every(w => s.includes(w)); });
      zicht = alle.slice(0, 200);
      i = Math.min(i, Math.max(0, zicht.length - 1));
      lijst.replaceChildren(...zicht.map((k, n) => el('div', {
        klasse: 'kk-rij' + (n === i ? ' focus' : ''), tekst: klantTekst(k) + (k.Woonplaats ? ' · ' + k.Woonplaats : ''),
        onclick: () => { i = n; teken(); }, ondblclick: () => dlg.sluit(k),
      })));
      tel.textContent = alle.length > 200 ? t('{v} van {n}, zoek verder', '{v} of {n}, refine the search', '{v} von {n}, Suche verfeinern', { v: 200, n: alle.length })
        : !alle.length ? t('Geen klant gevonden', 'No customer found', 'Kein Kunde gefunden') : alle.length === 1 ? t('1 klant', '1 customer', '1 Kunde') : t('{n} klanten', '{n} customers', '{n} Kunden', { n: alle.length });
      const f = lijst.querySelector('.focus');
      if (f) f.scrollIntoView({ block: 'nearest' });
    };
    // The arrows move through the list and Enter takes the chosen customer; Escape is the dialog's.
    zoek.addEventListener('keydown', e => {
      const ga = n => { e.preventDefault(); i = Math.max(0, Math.min(zicht.length - 1, n)); teken(); };
      if (e.key === 'Enter') { e.preventDefault(); if (zicht[i]) dlg.sluit(zicht[i]); }
      else if (e.key === 'ArrowDown') ga(i + 1);
      else if (e.key === 'ArrowUp') ga(i - 1);
      else if (e.key === 'PageDown') ga(i + 10);
      else if (e.key === 'PageUp') ga(i - 10);
    });
    zoek.addEventListener('input', () => { i = 0; teken(); });
    dlg = Dialoog.open({
      titel: o.titel || '',
      klasse: 'kk-wrap',
      // A choice in a list to search holds no work; what is typed in its search is the frame's.
      werk: false,
      inhoud: el('div', {}, el('div', { klasse: 'dlg-sub', tekst: o.sub || '' }), zoek, tel, lijst),
      knoppen: [
        { tekst: t('Annuleren', 'Cancel', 'Abbrechen'), annuleer: true, klasse: 'nee' },
        { tekst: o.knop || t('Kiezen', 'Choose', 'Auswählen'), standaard: true, klasse: 'ja', actie: () => zicht[i] || false },
      ],
      bijSluiten: () => { pickerOpen = false; },
    });
    try {
      teken();
      zoek.focus();
    } catch (e) {
      dlg.sluit(null);
      throw e;
    }
    return dlg;
  }

  // ---- a pop-up menu of buttons; resolves the chosen value or null ----
  function menu(anker, kop, items) {
    document.querySelectorAll('.dl-menu').forEach(m => m.remove());
    return new Promise(klaar => {
      const m = document.createElement('div');
      m.className = 'dl-menu';
      const k = document.createElement('div');
      k.className = 'kop';
      k.textContent = kop;
      m.appendChild(k);
      const knoppen = items.map(it => {
        const b = document.createElement('button');
        b.className = 'btn small' + (it.huidig ? ' huidig' : '');
        if (it.html) zetHtml(b, it.html); else b.textContent = it.tekst;
        if (it.titel) b.title = it.titel;
        b.onclick = () => einde(it.waarde);
        m.appendChild(b);
        return b;
      });
      // The focus goes back to the button that opened the menu, so that what the choice opens
      // (a dialog) gives it back there too.
      const einde = w => {
        document.removeEventListener('keydown', toets, true);
        document.removeEventListener('mousedown', buiten, true);
        if (m.contains(document.activeElement) && anker.isConnected) anker.focus();
        m.remove();
        klaar(w === undefined ? null : w);
      };
      const toets = e => {
        const i = knoppen.indexOf(document.activeElement);
        if (e.key === 'Escape') { e.preventDefault(); e.stopPropagation(); einde(null); }
        else if (e.key === 'ArrowDown') { e.preventDefault(); e.stopPropagation(); knoppen[Math.min(knoppen.length - 1, i + 1)].focus(); }
        else if (e.key === 'ArrowUp') { e.preventDefault(); e.stopPropagation(); knoppen[Math.max(0, i - 1)].focus(); }
      };
      const buiten = e => { if (!m.contains(e.target)) einde(null); };
      document.addEventListener('keydown', toets, true);
      document.addEventListener('mousedown', buiten, true);
      // Inside an open dialog (the document window) the menu must stand in that dialog's layer.
      const boven = Dialoog.boven();
      (boven ? boven.element : document.body).appendChild(m);
      const r = anker.getBoundingClientRect();
      m.style.left = Math.max(4, Math.min(r.left, innerWidth - 260)) + 'px';
      m.style.top = (r.bottom + 4) + 'px';
      (knoppen.find(b => b.classList.contains('huidig')) || knoppen[0]).focus();
    });
  }

  // ---- one list tab ----
  // cfg: {tab, naam, prefix, cmd, filters: [[key, name, test]], standaardFilter, kolommen,
  //       knoppen(lijst) -> [[id, text, handler(row, button), needs: null none, false a row, true a saved row]],
  //       rij(row) to prepare a loaded row, paneel {maak, focus}, nieuw(lijst), toets(e, row, lijst)}
  //
  // One tab's state `l`: its element and grid, the rows read, whether they are read and still
  // current, the number of the last reading, the filter and year chosen, the handles before a
  // new document was started here, and the answer `lijst` that the screens get.
  function lees(sleutel, toegestaan, standaard) {
    let v = null;
    try { v = localStorage.getItem(sleutel); } catch (e) { v = null; }
    if (v === null || (toegestaan && !toegestaan.includes(v))) return standaard;
    return v;
  }
  function bewaar(sleutel, v) { try { localStorage.setItem(sleutel, v); } catch (e) { /* no storage */ } }

  function maak(cfg) {
    const l = {
      cfg, el: null, grid: null, rijen: [], geladen: false, verouderd: true, vraagNr: 0,
      filter: lees(cfg.prefix + '.filter', cfg.filters.map(f => f[0]), cfg.standaardFilter),
      jaar: lees(cfg.prefix + '.jaar', null, 'alle'),
      voorNieuw: null,
      jaarVanDag: new Map(),   // the year of each day once: the filter buttons ask it of every row at every reading
      lijst: {},
    };
    const zichtbaar = () => l.el && !l.el.hidden;
    l.zichtbaar = zichtbaar;
    l.verzoek = debounce(() => { if (zichtbaar()) laad(l); else l.verouderd = true; }, 300);
    const klaar = f => schermKlaarVoor(cfg.tab, f);
    Object.assign(l.lijst, {
      getoond() { if (!l.geladen || l.verouderd) laad(l); },
      toets(e) { lijstToets(l, e); },
      laad: klaar(() => laad(l)), gekozen: () => gekozen(l), nieuwGestart() { l.voorNieuw = new Set(l.rijen.map(r => r.CardsHandle)); },
      rijen: () => l.rijen, grid: klaar(() => l.grid), verzoek: l.verzoek,
      zetFilter: klaar(f => { l.filter = f; bewaar(cfg.prefix + '.filter', f); toepassen(l); }),
      zetJaar: klaar(j => { l.jaar = j; bewaar(cfg.prefix + '.jaar', j); toepassen(l); }),
      element: klaar(() => l.el),
    });
    opbouwen(l);
    Schermen[cfg.tab] = l.lijst;
    return l.lijst;
  }

  const jaarVan = (l, r) => {
    const d = Number(r.CardDatum);
    if (!(d >= 2)) return '';
    let j = l.jaarVanDag.get(d);
    if (j === undefined) { j = dagNaarIso(d).slice(0, 4); l.jaarVanDag.set(d, j); }
    return j;
  };
  const inJaar = (l, r) => l.jaar === 'alle' || jaarVan(l, r) === l.jaar;
  const filterTest = l => (l.cfg.filters.find(f => f[0] === l.filter) || l.cfg.filters[0])[2];
  function gekozen(l) { return l.grid && l.grid.focusedKey !== null ? l.grid.byKey(l.grid.focusedKey) : null; }

  function lijstToets(l, e) {
    const { cfg, lijst, el } = l;
    if (pickerOpen || (window.Factuur && Factuur.isOpen())) return;
    const ctrl = e.ctrlKey || e.metaKey;
    const r = gekozen(l);
    if (ctrl && e.key.toLowerCase() === 'f') { e.preventDefault(); el.querySelector('.dl-zoek').focus(); }
    // Ctrl+N may stay with the browser window; Alt+N is the same action.
    else if ((ctrl || e.altKey) && e.key.toLowerCase() === 'n') { e.preventDefault(); if (cfg.nieuw) cfg.nieuw(lijst); }
    else if (e.key === 'F7' && r) { e.preventDefault(); Factuur.actie(r, 'bewerk'); }
    else if (ctrl && e.key.toLowerCase() === 'p' && r) { e.preventDefault(); Factuur.actie(r, 'voorbeeld'); }
    else if (cfg.toets) cfg.toets(e, r, lijst);
  }

  // The tab: its button and its `main` at load; when it is first needed (`l.el` is set then) the
  // bar with filters, year, search and buttons, the grid and the panel.
  function opbouwen(l) {
    const { cfg } = l;
    stijl();
    const tabKnop = document.createElement('button');
    tabKnop.className = 'tab';
    tabKnop.dataset.tab = cfg.tab;
    tabKnop.textContent = tt(cfg.naam);
    $('tabs').appendChild(tabKnop);
    const el = document.createElement('main');
    el.className = 'tab doclijst';
    el.id = cfg.tab;
    el.hidden = true;
    document.getElementById('schermen').appendChild(el);
    schermOpbouwen(cfg.tab, () => inhoudOpbouwen(l, el));
  }

  function inhoudOpbouwen(l, el) {
    const { cfg } = l;
    l.el = el;
    zetHtml(el, html`<div class="dl-balk"><h2 class="titel"></h2><div class="dl-filters"></div><select class="fld dl-jaar"></select><input class="fld dl-zoek" type="search"><span class="dl-tel"></span></div><div class="dl-balk dl-knoppen"><button class="btn small" data-t="Kolommen|"></button></div><div class="dl-lijf"><div class="dl-grid"></div></div>`);
    el.querySelector('h2').textContent = tt(cfg.naam);
    zoekveld(l);
    el.querySelector('.dl-jaar').onchange = e => { l.jaar = e.target.value; bewaar(cfg.prefix + '.jaar', l.jaar); toepassen(l); };
    const kol = balkKnoppen(l);
    const gridEl = el.querySelector('.dl-grid');
    l.grid = new Grid(gridEl, {
      id: cfg.tab, key: 'CardsHandle', columns: cfg.kolommen, footer: true, sort: { field: 'CardDatum', dir: -1 },
      emptyText: t('Geen documenten.', 'No documents.', 'Keine Dokumente.'),
      onFocus: r => { knoppenStand(l); if (cfg.paneel) cfg.paneel.focus(r); },
      onOpen: r => openRij(r),
    });
    kol.onclick = () => l.grid.openChooser(kol);
    if (cfg.paneel) { const p = document.createElement('div'); p.className = 'dl-paneel'; el.querySelector('.dl-lijf').appendChild(p); cfg.paneel.maak(p, l.lijst); }
    filtersTekenen(l);
    knoppenStand(l);
    document.addEventListener('factuur-dicht', () => l.verzoek());
    lijstVolgt(cfg.tab, ['factuur', 'klant'], { open: () => l.zichtbaar(), later: () => { l.verouderd = true; }, laad: () => laad(l) });
  }

  function zoekveld(l) {
    const zoek = l.el.querySelector('.dl-zoek');
    zoek.placeholder = t('Zoeken (Ctrl+F)', 'Search (Ctrl+F)', 'Suchen (Strg+F)');
    const zoekNu = debounce(() => { l.grid.setSearch(zoek.value); teller(l); }, 60);
    zoek.addEventListener('input', zoekNu);
    zoek.addEventListener('keydown', e => {
      const grid = l.grid;
      if (e.key === 'Escape') { e.preventDefault(); zoek.value = ''; grid.setSearch(''); teller(l); }
      else if (e.key === 'ArrowDown' || e.key === 'Enter') { e.preventDefault(); grid.scroll.focus(); if (!grid.focusedKey && grid.view[0]) grid.setFocus(grid.view[0].CardsHandle, true); }
    });
  }

  // The buttons of the tab's configuration before "Columns", "Refresh" after it; gives "Columns".
  function balkKnoppen(l) {
    const balk = l.el.querySelector('.dl-knoppen');
    const kol = balk.querySelector('[data-t="Kolommen|"]');
    kol.textContent = t('Kolommen', 'Columns', 'Spalten');
    for (const [id, tekst, doe, opgeslagen, titel] of l.cfg.knoppen(l.lijst)) {
      const b = document.createElement('button');
      b.className = 'btn small';
      b.id = id;
      b.textContent = tekst;
      b.dataset.opgeslagen = opgeslagen ? '1' : '';
      b.dataset.geen = opgeslagen === null ? '1' : '';
      b.dataset.titel = titel || '';
      b.onclick = () => doe(gekozen(l), b);
      balk.insertBefore(b, kol);
    }
    const vern = document.createElement('button');
    vern.className = 'btn small';
    vern.textContent = t('Vernieuwen', 'Refresh', 'Aktualisieren');
    vern.onclick = () => laad(l);
    balk.appendChild(vern);
    return kol;
  }

  const rijKlaar = (l, r) => {
    if (l.cfg.rij) l.cfg.rij(r);
    else r.StatusText = statusNaam(r.CardStatus, r.StatusText);
  };
  // A list that grows with the file shows its first screenful first, read on its own, when the
  // grid shows the list whole in the list's own order from its top: the rest follows.
  const eigenVolgorde = grid => !grid.sort || (grid.sort.field === 'CardDatum' && grid.sort.dir === -1);
  async function eersteScherm(l, nr) {
    const { cfg, grid } = l;
    if (!cfg.eersteScherm || l.filter !== 'alle' || l.jaar !== 'alle' || grid.zoek || !eigenVolgorde(grid) || grid.scroll.scrollTop > 0) return false;
    let a;
    try { a = await api(cfg.cmd, { eerste: grid.schermRijen() }); } catch (e) { return false; }
    if (nr !== l.vraagNr || !a || !Array.isArray(a.rows)) return false;
    const eerste = toObjects(a);
    for (const r of eerste) rijKlaar(l, r);
    grid.setVoorlopig(eerste);
    // Then the count and sums of the whole list, which take reading every row's figures.
    let t;
    try { t = await api(cfg.cmd, { eerste: 0, totalen: true }); } catch (e) { return true; }
    if (nr !== l.vraagNr || !t) return true;
    grid.setTotalen({ aantal: t.aantal, sommen: t.sommen });
    const n = Number(t.aantal) || 0;
    filtersTekenen(l, n);
    l.el.querySelector('.dl-tel').textContent = String(n);
    return true;
  }

  async function laad(l) {
    const { cfg, grid } = l;
    const nr = ++l.vraagNr;
    const voorlopig = await eersteScherm(l, nr);
    if (nr !== l.vraagNr) return;
    let a;
    try { a = await api(cfg.cmd, {}); } catch (e) {
      if (nr === l.vraagNr) { if (voorlopig) toepassen(l, true, l.rijen); showError(e); }
      return;
    }
    if (nr !== l.vraagNr) return;
    const nieuw = toObjects(a);
    for (const r of nieuw) rijKlaar(l, r);
    l.rijen = nieuw;
    l.geladen = true;
    l.verouderd = false;
    const scroll = grid.scroll.scrollTop;
    const vorige = grid.focusedKey;
    let doel = null;
    if (l.voorNieuw && !(window.Factuur && Factuur.isOpen())) {
      const r = l.rijen.find(x => !l.voorNieuw.has(x.CardsHandle) && Number(x.CardStatus) !== -1);
      if (r) {
        doel = r.CardsHandle;
        l.voorNieuw = null;
        if (!filterTest(l)(r) || !inJaar(l, r)) { l.filter = 'alle'; l.jaar = 'alle'; bewaar(cfg.prefix + '.filter', l.filter); bewaar(cfg.prefix + '.jaar', l.jaar); }
      }
    }
    toepassen(l, false, l.rijen);
    if (doel !== null) {
      grid.setFocus(doel, false);
      const tr = grid.tbody.querySelector('tr.focus');
      if (tr) tr.scrollIntoView({ block: 'center' });
    } else {
      grid.scroll.scrollTop = scroll;
      grid.setFocus(vorige !== null && grid.byKey(vorige) ? vorige : null, false);
    }
  }

  // `gegevens`: newly read rows, which the grid then draws once, with the filter in place.
  function toepassen(l, focusBehouden = true, gegevens = null) {
    const { grid } = l;
    const test = filterTest(l);
    const f = r => inJaar(l, r) && test(r);
    if (gegevens) {
      grid.filter = f;
      grid.setData(gegevens);
    } else {
      grid.setFilter(f);
    }
    filtersTekenen(l);
    teller(l);
    if (focusBehouden && grid.focusedKey !== null && !grid.byKey(grid.focusedKey)) grid.setFocus(null);
  }

  // A button shows a count only once it is known: all of them once the whole list is read;
  // before that none, but "Alle" with `alleAantal` when a first screenful is shown of a list
  // of that many rows.
  function filtersTekenen(l, alleAantal = null) {
    const { cfg, el, rijen } = l;
    const vak = el.querySelector('.dl-filters');
    vak.replaceChildren();
    const heel = l.geladen && alleAantal === null;
    const jaarRijen = heel ? rijen.filter(r => inJaar(l, r)) : [];
    for (const [sleutel, naam, test] of cfg.filters) {
      const b = document.createElement('button');
      b.className = 'btn small' + (sleutel === l.filter ? ' aan' : '');
      b.dataset.filter = sleutel;
      b.textContent = tt(naam) + (heel ? ' ' + jaarRijen.filter(test).length : sleutel === 'alle' && alleAantal !== null ? ' ' + alleAantal : '');
      b.onclick = () => { l.filter = sleutel; bewaar(cfg.prefix + '.filter', l.filter); toepassen(l); };
      vak.appendChild(b);
    }
    const sel = el.querySelector('.dl-jaar');
    const jaren = [...new Set(rijen.map(r => jaarVan(l, r)).filter(Boolean))].sort().reverse();
    if (l.jaar !== 'alle' && !jaren.includes(l.jaar)) jaren.unshift(l.jaar);
    sel.replaceChildren();
    const opt = (v, tekst) => { const o = document.createElement('option'); o.value = v; o.textContent = tekst; sel.appendChild(o); };
    opt('alle', t('Alle jaren', 'All years', 'Alle Jahre'));
    for (const j of jaren) opt(j, j);
    sel.value = l.jaar;
  }

  // Like the buttons, the count waits for the whole list (a first screenful sets its own).
  function teller(l) {
    if (!l.geladen) return;
    const n = l.rijen.length, v = l.grid.view.length;
    l.el.querySelector('.dl-tel').textContent = v === n ? String(n) : t('{v} van {n}', '{v} of {n}', '{v} von {n}', { v, n });
  }

  function knoppenStand(l) {
    const r = gekozen(l);
    l.el.querySelectorAll('.dl-knoppen button[id]').forEach(b => {
      if (b.dataset.geen === '1') return;
      const opgeslagen = b.dataset.opgeslagen === '1';
      const geen = !r, inMaak = r && Number(r.CardStatus) === -1;
      b.disabled = geen || (opgeslagen && inMaak);
      b.title = geen ? tt(l.cfg.kiesEerst) : opgeslagen && inMaak ? tt(l.cfg.nietOpgeslagen) : b.dataset.titel;
    });
  }

  function openRij(r) { if (r && window.Factuur) Factuur.open(r); }

  // The shared columns; `tabs` names where each column is.
  function kolommen(tab) {
    const K = (field, d, o = {}) => ({ field, title: tt(d), ...o });
    const alle = [
      K('FullCardID', ['Nummer', 'Number', 'Nummer'], { width: 90 }),
      K('StatusText', ['Status', 'Status', 'Status'], { width: 140, html: r => html`<span class="badge ${statusClass(r.CardStatus)}">${r.StatusText}</span>` }),
      K('Klant', ['Klant', 'Customer', 'Kunde'], { width: 200 }),
      K('KlantID', ['Klantnr', 'Customer no.', 'Kundennr.'], { type: 'int', align: 'num', hidden: true }),
      K('CardDatum', ['Datum', 'Date', 'Datum'], { type: 'date', width: 90 }),
    ];
    if (tab === 'offertes') alle.push(K('VervalDatum', ['Geldig tot', 'Valid until', 'Gültig bis'], { type: 'date', width: 90, html: r => html`<span class="${Number(r.IsVerlopen) ? 'verlopen' : ''}">${fmtDate(r.VervalDatum)}</span>` }));
    if (tab === 'concepten') alle.push(K('DagenOud', ['Dagen oud', 'Days old', 'Tage alt'], { type: 'int', align: 'num', html: r => html`<span class="${r._open && Number(r.DagenOud) > 30 ? 'verlopen' : ''}">${intFmt(r.DagenOud)}</span>` }));
    alle.push(K('KenmerkOpdrachtgever', ['Kenmerk', 'Reference', 'Referenz']));
    if (tab === 'concepten') alle.push(K('OrderNummer', ['Ordernummer', 'Order number', 'Bestellnummer'], { hidden: true }));
    if (tab === 'orders') alle.push(K('OfferteNr', ['Uit offerte', 'From quote', 'Aus Angebot']));
    alle.push(K('AantalItems', ['Regels', 'Lines', 'Zeilen'], { type: 'int', align: 'num', hidden: true }));
    alle.push(K('TotaalBedragExclBTW', ['Excl. btw', 'Excl. VAT', 'Netto'], { type: 'money', align: 'num', sum: true }));
    alle.push(K('TotaalBtwBedrag', ['Btw', 'VAT', 'MwSt.'], { type: 'money', align: 'num', sum: true, hidden: true }));
    alle.push(K('TotaalBedragInclBTW', ['Incl. btw', 'Incl. VAT', 'Brutto'], { type: 'money', align: 'num', sum: true }));
    if (tab !== 'concepten') alle.push(K('Factuur', ['Factuur', 'Invoice', 'Rechnung']));
    if (tab !== 'concepten') alle.push(K('Termijnen', ['Termijnen', 'Instalments', 'Raten'], { hidden: tab === 'orders' }));
    if (tab === 'concepten') alle.push(K('OmgezetTekst', ['Omgezet naar', 'Converted to', 'Umgewandelt in']));
    if (tab === 'offertes') alle.push(K('UitvoerNaar', ['Uitvoer naar', 'Output to', 'Ausgabe an'], { hidden: true }));
    if (tab === 'concepten') alle.push(K('GewijzigdOp', ['Gewijzigd', 'Changed', 'Geändert'], { type: 'date', hidden: true }), K('GewijzigdDoor', ['Door', 'By', 'Von'], { hidden: true }));
    alle.push(K('VerkoperNaam', ['Verkoper', 'Salesperson', 'Verkäufer'], { hidden: true }));
    alle.push(K('Valuta', ['Valuta', 'Currency', 'Währung'], { hidden: true }));
    alle.push(K('CompanyName', ['Eigen bedrijf', 'Own company', 'Eigene Firma'], { hidden: true, als: () => meerBedrijven() }));
    return alle;
  }

  // The status menu of a quote or order confirmation.
  async function statusMenu(r, anker, lijst, orders) {
    const volgorde = orders ? [0, 2, 3, 16] : [2, 7, 6, 3];
    const nr = r.FullCardID;
    const kop = orders ? t('Status van orderbevestiging {nr}', 'Status of order confirmation {nr}', 'Status der Auftragsbestätigung {nr}', { nr }) : t('Status van offerte {nr}', 'Status of quote {nr}', 'Status von Angebot {nr}', { nr });
    const keuze = await menu(anker, kop, volgorde.map(s => ({ waarde: s, huidig: Number(r.CardStatus) === s, html: html`<span class="badge ${statusClass(s)}">${statusNaam(s)}</span>` })));
    if (keuze === null || keuze === Number(r.CardStatus)) return;
    const s = statusNaam(keuze);
    const vraag = orders ? t('Orderbevestiging {nr} op de status “{s}” zetten?', 'Set order confirmation {nr} to the status “{s}”?', 'Auftragsbestätigung {nr} auf den Status „{s}“ setzen?', { nr, s })
      : t('Offerte {nr} op de status “{s}” zetten?', 'Set quote {nr} to the status “{s}”?', 'Angebot {nr} auf den Status „{s}“ setzen?', { nr, s });
    if (!await bevestig(vraag, { ja: t('Op “{s}” zetten', 'Set to “{s}”', 'Auf „{s}“ setzen', { s }) })) return;
    try {
      await api('offerte_status', { cardsHandle: Number(r.CardsHandle), status: keuze });
      toast(orders ? t('Orderbevestiging {nr} staat nu op “{s}”', 'Order confirmation {nr} is now “{s}”', 'Auftragsbestätigung {nr} ist jetzt „{s}“', { nr, s }) : t('Offerte {nr} staat nu op “{s}”', 'Quote {nr} is now “{s}”', 'Angebot {nr} ist jetzt „{s}“', { nr, s }));
      lijst.laad();
      if (typeof window.reloadFacturen === 'function') window.reloadFacturen();
    } catch (e) { toast(foutTekst(e), 6000); }
  }

  // New document of kind `soort` (1 quote, 4 order confirmation, 3 draft) through the picker.
  async function nieuwDocument(lijst, soort, teksten) {
    if (!window.Factuur || Factuur.isOpen()) return;
    const r = lijst.gekozen();
    const klant = await kiesKlant(r && r.KlantID, { titel: teksten.titel, sub: teksten.vraag });
    if (!klant) return;
    lijst.nieuwGestart();
    await Factuur.maakNieuw({
      soort, titel: teksten.titel, sub: t('voor {k}', 'for {k}', 'für {k}', { k: klantTekst(klant) }), vraag: teksten.bedrijfVraag, bedrijfKiezen: true,
      maak: bedrijf => api('factuur_nieuw', { klantId: Number(klant.KlantID), bedrijf, soort }), teksten: teksten.flow,
    });
  }

  async function kopieDocument(lijst, r, soort) {
    if (!r || Number(r.CardStatus) === -1 || !window.Factuur || Factuur.isOpen()) return;
    const nr = r.FullCardID;
    const titel = soort === 3 ? t('Concept {nr} kopiëren', 'Copy draft {nr}', 'Entwurf {nr} kopieren', { nr }) : soort === 4 ? t('Orderbevestiging {nr} kopiëren', 'Copy order confirmation {nr}', 'Auftragsbestätigung {nr} kopieren', { nr })
      : t('Offerte {nr} kopiëren', 'Copy quote {nr}', 'Angebot {nr} kopieren', { nr });
    const klant = await kiesKlant(r.KlantID, { titel, sub: t('Voor welke klant is de kopie? Voorgesteld: dezelfde klant.', 'Which customer is the copy for? Suggested: the same customer.', 'Für welchen Kunden ist die Kopie? Vorgeschlagen: derselbe Kunde.'),
      knop: t('Kopie maken', 'Create copy', 'Kopie erstellen') });
    if (!klant) return;
    lijst.nieuwGestart();
    await Factuur.maakNieuw({
      soort, titel, sub: t('voor {k}', 'for {k}', 'für {k}', { k: klantTekst(klant) }), voorkeurBedrijf: r.CompanyID, bedrijfKiezen: true,
      maak: bedrijf => api(soort === 3 ? 'concept_kopie' : 'offerte_kopie', { cardsHandle: Number(r.CardsHandle), klantId: Number(klant.KlantID), bedrijf }),
    });
  }

  // Order confirmation (naar 4) or invoice (naar 0) from a quote or order confirmation.
  async function omzetten(lijst, r, naar) {
    if (!r || Number(r.CardStatus) === -1 || !window.Factuur || Factuur.isOpen()) return;
    const nr = r.FullCardID;
    const bronOfferte = Number(r.CardType) === 1;
    const s = bronOfferte ? t('offerte', 'quote', 'Angebot') : t('orderbevestiging', 'order confirmation', 'Auftragsbestätigung');
    const status = Number(r.CardStatus);
    if (naar === 0 && (status === 3 || status === 14 || r.Factuur)) {
      const vraag = r.Factuur ? t('Uit deze {s} ({nr}) is al factuur {f} gemaakt. Nog een factuur maken?', 'Invoice {f} has already been created from this {s} ({nr}). Create another invoice?', 'Aus diese(m/r) {s} ({nr}) wurde bereits Rechnung {f} erstellt. Noch eine Rechnung erstellen?', { s, nr, f: r.Factuur })
        : t('Deze {s} ({nr}) is al gefactureerd. Nog een factuur maken?', 'This {s} ({nr}) has already been invoiced. Create another invoice?', 'Diese(s) {s} ({nr}) wurde bereits abgerechnet. Noch eine Rechnung erstellen?', { s, nr });
      if (!await bevestig(vraag, { ja: t('Nog een factuur maken', 'Create another invoice', 'Noch eine Rechnung erstellen') })) return;
    }
    if (naar === 4 && (status === 15 || r.OrderNr)) {
      if (!await bevestig(t('Offerte {nr} is al naar een orderbevestiging gegaan. Nog een orderbevestiging maken?', 'Quote {nr} has already become an order confirmation. Create another one?', 'Angebot {nr} wurde bereits zu einer Auftragsbestätigung. Noch eine erstellen?', { nr }),
        { ja: t('Nog een orderbevestiging maken', 'Create another order confirmation', 'Noch eine Auftragsbestätigung erstellen') })) return;
    }
    try { await api('factuur_uit_offerte', { cardsHandle: Number(r.CardsHandle), controle: true }); } catch (e) { toast(foutTekst(e), 6000); return; }
    lijst.nieuwGestart();
    await Factuur.maakNieuw({
      soort: naar, voorkeurBedrijf: r.CompanyID, bedrijfKiezen: true,
      titel: naar === 0 ? t('Factuur uit {s} {nr}', 'Invoice from {s} {nr}', 'Rechnung aus {s} {nr}', { s, nr }) : t('Orderbevestiging uit offerte {nr}', 'Order confirmation from quote {nr}', 'Auftragsbestätigung aus Angebot {nr}', { nr }),
      sub: t('de regels komen erin', 'the lines are copied in', 'die Zeilen werden übernommen'),
      vraag: t('Van welk bedrijf is het nieuwe document?', 'Which company is the new document from?', 'Von welcher Firma ist das neue Dokument?'),
      maak: bedrijf => api('factuur_uit_offerte', { cardsHandle: Number(r.CardsHandle), bedrijf, soort: naar }),
      teksten: {
        weggooienVraag: naar === 0 ? t('Nieuwe factuur weggooien? De {s} {nr} blijft zoals hij was.', 'Discard the new invoice? The {s} {nr} stays as it was.', 'Neue Rechnung verwerfen? {s} {nr} bleibt unverändert.', { s, nr })
          : t('Nieuwe orderbevestiging weggooien? De {s} {nr} blijft zoals hij was.', 'Discard the new order confirmation? The {s} {nr} stays as it was.', 'Neue Auftragsbestätigung verwerfen? {s} {nr} bleibt unverändert.', { s, nr }),
        weggegooid: t('Niet bewaard; {s} {nr} blijft zoals hij was', 'Not saved; {s} {nr} stays as it was', 'Nicht gespeichert; {s} {nr} bleibt unverändert', { s, nr }),
        gemaakt: naar === 0 ? t('Factuur {nr} gemaakt uit {s} {o} · {b} incl. btw', 'Invoice {nr} created from {s} {o} · {b} incl. VAT', 'Rechnung {nr} aus {s} {o} erstellt · {b} brutto', { s, o: nr })
          : t('Orderbevestiging {nr} gemaakt uit offerte {o} · {b} incl. btw', 'Order confirmation {nr} created from quote {o} · {b} incl. VAT', 'Auftragsbestätigung {nr} aus Angebot {o} erstellt · {b} brutto', { o: nr }),
      },
    });
  }

  // The tooltip of the lists' instalments button.
  const termijnenTitel = () => t('In termijnen factureren: termijnfacturen en een eindnota', 'Invoice in instalments: instalment invoices and a final invoice',
    'In Raten abrechnen: Abschlagsrechnungen und eine Schlussrechnung');
  return { maak, kolommen, kiesKlant, menu, statusMenu, nieuwDocument, kopieDocument, omzetten, klantTekst, termijnenTitel, pickerOpen: () => pickerOpen };
})();
window.DocLijst = DocLijst;

const Offertes = (() => {
  const gefactureerd = r => [3, 14].includes(Number(r.CardStatus)) || !!r.Factuur;
  const NIEUW = {
    titel: t('Nieuwe offerte', 'New quote', 'Neues Angebot'), vraag: t('Voor welke klant is de offerte?', 'Which customer is the quote for?', 'Für welchen Kunden ist das Angebot?'),
    bedrijfVraag: t('Van welk bedrijf is de offerte?', 'Which company is the quote from?', 'Von welcher Firma ist das Angebot?'),
  };
  const lijst = DocLijst.maak({
    tab: 'offertes', naam: ['Offertes', 'Quotes', 'Angebote'], prefix: 'off', cmd: 'offertes', standaardFilter: 'alle', eersteScherm: true,
    kiesEerst: ['Kies eerst een offerte', 'Select a quote first', 'Wählen Sie zuerst ein Angebot'],
    nietOpgeslagen: ['Deze offerte is nog niet opgeslagen', 'This quote has not been saved yet', 'Dieses Angebot ist noch nicht gespeichert'],
    filters: [
      ['alle', ['Alle', 'All', 'Alle'], () => true],
      ['aangeboden', ['Aangeboden', 'Offered', 'Angeboten'], r => Number(r.CardStatus) === 2],
      ['verlopen', ['Verlopen', 'Expired', 'Abgelaufen'], r => !!Number(r.IsVerlopen)],
      ['geaccepteerd', ['Geaccepteerd', 'Accepted', 'Angenommen'], r => Number(r.CardStatus) === 7],
      ['geweigerd', ['Geweigerd', 'Declined', 'Abgelehnt'], r => Number(r.CardStatus) === 6],
      ['gefactureerd', ['Gefactureerd', 'Invoiced', 'Abgerechnet'], gefactureerd],
    ],
    kolommen: DocLijst.kolommen('offertes'),
    nieuw: l => DocLijst.nieuwDocument(l, 1, NIEUW),
    knoppen: l => [
      ['lkNieuweOfferte', t('Nieuwe offerte', 'New quote', 'Neues Angebot'), () => DocLijst.nieuwDocument(l, 1, NIEUW), null],
      ['offOpen', t('Openen', 'Open', 'Öffnen'), r => r && Factuur.open(r), false],
      ['offBewerk', t('Bewerken', 'Edit', 'Bearbeiten'), r => r && Factuur.actie(r, 'bewerk'), false],
      ['offStatus', t('Status…', 'Status…', 'Status…'), (r, b) => r && DocLijst.statusMenu(r, b, l, false), true],
      ['offKopie', t('Kopiëren…', 'Copy…', 'Kopieren…'), r => DocLijst.kopieDocument(l, r, 1), true],
      ['offNaarOrder', t('Naar order', 'To order', 'Zum Auftrag'), r => DocLijst.omzetten(l, r, 4), true],
      ['offTermijnen', t('Termijnen', 'Instalments', 'Raten'), r => r && window.Termijnen && Termijnen.open(r), true, DocLijst.termijnenTitel()],
      ['offReeks', t('Reeks', 'Batch', 'Serie'), () => reeks(), null],
      ['offNaarFactuur', t('Naar factuur', 'To invoice', 'Zur Rechnung'), r => { if (!r || Number(r.CardStatus) === -1) return; l.nieuwGestart(); Factuur.naarFactuur(r); }, true],
    ],
  });
  // The series dialog gets the saved quotes now shown.
  function reeks() {
    if (!window.Reeks) return;
    const chs = lijst.grid().view.filter(r => Number(r.CardStatus) !== -1).map(r => r.CardsHandle);
    Reeks.open({ soorten: ['offerte'], lijst: { chs, naam: t('Offertes', 'Quotes', 'Angebote'),
      titel: t('De {n} offertes die nu in de tab Offertes staan', 'The {n} quotes now shown in the Quotes tab', 'Die {n} Angebote, die jetzt im Reiter Angebote stehen', { n: chs.length }) } });
  }
  lijst.kiesKlant = DocLijst.kiesKlant;
  return lijst;
})();
window.Offertes = Offertes;
