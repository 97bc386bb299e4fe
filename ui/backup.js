// The backup section of the settings: this computer's backup settings, the last backup and
// restore, the backups in the folder with a restore each, and the support copy. Also the
// start-up notice of a failed backup or a restore not yet shown, and the in-between notice.
'use strict';
const Backup = (() => {
  // The maker's support address, where the support copy goes.
  const SUPPORT_ADRES = 'support@veldorix.nl';
  const TUSSENDOOR = [0, 1, 2, 4, 8, 24];
  const MAX_RIJEN = 50;

  let data = null;
  let invoer = null;
  let laadFout = '';
  let bezig = false;
  let vraagt = false;
  let vorige = { bericht: '', antwoord: '' };

  const css = document.createElement('style');
  css.textContent = `
.backup-map { display: flex; gap: 6px; align-items: center; }
.backup-map input { flex: 1; max-width: 520px; }
.backup-lijst { margin: 6px 0; max-width: 920px; }
.backup-lijst .grid-leeg:empty { display: none; }
.backup-paneel h4 { margin: 16px 0 6px; }
.backup-paneel .rood { color: #b91c1c; }
.backup-paneel .grijs { color: var(--zacht); }
.backup-support { width: 560px; max-width: calc(100vw - 24px); }
.backup-support textarea { width: 100%; min-height: 90px; font: inherit; }
.backup-support input[type=email] { width: 100%; }
.backup-support label { display: block; margin: 8px 0 3px; }
`;
  document.head.appendChild(css);

  const paneel = () => $('instBackup');
  const uitData = d => ({ aan: !!d.aan, map: d.map || '', aantal: d.aantal, tussendoor: d.tussendoor || 0 });
  const getal = v => { const n = Math.round(Number(v)); return Number.isFinite(n) && String(v).trim() !== '' ? n : 0; };
  function anders() {
    if (!data || !invoer || data.modus === 'werkplek') return false;
    return invoer.aan !== !!data.aan || String(invoer.map).trim() !== (data.map || '') ||
      Number(invoer.aantal) !== Number(data.aantal) || Number(invoer.tussendoor) !== Number(data.tussendoor || 0);
  }
  function mb(n) {
    if (n === null || n === undefined || n === '') return '';
    n = Number(n);
    if (n < 1048576) return Math.max(1, Math.round(n / 1024)) + ' kB';
    const s = (n / 1048576).toFixed(1);
    return (TAAL === 'en' ? s : s.replace('.', ',')) + ' MB';
  }
  const bestandsnaam = p => String(p ?? '').split(/[\\/]/).pop();
  const tussendoorNaam = n => (n === 0 ? t('Niet', 'Never', 'Nie') : n === 1 ? t('Elk uur', 'Every hour', 'Jede Stunde')
    : n === 24 ? t('Eén keer per dag', 'Once a day', 'Einmal am Tag') : t('Elke {n} uur', 'Every {n} hours', 'Alle {n} Stunden', { n }));
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const overzicht = gemeld => invoke('backup_instellingen', { gemeld, taal: TAAL });

  function terugzetTekst(z) {
    if (z.fout) return z.fout + ' ' + t('De database is niet veranderd.', 'The database was not changed.', 'Die Datenbank wurde nicht verändert.');
    return t('{b} is teruggezet. De database van daarvóór staat als {v} in de backupmap; die kun je ook weer terugzetten.',
      '{b} has been restored. The database from before is in the backup folder as {v}; you can restore that one as well.',
      '{b} wurde wiederhergestellt. Die Datenbank von davor liegt als {v} im Sicherungsordner; auch diese lässt sich wiederherstellen.',
      { b: bestandsnaam(z.bron), v: bestandsnaam(z.veiligheid) });
  }

  // --- loading and drawing --------------------------------------------------------------------
  async function toon() {
    laadFout = ''; data = null; invoer = null;
    render();
    try {
      data = await overzicht(false);
      invoer = uitData(data);
    } catch (e) { laadFout = foutTekst(e); }
    render();
  }
  async function ververs() {
    data = await overzicht(false);
    invoer = uitData(data);
    render();
  }


  function supportBlok() {
    return [
      el('h4', {}, t('Backup naar VELDORIX-support', 'Backup to VELDORIX support', 'Sicherung an den VELDORIX-Support')),
      el('p', {}, t('Bij een probleem kun je een backup naar ons sturen, zodat we kunnen zien wat er aan de hand is. Je kiest dat zelf, en pas na je toestemming gaat hij weg.',
        'If there is a problem, you can send us a backup so we can see what is going on. You decide, and it is only sent after you give permission.',
        'Bei einem Problem können Sie uns eine Sicherung senden, damit wir sehen, was los ist. Sie entscheiden selbst, und sie wird erst nach Ihrer Zustimmung gesendet.')),
      el('button', { type: 'button', klasse: 'btn', id: 'bkSupport', disabled: bezig, onclick: () => naarSupport() },
        t('Backup naar support sturen…', 'Send backup to support…', 'Sicherung an Support senden…')),
    ];
  }

  function render() {
    const p = paneel();
    if (!p) return;
    const delen = [el('h3', {}, t('Backup', 'Backup', 'Sicherung')),
      el('p', { klasse: 'grijs' }, t('Bij het afsluiten en tussendoor een kopie van de database', 'A copy of the database when closing and in between', 'Beim Beenden und zwischendurch eine Kopie der Datenbank'))];
    if (laadFout) delen.push(el('p', { klasse: 'rood', id: 'bkLaadFout' }, laadFout));
    else if (!data) delen.push(el('p', {}, t('Laden…', 'Loading…', 'Wird geladen…')));
    else if (data.modus === 'werkplek') {
      delen.push(el('p', { id: 'bkWerkplek' }, data.hoofd
        ? t('Dit is een werkplek: de database en de backups staan op de hoofdcomputer ({h}). Stel de backup daar in.',
          'This is a workstation: the database and the backups are on the main computer ({h}). Set up the backup there.',
          'Dies ist ein Arbeitsplatz: Datenbank und Sicherungen liegen auf dem Hauptcomputer ({h}). Richten Sie die Sicherung dort ein.', { h: data.hoofd })
        : t('Dit is een werkplek: de database en de backups staan op de hoofdcomputer. Stel de backup daar in.',
          'This is a workstation: the database and the backups are on the main computer. Set up the backup there.',
          'Dies ist ein Arbeitsplatz: Datenbank und Sicherungen liegen auf dem Hauptcomputer. Richten Sie die Sicherung dort ein.')));
      delen.push(...supportBlok());
    } else delen.push(...volPaneel());
    const wrap = el('div', { klasse: 'backup-paneel' }, ...delen);
    p.replaceChildren(wrap);
    if (window.Instellingen) Instellingen.markeer('backup', anders());
  }

  function volPaneel() {
    const d = data;
    const veld = (sleutel, e) => {
      e.dataset.sleutel = sleutel;
      e.oninput = e.onchange = () => { invoer[sleutel] = sleutel === 'aan' ? e.checked : e.value; bijwerken(); };
      return e;
    };
    const keuzes = TUSSENDOOR.slice();
    const gekozen = Number(invoer.tussendoor) || 0;
    if (!keuzes.includes(gekozen)) { keuzes.push(gekozen); keuzes.sort((a, b) => a - b); }
    const keuze = veld('tussendoor', el('select', { id: 'bkTussendoor' }, ...keuzes.map(n => el('option', { value: String(n) }, tussendoorNaam(n)))));
    keuze.value = String(gekozen);
    const mac = /Mac/i.test(navigator.platform || '');
    const uit = [];
    uit.push(el('p', {}, t('Bij het afsluiten van VELDORIX ZEV, en tussendoor zolang het open staat, komt er een kopie van de database in de backupmap, met de datum, de tijd en de versie van VELDORIX ZEV in de naam. Lukt het niet, dan krijg je een melding; afsluiten gaat gewoon door.',
      'When VELDORIX ZEV closes, and in between while it is open, a copy of the database is placed in the backup folder, with the date, time and VELDORIX ZEV version in its name. If it fails, you get a message; closing continues anyway.',
      'Beim Beenden von VELDORIX ZEV und zwischendurch, solange es geöffnet ist, wird eine Kopie der Datenbank im Sicherungsordner abgelegt, mit Datum, Uhrzeit und VELDORIX-ZEV-Version im Namen. Schlägt das fehl, erhalten Sie eine Meldung; das Beenden geht trotzdem weiter.')));
    uit.push(el('label', {}, veld('aan', el('input', { type: 'checkbox', id: 'bkAan', checked: invoer.aan })), ' ',
      t('Bij het afsluiten een backup maken', 'Make a backup when closing', 'Beim Beenden eine Sicherung erstellen')));
    uit.push(el('p', {}, el('label', { for: 'bkTussendoor' }, t('Ook tussendoor, zolang VELDORIX ZEV open staat', 'Also in between, while VELDORIX ZEV is open', 'Auch zwischendurch, solange VELDORIX ZEV geöffnet ist')), ' ', keuze));
    uit.push(el('p', { klasse: 'grijs' }, t('Er komt pas een nieuwe als de vorige backup in de map ouder is dan dat. Handig op een hoofdcomputer die dagen aan blijft staan en dus zelden afsluit. Er kan gewoon doorgewerkt worden, ook op de werkplekken.',
      'A new one is only made when the previous backup in the folder is older than that. Useful on a main computer that stays on for days and so rarely closes. Everyone can keep working, on the workstations too.',
      'Eine neue wird erst erstellt, wenn die vorige Sicherung im Ordner älter ist. Nützlich auf einem Hauptcomputer, der tagelang läuft und daher selten beendet wird. Alle können weiterarbeiten, auch an den Arbeitsplätzen.')));
    uit.push(el('h4', {}, t('Backupmap', 'Backup folder', 'Sicherungsordner')));
    uit.push(el('div', { klasse: 'backup-map' },
      veld('map', el('input', { type: 'text', id: 'bkMap', value: invoer.map, placeholder: d.standaardMap || '' })),
      mac ? null : el('button', { type: 'button', klasse: 'btn', id: 'bkKies', onclick: kiesMap }, t('Kiezen…', 'Choose…', 'Auswählen…')),
      el('button', { type: 'button', klasse: 'btn', id: 'bkToon', disabled: !d.mapBestaat, onclick: toonMap }, t('Map tonen', 'Show folder', 'Ordner anzeigen'))));
    uit.push(el('p', { klasse: 'grijs' }, t('Leeg = de map Backups naast de database. Liefst een andere schijf, een USB-stick of een netwerkmap: een backup op dezelfde schijf helpt niet als die schijf kapotgaat.',
      'Empty = the Backups folder next to the database. Preferably another drive, a USB stick or a network folder: a backup on the same drive does not help if that drive fails.',
      'Leer = der Ordner Backups neben der Datenbank. Am besten ein anderes Laufwerk, ein USB-Stick oder ein Netzwerkordner: Eine Sicherung auf demselben Laufwerk hilft nicht, wenn dieses ausfällt.')));
    uit.push(el('p', {}, el('label', { for: 'bkAantal' }, t('Aantal backups bewaren', 'Number of backups to keep', 'Anzahl aufzubewahrender Sicherungen')), ' ',
      veld('aantal', el('input', { type: 'number', id: 'bkAantal', min: '1', max: String(d.maxAantal ?? 999), step: '1', value: String(invoer.aantal ?? '') }))));
    uit.push(el('p', { klasse: 'grijs' }, t('Daarna gaat de oudste backup van deze database weg. Andere bestanden in de map blijven altijd staan.',
      'After that, the oldest backup of this database is removed. Other files in the folder are always kept.',
      'Danach wird die älteste Sicherung dieser Datenbank entfernt. Andere Dateien im Ordner bleiben immer erhalten.')));
    uit.push(el('div', { klasse: 'inst-balk' },
      el('span', { id: 'bkGewijzigd', klasse: 'grijs', hidden: !anders() }, t('Niet opgeslagen wijzigingen', 'Unsaved changes', 'Nicht gespeicherte Änderungen')),
      el('button', { type: 'button', klasse: 'btn', id: 'bkWeg', disabled: !anders() || bezig, onclick: () => { invoer = uitData(data); render(); } },
        t('Wijzigingen weggooien', 'Discard changes', 'Änderungen verwerfen')),
      el('button', { type: 'button', klasse: 'btn primary', id: 'bkOpslaan', disabled: !anders() || bezig, onclick: () => Instellingen.opslaan('backup') }, t('Opslaan', 'Save', 'Speichern'))));

    uit.push(el('h4', {}, t('Laatste backup', 'Last backup', 'Letzte Sicherung')));
    const l = d.laatste;
    if (!l) uit.push(el('p', { id: 'bkLaatste' }, t('Nog geen backup gemaakt op deze computer.', 'No backup made on this computer yet.', 'Auf diesem Computer wurde noch keine Sicherung erstellt.')));
    else {
      const regel = el('p', { id: 'bkLaatste' }, l.bestand ? t('{t}: {n}', '{t}: {n}', '{t}: {n}', { t: momentNl(l.tijd), n: bestandsnaam(l.bestand) }) : momentNl(l.tijd));
      if (l.bestand && l.opgeruimd) regel.append(el('span', { klasse: 'grijs' }, ' · '), t('{n} oude weggehaald', '{n} old removed', '{n} alte entfernt', { n: l.opgeruimd }));
      if (l.fout) regel.append(el('br'), el('span', { klasse: 'rood' }, l.fout));
      uit.push(regel);
    }
    uit.push(el('p', {}, el('button', { type: 'button', klasse: 'btn', id: 'bkNu', disabled: bezig || anders(), onclick: nu }, t('Nu een backup maken', 'Make a backup now', 'Jetzt sichern')),
      ' ', el('span', { id: 'bkEerst', klasse: 'grijs', hidden: !anders() }, t('Eerst opslaan', 'Save first', 'Zuerst speichern'))));

    const backups = Array.isArray(d.backups) ? d.backups : [];
    uit.push(el('h4', { id: 'bkLijstKop' }, t('Backups in de map', 'Backups in the folder', 'Sicherungen im Ordner') + ' (' + backups.length + ')'));
    uit.push(el('p', { klasse: 'grijs', id: 'bkGebruikt' }, d.gebruikteMap || ''));
    uit.push(el('p', { klasse: 'grijs' }, t('Terugzetten vervangt de database door de gekozen backup. Eerst komt er een backup van de huidige database bij ("vóór terugzetten"); die kun je hier ook weer terugzetten. Er gaat niets weg.',
      'Restoring replaces the database with the chosen backup. First a backup of the current database is added ("before restore"); you can restore that one here as well. Nothing is removed.',
      'Wiederherstellen ersetzt die Datenbank durch die gewählte Sicherung. Zuerst wird eine Sicherung der aktuellen Datenbank angelegt („vor Wiederherstellung“); auch diese lässt sich hier wiederherstellen. Es wird nichts entfernt.')));
    uit.push(backupLijst(backups.slice(0, MAX_RIJEN)));
    if (d.terugzet) {
      uit.push(el('h4', {}, t('Laatste keer teruggezet', 'Last restore', 'Letzte Wiederherstellung')));
      uit.push(el('p', { id: 'bkTerugzet', klasse: d.terugzet.fout ? 'rood' : '' }, momentNl(d.terugzet.tijd), el('br'), terugzetTekst(d.terugzet)));
    }
    uit.push(...supportBlok());
    return uit;
  }

  // The backups in the folder: a list like every other (sort, keys), with a restore button per
  // row; a double click or Enter on a row asks for the same restore.
  function backupLijst(backups) {
    const houder = el('div', { klasse: 'backup-lijst', id: 'bkLijst' });
    const grid = new Grid(houder, {
      id: 'backups', key: 'naam',
      columns: [
        { field: 'naam', title: t('Backup', 'Backup', 'Sicherung'), width: 520,
          html: b => (b.soort === 'voor-terugzetten' ? html`${b.naam}<span class="grijs"> · </span>${t('vóór terugzetten', 'before restore', 'vor Wiederherstellung')}` : b.naam) },
        { field: 'tijd', title: t('Gemaakt', 'Made', 'Erstellt'), type: 'moment', width: 140 },
        { field: 'grootte', title: t('Grootte', 'Size', 'Größe'), type: 'int', width: 90, align: 'num', html: b => mb(b.grootte) },
        { field: 'knop', title: '', width: 150,
          html: b => html`<button type="button" class="btn small" data-terug="${b.naam}"${bezig ? html` disabled` : null}>${t('Terugzetten…', 'Restore…', 'Wiederherstellen…')}</button>` },
      ],
      onOpen: b => terugzetten(b.naam, momentNl(b.tijd)),
    });
    houder.addEventListener('click', e => {
      const knop = e.target.closest('button[data-terug]');
      const b = knop && grid.byKey(knop.dataset.terug);
      if (b) terugzetten(b.naam, momentNl(b.tijd));
    });
    grid.setData(backups.map(b => ({ ...b, tijd: b.tijd ?? '' })));
    return houder;
  }

  // After an edit: buttons, label and mark, without drawing again.
  function bijwerken() {
    const a = anders();
    const zet = (id, f) => { const e = $(id); if (e) f(e); };
    zet('bkOpslaan', e => { e.disabled = !a || bezig; });
    zet('bkWeg', e => { e.disabled = !a || bezig; });
    zet('bkNu', e => { e.disabled = a || bezig; });
    zet('bkGewijzigd', e => { e.hidden = !a; });
    zet('bkEerst', e => { e.hidden = !a; });
    if (window.Instellingen) Instellingen.markeer('backup', a);
  }

  // --- actions ---------------------------------------------------------------------------------
  // True once the settings are stored (or nothing was changed), false when refused.
  async function opslaan() {
    if (!anders()) return true;
    if (bezig) return false;
    bezig = true; render();
    let goed = false;
    try {
      await invoke('backup_opslaan', { aan: !!invoer.aan, map: String(invoer.map).trim(), aantal: getal(invoer.aantal), tussendoor: getal(invoer.tussendoor), taal: TAAL });
      goed = true;
      await ververs();
      toast(t('Opgeslagen voor deze computer', 'Saved for this computer', 'Für diesen Computer gespeichert'));
    } catch (e) { toast(foutTekst(e), 6000); }
    bezig = false; render();
    return goed && !anders();
  }

  async function nu() {
    if (anders() || bezig) return;
    bezig = true; render();
    try {
      await invoke('backup_nu', { taal: TAAL });
      toast(t('Backup gemaakt', 'Backup made', 'Sicherung erstellt'));
    } catch (e) { toast(foutTekst(e), 8000); }
    try { await ververs(); } catch (e) { laadFout = foutTekst(e); }
    bezig = false; render();
  }

  async function kiesMap() {
    try {
      const begin = String(invoer.map).trim() || data.gebruikteMap || '';
      const map = await invoke('backup_kies_map', { begin, taal: TAAL });
      if (map) { invoer.map = String(map); render(); }
    } catch (e) { toast(foutTekst(e), 5000); }
  }
  async function toonMap() {
    try { await invoke('map_tonen', { pad: data.gebruikteMap }); } catch (e) { toast(foutTekst(e), 5000); }
  }

  async function terugzetten(naam, tijd) {
    // A double click on the button reaches here from the clicks and from the row's open.
    if (bezig || vraagt) return;
    vraagt = true;
    const ja = await weggooiVraag(t('Backup terugzetten', 'Restore backup', 'Sicherung wiederherstellen'), { tekst: t('De database wordt vervangen door de backup {n} ({t}). Wat je daarna hebt ingevoerd, staat dan niet meer in de database, wel in de backup die eerst van de huidige database wordt gemaakt. VELDORIX ZEV start opnieuw; sla eerst open werk op. Op een hoofdcomputer verliezen de werkplekken even de verbinding.',
      'The database will be replaced by the backup {n} ({t}). Anything entered after that will no longer be in the database, but it will be in the backup made of the current database first. VELDORIX ZEV restarts; save any open work first. On a main computer, the workstations briefly lose their connection.',
      'Die Datenbank wird durch die Sicherung {n} ({t}) ersetzt. Was danach eingegeben wurde, ist dann nicht mehr in der Datenbank, aber in der Sicherung, die zuerst von der aktuellen Datenbank erstellt wird. VELDORIX ZEV startet neu; speichern Sie offene Arbeit zuerst. Auf einem Hauptcomputer verlieren die Arbeitsplätze kurz die Verbindung.',
      { n: naam, t: tijd }), ja: t('Terugzetten en opnieuw starten', 'Restore and restart', 'Wiederherstellen und neu starten') }).finally(() => { vraagt = false; });
    if (!ja) return;
    bezig = true; render();
    try {
      await invoke('backup_terugzetten', { naam, taal: TAAL });
      return;  // the program restarts
    } catch (e) {
      if (window.NieuweVersie && NieuweVersie.meldFout) NieuweVersie.meldFout(foutTekst(e), 8000);
      else toast(foutTekst(e), 8000);
    }
    bezig = false; render();
  }

  // --- support dialog --------------------------------------------------------------------------
  function naarSupport(bericht) {
    if (bezig) return;
    if (bericht && !vorige.bericht) vorige.bericht = bericht;
    const tekst = el('textarea', { id: 'bkProbleem', maxlength: '4000' });
    tekst.value = vorige.bericht || '';
    const antwoord = el('input', { type: 'email', id: 'bkAntwoord', maxlength: '250', value: vorige.antwoord || '' });
    const vak = el('input', { type: 'checkbox', id: 'bkToestemming' });
    const inhoud = el('div', { klasse: 'dlg-b' },
        el('p', {}, t('Er gaat een kopie van de hele administratie per e-mail naar {s}:', 'A copy of the entire administration is emailed to {s}:', 'Eine Kopie der gesamten Verwaltung wird per E-Mail an {s} gesendet:', { s: SUPPORT_ADRES })),
        el('ul', {},
          el('li', {}, t('alle klanten, facturen, offertes, producten, betalingen, uitgaven en de agenda;', 'all customers, invoices, quotes, products, payments, expenses and the calendar;', 'alle Kunden, Rechnungen, Angebote, Produkte, Zahlungen, Ausgaben und der Kalender;')),
          el('li', {}, t('wachtwoorden en sleutels (van de e-mailinstellingen, Mollie, Peppol en WooCommerce) worden in de kopie leeggemaakt;',
            'passwords and keys (of the email settings, Mollie, Peppol and WooCommerce) are blanked in the copy;',
            'Passwörter und Schlüssel (der E-Mail-Einstellungen, von Mollie, Peppol und WooCommerce) werden in der Kopie geleert;')),
          el('li', {}, t('beveiligde aantekeningen blijven versleuteld; zonder jouw code kunnen wij die niet lezen.', 'protected notes stay encrypted; without your code we cannot read them.', 'geschützte Notizen bleiben verschlüsselt; ohne Ihren Code können wir sie nicht lesen.'))),
        el('p', { klasse: 'grijs' }, t('We gebruiken de backup alleen om je probleem op te lossen en verwijderen hem daarna. Hij gaat altijd via VELDORIX, ook als je zelf een mailserver hebt ingesteld.',
          'We use the backup only to solve your problem and delete it afterwards. It is always sent via VELDORIX, even if you set up your own mail server.',
          'Wir verwenden die Sicherung nur zur Lösung Ihres Problems und löschen sie danach. Sie wird immer über VELDORIX gesendet, auch wenn Sie einen eigenen Mailserver eingerichtet haben.')),
        el('label', { for: 'bkProbleem' }, t('Wat is het probleem?', 'What is the problem?', 'Was ist das Problem?')), tekst,
        el('label', { for: 'bkAntwoord' }, t('Antwoord naar (leeg = het e-mailadres van het bedrijf)', 'Reply to (empty = the company email address)', 'Antwort an (leer = E-Mail-Adresse der Firma)')), antwoord,
        el('label', {}, vak, ' ', t('Ik geef toestemming om deze backup naar VELDORIX-support te sturen.', 'I give permission to send this backup to VELDORIX support.', 'Ich stimme zu, diese Sicherung an den VELDORIX-Support zu senden.')));
    const dlg = Dialoog.open({
      titel: t('Backup naar VELDORIX-support', 'Backup to VELDORIX support', 'Sicherung an den VELDORIX-Support'),
      klasse: 'backup-support',
      inhoud,
      // The message typed is work until it goes out with the permission given.
      werk: { velden: '#bkProbleem, #bkAntwoord', opslaan: async () => vak.checked },
      knoppen: [
        { tekst: t('Annuleren', 'Cancel', 'Abbrechen'), annuleer: true },
        { tekst: t('Versturen', 'Send', 'Senden'), standaard: true, id: 'bkVersturen', actie: async d => {
          if (!await d.werk.opslaan()) return false;
          return { bericht: tekst.value, antwoord: antwoord.value.trim() };
        } },
      ],
    });
    dlg.element.id = 'bkSupportDlg';
    const stuur = dlg.voet.querySelector('#bkVersturen');
    stuur.disabled = true;
    vak.onchange = () => { stuur.disabled = !vak.checked; };
    // The page's own save key does nothing here.
    dlg.element.addEventListener('keydown', e => { if ((e.ctrlKey || e.metaKey) && (e.key === 's' || e.key === 'S')) e.preventDefault(); });
    dlg.klaar.then(invoerSupport => { if (invoerSupport) versturen(invoerSupport); });
    tekst.focus();
    tekst.setSelectionRange(tekst.value.length, tekst.value.length);
  }

  async function versturen(v) {
    bezig = true; render();
    toast(t('Backup maken en versturen…', 'Making and sending the backup…', 'Sicherung wird erstellt und gesendet…'), 60000);
    try {
      const r = await api('backup_support_sturen', { toestemming: true, bericht: v.bericht, antwoord: v.antwoord });
      toast(t('Backup verstuurd naar {a} ({m}). We nemen contact op via {b}.', 'Backup sent to {a} ({m}). We will get back to you at {b}.', 'Sicherung an {a} gesendet ({m}). Wir melden uns unter {b}.',
        { a: r && r.aan, m: mb(r && r.grootte), b: r && r.antwoord }), 9000);
      vorige = { bericht: '', antwoord: '' };
    } catch (e) {
      vorige = v;
      toast(foutTekst(e), 12000);
    }
    bezig = false; render();
  }

  // --- notices ---------------------------------------------------------------------------------
  const KNOPPEN = () => ({ ja: t('Naar de instellingen', 'Go to settings', 'Zu den Einstellungen'), nee: t('Sluiten', 'Close', 'Schließen') });
  const naarSectie = () => { if (window.Instellingen) Instellingen.open('backup'); };

  async function startmelding() {
    try {
      const d = await overzicht(false);
      if (!d || d.modus === 'werkplek') return;
      const terug = d.terugzet && !d.terugzet.gemeld ? d.terugzet : null;
      const mislukt = d.laatste && d.laatste.fout && !d.laatste.gemeld ? d.laatste : null;
      if (!terug && !mislukt) return;
      await overzicht(true);
      if (terug) {
        const ja = await bevestig(terugzetTekst(terug), { ...KNOPPEN(), titel: terug.fout ? t('Terugzetten mislukt', 'Restore failed', 'Wiederherstellung fehlgeschlagen') : t('Backup teruggezet', 'Backup restored', 'Sicherung wiederhergestellt') });
        if (ja) { naarSectie(); return; }
      }
      if (mislukt) {
        if (await bevestig(mislukt.fout, { ...KNOPPEN(), titel: t('De laatste backup is mislukt', 'The last backup failed', 'Die letzte Sicherung ist fehlgeschlagen') })) naarSectie();
      }
    } catch (e) { /* a notice never shows its own failure */ }
  }

  const zichtbaar = () => {
    const p = paneel();
    const tab = $('instellingen');
    return !!(p && !p.hidden && tab && !tab.hidden);
  };
  async function gebeurtenis(m) {
    if (data && !anders() && !bezig && zichtbaar()) ververs().catch(() => {});
    if (m && m.melden === true && m.fout) {
      try { await overzicht(true); } catch (e) { /* reported again at the next start */ }
      try {
        if (await bevestig(m.fout, { ...KNOPPEN(), titel: t('Een backup tussendoor is mislukt', 'A backup in between failed', 'Eine Sicherung zwischendurch ist fehlgeschlagen') })) naarSectie();
      } catch (e) { /* silent */ }
    }
  }

  if (invoke) {
    setTimeout(startmelding, 1500);
    document.addEventListener('backup', e => gebeurtenis(e.detail));
    document.addEventListener('keydown', e => {
      if (!(e.ctrlKey || e.metaKey) || (e.key !== 's' && e.key !== 'S')) return;
      if (!zichtbaar() || dialoogOpen() || !data || data.modus === 'werkplek') return;
      e.preventDefault();
      Instellingen.opslaan('backup');
    });
  }

  return { toon, gewijzigd: anders, naarSupport, mb, werk: { heeftWerk: anders, opslaan } };
})();
window.Backup = Backup;
