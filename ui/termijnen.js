// The instalments window: the schedule of one document with its amounts, invoices and
// payments; the user builds or changes it and starts the invoice of an instalment. On a quote
// or order confirmation the parts become invoices, on an invoice they form a payment schedule.
'use strict';

const Termijnen = (() => {
  const st = { open: false, laden: false, handle: null, ov: null, rijen: [], vuil: false, bezig: false, fout: '', split: null };
  // The window is the one dialog; its own box (with its title and cross) stands inside it.
  let venD = null;
  const LEEG = document.createElement('div');
  const wrap = () => (venD ? venD.body : LEEG);
  const foutTekst = e => (typeof e === 'string' ? e : String((e && e.message) || e));
  const rond = x => Math.floor(x + 0.5);
  const isOpen = () => st.open;

  const doc = () => (st.ov && st.ov.document) || {};
  const facturen = () => !!st.ov && st.ov.modus === 'facturen';
  const metBtw = () => facturen() && !doc().zonderBtw;
  const geld = b => fmtMoney(b, /^[A-Za-z]{3}$/.test(doc().valuta || '') ? doc().valuta : 'EUR');
  const soortNaam = () => {
    const s = Number(doc().soort);
    if (s === 4) return t('order', 'order', 'Auftrag');
    if (s === 0) return t('factuur', 'invoice', 'Rechnung');
    return t('offerte', 'quote', 'Angebot');
  };

  // A stored value rounded to 4 decimals, with the screen language's decimal sign.
  function getalTekst(v) {
    if (v === null || v === undefined || v === '' || !Number.isFinite(Number(v))) return '';
    const s = String(Math.round(Number(v) * 10000) / 10000);
    return TAAL === 'en' ? s : s.replace('.', ',');
  }
  // A typed value: blanks, € and % out; the last , or . is the decimal sign, the others go.
  function lees(tekst) {
    let s = String(tekst ?? '').replace(/[\s€%]/g, '');
    if (s === '') return null;
    const i = Math.max(s.lastIndexOf(','), s.lastIndexOf('.'));
    if (i >= 0) s = s.slice(0, i).replace(/[.,]/g, '') + '.' + s.slice(i + 1);
    if (!/^[+-]?(\d+\.?\d*|\.\d+)$/.test(s)) return null;
    const n = Number(s);
    return Number.isFinite(n) ? n : null;
  }

  const KEUZES = {
    percentage: () => t('% van het totaal', '% of the total', '% der Summe'),
    incl: () => (metBtw() ? t('bedrag incl. btw', 'amount incl. VAT', 'Betrag brutto') : t('bedrag', 'amount', 'Betrag')),
    excl: () => t('bedrag excl. btw', 'amount excl. VAT', 'Betrag netto'),
  };
  const keuzeVan = r => (r.soort === 'percentage' ? 'percentage' : r.inclBtw === false && metBtw() ? 'excl' : 'incl');

  function zetOverzicht(ov) {
    st.ov = ov || {};
    st.rijen = (Array.isArray(st.ov.termijnen) ? st.ov.termijnen : []).map(r => ({ ...r, tekst: getalTekst(r.waarde), keuze: keuzeVan(r) }));
    st.vuil = false;
  }
  const nieuweRij = o => ({ id: null, omschrijving: '', soort: 'percentage', waarde: null, inclBtw: false, datum: null, vast: false,
    factuur: null, kanFactureren: false, reden: null, tekst: '', keuze: 'percentage', ...o });
  const nieuweRest = () => nieuweRij({ soort: 'rest', inclBtw: true, keuze: 'incl' });

  function standaardLabel(r, i) {
    if (r.soort === 'rest') return facturen() ? t('Eindnota', 'Final invoice', 'Schlussrechnung') : t('Rest', 'Remainder', 'Rest');
    return t('Termijn {n}', 'Instalment {n}', 'Rate {n}', { n: i + 1 });
  }

  // The amounts shown: the overview's while clean, estimates once edited (the back end
  // computes the exact ones on saving).
  function bedragen() {
    if (!st.vuil) return st.rijen.map(r => Number(r.incl) || 0);
    const totaal = Number(doc().incl) || 0, excl = Number(doc().excl) || 0;
    const factor = excl ? totaal / excl : 1;
    const uit = st.rijen.map(r => {
      if (r.soort === 'rest') return null;
      if (r.vast) return Number(r.incl) || 0;
      const v = lees(r.tekst) ?? 0;
      if (r.keuze === 'percentage') return rond(totaal * v) / 100;
      if (r.keuze === 'excl') return rond(v * factor * 100) / 100;
      return v;
    });
    st.rijen.forEach((r, i) => {
      if (r.soort !== 'rest') return;
      if (r.vast) { uit[i] = Number(r.incl) || 0; return; }
      const anderen = uit.reduce((s, b, j) => (j === i || b === null ? s : s + b), 0);
      uit[i] = rond((totaal - anderen) * 100) / 100;
    });
    return uit;
  }
  const kort = b => st.rijen.length > 0 && b[b.length - 1] < 0.005 && !st.rijen[st.rijen.length - 1].vast;
  const kanOpslaan = () => st.vuil && !st.bezig && !kort(bedragen());

  function invoer() {
    return st.rijen.map(r => ({
      id: r.id ?? null,
      omschrijving: r.omschrijving || '',
      datum: r.datum || null,
      soort: r.soort === 'rest' ? 'rest' : r.keuze === 'percentage' ? 'percentage' : 'bedrag',
      waarde: r.soort === 'rest' ? null : (lees(r.tekst) ?? 0),
      inclBtw: r.keuze !== 'excl',
    }));
  }

  // ---------------------------------------------------------------------------------------
  // Drawing

  const KNOP_TEKSTEN = {
    sluit: () => t('Sluiten (Esc)', 'Close (Esc)', 'Schließen (Esc)'),
  };

  function staatHtml(r) {
    const f = r.factuur;
    if (f) {
      let label;
      if (f.inDeMaak) label = html`<span class="tm-staat blauw">${t('in de maak', 'being created', 'in Bearbeitung')}</span>`;
      else if (Number(f.open) < 0.005) label = html`<span class="tm-staat groen">${t('betaald', 'paid', 'bezahlt')}</span>`;
      else if (Number(r.betaald) > 0.004) label = html`<span class="tm-staat oranje">${t('{b} open', '{b} outstanding', '{b} offen', { b: geld(f.open) })}</span>`;
      else label = html`<span class="tm-staat grijs">${t('open', 'outstanding', 'offen')}</span>`;
      return html`<a href="#" class="tm-fnr" data-a="factuur" title="${t('Factuur openen', 'Open invoice', 'Rechnung öffnen')}">${f.nummer}</a> ${label}`;
    }
    if (!facturen()) {
      if (Number(r.betaald) > 0.004 && Number(r.open) < 0.005) return html`<span class="tm-staat groen">${t('betaald', 'paid', 'bezahlt')}</span>`;
      if (Number(r.betaald) > 0.004) return html`<span class="tm-staat oranje">${t('deels betaald', 'part paid', 'teilweise bezahlt')}</span>`;
      return '';
    }
    if (r.gecrediteerd !== null && r.gecrediteerd !== undefined && r.gecrediteerd !== '')
      return html`<span class="muted">${t('{f} gecrediteerd', '{f} credited', '{f} gutgeschrieben', { f: r.gecrediteerd })}</span>`;
    return '';
  }

  // The invoice button of a row, as an element (it is replaced while typing).
  function maakKnop(r, i) {
    const rest = r.soort === 'rest';
    const titel = st.vuil ? t('Eerst opslaan, dan de factuur maken', 'Save first, then create the invoice', 'Zuerst speichern, dann die Rechnung erstellen')
      : r.reden ? r.reden
        : rest ? t('Eindnota maken: alle regels min de termijnfacturen', 'Create the final invoice: all lines less the instalment invoices', 'Schlussrechnung erstellen: alle Zeilen abzüglich der Raten')
          : t('Termijnfactuur maken', 'Create instalment invoice', 'Abschlagsrechnung erstellen');
    const tekst = rest ? t('Eindnota maken', 'Create final invoice', 'Schlussrechnung') : t('Factuur maken', 'Create invoice', 'Rechnung erstellen');
    return el('button', { klasse: 'btn small tm-maak' + (r.kanFactureren && !st.vuil ? ' primary' : ''), 'data-a': 'maak', 'data-i': i,
      disabled: !r.kanFactureren && !st.vuil, title: titel, tekst });
  }

  function rijHtml(r, i, bedrag, isKort) {
    const rest = r.soort === 'rest', laatste = i === st.rijen.length - 1;
    const dis = r.vast ? ' disabled' : '';
    let deel;
    if (rest) deel = html`<span class="muted">${facturen() ? t('de rest, min de termijnen', 'the remainder, less the instalments', 'der Rest, abzüglich der Raten') : t('de rest', 'the remainder', 'der Rest')}</span>`;
    else {
      const keuzes = metBtw() ? ['percentage', 'incl', 'excl'] : ['percentage', 'incl'];
      deel = html`<select class="tm-keuze" data-i="${i}" data-v="keuze"${dis}>${keuzes.map(k => html`<option value="${k}"${r.keuze === k ? ' selected' : ''}>${KEUZES[k]()}</option>`)}</select><input class="tm-waarde" data-i="${i}" data-v="tekst" inputmode="decimal" value="${r.tekst}"${dis}>`;
    }
    const datumTitel = facturen() ? t('Gepland: wanneer deze termijn gefactureerd wordt', 'Planned: when this instalment is invoiced', 'Geplant: wann diese Rate abgerechnet wird')
      : t('Uiterlijk te betalen op', 'Due by', 'Fällig bis');
    const acties = [];
    if (facturen() && !r.factuur) acties.push(veilig(maakKnop(r, i).outerHTML));
    if (!r.vast && !rest) acties.push(html`<button class="x tm-weg" data-a="weg" data-i="${i}" title="${t('Termijn weghalen', 'Remove instalment', 'Rate entfernen')}">✕</button>`);
    return html`<tr data-i="${i}" class="${rest ? 'tm-rest' : ''}${r.vast ? ' tm-vast' : ''}"><td class="tm-nr">${i + 1}</td><td><input class="tm-oms" data-i="${i}" data-v="omschrijving" maxlength="200" value="${r.omschrijving || ''}" placeholder="${standaardLabel(r, i)}"></td><td class="tm-deel">${deel}</td><td><input type="date" class="tm-datum" data-i="${i}" data-v="datum" value="${r.datum || ''}" title="${datumTitel}"></td><td class="tm-bedrag${laatste && isKort ? ' kort' : ''}">${bedrag === null ? '' : geld(bedrag)}</td><td class="tm-factuur" data-i="${i}">${staatHtml(r)}</td><td class="tm-acties">${acties}</td></tr>`;
  }

  function kaartenHtml() {
    const s = st.ov.samenvatting || {};
    const kaart = (titel, bedrag, klasse) => html`<div class="tm-kaart ${klasse || ''}"><div class="tm-kaart-t">${titel}</div><div class="tm-kaart-b">${geld(bedrag ?? 0)}</div></div>`;
    const k = facturen()
      ? [kaart(t('Totaal {s}', 'Total {s}', 'Gesamt {s}', { s: soortNaam() }), s.totaal), kaart(t('Gefactureerd', 'Invoiced', 'Abgerechnet'), s.gefactureerd),
        kaart(t('Betaald', 'Paid', 'Bezahlt'), s.betaald, 'groen'), kaart(t('Nog te factureren', 'Still to invoice', 'Noch abzurechnen'), s.nogTeFactureren, 'accent')]
      : [kaart(t('Totaal factuur', 'Invoice total', 'Rechnungsbetrag'), s.totaal), kaart(t('Betaald', 'Paid', 'Bezahlt'), s.betaald, 'groen'),
        kaart(t('Openstaand', 'Outstanding', 'Offen'), s.open, 'accent')];
    const totaal = Number(doc().incl) || 0;
    const deel = v => (totaal > 0 ? Math.min(100, Math.max(0, (Number(v) || 0) / totaal * 100)) : 0);
    const balk = html`<div class="tm-balk"${facturen() ? html` title="${t('Betaald · gefactureerd en open · nog te factureren', 'Paid · invoiced and outstanding · still to invoice', 'Bezahlt · abgerechnet und offen · noch abzurechnen')}"` : ''}><span class="tm-balk-betaald" style="width:${deel(s.betaald)}%"></span>${facturen() ? html`<span class="tm-balk-open" style="width:${deel(s.open)}%"></span>` : ''}</div>`;
    return html`<div class="tm-kaarten">${k}</div>${balk}`;
  }

  function splitHtml() {
    const s = st.split;
    return html`<div class="tm-split"><div class="sublbl">${t('Gelijk verdelen', 'Split evenly', 'Gleichmäßig aufteilen')}</div><div class="frow"><label class="fld">${t('Termijnen', 'Instalments', 'Raten')}<input type="number" class="tm-split-n" data-split="n" min="2" max="24" value="${s.n}"></label><label class="fld">${t('Eerste datum', 'First date', 'Erstes Datum')}<input type="date" class="tm-split-datum" data-split="datum" value="${s.datum}"></label><label class="fld">${t('Elke … maanden', 'Every … months', 'Alle … Monate')}<input type="number" class="tm-split-m" data-split="maanden" min="0" max="24" value="${s.maanden}"></label></div><div class="tm-split-f"><span class="muted">${t('Vervangt de termijnen die nog niet gefactureerd zijn.', 'Replaces the instalments that have not been invoiced yet.', 'Ersetzt die noch nicht abgerechneten Raten.')}</span><button class="btn small" data-a="splitDicht">${t('Annuleren', 'Cancel', 'Abbrechen')}</button><button class="btn small primary" data-a="splitToepassen">${t('Toepassen', 'Apply', 'Anwenden')}</button></div></div>`;
  }

  function meldingenHtml(b) {
    const h = [];
    if (kort(b)) h.push(html`<div class="err tm-kort">${t('De termijnen zijn samen meer dan het totaal: verlaag een termijn, zodat er voor de rest iets overblijft.',
      'The instalments add up to more than the total: lower an instalment so something is left for the remainder.',
      'Die Raten ergeben mehr als die Summe: Senken Sie eine Rate, damit für den Rest etwas bleibt.')}</div>`);
    if (doc().inDeMaak) h.push(html`<div class="muted tm-indemaak">${t('Dit document is nog niet opgeslagen: factureren kan pas daarna.',
      'This document has not been saved yet: invoicing is possible afterwards.', 'Dieses Dokument ist noch nicht gespeichert: Abrechnen ist erst danach möglich.')}</div>`);
    if (st.fout) h.push(html`<div class="err tm-fout">${st.fout}</div>`);
    return html`${h}`;
  }

  const SNEL = [[50, 50], [30, 40, 30], [40, 40, 20]];

  function tekenen() {
    if (!st.open) return;
    const d = doc(), b = bedragen(), isKort = kort(b), leeg = st.rijen.length === 0;
    const titel = (facturen() ? t('Termijnfacturen', 'Instalment invoices', 'Abschlagsrechnungen') : t('Betaalschema', 'Payment schedule', 'Zahlungsplan')) +
      ' · ' + soortNaam() + ' ' + (d.nummer ?? '');
    let sub = (d.klant || '') + ' · ' + t('{b} incl. btw', '{b} incl. VAT', '{b} brutto', { b: geld(d.incl ?? 0) });
    if (d.zonderBtw) sub += ' · ' + t('zonder btw', 'without VAT', 'ohne MwSt.');
    const midden = leeg
      ? html`<p class="tm-uitleg">${facturen()
        ? t('Factureer deze {s} in delen: een aanbetaling, termijnen onderweg en een eindnota die alles wat al gefactureerd is aftrekt.',
          'Invoice this {s} in parts: a down payment, instalments along the way and a final invoice that deducts everything already invoiced.',
          'Rechnen Sie dieses {s} in Teilen ab: eine Anzahlung, Raten unterwegs und eine Schlussrechnung, die alles bereits Abgerechnete abzieht.', { s: soortNaam() })
        : t('Laat de klant deze factuur in termijnen betalen. Het schema komt onder de totalen op de factuur.',
          'Let the customer pay this invoice in instalments. The schedule is printed below the totals on the invoice.',
          'Lassen Sie den Kunden diese Rechnung in Raten bezahlen. Der Plan steht unter den Summen auf der Rechnung.')}</p><div class="tm-snel">${SNEL.map((p, i) => html`<button class="btn" data-a="snel" data-i="${i}">${p.join(' / ') + ' %'}</button>`)}<button class="btn" data-a="split">${t('Gelijk verdelen…', 'Split evenly…', 'Gleichmäßig aufteilen…')}</button></div>`
      : html`${kaartenHtml()}<table class="tm-tabel"><thead><tr><th>#</th><th>${t('Omschrijving', 'Description', 'Beschreibung')}</th><th>${t('Deel', 'Share', 'Anteil')}</th><th>${facturen() ? t('Gepland', 'Planned', 'Geplant') : t('Vervalt', 'Due', 'Fällig')}</th><th class="num">${t('Bedrag incl.', 'Amount incl.', 'Betrag brutto')}</th><th>${facturen() ? t('Factuur', 'Invoice', 'Rechnung') : t('Betaald', 'Paid', 'Bezahlt')}</th><th></th></tr></thead><tbody>${st.rijen.map((r, i) => rijHtml(r, i, b[i], isKort))}</tbody></table>`;
    const knoppen = leeg ? '' : html`<button class="btn" data-a="toevoegen">${t('Termijn toevoegen', 'Add instalment', 'Rate hinzufügen')}</button><button class="btn" data-a="split">${t('Verdelen…', 'Split…', 'Aufteilen…')}</button><span class="tm-vul"></span>`;
    const h = html`<div class="dlg termdlg" role="dialog" aria-modal="true" aria-label="${t('Termijnen', 'Instalments', 'Raten')}"><div class="dlg-h"><span class="tm-titel">${titel}</span><button class="x" data-a="sluit" title="${KNOP_TEKSTEN.sluit()}">✕</button></div><div class="dlg-sub tm-sub">${sub}</div>${midden}${st.split ? splitHtml() : ''}<div class="tm-meldingen">${meldingenHtml(b)}</div><div class="dlg-f">${knoppen}<button class="btn" data-a="sluit">${t('Sluiten', 'Close', 'Schließen')}</button><button class="btn primary tm-opslaan" data-a="opslaan"${kanOpslaan() ? '' : ' disabled'}>${st.bezig ? html`<span class="spin"></span> ` : ''}${t('Opslaan', 'Save', 'Speichern')}</button></div></div>`;
    const focus = document.activeElement && wrap().contains(document.activeElement) ? sleutelVan(document.activeElement) : null;
    zetHtml(wrap(), h);
    datumveldenMaken(wrap());
    if (focus) { const el = wrap().querySelector(focus); if (el) el.focus(); }
  }
  const sleutelVan = el => (el.dataset.v && el.dataset.i !== undefined ? '[data-i="' + el.dataset.i + '"][data-v="' + el.dataset.v + '"]'
    : el.dataset.split ? '[data-split="' + el.dataset.split + '"]' : null);

  // While typing only the amounts, the short-rest mark, the messages and the buttons change,
  // so the field keeps its focus and cursor.
  function bijwerken() {
    const b = bedragen(), isKort = kort(b);
    wrap().querySelectorAll('.tm-tabel tbody tr').forEach(tr => {
      const i = Number(tr.dataset.i);
      const cel = tr.querySelector('.tm-bedrag');
      cel.textContent = b[i] === null ? '' : geld(b[i]);
      cel.classList.toggle('kort', isKort && i === st.rijen.length - 1);
      const oud = tr.querySelector('.tm-maak');
      if (oud) oud.replaceWith(maakKnop(st.rijen[i], i));
    });
    zetHtml(wrap().querySelector('.tm-meldingen'), meldingenHtml(b));
    wrap().querySelector('.tm-opslaan').disabled = !kanOpslaan();
  }

  // ---------------------------------------------------------------------------------------
  // Editing

  // The kept fixed rows, one new percentage row per share but the last, and the rest.
  function uitleggen(pcts, data) {
    const vast = st.rijen.filter(r => r.vast && r.soort !== 'rest');
    const nieuw = pcts.slice(0, -1).map((p, i) => nieuweRij({ tekst: getalTekst(p), waarde: p, datum: data ? data[i] || null : null }));
    const oud = st.rijen.find(r => r.soort === 'rest');
    const rest = oud ? { ...oud } : nieuweRest();
    if (!rest.vast && data && data.length === pcts.length && data.every(Boolean)) rest.datum = data[pcts.length - 1];
    st.rijen = [...vast, ...nieuw, rest];
    st.vuil = true;
    st.fout = '';
  }

  const iso = d => d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate());
  // The date plus whole calendar months, its day limited to the target month's last day.
  function plusMaanden(tekst, m) {
    const [j, mnd, dag] = tekst.split('-').map(Number);
    const doel = new Date(j, mnd - 1 + m, 1);
    const laatste = new Date(doel.getFullYear(), doel.getMonth() + 1, 0).getDate();
    doel.setDate(Math.min(dag, laatste));
    return iso(doel);
  }

  function splitOpenen() {
    const los = st.rijen.filter(r => !r.vast).length;
    st.split = { n: st.rijen.length && los ? Math.max(2, los) : 3, datum: vandaag(), maanden: 1 };
    tekenen();
    const n = wrap().querySelector('.tm-split-n');
    if (n) n.focus();
  }
  function splitToepassen() {
    const veld = s => wrap().querySelector('[data-split="' + s + '"]').value;
    let n = Math.round(Number(veld('n')) || 0);
    if (!n) n = 2;
    n = Math.min(24, Math.max(2, n));
    const maanden = Math.min(24, Math.max(0, Math.round(Number(veld('maanden')) || 0)));
    const eerste = /^\d{4}-\d{2}-\d{2}$/.test(veld('datum')) ? veld('datum') : '';
    const totaal = Number(doc().incl) || 0;
    const vast = st.rijen.filter(r => r.vast && r.soort !== 'rest')
      .reduce((s, r) => s + (r.soort === 'percentage' ? Number(r.waarde) || 0 : totaal ? (Number(r.incl) || 0) / totaal * 100 : 0), 0);
    const over = Math.max(0, 100 - vast);
    const deel = Math.floor(Math.round(over * 1000000 / n) / 10000) / 100;
    const pcts = Array.from({ length: n }, () => deel);
    const data = eerste ? pcts.map((_, i) => plusMaanden(eerste, i * maanden)) : null;
    st.split = null;
    uitleggen(pcts, data);
    tekenen();
  }

  function toevoegen() {
    const rij = nieuweRij();
    const r = st.rijen.findIndex(x => x.soort === 'rest');
    if (r >= 0) st.rijen.splice(r, 0, rij);
    else st.rijen.push(rij, nieuweRest());
    st.vuil = true;
    st.fout = '';
    tekenen();
    const i = st.rijen.indexOf(rij);
    const el = wrap().querySelector('[data-i="' + i + '"][data-v="tekst"]');
    if (el) el.focus();
  }

  function weghalen(i) {
    const r = st.rijen[i];
    if (!r || r.vast || r.soort === 'rest') return;
    st.rijen.splice(i, 1);
    if (st.rijen.length === 1 && st.rijen[0].soort === 'rest' && !st.rijen[0].vast) st.rijen = [];
    st.vuil = true;
    st.fout = '';
    tekenen();
  }

  // ---------------------------------------------------------------------------------------
  // Reading, saving, invoicing

  async function open(arg) {
    if (st.open || st.laden) return;
    const handle = Number(arg && typeof arg === 'object' ? (arg.CardsHandle ?? arg.cardsHandle) : arg);
    st.fout = '';
    st.split = null;
    st.laden = true;
    let ov;
    try { ov = await api('termijnen', { cardsHandle: handle }); } catch (e) { toast(foutTekst(e), 5000); return; } finally { st.laden = false; }
    st.handle = handle;
    st.bezig = false;
    zetOverzicht(ov);
    st.open = true;
    venD = Dialoog.open({
      klasse: 'termdlg-venster',
      // Escape, the cross and the backdrop close (asking when changed); Escape first leaves
      // the split panel (its keys, below).
      opAnnuleren: () => sluiten(),
      bijSluiten: () => { if (venD) { venD = null; leegmaken(); } },
      // The instalments by their own account; a close of the window asks what the cross asks.
      werk: {
        naam: () => (doc().nummer ? t('Termijnen van {nr}', 'Instalments of {nr}', 'Raten von {nr}', { nr: doc().nummer }) : t('Termijnen', 'Instalments', 'Raten')),
        heeftWerk: () => st.open && st.vuil,
        opslaan,
      },
    });
    venD.element.addEventListener('click', klik);
    venD.element.addEventListener('input', e => { if (e.target.dataset.v && e.target.dataset.v !== 'keuze') invoerVeld(e); });
    venD.element.addEventListener('change', e => { if (e.target.dataset.v === 'keuze') invoerVeld(e); });
    venD.element.addEventListener('keydown', toets);
    // Escape leaves the split panel first, before the dialog's own Escape.
    venD.body.addEventListener('keydown', e => {
      if (e.key !== 'Escape' || e.defaultPrevented || !st.split) return;
      e.preventDefault();
      st.split = null;
      tekenen();
    });
    tekenen();
    const eerste = wrap().querySelector('input:not([disabled]), button:not([disabled])');
    if (eerste) eerste.focus();
  }

  // `schoon`: only while nothing was typed meanwhile (a change notice never overwrites edits).
  async function herladen(schoon) {
    const handle = st.handle;
    let ov;
    try { ov = await api('termijnen', { cardsHandle: handle }); } catch (e) { toast(foutTekst(e), 5000); return false; }
    if (!st.open || st.handle !== handle || (schoon && (st.vuil || st.bezig))) return false;
    zetOverzicht(ov);
    return true;
  }

  function lijstenVernieuwen() {
    if (window.currentKlant && typeof window.reloadFacturen === 'function') { try { window.reloadFacturen(); } catch (e) { /* the list shows its own failure */ } }
    if (window.Factuur && typeof Factuur.ververs === 'function') Factuur.ververs(st.handle);
  }

  async function opslaan() {
    if (st.bezig) return false;
    st.bezig = true;
    st.fout = '';
    tekenen();
    try {
      await api('termijnen_opslaan', { cardsHandle: st.handle, termijnen: invoer() });
    } catch (e) {
      st.bezig = false;
      st.fout = foutTekst(e);
      tekenen();
      return false;
    }
    st.bezig = false;
    if (!st.open) return false;
    const gelezen = await herladen();
    if (gelezen) toast(st.rijen.length ? t('Termijnen opgeslagen', 'Instalments saved', 'Raten gespeichert') : t('Termijnen weggehaald', 'Instalments removed', 'Raten entfernt'));
    lijstenVernieuwen();
    tekenen();
    return gelezen;
  }

  async function maakFactuur(i) {
    if (!facturen() || !st.rijen[i] || st.rijen[i].factuur) return;
    if (st.vuil && !(await venD.werk.opslaan())) return;
    const r = st.rijen[i];
    if (!r) return;
    if (!r.kanFactureren) { if (r.reden) toast(r.reden, 5000); return; }
    const label = r.omschrijving || standaardLabel(r, i);
    const nummer = doc().nummer;
    leegmaken();
    if (window.Factuur && typeof Factuur.uitTermijn === 'function') Factuur.uitTermijn(r.id, label, nummer);
  }

  async function factuurOpenen(i) {
    const f = st.rijen[i] && st.rijen[i].factuur;
    if (!f) return;
    if (st.vuil && !(await sluitenVragen())) return;
    leegmaken();
    if (window.Factuur && typeof Factuur.open === 'function') Factuur.open({ CardsHandle: f.cardsHandle, FullCardID: f.nummer });
  }

  // True when the user throws the changed instalments away (to close, or to open an invoice).
  const sluitenVragen = () => (venD ? venD.werk.vragen() : Promise.resolve(true));
  async function sluiten() {
    if (!st.open) return;
    if (st.vuil && !(await sluitenVragen())) return;
    leegmaken();
  }

  function leegmaken() {
    st.open = false;
    st.ov = null;
    st.rijen = [];
    st.vuil = false;
    st.split = null;
    st.fout = '';
    const d = venD;
    venD = null;
    if (d) d.sluit();
  }

  // ---------------------------------------------------------------------------------------
  // Events

  const ACTIES = {
    sluit: () => sluiten(),
    opslaan: () => { if (kanOpslaan()) venD.werk.opslaan(); },
    toevoegen: () => toevoegen(),
    split: () => splitOpenen(),
    splitDicht: () => { st.split = null; tekenen(); },
    splitToepassen: () => splitToepassen(),
    snel: i => { uitleggen(SNEL[i]); tekenen(); },
    weg: i => weghalen(i),
    maak: i => maakFactuur(i),
    factuur: i => factuurOpenen(i),
  };

  function klik(e) {
    const el = e.target.closest('[data-a]');
    if (!el || !wrap().contains(el) || el.disabled) return;
    e.preventDefault();
    const i = el.dataset.i !== undefined ? Number(el.dataset.i) : Number((el.closest('[data-i]') || {}).dataset?.i);
    ACTIES[el.dataset.a](i);
  }

  function invoerVeld(e) {
    const el = e.target;
    const i = Number(el.dataset.i), r = st.rijen[i];
    if (!el.dataset.v || !r) return;
    if (el.dataset.v === 'keuze') {
      r.keuze = el.value;
      r.soort = el.value === 'percentage' ? 'percentage' : 'bedrag';
      r.inclBtw = el.value !== 'excl';
      st.vuil = true;
      tekenen();
      return;
    }
    r[el.dataset.v] = el.value;
    st.vuil = true;
    bijwerken();
  }

  function toets(e) {
    if (!st.open) return;
    if (e.key === 'Enter') {
      const el = e.target;
      if (!wrap().contains(el) || !/^(INPUT|SELECT)$/.test(el.tagName)) return;
      e.preventDefault();
      if (el.dataset.split) splitToepassen();
      else if (kanOpslaan()) venD.werk.opslaan();
    }
  }

  function verbinden() {
    // A change to documents elsewhere reloads an open, clean, idle window.
    lijstVolgt('termijnen', ['factuur'], {
      open: () => st.open && !st.vuil && !st.bezig,
      laad: async () => { if (await herladen(true)) tekenen(); },
      wacht: 0,
    });
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = 'termijnen.css';
    document.head.appendChild(link);
  }
  verbinden();

  return { open, isOpen };
})();
window.Termijnen = Termijnen;
