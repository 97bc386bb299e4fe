// The Connection screen: the button in the header, the notification bar under it, the
// Connection dialog (how this computer works, linking workstations, link codes, working from
// outside) and a workstation's wait screen at start. It also turns the back end's change
// events into a refreshed customer list and short notices.
//
// Names that come from other computers (link requests, found main computers, linked
// workstations, the people at work) are escaped where they go into a sentence; the sentence's
// own markup is the program's and stays as it is.
'use strict';

const Net = (() => {
  let info = null;          // the last answer of `verbinding`
  let offline = '';         // the text of the last "offline" event; empty while the main computer answers
  let keuze = 'alleen';     // the mode chosen in the dialog
  let gevonden = null;      // the main computers of the last search; null while searching
  let gezocht = false;      // a search was started since the dialog opened
  let koppel = null;        // a pairing that runs
  let getoond = null;       // the markup last drawn in the dialog
  let wijzigingen = [];     // customer change events not yet summarised
  let viaBekend = null;     // the route when the wait screen ended
  let opstart = null;       // the wait of `verbinden`, while it runs
  let dlg = null;           // the open dialog
  let vak = null;           // its content
  let verversKlok = null;   // its 3-second refresh
  let dbPad = null;         // where a standalone computer keeps its data, once asked
  let balk = null;
  let balkGetoond = null;

  const css = document.createElement('style');
  css.textContent = `
.netknop { display: inline-flex; align-items: center; gap: 6px; }
.netknop .net-stip { width: 9px; height: 9px; border-radius: 50%; background: var(--grijs); }
.netknop.net-groen .net-stip { background: var(--groen); }
.netknop.net-rood .net-stip { background: var(--rood); }
.netknop.net-rood { border-color: var(--rood); }
.netknop .net-lbl { color: var(--zacht); }
.netbalk:empty { display: none; }
.netregel { display: flex; align-items: center; gap: 10px; padding: 6px 12px; border-bottom: 1px solid var(--lijn); flex-wrap: wrap; }
.netregel > .zin { flex: 1; min-width: 240px; }
.netregel.rood { background: #fdecea; color: var(--rood); }
.netregel.blauw { background: #e8f0fe; }
.netregel code, .verb code { font-family: ui-monospace, 'DejaVu Sans Mono', monospace; background: var(--focus); padding: 0 4px; border-radius: 3px; color: var(--tekst); }
dialog.verbdlg { width: 680px; }
.verb-deze { color: var(--zacht); margin: -4px 0 10px; }
.verb-modi { display: flex; flex-direction: column; gap: 6px; margin-bottom: 10px; }
.verb-modus { display: flex; gap: 8px; align-items: flex-start; border: 1px solid var(--lijn); border-radius: var(--rond); padding: 7px 10px; cursor: pointer; }
.verb-modus.gekozen { border-color: var(--accent); background: var(--focus); }
.verb-modus .uitleg { color: var(--zacht); font-size: 12px; margin-top: 2px; }
.verb-modus .pill { margin-left: 6px; background: var(--groen); color: #fff; }
.verb-paneel { max-height: 46vh; overflow: auto; border-top: 1px solid var(--lijn); padding-top: 6px; }
.verb-paneel h3 { font-size: 13px; margin: 12px 0 6px; display: flex; align-items: center; gap: 8px; }
.verb-paneel p { margin: 4px 0 8px; line-height: 1.45; }
.verb .rood { color: var(--rood); }
.verb .recht { color: var(--zacht); font-style: italic; }
.verb table { border-collapse: collapse; width: 100%; }
.verb td { padding: 4px 6px; border-bottom: 1px solid var(--lijn); vertical-align: middle; }
.verb td.knop { text-align: right; width: 1%; white-space: nowrap; }
.verb .grijs { color: var(--zacht); }
.verb .groen { color: var(--groen); }
.verb .gevonden { display: flex; flex-direction: column; gap: 4px; }
.verb .gevonden .btn { text-align: left; }
.verb .regel { display: flex; gap: 6px; align-items: center; }
.verb .regel input { flex: 1; font: inherit; padding: 5px 7px; border: 1px solid var(--lijn); border-radius: var(--rond); background: var(--paneel); color: var(--tekst); }
.verb .regel input[type=checkbox] { flex: none; }
.verb .code { font: bold 30px ui-monospace, 'DejaVu Sans Mono', monospace; letter-spacing: 3px; margin: 8px 0; user-select: all; }
.netwacht .aanm h2 { font-size: 15px; margin: 0 0 4px; }
.netwacht .aanm .naam { color: var(--zacht); margin-bottom: 12px; }
.netwacht .aanm.fout { border-color: var(--rood); }
.netwacht .balkje { height: 4px; background: var(--lijn); border-radius: 2px; overflow: hidden; margin-bottom: 10px; }
.netwacht .balkje span { display: block; width: 35%; height: 100%; background: var(--accent); animation: netschuif 1.4s ease-in-out infinite; }
.netwacht .aanm.fout .balkje span { background: var(--rood); animation: none; width: 100%; opacity: .35; }
@keyframes netschuif { from { transform: translateX(-100%); } to { transform: translateX(290%); } }
.netwacht .wstatus { min-height: 1.3em; margin-bottom: 8px; }
.netwacht .meer p { color: var(--zacht); line-height: 1.45; margin: 0 0 8px; }
.netwacht .meer p.rood { color: var(--rood); }
.netwacht .meer .knoppen { justify-content: flex-end; }
`;
  document.head.appendChild(css);

  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const beheer = () => !window.Gebruikers || typeof Gebruikers.beheerder !== 'function' || Gebruikers.beheerder();
  const recht = () => t('Alleen een beheerder kan dit wijzigen.', 'Only an administrator can change this.', 'Nur ein Administrator kann dies ändern.');
  const vraagtNieuwe = tekst => !!(tekst && window.NieuweVersie && typeof NieuweVersie.gevraagd === 'function' && NieuweVersie.gevraagd(tekst));
  const nieuweVersieKnop = tekst => (vraagtNieuwe(tekst) ? NieuweVersie.knop() : null);
  const verbindingKnopTekst = () => t('Verbinding…', 'Connection…', 'Verbindung…');
  const isWerkplek = () => !!(info && info.modus === 'werkplek');
  const gekoppeld = () => !!(isWerkplek() && info.hoofd);
  const hoofdNaam = () => (info && info.hoofd && info.hoofd.naam) || t('de hoofdcomputer', 'the main computer', 'der Hauptcomputer');

  function modusTitel(m) {
    if (m === 'hoofd') return t('Hoofdcomputer', 'Main computer', 'Hauptcomputer');
    if (m === 'werkplek') return t('Werkplek', 'Workstation', 'Arbeitsplatz');
    return t('Alleen deze computer', 'This computer only', 'Nur dieser Computer');
  }
  function modusUitleg(m) {
    if (m === 'hoofd') {
      return t('De gegevens staan op deze computer. Andere computers werken mee als werkplek, in het netwerk of via internet. Laat deze computer aan staan, met VELDORIX ZEV open, zolang er gewerkt wordt.',
        'The data is on this computer. Other computers work along as workstations, in the network or via the internet. Keep this computer switched on, with VELDORIX ZEV open, as long as people are working.',
        'Die Daten liegen auf diesem Computer. Andere Computer arbeiten als Arbeitsplatz mit, im Netzwerk oder über Internet. Lassen Sie diesen Computer eingeschaltet und VELDORIX ZEV geöffnet, solange gearbeitet wird.');
    }
    if (m === 'werkplek') {
      return t('De gegevens staan op een andere computer (de hoofdcomputer), in het netwerk of ergens anders. Deze computer werkt daarop mee.',
        'The data is on another computer (the main computer), in the network or elsewhere. This computer works along on it.',
        'Die Daten liegen auf einem anderen Computer (dem Hauptcomputer), im Netzwerk oder anderswo. Dieser Computer arbeitet dort mit.');
    }
    return t('De gegevens staan op deze computer. Niemand anders werkt mee.', 'The data is on this computer. Nobody else works along.',
      'Die Daten liegen auf diesem Computer. Niemand sonst arbeitet mit.');
  }

  // ---- loading, the header button and the bar ---------------------------------------

  async function laad() {
    if (!invoke) return info;
    try {
      const v = await invoke('verbinding', { taal: TAAL });
      if (v && typeof v === 'object') {
        info = v;
        if (typeof v.offline === 'string') offline = v.offline;
      }
    } catch (e) { /* a failed load keeps the previous answer */ }
    tekenKnop();
    tekenBalk();
    return info;
  }

  function tekenKnop() {
    const knop = $('modusKnop');
    if (!knop || !info) return;
    const m = ['hoofd', 'werkplek'].includes(info.modus) ? info.modus : 'alleen';
    let tekst = modusTitel(m);
    if (m === 'werkplek' && info.hoofd) tekst += ' · ' + info.hoofd.naam;
    if (m === 'werkplek' && info.via === 'internet') tekst += ' · ' + t('via internet', 'via the internet', 'über Internet');
    const kleur = m === 'alleen' ? 'grijs' : info.fout || (m === 'werkplek' && offline) ? 'rood' : 'groen';
    knop.className = 'btn small netknop net-' + kleur;
    knop.title = t('Verbinding: alleen, hoofdcomputer of werkplek', 'Connection: standalone, main computer or workstation',
      'Verbindung: allein, Hauptcomputer oder Arbeitsplatz');
    knop.replaceChildren(el('span', { klasse: 'net-stip', 'aria-hidden': 'true' }),
      el('span', { klasse: 'net-lbl', tekst: t('Verbinding', 'Connection', 'Verbindung') }), el('span', { tekst }));
    knop.onclick = () => open();
    knop.hidden = false;
  }

  function tekenBalk() {
    if (!info) return;
    if (!balk) {
      balk = el('div', { id: 'netBalk', klasse: 'netbalk' });
      const kop = $('kop');
      if (kop) kop.after(balk);
      else document.body.prepend(balk);
    }
    const verzoeken = Array.isArray(info.verzoeken) ? info.verzoeken : [];
    const mag = beheer();
    // Drawn again only when something in it changed, so a button keeps its focus.
    const sleutel = JSON.stringify([TAAL, info.fout || '', isWerkplek() ? offline : '', verzoeken, mag]);
    if (sleutel === balkGetoond) return;
    balkGetoond = sleutel;
    const regels = [];
    const verbindingKnop = () => el('button', { type: 'button', klasse: 'btn small', tekst: verbindingKnopTekst(), onclick: () => open() });
    if (info.fout) {
      regels.push(el('div', { klasse: 'netregel rood', role: 'alert' }, el('span', { klasse: 'zin', tekst: info.fout }),
        nieuweVersieKnop(info.fout), verbindingKnop()));
    } else if (isWerkplek() && offline) {
      regels.push(el('div', { klasse: 'netregel rood', role: 'alert' },
        el('span', { klasse: 'zin' }, el('b', { tekst: offline }), ' ',
          t('Er wordt steeds opnieuw geprobeerd.', 'It keeps retrying.', 'Es wird immer wieder versucht.')),
        nieuweVersieKnop(offline), verbindingKnop()));
    }
    for (const v of verzoeken) {
      const zin = el('span', { klasse: 'zin' });
      zetHtml(zin, tOpmaak('<b>{n}</b> wil als werkplek meewerken. Controlecode {c} — staat op die computer dezelfde code?',
        '<b>{n}</b> wants to work along as a workstation. Check code {c} — does that computer show the same code?',
        '<b>{n}</b> möchte als Arbeitsplatz mitarbeiten. Kontrollcode {c} — steht auf diesem Computer derselbe Code?',
        { n: v.naam, c: html`<code>${v.code}</code>` }));
      const toestaan = el('button', { type: 'button', klasse: 'btn small primary', 'data-actie': 'toestaan',
        tekst: t('Toestaan', 'Allow', 'Zulassen'), disabled: !mag, title: mag ? null : recht() });
      const weigeren = el('button', { type: 'button', klasse: 'btn small', 'data-actie': 'weigeren', tekst: t('Weigeren', 'Refuse', 'Ablehnen') });
      toestaan.onclick = () => antwoorden(v.id, true, [toestaan, weigeren]);
      weigeren.onclick = () => antwoorden(v.id, false, [toestaan, weigeren]);
      regels.push(el('div', { klasse: 'netregel blauw', 'data-verzoek': String(v.id) }, zin, toestaan, weigeren));
    }
    // Many requests at once that nobody expects: refused in one go, their computers kept out
    // for ten minutes, so that the workstation that is really meant gets a place.
    if (verzoeken.length > 1) {
      const alle = el('button', { type: 'button', klasse: 'btn small', 'data-actie': 'alleweigeren',
        tekst: t('Alle weigeren', 'Refuse all', 'Alle ablehnen') });
      alle.onclick = () => alleWeigeren(verzoeken.map(v => Number(v.id)), alle);
      regels.push(el('div', { klasse: 'netregel blauw', 'data-verzoeken': 'alle' },
        el('span', { klasse: 'zin', tekst: t('Verwacht je deze verzoeken niet? Weiger ze allemaal: die computers kunnen dan tien minuten geen verzoek meer sturen.',
          'Not expecting these requests? Refuse them all: those computers then cannot send a request for ten minutes.',
          'Erwarten Sie diese Anfragen nicht? Lehnen Sie alle ab: Diese Computer können dann zehn Minuten lang keine Anfrage mehr senden.') }),
        alle));
    }
    balk.replaceChildren(...regels);
  }

  async function alleWeigeren(ids, knop) {
    knop.disabled = true;
    try {
      await invoke('koppel_weigeren', { ids, taal: TAAL });
      toast(t('Verzoeken geweigerd', 'Requests refused', 'Anfragen abgelehnt'));
    } catch (e) {
      toast(foutTekst(e), 4000);
    }
    balkGetoond = null;
    await laad();
    if (dlg) teken();
  }

  async function antwoorden(id, ok, knoppen) {
    knoppen.forEach(k => { k.disabled = true; });
    try {
      await invoke('koppel_antwoord', { id: Number(id), ok, taal: TAAL });
      toast(ok ? t('Werkplek gekoppeld', 'Workstation linked', 'Arbeitsplatz gekoppelt') : t('Verzoek geweigerd', 'Request refused', 'Anfrage abgelehnt'));
    } catch (e) {
      toast(foutTekst(e), 4000);
    }
    balkGetoond = null;
    await laad();
    if (dlg) teken();
  }

  // ---- the dialog ---------------------------------------------------------------------

  async function open() {
    if (dlg) return;
    await laad();
    if (dlg || !info) return;
    keuze = ['hoofd', 'werkplek'].includes(info.modus) ? info.modus : 'alleen';
    gevonden = null;
    gezocht = false;
    getoond = null;
    vak = el('div', { klasse: 'verb' });
    vak.addEventListener('click', klik);
    vak.addEventListener('change', wijziging);
    vak.addEventListener('keydown', toets);
    dlg = Dialoog.open({
      titel: t('Verbinding', 'Connection', 'Verbindung'),
      klasse: 'verbdlg',
      inhoud: vak,
      // Every choice here is an action that takes effect at once (a pairing, a change of mode).
      werk: false,
      // A pairing that waits for its answer keeps the dialog: "Annuleren" ends it first.
      opAnnuleren: (bron, d) => { if (!koppel || !['wacht', 'bezig'].includes(koppel.status)) d.sluit(); },
      bijSluiten: gesloten,
    });
    dlg.kruis.title = t('Sluiten (Esc)', 'Close (Esc)', 'Schließen (Esc)');
    teken();
    const gekozen = vak.querySelector('input[name="netModus"]:checked');
    if (gekozen) gekozen.focus();
    if (keuze === 'werkplek') zoeken();
    if (keuze === 'alleen') standaardPad();
    const ververs = () => {
      // A standing refresh, not work the page waits for: a plain timer, not one of the shell's.
      verversKlok = setTimeout(async () => {
        verversKlok = null;
        if (!dlg) return;
        if (!koppel) {
          await laad();
          if (dlg && !koppel) teken();
        }
        if (dlg) ververs();
      }, 3000);
    };
    ververs();
  }

  function gesloten() {
    clearTimeout(verversKlok);
    verversKlok = null;
    koppelStoppen();
    koppel = null;
    dlg = null;
    vak = null;
    getoond = null;
    // Back to the customer list, unless the wait screen still stands over it.
    const lijst = window.klantGrid && klantGrid.scroll;
    if (!opstart && lijst && lijst.getClientRects().length) lijst.focus({ preventScroll: true });
  }

  async function standaardPad() {
    if (dbPad !== null || !window.api) return;
    try {
      const i = await api('db_info', {});
      dbPad = (i && i.path) || '';
    } catch (e) { dbPad = ''; }
    if (dlg) teken();
  }

  async function zoeken() {
    gezocht = true;
    gevonden = null;
    if (dlg) teken();
    let lijst = [];
    try {
      const a = await invoke('zoek_hoofd', {});
      lijst = Array.isArray(a) ? a.filter(x => x && typeof x === 'object') : [];
    } catch (e) { lijst = []; }
    gevonden = lijst;
    if (dlg) teken();
  }

  // Only the inner markup, and only when it changed: what the user typed, the focused field
  // and the panel's scroll position stay.
  function teken() {
    if (!dlg || !vak) return;
    const nieuw = markup();
    if (getoond !== null && nieuw.html === getoond) return;
    const bewaard = {};
    for (const id of ['netAdres', 'netCode']) {
      const v = $(id);
      if (v) bewaard[id] = { waarde: v.value, begin: v.selectionStart, eind: v.selectionEnd };
    }
    const actief = document.activeElement && vak.contains(document.activeElement) ? document.activeElement : null;
    const focusSleutel = actief ? (actief.id ? '#' + actief.id : actief.dataset && actief.dataset.actie
      ? '[data-actie="' + actief.dataset.actie + '"]' + (actief.dataset.waarde ? '[data-waarde="' + CSS.escape(actief.dataset.waarde) + '"]' : '') : null) : null;
    const paneel = vak.querySelector('.verb-paneel');
    const scroll = paneel ? paneel.scrollTop : 0;
    zetHtml(vak, nieuw);
    getoond = nieuw.html;
    for (const [id, b] of Object.entries(bewaard)) {
      const v = $(id);
      if (!v) continue;
      v.value = b.waarde;
      try { v.setSelectionRange(b.begin, b.eind); } catch (e) { /* not a text field */ }
    }
    vak.querySelectorAll('[data-nieuweversie]').forEach(plek => {
      const k = nieuweVersieKnop(plek.dataset.nieuweversie);
      if (k) plek.append(k);
    });
    const nieuwPaneel = vak.querySelector('.verb-paneel');
    if (nieuwPaneel) nieuwPaneel.scrollTop = scroll;
    if (focusSleutel) {
      const f = vak.querySelector(focusSleutel);
      if (f) f.focus({ preventScroll: true });
      else if (actief) dlg.kruis.focus();
    }
  }

  const knop = (actie, tekst, opties = {}) => {
    const nodig = opties.beheer && !beheer();
    return html`<button type="button" class="btn${opties.primair ? ' primary' : ''}${opties.klein ? ' small' : ''}" data-actie="${actie}"${opties.waarde !== undefined ? html` data-waarde="${opties.waarde}"` : ''}${nodig ? html` disabled title="${recht()}"` : ''}>${tekst}</button>`;
  };
  const rechtHint = () => (beheer() ? '' : html`<p class="recht">${recht()}</p>`);
  const spinner = tekst => html`<p><span class="spin"></span> ${tekst}</p>`;
  const nieuweVersiePlek = tekst => (vraagtNieuwe(tekst) ? html` <span data-nieuweversie="${tekst}"></span>` : '');

  function markup() {
    const modi = ['alleen', 'hoofd', 'werkplek'].map(m => html`<label class="verb-modus${m === keuze ? ' gekozen' : ''}"><input type="radio" name="netModus" id="netModus-${m}" value="${m}"${m === keuze ? html` checked` : ''}><span><b>${modusTitel(m)}</b>${m === info.modus || (m === 'alleen' && !['hoofd', 'werkplek'].includes(info.modus)) ? html`<span class="pill">${t('nu', 'now', 'jetzt')}</span>` : ''}<div class="uitleg">${modusUitleg(m)}</div></span></label>`);
    return html`<div class="verb-deze">${t('Deze computer: {n}', 'This computer: {n}', 'Dieser Computer: {n}', { n: info.naam || '' })}</div>
<div class="verb-modi" role="radiogroup" aria-label="${t('Verbinding', 'Connection', 'Verbindung')}">${modi}</div>
${info.fout ? html`<p class="rood" role="alert">${info.fout}${nieuweVersiePlek(info.fout)}</p>` : ''}
<div class="verb-paneel">${paneel()}</div>`;
  }

  function paneel() {
    const huidig = ['hoofd', 'werkplek'].includes(info.modus) ? info.modus : 'alleen';
    if (keuze === 'werkplek') return werkplekPaneel();
    if (keuze !== huidig) return wisselPaneel();
    if (keuze === 'hoofd') return hoofdPaneel();
    return html`<p>${t('Je werkt alleen op deze computer.', 'You work on this computer only.', 'Sie arbeiten nur auf diesem Computer.')}${dbPad ? html` ${tOpmaak('De gegevens staan in {p}.', 'The data is in {p}.', 'Die Daten liegen in {p}.', { p: html`<code>${dbPad}</code>` })}` : ''}</p>
<p>${tOpmaak('Wil je met meer mensen tegelijk werken? Kies dan op de computer met de gegevens <b>Hoofdcomputer</b> en op de andere computers <b>Werkplek</b>.',
    'Do you want to work with several people at once? Then choose <b>Main computer</b> on the computer with the data and <b>Workstation</b> on the other computers.',
    'Möchten Sie mit mehreren Personen gleichzeitig arbeiten? Wählen Sie dann auf dem Computer mit den Daten <b>Hauptcomputer</b> und auf den anderen Computern <b>Arbeitsplatz</b>.')}</p>`;
  }

  function wisselPaneel() {
    // No firewall asks on Linux: the text names the ports to allow instead.
    const uitleg = keuze === 'hoofd'
      ? tOpmaak('Deze computer gaat de gegevens delen met werkplekken in het netwerk. Staat er een firewall aan, laat dan <b>47123/TCP</b> en <b>47124/UDP</b> toe.',
        'This computer will share the data with workstations in the network. If a firewall is on, allow <b>47123/TCP</b> and <b>47124/UDP</b>.',
        'Dieser Computer teilt die Daten dann mit Arbeitsplätzen im Netzwerk. Ist eine Firewall aktiv, lassen Sie <b>47123/TCP</b> und <b>47124/UDP</b> zu.')
      : t('Werkplekken kunnen daarna niet meer meewerken tot je weer Hoofdcomputer kiest.', 'Workstations can then no longer work along until you choose Main computer again.',
        'Arbeitsplätze können danach nicht mehr mitarbeiten, bis Sie wieder Hauptcomputer wählen.');
    const zonderRecht = keuze === 'alleen' && isWerkplek();
    return html`<p>${uitleg}</p>${zonderRecht ? '' : rechtHint()}<p>${knop('toepassen', t('Toepassen en opnieuw starten', 'Apply and restart', 'Übernehmen und neu starten'), { primair: true, beheer: !zonderRecht })}</p>`;
  }

  function hoofdPaneel() {
    const verzoeken = Array.isArray(info.verzoeken) ? info.verzoeken : [];
    const werkplekken = Array.isArray(info.werkplekken) ? info.werkplekken : [];
    const adres = info.ip ? html`<code>${info.ip}</code>` : html`<code>${t('(onbekend)', '(unknown)', '(unbekannt)')}</code>`;
    const rijen = werkplekken.map(w => html`<tr><td><b>${w.naam}</b></td><td class="grijs">${t('sinds {s}', 'since {s}', 'seit {s}', { s: w.sinds || '' })}${w.via === 'internet' ? ' · ' + t('gekoppeld via internet', 'linked via the internet', 'über Internet gekoppelt') : ''}</td><td class="knop">${knop('ontkoppel', t('Ontkoppelen', 'Unlink', 'Entkoppeln'), { klein: true, beheer: true, waarde: w.id })}</td></tr>`);
    return html`${rechtHint()}<h3>${t('Werkplekken koppelen', 'Linking workstations', 'Arbeitsplätze koppeln')}</h3>
<p>${tOpmaak('Kies op de andere computer <b>Verbinding › Werkplek</b>. Hij vindt deze computer vanzelf; lukt dat niet, typ dan het adres {a}. Het verzoek verschijnt hier bovenin; vergelijk de controlecode en klik op Toestaan.',
    'On the other computer choose <b>Connection › Workstation</b>. It finds this computer by itself; if that fails, type the address {a}. The request appears at the top here; compare the check code and click Allow.',
    'Wählen Sie auf dem anderen Computer <b>Verbindung › Arbeitsplatz</b>. Er findet diesen Computer von selbst; klappt das nicht, geben Sie die Adresse {a} ein. Die Anfrage erscheint hier oben; vergleichen Sie den Kontrollcode und klicken Sie auf Zulassen.', { a: adres })}</p>
${verzoeken.length ? html`<p><b>${t('Er staat een verzoek bovenin het venster.', 'There is a request at the top of the window.', 'Oben im Fenster steht eine Anfrage.')}</b></p>` : ''}
${koppelcodeSectie()}
<h3>${t('Gekoppelde werkplekken', 'Linked workstations', 'Gekoppelte Arbeitsplätze')}</h3>
${rijen.length ? html`<table class="verb-werkplekken">${rijen}</table>` : html`<p class="grijs">${t('Nog geen', 'None yet', 'Noch keine')}</p>`}
<h3>${t('Nu aan het werk', 'Working now', 'Jetzt bei der Arbeit')}</h3>
${aanHetWerk()}
${relaySectie()}`;
  }

  function koppelcodeSectie() {
    const kc = info.koppelcode;
    const kop = html`<h3>${t('Werkplek op een andere plek', 'Workstation somewhere else', 'Arbeitsplatz an einem anderen Ort')}</h3>`;
    if (!kc || !kc.code) {
      return html`${kop}<p>${t('Staat de andere computer ergens anders (thuis, een ander kantoor) en komt hij hier nooit op het netwerk? Maak dan een koppelcode en typ die daar in. Het gaat via internet; aan de router hoeft niets.',
        'Is the other computer somewhere else (at home, another office) and never on this network? Then make a link code and type it in there. It goes via the internet; nothing needs changing on the router.',
        'Steht der andere Computer woanders (zu Hause, in einem anderen Büro) und ist nie in diesem Netzwerk? Dann erstellen Sie einen Kopplungscode und geben ihn dort ein. Das läuft über Internet; am Router muss nichts geändert werden.')}</p>
<p>${knop('codeMaken', t('Koppelcode maken', 'Make link code', 'Kopplungscode erstellen'), { beheer: true })}</p>`;
    }
    return html`${kop}<p>${tOpmaak('Typ deze code op de andere computer in bij <b>Verbinding › Werkplek › Koppelen via internet</b>:',
      'Type this code on the other computer under <b>Connection › Workstation › Link via the internet</b>:',
      'Geben Sie diesen Code auf dem anderen Computer unter <b>Verbindung › Arbeitsplatz › Über Internet koppeln</b> ein:')}</p>
<div class="code" id="netKoppelcode">${kc.code}</div>
<p class="grijs">${t('Eén keer te gebruiken, geldig tot {tot}. Geef de code alleen aan wie mag meewerken. Laat VELDORIX ZEV hier open staan tot de werkplek gekoppeld is. Na 20 verkeerde pogingen werkt de code niet meer.',
    'Can be used once, valid until {tot}. Only give the code to someone who may work along. Keep VELDORIX ZEV open here until the workstation is linked. After 20 wrong attempts the code stops working.',
    'Einmal verwendbar, gültig bis {tot}. Geben Sie den Code nur an jemanden, der mitarbeiten darf. Lassen Sie VELDORIX ZEV hier geöffnet, bis der Arbeitsplatz gekoppelt ist. Nach 20 falschen Versuchen funktioniert der Code nicht mehr.', { tot: kc.tot || '' })}</p>
<p class="regel">${knop('codeKopieren', t('Kopiëren', 'Copy', 'Kopieren'), { klein: true })}${knop('codeMaken', t('Nieuwe code', 'New code', 'Neuer Code'), { klein: true, beheer: true })}${knop('codeIntrekken', t('Intrekken', 'Withdraw', 'Zurückziehen'), { klein: true, beheer: true })}</p>`;
  }

  function aanHetWerk() {
    const sessies = Array.isArray(info.sessies) ? info.sessies : [];
    if (!sessies.length) return html`<p class="grijs">${t('Niemand', 'Nobody', 'Niemand')}</p>`;
    const item = b => {
      const m = /^klant:(\d+)$/.exec(String(b));
      return m ? t('klant', 'customer', 'Kunde') + ' ' + m[1] : String(b);
    };
    return html`<table class="verb-sessies">${sessies.map(s => html`<tr><td>${s.naam}${s.sessie === info.eigenSessie ? html` <span class="grijs">(${t('deze computer', 'this computer', 'dieser Computer')})</span>` : ''}</td><td class="grijs">${Array.isArray(s.bewerkt) && s.bewerkt.length ? t('bewerkt {w}', 'editing {w}', 'bearbeitet {w}', { w: s.bewerkt.map(item).join(', ') }) : ''}</td></tr>`)}</table>`;
  }

  function relaySectie() {
    const r = info.relay;
    if (!r || typeof r !== 'object') return '';
    const v = r.via || '';
    let stand = '';
    if (r.aan) {
      if (r.ok) stand = html`<p><span class="groen">● </span>${t('verbonden met {v}', 'connected to {v}', 'verbunden mit {v}', { v })}${r.thuisActief ? ' · ' + t('er werkt nu iemand via internet', 'someone is working via the internet now', 'gerade arbeitet jemand über Internet') : ''}</p>`;
      else if (r.fout) stand = html`<p class="rood">${r.fout}</p>`;
      else stand = spinner(t('verbinden…', 'connecting…', 'verbinden…'));
    }
    return html`<h3>${t('Werken van buitenaf', 'Working from outside', 'Arbeiten von außerhalb')}</h3>
<label class="regel"><input type="checkbox" id="netRelay"${r.aan ? html` checked` : ''}${beheer() ? '' : html` disabled title="${recht()}"`}> ${t('Werkplekken mogen ook via internet meewerken (bijvoorbeeld thuis)', 'Workstations may also work along via the internet (at home, for example)', 'Arbeitsplätze dürfen auch über Internet mitarbeiten (zum Beispiel zu Hause)')}</label>
${r.aan ? html`${stand}<p class="grijs">${t('Gekoppelde werkplekken werken buiten de deur vanzelf via internet. Alles gaat versleuteld via {v}; die kan de gegevens niet lezen. Deze computer gaat zolang niet in slaapstand. Laat VELDORIX ZEV hier open staan: gesloten kan niemand via internet verder.',
    'Linked workstations automatically work via the internet when away. Everything goes encrypted via {v}, which cannot read the data. This computer does not go to sleep meanwhile. Keep VELDORIX ZEV open here: when it is closed, nobody can continue via the internet.',
    'Gekoppelte Arbeitsplätze arbeiten unterwegs automatisch über Internet. Alles läuft verschlüsselt über {v}; dort können die Daten nicht gelesen werden. Dieser Computer geht solange nicht in den Ruhezustand. Lassen Sie VELDORIX ZEV hier geöffnet: Wenn es geschlossen ist, kann niemand über Internet weiterarbeiten.', { v })}</p>
<p>${t('ID van deze hoofdcomputer:', 'ID of this main computer:', 'ID dieses Hauptcomputers:')} <code id="netRelayId">${r.id || ''}</code></p>` : ''}`;
  }

  function werkplekPaneel() {
    if (koppel && koppel.internet) {
      let inhoud;
      if (koppel.status === 'bezig') inhoud = spinner(t('Verbinden met de hoofdcomputer via internet…', 'Connecting to the main computer via the internet…', 'Verbindung mit dem Hauptcomputer über Internet…'));
      else if (koppel.status === 'ok') inhoud = html`<p>${tOpmaak('<b>Gekoppeld met {n}.</b> VELDORIX ZEV start opnieuw als werkplek…', '<b>Linked with {n}.</b> VELDORIX ZEV restarts as a workstation…', '<b>Gekoppelt mit {n}.</b> VELDORIX ZEV startet neu als Arbeitsplatz…', { n: koppel.naam || '' })}</p>`;
      else inhoud = html`<p class="rood" role="alert">${koppel.fout}${nieuweVersiePlek(koppel.fout)}</p><p>${knop('terug', t('Terug', 'Back', 'Zurück'))}</p>`;
      return html`<h3>${t('Koppelen via internet', 'Link via the internet', 'Über Internet koppeln')}</h3>${inhoud}`;
    }
    if (koppel) {
      const k = koppel;
      let inhoud;
      if (k.status === 'start' || k.status === 'wacht') {
        inhoud = html`${k.status === 'wacht' ? html`<p>${tOpmaak('Op de hoofdcomputer staat nu een verzoek met een controlecode. <b>Is het dezelfde code?</b> Klik daar dan op <b>Toestaan</b>. Is de code anders, klik daar dan op Weigeren: dan zit er iets tussen.',
          'The main computer now shows a request with a check code. <b>Is it the same code?</b> Then click <b>Allow</b> there. If the code is different, click Refuse there: something is in between.',
          'Auf dem Hauptcomputer steht jetzt eine Anfrage mit einem Kontrollcode. <b>Ist es derselbe Code?</b> Klicken Sie dort dann auf <b>Zulassen</b>. Ist der Code anders, klicken Sie dort auf Ablehnen: Dann steckt etwas dazwischen.')}</p>` : ''}
${spinner(t('Wachten op de hoofdcomputer…', 'Waiting for the main computer…', 'Warten auf den Hauptcomputer…'))}<p>${knop('annuleren', t('Annuleren', 'Cancel', 'Abbrechen'))}</p>`;
      } else if (k.status === 'ok') {
        inhoud = html`<p>${tOpmaak('<b>Gekoppeld.</b> VELDORIX ZEV start opnieuw als werkplek…', '<b>Linked.</b> VELDORIX ZEV restarts as a workstation…', '<b>Gekoppelt.</b> VELDORIX ZEV startet neu als Arbeitsplatz…')}</p>`;
      } else {
        const tekst = k.status === 'geweigerd' ? t('De hoofdcomputer heeft het verzoek geweigerd.', 'The main computer refused the request.', 'Der Hauptcomputer hat die Anfrage abgelehnt.')
          : k.status === 'verlopen' ? t('Het verzoek is verlopen. Probeer het opnieuw.', 'The request has expired. Please try again.', 'Die Anfrage ist abgelaufen. Bitte versuchen Sie es erneut.')
            : k.fout || String(k.status);
        inhoud = html`<p class="rood" role="alert">${tekst}${k.status === 'fout' ? nieuweVersiePlek(tekst) : ''}</p><p>${knop('terug', t('Terug', 'Back', 'Zurück'))}</p>`;
      }
      return html`<h3>${t('Koppelen met {n}', 'Linking with {n}', 'Koppeln mit {n}', { n: k.naam || k.adres || '' })}</h3>
<div class="code" id="netControlecode">${k.code || '…'}</div>${inhoud}`;
    }
    const delen = [];
    const hoofd = info.hoofd;
    if (isWerkplek() && hoofd) {
      // A link made over the internet without an address in the main computer's network holds
      // the unreachable 0.0.0.0: no address to show then.
      const adres = String(hoofd.adres || '');
      const naam = adres && !adres.startsWith('0.0.0.0:') ? html`<b>${hoofd.naam}</b> (${adres})` : html`<b>${hoofd.naam}</b>`;
      delen.push(html`<p>${tOpmaak('Verbonden met {n}', 'Connected to {n}', 'Verbunden mit {n}', { n: naam })}${info.via === 'internet' ? html` <b>${t('via internet', 'via the internet', 'über Internet')}</b>` : ''}${offline ? html` — <span class="rood">${t('nu niet bereikbaar', 'not reachable now', 'derzeit nicht erreichbar')}</span>` : ''}</p>
<p>${info.relayBekend ? t('Buiten het netwerk van de hoofdcomputer werkt deze werkplek via internet.', 'Outside the main computer\'s network this workstation works via the internet.', 'Außerhalb des Netzwerks des Hauptcomputers arbeitet dieser Arbeitsplatz über Internet.')
    : t('Werken via internet kan pas als het op de hoofdcomputer aan staat (Verbinding › Werken van buitenaf).', 'Working via the internet is only possible once it is switched on at the main computer (Connection › Working from outside).', 'Arbeiten über Internet ist erst möglich, wenn es auf dem Hauptcomputer eingeschaltet ist (Verbindung › Arbeiten von außerhalb).')}
${t('Koppel hieronder opnieuw om een andere hoofdcomputer te kiezen.', 'Link again below to choose another main computer.', 'Koppeln Sie unten erneut, um einen anderen Hauptcomputer zu wählen.')}</p>
${offline && vraagtNieuwe(offline) ? html`<p class="rood">${offline}${nieuweVersiePlek(offline)}</p>` : ''}`);
    } else if (hoofd) {
      delen.push(html`<p>${tOpmaak('Eerder gekoppeld met {n}.', 'Previously linked with {n}.', 'Früher gekoppelt mit {n}.', { n: html`<b>${hoofd.naam}</b>` })}</p>
<p>${knop('weerWerkplek', t('Weer als werkplek starten', 'Start as a workstation again', 'Wieder als Arbeitsplatz starten'), { beheer: true })}</p>`);
    }
    let lijst;
    if (!gevonden) lijst = spinner(t('Zoeken…', 'Searching…', 'Suche…'));
    else if (!gevonden.length) {
      lijst = html`<p class="grijs">${t('Geen hoofdcomputer gevonden. Staat VELDORIX ZEV daar aan als hoofdcomputer? Typ anders het adres.',
        'No main computer found. Is VELDORIX ZEV running there as the main computer? Otherwise type the address.',
        'Kein Hauptcomputer gefunden. Läuft VELDORIX ZEV dort als Hauptcomputer? Geben Sie sonst die Adresse ein.')}</p>`;
    } else {
      lijst = html`<div class="gevonden">${gevonden.map((g, i) => html`<button type="button" class="btn" data-actie="gevonden" data-waarde="${i}"><b>${g.naam}</b> <span class="grijs">${g.adres}</span></button>`)}</div>`;
    }
    delen.push(html`<h3>${t('Hoofdcomputers in het netwerk', 'Main computers in the network', 'Hauptcomputer im Netzwerk')} ${knop('zoeken', t('Opnieuw zoeken', 'Search again', 'Erneut suchen'), { klein: true })}</h3>
${lijst}
<h3>${t('Of typ het adres', 'Or type the address', 'Oder geben Sie die Adresse ein')}</h3>
<p class="regel"><input id="netAdres" type="text" autocomplete="off" spellcheck="false" placeholder="${t('bijv. 192.168.1.20', 'e.g. 192.168.1.20', 'z. B. 192.168.1.20')}" aria-label="${t('Of typ het adres', 'Or type the address', 'Oder geben Sie die Adresse ein')}">${knop('koppelAdres', t('Koppelen', 'Link', 'Koppeln'))}</p>
<h3>${t('Koppelen via internet', 'Link via the internet', 'Über Internet koppeln')}</h3>
<p>${tOpmaak('Staat de hoofdcomputer ergens anders (op kantoor, bij iemand thuis)? Maak daar bij <b>Verbinding</b> een koppelcode en typ die hier in. Aan de router hoeft niets.',
    'Is the main computer somewhere else (at the office, at someone\'s home)? Make a link code there under <b>Connection</b> and type it in here. Nothing needs changing on the router.',
    'Steht der Hauptcomputer woanders (im Büro, bei jemandem zu Hause)? Erstellen Sie dort unter <b>Verbindung</b> einen Kopplungscode und geben Sie ihn hier ein. Am Router muss nichts geändert werden.')}</p>
<p class="regel"><input id="netCode" type="text" maxlength="12" autocomplete="off" spellcheck="false" placeholder="${t('bijv. K7M4 Q9XP', 'e.g. K7M4 Q9XP', 'z. B. K7M4 Q9XP')}" aria-label="${t('Koppelen via internet', 'Link via the internet', 'Über Internet koppeln')}">${knop('koppelInternet', t('Koppelen via internet', 'Link via the internet', 'Über Internet koppeln'))}</p>`);
    return html`${delen}`;
  }

  // ---- actions of the dialog ----------------------------------------------------------

  // A failing action says so for 4 seconds.
  async function doen(stap) {
    try { await stap(); } catch (e) { toast(foutTekst(e), 4000); }
  }

  function klik(e) {
    const b = e.target.closest('button[data-actie]');
    if (!b || b.disabled || !vak.contains(b)) return;
    const w = b.dataset.waarde;
    switch (b.dataset.actie) {
      case 'toepassen': doen(async () => { await invoke('verbinding_modus', { modus: keuze, taal: TAAL }); await invoke('herstart', {}); }); break;
      case 'weerWerkplek': doen(async () => { await invoke('verbinding_modus', { modus: 'werkplek', taal: TAAL }); await invoke('herstart', {}); }); break;
      case 'zoeken': zoeken(); break;
      case 'gevonden': {
        const g = gevonden && gevonden[Number(w)];
        if (g) startKoppel(g.adres, g.naam);
        break;
      }
      case 'koppelAdres': startKoppel($('netAdres') ? $('netAdres').value : ''); break;
      case 'koppelInternet': koppelInternet(); break;
      case 'annuleren': case 'terug': koppelStoppen(); koppel = null; teken(); break;
      case 'ontkoppel': doen(async () => { await invoke('werkplek_verwijder', { id: String(w), taal: TAAL }); await laad(); teken(); }); break;
      case 'codeMaken': doen(async () => { const c = await invoke('koppelcode_maken', { taal: TAAL }); if (info) info.koppelcode = c; await laad(); teken(); }); break;
      case 'codeIntrekken': doen(async () => { await invoke('koppelcode_intrekken', { taal: TAAL }); await laad(); teken(); }); break;
      case 'codeKopieren': kopieren(); break;
      default: break;
    }
  }

  function wijziging(e) {
    const v = e.target;
    if (v.name === 'netModus' && v.checked) {
      keuze = v.value;
      koppelStoppen();
      koppel = null;
      teken();
      if (keuze === 'werkplek' && !gezocht) zoeken();
      if (keuze === 'alleen') standaardPad();
    } else if (v.id === 'netRelay') {
      const aan = v.checked;
      doen(async () => {
        try {
          const r = await invoke('relay_instellen', { aan, taal: TAAL });
          if (info && r && typeof r === 'object') info.relay = r;
        } finally { getoond = null; teken(); }
      });
    }
  }

  function toets(e) {
    if (e.key !== 'Enter' || e.shiftKey || e.ctrlKey || e.altKey) return;
    if (e.target.id === 'netAdres') { e.preventDefault(); startKoppel(e.target.value); }
    else if (e.target.id === 'netCode') { e.preventDefault(); koppelInternet(); }
  }

  async function kopieren() {
    const code = info && info.koppelcode && info.koppelcode.code;
    try {
      await navigator.clipboard.writeText(String(code || ''));
      toast(t('Koppelcode gekopieerd', 'Link code copied', 'Kopplungscode kopiert'), 3000);
    } catch (e) {
      toast(t('Kopiëren lukte niet', 'Copying failed', 'Kopieren fehlgeschlagen'), 3000);
    }
  }

  // Linked: the new link takes effect at the next start, which closing the dialog does not hold back.
  function herstarten(ms) {
    klokZetten(() => { invoke('herstart', {}).catch(e => toast(foutTekst(e), 4000)); }, ms, 'herstart');
  }

  function koppelStoppen() {
    if (koppel && koppel.klok) { klokWissen(koppel.klok); koppel.klok = null; }
  }

  async function startKoppel(adres, naam) {
    const a = String(adres ?? '').trim();
    if (!a) { const v = $('netAdres'); if (v) v.focus(); return; }
    koppelStoppen();
    const k = koppel = { code: '…', naam: naam || '', adres: a, status: 'start', fout: '' };
    teken();
    try {
      const r = await invoke('koppel_start', { adres: a, taal: TAAL });
      if (koppel !== k) return;
      Object.assign(k, r && typeof r === 'object' ? r : {}, { status: 'wacht' });
      teken();
      pollen(k);
    } catch (e) {
      if (koppel !== k) return;
      k.status = 'fout';
      k.fout = foutTekst(e);
      teken();
    }
  }

  // 1.2 seconds after the last answer, while the main computer has not decided.
  function pollen(k) {
    k.klok = klokZetten(async () => {
      k.klok = null;
      if (koppel !== k || k.status !== 'wacht') return;
      try {
        const s = await invoke('koppel_check', { taal: TAAL });
        if (koppel !== k) return;
        k.status = String(s);
        teken();
        if (k.status === 'ok') herstarten(900);
        else if (k.status === 'wacht') pollen(k);
      } catch (e) {
        if (koppel !== k) return;
        k.status = 'fout';
        k.fout = foutTekst(e);
        teken();
      }
    }, 1200, 'koppel');
  }

  async function koppelInternet() {
    if (koppel && koppel.internet && koppel.status === 'bezig') return;
    const veld = $('netCode');
    const code = String(veld ? veld.value : '').trim();
    if (!code) { if (veld) veld.focus(); return; }
    koppelStoppen();
    const k = koppel = { internet: true, status: 'bezig', naam: '', fout: '' };
    teken();
    try {
      const r = await invoke('koppel_internet', { code, taal: TAAL });
      if (koppel !== k) return;
      k.status = 'ok';
      k.naam = r && r.naam ? String(r.naam) : '';
      teken();
      herstarten(1200);
    } catch (e) {
      if (koppel !== k) return;
      k.status = 'fout';
      k.fout = foutTekst(e);
      teken();
    }
  }

  // ---- live events --------------------------------------------------------------------

  let herladen = null;
  let nogEens = false;
  // The customer list reloads at once (a window in the background would hold a timer back);
  // events during a reload give one more after it; then one notice sums them up.
  function klantenHerladen() {
    if (herladen) { nogEens = true; return; }
    herladen = (async () => {
      do {
        nogEens = false;
        try { await window.reloadKlanten(); } catch (e) { showError(e); }
      } while (nogEens);
      herladen = null;
      const lijst = wijzigingen;
      wijzigingen = [];
      if (lijst.length === 1) {
        const w = lijst[0];
        const wat = w.nieuw ? t('Nieuwe klant {id}', 'New customer {id}', 'Neuer Kunde {id}', { id: w.id })
          : t('Klant {id} gewijzigd', 'Customer {id} changed', 'Kunde {id} geändert', { id: w.id });
        toast(t('{w} door {d}', '{w} by {d}', '{w} von {d}', { w: wat, d: w.door || '' }), 3500);
      } else if (lijst.length > 1) {
        toast(t('{n} wijzigingen door anderen', '{n} changes by others', '{n} Änderungen von anderen', { n: lijst.length }), 3500);
      }
    })();
  }

  async function herlaadEnTeken() {
    balkGetoond = null;
    await laad();
    if (dlg) teken();
  }

  // The customer list follows every change of a customer, with one notice of who made it.
  // Before the window has loaded its data (a workstation still signing in) there is no list to
  // refresh.
  lijstVolgt('klanten', ['klant'], {
    open: () => !!window.vzKlaar && typeof window.reloadKlanten === 'function',
    later: () => { wijzigingen = []; },
    laad: events => { if (events.length) wijzigingen.push(...events.filter(w => !w.eigen)); klantenHerladen(); },
    wacht: 0,
  });
  document.addEventListener('veldorix', e => {
    const p = e.detail;
    if (!p || typeof p !== 'object') return;
    if (p.soort === 'events' && Array.isArray(p.events)) {
      let koppelen = false;
      for (const w of p.events) {
        if (!w || typeof w !== 'object') continue;
        if (w.soort === 'koppel') koppelen = true;
        else if (w.soort === 'gekoppeld') {
          toast(t('{n} is via internet gekoppeld als werkplek', '{n} has been linked as a workstation via the internet',
            '{n} wurde über Internet als Arbeitsplatz gekoppelt', { n: w.door || '' }), 5000);
          koppelen = true;
        }
      }
      if (koppelen) herlaadEnTeken();
    } else if (p.soort === 'offline') {
      offline = String(p.fout || '');
      tekenKnop();
      tekenBalk();
    } else if (p.soort === 'online') {
      offline = '';
      tekenKnop();
      tekenBalk();
      if (opstart) opstart.wek();
      else laadAlles();
    } else if (p.soort === 'via') {
      const via = p.via === 'internet' ? 'internet' : 'netwerk';
      if (info) info.via = via;
      tekenKnop();
      if (opstart) {
        wachtTekenen();
      } else if (via !== viaBekend) {
        toast(via === 'internet' ? t('Verbonden met {n} via internet', 'Connected to {n} via the internet', 'Über Internet mit {n} verbunden', { n: hoofdNaam() })
          : t('Verbonden met {n} via het netwerk', 'Connected to {n} via the network', 'Über das Netzwerk mit {n} verbunden', { n: hoofdNaam() }), 3500);
      }
      viaBekend = via;
      if (dlg) herlaadEnTeken();
    }
  });
  document.addEventListener('rechten', () => {
    balkGetoond = null;
    tekenBalk();
    if (dlg) teken();
  });

  // ---- start and the wait screen ------------------------------------------------------

  async function start() {
    await laad();
    if (!info) return true;
    if (info.dbWeg) {
      if (window.Welkom && typeof Welkom.dbWeg === 'function') Welkom.dbWeg(info.dbWeg);
      return false;
    }
    if (isWerkplek() && !info.hoofd) {
      statusTekst(t('Deze werkplek is nog niet gekoppeld aan een hoofdcomputer.', 'This workstation is not yet linked to a main computer.',
        'Dieser Arbeitsplatz ist noch nicht mit einem Hauptcomputer gekoppelt.'));
      open();
      return false;
    }
    // A main computer that could not start its server goes on with its own data; the button
    // and the bar say what is wrong.
    if (info.fout && info.modus !== 'hoofd') {
      open();
      return false;
    }
    return true;
  }

  const PAUZES = [3000, 5000, 10000, 20000, 30000];
  const LANG = 15000;

  async function verbinden() {
    if (!gekoppeld()) return undefined;
    let gelukt;
    const antwoord = new Promise(r => { gelukt = r; });
    let klaar = false;
    const o = opstart = { el: null, zichtbaar: false, sinds: Date.now(), fout: '', bezig: true, pogingSinds: 0, volgende: 0, wek: () => {}, meer: null, status: null };
    o.toon = klokZetten(() => { o.toon = null; o.zichtbaar = true; wachtTekenen(); }, 400, 'wachtscherm');
    // While the wait screen stands, the route and the countdown stay current (a local
    // question, no network); a standing refresh, so a plain timer.
    const ververs = () => {
      o.ververs = setTimeout(async () => {
        if (opstart !== o) return;
        if (o.el) await laad();
        if (opstart !== o) return;
        wachtTekenen();
        ververs();
      }, 700);
    };
    ververs();
    let mislukt = 0;
    try {
      while (!klaar) {
        o.bezig = true;
        o.pogingSinds = Date.now();
        o.volgende = 0;
        let gewekt;
        const wekker = new Promise(r => { gewekt = r; });
        o.wek = () => gewekt('wek');
        wachtTekenen();
        // An answer of any attempt, also of one that a wake-up left running, ends the wait.
        const poging = api('aanmelding', {}).then(a => { if (!klaar) { klaar = true; gelukt(a); } return 'antwoord'; }, e => ({ fout: foutTekst(e) }));
        const uit = await Promise.race([poging, wekker, antwoord.then(() => 'antwoord')]);
        if (klaar || uit === 'antwoord') break;
        if (uit === 'wek') continue;
        o.fout = uit.fout;
        o.bezig = false;
        o.zichtbaar = true;
        const pauze = PAUZES[Math.min(mislukt, PAUZES.length - 1)];
        ++mislukt;
        o.volgende = Date.now() + pauze;
        let klok = null;
        const pauzeOver = new Promise(r => { klok = klokZetten(() => r('pauze'), pauze, 'wachtscherm'); });
        let gewektInPauze;
        const wekkerPauze = new Promise(r => { gewektInPauze = r; });
        o.wek = () => gewektInPauze('wek');
        wachtTekenen();
        await Promise.race([pauzeOver, wekkerPauze, antwoord]);
        klokWissen(klok);
      }
    } finally {
      klokWissen(o.toon);
      clearTimeout(o.ververs);
      if (o.el) o.el.remove();
      opstart = null;
      await laad();
      viaBekend = info && info.via ? info.via : null;
    }
    return antwoord;
  }

  function wachtTekenen() {
    const o = opstart;
    if (!o || !o.zichtbaar || !gekoppeld()) return;
    if (!o.el) {
      const merk = el('h1', {}, 'VELDORIX ', el('b', { tekst: 'ZEV' }));
      o.doos = el('div', { klasse: 'aanm' }, merk,
        // Its paint is timed, so the wait screen is known to have shown, or not.
        el('h2', { elementtiming: 'netwacht', tekst: t('Verbinden met de hoofdcomputer', 'Connecting to the main computer', 'Verbindung mit dem Hauptcomputer') }),
        el('div', { klasse: 'naam', tekst: info.hoofd.naam || '' }),
        el('div', { klasse: 'balkje', 'aria-hidden': 'true' }, el('span')),
        el('div', { klasse: 'wstatus', role: 'status', 'aria-live': 'polite' }),
        el('div', { klasse: 'meer' }));
      o.el = el('div', { klasse: 'aanm-wrap netwacht', id: 'netWacht' }, o.doos);
      document.body.append(o.el);
    }
    const nu = Date.now();
    const internet = info.via === 'internet';
    const route = internet ? t('Verbinden via internet…', 'Connecting via the internet…', 'Verbindung über Internet…')
      : t('Zoeken in het netwerk…', 'Looking in the network…', 'Suche im Netzwerk…');
    const status = o.bezig
      ? (o.fout ? t('Opnieuw proberen…', 'Trying again…', 'Erneuter Versuch…') : route)
      : t('Volgende poging over {s} s', 'Next attempt in {s} s', 'Nächster Versuch in {s} s', { s: Math.max(1, Math.ceil((o.volgende - nu) / 1000)) });
    // Replaced only when it changed, so the focus stays on a button through the redraws.
    if (status !== o.status) {
      o.status = status;
      o.doos.querySelector('.wstatus').textContent = status;
    }
    const lang = !o.fout && nu - o.sinds > LANG;
    const opnieuw = !o.bezig || nu - o.pogingSinds > LANG;
    const meer = JSON.stringify([o.fout, lang, internet, (o.fout || lang) && opnieuw]);
    if (meer !== o.meer) {
      o.meer = meer;
      const delen = [];
      if (o.fout) {
        delen.push(el('p', { klasse: 'rood', tekst: o.fout }, vraagtNieuwe(o.fout) ? [' ', nieuweVersieKnop(o.fout)] : null));
      } else if (lang) {
        delen.push(el('p', { tekst: t('Dit duurt langer dan normaal. Staat de hoofdcomputer aan, met VELDORIX ZEV geopend?',
          'This is taking longer than usual. Is the main computer switched on, with VELDORIX ZEV open?',
          'Das dauert länger als üblich. Ist der Hauptcomputer eingeschaltet und VELDORIX ZEV dort geöffnet?') }));
      } else if (internet) {
        delen.push(el('p', { tekst: t('Thuis of onderweg gaat de verbinding versleuteld via internet. Dat kan een paar tellen duren.',
          'At home or on the road, the connection runs encrypted via the internet. That can take a few seconds.',
          'Zu Hause oder unterwegs läuft die Verbindung verschlüsselt über Internet. Das kann ein paar Sekunden dauern.') }));
      }
      if (o.fout || lang) {
        const knoppen = el('div', { klasse: 'knoppen' },
          el('button', { type: 'button', klasse: 'btn', id: 'netWachtVerbinding', tekst: verbindingKnopTekst(), onclick: () => open() }),
          opnieuw ? el('button', { type: 'button', klasse: 'btn primary', id: 'netWachtOpnieuw', tekst: t('Nu opnieuw proberen', 'Try again now', 'Jetzt erneut versuchen'), onclick: () => o.wek() }) : null);
        delen.push(knoppen);
      }
      const plek = o.doos.querySelector('.meer');
      const focus = document.activeElement && plek.contains(document.activeElement) ? document.activeElement.id : null;
      plek.replaceChildren(...delen);
      if (focus && $(focus)) $(focus).focus();
    }
    o.doos.classList.toggle('fout', !!o.fout);
  }

  // The main computer's name when this computer is a linked workstation: the data is not local.
  function hoofd() {
    return gekoppeld() ? info.hoofd.naam : null;
  }

  // The 3-second refresh of an open dialog, for the speed measurement: drawn afresh when asked.
  async function _verversen(opnieuw) {
    if (opnieuw) getoond = null;
    await laad();
    teken();
  }

  return { start, verbinden, open, hoofd, _verversen };
})();
window.Net = Net;
