// The preview of a shown document with its output panels (PDF, print, e-mail, Peppol) and the
// visual template editor in the same window.
//
// The document HTML (and an own template being edited) is shown only in frames sandboxed
// without scripts: a template can carry script, and this page holds `invoke`. Same origin, so
// the editor reads and marks the frame's elements from here.
'use strict';

const Voorbeeld = (() => {
  const tt = d => t(d[0], d[1], d[2]);
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const MAX_UNDO = 200;
  const BREEDTE = 860;
  const VERBORGEN = /^\s*none\s*$/i;

  let wrap = null;
  let vs = null;
  const leeg = () => ({
    open: false, handle: null, kop: {}, nummer: '', factuur: false, basis: false, sjabloon: null, sjablonen: [], html: '',
    email: '', onderwerp: '', tekst: '', bestandsnaam: '', heeftVoorwaarden: false, voorwaarden: false, mi: null, pst: null,
    algemeen: [], paneel: null, bezig: '', teller: 0, gedaan: false, melding: '', fout: false, printers: null,
    mailsjablonen: null, ed: null, klaar: null, laden: false,
  });

  function stijl() {
    if ($('voorbeeldStijl')) return;
    const s = document.createElement('style');
    s.id = 'voorbeeldStijl';
    s.textContent = `
#vbDlg.dlg { width: 97vw; max-width: 97vw; height: 94vh; max-height: 94vh; overflow: hidden; }
#vbDlg.dlg[open] { display: flex; flex-direction: column; }
#vbDlg > .dlg-lijf { flex: 1; min-height: 0; display: flex; flex-direction: column; }
.vb-kop { display: flex; align-items: flex-start; gap: 10px; }
.vb-titel { font-size: 17px; font-weight: bold; }
.vb-sub { color: var(--zacht); margin: 2px 0 8px; }
.vb-kop .vb-knoppen { margin-left: auto; display: flex; gap: 6px; }
.vb-lijf { display: grid; grid-template-columns: minmax(0, 1fr) 340px; gap: 14px; flex: 1; min-height: 0; }
.vb-blad { background: #e5e7eb; border-radius: 8px; min-height: 0; display: flex; }
.vb-blad iframe { border: 0; flex: 1; width: 100%; height: 100%; background: #e5e7eb; }
.vb-paneel { overflow: auto; min-height: 0; padding-right: 4px; }
.vb-paneel > * { margin-bottom: 10px; }
.vb-paneel .btn { width: 100%; text-align: left; }
.vb-paneel .rij { display: flex; gap: 6px; align-items: center; flex-wrap: wrap; }
.vb-paneel .rij .btn { width: auto; }
.vb-paneel label.rij { flex-wrap: nowrap; align-items: flex-start; }
.vb-paneel label.veld { display: flex; flex-direction: column; font-size: 12px; color: var(--zacht); gap: 2px; }
.vb-paneel input[type=text], .vb-paneel input[type=number], .vb-paneel select { box-sizing: border-box; width: 100%; }
.vb-klein { color: var(--zacht); font-size: 12px; }
.vb-melding { min-height: 18px; white-space: pre-wrap; }
.vb-melding.fout, .vb-fout { color: #c0392b; }
.vb-bezig { color: var(--zacht); font-style: italic; }
.vb-blok { border: 1px solid #ddd; border-radius: 8px; padding: 8px; }
.vb-blok h4 { margin: 0 0 6px; font-size: 13px; }
.vb-seg { border: 1px solid #ccc; border-radius: 4px; padding: 4px 6px; min-height: 20px; background: #fff; white-space: pre-wrap; }
.vb-veld { background: #dbeafe; color: #1e3a8a; border-radius: 3px; padding: 0 3px; font-size: 12px; }
.vb-pad button { border: 0; background: none; color: #2563eb; cursor: pointer; padding: 0 2px; }
.vb-verborgen { display: flex; justify-content: space-between; gap: 6px; align-items: center; font-size: 12px; }
.vb-eerder .fout { color: #c0392b; }
`;
    document.head.appendChild(s);
  }

  // The window is the one dialog over the document window. Escape, its cross and its backdrop
  // step back: out of a panel, out of the template editor, else back to the document.
  let vbD = null;
  const LEEG = document.createElement('div');
  function venster() {
    if (vbD) return vbD.element;
    stijl();
    vbD = Dialoog.open({
      klasse: 'vb-venster',
      opAnnuleren: () => stapTerug(),
      bijSluiten: () => { if (vbD) { vbD = null; wrap = null; dicht(); } },
      // A template being adjusted and a mail being written are the window's work, by their own
      // account; a close of the window asks what its Close asks, in the template's name while
      // one is adjusted.
      werk: {
        naam: () => (vs && vs.ed && vs.ed.naam ? t('sjabloon {n}', 'template {n}', 'Vorlage {n}', { n: vs.ed.naam })
          : $('vbTitel') ? $('vbTitel').textContent : ''),
        heeftWerk: () => !!(vs && vs.open && ((vs.ed && Editor.gewijzigd()) || mailGetypt())),
        opslaan: async () => (vs.ed ? Editor.opslaan() : vs.paneel === 'mail' ? versturen() : true),
      },
    });
    wrap = vbD.element;
    wrap.id = 'vbDlg';
    wrap.addEventListener('click', klik);
    wrap.addEventListener('change', verandering);
    // The template's name is taken as it is typed: a save or a close right after it knows it.
    wrap.addEventListener('input', e => { if (e.target.id === 'vbEdNaam' && vs && vs.ed) Editor.verandering(e); });
    wrap.addEventListener('keydown', toets);
    // Escape first leaves the part of the template chosen, which loses nothing, before the
    // window's own Escape.
    vbD.body.addEventListener('keydown', e => {
      if (e.key !== 'Escape' || e.defaultPrevented || !vs || !vs.ed || vs.ed.keuze === null || vs.ed.keuze === undefined) return;
      e.preventDefault();
      Editor.kies(null);
    });
    return wrap;
  }
  window.addEventListener('resize', () => { if (vs && vs.open) zoomen(); });
  const dlg = () => (vbD ? vbD.body : LEEG);
  const frame = () => $('vbFrame');
  const paneel = () => $('vbPaneel');
  const mag = (k, n) => (window.Gebruikers && typeof Gebruikers.mag === 'function' ? Gebruikers.mag(k, n) : true);

  // ---------------------------------------------------------------------------------------
  // Opening

  const soortVan = k => (Number(k.CardType) === 0 && Number(k.CardStatus) === 5 ? null
    : tt(Number(k.IsCredit) ? ['Creditfactuur', 'Credit note', 'Gutschrift'] : ({ 1: ['Offerte', 'Quote', 'Angebot'], 3: ['Concept', 'Draft', 'Entwurf'], 4: ['Orderbevestiging', 'Order confirmation', 'Auftragsbestätigung'] }[Number(k.CardType)] || ['Factuur', 'Invoice', 'Rechnung'])));

  async function zorg(module, handle) {
    const m = window[module];
    if (!m || typeof m.zorg !== 'function') return;
    try { await m.zorg(handle); } catch (e) { /* the module shows its own message */ }
  }

  async function open(handle, doel) {
    if (vs && (vs.open || vs.laden)) return;
    const fs = window.Factuur && Factuur._staat;
    const k = (fs && fs.data && fs.data.kop) || {};
    vs = leeg();
    vs.laden = true;
    vs.handle = Number(handle);
    vs.kop = k;
    vs.nummer = k.FullCardID ?? '';
    vs.factuur = Number(k.CardType) === 0;
    vs.basis = Number(k.CardType) === 0 && Number(k.CardStatus) === 5;
    try {
      if (vs.factuur) await zorg('Mollie', vs.handle);
      else if (Number(k.CardType) === 1) await zorg('Akkoord', vs.handle);
      const [d, mi, pst] = await Promise.all([
        api('document_html', { cardsHandle: vs.handle }),
        api('mail_instellingen', { cardsHandle: vs.handle }).catch(() => null),
        vs.factuur ? api('peppol_stand', { cardsHandle: vs.handle }).catch(() => null) : Promise.resolve(null),
      ]);
      overnemen(d);
      vs.mi = mi && typeof mi === 'object' ? mi : null;
      vs.pst = pst && typeof pst === 'object' ? pst : null;
    } catch (e) {
      vs.laden = false;
      toast(foutTekst(e), 6000);
      return;
    }
    vs.laden = false;
    const alg = vs.mi && vs.mi.algemeen;
    vs.algemeen = alg && alg.standaard && Array.isArray(alg.documenten) ? alg.documenten.map(x => x.id) : [];
    vs.open = true;
    tekenVenster();
    toonHtml(vs.html);
    if (doel === 'peppol' && peppolKan()) peppolOpen();
    else if (doel === 'afdrukken' || doel === 'print') printOpen();
  }

  function overnemen(d) {
    vs.html = d.html || '';
    if (d.sjabloon !== undefined) vs.sjabloon = d.sjabloon;
    if (Array.isArray(d.sjablonen)) vs.sjablonen = d.sjablonen;
    if (d.email !== undefined) vs.email = d.email || '';
    if (d.onderwerp !== undefined) vs.onderwerp = d.onderwerp || '';
    if (d.tekst !== undefined) vs.tekst = d.tekst || '';
    if (d.bestandsnaam !== undefined) vs.bestandsnaam = d.bestandsnaam || '';
    if (d.heeftVoorwaarden !== undefined) vs.heeftVoorwaarden = !!d.heeftVoorwaarden;
    if (d.voorwaarden !== undefined) vs.voorwaarden = !!d.voorwaarden;
  }

  function titel() {
    const soort = soortVan(vs.kop);
    if (vs.ed && vs.ed.losStaand) return t('Sjabloon aanpassen', 'Adjust template', 'Vorlage anpassen') + (vs.nummer ? ' · ' + vs.nummer : '');
    const kop = soort === null ? t('Voorbeeld', 'Preview', 'Vorschau') : t('Voorbeeld en versturen', 'Preview and send', 'Vorschau und Versand');
    return kop + ' · ' + (soort === null ? t('Basisfactuur', 'Base invoice', 'Basisrechnung') : soort + ' ' + vs.nummer);
  }

  function tekenVenster() {
    venster();
    zetHtml(dlg(), html`<div class="vb-kop"><div><div class="vb-titel" id="vbTitel">${titel()}</div><div class="vb-sub" id="vbSub">${t('Zo komt het op papier, in de PDF en als bijlage bij de e-mail', 'This is how it appears on paper, in the PDF and attached to the email', 'So erscheint es auf Papier, im PDF und als E-Mail-Anhang')}</div></div><div class="vb-knoppen"><button class="btn" data-a="terug">${t('Terug', 'Back', 'Zurück')}</button></div></div><div class="vb-lijf"><div class="vb-blad"><iframe id="vbFrame" sandbox="allow-same-origin" title="document"></iframe></div><div class="vb-paneel" id="vbPaneel"></div></div>`);
    frame().addEventListener('load', geladen);
    tekenPaneel();
  }

  // ---------------------------------------------------------------------------------------
  // The sheet

  let scroll = 0;
  function toonHtml(documentHtml) {
    const f = frame();
    if (!f) return;
    try { if (f.contentWindow) scroll = f.contentWindow.scrollY || 0; } catch (e) { scroll = 0; }
    // Written into the frame's own document: no navigation, so a large page shows sooner. The
    // frame's sandbox holds for whatever is written into it.
    const d = f.contentDocument;
    if (d) {
      d.open();
      // Allowed here: the back end's whole document, into a frame whose sandbox runs no script.
      // eslint-disable-next-line no-restricted-syntax
      d.write(documentHtml);
      d.close();
      geladen();
      return;
    }
    f.srcdoc = documentHtml;
  }
  function zoomWaarde(breedte) { return Math.min(1.25, Math.max(0.4, (breedte - 24) / BREEDTE)); }
  function zoomen() {
    const f = frame();
    const d = f && f.contentDocument;
    if (!d || !d.documentElement) return;
    vs.zoom = zoomWaarde(f.clientWidth);
    d.documentElement.style.zoom = String(vs.zoom);
  }
  function geladen() {
    const f = frame();
    if (!f || !f.contentDocument) return;
    zoomen();
    try { f.contentWindow.scrollTo(0, scroll); } catch (e) { /* nothing to keep */ }
    vs.geladen = (vs.geladen || 0) + 1;
    if (vs.ed) { vs.ed.inFrame = vs.ed.teLaden; Editor.koppel(f.contentDocument); }
  }

  // Every reload is numbered: an answer older than the newest request is dropped.
  async function herlaad(extra = {}) {
    const n = ++vs.teller;
    const args = Object.assign({ cardsHandle: vs.handle, sjabloon: vs.sjabloon, voorwaarden: vs.voorwaarden }, extra);
    const d = await api('document_html', args);
    if (n !== vs.teller || !vs.open) return false;
    overnemen(extra.bron !== undefined ? { html: d.html } : d);
    toonHtml(vs.html);
    return true;
  }

  // ---------------------------------------------------------------------------------------
  // The side panel

  const direct = () => !!vs.mi && vs.mi.methode !== 'mailprogramma';
  const peppolKan = () => vs.factuur && !!vs.pst && !!vs.pst.ingesteld && mag('peppol', 2);
  function melden(tekst, fout = false) {
    vs.melding = tekst || '';
    vs.fout = fout;
    const m = $('vbMelding');
    if (m) { m.textContent = vs.melding; m.classList.toggle('fout', !!fout); }
  }
  function bezig(tekst) {
    vs.bezig = tekst || '';
    const b = $('vbBezig');
    if (b) b.textContent = vs.bezig;
    if (paneel()) paneel().querySelectorAll('button, input, select').forEach(k => { if (!k.closest('.vb-ed')) k.disabled = !!vs.bezig || k.dataset.uit === '1'; });
  }
  // A button of the panel; `o.titel` its tooltip, `o.uit` disabled for good, `o.uitNu` disabled now.
  const knop = (a, tekst, o = {}) => html`<button class="btn" data-a="${a}"${o.titel ? html` title="${o.titel}"` : ''}${o.uit ? html` data-uit="1" disabled` : o.uitNu ? ' disabled' : ''}>${tekst}</button>`;
  const meldingHtml = () => html`<div class="vb-bezig" id="vbBezig"></div><div class="vb-melding${vs.fout ? ' fout' : ''}" id="vbMelding"></div>`;

  function tekenPaneel() {
    const p = paneel();
    if (!p) return;
    if (vs.ed) { Editor.teken(); return; }
    if (vs.paneel === 'print') tekenPrint();
    else if (vs.paneel === 'mail') tekenMail();
    else if (vs.paneel === 'peppol') tekenPeppol();
    else tekenHoofd();
    const m = $('vbMelding');
    if (m) m.textContent = vs.melding;
    bezig(vs.bezig);
  }

  function tekenHoofd() {
    const h = [html`<div class="vb-klein">${t('Sjabloon, kleur en logo\'s stel je in bij Instellingen → Factuursjablonen.', 'Template, colour and logos are set in Settings → Invoice templates.', 'Vorlage, Farbe und Logos stellen Sie unter Einstellungen → Rechnungsvorlagen ein.')}</div>`];
    if (vs.heeftVoorwaarden)
      h.push(html`<label class="rij"><input type="checkbox" id="vbVoorwaarden"${vs.voorwaarden ? ' checked' : ''}> ${t('Algemene voorwaarden erachter (ook in PDF en e-mail)', 'Append terms and conditions (also in PDF and email)', 'AGB anhängen (auch im PDF und in der E-Mail)')}</label>`);
    const docs = vs.mi && vs.mi.algemeen && Array.isArray(vs.mi.algemeen.documenten) ? vs.mi.algemeen.documenten : [];
    if (vs.mi && !direct() && docs.length) {
      h.push(html`<div class="vb-blok"><h4>${t('Algemene documenten meesturen', 'Attach general documents', 'Allgemeine Dokumente mitsenden')}</h4>${docs.map(x => html`<label class="rij" title="${x.omschrijving || ''}"><input type="checkbox" data-alg="${x.id}"${vs.algemeen.includes(x.id) ? ' checked' : ''}> ${x.naam}</label>`)}</div>`);
    }
    h.push(knop('pdf', t('PDF opslaan…', 'Save PDF…', 'PDF speichern…')));
    h.push(knop('print', t('Afdrukken…', 'Print…', 'Drucken…'), { titel: 'Ctrl+P' }));
    if (vs.mi) {
      const titelMail = vs.email ? vs.email : t('De klant heeft geen e-mailadres voor facturen', 'The customer has no email address for invoices', 'Der Kunde hat keine E-Mail-Adresse für Rechnungen');
      h.push(knop('mail', direct() ? t('E-mail versturen…', 'Send email…', 'E-Mail senden…') : t('E-mailen…', 'Email…', 'E-Mail…'), { titel: titelMail }));
    }
    if (peppolKan()) h.push(knop('peppol', t('Via PEPPOL…', 'Via PEPPOL…', 'Über PEPPOL…')));
    h.push(knop('aanpassen', t('Sjabloon aanpassen…', 'Adjust template…', 'Vorlage anpassen…')));
    let staat;
    if (!vs.mi) staat = t('De e-mailinstellingen zijn niet te laden.', 'The email settings could not be loaded.', 'Die E-Mail-Einstellungen konnten nicht geladen werden.');
    else if (direct()) staat = t('Versturen {via}.', 'Sent {via}.', 'Versand {via}.', { via: viaTekst() });
    else staat = t('E-mail komt klaar te staan in je mailprogramma; rechtstreeks versturen kan via VELDORIX of je eigen mailserver.', 'Email is prepared in your mail program; to send directly, use VELDORIX or your own mail server.', 'Die E-Mail wird in Ihrem Mailprogramm bereitgestellt; direkt versenden geht über VELDORIX oder Ihren eigenen Mailserver.');
    h.push(html`<div class="vb-klein" id="vbMailStaat">${staat} <a href="#" data-a="mailinst">${t('E-mailinstellingen…', 'Email settings…', 'E-Mail-Einstellungen…')}</a></div>`);
    h.push(meldingHtml());
    zetHtml(paneel(), html`${h}`);
  }
  const viaTekst = () => (vs.mi && vs.mi.methode === 'smtp' ? 'via ' + (vs.mi.host || '') : 'via VELDORIX');

  // One output at a time: a second start while busy is ignored.
  async function uitvoer(tekst, f) {
    if (vs.bezig) return;
    melden('');
    bezig(tekst);
    try { await f(); } catch (e) { melden(foutTekst(e), true); } finally { bezig(''); }
  }
  function gedaan() {
    vs.gedaan = true;
    if (typeof window.reloadFacturen === 'function') { try { window.reloadFacturen(); } catch (e) { /* the list shows its own error */ } }
    document.dispatchEvent(new CustomEvent('document-uitvoer', { detail: { cardsHandle: vs.handle } }));
  }
  const keuze = () => ({ cardsHandle: vs.handle, sjabloon: vs.sjabloon, voorwaarden: vs.voorwaarden, taal: TAAL });

  function pdf() {
    return uitvoer(t('PDF maken…', 'Creating PDF…', 'PDF wird erstellt…'), async () => {
      const pad = await invoke('document_pdf', keuze());
      if (!pad) return;
      gedaan();
      melden(t('PDF opgeslagen:', 'PDF saved:', 'PDF gespeichert:') + ' ' + pad);
    });
  }

  // --- Print
  async function printOpen() {
    if (vs.bezig) return;
    vs.paneel = 'print';
    melden('');
    if (!vs.printers) {
      try { vs.printers = await invoke('printers', {}); } catch (e) { vs.printers = { printers: [], standaard: null }; }
    }
    tekenPaneel();
    const e = $('vbExemplaren');
    if (e) e.focus();
  }
  function tekenPrint() {
    const l = vs.printers || { printers: [], standaard: null };
    let onthouden = null;
    try { onthouden = localStorage.getItem('document.printer'); } catch (e) { onthouden = null; }
    const lijst = Array.isArray(l.printers) ? l.printers : [];
    const gekozen = onthouden && lijst.includes(onthouden) ? onthouden : '';
    zetHtml(paneel(), html`<div class="vb-blok"><h4>${t('Afdrukken', 'Print', 'Drucken')}</h4><label class="veld">${t('Printer', 'Printer', 'Drucker')}<select id="vbPrinter"><option value="">${t('Standaardprinter', 'Default printer', 'Standarddrucker') + (l.standaard ? ' (' + l.standaard + ')' : '')}</option>${lijst.map(n => html`<option value="${n}"${n === gekozen ? ' selected' : ''}>${n}</option>`)}</select></label><label class="veld">${t('Exemplaren', 'Copies', 'Exemplare')}<input type="number" id="vbExemplaren" min="1" max="20" step="1" value="1"></label><div class="rij">${knop('afdrukken', t('Afdrukken', 'Print', 'Drucken'), { titel: 'Ctrl+P' })}${knop('paneelDicht', t('Annuleren', 'Cancel', 'Abbrechen'))}</div></div>${meldingHtml()}`);
  }
  function afdrukken() {
    if (vs.bezig) return;
    const tekst = String($('vbExemplaren').value).trim();
    const n = /^\d+$/.test(tekst) ? Number(tekst) : NaN;
    if (!(n >= 1 && n <= 20)) { melden(t('Exemplaren: een getal van 1 tot en met 20.', 'Copies: a number from 1 to 20.', 'Exemplare: eine Zahl von 1 bis 20.'), true); return; }
    const printer = $('vbPrinter').value || null;
    const standaard = vs.printers && vs.printers.standaard;
    return uitvoer(t('Afdrukken…', 'Printing…', 'Wird gedruckt…'), async () => {
      try {
        await invoke('document_afdrukken', Object.assign(keuze(), { printer, exemplaren: n }));
      } catch (e) {
        // An earlier copy may have come out.
        gedaan();
        throw e;
      }
      try { if (printer) localStorage.setItem('document.printer', printer); else localStorage.removeItem('document.printer'); } catch (e) { /* no storage */ }
      gedaan();
      vs.paneel = null;
      tekenPaneel();
      const p = printer || standaard || t('de standaardprinter', 'the default printer', 'den Standarddrucker');
      melden(n === 1 ? t('Naar {p} gestuurd.', 'Sent to {p}.', 'An {p} gesendet.', { p }) : t('{n} exemplaren naar {p} gestuurd.', '{n} copies sent to {p}.', '{n} Exemplare an {p} gesendet.', { n, p }));
    });
  }

  // --- E-mail
  function mailKnop() {
    if (direct()) { vs.paneel = 'mail'; melden(''); tekenPaneel(); const a = $('vbAan'); if (a) a.focus(); return; }
    const docs = vs.mi && vs.mi.algemeen && Array.isArray(vs.mi.algemeen.documenten) ? vs.mi.algemeen.documenten : [];
    const ids = docs.map(x => x.id).filter(id => vs.algemeen.includes(id));
    return uitvoer(t('PDF maken en e-mail klaarzetten…', 'Creating PDF and preparing email…', 'PDF wird erstellt und E-Mail vorbereitet…'), async () => {
      const r = await invoke('document_mail', Object.assign(keuze(), { algemeen: ids }));
      gedaan();
      const a = r && r.aan;
      melden(a ? t('E-mail aan {a} staat klaar in je mailprogramma.', 'Email to {a} is ready in your mail program.', 'E-Mail an {a} liegt in Ihrem Mailprogramm bereit.', { a })
        : t('E-mail staat klaar in je mailprogramma; de klant heeft geen e-mailadres voor facturen, vul het daar in.', 'Email is ready in your mail program; the customer has no email address for invoices, fill it in there.', 'E-Mail liegt in Ihrem Mailprogramm bereit; der Kunde hat keine E-Mail-Adresse für Rechnungen, tragen Sie sie dort ein.'));
    });
  }
  function tekenMail() {
    const mi = vs.mi || {};
    const af = mi.afzender || {};
    let van;
    if (mi.methode === 'smtp') van = t('Van', 'From', 'Von') + ' ' + (af.naam || '') + ' <' + (af.email || '') + '>, via ' + (mi.host || '');
    else van = t('Gaat via VELDORIX, met de naam {n}; antwoorden gaan naar {a}.', 'Sent via VELDORIX, with the name {n}; replies go to {a}.', 'Wird über VELDORIX gesendet, mit dem Namen {n}; Antworten gehen an {a}.',
      { n: af.naam || t('(geen bedrijfsnaam)', '(no company name)', '(kein Firmenname)'), a: af.email || t('(geen e-mailadres van het bedrijf)', '(no company email address)', '(keine E-Mail-Adresse der Firma)') });
    if (mi.kopie) van += ' ' + t('Een kopie gaat naar {a}.', 'A copy goes to {a}.', 'Eine Kopie geht an {a}.', { a: mi.kopieAdres || af.email || '' });
    const docs = mi.algemeen && Array.isArray(mi.algemeen.documenten) ? mi.algemeen.documenten : [];
    const memo = window.Rijk && typeof Rijk.veld === 'function' ? veilig(Rijk.veld(vs.tekst, 'id="vbTekst"')) : html`<textarea id="vbTekst" rows="8">${vs.tekst}</textarea>`;
    zetHtml(paneel(), html`<div class="vb-blok"><h4>${t('E-mail versturen', 'Send email', 'E-Mail senden')}</h4><label class="veld">${t('Aan', 'To', 'An')}<input type="text" id="vbAan" value="${vs.email}"></label><label class="veld">${t('Onderwerp', 'Subject', 'Betreff')}<input type="text" id="vbOnderwerp" value="${vs.onderwerp}"></label><label class="veld">${t('Bericht', 'Message', 'Nachricht')}${memo}</label><div class="rij"><select id="vbMailSjabloon"><option value="">${t('Sjabloon…', 'Template…', 'Vorlage…')}</option></select></div><div class="vb-klein">${t('Bijlage', 'Attachment', 'Anhang')}: ${vs.bestandsnaam || 'document.pdf'}</div>${docs.map(x => html`<label class="rij"><input type="checkbox" data-alg="${x.id}"${vs.algemeen.includes(x.id) ? ' checked' : ''}> ${x.naam}</label>`)}<div class="vb-klein">${van}</div><div class="rij">${knop('versturen', t('Versturen', 'Send', 'Senden'), { titel: 'Ctrl+Enter' })}${knop('paneelDicht', t('Annuleren', 'Cancel', 'Abbrechen'))}</div></div>${meldingHtml()}`);
    vs.starttekst = vs.starttekst ?? vs.tekst;
    mailsjablonenLaden();
  }
  async function mailsjablonenLaden() {
    if (!vs.mailsjablonen) {
      try { const r = await api('mailsjablonen', { cardsHandle: vs.handle }); vs.mailsjablonen = Array.isArray(r && r.sjablonen) ? r.sjablonen : []; } catch (e) { vs.mailsjablonen = []; }
    }
    const sel = $('vbMailSjabloon');
    if (!sel) return;
    const l = vs.mailsjablonen;
    const h = [html`<option value="">${t('Sjabloon…', 'Template…', 'Vorlage…')}</option>`];
    if (!l.some(x => x.tekst === vs.starttekst)) h.push(html`<option value="start">${t('Voorgestelde tekst', 'Suggested text', 'Vorgeschlagener Text')}</option>`);
    l.forEach((x, i) => { h.push(html`<option value="${i}">${x.naam + (x.standaard ? ' (' + t('standaard', 'default', 'Standard') + ')' : '')}</option>`); });
    if (!l.length) h.push(html`<option value="" disabled>${t('Nog geen e-mailsjablonen.', 'No email templates yet.', 'Noch keine E-Mail-Vorlagen.')}</option>`);
    zetHtml(sel, html`${h}`);
  }
  async function mailSjabloonKiezen(sel) {
    const w = sel.value;
    sel.value = '';
    if (w === '') return;
    const x = w === 'start' ? { naam: t('Voorgestelde tekst', 'Suggested text', 'Vorgeschlagener Text'), tekst: vs.starttekst } : vs.mailsjablonen[Number(w)];
    if (!x) return;
    const veld = $('vbTekst');
    const nu = veld ? veld.value : '';
    const eigen = nu !== vs.starttekst && !vs.mailsjablonen.some(s => s.tekst === nu);
    if (eigen && !await weggooiVraag(t('Vervangen', 'Replace', 'Ersetzen'), { tekst: t('Het bericht dat er nu staat vervangen door “{n}”?', 'Replace the current message with “{n}”?', 'Die aktuelle Nachricht durch „{n}“ ersetzen?', { n: x.naam }), ja: t('Vervangen', 'Replace', 'Ersetzen') })) return;
    if (veld) veld.value = x.tekst;
  }
  // The mail panel holds what the user typed, other than what it was drawn with.
  function mailGetypt() {
    if (vs.paneel !== 'mail' || !$('vbAan')) return false;
    return $('vbAan').value !== vs.email || $('vbOnderwerp').value !== vs.onderwerp || $('vbTekst').value !== vs.tekst;
  }
  // True once the mail is sent, false when it was refused (the fields keep what was typed).
  async function versturen() {
    if (vs.bezig) return false;
    const aan = String($('vbAan').value).trim();
    if (!aan) { melden(t('Vul een e-mailadres in bij Aan.', 'Enter an email address under To.', 'Geben Sie bei An eine E-Mail-Adresse ein.'), true); return false; }
    const onderwerp = $('vbOnderwerp').value;
    const tekst = $('vbTekst').value;
    const docs = vs.mi && vs.mi.algemeen && Array.isArray(vs.mi.algemeen.documenten) ? vs.mi.algemeen.documenten : [];
    const algemeen = docs.map(x => x.id).filter(id => vs.algemeen.includes(id));
    let verstuurd = false;
    await uitvoer(t('PDF maken en versturen…', 'Creating PDF and sending…', 'PDF wird erstellt und gesendet…'), async () => {
      const r = await invoke('document_versturen', Object.assign(keuze(), { aan, onderwerp, tekst, algemeen }));
      verstuurd = true;
      gedaan();
      vs.paneel = null;
      tekenPaneel();
      const a = (r && r.aan) || aan;
      melden(t('Verstuurd aan {a} (via {v}).', 'Sent to {a} (via {v}).', 'Gesendet an {a} (über {v}).', { a, v: (r && r.via) || '' }));
      toast(t('E-mail verstuurd aan {a}', 'Email sent to {a}', 'E-Mail gesendet an {a}', { a }), 4000);
    });
    return verstuurd;
  }

  // --- Peppol
  const PEPPOL_STAAT = { OUTBOX: ['onderweg', 'in transit', 'unterwegs'], SENT: ['afgeleverd', 'delivered', 'zugestellt'], FAILED: ['mislukt', 'failed', 'fehlgeschlagen'] };
  const staatTekst = s => (PEPPOL_STAAT[s] ? tt(PEPPOL_STAAT[s]) : s ? String(s) : t('onbekend', 'unknown', 'unbekannt'));
  function momentTekst(m) {
    const d = new Date(typeof m === 'number' ? m : String(m));
    if (Number.isNaN(d.getTime())) return String(m ?? '');
    const p = n => String(n).padStart(2, '0');
    return p(d.getDate()) + '-' + p(d.getMonth() + 1) + '-' + d.getFullYear() + ' ' + p(d.getHours()) + ':' + p(d.getMinutes());
  }
  async function peppolOpen() {
    if (vs.bezig) return;
    vs.paneel = 'peppol';
    melden('');
    tekenPaneel();
    bezig(t('Controleren…', 'Checking…', 'Wird geprüft…'));
    try { vs.pst = await api('peppol_stand', { cardsHandle: vs.handle }); } catch (e) { vs.pst = { kan: false, probleem: foutTekst(e), eerder: [] }; }
    bezig('');
    if (vs.paneel === 'peppol') tekenPaneel();
  }
  function tekenPeppol() {
    const p = vs.pst || { kan: false, eerder: [] };
    const eerder = Array.isArray(p.eerder) ? p.eerder : [];
    const k = p.klant;
    const eerderHtml = eerder.length ? html`<div class="vb-eerder"><b>${t('Eerder verstuurd', 'Sent before', 'Bereits gesendet')}</b>${eerder.map(x => html`<div${x.map === 'FAILED' ? html` class="fout"` : ''}>${momentTekst(x.moment) + ' · ' + staatTekst(x.map) + (x.status ? ' · ' + x.status : '')}</div>`)}<a href="#" data-a="peppolStand">${t('Stand bij PEPPOL bijwerken', 'Update status at PEPPOL', 'Status bei PEPPOL aktualisieren')}</a></div>` : '';
    zetHtml(paneel(), html`<div class="vb-blok"><h4>${t('Versturen via PEPPOL', 'Send via PEPPOL', 'Über PEPPOL senden')}</h4><div>${k ? t('Als e-factuur aan {k}, via het PEPPOL-netwerk (Peppyrus).', 'As an e-invoice to {k}, via the PEPPOL network (Peppyrus).', 'Als E-Rechnung an {k}, über das PEPPOL-Netzwerk (Peppyrus).', { k })
      : t('Als e-factuur, via het PEPPOL-netwerk (Peppyrus).', 'As an e-invoice, via the PEPPOL network (Peppyrus).', 'Als E-Rechnung, über das PEPPOL-Netzwerk (Peppyrus).')}</div>${p.probleem ? html`<div class="vb-fout">${p.probleem}</div>` : ''}${eerderHtml}<label class="rij"><input type="checkbox" id="vbPeppolPdf" checked> ${t('PDF meesturen (zoals in het voorbeeld)', 'Include the PDF (as in the preview)', 'PDF mitsenden (wie in der Vorschau)')}</label>${eerder.length && p.kan ? html`<div class="vb-fout">${t('Deze factuur is al eens via PEPPOL verstuurd. Alleen opnieuw versturen als hij niet is aangekomen.', 'This invoice was already sent via PEPPOL. Only send it again if it did not arrive.', 'Diese Rechnung wurde bereits über PEPPOL gesendet. Nur erneut senden, wenn sie nicht angekommen ist.')}</div>` : ''}<div class="rij">${knop('peppolSturen', eerder.length ? t('Opnieuw versturen', 'Send again', 'Erneut senden') : t('Versturen', 'Send', 'Senden'), { uit: !p.kan })}${knop('paneelDicht', t('Annuleren', 'Cancel', 'Abbrechen'))}</div></div>${meldingHtml()}`);
  }
  function peppolSturen() {
    const metPdf = !!($('vbPeppolPdf') && $('vbPeppolPdf').checked);
    return uitvoer(metPdf ? t('PDF maken en versturen via PEPPOL…', 'Creating PDF and sending via PEPPOL…', 'PDF wird erstellt und über PEPPOL gesendet…') : t('Versturen via PEPPOL…', 'Sending via PEPPOL…', 'Wird über PEPPOL gesendet…'), async () => {
      const r = await invoke('document_peppol', Object.assign(keuze(), { pdf: metPdf }));
      if (vs.pst && r && Array.isArray(r.eerder)) vs.pst.eerder = r.eerder;
      gedaan();
      tekenPaneel();
      melden(t('Aangeboden aan het PEPPOL-netwerk ({m}). Of hij is afgeleverd, zie je hierboven met "Stand bij PEPPOL bijwerken".', 'Offered to the PEPPOL network ({m}). Whether it was delivered, you see above with "Update status at PEPPOL".', 'An das PEPPOL-Netzwerk übergeben ({m}). Ob sie zugestellt wurde, sehen Sie oben mit „Status bei PEPPOL aktualisieren“.', { m: staatTekst(r && r.map) }));
      toast(t('Factuur aangeboden via PEPPOL', 'Invoice offered via PEPPOL', 'Rechnung über PEPPOL übergeben'), 4000);
    });
  }
  function peppolStand() {
    return uitvoer(t('Stand ophalen bij PEPPOL…', 'Fetching status from PEPPOL…', 'Status wird bei PEPPOL abgerufen…'), async () => {
      const r = await api('peppol_status', { cardsHandle: vs.handle });
      if (vs.pst && r && Array.isArray(r.eerder)) vs.pst.eerder = r.eerder;
      tekenPaneel();
      if (r && Array.isArray(r.meldingen) && r.meldingen.length) melden(r.meldingen.join(' '), true);
    });
  }

  // ---------------------------------------------------------------------------------------
  // Closing and events

  async function terug() {
    if (vs.bezig) return;
    if (vs.ed) { await Editor.stoppen(); return; }
    dicht();
  }
  function dicht() {
    const { gedaan: klaar, handle } = vs;
    vs.open = false;
    vs.ed = null;
    const d = vbD;
    vbD = null;
    wrap = null;
    if (d) d.sluit();
    if (klaar && window.Factuur && typeof Factuur.ververs === 'function') Factuur.ververs(handle);
  }
  // True when the user throws the changed template away (the window's question).
  const sjabloonSluitenVragen = () => (vbD ? vbD.werk.vragen() : Promise.resolve(true));
  async function sluitKnop() {
    if (vs.bezig) return;
    if (vs.ed && Editor.gewijzigd() && !await sjabloonSluitenVragen()) return;
    const losStaand = vs.ed && vs.ed.losStaand;
    const klaar = vs.klaar;
    dicht();
    if (losStaand) { if (klaar) klaar(); return; }
    if (window.Factuur && typeof Factuur.sluit === 'function' && !losStaand) Factuur.sluit();
  }
  async function mailInstellingen(e) {
    if (e) e.preventDefault();
    if (vs.ed && Editor.gewijzigd() && !await sjabloonSluitenVragen()) return;
    dicht();
    if (window.Factuur && typeof Factuur.sluit === 'function') Factuur.sluit();
    if (window.Instellingen && typeof Instellingen.open === 'function') Instellingen.open('email');
  }

  // Saved mail settings change the mail buttons of an open preview.
  document.addEventListener('mailinstellingen', async () => {
    if (!vs || !vs.open || !vs.handle) return;
    const handle = vs.handle;
    const mi = await api('mail_instellingen', { cardsHandle: handle }).catch(() => null);
    if (!vs || !vs.open || vs.handle !== handle) return;
    vs.mi = mi && typeof mi === 'object' ? mi : null;
    if (vs.paneel === 'mail' && !direct()) vs.paneel = null;
    tekenPaneel();
  });

  const ACTIES = {
    terug, sluit: sluitKnop, pdf, print: printOpen, afdrukken, mail: mailKnop, versturen, peppol: peppolOpen, peppolSturen,
    peppolStand: e => { if (e) e.preventDefault(); peppolStand(); }, mailinst: mailInstellingen,
    paneelDicht: () => { vs.paneel = null; melden(''); tekenPaneel(); },
    aanpassen: () => Editor.starten(null),
  };
  function klik(e) {
    const b = e.target.closest('[data-a]');
    if (!b || !wrap.contains(b) || b.disabled) return;
    const f = ACTIES[b.dataset.a] || (vs.ed && Editor.ACTIES[b.dataset.a]);
    if (!f) return;
    if (b.tagName === 'A') e.preventDefault();
    f(e, b);
  }
  async function verandering(e) {
    const el = e.target;
    if (el.id === 'vbVoorwaarden') {
      vs.voorwaarden = el.checked;
      try { await herlaad(); } catch (x) { melden(foutTekst(x), true); }
    } else if (el.dataset && el.dataset.alg !== undefined) {
      const id = isNaN(Number(el.dataset.alg)) ? el.dataset.alg : Number(el.dataset.alg);
      vs.algemeen = vs.algemeen.filter(x => String(x) !== String(id));
      if (el.checked) vs.algemeen.push(id);
    } else if (el.id === 'vbMailSjabloon') mailSjabloonKiezen(el);
    else if (vs.ed) Editor.verandering(e);
  }
  // A step back: what Escape, the cross and the backdrop do.
  function stapTerug() {
    if (!vs || !vs.open) return;
    // The editor on its own that could not start shows only its message and Close.
    if (vs.ed && !vs.ed.undo) { sluitKnop(); return; }
    if (vs.ed) { Editor.terug(); return; }
    if (vs.paneel) { vs.paneel = null; melden(''); tekenPaneel(); } else terug();
  }
  function toets(e) {
    if (!vs || !vs.open || (vs.ed && !vs.ed.undo)) return;
    if (vs.ed) { Editor.toets(e); return; }
    const ctrl = e.ctrlKey || e.metaKey;
    if (ctrl && e.key.toLowerCase() === 'p') {
      e.preventDefault();
      if (vs.bezig || vs.paneel === 'mail' || vs.paneel === 'peppol') return;
      if (vs.paneel === 'print') afdrukken(); else printOpen();
    } else if (ctrl && e.key === 'Enter' && vs.paneel === 'mail') { e.preventDefault(); versturen(); }
  }

  // ---------------------------------------------------------------------------------------
  // The template editor

  const LETTERS = [
    ['', ['Zoals het sjabloon', 'As in the template', 'Wie in der Vorlage']],
    ['"Segoe UI", system-ui, -apple-system, "DejaVu Sans", sans-serif', ['Modern (Segoe UI)']],
    ['Arial, Helvetica, "Liberation Sans", sans-serif', ['Arial / Helvetica']],
    ['Calibri, Carlito, sans-serif', ['Calibri']],
    ['Verdana, "DejaVu Sans", sans-serif', ['Verdana (breed)']],
    ['"Trebuchet MS", "DejaVu Sans", sans-serif', ['Trebuchet']],
    ['Georgia, "Liberation Serif", "DejaVu Serif", serif', ['Georgia (klassiek)']],
    ['Cambria, Caladea, serif', ['Cambria']],
    ['"Palatino Linotype", Palatino, "Liberation Serif", "DejaVu Serif", serif', ['Palatino (elegant)']],
    ['Garamond, "EB Garamond", serif', ['Garamond']],
    ['Consolas, "Liberation Mono", "DejaVu Sans Mono", monospace', ['Typemachine (Consolas)']],
  ];
  const VELDEN = [
    ['Document', [['Soort (Factuur, Offerte, ...)', '{{doc.soort}}'], ['Nummer', '{{doc.nummer}}'], ['Datum (03-05-2026)', '{{doc.datum}}'], ['Datum (3 mei 2026)', '{{doc.datumLang}}'],
      ['Vervaldatum', '{{doc.vervaldatum}}'], ['Vervaldatum (lang)', '{{doc.vervaldatumLang}}'], ['Naam van de vervaldatum', '{{doc.vervalLabel}}'], ['Uw kenmerk', '{{doc.kenmerk}}'],
      ['Ordernummer', '{{doc.ordernummer}}'], ['Verkoper / contactpersoon', '{{doc.verkoper}}'], ['Introtekst', '{{{doc.intro}}}'], ['Afsluittekst', '{{{doc.afsluit}}}']]],
    ['Klant', [['Btw-nummer', '{{klant.btwNummer}}'], ['E-mail', '{{klant.email}}']]],
    ['Eigen bedrijf', [['Naam', '{{bedrijf.naam}}'], ['Telefoon', '{{bedrijf.telefoon}}'], ['E-mail', '{{bedrijf.email}}'], ['Website', '{{bedrijf.website}}'], ['KvK', '{{bedrijf.kvk}}'],
      ['Btw-nummer', '{{bedrijf.btw}}'], ['IBAN', '{{bedrijf.iban}}'], ['Ten name van', '{{bedrijf.tenaam}}']]],
    ['Bedragen', [['Totaal excl. btw', '{{totaal.excl}}'], ['Totaal incl. btw', '{{totaal.incl}}'], ['Nog te voldoen', '{{totaal.openstaand}}'],
      ['Btw-tekst (verlegd, ICP, ...)', '{{totaal.btwTekst}}'], ['Betaaltekst', '{{betaaltekst}}']]],
    ['Kleur', [['Accentkleur', '{{kleur}}'], ['Lichte tint', '{{kleurLicht}}'], ['Middentint', '{{kleurMidden}}'], ['Tekst op de accentkleur', '{{kleurOp}}']]],
  ];
  const HERSTEL = ['font-size', 'font-weight', 'font-style', 'text-transform', 'text-align', 'color', 'background', 'margin-top', 'margin-bottom', 'padding'];
  const GEEN_TEKST = new Set(['img', 'br', 'hr']);

  const Editor = (() => {
    const SB = () => window.SjabloonBron;
    const ed = () => vs.ed;
    const info = () => { const e = ed(); if (e.cache !== e.bron) { e.info = SB().ontleed(e.bron); e.cache = e.bron; } return e.info; };
    const element = () => { const e = ed(); if (e.keuze === null) return null; const i = info().op.get(e.keuze); return i === undefined ? null : info().els[i]; };
    let renderKlok = null;

    function voorstelNaam(basisNaam, lijst) {
      const woord = t('eigen', 'custom', 'eigene');
      const bezet = n => lijst.some(x => String(x.naam).toLowerCase() === n.toLowerCase());
      let naam = basisNaam + ' (' + woord + ')';
      for (let i = 2; bezet(naam); i++) naam = basisNaam + ' (' + woord + ' ' + i + ')';
      return naam;
    }

    async function starten(id) {
      if (vs.bezig || vs.ed) return;
      const sjabloonId = id || vs.sjabloon || 'zev';
      let r;
      try { r = await api('sjabloon_lees', { id: sjabloonId }); } catch (e) { melden(foutTekst(e), true); return false; }
      const basisItem = vs.sjablonen.find(x => x.id === r.basis);
      const naam = r.eigen ? r.naam : voorstelNaam(r.naam, vs.sjablonen);
      vs.ed = {
        eigen: !!r.eigen, id: r.eigen ? r.id : null, basis: r.basis, basisNaam: basisItem ? basisItem.naam : r.basis,
        naam, beginNaam: naam, bron: r.html, startNaam: r.eigen ? r.naam : null, startBron: r.html, keuze: null, undo: [], redo: [], groep: null,
        melding: '', fout: false, gerenderd: null, losStaand: !!vs.losStaand, laatste: null, renders: 0,
      };
      vs.paneel = null;
      $('vbTitel').textContent = titel();
      teken();
      await render();
      return true;
    }
    // A name typed counts, also the one of a copy not stored yet.
    const gewijzigd = () => { const e = ed(); return !!e && (e.naam !== e.beginNaam || e.bron !== e.startBron); };

    function bericht(tekst, fout = false) {
      const e = ed();
      if (!e) return;
      e.melding = tekst || '';
      e.fout = fout;
      const m = $('vbEdMelding');
      if (m) { m.textContent = e.melding; m.classList.toggle('fout', !!fout); }
    }

    // Renders are numbered; an error keeps the last good preview.
    async function render() {
      const e = ed();
      if (!e) return;
      clearTimeout(renderKlok);
      const bron = e.bron;
      const n = ++vs.teller;
      try {
        const d = await api('document_html', { cardsHandle: vs.handle, sjabloon: vs.sjabloon, bron: SB().annoteer(bron), voorwaarden: vs.voorwaarden });
        if (n !== vs.teller || vs.ed !== e) return;
        e.gerenderd = bron;
        e.teLaden = bron;
        e.renders++;
        vs.html = d.html;
        toonHtml(d.html);
        if (e.fout) bericht('');
      } catch (x) {
        if (n !== vs.teller || vs.ed !== e) return;
        bericht(foutTekst(x), true);
      }
    }
    function later(ms) {
      clearTimeout(renderKlok);
      if (!ms) { render(); return; }
      renderKlok = setTimeout(render, ms);
    }

    // Every change of the source goes through here.
    function wijzig(nieuw, groep = null, pauze = 150, keuze) {
      const e = ed();
      if (nieuw === e.bron) return false;
      if (!groep || groep !== e.groep) {
        e.undo.push({ bron: e.bron, keuze: e.keuze });
        if (e.undo.length > MAX_UNDO) e.undo.shift();
        e.redo = [];
      }
      e.groep = groep;
      if (keuze !== undefined) e.keuze = keuze;
      else if (e.keuze !== null) {
        let i = 0;
        const oud = e.bron;
        while (i < oud.length && i < nieuw.length && oud[i] === nieuw[i]) i++;
        if (e.keuze >= i) e.keuze += nieuw.length - oud.length;
      }
      e.bron = nieuw;
      knoppenBij();
      later(pauze);
      return true;
    }
    function stap(van, naar) {
      const e = ed();
      if (!van.length) return;
      naar.push({ bron: e.bron, keuze: e.keuze });
      const x = van.pop();
      e.bron = x.bron;
      e.keuze = x.keuze;
      e.groep = null;
      teken();
      later(0);
    }
    const ongedaan = () => stap(ed().undo, ed().redo);
    const opnieuw = () => stap(ed().redo, ed().undo);
    function knoppenBij() {
      const e = ed();
      const u = $('vbUndo'), r = $('vbRedo');
      if (u) u.disabled = !e.undo.length;
      if (r) r.disabled = !e.redo.length;
    }

    // --- The frame
    function koppel(doc) {
      const e = ed();
      // Writing a new page into the frame drops its listeners; the marker style goes with them.
      if (!e || !doc || doc.getElementById('vz-editor')) { markeer(); return; }
      const st = doc.createElement('style');
      st.id = 'vz-editor';
      st.textContent = '[data-vz-zweef]{outline:1px dashed #2563eb !important;outline-offset:1px}[data-vz-kies]{outline:2px solid #2563eb !important;outline-offset:1px}';
      (doc.head || doc.documentElement).appendChild(st);
      const doel = ev => (ev.target && ev.target.closest ? ev.target.closest('[data-pe]') : null);
      doc.addEventListener('mouseover', ev => {
        doc.querySelectorAll('[data-vz-zweef]').forEach(x => x.removeAttribute('data-vz-zweef'));
        const d = doel(ev);
        if (d) d.setAttribute('data-vz-zweef', '');
      });
      doc.addEventListener('click', ev => {
        if (ev.target.isContentEditable) return;
        ev.preventDefault();
        kiesUitFrame(doel(ev));
      });
      doc.addEventListener('dblclick', ev => { ev.preventDefault(); ter(doel(ev)); });
      // Keys in the frame reach this page only through here; Escape there is the window's step back.
      doc.addEventListener('keydown', ev => {
        if (ev.target.isContentEditable) return;
        if (ev.key === 'Escape') { ev.preventDefault(); stapTerug(); } else toets(ev);
      });
      markeer();
    }
    function kiesUitFrame(d) {
      const e = ed();
      if (e.inFrame !== e.bron) {
        bericht(t('Het voorbeeld wordt bijgewerkt; klik zo nog eens.', 'The preview is being updated; click again in a moment.', 'Die Vorschau wird aktualisiert; klicken Sie gleich noch einmal.'));
        later(0);
        return;
      }
      kies(d ? Number(d.getAttribute('data-pe')) : null);
    }
    function kies(pos) {
      const e = ed();
      e.keuze = pos === null || pos === undefined || Number.isNaN(pos) ? null : pos;
      const el = element();
      if (e.keuze !== null && (!el || !SB().inBody(info(), el))) e.keuze = null;
      e.laatste = null;
      teken();
    }
    function frameElementen(pos) {
      const d = frame() && frame().contentDocument;
      if (!d || pos === null) return [];
      return [...d.querySelectorAll('[data-pe="' + pos + '"]')];
    }
    function markeer() {
      const d = frame() && frame().contentDocument;
      if (!d || !ed()) return;
      d.querySelectorAll('[data-vz-kies]').forEach(x => x.removeAttribute('data-vz-kies'));
      const e = ed();
      if (e.keuze !== null && e.inFrame === e.bron) frameElementen(e.keuze).forEach(x => x.setAttribute('data-vz-kies', ''));
    }
    // Typing a fixed text in place.
    function ter(d) {
      const e = ed();
      if (!d || e.inFrame !== e.bron) return;
      const pos = Number(d.getAttribute('data-pe'));
      kies(pos);
      const el = element();
      if (!el) return;
      const lt = SB().losseTekst(e.bron, info(), el);
      if (!lt) {
        bericht(t('Hier zit een veld of opmaak in: pas de tekst rechts aan.', 'This contains a field or formatting: edit the text on the right.', 'Hier steckt ein Feld oder eine Formatierung drin: ändern Sie den Text rechts.'));
        return;
      }
      const bronBij = e.bron;
      const oud = d.textContent;
      d.setAttribute('contenteditable', 'plaintext-only');
      d.focus();
      const doc = d.ownerDocument;
      const sel = doc.getSelection();
      const r = doc.createRange();
      r.selectNodeContents(d);
      sel.removeAllRanges();
      sel.addRange(r);
      let klaar = false;
      const einde = houden => {
        if (klaar) return;
        klaar = true;
        d.removeAttribute('contenteditable');
        d.removeEventListener('keydown', k, true);
        const x = d.textContent.replace(/\s+/g, ' ').trim();
        if (!houden) { d.textContent = oud; return; }
        if (x !== lt.tekst.replace(/\s+/g, ' ').trim() && ed() === e && e.bron === bronBij)
          wijzig(e.bron.slice(0, lt.a) + SB().codeer(x) + e.bron.slice(lt.b), null, 0);
      };
      const k = ev => {
        if (ev.key === 'Enter') { ev.preventDefault(); einde(true); } else if (ev.key === 'Escape') { ev.preventDefault(); ev.stopPropagation(); einde(false); }
      };
      d.addEventListener('keydown', k, true);
      d.addEventListener('blur', () => einde(true), { once: true });
    }

    // --- The panel
    function teken() {
      const e = ed();
      const p = paneel();
      if (!e || !p) return;
      const el = element();
      zetHtml(p, html`<div class="vb-ed"><div class="vb-blok"><h4>${t('Sjabloon aanpassen', 'Adjust template', 'Vorlage anpassen')}</h4><label class="veld">${t('Naam', 'Name', 'Name')}<input type="text" id="vbEdNaam" maxlength="60" value="${e.naam}"></label><div class="rij"><button class="btn" data-a="undo" id="vbUndo" title="Ctrl+Z">↶</button><button class="btn" data-a="redo" id="vbRedo" title="Ctrl+Y">↷</button>${knop('opslaan', t('Opslaan', 'Save', 'Speichern'), { titel: 'Ctrl+S' })}${e.eigen ? knop('verwijder', t('Verwijderen', 'Delete', 'Löschen')) : ''}${knop('stoppen', t('Annuleren', 'Cancel', 'Abbrechen'))}</div><div class="rij">${knop('origineel', t('Origineel terugzetten', 'Restore original', 'Original wiederherstellen'))}</div><div class="vb-melding${e.fout ? ' fout' : ''}" id="vbEdMelding"></div></div>${el ? deelHtml(el) : documentHtml()}</div>`);
      $('vbEdMelding').textContent = e.melding;
      knoppenBij();
      if (el) segmentenVullen(el);
      markeer();
    }
    function documentHtml() {
      const e = ed();
      const nu = SB().leesLettertype(e.bron);
      const opties = LETTERS.map(([w, l]) => [w, l.length === 3 ? tt(l) : l[0]]);
      if (nu && !opties.some(o => o[0] === nu)) opties.push([nu, t('Eigen: {x}', 'Custom: {x}', 'Eigene: {x}', { x: nu })]);
      const inf = info();
      const verborgen = inf.els.filter(x => SB().inBody(inf, x) && VERBORGEN.test(SB().leesStijl(e.bron, x).get('display') || ''));
      const verborgenHtml = verborgen.length ? verborgen.map(x => {
        const n = SB().naamVan(e.bron, x);
        return html`<div class="vb-verborgen"><span>${n.naam + (n.klasse ? ' .' + n.klasse : '') + ' ' + SB().stukje(e.bron, x, 30)}</span><button class="btn small" data-a="tonen" data-pos="${x.s}">${t('Tonen', 'Show', 'Anzeigen')}</button></div>`;
      }) : html`<div class="vb-klein">${t('Geen. Wat je verbergt, haal je hier terug.', 'None. What you hide, you bring back here.', 'Keine. Was Sie ausblenden, holen Sie hier zurück.')}</div>`;
      return html`<div class="vb-klein">${t('Klik in het voorbeeld op een onderdeel om het aan te passen: tekst, grootte, kleur, uitlijning, volgorde. Dubbelklik op een vaste tekst om hem meteen in het voorbeeld te typen.',
        'Click a part in the preview to adjust it: text, size, colour, alignment, order. Double-click a fixed text to type it straight in the preview.',
        'Klicken Sie in der Vorschau auf einen Teil, um ihn anzupassen: Text, Größe, Farbe, Ausrichtung, Reihenfolge. Doppelklicken Sie auf einen festen Text, um ihn direkt in der Vorschau zu tippen.')}</div><div class="vb-blok"><h4>${t('Hele document', 'Whole document', 'Ganzes Dokument')}</h4><label class="veld">${t('Lettertype', 'Font', 'Schriftart')}<select id="vbLetter">${opties.map(([w, l]) => html`<option value="${w}"${w === nu ? ' selected' : ''}>${l}</option>`)}</select></label></div><div class="vb-blok" id="vbVerborgen"><h4>${t('Verborgen onderdelen', 'Hidden parts', 'Ausgeblendete Teile')}</h4>${verborgenHtml}</div>`;
    }
    function deelHtml(el) {
      const e = ed();
      const inf = info();
      const pad = [];
      for (let x = el; x && x.ouder >= 0; x = inf.els[x.ouder]) { if (x !== el && SB().inBody(inf, x)) pad.unshift(x); }
      const n = SB().naamVan(e.bron, el);
      const aantal = frameElementen(e.keuze).length;
      const h = [html`<div class="vb-blok"><div class="vb-pad"><button data-a="kiesPos" data-pos="">${t('Document', 'Document', 'Dokument')}</button>${pad.map(x => html` › <button data-a="kiesPos" data-pos="${x.s}">${SB().naamVan(e.bron, x).naam}</button>`)}</div><div class="rij"><b id="vbDeelNaam">${n.naam + (n.klasse ? ' .' + n.klasse : '')}</b><span class="vb-klein" id="vbAantal">${aantal > 1 ? t('· komt {n}× voor, verandert overal', '· occurs {n}×, changes everywhere', '· kommt {n}× vor, ändert sich überall', { n: aantal }) : aantal === 0 ? t('· staat niet in dit voorbeeld', '· not in this preview', '· nicht in dieser Vorschau') : ''}</span><button class="btn small" data-a="kiesPos" data-pos="" style="margin-left:auto" title="Escape">×</button></div><div class="rij">${knop('eerder', '↑ ' + t('Eerder', 'Earlier', 'Früher'))}${knop('later', '↓ ' + t('Later', 'Later', 'Später'))}${knop('verberg', t('Verbergen', 'Hide', 'Ausblenden'))}${knop('herstel', t('Opmaak herstellen', 'Reset formatting', 'Formatierung zurücksetzen'), { uitNu: !HERSTEL.some(k => SB().leesStijl(e.bron, el).has(k)) })}</div></div>`];
      if (!GEEN_TEKST.has(el.naam)) {
        h.push(html`<div class="vb-blok"><h4>${t('Tekst', 'Text', 'Text')}</h4><div id="vbSegmenten"></div><select id="vbVeld"><option value="">${t('Veld invoegen…', 'Insert field…', 'Feld einfügen…')}</option>${VELDEN.map(([g, l]) => html`<optgroup label="${g}">${l.map(([a, c]) => html`<option value="${c}">${a}</option>`)}</optgroup>`)}<optgroup label="Vaste woorden">${Object.keys(SB().WOORD).map(k => html`<option value="${'{{l.' + k + '}}'}">${tt(SB().WOORD[k])}</option>`)}</optgroup></select></div>`);
      }
      const s = SB().leesStijl(e.bron, el);
      const cs = frameStijl();
      const pt = s.has('font-size') && /pt\s*$/.test(s.get('font-size')) ? parseFloat(s.get('font-size')) : cs ? Math.round(parseFloat(cs.fontSize) * 0.75 * 10) / 10 : '';
      const vet = s.has('font-weight') ? /bold|[6-9]00/.test(s.get('font-weight')) : cs ? Number(cs.fontWeight) >= 600 : false;
      const cursief = s.has('font-style') ? s.get('font-style') === 'italic' : cs ? cs.fontStyle === 'italic' : false;
      const hoofd = s.has('text-transform') ? s.get('text-transform') === 'uppercase' : cs ? cs.textTransform === 'uppercase' : false;
      const mm = k => (s.has(k) && /mm\s*$/.test(s.get(k)) ? parseFloat(s.get(k)) : cs ? Math.round(parseFloat(cs[k.replace(/-(.)/, (a, b) => b.toUpperCase())] || 0) / 96 * 25.4 * 2) / 2 : '');
      const kleurSel = (id, waarde, opties) => html`<select id="${id}">${opties.map(([w, l]) => html`<option value="${w}"${w === (waarde ?? '') ? ' selected' : ''}>${l}</option>`)}${waarde && !opties.some(o => o[0] === waarde) ? html`<option value="${waarde}" selected>${waarde}</option>` : ''}<option value="*">${t('Eigen kleur…', 'Own colour…', 'Eigene Farbe…')}</option></select>`;
      const uitlijning = s.get('text-align') || (cs && cs.textAlign);
      h.push(html`<div class="vb-blok"><h4>${t('Opmaak', 'Formatting', 'Formatierung')}</h4><div class="rij"><label class="veld">${t('Grootte (pt)', 'Size (pt)', 'Größe (pt)')}<span class="rij"><button class="btn small" data-a="kleiner">−</button><input type="number" id="vbGrootte" min="4" max="72" step="0.5" value="${pt}" style="width:70px"><button class="btn small" data-a="groter">+</button></span></label></div><div class="rij"><label><input type="checkbox" id="vbVet"${vet ? ' checked' : ''}> ${t('Vet', 'Bold', 'Fett')}</label><label><input type="checkbox" id="vbCursief"${cursief ? ' checked' : ''}> ${t('Cursief', 'Italic', 'Kursiv')}</label><label><input type="checkbox" id="vbHoofd"${hoofd ? ' checked' : ''}> ${t('Hoofdletters', 'Capitals', 'Großbuchstaben')}</label></div><div class="rij">${['left', 'center', 'right'].map((a, i) => html`<button class="btn small" data-a="uitlijn" data-w="${a}"${uitlijning === a ? html` style="font-weight:bold"` : ''}>${[t('Links', 'Left', 'Links'), t('Midden', 'Centre', 'Mitte'), t('Rechts', 'Right', 'Rechts')][i]}</button>`)}</div><label class="veld">${t('Tekstkleur', 'Text colour', 'Textfarbe')}${kleurSel('vbKleur', s.get('color'), [['', t('Zoals het sjabloon', 'As in the template', 'Wie in der Vorlage')], ['{{kleur}}', t('Accentkleur', 'Accent colour', 'Akzentfarbe')], ['#000000', t('Zwart', 'Black', 'Schwarz')], ['#374151', t('Donkergrijs', 'Dark grey', 'Dunkelgrau')], ['#6b7280', t('Grijs', 'Grey', 'Grau')], ['#ffffff', t('Wit', 'White', 'Weiß')]])}</label><label class="veld">${t('Achtergrond', 'Background', 'Hintergrund')}${kleurSel('vbAchter', s.get('background'), [['', t('Zoals het sjabloon', 'As in the template', 'Wie in der Vorlage')], ['transparent', t('Geen', 'None', 'Keine')], ['{{kleurLicht}}', t('Lichte accentkleur', 'Light accent colour', 'Helle Akzentfarbe')], ['{{kleur}}', t('Accentkleur', 'Accent colour', 'Akzentfarbe')], ['#f3f4f6', t('Lichtgrijs', 'Light grey', 'Hellgrau')]])}</label><div class="rij">${[['margin-top', t('Boven (mm)', 'Above (mm)', 'Oben (mm)')], ['margin-bottom', t('Onder (mm)', 'Below (mm)', 'Unten (mm)')], ['padding', t('Binnen (mm)', 'Inside (mm)', 'Innen (mm)')]].map(([k, l]) => html`<label class="veld">${l}<input type="number" data-ruimte="${k}" min="0" max="100" step="0.5" value="${mm(k)}" style="width:70px"></label>`)}</div></div>`);
      return html`${h}`;
    }
    function frameStijl() {
      const x = frameElementen(ed().keuze)[0];
      try { return x ? x.ownerDocument.defaultView.getComputedStyle(x) : null; } catch (e) { return null; }
    }

    // Text segments: plain text and fields as named blocks; written back as text.
    function segmentenVullen(el) {
      const e = ed();
      const bak = $('vbSegmenten');
      if (!bak) return;
      const segs = SB().teksten(e.bron, info(), el);
      e.segs = segs.map(x => ({ a: x.a, b: x.b }));
      if (!segs.length) {
        zetHtml(bak, html`<div class="vb-klein">${t('Geen eigen tekst: klik op een tekst erin, of kies hieronder de opmaak voor alles erin.', 'No text of its own: click a text inside it, or choose the formatting for everything in it below.', 'Kein eigener Text: Klicken Sie auf einen Text darin, oder wählen Sie unten die Formatierung für alles darin.')}</div>`);
        return;
      }
      segs.forEach((x, i) => {
        if (x.voorwaarde) { const v = document.createElement('div'); v.className = 'vb-klein vb-voorwaarde'; v.textContent = x.voorwaarde; bak.append(v); }
        const d = document.createElement('div');
        d.className = 'vb-seg';
        d.contentEditable = 'true';
        d.dataset.i = String(i);
        for (const deel of SB().delen(x.tekst, x.ctx)) {
          if (deel.code) d.append(blok(deel.code, deel.naam));
          else d.append(document.createTextNode(deel.tekst));
        }
        d.addEventListener('input', () => segmentTerug(d));
        d.addEventListener('paste', plakken);
        d.addEventListener('drop', ev => ev.preventDefault());
        const onthoud = () => { const s = document.getSelection(); if (s.rangeCount && d.contains(s.anchorNode)) e.laatste = { i, range: s.getRangeAt(0).cloneRange() }; };
        d.addEventListener('keyup', onthoud);
        d.addEventListener('mouseup', onthoud);
        d.addEventListener('input', onthoud);
        bak.append(d);
      });
    }
    function blok(code, naam) {
      const s = document.createElement('span');
      s.className = 'vb-veld';
      s.contentEditable = 'false';
      s.dataset.code = code;
      s.title = code;
      s.textContent = naam;
      return s;
    }
    function plakken(ev) {
      ev.preventDefault();
      const cd = ev.clipboardData;
      let x = cd ? cd.getData('text/plain') : '';
      // Pasted markup is parsed into a document of its own that loads and runs nothing.
      if (!x && cd && cd.getData('text/html')) x = new DOMParser().parseFromString(cd.getData('text/html'), 'text/html').body.textContent;
      document.execCommand('insertText', false, x || '');
    }
    function segmentTekst(d) {
      let x = '';
      for (const n of d.childNodes) {
        if (n.nodeType === 3) x += SB().codeer(n.nodeValue);
        else if (n.dataset && n.dataset.code) x += n.dataset.code;
        else if (n.nodeName === 'BR') x += ' ';
        else x += SB().codeer(n.textContent);
      }
      return x;
    }
    function segmentTerug(d) {
      const e = ed();
      const i = Number(d.dataset.i);
      const seg = e.segs[i];
      const nieuw = segmentTekst(d);
      const oud = e.bron.slice(seg.a, seg.b);
      if (nieuw === oud) return;
      const delta = nieuw.length - oud.length;
      e.segs.forEach((x, j) => { if (j > i) { x.a += delta; x.b += delta; } });
      seg.b += delta;
      wijzig(e.bron.slice(0, seg.a) + nieuw + e.bron.slice(seg.b - delta), 'tekst:' + e.keuze + ':' + i, 250);
    }
    function veldInvoegen(code) {
      const e = ed();
      const segEls = [...document.querySelectorAll('#vbSegmenten .vb-seg')];
      if (!segEls.length) return;
      let d = e.laatste ? segEls[e.laatste.i] : null;
      const b = blok(code, SB().veldNaam(code, SB().sectiesBij(e.bron, e.segs[d ? e.laatste.i : 0].a)));
      if (d && e.laatste.range) {
        const r = e.laatste.range;
        r.deleteContents();
        r.insertNode(b);
        r.setStartAfter(b);
        r.collapse(true);
      } else { d = segEls[0]; d.append(b); }
      segmentTerug(d);
    }

    function stijlZetten(wijz, groep = null, pauze = 150) {
      const el = element();
      if (!el) return;
      wijzig(SB().zetStijl(ed().bron, el, wijz), groep, pauze);
      // The start tag changed length: the text segments behind it moved.
      const na = element();
      if (na && ed().segs) ed().segs = SB().teksten(ed().bron, info(), na).map(x => ({ a: x.a, b: x.b }));
    }
    function verplaatsen(r) {
      const e = ed();
      const el = element();
      if (!el) return;
      const x = SB().verplaats(e.bron, info(), el, r);
      if (x.fout) { bericht(x.fout, true); return; }
      wijzig(x.html, null, 0, x.s);
      teken();
    }

    const ACTIES = {
      undo: ongedaan, redo: opnieuw, opslaan: () => vbD.werk.opslaan(), verwijder: () => verwijderen(), stoppen: () => stoppen(), origineel: () => origineel(),
      kiesPos: (ev, b) => kies(b.dataset.pos === '' ? null : Number(b.dataset.pos)),
      eerder: () => verplaatsen(-1), later: () => verplaatsen(1),
      verberg: () => {
        stijlZetten({ display: 'none' }, null, 0);
        ed().keuze = null;
        teken();
        bericht(t('Verborgen. Terughalen kan hierboven bij Verborgen onderdelen, of met ongedaan maken.', 'Hidden. Bring it back above under Hidden parts, or undo.', 'Ausgeblendet. Zurückholen oben unter Ausgeblendete Teile, oder mit Rückgängig.'));
      },
      tonen: (ev, b) => {
        const pos = Number(b.dataset.pos);
        const el = info().els[info().op.get(pos)];
        if (!el) return;
        wijzig(SB().zetStijl(ed().bron, el, { display: null }), null, 0, pos);
        teken();
      },
      herstel: () => { const w = {}; HERSTEL.forEach(k => { w[k] = null; }); stijlZetten(w); teken(); },
      kleiner: () => grootte(-0.5), groter: () => grootte(0.5),
      uitlijn: (ev, b) => { stijlZetten({ 'text-align': b.dataset.w }); teken(); },
    };
    function grootte(d) {
      const v = $('vbGrootte');
      const n = Math.min(72, Math.max(4, (parseFloat(v.value) || 10) + d));
      v.value = String(n);
      stijlZetten({ 'font-size': n + 'pt' }, 'grootte:' + ed().keuze, 200);
    }
    function verandering(ev) {
      const el = ev.target;
      const e = ed();
      if (el.id === 'vbEdNaam') { e.naam = el.value; return; }
      if (el.id === 'vbLetter') { wijzig(SB().zetLettertype(e.bron, el.value), null, 0); return; }
      if (el.id === 'vbGrootte') {
        const n = parseFloat(el.value);
        stijlZetten({ 'font-size': Number.isFinite(n) ? Math.min(72, Math.max(4, n)) + 'pt' : null }, 'grootte:' + e.keuze, 200);
      } else if (el.id === 'vbVet') stijlZetten({ 'font-weight': el.checked ? 'bold' : 'normal' });
      else if (el.id === 'vbCursief') stijlZetten({ 'font-style': el.checked ? 'italic' : 'normal' });
      else if (el.id === 'vbHoofd') stijlZetten({ 'text-transform': el.checked ? 'uppercase' : 'none' });
      else if (el.id === 'vbKleur' || el.id === 'vbAchter') {
        let w = el.value;
        if (w === '*') {
          const k = document.createElement('input');
          k.type = 'color';
          k.addEventListener('change', () => stijlZetten({ [el.id === 'vbKleur' ? 'color' : 'background']: k.value }));
          k.click();
          return;
        }
        stijlZetten({ [el.id === 'vbKleur' ? 'color' : 'background']: w || null });
      } else if (el.dataset && el.dataset.ruimte) {
        const n = el.value === '' ? null : Math.min(100, Math.max(0, parseFloat(el.value)));
        stijlZetten({ [el.dataset.ruimte]: n === null || Number.isNaN(n) ? null : n + 'mm' }, 'ruimte:' + el.dataset.ruimte + ':' + e.keuze, 200);
      } else if (el.id === 'vbVeld') {
        const c = el.value;
        el.value = '';
        if (c) veldInvoegen(c);
      }
    }
    function inVeld(ev) {
      const a = ev.target;
      return a && (a.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(a.tagName));
    }
    function toets(ev) {
      const ctrl = ev.ctrlKey || ev.metaKey;
      const k = ev.key.toLowerCase();
      if (ctrl && k === 's') { ev.preventDefault(); vbD.werk.opslaan(); } else if (ctrl && (k === 'z' && !ev.shiftKey) && !inVeld(ev)) { ev.preventDefault(); ongedaan(); } else if (ctrl && (k === 'y' || k === 'z' && ev.shiftKey) && !inVeld(ev)) { ev.preventDefault(); opnieuw(); }
    }
    // A step back in the editor: out of the chosen part, else out of the editor.
    function terug() {
      if (ed().keuze !== null) kies(null); else stoppen();
    }

    // True once the template is stored (the editor ends), false when refused.
    async function opslaan() {
      const e = ed();
      if (!e || vs.bezig) return false;
      bezig(t('Opslaan…', 'Saving…', 'Wird gespeichert…'));
      try {
        const r = await api('sjabloon_opslaan', { id: e.id, naam: e.naam, basis: e.basis, html: e.bron });
        if (Array.isArray(r.sjablonen)) vs.sjablonen = r.sjablonen;
        vs.sjabloon = r.id;
        bezig('');
        toast(t('Sjabloon "{n}" opgeslagen', 'Template "{n}" saved', 'Vorlage „{n}“ gespeichert', { n: e.naam.trim() }), 4000);
        einde();
        return true;
      } catch (x) { bezig(''); bericht(foutTekst(x), true); return false; }
    }
    async function verwijderen() {
      const e = ed();
      if (!e || !e.eigen || vs.bezig) return;
      if (!await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: t('Sjabloon "{n}" verwijderen? Bedrijven die het gebruiken, krijgen weer {b}.', 'Delete template "{n}"? Companies that use it get {b} again.', 'Vorlage „{n}“ löschen? Firmen, die sie verwenden, erhalten wieder {b}.', { n: e.startNaam, b: e.basisNaam }), ja: t('Verwijderen', 'Delete', 'Löschen') })) return;
      try {
        const r = await api('sjabloon_verwijderen', { id: e.id });
        if (Array.isArray(r.sjablonen)) vs.sjablonen = r.sjablonen;
        vs.sjabloon = r.basis || e.basis;
        toast(t('Sjabloon "{n}" verwijderd', 'Template "{n}" deleted', 'Vorlage „{n}“ gelöscht', { n: e.startNaam }), 4000);
        einde();
      } catch (x) { bericht(foutTekst(x), true); }
    }
    async function stoppen() {
      if (!ed()) return;
      if (gewijzigd() && !await sjabloonSluitenVragen()) return;
      einde();
    }
    function einde() {
      clearTimeout(renderKlok);
      const los = ed() && ed().losStaand;
      vs.ed = null;
      if (los) { const k = vs.klaar; dicht(); if (k) k(); return; }
      $('vbTitel').textContent = titel();
      tekenPaneel();
      herlaad().catch(x => melden(foutTekst(x), true));
    }
    async function origineel() {
      const e = ed();
      try {
        const r = await api('sjabloon_lees', { id: e.basis });
        wijzig(r.html, null, 0, null);
        teken();
        bericht(t('De tekst van {b} staat er weer; nog niet opgeslagen (ongedaan maken kan).', 'The text of {b} is back; not saved yet (you can undo).', 'Der Text von {b} ist wieder da; noch nicht gespeichert (Rückgängig ist möglich).', { b: e.basisNaam }));
      } catch (x) { bericht(foutTekst(x), true); }
    }

    return { starten, teken, koppel, toets, terug, verandering, stoppen, gewijzigd, opslaan, wijzig, kies, render, ACTIES, voorstelNaam };
  })();

  // The editor on its own, from the settings: the given document as the example.
  async function sjabloonAanpassen(id, handle, nummer, klaar) {
    if (vs && (vs.open || vs.laden)) return;
    vs = leeg();
    vs.handle = Number(handle);
    vs.nummer = nummer ?? '';
    vs.klaar = klaar || null;
    vs.losStaand = true;
    vs.open = true;
    venster();
    zetHtml(dlg(), html`<div class="vb-bezig">${t('Sjabloon laden…', 'Loading template…', 'Vorlage wird geladen…')}</div>`);
    try {
      overnemen(await api('document_html', { cardsHandle: vs.handle, sjabloon: id }));
      vs.sjabloon = id;
    } catch (e) {
      zetHtml(dlg(), html`<div class="vb-melding fout">${foutTekst(e)}</div><div class="dlg-f"><button class="btn" data-a="sluit">${t('Sluiten', 'Close', 'Schließen')}</button></div>`);
      vs.ed = { losStaand: true };
      return;
    }
    tekenVenster();
    toonHtml(vs.html);
    if (!await Editor.starten(id)) {
      zetHtml(paneel(), html`${meldingHtml()}${knop('sluit', t('Sluiten', 'Close', 'Schließen'))}`);
      melden(vs.melding, true);
    }
  }

  return { open, sjabloonAanpassen, zoomWaarde, Editor, staat: () => vs };
})();
Factuur.voorbeeldOpenen = Voorbeeld.open;
window.Voorbeeld = Voorbeeld;
window.sjabloonAanpassen = Voorbeeld.sjabloonAanpassen;
