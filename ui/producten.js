// The Products tab: the product list with filters, search, a group choice and the quantity
// sold in a chosen period; the product window with its five tabs (product and prices,
// stock, images, other, sold to); and the four dialogs of its tool bar (groups, sets, VAT
// change, indexation). Every amount comes from the back end; product, group, set and image
// names go in as text, through `el()` or through `html`.
'use strict';

const Producten = (() => {
  const css = document.createElement('style');
  css.textContent = `
#producten { display: flex; flex-direction: column; gap: 8px; }
#producten .pbalk { display: flex; flex-wrap: wrap; gap: 6px; align-items: center; }
#producten .pbalk .ruimte { flex: 1; }
#producten .pfilter button.aan { background: var(--focus); font-weight: bold; }
#producten .pgrid { flex: 1; min-height: 300px; }
#producten td .laag { color: var(--rood); font-weight: bold; }
#producten .vipbalk { display: inline-block; height: 6px; background: var(--accent); border-radius: 3px; margin-right: 4px; vertical-align: middle; opacity: .6; }
.pw { width: min(900px, 96vw); height: min(700px, 94vh); display: flex; flex-direction: column; padding: 0; }
dialog.dlg.pw > .dlg-lijf { flex: 1; min-height: 0; display: flex; flex-direction: column; padding-right: 0; }
dialog.dlg.pw > .x { top: 12px; right: 16px; }
.pw-kop { padding: 12px 48px 12px 16px; border-bottom: 1px solid var(--lijn); display: flex; gap: 12px; align-items: center; }
.pw-kop .titel { font-size: 16px; font-weight: bold; }
.pw-kop .sub { color: var(--zacht); flex: 1; }
.pw-tabs { display: flex; gap: 2px; padding: 6px 12px 0; border-bottom: 1px solid var(--lijn); }
.pw-tabs button { border: 0; background: transparent; padding: 6px 10px; cursor: pointer; font: inherit; color: var(--tekst); border-bottom: 2px solid transparent; }
.pw-tabs button.aan { border-bottom-color: var(--accent); font-weight: bold; }
.pw-body { flex: 1; overflow: auto; padding: 12px 16px; }
.pw-voet { display: flex; gap: 8px; align-items: center; padding: 10px 16px; border-top: 1px solid var(--lijn); }
.pw-voet .melding { flex: 1; color: var(--rood); }
.pw .fld input.ongeldig { border-color: var(--rood); background: #fff0f0; }
.pw table.pr { border-collapse: collapse; width: 100%; }
.pw table.pr td, .pw table.pr th { padding: 4px 6px; text-align: left; border-bottom: 1px solid var(--lijn); }
.pw table.pr input, .pw table.pr select { width: 100%; font: inherit; padding: 4px 6px; border: 1px solid var(--lijn); border-radius: var(--rond); }
.pw table.pr td.num, .pw table.pr th.num { text-align: right; }
.pw .pw-lijst { height: 300px; margin-top: 10px; }
.pw .marge { color: var(--zacht); margin: 6px 0; }
.pw .calc { background: var(--bg); border: 1px solid var(--lijn); border-radius: var(--rond); padding: 8px; margin-top: 8px; }
.pw .groot { max-width: 100%; max-height: 340px; display: block; margin: 0 auto 8px; border: 1px solid var(--lijn); }
.pw .strook { display: flex; gap: 6px; overflow-x: auto; margin-bottom: 8px; }
.pw .strook img { height: 60px; border: 2px solid transparent; cursor: pointer; }
.pw .strook img.aan { border-color: var(--accent); }
.pw .strook img.hoofd { outline: 1px dashed var(--groen); }
.pd table.kl, .pw table.kl { width: 100%; border-collapse: collapse; }
.pd table.kl td, .pd table.kl th, .pw table.kl td, .pw table.kl th { padding: 4px 6px; border-bottom: 1px solid var(--lijn); text-align: left; }
.pd table.kl td.num, .pd table.kl th.num, .pw table.kl td.num, .pw table.kl th.num { text-align: right; }
.pd .fout { color: var(--rood); }
.pd label.vraag, .pw label.vraag { display: flex; gap: 6px; align-items: center; margin: 3px 0; }
.pd .sets { display: flex; gap: 12px; min-height: 380px; }
.pd .sets .links { width: 240px; border-right: 1px solid var(--lijn); padding-right: 8px; overflow: auto; }
.pd .sets .links div.set { padding: 5px 6px; border-radius: var(--rond); cursor: pointer; }
.pd .sets .links div.set.aan { background: var(--focus); }
.pd .sets .rechts { flex: 1; min-width: 0; }
.pd .zoeklijst { border: 1px solid var(--lijn); border-radius: var(--rond); max-height: 180px; overflow: auto; }
.pd .zoeklijst div { padding: 4px 6px; cursor: pointer; }
.pd .zoeklijst div.aan, .pd .zoeklijst div:hover { background: var(--focus); }
`;
  document.head.appendChild(css);

  const tt = a => t(a[0], a[1], a[2]);
  const lees = (k, d) => { try { const v = localStorage.getItem(k); return v === null ? d : v; } catch (e) { return d; } };
  const schrijf = (k, v) => { try { localStorage.setItem(k, v); } catch (e) { /* no storage */ } };
  const eersteRegel = s => String(s || '').split('\n')[0].trim();
  const ZONDER = '\u0001';

  // ---- periods ----------------------------------------------------------------------------

  const PERIODES = [
    ['jaar', ['Verkocht dit jaar', 'Sold this year', 'Verkauft dieses Jahr']],
    ['vorigjaar', ['Verkocht vorig jaar', 'Sold last year', 'Verkauft letztes Jahr']],
    ['kwartaal', ['Verkocht dit kwartaal', 'Sold this quarter', 'Verkauft dieses Quartal']],
    ['maand', ['Verkocht deze maand', 'Sold this month', 'Verkauft diesen Monat']],
    ['vorigemaand', ['Verkocht vorige maand', 'Sold last month', 'Verkauft letzten Monat']],
    ['12m', ['Verkocht afgelopen 12 maanden', 'Sold in the last 12 months', 'Verkauft in den letzten 12 Monaten']],
    ['alles', ['Verkocht altijd', 'Sold ever', 'Verkauft insgesamt']],
  ];
  const iso = d => d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate());
  const nl = s => (s ? s.slice(8, 10) + '-' + s.slice(5, 7) + '-' + s.slice(0, 4) : '');
  function periode(v) {
    const nu = new Date();
    const j = nu.getFullYear(), m = nu.getMonth();
    switch (v.soort) {
      case 'vorigjaar': return { van: (j - 1) + '-01-01', tot: (j - 1) + '-12-31' };
      case 'kwartaal': { const b = m - (m % 3); return { van: iso(new Date(j, b, 1)), tot: iso(new Date(j, b + 3, 0)) }; }
      case 'maand': return { van: iso(new Date(j, m, 1)), tot: iso(new Date(j, m + 1, 0)) };
      case 'vorigemaand': return { van: iso(new Date(j, m - 1, 1)), tot: iso(new Date(j, m, 0)) };
      case '12m': { const d = new Date(j - 1, m, nu.getDate()); d.setDate(d.getDate() + 1); return { van: iso(d), tot: iso(nu) }; }
      case 'alles': return { van: null, tot: null };
      case 'eigen': return { van: v.van || null, tot: v.tot || null };
      default: return { van: j + '-01-01', tot: j + '-12-31' };
    }
  }
  function periodeNaam(v) {
    if (v.soort !== 'eigen') return tt((PERIODES.find(p => p[0] === v.soort) || PERIODES[0])[1]);
    let p;
    if (v.van && v.tot) p = t('{a} t/m {b}', '{a} to {b}', '{a} bis {b}', { a: nl(v.van), b: nl(v.tot) });
    else if (v.van) p = t('vanaf {a}', 'from {a}', 'ab {a}', { a: nl(v.van) });
    else if (v.tot) p = t('t/m {b}', 'until {b}', 'bis {b}', { b: nl(v.tot) });
    else p = t('altijd', 'ever', 'insgesamt');
    return t('Verkocht {p}', 'Sold {p}', 'Verkauft {p}', { p });
  }
  function vipLezen() {
    try { const v = JSON.parse(lees('prod.vip', 'null')); if (v && typeof v.soort === 'string') return v; } catch (e) { /* default */ }
    return { soort: 'jaar' };
  }

  // ---- numbers ----------------------------------------------------------------------------

  // A typed number: spaces and the euro sign go; empty is 0; with a comma "." groups
  // thousands and "," is the decimal comma, else "." is the decimal point. NaN when invalid.
  function getalLezen(tekst) {
    let s = String(tekst ?? '').replace(/[\s\u00a0€]/g, '');
    if (s === '') return 0;
    if (s.includes(',')) s = s.replace(/\./g, '').replace(',', '.');
    if (!/^[-+]?(\d+\.?\d*|\.\d+)$/.test(s)) return NaN;
    return Number(s);
  }
  const r4 = v => Math.round(v * 10000) / 10000;
  const getalTekst = (v, min = 2) => (v === null || v === undefined || v === '' ? '' : Number(r4(Number(v))).toLocaleString('nl-NL', { minimumFractionDigits: min, maximumFractionDigits: 4, useGrouping: false }));
  const grootte = n => (n >= 1048576 ? (Math.round(n / 104857.6) / 10).toLocaleString('nl-NL') + ' MB' : Math.max(1, Math.round(n / 1024)) + ' kB');

  // ---- state ------------------------------------------------------------------------------

  let grid = null, main = null;
  let rijen = [], groepen = [];
  // How many of `rijen` are below their threshold: counted when the rows come, not at every
  // showing of the tab (a large catalogue's count took its own milliseconds before the click's
  // first rows).
  let laagAantal = 0;
  let vipMax = 0;   // the largest quantity sold, for the bars of the column
  let laadTeller = 0, verouderd = true;
  let filter = lees('prod.filter', 'alle');
  let groep = lees('prod.groep', '');
  let vip = vipLezen();
  let zoek = '';
  let venster = null;   // the open product window
  let dialoog = null;   // the open tool-bar dialog {wrap, sluit}

  const KOLOMMEN = () => [
    { field: 'ProductCode', title: t('Code', 'Code', 'Code'), width: 90 },
    { field: 'Omschrijving', title: t('Omschrijving', 'Description', 'Beschreibung'), width: 214 },
    { field: 'Groep', title: t('Groep', 'Group', 'Gruppe'), width: 104 },
    { field: 'Eenheid', title: t('Eenheid', 'Unit', 'Einheit'), width: 66 },
    { field: 'PrijsExclBTW', title: t('Prijs excl.', 'Price excl.', 'Preis netto'), type: 'money', width: 100, align: 'num' },
    { field: 'BtwPercentage', title: t('Btw', 'VAT', 'MwSt.'), type: 'pct', width: 58, align: 'num' },
    { field: 'PrijsInclBTW', title: t('Prijs incl.', 'Price incl.', 'Preis brutto'), type: 'money', width: 100, align: 'num' },
    { field: 'KostprijsExclBTW', title: t('Kostprijs', 'Cost price', 'Einkaufspreis'), type: 'money', width: 100, align: 'num' },
    { field: 'Marge', title: t('Marge', 'Margin', 'Marge'), type: 'pct', width: 74, align: 'num', hidden: true },
    { field: 'SpecialePrijsExclBTW', title: t('Dealerprijs', 'Dealer price', 'Händlerpreis'), type: 'money', width: 100, align: 'num', hidden: true },
    { field: 'Voorraad', title: t('Voorraad', 'Stock', 'Bestand'), type: 'aantal', width: 80, align: 'num',
      html: r => (r.Voorraad === null || r.Voorraad === undefined ? '' : Number(r.TeLaag) === 1 ? html`<span class="laag">${aantalFmt(r.Voorraad)}</span>` : aantalFmt(r.Voorraad)) },
    { field: 'VoorraadDrempel', title: t('Waarschuwen onder', 'Warn below', 'Warnen unter'), type: 'aantal', width: 130, align: 'num', hidden: true },
    { field: 'VoorraadWaarde', title: t('Voorraadwaarde', 'Stock value', 'Lagerwert'), type: 'money', width: 110, align: 'num', sum: true },
    { field: 'VIP', title: t('Verkocht', 'Sold', 'Verkauft'), type: 'aantal', width: 88, align: 'num', sum: true,
      html: r => { const v = Number(r.VIP) || 0;
        return v ? html`<span class="vipbalk" style="width:${Math.round(30 * v / (vipMax || 1))}px"></span>${aantalFmt(v)}` : ''; } },
    { field: 'IsDienst', title: t('Dienst', 'Service', 'Dienstleistung'), type: 'bool', width: 60, align: 'c', hidden: true },
    { field: 'Locatie', title: t('Locatie', 'Location', 'Lagerort'), width: 100, hidden: true },
    { field: 'Fabrikant', title: t('Fabrikant', 'Manufacturer', 'Hersteller'), width: 120, hidden: true },
    { field: 'Leverancier', title: t('Leverancier', 'Supplier', 'Lieferant'), width: 120, hidden: true },
    { field: 'Verborgen', title: t('Verborgen', 'Hidden', 'Ausgeblendet'), type: 'bool', width: 76, align: 'c', hidden: true },
    { field: 'Afbeeldingen', title: t('Afbeeldingen', 'Images', 'Bilder'), type: 'int', width: 100, align: 'num', hidden: true },
    { field: 'GewijzigdOp', title: t('Gewijzigd', 'Changed', 'Geändert'), type: 'date', width: 96, hidden: true },
    { field: 'ProductID', title: t('Nr', 'No.', 'Nr.'), type: 'int', width: 64, align: 'num', hidden: true },
  ];

  // ---- the tab ----------------------------------------------------------------------------

  function bouw() {
    const tabs = $('tabs');
    if (tabs && !tabs.querySelector('[data-tab="producten"]')) {
      const k = document.createElement('button');
      k.type = 'button'; k.dataset.tab = 'producten'; k.textContent = t('Producten', 'Products', 'Produkte');
      tabs.append(k);
    }
    main = $('producten');
    if (!main) {
      main = document.createElement('main');
      main.className = 'tab'; main.id = 'producten'; main.hidden = true;
      ($('schermen') || document.body).append(main);
    }
    const knop = (cls, nl, en, de, titel) => html`<button type="button" class="btn small ${cls}"${titel ? html` title="${titel}"` : ''}>${t(nl, en, de)}</button>`;
    const filters = [['alle', 'Alle', 'All', 'Alle'], ['voorraad', 'Met voorraad', 'With stock', 'Mit Bestand'], ['laag', 'Te laag', 'Too low', 'Zu niedrig'], ['verborgen', 'Verborgen', 'Hidden', 'Ausgeblendet']];
    // The column chooser stands in the bar right above the list, where the list adds "Naar Excel…".
    zetHtml(main, html`<div class="pbalk">${knop('p-nieuw', 'Nieuw product', 'New product', 'Neues Produkt', 'Ctrl+N')}${knop('p-bewerk', 'Bewerken', 'Edit', 'Bearbeiten', 'Enter, F2')}${
      knop('p-voorraad', 'Voorraad', 'Stock', 'Bestand')}${knop('p-etiket', 'Etiketten', 'Labels', 'Etiketten')}${
      knop('p-groepen', 'Groepen', 'Groups', 'Gruppen')}${knop('p-sets', 'Sets', 'Sets', 'Sets')}${knop('p-btw', 'Btw wijzigen', 'Change VAT', 'MwSt. ändern')}${
      knop('p-index', 'Indexeren', 'Index prices', 'Indexieren')}<span class="ruimte"></span><input class="fld p-zoek" type="search" placeholder="${t('Zoeken (Ctrl+F)', 'Search (Ctrl+F)', 'Suchen (Strg+F)')}"></div><div class="pbalk"><span class="pfilter">${
      filters.map(([k, a, b, c], i) => html`${i ? ' ' : ''}<button type="button" class="btn small" data-filter="${k}">${t(a, b, c)}</button>`)}</span><select class="fld p-groep"></select><select class="fld p-vip"></select><span class="ruimte"></span><span class="p-telling muted"></span><button type="button" class="btn small p-kolom" data-t="Kolommen|">${t('Kolommen', 'Columns', 'Spalten')}</button></div><div class="pgrid"></div>`);
    grid = new Grid(main.querySelector('.pgrid'), {
      id: 'producten', key: 'ProductID', columns: KOLOMMEN(), footer: true, sort: { field: 'Omschrijving', dir: 1 },
      emptyText: t('Nog geen producten. Maak er een met Nieuw product.', 'No products yet. Create one with New product.', 'Noch keine Produkte. Legen Sie eines mit Neues Produkt an.'),
      onFocus: () => knoppen(), onOpen: r => open(r.ProductID),
    });
    main.querySelector('.p-nieuw').onclick = () => open(null);
    main.querySelector('.p-bewerk').onclick = () => { const r = gefocust(); if (r) open(r.ProductID); };
    main.querySelector('.p-voorraad').onclick = () => { const r = gefocust(); if (r) open(r.ProductID, 'voorraad'); };
    const et = main.querySelector('.p-etiket');
    // The labels script loads after this one and shows the button (Etiketten.open).
    et.hidden = !window.Etiketten;
    if (et) et.onclick = () => { const r = gefocust(); if (r && typeof Etiketten.open === 'function') Etiketten.open({ soort: 'product', producten: [{ id: r.ProductID, aantal: 1 }] }); };
    main.querySelector('.p-groepen').onclick = groepenDialoog;
    main.querySelector('.p-sets').onclick = setsDialoog;
    main.querySelector('.p-btw').onclick = btwDialoog;
    main.querySelector('.p-index').onclick = indexDialoog;
    main.querySelector('.p-kolom').onclick = e => grid.openChooser(e.currentTarget);
    const z = main.querySelector('.p-zoek');
    const zoekNu = debounce(() => { zoek = z.value; grid.setSearch(zoek); telling(); }, 60);
    z.addEventListener('input', zoekNu);
    z.addEventListener('keydown', e => { if (e.key === 'Escape') { z.value = ''; zoek = ''; grid.setSearch(''); telling(); } });
    main.querySelectorAll('[data-filter]').forEach(b => { b.onclick = () => { filter = b.dataset.filter; schrijf('prod.filter', filter); filterToepassen(); }; });
    main.querySelector('.p-groep').onchange = e => { groep = e.target.value; schrijf('prod.groep', groep); filterToepassen(); };
    main.querySelector('.p-vip').onchange = e => periodeKiezen(e.target.value);
    vipKeuze();
  }

  const gefocust = () => (grid && grid.focusedKey !== null ? grid.byKey(grid.focusedKey) : null);
  function knoppen() {
    const r = gefocust();
    main.querySelector('.p-bewerk').disabled = !r;
    const v = main.querySelector('.p-voorraad');
    v.disabled = !r || Number(r.VoorraadBijhouden) !== 1;
    v.title = r && Number(r.VoorraadBijhouden) !== 1 ? t('Voor dit product wordt geen voorraad bijgehouden (aanzetten in het product, tab Voorraad)', 'No stock is kept for this product (switch it on in the product, Stock tab)', 'Für dieses Produkt wird kein Bestand geführt (im Produkt einschalten, Reiter Bestand)') : '';
    const et = main.querySelector('.p-etiket');
    if (et) et.disabled = !r;
  }

  function vipKeuze() {
    const s = main.querySelector('.p-vip');
    s.replaceChildren(...PERIODES.map(([k, n]) => el('option', { value: k, tekst: tt(n) })),
      ...(vip.soort === 'eigen' ? [el('option', { value: 'eigen', tekst: periodeNaam(vip) })] : []),
      el('option', { value: 'anders', tekst: t('Andere periode…', 'Other period…', 'Anderer Zeitraum…') }));
    s.value = vip.soort;
  }
  function periodeKiezen(soort) {
    if (soort === 'anders') { periodeDialoog(); vipKeuze(); return; }
    periodeZetten({ soort });
  }
  function periodeZetten(v) {
    vip = v;
    schrijf('prod.vip', JSON.stringify(v));
    vipKeuze();
    const k = grid.alleKolommen.find(x => x.field === 'VIP');
    if (k && k.hidden) { k.hidden = false; grid._layoutBewaren(); grid.herschik(); }
    laad();
  }
  function periodeDialoog() {
    const d = kleinDialoog(t('Andere periode', 'Other period', 'Anderer Zeitraum'),
      html`<div class="frow"><div class="fld"><label>${t('Van', 'From', 'Von')}</label><input type="date" class="pv-van" value="${vip.van || ''}"></div><div class="fld"><label>${t('Tot en met', 'To', 'Bis')}</label><input type="date" class="pv-tot" value="${vip.tot || ''}"></div></div><div class="fout pv-fout"></div>`,
      t('Toepassen', 'Apply', 'Übernehmen'), () => {
        const van = d.querySelector('.pv-van').value || null, tot = d.querySelector('.pv-tot').value || null;
        if (van && tot && van > tot) { d.querySelector('.pv-fout').textContent = t('De begindatum ligt na de einddatum.', 'The start date is after the end date.', 'Das Anfangsdatum liegt nach dem Enddatum.'); return false; }
        periodeZetten(van || tot ? { soort: 'eigen', van, tot } : { soort: 'alles' });
        return true;
      });
    datumveldenMaken(d);
  }

  function groepKeuze() {
    const s = main.querySelector('.p-groep');
    if (groep && groep !== ZONDER && !groepen.some(g => g.Naam === groep)) { groep = ''; schrijf('prod.groep', ''); }
    s.replaceChildren(el('option', { value: '', tekst: t('Alle groepen', 'All groups', 'Alle Gruppen') }),
      ...groepen.map(g => el('option', { value: g.Naam, tekst: g.Naam + ' (' + g.Aantal + ')' })),
      el('option', { value: ZONDER, tekst: t('Zonder groep', 'Without group', 'Ohne Gruppe') }));
    s.value = groep;
  }
  // The filter of the buttons and the group; drawn at once unless the caller draws next.
  function filterToepassen(nietTekenen) {
    main.querySelectorAll('[data-filter]').forEach(b => b.classList.toggle('aan', b.dataset.filter === filter));
    const f = r => (filter === 'voorraad' ? Number(r.VoorraadBijhouden) === 1 : filter === 'laag' ? Number(r.TeLaag) === 1 : filter === 'verborgen' ? Number(r.Verborgen) === 1 : true) &&
      (groep === '' ? true : groep === ZONDER ? !r.Groep : r.Groep === groep);
    if (nietTekenen) { grid.filter = f; return; }
    grid.setFilter(f);
    telling();
  }
  function telling() {
    const laag = laagAantal;
    main.querySelector('[data-filter="laag"]').textContent = t('Te laag', 'Too low', 'Zu niedrig') + (laag ? ' (' + laag + ')' : '');
    main.querySelector('.p-telling').textContent = grid.view.length === rijen.length ? String(rijen.length) : t('{a} van {b}', '{a} of {b}', '{a} von {b}', { a: grid.view.length, b: rijen.length });
    knoppen();
  }

  // The columns whose order the back end gives a first screenful in (the page's own order).
  const EERSTE_SORTEERBAAR = new Set(['ProductID', 'ProductCode', 'Omschrijving', 'Groep', 'Eenheid', 'Locatie', 'Fabrikant', 'Leverancier',
    'PrijsExclBTW', 'BtwPercentage', 'PrijsInclBTW', 'KostprijsExclBTW', 'SpecialePrijsExclBTW', 'Marge', 'VoorraadDrempel', 'IsDienst', 'Verborgen']);
  // A large catalogue shows its first screenful first, read on its own in the order the grid
  // shows, when the list is shown whole from its top; then the whole list's count, sums and
  // products below their threshold; the whole rows follow.
  async function eersteScherm(mijn, vipArg) {
    if (filter !== 'alle' || groep !== '' || zoek || grid.scroll.scrollTop > 0 || (grid.sort && !EERSTE_SORTEERBAAR.has(grid.sort.field))) return;
    const sorteer = grid.sort ? { sorteer: { veld: grid.sort.field, richting: grid.sort.dir } } : {};
    let a;
    try { a = await api('producten_lijst', { vip: vipArg, eerste: grid.schermRijen(), ...sorteer }); } catch (e) { return; }
    if (mijn !== laadTeller || !a || !Array.isArray(a.rows)) return;
    const eerste = toObjects(a);
    vipMax = eerste.reduce((m, x) => Math.max(m, Number(x.VIP) || 0), 0);
    filterToepassen(true);
    grid.setVoorlopig(eerste);
    let tot;
    try { tot = await api('producten_lijst', { vip: vipArg, eerste: 0, totalen: true }); } catch (e) { return; }
    if (mijn !== laadTeller || !tot) return;
    grid.setTotalen({ aantal: tot.aantal, sommen: tot.sommen });
    const laag = Number(tot.sommen && tot.sommen.TeLaag) || 0;
    main.querySelector('[data-filter="laag"]').textContent = t('Te laag', 'Too low', 'Zu niedrig') + (laag ? ' (' + laag + ')' : '');
    main.querySelector('.p-telling').textContent = String(Number(tot.aantal) || 0);
  }

  async function laad(stil) {
    if (!main) return;
    const mijn = ++laadTeller;
    const p = periode(vip);
    try {
      await eersteScherm(mijn, { van: p.van, tot: p.tot });
      if (mijn !== laadTeller) return;
      const [lijst, g] = await Promise.all([api('producten_lijst', { vip: { van: p.van, tot: p.tot } }), api('productgroepen', {})]);
      if (mijn !== laadTeller) return;
      verouderd = false;
      const scroll = grid.scroll.scrollTop;
      rijen = toObjects(lijst);
      laagAantal = rijen.reduce((n, r) => n + (Number(r.TeLaag) === 1 ? 1 : 0), 0);
      vipMax = rijen.reduce((m, x) => Math.max(m, Number(x.VIP) || 0), 0);
      groepen = Array.isArray(g) ? g : toObjects(g);
      groepKeuze();
      filterToepassen(true);
      grid.setData(rijen);
      telling();
      grid.scroll.scrollTop = scroll;
      if (grid.focusedKey !== null) grid.setFocus(grid.focusedKey);
    } catch (e) {
      if (mijn === laadTeller && !stil) toast(String(e), 4000);
    }
  }

  // ---- small dialogs ---------------------------------------------------------------------

  // A tool-bar dialog of this screen, in the shell's dialog: `magSluiten` may hold back Escape,
  // the cross and the backdrop (say, to ask about unsaved changes first); `na` runs once closed;
  // `werk` is its declaration of its work (see Dialoog.open).
  function dialoogOpenen(klasse, titel, inhoud, opties = {}) {
    const magSluiten = opties.magSluiten || (() => Promise.resolve(true));
    const d = {};
    const dlg = Dialoog.open({
      titel, inhoud, klasse: 'pd ' + klasse, knoppen: opties.knoppen || [], werk: opties.werk,
      opAnnuleren: async () => { if (await magSluiten()) dlg.sluit(); },
      bijSluiten: () => { if (dialoog === d) dialoog = null; if (opties.na) opties.na(); },
    });
    dlg.element.style.width = (opties.breedte || 640) + 'px';
    Object.assign(d, { dlg, el: dlg.body, sluit: async (zeker) => { if (!zeker && !(await magSluiten())) return; dlg.sluit(); } });
    dialoog = d;
    return d;
  }
  // A small question with a cancel and a default button; `doe` returns true when done. It holds
  // no work: a choice of how to show the list, or a message.
  function kleinDialoog(titel, inhoud, ja, doe) {
    const d = dialoogOpenen('pd-klein', titel, inhoud, {
      breedte: 420, werk: false,
      knoppen: [{ tekst: t('Annuleren', 'Cancel', 'Abbrechen'), annuleer: true, klasse: 'pk-nee' },
        { tekst: ja, standaard: true, klasse: 'pk-ja', actie: () => (doe() ? true : false) }],
    });
    return d.el;
  }

  // ---- product window --------------------------------------------------------------------

  const PRIJZEN = [['prijs', 'btw', ['Verkoopprijs', 'Selling price', 'Verkaufspreis']], ['kostprijs', 'kostBtw', ['Kostprijs (niet verplicht)', 'Cost price (optional)', 'Einkaufspreis (optional)']],
    ['dealerprijs', 'dealerBtw', ['Dealerprijs (niet verplicht)', 'Dealer price (optional)', 'Händlerpreis (optional)']]];
  const PTABS = [['product', ['Product', 'Product', 'Produkt']], ['voorraad', ['Voorraad', 'Stock', 'Bestand']], ['afbeeldingen', ['Afbeeldingen', 'Images', 'Bilder']],
    ['overig', ['Overig', 'Other', 'Sonstiges']], ['verkocht', ['Verkocht aan', 'Sold to', 'Verkauft an']]];

  async function open(id, startTab) {
    if (venster) return;
    let a;
    try { a = await api('product', id ? { id } : {}); } catch (e) {
      const d = kleinDialoog(t('Product', 'Product', 'Produkt'), html`<div class="fout"></div>`, t('Sluiten', 'Close', 'Schließen'), () => true);
      d.querySelector('.fout').textContent = String(e);
      return;
    }
    if (venster) return;
    const std = (a.btwKeuzes && a.btwKeuzes.standaard !== undefined && a.btwKeuzes.standaard !== null) ? Number(a.btwKeuzes.standaard) : 21;
    const p = a.product ? JSON.parse(JSON.stringify(a.product)) : {
      code: '', omschrijving: '', eenheid: '', groep: groep && groep !== ZONDER ? groep : '', btw: std, prijs: 0, kostprijs: 0, kostBtw: std, dealerprijs: 0, dealerBtw: std,
      dienst: false, voorraadBijhouden: false, drempel: 0, locatie: '', fabrikant: '', leverancier: '', opmerkingen: '', datumAankoop: null, datumHoudbaar: null, verborgen: false,
      calculator: { marge: 0, toeslag: 0, dealerkorting: 0 },
    };
    venster = { a, p, nieuw: !a.product, begin: 0, tab: a.product && startTab ? startTab : 'product', beginJson: '', afbeeldingen: a.afbeeldingen || [], gekozen: 0, beelden: new Map(), ongeldig: new Set(), getypt: new Map(), bezig: false, calc: null, calcTeller: 0, mail: null, voorraadWas: !!p.voorraadBijhouden };
    venster.beginJson = JSON.stringify(p);
    // The window is the shell's dialog; Escape first closes an open mail or calculator panel
    // (its keys, below), then (as the cross does) asks before throwing changes away. A click
    // beside it closes it only once its work was let go.
    const v0 = venster;
    const dlg = Dialoog.open({
      klasse: 'pw',
      inhoud: html`<div class="pw-kop"><span class="titel"></span><span class="sub"></span></div><div class="pw-tabs"></div><div class="pw-body"></div><div class="pw-voet"><span class="melding"></span>${
        a.product ? html`<button type="button" class="btn gevaar pw-weg">${t('Verwijderen', 'Delete', 'Löschen')}</button>` : ''}<button type="button" class="btn pw-annuleer">${t('Annuleren', 'Cancel', 'Abbrechen')}</button><button type="button" class="btn primary pw-opslaan">${t('Opslaan', 'Save', 'Speichern')}</button></div>`,
      opAnnuleren: (bron, d, losgelaten) => {
        if (venster !== v0 || (bron === 'achtergrond' && !losgelaten)) return;
        sluitVenster();
      },
      bijSluiten: () => { if (venster === v0) venster = null; },
      // The product as the window holds it (also a number typed that is no number yet) against
      // the one it opened with; a close of the window asks what its cross asks.
      werk: {
        // By the name it is stored under, not the one being typed.
        naam: () => productTitel(JSON.parse(v0.beginJson)),
        heeftWerk: () => venster === v0 && (gewijzigdVenster() || v0.ongeldig.size > 0),
        opslaan,
      },
    });
    dlg.element.setAttribute('aria-label', t('Product', 'Product', 'Produkt'));
    venster.dlg = dlg;
    venster.wrap = dlg.element;
    const d = dlg.element;
    d.addEventListener('click', e => {
      const tab = e.target.closest('.pw-tabs button');
      if (tab) { venster.tab = tab.dataset.k; teken(); return; }
      if (e.target.closest('.pw-annuleer')) { sluitVenster(); return; }
      if (e.target.closest('.pw-opslaan')) { dlg.werk.opslaan(); return; }
      if (e.target.closest('.pw-weg')) { verwijderen(); return; }
      const b = e.target.closest('[data-pa]');
      if (b) productActie(b.dataset.pa, b);
    });
    d.addEventListener('dblclick', e => {
      if (e.target.closest('.groot')) productActie('beeldOpen');
    });
    d.addEventListener('input', veldInvoer);
    d.addEventListener('change', veldInvoer);
    d.addEventListener('focusout', e => { if (e.target.dataset && e.target.dataset.prijs) tekenPrijzen(); });
    d.addEventListener('dragover', e => e.preventDefault());
    d.addEventListener('drop', e => { e.preventDefault(); if (e.dataTransfer && e.dataTransfer.files.length) beeldenToevoegen([...e.dataTransfer.files]); });
    d.addEventListener('paste', e => {
      if (venster.tab !== 'afbeeldingen' || !e.clipboardData) return;
      const files = [...e.clipboardData.files];
      if (!files.length) return;
      e.preventDefault();
      beeldenToevoegen(files, true);
    });
    // Inside the content, so these keys are seen before the dialog's own.
    dlg.body.addEventListener('keydown', vensterToets);
    teken();
    const eerste = d.querySelector('.pw-body input');
    if (eerste) eerste.focus();
  }

  // A product's title: its code and the first line of its description, or "Nieuw product".
  function productTitel(p) {
    const eerste = eersteRegel(p.omschrijving);
    return p.code || eerste ? [p.code, eerste].filter(Boolean).join(' · ') : t('Nieuw product', 'New product', 'Neues Produkt');
  }
  function titel() {
    const p = venster.p;
    venster.wrap.querySelector('.pw-kop .titel').textContent = productTitel(p);
    venster.wrap.querySelector('.pw-kop .sub').textContent = p.groep || t('Zonder groep', 'Without group', 'Ohne Gruppe');
  }
  function teken() {
    const v = venster;
    titel();
    const aantallen = { afbeeldingen: v.afbeeldingen.length, verkocht: v.a.verkocht ? v.a.verkocht.documenten : 0 };
    zetHtml(v.wrap.querySelector('.pw-tabs'), html`${PTABS.map(([k, n]) => html`<button type="button" data-k="${k}" class="${k === v.tab ? 'aan' : ''}">${tt(n)}${
      aantallen[k] !== undefined && !v.nieuw ? ' (' + aantallen[k] + ')' : ''}</button>`)}`);
    zetHtml(v.wrap.querySelector('.pw-body'), { product: tabProduct, voorraad: tabVoorraad, afbeeldingen: tabAfbeeldingen, overig: tabOverig, verkocht: tabVerkocht }[v.tab]());
    datumveldenMaken(v.wrap.querySelector('.pw-body'));
    if (v.tab === 'product') { tekenPrijzen(); marge(); }
    onjuistTerugzetten();
    if (v.tab === 'afbeeldingen') beeldTonen();
    tekenLijsten();
  }

  const pveld = (label, veld, waarde, opties = {}) => html`<div class="fld"${opties.stijl ? html` style="${opties.stijl}"` : ''}><label>${label}</label>${
    opties.memo ? veilig(Rijk.veld(waarde, 'data-pv="' + veld + '"')) : html`<input data-pv="${veld}"${opties.type ? html` type="${opties.type}"` : ''}${opties.max ? html` maxlength="${opties.max}"` : ''}${
      opties.lijst ? html` list="${opties.lijst}"` : ''}${opties.getal ? html` data-getal="1"` : ''} value="${waarde ?? ''}">`}</div>`;

  function btwOpties(eigen) {
    const pcts = ((venster.a.btwKeuzes && venster.a.btwKeuzes.pcts) || []).map(Number);
    if (!pcts.some(x => Math.abs(x - Number(eigen)) < 1e-9)) pcts.push(Number(eigen));
    return pcts.sort((a, b) => b - a).map(x => html`<option value="${x}"${Math.abs(x - Number(eigen)) < 1e-9 ? html` selected` : ''}>${getalTekst(x, 0)}%</option>`);
  }
  const prijsNaam = (label, kant) => tt(label).replace(/\s*\(.*\)$/, '') + ' ' + (kant === 'excl' ? t('excl. btw', 'excl. VAT', 'netto') : t('incl. btw', 'incl. VAT', 'brutto'));
  // A refused number keeps what was typed: drawn again (another tab, a redraw), the field
  // shows the typed text, marked, until it is mended.
  const NIET_GETAL = () => t('dit is geen getal; typ bijvoorbeeld 12,50.', 'this is not a number; type for example 12.50.', 'das ist keine Zahl; geben Sie zum Beispiel 12,50 ein.');
  function onjuistVeld(sleutel) {
    const v = venster;
    const prijs = PRIJZEN.find(([veld]) => sleutel === veld + 'excl' || sleutel === veld + 'incl');
    return prijs ? v.wrap.querySelector('[data-prijs="' + prijs[0] + '"][data-kant="' + sleutel.slice(prijs[0].length) + '"]') : v.wrap.querySelector('[data-pv="' + sleutel + '"]');
  }
  function onjuistTerugzetten() {
    for (const [sleutel, tekst] of venster.getypt) {
      const el = onjuistVeld(sleutel);
      if (el) { el.value = tekst; el.classList.add('ongeldig'); veldMarkeren(el, NIET_GETAL()); }
    }
  }
  function tabProduct() {
    const p = venster.p;
    const c = venster.calc;
    const calcNamen = { marge: t('Marge %', 'Margin %', 'Marge %'), toeslag: t('Toeslag', 'Surcharge', 'Aufschlag'), dealerkorting: t('Dealerkorting %', 'Dealer discount %', 'Händlerrabatt %') };
    return html`<datalist id="pw-groepen">${(venster.a.groepen || []).map(g => html`<option value="${g}">`)}</datalist><datalist id="pw-eenheden">${
      (venster.a.eenheden || []).map(g => html`<option value="${g}">`)}</datalist><div class="frow">${pveld(t('Code', 'Code', 'Code'), 'code', p.code, { max: 80 })}${pveld(t('Groep', 'Group', 'Gruppe'), 'groep', p.groep, { max: 80, lijst: 'pw-groepen' })}${
      pveld(t('Eenheid', 'Unit', 'Einheit'), 'eenheid', p.eenheid, { max: 100, lijst: 'pw-eenheden' })}</div><div class="fld"><label>${t('Omschrijving', 'Description', 'Beschreibung')}</label><textarea class="fld" rows="3" maxlength="4000" data-pv="omschrijving">${p.omschrijving}</textarea></div><table class="pr"><tr><th></th><th>${
      t('Btw', 'VAT', 'MwSt.')}</th><th class="num">${t('Prijs excl. btw', 'Price excl. VAT', 'Preis netto')}</th><th class="num">${t('Prijs incl. btw', 'Price incl. VAT', 'Preis brutto')}</th></tr>${
      PRIJZEN.map(([veld, btw, label]) => html`<tr><td>${tt(label)}</td><td><select data-btw="${btw}">${btwOpties(p[btw])}</select></td><td><input class="num" data-prijs="${veld}" data-kant="excl" aria-label="${prijsNaam(label, 'excl')}"></td><td><input class="num" data-prijs="${veld}" data-kant="incl" aria-label="${prijsNaam(label, 'incl')}"></td></tr>`)}</table><div class="marge"></div><label class="vraag"><input type="checkbox" data-pv="dienst"${
      p.dienst ? html` checked` : ''}> ${t('Dienst', 'Service', 'Dienstleistung')}</label> <label class="vraag"><input type="checkbox" data-pv="verborgen"${p.verborgen ? html` checked` : ''}> ${t('Verborgen', 'Hidden', 'Ausgeblendet')}</label> <button type="button" class="btn small" data-pa="calc">${
      t('Prijscalculator', 'Price calculator', 'Preisrechner')}</button>${c ? html`<div class="calc"><div class="frow">${['marge', 'toeslag', 'dealerkorting'].map(k => html`<div class="fld"><label>${calcNamen[k]}</label><input data-calc="${k}" value="${getalTekst(c.waarden[k], 0)}"></div>`)}</div><div class="calc-uit muted"></div><button type="button" class="btn small" data-pa="calcOver">${
      t('Overnemen', 'Take over', 'Übernehmen')}</button></div>` : ''}`;
  }
  // The price fields show the stored excl. rounded to 4 decimals and excl × (1 + rate) rounded to 4.
  function tekenPrijzen() {
    const v = venster;
    if (!v || v.tab !== 'product') return;
    for (const [veld, btw] of PRIJZEN) {
      for (const kant of ['excl', 'incl']) {
        const el = v.wrap.querySelector('[data-prijs="' + veld + '"][data-kant="' + kant + '"]');
        if (!el || el === document.activeElement || v.ongeldig.has(veld + kant)) continue;
        const excl = Number(v.p[veld]) || 0;
        el.value = getalTekst(kant === 'excl' ? r4(excl) : r4(excl * (1 + Number(v.p[btw]) / 100)));
      }
    }
  }
  function marge() {
    const p = venster.p;
    const el = venster.wrap.querySelector('.marge');
    if (!el) return;
    const vp = Number(p.prijs) || 0, kp = Number(p.kostprijs) || 0;
    el.textContent = vp > 0 && kp > 0 ? t('Marge {m} excl. btw · {p} % van de verkoopprijs', 'Margin {m} excl. VAT · {p} % of the selling price', 'Marge {m} netto · {p} % des Verkaufspreises',
      { m: fmtMoney(r4(vp - kp)), p: (Math.round((vp - kp) / vp * 1000) / 10).toLocaleString('nl-NL') }) : '';
  }

  function tabVoorraad() {
    const v = venster, p = v.p;
    const delen = [html`<label class="vraag"><input type="checkbox" data-pv="voorraadBijhouden"${p.voorraadBijhouden ? html` checked` : ''}> ${t('Voorraad bijhouden', 'Keep stock', 'Bestand führen')}</label>`];
    if (p.voorraadBijhouden) {
      delen.push(html`<div class="frow">${pveld(t('Waarschuwen onder', 'Warn below', 'Warnen unter'), 'drempel', getalTekst(p.drempel, 0), { getal: true })}${
        !v.voorraadWas ? pveld(t('Beginvoorraad', 'Opening stock', 'Anfangsbestand'), 'beginvoorraad', getalTekst(v.begin, 0), { getal: true }) : ''}</div>`);
    }
    if (v.voorraadWas && p.voorraadBijhouden && !v.nieuw) {
      const laag = Number(p.voorraad) < Number(p.drempel);
      delen.push(html`<p><b>${aantalFmt(p.voorraad ?? 0) + ' ' + (p.eenheid || '')}</b>${laag ? html` <span class="err">${t('te laag', 'too low', 'zu niedrig')}</span>` : ''}${
        p.tellingDatum ? html` · ${t('laatst geteld', 'last counted', 'zuletzt gezählt')} ${nl(String(p.tellingDatum).slice(0, 10))}` : ''}</p>`);
      delen.push(html`<div class="frow"><div class="fld"><label>${t('Aanpassing', 'Adjustment', 'Anpassung')}</label><select class="va-soort"><option value="ontvangen">${t('Ontvangen', 'Received', 'Zugang')}</option><option value="afboeken">${
        t('Afboeken', 'Write off', 'Abgang')}</option><option value="geteld">${t('Geteld', 'Counted', 'Gezählt')}</option></select></div><div class="fld"><label>${t('Aantal', 'Quantity', 'Menge')}</label><input class="va-aantal"></div><div class="fld" style="flex:2"><label>${
        t('Opmerking', 'Remark', 'Bemerkung')}</label><input class="va-opm" maxlength="255"></div></div><button type="button" class="btn" data-pa="aanpassen">${t('Toepassen', 'Apply', 'Anwenden')}</button> <span class="err va-fout"></span>`);
    } else if (v.voorraadWas && !p.voorraadBijhouden) {
      delen.push(html`<p class="muted">${t('De voorraadhistorie blijft bewaard; zet je het later weer aan, dan begin je met een nieuwe telling.', 'The stock history is kept; when you switch it on again later, you start with a new count.', 'Der Bestandsverlauf bleibt erhalten; wenn Sie ihn später wieder einschalten, beginnen Sie mit einer neuen Zählung.')}</p>`);
    }
    if (toObjects(v.a.mutaties).length) delen.push(html`<div class="pw-lijst pw-mutaties"></div>`);
    return html`${delen}`;
  }

  function tabAfbeeldingen() {
    const v = venster;
    if (v.nieuw) return html`<p class="muted">${t('Sla het product eerst op; daarna kun je afbeeldingen toevoegen.', 'Save the product first; then you can add images.', 'Speichern Sie das Produkt zuerst; danach können Sie Bilder hinzufügen.')}</p>`;
    const acties = [['beeldOpen', 'Openen', 'Open', 'Öffnen'], ['beeldBewaar', 'Naar Downloads', 'To Downloads', 'In Downloads'], ['beeldMail', 'E-mailen', 'E-mail', 'Per E-Mail'], ['eerder', 'Eerder', 'Earlier', 'Früher'],
      ['later', 'Later', 'Later', 'Später'], ['hoofd', 'Hoofdafbeelding', 'Main image', 'Hauptbild'], ['beeldWeg', 'Verwijderen', 'Delete', 'Löschen']];
    const balk = html`<div class="pbalk" style="display:flex;gap:6px;flex-wrap:wrap;margin-bottom:8px"><button type="button" class="btn small" data-pa="beeldKiezen">${t('Toevoegen…', 'Add…', 'Hinzufügen…')}</button>${
      acties.map(([k, a, b, c]) => html`<button type="button" class="btn small" data-pa="${k}"${v.afbeeldingen.length ? '' : html` disabled`}>${t(a, b, c)}</button>`)}</div><div class="beeld-melding" style="white-space:pre-wrap"></div>`;
    if (!v.afbeeldingen.length) return html`${balk}<p class="muted">${t('Nog geen afbeeldingen. Kies een bestand, sleep het hierheen of plak het met Ctrl+V.', 'No images yet. Choose a file, drag it here or paste it with Ctrl+V.', 'Noch keine Bilder. Wählen Sie eine Datei, ziehen Sie sie hierher oder fügen Sie sie mit Strg+V ein.')}</p>`;
    return html`${balk}<img class="groot" alt="">${v.afbeeldingen.length > 1 ? html`<div class="strook">${v.afbeeldingen.map((b, i) => html`<img data-pa="kies" data-i="${i}" alt="" class="${(i === v.gekozen ? 'aan' : '') + (i === 0 ? ' hoofd' : '')}">`)}</div>` : ''}<div class="beeld-info muted"></div>${
      v.mail ? html`<div class="calc"><div class="fld"><label>${t('Aan', 'To', 'An')}</label><input class="pm-aan" value="${v.mail.aan}"></div><div class="fld"><label>${t('Onderwerp', 'Subject', 'Betreff')}</label><input class="pm-onderwerp" value="${v.mail.onderwerp}"></div><div class="fld"><label>${
        t('Bericht', 'Message', 'Nachricht')}</label>${veilig(Rijk.veld(v.mail.tekst, 'class="pm-tekst"'))}</div><button type="button" class="btn primary" data-pa="mailStuur">${t('Versturen', 'Send', 'Senden')}</button> <button type="button" class="btn" data-pa="mailWeg">${
        t('Annuleren', 'Cancel', 'Abbrechen')}</button> <span class="err pm-fout"></span></div>` : ''}`;
  }
  async function beeldData(b) {
    if (venster.beelden.has(b.id)) return venster.beelden.get(b.id);
    const a = await api('productafbeelding', { id: b.id });
    const url = 'data:' + (a.mime || 'image/png') + ';base64,' + a.data;
    if (venster) venster.beelden.set(b.id, url);
    return url;
  }
  async function beeldTonen() {
    const v = venster;
    const b = v.afbeeldingen[v.gekozen];
    if (!b) return;
    const info = v.wrap.querySelector('.beeld-info');
    if (info) {
      info.textContent = [b.naam, grootte(Number(b.grootte) || 0), b.toegevoegdOp ? nl(String(b.toegevoegdOp).slice(0, 10)) : '', b.url ? t('uit WooCommerce', 'from WooCommerce', 'aus WooCommerce') : '',
        v.gekozen === 0 ? t('hoofdafbeelding', 'main image', 'Hauptbild') : ''].filter(Boolean).join(' · ');
    }
    for (const [i, x] of v.afbeeldingen.entries()) {
      const el = v.wrap.querySelector('.strook img[data-i="' + i + '"]');
      if (el) beeldData(x).then(u => { el.src = u; }).catch(() => {});
    }
    try {
      const u = await beeldData(b);
      const groot = venster === v && v.wrap.querySelector('.groot');
      if (groot && v.afbeeldingen[v.gekozen] === b) groot.src = u;
    } catch (e) { /* shown empty */ }
  }
  function beeldMelding(tekst) { const m = venster && venster.wrap.querySelector('.beeld-melding'); if (m) m.textContent = tekst; }
  const naarBase64 = bestand => new Promise((klaar, fout) => {
    const l = new FileReader();
    l.onload = () => klaar(String(l.result).replace(/^data:[^,]*,/, ''));
    l.onerror = () => fout(l.error);
    l.readAsDataURL(bestand);
  });
  // A pasted screenshot named "image.png" gets "Geplakt <date> <time> (i).png".
  function geplakteNaam(naam, i, meer) {
    const m = /^image(\.[A-Za-z0-9]+)$/i.exec(naam);
    if (!m) return naam;
    const d = new Date();
    return t('Geplakt', 'Pasted', 'Eingefügt') + ' ' + iso(d) + ' ' + pad(d.getHours()) + '.' + pad(d.getMinutes()) + '.' + pad(d.getSeconds()) + (meer ? ' (' + (i + 1) + ')' : '') + m[1];
  }
  async function beeldenToevoegen(bestanden, geplakt) {
    const v = venster;
    if (!v || v.nieuw || v.bezig) return;
    v.bezig = true;
    const regels = [];
    let n = 0;
    try {
      for (const [i, b] of bestanden.entries()) {
        const naam = geplakt ? geplakteNaam(b.name, i, bestanden.length > 1) : b.name;
        if (b.size > 10 * 1024 * 1024) { regels.push(naam + ': ' + t('te groot ({g}; maximaal 10 MB)', 'too large ({g}; at most 10 MB)', 'zu groß ({g}; höchstens 10 MB)', { g: grootte(b.size) })); continue; }
        try {
          const a = await api('productafbeelding_toevoegen', { productId: v.p.id, naam, data: await naarBase64(b) });
          n++;
          if (a && Array.isArray(a.afbeeldingen)) { v.afbeeldingen = a.afbeeldingen; v.gekozen = Math.max(0, v.afbeeldingen.findIndex(x => x.id === a.id)); }
        } catch (e) { regels.push(naam + ': ' + e); }
      }
    } finally { v.bezig = false; }
    if (venster !== v) return;
    if (v.tab === 'afbeeldingen') teken();
    beeldMelding([t('{n} toegevoegd.', '{n} added.', '{n} hinzugefügt.', { n })].concat(regels).join('\n'));
  }

  // Images chosen in the program's own open dialog go the way of dropped ones.
  async function beeldenKiezen() {
    const v = venster;
    if (!v || v.nieuw || v.bezig) return;
    let gekozen;
    try {
      gekozen = await bestandenKiezen({ titel: t('Afbeeldingen kiezen', 'Choose images', 'Bilder wählen'), meerdere: true, grens: 10 * 1024 * 1024,
        filters: [{ naam: t('Afbeeldingen', 'Images', 'Bilder'), patronen: '*.jpg;*.jpeg;*.png;*.gif;*.webp;*.bmp' }] });
    } catch (e) {
      if (venster === v) beeldMelding(String(e));
      return;
    }
    if (gekozen && venster === v) beeldenToevoegen(gekozen);
  }

  function tabOverig() {
    const p = venster.p;
    return html`<div class="frow">${pveld(t('Locatie', 'Location', 'Lagerort'), 'locatie', p.locatie, { max: 100 })}${pveld(t('Fabrikant', 'Manufacturer', 'Hersteller'), 'fabrikant', p.fabrikant, { max: 100 })}${
      pveld(t('Leverancier', 'Supplier', 'Lieferant'), 'leverancier', p.leverancier, { max: 100 })}</div><div class="frow">${pveld(t('Aankoopdatum', 'Purchase date', 'Kaufdatum'), 'datumAankoop', p.datumAankoop || '', { type: 'date' })}${
      pveld(t('Houdbaar tot', 'Best before', 'Haltbar bis'), 'datumHoudbaar', p.datumHoudbaar || '', { type: 'date' })}</div>${pveld(t('Opmerkingen', 'Remarks', 'Bemerkungen'), 'opmerkingen', p.opmerkingen, { memo: true })}<p class="muted">${
      [p.aangemaaktOp ? t('Aangemaakt', 'Created', 'Angelegt') + ' ' + p.aangemaaktOp : '', p.gewijzigdOp ? t('gewijzigd', 'changed', 'geändert') + ' ' + p.gewijzigdOp : '',
        p.wooProductId ? 'WooCommerce ' + p.wooProductId : '', p.id ? t('productnummer', 'product number', 'Produktnummer') + ' ' + p.id : ''].filter(Boolean).join(' · ')}</p>`;
  }

  function tabVerkocht() {
    const v = venster;
    if (v.nieuw) return html`<p class="muted">${t('Nog niet opgeslagen.', 'Not saved yet.', 'Noch nicht gespeichert.')}</p>`;
    const docs = toObjects(v.a.documenten);
    const s = v.a.verkocht || {};
    if (!docs.length && !Number(s.documenten)) return html`<p class="muted">${t('Dit product staat nog op geen enkel document.', 'This product is not on any document yet.', 'Dieses Produkt steht noch auf keinem Dokument.')}</p>`;
    return html`<p>${t('{f} facturen · {a} stuks · {b} excl. btw; {o} andere documenten', '{f} invoices · {a} pieces · {b} excl. VAT; {o} other documents', '{f} Rechnungen · {a} Stück · {b} netto; {o} andere Dokumente',
      { f: s.facturen || 0, a: aantalFmt(s.aantal || 0), b: fmtMoney(s.bedrag || 0), o: (s.documenten || 0) - (s.facturen || 0) })}</p>${
      docs.length < Number(s.documenten) ? html`<p class="muted">${t('Alleen de laatste staan hieronder.', 'Only the latest are listed below.', 'Nur die letzten stehen unten.')}</p>` : ''}<div class="pw-lijst pw-docs"></div>`;
  }

  // The stock history and the documents the product is on are lists like every other.
  function tekenLijsten() {
    const v = venster;
    const m = v.wrap.querySelector('.pw-mutaties');
    if (m) {
      const g = new Grid(m, {
        id: 'productmutaties', key: 'ID',
        columns: [
          { field: 'Datum', title: t('Datum', 'Date', 'Datum'), width: 140, html: x => momentNl(x.Datum) },
          { field: 'soort', title: t('Soort', 'Kind', 'Art'), width: 110 },
          { field: 'Hoeveelheid', title: t('Aantal', 'Quantity', 'Menge'), type: 'aantal', width: 80, align: 'num',
            html: x => (x.Soort !== 'telling' && Number(x.Hoeveelheid) > 0 ? '+' : '') + aantalFmt(x.Hoeveelheid) },
          { field: 'Opmerking', title: t('Opmerking', 'Remark', 'Bemerkung'), width: 260 },
          { field: 'Door', title: t('Door', 'By', 'Von'), width: 120 },
        ],
      });
      g.setData(toObjects(v.a.mutaties).map(x => Object.assign({}, x, {
        soort: x.Soort === 'telling' ? t('Geteld', 'Counted', 'Gezählt') : Number(x.Hoeveelheid) < 0 ? t('Afgeboekt', 'Written off', 'Abgang') : t('Ontvangen', 'Received', 'Zugang'),
      })));
    }
    const d = v.wrap.querySelector('.pw-docs');
    if (d) {
      const veld = (r, ...namen) => { for (const n of namen) if (r[n] !== undefined) return r[n]; return ''; };
      const g = new Grid(d, {
        id: 'productdocumenten', key: 'nr',
        columns: [
          { field: 'datum', title: t('Datum', 'Date', 'Datum'), width: 96, html: r => (typeof r.datum === 'number' ? fmtDate(r.datum) : r.datum) },
          { field: 'nummer', title: t('Nummer', 'Number', 'Nummer'), width: 110 },
          { field: 'soort', title: t('Soort', 'Kind', 'Art'), width: 110 },
          { field: 'klant', title: t('Klant', 'Customer', 'Kunde'), width: 220 },
          { field: 'aantal', title: t('Aantal', 'Quantity', 'Menge'), type: 'aantal', width: 80, align: 'num' },
          { field: 'bedrag', title: t('Bedrag excl.', 'Amount excl.', 'Betrag netto'), type: 'money', width: 110, align: 'num' },
        ],
        onOpen: r => { if (window.Factuur && typeof Factuur.open === 'function') Factuur.open(Number(r.doc)); },
      });
      g.setData(toObjects(v.a.documenten).map((r, nr) => ({
        nr, doc: veld(r, 'CardsHandle'), datum: veld(r, 'Datum', 'CardDatum'), nummer: veld(r, 'Nummer', 'FullCardID'), soort: soortNaam(r.CardType, r.Soort),
        klant: veld(r, 'Klant', 'KlantNaam'), aantal: veld(r, 'Hoeveelheid', 'Aantal'), bedrag: veld(r, 'Bedrag', 'BedragExcl'),
      })));
    }
  }

  function veldInvoer(e) {
    const v = venster;
    const el = e.target;
    if (!v) return;
    if (el.dataset.calc) { v.calc.waarden[el.dataset.calc] = getalLezen(el.value); calcVragen(); return; }
    if (el.dataset.btw && e.type === 'change') { v.p[el.dataset.btw] = Number(el.value); tekenPrijzen(); return; }
    if (el.dataset.prijs && e.type === 'input') {
      const n = getalLezen(el.value);
      const sleutel = el.dataset.prijs + el.dataset.kant;
      el.classList.toggle('ongeldig', !Number.isFinite(n));
      if (!Number.isFinite(n)) { v.ongeldig.add(sleutel); v.getypt.set(sleutel, el.value); return; }
      veldMarkeren(el, '');
      for (const kant of ['excl', 'incl']) { v.ongeldig.delete(el.dataset.prijs + kant); v.getypt.delete(el.dataset.prijs + kant); }
      const btw = PRIJZEN.find(x => x[0] === el.dataset.prijs)[1];
      // Incl. is stored unrounded as excl, so that the incl. shown again returns what was typed.
      v.p[el.dataset.prijs] = el.dataset.kant === 'excl' ? r4(n) : n / (1 + Number(v.p[btw]) / 100);
      const ander = v.wrap.querySelector('[data-prijs="' + el.dataset.prijs + '"][data-kant="' + (el.dataset.kant === 'excl' ? 'incl' : 'excl') + '"]');
      if (ander) { ander.classList.remove('ongeldig'); veldMarkeren(ander, ''); const x = Number(v.p[el.dataset.prijs]); ander.value = getalTekst(el.dataset.kant === 'excl' ? r4(x * (1 + Number(v.p[btw]) / 100)) : r4(x)); }
      marge();
      if (v.calc) calcVragen();
      return;
    }
    const veld = el.dataset.pv;
    if (!veld) return;
    if (el.type === 'checkbox') {
      if (e.type !== 'change') return;
      v.p[veld] = el.checked;
      if (veld === 'voorraadBijhouden') teken();
      return;
    }
    if (el.dataset.getal) {
      const n = getalLezen(el.value);
      el.classList.toggle('ongeldig', !Number.isFinite(n));
      if (!Number.isFinite(n)) { v.ongeldig.add(veld); v.getypt.set(veld, el.value); return; }
      v.ongeldig.delete(veld);
      v.getypt.delete(veld);
      veldMarkeren(el, '');
      if (veld === 'beginvoorraad') v.begin = n; else v.p[veld] = n;
      return;
    }
    if (el.dataset.veld) { v.p[veld] = el.value || null; return; }
    v.p[veld] = el.tagName === 'RIJK-MEMO' ? el.value : el.value;
    if (veld === 'code' || veld === 'omschrijving' || veld === 'groep') titel();
  }

  let calcKlok = null;
  function calcVragen() {
    klokWissen(calcKlok);
    calcKlok = klokZetten(async () => {
      const v = venster;
      if (!v || !v.calc) return;
      const mijn = ++v.calcTeller;
      const uit = v.wrap.querySelector('.calc-uit');
      try {
        const a = await api('product_calculator', { kostprijs: Number(v.p.kostprijs) || 0, btw: Number(v.p.btw), dealerBtw: Number(v.p.dealerBtw), calculator: v.calc.waarden });
        if (venster !== v || mijn !== v.calcTeller) return;
        v.calc.uitkomst = a;
        if (uit) uit.textContent = t('Verkoopprijs {v} excl. · {i} incl.', 'Selling price {v} excl. · {i} incl.', 'Verkaufspreis {v} netto · {i} brutto', { v: fmtMoney(a.verkoop), i: fmtMoney(a.verkoopIncl) }) +
          (a.dealer !== null && a.dealer !== undefined ? ' · ' + t('dealer {d}', 'dealer {d}', 'Händler {d}', { d: fmtMoney(a.dealer) }) : '');
      } catch (e) { if (venster === v && mijn === v.calcTeller && uit) { v.calc.uitkomst = null; uit.textContent = String(e); } }
    }, 150);
  }

  async function productActie(naam, el) {
    const v = venster;
    const b = v.afbeeldingen[v.gekozen];
    switch (naam) {
      case 'calc': v.calc = v.calc ? null : { waarden: Object.assign({ marge: 0, toeslag: 0, dealerkorting: 0 }, v.p.calculator || {}), uitkomst: null }; teken(); if (v.calc) calcVragen(); break;
      case 'calcOver': {
        const a = v.calc && v.calc.uitkomst;
        if (!a) break;
        v.p.prijs = a.verkoop;
        if (Number(v.calc.waarden.dealerkorting) > 0 && a.dealer !== null && a.dealer !== undefined) v.p.dealerprijs = a.dealer;
        v.p.calculator = Object.assign({}, v.calc.waarden);
        v.calc = null;
        teken();
        toast(t('Prijzen ingevuld; ze worden bewaard bij Opslaan', 'Prices filled in; they are kept on Save', 'Preise eingetragen; sie werden beim Speichern übernommen'));
        break;
      }
      case 'aanpassen': await voorraadAanpassen(); break;
      case 'kies': v.gekozen = Number(el.dataset.i); teken(); break;
      case 'beeldKiezen': beeldenKiezen(); break;
      case 'beeldOpen': if (b && invoke) invoke('productafbeelding_open', { id: b.id }).catch(e => beeldMelding(String(e))); break;
      case 'beeldBewaar': if (b && invoke) { try { beeldMelding(t('Opgeslagen: {p}', 'Saved: {p}', 'Gespeichert: {p}', { p: await invoke('productafbeelding_bewaar', { id: b.id }) })); } catch (e) { beeldMelding(String(e)); } } break;
      case 'eerder': case 'later': case 'hoofd': {
        if (!b) break;
        const lijst = v.afbeeldingen.slice();
        const i = v.gekozen;
        const naar = naam === 'hoofd' ? 0 : naam === 'eerder' ? i - 1 : i + 1;
        if (naar < 0 || naar >= lijst.length || naar === i) break;
        lijst.splice(i, 1); lijst.splice(naar, 0, b);
        try { const a = await api('productafbeeldingen_volgorde', { productId: v.p.id, ids: lijst.map(x => x.id) }); v.afbeeldingen = a && a.afbeeldingen ? a.afbeeldingen : lijst; v.gekozen = naar; teken(); } catch (e) { beeldMelding(String(e)); }
        break;
      }
      case 'beeldWeg': {
        if (!b) break;
        if (!(await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: t('Afbeelding "{n}" verwijderen? Dat gebeurt meteen, ook als je het product daarna niet opslaat.', 'Delete image "{n}"? This happens immediately, even if you do not save the product afterwards.', 'Bild "{n}" löschen? Das geschieht sofort, auch wenn Sie das Produkt danach nicht speichern.', { n: b.naam }), ja: t('Verwijderen', 'Delete', 'Löschen') }))) break;
        try { const a = await api('productafbeelding_verwijderen', { id: b.id }); v.afbeeldingen = a && a.afbeeldingen ? a.afbeeldingen : v.afbeeldingen.filter(x => x.id !== b.id); v.gekozen = Math.min(v.gekozen, Math.max(0, v.afbeeldingen.length - 1)); teken(); } catch (e) { beeldMelding(String(e)); }
        break;
      }
      case 'beeldMail': {
        const onderwerp = t('Afbeelding: {n}', 'Image: {n}', 'Bild: {n}', { n: eersteRegel(v.p.omschrijving) || v.p.code || 'product' });
        v.mail = { aan: '', onderwerp, tekst: '' };
        teken(); break;
      }
      case 'mailWeg': v.mail = null; teken(); break;
      case 'mailStuur': await mailSturen(); break;
      default: break;
    }
  }

  async function mailSturen() {
    const v = venster;
    const b = v.afbeeldingen[v.gekozen];
    const aan = v.wrap.querySelector('.pm-aan').value.trim(), onderwerp = v.wrap.querySelector('.pm-onderwerp').value, tekst = v.wrap.querySelector('.pm-tekst').value;
    const fout = v.wrap.querySelector('.pm-fout');
    let methode = null;
    try { const m = await api('mail_instellingen', {}); methode = m && m.methode; } catch (e) { methode = null; }
    const zelf = methode !== null && methode !== undefined && methode !== 'mailprogramma' && Number(methode) !== 0;
    try {
      if (zelf) {
        if (!aan) { fout.textContent = t('Vul een e-mailadres in bij Aan.', 'Enter an e-mail address under To.', 'Geben Sie unter An eine E-Mail-Adresse ein.'); return; }
        const a = await api('productafbeelding_mailen', { id: b.id, aan, onderwerp, tekst });
        v.mail = null; teken();
        beeldMelding(t('Verstuurd aan {a} (via {v}).', 'Sent to {a} (via {v}).', 'Gesendet an {a} (über {v}).', { a: a.aan, v: a.via }));
      } else {
        await invoke('productafbeelding_eml', { id: b.id, aan, onderwerp, tekst });
        v.mail = null; teken();
        beeldMelding(t('De e-mail staat klaar in het mailprogramma.', 'The e-mail is ready in the mail program.', 'Die E-Mail steht im Mailprogramm bereit.'));
      }
    } catch (e) { fout.textContent = String(e); }
  }

  async function voorraadAanpassen() {
    const v = venster;
    const w = v.wrap;
    const soort = w.querySelector('.va-soort').value;
    const tekst = w.querySelector('.va-aantal').value;
    const f = w.querySelector('.va-fout');
    const n = getalLezen(tekst);
    if (String(tekst).trim() && !Number.isFinite(n)) { const a = w.querySelector('.va-aantal'); f.textContent = veldMarkeren(a, NIET_GETAL()); a.focus(); return; }
    if (!String(tekst).trim()) { f.textContent = t('Vul een aantal in.', 'Enter a quantity.', 'Geben Sie eine Menge ein.'); return; }
    if (soort !== 'geteld' && !(n > 0)) { f.textContent = t('Vul een aantal groter dan 0 in.', 'Enter a quantity greater than 0.', 'Geben Sie eine Menge größer als 0 ein.'); return; }
    try {
      await api('voorraad_aanpassen', { id: v.p.id, soort: soort === 'geteld' ? 'telling' : 'correctie', hoeveelheid: soort === 'afboeken' ? -n : n, opmerking: w.querySelector('.va-opm').value });
      const a = await api('product', { id: v.p.id });
      if (venster !== v) return;
      Object.assign(v.a, { mutaties: a.mutaties, documenten: a.documenten, verkocht: a.verkocht });
      v.p.voorraad = a.product.voorraad;
      v.p.tellingDatum = a.product.tellingDatum;
      teken();
      toast(t('Voorraad aangepast', 'Stock adjusted', 'Bestand angepasst'));
      laad(true);
    } catch (e) { f.textContent = String(e); }
  }

  const gewijzigdVenster = () => venster && (JSON.stringify(venster.p) !== venster.beginJson || venster.begin !== 0);
  // Closing asks, in the window's name, before it throws changes away.
  async function sluitVenster(zeker) {
    const v = venster;
    if (!v) return;
    if (!zeker && gewijzigdVenster() && !(await v.dlg.werk.vragen())) return;
    if (venster !== v) return;
    venster = null;
    v.dlg.sluit();
  }
  function vensterToets(e) {
    const v = venster;
    if (!v || document.querySelector('.bevestig-wrap')) return;
    // Escape closes an open mail or calculator panel first, before the window's own Escape.
    if (e.key === 'Escape' && !e.defaultPrevented && (v.mail || v.calc)) {
      e.preventDefault();
      if (v.mail) v.mail = null; else v.calc = null;
      teken();
      return;
    }
    if ((e.ctrlKey || e.metaKey) && (e.key === 's' || e.key === 'S')) { e.preventDefault(); e.stopPropagation(); v.dlg.werk.opslaan(); }
    else if ((e.ctrlKey || e.metaKey) && e.key === 'Enter' && v.mail) { e.preventDefault(); mailSturen(); }
    else if (e.key === 'F5') { e.preventDefault(); e.stopPropagation(); }
    else if (v.tab === 'afbeeldingen' && (e.key === 'ArrowLeft' || e.key === 'ArrowRight') && !/INPUT|TEXTAREA|RIJK-MEMO/.test(e.target.tagName) && v.afbeeldingen.length) {
      v.gekozen = Math.max(0, Math.min(v.afbeeldingen.length - 1, v.gekozen + (e.key === 'ArrowLeft' ? -1 : 1)));
      teken();
    }
  }

  // True once the product is stored (the window closes), false when refused.
  async function opslaan() {
    const v = venster;
    if (!v || v.bezig) return false;
    const m = v.wrap.querySelector('.pw-voet .melding');
    if (v.ongeldig.size) {
      // The first refused number is shown on its tab, marked and focused, and named.
      const sleutel = [...v.ongeldig][0];
      const tab = PRIJZEN.some(([veld]) => sleutel.startsWith(veld)) ? 'product' : 'voorraad';
      if (v.tab !== tab) { v.tab = tab; teken(); }
      const el = onjuistVeld(sleutel);
      if (el) { v.wrap.querySelector('.pw-voet .melding').textContent = veldMarkeren(el, NIET_GETAL()); el.focus(); }
      else v.wrap.querySelector('.pw-voet .melding').textContent = t('Er staat een ongeldig getal in het venster.', 'The window contains an invalid number.', 'Im Fenster steht eine ungültige Zahl.');
      return false;
    }
    if (!String(v.p.omschrijving || '').trim() && !String(v.p.code || '').trim()) {
      v.tab = 'product'; teken();
      v.wrap.querySelector('.pw-voet .melding').textContent = t('Vul een omschrijving of een code in.', 'Enter a description or a code.', 'Geben Sie eine Beschreibung oder einen Code ein.');
      return false;
    }
    const uit = {};
    for (const [k, w] of Object.entries(v.p)) if (!['voorraad', 'tellingDatum', 'aangemaaktOp', 'gewijzigdOp', 'wooProductId', 'id'].includes(k)) uit[k] = w;
    uit.beginvoorraad = v.begin;
    if (!v.nieuw) { uit.id = v.p.id; uit.versie = v.p.gewijzigdOp ?? null; }
    v.bezig = true;
    try {
      const a = await api('product_opslaan', uit);
      if (venster !== v) return true;
      v.bezig = false;
      await sluitVenster(true);
      await laad(true);
      const id = a && a.id !== undefined ? a.id : v.p.id;
      if (grid.byKey(id)) { grid.setFocus(id, true); toast(t('Product opgeslagen', 'Product saved', 'Produkt gespeichert')); }
      else toast(t('Opgeslagen; het product valt buiten het huidige filter', 'Saved; the product falls outside the current filter', 'Gespeichert; das Produkt liegt außerhalb des aktuellen Filters'));
      return true;
    } catch (e) {
      v.bezig = false;
      if (venster === v) m.textContent = String(e);
      return false;
    }
  }

  async function verwijderen() {
    const v = venster;
    const p = v.p;
    const naam = eersteRegel(p.omschrijving) || p.code;
    const delen = [t('Product "{n}" verwijderen?', 'Delete product "{n}"?', 'Produkt "{n}" löschen?', { n: naam })];
    const docs = Number((v.a.verkocht || {}).documenten) || 0;
    if (docs) delen.push(t('Het staat op {d}; die houden hun omschrijving en bedragen, maar zijn dan niet meer aan dit product gekoppeld.', 'It is on {d}; they keep their description and amounts, but are no longer linked to this product.', 'Es steht auf {d}; diese behalten Beschreibung und Beträge, sind aber nicht mehr mit diesem Produkt verknüpft.',
      { d: docs + ' ' + (docs === 1 ? t('document', 'document', 'Dokument') : t('documenten', 'documents', 'Dokumenten')) }));
    if (p.voorraadBijhouden) delen.push(t('De voorraadhistorie gaat ook weg.', 'The stock history is deleted too.', 'Der Bestandsverlauf wird ebenfalls gelöscht.'));
    const sets = (v.a.sets || []).map(s => (typeof s === 'string' ? s : s.naam || s.Naam)).filter(Boolean);
    if (sets.length) delen.push(t('Het zit in de sets: {s}.', 'It is in the sets: {s}.', 'Es ist in den Sets: {s}.', { s: sets.join(', ') }));
    if (v.afbeeldingen.length) delen.push(t('{n} afbeelding(en) gaan mee.', '{n} image(s) go with it.', '{n} Bild(er) werden mitgelöscht.', { n: v.afbeeldingen.length }));
    if (!(await weggooiVraag(t('Product verwijderen', 'Delete product', 'Produkt löschen'), { tekst: delen.join(' '), ja: t('Verwijderen', 'Delete', 'Löschen') }))) return;
    try {
      await api('product_verwijderen', { id: p.id });
      await sluitVenster(true);
      toast(t('Product verwijderd', 'Product deleted', 'Produkt gelöscht'));
      laad(true);
    } catch (e) { v.wrap.querySelector('.pw-voet .melding').textContent = String(e); }
  }

  // ---- product groups --------------------------------------------------------------------

  async function groepenDialoog() {
    let lijst;
    try { lijst = toObjects(await api('productgroepen', {})); } catch (e) { toast(String(e), 4000); return; }
    const d = dialoogOpenen('pd-groepen', t('Productgroepen', 'Product groups', 'Produktgruppen'),
      html`<div class="frow" style="align-items:center"><input class="fld pg-nieuw" maxlength="80" placeholder="${t('Nieuwe groep', 'New group', 'Neue Gruppe')}"><button type="button" class="btn pg-erbij" style="flex:0">${
        t('Toevoegen', 'Add', 'Hinzufügen')}</button></div><div class="fout pg-fout"></div><div class="pg-lijst"></div><p class="muted">${
        t('Een andere naam geldt meteen voor alle producten in de groep. Een verwijderde groep: de producten blijven, zonder groep.', 'A new name applies at once to all products in the group. A deleted group: the products stay, without a group.', 'Ein neuer Name gilt sofort für alle Produkte der Gruppe. Eine gelöschte Gruppe: die Produkte bleiben, ohne Gruppe.')}</p>`,
      // A new name of a group is stored as it is left; a new group is work until it is added.
      { breedte: 480, na: () => laad(true), werk: { velden: '.pg-nieuw', opslaan: () => erbij() } });
    const el = d.el;
    const teken2 = () => {
      zetHtml(el.querySelector('.pg-lijst'), lijst.length ? html`<table class="kl">${lijst.map((g, i) => html`<tr><td><input class="fld" maxlength="80" data-g="${i}" value="${g.Naam}" style="width:100%"></td><td class="num">${
        g.Aantal}</td><td><button type="button" class="btn small" data-gweg="${i}">✕</button></td></tr>`)}</table>`
        : html`<p class="muted">${t('Nog geen groepen. Een groep ontstaat ook als je hem bij een product intypt.', 'No groups yet. A group is also created when you type it in a product.', 'Noch keine Gruppen. Eine Gruppe entsteht auch, wenn Sie sie bei einem Produkt eingeben.')}</p>`);
    };
    const stuur = async (cmd, args) => {
      el.querySelector('.pg-fout').textContent = '';
      try { lijst = toObjects(await api(cmd, args)); teken2(); return true; } catch (e) { el.querySelector('.pg-fout').textContent = String(e); return false; }
    };
    // True once the new group is there.
    const erbij = async () => {
      const i = el.querySelector('.pg-nieuw');
      const n = i.value.trim();
      if (!n) { i.focus(); return false; }
      if (!await stuur('productgroep_opslaan', { naam: n })) return false;
      i.value = '';
      return true;
    };
    const hernoem = async inp => {
      const g = lijst[Number(inp.dataset.g)];
      const n = inp.value.trim();
      if (!n) { inp.value = g.Naam; return; }
      if (n === g.Naam) return;
      await stuur('productgroep_opslaan', { id: g.ID, naam: n });
    };
    el.querySelector('.pg-erbij').onclick = () => d.dlg.werk.opslaan();
    el.addEventListener('keydown', e => {
      if (e.key !== 'Enter') return;
      if (e.target.classList.contains('pg-nieuw')) { e.preventDefault(); d.dlg.werk.opslaan(); }
      else if (e.target.dataset.g !== undefined) { e.preventDefault(); hernoem(e.target); }
    });
    el.addEventListener('focusout', e => { if (e.target.dataset && e.target.dataset.g !== undefined) hernoem(e.target); });
    el.addEventListener('click', async e => {
      const b = e.target.closest('[data-gweg]');
      if (!b) return;
      const g = lijst[Number(b.dataset.gweg)];
      if (Number(g.Aantal) > 0 && !(await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: t('Groep "{g}" verwijderen? Er zitten {n} in deze groep; die blijven, zonder groep.', 'Delete group "{g}"? It contains {n}; they stay, without a group.', 'Gruppe "{g}" löschen? Sie enthält {n}; diese bleiben, ohne Gruppe.', { g: g.Naam, n: g.Aantal }), ja: t('Verwijderen', 'Delete', 'Löschen') }))) return;
      stuur('productgroep_verwijderen', { id: g.ID });
    });
    teken2();
    el.querySelector('.pg-nieuw').focus();
  }

  // ---- VAT-rate change -------------------------------------------------------------------

  const SOORTEN = [['verkoop', ['Verkoopprijs', 'Selling price', 'Verkaufspreis']], ['kost', ['Kostprijs', 'Cost price', 'Einkaufspreis']], ['dealer', ['Dealerprijs', 'Dealer price', 'Händlerpreis']]];
  // Inside a sentence the Dutch and English names are in lower case; the German keep theirs.
  const soortInZin = k => { const n = tt(SOORTEN.find(s => s[0] === k)[1]); return TAAL === 'de' ? n : n.toLowerCase(); };
  const pctTekst = p => getalTekst(p, 0) + ' %';

  async function btwDialoog() {
    let a;
    try { a = await api('producten_btw', {}); } catch (e) { toast(String(e), 4000); return; }
    const gebruik = a.gebruik || [];
    const meest = gebruik.reduce((m, g) => (Number(g.verkoop) > (m ? Number(m.verkoop) : 0) ? g : m), null);
    const s = { prijzen: ['verkoop'], van: meest ? Number(meest.pct) : null, naar: '', groep: null, houd: 'excl', gebruik, telling: null, teller: 0, bezig: false, gekozenVan: new Set(meest ? [Number(meest.pct)] : []) };
    const groepenLijst = toObjects(a.groepen);
    const d = dialoogOpenen('pd-btw', t('Btw-percentage wijzigen', 'Change VAT rate', 'MwSt.-Satz ändern'),
      html`<div class="pb-soorten">${SOORTEN.map(([k, n], i) => html`${i ? ' ' : ''}<label class="vraag"><input type="checkbox" data-soort="${k}"${k === 'verkoop' ? html` checked` : ''}> ${tt(n)}</label>`)}</div><div class="frow"><div class="fld"><label>${
        t('Huidig percentage', 'Current rate', 'Aktueller Satz')}</label><select class="pb-van"></select></div><div class="fld"><label>${t('Nieuw percentage', 'New rate', 'Neuer Satz')}</label><input class="pb-naar" list="pb-tarieven"><datalist id="pb-tarieven">${
        ((a.btwKeuzes && a.btwKeuzes.pcts) || []).map(p => html`<option value="${getalTekst(p, 0)}">`)}</datalist></div><div class="fld"><label>${t('Groep', 'Group', 'Gruppe')}</label><select class="pb-groep"><option value="">${t('Alle groepen', 'All groups', 'Alle Gruppen')}</option>${
        Number(a.zonderGroep) > 0 ? html`<option value="0">${t('Zonder groep', 'Without group', 'Ohne Gruppe') + ' (' + a.zonderGroep + ')'}</option>` : ''}${
        groepenLijst.map(g => html`<option value="${g.ID}">${g.Naam + ' (' + g.Aantal + ')'}</option>`)}</select></div></div><label class="vraag"><input type="radio" name="pb-houd" value="excl" checked> ${
        t('De prijs excl. btw blijft gelijk', 'The price excl. VAT stays the same', 'Der Nettopreis bleibt gleich')}</label><label class="vraag"><input type="radio" name="pb-houd" value="incl"> ${
        t('De prijs incl. btw blijft gelijk', 'The price incl. VAT stays the same', 'Der Bruttopreis bleibt gleich')}</label><p class="pb-uitleg"></p><div class="fout pb-fout"></div><div class="dlg-f"><button type="button" class="btn primary pb-doe">${t('Wijzigen', 'Change', 'Ändern')}</button></div>`,
      // The choices of one change of many products at once hold no work; a rate or percentage
      // typed is the frame's.
      { breedte: 620, werk: false });
    const el = d.el;
    const naarGetal = () => { const n = getalLezen(el.querySelector('.pb-naar').value); return el.querySelector('.pb-naar').value.trim() === '' ? NaN : n; };
    const vanKeuze = () => {
      const sel = el.querySelector('.pb-van');
      const rijen = s.gebruik.filter(g => s.prijzen.some(k => Number(g[k]) > 0) || s.gekozenVan.has(Number(g.pct)));
      const pcts = new Map(rijen.map(g => [Number(g.pct), s.prijzen.reduce((n, k) => n + (Number(g[k]) || 0), 0)]));
      for (const p of s.gekozenVan) if (!pcts.has(p)) pcts.set(p, 0);
      if (s.van !== null && !pcts.has(s.van)) pcts.set(s.van, 0);
      const lijst = [...pcts.entries()].sort((x, y) => y[0] - x[0]);
      zetHtml(sel, lijst.length ? html`${lijst.map(([p, n]) => html`<option value="${p}"${p === s.van ? html` selected` : ''}>${pctTekst(p) + ' (' + n + ')'}</option>`)}` : html`<option value="">${t('(geen)', '(none)', '(keiner)')}</option>`);
      if (s.van === null && lijst.length) s.van = lijst[0][0];
    };
    const uitleg = () => {
      const u = el.querySelector('.pb-uitleg');
      const naar = naarGetal();
      let tekst = '';
      if (!s.prijzen.length) tekst = t('Kies bij welke prijs het percentage wijzigt.', 'Choose which price the rate changes for.', 'Wählen Sie, bei welchem Preis sich der Satz ändert.');
      else if (el.querySelector('.pb-naar').value.trim() !== '' && !(naar >= 0 && naar <= 100)) tekst = t('Het nieuwe percentage ligt tussen 0 en 100.', 'The new rate is between 0 and 100.', 'Der neue Satz liegt zwischen 0 und 100.');
      else if (s.van !== null && Math.abs(naar - s.van) < 0.00005) tekst = t('Het nieuwe percentage is hetzelfde als het huidige.', 'The new rate is the same as the current one.', 'Der neue Satz ist derselbe wie der aktuelle.');
      else if (s.telling && s.van !== null) {
        const n = Number(s.telling.producten) || 0;
        tekst = (n ? n + ' ' + t('producten', 'products', 'Produkte') : t('Geen producten', 'No products', 'Keine Produkte')) + ' ' + t('met {p}', 'with {p}', 'mit {p}', { p: pctTekst(s.van) });
        if (s.prijzen.length > 1) tekst += ' (' + s.prijzen.map(k => soortInZin(k) + ': ' + ((s.telling.per || {})[k] || 0)).join(', ') + ')';
      }
      u.textContent = tekst;
      const geldig = s.prijzen.length && s.van !== null && naar >= 0 && naar <= 100 && Math.abs(naar - s.van) >= 0.00005;
      el.querySelector('.pb-doe').disabled = s.bezig || !geldig || !s.telling || !(Number(s.telling.producten) > 0);
    };
    const groepArg = () => (el.querySelector('.pb-groep').value === '' ? null : Number(el.querySelector('.pb-groep').value));
    const tel = async () => {
      const mijn = ++s.teller;
      s.telling = null;
      uitleg();
      if (!s.prijzen.length || s.van === null) return;
      try {
        const b = await api('producten_btw', { prijzen: s.prijzen, van: s.van, groep: groepArg(), houd: s.houd });
        if (mijn !== s.teller || dialoog !== d) return;
        s.gebruik = b.gebruik || s.gebruik;
        s.telling = b.telling || null;
        vanKeuze();
        uitleg();
      } catch (e) { if (mijn === s.teller) el.querySelector('.pb-fout').textContent = String(e); }
    };
    el.addEventListener('change', e => {
      const x = e.target;
      if (x.dataset.soort) { s.prijzen = SOORTEN.map(s2 => s2[0]).filter(k => el.querySelector('[data-soort="' + k + '"]').checked); vanKeuze(); tel(); }
      else if (x.classList.contains('pb-van')) { s.van = x.value === '' ? null : Number(x.value); if (s.van !== null) s.gekozenVan.add(s.van); tel(); }
      else if (x.classList.contains('pb-groep')) tel();
      else if (x.name === 'pb-houd') { s.houd = x.value; uitleg(); }
    });
    el.querySelector('.pb-naar').addEventListener('input', uitleg);
    el.querySelector('.pb-doe').onclick = async () => {
      const naar = naarGetal();
      const g = el.querySelector('.pb-groep');
      const gt = g.value === '' ? '' : g.value === '0' ? ' (' + t('zonder groep', 'without group', 'ohne Gruppe') + ')' : ' ' + t('in groep', 'in group', 'in Gruppe') + ' "' + groepenLijst.find(x => String(x.ID) === g.value).Naam + '"';
      const n = Number(s.telling.producten);
      const w = s.prijzen.map(soortInZin).join(', ');
      const vraag = t('Bij {n}{g} wordt het btw-percentage van de {w} {van} → {naar}.', 'For {n}{g} the VAT rate of the {w} becomes {van} → {naar}.', 'Bei {n}{g} wird der MwSt.-Satz für {w} {van} → {naar}.',
        { n: n + ' ' + t('producten', 'products', 'Produkten'), g: gt, w, van: pctTekst(s.van), naar: pctTekst(naar) }) + ' ' +
        (s.houd === 'incl' ? t('De prijs incl. btw blijft gelijk', 'The price incl. VAT stays the same', 'Der Bruttopreis bleibt gleich') : t('De prijs excl. btw blijft gelijk', 'The price excl. VAT stays the same', 'Der Nettopreis bleibt gleich')) + '. ' + t('Doorgaan?', 'Continue?', 'Fortfahren?');
      if (!(await bevestig(vraag))) return;
      s.bezig = true; uitleg();
      try {
        const b = await api('producten_btw_wijzigen', { prijzen: s.prijzen, van: s.van, naar, groep: groepArg(), houd: s.houd });
        d.sluit(true);
        toast(t('Btw gewijzigd bij {n}', 'VAT changed for {n}', 'MwSt. geändert bei {n}', { n: b.producten }));
        laad(true);
      } catch (e) { s.bezig = false; el.querySelector('.pb-fout').textContent = String(e); uitleg(); }
    };
    vanKeuze();
    tel();
  }

  // ---- price indexation ------------------------------------------------------------------

  function indexDialoog() {
    if (!rijen.length) { toast(t('Er zijn nog geen producten.', 'There are no products yet.', 'Es gibt noch keine Produkte.'), 4000); return; }
    if (!grid.view.length) { toast(t('Er staan geen producten in de lijst. Pas het zoeken of filter aan.', 'There are no products in the list. Adjust the search or filter.', 'Es stehen keine Produkte in der Liste. Passen Sie die Suche oder den Filter an.'), 4000); return; }
    const deel = grid.view.length < rijen.length;
    const ids = grid.view.map(r => r.ProductID);
    const s = { alleen: deel, teller: 0, preview: null, previewVoor: null, bezig: false };
    const AFRONDEN = [['geen', ['Niet afronden (op 4 decimalen nauwkeurig)', 'Do not round (accurate to 4 decimals)', 'Nicht runden (auf 4 Dezimalstellen genau)']],
      ['excl', ['Op hele centen excl. btw', 'To whole cents excl. VAT', 'Auf ganze Cent netto']], ['incl', ['Op hele centen incl. btw (wat de klant betaalt)', 'To whole cents incl. VAT (what the customer pays)', 'Auf ganze Cent brutto (was der Kunde zahlt)']]];
    const afr = lees('prod.idx.afronden', 'geen');
    const d = dialoogOpenen('pd-index', t('Prijzen indexeren', 'Index prices', 'Preise indexieren'),
      html`${deel ? html`<label class="vraag"><input type="radio" name="pi-wie" value="lijst" checked> ${t('De {n} in de lijst', 'The {n} in the list', 'Die {n} in der Liste', { n: grid.view.length })}</label> <label class="vraag"><input type="radio" name="pi-wie" value="alle"> ${
        t('Alle {n}', 'All {n}', 'Alle {n}', { n: rijen.length })}</label>`
        : html`<p class="muted">${t('Dit geldt voor alle {n} producten. Filter de lijst eerst als het om een deel gaat.', 'This applies to all {n} products. Filter the list first if only some are meant.', 'Dies gilt für alle {n} Produkte. Filtern Sie die Liste zuerst, wenn nur ein Teil gemeint ist.', { n: rijen.length })}</p>`}<div>${
        SOORTEN.map(([k, n], i) => html`${i ? ' ' : ''}<label class="vraag"><input type="checkbox" data-soort="${k}"${k === 'verkoop' ? html` checked` : ''}> ${tt(n)}</label>`)}</div><div class="fld"><label>${t('Percentage', 'Percentage', 'Prozentsatz')}</label><input class="pi-pct"></div>${
        AFRONDEN.map(([k, n]) => html`<label class="vraag"><input type="radio" name="pi-afr" value="${k}"${k === afr ? html` checked` : ''}> ${tt(n)}</label>`)}<div class="pi-uitleg" style="margin-top:8px"></div><div class="pi-voorbeeld"></div><p class="muted">${
        t('Facturen en offertes die er al zijn, veranderen niet. Terugdraaien kan alleen met een backup van vóór de wijziging (Instellingen → Backup).',
          'Existing invoices and quotes do not change. Undoing is only possible with a backup from before the change (Settings → Backup).', 'Bestehende Rechnungen und Angebote ändern sich nicht. Rückgängig machen geht nur mit einer Sicherung von vor der Änderung (Einstellungen → Sicherung).')}</p><div class="fout pi-fout"></div><div class="dlg-f"><button type="button" class="btn primary pi-doe" disabled>${t('Toepassen', 'Apply', 'Anwenden')}</button></div>`,
      // The choices of one change of many products at once hold no work; a rate or percentage
      // typed is the frame's.
      { breedte: 720, werk: false });
    const el = d.el;
    // The request of the current choices, or a text why there is none.
    const verzoek = () => {
      const prijzen = SOORTEN.map(x => x[0]).filter(k => el.querySelector('[data-soort="' + k + '"]').checked);
      const tekst = el.querySelector('.pi-pct').value.replace(/%/g, '').trim();
      const afronden = el.querySelector('[name="pi-afr"]:checked').value;
      const wie = el.querySelector('[name="pi-wie"]:checked');
      if (!prijzen.length) return { fout: t('Kies welke prijs verandert.', 'Choose which price changes.', 'Wählen Sie, welcher Preis sich ändert.') };
      if (tekst === '') return { fout: t('Vul het percentage in: 3 = 3 % hoger, -5 = 5 % lager.', 'Enter the percentage: 3 = 3 % higher, -5 = 5 % lower.', 'Geben Sie den Prozentsatz ein: 3 = 3 % höher, -5 = 5 % niedriger.') };
      const pct = getalLezen(tekst);
      if (!Number.isFinite(pct) || pct <= -100 || pct > 1000 || pct === 0) return { fout: t('Het percentage ligt tussen -100 en 1000 en is niet 0.', 'The percentage is between -100 and 1000 and is not 0.', 'Der Prozentsatz liegt zwischen -100 und 1000 und ist nicht 0.') };
      return { v: { percentage: pct, prijzen, afronden, ids: wie && wie.value === 'lijst' ? ids : null } };
    };
    const knop = () => {
      const r = verzoek();
      el.querySelector('.pi-doe').disabled = s.bezig || !r.v || s.previewVoor !== JSON.stringify(r.v) || !(s.preview && Number(s.preview.producten) > 0);
    };
    const toon = a => {
      const u = el.querySelector('.pi-uitleg'), vb = el.querySelector('.pi-voorbeeld');
      if (!Number(a.producten)) { u.textContent = t('Er verandert geen enkele prijs: prijzen van 0 blijven 0.', 'Not a single price changes: prices of 0 stay 0.', 'Kein einziger Preis ändert sich: Preise von 0 bleiben 0.'); vb.replaceChildren(); return; }
      const r = verzoek().v;
      let tekst = t('{n} producten krijgen een nieuwe prijs.', '{n} products get a new price.', '{n} Produkte erhalten einen neuen Preis.', { n: a.producten });
      if (r.prijzen.length > 1) tekst += ' (' + r.prijzen.map(k => soortInZin(k) + ': ' + ((a.per || {})[k] || 0)).join(', ') + ')';
      const blijft = Number(a.gekozen) - Number(a.producten);
      if (blijft === 1) tekst += ' ' + t('1 blijft zoals het is.', '1 stays as it is.', '1 bleibt, wie es ist.');
      else if (blijft > 1) tekst += ' ' + t('{n} blijven zoals ze zijn.', '{n} stay as they are.', '{n} bleiben, wie sie sind.', { n: blijft });
      u.textContent = tekst;
      const vbs = a.voorbeeld || [];
      const meer = r.prijzen.length > 1;
      zetHtml(vb, html`<table class="kl"><tr><th>${t('Product', 'Product', 'Produkt')}</th>${meer ? html`<th>${t('Prijs', 'Price', 'Preis')}</th>` : ''}<th class="num">${t('Nu excl.', 'Now excl.', 'Jetzt netto')}</th><th class="num">${
        t('Nieuw excl.', 'New excl.', 'Neu netto')}</th><th class="num">${t('Nu incl.', 'Now incl.', 'Jetzt brutto')}</th><th class="num">${t('Nieuw incl.', 'New incl.', 'Neu brutto')}</th></tr>${
        vbs.map(p => (p.prijzen || []).map((x, i) => html`<tr><td>${i === 0 ? [p.code, p.omschrijving].filter(Boolean).join(' · ') : ''}</td>${meer ? html`<td>${soortInZin(x.soort)}</td>` : ''}<td class="num">${
          getalTekst(x.oud)}</td><td class="num">${getalTekst(x.nieuw)}</td><td class="num">${getalTekst(x.oudIncl)}</td><td class="num">${getalTekst(x.nieuwIncl)}</td></tr>`))}</table>${
        Number(a.producten) > vbs.length ? html`<p class="muted">${t('en nog {n}', 'and {n} more', 'und noch {n}', { n: Number(a.producten) - vbs.length })}</p>` : ''}`);
    };
    const voorbeeld = async () => {
      const r = verzoek();
      const mijn = ++s.teller;
      knop();
      if (!r.v) { el.querySelector('.pi-uitleg').textContent = r.fout; el.querySelector('.pi-voorbeeld').replaceChildren(); return; }
      const sleutel = JSON.stringify(r.v);
      try {
        const a = await api('producten_index', r.v);
        if (mijn !== s.teller || dialoog !== d) return;
        s.preview = a; s.previewVoor = sleutel;
        el.querySelector('.pi-fout').textContent = '';
        toon(a);
      } catch (e) { if (mijn === s.teller) { s.preview = null; s.previewVoor = null; el.querySelector('.pi-fout').textContent = String(e); } }
      knop();
    };
    const laterVoorbeeld = debounce(voorbeeld, 200);
    el.addEventListener('input', e => { if (e.target.classList.contains('pi-pct')) { knop(); laterVoorbeeld(); } });
    el.addEventListener('change', e => {
      if (e.target.name === 'pi-afr') schrijf('prod.idx.afronden', e.target.value);
      if (!e.target.classList.contains('pi-pct')) voorbeeld();
    });
    const toepassen = async () => {
      const r = verzoek();
      if (!r.v || s.previewVoor !== JSON.stringify(r.v) || !(Number(s.preview.producten) > 0)) return;
      const p = r.v.percentage;
      const w = r.v.prijzen.map(soortInZin).join(', ');
      let vraag = p > 0 ? t('Bij {n} gaat de {w} {p} omhoog.', 'For {n}, the {w} goes up by {p}.', 'Bei {n} wird der {w} um {p} erhöht.', { n: s.preview.producten, w, p: pctTekst(Math.abs(p)) })
        : t('Bij {n} gaat de {w} {p} omlaag.', 'For {n}, the {w} goes down by {p}.', 'Bei {n} wird der {w} um {p} gesenkt.', { n: s.preview.producten, w, p: pctTekst(Math.abs(p)) });
      if (r.v.afronden === 'excl') vraag += ' ' + t('Afgerond op hele centen excl. btw.', 'Rounded to whole cents excl. VAT.', 'Auf ganze Cent netto gerundet.');
      if (r.v.afronden === 'incl') vraag += ' ' + t('Afgerond op hele centen incl. btw.', 'Rounded to whole cents incl. VAT.', 'Auf ganze Cent brutto gerundet.');
      vraag += ' ' + t('Doorgaan?', 'Continue?', 'Fortfahren?');
      if (!(await bevestig(vraag))) return;
      s.bezig = true; knop();
      try {
        const a = await api('producten_indexeren', r.v);
        d.sluit(true);
        toast(t('Prijzen aangepast bij {n}', 'Prices changed for {n}', 'Preise geändert bei {n}', { n: a && a.producten !== undefined ? a.producten : s.preview.producten }), 3000);
        laad(true);
      } catch (e) { s.bezig = false; el.querySelector('.pi-fout').textContent = String(e); knop(); }
    };
    el.querySelector('.pi-doe').onclick = toepassen;
    el.querySelector('.pi-pct').addEventListener('keydown', async e => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      const r = verzoek();
      if (!r.v) return;
      const sleutel = JSON.stringify(r.v);
      if (s.previewVoor !== sleutel) await voorbeeld();
      if (JSON.stringify(verzoek().v) === sleutel) toepassen();
    });
    voorbeeld();
    el.querySelector('.pi-pct').focus();
  }

  // ---- product sets ----------------------------------------------------------------------

  // A set's lines: code, description, quantity, dealer price or not, the price each and the
  // line's total, and buttons to move a line up or down or take it away.
  const regelPrijs = r => Number(r.dealerprijs ? r.SpecialePrijsExclBTW : r.PrijsExclBTW) || 0;
  const regelPrijsIncl = r => Number(r.dealerprijs ? r.SpecialePrijsInclBTW : r.PrijsInclBTW) || 0;
  function setRegelsHtml(rg) {
    return html`<table class="kl"><tr><th>${t('Code', 'Code', 'Code')}</th><th>${t('Omschrijving', 'Description', 'Beschreibung')}</th><th class="num">${t('Aantal', 'Quantity', 'Menge')}</th><th>${
      t('Dealer', 'Dealer', 'Händler')}</th><th class="num">${t('Per stuk excl.', 'Each excl.', 'Stück netto')}</th><th class="num">${t('Totaal excl.', 'Total excl.', 'Summe netto')}</th><th></th></tr>${
      rg.map((r, i) => { const n = getalLezen(r.aantal); return html`<tr><td>${r.ProductCode || ''}</td><td>${eersteRegel(r.Omschrijving)}${Number(r.Verborgen) ? ' (' + t('verborgen', 'hidden', 'ausgeblendet') + ')' : ''}</td><td class="num"><input data-aantal="${i}" value="${
        r.aantal}" style="width:70px;text-align:right"></td><td><input type="checkbox" data-dealer="${i}"${r.dealerprijs ? html` checked` : ''}></td><td class="num">${fmtMoney(regelPrijs(r))}</td><td class="num">${
        Number.isFinite(n) && n > 0 ? fmtMoney(Math.round(n * regelPrijs(r) * 100) / 100) : ''}</td><td><button type="button" class="btn small" data-op="${i}">↑</button><button type="button" class="btn small" data-neer="${i}">↓</button><button type="button" class="btn small" data-rweg="${i}">✕</button></td></tr>`; })}</table>`;
  }

  async function setsDialoog() {
    let sets;
    try { sets = toObjects(await api('productsets', {})); } catch (e) { toast(String(e), 4000); return; }
    const s = { set: null, begin: '', zoekTeller: 0, hits: [], keuze: -1 };
    const d = dialoogOpenen('pd-sets', t('Productsets', 'Product sets', 'Produktsets'),
      html`<div class="sets"><div class="links"><button type="button" class="btn small ps-nieuw">${t('Nieuwe set', 'New set', 'Neues Set')}</button><div class="ps-lijst"></div></div><div class="rechts"><div class="fld"><label>${
        t('Naam', 'Name', 'Name')}</label><input class="ps-naam" maxlength="250"></div><div class="ps-regels"></div><input class="fld ps-zoek" placeholder="${
        t('Product toevoegen: zoek op code of omschrijving', 'Add a product: search by code or description', 'Produkt hinzufügen: nach Code oder Beschreibung suchen')}" style="width:100%"><div class="zoeklijst ps-hits" hidden></div><p class="ps-som"></p></div></div><div class="dlg-f"><span class="fout ps-fout" style="flex:1"></span><button type="button" class="btn gevaar ps-weg">${
        t('Verwijderen', 'Delete', 'Löschen')}</button><button type="button" class="btn ps-excel">${t('Naar Excel', 'To Excel', 'Nach Excel')}</button><button type="button" class="btn primary ps-opslaan">${t('Opslaan', 'Save', 'Speichern')}</button></div>`,
      // The set shown is its work, by its own account; a close of the window asks what opening another asks.
      { breedte: 920, magSluiten: () => wegVraag(), werk: { naam: () => setNaam(), velden: '.ps-naam, .ps-regels', heeftWerk: () => gewijzigd(), opslaan: () => opslaanSet() } });
    const el = d.el;
    const gewijzigd = () => s.set && JSON.stringify({ n: s.set.naam, r: s.set.regels }) !== s.begin;
    // The dialog's work is the set shown, by the name it is stored under (a new one's is "Nieuwe
    // set"): opening another, a new one or closing asks.
    const setNaam = () => (s.begin && JSON.parse(s.begin).n) || t('Nieuwe set', 'New set', 'Neues Set');
    const wegVraag = async () => !gewijzigd() || d.dlg.werk.vragen();
    const lijstTekenen = () => {
      zetHtml(el.querySelector('.ps-lijst'), sets.length ? html`${sets.map(x => html`<div class="set${s.set && s.set.id === x.ID ? ' aan' : ''}" data-set="${x.ID}"><b>${x.Naam}</b><br><small class="muted">${
        x.Regels + ' · ' + fmtMoney(x.PrijsExclBTW)}</small></div>`)}` : html`<p class="muted">${t('Nog geen sets.', 'No sets yet.', 'Noch keine Sets.')}</p>`);
    };
    const regelsTekenen = () => {
      zetHtml(el.querySelector('.ps-regels'), setRegelsHtml(s.set.regels));
      som();
    };
    const som = () => {
      let ex = 0, inc = 0;
      for (const r of s.set.regels) { const n = getalLezen(r.aantal); if (Number.isFinite(n) && n > 0) { ex += n * regelPrijs(r); inc += n * regelPrijsIncl(r); } }
      zetHtml(el.querySelector('.ps-som'), tHtml('1 set: {ex} excl. btw · {inc} incl. btw (prijzen van nu)', '1 set: {ex} excl. VAT · {inc} incl. VAT (current prices)', '1 Set: {ex} netto · {inc} brutto (aktuelle Preise)',
        { ex: html`<b>${fmtMoney(Math.round(ex * 100) / 100)}</b>`, inc: fmtMoney(Math.round(inc * 100) / 100) }));
    };
    const tonen = set => {
      s.set = set;
      s.begin = JSON.stringify({ n: set.naam, r: set.regels });
      el.querySelector('.ps-naam').value = set.naam;
      el.querySelector('.ps-fout').textContent = '';
      el.querySelector('.ps-weg').disabled = !set.id;
      el.querySelector('.ps-excel').disabled = !set.id;
      lijstTekenen(); regelsTekenen();
    };
    const vanAntwoord = a => ({ id: a.id, naam: a.naam, versie: a.versie, regels: toObjects(a.regels).map(r => Object.assign(r, { aantal: getalTekst(r.Hoeveelheid, 0), dealerprijs: !!Number(r.Dealerprijs) })) });
    const nieuweSet = () => tonen({ id: null, naam: '', versie: null, regels: [] });
    const openSet = async id => { try { tonen(vanAntwoord(await api('productset', { id }))); } catch (e) { el.querySelector('.ps-fout').textContent = String(e); } };
    const lijstLaden = async () => { try { sets = toObjects(await api('productsets', {})); lijstTekenen(); } catch (e) { /* keep the old list */ } };
    const opslaanSet = async () => {
      const f = el.querySelector('.ps-fout');
      for (const [i, r] of s.set.regels.entries()) { const n = getalLezen(r.aantal); if (!(Number.isFinite(n) && n > 0)) { f.textContent = t('Regel {n}: het aantal moet groter zijn dan 0.', 'Line {n}: the quantity must be greater than 0.', 'Zeile {n}: die Menge muss größer als 0 sein.', { n: i + 1 }); return false; } }
      if (!s.set.naam.trim()) { f.textContent = t('Geef de set een naam.', 'Give the set a name.', 'Geben Sie dem Set einen Namen.'); return false; }
      const args = { id: s.set.id, naam: s.set.naam, regels: s.set.regels.map(r => ({ productId: r.ProductID, hoeveelheid: getalLezen(r.aantal), dealerprijs: !!r.dealerprijs })) };
      if (s.set.id) args.versie = s.set.versie;
      try {
        const a = await api('productset_opslaan', args);
        tonen(vanAntwoord(a.set));
        await lijstLaden();
        toast(t('Set opgeslagen', 'Set saved', 'Set gespeichert'));
        return true;
      } catch (e) { f.textContent = String(e); return false; }
    };
    const zoekNu = debounce(async () => {
      const z = el.querySelector('.ps-zoek').value.trim();
      const box = el.querySelector('.ps-hits');
      const mijn = ++s.zoekTeller;
      if (!z) { box.hidden = true; return; }
      try {
        const hits = toObjects(await api('producten', { zoek: z }));
        if (mijn !== s.zoekTeller) return;
        s.hits = hits; s.keuze = hits.length ? 0 : -1;
        box.hidden = !hits.length;
        zetHtml(box, html`${hits.map((h, i) => html`<div data-hit="${i}" class="${i === s.keuze ? 'aan' : ''}">${[h.ProductCode, eersteRegel(h.Omschrijving)].filter(Boolean).join(' · ')} <span class="muted">${fmtMoney(h.PrijsExclBTW)}</span></div>`)}`);
      } catch (e) { box.hidden = true; }
    }, 150);
    const erbij = i => {
      const h = s.hits[i];
      if (!h) return;
      s.set.regels.push(Object.assign({}, h, { aantal: '1', dealerprijs: false }));
      const z = el.querySelector('.ps-zoek');
      z.value = ''; el.querySelector('.ps-hits').hidden = true; s.hits = [];
      regelsTekenen();
      z.focus();
    };
    el.querySelector('.ps-zoek').addEventListener('input', zoekNu);
    el.querySelector('.ps-zoek').addEventListener('keydown', e => {
      const box = el.querySelector('.ps-hits');
      if (e.key === 'ArrowDown' || e.key === 'ArrowUp') { e.preventDefault(); if (!s.hits.length) return; s.keuze = (s.keuze + (e.key === 'ArrowDown' ? 1 : -1) + s.hits.length) % s.hits.length; box.querySelectorAll('[data-hit]').forEach((x, i) => x.classList.toggle('aan', i === s.keuze)); }
      else if (e.key === 'Enter') { e.preventDefault(); erbij(s.keuze); }
      else if (e.key === 'Escape' && e.target.value) { e.preventDefault(); e.stopPropagation(); e.target.value = ''; box.hidden = true; }
    });
    el.querySelector('.ps-naam').addEventListener('input', e => { s.set.naam = e.target.value; });
    el.addEventListener('input', e => { const i = e.target.dataset.aantal; if (i !== undefined) { s.set.regels[Number(i)].aantal = e.target.value; som(); } });
    el.addEventListener('change', e => { const i = e.target.dataset.dealer; if (i !== undefined) { s.set.regels[Number(i)].dealerprijs = e.target.checked; regelsTekenen(); } });
    el.addEventListener('keydown', e => { if ((e.ctrlKey || e.metaKey) && (e.key === 's' || e.key === 'S')) { e.preventDefault(); e.stopPropagation(); d.dlg.werk.opslaan(); } });
    el.addEventListener('mousedown', e => { const h = e.target.closest('[data-hit]'); if (h) { e.preventDefault(); erbij(Number(h.dataset.hit)); } });
    el.addEventListener('click', async e => {
      const x = e.target;
      const rg = s.set.regels;
      const ruil = (i, j) => { if (j < 0 || j >= rg.length) return; [rg[i], rg[j]] = [rg[j], rg[i]]; regelsTekenen(); };
      if (x.dataset.op !== undefined) ruil(Number(x.dataset.op), Number(x.dataset.op) - 1);
      else if (x.dataset.neer !== undefined) ruil(Number(x.dataset.neer), Number(x.dataset.neer) + 1);
      else if (x.dataset.rweg !== undefined) { rg.splice(Number(x.dataset.rweg), 1); regelsTekenen(); }
      else if (x.closest('[data-set]')) { const id = Number(x.closest('[data-set]').dataset.set); if (s.set && s.set.id === id) return; if (await wegVraag()) openSet(id); }
      else if (x.closest('.ps-nieuw')) { if (await wegVraag()) nieuweSet(); }
      else if (x.closest('.ps-opslaan')) d.dlg.werk.opslaan();
      else if (x.closest('.ps-weg')) {
        if (!s.set.id || !(await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: t('Set "{n}" verwijderen? Facturen en offertes waar hij al op staat, veranderen niet.', 'Delete set "{n}"? Invoices and quotes it is already on do not change.', 'Set "{n}" löschen? Rechnungen und Angebote, auf denen es bereits steht, ändern sich nicht.', { n: s.set.naam }), ja: t('Verwijderen', 'Delete', 'Löschen') }))) return;
        try {
          await api('productset_verwijderen', { id: s.set.id });
          toast(t('Set verwijderd', 'Set deleted', 'Set gelöscht'));
          await lijstLaden();
          if (sets.length) await openSet(sets[0].ID); else nieuweSet();
        } catch (err) { el.querySelector('.ps-fout').textContent = String(err); }
      } else if (x.closest('.ps-excel')) {
        if (!s.set.id || !invoke) return;
        if (gewijzigd() && !(await d.dlg.werk.opslaan())) return;
        try { const p = await invoke('productset_excel', { id: s.set.id, taal: TAAL }); if (p) toast(t('Opgeslagen: {p}', 'Saved: {p}', 'Gespeichert: {p}', { p }), 4000); } catch (err) { el.querySelector('.ps-fout').textContent = String(err); }
      }
    });
    s.lijstLaden = lijstLaden;
    d.setsVernieuwen = lijstLaden;
    if (sets.length) await openSet(sets[0].ID); else nieuweSet();
  }

  // ---- shell hooks -----------------------------------------------------------------------

  function toets(e) {
    if (venster || dialoog) return;
    const ctrl = e.ctrlKey || e.metaKey;
    if (ctrl && (e.key === 'n' || e.key === 'N')) { e.preventDefault(); open(null); }
    else if (ctrl && (e.key === 'f' || e.key === 'F')) { e.preventDefault(); main.querySelector('.p-zoek').focus(); }
    else if (e.key === 'F2') { const r = gefocust(); if (r) { e.preventDefault(); open(r.ProductID); } }
  }
  const zichtbaar = () => !!main && !main.hidden;
  function getoond() {
    if (verouderd) laad(); else telling();
    if (grid) grid.scroll.focus({ preventScroll: true });
  }

  lijstVolgt('producten', ['product', 'factuur', 'productafbeelding'], {
    open: zichtbaar, later: () => { verouderd = true; }, laad: () => { verouderd = true; return laad(true); }, wacht: 0,
  });
  lijstVolgt('producten.sets', ['productset', 'product'], {
    open: () => !!(dialoog && dialoog.setsVernieuwen), laad: () => dialoog.setsVernieuwen(), wacht: 0,
  });
  lijstVolgt('producten.afbeeldingen', ['productafbeelding'], {
    open: () => !!(venster && !venster.nieuw && !venster.bezig && !venster.mail),
    past: x => !!venster && Number(x.id) === Number(venster.p.id),
    laad: () => {
      const v = venster;
      return api('productafbeeldingen', { productId: v.p.id }).then(a => { if (venster === v) { v.afbeeldingen = Array.isArray(a) ? a : (a.afbeeldingen || v.afbeeldingen); if (v.tab === 'afbeeldingen') teken(); } }).catch(() => {});
    },
    wacht: 0,
  });

  bouw();
  return { zichtbaar, getoond, laad, toets, dialoogOpen: () => !!(venster || dialoog), open, _venster: () => venster, grid: () => grid };
})();
window.Producten = Producten;
