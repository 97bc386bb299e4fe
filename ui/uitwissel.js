// The exchange dialog: reading customers or products from an Excel workbook (import tab) and
// writing lists to Excel or invoices to UBL files (export tab). It opens from the top-bar
// button "btnUitwissel" or from code with `Uitwissel.open("import" | "export")`.
//
// The export tab sends the arguments of the opdracht `export` through the direct command
// `uitwissel_excel` (or `uitwissel_ubl`), which saves where the user chooses. The import tab
// reads a dropped or chosen file through `uitwissel_lees`, links its columns
// (`import_velden`, `import_herken`), checks (`import_controle`), makes a backup
// (`backup_nu`) unless the user unticked it, and imports (`import_uitvoeren`) once the user
// confirmed; the report saves through `excel_bewaar` and the import is undone by putting that
// backup back (`backup_terugzetten`). Only an administrator on the computer that holds the
// database can make or restore a backup: on a workstation, or for anyone else, the import
// runs without one after its own confirmation.
//
// Everything from the file, the database or the main computer (cells, sheet names, names,
// reasons, messages) reaches the page through `html`, `el` or `textContent`, never as markup.
'use strict';

const Uitwissel = (() => {
  const tekstVan = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const tt = (d, w) => t(d[0], d[1], d[2], w);

  // ---- the export's kinds and periods ---------------------------------------------------

  // key, part of the program whose view right it needs, title, subtitle
  const SOORTEN = [
    ['klanten', 'klanten', ['Klanten', 'Customers', 'Kunden'], ['Met locaties en contactpersonen; weer in te lezen', 'With locations and contact persons; can be read in again', 'Mit Standorten und Kontaktpersonen; wieder einlesbar']],
    ['producten', 'producten', ['Producten', 'Products', 'Produkte'], ['Prijzen, btw, voorraad; weer in te lezen', 'Prices, VAT, stock; can be read in again', 'Preise, MwSt., Bestand; wieder einlesbar']],
    ['facturen', 'klanten', ['Facturen', 'Invoices', 'Rechnungen'], ['Per factuur, of met alle regels', 'Per invoice, or with all lines', 'Pro Rechnung oder mit allen Positionen']],
    ['offertes', 'offertes', ['Offertes', 'Quotes', 'Angebote'], ['Per offerte, of met alle regels', 'Per quote, or with all lines', 'Pro Angebot oder mit allen Positionen']],
    ['orders', 'orders', ['Orderbevestigingen', 'Order confirmations', 'Auftragsbestätigungen'], ['Per order, of met alle regels', 'Per order, or with all lines', 'Pro Auftrag oder mit allen Positionen']],
    ['betalingen', 'klanten', ['Betalingen per betaalwijze', 'Payments by payment method', 'Zahlungen nach Zahlungsart'], ['Ontvangen in de periode, met totalen', 'Received in the period, with totals', 'Im Zeitraum eingegangen, mit Summen']],
    ['uitgaven', 'uitgaven', ['Uitgaven', 'Expenses', 'Ausgaben'], ['Met regels, kostenplaats en btw', 'With lines, cost centre and VAT', 'Mit Positionen, Kostenstelle und MwSt.']],
    ['uren', 'uren', ['Uren en ritten', 'Hours and trips', 'Stunden und Fahrten'], ['Gewerkte uren en gereden kilometers', 'Hours worked and kilometres driven', 'Gearbeitete Stunden und gefahrene Kilometer']],
    ['ubl', 'klanten', ['UBL-bestanden (e-facturen)', 'UBL files (e-invoices)', 'UBL-Dateien (E-Rechnungen)'], ['PEPPOL BIS 3.0 van alle facturen in de periode', 'PEPPOL BIS 3.0 of all invoices in the period', 'PEPPOL BIS 3.0 aller Rechnungen im Zeitraum']],
  ];
  const ZONDER_PERIODE = new Set(['klanten', 'producten']);
  const DOCUMENTEN = new Set(['facturen', 'offertes', 'orders']);
  const PERIODES = [
    ['ditjaar', ['Dit jaar', 'This year', 'Dieses Jahr']], ['vorigjaar', ['Vorig jaar', 'Last year', 'Letztes Jahr']],
    ['ditkwartaal', ['Dit kwartaal', 'This quarter', 'Dieses Quartal']], ['vorigkwartaal', ['Vorig kwartaal', 'Last quarter', 'Letztes Quartal']],
    ['dezemaand', ['Deze maand', 'This month', 'Dieser Monat']], ['vorigemaand', ['Vorige maand', 'Last month', 'Letzter Monat']],
    ['alles', ['Alles', 'Everything', 'Alles']], ['eigen', ['Zelf kiezen', 'Custom', 'Benutzerdefiniert']],
  ];
  const REEKS_PERIODE = { ditjaar: 'jaar', ditkwartaal: 'kwartaal', dezemaand: 'maand' };

  const iso = (j, m, d) => j + '-' + pad(m) + '-' + pad(d);
  // Month m (1-12, may run over or under) of year j: its first and last day.
  function maandGrenzen(j, m) {
    const a = new Date(j, m - 1, 1), b = new Date(j, m, 0);
    return [iso(a.getFullYear(), a.getMonth() + 1, 1), iso(b.getFullYear(), b.getMonth() + 1, b.getDate())];
  }
  // van and tot of a preset on the local calendar day `nu`.
  function periodeDatums(sleutel, nu = new Date()) {
    const j = nu.getFullYear(), m = nu.getMonth() + 1, k = Math.floor((m - 1) / 3) * 3 + 1;
    switch (sleutel) {
      case 'ditjaar': return [iso(j, 1, 1), iso(j, 12, 31)];
      case 'vorigjaar': return [iso(j - 1, 1, 1), iso(j - 1, 12, 31)];
      case 'ditkwartaal': return [maandGrenzen(j, k)[0], maandGrenzen(j, k + 2)[1]];
      case 'vorigkwartaal': return [maandGrenzen(j, k - 3)[0], maandGrenzen(j, k - 1)[1]];
      case 'dezemaand': return maandGrenzen(j, m);
      case 'vorigemaand': return maandGrenzen(j, m - 1);
      case 'alles': return ['1900-01-01', '2999-12-31'];
      default: return null;
    }
  }

  // ---- state ------------------------------------------------------------------------------

  let dlg = null;
  let tab = 'export';   // the tab shown; the button reopens the last one
  let bezig = false;    // an export or an import step runs: closing and switching wait
  let ex = null;        // the export state, from the first open until the dialog closes
  let im = null;        // the import state, likewise
  let keer = 0;         // counts openings: an answer for an earlier one is dropped
  let werkplek = false; // this computer is a workstation (asked at every opening)

  const mag = (deel, n = 1) => (window.Gebruikers && typeof Gebruikers.mag === 'function' ? Gebruikers.mag(deel, n) : true);
  // A role without the export right exports nothing; otherwise each kind needs its part.
  const magExport = () => (window.Gebruikers && typeof Gebruikers.magExport === 'function' ? Gebruikers.magExport() : true);
  const soortenGetoond = () => (magExport() ? SOORTEN.filter(s => mag(s[1], 1)) : []);
  // Why no backup can be made before an import here, or null when it can: the main computer
  // makes a workstation's backups, and backups are the administrator's.
  function geenBackup() {
    if (werkplek) return t('Op een werkplek maakt de hoofdcomputer de backups; hier kan vooraf geen backup worden gemaakt.',
      'On a workstation the main computer makes the backups; no backup can be made here first.',
      'An einem Arbeitsplatz erstellt der Hauptcomputer die Sicherungen; hier kann vorher keine Sicherung erstellt werden.');
    const g = window.Gebruikers;
    if (g && typeof g.beheerder === 'function' && !g.beheerder()) return t('Alleen een beheerder kan een backup maken.',
      'Only an administrator can make a backup.', 'Nur ein Administrator kann eine Sicherung erstellen.');
    return null;
  }

  function exportBegin() {
    const lijst = soortenGetoond();
    const soort = lijst.some(s => s[0] === 'facturen') ? 'facturen' : lijst.length ? lijst[0][0] : null;
    const [van, tot] = periodeDatums('ditjaar');
    return { soort, keuzes: null, periode: 'ditjaar', van, tot, bedrijf: 0, uitgebreid: false, status: '', betaalwijze: '', klaar: null, fout: '', bezigTekst: '' };
  }
  function importBegin() {
    return {
      soort: mag('klanten', 2) || !mag('producten', 2) ? 'klanten' : 'producten',
      bestand: '', bladen: [], blad: 0, kop: true, fout: '', velden: null, kolommen: null, dubbel: 'bijwerken',
      acties: {}, controle: null, rapport: null, metBackup: true, backup: null, bezigTekst: '', melding: '',
    };
  }

  // ---- the dialog -------------------------------------------------------------------------

  async function open(welk) {
    if (welk === 'import' || welk === 'export') tab = welk;
    if (dlg) { teken(); return; }
    const deze = ++keer;
    werkplek = false;
    ex = exportBegin();
    im = importBegin();
    dlg = Dialoog.open({
      titel: t('Importeren en exporteren', 'Import and export', 'Importieren und exportieren'),
      klasse: 'uitw',
      // The choices of one import or export hold no work; what is typed in it is the frame's.
      werk: false,
      opAnnuleren: () => sluit(),
      bijSluiten: () => { dlg = null; ex = null; im = null; bezig = false; },
    });
    dlg.element.id = 'uitwDlg';
    dlg.element.addEventListener('click', klik);
    dlg.element.addEventListener('change', wijziging);
    dlg.element.addEventListener('input', invoer);
    dlg.element.addEventListener('dragover', e => { if (e.target.closest('.uitw-sleep')) e.preventDefault(); });
    dlg.element.addEventListener('drop', laten);
    teken();
    // Whether this is a workstation decides the backup before an import; an unanswered question
    // leaves the backup on, and the back end refuses it if it must.
    if (invoke) {
      invoke('verbinding', { taal: TAAL }).then(v => {
        if (deze !== keer || !im) return;
        werkplek = !!(v && v.modus === 'werkplek');
        if (werkplek && tab === 'import') teken();
      }).catch(() => {});
    }
    try {
      const k = await api('export_keuzes', {});
      if (deze !== keer || !ex) return;
      ex.keuzes = k && typeof k === 'object' ? k : {};
    } catch (e) {
      if (deze !== keer || !ex) return;
      ex.fout = tekstVan(e);
    }
    teken();
  }

  function sluit() {
    if (bezig || !dlg) return;
    dlg.sluit();
  }

  // ---- events -----------------------------------------------------------------------------

  function klik(e) {
    const knop = e.target.closest('[data-act]');
    if (!knop || knop.disabled || bezig) return;
    const a = knop.dataset.act;
    switch (a) {
      case 'sluit': sluit(); break;
      case 'tab': tab = knop.dataset.tab; teken(); break;
      case 'soort': ex.soort = knop.dataset.soort; ex.fout = ''; ex.klaar = null; teken(); break;
      case 'exporteer': exporteer(); break;
      case 'reeks': naarReeks(); break;
      case 'maptonen': if (ex.klaar && ex.klaar.ubl && ex.klaar.ubl.map) invoke('map_tonen', { pad: ex.klaar.ubl.map, taal: TAAL }).catch(x => { ex.fout = tekstVan(x); teken(); }); break;
      case 'kiesbestand': bestandKiezen(); break;
      case 'voorbeeld': voorbeeldOpslaan(); break;
      case 'controleer': controleren(); break;
      case 'importeer': importeren(); break;
      case 'rapport': rapportOpslaan(); break;
      case 'ongedaan': ongedaanMaken(); break;
      case 'opnieuw': im = importBegin(); teken(); break;
      default: break;
    }
  }

  function wijziging(e) {
    const v = e.target;
    if (bezig) return;
    if (v.dataset.ex) {
      const k = v.dataset.ex;
      if (k === 'periode') {
        ex.periode = v.value;
        const d = periodeDatums(v.value);
        if (d) [ex.van, ex.tot] = d;
      } else if (k === 'van' || k === 'tot') {
        ex[k] = v.value;
        ex.periode = 'eigen';
      } else if (k === 'uitgebreid') {
        ex.uitgebreid = v.checked;
      } else if (k === 'bedrijf') {
        ex.bedrijf = Number(v.value) || 0;
      } else {
        ex[k] = v.value;
      }
      ex.klaar = null;
      teken();
    } else if (v.dataset.im) {
      importWijziging(v);
    }
  }

  // Typing a date switches the preset at once, without redrawing under the cursor.
  function invoer(e) {
    const v = e.target;
    if (bezig || !v.dataset.ex || (v.dataset.ex !== 'van' && v.dataset.ex !== 'tot')) return;
    ex[v.dataset.ex] = v.value;
    ex.periode = 'eigen';
    ex.klaar = null;
    const kies = dlg.body.querySelector('[data-ex=periode]');
    if (kies) kies.value = 'eigen';
  }

  // ---- exporting --------------------------------------------------------------------------

  const exportArgs = () => ({
    soort: ex.soort, van: ex.van, tot: ex.tot, bedrijf: Number(ex.bedrijf) || 0, uitgebreid: !!ex.uitgebreid,
    status: ex.status, betaalwijze: ex.betaalwijze,
  });

  async function exporteer() {
    if (!ex.soort) return;
    if (!ZONDER_PERIODE.has(ex.soort) && (!ex.van || !ex.tot || ex.van > ex.tot)) {
      ex.fout = t('Kies een geldige periode.', 'Choose a valid period.', 'Wählen Sie einen gültigen Zeitraum.');
      teken();
      return;
    }
    const soort = ex.soort, staat = ex;
    bezig = true;
    ex.bezigTekst = t('Bezig…', 'Working…', 'In Arbeit…');
    ex.fout = '';
    ex.klaar = null;
    teken();
    try {
      if (soort === 'ubl') {
        const r = await invoke('uitwissel_ubl', { args: exportArgs(), taal: TAAL });
        staat.klaar = { soort, ubl: r || {} };
      } else {
        const r = await invoke('uitwissel_excel', { opdracht: 'export', args: exportArgs(), taal: TAAL });
        if (r) staat.klaar = { soort, pad: r.pad };
      }
    } catch (e) {
      staat.fout = tekstVan(e);
    }
    staat.bezigTekst = '';
    bezig = false;
    if (ex === staat) teken();
  }

  function naarReeks() {
    if (!DOCUMENTEN.has(ex.soort) || !window.Reeks) return;
    const keuze = {
      soorten: ex.soort === 'facturen' ? ['factuur', 'credit'] : ex.soort === 'offertes' ? ['offerte'] : ['order'],
      periode: REEKS_PERIODE[ex.periode] || ex.periode,
      van: ex.van,
      tot: ex.tot,
      status: ex.soort === 'facturen' ? ex.status : '',
      bedrijf: Number(ex.bedrijf) || null,
    };
    sluit();
    Reeks.open(keuze);
  }

  // ---- importing: step 1, the file ----------------------------------------------------------

  const LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';
  function kolomLetter(i) {
    let s = '';
    for (let n = i + 1; n > 0; n = Math.floor((n - 1) / 26)) s = LETTERS[(n - 1) % 26] + s;
    return s;
  }
  const leeg = v => v === null || v === undefined || String(v).trim() === '';
  const rijGevuld = r => Array.isArray(r) && r.some(c => !leeg(c));
  const bladGevuld = b => b && Array.isArray(b.rijen) && b.rijen.some(rijGevuld);
  const getal = getalFormaat('nl-NL', { maximumFractionDigits: 10, useGrouping: false });
  const celTekst = v => (v === null || v === undefined ? '' : typeof v === 'number' ? getal.format(v) : typeof v === 'boolean' ? (v ? '1' : '0') : String(v));

  function bladNu() { return im && im.bladen[im.blad] ? im.bladen[im.blad] : null; }
  function rijenNu() { const b = bladNu(); return b && Array.isArray(b.rijen) ? b.rijen : []; }
  const kopRij = () => (im.kop ? (rijenNu()[0] || []) : []);
  // The width and the filled rows of the shown sheet, counted once per sheet: a sheet may hold
  // 50 000 rows, and the tab is drawn again on every change.
  function bladMaat() {
    let breed = 0, gevuld = 0;
    for (const r of rijenNu()) {
      if (!Array.isArray(r)) continue;
      if (r.length > breed) breed = r.length;
      if (rijGevuld(r)) ++gevuld;
    }
    im.maat = { breed, gevuld };
  }
  const breedte = () => (im.maat ? im.maat.breed : 0);

  // The answer of uitwissel_lees: only sheets with data count; the first of them is taken.
  function bestandGelezen(a) {
    const bladen = (a && Array.isArray(a.bladen) ? a.bladen : []).filter(bladGevuld);
    if (!bladen.length) {
      im.fout = t('Dit bestand is leeg.', 'This file is empty.', 'Diese Datei ist leer.');
      teken();
      return;
    }
    const soort = im.soort;
    im = importBegin();
    im.soort = soort;
    im.bestand = String(a.bestand ?? '');
    im.bladen = bladen;
    bladMaat();
    teken();
    kolommenHerkennen();
  }

  // `maakArgs` gives the command's arguments (for a dropped file its encoding, which takes a
  // while for a big one): the tab is busy from the start, so that a second file or a second
  // change event meanwhile starts no second read.
  async function lezen(maakArgs) {
    bezig = true;
    im.bezigTekst = t('Lezen…', 'Reading…', 'Lesen…');
    im.fout = '';
    teken();
    try {
      const a = await invoke('uitwissel_lees', { ...(await maakArgs()), taal: TAAL });
      bezig = false;
      im.bezigTekst = '';
      if (a) bestandGelezen(a); else teken();  // a cancelled dialog keeps what was shown
    } catch (e) {
      bezig = false;
      im.bezigTekst = '';
      im.fout = tekstVan(e);
      teken();
    }
  }

  const EXCEL = /\.(xlsx|xlsm)$/i;
  // The file's bytes as base64, by the browser's own encoder (a data URL without its head).
  const base64 = bestand => new Promise((klaar, mis) => {
    const r = new FileReader();
    r.onload = () => klaar(String(r.result).slice(String(r.result).indexOf(',') + 1));
    r.onerror = () => mis(r.error);
    r.readAsDataURL(bestand);
  });
  async function bestandOntvangen(bestand) {
    if (!bestand) return;
    if (!EXCEL.test(bestand.name)) {
      im.fout = t('Sleep een Excel-bestand (.xlsx).', 'Drop an Excel file (.xlsx).', 'Ziehen Sie eine Excel-Datei (.xlsx) hierher.');
      teken();
      return;
    }
    await lezen(async () => ({ data: await base64(bestand), naam: bestand.name }));
  }

  function laten(e) {
    if (!e.target.closest('.uitw-sleep')) return;
    e.preventDefault();
    if (bezig || !im) return;
    const f = e.dataTransfer && e.dataTransfer.files ? e.dataTransfer.files[0] : null;
    bestandOntvangen(f);
  }
  // A chosen workbook comes from the program's own open dialog and is read where it lies: its
  // bytes never cross the page.
  const bestandKiezen = () => lezen(() => ({}));

  async function voorbeeldOpslaan() {
    try {
      const r = await invoke('uitwissel_excel', { opdracht: 'import_voorbeeld', args: { soort: im.soort }, taal: TAAL });
      if (r && r.pad) toast(t('Opgeslagen: {p}', 'Saved: {p}', 'Gespeichert: {p}', { p: r.pad }), 4000);
    } catch (e) {
      im.fout = tekstVan(e);
      teken();
    }
  }

  // ---- importing: step 2, linking the columns -----------------------------------------------

  async function kolommenHerkennen() {
    const staat = im;
    try {
      const [v, h] = await Promise.all([api('import_velden', { soort: im.soort }),
        api('import_herken', { soort: im.soort, kop: kopRij() })]);
      if (im !== staat) return;
      im.velden = Array.isArray(v && v.velden) ? v.velden : [];
      im.kolommen = h && h.kolommen && typeof h.kolommen === 'object' ? { ...h.kolommen } : {};
    } catch (e) {
      if (im !== staat) return;
      im.fout = tekstVan(e);
    }
    teken();
  }

  // A changed link, sheet, header box or kind drops the check and the row choices.
  function importWijziging(v) {
    const k = v.dataset.im;
    if (k === 'soort') {
      im.soort = v.value;
      im.controle = null;
      im.acties = {};
      if (im.bladen.length) kolommenHerkennen();
    } else if (k === 'blad') {
      im.blad = Number(v.value) || 0;
      bladMaat();
      im.controle = null;
      im.acties = {};
      kolommenHerkennen();
    } else if (k === 'kop') {
      im.kop = v.checked;
      im.controle = null;
      im.acties = {};
      kolommenHerkennen();
    } else if (k === 'kolom') {
      const kolom = Number(v.dataset.kolom);
      for (const [veld, i] of Object.entries(im.kolommen || {})) if (i === kolom) delete im.kolommen[veld];
      if (v.value) im.kolommen[v.value] = kolom;
      im.controle = null;
      im.acties = {};
      koppelingenBijwerken();
      return;
    } else if (k === 'dubbel') {
      im.dubbel = v.value;
      im.acties = {};
      if (im.controle) { controleren(); return; }
    } else if (k === 'actie') {
      im.acties[v.dataset.rij] = v.value;
      controleren();
      return;
    } else if (k === 'backup') {
      im.metBackup = v.checked;
    }
    teken();
  }

  // A changed link, drawn in place: the link table of a wide sheet holds thousands of options,
  // so only the selects, their help lines and the check below change.
  function koppelingenBijwerken() {
    const veldVan = {};
    for (const [veld, i] of Object.entries(im.kolommen)) veldVan[i] = veld;
    const uitleg = Object.fromEntries(im.velden.map(v => [v.sleutel, v.uitleg]));
    for (const sel of dlg.body.querySelectorAll('[data-im=kolom]')) {
      const veld = veldVan[sel.dataset.kolom] || '';
      if (sel.value !== veld) sel.value = veld;
      const regel = sel.parentElement.querySelector('.uitw-uitleg');
      if (regel) { regel.textContent = veld ? String(uitleg[veld] ?? '') : ''; regel.hidden = !regel.textContent; }
    }
    const oud = dlg.body.querySelector('[data-stap="3"]');
    const vier = dlg.body.querySelector('[data-stap="4"]');
    if (vier) vier.remove();
    if (oud) {
      const houder = document.createElement('div');
      zetHtml(houder, controleStap());
      oud.replaceWith(houder.firstElementChild);
    }
  }

  const importArgs = () => ({
    soort: im.soort, kolommen: im.kolommen || {}, kop: im.kop, rijen: rijenNu(), dubbel: im.dubbel, acties: im.acties, bestand: im.bestand,
  });

  // ---- importing: step 3, the check; step 4, the import -------------------------------------

  async function controleren() {
    const staat = im;
    bezig = true;
    im.bezigTekst = t('Controleren…', 'Checking…', 'Prüfen…');
    im.fout = '';
    teken();
    try {
      const c = await api('import_controle', importArgs());
      if (im === staat) im.controle = c || {};
    } catch (e) {
      if (im === staat) { im.controle = null; im.fout = tekstVan(e); }
    }
    bezig = false;
    if (im === staat) { im.bezigTekst = ''; teken(); }
  }

  // The import starts only after the user confirmed it, and that says whether a backup is made
  // first: without one the import cannot be undone.
  async function importeren() {
    const staat = im;
    const metBackup = staat.metBackup && !geenBackup();
    const c = staat.controle || {};
    const telling = { n: intFmt(c.nieuw || 0), b: intFmt(c.bijwerken || 0), o: intFmt(c.overslaan || 0) };
    const ja = await bevestig(metBackup
      ? t('De rijen worden nu ingelezen: {n} nieuw, {b} bijwerken, {o} overslaan. Eerst wordt een backup gemaakt; daarmee maak je de import zo nodig ongedaan.',
        'The rows are now read in: {n} new, {b} update, {o} skip. A backup is made first; with it you can undo the import if needed.',
        'Die Zeilen werden jetzt eingelesen: {n} neu, {b} aktualisieren, {o} überspringen. Zuerst wird eine Sicherung erstellt; damit können Sie den Import bei Bedarf rückgängig machen.', telling)
      : t('De rijen worden nu ingelezen zonder backup vooraf: {n} nieuw, {b} bijwerken, {o} overslaan. Deze import kun je niet ongedaan maken.',
        'The rows are now read in without a backup first: {n} new, {b} update, {o} skip. You cannot undo this import.',
        'Die Zeilen werden jetzt ohne vorherige Sicherung eingelesen: {n} neu, {b} aktualisieren, {o} überspringen. Diesen Import können Sie nicht rückgängig machen.', telling),
    metBackup ? { ja: t('Importeren', 'Import', 'Importieren') } : { ja: t('Zonder backup importeren', 'Import without a backup', 'Ohne Sicherung importieren'), gevaar: true });
    if (!ja || im !== staat || bezig) return;
    bezig = true;
    im.fout = '';
    im.backup = null;
    im.bezigTekst = metBackup ? t('Backup maken…', 'Making a backup…', 'Sicherung wird erstellt…') : t('Importeren…', 'Importing…', 'Importieren…');
    teken();
    try {
      if (metBackup) {
        const b = await invoke('backup_nu', { taal: TAAL });
        staat.backup = b && b.bestand ? String(b.bestand) : null;
        staat.bezigTekst = t('Importeren…', 'Importing…', 'Importieren…');
        if (im === staat) teken();
      }
      const args = importArgs();
      staat.rapport = await api('import_uitvoeren', args);
    } catch (e) {
      staat.fout = tekstVan(e);
    }
    bezig = false;
    staat.bezigTekst = '';
    if (im === staat) teken();
  }

  const ACTIEWOORDEN = {
    nieuw: ['Nieuw', 'New', 'Neu'], bijwerken: ['Bijwerken', 'Update', 'Aktualisieren'], overslaan: ['Overslaan', 'Skip', 'Überspringen'],
  };
  const actieWoord = a => (ACTIEWOORDEN[a] ? tt(ACTIEWOORDEN[a]) : String(a ?? ''));
  const meldingen = r => (Array.isArray(r.meldingen) ? r.meldingen : []).map(String).join(' ');

  async function rapportOpslaan() {
    const r = im.rapport || {};
    const rijen = (Array.isArray(r.rijen) ? r.rijen : []).map(x => [Number(x.rij) || null, String(x.naam ?? ''), actieWoord(x.actie), meldingen(x)]);
    const werkmap = {
      bladen: [{
        naam: t('Importrapport', 'Import report', 'Importbericht'),
        kolommen: [{ titel: t('Rij', 'Row', 'Zeile'), soort: 'getal' }, { titel: t('Naam', 'Name', 'Name') },
          { titel: t('Actie', 'Action', 'Aktion') }, { titel: t('Meldingen', 'Messages', 'Meldungen'), breedte: 60 }],
        rijen,
      }],
    };
    try {
      const naam = t('Importrapport', 'Import report', 'Importbericht') + ' ' + (im.bestand || '').replace(/\.[^.]*$/, '');
      const p = await invoke('excel_bewaar', { naam, werkmap, taal: TAAL });
      if (p) { im.melding = t('Opgeslagen: {p}', 'Saved: {p}', 'Gespeichert: {p}', { p }); teken(); }
    } catch (e) {
      im.fout = tekstVan(e);
      teken();
    }
  }

  async function ongedaanMaken() {
    if (!im.backup) return;
    const ja = await weggooiVraag(t('Ongedaan maken', 'Undo', 'Rückgängig machen'), { tekst: t('De database gaat terug naar de backup van vlak voor deze import. Het programma start daarna opnieuw.',
      'The database goes back to the backup made just before this import. The program then restarts.',
      'Die Datenbank wird auf die Sicherung von kurz vor diesem Import zurückgesetzt. Das Programm startet danach neu.'), ja: t('Ongedaan maken', 'Undo', 'Rückgängig machen') });
    if (!ja || !im) return;
    try {
      await invoke('backup_terugzetten', { naam: im.backup.split(/[\\/]/).pop(), taal: TAAL });
    } catch (e) {
      im.fout = tekstVan(e);
      teken();
    }
  }

  // ---- drawing ------------------------------------------------------------------------------

  function teken() {
    if (!dlg) return;
    zetHtml(dlg.titel, html`<div>${t('Importeren en exporteren', 'Import and export', 'Importieren und exportieren')}</div><div class="dlg-sub uitw-sub">${
      t('Klanten en producten inlezen uit Excel; gegevens naar Excel of UBL', 'Read customers and products from Excel; data to Excel or UBL', 'Kunden und Produkte aus Excel einlesen; Daten nach Excel oder UBL')}</div>`);
    dlg.kruis.title = t('Sluiten (Esc)', 'Close (Esc)', 'Schließen (Esc)');
    const tabKnop = (k, n) => html`<button type="button" class="uitw-tab${tab === k ? ' actief' : ''}" data-act="tab" data-tab="${k}" aria-selected="${String(tab === k)}">${tt(n)}</button>`;
    zetHtml(dlg.body, html`<div class="uitw-tabs" role="tablist">${tabKnop('import', ['Importeren', 'Import', 'Importieren'])}${tabKnop('export', ['Exporteren', 'Export', 'Exportieren'])}</div><div class="uitw-inhoud" data-tab="${tab}">${tab === 'export' ? exportHtml() : importHtml()}</div>`);
    datumveldenMaken(dlg.body);
    const houder = dlg.body.querySelector('#uitwRapportGrid');
    if (houder) rapportGrid(houder);
    const controle = dlg.body.querySelector('#uitwControleGrid');
    if (controle) controleGrid(controle);
  }

  // The checked rows, each with its action to choose; in the shell's list for the same reason.
  function controleGrid(houder) {
    const lijst = v => (Array.isArray(v) ? v.map(String) : []);
    const grid = new Grid(houder, {
      id: 'uitwisselcontrole', key: 'rij',
      columns: [
        { field: 'rij', title: t('Rij', 'Row', 'Zeile'), type: 'int', width: 60, align: 'num' },
        { field: 'naam', title: t('Naam', 'Name', 'Name'), width: 280 },
        {
          field: 'actie', title: t('Actie', 'Action', 'Aktion'), width: 140,
          html: r => html`<select class="fld" data-im="actie" data-rij="${r.rij}">${r.keuzes.map(a =>
            html`<option value="${a}"${a === r.actie ? veilig(' selected') : ''}>${actieWoord(a)}</option>`)}</select>`,
        },
        {
          field: 'meldingen', title: t('Meldingen', 'Messages', 'Meldungen'), width: 420,
          html: r => html`${r.fouten.map(f => html`<span class="err">${f} </span>`)}${r.letOp.map(f => html`<span class="muted">${f} </span>`)}`,
        },
      ],
    });
    const rijen = Array.isArray(im.controle.rijen) ? im.controle.rijen : [];
    grid.setData(rijen.map(r => {
      const fouten = lijst(r.fouten), letOp = lijst(r.letOp);
      return {
        rij: Number(r.rij) || 0, naam: String(r.naam ?? ''), actie: r.actie, fouten, letOp,
        keuzes: fouten.length ? ['overslaan'] : r.gevonden ? ['bijwerken', 'nieuw', 'overslaan'] : ['nieuw', 'overslaan'],
        meldingen: [...fouten, ...letOp].join(' '),
      };
    }));
  }

  // The report in the shell's list, which draws only the rows in sight: an import may have
  // tens of thousands of rows.
  function rapportGrid(houder) {
    const grid = new Grid(houder, {
      id: 'uitwisselrapport', key: 'rij',
      columns: [
        { field: 'rij', title: t('Rij', 'Row', 'Zeile'), type: 'int', width: 60, align: 'num' },
        { field: 'naam', title: t('Naam', 'Name', 'Name'), width: 280 },
        { field: 'actie', title: t('Actie', 'Action', 'Aktion'), width: 110 },
        { field: 'meldingen', title: t('Meldingen', 'Messages', 'Meldungen'), width: 420 },
      ],
    });
    const rijen = Array.isArray(im.rapport.rijen) ? im.rapport.rijen : [];
    grid.setData(rijen.map(x => ({ rij: Number(x.rij) || 0, naam: String(x.naam ?? ''), actie: actieWoord(x.actie), meldingen: meldingen(x) })));
  }

  function exportHtml() {
    const lijst = soortenGetoond();
    if (!lijst.length || !ex.soort) return html`<p class="uitw-niets">${t('Je rol mag niets exporteren.', 'Your role may not export anything.', 'Ihre Rolle darf nichts exportieren.')}</p>`;
    const gekozen = SOORTEN.find(s => s[0] === ex.soort) || lijst[0];
    const k = ex.keuzes || {};
    const delen = [html`<h3>${tt(gekozen[2])}</h3><p class="muted">${tt(gekozen[3])}</p>`];
    if (ex.fout) delen.push(html`<div class="uitw-fout" role="alert">${ex.fout}</div>`);
    if (!ZONDER_PERIODE.has(ex.soort)) {
      delen.push(html`<div class="uitw-velden"><label>${t('Periode', 'Period', 'Zeitraum')}<select class="fld" data-ex="periode">${PERIODES.map(([p, n]) =>
        html`<option value="${p}"${p === ex.periode ? veilig(' selected') : ''}>${tt(n)}</option>`)}</select></label><label>${
        t('Van', 'From', 'Von')}<input class="fld" type="date" data-ex="van" data-sleutel="ex-van" value="${ex.van}"></label><label>${
        t('Tot en met', 'Up to and including', 'Bis einschließlich')}<input class="fld" type="date" data-ex="tot" data-sleutel="ex-tot" value="${ex.tot}"></label></div>`);
      if (ex.soort === 'betalingen') delen.push(html`<p class="muted">${t('Op de datum van betalen.', 'By the payment date.', 'Nach Zahlungsdatum.')}</p>`);
    }
    const bedrijven = Array.isArray(k.bedrijven) ? k.bedrijven : [];
    if (bedrijven.length > 1) {
      delen.push(html`<div class="uitw-velden"><label>${t('Bedrijf', 'Company', 'Firma')}<select class="fld" data-ex="bedrijf"><option value="0">${t('Alle bedrijven', 'All companies', 'Alle Firmen')}</option>${
        bedrijven.map(b => html`<option value="${b.id}"${Number(b.id) === Number(ex.bedrijf) ? veilig(' selected') : ''}>${b.naam}</option>`)}</select></label></div>`);
    }
    if (DOCUMENTEN.has(ex.soort)) {
      delen.push(html`<label class="uitw-vink"><input type="checkbox" data-ex="uitgebreid"${ex.uitgebreid ? veilig(' checked') : ''}> ${
        t('Uitgebreid: ook een blad met alle regels', 'Extended: also a sheet with all lines', 'Ausführlich: auch ein Blatt mit allen Positionen')}</label>`);
    }
    if (ex.soort === 'facturen') {
      const st = [['', ['Alle', 'All', 'Alle']], ['open', ['Nog niet (helemaal) betaald', 'Not (fully) paid yet', 'Noch nicht (vollständig) bezahlt']], ['betaald', ['Betaald', 'Paid', 'Bezahlt']]];
      delen.push(html`<div class="uitw-velden"><label>${t('Welke facturen', 'Which invoices', 'Welche Rechnungen')}<select class="fld" data-ex="status">${
        st.map(([w, n]) => html`<option value="${w}"${w === ex.status ? veilig(' selected') : ''}>${tt(n)}</option>`)}</select></label></div>`);
    }
    if (ex.soort === 'betalingen' && ex.keuzes) {
      const wijzen = Array.isArray(k.betaalwijzen) ? k.betaalwijzen : [];
      delen.push(html`<div class="uitw-velden"><label>${t('Betaalwijze', 'Payment method', 'Zahlungsart')}<select class="fld" data-ex="betaalwijze"><option value="">${
        t('Alle betaalwijzen', 'All payment methods', 'Alle Zahlungsarten')}</option>${wijzen.map(w => html`<option value="${w}"${String(w) === ex.betaalwijze ? veilig(' selected') : ''}>${w}</option>`)}</select></label></div>`);
    }
    if (ex.soort === 'ubl') {
      delen.push(html`<p class="muted">${t('Eén XML-bestand per factuur (ook creditfacturen), precies zoals hij via PEPPOL verstuurd wordt. Facturen die geen geldige e-factuur kunnen worden (bijvoorbeeld een klant zonder btw- of KvK-nummer) worden overgeslagen; je ziet waarom.',
        'One XML file per invoice (credit notes too), exactly as it is sent via PEPPOL. Invoices that cannot become a valid e-invoice (for example a customer without a VAT or CoC number) are skipped; you will see why.',
        'Eine XML-Datei pro Rechnung (auch Gutschriften), genau so, wie sie über PEPPOL versendet wird. Rechnungen, die keine gültige E-Rechnung werden können (zum Beispiel ein Kunde ohne USt-IdNr. oder Handelsregisternummer), werden übersprungen; Sie sehen den Grund.')}</p>`);
    }
    const geenUren = ex.soort === 'uren' && ex.keuzes && k.uren === false;
    if (geenUren) delen.push(html`<div class="uitw-fout uitw-geenuren">${t('Deze database heeft nog geen uren en ritten.', 'This database does not have hours and trips yet.', 'Diese Datenbank hat noch keine Stunden und Fahrten.')}</div>`);
    const knopTekst = ex.soort === 'ubl' ? t('UBL-bestanden opslaan…', 'Save UBL files…', 'UBL-Dateien speichern…') : t('Naar Excel…', 'To Excel…', 'Nach Excel…');
    delen.push(html`<div class="uitw-knoppen"><button type="button" class="btn primary" id="uitwExporteer" data-act="exporteer"${bezig || geenUren ? veilig(' disabled') : ''}>${knopTekst}</button>${
      DOCUMENTEN.has(ex.soort) ? html`<button type="button" class="btn" id="uitwReeks" data-act="reeks"${bezig ? veilig(' disabled') : ''}>${t('Afdrukken in een reeks…', 'Print as a batch…', 'Als Serie drucken…')}</button>` : ''}${
      ex.bezigTekst ? html`<span class="uitw-bezig"><span class="spin"></span> ${ex.bezigTekst}</span>` : ''}</div>`);
    if (DOCUMENTEN.has(ex.soort)) {
      delen.push(html`<p class="muted uitw-klein">${t('Dit is hetzelfde venster als Reeks in de knoppenbalk, al ingevuld met deze periode.', 'This is the same window as Batch in the toolbar, already filled in with this period.', 'Das ist dasselbe Fenster wie Serie in der Symbolleiste, bereits mit diesem Zeitraum ausgefüllt.')}</p>`);
    }
    if (ex.klaar && ex.klaar.soort === ex.soort) delen.push(uitkomstHtml(ex.klaar));
    return html`<div class="uitw-export"><div class="uitw-soorten">${lijst.map(([s, , titel, sub]) =>
      html`<button type="button" class="uitw-soort${s === ex.soort ? ' actief' : ''}" data-act="soort" data-soort="${s}"><b>${tt(titel)}</b><small>${tt(sub)}</small></button>`)}</div><div class="uitw-rechts">${delen}</div></div>`;
  }

  function uitkomstHtml(k) {
    if (!k.ubl) return html`<div class="uitw-ok" id="uitwKlaar">${t('Opgeslagen: {p}', 'Saved: {p}', 'Gespeichert: {p}', { p: k.pad })}</div>`;
    const r = k.ubl, delen = [];
    const n = Number(r.aantal) || 0;
    if (n > 0) {
      delen.push(html`<div class="uitw-ok" id="uitwKlaar">${t('{n} UBL-bestanden opgeslagen in {m}.', '{n} UBL files saved in {m}.', '{n} UBL-Dateien gespeichert in {m}.', { n, m: r.map })} <button type="button" class="btn small" data-act="maptonen">${t('Map tonen', 'Show folder', 'Ordner anzeigen')}</button></div>`);
    } else {
      delen.push(html`<div class="uitw-fout" id="uitwKlaar">${r.geannuleerd ? t('Geen map gekozen; er is niets opgeslagen.', 'No folder chosen; nothing was saved.', 'Kein Ordner gewählt; es wurde nichts gespeichert.')
        : t('Er zijn geen facturen om op te slaan.', 'There are no invoices to save.', 'Es gibt keine Rechnungen zum Speichern.')}</div>`);
    }
    const over = Array.isArray(r.overgeslagen) ? r.overgeslagen : [];
    if (over.length) {
      delen.push(html`<div class="sublbl">${t('Overgeslagen ({n})', 'Skipped ({n})', 'Übersprungen ({n})', { n: over.length })}</div><table class="uitw-tabel uitw-overgeslagen"><thead><tr><th>${
        t('Factuur', 'Invoice', 'Rechnung')}</th><th>${t('Klant', 'Customer', 'Kunde')}</th><th>${t('Reden', 'Reason', 'Grund')}</th></tr></thead><tbody>${
        over.map(o => html`<tr><td>${o && o.nummer}</td><td>${o && o.klant}</td><td>${o && o.reden}</td></tr>`)}</tbody></table>`);
    }
    return html`${delen}`;
  }

  const stap = (n, titel, inhoud) => html`<section class="uitw-stap" data-stap="${n}"><h4><span class="uitw-nr">${n}</span> ${titel}</h4>${inhoud}</section>`;
  const controleStap = () => stap(3, t('Controleren', 'Check', 'Prüfen'), controleHtml());

  // The import tab: numbered steps, each shown once the one before it is done.
  function importHtml() {
    const delen = [];
    const soortKeuze = html`<label>${t('Wat lees je in?', 'What are you reading in?', 'Was lesen Sie ein?')}<select class="fld" data-im="soort">${
      [['klanten', ['Klanten', 'Customers', 'Kunden']], ['producten', ['Producten', 'Products', 'Produkte']]].filter(([s]) => mag(s, 2)).map(([s, n]) =>
        html`<option value="${s}"${s === im.soort ? veilig(' selected') : ''}>${tt(n)}</option>`)}</select></label>`;
    const b = bladNu();
    const stap1 = [html`<div class="uitw-velden">${soortKeuze}<button type="button" class="btn small" data-act="voorbeeld">${t('Voorbeeldbestand…', 'Example file…', 'Beispieldatei…')}</button></div>`,
      html`<div class="uitw-sleep"><span>${t('Sleep een Excel-bestand hierheen', 'Drop an Excel file here', 'Ziehen Sie eine Excel-Datei hierher')}</span> <button type="button" class="btn" data-act="kiesbestand">${
        t('Excel-bestand kiezen…', 'Choose Excel file…', 'Excel-Datei wählen…')}</button></div>`];
    if (im.bezigTekst && !im.bladen.length) stap1.push(html`<p class="uitw-bezig"><span class="spin"></span> ${im.bezigTekst}</p>`);
    if (im.fout && !im.bladen.length) stap1.push(html`<div class="uitw-fout" role="alert">${im.fout}</div>`);
    if (b) {
      stap1.push(html`<p class="uitw-bestand"><b>${im.bestand}</b>${im.bladen.length > 1 ? html` <select class="fld" data-im="blad">${im.bladen.map((x, i) =>
        html`<option value="${i}"${i === im.blad ? veilig(' selected') : ''}>${x.naam} (${intFmt(x.rijen.length)})</option>`)}</select>` : html` · <span class="uitw-bladnaam">${b.naam}</span>`}</p>`);
      stap1.push(html`<label class="uitw-vink"><input type="checkbox" data-im="kop"${im.kop ? veilig(' checked') : ''}> ${t('De eerste rij bevat de kolomnamen', 'The first row contains the column names', 'Die erste Zeile enthält die Spaltennamen')}</label>`);
      stap1.push(voorbeeldHtml(b));
    }
    delen.push(stap(1, t('Bestand', 'File', 'Datei'), html`${stap1}`));
    if (b && im.kolommen && im.velden) {
      delen.push(stap(2, t('Kolommen koppelen', 'Link the columns', 'Spalten zuordnen'), koppelHtml()));
      delen.push(controleStap());
      if (im.controle || im.rapport) delen.push(stap(4, t('Importeren', 'Import', 'Importieren'), uitvoerHtml()));
    }
    if (im.fout && im.bladen.length) delen.push(html`<div class="uitw-fout" role="alert" id="uitwImportFout">${im.fout}</div>`);
    return html`<div class="uitw-import">${delen}</div>`;
  }

  const VOORBEELD_RIJEN = 9;
  // What the reader left out of the sheet, by the limit that cut it: rows past the 50,000th,
  // columns past GR (a sheet that only says it was cut is one of rows).
  function afkapping(b) {
    if (!b.afgekapt) return '';
    const kolommen = b.afgekaptKolommen === true, rijen = b.afgekaptRijen === true || !kolommen;
    return html`${rijen ? html`<div class="uitw-fout">${t('Het bestand is groter dan 50.000 rijen; de rest wordt niet gelezen.', 'The file has more than 50,000 rows; the rest is not read.', 'Die Datei hat mehr als 50.000 Zeilen; der Rest wird nicht gelesen.')}</div>` : ''}${
      kolommen ? html`<div class="uitw-fout">${t('Het bestand heeft meer dan 200 kolommen; de kolommen na GR worden niet gelezen.', 'The file has more than 200 columns; the columns after GR are not read.', 'Die Datei hat mehr als 200 Spalten; die Spalten nach GR werden nicht gelesen.')}</div>` : ''}`;
  }
  function voorbeeldHtml(b) {
    const rijen = b.rijen;
    const gevuld = im.maat.gevuld - (im.kop && rijGevuld(rijen[0]) ? 1 : 0);
    const n = breedte();
    const getoond = rijen.slice(0, VOORBEELD_RIJEN);
    return html`<p class="uitw-telling">${t('{n} rijen met gegevens. De eerste rijen:', '{n} rows of data. The first rows:', '{n} Zeilen mit Daten. Die ersten Zeilen:', { n: intFmt(gevuld) })}</p>${
      afkapping(b)}<div class="uitw-schuif"><table class="uitw-tabel uitw-voorbeeld"><thead><tr><th></th>${
      Array.from({ length: n }, (_, i) => html`<th>${kolomLetter(i)}</th>`)}</tr></thead><tbody>${getoond.map((r, ri) =>
      html`<tr class="${ri === 0 && im.kop ? 'uitw-kop' : null}"><th>${ri + 1}</th>${Array.from({ length: n }, (_, i) => html`<td>${celTekst(Array.isArray(r) ? r[i] : null)}</td>`)}</tr>`)}</tbody></table></div>`;
  }

  function koppelHtml() {
    const kop = kopRij();
    const velden = im.velden;
    const veldVan = {};
    for (const [veld, i] of Object.entries(im.kolommen)) veldVan[i] = veld;
    const eerste = rijenNu()[im.kop ? 1 : 0] || [];
    const groepen = [];
    for (const v of velden) {
      let g = groepen.find(x => x.naam === v.groep);
      if (!g) { g = { naam: v.groep, velden: [] }; groepen.push(g); }
      g.velden.push(v);
    }
    const uitleg = Object.fromEntries(velden.map(v => [v.sleutel, v.uitleg]));
    return html`<p class="muted">${t('Kies per kolom welk veld het is; kolommen zonder veld worden niet ingelezen.', 'Choose for each column which field it is; columns without a field are not read.', 'Wählen Sie für jede Spalte das Feld; Spalten ohne Feld werden nicht eingelesen.')}</p><div class="uitw-schuif uitw-koppel"><table class="uitw-tabel"><thead><tr><th>${
      t('Kolom', 'Column', 'Spalte')}</th><th>${t('Voorbeeld', 'Example', 'Beispiel')}</th><th>${t('Veld', 'Field', 'Feld')}</th></tr></thead><tbody>${
      Array.from({ length: breedte() }, (_, i) => {
        const naam = leeg(kop[i]) ? t('Kolom {k}', 'Column {k}', 'Spalte {k}', { k: kolomLetter(i) }) : celTekst(kop[i]);
        const veld = veldVan[i] || '';
        return html`<tr><td>${naam}</td><td class="muted">${celTekst(eerste[i])}</td><td><select class="fld" data-im="kolom" data-kolom="${i}"><option value="">${
          t('— niet inlezen —', '— do not read —', '— nicht einlesen —')}</option>${groepen.map(g => html`<optgroup label="${g.naam}">${g.velden.map(v =>
          html`<option value="${v.sleutel}"${v.sleutel === veld ? veilig(' selected') : ''}>${v.naam}</option>`)}</optgroup>`)}</select>${
          html`<div class="muted uitw-klein uitw-uitleg"${veld && uitleg[veld] ? '' : veilig(' hidden')}>${veld ? uitleg[veld] : ''}</div>`}</td></tr>`;
      })}</tbody></table></div>`;
  }

  function controleHtml() {
    const DUBBEL = [['bijwerken', ['Bestaande bijwerken', 'Update existing ones', 'Vorhandene aktualisieren']], ['overslaan', ['Bestaande overslaan', 'Skip existing ones', 'Vorhandene überspringen']],
      ['nieuw', ['Altijd nieuw toevoegen', 'Always add as new', 'Immer neu hinzufügen']]];
    const delen = [html`<div class="uitw-velden"><label>${t('Als een rij al bestaat', 'When a row already exists', 'Wenn eine Zeile schon existiert')}<select class="fld" data-im="dubbel">${
      DUBBEL.map(([d, n]) => html`<option value="${d}"${d === im.dubbel ? veilig(' selected') : ''}>${tt(n)}</option>`)}</select></label><button type="button" class="btn" data-act="controleer" id="uitwControleer"${bezig ? veilig(' disabled') : ''}>${
      t('Controleren', 'Check', 'Prüfen')}</button>${im.bezigTekst && !im.rapport ? html`<span class="uitw-bezig"><span class="spin"></span> ${im.bezigTekst}</span>` : ''}</div>`];
    const c = im.controle;
    if (c) {
      delen.push(html`<p class="uitw-telling" id="uitwTelling">${t('{t} rijen: {n} nieuw, {b} bijwerken, {o} overslaan; {f} met fouten, {l} om op te letten.',
        '{t} rows: {n} new, {b} update, {o} skip; {f} with errors, {l} to note.', '{t} Zeilen: {n} neu, {b} aktualisieren, {o} überspringen; {f} mit Fehlern, {l} zu beachten.',
        { t: intFmt(c.totaal || 0), n: intFmt(c.nieuw || 0), b: intFmt(c.bijwerken || 0), o: intFmt(c.overslaan || 0), f: intFmt(c.fouten || 0), l: intFmt(c.letOp || 0) })}</p>`);
      delen.push(html`<div class="uitw-controle" id="uitwControleGrid"></div>`);
    }
    return html`${delen}`;
  }

  function uitvoerHtml() {
    const r = im.rapport;
    if (!r) {
      const belet = geenBackup();
      return html`<label class="uitw-vink"><input type="checkbox" data-im="backup" id="uitwBackup"${!belet && im.metBackup ? veilig(' checked') : ''}${belet || bezig ? veilig(' disabled') : ''}> ${
        t('Eerst een backup maken; daarmee maak je de import zo nodig ongedaan', 'Make a backup first; with it you can undo the import if needed', 'Zuerst eine Sicherung erstellen; damit können Sie den Import bei Bedarf rückgängig machen')}</label>${
        belet ? html`<p class="muted uitw-klein" id="uitwGeenBackup">${belet}</p>` : ''}<div class="uitw-knoppen"><button type="button" class="btn primary" data-act="importeer" id="uitwImporteer"${bezig ? veilig(' disabled') : ''}>${
        t('Importeren', 'Import', 'Importieren')}</button>${im.bezigTekst ? html`<span class="uitw-bezig"><span class="spin"></span> ${im.bezigTekst}</span>` : ''}</div>`;
    }
    return html`<div class="uitw-ok" id="uitwRapport">${t('Klaar: {n} nieuw, {b} bijgewerkt, {o} overgeslagen.', 'Done: {n} new, {b} updated, {o} skipped.', 'Fertig: {n} neu, {b} aktualisiert, {o} übersprungen.',
      { n: intFmt(r.nieuw || 0), b: intFmt(r.bijgewerkt || 0), o: intFmt(r.overgeslagen || 0) })}</div>${im.melding ? html`<p class="muted uitw-melding">${im.melding}</p>` : ''}<div class="uitw-rapport" id="uitwRapportGrid"></div><div class="uitw-knoppen"><button type="button" class="btn" data-act="rapport" id="uitwRapportOpslaan">${
      t('Rapport opslaan…', 'Save report…', 'Bericht speichern…')}</button>${im.backup ? html`<button type="button" class="btn" data-act="ongedaan" id="uitwOngedaan">${t('Ongedaan maken', 'Undo', 'Rückgängig machen')}</button>` : ''}<button type="button" class="btn" data-act="opnieuw">${
      t('Nog een bestand', 'Another file', 'Noch eine Datei')}</button></div>`;
  }

  // ---- the top-bar button -------------------------------------------------------------------

  function knopMaken() {
    const plek = document.querySelector('#kop .kop-rechts') || $('kop') || document.body;
    const knop = document.createElement('button');
    knop.id = 'btnUitwissel';
    knop.className = 'btn small';
    knop.textContent = t('Import en export', 'Import and export', 'Import und Export');
    knop.onclick = () => open();
    plek.prepend(knop);
  }
  knopMaken();

  const stijl = document.createElement('style');
  stijl.id = 'uitw-stijl';
  stijl.textContent = `
#uitwDlg { width: min(980px, 96vw); }
#uitwDlg .uitw-sub { font-size: 12px; font-weight: normal; margin: 2px 0 0; }
#uitwDlg .uitw-tabs { display: flex; gap: 4px; border-bottom: 1px solid var(--lijn); margin-bottom: 10px; }
#uitwDlg .uitw-tab { font: inherit; background: none; border: 0; border-bottom: 2px solid transparent; padding: 6px 12px; cursor: pointer; color: var(--tekst); }
#uitwDlg .uitw-tab.actief { border-bottom-color: var(--accent); font-weight: bold; }
#uitwDlg .uitw-export { display: grid; grid-template-columns: 260px 1fr; gap: 14px; min-height: 380px; }
#uitwDlg .uitw-soorten { display: flex; flex-direction: column; gap: 3px; }
#uitwDlg .uitw-soort { text-align: left; font: inherit; color: var(--tekst); background: var(--paneel); border: 1px solid var(--lijn); border-radius: var(--rond); padding: 5px 9px; cursor: pointer; }
#uitwDlg .uitw-soort small { display: block; color: var(--zacht); font-size: 11px; }
#uitwDlg .uitw-soort.actief { border-color: var(--accent); background: var(--focus); }
#uitwDlg .uitw-rechts { min-width: 0; }
#uitwDlg .uitw-rechts h3 { margin: 0 0 2px; }
#uitwDlg .uitw-tabel.uitw-overgeslagen td { white-space: normal; overflow-wrap: anywhere; }
#uitwDlg .uitw-velden { display: flex; flex-wrap: wrap; gap: 10px; align-items: flex-end; margin: 8px 0; }
#uitwDlg .uitw-velden label { display: flex; flex-direction: column; gap: 2px; font-size: 12px; }
#uitwDlg .uitw-vink { display: block; margin: 8px 0; }
#uitwDlg .uitw-knoppen { display: flex; gap: 8px; align-items: center; margin: 12px 0 4px; }
#uitwDlg .uitw-klein { font-size: 12px; }
#uitwDlg .uitw-ok, #uitwDlg .uitw-fout { border-radius: var(--rond); padding: 8px 10px; margin: 8px 0; border: 1px solid; word-break: break-all; }
#uitwDlg .uitw-ok { border-color: var(--groen); background: rgba(46, 125, 50, .08); }
#uitwDlg .uitw-fout { border-color: var(--rood); background: rgba(198, 40, 40, .08); }
#uitwDlg .uitw-tabel { border-collapse: collapse; font-size: 12px; width: 100%; }
#uitwDlg .uitw-tabel th, #uitwDlg .uitw-tabel td { border: 1px solid var(--lijn); padding: 2px 6px; text-align: left; white-space: nowrap; }
#uitwDlg .uitw-tabel thead th { background: var(--paneel); }
#uitwDlg .uitw-voorbeeld tr.uitw-kop td { font-weight: bold; }
#uitwDlg .uitw-schuif { overflow: auto; max-height: 260px; }
#uitwDlg .uitw-stap { border-top: 1px solid var(--lijn); padding: 6px 0; }
#uitwDlg .uitw-stap h4 { margin: 4px 0 6px; }
#uitwDlg .uitw-nr { display: inline-block; width: 20px; height: 20px; line-height: 20px; border-radius: 50%; background: var(--accent); color: #fff; text-align: center; font-size: 12px; }
#uitwDlg .uitw-sleep { border: 2px dashed var(--lijn); border-radius: var(--rond); padding: 16px; text-align: center; margin: 6px 0; }
#uitwDlg .uitw-rapport, #uitwDlg .uitw-controle { height: 320px; margin-top: 6px; }
#uitwDlg .uitw-controle select { height: 22px; padding: 0 4px; font-size: 12px; }
`;
  document.head.appendChild(stijl);

  return { open, sluit };
})();
window.Uitwissel = Uitwissel;
