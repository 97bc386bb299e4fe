// The Email section of the settings: how the system sends mail (the maker's mail service, the
// own mail server, or the mail program), the sender, the copy to oneself, the two tests, and
// the card of general documents that go along with mails.
//
// Server replies, addresses, file names and descriptions come from outside while this page
// holds the desktop bridge: every one of them enters the page as text (textContent), never as
// markup.
//
// Uses the shell's api, invoke, t, toast, bevestig, TAAL, $ and the settings frame
// (Instellingen.markeer); raises the page event "mailinstellingen" after a save.
'use strict';

const MailInst = (() => {
  const MAX_BESTAND = 10000000;
  const VELDEN = ['methode', 'host', 'poort', 'gebruiker', 'afzenderNaam', 'afzenderEmail', 'kopieAdres', 'ssl',
    'bedrijfAfzender', 'kopie'];
  const paneel = () => $('instEmail');

  let data = null;        // the last answer of mail_instellingen (or of the save)
  let invoer = null;      // the input: a copy of it with `wachtwoord`
  let laadFout = '';
  let opslaanFout = '';
  let bezig = false;
  let testUitslag = null; // {tekst, fout}
  let algemeen = { documenten: [], standaard: false };
  let adMelding = null;   // {tekst, fout} of the general documents card

  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const kopie = a => ({ ...a, wachtwoord: '' });
  const tekstVan = v => String(v ?? '').trim();
  function anders() {
    if (!data || !invoer) return false;
    return invoer.wachtwoord !== '' || VELDEN.some(k => tekstVan(invoer[k]) !== tekstVan(data[k]));
  }


  // ---------------------------------------------------------------------------------------
  // Loading and saving

  async function toon() {
    laadFout = ''; opslaanFout = ''; testUitslag = null;
    data = null; invoer = null;
    render();
    try {
      overnemen(await api('mail_instellingen', {}));
    } catch (e) { laadFout = foutTekst(e); }
    render();
  }
  function overnemen(a) {
    data = a;
    invoer = kopie(a);
    if (a && a.algemeen && Array.isArray(a.algemeen.documenten)) algemeen = a.algemeen;
  }

  // True once the settings are stored, false when refused (the reason stands on the page).
  async function opslaan() {
    if (!invoer || bezig) return false;
    bezig = true;
    opslaanFout = '';
    staatZetten();
    let goed = false;
    try {
      overnemen(await api('mail_instellingen_opslaan', invoer));
      toast(t('E-mailinstellingen opgeslagen', 'Email settings saved', 'E-Mail-Einstellungen gespeichert'), 3000);
      document.dispatchEvent(new CustomEvent('mailinstellingen'));
      goed = true;
    } catch (e) {
      opslaanFout = foutTekst(e);
    } finally {
      bezig = false;
    }
    render();
    return goed;
  }
  // Thrown away: the settings as stored now, read anew (else as they were read).
  async function terugzetten() {
    if (!data) return;
    if (await Instellingen.weggooien('email')) return;
    invoer = kopie(data);
    opslaanFout = '';
    render();
  }

  // The default copy and test address: the first company's when the company is the sender.
  function standaardAdres() {
    if (!invoer) return '';
    if (invoer.bedrijfAfzender) {
      const b = Array.isArray(data.bedrijven) ? data.bedrijven[0] : null;
      return b ? b.email || '' : '';
    }
    return invoer.afzenderEmail || '';
  }

  // Only the status line and the buttons follow each keystroke, so the field keeps its focus.
  function staatZetten() {
    const p = paneel();
    if (!p) return;
    const a = anders();
    const status = p.querySelector('.ml-status');
    if (status) status.hidden = !a;
    const opsl = p.querySelector('#mlOpslaan'), terug = p.querySelector('#mlTerug');
    if (opsl) opsl.disabled = bezig || !a;
    if (terug) terug.disabled = bezig || !a;
    const f = p.querySelector('.ml-fout');
    if (f) f.textContent = opslaanFout;
    if (window.Instellingen && typeof Instellingen.markeer === 'function') Instellingen.markeer('email', a);
  }

  async function testmail(aan) {
    testUitslag = { tekst: t('Bezig…', 'Working…', 'Läuft…') };
    render();
    try {
      const a = await api('mail_testmail', { ...invoer, aan });
      testUitslag = { tekst: t('Testmail verstuurd naar {a} (via {v}). Kijk of hij aankomt.', 'Test email sent to {a} (via {v}). Check that it arrives.',
        'Test-E-Mail an {a} gesendet (über {v}). Prüfen Sie, ob sie ankommt.', { a: a.aan, v: a.via }) };
    } catch (e) { testUitslag = { tekst: foutTekst(e), fout: true }; }
    render();
  }
  async function verbindingTesten() {
    testUitslag = { tekst: t('Bezig…', 'Working…', 'Läuft…') };
    render();
    try {
      const a = await api('mail_testen', { ...invoer });
      testUitslag = { tekst: typeof a === 'string' ? a : String(a && (a.tekst ?? a.melding) || '') };
    } catch (e) { testUitslag = { tekst: foutTekst(e), fout: true }; }
    render();
  }

  // ---------------------------------------------------------------------------------------
  // Drawing the settings card

  function veld(label, sleutel, attrs = {}) {
    const inp = el('input', { klasse: 'fld', id: 'ml-' + sleutel, value: invoer[sleutel] ?? '', ...attrs });
    inp.oninput = () => { invoer[sleutel] = inp.value; staatZetten(); };
    return el('label', { klasse: 'ml-veld' }, el('span', {}, label), inp);
  }
  function vinkje(label, sleutel, wissel) {
    const inp = el('input', { type: 'checkbox', id: 'ml-' + sleutel, checked: !!invoer[sleutel] });
    inp.onchange = () => { invoer[sleutel] = inp.checked; if (wissel) wissel(inp.checked); render(); };
    return el('label', { klasse: 'ml-vink' }, inp, ' ', label);
  }

  const KEUZES = () => [
    ['veldorix', t('Versturen via VELDORIX (aanbevolen)', 'Send via VELDORIX (recommended)', 'Über VELDORIX senden (empfohlen)'),
      t('Werkt meteen: de mail gaat van het adres van VELDORIX met je bedrijfsnaam; antwoorden komen bij jouw adres.',
        'Works right away: the mail goes from the VELDORIX address with your company name; replies go to your address.',
        'Funktioniert sofort: die Mail kommt von der VELDORIX-Adresse mit Ihrem Firmennamen; Antworten gehen an Ihre Adresse.')],
    ['mailprogramma', t('Klaarzetten in mijn mailprogramma', 'Prepare in my mail program', 'In meinem E-Mail-Programm vorbereiten'),
      t('Je mailprogramma opent de mail met de PDF; je verstuurt hem zelf.', 'Your mail program opens the mail with the PDF; you send it yourself.',
        'Ihr E-Mail-Programm öffnet die Mail mit dem PDF; Sie senden sie selbst.')],
    ['smtp', t('Versturen via mijn eigen mailserver', 'Send via my own mail server', 'Über meinen eigenen Mailserver senden'),
      t('SMTP, vanaf je eigen adres.', 'SMTP, from your own address.', 'SMTP, von Ihrer eigenen Adresse.')],
  ];

  function kiesMethode(m) {
    invoer.methode = m;
    render();
    if (m === 'smtp' && !tekstVan(invoer.host)) {
      const h = paneel() && paneel().querySelector('#ml-host');
      if (h) h.focus();
    }
  }

  function smtpDeel() {
    const ww = veld(t('Wachtwoord', 'Password', 'Passwort'), 'wachtwoord', {
      type: 'password', autocomplete: 'new-password',
      placeholder: data.wachtwoordBewaard ? t('•••••••• (bewaard, leeg laten om te houden)', '•••••••• (saved, leave empty to keep)',
        '•••••••• (gespeichert, leer lassen zum Behalten)') : '',
    });
    const ssl = vinkje(t('Versleuteld (465 = SSL, anders STARTTLS)', 'Encrypted (465 = SSL, otherwise STARTTLS)', 'Verschlüsselt (465 = SSL, sonst STARTTLS)'),
      'ssl', aan => { if (aan && Number(tekstVan(invoer.poort)) === 25) invoer.poort = 587; });
    return el('div', { klasse: 'ml-smtp' },
      veld(t('Server', 'Server', 'Server'), 'host', { placeholder: 'smtp.voorbeeld.nl' }),
      veld(t('Poort', 'Port', 'Port'), 'poort', { inputmode: 'numeric' }),
      veld(t('Gebruikersnaam', 'Username', 'Benutzername'), 'gebruiker', { autocomplete: 'off' }),
      ww, ssl,
      el('p', { klasse: 'muted' }, t('Sommige grote mailproviders vragen een app-wachtwoord. Het wachtwoord staat in de sleutelbos van de computer met de gegevens, niet in de database.',
        'Some large mail providers require an app password. The password is stored in the credential store of the computer with the data, not in the database.',
        'Manche großen Mailanbieter verlangen ein App-Passwort. Das Passwort liegt im Schlüsselbund des Computers mit den Daten, nicht in der Datenbank.')));
  }

  function afzenderDeel() {
    const delen = [el('h4', {}, t('Afzender', 'Sender', 'Absender')),
      vinkje(t('Bedrijfsnaam en e-mailadres', 'Company name and email address', 'Firmenname und E-Mail-Adresse'), 'bedrijfAfzender')];
    const bedrijven = Array.isArray(data.bedrijven) ? data.bedrijven : [];
    if (invoer.bedrijfAfzender) {
      const lijst = el('ul', { klasse: 'ml-afzenders' });
      for (const b of bedrijven) {
        const li = el('li', {});
        if (bedrijven.length > 1) li.append(el('b', {}, b.bedrijf || ''), ' ');
        li.append(b.naam || '');
        if (b.email) li.append(' <' + b.email + '>');
        else li.append(' ', el('span', { klasse: 'ml-rood' }, t('(geen e-mailadres bij het bedrijf)', '(no email address for the company)', '(keine E-Mail-Adresse bei der Firma)')));
        lijst.append(li);
      }
      delen.push(lijst);
      if (bedrijven.length > 1) delen.push(el('p', { klasse: 'muted' }, t('Een document gaat op naam van zijn eigen bedrijf.', 'A document is sent in the name of its own company.', 'Ein Dokument wird im Namen seiner eigenen Firma gesendet.')));
      delen.push(el('a', { href: '#', klasse: 'ml-link', onclick: e => { e.preventDefault(); if (window.Instellingen) Instellingen.open('bedrijf'); } },
        t('Bedrijfsgegevens', 'Company details', 'Firmendaten')));
    } else {
      delen.push(veld(t('Naam', 'Name', 'Name'), 'afzenderNaam'), veld(t('E-mailadres', 'Email address', 'E-Mail-Adresse'), 'afzenderEmail', { type: 'email' }));
    }
    delen.push(vinkje(t('Een kopie naar mezelf (BCC)', 'A copy to myself (BCC)', 'Eine Kopie an mich (BCC)'), 'kopie'));
    if (invoer.kopie) delen.push(veld(t('Kopie naar', 'Copy to', 'Kopie an'), 'kopieAdres', { type: 'email', placeholder: standaardAdres() }));
    return el('div', { klasse: 'ml-afzender' }, delen);
  }

  function testDeel() {
    const aan = el('input', { klasse: 'fld', id: 'mlTestAan', type: 'email', placeholder: standaardAdres() });
    const stuur = () => testmail(tekstVan(aan.value) || standaardAdres());
    aan.onkeydown = e => { if (e.key === 'Enter') { e.preventDefault(); stuur(); } };
    const knoppen = el('div', { klasse: 'ml-knoppen' }, el('button', { type: 'button', klasse: 'btn', id: 'mlTestmail', onclick: stuur },
      t('Testmail versturen', 'Send test email', 'Test-E-Mail senden')));
    if (invoer.methode === 'smtp') knoppen.append(el('button', { type: 'button', klasse: 'btn', id: 'mlVerbinding', onclick: verbindingTesten },
      t('Verbinding testen', 'Test connection', 'Verbindung testen')));
    // The address of a test mail is no setting: the close of the window does not ask for it.
    return el('div', { klasse: 'ml-test', 'data-geen-werk': true },
      el('h4', {}, t('Testen', 'Test', 'Testen')),
      el('p', { klasse: 'muted' }, t('Met de instellingen zoals hierboven, ook als ze nog niet zijn opgeslagen.', 'With the settings as shown above, even if they are not saved yet.',
        'Mit den Einstellungen wie oben, auch wenn sie noch nicht gespeichert sind.')),
      el('label', { klasse: 'ml-veld' }, el('span', {}, t('Testmail naar', 'Test email to', 'Test-E-Mail an')), aan),
      knoppen,
      testUitslag ? el('p', { klasse: 'ml-testuitslag' + (testUitslag.fout ? ' ml-rood' : '') }, testUitslag.tekst) : null);
  }

  function instellingenKaart() {
    if (laadFout) return el('div', { klasse: 'ml-kaart' }, el('p', { klasse: 'ml-rood' }, laadFout));
    if (!data) return el('div', { klasse: 'ml-kaart' }, el('p', { klasse: 'muted' }, t('Laden…', 'Loading…', 'Wird geladen…')));
    const keuzes = el('div', { klasse: 'ml-keuzes', role: 'radiogroup' });
    for (const [m, naam, uitleg] of KEUZES()) {
      const r = el('input', { type: 'radio', name: 'mlMethode', value: m, checked: invoer.methode === m });
      r.onchange = () => kiesMethode(m);
      keuzes.append(el('label', { klasse: 'ml-keuze' }, r, ' ', el('b', {}, naam), el('span', { klasse: 'muted' }, ' ' + uitleg)));
    }
    const direct = invoer.methode === 'smtp' || invoer.methode === 'veldorix';
    return el('div', { klasse: 'ml-kaart' },
      keuzes,
      invoer.methode === 'smtp' ? smtpDeel() : null,
      direct ? afzenderDeel() : null,
      el('div', { klasse: 'ml-knoppen' },
        el('span', { klasse: 'ml-status', hidden: !anders() }, t('Niet opgeslagen wijzigingen', 'Unsaved changes', 'Nicht gespeicherte Änderungen')),
        el('button', { type: 'button', klasse: 'btn', id: 'mlTerug', disabled: bezig || !anders(), onclick: terugzetten },
          t('Wijzigingen weggooien', 'Discard changes', 'Änderungen verwerfen')),
        el('button', { type: 'button', klasse: 'btn primary', id: 'mlOpslaan', disabled: bezig || !anders(), onclick: () => Instellingen.opslaan('email') },
          t('Opslaan', 'Save', 'Speichern'))),
      el('p', { klasse: 'ml-fout ml-rood' }, opslaanFout),
      direct ? testDeel() : null);
  }

  // ---------------------------------------------------------------------------------------
  // The general documents

  function grootteTekst(n) {
    n = Number(n) || 0;
    if (n < 1000) return n + ' ' + t('bytes', 'bytes', 'Bytes');
    if (n < 1000000) return Math.round(n / 1000) + ' kB';
    const mb = Math.round(n / 100000) / 10;
    return (TAAL === 'en' ? String(mb) : String(mb).replace('.', ',')) + ' MB';
  }
  function extensie(naam) {
    const m = /\.([^.]{1,5})$/.exec(String(naam || ''));
    return m ? m[1].toUpperCase() : '?';
  }

  async function lijstLezen() {
    try { algemeen = await api('algemene_documenten', {}); } catch (e) { adMelding = { tekst: foutTekst(e), fout: true }; }
  }

  function bestandLezen(f) {
    return new Promise((klaar, mis) => {
      const r = new FileReader();
      r.onload = () => { const s = String(r.result || ''); klaar(s.slice(s.indexOf(',') + 1)); };
      r.onerror = () => mis(r.error);
      r.readAsDataURL(f);
    });
  }

  async function toevoegen(bestanden) {
    const fouten = [];
    const goed = [];
    for (const f of bestanden) {
      if (f.size > MAX_BESTAND) fouten.push(f.name + ' ' + t('te groot ({g}; max. 10 MB)', 'too large ({g}; max. 10 MB)', 'zu groß ({g}; max. 10 MB)', { g: grootteTekst(f.size) }));
      else goed.push(f);
    }
    const bestaand = new Set((algemeen.documenten || []).map(d => String(d.naam).toLowerCase()));
    const dubbel = goed.filter(f => bestaand.has(f.name.toLowerCase()));
    if (dubbel.length) {
      const vraag = dubbel.length === 1
        ? t('{n} bestaat al. Vervangen?', '{n} already exists. Replace?', '{n} existiert bereits. Ersetzen?', { n: dubbel[0].name })
        : t('{a} bestanden bestaan al. Vervangen?', '{a} files already exist. Replace?', '{a} Dateien existieren bereits. Ersetzen?', { a: dubbel.length });
      if (!await weggooiVraag(t('Vervangen', 'Replace', 'Ersetzen'), { tekst: vraag, ja: t('Vervangen', 'Replace', 'Ersetzen') })) return;
    }
    let opgeslagen = 0;
    for (const f of goed) {
      adMelding = { tekst: t('{n} toevoegen…', 'Adding {n}…', '{n} wird hinzugefügt…', { n: f.name }) };
      renderAlgemeen();
      try {
        await api('algemeen_document_toevoegen', { naam: f.name, data: await bestandLezen(f) });
        opgeslagen++;
      } catch (e) { fouten.push(f.name + ': ' + foutTekst(e)); }
    }
    if (goed.length) await lijstLezen();
    const delen = [];
    if (opgeslagen) delen.push(opgeslagen === 1 ? t('1 document opgeslagen.', '1 document saved.', '1 Dokument gespeichert.')
      : t('{n} documenten opgeslagen.', '{n} documents saved.', '{n} Dokumente gespeichert.', { n: opgeslagen }));
    delen.push(...fouten);
    adMelding = { tekst: delen.join(' '), fout: fouten.length > 0 };
    renderAlgemeen();
  }

  async function standaardZetten(aan) {
    try {
      algemeen = await api('algemene_documenten_standaard', { aan });
      adMelding = { tekst: aan ? t('Algemene documenten gaan nu standaard mee.', 'General documents are now sent along by default.', 'Allgemeine Dokumente werden jetzt standardmäßig mitgesendet.')
        : t('Algemene documenten gaan alleen mee als je ze aanvinkt.', 'General documents are only sent along when you tick them.', 'Allgemeine Dokumente werden nur mitgesendet, wenn Sie sie ankreuzen.') };
    } catch (e) { adMelding = { tekst: foutTekst(e), fout: true }; }
    renderAlgemeen();
  }

  async function openen(d) {
    adMelding = { tekst: t('{n} openen…', 'Opening {n}…', '{n} wird geöffnet…', { n: d.naam }) };
    renderAlgemeen();
    try { await invoke('algemeen_document_open', { id: d.id, taal: TAAL }); adMelding = null; } catch (e) { adMelding = { tekst: foutTekst(e), fout: true }; }
    renderAlgemeen();
  }
  // Files chosen in the program's own open dialog go the way of dropped ones.
  async function kiezen() {
    let gekozen;
    try {
      gekozen = await bestandenKiezen({ titel: t('Documenten kiezen', 'Choose documents', 'Dokumente wählen'), meerdere: true, grens: MAX_BESTAND });
    } catch (e) {
      adMelding = { tekst: foutTekst(e), fout: true };
      renderAlgemeen();
      return;
    }
    if (gekozen) toevoegen(gekozen);
  }
  async function bewaren(d) {
    try {
      const pad = await invoke('algemeen_document_bewaar', { id: d.id, taal: TAAL });
      adMelding = { tekst: t('Opgeslagen als {p}', 'Saved as {p}', 'Gespeichert als {p}', { p: pad }) };
    } catch (e) { adMelding = { tekst: foutTekst(e), fout: true }; }
    renderAlgemeen();
  }
  async function wissen(d) {
    if (!await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: t('{n} verwijderen? Het kan dan niet meer worden meegestuurd; dit kan niet ongedaan worden.',
      'Delete {n}? It can then no longer be sent along; this cannot be undone.',
      '{n} löschen? Es kann dann nicht mehr mitgesendet werden; dies kann nicht rückgängig gemacht werden.', { n: d.naam }), ja: t('Verwijderen', 'Delete', 'Löschen') })) return;
    try {
      await api('algemeen_document_wissen', { id: d.id });
      await lijstLezen();
      adMelding = { tekst: t('{n} verwijderd.', '{n} deleted.', '{n} gelöscht.', { n: d.naam }) };
    } catch (e) { adMelding = { tekst: foutTekst(e), fout: true }; }
    renderAlgemeen();
  }
  async function omschrijvingOpslaan(d, inp) {
    const nieuw = inp.value.trim();
    if (nieuw === String(d.omschrijving || '').trim()) return;
    try {
      await api('algemeen_document_omschrijving', { id: d.id, omschrijving: nieuw });
      d.omschrijving = nieuw;
    } catch (e) { adMelding = { tekst: foutTekst(e), fout: true }; renderAlgemeen(); }
  }

  function algemeenKaart() {
    const std = el('input', { type: 'checkbox', id: 'adStandaard', checked: !!algemeen.standaard });
    std.onchange = () => standaardZetten(std.checked);
    const rijen = (algemeen.documenten || []).map(d => {
      const oms = el('input', { klasse: 'fld', maxlength: '200', value: d.omschrijving || '',
        placeholder: t('Omschrijving (voor jezelf)', 'Description (for yourself)', 'Beschreibung (für Sie selbst)') });
      oms.onblur = () => omschrijvingOpslaan(d, oms);
      oms.onkeydown = e => { if (e.key === 'Enter') { e.preventDefault(); omschrijvingOpslaan(d, oms); } };
      const tr = el('tr', { 'data-id': d.id },
        el('td', {}, el('span', { klasse: 'ad-badge' }, extensie(d.naam)), ' ', el('span', { klasse: 'ad-naam' }, d.naam)),
        el('td', {}, oms),
        el('td', { klasse: 'num ad-grootte' }, grootteTekst(d.grootte)),
        el('td', { klasse: 'ad-acties' },
          el('button', { type: 'button', klasse: 'btn small', 'data-a': 'open', onclick: () => openen(d) }, t('Openen', 'Open', 'Öffnen')),
          el('button', { type: 'button', klasse: 'btn small', 'data-a': 'bewaar', onclick: () => bewaren(d) }, t('Opslaan in Downloads', 'Save to Downloads', 'In Downloads speichern')),
          el('button', { type: 'button', klasse: 'btn small', 'data-a': 'wis', onclick: () => wissen(d) }, t('Verwijderen', 'Delete', 'Löschen'))));
      tr.ondblclick = e => { if (e.target.tagName !== 'INPUT') openen(d); };
      return tr;
    });
    // What this card changes is stored at once: it is no work of the page.
    const kaart = el('div', { klasse: 'ml-kaart ad-kaart', id: 'adKaart', 'data-geen-werk': true },
      el('h4', {}, t('Algemene documenten', 'General documents', 'Allgemeine Dokumente')),
      el('p', { klasse: 'muted' }, t('Bestanden die je bij een factuur, offerte of order kunt meesturen, voor alle bedrijven. Je vinkt ze aan bij het mailen; met "standaard meesturen" gaan ze ook mee met herinneringen per e-mail, en in een bulkmail voeg je ze toe met "+ Algemeen document".',
        'Files you can send along with an invoice, quote or order, for all companies. You tick them when emailing; with "send along by default" they also go with reminders by email, and in a bulk email you add them with "+ General document".',
        'Dateien, die Sie mit einer Rechnung, einem Angebot oder einem Auftrag mitsenden können, für alle Firmen. Sie kreuzen sie beim Mailen an; mit „standardmäßig mitsenden“ gehen sie auch mit Erinnerungen per E-Mail mit, und in einer Serienmail fügen Sie sie mit „+ Allgemeines Dokument“ hinzu.')),
      el('label', { klasse: 'ml-vink' }, std, ' ', t('Standaard meesturen: ze staan al aangevinkt bij het mailen', 'Send along by default: they are already ticked when emailing',
        'Standardmäßig mitsenden: sie sind beim Mailen schon angekreuzt')),
      el('div', { klasse: 'ml-knoppen ad-toevoegen' },
        el('button', { type: 'button', klasse: 'btn', id: 'adToevoegen', onclick: () => kiezen() },
          t('+ Document toevoegen', '+ Add document', '+ Dokument hinzufügen')),
        el('span', { klasse: 'muted' }, t('of sleep bestanden hierheen · max. 10 MB per bestand', 'or drag files here · max. 10 MB per file', 'oder Dateien hierher ziehen · max. 10 MB pro Datei'))),
      rijen.length ? el('table', { klasse: 'ad-tabel' }, el('tbody', {}, rijen))
        : el('p', { klasse: 'muted ad-leeg' }, t('Nog geen algemene documenten. Sleep ze hierheen of klik op Document toevoegen.',
          'No general documents yet. Drag them here or click Add document.', 'Noch keine allgemeinen Dokumente. Ziehen Sie sie hierher oder klicken Sie auf Dokument hinzufügen.')),
      adMelding ? el('p', { klasse: 'ad-melding' + (adMelding.fout ? ' ml-rood' : '') }, adMelding.tekst) : null);
    kaart.addEventListener('dragover', e => {
      if (!e.dataTransfer || ![...e.dataTransfer.types].includes('Files')) return;
      e.preventDefault();
      e.dataTransfer.dropEffect = 'copy';
    });
    kaart.addEventListener('drop', e => {
      if (!e.dataTransfer || !e.dataTransfer.files || !e.dataTransfer.files.length) return;
      e.preventDefault();
      toevoegen([...e.dataTransfer.files]);
    });
    return kaart;
  }

  function renderAlgemeen() {
    const oud = paneel() && paneel().querySelector('#adKaart');
    if (oud) oud.replaceWith(algemeenKaart());
  }

  function render() {
    const p = paneel();
    if (!p) return;
    p.replaceChildren(el('h3', {}, t('E-mail', 'Email', 'E-Mail')), instellingenKaart(), data ? algemeenKaart() : null,
      window.EmailLog ? el('p', {}, el('a', { href: '#', klasse: 'ml-link', onclick: e => { e.preventDefault(); EmailLog.open(); } },
        t('E-maillogboek…', 'Email log…', 'E-Mail-Protokoll…'))) : null);
    staatZetten();
  }

  const stijl = document.createElement('style');
  stijl.textContent =
    '.ml-kaart{border:1px solid var(--rand, #ddd);border-radius:8px;padding:12px 16px;margin:10px 0;max-width:760px;background:var(--paneel)}' +
    '.ml-keuze{display:block;margin:4px 0}.ml-veld{display:block;margin:6px 0}.ml-veld>span{display:block;font-size:12px;margin-bottom:2px}' +
    '.ml-veld input{width:100%;max-width:420px}.ml-vink{display:block;margin:8px 0}.ml-knoppen{display:flex;gap:8px;align-items:center;margin-top:10px;flex-wrap:wrap}' +
    '.ml-status{color:var(--oranje);margin-right:auto}.ml-rood{color:var(--rood)}.ml-afzenders{margin:4px 0 4px 18px;padding:0}' +
    '.ad-tabel{width:100%;border-collapse:collapse;margin-top:8px}.ad-tabel td{padding:4px 6px;border-top:1px solid var(--rand, #eee)}' +
    '.ad-tabel input{width:100%}.ad-badge{display:inline-block;min-width:34px;text-align:center;font-size:11px;border-radius:4px;background:var(--focus);padding:1px 4px}' +
    '.ad-acties{white-space:nowrap}';
  document.head.appendChild(stijl);

  // The settings beside what is stored meanwhile (the settings frame merges the two); a
  // password typed is the user's alone (none is ever read).
  const waardenVan = (a, ww) => Object.assign(Object.fromEntries(VELDEN.map(k => [k, a[k]])), { wachtwoord: ww || '' });
  const stand = {
    gelezen: () => waardenVan(data, ''),
    invoer: () => waardenVan(invoer, invoer.wachtwoord),
    lezen: async () => { const a = await api('mail_instellingen', {}); return { waarden: waardenVan(a, ''), a }; },
    aannemen: (g, w) => {
      overnemen(g.a);
      Object.assign(invoer, w);
      opslaanFout = '';
      render();
    },
    gelijk: (k, a, b) => tekstVan(a) === tekstVan(b),
    naam: k => ({ methode: t('Versturen', 'Sending', 'Versand'), host: t('Server', 'Server', 'Server'), poort: t('Poort', 'Port', 'Port'),
      gebruiker: t('Gebruikersnaam', 'Username', 'Benutzername'), afzenderNaam: t('Naam van de afzender', 'Sender name', 'Name des Absenders'),
      afzenderEmail: t('E-mailadres van de afzender', 'Sender email address', 'E-Mail-Adresse des Absenders'), kopieAdres: t('Kopie naar', 'Copy to', 'Kopie an'),
      ssl: t('Versleuteld', 'Encrypted', 'Verschlüsselt'), bedrijfAfzender: t('Bedrijf als afzender', 'Company as sender', 'Firma als Absender'),
      kopie: t('Kopie aan mezelf', 'Copy to myself', 'Kopie an mich') })[k] || k,
  };

  return { toon, gewijzigd: anders, werk: { heeftWerk: anders, opslaan, stand } };
})();
window.MailInst = MailInst;
