// The welcome screens. `Welkom.dbWeg` is the screen for a database that was gone at start:
// VELDORIX ZEV never makes an empty database on its own then, so the user chooses here
// between trying again, starting afresh, the previous database or another file. Its data is
// the `dbWeg` of `verbinding` {pad, map, mapBestaat, nieuw, vorige, vast}; every choice ends
// in a restart of the program, so the screen cannot be closed.
'use strict';

const Welkom = (() => {
  const tekstVan = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const bestandsnaam = p => String(p ?? '').split(/[\\/]/).pop();

  // The choices that apply, in their order; the first is the highlighted one.
  function keuzes(w) {
    const k = [];
    if (!w.mapBestaat) {
      k.push({ id: 'opnieuw', titel: t('Opnieuw proberen', 'Try again', 'Erneut versuchen'),
        uitleg: t('Als de netwerkschijf of USB-stick weer bereikbaar is.', 'Once the network drive or USB stick is available again.',
          'Sobald das Netzlaufwerk oder der USB-Stick wieder erreichbar ist.') });
    }
    if (w.nieuw) {
      const plek = w.nieuw === w.pad
        ? t('Een nieuwe, lege database op dezelfde plek.', 'A new, empty database in the same place.', 'Eine neue, leere Datenbank am selben Ort.')
        : tHtml('Een nieuwe, lege database op deze computer ({p}).', 'A new, empty database on this computer ({p}).',
          'Eine neue, leere Datenbank auf diesem Computer ({p}).', { p: html`<code>${w.nieuw}</code>` });
      k.push({ id: 'nieuw', titel: t('Nieuw beginnen', 'Start fresh', 'Neu beginnen'),
        uitleg: html`${plek} ${t('Daarna vul je je bedrijfsgegevens in, of neem je je gegevens over uit VELDORIX.',
          'Then fill in your company details, or take over your data from VELDORIX.',
          'Danach geben Sie Ihre Firmendaten ein oder übernehmen Ihre Daten aus VELDORIX.')}` });
    }
    if (w.vorige && !w.vast) {
      k.push({ id: 'vorige', titel: t('Terug naar de vorige database', 'Back to the previous database', 'Zurück zur vorigen Datenbank'),
        uitleg: html`<code>${w.vorige}</code>` });
    }
    if (!w.vast) {
      k.push({ id: 'kies', titel: t('Een andere database kiezen…', 'Choose another database…', 'Andere Datenbank wählen…'),
        uitleg: t('Heb je de database verplaatst, of staat er ergens een kopie? Wijs het bestand aan.',
          'Did you move the database, or is there a copy somewhere? Point to the file.',
          'Haben Sie die Datenbank verschoben, oder gibt es irgendwo eine Kopie? Wählen Sie die Datei aus.') });
    }
    return k;
  }

  function dbWeg(w) {
    if (!w || typeof w !== 'object' || $('dbWeg')) return;
    const el = document.createElement('div');
    el.id = 'dbWeg';
    el.className = 'dbweg';
    el.setAttribute('role', 'dialog');
    el.setAttribute('aria-modal', 'true');
    el.setAttribute('aria-label', t('Database niet gevonden', 'Database not found', 'Datenbank nicht gefunden'));
    const lijst = keuzes(w);
    const kop = w.mapBestaat
      ? html`<h1>${t('Je database is er niet meer', 'Your database is gone', 'Ihre Datenbank ist nicht mehr da')}</h1><p>${
        tHtml('VELDORIX ZEV werkte met {b}, maar dat bestand staat niet meer in de map. Gewist of verplaatst? Kies hoe je verder wilt.',
          'VELDORIX ZEV was using {b}, but that file is no longer in its folder. Deleted or moved? Choose how to continue.',
          'VELDORIX ZEV arbeitete mit {b}, aber diese Datei liegt nicht mehr im Ordner. Gelöscht oder verschoben? Wählen Sie, wie es weitergeht.',
          { b: html`<b>${bestandsnaam(w.pad)}</b>` })}</p>`
      : html`<h1>${t('Je database is niet bereikbaar', 'Your database cannot be reached', 'Ihre Datenbank ist nicht erreichbar')}</h1><p>${
        t('De map van je database is er niet. Staat hij op een netwerkschijf of USB-stick? Sluit die aan en probeer het opnieuw.',
          'The folder of your database is missing. Is it on a network drive or USB stick? Connect it and try again.',
          'Der Ordner Ihrer Datenbank fehlt. Liegt sie auf einem Netzlaufwerk oder USB-Stick? Schließen Sie es an und versuchen Sie es erneut.')}</p>`;
    zetHtml(el, html`<div class="dbweg-kaart"><aside class="dbweg-zij"><div class="merk">VELDORIX <b>ZEV</b></div><p>${
      t('Al je gegevens staan in één bestand: de database. Is dat er niet, dan maakt VELDORIX ZEV nooit uit zichzelf een lege; je kiest hier zelf.',
        'All your data is in one file: the database. If it is missing, VELDORIX ZEV never creates an empty one on its own; you choose here.',
        'Alle Ihre Daten stehen in einer Datei: der Datenbank. Fehlt sie, legt VELDORIX ZEV nie von sich aus eine leere an; Sie wählen hier selbst.')}</p></aside><section class="dbweg-hoofd">${
      kop}<div class="dbweg-pad"><code>${w.pad}</code></div><div class="dbweg-keuzes">${
      lijst.map((k, i) => html`<button class="dbweg-keuze${i === 0 ? ' hoofd' : ''}" data-k="${k.id}"><span class="dbweg-titel">${k.titel}</span><span class="dbweg-uitleg">${k.uitleg}</span></button>`)}</div>${
      w.mapBestaat ? html`<button class="dbweg-link" data-k="opnieuw">${t('Bestand teruggezet? Opnieuw proberen', 'File restored? Try again', 'Datei wiederhergestellt? Erneut versuchen')}</button>` : ''}<div class="dbweg-fout err" role="alert"></div></section></div>`);
    el.addEventListener('click', e => {
      const knop = e.target.closest('[data-k]');
      if (knop && !knop.disabled) kiezen(el, knop, w);
    });
    document.body.appendChild(el);
    const eerste = el.querySelector('.dbweg-keuze');
    if (eerste) eerste.focus();
  }

  async function kiezen(el, knop, w) {
    const knoppen = [...el.querySelectorAll('[data-k]')];
    const foutEl = el.querySelector('.dbweg-fout');
    knoppen.forEach(k => { k.disabled = true; });
    foutEl.textContent = '';
    const spinner = document.createElement('span');
    spinner.className = 'spin';
    (knop.querySelector('.dbweg-titel') || knop).prepend(spinner);
    const weer = melding => {
      spinner.remove();
      knoppen.forEach(k => { k.disabled = false; });
      foutEl.textContent = melding || '';
    };
    try {
      switch (knop.dataset.k) {
        case 'opnieuw': await invoke('herstart', {}); break;
        case 'nieuw': await invoke('database_nieuw', { taal: TAAL }); break;
        case 'vorige': await invoke('import_gebruik', { pad: w.vorige, taal: TAAL }); break;
        case 'kies': {
          const pad = await invoke('import_kies_bestand', { taal: TAAL });
          if (!pad) { weer(''); return; }
          await invoke('import_gebruik', { pad, taal: TAAL });
          break;
        }
        default: break;
      }
    } catch (e) {
      weer(tekstVan(e));
    }
  }

  // The screen cannot be closed, and the page not reloaded from it.
  window.addEventListener('keydown', e => {
    if (!$('dbWeg') || (e.key !== 'Escape' && e.key !== 'F5')) return;
    e.preventDefault();
    e.stopImmediatePropagation();
  }, true);

  const stijl = document.createElement('style');
  stijl.id = 'welkom-stijl';
  stijl.textContent = `
.dbweg { position: fixed; inset: 0; z-index: 80; background: var(--bg); display: flex; align-items: center; justify-content: center; padding: 20px; overflow: auto; }
.dbweg-kaart { display: flex; max-width: 860px; width: 100%; background: var(--paneel); border-radius: 12px; box-shadow: var(--schaduw); overflow: hidden; }
.dbweg-zij { flex: 0 0 230px; background: var(--accent); color: var(--accent-tekst); padding: 24px 20px; line-height: 1.5; }
.dbweg-zij .merk { font-size: 18px; letter-spacing: .5px; margin-bottom: 16px; }
.dbweg-hoofd { flex: 1; padding: 24px 26px; min-width: 0; }
.dbweg-hoofd h1 { font-size: 20px; margin: 0 0 8px; }
.dbweg-hoofd p { line-height: 1.5; margin: 0 0 10px; }
.dbweg-pad code { display: block; font-size: 12px; color: var(--zacht); word-break: break-all; margin-bottom: 16px; }
.dbweg-keuzes { display: flex; flex-direction: column; gap: 8px; }
.dbweg-keuze { display: flex; flex-direction: column; gap: 3px; text-align: left; font: inherit; color: var(--tekst); background: var(--paneel);
  border: 1px solid var(--lijn); border-radius: 8px; padding: 10px 14px; cursor: pointer; }
.dbweg-keuze:hover:not(:disabled) { border-color: var(--accent); }
.dbweg-keuze.hoofd { border: 2px solid var(--accent); background: var(--focus); }
.dbweg-keuze:disabled, .dbweg-link:disabled { opacity: .6; cursor: default; }
.dbweg-titel { font-size: 15px; font-weight: bold; display: flex; gap: 8px; align-items: center; }
.dbweg-keuze .spin { margin-right: 6px; }
.dbweg-uitleg { color: var(--zacht); line-height: 1.4; }
.dbweg-uitleg code { word-break: break-all; }
.dbweg-link { margin-top: 12px; border: 0; background: none; padding: 0; font: inherit; color: var(--accent); text-decoration: underline; cursor: pointer; }
.dbweg-fout { margin-top: 10px; min-height: 1.4em; }
`;
  document.head.appendChild(stijl);

  return { dbWeg };
})();
window.Welkom = Welkom;
