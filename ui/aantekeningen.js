// The notes window: one customer's notes (or all customers') as a time line with an editor
// beside it that saves by itself, the trash, earlier versions, the audit log, and the dialogs
// of the notes vault (the lock dialog and the security dialog).
//
// Note texts reach the page only through the memo field (`Rijk`); titles, kinds, names and log
// texts only as text (`el`, `textContent`, `html`). The recovery code is shown once in its own
// dialog and kept nowhere else: not in local storage, not in a toast, not in the log.
//
// Uses the shell's api, invoke, t, el, html, zetHtml, veilig, Dialoog, bevestig, toast,
// debounce, klokZetten, Grid, TAAL and the memo field Rijk.
'use strict';

const Aantekeningen = (() => {
  const DAGEN = 30;          // binned notes are removed after this many days
  const WACHT_OPSLAAN = 1500; // ms of quiet typing before the open note saves itself
  const CONFLICT = /intussen|meanwhile|inzwischen|bestaat niet meer|no longer exists|existiert nicht mehr|prullenbak|trash|Papierkorb/i;

  const GEEN_TOEGANG = () => t('Deze werkplek heeft geen toegang tot de aantekeningen. Dat stel je in op de hoofdcomputer (Aantekeningen → Beveiliging).',
    'This workstation has no access to the notes. This is set on the main computer (Notes → Security).',
    'Dieser Arbeitsplatz hat keinen Zugriff auf die Notizen. Das stellen Sie am Hauptcomputer ein (Notizen → Sicherheit).');

  let st = null;  // the open window: see open()
  let slotOpen = null;  // the promise of the lock dialog on screen, so that it shows once

  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const q = s => st && st.wrap.querySelector(s);

  function nu() {
    const d = new Date();
    return d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate()) + ' ' + pad(d.getHours()) + ':' + pad(d.getMinutes());
  }

  // ---- search marks ---------------------------------------------------------------------
  // The same folding as the back end's search: lower case, the Latin-1 accents off, a
  // no-break space as a space.
  const VOUW = { 'à': 'a', 'á': 'a', 'â': 'a', 'ã': 'a', 'ä': 'a', 'å': 'a', 'ç': 'c', 'è': 'e', 'é': 'e', 'ê': 'e', 'ë': 'e',
    'ì': 'i', 'í': 'i', 'î': 'i', 'ï': 'i', 'ñ': 'n', 'ò': 'o', 'ó': 'o', 'ô': 'o', 'õ': 'o', 'ö': 'o', 'ø': 'o',
    'ù': 'u', 'ú': 'u', 'û': 'u', 'ü': 'u', 'ý': 'y', 'ÿ': 'y', '\u00a0': ' ' };
  const vouwTeken = c => [...c.toLowerCase()].map(x => VOUW[x] || x).join('');
  const zoekWoorden = z => vouwTeken(String(z || '')).split(/\s+/).filter(Boolean);
  // The text as nodes, every occurrence of a search word in a <mark>.
  function gemarkeerd(tekst, woorden) {
    tekst = String(tekst || '');
    if (!woorden.length) return [tekst];
    let gevouwen = '';
    const bron = [];  // per folded code unit: the index of its character in tekst
    for (let i = 0; i < tekst.length;) {
      const c = String.fromCodePoint(tekst.codePointAt(i));
      const v = vouwTeken(c);
      for (let k = 0; k < v.length; ++k) bron.push(i);
      gevouwen += v;
      i += c.length;
    }
    bron.push(tekst.length);
    const aan = new Array(tekst.length + 1).fill(false);
    for (const w of woorden) {
      for (let p = gevouwen.indexOf(w); p >= 0; p = gevouwen.indexOf(w, p + 1)) {
        const tot = p + w.length < bron.length ? bron[p + w.length] : tekst.length;
        for (let i = bron[p]; i < Math.max(tot, bron[p] + 1); ++i) aan[i] = true;
      }
    }
    const uit = [];
    let i = 0;
    while (i < tekst.length) {
      let j = i;
      while (j < tekst.length && aan[j] === aan[i]) ++j;
      const stuk = tekst.slice(i, j);
      uit.push(aan[i] ? el('mark', { tekst: stuk }) : stuk);
      i = j;
    }
    return uit;
  }

  // ---- opdrachten through the vault -----------------------------------------------------

  // The vault status; without access the window shows why and closes.
  async function statusVragen() {
    const s = await api('aantekeningen_status', {});
    if (st) st.status = s;
    return s;
  }

  // An opdracht of the window: when it fails, the status tells why. A vault that turned out to
  // be locked shows the lock dialog and the opdracht runs again after the unlock; lost access
  // shows the failure and closes the window.
  async function vraag(cmd, args = {}) {
    for (;;) {
      let antwoord, fout = null;
      try {
        antwoord = await api(cmd, args);
        if (!(antwoord && antwoord.vergrendeld === true)) return antwoord;
      } catch (e) { fout = e; }
      let s;
      try { s = await statusVragen(); } catch (e) { throw fout || e; }
      if (!s.toegang) {
        toast(fout ? foutTekst(fout) : GEEN_TOEGANG(), 6000);
        sluiten(true);
        throw fout || GEEN_TOEGANG();
      }
      if (s.versleuteld && !s.open) {
        if (!(await slot())) { sluiten(true); throw fout || t('Vergrendeld', 'Locked', 'Gesperrt'); }
        continue;
      }
      if (fout) throw fout;
      return antwoord;
    }
  }

  // ---- the lock dialog ------------------------------------------------------------------

  // Asks for the code (or the recovery code); true after an unlock. A locked vault shows
  // nothing of its notes: the window is emptied first, so that the dialog covers an empty
  // window, and after the unlock the list is asked again. A lock of the window's own
  // (`vernieuwen`: { vragen }) first has the page begin afresh (`opnieuwBeginnen`), and the
  // dialog then shows in the new page; a lock met by an opdracht does not, as that opdracht
  // runs again after the unlock.
  function slot(vernieuwen = null) {
    if (slotOpen) return slotOpen;
    const gewist = inhoudWissen();
    slotOpen = (async () => {
      if (gewist && vernieuwen && !(await opnieuwBeginnen(vernieuwen.vragen))) return false;
      const open = await slotDialoog();
      if (open && gewist && st) opnieuw();
      return open;
    })().finally(() => { slotOpen = null; });
    return slotOpen;
  }

  // ---- beginning afresh ------------------------------------------------------------------

  // The notes the window showed leave copies in the page's process, also in memory it freed,
  // which a core dump, swap or a hibernation image would keep. When the window locks, the page
  // therefore begins afresh in a renderer of its own (the shell's `paginaVernieuwen`), and the
  // new page opens the window again on the same customer, locked, above the customer form when
  // it was opened from there (VERNIEUWD in session storage: no content, only where). The window
  // goes first: the questions about unsaved work elsewhere (`vragen`, the user's lock) show
  // where that work is, the customer form under this window among them. The idle lock leaves
  // the page as it is while any holds work. True when the page stays with the window still
  // there (its lock dialog follows); false when the window went and the page stayed, the user
  // keeping work elsewhere.
  const VERNIEUWD = 'aantekeningen.vernieuwd';
  async function opnieuwBeginnen(vragen) {
    if (!st) return true;
    if (!vragen && onopgeslagenWerk(st.wrap)) return true;
    const plek = { klantId: st.klantId, klantkaart: !!(st.klantId && window.KlantForm && KlantForm.isOpen()) };
    try { sessionStorage.setItem(VERNIEUWD, JSON.stringify(plek)); } catch (e) { return true; }
    sluiten(true);
    await paginaVernieuwen(vragen);
    try { sessionStorage.removeItem(VERNIEUWD); } catch (e) { /* no storage */ }
    return false;
  }
  function naHetVernieuwen() {
    let plek = null;
    try {
      plek = JSON.parse(sessionStorage.getItem(VERNIEUWD) || 'null');
      sessionStorage.removeItem(VERNIEUWD);
    } catch (e) { plek = null; }
    if (!plek || typeof plek !== 'object') return;
    const klantId = Number(plek.klantId) > 0 ? Number(plek.klantId) : null;
    const verder = async () => {
      try {
        if (klantId && plek.klantkaart && window.KlantForm) await KlantForm.open(klantId);
        await open(klantId);
      } catch (e) { toast(foutTekst(e), 5000); }
    };
    if (window.vzKlaar) verder();
    else document.addEventListener('vz-klaar', verder, { once: true });
  }

  // Takes every opened note's title and text off the page and out of the window's memory: the
  // list, the editor, the versions shown, the search typed and the last match of a regular
  // expression. The filters stay as the user set
  // them (the kinds to choose from with them), so that what ran into the lock runs the same
  // after the unlock. True when a window was open.
  function inhoudWissen() {
    if (!st) return false;
    if (st.versieDlg) { st.versieDlg.sluit(); st.versieDlg = null; }
    st.rijen = [];
    st.getoond = null;
    st.totaal = 0;
    st.meer = false;
    st.open = null;
    st.vuil = false;
    st.gestopt = false;
    st.vraagNr++;  // an answer on its way is of before the lock
    q('.ant-zoek').value = '';
    q('.ant-lijst').replaceChildren();
    q('.ant-telling').textContent = '';
    q('.ant-bewerk').replaceChildren();
    // The page's last match of a regular expression keeps the text it ran on (RegExp.input),
    // which may be a note's: a match on an empty text takes its place.
    /^/.test('');
    return true;
  }
  async function slotDialoog() {
    let herstel = false;
    const code = el('input', { type: 'password', klasse: 'fld ant-code', autocomplete: 'off', 'aria-label': t('Code', 'Code', 'Code') });
    const hcode = el('input', { type: 'text', klasse: 'fld ant-hcode', autocomplete: 'off', spellcheck: 'false', placeholder: 'XXXX-XXXX-XXXX-XXXX-XXXX', hidden: true, 'data-geheim': true,
      'aria-label': t('Herstelcode', 'Recovery code', 'Wiederherstellungscode') });
    const uitleg = el('p', { klasse: 'ant-uitleg', tekst: t('De aantekeningen zijn vergrendeld. Vul de code in om verder te gaan.', 'The notes are locked. Enter the code to continue.', 'Die Notizen sind gesperrt. Geben Sie den Code ein, um fortzufahren.') });
    const link = el('a', { href: '#', klasse: 'ant-herstellink', tekst: t('Code vergeten? Gebruik de herstelcode', 'Forgot the code? Use the recovery code', 'Code vergessen? Wiederherstellungscode verwenden') });
    link.addEventListener('click', e => {
      e.preventDefault();
      herstel = !herstel;
      code.hidden = herstel;
      hcode.hidden = !herstel;
      link.textContent = herstel ? t('Toch de code gebruiken', 'Use the code instead', 'Doch den Code verwenden')
        : t('Code vergeten? Gebruik de herstelcode', 'Forgot the code? Use the recovery code', 'Code vergessen? Wiederherstellungscode verwenden');
      (herstel ? hcode : code).focus();
    });
    const dlg = Dialoog.open({
      titel: t('Aantekeningen vergrendeld', 'Notes locked', 'Notizen gesperrt'),
      klasse: 'ant-slot',
      // An unlock stores nothing; a code typed is asked about by the frame before it goes, and
      // the frame empties both code fields when the dialog closes.
      werk: false,
      inhoud: el('div', {}, uitleg, code, hcode, el('div', { klasse: 'ant-link' }, link)),
      knoppen: [
        { tekst: t('Annuleren', 'Cancel', 'Abbrechen'), annuleer: true },
        { tekst: t('Ontgrendelen', 'Unlock', 'Entsperren'), standaard: true, klasse: 'ant-ontgrendel', actie: async () => {
          const args = herstel ? { herstelcode: hcode.value } : { code: code.value };
          const s = await api('aantekeningen_ontgrendel', args);
          if (st) st.status = s;
          // The recovery code goes on to the choice of a new code.
          return herstel ? { herstelcode: args.herstelcode } : 'code';
        } },
      ],
    });
    const uit = await dlg.klaar;
    if (!uit) return false;
    if (uit.herstelcode) await nieuweCodeNaHerstel(uit.herstelcode);
    return true;
  }

  // Two password fields that must agree, with the least length of the status.
  function codeVelden(minCode) {
    const a = el('input', { type: 'password', klasse: 'fld ant-code-nieuw', autocomplete: 'new-password', 'aria-label': t('Nieuwe code', 'New code', 'Neuer Code') });
    const b = el('input', { type: 'password', klasse: 'fld ant-code-herhaal', autocomplete: 'new-password', 'aria-label': t('Herhaal de code', 'Repeat the code', 'Code wiederholen') });
    return {
      knoop: el('div', { klasse: 'ant-codes' },
        el('label', {}, el('span', { tekst: t('Nieuwe code', 'New code', 'Neuer Code') }), a),
        el('label', {}, el('span', { tekst: t('Herhaal de code', 'Repeat the code', 'Code wiederholen') }), b),
        el('div', { klasse: 'muted ant-klein', tekst: t('Minstens {n} tekens; een zin is veiliger dan een getal.', 'At least {n} characters; a sentence is safer than a number.', 'Mindestens {n} Zeichen; ein Satz ist sicherer als eine Zahl.', { n: minCode }) })),
      // The new code, or a thrown message.
      waarde() {
        if ([...a.value].length < minCode) throw t('Kies een code van minstens {n} tekens (een zin is veiliger dan een getal).', 'Choose a code of at least {n} characters (a sentence is safer than a number).', 'Wählen Sie einen Code mit mindestens {n} Zeichen (ein Satz ist sicherer als eine Zahl).', { n: minCode });
        if (a.value !== b.value) throw t('De twee codes zijn niet gelijk.', 'The two codes differ.', 'Die beiden Codes stimmen nicht überein.');
        return a.value;
      },
      wissen() { a.value = ''; b.value = ''; },
    };
  }

  // After an unlock with the recovery code: a new code at once, or later (the old one stays).
  async function nieuweCodeNaHerstel(herstelcode) {
    const min = (st && st.status && st.status.minCode) || 6;
    const velden = codeVelden(min);
    const dlg = Dialoog.open({
      titel: t('Kies een nieuwe code', 'Choose a new code', 'Neuen Code wählen'),
      klasse: 'ant-nacode',
      // Nothing here is stored until the code is set; a code typed is asked about by the frame
      // before it goes.
      werk: false,
      inhoud: el('div', {}, el('p', { tekst: t('Je hebt de herstelcode gebruikt. Kies nu een nieuwe code; de herstelcode blijft geldig.', 'You used the recovery code. Choose a new code now; the recovery code stays valid.', 'Sie haben den Wiederherstellungscode verwendet. Wählen Sie jetzt einen neuen Code; der Wiederherstellungscode bleibt gültig.') }), velden.knoop),
      knoppen: [
        { tekst: t('Later', 'Later', 'Später'), annuleer: true, klasse: 'ant-later' },
        { tekst: t('Code instellen', 'Set code', 'Code festlegen'), standaard: true, klasse: 'ant-zet', actie: async () => {
          const s = await api('aantekeningen_code', { herstelcode, nieuw: velden.waarde() });
          if (st) st.status = s;
          toast(t('De code is gewijzigd.', 'The code was changed.', 'Der Code wurde geändert.'));
          return true;
        } },
      ],
    });
    await dlg.klaar;
    velden.wissen();
  }

  // ---- the recovery code ----------------------------------------------------------------

  // Shows a recovery code once. The dialog cannot be closed (Escape, cross, backdrop) or
  // finished before the user ticks that it is kept in a safe place.
  async function herstelcodeTonen(code) {
    const vak = el('div', { klasse: 'ant-herstelcode', tekst: code });
    const vink = el('input', { type: 'checkbox', klasse: 'ant-bewaard' });
    const kopie = el('button', { type: 'button', klasse: 'btn small ant-kopie', tekst: t('Kopiëren', 'Copy', 'Kopieren') });
    kopie.addEventListener('click', async () => {
      try { await navigator.clipboard.writeText(vak.textContent); kopie.textContent = t('Gekopieerd', 'Copied', 'Kopiert'); } catch (e) { kopie.textContent = t('Kopiëren lukt niet', 'Copy failed', 'Kopieren fehlgeschlagen'); }
    });
    const dlg = Dialoog.open({
      titel: t('Je herstelcode', 'Your recovery code', 'Ihr Wiederherstellungscode'),
      klasse: 'ant-herstel',
      werk: false,
      inhoud: el('div', {},
        el('p', { tekst: t('Bewaar deze herstelcode op een veilige plek, los van deze computer. Zonder de code of de herstelcode kan niemand de aantekeningen meer lezen, ook wij niet. De herstelcode wordt maar één keer getoond.',
          'Keep this recovery code in a safe place, away from this computer. Without the code or the recovery code nobody can read the notes any more, not even us. The recovery code is shown only once.',
          'Bewahren Sie diesen Wiederherstellungscode an einem sicheren Ort auf, getrennt von diesem Computer. Ohne Code oder Wiederherstellungscode kann niemand die Notizen mehr lesen, auch wir nicht. Der Wiederherstellungscode wird nur einmal angezeigt.') }),
        el('div', { klasse: 'ant-herstelrij' }, vak, kopie),
        el('label', { klasse: 'ant-vink' }, vink, ' ', t('Ik heb de herstelcode op een veilige plek bewaard', 'I have kept the recovery code in a safe place', 'Ich habe den Wiederherstellungscode sicher aufbewahrt'))),
      knoppen: [{ tekst: t('Klaar', 'Done', 'Fertig'), standaard: true, klasse: 'ant-klaar', actie: () => true }],
      opAnnuleren: () => {},
    });
    const klaar = dlg.voet.querySelector('.ant-klaar');
    klaar.disabled = true;
    vink.addEventListener('change', () => { klaar.disabled = !vink.checked; });
    dlg.kruis.hidden = true;
    await dlg.klaar;
    vak.textContent = '';
  }

  // ---- the security dialog --------------------------------------------------------------

  // Who may see the notes: only on the computer that holds the database, in main-computer
  // mode, a part with all workstations or only those ticked (linked ones, and those on the list
  // that are no longer linked). Null elsewhere.
  async function toegangDeel(s, deel) {
    let modus = '', werkplekken = [];
    if (s.beheer && invoke) {
      try {
        const v = await invoke('verbinding', { taal: TAAL });
        modus = v && v.modus;
        werkplekken = Array.isArray(v && v.werkplekken) ? v.werkplekken.filter(w => w && w.id) : [];
      } catch (e) { werkplekken = []; }
    }
    if (!s.beheer || modus !== 'hoofd') return null;
    const lijst = Array.isArray(s.toegangLijst) ? s.toegangLijst : [];
    const gezien = new Set(werkplekken.map(w => String(w.id)));
    const alle = [...werkplekken.map(w => ({ id: String(w.id), naam: String(w.naam || ''), weg: false })),
      ...lijst.filter(w => !gezien.has(String(w.id))).map(w => ({ id: String(w.id), naam: String(w.naam || ''), weg: true }))];
    const aangevinkt = new Set(lijst.map(w => String(w.id)));
    const alleRadio = el('input', { type: 'radio', name: 'ant-toegang', klasse: 'ant-alle', checked: s.toegangLijst === null || s.toegangLijst === undefined });
    const somRadio = el('input', { type: 'radio', name: 'ant-toegang', klasse: 'ant-som', checked: Array.isArray(s.toegangLijst) });
    const vinkjes = alle.map(w => [el('input', { type: 'checkbox', klasse: 'ant-wp', 'data-id': w.id, checked: aangevinkt.has(w.id) }), w]);
    return {
      info: { alleRadio, vinkjes },
      sectie: deel(t('Toegang', 'Access', 'Zugriff'),
        el('label', { klasse: 'ant-vink' }, alleRadio, ' ', t('Alle werkplekken', 'All workstations', 'Alle Arbeitsplätze')),
        el('label', { klasse: 'ant-vink' }, somRadio, ' ', t('Alleen de aangevinkte werkplekken', 'Only the ticked workstations', 'Nur die angehakten Arbeitsplätze')),
        el('div', { klasse: 'ant-wps' }, vinkjes.length ? vinkjes.map(([v, w]) => el('label', { klasse: 'ant-vink' }, v, ' ', w.naam || w.id,
          w.weg ? el('span', { klasse: 'muted', tekst: ' ' + t('(niet meer gekoppeld)', '(no longer linked)', '(nicht mehr verbunden)') }) : null))
          : el('div', { klasse: 'muted', tekst: t('Geen gekoppelde werkplekken.', 'No linked workstations.', 'Keine verbundenen Arbeitsplätze.') }))),
    };
  }

  async function beveiliging() {
    let s = await statusVragen();
    const min = s.minCode || 6;
    const deel = (titel, ...kinderen) => el('section', { klasse: 'ant-deel' }, el('h4', { tekst: titel }), ...kinderen);
    const huidig = () => el('input', { type: 'password', klasse: 'fld ant-huidig', autocomplete: 'off', 'aria-label': t('Huidige code', 'Current code', 'Aktueller Code') });
    const inhoud = el('div', { klasse: 'ant-bev' });
    let dlg = null;
    const knop = (tekst, klasse, actie) => {
      const b = el('button', { type: 'button', klasse: 'btn small ' + klasse, tekst });
      b.addEventListener('click', async () => {
        b.disabled = true;
        dlg.fout('');
        try { await actie(); } catch (e) { dlg.fout(e); }
        b.disabled = false;
      });
      return b;
    };
    const minuten = el('input', { type: 'number', klasse: 'fld ant-minuten', min: 1, max: 480, step: 1, value: String(s.vergrendelen || 15) });
    let toegangInfo = null;  // {alle, vinkjes: [[input, {id, naam}]]}

    if (!s.versleuteld) {
      const velden = codeVelden(min);
      inhoud.append(deel(t('Versleuteling', 'Encryption', 'Verschlüsselung'),
        el('p', { tekst: t('Met een code worden soort, titel en tekst van alle aantekeningen versleuteld opgeslagen. Je krijgt een herstelcode voor als je de code vergeet.',
          'With a code, the kind, title and text of every note are stored encrypted. You get a recovery code in case you forget the code.',
          'Mit einem Code werden Art, Titel und Text aller Notizen verschlüsselt gespeichert. Sie erhalten einen Wiederherstellungscode, falls Sie den Code vergessen.') }),
        velden.knoop,
        knop(t('Versleuteling aanzetten', 'Turn on encryption', 'Verschlüsselung einschalten'), 'ant-aanzetten', async () => {
          const a = await api('aantekeningen_code', { nieuw: velden.waarde() });
          velden.wissen();
          const code = a.herstelcode;
          delete a.herstelcode;
          if (st) st.status = a;
          dlg.sluit();
          await herstelcodeTonen(code);
          toast(t('Versleuteling aangezet.', 'Encryption turned on.', 'Verschlüsselung eingeschaltet.'));
        })));
    } else {
      const oud1 = huidig(), velden = codeVelden(min);
      const oud2 = huidig(), oud3 = huidig();
      inhoud.append(
        deel(t('Code wijzigen', 'Change code', 'Code ändern'),
          el('label', {}, el('span', { tekst: t('Huidige code', 'Current code', 'Aktueller Code') }), oud1), velden.knoop,
          knop(t('Code wijzigen', 'Change code', 'Code ändern'), 'ant-wijzig', async () => {
            s = await api('aantekeningen_code', { code: oud1.value, nieuw: velden.waarde() });
            oud1.value = ''; velden.wissen();
            if (st) st.status = s;
            toast(t('De code is gewijzigd.', 'The code was changed.', 'Der Code wurde geändert.'));
          })),
        deel(t('Nieuwe herstelcode', 'New recovery code', 'Neuer Wiederherstellungscode'),
          el('p', { klasse: 'muted ant-klein', tekst: t('De vorige herstelcode werkt daarna niet meer.', 'The previous recovery code stops working.', 'Der bisherige Wiederherstellungscode funktioniert danach nicht mehr.') }),
          el('label', {}, el('span', { tekst: t('Huidige code', 'Current code', 'Aktueller Code') }), oud2),
          knop(t('Nieuwe herstelcode maken', 'Make a new recovery code', 'Neuen Wiederherstellungscode erstellen'), 'ant-nieuwherstel', async () => {
            const a = await api('aantekeningen_herstelcode', { code: oud2.value });
            oud2.value = '';
            const code = a.herstelcode;
            delete a.herstelcode;
            await herstelcodeTonen(code);
          })),
        deel(t('Versleuteling uitzetten', 'Turn off encryption', 'Verschlüsselung ausschalten'),
          el('label', {}, el('span', { tekst: t('Huidige code', 'Current code', 'Aktueller Code') }), oud3),
          knop(t('Versleuteling uitzetten', 'Turn off encryption', 'Verschlüsselung ausschalten'), 'ant-uitzetten', async () => {
            const ja = await bevestig(t('De aantekeningen worden weer onversleuteld opgeslagen. Doorgaan?', 'The notes will be stored unencrypted again. Continue?', 'Die Notizen werden wieder unverschlüsselt gespeichert. Fortfahren?'), { gevaar: true });
            if (!ja) return;
            s = await api('aantekeningen_code_uit', { code: oud3.value });
            oud3.value = '';
            if (st) st.status = s;
            dlg.sluit();
            toast(t('Versleuteling uitgezet.', 'Encryption turned off.', 'Verschlüsselung ausgeschaltet.'));
          })),
        deel(t('Automatisch vergrendelen', 'Automatic locking', 'Automatisch sperren'),
          el('label', {}, el('span', { tekst: t('Na zoveel minuten zonder gebruik (1 tot 480)', 'After this many minutes without use (1 to 480)', 'Nach so vielen Minuten ohne Nutzung (1 bis 480)') }), minuten)));
    }

    const toegang = await toegangDeel(s, deel);
    if (toegang) {
      toegangInfo = toegang.info;
      inhoud.append(toegang.sectie);
    }

    const opslaanNodig = s.versleuteld || toegangInfo;
    dlg = Dialoog.open({
      titel: t('Beveiliging van de aantekeningen', 'Security of the notes', 'Sicherheit der Notizen'),
      klasse: 'ant-beveiliging',
      inhoud,
      // The lock time and the access are its work; a code is typed again, and goes with its own button.
      werk: opslaanNodig ? {
        velden: '.ant-minuten, .ant-alle, .ant-som, .ant-wp',
        opslaan: async () => {
          const args = {};
          if (s.versleuteld) args.vergrendelen = Math.trunc(Number(minuten.value));
          if (toegangInfo) args.toegang = toegangInfo.alleRadio.checked ? null : toegangInfo.vinkjes.filter(([v]) => v.checked).map(([, w]) => ({ id: w.id, naam: w.naam }));
          const a = await api('aantekeningen_instellingen', args);
          if (st) st.status = a;
          toast(t('Opgeslagen', 'Saved', 'Gespeichert'));
          return true;
        },
      } : false,
      knoppen: [
        { tekst: t('Sluiten', 'Close', 'Schließen'), annuleer: true },
        ...(opslaanNodig ? [{ tekst: t('Opslaan', 'Save', 'Speichern'), standaard: true, klasse: 'ant-bev-opslaan', opslaan: true }] : []),
      ],
    });
    return dlg.klaar;
  }

  // ---- the audit log --------------------------------------------------------------------

  const WAT = {
    aangemaakt: ['aangemaakt', 'created', 'erstellt'],
    verwijderd: ['naar de prullenbak', 'moved to trash', 'in den Papierkorb'],
    teruggezet: ['teruggezet', 'restored', 'wiederhergestellt'],
    definitief: ['definitief verwijderd', 'permanently deleted', 'endgültig gelöscht'],
    opgeruimd: ['na {n} dagen uit de prullenbak', 'removed from trash after {n} days', 'nach {n} Tagen aus dem Papierkorb'],
    versleuteld: ['versleuteling aangezet', 'encryption turned on', 'Verschlüsselung eingeschaltet'],
    ontsleuteld: ['versleuteling uitgezet', 'encryption turned off', 'Verschlüsselung ausgeschaltet'],
    code: ['code gewijzigd', 'code changed', 'Code geändert'],
    herstelcode: ['nieuwe herstelcode', 'new recovery code', 'neuer Wiederherstellungscode'],
    herstelcode_gebruikt: ['herstelcode gebruikt', 'recovery code used', 'Wiederherstellungscode verwendet'],
    toegang: ['toegang gewijzigd', 'access changed', 'Zugriff geändert'],
    vergrendelen: ['automatisch vergrendelen gewijzigd (minuten)', 'automatic locking changed (minutes)', 'automatisches Sperren geändert (Minuten)'],
  };
  function logRij(r, i) {
    const w = WAT[r.actie];
    const zin = w ? t(w[0], w[1], w[2], { n: DAGEN }) : String(r.actie || '');
    const klant = r.klant !== null && r.klant !== undefined && r.klant !== '' ? r.klant
      : r.klantId !== null && r.klantId !== undefined ? t('klant {n}', 'customer {n}', 'Kunde {n}', { n: r.klantId }) : '';
    return { i, wanneer: momentNl(r.wanneer), wie: r.wie || '', wat: zin + (r.info ? ' (' + r.info + ')' : ''), klant };
  }
  async function logboek() {
    const rijen = await vraag('aantekeningen_logboek', {});
    const houder = el('div', { klasse: 'ant-loggrid' });
    const dlg = Dialoog.open({ titel: t('Logboek van de aantekeningen', 'Notes audit log', 'Protokoll der Notizen'), klasse: 'ant-log', inhoud: houder, werk: false,
      knoppen: [{ tekst: t('Sluiten', 'Close', 'Schließen'), standaard: true }] });
    const grid = new Grid(houder, {
      id: 'aantekeninglog', key: 'i',
      emptyText: t('Nog niets gebeurd.', 'Nothing happened yet.', 'Noch nichts passiert.'),
      columns: [
        { field: 'wanneer', title: t('Wanneer', 'When', 'Wann'), width: 130 },
        { field: 'wie', title: t('Wie', 'Who', 'Wer'), width: 140 },
        { field: 'wat', title: t('Wat', 'What', 'Was'), width: 300 },
        { field: 'klant', title: t('Klant', 'Customer', 'Kunde'), width: 200 },
      ],
    });
    grid.setData((Array.isArray(rijen) ? rijen : []).map(logRij));
    return dlg.klaar;
  }

  // ---- the window -----------------------------------------------------------------------

  // Opens the window on one customer (a number) or on all customers (nothing).
  async function open(klantId) {
    if (st) { if (klantId && st.klantId !== klantId) { await opslaan(); st.klantId = klantId; await laad(); } return; }
    let s;
    try { s = await api('aantekeningen_status', {}); } catch (e) { toast(foutTekst(e), 5000); return; }
    if (!s.toegang) { toast(GEEN_TOEGANG(), 6000); return; }
    if (s.versleuteld && !s.open && !(await slot())) return;
    bouwen(klantId ? Number(klantId) : null, s);
    await laad();
  }

  function bouwen(klantId, status) {
    const kop = el('div', { klasse: 'ant-balk' },
      el('select', { klasse: 'fld ant-bereik', 'aria-label': t('Klanten', 'Customers', 'Kunden') }),
      el('label', {}, t('Van', 'From', 'Von'), ' ', datumVeld({ klasse: 'fld ant-van' })),
      el('label', {}, t('tot en met', 'to', 'bis'), ' ', datumVeld({ klasse: 'fld ant-tot' })),
      el('select', { klasse: 'fld ant-soortfilter', 'aria-label': t('Soort', 'Kind', 'Art') }),
      el('input', { type: 'search', klasse: 'fld ant-zoek', placeholder: t('Zoeken…', 'Search…', 'Suchen…') }),
      el('span', { klasse: 'ant-vul' }),
      el('button', { type: 'button', klasse: 'btn small ant-nieuw', tekst: t('+ Nieuwe aantekening', '+ New note', '+ Neue Notiz') }),
      el('button', { type: 'button', klasse: 'btn small ant-pb', tekst: t('Prullenbak', 'Trash', 'Papierkorb') }),
      el('button', { type: 'button', klasse: 'btn small ant-excel', tekst: t('Naar Excel', 'To Excel', 'Nach Excel') }),
      el('button', { type: 'button', klasse: 'btn small ant-logknop', tekst: t('Logboek', 'Log', 'Protokoll') }),
      el('button', { type: 'button', klasse: 'btn small ant-bevknop', tekst: t('Beveiliging', 'Security', 'Sicherheit') }),
      el('button', { type: 'button', klasse: 'btn small ant-sluitknop', tekst: t('Vergrendelen', 'Lock', 'Sperren') }));
    const pbBalk = el('div', { klasse: 'ant-pbbalk', hidden: true },
      el('span', { tekst: t('Aantekeningen in de prullenbak blijven {n} dagen bewaard en worden daarna vanzelf verwijderd.', 'Notes in the trash are kept for {n} days and then removed by themselves.', 'Notizen im Papierkorb werden {n} Tage aufbewahrt und danach automatisch entfernt.', { n: DAGEN }) }),
      el('span', { klasse: 'ant-vul' }),
      el('button', { type: 'button', klasse: 'btn small gevaar ant-legen', tekst: t('Prullenbak legen', 'Empty trash', 'Papierkorb leeren') }));
    const dlg = Dialoog.open({
      titel: t('Aantekeningen', 'Notes', 'Notizen'),
      klasse: 'ant-dlg',
      inhoud: el('div', { klasse: 'ant-wrap' }, kop, pbBalk,
        el('div', { klasse: 'ant-midden' },
          el('div', { klasse: 'ant-lijstkant' }, el('div', { klasse: 'ant-telling muted' }), el('ol', { klasse: 'ant-lijst' })),
          el('div', { klasse: 'ant-bewerk' }))),
      opAnnuleren: () => sluiten(),
      bijSluiten: gesloten,
      // The open note saves itself after a pause in the typing: a close of the window saves what
      // it holds at once, and asks only when that save did not go through.
      werk: {
        zelf: true,
        velden: '.ant-bewerk',
        heeftWerk: () => !!(st && st.open && st.vuil && !st.open.verwijderd),
        opslaan: async () => {
          try { await opslaan(); } catch (e) { return false; }
          return !(st && st.open && st.vuil);
        },
      },
    });
    st = { dlg, wrap: dlg.element, klantId, klant: null, status, rijen: [], soorten: [], prullenbak: false, meer: false, totaal: 0,
      open: null, vuil: false, gestopt: false, zoekHier: true, keten: Promise.resolve(), vraagNr: 0, actief: Date.now(), klok: null, klaar: false };

    q('.ant-bereik').addEventListener('change', () => { st.alle = q('.ant-bereik').value === 'alle'; wisselen(); });
    for (const c of ['.ant-van', '.ant-tot', '.ant-soortfilter']) q(c).addEventListener('change', () => wisselen());
    // The search runs over the received notes at every keystroke; only when the list was cut
    // at its cap does the back end search (it then sees notes the page never received).
    const zoeken = debounce(() => wisselen(), 200);
    q('.ant-zoek').addEventListener('input', () => { if (st.zoekHier) lijstTekenen(); else zoeken(); });
    q('.ant-nieuw').addEventListener('click', () => nieuw());
    q('.ant-pb').addEventListener('click', () => { st.prullenbak = !st.prullenbak; wisselen(); });
    q('.ant-legen').addEventListener('click', () => legen());
    q('.ant-excel').addEventListener('click', () => naarExcel());
    q('.ant-logknop').addEventListener('click', () => { opslaan().then(logboek).catch(e => toast(foutTekst(e), 5000)); });
    q('.ant-bevknop').addEventListener('click', () => { opslaan().then(beveiliging).then(() => { if (st) knoppenBijwerken(); }).catch(e => toast(foutTekst(e), 5000)); });
    q('.ant-sluitknop').addEventListener('click', () => vergrendelen(true));
    q('.ant-lijst').addEventListener('scroll', () => {
      const l = q('.ant-lijst');
      if (l.scrollTop + l.clientHeight > l.scrollHeight - 300) meerTekenen();
    });
    q('.ant-lijst').addEventListener('click', e => {
      const li = e.target.closest('li[data-id]');
      if (li) kiezen(Number(li.dataset.id));
    });
    // Every key and pointer press inside the window counts as use for the idle lock.
    const gebruikt = () => { if (st) st.actief = Date.now(); };
    st.wrap.addEventListener('keydown', gebruikt, true);
    st.wrap.addEventListener('pointerdown', gebruikt, true);
    st.wrap.addEventListener('keydown', e => {
      if ((e.ctrlKey || e.metaKey) && (e.key === 's' || e.key === 'S')) { e.preventDefault(); opslaan(); }
    });
    // The idle check is a plain interval: it is not work the page waits for.
    st.klok = setInterval(stilteControleren, 20000);
    knoppenBijwerken();
  }

  function knoppenBijwerken() {
    if (!st) return;
    const s = st.status || {};
    q('.ant-sluitknop').hidden = !s.versleuteld;
    const bereik = q('.ant-bereik');
    const opties = [];
    if (st.klantId) opties.push(el('option', { value: 'klant', tekst: st.klant ? st.klant.naam || t('klant {n}', 'customer {n}', 'Kunde {n}', { n: st.klantId }) : t('Deze klant', 'This customer', 'Dieser Kunde') }));
    opties.push(el('option', { value: 'alle', tekst: t('Alle klanten', 'All customers', 'Alle Kunden') }));
    bereik.replaceChildren(...opties);
    bereik.value = st.alle || !st.klantId ? 'alle' : 'klant';
    q('.ant-pb').classList.toggle('actief', st.prullenbak);
    q('.ant-pb').setAttribute('aria-pressed', String(st.prullenbak));
    q('.ant-pbbalk').hidden = !st.prullenbak;
    q('.ant-nieuw').hidden = st.prullenbak || alleKlanten();
    const sf = q('.ant-soortfilter');
    const gekozen = sf.value;
    sf.replaceChildren(el('option', { value: '', tekst: t('Alle soorten', 'All kinds', 'Alle Arten') }), ...st.soorten.map(k => el('option', { value: k, tekst: k })));
    sf.value = st.soorten.includes(gekozen) ? gekozen : '';
  }
  const alleKlanten = () => !st.klantId || !!st.alle;

  async function wisselen() {
    try { await opslaan(); } catch (e) { /* the editor shows it */ }
    if (st) await laad();
  }

  // Asks the list for the current choices and draws it; the open note stays open.
  async function laad() {
    if (!st) return;
    const nr = ++st.vraagNr;
    const args = { prullenbak: st.prullenbak, van: q('.ant-van').value, tot: q('.ant-tot').value, soort: q('.ant-soortfilter').value };
    if (!st.zoekHier) args.zoek = q('.ant-zoek').value;
    if (!alleKlanten()) args.klantId = st.klantId;
    let a;
    try { a = await vraag('aantekeningen', args); } catch (e) { if (st) q('.ant-telling').textContent = foutTekst(e); return; }
    if (!st || nr !== st.vraagNr) return;
    if (a.klant) st.klant = a.klant;
    st.rijen = Array.isArray(a.aantekeningen) ? a.aantekeningen : [];
    st.soorten = Array.isArray(a.soorten) ? a.soorten : [];
    st.meer = !!a.meer;
    // A list without search that holds every note of the view is searched in the page.
    if (args.zoek === undefined) st.zoekHier = !st.meer;
    else if (!String(args.zoek).trim()) st.zoekHier = !st.meer;
    // A cut list with a search typed: the back end searches after all.
    if (!st.zoekHier && args.zoek === undefined && q('.ant-zoek').value.trim()) { laad(); return; }
    st.totaal = Number(a.totaal) || 0;
    st.klaar = true;
    knoppenBijwerken();
    lijstTekenen();
    if (st.open && st.open.id && !st.vuil) {
      const r = st.rijen.find(x => x.id === st.open.id);
      if (r && r.gewijzigd !== st.open.gewijzigd) bewerkerTekenen(r);
      else if (!r && !st.gestopt) bewerkerTekenen(null);
    } else if (!st.open) bewerkerTekenen(null);
  }

  // Pinned notes on top, then as the list came (newest moment first, or most recently binned).
  function gesorteerd() {
    if (st.prullenbak) return st.rijen;
    return st.rijen.filter(r => r.vastgezet).concat(st.rijen.filter(r => !r.vastgezet));
  }

  function lijstItem(r, woorden, alle) {
    const open = st.open && st.open.id === r.id;
    const kop = el('div', { klasse: 'ant-itemkop' },
      r.vastgezet ? el('span', { klasse: 'ant-pin', title: t('Vastgezet', 'Pinned', 'Angeheftet'), tekst: '★' }) : null,
      el('span', { klasse: 'ant-moment', tekst: momentNl(r.moment) }),
      r.soort ? el('span', { klasse: 'ant-soort' }, ...gemarkeerd(r.soort, woorden)) : null,
      alle ? el('span', { klasse: 'ant-klant' }, ...gemarkeerd(r.klant || t('klant {n}', 'customer {n}', 'Kunde {n}', { n: r.klantId }), woorden)) : null);
    const kaal = String(r.kaal || '');
    return el('li', { 'data-id': String(r.id), klasse: 'ant-item' + (open ? ' gekozen' : '') + (r.vastgezet ? ' vast' : '') },
      kop,
      el('div', { klasse: 'ant-titel' }, ...gemarkeerd(r.titel || t('(zonder titel)', '(untitled)', '(ohne Titel)'), woorden)),
      kaal ? el('div', { klasse: 'ant-kaal' }, ...gemarkeerd(kaal.length > 400 ? kaal.slice(0, 400) + '…' : kaal, woorden)) : null,
      st.prullenbak ? el('div', { klasse: 'ant-door muted', tekst: t('Verwijderd door {a} op {m}', 'Deleted by {a} on {m}', 'Gelöscht von {a} am {m}', { a: r.verwijderdDoor || '?', m: momentNl(r.verwijderd) }) } ) : null);
  }

  // The back end's search: every word in the title, kind, plain text or attachment names, and
  // in the all-customers view in the customer's name or number.
  // The folded text of a note, per received note and view, made once.
  const gevouwen = new WeakMap();
  function past(r, woorden, alle) {
    if (!woorden.length) return true;
    let v = gevouwen.get(r);
    if (!v || v.alle !== alle) {
      const delen = [r.titel, r.soort, r.kaal, ...(Array.isArray(r.bijlagen) ? r.bijlagen : [])];
      if (alle) delen.push(r.klant, String(r.klantId));
      v = { alle, tekst: vouwTeken(delen.map(x => String(x ?? '')).join('\n')) };
      gevouwen.set(r, v);
    }
    return woorden.every(w => v.tekst.includes(w));
  }

  // The time line draws a first stretch of notes and the next one as the user scrolls near
  // its end: a long list costs no more to show than what fits in sight.
  const STUK = 60;
  function meerTekenen() {
    if (!st || !st.getoond) return;
    const lijst = q('.ant-lijst');
    const n = lijst.querySelectorAll('li[data-id]').length;
    if (n >= st.getoond.rijen.length) return;
    const { rijen, woorden, alle } = st.getoond;
    lijst.append(...rijen.slice(n, n + STUK).map(r => lijstItem(r, woorden, alle)));
  }

  function lijstTekenen() {
    if (!st) return;
    const woorden = zoekWoorden(q('.ant-zoek').value);
    const alle = alleKlanten();
    const rijen = st.zoekHier ? gesorteerd().filter(r => past(r, woorden, alle)) : gesorteerd();
    const lijst = q('.ant-lijst');
    if (!rijen.length) {
      lijst.replaceChildren(el('li', { klasse: 'ant-leeg muted', tekst: st.prullenbak ? t('De prullenbak is leeg.', 'The trash is empty.', 'Der Papierkorb ist leer.')
        : st.totaal ? t('Geen aantekeningen gevonden.', 'No notes found.', 'Keine Notizen gefunden.') : t('Nog geen aantekeningen.', 'No notes yet.', 'Noch keine Notizen.') }));
    } else {
      // As far as it was drawn before, so that a save does not move the user's place.
      const eerder = lijst.querySelectorAll('li[data-id]').length, boven = lijst.scrollTop;
      st.getoond = { rijen, woorden, alle };
      lijst.replaceChildren(...rijen.slice(0, Math.max(STUK, eerder)).map(r => lijstItem(r, woorden, alle)));
      lijst.scrollTop = boven;
    }
    q('.ant-telling').textContent = t('{n} van {m}', '{n} of {m}', '{n} von {m}', { n: rijen.length, m: st.totaal }) + (st.meer ? ' · ' + t('alleen de eerste {n}', 'only the first {n}', 'nur die ersten {n}', { n: rijen.length }) : '');
    q('.ant-legen').disabled = !(st.prullenbak && st.totaal > 0);
  }

  // The editor of the open note (null: nothing chosen). In the trash it only shows.
  function bewerkerTekenen(r) {
    if (!st) return;
    const kant = q('.ant-bewerk');
    st.open = r ? { id: r.id || null, klantId: r.klantId, gewijzigd: r.gewijzigd || null, vastgezet: !!r.vastgezet, verwijderd: r.verwijderd || null } : null;
    st.vuil = false;
    st.gestopt = false;
    if (!r) {
      kant.replaceChildren(el('div', { klasse: 'ant-niets muted', tekst: st.prullenbak ? t('Kies een aantekening uit de prullenbak.', 'Choose a note from the trash.', 'Wählen Sie eine Notiz aus dem Papierkorb.')
        : alleKlanten() ? t('Kies een aantekening.', 'Choose a note.', 'Wählen Sie eine Notiz.') : t('Kies een aantekening of maak een nieuwe.', 'Choose a note or make a new one.', 'Wählen Sie eine Notiz oder legen Sie eine neue an.') }));
      lijstMarkeren();
      return;
    }
    if (r.verwijderd) {
      const tekst = el('div', { klasse: 'ant-toon' });
      zetHtml(tekst, veilig(Rijk.toon(r.tekst || '')));
      kant.replaceChildren(
        el('div', { klasse: 'ant-meta muted', tekst: momentNl(r.moment) + (r.soort ? ' · ' + r.soort : '') + (alleKlanten() ? ' · ' + (r.klant || '') : '') }),
        el('h3', { klasse: 'ant-toontitel', tekst: r.titel || '' }), tekst,
        el('div', { klasse: 'ant-door muted', tekst: t('Verwijderd door {a} op {m}', 'Deleted by {a} on {m}', 'Gelöscht von {a} am {m}', { a: r.verwijderdDoor || '?', m: momentNl(r.verwijderd) }) }),
        el('div', { klasse: 'ant-knoppen' },
          el('button', { type: 'button', klasse: 'btn ant-terug', tekst: t('Terugzetten', 'Restore', 'Wiederherstellen'), onclick: () => terugzetten(r) }),
          el('button', { type: 'button', klasse: 'btn gevaar ant-definitief', tekst: t('Definitief verwijderen', 'Delete permanently', 'Endgültig löschen'), onclick: () => definitief(r) })));
      lijstMarkeren();
      return;
    }
    const id = 'ant-soorten-' + Date.now();
    const moment = momentVeld({ klasse: 'fld ant-f-moment', value: String(r.moment || nu()).replace(' ', 'T').slice(0, 16) });
    const soort = el('input', { type: 'text', klasse: 'fld ant-f-soort', list: id, maxlength: 50, value: r.soort || '' });
    const titel = el('input', { type: 'text', klasse: 'fld ant-f-titel', maxlength: 200, value: r.titel || '' });
    const memo = el('div', { klasse: 'ant-memo' });
    zetHtml(memo, veilig(Rijk.veld(r.tekst || '', 'class="ant-f-tekst"', t('Schrijf hier je aantekening…', 'Write your note here…', 'Schreiben Sie hier Ihre Notiz…'))));
    const vast = el('input', { type: 'checkbox', klasse: 'ant-f-vast', checked: !!r.vastgezet });
    kant.replaceChildren(
      el('div', { klasse: 'ant-rij' },
        el('label', {}, el('span', { tekst: t('Datum en tijd', 'Date and time', 'Datum und Uhrzeit') }), moment),
        el('label', {}, el('span', { tekst: t('Soort', 'Kind', 'Art') }), soort),
        el('label', { klasse: 'ant-vink' }, vast, ' ', t('Vastzetten', 'Pin', 'Anheften'))),
      el('datalist', { id }, st.soorten.map(k => el('option', { value: k }))),
      el('label', { klasse: 'ant-titelveld' }, el('span', { tekst: t('Titel', 'Title', 'Titel') }), titel),
      memo,
      el('div', { klasse: 'ant-voet' },
        el('span', { klasse: 'ant-melding' }),
        el('span', { klasse: 'ant-vul' }),
        el('button', { type: 'button', klasse: 'btn small ant-versies', tekst: t('Versies', 'Versions', 'Versionen'), disabled: !r.id, onclick: () => versies() }),
        el('button', { type: 'button', klasse: 'btn small ant-weg', tekst: t('Naar de prullenbak', 'Move to trash', 'In den Papierkorb'), disabled: !r.id, onclick: () => naarPrullenbak() })),
      r.gewijzigd ? el('div', { klasse: 'ant-meta muted', tekst: t('Gewijzigd door {a} op {m}', 'Changed by {a} on {m}', 'Geändert von {a} am {m}', { a: r.gewijzigdDoor || '?', m: momentNl(r.gewijzigd) }) }) : '');
    const bewaren = debounce(() => { opslaan().catch(() => {}); }, WACHT_OPSLAAN);
    const invoer = () => { if (!st || !st.open) return; st.vuil = true; if (!st.gestopt) { melding(''); bewaren(); } };
    for (const v of [moment, soort, titel]) v.addEventListener('input', invoer);
    moment.addEventListener('change', invoer);
    kant.querySelector('.ant-f-tekst').addEventListener('input', invoer);
    vast.addEventListener('change', () => vastzetten(vast.checked));
    lijstMarkeren();
  }
  function lijstMarkeren() {
    for (const li of st.wrap.querySelectorAll('.ant-lijst li[data-id]')) li.classList.toggle('gekozen', !!(st.open && Number(li.dataset.id) === st.open.id));
  }
  function melding(tekst, fout = false) {
    const m = q('.ant-melding');
    if (!m) return;
    m.textContent = tekst;
    m.classList.toggle('fout', fout);
  }

  function formulier() {
    const v = s => q(s) ? q(s).value : '';
    return { moment: v('.ant-f-moment').replace('T', ' '), soort: v('.ant-f-soort'), titel: v('.ant-f-titel'), tekst: q('.ant-f-tekst') ? q('.ant-f-tekst').value : '' };
  }

  // Saves the open note when it holds changes; saves run one after the other.
  function opslaan() {
    if (!st) return Promise.resolve();
    const eigen = st;
    eigen.keten = eigen.keten.then(() => opslaanNu(eigen), () => opslaanNu(eigen));
    return eigen.keten;
  }
  async function opslaanNu(eigen) {
    if (st !== eigen || !st.open || !st.vuil || st.gestopt || st.open.verwijderd) return;
    const o = st.open;
    // A moment that is no date and time is not saved as empty: named once the field is left.
    const onjuist = veldOngeldig(q('.ant-f-moment'));
    if (onjuist) {
      st.vuil = true;
      if (document.activeElement !== q('.ant-f-moment')) melding(veldMarkeren(q('.ant-f-moment'), onjuist), true);
      return;
    }
    const f = formulier();
    const args = { klantId: o.klantId, moment: f.moment, soort: f.soort, titel: f.titel, tekst: f.tekst, vastgezet: o.vastgezet };
    if (o.id) { args.id = o.id; args.gewijzigd = o.gewijzigd; }
    const beeld = JSON.stringify(f);
    st.vuil = false;
    melding(t('Opslaan…', 'Saving…', 'Speichern…'));
    let a;
    try {
      a = await vraag('aantekening_opslaan', args);
    } catch (e) {
      if (st !== eigen) return;
      st.vuil = true;
      const m = foutTekst(e);
      if (CONFLICT.test(m)) st.gestopt = true;
      melding(m, true);
      throw e;
    }
    if (st !== eigen || st.open !== o) return;
    o.id = a.id;
    o.gewijzigd = a.gewijzigd;
    if (JSON.stringify(formulier()) !== beeld) st.vuil = true;
    const i = st.rijen.findIndex(x => x.id === a.id);
    if (i >= 0) st.rijen[i] = a;
    else if (!alleKlanten() || a.nieuw) st.rijen.unshift(a);
    if (a.nieuw) st.totaal++;
    st.rijen.sort((x, y) => (x.moment < y.moment ? 1 : x.moment > y.moment ? -1 : y.id - x.id));
    lijstTekenen();
    for (const b of st.wrap.querySelectorAll('.ant-versies, .ant-weg')) b.disabled = false;
    melding(a.gewijzigdNu === false ? '' : t('Opgeslagen', 'Saved', 'Gespeichert'));
  }

  async function kiezen(id) {
    if (!st || (st.open && st.open.id === id)) return;
    try { await opslaan(); } catch (e) { return; }
    const r = st && st.rijen.find(x => x.id === id);
    if (r) bewerkerTekenen(r);
  }

  async function nieuw() {
    if (!st || alleKlanten()) return;
    try { await opslaan(); } catch (e) { return; }
    bewerkerTekenen({ id: null, klantId: st.klantId, moment: nu(), soort: '', titel: '', tekst: '', vastgezet: false });
    const v = q('.ant-f-titel');
    if (v) v.focus();
  }

  async function vastzetten(aan) {
    const o = st && st.open;
    if (!o) return;
    o.vastgezet = aan;
    if (!o.id) { st.vuil = true; return; }
    try {
      const a = await vraag('aantekening_vastzetten', { id: o.id, aan });
      const i = st.rijen.findIndex(x => x.id === a.id);
      if (i >= 0) st.rijen[i] = Object.assign({}, st.rijen[i], { vastgezet: a.vastgezet });
      lijstTekenen();
      lijstMarkeren();
    } catch (e) { melding(foutTekst(e), true); }
  }

  async function naarPrullenbak() {
    const o = st && st.open;
    if (!o || !o.id) return;
    const args = { id: o.id };
    if (!st.vuil) args.gewijzigd = o.gewijzigd;
    try {
      await vraag('aantekening_verwijderen', args);
      st.rijen = st.rijen.filter(x => x.id !== o.id);
      st.totaal = Math.max(0, st.totaal - 1);
      st.vuil = false;
      bewerkerTekenen(null);
      lijstTekenen();
      toast(t('Naar de prullenbak verplaatst', 'Moved to the trash', 'In den Papierkorb verschoben'));
    } catch (e) {
      if (CONFLICT.test(foutTekst(e))) st.gestopt = true;
      melding(foutTekst(e), true);
    }
  }

  async function terugzetten(r) {
    try {
      await vraag('aantekening_terugzetten', { id: r.id });
      bewerkerTekenen(null);
      await laad();
      toast(t('Teruggezet', 'Restored', 'Wiederhergestellt'));
    } catch (e) { toast(foutTekst(e), 5000); }
  }

  async function definitief(r) {
    const ja = await weggooiVraag(t('Definitief verwijderen', 'Delete permanently', 'Endgültig löschen'), { tekst: t('Deze aantekening wordt definitief verwijderd, met al haar eerdere versies. Dit kan niet ongedaan worden gemaakt.',
      'This note will be deleted permanently, with all its earlier versions. This cannot be undone.',
      'Diese Notiz wird endgültig gelöscht, mit allen früheren Versionen. Das kann nicht rückgängig gemacht werden.'), ja: t('Definitief verwijderen', 'Delete permanently', 'Endgültig löschen') });
    if (!ja || !st) return;
    try {
      await vraag('aantekening_definitief', { id: r.id });
      bewerkerTekenen(null);
      await laad();
    } catch (e) { toast(foutTekst(e), 5000); }
  }

  async function legen() {
    if (!st || !st.prullenbak || !st.totaal) return;
    const alle = alleKlanten();
    const n = st.totaal;
    const vraagTekst = alle
      ? t('De prullenbak van alle klanten legen? {n} aantekeningen worden definitief verwijderd, met hun eerdere versies.', 'Empty the trash of all customers? {n} notes will be deleted permanently, with their earlier versions.', 'Den Papierkorb aller Kunden leeren? {n} Notizen werden endgültig gelöscht, mit ihren früheren Versionen.', { n })
      : t('De prullenbak van {k} legen? {n} aantekeningen worden definitief verwijderd, met hun eerdere versies.', 'Empty the trash of {k}? {n} notes will be deleted permanently, with their earlier versions.', 'Den Papierkorb von {k} leeren? {n} Notizen werden endgültig gelöscht, mit ihren früheren Versionen.', { n, k: (st.klant && st.klant.naam) || st.klantId });
    const ja = await weggooiVraag(t('Prullenbak legen', 'Empty trash', 'Papierkorb leeren'), { tekst: vraagTekst, ja: t('Prullenbak legen', 'Empty trash', 'Papierkorb leeren') });
    if (!ja || !st) return;
    try {
      await vraag('aantekeningen_prullenbak_legen', alle ? { klantId: null } : { klantId: st.klantId });
      bewerkerTekenen(null);
      await laad();
    } catch (e) { toast(foutTekst(e), 5000); }
  }

  // The current note first, then its earlier versions; restoring one fills the note and saves it.
  async function versies() {
    const o = st && st.open;
    if (!o || !o.id) return;
    try { await opslaan(); } catch (e) { return; }
    let lijst;
    try { lijst = await vraag('aantekening_versies', { id: o.id }); } catch (e) { melding(foutTekst(e), true); return; }
    const f = formulier();
    const item = (v, huidig) => el('li', { klasse: 'ant-versie' + (huidig ? ' huidig' : '') },
      el('div', { klasse: 'ant-itemkop' },
        el('b', { tekst: huidig ? t('Huidige versie', 'Current version', 'Aktuelle Version') : t('Vervangen op {m} door {a}', 'Replaced on {m} by {a}', 'Ersetzt am {m} von {a}', { m: momentNl(v.vervangen), a: v.vervangenDoor || '?' }) }),
        el('span', { klasse: 'muted', tekst: momentNl(v.moment) + (v.soort ? ' · ' + v.soort : '') })),
      el('div', { klasse: 'ant-titel', tekst: v.titel || '' }),
      el('div', { klasse: 'ant-kaal', tekst: v.kaal || '' }),
      huidig ? null : el('button', { type: 'button', klasse: 'btn small ant-herstelversie', 'data-id': String(v.id), tekst: t('Deze versie terugzetten', 'Restore this version', 'Diese Version wiederherstellen') }));
    const ul = el('ol', { klasse: 'ant-versies-lijst' }, item({ moment: f.moment, soort: f.soort, titel: f.titel, kaal: Rijk.kaal(f.tekst) }, true),
      lijst.length ? lijst.map(v => item(v, false)) : el('li', { klasse: 'muted', tekst: t('Geen eerdere versies.', 'No earlier versions.', 'Keine früheren Versionen.') }));
    if (!st || st.open !== o) return;
    const dlg = Dialoog.open({ titel: t('Versies', 'Versions', 'Versionen'), klasse: 'ant-versiedlg', inhoud: ul, werk: false, knoppen: [{ tekst: t('Sluiten', 'Close', 'Schließen'), standaard: true }],
      bijSluiten: () => { if (st && st.versieDlg === dlg) st.versieDlg = null; } });
    st.versieDlg = dlg;
    ul.addEventListener('click', async e => {
      const b = e.target.closest('.ant-herstelversie');
      if (!b) return;
      const v = lijst.find(x => x.id === Number(b.dataset.id));
      dlg.sluit();
      if (!v || !st || st.open !== o) return;
      q('.ant-f-moment').value = String(v.moment || '').replace(' ', 'T').slice(0, 16);
      q('.ant-f-soort').value = v.soort || '';
      q('.ant-f-titel').value = v.titel || '';
      q('.ant-f-tekst').value = v.tekst || '';
      st.vuil = true;
      try { await opslaan(); toast(t('Versie teruggezet', 'Version restored', 'Version wiederhergestellt')); } catch (err) { /* the editor shows it */ }
    });
  }

  // The shown notes as a workbook.
  async function naarExcel() {
    if (!st || !invoke) return;
    const alle = alleKlanten();
    const rijen = gesorteerd();
    if (!rijen.length) { toast(t('Er staat niets in de lijst.', 'The list is empty.', 'Die Liste ist leer.')); return; }
    const kol = [[t('Moment', 'Moment', 'Zeitpunkt'), 'tekst', 17], ...(alle ? [[t('Klant', 'Customer', 'Kunde'), 'tekst', 28]] : []),
      [t('Soort', 'Kind', 'Art'), 'tekst', 14], [t('Titel', 'Title', 'Titel'), 'tekst', 30], [t('Tekst', 'Text', 'Text'), 'tekst', 60],
      [t('Vastgezet', 'Pinned', 'Angeheftet'), 'tekst', 10], [t('Gewijzigd door', 'Changed by', 'Geändert von'), 'tekst', 18]];
    const ja = t('ja', 'yes', 'ja');
    const naam = t('Aantekeningen', 'Notes', 'Notizen') + (alle ? '' : ' ' + ((st.klant && st.klant.naam) || st.klantId));
    const werkmap = { bladen: [{ naam: t('Aantekeningen', 'Notes', 'Notizen'), kolommen: kol.map(k => ({ titel: k[0], soort: k[1], breedte: k[2] })),
      rijen: rijen.map(r => [r.moment, ...(alle ? [r.klant || ''] : []), r.soort, r.titel, r.kaal, r.vastgezet ? ja : '', r.gewijzigdDoor]) }] };
    try {
      // The notes' content: the program handles the workbook as a secret ("geheim" first, where
      // the bridge reads it from the request's first bytes).
      const pad = await invoke('excel_bewaar', { geheim: true, naam: naam.replace(/[\\/:*?"<>|]/g, '-'), werkmap, taal: TAAL });
      if (pad) toast(t('Opgeslagen: {p}', 'Saved: {p}', 'Gespeichert: {p}', { p: pad }), 4000);
    } catch (e) { toast(foutTekst(e), 5000); }
  }

  // ---- locking ---------------------------------------------------------------------------

  // `vragen`: the user's own lock, which asks about unsaved work elsewhere before the page
  // begins afresh; the idle lock does not ask.
  async function vergrendelen(vragen) {
    if (!st) return;
    try { await opslaan(); } catch (e) { /* the text stays on screen */ }
    try { const s = await api('aantekeningen_vergrendel', {}); if (st) st.status = s; } catch (e) { toast(foutTekst(e), 5000); return; }
    if (!st) return;
    if (await slot({ vragen })) { if (st) await laad(); } else sluiten(true);
  }
  function stilteControleren() {
    if (!st || slotOpen) return;
    const s = st.status || {};
    if (!s.versleuteld) return;
    const minuten = Number(s.vergrendelen) > 0 ? Number(s.vergrendelen) : 15;
    if (Date.now() - st.actief >= minuten * 60000) vergrendelen(false);
  }

  // ---- notices and closing ---------------------------------------------------------------

  const opnieuw = debounce(() => { if (st) laad(); }, 300);
  document.addEventListener('veldorix', async e => {
    const p = e.detail;
    if (!st || !p || p.eigen || p.soort !== 'events' || !Array.isArray(p.events)) return;
    if (p.events.some(w => w && w.soort === 'aantekening' && (alleKlanten() || Number(w.id) === st.klantId))) opnieuw();
    if (p.events.some(w => w && w.soort === 'aantekeningbeveiliging')) {
      let s;
      try { s = await statusVragen(); } catch (err) { return; }
      if (!st) return;
      if (!s.toegang) { toast(GEEN_TOEGANG(), 6000); sluiten(true); return; }
      knoppenBijwerken();
      if (s.versleuteld && !s.open) {
        if (await slot()) { if (st) laad(); } else sluiten(true);
      }
    }
  });

  // Closing saves the open note first; a note that cannot be saved keeps the window open,
  // unless the window must close (`dwingend`: lost access, a lock not answered).
  async function sluiten(dwingend = false) {
    if (!st) return;
    const eigen = st;
    if (!dwingend) {
      try { await opslaan(); } catch (e) {
        const ja = await eigen.dlg.werk.vragen({ reden: t('De aantekening kon niet worden opgeslagen: {f}', 'The note could not be saved: {f}', 'Die Notiz konnte nicht gespeichert werden: {f}', { f: foutTekst(e) }) });
        if (!ja) return;
      }
    }
    if (st === eigen) eigen.dlg.sluit();
  }
  function gesloten() {
    if (st) clearInterval(st.klok);
    st = null;
  }

  naHetVernieuwen();

  return {
    open,
    sluiten: () => sluiten(),
    isOpen: () => !!st,
    beveiliging,
    // For tests: the window's state, its lock dialog and its idle check.
    _staat: () => st,
    _slot: slot,
    _stilteControleren: stilteControleren,
  };
})();
window.Aantekeningen = Aantekeningen;
