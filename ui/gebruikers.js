// Users and sign-in: the sign-in screen with its forgotten-password and support pages, the
// password window, the name button with its menu, the settings section "Gebruikers", and the
// rights questions every screen asks before it shows a tab, a button or an action. The back
// end checks every opdracht itself; this module only hides what would be refused anyway.
// Names, log lines and other outside texts are always set as text, never as markup.
'use strict';

const Gebruikers = (() => {
  const NIET = 'NIET_AANGEMELD';
  const MERK = 'VELDORIX ZEV';

  let st = null;            // the last Aanmelding answer
  let lijst = null;         // the last GebruikersLijst
  let lijstFout = '';
  let laatsteWachtwoord = '';
  let scherm = null;        // the one sign-in screen
  let schermKlaar = null;
  let gestart = false;
  let verlooptBezig = false;

  const css = document.createElement('style');
  css.textContent = `
.recht-uit { display: none !important; }
.aanm-wrap { position: fixed; inset: 0; z-index: 80; background: var(--bg); display: flex; align-items: center; justify-content: center; }
.aanm { background: var(--paneel); border: 1px solid var(--lijn); border-radius: 12px; box-shadow: var(--schaduw); padding: 22px 26px; width: 400px; max-width: 94vw; }
.aanm h1 { font-size: 20px; margin: 0 0 14px; font-weight: normal; letter-spacing: .5px; }
.aanm .uitleg { color: var(--zacht); line-height: 1.45; margin: 0 0 10px; }
.aanm .fout, .gdlg .fout { color: var(--gevaar); min-height: 1.2em; margin: 4px 0; }
.aanm .link, .gebr-menu .link { border: 0; background: none; color: var(--accent); cursor: pointer; padding: 0; font: inherit; text-decoration: underline; }
.aanm .knoppen { display: flex; justify-content: space-between; align-items: center; gap: 8px; margin-top: 10px; }
.aanm .uitdaging { font: bold 22px monospace; letter-spacing: 1px; word-break: break-all; margin: 6px 0; user-select: all; }
.aanm textarea { width: 100%; min-height: 70px; font: 12px monospace; }
.aanm .onder { margin-top: 14px; border-top: 1px solid var(--lijn); padding-top: 8px; color: var(--zacht); }
button.merk { border: 0; background: transparent; color: var(--tekst); text-align: left; cursor: pointer; padding: 2px 6px; border-radius: var(--rond); font: inherit; }
button.merk .wie { display: block; font-weight: normal; font-size: 11px; color: var(--zacht); letter-spacing: 0; }
button.merk.support { background: #fff3cd; }
button.merk:disabled { cursor: default; }
.gebr-menu { position: fixed; z-index: 70; background: var(--paneel); border: 1px solid var(--lijn); border-radius: var(--rond); box-shadow: var(--schaduw); min-width: 220px; padding: 6px 0; }
.gebr-menu .kop { padding: 4px 12px 8px; border-bottom: 1px solid var(--lijn); margin-bottom: 4px; }
.gebr-menu .kop small { display: block; color: var(--zacht); }
.gebr-menu [role=menuitem] { display: block; width: 100%; text-align: left; border: 0; background: none; padding: 6px 12px; cursor: pointer; font: inherit; color: var(--tekst); }
.gebr-menu [role=menuitem]:focus, .gebr-menu [role=menuitem]:hover { background: var(--focus); outline: none; }
.gebr-tabel { margin: 6px 0 10px; }
.gebr-tabel .grid-leeg:empty { display: none; }
.gebr-tabel th, .gebr-tabel td { padding: 5px 8px; }
.gebr-tabel tr.uit td { opacity: .5; }
.gebr-log { height: 320px; margin: 6px 0 10px; }
.gebr-tabel .tag { font-size: 11px; background: var(--focus); border-radius: 999px; padding: 0 6px; margin-left: 4px; }
.rechten-matrix td { padding: 3px 8px; }
`;
  document.head.appendChild(css);

  // ---- rights -------------------------------------------------------------------------

  const ik = () => (st ? st.aangemeld : null);
  const open = () => !st || !st.nodig;
  function eigenNiveau(k) {
    const a = ik();
    if (open() || !a || a.beheerder) return 2;
    const o = a.rechten && a.rechten.onderdelen;
    if (!o || o[k] === undefined || o[k] === null) return 2;
    return Number(o[k]);
  }
  function niveau(k) {
    if (k === 'peppol') return Math.min(eigenNiveau('peppol'), Math.max(eigenNiveau('klanten'), eigenNiveau('uitgaven')));
    return eigenNiveau(k);
  }
  const mag = (k, n = 1) => niveau(k) >= n;
  const beheerder = () => open() || !!(ik() && ik().beheerder);
  const magOmzet = () => open() || !!(ik() && (ik().beheerder || !ik().rechten || ik().rechten.omzet !== false));
  const magExport = () => open() || !!(ik() && (ik().beheerder || !ik().rechten || ik().rechten.export !== false));

  function zichtbaar(el) {
    return !el.hidden && el.style.display !== 'none' && !el.classList.contains('module-uit') && !el.classList.contains('recht-uit');
  }
  function eersteTab() {
    for (const k of document.querySelectorAll('#tabs [data-tab]')) if (zichtbaar(k)) return k.dataset.tab;
    return 'instellingen';
  }

  const verberg = (el, uit) => { if (el) el.classList.toggle('recht-uit', !!uit); };
  function pas() {
    document.querySelectorAll('#tabs [data-tab]').forEach(k => {
      const n = k.dataset.tab;
      verberg(k, n !== 'instellingen' && !mag(n, 1));
    });
    // Buttons of other screens, where they exist.
    const knop = (id, uit) => verberg(document.getElementById(id), uit);
    knop('btnUitwissel', !magExport());
    knop('bulkmailKnop', !mag('klanten', 1));
    knop('herinnerKnop', !mag('klanten', 1));
    knop('btnImport', !beheerder());
    knop('lkNieuweOfferte', !mag('offertes', 2));
    knop('lkInplannen', !mag('ingepland', 2));
    knop('uitgPeppolInbox', niveau('peppol') < 1);
    document.querySelectorAll('[data-sectie="gebruikers"], [data-sectie="backup"], [data-sectie-beheer]')
      .forEach(el => verberg(el, !beheerder()));
    if (window.Modules && typeof Modules.herschik === 'function') { try { Modules.herschik(); } catch (e) { /* keep going */ } }
    naamKnop();
    const actief = document.querySelector('#tabs [data-tab].actief');
    if (actief && !zichtbaar(actief) && typeof toonTab === 'function') toonTab(eersteTab());
    document.dispatchEvent(new Event('rechten'));
  }

  // ---- start and expiry ---------------------------------------------------------------

  async function start(overgedragen) {
    try { st = overgedragen || await api('aanmelding', {}); } catch (e) { st = null; throw e; }
    if (st && st.nodig && !st.aangemeld) await aanmeldscherm();
    if (st && st.aangemeld && st.aangemeld.moetWijzigen) await wachtwoordVenster(true);
    gestart = true;
    if (st && st.nodig && typeof statusTekst === 'function') statusTekst('');
    pas();
  }

  async function verlopen() {
    if (!gestart || verlooptBezig || scherm) return;
    verlooptBezig = true;
    try {
      try { st = await api('aanmelding', {}); } catch (e) { /* shown below anyway */ }
      await aanmeldscherm();
      herladen();
    } finally {
      verlooptBezig = false;
    }
  }

  // ---- small DOM helpers --------------------------------------------------------------

  const veld = (label, invoer) => el('label', { klasse: 'fld' }, el('span', { tekst: label }), invoer);
  const foutTekst = e => String(e && e.message ? e.message : e);
  // One submit of a form: the button off while it runs; a refusal shown, the button on again.
  async function versturen(knop, fout, stap) {
    knop.disabled = true;
    fout.textContent = '';
    try {
      await stap();
      return true;
    } catch (e) {
      fout.textContent = foutTekst(e);
      knop.disabled = false;
      return false;
    }
  }

  // ---- sign-in screen -----------------------------------------------------------------

  const aanmKop = () => el('h1', {}, 'VELDORIX ', el('b', { tekst: 'ZEV' }));

  function aanmeldscherm() {
    if (scherm) return schermKlaar;
    const wrap = el('div', { klasse: 'aanm-wrap', id: 'aanmScherm' });
    const doos = el('div', { klasse: 'aanm' });
    wrap.append(doos);
    document.body.append(wrap);
    scherm = wrap;
    // A sign-in holds no work to keep.
    const werkEinde = werkvak({ naam: t('Aanmelden', 'Sign in', 'Anmelden'), element: wrap, geenWerk: true });
    let sluiten;
    schermKlaar = new Promise(r => { sluiten = r; });
    const dicht = () => { werkEinde(); wrap.remove(); scherm = null; sluiten(); };
    // What the pages share: the box they are drawn in, how the screen closes, the user name typed.
    const aanm = { doos, dicht, login: '', pagina2: () => pagina2() };
    try { aanm.login = localStorage.getItem('laatsteLogin') || ''; } catch (e) { /* no storage */ }

    function pagina1() {
      doos.replaceChildren();
      const naam = el('input', { id: 'aanmLogin', autocomplete: 'username', value: aanm.login });
      const ww = el('input', { id: 'aanmWw', type: 'password', autocomplete: 'current-password' });
      const fout = el('div', { klasse: 'fout', id: 'aanmFout' });
      const knop = el('button', { klasse: 'btn primary', type: 'submit', id: 'aanmKnop', tekst: t('Aanmelden', 'Sign in', 'Anmelden') });
      const vergeten = el('button', { klasse: 'link', type: 'button', id: 'aanmVergeten', tekst: t('Wachtwoord vergeten?', 'Forgot password?', 'Passwort vergessen?') });
      const form = el('form', {}, aanmKop(),
        veld(t('Inlognaam', 'User name', 'Benutzername'), naam),
        veld(t('Wachtwoord', 'Password', 'Passwort'), ww), fout,
        el('div', { klasse: 'knoppen' }, vergeten, knop));
      doos.append(form);
      vergeten.onclick = () => { aanm.login = naam.value.trim(); pagina2(); };
      form.onsubmit = async ev => {
        ev.preventDefault();
        const l = naam.value.trim();
        if (!l) { naam.focus(); return; }
        // Enter after the name alone goes on to the password instead of a sign-in without it.
        if (!ww.value && document.activeElement === naam) { ww.focus(); return; }
        const gelukt = await versturen(knop, fout, async () => {
          st = await api('aanmelden', { loginNaam: l, wachtwoord: ww.value });
          try { localStorage.setItem('laatsteLogin', l); } catch (e) { /* no storage */ }
          laatsteWachtwoord = ww.value;
          dicht();
        });
        if (!gelukt) { ww.select(); ww.focus(); }
      };
      // The typing starts in the name, the remembered one selected: whoever types the name,
      // Tab and the password signs in, where a start in the password would put the name there
      // and the Tab after it on "Wachtwoord vergeten?".
      naam.focus();
      naam.select();
    }

    function pagina2() {
      doos.replaceChildren();
      const naam = el('input', { id: 'aanmLogin2', value: aanm.login });
      const fout = el('div', { klasse: 'fout' });
      const knop = el('button', { klasse: 'btn primary', type: 'submit', id: 'aanmMailen', tekst: t('Code mailen', 'Email code', 'Code mailen') });
      const terug = el('button', { klasse: 'btn', type: 'button', tekst: t('Terug', 'Back', 'Zurück'), onclick: () => { aanm.login = naam.value.trim(); pagina1(); } });
      const support = el('button', { klasse: 'link', type: 'button', id: 'aanmSupport', tekst: t('Supporttoegang', 'Support access', 'Support-Zugang'), onclick: () => supportPagina(aanm) });
      const form = el('form', {}, aanmKop(),
        el('p', { klasse: 'uitleg', tekst: t('Vul je inlognaam in. VELDORIX ZEV mailt je een code waarmee je zelf een nieuw wachtwoord kiest.',
          'Enter your user name. VELDORIX ZEV will email you a code with which you choose a new password yourself.',
          'Geben Sie Ihren Benutzernamen ein. VELDORIX ZEV mailt Ihnen einen Code, mit dem Sie selbst ein neues Passwort wählen.') }),
        veld(t('Inlognaam', 'User name', 'Benutzername'), naam), fout,
        el('div', { klasse: 'knoppen' }, terug, knop),
        el('div', { klasse: 'onder' }, t('Geen e-mailadres, en kan ook de beheerder niet meer aanmelden?',
          'No email address, and the administrator cannot sign in either?',
          'Keine E-Mail-Adresse, und auch der Administrator kann sich nicht mehr anmelden?') + ' ', support));
      doos.append(form);
      form.onsubmit = async ev => {
        ev.preventDefault();
        const l = naam.value.trim();
        if (!l) { naam.focus(); return; }
        await versturen(knop, fout, async () => {
          const a = await api('wachtwoord_vergeten', { loginNaam: l });
          aanm.login = l;
          herstelPagina(aanm, a);
        });
      };
      naam.focus();
    }

    pagina1();
    return schermKlaar;
  }

  // The sign-in screen's page for the code that was mailed and a new password, twice.
  function herstelPagina(aanm, antwoord) {
    aanm.doos.replaceChildren();
    const melding = el('p', { klasse: 'uitleg', id: 'aanmGemaild', tekst: t('De code is gemaild naar {a}. Hij werkt {m} minuten.',
      'The code has been emailed to {a}. It works for {m} minutes.', 'Der Code wurde an {a} gemailt. Er gilt {m} Minuten.',
      { a: antwoord.naar, m: antwoord.minuten }) });
    // Room for a code typed with blanks between its digits; only the digits are sent.
    const code = el('input', { id: 'aanmCode', inputmode: 'numeric', maxlength: '16', autocomplete: 'one-time-code' });
    const n1 = el('input', { id: 'aanmNieuw1', type: 'password', autocomplete: 'new-password' });
    const n2 = el('input', { id: 'aanmNieuw2', type: 'password', autocomplete: 'new-password' });
    const fout = el('div', { klasse: 'fout', id: 'aanmFout' });
    const knop = el('button', { klasse: 'btn primary', type: 'submit', id: 'aanmHerstel', tekst: t('Opslaan en aanmelden', 'Save and sign in', 'Speichern und anmelden') });
    const opnieuw = el('button', { klasse: 'link', type: 'button', tekst: t('mail een nieuwe code', 'email a new code', 'mailen Sie einen neuen Code') });
    const form = el('form', {}, aanmKop(), melding,
      veld(t('Code', 'Code', 'Code'), code),
      veld(t('Nieuw wachtwoord', 'New password', 'Neues Passwort'), n1),
      veld(t('Nieuw wachtwoord, nog een keer', 'New password, once more', 'Neues Passwort, noch einmal'), n2),
      fout, el('div', {}, opnieuw),
      el('div', { klasse: 'knoppen' }, el('button', { klasse: 'btn', type: 'button', tekst: t('Terug', 'Back', 'Zurück'), onclick: () => aanm.pagina2() }), knop));
    aanm.doos.append(form);
    opnieuw.onclick = async () => {
      fout.textContent = '';
      try {
        const a = await api('wachtwoord_vergeten', { loginNaam: aanm.login });
        melding.textContent = t('Er is een nieuwe code gemaild naar {a}; de vorige werkt niet meer.',
          'A new code has been emailed to {a}; the previous one no longer works.',
          'Ein neuer Code wurde an {a} gemailt; der vorige gilt nicht mehr.', { a: a.naar });
        code.value = '';
        code.focus();
      } catch (e) { fout.textContent = foutTekst(e); }
    };
    form.onsubmit = async ev => {
      ev.preventDefault();
      const c = code.value.replace(/\D/g, '');
      if (!c) { code.focus(); return; }
      if (n1.value !== n2.value) {
        fout.textContent = t('De twee nieuwe wachtwoorden zijn niet gelijk.', 'The two new passwords are not the same.', 'Die beiden neuen Passwörter sind nicht gleich.');
        return;
      }
      await versturen(knop, fout, async () => {
        st = await api('wachtwoord_herstellen', { loginNaam: aanm.login, code: c, nieuw: n1.value });
        try { localStorage.setItem('laatsteLogin', aanm.login); } catch (e) { /* no storage */ }
        laatsteWachtwoord = n1.value;
        toast(t('Nieuw wachtwoord opgeslagen', 'New password saved', 'Neues Passwort gespeichert'));
        aanm.dicht();
      });
    };
    code.focus();
  }

  // The sign-in screen's page for support access: the support code to pass on, and the reply
  // code to paste.
  async function supportPagina(aanm) {
    aanm.doos.replaceChildren();
    const fout = el('div', { klasse: 'fout', id: 'aanmFout' });
    const terug = el('button', { klasse: 'btn', type: 'button', tekst: t('Terug', 'Back', 'Zurück'), onclick: () => aanm.pagina2() });
    aanm.doos.append(aanmKop(), fout);
    let uitdaging;
    try {
      uitdaging = await api('support_uitdaging', {});
    } catch (e) {
      fout.textContent = foutTekst(e);
      aanm.doos.append(el('div', { klasse: 'knoppen' }, terug));
      return;
    }
    const codeTekst = typeof uitdaging === 'string' ? uitdaging : String(uitdaging.uitdaging || uitdaging.code || '');
    const codeEl = el('div', { klasse: 'uitdaging', id: 'aanmUitdaging', tekst: codeTekst });
    const kopieer = el('button', { klasse: 'btn small', type: 'button', tekst: t('Kopiëren', 'Copy', 'Kopieren') });
    kopieer.onclick = async () => {
      let gelukt = false;
      try { await navigator.clipboard.writeText(codeTekst); gelukt = true; } catch (e) {
        const r = document.createRange();
        r.selectNodeContents(codeEl);
        const s = getSelection();
        s.removeAllRanges();
        s.addRange(r);
        try { gelukt = document.execCommand('copy'); } catch (e2) { gelukt = false; }
      }
      kopieer.textContent = gelukt ? t('Gekopieerd', 'Copied', 'Kopiert') : t('Lukte niet', 'Failed', 'Fehlgeschlagen');
      setTimeout(() => { kopieer.textContent = t('Kopiëren', 'Copy', 'Kopieren'); }, 2500);
    };
    const antw = el('textarea', { id: 'aanmAntwoord' });
    const knop = el('button', { klasse: 'btn primary', type: 'submit', tekst: t('Aanmelden als support', 'Sign in as support', 'Als Support anmelden') });
    const form = el('form', {},
      el('p', { klasse: 'uitleg', tekst: t('Kan niemand meer aanmelden? Geef VELDORIX-support deze supportcode door. Je krijgt een antwoordcode terug; plak die hieronder. Support kan dan alles, tot het programma sluit. Dit komt in het logboek.',
        'Can nobody sign in any more? Give VELDORIX support this support code. You will get a reply code back; paste it below. Support can then do everything until the program closes. This is recorded in the log.',
        'Kann sich niemand mehr anmelden? Geben Sie dem VELDORIX-Support diesen Support-Code. Sie erhalten einen Antwortcode zurück; fügen Sie ihn unten ein. Der Support kann dann alles, bis das Programm geschlossen wird. Dies wird im Protokoll festgehalten.') }),
      el('p', { klasse: 'uitleg', tekst: t('Het antwoord komt normaal gesproken sneller, maar kan tot 72 uur duren. Je kunt ZEV intussen gewoon sluiten: deze supportcode blijft dezelfde.',
        'The reply normally comes sooner, but it can take up to 72 hours. You can close ZEV in the meantime: this support code stays the same.',
        'Die Antwort kommt normalerweise schneller, kann aber bis zu 72 Stunden dauern. Sie können ZEV in der Zwischenzeit schließen: Dieser Support-Code bleibt derselbe.') }),
      codeEl, kopieer,
      el('p', { klasse: 'uitleg', tekst: t('Deze code werkt alleen op deze computer, één keer, en hooguit 72 uur.',
        'This code only works on this computer, once, and for at most 72 hours.',
        'Dieser Code gilt nur auf diesem Computer, einmalig und höchstens 72 Stunden.') }),
      veld(t('Antwoordcode van support', 'Reply code from support', 'Antwortcode vom Support'), antw),
      el('div', { klasse: 'knoppen' }, terug, knop));
    aanm.doos.append(form);
    form.onsubmit = async ev => {
      ev.preventDefault();
      const a = antw.value.replace(/\s+/g, '');
      if (!a) { antw.focus(); return; }
      await versturen(knop, fout, async () => {
        st = await api('support_aanmelden', { antwoord: a });
        aanm.dicht();
      });
    };
  }

  // ---- password window ----------------------------------------------------------------

  // A dialog of this screen; its form with its own buttons goes into `doos`.
  function dialoog(id, titel, opties = {}) {
    const dlg = Dialoog.open({ titel, klasse: 'gdlg', ...opties });
    dlg.element.id = id;
    return { dlg, doos: dlg.body, sluit: () => dlg.sluit() };
  }

  function wachtwoordVenster(gedwongen) {
    return new Promise(klaar => {
      const a = ik() || {};
      const titel = gedwongen ? t('Kies een nieuw wachtwoord', 'Choose a new password', 'Neues Passwort wählen')
        : t('Wachtwoord wijzigen', 'Change password', 'Passwort ändern') + (a.naam ? ' – ' + a.naam : '');
      const afmelden = async () => { try { await api('afmelden', {}); } catch (e) { /* reload anyway */ } herladen(); };
      // A password that must change is not put aside: the cross signs out, Escape and the
      // backdrop do nothing.
      const { doos, sluit } = dialoog('wwDlg', titel, {
        // Nothing here is stored until it is changed; a password typed is asked about by the
        // frame before it goes.
        werk: false,
        bijSluiten: () => klaar(),
        blijft: gedwongen ? bron => bron !== 'kruis' : null,
        opAnnuleren: gedwongen ? () => afmelden() : null,
      });
      const zonderOud = gedwongen && laatsteWachtwoord !== '';
      const oud = el('input', { type: 'password', id: 'wwOud', autocomplete: 'current-password' });
      const n1 = el('input', { type: 'password', id: 'wwNieuw1', autocomplete: 'new-password' });
      const n2 = el('input', { type: 'password', id: 'wwNieuw2', autocomplete: 'new-password' });
      const fout = el('div', { klasse: 'fout', id: 'wwFout' });
      const links = el('button', { klasse: 'btn', type: 'button', id: 'wwLinks',
        tekst: gedwongen ? t('Afmelden', 'Sign out', 'Abmelden') : t('Annuleren', 'Cancel', 'Abbrechen') });
      const knop = el('button', { klasse: 'btn primary', type: 'submit', tekst: t('Opslaan', 'Save', 'Speichern') });
      const form = el('form', {},
        gedwongen ? el('p', { klasse: 'dlg-sub', tekst: t('Dat is afgesproken voor deze gebruiker.', 'This has been set for this user.', 'Das ist für diesen Benutzer so eingestellt.') }) : null,
        zonderOud ? null : veld(t('Huidig wachtwoord', 'Current password', 'Aktuelles Passwort'), oud),
        veld(t('Nieuw wachtwoord', 'New password', 'Neues Passwort'), n1),
        veld(t('Nieuw wachtwoord, nog een keer', 'New password, once more', 'Neues Passwort, noch einmal'), n2),
        el('div', { klasse: 'muted', tekst: t('Minstens {n} tekens.', 'At least {n} characters.', 'Mindestens {n} Zeichen.', { n: 6 }) }),
        fout, el('div', { klasse: 'dlg-f' }, links, knop));
      doos.append(form);
      links.onclick = gedwongen ? afmelden : sluit;
      form.onsubmit = async ev => {
        ev.preventDefault();
        if (n1.value !== n2.value) {
          fout.textContent = t('De twee nieuwe wachtwoorden zijn niet gelijk.', 'The two new passwords are not the same.', 'Die beiden neuen Passwörter sind nicht gleich.');
          return;
        }
        await versturen(knop, fout, async () => {
          st = await api('wachtwoord_wijzigen', { oud: zonderOud ? laatsteWachtwoord : oud.value, nieuw: n1.value });
          laatsteWachtwoord = '';
          toast(t('Wachtwoord gewijzigd', 'Password changed', 'Passwort geändert'));
          sluit();
        });
      };
      (zonderOud ? n1 : oud).focus();
    });
  }

  // ---- name button and menu -----------------------------------------------------------

  let menu = null;
  function naamKnop() {
    const oud = document.querySelector('#kop .merk');
    if (!oud) return;
    let knop = oud;
    if (oud.tagName !== 'BUTTON') {
      knop = el('button', { klasse: 'merk', type: 'button', id: 'naamKnop' });
      oud.replaceWith(knop);
      knop.addEventListener('click', () => (menu ? sluitMenu() : openMenu()));
    }
    const a = ik();
    const actief = !!(st && st.nodig && a);
    knop.replaceChildren(MERK);
    knop.disabled = !actief;
    knop.classList.toggle('support', !!(a && a.support));
    knop.title = actief ? a.naam + ' (' + a.rol + ')' : '';
    if (actief) knop.append(el('span', { klasse: 'wie', tekst: a.naam }));
  }

  function sluitMenu() {
    if (!menu) return;
    menu.remove();
    menu = null;
    document.removeEventListener('mousedown', buiten, true);
    document.removeEventListener('keydown', menuToets, true);
  }
  function buiten(e) {
    if (menu && !menu.contains(e.target) && !e.target.closest('#naamKnop')) sluitMenu();
  }
  function menuToets(e) {
    if (!menu) return;
    const items = [...menu.querySelectorAll('[role=menuitem]')];
    const i = items.indexOf(document.activeElement);
    if (e.key === 'Escape') { e.preventDefault(); e.stopPropagation(); sluitMenu(); return; }
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      e.stopPropagation();
      const n = items.length;
      const j = i < 0 ? (e.key === 'ArrowDown' ? 0 : n - 1) : (i + (e.key === 'ArrowDown' ? 1 : n - 1)) % n;
      items[j].focus();
      return;
    }
    if ((e.key === 'Enter' || e.key === ' ') && i >= 0) { e.preventDefault(); e.stopPropagation(); items[i].click(); }
  }
  function openMenu() {
    const a = ik();
    if (!a) return;
    const knop = $('naamKnop');
    const r = knop.getBoundingClientRect();
    menu = el('div', { klasse: 'gebr-menu', role: 'menu', id: 'gebrMenu' });
    menu.style.left = r.left + 'px';
    menu.style.top = r.bottom + 4 + 'px';
    menu.append(el('div', { klasse: 'kop' }, el('b', { tekst: a.naam }), el('small', { tekst: a.rol }),
      a.support ? null : el('small', { tekst: a.loginNaam })));
    // A choice closes the menu and gives the focus back to the name button, where a dialog it
    // opens returns it afterwards.
    const item = (tekst, doe) => el('button', { type: 'button', role: 'menuitem', tekst, onclick: () => { sluitMenu(); knop.focus(); doe(); } });
    if (!a.support) menu.append(item(t('Wachtwoord wijzigen…', 'Change password…', 'Passwort ändern…'), () => wachtwoordVenster(false)));
    if (a.beheerder) {
      menu.append(item(t('Gebruikers en rollen…', 'Users and roles…', 'Benutzer und Rollen…'), () => {
        if (window.Instellingen && typeof Instellingen.open === 'function') Instellingen.open('gebruikers');
      }));
    }
    menu.append(item(t('Afmelden', 'Sign out', 'Abmelden'), async () => {
      try { await api('afmelden', {}); herladen(); } catch (e) { showError(e); }
    }));
    document.body.append(menu);
    document.addEventListener('mousedown', buiten, true);
    document.addEventListener('keydown', menuToets, true);
    const eerste = menu.querySelector('[role=menuitem]');
    if (eerste) eerste.focus();
  }

  // ---- settings section "Gebruikers" --------------------------------------------------

  const paneel = () => document.getElementById('instGebruikers');
  function rolSamenvatting(rol, onderdelen) {
    if (rol.beheerder) return t('Alles, ook beheer', 'Everything, including administration', 'Alles, auch Verwaltung');
    const r = rol.rechten || {};
    const o = r.onderdelen || {};
    const delen = [];
    const naam = k => { const d = (onderdelen || []).find(x => x[0] === k); return d ? d[1] : k; };
    const max = k => { const d = (onderdelen || []).find(x => x[0] === k); return d ? Number(d[2]) : 2; };
    const bekijken = Object.keys(o).filter(k => Number(o[k]) === 1 && max(k) > 1);
    const geen = Object.keys(o).filter(k => Number(o[k]) === 0);
    const volgorde = l => {
      const ks = (onderdelen || []).map(d => d[0]);
      return l.sort((a, b) => (ks.indexOf(a) < 0 ? 1e9 : ks.indexOf(a)) - (ks.indexOf(b) < 0 ? 1e9 : ks.indexOf(b)));
    };
    if (bekijken.length) delen.push(t('alleen bekijken: {o}', 'view only: {o}', 'nur ansehen: {o}', { o: volgorde(bekijken).map(naam).join(', ') }));
    if (geen.length) delen.push(t('geen toegang: {o}', 'no access: {o}', 'kein Zugriff: {o}', { o: volgorde(geen).map(naam).join(', ') }));
    if (r.omzet === false) delen.push(t('geen omzet', 'no revenue', 'kein Umsatz'));
    if (r.export === false) delen.push(t('geen export', 'no export', 'kein Export'));
    return delen.length ? delen.join(' · ') : t('Alles behalve beheer', 'Everything except administration', 'Alles außer Verwaltung');
  }

  async function toon() {
    const p = paneel();
    if (!p) return;
    p.replaceChildren(el('h2', { tekst: t('Gebruikers', 'Users', 'Benutzer') }), el('div', { klasse: 'muted', tekst: t('Laden…', 'Loading…', 'Wird geladen…') }));
    try {
      lijst = await api('gebruikers', {});
      lijstFout = '';
    } catch (e) {
      lijst = null;
      lijstFout = foutTekst(e);
    }
    teken();
  }

  function teken() {
    const p = paneel();
    if (!p) return;
    p.replaceChildren(el('h2', { tekst: t('Gebruikers', 'Users', 'Benutzer') }));
    if (!lijst) { p.append(el('div', { klasse: 'err', tekst: lijstFout })); return; }
    const actieven = lijst.gebruikers.filter(g => g.actief);
    if (!actieven.length) {
      p.append(el('p', { klasse: 'uitleg', tekst: t('Er zijn nog geen gebruikers: iedereen die VELDORIX ZEV opent, kan alles. Maak eerst een gebruiker met de rol Beheerder (dat ben jij); daarna moet iedereen zich aanmelden.',
        'There are no users yet: anyone who opens VELDORIX ZEV can do everything. First create a user with the Administrator role (that is you); after that, everyone has to sign in.',
        'Es gibt noch keine Benutzer: Jeder, der VELDORIX ZEV öffnet, kann alles. Legen Sie zuerst einen Benutzer mit der Rolle Administrator an (das sind Sie); danach muss sich jeder anmelden.') }));
    }
    const a = ik();
    // Users and roles are lists like every other: sortable, with keys; a double click or Enter
    // opens the same dialog as the row's button.
    const bewerkKnop = html`<button class="btn small" type="button" data-bewerk>${t('Bewerken', 'Edit', 'Bearbeiten')}</button>`;
    const lijstMet = (id, opties, rijen, open) => {
      const houder = el('div', { klasse: 'gebr-tabel', id });
      const grid = new Grid(houder, { ...opties, key: 'id', onOpen: open });
      houder.addEventListener('click', e => {
        const tr = e.target.closest('[data-bewerk]') && e.target.closest('tr');
        if (tr && tr.dataset.i !== undefined) open(grid.view[Number(tr.dataset.i)]);
      });
      grid.setData(rijen);
      return houder;
    };
    const gt = lijstMet('gebrTabel', {
      id: 'gebruikers',
      columns: [
        { field: 'naam', title: t('Naam', 'Name', 'Name'), width: 200,
          html: g => (a && a.id === g.id ? html`${g.naam}<span class="tag">${t('jij', 'you', 'Sie')}</span>` : g.naam) },
        { field: 'loginNaam', title: t('Inlognaam', 'User name', 'Benutzername'), width: 120 },
        { field: 'emailTekst', title: t('E-mail', 'Email', 'E-Mail'), width: 200 },
        { field: 'rol', title: t('Rol', 'Role', 'Rolle'), width: 120 },
        { field: 'laatstAangemeld', title: t('Laatst aangemeld', 'Last signed in', 'Zuletzt angemeldet'), width: 130, html: g => (g.laatstAangemeld ? momentNl(g.laatstAangemeld) : '') },
        { field: 'staat', title: '', width: 160 },
        { field: 'knop', title: '', width: 100, html: () => bewerkKnop },
      ],
      rowClass: g => (g.actief ? '' : 'uit'),
    }, lijst.gebruikers.map(g => ({
      ...g, emailTekst: g.email || '—', laatstAangemeld: g.laatstAangemeld || '',
      staat: !g.actief ? t('uitgezet', 'disabled', 'deaktiviert') : g.moetWijzigen ? t('kiest nieuw wachtwoord', 'chooses new password', 'wählt neues Passwort') : '',
    })), gebruikerDialoog);
    p.append(gt, el('button', { klasse: 'btn', type: 'button', id: 'gebrNieuw', tekst: t('+ Gebruiker', '+ User', '+ Benutzer'), onclick: () => gebruikerDialoog(null) }));

    p.append(el('h3', { tekst: t('Rollen', 'Roles', 'Rollen') }));
    const rt = lijstMet('rolTabel', {
      id: 'rollen',
      columns: [
        { field: 'naam', title: t('Rol', 'Role', 'Rolle'), width: 160 },
        { field: 'samenvatting', title: t('Rechten', 'Rights', 'Rechte'), width: 520 },
        { field: 'aantal', title: t('Gebruikers', 'Users', 'Benutzer'), type: 'int', width: 90 },
        { field: 'knop', title: '', width: 100, html: () => bewerkKnop },
      ],
    }, lijst.rollen.map(r => ({ ...r, samenvatting: rolSamenvatting(r, lijst.onderdelen) })), rolDialoog);
    p.append(rt, el('button', { klasse: 'btn', type: 'button', id: 'rolNieuw', tekst: t('+ Rol', '+ Role', '+ Rolle'), onclick: () => rolDialoog(null) }));

    p.append(el('h3', { tekst: t('Wachtwoord vergeten en supporttoegang', 'Forgotten passwords and support access', 'Passwort vergessen und Support-Zugang') }),
      el('p', { klasse: 'uitleg', tekst: t('Wie zijn wachtwoord vergeten is, vraagt op het aanmeldscherm een code aan; die gaat naar het e-mailadres van de gebruiker. Kan niemand meer aanmelden, dan geeft VELDORIX-support met een antwoordcode eenmalig toegang tot het programma sluit.',
        'Whoever forgot a password asks for a code on the sign-in screen; it goes to the user\u2019s email address. When nobody can sign in any more, VELDORIX support grants access once with a reply code, until the program closes.',
        'Wer sein Passwort vergessen hat, fordert auf dem Anmeldebildschirm einen Code an; er geht an die E-Mail-Adresse des Benutzers. Kann sich niemand mehr anmelden, gewährt der VELDORIX-Support mit einem Antwortcode einmalig Zugang, bis das Programm geschlossen wird.') }));
    p.append(el('h3', { tekst: t('Logboek', 'Log', 'Protokoll') }));
    if (!lijst.logboek || !lijst.logboek.length) p.append(el('p', { klasse: 'muted', tekst: t('Nog niets.', 'Nothing yet.', 'Noch nichts.') }));
    else {
      // The log (the newest 200 events) is a list like every other: sortable, searchable.
      const lt = el('div', { klasse: 'gebr-log', id: 'logTabel' });
      p.append(lt);
      const grid = new Grid(lt, {
        id: 'gebruikerslogboek', key: 'nr',
        columns: [
          { field: 'moment', title: t('Moment', 'Moment', 'Zeitpunkt'), width: 130, html: r => momentNl(r.moment) },
          { field: 'wie', title: t('Wie', 'Who', 'Wer'), width: 160 },
          { field: 'computer', title: t('Computer', 'Computer', 'Computer'), width: 160 },
          { field: 'gebeurtenis', title: t('Gebeurtenis', 'Event', 'Ereignis'), width: 420 },
        ],
      });
      grid.setData(lijst.logboek.map((r, nr) => ({ nr, moment: r[0], wie: r[1], computer: r[2], gebeurtenis: r[3] })));
    }
  }

  async function ververs(antwoord) {
    try { st = antwoord && antwoord.status ? antwoord.status : await api('aanmelding', {}); } catch (e) { /* keep the old */ }
    pas();
    await toon();
  }

  // A change through a dialog: the opdracht, then the dialog closes and everything refreshes;
  // a refusal stays in the dialog's error line. True when it went through.
  function wijzigen(knop, cmd, args, sluit, fout) {
    return versturen(knop, fout, async () => {
      const a = await api(cmd, args);
      sluit();
      await ververs(a);
    });
  }
  function verwijderKnop(knop, vraag, cmd, id, sluit, fout) {
    knop.onclick = async () => {
      if (!await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: vraag, ja: t('Verwijderen', 'Delete', 'Löschen') })) return;
      await wijzigen(knop, cmd, { id }, sluit, fout);
    };
  }

  function gebruikerDialoog(g) {
    const eerste = !lijst.gebruikers.some(x => x.actief);
    let bewaren = async () => false;
    // Every field of the user is work until the user is stored.
    const { dlg, doos, sluit } = dialoog('gebrDlg', g ? g.naam : t('Nieuwe gebruiker', 'New user', 'Neuer Benutzer'), { werk: { opslaan: () => bewaren() } });
    const naam = el('input', { id: 'gdNaam', value: g ? g.naam : '' });
    const login = el('input', { id: 'gdLogin', value: g ? g.loginNaam : '' });
    const email = el('input', { id: 'gdEmail', type: 'email', value: g ? g.email || '' : '' });
    const rol = el('select', { id: 'gdRol' });
    for (const r of lijst.rollen) rol.append(el('option', { value: String(r.id), tekst: r.naam }));
    const beh = lijst.rollen.find(r => r.beheerder);
    let voor = g ? lijst.rollen.find(r => r.id === g.rolId)
      : eerste ? beh : lijst.rollen.length > 1 ? lijst.rollen.find(r => !r.beheerder) : beh;
    if (!voor) voor = beh || lijst.rollen[0];
    if (voor) rol.value = String(voor.id);
    const w1 = el('input', { id: 'gdWw1', type: 'password', autocomplete: 'new-password' });
    const w2 = el('input', { id: 'gdWw2', type: 'password', autocomplete: 'new-password' });
    const moet = el('input', { type: 'checkbox', id: 'gdMoet' });
    moet.checked = !!(g && g.moetWijzigen);
    const actief = el('input', { type: 'checkbox', id: 'gdActief' });
    actief.checked = !g || !!g.actief;
    const fout = el('div', { klasse: 'fout', id: 'gdFout' });
    const annuleer = el('button', { klasse: 'btn', type: 'button', tekst: t('Annuleren', 'Cancel', 'Abbrechen') });
    const weg = g ? el('button', { klasse: 'btn gevaar', type: 'button', tekst: t('Verwijderen', 'Delete', 'Löschen') }) : null;
    const opslaan = el('button', { klasse: 'btn primary', type: 'submit', id: 'gdOpslaan', tekst: t('Opslaan', 'Save', 'Speichern') });
    const form = el('form', {},
      eerste ? el('p', { klasse: 'dlg-sub', tekst: t('Dit wordt de eerste gebruiker: kies de rol Beheerder. Je bent daarna meteen aangemeld.',
        'This will be the first user: choose the Administrator role. You will be signed in right away.',
        'Dies wird der erste Benutzer: Wählen Sie die Rolle Administrator. Sie sind danach sofort angemeldet.') }) : null,
      el('div', { klasse: 'frow' }, veld(t('Naam', 'Name', 'Name'), naam), veld(t('Inlognaam', 'User name', 'Benutzername'), login)),
      veld(t('E-mailadres', 'Email address', 'E-Mail-Adresse'), email),
      el('div', { klasse: 'muted', tekst: eerste
        ? t('Vul je eigen e-mailadres in: daar komt de code als je je wachtwoord vergeet.', 'Enter your own email address: the code goes there when you forget your password.', 'Geben Sie Ihre eigene E-Mail-Adresse ein: Dorthin geht der Code, wenn Sie Ihr Passwort vergessen.')
        : t('Hierheen gaat de code als deze gebruiker zijn wachtwoord vergeet.', 'The code goes here when this user forgets the password.', 'Hierhin geht der Code, wenn dieser Benutzer sein Passwort vergisst.') }),
      veld(t('Rol', 'Role', 'Rolle'), rol),
      el('div', { klasse: 'frow' },
        veld(g ? t('Nieuw wachtwoord (leeg = niet wijzigen)', 'New password (empty = keep)', 'Neues Passwort (leer = beibehalten)') : t('Wachtwoord', 'Password', 'Passwort'), w1),
        veld(t('Nog een keer', 'Once more', 'Noch einmal'), w2)),
      el('div', { klasse: 'muted', tekst: t('Minstens {n} tekens.', 'At least {n} characters.', 'Mindestens {n} Zeichen.', { n: lijst.minWachtwoord }) }),
      el('label', {}, moet, ' ' + t('Bij de volgende aanmelding zelf een nieuw wachtwoord kiezen', 'Choose a new password at the next sign-in', 'Bei der nächsten Anmeldung selbst ein neues Passwort wählen')),
      g ? el('div', {}, el('label', {}, actief, ' ' + t('Actief (uitgezet = kan niet meer aanmelden)', 'Active (disabled = can no longer sign in)', 'Aktiv (deaktiviert = kann sich nicht mehr anmelden)'))) : null,
      fout, el('div', { klasse: 'dlg-f' }, weg, annuleer, opslaan));
    doos.append(form);
    annuleer.onclick = sluit;
    form.onsubmit = ev => { ev.preventDefault(); dlg.werk.opslaan(); };
    // True once the user is stored (the dialog closes), false when refused.
    bewaren = async () => {
      if (w1.value !== w2.value) {
        fout.textContent = t('De twee wachtwoorden zijn niet gelijk.', 'The two passwords are not the same.', 'Die beiden Passwörter sind nicht gleich.');
        return false;
      }
      const gebr = { naam: naam.value.trim(), loginNaam: login.value.trim(), email: email.value.trim(), rolId: Number(rol.value),
        moetWijzigen: moet.checked, actief: g ? actief.checked : true };
      if (g) gebr.id = g.id;
      if (w1.value !== '' || !g) gebr.wachtwoord = w1.value;
      if (!await wijzigen(opslaan, 'gebruiker_opslaan', { gebruiker: gebr }, sluit, fout)) return false;
      if (eerste) toast(t('Je bent aangemeld als {n}', 'You are signed in as {n}', 'Sie sind angemeldet als {n}', { n: gebr.naam }), 3500);
      return true;
    };
    if (weg) {
      verwijderKnop(weg, t('Gebruiker {n} verwijderen? Het logboek blijft bewaard. Uitzetten (Actief uit) kan ook.',
        'Delete user {n}? The log is kept. You can also disable the user (Active off).',
        'Benutzer {n} löschen? Das Protokoll bleibt erhalten. Deaktivieren (Aktiv aus) geht auch.', { n: g.naam }), 'gebruiker_verwijderen', g.id, sluit, fout);
    }
    naam.focus();
  }

  function rolDialoog(r) {
    const onderdelen = lijst.onderdelen || [];
    let bewaren = async () => false;
    // The role's name and rights are work until the role is stored.
    const { dlg, doos, sluit } = dialoog('rolDlg', r ? r.naam : t('Nieuwe rol', 'New role', 'Neue Rolle'), { werk: { opslaan: () => bewaren() } });
    const naam = el('input', { id: 'rdNaam', value: r ? r.naam : '' });
    const fout = el('div', { klasse: 'fout', id: 'rdFout' });
    const annuleer = el('button', { klasse: 'btn', type: 'button', tekst: t('Annuleren', 'Cancel', 'Abbrechen') });
    const opslaan = el('button', { klasse: 'btn primary', type: 'submit', tekst: t('Opslaan', 'Save', 'Speichern') });
    const beh = !!(r && r.beheerder);
    const weg = r && !beh ? el('button', { klasse: 'btn gevaar', type: 'button', tekst: t('Verwijderen', 'Delete', 'Löschen') }) : null;
    const form = el('form', {}, veld(t('Naam', 'Name', 'Name'), naam));
    const rechten = (r && r.rechten) || {};
    const omzet = el('input', { type: 'checkbox', id: 'rdOmzet' });
    const exp = el('input', { type: 'checkbox', id: 'rdExport' });
    if (beh) {
      form.append(el('p', { klasse: 'uitleg', tekst: t('Een beheerder mag alles, ook gebruikers en rollen beheren. Er blijft altijd minstens één actieve beheerder.',
        'An administrator may do everything, including managing users and roles. At least one active administrator always remains.',
        'Ein Administrator darf alles, auch Benutzer und Rollen verwalten. Es bleibt immer mindestens ein aktiver Administrator.') }));
    } else {
      const m = el('table', { klasse: 'rechten-matrix', id: 'rdMatrix' });
      for (const [k, nm, max] of onderdelen) {
        const gegeven = r && rechten.onderdelen && rechten.onderdelen[k] !== undefined ? Number(rechten.onderdelen[k]) : 2;
        const gekozen = r ? Math.min(gegeven, Number(max)) : Number(max);
        const rij = el('tr', {}, el('td', { tekst: nm }));
        const keuzes = [[0, t('Geen toegang', 'No access', 'Kein Zugriff')], [1, t('Bekijken', 'View', 'Ansehen')]];
        if (Number(max) >= 2) keuzes.push([2, t('Bewerken', 'Edit', 'Bearbeiten')]);
        for (const [n, tekst] of keuzes) {
          const radio = el('input', { type: 'radio', name: 'r_' + k, value: String(n), 'data-onderdeel': k });
          radio.checked = n === gekozen;
          rij.append(el('td', {}, el('label', {}, radio, ' ' + tekst)));
        }
        m.append(rij);
      }
      omzet.checked = r ? rechten.omzet !== false : true;
      exp.checked = r ? rechten.export !== false : true;
      form.append(m,
        el('p', { klasse: 'muted', tekst: t('PEPPOL volgt ook Klanten en Uitgaven: zonder een van beide is de PEPPOL-tab er niet.',
          'PEPPOL also follows Customers and Expenses: without either, the PEPPOL tab is not there.',
          'PEPPOL folgt auch Kunden und Ausgaben: ohne einen der beiden gibt es den PEPPOL-Reiter nicht.') }),
        el('div', {}, el('label', {}, omzet, ' ' + t('Omzet zien (dashboard en rapportages omzet, winst, per klant en per product)',
          'See revenue (dashboard and the revenue, profit, per customer and per product reports)',
          'Umsatz sehen (Dashboard und Berichte Umsatz, Gewinn, pro Kunde und pro Produkt)'))),
        el('div', {}, el('label', {}, exp, ' ' + t('Exporteren en importeren (Excel), van de onderdelen die de rol mag zien (importeren: bewerken)',
          'Export and import (Excel), for the parts the role may see (import: edit)',
          'Exportieren und importieren (Excel), für die Bereiche, die die Rolle sehen darf (Import: bearbeiten)'))));
    }
    form.append(fout, el('div', { klasse: 'dlg-f' }, weg, annuleer, opslaan));
    doos.append(form);
    annuleer.onclick = sluit;
    form.onsubmit = ev => { ev.preventDefault(); dlg.werk.opslaan(); };
    // True once the role is stored (the dialog closes), false when refused.
    bewaren = async () => {
      const rol = { naam: naam.value.trim() };
      if (r) rol.id = r.id;
      if (!beh) {
        const o = {};
        for (const [k] of onderdelen) {
          const c = form.querySelector('input[name="r_' + k + '"]:checked');
          o[k] = c ? Number(c.value) : 0;
        }
        rol.rechten = { onderdelen: o, omzet: omzet.checked, export: exp.checked };
      }
      return wijzigen(opslaan, 'rol_opslaan', { rol }, sluit, fout);
    };
    if (weg) verwijderKnop(weg, t('Rol {n} verwijderen?', 'Delete role {n}?', 'Rolle {n} löschen?', { n: r.naam }), 'rol_verwijderen', r.id, sluit, fout);
    naam.focus();
  }

  return {
    NIET, start, verlopen, pas, mag, niveau, beheerder, magOmzet, magExport, eersteTab, toon, rolSamenvatting,
    // The settings page lists users and roles; their dialogs hold the work.
    werk: false,
    get st() { return st; },
  };
})();
window.Gebruikers = Gebruikers;
