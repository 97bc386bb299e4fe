// The series dialog: many documents put out at once, printed, as one PDF or as separate
// PDFs in a folder. The choice (a list handed over by a screen, or a search), what is chosen
// (every document with a check box), the output options with the file-name pattern, then
// the progress and the result. Customer names and file names are set as text.
'use strict';

const Reeks = (() => {
  const tt = (d, w) => t(d[0], d[1], d[2], w);
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const MAX_RIJEN = 2500;
  const SOORTEN = [['factuur', ['Facturen', 'Invoices', 'Rechnungen']], ['credit', ['Creditfacturen', 'Credit notes', 'Gutschriften']],
    ['offerte', ['Offertes', 'Quotes', 'Angebote']], ['order', ['Orderbevestigingen', 'Order confirmations', 'Auftragsbestätigungen']]];
  const PERIODES = [['maand', ['Deze maand', 'This month', 'Dieser Monat']], ['vorigemaand', ['Vorige maand', 'Last month', 'Letzter Monat']],
    ['kwartaal', ['Dit kwartaal', 'This quarter', 'Dieses Quartal']], ['vorigkwartaal', ['Vorig kwartaal', 'Last quarter', 'Letztes Quartal']],
    ['jaar', ['Dit jaar', 'This year', 'Dieses Jahr']], ['vorigjaar', ['Vorig jaar', 'Last year', 'Letztes Jahr']],
    ['alles', ['Alle datums', 'All dates', 'Alle Daten']], ['eigen', ['Eigen periode', 'Custom period', 'Eigener Zeitraum']]];
  const STATUSSEN = [['', ['Alle', 'All', 'Alle']], ['open', ['Openstaand', 'Outstanding', 'Offen']], ['vervallen', ['Vervallen', 'Overdue', 'Überfällig']], ['betaald', ['Betaald', 'Paid', 'Bezahlt']]];
  const ORDENINGEN = [['nummer', ['Op nummer', 'By number', 'Nach Nummer']], ['datum', ['Op datum', 'By date', 'Nach Datum']],
    ['klant', ['Op klant (dan datum)', 'By customer (then date)', 'Nach Kunde (dann Datum)']], ['lijst', ['Zoals in de lijst', 'As in the list', 'Wie in der Liste']]];
  const UITVOER = [['afdrukken', ['Afdrukken', 'Print', 'Drucken']], ['samen', ['Eén PDF', 'One PDF', 'Eine PDF']], ['los', ["Losse PDF's", 'Separate PDFs', 'Einzelne PDFs']]];
  const DELEN = { 0: ['Nummer', 'Number', 'Nummer'], 1: ['Klant', 'Customer', 'Kunde'], 2: ['Soort', 'Type', 'Art'], 3: ['Contactpersoon', 'Contact person', 'Ansprechpartner'],
    4: ['Eigen bedrijfsnaam', 'Own company name', 'Eigener Firmenname'], 5: ['(', '(', '('], 6: [')', ')', ')'], 7: ['–', '–', '–'] };
  const geldig = (lijst, v) => lijst.some(x => x[0] === v);

  let wrap = null, s = null;
  // The window's bridge; a page that drives the dialog without the program (its tests) sets
  // `Reeks.brug` to a stand-in.
  const brug = () => Reeks.brug || invoke;

  function onthouden() {
    let o = null;
    try { o = JSON.parse(localStorage.getItem('reeksOpties') || 'null'); } catch (e) { o = null; }
    return o && typeof o === 'object' ? o : {};
  }
  function bewaren() {
    const o = {};
    for (const k of ['soorten', 'periode', 'van', 'tot', 'status', 'sortering', 'uitvoer', 'voorwaarden', 'zonderLogos', 'stempel', 'exemplaren', 'map']) o[k] = s[k];
    try { localStorage.setItem('reeksOpties', JSON.stringify(o)); } catch (e) { /* nothing is remembered */ }
  }

  const iso = d => d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
  function periodeDatums(p) {
    const nu = new Date(), j = nu.getFullYear(), m = nu.getMonth(), kw = Math.floor(m / 3) * 3;
    const r = (a, b) => [iso(a), iso(b)];
    switch (p) {
      case 'maand': return r(new Date(j, m, 1), new Date(j, m + 1, 0));
      case 'vorigemaand': return r(new Date(j, m - 1, 1), new Date(j, m, 0));
      case 'kwartaal': return r(new Date(j, kw, 1), new Date(j, kw + 3, 0));
      case 'vorigkwartaal': return r(new Date(j, kw - 3, 1), new Date(j, kw, 0));
      case 'jaar': return r(new Date(j, 0, 1), new Date(j, 11, 31));
      case 'vorigjaar': return r(new Date(j - 1, 0, 1), new Date(j - 1, 11, 31));
      default: return ['', ''];
    }
  }

  const isOpen = () => !!s;

  function open(opties = {}) {
    if (s) return;
    const o = onthouden();
    const lijst = opties.lijst && Array.isArray(opties.lijst.chs) && opties.lijst.chs.length ? opties.lijst : null;
    const soortenGeldig = v => Array.isArray(v) && v.length && v.every(x => geldig(SOORTEN, x));
    s = {
      lijst, bron: lijst ? 'lijst' : 'zoek',
      soorten: soortenGeldig(opties.soorten) ? opties.soorten.slice() : soortenGeldig(o.soorten) ? o.soorten.slice() : ['factuur', 'credit'],
      periode: geldig(PERIODES, opties.periode) ? opties.periode : geldig(PERIODES, o.periode) ? o.periode : 'jaar',
      status: 'status' in opties ? (geldig(STATUSSEN, opties.status) ? opties.status : '') : geldig(STATUSSEN, o.status) ? o.status : '',
      sortering: lijst ? 'lijst' : ['nummer', 'datum', 'klant'].includes(o.sortering) ? o.sortering : 'nummer',
      uitvoer: geldig(UITVOER, o.uitvoer) ? o.uitvoer : 'samen',
      voorwaarden: o.voorwaarden !== false, zonderLogos: o.zonderLogos === true, stempel: o.stempel === true,
      exemplaren: Number.isFinite(Number(o.exemplaren)) && o.exemplaren !== null && o.exemplaren !== '' ? Math.min(10, Math.max(1, Math.round(Number(o.exemplaren)))) : 1,
      map: typeof o.map === 'string' ? o.map : '',
      nummerVan: '', nummerTot: '', klant: null, bedrijf: opties.bedrijf ?? null,
      rijen: [], patroon: '2;1;0', standaard: '2;1;0', bedrijven: [], uit: new Set(), laden: false, fout: '',
      vraagNr: 0, loopt: null, uitkomst: null,
    };
    if (s.periode === 'eigen') {
      const bron = 'periode' in opties ? opties : o;
      s.van = bron.van || ''; s.tot = bron.tot || '';
    } else [s.van, s.tot] = periodeDatums(s.periode);
    opbouwen();
    zoeken();
  }

  // Closing while a batch runs is not possible: the batch is stopped first.
  function sluiten() {
    if (!s || s.loopt) return;
    const d = dlg;
    s = null; dlg = null; wrap = null;
    if (d) d.sluit();
  }

  // F5 does nothing here and Ctrl+P starts; the dialog itself keeps Escape.
  function toets(e) {
    if (!s) return;
    if (e.key === 'F5') { e.preventDefault(); e.stopPropagation(); return; }
    if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'p') { e.preventDefault(); e.stopPropagation(); if (!s.loopt && !s.uitkomst) starten(); }
  }

  let dlg = null;
  function opbouwen() {
    dlg = Dialoog.open({
      titel: t('Facturen in een reeks', 'Documents in a batch', 'Dokumente als Serie'),
      klasse: 'reeks-wrap',
      // The choices of one printout hold no work; what is typed in it is the frame's.
      werk: false,
      inhoud: html`<div class="dlg-sub">${t("Veel documenten tegelijk afdrukken, in één PDF of als losse PDF's in een map", 'Print many documents at once, in one PDF or as separate PDFs in a folder', 'Viele Dokumente auf einmal drucken, in einer PDF oder als einzelne PDFs in einem Ordner')}</div><div class="reeks-panes" style="display:grid;grid-template-columns:260px minmax(0,1fr) 300px;gap:14px"><div class="reeks-keuze"></div><div class="reeks-midden"></div><div class="reeks-uit"></div></div>`,
      opAnnuleren: (bron, d) => { if (s && !s.loopt) d.sluit(); },
      bijSluiten: () => { s = null; dlg = null; wrap = null; },
    });
    wrap = dlg.element;
    wrap.style.width = 'min(1300px,97vw)';
    wrap.addEventListener('keydown', toets);
    tekenKeuze();
    tekenMidden();
    tekenUit();
  }

  // ---- the choice ----
  function tekenKeuze() {
    const vak = wrap.querySelector('.reeks-keuze');
    const lijst = s.bron === 'lijst';
    const uit = lijst || !!s.loopt ? ' disabled' : '';
    const h = [];
    if (s.lijst) h.push(html`<label><input type="radio" name="rkBron" value="lijst"${lijst ? ' checked' : ''}> <span class="rk-lijsttitel"></span></label><br><label><input type="radio" name="rkBron" value="zoek"${lijst ? '' : ' checked'}> ${t('Zoeken', 'Search', 'Suchen')}</label>`);
    h.push(html`<div>${SOORTEN.map(([k, n], i) => html`${i ? html`<br>` : ''}<label><input type="checkbox" data-soort="${k}"${s.soorten.includes(k) ? ' checked' : ''}${uit}> ${tt(n)}</label>`)}</div>`);
    h.push(html`<select class="fld" data-k="periode"${uit}>${PERIODES.map(([k, n]) => html`<option value="${k}"${k === s.periode ? ' selected' : ''}>${tt(n)}</option>`)}</select>`);
    h.push(html`<div><input class="fld" type="date" data-k="van" value="${s.van}"${uit}> <input class="fld" type="date" data-k="tot" value="${s.tot}"${uit}></div>`);
    h.push(html`<div><input class="fld" data-k="nummerVan" style="width:90px" placeholder="${t('van nr.', 'from no.', 'ab Nr.')}" value="${s.nummerVan}"${uit}> <input class="fld" data-k="nummerTot" style="width:90px" placeholder="${t('t/m nr.', 'to no.', 'bis Nr.')}" value="${s.nummerTot}"${uit}></div>`);
    h.push(html`<div><button class="btn small" data-k="klant"${uit}></button></div>`);
    if (s.bedrijven.length > 1) h.push(html`<select class="fld" data-k="bedrijf"${uit}><option value="">${t('Alle bedrijven', 'All companies', 'Alle Firmen')}</option>${s.bedrijven.map(b => html`<option value="${b.id}"${Number(b.id) === Number(s.bedrijf) ? ' selected' : ''}>${b.naam || b.id}</option>`)}</select>`);
    h.push(html`<div>${STATUSSEN.map(([k, n], i) => html`${i ? ' ' : ''}<label><input type="radio" name="rkStatus" value="${k}"${k === s.status ? ' checked' : ''}${uit}> ${tt(n)}</label>`)}</div>`);
    if (s.status) h.push(html`<div class="fd-klein">${t('Alleen facturen; offertes en creditfacturen vallen dan weg.', 'Invoices only; quotes and credit notes are left out.', 'Nur Rechnungen; Angebote und Gutschriften entfallen.')}</div>`);
    h.push(html`<select class="fld" data-k="sortering"${s.loopt ? ' disabled' : ''}>${ORDENINGEN.filter(([k]) => k !== 'lijst' || lijst).map(([k, n]) => html`<option value="${k}"${k === s.sortering ? ' selected' : ''}>${tt(n)}</option>`)}</select>`);
    zetHtml(vak, html`${h}`);
    datumveldenMaken(vak);
    const lt = vak.querySelector('.rk-lijsttitel');
    if (lt) lt.textContent = s.lijst.titel || '';
    vak.querySelector('[data-k=klant]').textContent = s.klant ? s.klant.naam : t('Alle klanten…', 'All customers…', 'Alle Kunden…');
    vak.querySelectorAll('[name=rkBron]').forEach(r => { r.onchange = () => { s.bron = r.value; if (s.bron === 'zoek' && s.sortering === 'lijst') s.sortering = 'nummer'; tekenKeuze(); zoeken(); }; });
    vak.querySelectorAll('[data-soort]').forEach(c => { c.onchange = () => { s.soorten = SOORTEN.map(x => x[0]).filter(k => vak.querySelector('[data-soort=' + k + ']').checked); bewaren(); zoeken(); }; });
    vak.querySelectorAll('[name=rkStatus]').forEach(r => { r.onchange = () => { s.status = r.value; bewaren(); tekenKeuze(); zoeken(); }; });
    vak.querySelector('[data-k=periode]').onchange = e => { s.periode = e.target.value; if (s.periode !== 'eigen') [s.van, s.tot] = periodeDatums(s.periode); bewaren(); tekenKeuze(); zoeken(); };
    for (const k of ['van', 'tot']) vak.querySelector('[data-k=' + k + ']').onchange = e => { s[k] = e.target.value; s.periode = 'eigen'; bewaren(); tekenKeuze(); zoeken(); };
    for (const k of ['nummerVan', 'nummerTot']) vak.querySelector('[data-k=' + k + ']').addEventListener('input', e => { s[k] = e.target.value.trim(); zoekLater(); });
    vak.querySelector('[data-k=sortering]').onchange = e => { s.sortering = e.target.value; bewaren(); zoeken(); };
    const bd = vak.querySelector('[data-k=bedrijf]');
    if (bd) bd.onchange = e => { s.bedrijf = e.target.value === '' ? null : Number(e.target.value); zoeken(); };
    vak.querySelector('[data-k=klant]').onclick = async () => {
      if (!window.DocLijst) return;
      const k = await DocLijst.kiesKlant(null, { titel: t('Klant', 'Customer', 'Kunde') });
      s.klant = k ? { id: Number(k.KlantID), naam: DocLijst.klantTekst(k) } : null;
      tekenKeuze();
      zoeken();
    };
  }

  // ---- searching ----
  let zoekKlok = null;
  function zoekLater() { klokWissen(zoekKlok); zoekKlok = klokZetten(zoeken, 400); }
  async function zoeken() {
    klokWissen(zoekKlok);
    if (!s) return;
    const st = s, nr = ++st.vraagNr;
    const args = st.bron === 'lijst' ? { cardsHandles: st.lijst.chs, sortering: st.sortering === 'lijst' ? '' : st.sortering }
      : { van: st.van || null, tot: st.tot || null, nummerVan: st.nummerVan, nummerTot: st.nummerTot, klantId: st.klant ? st.klant.id : null, bedrijfId: st.bedrijf, soorten: st.soorten, status: st.status, sortering: st.sortering };
    st.laden = true;
    try {
      const a = await api('reeks_zoek', args);
      if (s !== st || nr !== st.vraagNr) return;
      st.rijen = Array.isArray(a.documenten) ? a.documenten : [];
      if (a.patroon !== undefined) st.patroon = a.patroon;
      if (a.standaardPatroon !== undefined) st.standaard = a.standaardPatroon;
      const bedrijvenVoor = st.bedrijven.length;
      if (Array.isArray(a.bedrijven)) st.bedrijven = a.bedrijven;
      const nu = new Set(st.rijen.map(r => r.cardsHandle));
      for (const h of [...st.uit]) if (!nu.has(h)) st.uit.delete(h);
      st.fout = '';
      if ((bedrijvenVoor > 1) !== (st.bedrijven.length > 1)) tekenKeuze();
    } catch (e) {
      if (s !== st || nr !== st.vraagNr) return;
      st.rijen = [];
      st.fout = foutTekst(e);
    }
    st.laden = false;
    tekenMidden();
    tekenUit();
  }

  const gekozen = () => s.rijen.filter(r => !s.uit.has(r.cardsHandle));

  function somPerValuta(rijen, veld) {
    const m = new Map();
    for (const r of rijen) { const v = String(r.valuta || 'EUR').toUpperCase() || 'EUR'; m.set(v, (m.get(v) || 0) + (Number(r[veld]) || 0)); }
    return [...m.entries()].map(([v, b]) => fmtMoney(b, v)).join(' + ');
  }

  // ---- the middle pane ----
  function tekenMidden() {
    const vak = wrap.querySelector('.reeks-midden');
    if (s.fout) { zetHtml(vak, html`<div class="fd-melding fout">${s.fout}</div>`); return; }
    const g = gekozen(), n = s.rijen.length;
    const soortTel = new Map();
    for (const r of g) soortTel.set(r.soort, [...(soortTel.get(r.soort) || []), r]);
    const delen = [...soortTel.entries()].map(([k, rs]) => {
      const naam = rs.length === 1 ? (rs[0].soortTekst || k) : tt((SOORTEN.find(x => x[0] === k) || [k, [k, k, k]])[1]);
      return rs.length + ' ' + (TAAL === 'de' ? naam : String(naam).toLowerCase());
    });
    let kop = g.length + ' ' + (g.length === 1 ? t('document', 'document', 'Dokument') : t('documenten', 'documents', 'Dokumente')) + (g.length < n ? ' ' + t('van {n}', 'of {n}', 'von {n}', { n }) : '');
    if (delen.length) kop += ' · ' + delen.join(', ');
    zetHtml(vak, html`<div class="rk-kop"><b></b></div><div class="rk-som muted"></div>${n > MAX_RIJEN ? html`<div class="fd-klein rk-meer"></div>` : ''}<div style="max-height:55vh;overflow:auto"><table class="fd-regels rk-tabel"><tbody></tbody></table></div>`);
    vak.querySelector('.rk-kop b').textContent = kop;
    const open = g.filter(r => Number(r.openstaand) > 0.00999);
    vak.querySelector('.rk-som').textContent = t('Totaal incl. btw', 'Total incl. VAT', 'Gesamt brutto') + ' ' + somPerValuta(g, 'incl') + (open.length ? ' · ' + t('openstaand', 'outstanding', 'offen') + ' ' + somPerValuta(open, 'openstaand') : '');
    const meer = vak.querySelector('.rk-meer');
    if (meer) meer.textContent = t('De eerste {m} van {n} staan hier; de reeks gaat over alle {n}.', 'The first {m} of {n} are shown here; the batch covers all {n}.', 'Die ersten {m} von {n} stehen hier; die Serie umfasst alle {n}.', { m: MAX_RIJEN, n });
    const tb = vak.querySelector('tbody');
    const regels = [];
    for (const r of s.rijen.slice(0, MAX_RIJEN)) {
      regels.push(html`<tr data-h="${r.cardsHandle}" title="${r.bestand || ''}"><td><input type="checkbox"${s.uit.has(r.cardsHandle) ? '' : ' checked'}${s.loopt ? ' disabled' : ''}></td><td>${r.nummer}</td><td>${r.soortTekst || ''}</td><td style="white-space:nowrap">${datumTekst(r.datum)}</td><td>${r.klant || ''}</td><td class="num">${fmtMoney(Number(r.incl) || 0, r.valuta)}</td><td>${r.statusTekst ? html`<span class="badge ${statusClass(r.status)}">${r.statusTekst}</span>` : ''}</td></tr>`);
    }
    zetHtml(tb, html`${regels}`);
    tb.onchange = e => {
      const tr = e.target.closest('tr[data-h]');
      if (!tr) return;
      const rij = s.rijen.find(r => String(r.cardsHandle) === tr.dataset.h);
      if (!rij) return;
      if (e.target.checked) s.uit.delete(rij.cardsHandle); else s.uit.add(rij.cardsHandle);
      const vorig = vak.querySelector('.rk-tabel').parentElement.scrollTop;
      tekenMidden();
      vak.querySelector('.rk-tabel').parentElement.scrollTop = vorig;
      tekenUit();
    };
  }
  function datumTekst(v) {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(v || ''));
    return m ? m[3] + '-' + m[2] + '-' + m[1] : (typeof v === 'number' ? fmtDate(v) : String(v || ''));
  }

  // ---- the output pane ----
  function tekenUit() {
    const vak = wrap.querySelector('.reeks-uit');
    if (s.loopt) { tekenVoortgang(vak); return; }
    if (s.uitkomst) { tekenUitkomst(vak); return; }
    const n = gekozen().length;
    const h = [html`${UITVOER.map(([k, naam], i) => html`${i ? html`<br>` : ''}<label><input type="radio" name="rkUit" value="${k}"${k === s.uitvoer ? ' checked' : ''}> ${tt(naam)}</label>`)}`];
    if (s.uitvoer === 'afdrukken') h.push(html`<div>${t('Exemplaren per document', 'Copies per document', 'Exemplare je Dokument')} <input class="fld" data-u="exemplaren" style="width:50px" value="${s.exemplaren}"></div>`);
    if (s.uitvoer === 'los') {
      h.push(html`<div><span class="rk-map"></span> <button class="btn small" data-u="map">${t('Kiezen…', 'Choose…', 'Wählen…')}</button></div><div class="rk-patroon"></div>`);
    }
    h.push(html`<div style="margin-top:8px"><b>${t('Op elk document', 'On every document', 'Auf jedem Dokument')}</b><br><label title="${t('Als het bedrijf voorwaarden heeft; uit = minder papier', 'If the company has terms; off = less paper', 'Wenn die Firma AGB hat; aus = weniger Papier')}"><input type="checkbox" data-u="voorwaarden"${s.voorwaarden ? ' checked' : ''}> ${t('Algemene voorwaarden erachter', 'Terms and conditions attached', 'AGB anhängen')}</label><br><label title="${t('Voor voorbedrukt briefpapier', 'For pre-printed letterhead', 'Für vorgedrucktes Briefpapier')}"><input type="checkbox" data-u="zonderLogos"${s.zonderLogos ? ' checked' : ''}> ${t("Zonder logo's", 'Without logos', 'Ohne Logos')}</label><br><label title="${t('Schuin over elke pagina, voor het eigen archief', 'Diagonally across every page, for your own archive', 'Schräg über jede Seite, für das eigene Archiv')}"><input type="checkbox" data-u="stempel"${s.stempel ? ' checked' : ''}> ${t('Stempel KOPIE', 'Stamp COPY', 'Stempel KOPIE')}</label></div>`);
    const knop = s.uitvoer === 'afdrukken' ? t('{n} afdrukken', 'Print {n}', '{n} drucken', { n }) : s.uitvoer === 'samen' ? t('Eén PDF maken…', 'Create one PDF…', 'Eine PDF erstellen…') : t("{n} PDF's maken", 'Create {n} PDFs', '{n} PDFs erstellen', { n });
    h.push(html`<div class="dlg-f"><button class="btn primary" data-u="start"${n ? '' : ' disabled'}>${knop}</button></div>`);
    zetHtml(vak, html`${h}`);
    vak.querySelectorAll('[name=rkUit]').forEach(r => { r.onchange = () => { s.uitvoer = r.value; bewaren(); tekenUit(); }; });
    const ex = vak.querySelector('[data-u=exemplaren]');
    if (ex) ex.onchange = () => { const v = Math.round(Number(String(ex.value).replace(',', '.'))); s.exemplaren = Number.isFinite(v) ? Math.min(10, Math.max(1, v)) : 1; ex.value = s.exemplaren; bewaren(); };
    for (const k of ['voorwaarden', 'zonderLogos', 'stempel']) vak.querySelector('[data-u=' + k + ']').onchange = e => { s[k] = e.target.checked; bewaren(); };
    vak.querySelector('[data-u=start]').onclick = starten;
    if (s.uitvoer === 'los') {
      vak.querySelector('.rk-map').textContent = s.map || t('Nog geen map gekozen', 'No folder chosen yet', 'Noch kein Ordner gewählt');
      vak.querySelector('[data-u=map]').onclick = async () => {
        if (!brug()) return;
        try {
          const m = await brug()('reeks_kies_map', { begin: s.map, taal: TAAL });
          if (m && s) { s.map = String(m); bewaren(); tekenUit(); }
        } catch (e) { toast(foutTekst(e), 3500); }
      };
      tekenPatroon(vak.querySelector('.rk-patroon'));
    }
  }

  function tekenPatroon(vak) {
    const delen = String(s.patroon || '').split(';').filter(x => x !== '');
    const h = document.createDocumentFragment();
    const chips = document.createElement('div');
    if (!delen.length) chips.textContent = t('Leeg', 'Empty', 'Leer');
    delen.forEach((d, i) => {
      const c = document.createElement('span');
      c.className = 'pill' + (['5', '6', '7'].includes(d) ? ' teken' : '');
      c.textContent = DELEN[d] ? tt(DELEN[d]) : d;
      const x = document.createElement('button');
      x.className = 'btn small';
      x.dataset.weg = i;
      x.textContent = '×';
      x.onclick = () => {
        if (delen.length <= 1) { toast(t('Er moet minstens één onderdeel overblijven.', 'At least one part must remain.', 'Mindestens ein Teil muss bleiben.'), 3500); return; }
        patroonOpslaan(delen.filter((_, j) => j !== i).join(';'));
      };
      c.appendChild(x);
      chips.appendChild(c);
    });
    h.appendChild(chips);
    const plus = document.createElement('div');
    for (const k of Object.keys(DELEN)) {
      const a = document.createElement('a');
      a.href = '#';
      a.textContent = '+ ' + tt(DELEN[k]);
      a.style.marginRight = '8px';
      a.onclick = e => { e.preventDefault(); patroonOpslaan(delen.concat([k]).join(';')); };
      plus.appendChild(a);
    }
    if (s.patroon !== s.standaard) {
      const a = document.createElement('a');
      a.href = '#';
      a.textContent = t('Standaard', 'Default', 'Standard');
      a.onclick = e => { e.preventDefault(); patroonOpslaan(s.standaard); };
      plus.appendChild(a);
    }
    h.appendChild(plus);
    const eerste = gekozen()[0];
    if (eerste && eerste.bestand) { const v = document.createElement('div'); v.className = 'fd-klein'; v.textContent = eerste.bestand; h.appendChild(v); }
    if (!delen.includes('0')) {
      const w = document.createElement('div');
      w.className = 'fd-klein';
      w.textContent = t('Zonder nummer krijgen documenten met dezelfde naam (2), (3), … erachter.', 'Without the number, documents with the same name get (2), (3), … added.', 'Ohne Nummer erhalten Dokumente mit gleichem Namen (2), (3), … angehängt.');
      h.appendChild(w);
    }
    vak.replaceChildren(h);
  }

  async function patroonOpslaan(p) {
    try {
      const a = await api('reeks_patroon_opslaan', { patroon: p });
      if (!s) return;
      s.patroon = a && a.patroon !== undefined ? a.patroon : p;
      tekenUit();
      zoeken();
    } catch (e) { toast(foutTekst(e), 3500); }
  }

  // The proposed file name of one PDF.
  function naamVoorstel(g) {
    const soorten = [...new Set(g.map(r => r.soort))];
    const delen = [soorten.length === 1 ? tt((SOORTEN.find(x => x[0] === soorten[0]) || ['', ['Documenten', 'Documents', 'Dokumente']])[1]) : t('Documenten', 'Documents', 'Dokumente')];
    if (s.bron === 'lijst') { if (s.lijst.naam) delen.push(s.lijst.naam); }
    else {
      if (s.klant) delen.push(s.klant.naam);
      const tm = t('t-m', 'to', 'bis');
      if (s.nummerVan || s.nummerTot) delen.push((s.nummerVan || (g[0] && g[0].nummer) || '') + ' ' + tm + ' ' + (s.nummerTot || (g[g.length - 1] && g[g.length - 1].nummer) || ''));
      else if (s.van && s.tot) {
        if (s.van.slice(5) === '01-01' && s.tot.slice(5) === '12-31' && s.van.slice(0, 4) === s.tot.slice(0, 4)) delen.push(s.van.slice(0, 4));
        else delen.push(datumTekst(s.van) + ' ' + tm + ' ' + datumTekst(s.tot));
      }
    }
    return delen.join(' ').replace(/[\\/:*?<>|"]/g, '-') + '.pdf';
  }

  // ---- running ----
  let stopLuister = null;
  async function starten() {
    if (!s || s.loopt || s.uitkomst) return;
    const g = gekozen();
    if (!g.length) return;
    if (s.uitvoer === 'afdrukken') {
      const v = s.exemplaren > 1 ? t(' ({e} exemplaren per document)', ' ({e} copies per document)', ' ({e} Exemplare je Dokument)', { e: s.exemplaren }) : '';
      if (!await bevestig(t('{n} documenten afdrukken op de standaardprinter{v}?', 'Print {n} documents on the default printer{v}?', '{n} Dokumente auf dem Standarddrucker drucken{v}?', { n: g.length, v }), { ja: t('Afdrukken', 'Print', 'Drucken') })) return;
    }
    const st = s;
    st.loopt = { klaar: 0, totaal: g.length, nummer: '', fouten: [], fase: 'bezig', begin: Date.now(), stoppen: false };
    stopLuister = luister('reeks', p => {
      if (!p || !st.loopt) return;
      for (const k of ['klaar', 'totaal', 'fouten', 'fase']) if (p[k] !== undefined) st.loopt[k] = p[k];
      if (p.nummer) st.loopt.nummer = p.nummer;
      if (s === st) tekenUit();
    });
    tekenKeuze(); tekenMidden(); tekenUit();
    let a;
    try {
      if (!brug()) throw new Error(t('Dit werkt alleen in het programmavenster.', 'This only works in the program window.', 'Das geht nur im Programmfenster.'));
      a = await brug()('reeks_uitvoer', {
        cardsHandles: g.map(r => r.cardsHandle), uitvoer: st.uitvoer, voorwaarden: st.voorwaarden, zonderLogos: st.zonderLogos,
        stempel: st.stempel ? t('KOPIE', 'COPY', 'KOPIE') : '', exemplaren: st.exemplaren, map: st.map || null, naam: naamVoorstel(g), taal: TAAL,
      });
    } catch (e) {
      a = { klaar: 0, totaal: g.length, fouten: [{ nummer: '', fout: foutTekst(e) }] };
    }
    if (stopLuister) { stopLuister(); stopLuister = null; }
    st.loopt = null;
    if (s !== st) return;
    if (a && a.geannuleerd) { tekenKeuze(); tekenMidden(); tekenUit(); return; }
    if (st.uitvoer === 'los' && a && a.map) { st.map = a.map; bewaren(); }
    st.uitkomst = a || {};
    if (Number(st.uitkomst.klaar) > 0) {
      if (typeof window.reloadFacturen === 'function') window.reloadFacturen();
      if (window.Offertes && typeof Offertes.laad === 'function') Offertes.laad();
    }
    tekenKeuze(); tekenMidden(); tekenUit();
  }

  function tekenVoortgang(vak) {
    const l = s.loopt;
    const pct = l.totaal ? Math.round(100 * l.klaar / l.totaal) : 0;
    let rest = '';
    if (l.klaar >= 2 && l.klaar < l.totaal) {
      const sec = Math.round((Date.now() - l.begin) / 1000 / l.klaar * (l.totaal - l.klaar));
      rest = sec >= 60 ? t('nog ongeveer {n} min', 'about {n} min left', 'noch etwa {n} Min.', { n: Math.ceil(sec / 60) }) : t('nog ongeveer {n} s', 'about {n} s left', 'noch etwa {n} s', { n: sec });
    }
    const fase = l.fase === 'samenvoegen' ? t('Samenvoegen tot één PDF…', 'Combining into one PDF…', 'Zu einer PDF zusammenfügen…') : s.uitvoer === 'afdrukken' ? t('Afdrukken…', 'Printing…', 'Drucken…') : t("PDF's maken…", 'Creating PDFs…', 'PDFs erstellen…');
    zetHtml(vak, html`<div class="rk-fase"></div><div style="background:#eee;height:8px;border-radius:4px"><div style="background:#2d6cdf;height:8px;border-radius:4px;width:${pct}%"></div></div><div class="rk-tel"></div><div class="rk-nummer muted"></div><div class="rk-fout"></div><div class="rk-rest muted"></div><div class="dlg-f"><button class="btn" data-u="stop">${t('Stoppen', 'Stop', 'Stoppen')}</button></div>`);
    vak.querySelector('.rk-fase').textContent = fase;
    vak.querySelector('.rk-tel').textContent = l.klaar + ' ' + t('van', 'of', 'von') + ' ' + l.totaal;
    vak.querySelector('.rk-nummer').textContent = l.nummer || '';
    vak.querySelector('.rk-fout').textContent = (l.fouten || []).length ? t('{n} niet gelukt', '{n} failed', '{n} fehlgeschlagen', { n: l.fouten.length }) : '';
    vak.querySelector('.rk-rest').textContent = rest;
    const stop = vak.querySelector('[data-u=stop]');
    stop.disabled = l.stoppen;
    stop.onclick = () => { l.stoppen = true; stop.disabled = true; if (brug()) brug()('reeks_stop', {}).catch(() => {}); };
  }

  function tekenUitkomst(vak) {
    const a = s.uitkomst;
    const n = Number(a.klaar) || 0;
    const gestopt = !!a.gestopt;
    const fouten = Array.isArray(a.fouten) ? a.fouten : [];
    const kop = gestopt ? t('Gestopt na {k} van {n}', 'Stopped after {k} of {n}', 'Gestoppt nach {k} von {n}', { k: n, n: a.totaal })
      : s.uitvoer === 'afdrukken' ? t('{n} naar de printer gestuurd', '{n} sent to the printer', '{n} an den Drucker gesendet', { n })
        : s.uitvoer === 'samen' && a.pad ? t('Eén PDF met {n} documenten', 'One PDF with {n} documents', 'Eine PDF mit {n} Dokumenten', { n }) : t("{n} PDF's gemaakt", '{n} PDFs created', '{n} PDFs erstellt', { n });
    const regels = [(gestopt || fouten.length ? '! ' : '✓ ') + kop];
    if (a.pad) regels.push(a.pad + (a.grootte ? ' (' + Math.round(Number(a.grootte) / 1048576 * 10) / 10 + ' MB)' : ''));
    else if (a.map) regels.push(a.map);
    if (a.nietSamen) regels.push(t("Niet samengevoegd; de losse PDF's staan in deze map: {f}", "Not combined; the separate PDFs are in this folder: {f}", 'Nicht zusammengefügt; die einzelnen PDFs liegen in diesem Ordner: {f}', { f: a.nietSamen }));
    if (a.geenPdf) regels.push(t('Er is geen PDF gemaakt.', 'No PDF has been created.', 'Es wurde keine PDF erstellt.'));
    if (a.vervangen) regels.push(t('{n} bestaande bestanden vervangen', '{n} existing files replaced', '{n} vorhandene Dateien ersetzt', { n: a.vervangen }));
    for (const f of fouten) regels.push([f.nummer, f.fout || f.melding].filter(Boolean).join(': '));
    zetHtml(vak, html`<div class="rk-uitkomst"></div><div class="dlg-f"><button class="btn" data-u="nog">${t('Nog een reeks', 'Another batch', 'Noch eine Serie')}</button><button class="btn primary" data-u="dicht">${t('Sluiten', 'Close', 'Schließen')}</button></div>`);
    const u = vak.querySelector('.rk-uitkomst');
    for (const r of regels) { const d = document.createElement('div'); d.textContent = r; u.appendChild(d); }
    vak.querySelector('[data-u=nog]').onclick = () => { s.uitkomst = null; tekenKeuze(); tekenMidden(); tekenUit(); };
    vak.querySelector('[data-u=dicht]').onclick = sluiten;
  }

  return { open, isOpen, brug: null };
})();
window.Reeks = Reeks;
