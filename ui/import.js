// The takeover dialog: the user picks a source of the older product (found on this computer or
// chosen as a file), follows the takeover's progress, reads its report and may switch the
// program to the new database. It talks to the back end only through the direct commands
// `import_bronnen`, `import_kies_bestand`, `import_start` and `import_gebruik` and the event
// "import"; the side-bar button "btnImport" opens it.
//
// Everything the report, the source list and the paths carry comes from a file the user
// chose (table and column names, versions, messages): it reaches the page only through `esc`
// or `textContent`, never as markup, because this page owns `invoke`.
'use strict';

const Imp = (() => {
  const ZICHTBAAR = 6;
  const TEGELS = [
    ['klanten', 'Klanten', 'Customers', 'Kunden'],
    ['facturen', 'Facturen', 'Invoices', 'Rechnungen'],
    ['offertes', 'Offertes', 'Quotes', 'Angebote'],
    ['documenten', 'Documenten', 'Documents', 'Dokumente'],
    ['regels', 'Factuurregels', 'Invoice lines', 'Rechnungszeilen'],
    ['producten', 'Producten', 'Products', 'Produkte'],
    ['uitgaven', 'Uitgaven', 'Expenses', 'Ausgaben'],
    ['bijlagen', 'Bijlagen', 'Attachments', 'Anhänge'],
  ];

  let stap = 'kies';        // 'kies', 'bezig', 'klaar' or 'fout'
  let lijst = null;         // the answer of import_bronnen; null while it is asked
  let gekozen = '';         // the path of the chosen source
  let doel = null;          // the new database that import_start names
  let voortgang = null;     // the last progress report {wat, p}
  let rapport = null;       // the report of a finished takeover
  let fout = '';            // the message of a failure
  let alles = false;        // all found sources shown, not only the first six
  let keer = 0;             // counts openings, so an answer for an earlier one is dropped

  const eenDecimaal = getalFormaat(LOCALE, { minimumFractionDigits: 1, maximumFractionDigits: 1 });
  // Made when it first formats, as the shell's number formats are.
  let _datum = null;
  const datum = { format: d => (_datum || (_datum = new Intl.DateTimeFormat(LOCALE, { day: '2-digit', month: '2-digit', year: 'numeric' }))).format(d) };

  const tekstVan = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const lijstVan = v => (Array.isArray(v) ? v : []);

  // From 1,048,576 bytes on in MB with one decimal, below in kB (at least 1).
  function grootteTekst(n) {
    n = Number(n) || 0;
    if (n >= 1048576) return eenDecimaal.format(n / 1048576) + ' MB';
    return intFmt(Math.max(1, Math.round(n / 1024))) + ' kB';
  }
  // Seconds since 1970 as a local date; nothing for 0.
  function datumTekst(s) {
    s = Number(s) || 0;
    return s > 0 ? datum.format(new Date(s * 1000)) : '';
  }
  // The file name: the part after the last "\" or "/".
  const bestandsnaam = p => String(p ?? '').split(/[\\/]/).pop();

  // The open dialog (made when missing), or null with `maken` false.
  let dlg = null;
  function dialoog(maken = true) {
    if (!dlg && maken) {
      dlg = Dialoog.open({
        titel: t('Gegevens overnemen', 'Import data', 'Daten übernehmen'),
        klasse: 'imp',
        // A choice of what to take over holds no work.
        werk: false,
        // While the takeover runs it cannot be put aside.
        opAnnuleren: () => sluit(),
        bijSluiten: () => { dlg = null; },
      });
      dlg.element.id = 'impDlg';
      dlg.element.dataset.hulp = 'gegevens-overnemen';
      dlg.element.addEventListener('click', klik);
    }
    return dlg;
  }
  const isOpen = () => !!dlg;

  async function open() {
    stap = 'kies';
    lijst = null;
    rapport = null;
    fout = '';
    alles = false;
    const deze = ++keer;
    dialoog();
    teken();
    try {
      const a = await invoke('import_bronnen', { taal: TAAL });
      if (deze !== keer) return;
      lijst = a && typeof a === 'object' ? a : { bronnen: [] };
    } catch (e) {
      if (deze !== keer || stap !== 'kies') return;
      stap = 'fout';
      fout = tekstVan(e);
    }
    if (isOpen()) teken();
  }

  function sluit() {
    if (stap === 'bezig' || !isOpen()) return;
    dlg.sluit();
  }

  async function start(pad) {
    gekozen = pad;
    stap = 'bezig';
    voortgang = { wat: t('Starten', 'Starting', 'Starten'), p: 0 };
    teken();
    try {
      doel = await invoke('import_start', { pad, taal: TAAL });
    } catch (e) {
      // The event of a job that did start decides; a refusal means no job runs.
      if (stap !== 'bezig') return;
      stap = 'fout';
      fout = tekstVan(e);
      teken();
    }
  }

  // A button that switches the program to another database: disabled while the call runs;
  // on success the program restarts, so only a refusal comes back.
  async function gebruik(pad, knop) {
    if (knop) knop.disabled = true;
    try {
      await invoke('import_gebruik', { pad, taal: TAAL });
    } catch (e) {
      if (knop) knop.disabled = false;
      toast(tekstVan(e), 5000);
    }
  }

  async function anderBestand() {
    let pad = null;
    try {
      pad = await invoke('import_kies_bestand', { taal: TAAL });
    } catch (e) {
      toast(tekstVan(e), 5000);
      return;
    }
    if (pad && stap === 'kies' && isOpen()) start(pad);
  }

  function klik(e) {
    const knop = e.target.closest('[data-act]');
    if (!knop || knop.disabled) return;
    const bronnen = lijstVan(lijst && lijst.bronnen);
    switch (knop.dataset.act) {
      case 'sluit': sluit(); break;
      case 'bron': {
        const b = bronnen[Number(knop.dataset.i)];
        if (b && stap === 'kies') start(b.pad);
        break;
      }
      case 'alles': alles = true; teken(); break;
      case 'kies': anderBestand(); break;
      case 'vorige': gebruik(lijst.vorige, knop); break;
      case 'gebruik': gebruik((rapport && rapport.doel) || doel, knop); break;
      case 'terug':
        fout = '';
        if (lijst === null) open();
        else { stap = 'kies'; teken(); }
        break;
      default: break;
    }
  }

  // ---------------------------------------------------------------------------------------
  // Drawing

  function teken() {
    const d = dialoog();
    zetHtml(d.titel, html`<div>${t('Gegevens overnemen uit VELDORIX', 'Import data from VELDORIX', 'Daten aus VELDORIX übernehmen')}</div><div class="dlg-sub imp-sub">${t('QZ of JW, ook oude versies', 'QZ or JW, old versions too', 'QZ oder JW, auch alte Versionen')}</div>`);
    // While the takeover runs it cannot be put aside.
    d.kruis.hidden = stap === 'bezig';
    d.kruis.title = t('Sluiten (Esc)', 'Close (Esc)', 'Schließen (Esc)');
    const inhoud = stap === 'bezig' ? bezigHtml() : stap === 'klaar' ? klaarHtml() : stap === 'fout' ? foutHtml() : kiesHtml();
    zetHtml(d.body, html`<div class="imp-inhoud" data-stap="${stap}">${inhoud}</div>`);
  }

  function kiesHtml() {
    if (lijst === null) {
      return html`<p class="imp-zoekt"><span class="spin"></span> ${t('Zoeken naar VELDORIX-gegevens op deze computer…', 'Looking for VELDORIX data on this computer…', 'VELDORIX-Daten auf diesem Computer suchen…')}</p>`;
    }
    const v = lijst.nieuwste ? ' (' + lijst.nieuwste + ')' : '';
    const bronnen = lijstVan(lijst.bronnen);
    const getoond = alles ? bronnen : bronnen.slice(0, ZICHTBAAR);
    const delen = [
      html`<p class="imp-intro">${t(
        'Kies een backup van VELDORIX QZ of JW, of de database van VELDORIX QZ. Dat mag een heel oude versie zijn: de gegevens worden eerst bijgewerkt naar de nieuwste VELDORIX{v}.',
        'Choose a backup of VELDORIX QZ or JW, or the VELDORIX QZ database. It may be a very old version: the data is first updated to the latest VELDORIX{v}.',
        'Wählen Sie eine Sicherung von VELDORIX QZ oder JW oder die Datenbank von VELDORIX QZ. Das darf eine sehr alte Version sein: Die Daten werden zuerst auf das neueste VELDORIX{v} aktualisiert.',
        { v })}</p>`,
      html`<p class="muted">${t(
        'Er komt een nieuwe database bij; de gegevens waar je nu mee werkt en het gekozen bestand blijven zoals ze zijn.',
        'A new database is added; the data you are working with now and the chosen file stay as they are.',
        'Es kommt eine neue Datenbank hinzu; die Daten, mit denen Sie jetzt arbeiten, und die gewählte Datei bleiben unverändert.')}</p>`,
      html`<div class="sublbl">${t('Gevonden op deze computer', 'Found on this computer', 'Auf diesem Computer gefunden')}</div>`,
    ];
    if (bronnen.length) {
      delen.push(html`<div class="imp-bronnen">${getoond.map((b, i) => {
        const wanneer = [datumTekst(b.gewijzigd), grootteTekst(b.grootte)].filter(Boolean).join(' · ');
        return html`<button class="imp-bron" data-act="bron" data-i="${i}"><span class="imp-bron-l"><b>${b.wat}</b>${
          b.versie ? html` <span class="pill">${b.versie}</span>` : ''}<small>${b.naam}</small></span><span class="imp-bron-r muted">${wanneer}</span></button>`;
      })}</div>`);
    } else {
      delen.push(html`<p class="muted imp-niets">${t('Niets gevonden in Documenten/VELDORIX of bij VELDORIX QZ.',
        'Nothing found in Documents/VELDORIX or with VELDORIX QZ.', 'Nichts gefunden in Dokumente/VELDORIX oder bei VELDORIX QZ.')}</p>`);
    }
    if (bronnen.length > ZICHTBAAR && !alles) {
      delen.push(html`<button class="btn small" data-act="alles">${t('Alle {n} tonen', 'Show all {n}', 'Alle {n} anzeigen', { n: bronnen.length })}</button>`);
    }
    delen.push(html`<div class="sublbl">${t('Of', 'Or', 'Oder')}</div>`);
    delen.push(html`<button class="btn" data-act="kies">${t('Ander bestand kiezen…', 'Choose another file…', 'Andere Datei wählen…')}</button>`);
    if (lijst.vorige) {
      delen.push(html`<div class="sublbl">${t('Terug', 'Back', 'Zurück')}</div><div class="imp-vorige">${
        t('Eerder werkte VELDORIX ZEV met', 'Previously VELDORIX ZEV worked with', 'Vorher arbeitete VELDORIX ZEV mit')} <code>${lijst.vorige}</code> <button class="btn small" data-act="vorige">${
        t('Weer die gegevens gebruiken', 'Use that data again', 'Diese Daten wieder verwenden')}</button></div>`);
    }
    if (lijst.huidig) {
      delen.push(html`<p class="muted imp-huidig">${tHtml('Nu in gebruik: {p}', 'In use now: {p}', 'Jetzt in Verwendung: {p}',
        { p: html`<code>${lijst.huidig}</code>` })}</p>`);
    }
    return html`${delen}`;
  }

  const percentage = p => Math.max(0, Math.min(100, Math.round((Number(p) || 0) * 100)));

  function bezigHtml() {
    const p = voortgang ? voortgang.p : 0;
    return html`<p>${tHtml('Gegevens overnemen uit {b}…', 'Importing data from {b}…', 'Daten übernehmen aus {b}…',
      { b: html`<b>${bestandsnaam(gekozen)}</b>` })}</p><div class="imp-balk"><div style="width:${percentage(p)}%"></div></div><div class="imp-stap muted">${(voortgang ? voortgang.wat : '') + '…'}</div>`;
  }

  function foutHtml() {
    return html`<p class="err imp-fout">${fout}</p><div class="dlg-f"><button class="btn" data-act="terug">${t('Terug', 'Back', 'Zurück')}</button></div>`;
  }

  function doos(kleur, tekst, inhoud) {
    return html`<div class="imp-doos ${kleur}"><div>${tekst}</div>${inhoud}</div>`;
  }

  function klaarHtml() {
    const r = rapport || {};
    const bron = r.bron || {};
    const som = r.samenvatting || {};
    const delen = [];
    delen.push(html`<p class="imp-klaar"><b>${t('Klaar', 'Done', 'Fertig')}</b> ${
      t('in {s} s.', 'in {s} s.', 'in {s} s.', { s: eenDecimaal.format((Number(r.duurMs) || 0) / 1000) })} <span class="imp-versies">VELDORIX ${bron.soort} <span class="pill">${bron.versie}</span> → ${
      t('nieuwste structuur', 'latest structure', 'neueste Struktur')} <span class="pill">${r.nieuwsteVersie}</span></span></p>`);
    delen.push(html`<div class="imp-tegels">${TEGELS.map(([sleutel, nl, en, de]) =>
      html`<div class="imp-tegel"><div class="imp-getal">${intFmt(Number(som[sleutel]) || 0)}</div><div class="muted">${t(nl, en, de)}</div></div>`)}</div>`);

    const fouten = lijstVan(r.fouten);
    if (fouten.length) {
      delen.push(doos('rood', t('Niet alles ging goed:', 'Not everything went well:', 'Nicht alles hat geklappt:'),
        html`<ul>${fouten.map(f => html`<li>${f}</li>`)}</ul>`));
    }
    const weg = lijstVan(r.tabellenWeg).filter(x => x && Number(x.rijen) > 0);
    const wegNu = weg.filter(x => !x.verouderd);
    const opsomming = lijst => lijst.map((x, i) => html`${i ? ', ' : ''}${x}`);
    if (wegNu.length) {
      delen.push(doos('oranje', t('Deze tabellen bestaan niet meer in de nieuwste VELDORIX en zijn niet overgenomen:',
        'These tables no longer exist in the latest VELDORIX and were not imported:',
        'Diese Tabellen gibt es im neuesten VELDORIX nicht mehr; sie wurden nicht übernommen:'),
      html`<div>${opsomming(wegNu.map(x => html`<b>${x.tabel}</b> (${intFmt(Number(x.rijen))})`))}.</div>`));
    }
    const kolommen = [];
    for (const x of lijstVan(r.kolommenWeg)) {
      for (const k of lijstVan(x && x.kolommen)) kolommen.push(html`<b>${x.tabel + '.' + k.kolom}</b> (${intFmt(Number(k.rijen) || 0)})`);
    }
    if (kolommen.length) {
      delen.push(doos('oranje', t('Deze velden bestaan niet meer in de nieuwste VELDORIX en zijn niet overgenomen:',
        'These fields no longer exist in the latest VELDORIX and were not imported:',
        'Diese Felder gibt es im neuesten VELDORIX nicht mehr; sie wurden nicht übernommen:'),
      html`<div>${opsomming(kolommen)}.</div>`));
    }
    const wezen = lijstVan(r.wezen);
    if (wezen.length) {
      delen.push(doos('oranje', t('Sommige regels verwijzen naar iets dat in de backup niet (meer) bestaat. Ze zijn wel overgenomen:',
        'Some rows refer to something that does not exist (any more) in the backup. They were imported anyway:',
        'Einige Zeilen verweisen auf etwas, das in der Sicherung nicht (mehr) existiert. Sie wurden trotzdem übernommen:'),
      html`<ul>${wezen.map(x => html`<li>${intFmt(Number(x.rijen) || 0)} × <b>${x.tabel}</b> → ${x.verwijstNaar}</li>`)}</ul>`));
    }

    const noten = [];
    if (String(bron.tekenset ?? '').includes('latin1')) {
      noten.push(t('Tekst omgezet van Windows-1252 (latin1) naar UTF-8.', 'Text converted from Windows-1252 (latin1) to UTF-8.',
        'Text von Windows-1252 (latin1) nach UTF-8 umgewandelt.'));
    }
    const verouderd = weg.filter(x => x.verouderd);
    if (verouderd.length) {
      noten.push(t('Oude hulptabellen die VELDORIX niet meer gebruikt, overgeslagen: {l}.',
        'Old helper tables that VELDORIX no longer uses were skipped: {l}.',
        'Alte Hilfstabellen, die VELDORIX nicht mehr verwendet, übersprungen: {l}.', { l: verouderd.map(x => x.tabel).join(', ') }));
    }
    const uitgevoerd = lijstVan(r.appfixesUitgevoerd);
    if (uitgevoerd.length) {
      noten.push(t('{n} bijwerkstappen van VELDORIX uitgevoerd.', '{n} VELDORIX update steps carried out.',
        '{n} Aktualisierungsschritte von VELDORIX ausgeführt.', { n: uitgevoerd.length }));
    }
    const open = lijstVan(r.appfixesOpen);
    if (open.length) {
      noten.push(html`<details><summary>${t('{n} bijwerkstappen zijn nog niet in VELDORIX ZEV overgezet',
        '{n} update steps have not been ported to VELDORIX ZEV yet', '{n} Aktualisierungsschritte sind noch nicht in VELDORIX ZEV übertragen',
        { n: open.length })}</summary><div>${t(
        'VELDORIX doet ze zelf als het deze database opent, net als zijn vaste controles bij het starten (zoals betaalstatus en openstaand bedrag van oude facturen):',
        'VELDORIX does them itself when it opens this database, just like its regular checks at startup (such as the payment status and outstanding amount of old invoices):',
        'VELDORIX führt sie selbst aus, wenn es diese Datenbank öffnet, wie auch seine festen Prüfungen beim Start (etwa Zahlungsstatus und offener Betrag alter Rechnungen):')} ${
        open.map(x => x.naam + ' (' + x.unit + ')').join(', ')}</div></details>`);
    }
    if (noten.length) delen.push(html`<ul class="imp-noten">${noten.map(n => html`<li>${n}</li>`)}</ul>`);

    delen.push(html`<p class="imp-doel">${t('Nieuwe database:', 'New database:', 'Neue Datenbank:')} <code>${r.doel ?? doel}</code></p>`);
    delen.push(html`<div class="imp-knoppen"><span class="muted">${t('VELDORIX ZEV start dan opnieuw. Je huidige gegevens blijven bewaard.',
      'VELDORIX ZEV then restarts. Your current data is kept.', 'VELDORIX ZEV startet dann neu. Ihre aktuellen Daten bleiben erhalten.')}</span><button class="btn" data-act="sluit">${
      t('Nu niet', 'Not now', 'Jetzt nicht')}</button><button class="btn primary" data-act="gebruik">${t('Deze gegevens gebruiken', 'Use this data', 'Diese Daten verwenden')}</button></div>`);
    return html`${delen}`;
  }

  // ---------------------------------------------------------------------------------------
  // The takeover's event, and the keys while the dialog is open

  document.addEventListener('import', e => {
    const p = e.detail;
    if (!p || typeof p !== 'object') return;
    if (p.soort === 'voortgang') {
      voortgang = { wat: String(p.wat ?? ''), p: p.p };
      if (stap !== 'bezig' || !isOpen()) return;
      const balk = document.querySelector('#impDlg .imp-balk > div');
      const regel = document.querySelector('#impDlg .imp-stap');
      const pct = percentage(p.p);
      if (balk) balk.style.width = pct + '%';
      if (regel) regel.textContent = voortgang.wat + '…  ' + pct + '%';
    } else if (p.soort === 'klaar' || p.soort === 'fout') {
      if (p.soort === 'klaar') { rapport = p.rapport || {}; stap = 'klaar'; }
      else { fout = String(p.fout ?? ''); stap = 'fout'; }
      // An outcome is shown also when the page was reloaded while the job ran.
      dialoog();
      teken();
    }
  });


  // ---------------------------------------------------------------------------------------
  // The side-bar button: never on a workstation, and only for an administrator.

  let modus = null;
  function knopBijwerken() {
    const knop = $('btnImport');
    if (!knop) return;
    const g = window.Gebruikers;
    const beheerder = !(g && typeof g.beheerder === 'function') || g.beheerder();
    knop.hidden = !invoke || modus === null || modus === 'werkplek' || !beheerder;
  }
  function knopMaken() {
    const plek = document.querySelector('#kop .kop-rechts') || $('kop') || document.body;
    const knop = document.createElement('button');
    knop.id = 'btnImport';
    knop.className = 'btn small';
    knop.hidden = true;
    knop.textContent = t('Gegevens overnemen', 'Import data', 'Daten übernehmen');
    knop.title = t('Gegevens overnemen uit VELDORIX QZ of JW (backup of database)', 'Import data from VELDORIX QZ or JW (backup or database)',
      'Daten aus VELDORIX QZ oder JW übernehmen (Sicherung oder Datenbank)');
    knop.onclick = () => open();
    plek.prepend(knop);
    document.addEventListener('rechten', knopBijwerken);
    if (!invoke) return;
    invoke('verbinding', { taal: TAAL }).then(v => {
      modus = v && typeof v.modus === 'string' ? v.modus : null;
      knopBijwerken();
    }).catch(() => {});
  }
  knopMaken();

  const stijl = document.createElement('style');
  stijl.id = 'imp-stijl';
  stijl.textContent = `
#impDlg { width: min(720px, 94vw); }
#impDlg .imp-sub { font-size: 12px; font-weight: normal; margin: 2px 0 0; }
#impDlg .imp-inhoud p { line-height: 1.45; margin: 6px 0; }
#impDlg code { font-size: 12px; word-break: break-all; }
#impDlg .imp-zoekt { display: flex; gap: 8px; align-items: center; padding: 24px 0; }
#impDlg .imp-bronnen { display: flex; flex-direction: column; gap: 4px; margin-bottom: 6px; }
#impDlg .imp-bron { display: flex; justify-content: space-between; align-items: center; gap: 12px; text-align: left; font: inherit; color: var(--tekst);
  background: var(--paneel); border: 1px solid var(--lijn); border-radius: var(--rond); padding: 6px 10px; cursor: pointer; }
#impDlg .imp-bron:hover { border-color: var(--accent); background: var(--focus); }
#impDlg .imp-bron-l { min-width: 0; }
#impDlg .imp-bron-l small { display: block; color: var(--zacht); overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
#impDlg .imp-bron-r { white-space: nowrap; font-size: 12px; }
#impDlg .imp-vorige { display: flex; flex-wrap: wrap; gap: 6px; align-items: center; }
#impDlg .imp-balk { height: 10px; border-radius: 999px; background: var(--lijn); overflow: hidden; margin: 12px 0 6px; }
#impDlg .imp-balk > div { height: 100%; background: var(--accent); transition: width .2s; }
#impDlg .imp-stap { white-space: pre; }
#impDlg .imp-tegels { display: grid; grid-template-columns: repeat(4, 1fr); gap: 6px; margin: 10px 0; }
#impDlg .imp-tegel { border: 1px solid var(--lijn); border-radius: var(--rond); padding: 6px 10px; }
#impDlg .imp-getal { font-size: 18px; font-weight: bold; font-variant-numeric: tabular-nums; }
#impDlg .imp-doos { border-radius: var(--rond); padding: 8px 10px; margin: 8px 0; border: 1px solid; }
#impDlg .imp-doos ul { margin: 4px 0 0; padding-left: 18px; }
#impDlg .imp-doos.rood { border-color: var(--rood); background: rgba(198, 40, 40, .08); }
#impDlg .imp-doos.oranje { border-color: var(--oranje); background: rgba(239, 143, 0, .1); }
#impDlg .imp-noten { font-size: 12px; color: var(--zacht); padding-left: 18px; margin: 8px 0; }
#impDlg .imp-noten summary { cursor: pointer; }
#impDlg .imp-knoppen { display: flex; gap: 8px; align-items: center; justify-content: flex-end; margin-top: 12px; }
#impDlg .imp-knoppen .muted { flex: 1; font-size: 12px; }
`;
  document.head.appendChild(stijl);

  return { open, sluit };
})();
window.Imp = Imp;
