// The Labels screen: address labels (customers, the own address, free text) and product labels
// on a sheet, a roll or an own format, with a true-to-size preview, the start cell and skipped
// cells of a partly used sheet, the shared look of the labels, this workstation's printer and
// alignment correction, and the editor of own formats.
//
// The preview frame is sandboxed without scripts: the label document is the back end's, and
// this page holds `invoke`. Same origin, so the cell clicks in it are caught from here.
'use strict';

const Etiketten = (() => {
  const OPSLAG = 'etiketWerkplek';
  const MAX_KLANTEN = 300;
  const MAX_PRODUCTEN = 30;
  const MAX_CELLEN = 400;
  const GROOTTES = [6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36];
  const LEEG_VEL = {
    id: null, naam: '', merken: '', soort: 'vel', papierBreedte: 210, papierHoogte: 297, kolommen: 3, rijen: 8,
    etiketBreedte: 70, etiketHoogte: 37, margeBoven: 0, margeLinks: 0, tussenKolommen: 0, tussenRijen: 0, hoek: 0,
  };
  const MATEN = ['papierBreedte', 'papierHoogte', 'etiketBreedte', 'etiketHoogte', 'kolommen', 'rijen', 'margeLinks',
    'margeBoven', 'tussenKolommen', 'tussenRijen', 'hoek'];
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));

  let st = null;
  let dlg = null;

  // ---------------------------------------------------------------------------------------
  // This workstation's choices

  function werkplek() {
    try {
      const v = JSON.parse(localStorage.getItem(OPSLAG) || '{}');
      return v && typeof v === 'object' && !Array.isArray(v) ? v : {};
    } catch (e) { return {}; }
  }
  function bewaar(wijziging) {
    const w = Object.assign(werkplek(), wijziging);
    try { localStorage.setItem(OPSLAG, JSON.stringify(w)); } catch (e) { /* no storage */ }
  }

  // ---------------------------------------------------------------------------------------
  // Numbers: typed with a comma or a point, shown with a decimal comma (a point in English)

  const _getal = getalFormaat(TAAL === 'en' ? 'en-GB' : 'nl-NL', { maximumFractionDigits: 2, useGrouping: false });
  const getalTekst = v => _getal.format(Number(v) || 0);
  // The number typed, or NaN: trimmed, the first comma taken as a point.
  function getalLezen(s) {
    const w = String(s ?? '').trim().replace(',', '.');
    return w === '' ? NaN : Number(w);
  }
  function geheelLezen(s, min, max, anders) {
    const v = getalLezen(s);
    if (!Number.isFinite(v)) return anders;
    return Math.min(max, Math.max(min, Math.round(v)));
  }
  // A typed count of field `d`: a whole number from min to max, or null. A text that is no
  // number stays in its field, marked, and the message names the field; a number outside the
  // range (or with decimals) becomes the nearest whole number inside it, and the message says so.
  function aantalLezen(d, min, max) {
    const v = getalLezen(d.value);
    if (!Number.isFinite(v)) {
      melding(veldMarkeren(d, t('dit is geen aantal; typ een heel getal van {min} tot en met {max}.', 'this is not a number; type a whole number from {min} to {max}.',
        'das ist keine Anzahl; geben Sie eine ganze Zahl von {min} bis {max} ein.', { min, max })), true);
      d.focus();
      return null;
    }
    veldMarkeren(d, '');
    const n = Math.min(max, Math.max(min, Math.round(v)));
    if (n !== v) {
      st.klem = t('{veld}: {getypt} is {n} geworden (van {min} tot en met {max}).', '{veld}: {getypt} became {n} ({min} to {max}).', '{veld}: aus {getypt} wurde {n} ({min} bis {max}).',
        { veld: veldNaam(d), getypt: d.value.trim(), n, min, max });
      melding(st.klem, false);
    }
    return n;
  }
  // A printer correction: −10 … 10 mm, to 0.1 mm (halves up); unreadable is 0.
  function correctieLezen(s) {
    const v = getalLezen(s);
    if (!Number.isFinite(v)) return 0;
    return Math.round(Math.min(10, Math.max(-10, v)) * 10) / 10;
  }
  const mm = v => getalTekst(v) + ' mm';

  // ---------------------------------------------------------------------------------------
  // The formats

  const vellen = () => (st && Array.isArray(st.vellen) ? st.vellen : []);
  function velInGebruik() {
    const l = vellen();
    const inst = st && st.inst && st.inst[st.soort];
    return (inst && l.find(v => v.id === inst.velId)) || l[0] || null;
  }
  const isRol = v => !!v && v.soort === 'rol';
  const perVel = v => (v ? Math.max(1, (Number(v.kolommen) || 1) * (Number(v.rijen) || 1)) : 1);
  function velNaam(v) {
    if (!v) return '';
    if (v.vast) return v.naam + (v.merken ? ' · ' + v.merken : '');
    if (isRol(v)) return v.naam + ' · ' + getalTekst(v.etiketBreedte) + ' × ' + mm(v.etiketHoogte);
    return v.naam + ' · ' + v.kolommen + ' × ' + v.rijen + ' · ' + getalTekst(v.etiketBreedte) + ' × ' + mm(v.etiketHoogte);
  }

  // ---------------------------------------------------------------------------------------
  // Opening and closing

  function open(opties = {}) {
    if (st) return;
    const w = werkplek();
    const soort = opties.soort === 'product' ? 'product' : 'adres';
    const klantIds = (Array.isArray(opties.klantIds) ? opties.klantIds : []).filter(n => typeof n === 'number' && Number.isFinite(n) && n > 0);
    const producten = (Array.isArray(opties.producten) ? opties.producten : [])
      .filter(p => p && typeof p.id === 'number' && p.id > 0)
      .map(p => ({ id: p.id, aantal: p.aantal === undefined || p.aantal === null ? 1 : geheelLezen(p.aantal, 0, 5000, 1) }));
    const cor = w.correctie && typeof w.correctie === 'object' ? w.correctie : {};
    st = {
      soort,
      bron: klantIds.length ? 'klanten' : (w.bron === 'eigen' || w.bron === 'tekst' ? w.bron : 'klanten'),
      klanten: klantIds,
      zoekKlant: '',
      adres: ['factuur', 'bezorg', 'alle'].includes(w.adres) ? w.adres : 'factuur',
      perAdres: 1, tekst: '', aantalTekst: 1, aantalEigen: 0,
      producten, prodLijst: null, zoekProd: '', prodLaden: false,
      vellen: null, inst: null,
      start: 1, overslaan: [],
      info: null, html: '',
      bezig: '', msg: '', fout: false,
      zoom: w.zoom === 'echt' ? 'echt' : 'passend',
      editor: null,
      printers: null,
      printer: typeof w.printer === 'string' ? w.printer : '',
      correctie: { x: correctieLezen(cor.x), y: correctieLezen(cor.y) },
      open: { opmaak: !!w.opmaakOpen, printer: false },
      volg: 0, klok: null, laadFout: '',
    };
    venster();
    laden(st);
  }

  async function laden(s) {
    if (s.soort === 'product' || s.producten.length) productenLaden(s);
    printersLaden(s);
    try {
      const [v, i] = await Promise.all([api('etiket_vellen', {}), api('etiket_instellingen', {})]);
      if (st !== s) return;
      s.vellen = Array.isArray(v && v.vellen) ? v.vellen : [];
      s.inst = i;
    } catch (e) {
      if (st !== s) return;
      s.laadFout = foutTekst(e);
    }
    tekenPaneel();
    if (s.vellen) vraag(0);
  }

  async function productenLaden(s) {
    if (s.prodLijst || s.prodLaden) return;
    s.prodLaden = true;
    try {
      const l = toObjects(await api('producten_lijst', {}));
      if (st !== s) return;
      s.prodLijst = l;
    } catch (e) {
      if (st !== s) return;
      s.prodLijst = [];
      melding(e, true);
    }
    s.prodLaden = false;
    if (st === s && !s.editor) { tekenProducten(); tekenProductResultaten(); }
  }

  async function printersLaden(s) {
    let p = null;
    try { p = invoke ? await invoke('printers', {}) : null; } catch (e) { p = null; }
    if (st !== s) return;
    s.printers = p && Array.isArray(p.printers) ? p : { printers: [], standaard: null };
    if (s.printer && !s.printers.printers.includes(s.printer)) s.printer = '';
    tekenPrinters();
  }
  function tekenPrinters() {
    const k = $('etPrinterKeuze');
    if (!k || !st || !st.printers) return;
    const standaard = st.printers.standaard;
    k.replaceChildren(el('option', { value: '', tekst: t('Standaardprinter', 'Default printer', 'Standarddrucker') + (standaard ? ' (' + standaard + ')' : '') }),
      ...st.printers.printers.map(n => el('option', { value: n, tekst: n })));
    k.value = st.printer;
  }

  function sluiten() {
    if (!st || st.bezig) return;
    if (dlg) dlg.sluit();
  }
  function opgeruimd() {
    if (st) klokWissen(st.klok);
    st = null;
    dlg = null;
  }

  // Escape, the cross and a click beside: the editor first, else the dialog (never while busy).
  function annuleren(bron) {
    if (!st || st.bezig) return;
    if (st.editor) { editorDicht(); return; }
    dlg.sluit();
  }

  // ---------------------------------------------------------------------------------------
  // The dialog

  function stijl() {
    if ($('etiketStijl')) return;
    const s = document.createElement('style');
    s.id = 'etiketStijl';
    s.textContent = `
dialog.etikdlg { width: 97vw; max-width: 97vw; height: 94vh; max-height: 94vh; overflow: hidden; }
dialog.etikdlg[open] { display: flex; flex-direction: column; }
dialog.etikdlg > .dlg-lijf { flex: 1; min-height: 0; display: flex; flex-direction: column; }
.et-kop { display: flex; align-items: flex-start; gap: 10px; margin-right: 30px; }
.et-titel { font-size: 17px; font-weight: bold; }
.et-sub { color: var(--zacht); margin: 2px 0 8px; }
.et-zoom { margin-left: auto; display: flex; gap: 4px; }
.et-zoom .actief { background: var(--focus); font-weight: bold; }
.et-lijf { display: grid; grid-template-columns: minmax(0, 1fr) 380px; gap: 14px; flex: 1; min-height: 0; }
.et-blad { background: #e5e7eb; border-radius: 8px; min-height: 0; display: flex; }
.et-blad iframe { border: 0; flex: 1; width: 100%; height: 100%; background: #e5e7eb; }
.et-paneel { overflow: auto; min-height: 0; padding-right: 4px; }
.et-paneel > * { margin-bottom: 10px; }
.et-paneel h4 { margin: 0 0 6px; font-size: 13px; }
.et-seg { display: flex; gap: 0; }
.et-seg .btn { border-radius: 0; flex: 1; }
.et-seg .btn:first-child { border-radius: var(--rond) 0 0 var(--rond); }
.et-seg .btn:last-child { border-radius: 0 var(--rond) var(--rond) 0; }
.et-seg .btn.actief { background: var(--accent); border-color: var(--accent); color: var(--accent-tekst); }
.et-rij { display: flex; gap: 6px; align-items: center; flex-wrap: wrap; }
.et-paneel label.veld { display: flex; flex-direction: column; font-size: 12px; color: var(--zacht); gap: 2px; flex: 1; }
.et-paneel input[type=text], .et-paneel input[type=search], .et-paneel select, .et-paneel textarea { box-sizing: border-box; width: 100%; font: inherit; }
.et-paneel input.kort { width: 80px; }
.et-klein { color: var(--zacht); font-size: 12px; }
.et-lijst { border: 1px solid var(--lijn); border-radius: 6px; max-height: 220px; overflow: auto; padding: 2px 0; }
.et-lijst label { display: flex; gap: 6px; padding: 2px 6px; align-items: baseline; cursor: pointer; }
.et-lijst label:hover, .et-lijst button:hover { background: var(--focus); }
.et-lijst button { display: block; width: 100%; text-align: left; border: 0; background: none; padding: 3px 6px; cursor: pointer; font: inherit; color: inherit; }
.et-lijst .leeg { padding: 4px 6px; color: var(--zacht); }
.et-prod { display: flex; gap: 6px; align-items: center; padding: 2px 0; }
.et-prod .naam { flex: 1; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
.et-link { border: 0; background: none; color: var(--accent); cursor: pointer; padding: 0; font: inherit; text-decoration: underline; }
.et-link:disabled { color: var(--zacht); cursor: default; }
.et-mini svg { display: block; }
.et-mini .cel { stroke: #9ca3af; stroke-width: 1; fill: #fff; }
.et-mini.klikbaar .cel { cursor: pointer; }
.et-mini .cel.vol { fill: #bfdbfe; stroke: #3b82f6; }
.et-mini .cel.start { fill: #2563eb; stroke: #1e40af; }
.et-mini .cel.over { fill: #fecaca; stroke: #dc2626; stroke-dasharray: 3 2; }
.et-mini .cel.gebruikt { fill: #d1d5db; stroke: #9ca3af; }
.et-mini .papier { fill: #fafafa; stroke: #6b7280; }
.et-waarschuwing { color: #9a3412; background: #fff7ed; border: 1px solid #fed7aa; border-radius: 6px; padding: 6px 8px; }
.et-paneel details { border: 1px solid var(--lijn); border-radius: 8px; padding: 6px 8px; }
.et-paneel summary { cursor: pointer; font-weight: bold; }
.et-telling { font-weight: bold; }
.et-melding { min-height: 18px; white-space: pre-wrap; }
.et-melding.fout, .et-fout { color: #c0392b; }
.et-bezig { color: var(--zacht); font-style: italic; }
.et-knoppen { display: flex; gap: 6px; }
.et-knoppen .btn { flex: 1; }
`;
    document.head.appendChild(s);
  }

  function venster() {
    stijl();
    // The choices of the window are stored as they are made; an open format editor is its work.
    dlg = Dialoog.open({ klasse: 'etikdlg', opAnnuleren: annuleren, bijSluiten: opgeruimd, werk: {
      naam: () => t('Etiketten', 'Labels', 'Etiketten'),
      velden: '[data-e]',
      heeftWerk: () => !!(st && st.editor && JSON.stringify(zonderFout(st.editor)) !== st.editorBegin),
      opslaan: editorOpslaan,
    } });
    dlg.kruis.title = t('Sluiten (Esc)', 'Close (Esc)', 'Schließen (Esc)');
    const e = dlg.element;
    e.id = 'etikDlg';
    zetHtml(dlg.body, html`<div class="et-kop"><div><div class="et-titel" id="etTitel"></div><div class="et-sub">${t('Adressen van klanten, je eigen adres of productetiketten met prijs en barcode, op een vel of een labelprinter', 'Customer addresses, your own address or product labels with price and barcode, on a sheet or a label printer', 'Kundenadressen, Ihre eigene Adresse oder Produktetiketten mit Preis und Barcode, auf einem Bogen oder einem Etikettendrucker')}</div></div><div class="et-zoom" title="${t('Zo groot als het venster toelaat', 'As large as the window allows', 'So groß, wie das Fenster es zulässt')}"><button type="button" class="btn small" data-a="zoom" data-v="passend">${t('Passend', 'Fit', 'Angepasst')}</button><button type="button" class="btn small" data-a="zoom" data-v="echt">${t('Ware grootte (100%)', 'Actual size (100%)', 'Originalgröße (100%)')}</button></div></div><div class="et-lijf"><div class="et-blad"><iframe id="etFrame" sandbox="allow-same-origin" title="${t('Voorbeeld', 'Preview', 'Vorschau')}"></iframe></div><div class="et-paneel" id="etPaneel"><div class="et-bezig"><span class="spinner"></span></div></div></div>`);
    e.addEventListener('click', klik);
    e.addEventListener('change', verandering);
    e.addEventListener('input', invoer);
    // On the body, so that a field's own Escape comes before the dialog's.
    dlg.body.addEventListener('keydown', toets);
    e.addEventListener('toggle', ev => {
      if (!st || !ev.target || ev.target.tagName !== 'DETAILS') return;
      const d = ev.target;
      if (d.id === 'etOpmaak' && st.open.opmaak !== d.open) { st.open.opmaak = d.open; bewaar({ opmaakOpen: d.open }); }
      if (d.id === 'etPrinterBlok') st.open.printer = d.open;
    }, true);
    toonHtml('<!doctype html><html><body style="margin:0;display:flex;align-items:center;justify-content:center;height:100vh;color:#9ca3af;font:24px sans-serif;background:#e5e7eb">…</body></html>');
    tekenZoom();
  }
  window.addEventListener('resize', () => { if (st) zoomen(); });

  function toets(e) {
    if (!st) return;
    const ctrl = e.ctrlKey || e.metaKey;
    if (e.key === 'F5') { e.preventDefault(); return; }
    if (ctrl && (e.key === 'p' || e.key === 'P')) { e.preventDefault(); uitvoer('afdrukken', false); return; }
    const d = e.target;
    if (d && d.id === 'etZoekProd') {
      if (e.key === 'Escape' && d.value !== '') { e.preventDefault(); d.value = ''; st.zoekProd = ''; tekenProductResultaten(); }
      else if (e.key === 'Enter') {
        e.preventDefault();
        const eerste = productResultaten()[0];
        if (eerste) productKiezen(eerste.ProductID);
      }
    }
  }

  // ---------------------------------------------------------------------------------------
  // The preview

  function verzoek() {
    const v = velInGebruik();
    const r = { soort: st.soort, velId: v ? v.id : null, start: st.start, overslaan: st.overslaan.slice(), voorbeeld: true };
    if (st.soort === 'product') {
      r.producten = st.producten.map(p => ({ id: p.id, aantal: p.aantal }));
    } else {
      r.bron = st.bron;
      if (st.bron === 'klanten') { r.klantIds = st.klanten.slice(); r.adres = st.adres; r.perAdres = st.perAdres; }
      else if (st.bron === 'tekst') { r.tekst = st.tekst; r.aantal = st.aantalTekst; }
      else r.aantal = st.aantalEigen;
    }
    return r;
  }

  // One timer for every change; a new request cancels the waiting one.
  function vraag(ms) {
    if (!st || !st.vellen) return;
    klokWissen(st.klok);
    st.klok = klokZetten(() => { if (st) { st.klok = null; voorbeeldVragen(st); } }, ms, 'etiketten');
  }
  async function voorbeeldVragen(s) {
    const mijn = ++s.volg;
    try {
      const a = await api('etiket_html', verzoek());
      if (st !== s || mijn !== s.volg) return;
      s.info = a;
      s.html = a && typeof a.html === 'string' ? a.html : '';
      if (!s.bezig) {
        // A refused count keeps its message, a clamp's note shows once.
        const geweigerd = $('etPaneel') && $('etPaneel').querySelector('.veld-fout');
        s.msg = geweigerd ? veldMarkeren(geweigerd, geweigerd.validationMessage) : s.klem || '';
        s.fout = !!geweigerd;
        s.klem = '';
      }
      toonHtml(s.html);
      if (!s.editor) { tekenVel(); tekenTelling(); tekenMelding(); }
      tekenTitel();
    } catch (e) {
      if (st !== s || mijn !== s.volg) return;
      melding(e, true);
    }
  }

  let scroll = { x: 0, y: 0 };
  function toonHtml(tekst) {
    const f = $('etFrame');
    if (!f) return;
    try { if (f.contentWindow) scroll = { x: f.contentWindow.scrollX || 0, y: f.contentWindow.scrollY || 0 }; } catch (e) { /* nothing kept */ }
    const d = f.contentDocument;
    if (!d) return;
    d.open();
    // Allowed here: the back end's label document, into a frame whose sandbox runs no script.
    // eslint-disable-next-line no-restricted-syntax
    d.write(tekst);
    d.close();
    d.addEventListener('click', ev => {
      const c = ev.target && ev.target.closest ? ev.target.closest('[data-vakje]') : null;
      if (!c) return;
      ev.preventDefault();
      kiesVakje(Number(c.getAttribute('data-vakje')), ev.ctrlKey || ev.metaKey);
    });
    d.addEventListener('keydown', ev => {
      if (ev.key === 'Escape') { ev.preventDefault(); annuleren('escape'); } else toets(ev);
    });
    zoomen();
    try { f.contentWindow.scrollTo(scroll.x, scroll.y); } catch (e) { /* nothing kept */ }
  }
  function zoomWaarde(frameBreedte, papierMm) {
    const px = (Number(papierMm) > 0 ? Number(papierMm) : 210) * 96 / 25.4;
    return Math.min(3, Math.max(0.3, (frameBreedte - 48) / px));
  }
  function zoomen() {
    const f = $('etFrame');
    const d = f && f.contentDocument;
    if (!d || !d.documentElement || !st) return;
    const papier = st.info && st.info.papier ? st.info.papier.breedte : null;
    d.documentElement.style.zoom = String(st.zoom === 'echt' ? 1 : zoomWaarde(f.clientWidth, papier));
  }
  function tekenZoom() {
    if (!dlg) return;
    dlg.element.querySelectorAll('[data-a=zoom]').forEach(b => b.classList.toggle('actief', b.dataset.v === st.zoom));
  }

  // ---------------------------------------------------------------------------------------
  // Cells

  function kiesVakje(n, ctrl) {
    const v = velInGebruik();
    if (!st || st.bezig || !v || isRol(v) || !Number.isInteger(n) || n < 1 || n > perVel(v)) return;
    if (!ctrl) {
      st.start = n;
      st.overslaan = st.overslaan.filter(c => c > n);
    } else {
      if (n === st.start) return;
      const i = st.overslaan.indexOf(n);
      if (i >= 0) st.overslaan.splice(i, 1);
      else st.overslaan.push(n);
      st.overslaan = st.overslaan.filter(c => c > st.start).sort((a, b) => a - b);
    }
    if (!st.editor) tekenPaneel();
    vraag(0);
  }

  // The small sheet of a format within a box; `klikbaar` marks the cells for choosing.
  function miniVel(v, breed, hoog, klikbaar) {
    const pb = Number(v && v.papierBreedte), ph = Number(v && v.papierHoogte);
    if (!(pb > 0) || !(ph > 0)) return html``;
    const s = Math.min(breed / pb, hoog / ph);
    const r1 = x => Math.round(x * s * 10) / 10;
    const kol = Math.max(1, Math.round(Number(v.kolommen) || 1)), rij = Math.max(1, Math.round(Number(v.rijen) || 1));
    const eb = Number(v.etiketBreedte) || 0, eh = Number(v.etiketHoogte) || 0;
    const n = Math.min(MAX_CELLEN, kol * rij);
    const over = new Set(klikbaar ? st.overslaan : []);
    let vol = klikbaar && st.info ? Number(st.info.etiketten) || 0 : 0;
    const cellen = [];
    for (let i = 1; i <= n; ++i) {
      const c = (i - 1) % kol, r = Math.floor((i - 1) / kol);
      const x = r1((Number(v.margeLinks) || 0) + c * (eb + (Number(v.tussenKolommen) || 0)));
      const y = r1((Number(v.margeBoven) || 0) + r * (eh + (Number(v.tussenRijen) || 0)));
      const w = Math.max(1, r1(eb)), h = Math.max(1, r1(eh));
      const rond = Math.min(r1(Number(v.hoek) || 0), w / 2, h / 2);
      let klasse = 'cel';
      if (klikbaar) {
        if (i === st.start) { klasse += ' start'; if (vol > 0) vol--; }
        else if (over.has(i)) klasse += ' over';
        else if (i < st.start) klasse += ' gebruikt';
        else if (vol > 0) { klasse += ' vol'; vol--; }
      }
      cellen.push(html`<rect class="${klasse}" x="${x + 1}" y="${y + 1}" width="${w}" height="${h}" rx="${rond}" data-cel="${klikbaar ? i : null}">${klikbaar ? html`<title>${t('Vakje {n}', 'Label {n}', 'Etikett {n}', { n: i })}</title>` : null}</rect>`);
    }
    const bw = r1(pb), bh = r1(ph);
    return html`<svg xmlns="http://www.w3.org/2000/svg" width="${bw + 2}" height="${bh + 2}" viewBox="0 0 ${bw + 2} ${bh + 2}"><rect class="papier" x="1" y="1" width="${bw}" height="${bh}"></rect>${cellen}</svg>`;
  }

  // ---------------------------------------------------------------------------------------
  // The side panel

  const knop = (a, tekst, extra = {}) => html`<button type="button" class="${extra.klasse || 'btn small'}" data-a="${a}" data-v="${extra.v ?? null}" data-i="${extra.i ?? null}" title="${extra.titel || null}">${tekst}</button>`;
  const seg = (a, waarde, keuzes) => html`<div class="et-seg">${keuzes.map(([v, tekst]) => html`<button type="button" class="btn small${v === waarde ? ' actief' : ''}" data-a="${a}" data-v="${v}" aria-pressed="${String(v === waarde)}">${tekst}</button>`)}</div>`;
  const vinkje = (sleutel, tekst, titel) => html`<label class="et-rij" title="${titel || null}"><input type="checkbox" data-inst="${sleutel}"${st.inst[st.soort][sleutel] ? html` checked` : null}> ${tekst}</label>`;
  const keuzeLijst = (attr, waarde, opties) => html`<select ${veilig(attr)}>${opties.map(([v, tekst, stijlTekst]) => html`<option value="${v}" style="${stijlTekst || null}"${String(v) === String(waarde) ? html` selected` : null}>${tekst}</option>`)}</select>`;

  function tekenTitel() {
    const e = $('etTitel');
    if (!e || !st) return;
    const v = velInGebruik();
    let tekst = t('Etiketten afdrukken', 'Print labels', 'Etiketten drucken');
    if (v) tekst += ' — ' + velNaam(v) + ' · ' + (isRol(v) ? t('één etiket per pagina', 'one label per page', 'ein Etikett pro Seite') : perVel(v) + ' ' + t('per vel', 'per sheet', 'pro Bogen'));
    e.textContent = tekst;
  }

  function tekenPaneel() {
    const p = $('etPaneel');
    if (!p || !st) return;
    tekenTitel();
    if (st.laadFout) { zetHtml(p, html`<div class="et-fout">${st.laadFout}</div>`); return; }
    if (!st.vellen || !st.inst) { zetHtml(p, html`<div class="et-bezig"><span class="spinner"></span></div>`); return; }
    if (st.editor) { tekenEditor(); return; }
    const v = velInGebruik();
    const rol = isRol(v);
    const inst = st.inst[st.soort] || {};
    const w = werkplek();
    const vorige = v && w.vorige && typeof w.vorige === 'object' ? Number(w.vorige[v.id]) : NaN;
    const groepen = [
      [t('A4-vellen', 'A4 sheets', 'A4-Bögen'), vellen().filter(x => x.vast && !isRol(x))],
      [t('Labelprinter (rol)', 'Label printer (roll)', 'Etikettendrucker (Rolle)'), vellen().filter(x => x.vast && isRol(x))],
      [t('Eigen formaten', 'Custom formats', 'Eigene Formate'), vellen().filter(x => !x.vast)],
    ].filter(g => g[1].length);
    const printers = st.printers ? st.printers.printers : [];
    const standaard = st.printers && st.printers.standaard;
    const adres = st.soort === 'adres';

    zetHtml(p, html`
${seg('soort', st.soort, [['adres', t('Adresetiketten', 'Address labels', 'Adressetiketten')], ['product', t('Productetiketten', 'Product labels', 'Produktetiketten')]])}
<div><h4>${t('Wat komt erop', 'What goes on them', 'Was darauf kommt')}</h4>${adres ? bronDeel() : productDeel()}</div>
<div><h4>${t('Etiketvel', 'Label sheet', 'Etikettenbogen')}</h4>
<div class="et-rij"><select id="etVel" style="flex:1;width:auto">${groepen.map(([naam, l]) => html`<optgroup label="${naam}">${l.map(x => html`<option value="${x.id}"${v && x.id === v.id ? html` selected` : null}>${velNaam(x)}</option>`)}</optgroup>`)}</select>
${knop('eigenFormaat', t('Eigen formaat', 'Custom format', 'Eigenes Format'), { titel: t('Eigen formaat maken (een kopie van dit vel om aan te passen)', 'Create a custom format (a copy of this sheet to adjust)', 'Eigenes Format anlegen (eine Kopie dieses Bogens zum Anpassen)') })}
${v && !v.vast ? knop('bewerken', t('Bewerken', 'Edit', 'Bearbeiten'), { titel: t('Dit eigen formaat bewerken', 'Edit this custom format', 'Dieses eigene Format bearbeiten') }) : null}</div></div>
${rol ? html`<div class="et-klein">${t('Eén etiket per pagina, op het formaat van het etiket. Elke pagina gaat op dat formaat naar de printer; stel zo nodig in de printerinstellingen het juiste papier van de labelprinter in.', 'One label per page, at the size of the label. Each page is sent to the printer at that size; set the matching paper for the label printer in its printer settings if needed.', 'Ein Etikett pro Seite, im Format des Etiketts. Jede Seite geht in diesem Format an den Drucker; stellen Sie bei Bedarf in den Druckereinstellungen das passende Papier des Etikettendruckers ein.')}</div>`
    : html`<div><h4>${t('Beginnen bij', 'Start at', 'Beginnen bei')} · <span id="etStart">${t('vakje {n}', 'label {n}', 'Etikett {n}', { n: st.start })}</span></h4>
<div class="et-mini klikbaar" id="etMini"></div>
<div class="et-klein">${t('Klik op het vakje voor het eerste etiket, hier of in het voorbeeld. Ctrl+klik slaat een vakje over (beschadigd of al gebruikt).', 'Click the cell for the first label, here or in the preview. Ctrl+click skips a cell (damaged or already used).', 'Klicken Sie auf das Feld für das erste Etikett, hier oder in der Vorschau. Strg+Klick überspringt ein Feld (beschädigt oder schon benutzt).')}</div>
<div class="et-rij">${Number.isInteger(vorige) && vorige >= 1 && vorige !== st.start ? html`<button type="button" class="et-link" data-a="verder" data-v="${vorige}">${t('Verder op het vorige vel (vakje {n})', 'Continue on the previous sheet (label {n})', 'Auf dem vorigen Bogen weiter (Etikett {n})', { n: vorige })}</button>` : null}
${st.start > 1 || st.overslaan.length ? html`<button type="button" class="et-link" data-a="nieuwVel">${t('Een nieuw vel (vakje 1)', 'A new sheet (label 1)', 'Ein neuer Bogen (Etikett 1)')}</button>` : null}</div></div>`}
${!rol && v && (Number(v.margeBoven) < 4 || Number(v.margeLinks) < 4) ? html`<div class="et-waarschuwing">${t('Dit vel heeft een rand van minder dan 4 mm; veel printers drukken niet tot de rand. Maak eerst een proefvel.', 'This sheet has a margin of less than 4 mm; many printers do not print up to the edge. Print a test sheet first.', 'Dieser Bogen hat einen Rand von weniger als 4 mm; viele Drucker drucken nicht bis zum Rand. Drucken Sie zuerst einen Probebogen.')}</div>` : null}
<details id="etOpmaak"${st.open.opmaak ? html` open` : null}><summary>${t('Opmaak', 'Layout', 'Gestaltung')}</summary>
<div class="et-rij"><label class="veld">${t('Lettertype', 'Font', 'Schriftart')}${keuzeLijst('data-inst="lettertype"', inst.lettertype, (st.inst.lettertypes || []).map(f => [f, f, 'font-family:' + JSON.stringify(f)]))}</label>
<label class="veld">${t('Lettergrootte', 'Font size', 'Schriftgröße')}${keuzeLijst('data-inst="letterGrootte"', inst.letterGrootte ?? '', [['', t('Passend', 'Fit', 'Angepasst')], ...GROOTTES.map(g => [g, g + ' pt'])])}</label></div>
<div class="et-rij"><label class="veld">${t('Uitlijning', 'Alignment', 'Ausrichtung')}${keuzeLijst('data-inst="uitlijning"', inst.uitlijning, [['links', t('Links', 'Left', 'Links')], ['midden', t('Gecentreerd', 'Centred', 'Zentriert')]])}</label>
<label class="veld">${t('Binnenmarge (mm)', 'Inner margin (mm)', 'Innenrand (mm)')}<input type="text" data-inst="binnenmarge" value="${getalTekst(inst.binnenmarge)}"></label></div>
${adres ? html`<label class="veld">${t('Adres', 'Address', 'Adresse')}${keuzeLijst('data-inst="adresvorm"', inst.adresvorm, [['post', t('Als postadres (t.a.v., postcode en plaats op één regel)', 'As a postal address (attention line, postcode and town on one line)', 'Als Postanschrift (z. Hd., PLZ und Ort in einer Zeile)')], ['adresblok', t('Zoals op de factuur', 'As on the invoice', 'Wie auf der Rechnung')]])}</label>
${inst.adresvorm !== 'adresblok' ? html`${vinkje('plaatsHoofdletters', t('Plaats in hoofdletters', 'Town in capitals', 'Ort in Großbuchstaben'), t('Zoals PostNL en bpost het aanraden: 1234 AB  AMSTERDAM', 'As the Dutch and Belgian postal services advise: 1234 AB  AMSTERDAM', 'Wie die niederländische und belgische Post es empfehlen: 1234 AB  AMSTERDAM'))}${vinkje('eigenLandWeglaten', t('Eigen land niet vermelden', 'Leave out your own country', 'Eigenes Land weglassen'), t('Het land alleen op etiketten naar het buitenland', 'The country only on labels going abroad', 'Das Land nur auf Etiketten ins Ausland'))}` : null}
${vinkje('afzender', t('Afzender klein bovenaan', 'Small sender line at the top', 'Absender klein oben'), t('Je bedrijfsnaam en adres op één regel, voor als het poststuk terug moet', 'Your company name and address on one line, in case the item has to come back', 'Ihr Firmenname und Ihre Adresse in einer Zeile, falls die Sendung zurück muss'))}`
    : html`<label class="veld">${t('Prijs', 'Price', 'Preis')}${keuzeLijst('data-inst="prijs"', inst.prijs, [['incl', t('Inclusief btw', 'Including VAT', 'Inklusive MwSt.')], ['excl', t('Exclusief btw', 'Excluding VAT', 'Zuzüglich MwSt.')], ['geen', t('Geen prijs', 'No price', 'Kein Preis')]])}</label>
${vinkje('toonEenheid', t('Eenheid bij de prijs (per stuk, per kg)', 'Unit with the price (each, per kg)', 'Einheit beim Preis (pro Stück, pro kg)'))}
${vinkje('toonCode', t('Productcode', 'Product code', 'Produktcode'))}
${vinkje('toonBarcode', t('Barcode van de productcode', 'Barcode of the product code', 'Barcode des Produktcodes'), t('Code 128, te lezen met elke barcodescanner', 'Code 128, readable by any barcode scanner', 'Code 128, mit jedem Barcodescanner lesbar'))}
${vinkje('toonLocatie', t('Locatie (schap, magazijn)', 'Location (shelf, warehouse)', 'Lagerort (Regal, Lager)'))}`}
${vinkje('kaders', t('Lijntje om elk etiket', 'Line around each label', 'Linie um jedes Etikett'), t('Handig op gewoon papier om uit te knippen', 'Handy on plain paper for cutting out', 'Praktisch auf normalem Papier zum Ausschneiden'))}
<div class="et-klein">${t('De opmaak geldt voor iedereen die etiketten afdrukt.', 'The layout applies to everyone who prints labels.', 'Die Gestaltung gilt für alle, die Etiketten drucken.')}</div></details>
<details id="etPrinterBlok"${st.open.printer ? html` open` : null}><summary>${t('Printer en uitlijning', 'Printer and alignment', 'Drucker und Ausrichtung')}</summary>
<label class="veld">${t('Printer', 'Printer', 'Drucker')}${keuzeLijst('id="etPrinterKeuze"', st.printer, [['', t('Standaardprinter', 'Default printer', 'Standarddrucker') + (standaard ? ' (' + standaard + ')' : '')], ...printers.map(n => [n, n])])}</label>
<div class="et-rij"><label class="veld">${t('Naar rechts (mm)', 'To the right (mm)', 'Nach rechts (mm)')}<input type="text" id="etCorX" value="${getalTekst(st.correctie.x)}"></label>
<label class="veld">${t('Omlaag (mm)', 'Down (mm)', 'Nach unten (mm)')}<input type="text" id="etCorY" value="${getalTekst(st.correctie.y)}"></label></div>
<div class="et-klein">${t('Staat de tekst op papier niet midden op de etiketten? Druk een proefvel af op gewoon papier, leg het op een etiketvel tegen het licht en schuif hier bij (negatief = naar links of omhoog). Geldt voor deze computer, alleen bij het afdrukken.', 'Is the text on paper not in the middle of the labels? Print a test sheet on plain paper, hold it against a label sheet in front of the light and adjust here (negative = to the left or up). Applies to this computer, only when printing.', 'Steht der Text auf dem Papier nicht mittig auf den Etiketten? Drucken Sie einen Probebogen auf normalem Papier, halten Sie ihn mit einem Etikettenbogen gegen das Licht und korrigieren Sie hier (negativ = nach links oder oben). Gilt für diesen Computer, nur beim Drucken.')}</div>
${knop('proef', t('Proefvel afdrukken', 'Print test sheet', 'Probebogen drucken'))}</details>
<div class="et-telling" id="etTelling"></div><div class="et-klein" id="etZonder"></div>
<div class="et-knoppen"><button type="button" class="btn primary" data-a="afdrukken" title="${t('Afdrukken (Ctrl+P), zonder schalen', 'Print (Ctrl+P), without scaling', 'Drucken (Strg+P), ohne Skalierung')}">${t('Afdrukken', 'Print', 'Drucken')}</button>${knop('pdf', t('PDF opslaan…', 'Save PDF…', 'PDF speichern…'), { klasse: 'btn' })}</div>
<div class="et-melding" id="etMelding"></div>`);
    if (adres && st.bron === 'klanten') tekenKlanten();
    if (!adres) { tekenProducten(); tekenProductResultaten(); }
    tekenVel();
    tekenTelling();
    tekenMelding();
    zetBezig();
  }

  function bronDeel() {
    return html`${seg('bron', st.bron, [['klanten', t('Klanten', 'Customers', 'Kunden')], ['eigen', t('Eigen adres', 'Own address', 'Eigene Adresse')], ['tekst', t('Vrije tekst', 'Free text', 'Freier Text')]])}
${st.bron === 'klanten' ? html`<input type="search" id="etZoekKlant" placeholder="${t('Zoek een klant…', 'Search for a customer…', 'Kunden suchen…')}" value="${st.zoekKlant}" style="margin-top:6px">
<div class="et-lijst" id="etKlantLijst"></div>
<div class="et-rij"><button type="button" class="et-link" data-a="alleKlanten" id="etAlleKlanten" title="${t('De klanten die nu in de lijst op de tab Klanten staan (met zoeken en filters)', 'The customers now in the list on the Customers tab (with search and filters)', 'Die Kunden, die jetzt in der Liste im Reiter Kunden stehen (mit Suche und Filtern)')}"></button>
<button type="button" class="et-link" data-a="geenKlanten">${t('Niets', 'None', 'Keine')}</button><span class="et-klein" id="etGekozen"></span></div>
<div class="et-rij"><label class="veld">${t('Adres', 'Address', 'Adresse')}${keuzeLijst('id="etAdres"', st.adres, [['factuur', t('Factuuradres', 'Invoice address', 'Rechnungsadresse')], ['bezorg', t('Bezorgadres', 'Delivery address', 'Lieferadresse')], ['alle', t('Alle adressen', 'All addresses', 'Alle Adressen')]])}</label>
<label class="veld">${t('Per adres', 'Per address', 'Pro Adresse')}<input type="text" id="etPerAdres" class="kort" value="${st.perAdres}"></label></div>`
    : st.bron === 'eigen' ? html`<div class="et-klein" style="margin-top:6px">${t('Het adres van je bedrijf (Instellingen › Bedrijf), bijvoorbeeld als afzender- of retouretiket.', 'Your company\'s address (Settings › Company), for example as a sender or return label.', 'Die Adresse Ihres Unternehmens (Einstellungen › Unternehmen), zum Beispiel als Absender- oder Rücksendeetikett.')}</div>
<label class="veld" title="${t('0 = de rest van het vel vol', '0 = fill the rest of the sheet', '0 = den Rest des Bogens füllen')}">${t('Aantal etiketten', 'Number of labels', 'Anzahl Etiketten')}<input type="text" id="etAantalEigen" class="kort" value="${st.aantalEigen}"></label>
<div class="et-klein">${t('0 = de rest van het vel vol', '0 = fill the rest of the sheet', '0 = den Rest des Bogens füllen')}.</div>`
    : html`<label class="veld" style="margin-top:6px">${t('Tekst (elke regel een regel op het etiket)', 'Text (each line a line on the label)', 'Text (jede Zeile eine Zeile auf dem Etikett)')}<textarea id="etTekst" rows="4" placeholder="${t('Bijv. BREEKBAAR\nDeze kant boven', 'E.g. FRAGILE\nThis side up', 'Z. B. ZERBRECHLICH\nDiese Seite oben')}">${st.tekst}</textarea></label>
<label class="veld">${t('Aantal etiketten', 'Number of labels', 'Anzahl Etiketten')}<input type="text" id="etAantalTekst" class="kort" value="${st.aantalTekst}"></label>`}`;
  }

  function productDeel() {
    return html`<input type="search" id="etZoekProd" placeholder="${t('Product toevoegen: code of omschrijving…', 'Add a product: code or description…', 'Produkt hinzufügen: Code oder Beschreibung…')}" value="${st.zoekProd}">
<div class="et-lijst" id="etProdResultaten" hidden></div>
<h4 style="margin-top:8px">${t('Producten', 'Products', 'Produkte')}</h4><div id="etProdLijst"></div>
<div class="et-rij"><span class="et-klein" id="etProdTotaal" style="flex:1"></span>
${knop('voorraad', t('Aantal = voorraad', 'Quantity = stock', 'Anzahl = Bestand'), { titel: t('Bij producten waarvan de voorraad wordt bijgehouden: evenveel etiketten als er op voorraad zijn', 'For products whose stock is tracked: as many labels as there are in stock', 'Bei Produkten mit Bestandsführung: so viele Etiketten, wie auf Lager sind') })}
${knop('allesWeg', t('Alles weghalen', 'Remove all', 'Alle entfernen'))}</div>`;
  }

  // The customers of the main list, with a lower-case search text made once per list.
  let zoekIndex = { rows: null, teksten: null };
  function klantRijen() {
    const g = window.klantGrid;
    return g && Array.isArray(g.rows) ? g.rows : [];
  }
  function zoekTeksten(rijen) {
    if (zoekIndex.rows !== rijen || zoekIndex.teksten.length !== rijen.length) {
      zoekIndex = {
        rows: rijen,
        teksten: rijen.map(r => (r.KlantID + '\u0001' + (r.Bedrijfsnaam ?? '') + '\u0001' + (r.VolledigeNaam ?? '') + '\u0001' + (r.Woonplaats ?? '') + '\u0001' + (r.Postcode ?? '')).toLowerCase()),
      };
    }
    return zoekIndex.teksten;
  }
  // The rows the customer list shows: the matches of the search, else the chosen customers
  // first and then the rest in list order.
  function klantTreffers(zoek) {
    const rijen = klantRijen();
    const z = String(zoek || '').trim().toLowerCase();
    if (z) {
      const teksten = zoekTeksten(rijen);
      const uit = [];
      for (let i = 0; i < rijen.length; ++i) if (teksten[i].includes(z)) uit.push(rijen[i]);
      return uit;
    }
    const gekozen = new Set(st.klanten);
    const perId = new Map();
    for (const r of rijen) if (gekozen.has(r.KlantID)) perId.set(r.KlantID, r);
    const voor = st.klanten.map(id => perId.get(id)).filter(Boolean);
    return voor.concat(rijen.filter(r => !gekozen.has(r.KlantID)));
  }
  function klantNaam(r) {
    const b = String(r.Bedrijfsnaam ?? '').trim(), n = String(r.VolledigeNaam ?? '').trim();
    return b ? (n ? b + ' · ' + n : b) : n;
  }
  function tekenKlanten() {
    const l = $('etKlantLijst');
    if (!l) return;
    const treffers = klantTreffers(st.zoekKlant);
    const gekozen = new Set(st.klanten);
    const rijen = treffers.slice(0, MAX_KLANTEN).map(r => html`<label><input type="checkbox" data-klant="${r.KlantID}"${gekozen.has(r.KlantID) ? html` checked` : null}><span style="flex:1">${klantNaam(r)}</span><span class="et-klein">${r.Woonplaats ?? ''}</span></label>`);
    zetHtml(l, html`${rijen}${treffers.length > MAX_KLANTEN ? html`<div class="leeg">${t('… en nog {n}; zoek om ze te vinden', '… and {n} more; search to find them', '… und {n} weitere; suchen Sie, um sie zu finden', { n: treffers.length - MAX_KLANTEN })}</div>` : null}${treffers.length ? null : html`<div class="leeg">${t('Geen klanten gevonden', 'No customers found', 'Keine Kunden gefunden')}</div>`}`);
    tekenGekozen();
  }
  function tekenGekozen() {
    const g = $('etGekozen'), alle = $('etAlleKlanten');
    if (g) g.textContent = st.klanten.length ? t('{n} gekozen', '{n} selected', '{n} gewählt', { n: st.klanten.length }) : t('Niemand gekozen', 'None selected', 'Niemand gewählt');
    if (alle) {
      const grid = window.klantGrid;
      const zicht = grid && Array.isArray(grid.view) ? grid.view.length : 0;
      const alles = klantRijen().length;
      alle.textContent = zicht < alles ? t('Alle {n} uit de lijst', 'All {n} from the list', 'Alle {n} aus der Liste', { n: zicht }) : t('Alle klanten ({n})', 'All customers ({n})', 'Alle Kunden ({n})', { n: alles });
    }
  }

  const productVan = id => (st.prodLijst || []).find(p => p.ProductID === id) || null;
  function productNaam(id) {
    const p = productVan(id);
    if (!p) return '#' + id;
    const oms = String(p.Omschrijving ?? '').trim(), code = String(p.ProductCode ?? '').trim();
    return (oms || code || '#' + id) + (oms && code ? ' · ' + code : '');
  }
  function productResultaten() {
    const z = String(st.zoekProd || '').trim().toLowerCase();
    if (!z || !st.prodLijst) return [];
    const uit = [];
    for (const p of st.prodLijst) {
      if (String(p.ProductCode ?? '').toLowerCase().includes(z) || String(p.Omschrijving ?? '').toLowerCase().includes(z)) uit.push(p);
      if (uit.length >= MAX_PRODUCTEN) break;
    }
    return uit;
  }
  function tekenProductResultaten() {
    const l = $('etProdResultaten');
    if (!l) return;
    const z = String(st.zoekProd || '').trim();
    l.hidden = !z;
    if (!z) { l.replaceChildren(); return; }
    if (!st.prodLijst) { zetHtml(l, html`<div class="leeg"><span class="spinner"></span></div>`); return; }
    const r = productResultaten();
    zetHtml(l, r.length ? html`${r.map(p => html`<button type="button" data-prod="${p.ProductID}">${String(p.Omschrijving ?? '').trim() || p.ProductCode || '#' + p.ProductID}${p.ProductCode ? html` <span class="et-klein">· ${p.ProductCode}</span>` : null}</button>`)}` : html`<div class="leeg">${t('Geen producten gevonden', 'No products found', 'Keine Produkte gefunden')}</div>`);
  }
  function tekenProducten() {
    const l = $('etProdLijst');
    if (!l) return;
    zetHtml(l, st.producten.length ? html`${st.producten.map((p, i) => html`<div class="et-prod"><span class="naam" title="${productNaam(p.id)}">${productNaam(p.id)}</span><input type="text" class="kort" data-prod-aantal="${i}" value="${p.aantal}" style="width:64px" aria-label="${t('Aantal van {p}', 'Quantity of {p}', 'Menge von {p}', { p: productNaam(p.id) })}">${knop('weg', '×', { i, titel: t('Weghalen', 'Remove', 'Entfernen') })}</div>`)}`
      : html`<div class="et-klein">${t('Zoek hierboven een product, of kies er een op de tab Producten.', 'Search for a product above, or choose one on the Products tab.', 'Suchen Sie oben ein Produkt oder wählen Sie eines im Reiter Produkte.')}</div>`);
    const tot = st.producten.reduce((s, p) => s + p.aantal, 0);
    const e = $('etProdTotaal');
    if (e) e.textContent = tot === 1 ? t('1 etiket', '1 label', '1 Etikett') : t('{n} etiketten', '{n} labels', '{n} Etiketten', { n: tot });
  }
  function productKiezen(id) {
    const p = st.producten.find(x => x.id === id);
    if (p) p.aantal = Math.min(5000, p.aantal + 1);
    else st.producten.push({ id, aantal: 1 });
    st.zoekProd = '';
    const z = $('etZoekProd');
    if (z) { z.value = ''; z.focus(); }
    tekenProducten();
    tekenProductResultaten();
    vraag(0);
  }

  function tekenVel() {
    const m = $('etMini');
    if (m) zetHtml(m, miniVel(velInGebruik(), 270, 210, true));
    const s = $('etStart');
    if (s) s.textContent = t('vakje {n}', 'label {n}', 'Etikett {n}', { n: st.start });
  }

  function tekenTelling() {
    const e = $('etTelling'), z = $('etZonder');
    if (!e) return;
    const a = st.info;
    const n = a ? Number(a.etiketten) || 0 : 0;
    const v = velInGebruik();
    let tekst;
    if (!a) tekst = '';
    else if (!n) {
      tekst = st.soort === 'product' ? t('Nog geen producten gekozen.', 'No products selected yet.', 'Noch keine Produkte gewählt.')
        : st.bron === 'klanten' ? t('Nog geen klanten gekozen.', 'No customers selected yet.', 'Noch keine Kunden gewählt.')
          : t('Nog niets om af te drukken.', 'Nothing to print yet.', 'Noch nichts zu drucken.');
    } else {
      tekst = n === 1 ? t('1 etiket', '1 label', '1 Etikett') : t('{n} etiketten', '{n} labels', '{n} Etiketten', { n });
      if (!isRol(v)) {
        const vl = Number(a.vellen) || 0;
        tekst += ' ' + t('op {v} {w}', 'on {v} {w}', 'auf {v} {w}', { v: vl, w: vl === 1 ? t('vel', 'sheet', 'Bogen') : t('vellen', 'sheets', 'Bögen') });
        if (Number.isInteger(a.laatste) && a.laatste < perVel(v)) tekst += ' · ' + t('laatste vel tot vakje {n}', 'last sheet up to label {n}', 'letzter Bogen bis Etikett {n}', { n: a.laatste });
      }
    }
    e.textContent = tekst;
    if (z) {
      const zonder = a && Array.isArray(a.zonderAdres) ? a.zonderAdres : [];
      z.textContent = zonder.length ? t('Zonder adres, overgeslagen:', 'No address, skipped:', 'Ohne Adresse, übersprungen:') + ' ' + zonder.slice(0, 5).join(', ') + (zonder.length > 5 ? ' ' + t('en nog {n}', 'and {n} more', 'und {n} weitere', { n: zonder.length - 5 }) : '') : '';
    }
  }

  function melding(tekst, fout) {
    if (!st) return;
    st.msg = typeof tekst === 'string' ? tekst : foutTekst(tekst);
    st.fout = !!fout;
    tekenMelding();
  }
  function tekenMelding() {
    const e = $('etMelding');
    if (!e || !st) return;
    e.className = 'et-melding' + (st.fout ? ' fout' : st.bezig ? ' et-bezig' : '');
    e.textContent = st.bezig || st.msg;
  }
  // While output runs, every control of the panel is off.
  function zetBezig() {
    const p = $('etPaneel');
    if (!p) return;
    p.querySelectorAll('button, input, select, textarea').forEach(x => { x.disabled = !!st.bezig; });
    const mini = $('etMini');
    if (mini) mini.classList.toggle('klikbaar', !st.bezig);
  }

  // ---------------------------------------------------------------------------------------
  // Handlers

  function klik(e) {
    if (!st) return;
    const cel = e.target.closest && e.target.closest('[data-cel]');
    if (cel) { kiesVakje(Number(cel.getAttribute('data-cel')), e.ctrlKey || e.metaKey); return; }
    const prod = e.target.closest && e.target.closest('[data-prod]');
    if (prod) { productKiezen(Number(prod.dataset.prod)); return; }
    const b = e.target.closest && e.target.closest('[data-a]');
    if (!b || b.disabled) return;
    const a = b.dataset.a, v = b.dataset.v;
    if (st.editor && editorKlik(a, v)) return;
    switch (a) {
      case 'zoom': st.zoom = v === 'echt' ? 'echt' : 'passend'; bewaar({ zoom: st.zoom }); tekenZoom(); zoomen(); break;
      case 'soort':
        if (st.bezig || v === st.soort) return;
        st.soort = v === 'product' ? 'product' : 'adres';
        st.start = 1; st.overslaan = []; st.info = null;
        if (st.soort === 'product') productenLaden(st);
        tekenPaneel(); vraag(0);
        break;
      case 'bron':
        if (v === st.bron) return;
        st.bron = ['klanten', 'eigen', 'tekst'].includes(v) ? v : 'klanten';
        bewaar({ bron: st.bron });
        tekenPaneel(); vraag(0);
        break;
      case 'alleKlanten': {
        const g = window.klantGrid;
        const zicht = g && Array.isArray(g.view) ? g.view : [];
        const gekozen = new Set(st.klanten);
        for (const r of zicht) if (!gekozen.has(r.KlantID)) { st.klanten.push(r.KlantID); gekozen.add(r.KlantID); }
        tekenKlanten(); vraag(150);
        break;
      }
      case 'geenKlanten': st.klanten = []; tekenKlanten(); vraag(150); break;
      case 'weg': st.producten.splice(Number(b.dataset.i), 1); tekenProducten(); vraag(0); break;
      case 'allesWeg': st.producten = []; tekenProducten(); vraag(0); break;
      case 'voorraad':
        for (const p of st.producten) {
          const r = productVan(p.id);
          if (r && Number(r.VoorraadBijhouden) === 1) p.aantal = Math.min(5000, Math.max(0, Math.round(Number(r.Voorraad) || 0)));
        }
        tekenProducten(); vraag(0);
        break;
      case 'verder': st.start = Number(v); st.overslaan = []; tekenPaneel(); vraag(0); break;
      case 'nieuwVel': st.start = 1; st.overslaan = []; tekenPaneel(); vraag(0); break;
      case 'eigenFormaat': editorOpen(false); break;
      case 'bewerken': editorOpen(true); break;
      case 'afdrukken': uitvoer('afdrukken', false); break;
      case 'pdf': uitvoer('pdf', false); break;
      case 'proef': uitvoer('afdrukken', true); break;
      default: break;
    }
  }

  function invoer(e) {
    if (!st) return;
    const d = e.target;
    if (st.editor && d.dataset && d.dataset.e) { editorInvoer(d, false); return; }
    switch (d.id) {
      case 'etZoekKlant': st.zoekKlant = d.value; tekenKlanten(); break;
      case 'etZoekProd': st.zoekProd = d.value; tekenProductResultaten(); break;
      case 'etTekst': st.tekst = d.value; vraag(350); break;
      default: break;
    }
  }

  // Choices show at once; the size and the inner margin keep their saved value until the
  // answer comes.
  async function instellingOpslaan(sleutel, waarde) {
    const s = st;
    if (sleutel !== 'letterGrootte' && sleutel !== 'binnenmarge') s.inst[s.soort][sleutel] = waarde;
    try {
      const a = await api('etiket_instellingen_opslaan', { soort: s.soort, [sleutel]: waarde });
      if (st !== s) return;
      s.inst = a;
      vraag(0);
    } catch (e) {
      if (st !== s) return;
      melding(e, true);
      if (!s.editor) tekenPaneel();
    }
  }

  function verandering(e) {
    if (!st) return;
    const d = e.target;
    if (st.editor && d.dataset && d.dataset.e) { editorInvoer(d, true); return; }
    if (d.dataset && d.dataset.klant !== undefined) {
      const id = Number(d.dataset.klant);
      st.klanten = st.klanten.filter(x => x !== id);
      if (d.checked) st.klanten.push(id);
      tekenGekozen();
      vraag(150);
      return;
    }
    if (d.dataset && d.dataset.prodAantal !== undefined) {
      const p = st.producten[Number(d.dataset.prodAantal)];
      const n = p ? aantalLezen(d, 0, 5000) : null;
      if (n !== null) { p.aantal = n; tekenProducten(); vraag(0); }
      return;
    }
    if (d.dataset && d.dataset.inst) {
      const k = d.dataset.inst;
      if (d.type === 'checkbox') instellingOpslaan(k, d.checked);
      else if (k === 'letterGrootte') instellingOpslaan(k, d.value === '' ? null : Number(d.value));
      else if (k === 'binnenmarge') {
        const v = getalLezen(d.value);
        const oud = st.inst[st.soort].binnenmarge;
        const nieuw = Number.isFinite(v) ? Math.round(Math.min(15, Math.max(0, v)) * 10) / 10 : oud;
        d.value = getalTekst(nieuw);
        if (nieuw !== oud) instellingOpslaan(k, nieuw);
      } else {
        instellingOpslaan(k, d.value);
        if (k === 'adresvorm') tekenPaneel();
      }
      return;
    }
    switch (d.id) {
      case 'etVel': {
        const id = Number(d.value);
        st.inst[st.soort].velId = id;
        st.start = 1; st.overslaan = [];
        tekenPaneel();
        instellingOpslaan('velId', id);
        break;
      }
      case 'etAdres': st.adres = d.value; bewaar({ adres: st.adres }); vraag(0); break;
      case 'etPerAdres': case 'etAantalEigen': case 'etAantalTekst': {
        const [sleutel, min, max] = { etPerAdres: ['perAdres', 1, 50], etAantalEigen: ['aantalEigen', 0, 5000], etAantalTekst: ['aantalTekst', 1, 5000] }[d.id];
        const n = aantalLezen(d, min, max);
        if (n !== null) { st[sleutel] = n; d.value = n; vraag(0); }
        break;
      }
      case 'etPrinterKeuze': st.printer = d.value; bewaar({ printer: st.printer }); break;
      case 'etCorX': case 'etCorY': {
        const as = d.id === 'etCorX' ? 'x' : 'y';
        st.correctie[as] = correctieLezen(d.value);
        d.value = getalTekst(st.correctie[as]);
        bewaar({ correctie: { x: st.correctie.x, y: st.correctie.y } });
        break;
      }
      default: break;
    }
  }

  // ---------------------------------------------------------------------------------------
  // Output

  async function uitvoer(via, proef) {
    if (!st || st.bezig || !st.vellen || st.editor) return;
    const onjuist = $('etPaneel') ? veldenNazien($('etPaneel')) : '';
    if (onjuist) { melding(onjuist, true); return; }
    const s = st;
    const v = velInGebruik();
    s.bezig = via === 'pdf' ? t('PDF maken…', 'Creating PDF…', 'PDF wird erstellt…') : t('Afdrukken…', 'Printing…', 'Drucken…');
    s.msg = ''; s.fout = false;
    tekenMelding(); zetBezig();
    let tekst = '', fout = false;
    try {
      if (!invoke) throw t('Dit werkt alleen in het programmavenster.', 'This only works in the program window.', 'Das geht nur im Programmfenster.');
      const a = await invoke('etiket_uitvoer', {
        opties: { ...verzoek(), proef: !!proef }, via, printer: s.printer || null, correctie: { x: s.correctie.x, y: s.correctie.y }, taal: TAAL,
      });
      if (via !== 'pdf' || (a && a.pad)) {
        if (!proef && v && !isRol(v)) {
          const w = werkplek();
          const vorige = w.vorige && typeof w.vorige === 'object' && !Array.isArray(w.vorige) ? w.vorige : {};
          const laatste = Number(a && a.laatste);
          if (Number.isInteger(laatste) && laatste < perVel(v)) vorige[v.id] = laatste + 1;
          else delete vorige[v.id];
          bewaar({ vorige });
        }
        const p = s.printer || (s.printers && s.printers.standaard) || t('de standaardprinter', 'the default printer', 'den Standarddrucker');
        if (via === 'pdf') tekst = t('PDF opgeslagen:', 'PDF saved:', 'PDF gespeichert:') + ' ' + a.pad;
        else if (proef) tekst = t('Proefvel naar {p} gestuurd.', 'Test sheet sent to {p}.', 'Probebogen an {p} gesendet.', { p });
        else tekst = t('{n} etiketten naar {p} gestuurd.', '{n} labels sent to {p}.', '{n} Etiketten an {p} gesendet.', { n: a.etiketten, p });
      }
    } catch (e) {
      tekst = foutTekst(e);
      fout = true;
    }
    if (st !== s) return;
    s.bezig = '';
    s.msg = tekst; s.fout = fout;
    tekenPaneel();
  }

  // ---------------------------------------------------------------------------------------
  // The format editor

  function editorOpen(bewerken) {
    if (!st || st.bezig) return;
    const v = velInGebruik();
    if (bewerken) {
      if (!v || v.vast) return;
      st.editor = { ...v, fout: '' };
    } else if (v) {
      st.editor = { ...v, id: null, merken: '', naam: t('{n} (eigen)', '{n} (custom)', '{n} (eigen)', { n: v.naam }), fout: '' };
    } else {
      st.editor = { ...LEEG_VEL, fout: '' };
    }
    st.editorBegin = JSON.stringify(zonderFout(st.editor));
    tekenPaneel();
    const n = $('etENaam');
    if (n) { n.focus(); n.select(); }
  }
  function editorDicht() {
    if (!st) return;
    st.editor = null;
    tekenPaneel();
  }

  function tekenEditor() {
    const p = $('etPaneel');
    const ed = st.editor;
    const vel = ed.soort !== 'rol';
    const veld = (k, tekst) => html`<label class="veld">${tekst}<input type="text" data-e="${k}" value="${getalTekst(ed[k])}"></label>`;
    zetHtml(p, html`<h4>${ed.id ? t('Eigen formaat bewerken', 'Edit custom format', 'Eigenes Format bearbeiten') : t('Nieuw eigen formaat', 'New custom format', 'Neues eigenes Format')}</h4>
<label class="veld">${t('Naam', 'Name', 'Name')}<input type="text" id="etENaam" data-e="naam" maxlength="60" value="${ed.naam}"></label>
<label class="veld">${t('Merken en nummers (optioneel)', 'Brands and numbers (optional)', 'Marken und Nummern (optional)')}<input type="text" data-e="merken" maxlength="120" value="${ed.merken}"></label>
${seg('eSoort', ed.soort === 'rol' ? 'rol' : 'vel', [['vel', t('Vel (A4 e.d.)', 'Sheet (A4 etc.)', 'Bogen (A4 usw.)')], ['rol', t('Rol (labelprinter)', 'Roll (label printer)', 'Rolle (Etikettendrucker)')]])}
${vel ? html`<div class="et-rij">${veld('papierBreedte', t('Papier breed (mm)', 'Paper width (mm)', 'Papierbreite (mm)'))}${veld('papierHoogte', t('Papier hoog (mm)', 'Paper height (mm)', 'Papierhöhe (mm)'))}</div>` : null}
<div class="et-rij">${veld('etiketBreedte', t('Etiket breed (mm)', 'Label width (mm)', 'Etikettenbreite (mm)'))}${veld('etiketHoogte', t('Etiket hoog (mm)', 'Label height (mm)', 'Etikettenhöhe (mm)'))}</div>
${vel ? html`<div class="et-rij">${veld('kolommen', t('Kolommen', 'Columns', 'Spalten'))}${veld('rijen', t('Rijen', 'Rows', 'Zeilen'))}</div>
<div class="et-rij">${veld('margeLinks', t('Marge links (mm)', 'Left margin (mm)', 'Rand links (mm)'))}${veld('margeBoven', t('Marge boven (mm)', 'Top margin (mm)', 'Rand oben (mm)'))}</div>
<div class="et-rij">${veld('tussenKolommen', t('Tussen kolommen (mm)', 'Between columns (mm)', 'Zwischen Spalten (mm)'))}${veld('tussenRijen', t('Tussen rijen (mm)', 'Between rows (mm)', 'Zwischen Zeilen (mm)'))}</div>` : null}
<div class="et-rij">${veld('hoek', t('Ronde hoeken (mm)', 'Rounded corners (mm)', 'Runde Ecken (mm)'))}</div>
${vel ? html`<button type="button" class="et-link" data-a="marges">${t('Marges uitrekenen (vel gecentreerd)', 'Calculate margins (sheet centred)', 'Ränder berechnen (Bogen zentriert)')}</button>
<div class="et-mini" id="etEMini"></div>
<div class="et-klein">${t('Meet op het vel van de linkerrand tot het eerste etiket en van de bovenrand tot de eerste rij; tussenruimte is de witte strook tussen twee etiketten.', 'Measure on the sheet from the left edge to the first label and from the top edge to the first row; spacing is the blank strip between two labels.', 'Messen Sie auf dem Bogen vom linken Rand bis zum ersten Etikett und vom oberen Rand bis zur ersten Reihe; der Abstand ist der freie Streifen zwischen zwei Etiketten.')}</div>` : null}
<div class="et-knoppen"><button type="button" class="btn primary" data-a="eOpslaan">${t('Opslaan', 'Save', 'Speichern')}</button>${ed.id ? html`<button type="button" class="btn gevaar" data-a="eVerwijderen">${t('Verwijderen', 'Delete', 'Löschen')}</button>` : null}<button type="button" class="btn" data-a="eAnnuleren">${t('Annuleren', 'Cancel', 'Abbrechen')}</button></div>
<div class="et-melding fout" id="etEMelding"></div>`);
    tekenEditorVel();
    tekenEditorMelding();
  }
  function tekenEditorVel() {
    const m = $('etEMini');
    if (m && st.editor) zetHtml(m, miniVel(st.editor, 270, 180, false));
  }
  function tekenEditorMelding() {
    const m = $('etEMelding');
    if (m && st.editor) m.textContent = st.editor.fout || '';
  }

  // Typing takes a readable number of 0 or more at once; leaving the field settles it.
  function editorInvoer(d, verlaten) {
    const ed = st.editor;
    const k = d.dataset.e;
    if (k === 'naam' || k === 'merken') { ed[k] = d.value; return; }
    if (!MATEN.includes(k)) return;
    const raster = k === 'kolommen' || k === 'rijen';
    let v = getalLezen(d.value);
    if (!verlaten) {
      if (!Number.isFinite(v) || v < 0) return;
    } else if (!Number.isFinite(v) || v < 0) v = 0;
    ed[k] = raster ? Math.max(1, Math.round(v)) : v;
    if (verlaten) d.value = getalTekst(ed[k]);
    tekenEditorVel();
  }

  function editorKlik(a, v) {
    const ed = st.editor;
    switch (a) {
      case 'eSoort': ed.soort = v === 'rol' ? 'rol' : 'vel'; tekenEditor(); return true;
      case 'marges': {
        if (ed.soort === 'rol') return true;
        const r = x => Math.max(0, Math.round(x * 100) / 100);
        ed.margeLinks = r((ed.papierBreedte - ed.kolommen * ed.etiketBreedte - (ed.kolommen - 1) * ed.tussenKolommen) / 2);
        ed.margeBoven = r((ed.papierHoogte - ed.rijen * ed.etiketHoogte - (ed.rijen - 1) * ed.tussenRijen) / 2);
        tekenEditor();
        return true;
      }
      case 'eOpslaan': dlg.werk.opslaan(); return true;
      case 'eVerwijderen': editorVerwijderen(); return true;
      case 'eAnnuleren': editorDicht(); return true;
      default: return false;
    }
  }
  function zonderFout(ed) {
    const o = { ...ed };
    delete o.fout;
    return o;
  }
  // Runs `werk` for the editor `ed`; a failure stays in the editor's message line, success
  // closes the editor on a fresh first sheet. Answers whether it went well and the dialog is
  // still the same.
  async function editorStap(s, ed, werk) {
    try {
      await werk();
    } catch (e) {
      if (st === s && s.editor === ed) { ed.fout = foutTekst(e); tekenEditorMelding(); }
      return false;
    }
    if (st !== s) return false;
    s.editor = null;
    s.start = 1; s.overslaan = [];
    return true;
  }
  // True once the format is stored, false when refused.
  async function editorOpslaan() {
    const s = st;
    const ed = s && s.editor;
    if (!ed) return false;
    ed.fout = '';
    tekenEditorMelding();
    let id;
    const gelukt = await editorStap(s, ed, async () => {
      id = (await api('etiket_vel_opslaan', zonderFout(ed))).id;
      const l = await api('etiket_vellen', {});
      if (st === s) s.vellen = Array.isArray(l && l.vellen) ? l.vellen : [];
    });
    if (!gelukt) return false;
    s.inst[s.soort].velId = id;
    try {
      const i = await api('etiket_instellingen_opslaan', { soort: s.soort, velId: id });
      if (st !== s) return true;
      s.inst = i;
    } catch (e) {
      if (st !== s) return true;
      // The format itself is saved; only making it the kind's format failed.
      s.msg = foutTekst(e); s.fout = true;
    }
    tekenPaneel();
    vraag(0);
    toast(t('Etiketformaat opgeslagen', 'Label format saved', 'Etikettenformat gespeichert'));
    return true;
  }
  async function editorVerwijderen() {
    const s = st;
    const ed = s.editor;
    if (!ed || !ed.id) return;
    const ja = await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: t('Etiketformaat "{n}" verwijderen?', 'Delete label format "{n}"?', 'Etikettenformat „{n}“ löschen?', { n: ed.naam }), ja: t('Verwijderen', 'Delete', 'Löschen') });
    if (!ja || st !== s) return;
    const gelukt = await editorStap(s, ed, async () => {
      await api('etiket_vel_verwijderen', { id: ed.id });
      const [l, i] = await Promise.all([api('etiket_vellen', {}), api('etiket_instellingen', {})]);
      if (st !== s) return;
      s.vellen = Array.isArray(l && l.vellen) ? l.vellen : [];
      s.inst = i;
    });
    if (!gelukt) return;
    tekenPaneel();
    vraag(0);
  }

  // ---------------------------------------------------------------------------------------
  // The buttons that open the screen: the products tab's (drawn before this script loaded, so
  // hidden until now) and the customers list's

  const productKnop = document.querySelector('#producten .p-etiket');
  if (productKnop) productKnop.hidden = false;
  (() => {
    const snel = document.querySelector('#klanten .kl-snel');
    if (!snel || document.querySelector('#klanten .kl-etiket')) return;
    const b = el('button', { type: 'button', klasse: 'btn small kl-etiket', tekst: t('Etiketten', 'Labels', 'Etiketten'), title: t('Adresetiketten afdrukken', 'Print address labels', 'Adressetiketten drucken') });
    b.onclick = () => {
      const g = window.klantGrid;
      const id = g && g.focusedKey !== null && g.focusedKey !== undefined ? Number(g.focusedKey) : 0;
      open({ soort: 'adres', klantIds: id > 0 ? [id] : [] });
    };
    snel.after(b);
  })();

  return {
    open,
    isOpen: () => !!st,
    sluiten,
    // For the screen tests: the state, the search as a keystroke does it, and the zoom.
    _staat: () => st,
    _klantTreffers: zoek => klantTreffers(zoek),
    zoomWaarde,
  };
})();
window.Etiketten = Etiketten;
