// The shell of the front end: the bridge to the back end, the language, the formatters,
// the shared dialogs and notices, the list component, tabs and keys, and the loading of
// the screen scripts. Every screen script is a plain page script that uses these globals.
'use strict';

// The screen scripts: those of this list in this order, then any other script of ui/ by name.
const SCHERMSCRIPTS = [
  'rijk.js', 'modules.js', 'gebruikers.js', 'welkom.js', 'net.js',
  'klant.js', 'facturen.js', 'klantsnel.js', 'kvkzoek.js', 'aantekeningen.js', 'producten.js', 'factuur.js', 'offertes.js',
  'termijnen.js', 'ingepland.js', 'akkoord.js', 'agendaafdruk.js', 'agenda.js', 'agendadialogen.js', 'agendaherinnering.js',
  'uren.js', 'projecten.js', 'dashboard.js', 'rapportages.js', 'uitgaven.js', 'bank.js', 'peppol.js',
  'etiketten.js', 'pakbon.js', 'bulkmail.js', 'uitwissel.js', 'import.js', 'woo.js', 'backup.js',
  'betalingen.js', 'mollie.js',
  'bedrijf.js', 'email.js', 'emaillog.js', 'herinneringen.js', 'instellingen.js', 'nieuweversie.js',
];
// The page that the program serves names those of the first screen (EERSTE_SCHERM, below) as
// preloads, in this list's order (the program reads both from this file), so they are on their
// way before this script has come in; the start runs them as they come in, and asks for the
// others once the first screen's rows are drawn. The customers' documents list stands right
// after the customers: it is all that screen needs of the scripts after it.

// ---------------------------------------------------------------------------------------
// Bridge
//
// `invoke` is the window's own: absent when the page runs outside the program's window,
// and screens then skip desktop-only actions.
const invoke = (window.veldorix && window.veldorix.invoke)
  ? (naam, args, opties) => startAntwoord(naam, args, opties) || bezigTot(window.veldorix.invoke(naam, args, opties), naam === 'call' && args ? args.cmd : naam) : undefined;

// The settle signal: what the shell still has pending (bridge calls, its own timers, a shown
// toast; screens set their short timers with `klokZetten` so that those count too).
// `window.vzBezig()` gives the count, 0 when the page is settled; `window.vzBezig.wat()` names
// them. Screen tests wait for it instead of for a time.
const _bezig = new Map();
let _bezigVolgend = 0;
function bezigTot(belofte, wat) {
  const n = ++_bezigVolgend;
  _bezig.set(n, wat);
  const klaar = () => { _bezig.delete(n); };
  return belofte.then(v => { klaar(); return v; }, e => { klaar(); throw e; });
}
// A timer of the shell's own, counted until it has run or is cleared.
function klokZetten(f, ms, wat = 'klok') {
  const k = setTimeout(() => { _bezig.delete('k' + k); f(); }, ms);
  _bezig.set('k' + k, wat);
  return k;
}
// A task of the shell's own for the browser's idle time (within two seconds at the latest),
// counted until it has run.
let _rustNr = 0;
function inRust(f, wat = 'rust') {
  const n = 'r' + ++_rustNr;
  _bezig.set(n, wat);
  const doen = () => { _bezig.delete(n); f(); };
  if (typeof requestIdleCallback === 'function') requestIdleCallback(doen, { timeout: 2000 });
  else setTimeout(doen, 0);
}
function klokWissen(k) {
  if (k === null || k === undefined) return;
  clearTimeout(k);
  _bezig.delete('k' + k);
}
// The crash reporter runs before this script and counts its own.
const _crashBezig = () => (typeof window.vzCrashBezig === 'function' ? window.vzCrashBezig() : 0);
window.vzBezig = Object.assign(() => _bezig.size + _crashBezig(),
  { wat: () => [..._bezig.values(), ...Array(_crashBezig()).fill('crashrapport')] });

// Subscribes to an event of the back end ("veldorix", "reeks", "backup", "crashrapport",
// "import"); returns the function that ends the subscription.
function luister(naam, f) {
  return window.veldorix ? window.veldorix.luister(naam, f) : () => {};
}

// Called when a request answers that the session is no longer signed in; the users screen
// shows its sign-in screen.
let aanmeldingVerlopen = () => {
  if (window.Gebruikers && typeof Gebruikers.verlopen === 'function') Gebruikers.verlopen();
};

// A failure of the bridge as { tekst, soort }: the text the user reads and the kind of
// failure ("niet_aangemeld", "conflict", ...; null where none came), which is what the shell
// decides by. A rejection that is not the bridge's own (a plain text or an error of the page)
// has no kind.
function brugFout(e) {
  if (e && typeof e === 'object' && typeof e.tekst === 'string') return { tekst: e.tekst, soort: typeof e.soort === 'string' ? e.soort : null };
  return { tekst: typeof e === 'string' ? e : String(e && e.message || e), soort: null };
}

// One opdracht through the bridge command `call`, in the screen language. A failure rejects
// with its text; a sign-in refusal also shows the sign-in screen, and its text goes without
// the wire prefix ("NIET_AANGEMELD: ") that it keeps for older workstations.
function api(cmd, args = {}) {
  if (!invoke) return Promise.reject(t('Dit werkt alleen in het programmavenster.', 'This only works in the program window.', 'Das geht nur im Programmfenster.'));
  return invoke('call', { cmd, args, taal: TAAL }, { soort: true }).catch(e => {
    const { tekst, soort } = brugFout(e);
    if (soort === 'niet_aangemeld') {
      if (cmd !== 'aanmelding') aanmeldingVerlopen();
      throw tekst.replace(/^NIET_AANGEMELD:\s*/, '');
    }
    if (soort === 'herstart') {
      herstartTonen();
      throw herstartTekst();
    }
    throw tekst;
  });
}

// A fault of the program left the database unusable until the program starts again (the back
// end answers every opdracht so, with the kind "herstart"). The window says so once, in a bar
// above every screen with a button that starts the program again; every action after it fails
// with the same words instead of the back end's own. On a workstation it is the program on the
// main computer that holds the database, and that one must start again.
const _herstartElders = () => !!(window.Net && typeof Net.hoofd === 'function' && Net.hoofd());
const herstartTekst = () => (_herstartElders()
  ? t('Door een fout in het programma op de hoofdcomputer kan er niet verder gewerkt worden. Start het programma op de hoofdcomputer opnieuw om verder te gaan.',
    'A fault in the program on the main computer stops all further work. Start the program on the main computer again to go on.',
    'Wegen eines Fehlers im Programm auf dem Hauptcomputer kann nicht weitergearbeitet werden. Starten Sie das Programm auf dem Hauptcomputer neu, um fortzufahren.')
  : t('Door een fout in het programma kan er niet verder gewerkt worden. Start het programma opnieuw om verder te gaan.',
    'A fault in the program stops all further work. Start the program again to go on.',
    'Wegen eines Fehlers im Programm kann nicht weitergearbeitet werden. Starten Sie das Programm neu, um fortzufahren.'));
function herstartTonen() {
  if (document.getElementById('herstartBalk') || !document.body) return;
  const balk = document.createElement('div');
  balk.id = 'herstartBalk';
  balk.className = 'herstart-balk';
  balk.setAttribute('role', 'alert');
  const tekst = document.createElement('span');
  tekst.textContent = herstartTekst();
  const knop = document.createElement('button');
  knop.type = 'button';
  knop.className = 'btn primary';
  knop.textContent = t('Opnieuw starten', 'Restart', 'Neu starten');
  knop.addEventListener('click', () => {
    knop.disabled = true;
    invoke('herstart', {}).catch(e => { knop.disabled = false; toast(brugFout(e).tekst, 4000); });
  });
  balk.append(tekst);
  if (!_herstartElders()) balk.append(knop);
  document.body.prepend(balk);
}

// Files chosen in the program's own open dialog (never the browser's chooser, whose typed path
// and Enter would reach the window behind it): `titel` and the `filters` [{ naam, patronen:
// '*.pdf;*.png' }] in the screen's language ("Alle bestanden" comes last by itself), with
// `meerdere` several at once. Resolves the chosen files as File objects, so that a choice goes
// the same way as files dropped on the screen; null when the user cancelled (or outside the
// program's window). A file larger than `grens` bytes is not read: it comes as { name, size }
// only, for the screen's own size check to refuse. Rejects with the reason a file could not
// be read.
async function bestandenKiezen({ titel, filters = [], meerdere = false, grens = null } = {}) {
  if (!invoke) return null;
  const gekozen = await invoke('bestanden_kies', { titel: String(titel || ''), filters, meerdere: !!meerdere, grens, taal: TAAL });
  if (!Array.isArray(gekozen) || !gekozen.length) return null;
  return gekozen.map(b => {
    if (typeof b.data !== 'string') return { name: String(b.naam), size: Number(b.grootte) || 0 };
    const tekens = atob(b.data);
    const bytes = new Uint8Array(tekens.length);
    for (let i = 0; i < tekens.length; ++i) bytes[i] = tekens.charCodeAt(i);
    return new File([bytes], String(b.naam));
  });
}

// ---------------------------------------------------------------------------------------
// Language

const TAAL = (() => {
  let v = null;
  try { v = localStorage.getItem('taal'); } catch (e) { /* no storage */ }
  return v === 'en' || v === 'de' ? v : 'nl';
})();
const LOCALE = { nl: 'nl-NL', en: 'en-GB', de: 'de-DE' }[TAAL];
document.documentElement.lang = TAAL;

// The text of the screen language (Dutch when that one is empty), with {name} filled from
// the last argument when it is an object; unknown placeholders stay as they are.
function t(nl, en, de, waarden) {
  let s = TAAL === 'en' ? en : TAAL === 'de' ? de : nl;
  if (s === undefined || s === null || s === '') s = nl;
  s = String(s ?? '');
  if (waarden && typeof waarden === 'object') {
    s = s.replace(/\{([A-Za-z0-9_]+)\}/g, (heel, naam) => (Object.prototype.hasOwnProperty.call(waarden, naam) ? String(waarden[naam]) : heel));
  }
  return s;
}

// Another language: the page loads anew, once every area with unsaved work has asked in its
// own name and was let go; false when the user kept one.
async function zetTaal(taal) {
  if (onopgeslagenWerk(null) && !(await _werkLatenGaan())) return false;
  try { localStorage.setItem('taal', taal); } catch (e) { /* no storage */ }
  herladen();
  return true;
}
// The page loads again because the program wants it (another language, another user): the
// close guard of unsaved work (the work areas' `beforeunload`) does not hold it back, as it
// holds a close.
function herladen() {
  _sluitenMag = true;
  location.reload();
}

const DAGNAMEN_KORT = {
  nl: ['zo', 'ma', 'di', 'wo', 'do', 'vr', 'za'],
  en: ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'],
  de: ['So', 'Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa'],
}[TAAL];
const DAGNAMEN = {
  nl: ['zondag', 'maandag', 'dinsdag', 'woensdag', 'donderdag', 'vrijdag', 'zaterdag'],
  en: ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'],
  de: ['Sonntag', 'Montag', 'Dienstag', 'Mittwoch', 'Donnerstag', 'Freitag', 'Samstag'],
}[TAAL];
const MAANDNAMEN = {
  nl: ['januari', 'februari', 'maart', 'april', 'mei', 'juni', 'juli', 'augustus', 'september', 'oktober', 'november', 'december'],
  en: ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'],
  de: ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'],
}[TAAL];

const EENHEDEN = {
  minuut: [['minuut', 'minuten'], ['minute', 'minutes'], ['Minute', 'Minuten']],
  uur: [['uur', 'uur'], ['hour', 'hours'], ['Stunde', 'Stunden']],
  dag: [['dag', 'dagen'], ['day', 'days'], ['Tag', 'Tage']],
  week: [['week', 'weken'], ['week', 'weeks'], ['Woche', 'Wochen']],
  maand: [['maand', 'maanden'], ['month', 'months'], ['Monat', 'Monate']],
  jaar: [['jaar', 'jaar'], ['year', 'years'], ['Jahr', 'Jahre']],
};
function eenheidWoord(n, eenheid) {
  const e = EENHEDEN[eenheid];
  if (!e) return eenheid;
  const v = e[TAAL === 'en' ? 1 : TAAL === 'de' ? 2 : 0];
  return Number(n) === 1 ? v[0] : v[1];
}
function aantalTekst(n, eenheid) { return n + ' ' + eenheidWoord(n, eenheid); }

// ---------------------------------------------------------------------------------------
// Small helpers

const $ = id => document.getElementById(id);
function esc(v) {
  return String(v ?? '').replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;');
}

// Markup that is safe to put into the page: built by `html` or marked by `veilig`.
class VeiligHtml {
  constructor(tekst) { this.html = String(tekst ?? ''); }
  toString() { return this.html; }
}
function _htmlWaarde(v) {
  if (v instanceof VeiligHtml) return v.html;
  if (Array.isArray(v)) return v.map(_htmlWaarde).join('');
  if (v === null || v === undefined || v === false) return '';
  return esc(v);
}
// The one way to write markup as text: html`<b>${naam}</b>`. Every value is escaped unless it
// is a VeiligHtml (kept as it is); an array gives its items one after the other; null,
// undefined and false give nothing.
function html(delen, ...waarden) {
  let s = delen[0];
  for (let i = 0; i < waarden.length; ++i) s += _htmlWaarde(waarden[i]) + delen[i + 1];
  return new VeiligHtml(s);
}
// A text that is already clean markup (the rich-text cleaner's output, say).
const veilig = tekst => new VeiligHtml(tekst);
// Sets an element's markup; only a VeiligHtml is accepted, so no string reaches innerHTML.
function zetHtml(element, inhoud) {
  if (!(inhoud instanceof VeiligHtml)) throw new TypeError('zetHtml: markup must come from html`…` or veilig()');
  // The one place where markup is set from a string.
  // eslint-disable-next-line no-restricted-syntax
  element.innerHTML = inhoud.html;
}
// A text of the screen language as markup: the text itself escaped, each {name} replaced by
// the value given for it, as `html` puts a value (a VeiligHtml as it is, anything else escaped).
function tHtml(nl, en, de, delen = {}) {
  return veilig(t(nl, en, de).split(/(\{[A-Za-z0-9_]+\})/).map(d => {
    const naam = /^\{([A-Za-z0-9_]+)\}$/.exec(d);
    return naam && Object.prototype.hasOwnProperty.call(delen, naam[1]) ? _htmlWaarde(delen[naam[1]]) : esc(d);
  }).join(''));
}
// A text of the screen language whose own markup (<b>, <code>) is the program's, with each
// {name} filled as `html` puts a value: a name that comes from elsewhere goes in escaped, and
// only the value is escaped, never the markup around it.
function tOpmaak(nl, en, de, delen = {}) {
  return veilig(t(nl, en, de).split(/(\{[A-Za-z0-9_]+\})/).map(d => {
    const naam = /^\{([A-Za-z0-9_]+)\}$/.exec(d);
    return naam && Object.prototype.hasOwnProperty.call(delen, naam[1]) ? _htmlWaarde(delen[naam[1]]) : d;
  }).join(''));
}
const pad = n => (n < 10 ? '0' + n : String(n));
function debounce(f, ms) {
  let klok = null;
  return function (...args) {
    klokWissen(klok);
    klok = klokZetten(() => f.apply(this, args), ms, 'debounce');
  };
}
// The open lists and choices of every screen, each with the change notices it follows. A
// screen declares here what it shows and how it loads it; the shell's one listener below
// reloads it, whoever made the change (another window, a workstation, this window itself), so
// no list keeps what another screen changed and no screen that writes need tell the others.
// The back end hands this window the notices of each opdracht it ran together with its answer
// (before it), and a workstation's its own through its main computer's. `naam` is unique
// (a second declaration of a name replaces the first); `soorten` the kinds of notice
// ("klant", "factuur"…, an array or Set); in `opties`:
//   laad(events)   reloads it, with the notices that concerned it (none after a "reset")
//   open()         whether it is on the page now (its tab shown, its dialog open); else
//   later()        marks it for its next showing
//   past(w)        whether a notice of its kinds concerns it (one customer's notes, say)
//   wacht          ms of quiet before `laad`, so that a burst of notices loads once (300);
//                  0 loads at once, in the delivery (a window in the background holds its
//                  timers back)
// A notice this window made itself comes with `eigen` set.
// Returns the function that ends the declaration (a dialog's choice, when it closes).
const _volgers = new Map();
function lijstVolgt(naam, soorten, opties) {
  const v = Object.assign({ open: () => true, later: () => {}, past: () => true, wacht: 300 }, opties,
    { naam: String(naam), soorten: new Set(soorten), wachtend: [], klok: null, gehoord: 0, gepast: 0, geladen: 0 });
  _volgers.set(v.naam, v);
  return () => { if (_volgers.get(v.naam) === v) { klokWissen(v.klok); _volgers.delete(v.naam); } };
}
function _volgerLaden(v, events) {
  v.geladen++;
  Promise.resolve().then(() => v.laad(events)).catch(e => console.warn(v.naam, e));
}
function _volgerRaken(v, events) {
  if (!v.open()) { v.later(); return; }
  if (!v.wacht) { _volgerLaden(v, events); return; }
  v.wachtend.push(...events);
  klokWissen(v.klok);
  v.klok = klokZetten(() => {
    v.klok = null;
    const w = v.wachtend;
    v.wachtend = [];
    if (_volgers.get(v.naam) !== v) return;
    if (!v.open()) { v.later(); return; }
    _volgerLaden(v, w);
  }, v.wacht, 'volgt ' + v.naam);
}
document.addEventListener('veldorix', e => {
  const p = e.detail;
  if (!p) return;
  const reset = p.soort === 'reset';
  if (!reset && !(p.soort === 'events' && Array.isArray(p.events))) return;
  // A screen whose own test of a notice fails (a script error) misses that notice; the
  // others still hear it.
  for (const v of [..._volgers.values()]) {
    try {
      const vanSoort = reset ? [] : p.events.filter(w => w && v.soorten.has(w.soort));
      const raakt = vanSoort.map(w => (p.eigen && !w.eigen ? Object.assign({}, w, { eigen: true }) : w)).filter(w => v.past(w));
      if (vanSoort.length) v.gehoord++;
      if (raakt.length) v.gepast++;
      if (reset || raakt.length) _volgerRaken(v, raakt);
    } catch (e) { console.error(v.naam, e); }
  }
});
// The declared lists with their kinds, whether each is on the page now, and how many deliveries
// held a notice of its kinds (`gehoord`), one that concerned it (`gepast`), and how often it
// was loaded for them (`geladen`), for the screen tests.
window.vzVolgers = () => [..._volgers.values()].map(v => {
  let open = false;
  try { open = !!v.open(); } catch (e) { open = false; }
  return { naam: v.naam, soorten: [...v.soorten], open, gehoord: v.gehoord, gepast: v.gepast, geladen: v.geladen };
});

// A tab that follows the back end's change notices of the given kinds (a Set): `laad` after
// 300 ms of quiet while the tab shows (`zichtbaar`), else `later` marks it for its next showing;
// declared through `lijstVolgt` under `naam` (the tab's name).
let _volgerNr = 0;
function wijzigingenVolgen(soorten, zichtbaar, laad, later, naam) {
  return lijstVolgt(naam || 'lijst ' + ++_volgerNr, soorten, { open: zichtbaar, laad: () => laad(), later });
}
// A change this window made itself that no opdracht tells of (the back end hands the window
// the notices of every opdracht it ran): the window tells its own screens, as a delivery of
// the event pump would: each change a kind ("klant") or { soort, id, nieuw }. The delivery is
// marked `eigen`: nobody else made it.
function eigenWijziging(...wijzigingen) {
  const events = wijzigingen.map(w => (typeof w === 'string' ? { soort: w } : w))
    .map(w => ({ soort: String(w.soort), id: Number(w.id) || 0, nieuw: !!w.nieuw, door: '', sessie: '' }));
  document.dispatchEvent(new CustomEvent('veldorix', { detail: { soort: 'events', eigen: true, events } }));
}
// An element of the screens. `eigen`: `tekst` (its text), `klasse`, `on…` handlers, `value`
// (set as the property, after the children, so a select takes it too), any other attribute
// (true as an empty attribute; false, null and undefined left out). Children, arrays
// flattened, are appended as nodes or as text, so nothing from outside becomes markup.
function el(tag, eigen = {}, ...kinderen) {
  const e = document.createElement(tag);
  let waarde;
  for (const [k, v] of Object.entries(eigen || {})) {
    if (v === undefined || v === null || v === false) continue;
    if (k === 'tekst') e.textContent = v;
    else if (k === 'klasse') e.className = v;
    else if (k === 'value') waarde = v;
    else if (k.startsWith('on') && typeof v === 'function') e.addEventListener(k.slice(2), v);
    else e.setAttribute(k, v === true ? '' : v);
  }
  for (const k of kinderen.flat()) if (k !== null && k !== undefined && k !== false) e.append(k);
  if (waarde !== undefined) e.value = waarde;
  return e;
}
// The filter buttons of a list tab: `filters` holds [key, label(), matches(row)]; each button
// (data-filter = key, inside `houder`) shows its label with the count of matching `rijen` in
// a span of class `klasse`, and the chosen one is marked.
function filterknoppenTekenen(houder, filters, rijen, gekozen, klasse) {
  for (const [sleutel, label, past] of filters) {
    const b = houder.querySelector('[data-filter="' + sleutel + '"]');
    if (!b) continue;
    const n = rijen.reduce((s, r) => s + (past(r) ? 1 : 0), 0);
    b.textContent = label() + ' ';
    b.appendChild(el('span', { klasse, tekst: intFmt(n) }));
    b.classList.toggle('actief', sleutel === gekozen);
    b.setAttribute('aria-pressed', String(sleutel === gekozen));
  }
}
// The same buttons with counts known beforehand (`aantallen`: key -> count), as a list's first
// screenful gives them before its rows are in.
function filterknoppenAantallen(houder, filters, aantallen, gekozen, klasse) {
  for (const [sleutel, label] of filters) {
    const b = houder.querySelector('[data-filter="' + sleutel + '"]');
    if (!b) continue;
    b.textContent = label() + ' ';
    b.appendChild(el('span', { klasse, tekst: intFmt(Number(aantallen && aantallen[sleutel]) || 0) }));
    b.classList.toggle('actief', sleutel === gekozen);
    b.setAttribute('aria-pressed', String(sleutel === gekozen));
  }
}
// A tab that follows its module (`aan`): its button hidden when off, and when it is the tab in
// view another visible tab takes its place (or, without one, its `main` hides).
function tabVolgtModule(naam, aan, main) {
  const tabKnop = document.querySelector('#tabs [data-tab="' + naam + '"]');
  if (!tabKnop) return;
  tabKnop.hidden = !aan;
  if (!aan && main && !main.hidden) {
    const ander = [...document.querySelectorAll('#tabs [data-tab]')].find(k => !k.hidden && k !== tabKnop);
    if (ander) toonTab(ander.dataset.tab);
    else main.hidden = true;
  }
}
// A `Tabel` {columns, rows} as objects keyed by column name.
function toObjects(tabel) {
  if (!tabel || !Array.isArray(tabel.columns) || !Array.isArray(tabel.rows)) return [];
  // A list of many thousand rows is converted before its first paint. Each row is a copy of
  // one object that has every column already, filled through the object's own (interned)
  // names: no row grows one property at a time, and no name read from the answer is looked
  // up again for every row. Names whose order an object does not keep (repeated ones, whole
  // numbers, "__proto__") take the plain road.
  const kol = tabel.columns, n = kol.length, rijen = tabel.rows, uit = new Array(rijen.length);
  const sjabloon = {};
  for (let i = 0; i < n; ++i) sjabloon[kol[i]] = null;
  const namen = Object.keys(sjabloon);
  if (namen.length === n && namen.every((k, i) => k === kol[i])) {
    for (let j = 0; j < rijen.length; ++j) {
      const r = rijen[j], o = { ...sjabloon };
      for (let i = 0; i < n; ++i) o[namen[i]] = r[i];
      uit[j] = o;
    }
    return uit;
  }
  for (let j = 0; j < rijen.length; ++j) {
    const r = rijen[j], o = {};
    for (let i = 0; i < n; ++i) o[kol[i]] = r[i];
    uit[j] = o;
  }
  return uit;
}

// Amounts, quantities and dates are Dutch in every screen language; a count (`intFmt`) groups
// its thousands as the screen's language does ("49,999" in English, "49.999" in Dutch and
// German), beside the texts that name a limit in that language.
//
// The formats and the collator are made when they are first used, not while the page loads:
// the first one made loads the language data of the browser (some 25 ms, far more on a busy
// machine), which a start that paints whole numbers only need not wait for.
// `getalFormaat(locale, opties)` is a number format of the screens, one per locale and
// options, shared: { format(v) } as Intl.NumberFormat's.
const _getalFormaten = new Map();
function getalFormaat(locale, opties = {}) {
  const sleutel = locale + ' ' + JSON.stringify(opties);
  let f = _getalFormaten.get(sleutel);
  if (!f) {
    let echt = null;
    f = { format: v => (echt || (echt = new Intl.NumberFormat(locale, opties))).format(v) };
    _getalFormaten.set(sleutel, f);
  }
  return f;
}
let _sorteerder = null;
const collator = { compare: (a, b) => (_sorteerder || (_sorteerder = new Intl.Collator('nl', { numeric: true, sensitivity: 'base' }))).compare(a, b) };
const _int = getalFormaat(LOCALE, { maximumFractionDigits: 3 });
const _pct = getalFormaat('nl-NL', { maximumFractionDigits: 3 });
const _aantal = getalFormaat('nl-NL', { maximumFractionDigits: 4 });
const _ms = getalFormaat('nl-NL', { maximumFractionDigits: 1 });
// A whole number as the screen's language writes it ("-1.234.567", "-1,234,567"), as `_int`
// gives it, without the format; anything else (a fraction, -0, beyond 2^53, not a number)
// through the format.
const _duizendtal = TAAL === 'en' ? ',' : '.';
function _heelTekst(n) {
  if (!Number.isSafeInteger(n) || Object.is(n, -0)) return _int.format(n);
  const cijfers = String(Math.abs(n));
  let s = cijfers.slice(0, (cijfers.length - 1) % 3 + 1);
  for (let i = s.length; i < cijfers.length; i += 3) s += _duizendtal + cijfers.slice(i, i + 3);
  return n < 0 ? '-' + s : s;
}
const intFmt = v => (v === null || v === undefined || v === '' ? '' : _heelTekst(Number(v)));
const aantalFmt = v => (v === null || v === undefined || v === '' ? '' : _aantal.format(Number(v)));
const msFmt = v => (v === null || v === undefined || v === '' ? '' : _ms.format(Number(v)));
const _geld = new Map();
function fmtMoney(bedrag, valuta) {
  if (bedrag === null || bedrag === undefined || bedrag === '') return '';
  let code = String(valuta ?? '').trim().toUpperCase();
  if (!/^[A-Z]{3}$/.test(code)) code = 'EUR';
  let f = _geld.get(code);
  if (!f) {
    try { f = new Intl.NumberFormat('nl-NL', { style: 'currency', currency: code }); } catch (e) { f = null; }
    if (!f) { code = 'EUR'; f = new Intl.NumberFormat('nl-NL', { style: 'currency', currency: 'EUR' }); }
    _geld.set(code, f);
  }
  return f.format(Number(bedrag));
}
// Whole euros where an amount is shown without cents (the whole euros of a VAT return, the
// steps of a chart's axis): the money form all the same ("€ 19.166", "€ -5.000"), never a
// count's, whose thousands an English screen groups with the comma that amounts write their
// cents with. The caller rounds as its rule says (a return rounds turnover down and input tax
// up); `kort` writes ten thousand and more compactly ("€ 12,5K", "€ 1,5 mln."), for an axis.
const _heleEuros = getalFormaat('nl-NL', { style: 'currency', currency: 'EUR', minimumFractionDigits: 0, maximumFractionDigits: 0 });
const _kortEuros = getalFormaat('nl-NL', { notation: 'compact', maximumFractionDigits: 1 });
function fmtHeleEuros(bedrag, kort = false) {
  if (bedrag === null || bedrag === undefined || bedrag === '') return '';
  const n = Number(bedrag) || 0;
  if (kort && Math.abs(n) >= 10000) return '€\u00a0' + _kortEuros.format(n);
  return _heleEuros.format(Math.round(n) || 0);
}
// A unit price as the documents print it: rounded to 4 decimals and written with the decimals
// it has, 2, 3 or 4 ("€ 12,3967", "€ 12,395", "€ 12,40"), so that a line on screen reads as
// the printed one and adds up as it does.
const _prijs = new Map();
function fmtPrijs(bedrag, valuta) {
  if (bedrag === null || bedrag === undefined || bedrag === '' || !Number.isFinite(Number(bedrag))) return '';
  let code = String(valuta ?? '').trim().toUpperCase();
  if (!/^[A-Z]{3}$/.test(code)) code = 'EUR';
  let f = _prijs.get(code);
  if (!f) {
    const opties = c => ({ style: 'currency', currency: c, minimumFractionDigits: 2, maximumFractionDigits: 4 });
    try { f = new Intl.NumberFormat('nl-NL', opties(code)); } catch (e) { f = new Intl.NumberFormat('nl-NL', opties('EUR')); }
    _prijs.set(code, f);
  }
  const x = Number(bedrag), n = Math.sign(x) * Math.round(Math.abs(x) * 10000) / 10000;
  return f.format(n === 0 ? 0 : n);
}
// A day number (days since 30 December 1899) as dd-mm-yyyy; empty below 2.
function fmtDate(dag) {
  if (dag === null || dag === undefined || dag === '' || Number(dag) < 2) return '';
  const d = new Date(Date.UTC(1899, 11, 30) + Math.floor(Number(dag)) * 86400000);
  return pad(d.getUTCDate()) + '-' + pad(d.getUTCMonth() + 1) + '-' + d.getUTCFullYear();
}
function dagNaarIso(dag) {
  const d = new Date(Date.UTC(1899, 11, 30) + Math.floor(Number(dag)) * 86400000);
  return d.getUTCFullYear() + '-' + pad(d.getUTCMonth() + 1) + '-' + pad(d.getUTCDate());
}
// "YYYY-MM-DD" (the back end's dates) as a day number, or null.
function isoNaarDag(iso) {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(iso || ''));
  if (!m) return null;
  return Math.round((Date.UTC(+m[1], +m[2] - 1, +m[3]) - Date.UTC(1899, 11, 30)) / 86400000);
}

// ---------------------------------------------------------------------------------------
// Date, time and date-time fields
//
// Every date, time and date-time field of the screens is a text field of the shell, never the
// browser's own `date`, `time` or `datetime-local` field, whose segments follow the browser's
// locale (month first, AM/PM) and take typed digits one segment at a time. A shell field shows
// a date as the lists write it (dd-mm-yyyy, in every screen language), a time in 24 hours
// (HH:MM), a date-time as both; it takes a date typed day first with "-", "." or "/" between
// the parts (or as eight digits, or as an ISO date), a time as 9, 930, 9:30 or 9.30.
//
// Its `value` speaks as the browser's field did, so that screens read and set it as before:
// "YYYY-MM-DD", "HH:MM" or "YYYY-MM-DDTHH:MM", and '' while it is empty or holds no date. A
// text that is no date stays in the field when it is left, marked, and `veldenNazien` (which
// every dialog button that acts runs first) refuses it with a message that names the field.
//
//   datumVeld(eigen), tijdVeld(eigen), momentVeld(eigen)   a new field; `eigen` as for `el`
//   datumveldenMaken(root)   makes every browser date/time field under `root` a shell field

const _VELDSOORTEN = {
  datum: { lees: s => leesDatum(s), toon: iso => datumNl(iso), lengte: 10,
    voorbeeld: () => t('dd-mm-jjjj', 'dd-mm-yyyy', 'tt-mm-jjjj'),
    fout: () => t('typ een datum als 31-12-2026', 'type a date as 31-12-2026', 'geben Sie ein Datum wie 31-12-2026 ein') },
  tijd: { lees: s => leesTijdstip(s), toon: s => String(s).slice(0, 5), lengte: 5,
    voorbeeld: () => t('uu:mm', 'hh:mm', 'hh:mm'),
    fout: () => t('typ een tijd als 14:30', 'type a time as 14:30', 'geben Sie eine Uhrzeit wie 14:30 ein') },
  moment: { lees: s => leesMoment(s), toon: s => momentNl(s), lengte: 16,
    voorbeeld: () => t('dd-mm-jjjj uu:mm', 'dd-mm-yyyy hh:mm', 'tt-mm-jjjj hh:mm'),
    fout: () => t('typ een datum en tijd als 31-12-2026 14:30', 'type a date and time as 31-12-2026 14:30', 'geben Sie Datum und Uhrzeit wie 31-12-2026 14:30 ein') },
};
const _BROWSERSOORT = { date: 'datum', time: 'tijd', 'datetime-local': 'moment' };
const _invoerWaarde = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value');

// "YYYY-MM-DD…" as dd-mm-yyyy; '' for anything else.
function datumNl(iso) {
  const s = String(iso ?? '');
  return /^\d{4}-\d{2}-\d{2}/.test(s) ? s.slice(8, 10) + '-' + s.slice(5, 7) + '-' + s.slice(0, 4) : '';
}
// "YYYY-MM-DD HH:MM…" (or with "T", seconds and more after) as "dd-mm-yyyy HH:MM", a bare
// date as datumNl; '' for anything else. Every moment a screen shows is written this way.
function momentNl(s) {
  const m = /^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2}))?/.exec(String(s ?? ''));
  return m ? m[3] + '-' + m[2] + '-' + m[1] + (m[4] ? ' ' + m[4] + ':' + m[5] : '') : '';
}
// Today as "YYYY-MM-DD": the day of the user's own clock and time zone, never the UTC date
// (which in the first hours of a day in Europe is still yesterday). The one today of every
// screen.
function vandaag() {
  const d = new Date();
  return d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate());
}
// A typed date as "YYYY-MM-DD": day, month and four-digit year with "-", "." or "/" between
// them, eight digits ddmmyyyy, or an ISO date. '' for an empty text, null for no real day.
function leesDatum(tekst) {
  const s = String(tekst ?? '').trim();
  if (!s) return '';
  let r = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(s);
  let j, m, d;
  if (r) [j, m, d] = [+r[1], +r[2], +r[3]];
  else if ((r = /^(\d{1,2})\s*[-./]\s*(\d{1,2})\s*[-./]\s*(\d{4})$/.exec(s)) || (r = /^(\d{2})(\d{2})(\d{4})$/.exec(s))) [d, m, j] = [+r[1], +r[2], +r[3]];
  else return null;
  if (j < 1000 || m < 1 || m > 12 || d < 1) return null;
  const dag = new Date(Date.UTC(j, m - 1, d));
  if (dag.getUTCMonth() !== m - 1 || dag.getUTCDate() !== d) return null;
  return j + '-' + pad(m) + '-' + pad(d);
}
// A typed time of day as "HH:MM" in 24 hours: 9, 09, 930, 0930, 9:30, 9.30 (seconds dropped).
// '' for an empty text, null for anything else.
function leesTijdstip(tekst) {
  const s = String(tekst ?? '').trim();
  if (!s) return '';
  const r = /^(\d{1,2})(?:[:.](\d{2})(?::\d{2})?)?$/.exec(s) || /^(\d{1,2})(\d{2})$/.exec(s);
  if (!r) return null;
  const u = +r[1], m = r[2] === undefined ? 0 : +r[2];
  return u > 23 || m > 59 ? null : pad(u) + ':' + pad(m);
}
// A typed date and time as "YYYY-MM-DDTHH:MM"; the date as `leesDatum`, then a space (or "T")
// and the time as `leesTijdstip`. '' for an empty text, null when either part is missing.
function leesMoment(tekst) {
  const s = String(tekst ?? '').trim();
  if (!s) return '';
  const r = /^(\S+?)(?:\s*,\s*|\s+|T)(\S+)$/.exec(s);
  if (!r) return null;
  const d = leesDatum(r[1]), u = leesTijdstip(r[2]);
  return d && u ? d + 'T' + u : null;
}

// The name a message gives a field: the text of its label (or of the label of its `.fld`),
// else its aria-label or title; a trailing "*" of a required field left out.
function veldNaam(veld) {
  const label = (veld.labels && veld.labels[0]) || (veld.closest && veld.closest('.fld') && veld.closest('.fld').querySelector('label'));
  let naam = '';
  if (label) {
    const kopie = label.cloneNode(true);
    kopie.querySelectorAll('input, select, textarea, button, .hint, .fout, .veldregel').forEach(x => x.remove());
    naam = kopie.textContent;
  }
  naam = (naam || veld.getAttribute('aria-label') || veld.title || '').replace(/\s*\*\s*$/, '').trim();
  return naam;
}
// Marks a field as refused with `melding` (or clears the mark with ''); answers the message
// with the field's name in front.
// A refusal goes as soon as its field is corrected: when the mark is cleared, every message
// line of the field's dialog or page that still shows the message answered (a dialog's error
// line, a line under a field: `.dlg-fout`, `.veldregel`) stands empty again.
const _veldWeigeringen = new WeakMap();
function veldMarkeren(veld, melding) {
  veld.classList.toggle('veld-fout', !!melding);
  if (melding) veld.setAttribute('aria-invalid', 'true');
  else veld.removeAttribute('aria-invalid');
  veld.setCustomValidity(melding || '');
  const was = _veldWeigeringen.get(veld);
  if (!melding) {
    if (was) { _veldWeigeringen.delete(veld); _weigeringIntrekken(veld, was); }
    return '';
  }
  const naam = veldNaam(veld);
  const tekst = naam ? naam + ': ' + melding : melding.charAt(0).toUpperCase() + melding.slice(1);
  _veldWeigeringen.set(veld, tekst);
  return tekst;
}
function _weigeringIntrekken(veld, tekst) {
  const plek = veld.closest('dialog') || veld.closest('section') || document.body;
  for (const regel of plek.querySelectorAll('.dlg-fout, .veldregel')) {
    if (regel.textContent !== tekst) continue;
    if (regel.classList.contains('veldregel')) veldregelZetten(regel, '');
    else { regel.textContent = ''; regel.hidden = true; }
  }
}
// What is wrong with a shell date/time field ('' when nothing): its text is no date or time.
function veldOngeldig(veld) {
  const soort = _VELDSOORTEN[veld.dataset && veld.dataset.veld];
  if (!soort) return '';
  return soort.lees(_invoerWaarde.get.call(veld)) === null ? soort.fout() : '';
}
// The first field under `root` (shown and enabled) whose text is refused, a shell date/time
// field or one a screen marked with `veldMarkeren`: marked, focused, and its message (with
// the field's name) answered; '' when all are sound.
function veldenNazien(root) {
  for (const veld of root.querySelectorAll('input[data-veld], .veld-fout')) {
    if (veld.disabled || !veld.getClientRects().length) continue;
    const fout = veld.dataset.veld ? veldOngeldig(veld) : veld.validationMessage;
    if (fout) { const melding = veldMarkeren(veld, fout); veld.focus(); return melding; }
  }
  return '';
}

// ---------------------------------------------------------------------------------------
// Lines under a field, and what a lookup may write into a form
//
// A line under a field (a hint, a check's message, an outside service's answer) keeps its
// room whether it shows a text or not, and whether it is hidden or not, so that no field
// under or beside it moves while the user points or types: one line, or the `regels` asked.
// A longer text is cut off at the line's end; its whole text is the line's title.
//
//   veldregel(eigen, regels)               a new line (a div of the class "veldregel")
//   veldregelMaken(element, regels)        an existing element made one
//   veldregelZetten(regel, tekst, soort)   its text ('' for none) and kind ('fout', 'waarsch', 'ok', '')
//
// A lookup never writes under the typing: `opzoekVullen(veld, waarde, opties)` writes an
// answer into a field only when the field is empty, holds what the lookup itself put there
// (`eerder`) or still holds the very text the lookup was asked about (`gevraagd`: a postcode
// the answer writes in its shown form, a lone house number it puts the street in front of);
// a field with the focus gets it only when it is left, and only when nothing was typed in it
// meanwhile. `gezet(waarde, later)` runs once the answer stands in the field (`later` when it
// was written on leaving). `opzoekMagVullen(nu, eerder, gevraagd)` is that rule for a value
// that is not shown in a field.

function veldregelMaken(regel, regels = 1) {
  regel.classList.add('veldregel');
  if (regels > 1) { regel.dataset.regels = String(regels); regel.style.setProperty('--regels', String(regels)); }
  return regel;
}
const veldregel = (eigen = {}, regels = 1) => veldregelMaken(el('div', eigen), regels);
function veldregelZetten(regel, tekst, soort = '') {
  if (!regel) return;
  const s = tekst === null || tekst === undefined ? '' : String(tekst);
  if (regel.textContent !== s) regel.textContent = s;
  if (s) regel.title = s;
  else regel.removeAttribute('title');
  for (const k of ['fout', 'waarsch', 'ok']) regel.classList.toggle(k, k === soort);
}
function opzoekMagVullen(nu, eerder, gevraagd) {
  const s = String(nu ?? '');
  return !s.trim() || (eerder !== undefined && eerder !== null && s === eerder) || (gevraagd !== undefined && gevraagd !== null && s === gevraagd);
}
function opzoekVullen(veld, waarde, opties = {}) {
  if (!veld || !opzoekMagVullen(veld.value, opties.eerder, opties.gevraagd)) return false;
  const w = String(waarde ?? '');
  const schrijven = later => {
    if (veld.value !== w) veld.value = w;
    if (opties.gezet) opties.gezet(w, later);
  };
  if (document.activeElement !== veld) { schrijven(false); return true; }
  const voor = veld.value;
  veld.addEventListener('blur', () => { if (veld.isConnected && veld.value === voor) schrijven(true); }, { once: true });
  return false;
}

function _tijdveldMaken(veld, soortNaam) {
  if (veld.dataset.veld) return veld;
  const soort = _VELDSOORTEN[soortNaam];
  const begin = _invoerWaarde.get.call(veld);
  veld.type = 'text';
  veld.dataset.veld = soortNaam;
  veld.classList.add('vz-' + soortNaam);
  veld.autocomplete = 'off';
  veld.spellcheck = false;
  veld.maxLength = soort.lengte + 4;
  if (!veld.placeholder) veld.placeholder = soort.voorbeeld();
  veld.removeAttribute('step');
  Object.defineProperty(veld, 'value', {
    configurable: true,
    get() { return soort.lees(_invoerWaarde.get.call(this)) || ''; },
    set(v) {
      const s = v === null || v === undefined ? '' : String(v);
      const goed = soort.lees(s);
      _invoerWaarde.set.call(this, goed ? soort.toon(goed) : s);
      veldMarkeren(this, '');
    },
  });
  veld.value = begin;
  // Left: a sound text is written the one way; a refused one stays as typed, marked.
  const nazien = () => {
    const s = _invoerWaarde.get.call(veld);
    const goed = soort.lees(s);
    if (goed === null) { veldMarkeren(veld, soort.fout()); return; }
    veldMarkeren(veld, '');
    if (goed && soort.toon(goed) !== s) _invoerWaarde.set.call(veld, soort.toon(goed));
  };
  veld.addEventListener('change', nazien, true);
  veld.addEventListener('blur', nazien);
  veld.addEventListener('input', () => { if (veld.classList.contains('veld-fout') && soort.lees(_invoerWaarde.get.call(veld)) !== null) veldMarkeren(veld, ''); });
  return veld;
}
const datumVeld = (eigen = {}) => _tijdveldMaken(el('input', { ...eigen, type: 'text' }), 'datum');
const tijdVeld = (eigen = {}) => _tijdveldMaken(el('input', { ...eigen, type: 'text' }), 'tijd');
const momentVeld = (eigen = {}) => _tijdveldMaken(el('input', { ...eigen, type: 'text' }), 'moment');
function datumveldenMaken(root) {
  for (const veld of root.querySelectorAll('input[type="date"], input[type="time"], input[type="datetime-local"]')) {
    _tijdveldMaken(veld, _BROWSERSOORT[veld.type]);
  }
  return root;
}

// ---------------------------------------------------------------------------------------
// Document statuses and kinds

const STATUSNAMEN = {
  '-1': ['In de maak', 'Being created', 'In Bearbeitung'],
  0: ['Open', 'Open', 'Offen'],
  1: ['Betaald', 'Paid', 'Bezahlt'],
  2: ['Aangeboden', 'Offered', 'Angeboten'],
  3: ['Gefactureerd', 'Invoiced', 'Abgerechnet'],
  4: ['Gecrediteerd', 'Credited', 'Gutgeschrieben'],
  5: ['Ingepland', 'Scheduled', 'Geplant'],
  6: ['Afgewezen', 'Declined', 'Abgelehnt'],
  7: ['Akkoord', 'Accepted', 'Angenommen'],
  8: ['Concept', 'Draft', 'Entwurf'],
  9: ['Deels betaald', 'Partly paid', 'Teilweise bezahlt'],
  10: ['Herinnerd', 'Reminded', 'Erinnert'],
  11: ['Aangemaand', 'Final reminder sent', 'Gemahnt'],
  12: ['In gebreke gesteld', 'Notice of default sent', 'In Verzug gesetzt'],
  13: ['Herinnering nodig', 'Reminder due', 'Erinnerung fällig'],
  14: ['Omgezet naar factuur', 'Converted to invoice', 'In Rechnung umgewandelt'],
  15: ['Omgezet naar orderbevestiging', 'Converted to order confirmation', 'In Auftragsbestätigung umgewandelt'],
  16: ['Afgesloten', 'Closed', 'Abgeschlossen'],
  17: ['Oninbaar', 'Uncollectible', 'Uneinbringlich'],
};
const SOORTNAMEN = {
  0: ['Factuur', 'Invoice', 'Rechnung'],
  1: ['Offerte', 'Quote', 'Angebot'],
  2: ['Creditnota', 'Credit note', 'Gutschrift'],
  3: ['Concept', 'Draft', 'Entwurf'],
  4: ['Orderbevestiging', 'Order confirmation', 'Auftragsbestätigung'],
};
function _naam(tabel, n, tekst) {
  if (TAAL === 'nl' && tekst) return tekst;
  const v = tabel[String(n)];
  return v ? t(v[0], v[1], v[2]) : (tekst ?? '');
}
const statusNaam = (n, tekst) => _naam(STATUSNAMEN, n, tekst);
const soortNaam = (n, tekst) => _naam(SOORTNAMEN, n, tekst);
function statusClass(n) {
  n = Number(n);
  if ([1, 7, 16].includes(n)) return 'st-groen';
  if ([9, 13].includes(n)) return 'st-oranje';
  if ([6, 10, 11, 12].includes(n)) return 'st-rood';
  if ([4, 8, -1].includes(n)) return 'st-grijs';
  return 'st-blauw';
}

// ---------------------------------------------------------------------------------------
// Notices, errors, confirmation

let _toastKlok = null;
// A short notice at the bottom of the window; a newer one replaces the shown one.
function toast(tekst, ms = 2200) {
  const el = $('toast');
  if (!el) return;
  el.textContent = tekst;
  el.classList.add('open');
  klokWissen(_toastKlok);
  _toastKlok = klokZetten(() => el.classList.remove('open'), ms, 'toast');
}
// "Fout: " and the message on the status line of the main window.
function showError(melding) {
  const el = $('status');
  const tekst = t('Fout: ', 'Error: ', 'Fehler: ') + (typeof melding === 'string' ? melding : String(melding && melding.message || melding));
  if (el) {
    el.textContent = tekst;
    el.classList.add('err');
  } else {
    console.error(tekst);
  }
}
function statusTekst(tekst) {
  const el = $('status');
  if (!el) return;
  el.textContent = tekst || '';
  el.classList.remove('err');
}

// ---------------------------------------------------------------------------------------
// The one dialog
//
// Dialoog.open({ titel, inhoud, knoppen, klasse, bijSluiten, werk }) shows a modal <dialog>
// (the browser keeps the rest of the page inert and puts it in the top layer) with the title,
// a close cross, the content (a Node or a VeiligHtml) and a row of buttons:
//   { tekst, standaard, annuleer, actie: async dlg => … }   or   { tekst, standaard, opslaan: true }
// A button with an `actie` runs it (its buttons disabled meanwhile) and closes the dialog
// with what it returns, unless that is `false`; a failure is shown in the dialog, which stays.
// A cancel button without an `actie` closes it with undefined; so do Escape, the cross and a
// click on the backdrop. While the dialog holds work (what was typed in it counts, whatever
// its declaration) they ask first, in every dialog, the shell's question in its name; after
// "Verder bewerken" nothing happens, and a question that dealt with the work itself (its
// `weggooien` closed the dialog, ended an edit) ends the cancel. A dialog that saves by itself
// saves what it holds before it would ask. Only then is the cancel the dialog's, when it gives
// `opAnnuleren(bron, dlg, losgelaten)` (bron 'escape', 'kruis' or 'achtergrond'): what cancel
// means for it (not while it works, a step back, a sign-out); `losgelaten` says that the user
// just let its work go, and its own closing asks no more. Where a cancel from a `bron` does
// nothing at all (a window that must be answered), `blijft(bron)` says so: then nothing asks.
// A step back that loses no work (a panel closed) is a field's own Escape: its keydown, on an
// element inside the dialog, takes the key first. Enter in a one-line field takes the default
// button. A button may also carry `klasse` and `id`.
// `werk` is the dialog's declaration of its work (see "Work areas" below; its element is the
// dialog and its name the title it shows, unless it names one), or `false` for a dialog whose
// fields hold none but what is typed in them; every dialog gives one. A button with
// `opslaan: true` runs the declaration's save (through the shell, `dlg.werk.opslaan()`) as its
// action: the dialog closes with true once it answered saved, and stays with the typed values
// after a refusal.
// `klasse` goes on the <dialog> beside "dlg". The answer: { element (the <dialog>), body,
// kop, voet, kruis, titel, werk, sluit(waarde), fout(melding), klaar }; `klaar` resolves with
// the value given to `sluit`, after `bijSluiten(waarde, dlg)` ran. The focus goes back to where
// it was. Screens keep no Escape handler of their own for a dialog.
const Dialoog = (() => {
  const open = [];  // the open dialogs, the top one last
  const FOCUSBAAR = 'button:not([disabled]), [href], input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"]), [contenteditable="true"]';
  const zichtbaar = e => e.getClientRects().length > 0;
  const focusbaar = element => [...element.querySelectorAll(FOCUSBAAR)].filter(zichtbaar);
  const EENREGELIG = new Set(['text', 'search', 'email', 'tel', 'url', 'number', 'password', 'date', 'month', 'time']);

  // The dialog's footer: its row of buttons, or, where a screen draws its own, the row that
  // closes its content: down from the content along the last element shown, the first that
  // holds buttons of its own. None where the content ends in anything else.
  function voetVan(element) {
    const rij = element.querySelector(':scope > .dlg-f');
    if (rij && !rij.hidden) return rij;
    const lijf = element.querySelector(':scope > .dlg-lijf');
    for (let e = lijf; e;) {
      const kinderen = [...e.children].filter(zichtbaar);
      if (kinderen.some(k => k.tagName === 'BUTTON')) return e === lijf ? null : e;
      e = kinderen[kinderen.length - 1] || null;
    }
    return null;
  }

  // An open dialog keeps its place: once the user points or types in it, it no longer
  // centres itself as its content grows or shrinks (a hint, a message, a tab), so that what
  // is under the pointer stays there. It moves only as far as it must to stay in the window.
  // Its footer keeps its place too: what shrinks above it (a line removed, a hint gone) leaves
  // its room above the footer instead of pulling the buttons up from under the pointer (onto
  // the backdrop); what grows fills that room first and only then pushes the footer down. A
  // footer at the foot of a dialog of a height of its own keeps its place as the dialog grows
  // by what comes under or in it; nothing squeezes the content above a footer to hold it. Nor
  // does the dialog grow narrower, which would move the buttons along its right edge.
  function plaatsHouden(element) {
    let wens = null;
    // The footer held: its element, its own top padding, and its top within the dialog's
    // content where its buttons stand at the least (the room held); the widest the dialog was.
    const houd = { voet: null, basis: 0, plek: 0, breedte: 0, onderaan: null, los: null, groei: 0, hoogte: 0 };
    const zet = () => {
      if (!wens || !element.isConnected) return;
      const r = element.getBoundingClientRect();
      const top = Math.max(8, Math.min(wens.top, innerHeight - 8 - r.height)) + 'px';
      const left = Math.max(8, Math.min(wens.left, innerWidth - 8 - r.width)) + 'px';
      if (element.style.top !== top) element.style.top = top;
      if (element.style.left !== left) element.style.left = left;
    };
    const voetRuimte = () => {
      if (!wens || !element.isConnected) return;
      const breedte = parseFloat(getComputedStyle(element).width) || 0;
      if (breedte > houd.breedte + 0.5) {
        houd.breedte = breedte;
        element.style.minWidth = 'min(' + breedte + 'px, calc(100vw - 16px))';
      }
      const voet = voetVan(element);
      if (voet !== houd.voet) {
        // Drawn anew (or gone): the new footer stands in the room the old one held.
        if (houd.voet) houd.voet.style.paddingTop = '';
        if (houd.groei) { element.style.minHeight = ''; houd.groei = 0; }
        houd.voet = voet;
        if (voet) houd.basis = parseFloat(getComputedStyle(voet).paddingTop) || 0;
      }
      if (!voet || houd.los === voet) return;
      // Where the footer's box stands by itself: the room goes inside it, above its buttons.
      const boven = () => voet.getBoundingClientRect().top - element.getBoundingClientRect().top + element.scrollTop;
      const top = boven();
      if (houd.onderaan === voet) { onderaanHouden(voet, boven, top); return; }
      const extra = houd.plek - top;
      houd.plek = Math.max(houd.plek, top);
      const padding = extra > 0.1 ? houd.basis + extra + 'px' : '';
      if (voet.style.paddingTop === padding) return;
      voet.style.paddingTop = padding;
      // A footer at the foot of a box of its own height (a dialog or a form that fills it)
      // stands where that box puts it: room put into it only grows it upwards, squeezing the
      // content above, so it gets none. What came under it (the frame's error line) or in it
      // takes its room from the box: the dialog grows by as much, when its own height is that
      // box's; a footer in a box of a screen's own is not held.
      if (Math.abs(boven() - top) > 0.5) {
        voet.style.paddingTop = '';
        houd.onderaan = voet;
        houd.groei = 0;
        houd.hoogte = element.getBoundingClientRect().height;
        onderaanHouden(voet, boven, boven());
      }
    };
    // The footer at the foot of the dialog's own height stays at its place (`houd.plek`): the
    // dialog is as much taller than its own height as it needs, and no taller.
    const onderaanHouden = (voet, boven, top) => {
      const nodig = Math.max(0, houd.groei + houd.plek - top);
      if (Math.abs(nodig - houd.groei) <= 0.5) return;
      const was = element.style.minHeight;
      element.style.minHeight = nodig > 0.5 ? 'min(' + (houd.hoogte + nodig) + 'px, calc(100vh - 16px))' : '';
      if (nodig > 0.5 && Math.abs(boven() - top) <= 0.5) {
        // Its height is not the dialog's to give.
        element.style.minHeight = was;
        houd.los = voet;
        return;
      }
      houd.groei = nodig;
    };
    // After every change of the content the dialog stands where it may at once, not only once
    // the browser reports its new size, so that what reads it next finds it in place.
    const voetHouden = () => { voetRuimte(); zet(); };
    const vastzetten = () => {
      if (wens || !element.open) return;
      const r = element.getBoundingClientRect();
      wens = { top: r.top, left: r.left };
      element.classList.add('dlg-vast');
      zet();
      voetHouden();
    };
    element.addEventListener('pointerdown', vastzetten, true);
    element.addEventListener('keydown', vastzetten, true);
    new ResizeObserver(zet).observe(element);
    // The footer is held after every change of the content, before the browser draws it: a
    // change of size made from a ResizeObserver's own answer would be one it cannot tell.
    new MutationObserver(voetHouden).observe(element, { subtree: true, childList: true, attributes: true, characterData: true });
    window.addEventListener('resize', zet);
    element.addEventListener('close', () => window.removeEventListener('resize', zet));
  }

  // The buttons of dialog `dlg` (see Dialoog.open).
  function knoppenMaken(knoppen, dlg) {
    const knopEls = knoppen.map(k => {
      const b = el('button', { type: 'button', klasse: 'btn' + (k.standaard ? ' primary' : '') + (k.klasse ? ' ' + k.klasse : ''), id: k.id, tekst: k.tekst });
      // The save button of the dialog's declaration runs its save, and the dialog closes once it
      // answered saved.
      const actie = k.opslaan ? () => dlg.werk.opslaan() : k.actie;
      b.addEventListener('click', async () => {
        if (typeof actie !== 'function') { dlg.sluit(undefined); return; }
        // A refused value (a date that is no date, a number a screen marked) is never taken
        // as empty or as the old value: the action waits, and the message names the field.
        const onjuist = k.annuleer ? '' : veldenNazien(dlg.body);
        if (onjuist) { dlg.fout(onjuist); return; }
        const uit = knopEls.filter(x => !x.disabled);
        uit.forEach(x => { x.disabled = true; });
        dlg.fout('');
        let waarde;
        try {
          waarde = await actie(dlg);
        } catch (e) {
          dlg.fout(e);
          waarde = false;
        }
        uit.forEach(x => { x.disabled = false; });
        if (waarde !== false) dlg.sluit(k.annuleer && waarde === undefined ? undefined : waarde);
      });
      if (k.standaard) b.dataset.standaard = '';
      return b;
    });
    return knopEls;
  }

  // The cancel of dialog `dlg` (Escape, its cross, its backdrop; see above): the work asked
  // about first, then the dialog's own cancel or its close with undefined. `zelf`: its work
  // saves by itself; `dicht()`: it has closed.
  function annuleerder(dlg, zelf, opAnnuleren, dicht) {
    let vraagt = false;
    return async bron => {
      if (vraagt || dicht()) return;
      let weg = false;
      if (dlg.werk.heeftWerk()) {
        vraagt = true;
        try {
          if (zelf) await dlg.werk.opslaan().catch(() => false);
          if (dicht()) return;
          weg = dlg.werk.heeftWerk() ? await dlg.werk.vragen() : null;
        } catch (e) {
          weg = false;
        } finally {
          vraagt = false;
        }
        if (weg === false || dicht() || (weg && !dlg.werk.heeftWerk())) return;
      }
      if (typeof opAnnuleren !== 'function') { dlg.sluit(undefined); return; }
      try {
        if (weg) await dlg.werk.losgelaten(() => opAnnuleren(bron, dlg, true));
        else await opAnnuleren(bron, dlg, false);
      } catch (e) {
        // A cancel that fails (a script error of its screen) still closes the dialog, whose
        // work was let go or was none: a modal dialog that cannot close leaves every screen
        // behind it dead.
        dlg.sluit(undefined);
        throw e;
      }
    };
  }

  function openen({ titel = '', inhoud = null, knoppen = [], klasse = '', bijSluiten = null, opAnnuleren = null, blijft = null, werk } = {}) {
    const vorige = document.activeElement;
    const kruis = el('button', { type: 'button', klasse: 'x', 'aria-label': t('Sluiten', 'Close', 'Schließen'), title: t('Sluiten', 'Close', 'Schließen'), tekst: '×' });
    const titelEl = el('span', { klasse: 'dlg-titel', tekst: titel });
    // The cross stands apart from the title line, so the title line holds only the title.
    const kop = el('div', { klasse: 'dlg-h', hidden: !titel }, titelEl);
    const body = el('div', { klasse: 'dlg-lijf' });
    if (inhoud instanceof VeiligHtml) zetHtml(body, inhoud);
    else if (inhoud instanceof Node) body.append(inhoud);
    else if (inhoud !== null && inhoud !== undefined) throw new TypeError('Dialoog: inhoud must be a Node or a VeiligHtml');
    const fout = el('div', { klasse: 'dlg-fout', role: 'alert', hidden: true });
    const voet = el('div', { klasse: 'dlg-f' });
    // The error line stands under the buttons, where it moves none of them when it comes.
    const element = el('dialog', { klasse: 'dlg' + (titel ? ' met-titel' : '') + (klasse ? ' ' + klasse : ''), 'aria-label': titel || null }, kruis, kop, body, voet, fout);

    let dicht = false;
    let klaarMet;
    // Its name in a question is the title it shows when asked (a dialog may set it later),
    // without the line under it or a remark beside it.
    const getoondeTitel = () => {
      const kopie = titelEl.cloneNode(true);
      kopie.querySelectorAll('.dlg-sub, .muted').forEach(x => x.remove());
      return kopie.textContent.trim() || element.getAttribute('aria-label') || '';
    };
    const verklaring = werk === false ? { geenWerk: true } : werk && typeof werk === 'object' ? werk : { onverklaard: true };
    const dlg = {
      element, body, kop, voet, kruis,
      titel: titelEl,
      werk: werkvak(Object.assign({ naam: getoondeTitel }, verklaring, { element, dialoog: true })),
      klaar: new Promise(r => { klaarMet = r; }),
      sluit(waarde) {
        if (dicht) return;
        dicht = true;
        dlg.werk();
        const i = open.indexOf(dlg);
        if (i >= 0) open.splice(i, 1);
        if (element.open) element.close();
        element.remove();
        if (vorige && vorige.isConnected && typeof vorige.focus === 'function') vorige.focus();
        if (typeof bijSluiten === 'function') {
          try { bijSluiten(waarde, dlg); } catch (e) { console.error(e); }
        }
        // A secret typed (a password, a code) stays no longer than its dialog.
        for (const v of element.querySelectorAll('input')) if (_isGeheim(v)) v.value = '';
        klaarMet(waarde);
      },
      fout(melding) {
        fout.textContent = melding ? (typeof melding === 'string' ? melding : String(melding.message || melding)) : '';
        fout.hidden = !melding;
      },
    };

    const knopEls = knoppenMaken(knoppen, dlg);
    voet.append(...knopEls);
    if (!knopEls.length) voet.hidden = true;

    const annuleer = annuleerder(dlg, !!verklaring.zelf, opAnnuleren, () => dicht);
    const annuleren = bron => (typeof blijft === 'function' && blijft(bron) ? undefined : annuleer(bron));
    kruis.addEventListener('click', () => annuleren('kruis'));
    // Escape: the browser's cancel; when it may not be held back it closes the dialog itself.
    element.addEventListener('cancel', e => { e.preventDefault(); annuleren('escape'); });
    element.addEventListener('close', () => dlg.sluit(undefined));
    // A press on the backdrop lands on the <dialog> itself, outside its box. It moves no focus:
    // the question it may bring keeps its answer focused, and the dialog keeps its own.
    element.addEventListener('mousedown', e => {
      if (e.target !== element) return;
      const r = element.getBoundingClientRect();
      if (e.clientX < r.left || e.clientX > r.right || e.clientY < r.top || e.clientY > r.bottom) {
        e.preventDefault();
        annuleren('achtergrond');
      }
    });
    element.addEventListener('keydown', e => {
      // Escape is the dialog's own (unless a field in it used it already): the page under it
      // does not see it, and the browser's own cancel is not needed.
      if (e.key === 'Escape') {
        e.stopPropagation();
        if (!e.defaultPrevented) { e.preventDefault(); annuleren('escape'); }
        return;
      }
      if (e.defaultPrevented) return;
      if (e.key === 'Tab') {
        // The focus goes round inside the dialog, never out of it.
        const lijst = focusbaar(element);
        if (!lijst.length) { e.preventDefault(); return; }
        const i = lijst.indexOf(document.activeElement);
        if (e.shiftKey && (i <= 0)) { e.preventDefault(); lijst[lijst.length - 1].focus(); }
        else if (!e.shiftKey && (i < 0 || i === lijst.length - 1)) { e.preventDefault(); lijst[0].focus(); }
      } else if (e.key === 'Enter' && !e.shiftKey && !e.ctrlKey && !e.altKey) {
        const doel = e.target;
        if (doel.tagName !== 'INPUT' || !EENREGELIG.has(doel.type)) return;
        const standaard = knopEls.find(b => b.dataset.standaard !== undefined && !b.disabled);
        if (standaard) { e.preventDefault(); standaard.click(); }
      }
    });

    dlg._annuleren = annuleren;
    document.body.appendChild(element);
    open.push(dlg);
    try {
      element.showModal();
      plaatsHouden(element);
    } catch (e) {
      // A dialog that could not open leaves nothing behind: no entry among the open dialogs
      // (which would keep every screen that waits for no dialog waiting), no work area, no
      // element.
      dicht = true;
      dlg.werk();
      open.splice(open.indexOf(dlg), 1);
      element.remove();
      throw e;
    }
    // The first field of the content takes the focus (or one marked autofocus), else the
    // default button, else the cross.
    const eerste = element.querySelector('[autofocus]') || focusbaar(body)[0] ||
      knopEls.find(b => b.dataset.standaard !== undefined) || knopEls[0] || kruis;
    eerste.focus();
    return dlg;
  }

  // An Escape given to the page as a whole (not to a field) is for the dialog on top.
  document.addEventListener('keydown', e => {
    if (e.key !== 'Escape' || e.defaultPrevented || !open.length) return;
    const boven = open[open.length - 1];
    if (boven.element.contains(e.target)) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    boven._annuleren('escape');
  });

  return {
    open: openen,
    // The dialog on top, or null.
    boven: () => open[open.length - 1] || null,
    // The footer a dialog keeps in its place (its <dialog>), or null.
    voetVan,
    get aantal() { return open.length; },
  };
})();

// A modal question; resolves true for the yes-button, false for the other button, Escape,
// the cross or a click beside the box. The yes-button has the focus, unless the question's yes
// throws work or data away (`gevaar`: unsaved changes, a stored record, a database restored):
// then the yes-button is drawn as a danger and the other button, which keeps, is the default
// with the focus, so that Enter or Space, pressed out of habit, keeps. The focus stays on the
// question however it was asked (a click on a dialog's backdrop, a close of the window). Every
// question of the screens whose yes throws something away is the shell's `weggooiVraag`.
// `keuze`: an element under the text that goes with the yes (where the lines of a deleted
// record go), read by the caller once the question is answered.
function bevestig(tekst, opties = {}) {
  const { ja = t('Ja', 'Yes', 'Ja'), nee = t('Annuleren', 'Cancel', 'Abbrechen'), gevaar = false, titel = '', keuze = null } = opties;
  const tekstEl = el('div', { klasse: 'bevestig-tekst', tekst });
  const dlg = Dialoog.open({
    titel,
    klasse: 'bevestig bevestig-wrap',
    werk: false,
    inhoud: keuze ? el('div', {}, tekstEl, el('div', { klasse: 'bevestig-keuze' }, keuze)) : tekstEl,
    knoppen: [
      { tekst: nee, annuleer: true, standaard: gevaar, klasse: 'nee' },
      { tekst: ja, standaard: !gevaar, klasse: 'ja' + (gevaar ? ' gevaar' : ''), actie: () => true },
    ],
  });
  const eigen = dlg.voet.querySelector(gevaar ? '.nee' : '.ja');
  eigen.focus();
  // Focus that falls out of the question onto the page (nothing else can take it while the
  // question is modal) goes back to its answer.
  dlg.element.addEventListener('focusout', e => {
    if (e.relatedTarget && dlg.element.contains(e.relatedTarget)) return;
    klokZetten(() => {
      const a = document.activeElement;
      if (dlg.element.open && Dialoog.boven() === dlg && (!a || a === document.body || !dlg.element.contains(a))) eigen.focus();
    }, 0, 'vraagfocus');
  });
  return dlg.klaar.then(v => v === true);
}

// The one question before work or data is thrown away. Whatever throws the user's work away asks
// this (a dialog's Escape, a close, another choice, a page that loads anew): it names the area,
// "De wijzigingen in “X” zijn nog niet opgeslagen. Wijzigingen weggooien?" (or says in a
// sentence of its own what goes, `tekst`), after the reason the work could not be kept when
// there is one (`reden`), and answers "Verder bewerken" (the default, with the focus, so that
// Enter or Space pressed out of habit keeps the work) or "Weggooien". So does every question
// whose yes deletes or replaces what is stored, or restores an older database: its title as
// `naam`, its sentence as `tekst`, its yes as `ja` ("Verwijderen", "Terugzetten en opnieuw
// starten") and "Annuleren" (or `nee`) keeping, focused, with a `keuze` that goes with the yes
// where it has one (as `bevestig` takes it). True: the yes.
const WEGGOOIEN = () => t('Weggooien', 'Discard', 'Verwerfen');
const VERDER_BEWERKEN = () => t('Verder bewerken', 'Keep editing', 'Weiter bearbeiten');
function weggooiTekst(naam) {
  const n = String(naam ?? '').trim();
  return n ? t('De wijzigingen in “{n}” zijn nog niet opgeslagen. Wijzigingen weggooien?',
    'The changes in “{n}” have not been saved. Discard changes?', 'Die Änderungen in „{n}“ sind noch nicht gespeichert. Änderungen verwerfen?', { n })
    : t('De wijzigingen zijn nog niet opgeslagen. Wijzigingen weggooien?', 'The changes have not been saved. Discard changes?',
      'Die Änderungen sind noch nicht gespeichert. Änderungen verwerfen?');
}
// What a dialog whose fields hold no work of their own loses: what was typed in it (a search, a
// filter, a rate not yet applied, a password).
function getyptTekst(naam) {
  const n = String(naam ?? '').trim();
  return n ? t('Wat je in “{n}” hebt getypt, is nog niet gebruikt. Weggooien?', 'What you typed in “{n}” has not been used yet. Discard it?',
    'Was Sie in „{n}“ eingegeben haben, wurde noch nicht verwendet. Verwerfen?', { n })
    : t('Wat je hebt getypt, is nog niet gebruikt. Weggooien?', 'What you typed has not been used yet. Discard it?',
      'Was Sie eingegeben haben, wurde noch nicht verwendet. Verwerfen?');
}
function weggooiVraag(naam, { tekst = '', reden = '', ja = '', nee = '', keuze = null } = {}) {
  const n = String(naam ?? '').trim();
  const vraag = [String(reden || ''), String(tekst || '') || weggooiTekst(n)].filter(Boolean).join('\n');
  const houden = nee || (ja ? t('Annuleren', 'Cancel', 'Abbrechen') : VERDER_BEWERKEN());
  return bevestig(vraag, { titel: n, ja: ja || WEGGOOIEN(), nee: houden, gevaar: true, keuze });
}

// ---------------------------------------------------------------------------------------
// Work areas: the unsaved work of every dialog, settings page and panel, as each declares it
//
// Every area that can hold work (a settings page, a dialog with editable fields, a panel)
// declares it with one call, `werkvak(verklaring)`; a dialog declares it through the option
// `werk` of `Dialoog.open` (`werk: false` for one that holds none), a settings page through its
// section of the settings frame. The shell never guesses a save from buttons or answers: an
// area's work counts as saved only when its own save answered so. The declaration:
//   naam         what the close question calls the area: a text or a function that gives one
//                (a dialog's default is the title it shows)
//   element      its element, or a function that gives it (a dialog's own is the <dialog>)
//   opslaan()    its save, the one its own save button runs through the answer's `opslaan`:
//                resolves true once the work is stored and false when it was refused (a
//                failure it throws is a refusal too, and is thrown on to the caller)
//   heeftWerk()  the area's own account of unsaved work. Without it the work is what the user
//                changed (typed, chose, ticked: the browser's own input, never a value a screen
//                set) in its fields since the last save that answered true: each such field's
//                value now against its value before the change, the field found again by its id,
//                name or `data-sleutel` when the page drew it anew, and counted unsaved when it
//                can no longer be found
//   velden       a CSS selector of its work fields, or of the parts of it that hold them; without
//                it every field of the area but search fields and those under `data-geen-werk`
//   zelf         it saves by itself (after a pause in the typing): `opslaan()` runs the pending
//                save at once, and a close of the window runs it before it asks
//   vraag()      the sentence the shell's question says of this area's work, where the shell's
//                own does not fit (a new document that goes as a whole: "Nieuwe factuur
//                weggooien?"); '' for the shell's
//   weggooien()  what letting the work go does besides (a form closed with its lock, a new
//                document thrown away): run when the user answered the shell's question about
//                the area with "Weggooien", whatever asked it (Escape, a close, the window's close)
//   geenWerk     its fields hold no work: a sign-in, an unlock, choices that take effect at once
// In a dialog, what the user typed into its fields is work whatever its declaration says
// (`werk: false`, `velden` that leave the field out, a search field): a new rate typed into a
// dialog whose choices hold no work, a filter, a search, a password. It counts while the field
// (found again by its id, name or `data-sleutel` where the dialog drew it anew) holds other
// text than before the typing, and goes with the area's save or with the field; only a dialog
// that keeps its own account of its work (`heeftWerk`) decides for itself.
// Ticks and choices count as the declaration says. The text of a secret field (a password, a
// code: `type="password"` or `data-geheim`) is never copied into the register, which keeps
// only whether it is empty; a dialog empties its secret fields when it closes, and an area whose
// only work is such a secret holds back no lock of the notes (`onopgeslagenWerk`): it is typed
// again.
// A dialog or page that comes without a declaration is a fault: it is watched by its fields,
// without a save, said on the console and named to the screen tests (`vzWerkvakken.onverklaard()`).
// The answer is the function that ends the declaration (a dialog's ends when it closes); it
// carries `opslaan()`, the area's save through the shell, `basis()`, by which the area says that
// its fields hold stored values now (after it read and drew them anew), and `heeftWerk()` and
// `vragen(opties)`, the account and the question a close of the area goes by: a screen that asks
// before it throws an area's work away asks through it. `losgelaten(f)` runs `f` while the
// work counts as let go, so that the question in it answers yes at once.
//
// The close of the window: while an area holds work or a save of one is under way, the page
// holds the browser's close back (its `beforeunload`); the back end then sends
// "venster-sluiten". The saves under way are awaited, every area that saves by itself runs its
// pending save, and then each area that still holds work asks, the dialog on top first, in the
// shell's words with its name ("Weggooien" / "Verder bewerken", the keeping answer focused).
// Only when every one was discarded does the page close the window, after the calls the
// discarding made. A close asked again while a question is open starts over
// (the earlier round ends without closing), so a question left unanswered never blocks a later
// close.
const _werkvakken = new Set();
const _onverklaard = [];    // the dialogs and pages that came without a declaration, for the tests
let _sluitenMag = false;
const _GEEN_WERKVELD = new Set(['search', 'button', 'submit', 'reset', 'file', 'hidden', 'image']);
const _VELD_WEG = Symbol('weg');  // the value of a changed field that is no longer on the page

function werkvak(verklaring) {
  const vak = { verklaring, veranderd: new Map(), getypt: new Map(), lopend: null, losgelaten: 0 };
  if (verklaring.onverklaard) {
    _onverklaard.push(_werkvakNaam(vak) || '?');
    console.error('Werkvak zonder verklaring: ' + (_werkvakNaam(vak) || '?'));
  }
  _werkvakken.add(vak);
  const einde = () => { _werkvakken.delete(vak); };
  einde.opslaan = () => _werkvakOpslaan(vak);
  einde.basis = () => { vak.veranderd.clear(); vak.getypt.clear(); };
  einde.heeftWerk = () => _werkvakHeeftWerk(vak);
  einde.vragen = opties => _werkvakVragen(vak, opties);
  einde.losgelaten = async f => {
    vak.losgelaten++;
    try { return await f(); } finally { vak.losgelaten--; }
  };
  return einde;
}

function _vakElement(vak) {
  const e = vak.verklaring.element;
  let uit = null;
  try { uit = typeof e === 'function' ? e() : e; } catch (err) { uit = null; }
  return uit && uit.nodeType === 1 ? uit : null;
}
function _werkvakNaam(vak) {
  const n = vak.verklaring.naam;
  let uit = '';
  try { uit = typeof n === 'function' ? n() : n; } catch (e) { uit = ''; }
  return String(uit || '').trim();
}

// A field of the page: an input, select or textarea, or the root of an editable text.
function _werkveldVan(doel) {
  if (!doel || !doel.closest || doel.closest('[data-geen-werk]')) return null;
  if (doel.tagName === 'TEXTAREA' || doel.tagName === 'SELECT') return doel;
  if (doel.tagName === 'INPUT') return _GEEN_WERKVELD.has(String(doel.type).toLowerCase()) ? null : doel;
  return _tekstRoot(doel);
}
// The root of an editable text, or null.
function _tekstRoot(doel) {
  if (!doel.isContentEditable) return null;
  let r = doel;
  while (r.parentElement && r.parentElement.isContentEditable) r = r.parentElement;
  return r;
}
// A field the user types text into (a search field too): a text-like input, a textarea, the root
// of an editable text; null for a tick, a choice, a button.
const _TYPVELD = new Set(['text', 'search', 'password', 'email', 'tel', 'url', 'number']);
function _typveldVan(doel) {
  if (!doel || !doel.closest || doel.closest('[data-geen-werk]')) return null;
  if (doel.tagName === 'TEXTAREA') return doel;
  if (doel.tagName === 'INPUT') return _TYPVELD.has(String(doel.type).toLowerCase()) ? doel : null;
  return _tekstRoot(doel);
}
// A field whose text is a secret: a password, a code.
const _isGeheim = v => v.tagName === 'INPUT' && (String(v.type).toLowerCase() === 'password' || v.hasAttribute('data-geheim'));
// The innermost declared area that holds `n`, with its element.
function _werkvakVan(n) {
  let beste = null, besteEl = null;
  for (const vak of _werkvakken) {
    const e = _vakElement(vak);
    if (e && e.contains(n) && (!besteEl || besteEl.contains(e))) { beste = vak; besteEl = e; }
  }
  return beste;
}
// Whether field `v` is work of `vak` (whose element is `root`).
function _isWerkveld(vak, root, v) {
  const s = vak.verklaring.velden;
  if (!s) return true;
  const deel = v.closest(s);
  return !!deel && root.contains(deel);
}
// How a field is found again after its page drew it anew: its id, name or `data-sleutel`
// (a box of a group by its value too); null for a field without one.
function _veldSleutel(v) {
  const a = n => v.getAttribute(n);
  if (a('id')) return '[id="' + CSS.escape(a('id')) + '"]';
  if (a('data-sleutel')) return '[data-sleutel="' + CSS.escape(a('data-sleutel')) + '"]';
  if (!a('name')) return null;
  const naam = '[name="' + CSS.escape(a('name')) + '"]';
  return v.type === 'checkbox' ? naam + '[value="' + CSS.escape(v.value) + '"]' : naam;
}
// A field's value: a radio group's chosen value, a box ticked or not, the text of the others (of
// a shell date or time field the text as typed, also one that is no date yet); of a secret field
// only whether it holds text, so that the register keeps no copy of it.
const _GEHEIM = Symbol('geheim');
function _veldWaarde(v) {
  if (_isGeheim(v)) return v.value === '' ? '' : _GEHEIM;
  if (v.tagName === 'INPUT' && v.dataset.veld && _VELDSOORTEN[v.dataset.veld]) return _invoerWaarde.get.call(v);
  if (v.tagName === 'INPUT' && v.type === 'radio') {
    if (!v.name) return v.checked;
    const groep = v.form || v.closest('dialog') || document;
    const gekozen = [...groep.querySelectorAll('input[type="radio"]')].find(r => r.name === v.name && r.checked);
    return gekozen ? gekozen.value : '';
  }
  if (v.tagName === 'INPUT' && v.type === 'checkbox') return v.checked;
  if (v.tagName === 'SELECT' && v.multiple) return [...v.selectedOptions].map(o => o.value).join('\n');
  if (v.tagName === 'INPUT' || v.tagName === 'SELECT' || v.tagName === 'TEXTAREA') return v.value;
  return v.innerHTML;
}
// The value now of a changed field of an area (its own element, else the one the page drew in
// its place), or _VELD_WEG.
function _veldNu(root, sleutel, wijziging) {
  let v = wijziging.veld;
  if (!v.isConnected || !root || !root.contains(v)) v = typeof sleutel === 'string' && root ? root.querySelector(sleutel) : null;
  return v ? _veldWaarde(v) : _VELD_WEG;
}

// The value a field has before the user changes it, taken anew while it is unchanged.
const _veldBasis = new WeakMap();
function _veldBasisNemen(e) {
  const v = _werkveldVan(e.target) || _typveldVan(e.target);
  const vak = v && _werkvakVan(v);
  if (!vak || vak.veranderd.has(_veldSleutel(v) || v) || vak.getypt.has(_veldSleutel(v) || v)) return;
  _veldBasis.set(v, _veldWaarde(v));
}
document.addEventListener('focusin', _veldBasisNemen, true);
document.addEventListener('beforeinput', e => { if (e.isTrusted) _veldBasisNemen(e); }, true);
// Whether field `v` of `vak` is work as its declaration says.
function _verklaardWerkveld(vak, v) {
  const v0 = vak.verklaring;
  return !v0.geenWerk && typeof v0.heeftWerk !== 'function' && _isWerkveld(vak, _vakElement(vak), v);
}
function _veldVeranderd(e) {
  if (!e.isTrusted) return;
  const v = _werkveldVan(e.target);
  const vak = v && _werkvakVan(v);
  if (vak && _verklaardWerkveld(vak, v)) {
    const sleutel = _veldSleutel(v) || v;
    const oud = vak.veranderd.get(sleutel);
    if (oud) oud.veld = v;
    else vak.veranderd.set(sleutel, { veld: v, basis: _veldBasis.has(v) ? _veldBasis.get(v) : undefined });
    return;
  }
  // Text typed into a dialog's field that its declaration leaves out.
  const g = e.type === 'input' ? _typveldVan(e.target) : null;
  const dvak = g && _werkvakVan(g);
  if (!dvak || !dvak.verklaring.dialoog || typeof dvak.verklaring.heeftWerk === 'function') return;
  const sleutel = _veldSleutel(g) || g;
  const oud = dvak.getypt.get(sleutel);
  if (oud) oud.veld = g;
  else dvak.getypt.set(sleutel, { veld: g, basis: _veldBasis.has(g) ? _veldBasis.get(g) : undefined });
}
document.addEventListener('input', _veldVeranderd, true);
document.addEventListener('change', _veldVeranderd, true);

// What an area would lose now: null (nothing), 'geheim' (only the text typed into secret
// fields) or 'werk'.
function _werkvakVerlies(vak) {
  const v = vak.verklaring;
  if (!_werkvakken.has(vak)) return null;
  if (typeof v.heeftWerk === 'function') {
    if (v.geenWerk) return null;
    try { return v.heeftWerk() ? 'werk' : null; } catch (e) { console.error(e); return null; }
  }
  const root = _vakElement(vak);
  if (!root) return null;
  let geheim = false;
  const verloren = (veld, nu, basis) => {
    if (nu !== _VELD_WEG && nu === basis) return false;
    if (veld && veld.isConnected && _isGeheim(veld)) { geheim = true; return false; }
    return true;
  };
  if (!v.geenWerk) {
    for (const [sleutel, w] of vak.veranderd) if (verloren(w.veld, _veldNu(root, sleutel, w), w.basis)) return 'werk';
  }
  // Typed text beyond the declaration goes with its field (found again as above): a dialog that
  // drew it away for good let it go.
  for (const [sleutel, w] of vak.getypt) {
    const nu = _veldNu(root, sleutel, w);
    if (nu !== _VELD_WEG && verloren(w.veld.isConnected ? w.veld : root.querySelector(sleutel), nu, w.basis)) return 'werk';
  }
  return geheim ? 'geheim' : null;
}
const _werkvakHeeftWerk = vak => _werkvakVerlies(vak) !== null;

// The area's save through the shell: its fields count as stored once it answered true (a save
// may empty or redraw them itself, as an "add" does).
function _werkvakOpslaan(vak) {
  const v = vak.verklaring;
  if (typeof v.opslaan !== 'function') return Promise.resolve(false);
  const loopt = (async () => {
    const goed = (await v.opslaan()) === true;
    if (goed) { vak.veranderd.clear(); vak.getypt.clear(); }
    return goed;
  })();
  vak.lopend = loopt;
  const klaar = () => { if (vak.lopend === loopt) vak.lopend = null; };
  loopt.then(klaar, klaar);
  return loopt;
}

// The areas that would lose work now: the dialog on top first, then down the page.
function _werkvakkenMetWerk() {
  return [..._werkvakken].filter(_werkvakHeeftWerk).sort((a, b) => {
    const ea = _vakElement(a), eb = _vakElement(b);
    if (!ea || !eb) return ea ? -1 : eb ? 1 : 0;
    return ea.compareDocumentPosition(eb) & Node.DOCUMENT_POSITION_FOLLOWING ? 1 : -1;
  });
}

// The question for an area with work: the shell's in its name, with the area's own sentence
// (`vraag`) where it gives one, else, for an area whose fields hold no work but for what was
// typed, the sentence of typed text (`opties` as `weggooiVraag` takes them). True: discard,
// after the area's own `weggooien`. While the user has just let the area's work go (its
// dialog's Escape asked, and its own closing runs now), it answers true at once: one gesture,
// one question.
async function _werkvakVragen(vak, opties = {}) {
  if (vak.losgelaten) return true;
  const v = vak.verklaring, naam = _werkvakNaam(vak);
  let eigen = '';
  try { eigen = typeof v.vraag === 'function' ? String(v.vraag() || '') : ''; } catch (e) { console.error(e); }
  const tekst = opties.tekst || eigen || (v.geenWerk ? getyptTekst(naam) : '');
  const weg = await weggooiVraag(naam, Object.assign({}, opties, { tekst }));
  if (weg && typeof v.weggooien === 'function') {
    vak.losgelaten++;
    try { await v.weggooien(); } finally { vak.losgelaten--; }
  }
  return weg;
}

window.addEventListener('beforeunload', e => {
  if (_sluitenMag || ![..._werkvakken].some(v => v.lopend || _werkvakHeeftWerk(v))) return;
  e.preventDefault();
  e.returnValue = '';
});
// Waits for the promises, at most `ms`.
function _uiterlijk(beloften, ms) {
  let klok = null;
  return Promise.race([Promise.allSettled(beloften), new Promise(r => { klok = setTimeout(r, ms); })]).finally(() => clearTimeout(klok));
}
// The round of a close: the saves under way are awaited (each decides for itself), every area
// that saves by itself saves what it holds now, then each area that still holds work asks;
// true when the user let every one go, false at the first kept, or once `nogAan()` no longer
// holds.
async function _werkLatenGaan(nogAan = () => true) {
  await _uiterlijk([..._werkvakken].map(v => v.lopend).filter(Boolean), 15000);
  const zelf = [..._werkvakken].filter(v => v.verklaring.zelf && _werkvakHeeftWerk(v));
  await _uiterlijk(zelf.map(v => _werkvakOpslaan(v).catch(() => false)), 15000);
  if (!nogAan()) return false;
  for (const vak of _werkvakkenMetWerk()) {
    if (!_werkvakHeeftWerk(vak)) continue;
    let weg = false;
    try { weg = await _werkvakVragen(vak); } catch (e) { weg = false; }
    if (!weg || !nogAan()) return false;
  }
  return true;
}
let _sluitRonde = 0;
async function _vensterSluitvraag() {
  const ronde = ++_sluitRonde;
  if (!(await _werkLatenGaan(() => ronde === _sluitRonde))) return;
  // What the discarding asked of the back end (releasing a lock, throwing a new document
  // away) is answered before the window goes, within a few seconds.
  const tot = Date.now() + 3000;
  const roepen = () => [..._bezig.keys()].some(k => typeof k === 'number');
  while (roepen() && Date.now() < tot) await new Promise(r => setTimeout(r, 20));
  if (ronde !== _sluitRonde) return;
  _sluitenMag = true;
  window.close();
}
luister('venster-sluiten', () => { _vensterSluitvraag(); });

// The register as the screen tests read it: each area with its name, element, whether it holds
// work and what it would lose (`verlies`), how it is declared, its work fields as they stand (and
// in a dialog the fields whose typed text counts beyond them), and its save; `onverklaard()`
// names the dialogs and pages that came without a declaration.
window.vzWerkvakken = Object.assign(() => [..._werkvakken].map(vak => {
  const v = vak.verklaring, root = _vakElement(vak);
  const alle = () => (root ? [...root.querySelectorAll('input, select, textarea, [contenteditable]:not([contenteditable="false"])')] : []);
  const velden = () => alle().filter(e => _werkveldVan(e) === e && _isWerkveld(vak, root, e));
  // The fields whose typed text the frame counts beyond the declaration.
  const typvelden = () => (v.dialoog && typeof v.heeftWerk !== 'function' ? alle().filter(e => _typveldVan(e) === e) : []);
  return {
    naam: _werkvakNaam(vak), element: root, werk: _werkvakHeeftWerk(vak), verlies: _werkvakVerlies(vak), geenWerk: !!v.geenWerk, zelf: !!v.zelf,
    dialoog: !!v.dialoog, eigenAccount: typeof v.heeftWerk === 'function', onverklaard: !!v.onverklaard,
    velden, typvelden, opslaan: typeof v.opslaan === 'function' ? () => _werkvakOpslaan(vak) : null, lopend: !!vak.lopend,
  };
}), { onverklaard: () => _onverklaard.slice() });
// ---------------------------------------------------------------------------------------
// The page begun afresh
//
// A screen whose content must leave nothing behind in the page's process, also not in memory
// the page freed (the notes once locked), has the program end the page's renderer and load the
// page anew in a fresh one: `paginaVernieuwen(vragen)`. What the screen wants to find again it
// has put in session storage first. No work goes without the user's say: with `vragen` the
// round of the window's close runs first (pending saves, then each area with work asks in its
// own words); without it the page stays as it is while one holds work or is saving. Resolves
// false when the page stays (work kept, outside the program's window, or the program could not
// begin afresh); otherwise the page goes and it never resolves. `onopgeslagenWerk(behalve)`
// tells whether any area holds work or is saving, but for those within or around the element
// `behalve` (the asking screen's own, whose work it saved); a secret typed (a code, a password)
// is no work that holds the page as it is, as the page begins afresh to let go of secrets.
const _inElkaar = (a, b) => !!(a && b && a.nodeType === 1 && b.nodeType === 1 && (a === b || a.contains(b) || b.contains(a)));
function onopgeslagenWerk(behalve) {
  return [..._werkvakken].some(v => (v.lopend || _werkvakVerlies(v) === 'werk') && !_inElkaar(behalve, _vakElement(v)));
}
async function paginaVernieuwen(vragen) {
  if (!invoke) return false;
  if (onopgeslagenWerk(null) && (!vragen || !(await _werkLatenGaan()))) return false;
  // The window's close guard does not hold the new load back.
  _sluitenMag = true;
  try { await invoke('__venster_vernieuwen', {}); } catch (e) { /* the page stays */ }
  _sluitenMag = false;
  return false;
}

// ---------------------------------------------------------------------------------------
// Own companies: the own-company columns show only when there is more than one.

let _bedrijven = null;
const _gridsVoorBedrijven = new Set();
function bedrijvenGeteld(n) {
  if (_bedrijven === n) return;
  _bedrijven = n;
  for (const g of _gridsVoorBedrijven) g.herschik();
}
const meerBedrijven = () => _bedrijven === null || _bedrijven > 1;
function peppolTeZien() {
  const aan = window.Modules && typeof Modules.aan === 'function' ? Modules.aan('peppol') : true;
  const mag = window.Gebruikers && typeof Gebruikers.mag === 'function' ? Gebruikers.mag('peppol', 1) : true;
  return !!(aan && mag);
}

// ---------------------------------------------------------------------------------------
// Grid: the list component of every screen.
//
// new Grid(element, {id, key, columns, footer, sort: {field, dir}, emptyText, onFocus, onOpen, rowClass(row)})
// (`emptyText` a text, or a function that gives the text at each drawing: an empty search is no empty list)
// A column: {field, title, type, width, was, align ('num' | 'c'), sum, hidden, html(row), als()};
// `html(row)` gives the cell's content as a VeiligHtml (a plain value is shown as text).
// The layout (visibility, width, order) is kept in localStorage "grid.<id>", the sort in
// "grid.<id>.sort".

const _uitlijning = k => (k.align === 'num' ? 'num' : k.align === 'c' ? 'c' : '');
const GETALSOORTEN = new Set(['date', 'aantal', 'money', 'int', 'pct', 'status', 'bool', 'num', 'getal']);

// A key whose plain order is that of a text under `collator` (Dutch, numbers by value, case
// and accents alike), for texts of only letters a-z, digits, space, '.' and '-' (which the
// collator orders as their codes do): lower case, each number led by a character that grows
// with its length, so that a longer number sorts after a shorter one. Null for any other
// text, and for a number with a leading zero (which the collator reads as the same number)
// or of more than 40 digits.
// One walk over the text's codes makes it: a key for each of many thousand rows is made before
// a sorted list's first paint, and a text without capitals or digits is its own key.
const _cijfer = c => c >= 48 && c <= 57;
function _snelSleutel(s) {
  const n = s.length;
  let hoofd = false, cijfers = false;
  for (let i = 0; i < n; ++i) {
    const c = s.charCodeAt(i);
    if (c >= 65 && c <= 90) hoofd = true;
    else if (_cijfer(c)) cijfers = true;
    else if (!(c >= 97 && c <= 122) && c !== 32 && c !== 45 && c !== 46) return null;
  }
  const l = hoofd ? s.toLowerCase() : s;
  if (!cijfers) return l;
  let uit = '';
  for (let i = 0; i < n;) {
    let j = i + 1;
    if (_cijfer(l.charCodeAt(i))) {
      while (j < n && _cijfer(l.charCodeAt(j))) ++j;
      if (j - i > 40 || (j - i > 1 && l.charCodeAt(i) === 48)) return null;
      uit += String.fromCharCode(0x2f + j - i);
    } else {
      while (j < n && !_cijfer(l.charCodeAt(j))) ++j;
    }
    uit += l.slice(i, j);
    i = j;
  }
  return uit;
}

function _celTekst(kol, rij) {
  const v = rij[kol.field];
  switch (kol.type) {
    case 'date': return fmtDate(v);
    case 'moment': return momentNl(v);
    case 'money': return fmtMoney(v, rij.Valuta || rij.valuta);
    case 'int': return intFmt(v);
    case 'aantal': return aantalFmt(v);
    case 'pct': return v === null || v === undefined || v === '' ? '' : _pct.format(Number(v)) + '%';
    case 'bool': return v ? '✓' : '';
    case 'status': return statusNaam(v, rij.StatusNaam || rij.statusNaam);
    default: return v === null || v === undefined ? '' : String(v);
  }
}

function closeChooser() {
  document.querySelectorAll('.grid-kiezer').forEach(el => el.remove());
}

class Grid {
  constructor(el, opties) {
    this.el = typeof el === 'string' ? $(el) : el;
    this.id = opties.id;
    this.key = opties.key;
    this.alleKolommen = opties.columns.map(k => ({ ...k }));
    this.footer = !!opties.footer;
    this.emptyText = opties.emptyText || '';
    this.onFocus = opties.onFocus || null;
    this.onOpen = opties.onOpen || null;
    this.rowClass = opties.rowClass || null;
    this.rows = [];
    this.view = [];
    this._vulBeurt = 0;  // the idle filling of texts that is current (`_tekstenVullen`)
    this._voetOud = true;  // the footer is not yet that of `view`
    this.focusedKey = null;
    this.filter = null;
    this.zoek = '';
    this.sort = opties.sort ? { ...opties.sort } : null;
    this._layoutLezen();
    if (this.alleKolommen.some(k => k.als)) _gridsVoorBedrijven.add(this);
    this.el.classList.add('grid');
    zetHtml(this.el, html`<div class="grid-scroll" tabindex="0"><table><thead></thead><tbody></tbody><tfoot></tfoot></table><div class="grid-leeg"></div></div>`);
    this.scroll = this.el.querySelector('.grid-scroll');
    this.thead = this.el.querySelector('thead');
    this.tbody = this.el.querySelector('tbody');
    this.tfoot = this.el.querySelector('tfoot');
    this.scroll.addEventListener('keydown', e => this._toets(e));
    // Only the rows in sight (and a few beside them) are drawn, with spacers for the rest:
    // laying out a table of many thousand rows takes the browser far longer than filtering,
    // sorting and summing them. Rows keep their place in `view` as data-i.
    this.rijHoogte = Grid.RIJHOOGTE;
    let gevraagd = false;
    const later = () => {
      if (gevraagd) return;
      gevraagd = true;
      requestAnimationFrame(() => { gevraagd = false; this._teken(); });
    };
    this.scroll.addEventListener('scroll', later);
    // A list in a holder that grows with it (a dialog, a settings page) is scrolled by that
    // holder: which rows are in sight changes with its scrolling too.
    const buiten = e => {
      if (!this.el.isConnected) { document.removeEventListener('scroll', buiten, true); return; }
      const doel = e.target === document ? document.documentElement : e.target;
      if (doel !== this.scroll && doel.contains && doel.contains(this.el)) later();
    };
    document.addEventListener('scroll', buiten, true);
    this.tbody.addEventListener('click', e => {
      const tr = e.target.closest('tr');
      if (tr && tr.dataset.i !== undefined) this._focus(this.view[Number(tr.dataset.i)], false, true);
    });
    this.tbody.addEventListener('dblclick', e => {
      const tr = e.target.closest('tr');
      if (tr && tr.dataset.i !== undefined && this.onOpen) this.onOpen(this.view[Number(tr.dataset.i)]);
    });
    this._excelKnop();
    this._kop();
  }

  _opslag() { return 'grid.' + this.id; }
  // The sort the grid `id` was left in: `standaard` when none was kept, null when it was left unsorted.
  static bewaardeSortering(id, standaard) {
    let s = null;
    try { s = JSON.parse(localStorage.getItem('grid.' + id + '.sort') || 'null'); } catch (e) { s = null; }
    if (s && typeof s.field === 'string' && (s.dir === 1 || s.dir === -1)) return s;
    return s === false ? null : standaard;
  }
  _layoutLezen() {
    let l = null;
    try { l = JSON.parse(localStorage.getItem(this._opslag()) || 'null'); } catch (e) { l = null; }
    if (Array.isArray(l)) {
      const perVeld = new Map(this.alleKolommen.map(k => [k.field, k]));
      const volgorde = [];
      for (const x of l) {
        const k = perVeld.get(x.field);
        if (!k) continue;
        perVeld.delete(x.field);
        if (typeof x.hidden === 'boolean') k.hidden = x.hidden;
        // A stored width that equals the column's former default follows the new default.
        if (typeof x.width === 'number' && !(k.was && x.width === k.was)) k.width = x.width;
        volgorde.push(k);
      }
      this.alleKolommen = volgorde.concat([...perVeld.values()]);
    }
    this.sort = Grid.bewaardeSortering(this.id, this.sort);
  }
  _layoutBewaren() {
    try {
      localStorage.setItem(this._opslag(), JSON.stringify(this.alleKolommen.map(k => ({ field: k.field, hidden: !!k.hidden, width: k.width }))));
      localStorage.setItem(this._opslag() + '.sort', JSON.stringify(this.sort || false));
    } catch (e) { /* no storage */ }
  }
  get columns() { return this.alleKolommen.filter(k => !k.hidden && (!k.als || k.als())); }

  _kop() {
    const kol = this.columns;
    zetHtml(this.thead, html`<tr>${kol.map(k => {
      const pijl = this.sort && this.sort.field === k.field ? (this.sort.dir === 1 ? ' ▲' : ' ▼') : '';
      const breedte = k.width ? 'width:' + Number(k.width) + 'px' : null;
      return html`<th data-f="${k.field}" class="${_uitlijning(k)}" style="${breedte}">${k.title ?? ''}${pijl}</th>`;
    })}</tr>`);
    this.thead.querySelectorAll('th').forEach(th => {
      th.onclick = () => {
        const f = th.dataset.f;
        if (!this.sort || this.sort.field !== f) this.sort = { field: f, dir: 1 };
        else if (this.sort.dir === 1) this.sort = { field: f, dir: -1 };
        else this.sort = null;
        this._voorlopigWeg();
        this._layoutBewaren();
        this._bereken();
        this._kop();
        this._teken();
      };
    });
  }

  herschik() { this._kop(); this._bereken(); this._teken(); }

  // A cell's text is made when it is first needed (drawn, searched, exported) and kept with
  // its row until the list's data is set again: formatting every cell of many thousand rows
  // before the first paint took longer than reading them. After the paint, the texts of the
  // rest are made in the browser's idle time, so that the first letter typed in a search finds
  // them ready: a few milliseconds at a time, as an idle period may last 50 ms and a bridge
  // answer that comes meanwhile waits for the callback (with many thousand rows to fill, every
  // answer of the first seconds did).
  _tekst(r, k) {
    const teksten = r._t || (r._t = {});
    const v = teksten[k.field];
    return v !== undefined ? v : (teksten[k.field] = _celTekst(k, r));
  }
  _tekstenVullen() {
    const beurt = ++this._vulBeurt;
    if (typeof requestIdleCallback !== 'function') return;
    let i = 0;
    const stap = deadline => {
      if (beurt !== this._vulBeurt) return;
      const kol = this.columns, rijen = this.rows;
      const tot = performance.now() + Math.min(deadline.timeRemaining() - 1, 3);
      while (i < rijen.length && performance.now() < tot) {
        for (let j = 0; j < 20 && i < rijen.length; ++j, ++i) for (const k of kol) this._tekst(rijen[i], k);
      }
      if (i < rijen.length) requestIdleCallback(stap);
    };
    requestIdleCallback(stap);
  }

  // The rows a screen fills at once, of the many a screen has: how many the first paint draws.
  schermRijen() { return Grid.schermRijen(this.rijHoogte); }
  // The height of a row until the grid has measured one it drew.
  static RIJHOOGTE = 25;
  // The rows of a first screenful for rows `rijHoogte` high (before a grid has drawn any).
  static schermRijen(rijHoogte = Grid.RIJHOOGTE) { return Math.ceil((innerHeight || 900) / rijHoogte) + 20; }
  // The first screenful of a list whose whole rows follow with `setData`: `rows` are its first
  // rows in the order the grid shows them. `setTotalen({aantal, sommen: {field: sum}})` then
  // gives the whole list's count and sums, which the footer and the scroll height show
  // meanwhile. A search, filter or sort in between shows nothing until the whole rows are in;
  // "Naar Excel" waits for them.
  setVoorlopig(rows) {
    this.rows = Array.isArray(rows) ? rows : [];
    for (const r of this.rows) if (r._t) r._t = null;
    if (!this._heel) this._heel = new Promise(klaar => { this._heelKlaar = klaar; });
    this._voorlopig = { aantal: null, sommen: {}, geldig: true };
    this._bereken();
    this._teken();
  }
  setTotalen(totalen) {
    if (!this._voorlopig || !totalen) return;
    this._voorlopig.aantal = Number(totalen.aantal) || 0;
    this._voorlopig.sommen = totalen.sommen || {};
    this._voetOud = true;
    this._teken();
  }
  setData(rows) {
    if (this._voorlopig) {
      this._voorlopig = null;
      this._voetOud = true;
      const klaar = this._heelKlaar;
      this._heel = null;
      this._heelKlaar = null;
      if (klaar) klaar();
    }
    this.rows = Array.isArray(rows) ? rows : [];
    // Only rows that were drawn before carry texts; a fresh row gets none.
    for (const r of this.rows) if (r._t) r._t = null;
    this._bereken();
    this._teken();
    this._tekstenVullen();
  }
  setFilter(f) { this._voorlopigWeg(); this.filter = f || null; this._bereken(); this._teken(); }
  setSearch(tekst) { this._voorlopigWeg(); this.zoek = String(tekst || '').toLowerCase(); this._bereken(); this._teken(); }
  _voorlopigWeg() { if (this._voorlopig) this._voorlopig.geldig = false; }
  byKey(sleutel) { return this.view.find(r => r[this.key] === sleutel) || null; }
  setFocus(sleutel, forceer) {
    const r = this.byKey(sleutel);
    this._focus(r, !!forceer);
  }

  _bereken() {
    if (this._voorlopig && !this._voorlopig.geldig) { this.view = []; this._voetOud = true; return; }
    const kol = this.columns;
    let v = this.filter ? this.rows.filter(this.filter) : this.rows.slice();
    if (this.zoek) v = v.filter(r => kol.some(k => String(this._tekst(r, k)).toLowerCase().includes(this.zoek)));
    if (this.sort) {
      const k = this.alleKolommen.find(x => x.field === this.sort.field);
      if (k) {
        const getal = GETALSOORTEN.has(k.type);
        const d = this.sort.dir;
        if (k.type === 'date') {
          // Dates come as ISO text ("2024-03-01", perhaps with a time), whose order is that of
          // their characters; as numbers they were all 0 and a click kept the rows as they stood.
          const f = k.field;
          v.sort((a, b) => { const x = String(a[f] ?? ''), y = String(b[f] ?? ''); return (x < y ? -1 : x > y ? 1 : 0) * d; });
        } else if (getal) {
          v.sort((a, b) => ((Number(a[k.field]) || 0) - (Number(b[k.field]) || 0)) * d);
        } else {
          // The collator is most of a sort's time over many thousand rows: texts of plain
          // letters, digits, spaces, dots and hyphens are compared by a key made once per row
          // (the same order, ties included), the others by the collator. Ties keep their place.
          const teksten = v.map(r => String(r[k.field] ?? ''));
          const sleutels = teksten.map(_snelSleutel);
          const plek = teksten.map((_, i) => i);
          plek.sort((a, b) => {
            const x = sleutels[a], y = sleutels[b];
            const c = x !== null && y !== null ? (x < y ? -1 : x > y ? 1 : 0) : collator.compare(teksten[a], teksten[b]);
            return c * d || a - b;
          });
          v = plek.map(i => v[i]);
        }
      }
    }
    this.view = v;
    this._voetOud = true;
  }

  _teken(opnieuw) {
    const kol = this.columns, n = this.view.length, h = this.rijHoogte;
    // The rows in sight are those of the scroll area that the window shows: no more than the
    // window is high, whatever its holder lets the list grow to, and from where the list's own
    // scrolling or its holder's has come.
    const vak = this.scroll.getBoundingClientRect(), venster = innerHeight || 900;
    const zichtbaar = Math.min(vak.bottom, venster) - Math.max(vak.top, 0);
    const hoog = zichtbaar > 0 ? zichtbaar : Math.min(this.scroll.clientHeight || venster, venster);
    const zicht = Math.ceil(hoog / h) + 20;
    const boven = this.scroll.scrollTop + Math.max(0, -vak.top);
    // A first screenful stands for the whole list: its spacer below is as high as the rest,
    // and scrolled past its rows there is nothing to draw yet.
    const voorlopig = this._voorlopig && this._voorlopig.geldig && this._voorlopig.aantal !== null ? this._voorlopig : null;
    const totaal = voorlopig ? Math.max(n, voorlopig.aantal) : n;
    const a = voorlopig && Math.floor(boven / h) - 10 > Math.max(0, n - zicht) ? n : Math.max(0, Math.min(n - zicht, Math.floor(boven / h) - 10));
    const b = Math.min(n, a + zicht);
    const vul = px => html`<tr class="grid-vul" aria-hidden="true"><td colspan="${kol.length}" style="height:${px}px;padding:0;border:0"></td></tr>`;
    const regels = a > 0 ? [vul(a * h)] : [];
    for (let i = a; i < b; ++i) {
      const r = this.view[i];
      const klasse = [r[this.key] === this.focusedKey ? 'focus' : '', this.rowClass ? this.rowClass(r) || '' : ''].filter(Boolean).join(' ');
      regels.push(html`<tr data-i="${i}" class="${klasse || null}">${kol.map(k => {
        let inhoud;
        if (typeof k.html === 'function') inhoud = k.html(r);
        else if (k.type === 'status') inhoud = html`<span class="badge ${statusClass(r.CardStatus ?? r[k.field])}">${this._tekst(r, k)}</span>`;
        else inhoud = this._tekst(r, k);
        return html`<td class="${_uitlijning(k)}">${inhoud}</td>`;
      })}</tr>`);
    }
    if (b < totaal) regels.push(vul((totaal - b) * h));
    // A control of a row that had the focus goes with the row drawn anew (a scroll, a new view):
    // the focus then stays in the list rather than falling out of it, and out of a dialog.
    const hadFocus = this.tbody.contains(document.activeElement);
    zetHtml(this.tbody, html`${regels}`);
    if (hadFocus && !this.tbody.contains(document.activeElement)) this.scroll.focus({ preventScroll: true });
    this.el.querySelector('.grid-leeg').textContent = this.view.length || this._voorlopig ? '' : typeof this.emptyText === 'function' ? this.emptyText(this) : this.emptyText;
    // The footer sums the whole view: once for each new view, not at every scrolled frame.
    if (this._voetOud) {
      this._voetOud = false;
      if (this.footer && this._voorlopig && !voorlopig) {
        zetHtml(this.tfoot, html`<tr>${kol.map(() => html`<td></td>`)}</tr>`);
      } else if (this.footer) {
        zetHtml(this.tfoot, html`<tr>${kol.map((k, i) => {
          if (i === 0) return html`<td>${intFmt(voorlopig ? voorlopig.aantal : this.view.length)}×</td>`;
          if (!k.sum) return html`<td></td>`;
          const som = voorlopig ? Number(voorlopig.sommen[k.field]) || 0 : this.view.reduce((s, r) => s + (Number(r[k.field]) || 0), 0);
          // A sum is written as its column writes a cell: amounts as money, quantities as
          // quantities, counts as counts.
          const x = Math.round(som * 1000) / 1000;
          return html`<td class="num">${k.type === 'money' ? fmtMoney(som) : k.type === 'aantal' ? aantalFmt(x) : intFmt(x)}</td>`;
        })}</tr>`);
      } else {
        this.tfoot.replaceChildren();
      }
    }
    // The spacers need the real row height; measured once on the first drawn row.
    const eerste = this.tbody.querySelector('tr[data-i]');
    if (!opnieuw && eerste && eerste.offsetHeight && eerste.offsetHeight !== h) {
      this.rijHoogte = eerste.offsetHeight;
      this._teken(true);
    }
  }

  // `klik`: the row was chosen with the mouse (onFocus is told, as its second argument).
  _focus(r, scroll, klik = false) {
    if (r && scroll) {
      // A list drawn while its tab was hidden has not measured its rows yet: a scroll
      // position worked out with the guessed height would miss the row by a row per row above.
      const gemeten = this.tbody.querySelector('tr[data-i]');
      if (gemeten && gemeten.offsetHeight) this.rijHoogte = gemeten.offsetHeight;
      const i = this.view.indexOf(r), h = this.rijHoogte;
      const boven = i * h, vrij = this.scroll.clientHeight - this.thead.offsetHeight - this.tfoot.offsetHeight;
      if (boven < this.scroll.scrollTop) this.scroll.scrollTop = boven;
      else if (boven + h > this.scroll.scrollTop + vrij) this.scroll.scrollTop = boven + h - vrij;
      this._teken();
    }
    const sleutel = r ? r[this.key] : null;
    this.focusedKey = sleutel;
    this.tbody.querySelectorAll('tr.focus').forEach(tr => tr.classList.remove('focus'));
    if (r) {
      const i = this.view.indexOf(r);
      const tr = this.tbody.querySelector('tr[data-i="' + i + '"]');
      if (tr) {
        tr.classList.add('focus');
        if (scroll) tr.scrollIntoView({ block: 'nearest' });
      }
    }
    if (this.onFocus) this.onFocus(r || null, klik);
  }

  _toets(e) {
    if (!this.view.length) return;
    let i = this.view.findIndex(r => r[this.key] === this.focusedKey);
    const pagina = Math.max(1, Math.floor(this.scroll.clientHeight / 24) - 1);
    const ga = n => { e.preventDefault(); this._focus(this.view[Math.max(0, Math.min(this.view.length - 1, n))], true); };
    switch (e.key) {
      case 'ArrowDown': ga(i + 1); break;
      case 'ArrowUp': ga(i < 0 ? 0 : i - 1); break;
      case 'PageDown': ga(i + pagina); break;
      case 'PageUp': ga(i - pagina); break;
      case 'Home': ga(0); break;
      case 'End': ga(this.view.length - 1); break;
      case 'Enter':
        if (i >= 0 && this.onOpen) { e.preventDefault(); this.onOpen(this.view[i]); }
        break;
      default: break;
    }
  }

  openChooser(anker) {
    closeChooser();
    const el = document.createElement('div');
    el.className = 'grid-kiezer';
    zetHtml(el, html`${this.alleKolommen.filter(k => !k.als || k.als()).map(k =>
      html`<label><input type="checkbox" data-f="${k.field}"${k.hidden ? null : html` checked`}> ${k.title ?? k.field}</label>`)}`);
    el.querySelectorAll('input').forEach(inp => {
      inp.onchange = () => {
        const k = this.alleKolommen.find(x => x.field === inp.dataset.f);
        if (k) k.hidden = !inp.checked;
        this._layoutBewaren();
        this.herschik();
      };
    });
    document.body.appendChild(el);
    const r = (anker || this.el).getBoundingClientRect();
    el.style.left = Math.max(4, Math.min(r.left, innerWidth - 260)) + 'px';
    el.style.top = (r.bottom + 4) + 'px';
    setTimeout(() => document.addEventListener('mousedown', function weg(e) {
      if (!el.contains(e.target)) { el.remove(); document.removeEventListener('mousedown', weg); }
    }), 0);
  }

  // "Naar Excel…" after a toolbar button whose translation key begins "Kolommen|".
  _excelKnop() {
    const balk = this.el.previousElementSibling;
    const knoppen = balk ? balk.querySelectorAll('[data-t^="Kolommen|"]') : [];
    if (!knoppen.length || !invoke) return;
    const knop = document.createElement('button');
    knop.className = 'btn small';
    knop.textContent = t('Naar Excel…', 'To Excel…', 'Nach Excel…');
    knop.onclick = () => this.naarExcel(balk);
    knoppen[0].after(knop);
  }

  async naarExcel(balk) {
    if (this._heel) await this._heel;
    if (!this.view.length) { toast(t('Er staat niets in de lijst.', 'The list is empty.', 'Die Liste ist leer.')); return; }
    const kop = balk ? (balk.querySelector('h1,h2,h3,.titel') || {}).textContent || '' : '';
    const titel = (kop || this.id || 'Export').trim();
    const kol = this.columns;
    const soort = k => (k.type === 'date' ? 'datum' : k.type === 'money' ? 'geld' : ['int', 'aantal', 'pct'].includes(k.type) ? 'getal' : 'tekst');
    const rijen = this.view.map(r => kol.map(k => {
      const v = r[k.field];
      if (k.type === 'date') return v && Number(v) >= 2 ? dagNaarIso(v) : null;
      if (['money', 'int', 'aantal', 'pct'].includes(k.type)) return v === null || v === undefined || v === '' ? null : Number(v);
      return this._tekst(r, k);
    }));
    // The footer's sums as the workbook's own bold row.
    if (this.footer && kol.some(k => k.sum)) {
      rijen.push({ vet: true, cellen: kol.map((k, i) => (i === 0 ? t('Totaal', 'Total', 'Summe') : k.sum ? this.view.reduce((s, r) => s + (Number(r[k.field]) || 0), 0) : null)) });
    }
    const werkmap = {
      bladen: [{
        naam: titel.slice(0, 31),
        kolommen: kol.map(k => ({ titel: k.title ?? k.field, soort: soort(k), breedte: Math.max(6, Math.round((k.width || 80) / 7)) })),
        rijen,
      }],
    };
    try {
      const naam = titel + ' ' + vandaag();
      const gekozen = await invoke('excel_bewaar', { naam, werkmap, taal: TAAL });
      if (gekozen) toast(t('Opgeslagen: {p}', 'Saved: {p}', 'Gespeichert: {p}', { p: gekozen }), 4000);
    } catch (e) {
      showError(e);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Tabs, dialogs and keys

const Schermen = {};  // tab name -> the screen module (filled by the screen scripts)

// Only the tab strip's buttons are tabs: a dialog's own tabs (the exchange dialog's, bulk
// mail's) carry `data-tab` too and must not switch the screen behind them.
function huidigeTab() {
  const knop = document.querySelector('#tabs [data-tab].actief');
  return knop ? knop.dataset.tab : null;
}
// A narrow window cuts off the end of the tab strip: the screen shown keeps its tab in view,
// also when the tab appears only later (a screen shows its tab once its settings are read)
// and when the window is made narrower.
const tabWaker = typeof ResizeObserver === 'function' ? new ResizeObserver(() => actieveTabInBeeld()) : null;
function actieveTabInBeeld() {
  const knop = document.querySelector('#tabs [data-tab].actief');
  if (knop && knop.offsetParent && typeof knop.scrollIntoView === 'function') knop.scrollIntoView({ block: 'nearest', inline: 'nearest' });
}
function actieveTabVolgen(knop) {
  if (tabWaker) {
    tabWaker.disconnect();
    tabWaker.observe(knop);
    if ($('tabs')) tabWaker.observe($('tabs'));
  }
  actieveTabInBeeld();
}
function toonTab(naam) {
  const knop = document.querySelector('#tabs [data-tab="' + naam + '"]');
  if (!knop) return;
  schermKlaarmaken(naam);
  document.querySelectorAll('#tabs [data-tab]').forEach(k => k.classList.toggle('actief', k === knop));
  actieveTabVolgen(knop);
  document.querySelectorAll('main.tab').forEach(m => { m.hidden = m.id !== naam; });
  try { localStorage.setItem('tab', naam); } catch (e) { /* no storage */ }
  const scherm = schermVan(naam);
  if (scherm && typeof scherm.getoond === 'function') scherm.getoond();
}
// A screen's set-up that lays out its page: its grid, its fields, their first drawing. A hidden
// screen needs none of it while the page loads, where every grid drawn made the browser lay
// out the page once more before the first screen's rows, so a screen registers it here
// (`schermOpbouwen`, once, under its tab's name) and it runs once, when the screen is first
// needed: its tab shown (`toonTab`) or a call from another screen (`schermKlaarmaken`, or a
// function wrapped by `schermKlaarVoor`). Not in the idle time after the start: a page being
// built there made the user's first action wait for it. The tab's button and its `main` are
// made at load, as before.
const _opbouw = new Map();
function schermOpbouwen(naam, bouw) {
  _opbouw.set(String(naam), bouw);
}
function schermKlaarmaken(naam) {
  const bouw = _opbouw.get(naam);
  if (!bouw) return;
  _opbouw.delete(naam);
  try { bouw(); } catch (e) { console.error(naam, e); }
}
const schermKlaarVoor = (naam, f) => function (...args) { schermKlaarmaken(naam); return f.apply(this, args); };

// A screen's tab: its button in the tab strip and its hidden <main class="tab {klasse}">,
// which the screen then fills.
function schermTab(naam, titel, klasse) {
  const knop = document.createElement('button');
  knop.className = 'tab';
  knop.dataset.tab = naam;
  knop.textContent = titel;
  $('tabs').appendChild(knop);
  const main = document.createElement('main');
  main.className = 'tab ' + klasse;
  main.id = naam;
  main.hidden = true;
  document.body.insertBefore(main, $('schermen') || $('voet'));
  return main;
}
function schermVan(naam) {
  if (Schermen[naam]) return Schermen[naam];
  const globaal = naam.charAt(0).toUpperCase() + naam.slice(1);
  return window[globaal] || null;
}
// A dialog is open.
const dialoogOpen = () => Dialoog.aantal > 0;

// Help: the topic of the dialog on top (by its class), else the visible tab.
const HULP_DIALOGEN = [
  ['etikdlg', 'etiketten'],
  ['pakdlg', 'pakbon-magazijnbon-werkbon'],
  ['verbdlg', 'hoofdcomputer-en-werkplekken'],
];
function hulp() {
  if (!invoke) return;
  let onderwerp = null;
  const boven = Dialoog.boven() ? Dialoog.boven().element : null;
  if (boven) {
    for (const [klasse, o] of HULP_DIALOGEN) if (boven.classList.contains(klasse) || boven.querySelector('.' + klasse)) onderwerp = o;
    if (!onderwerp && boven.dataset.hulp) onderwerp = boven.dataset.hulp;
  }
  const tab = huidigeTab();
  const args = { taal: TAAL };
  if (onderwerp) {
    args.onderwerp = onderwerp;
    if (tab && tab !== onderwerp) args.terug = tab;
  } else if (tab) {
    args.onderwerp = tab;
  }
  invoke('hulp_openen', args).catch(e => toast(String(e), 5000));
}

document.addEventListener('keydown', e => {
  if (e.key === 'F1') { e.preventDefault(); hulp(); return; }
  if (dialoogOpen()) return;
  const tab = huidigeTab();
  const scherm = tab ? schermVan(tab) : null;
  if (scherm && typeof scherm.toets === 'function') scherm.toets(e);
});

document.addEventListener('click', e => {
  const knop = e.target.closest('#tabs [data-tab]');
  if (knop) toonTab(knop.dataset.tab);
});

// A link of the page opens nothing beside the window: a middle, Ctrl, Shift, Alt or Meta
// click, which a browser takes as "in a new tab", "in a new window" or "save", does what the
// plain click does. The browser never sees it; its links lead nowhere a browser could go.
function _linkKlikGewoon(e) {
  const anders = e.type === 'auxclick' ? e.button === 1 : e.button === 0 && (e.ctrlKey || e.shiftKey || e.altKey || e.metaKey);
  if (!anders) return;
  const link = e.composedPath().find(n => n instanceof Element && n.matches('a[href], area[href]'));
  if (!link) return;
  e.preventDefault();
  e.stopImmediatePropagation();
  link.click();
}
document.addEventListener('click', _linkKlikGewoon, true);
document.addEventListener('auxclick', _linkKlikGewoon, true);

// ---------------------------------------------------------------------------------------
// Events of the back end

// The status line of a workstation whose main computer stopped answering names the main
// computer once: a reason that names it itself ("De hoofdcomputer is niet bereikbaar. …") is
// said as it is, any other after "Geen verbinding met de hoofdcomputer: ", and without a
// reason that there is no connection.
const _NOEMT_HOOFD = /hoofdcomputer|main computer|hauptcomputer/i;
function offlineTekst(fout) {
  const reden = String(fout ?? '').trim();
  if (!reden) return t('Geen verbinding met de hoofdcomputer.', 'No connection with the main computer.', 'Keine Verbindung zum Hauptcomputer.');
  if (_NOEMT_HOOFD.test(reden)) return reden;
  return t('Geen verbinding met de hoofdcomputer: {f}', 'No connection with the main computer: {f}', 'Keine Verbindung zum Hauptcomputer: {f}', { f: reden });
}
luister('veldorix', p => {
  if (!p) return;
  if (p.soort === 'offline') statusTekst(offlineTekst(p.fout));
  // With the connection screen, it decides: a workstation that is still waiting for its main
  // computer loads nothing yet.
  if (p.soort === 'online') { statusTekst(''); if (!window.Net) laadAlles(); }
  if (p.soort === 'reset') laadAlles();
  document.dispatchEvent(new CustomEvent('veldorix', { detail: p }));
});
for (const naam of ['reeks', 'backup', 'crashrapport', 'import']) {
  luister(naam, p => document.dispatchEvent(new CustomEvent(naam, { detail: p })));
}

// ---------------------------------------------------------------------------------------
// Start-up

// The customers' list, the first screen's: the order its grid starts in, and the question for
// a first screenful of it in a given order (null: unsorted), as its screen asks it and as the
// start asks it ahead.
const KLANTEN_SORTERING = { field: 'Bedrijfsnaam', dir: 1 };
const eersteSchermVraag = (rijen, sort) => ({ eerste: rijen, ...(sort ? { sorteer: { veld: sort.field, richting: sort.dir } } : {}) });

// Reloads everything of the window: modules, the customer list, the dashboard. `eersteRijen`,
// if given, is called once the customers' first rows are in their grid (a first screenful, or
// the whole list), or the list could not be read.
async function laadAlles(eersteRijen) {
  try {
    if (window.Modules && typeof Modules.laad === 'function') await Modules.laad();
  } catch (e) { showError(e); }
  if (typeof window.reloadKlanten === 'function') {
    try { await window.reloadKlanten(undefined, eersteRijen); } catch (e) { showError(e); }
  }
  schermenStarten();
}
// The screens that read their own data at every load: the dashboard, the calendar's reminders,
// the approvals. At the start, those whose scripts come in after the first screen's rows start
// when their scripts have run.
function schermenStarten() {
  if (window.Dashboard && typeof Dashboard.start === 'function') {
    try { Dashboard.start(); } catch (e) { console.error(e); }
  }
  if (window.AgendaHerinnering && typeof AgendaHerinnering.start === 'function') {
    const mag = window.Gebruikers && typeof Gebruikers.mag === 'function' ? Gebruikers.mag('agenda', 1) : true;
    if (mag) { try { AgendaHerinnering.start(); } catch (e) { console.error(e); } }
  }
  if (window.Akkoord && typeof Akkoord.start === 'function') { try { Akkoord.start(); } catch (e) { console.error(e); } }
}

// The start's first questions: the connection, the sign-in, the modules and the customers' list
// (its first screenful, its footer, its whole) that the start asks before the first screen shows
// its rows. None of them depends on what the screen scripts do, so they are asked as soon as the
// page starts, while those scripts still load, and the first call of each during the start
// takes its answer instead of asking again (the same name and arguments, once). Only what a
// start on this computer's own database surely asks is asked ahead: a workstation's questions
// go to its main computer, which may not answer yet, and the data waits for a sign-in that is
// needed. An early failure is asked again when it is called for; any notice of the back end and
// the end of the start drop what is left, so that no answer older than a change is ever taken.
const _startAntwoorden = new Map();
let _startOpen = false;
let _startLuisteraar = null;
const _startSleutel = (naam, args) => naam + '\n' + JSON.stringify(args === undefined ? {} : args);
function _startVraag(naam, args) {
  const wat = naam === 'call' ? args.cmd : naam;
  const antwoord = bezigTot(window.veldorix.invoke(naam, args), wat);
  const vraag = { antwoord, wat, binnen: false };
  antwoord.then(() => { vraag.binnen = true; }, () => {});
  _startAntwoorden.set(_startSleutel(naam, args), vraag);
  return antwoord;
}
// What the start asked ahead of opdracht `cmd` with `args` and has not handed over yet: null,
// or whether its answer is in. A list whose whole the start asked for need not be read a
// screenful first when that whole is in already, or comes in first.
function startVooraf(cmd, args = {}) {
  const vraag = _startAntwoorden.get(_startSleutel('call', { cmd, args, taal: TAAL }));
  return vraag ? { binnen: vraag.binnen } : null;
}
function startAntwoord(naam, args, opties) {
  if (!_startAntwoorden.size) return null;
  const sleutel = _startSleutel(naam, args);
  const vooraf = _startAntwoorden.get(sleutel);
  if (!vooraf) return null;
  _startAntwoorden.delete(sleutel);
  return vooraf.antwoord.catch(() => bezigTot(window.veldorix.invoke(naam, args, opties), vooraf.wat));
}
function startAntwoordenVergeten() {
  _startOpen = false;
  if (_startLuisteraar) { _startLuisteraar(); _startLuisteraar = null; }
  for (const { antwoord } of _startAntwoorden.values()) antwoord.catch(() => {});
  _startAntwoorden.clear();
}
function startVragenStellen() {
  if (!invoke) return;
  _startOpen = true;
  _startLuisteraar = luister('veldorix', startAntwoordenVergeten);
  const call = cmd => _startVraag('call', { cmd, args: {}, taal: TAAL });
  const verder = f => v => { if (_startOpen) f(v); };
  _startVraag('verbinding', { taal: TAAL }).then(verder(v => {
    if (!v || v.dbWeg || v.fout || !['alleen', 'hoofd'].includes(v.modus)) return;
    call('aanmelding').then(verder(a => {
      if (!a || (a.nodig && !a.aangemeld)) return;
      call('modules');
      // The customers' first screenful in the order their grid was left in, their footer's count
      // and sums, and then their whole list, which on a large file takes seconds (the back end
      // lets the two asked before it go first).
      _startVraag('call', { cmd: 'klanten', args: eersteSchermVraag(Grid.schermRijen(), Grid.bewaardeSortering('klanten', KLANTEN_SORTERING)), taal: TAAL });
      _startVraag('call', { cmd: 'klanten', args: { eerste: 0, totalen: true }, taal: TAAL });
      call('klanten');
    }), () => {});
  }), () => {});
}

// The screen scripts in the order they run: those of SCHERMSCRIPTS, then the others by name.
async function schermscriptsLezen() {
  let aanwezig = [];
  try { aanwezig = await (await fetch('ui-bestanden.json')).json(); } catch (e) { aanwezig = []; }
  const set = new Set(aanwezig);
  const volgorde = SCHERMSCRIPTS.filter(n => set.has(n));
  for (const n of aanwezig.filter(n => n.endsWith('.js') && n !== 'app.js' && n !== 'crash.js' && !SCHERMSCRIPTS.includes(n)).sort()) volgorde.push(n);
  return volgorde;
}
// Runs `namen` in their order. All of them are asked for at once and run in this order as they
// come in: a script added with async off runs after those added before it, whatever finishes
// loading first. One that fails to load is passed over, as before.
function schermscriptsDraaien(namen) {
  return Promise.all(namen.map(naam => new Promise(klaar => {
    const s = document.createElement('script');
    s.src = naam;
    s.async = false;
    s.onload = s.onerror = () => klaar();
    document.body.appendChild(s);
  })));
}
// The first screen needs the shell's own screens and its own scripts, not the 40 others: the
// start shows its rows with the scripts up to the last one it needs (by the screen the start
// will show), and the others follow once those rows are drawn. Only the customers' screen, the
// first of a new window, starts so: its documents list under it is the last script it needs.
// Any other first screen waits for every script, as its page may use any of them at once.
const EERSTE_SCHERM = { klanten: 'facturen.js' };
// The tab the window was left on (null without one, or without storage).
function bewaardeTab() {
  try { return localStorage.getItem('tab'); } catch (e) { return null; }
}
function eersteSchermscripts(volgorde) {
  const scherm = bewaardeTab() || 'klanten';
  const i = EERSTE_SCHERM[scherm] ? volgorde.indexOf(EERSTE_SCHERM[scherm]) : -1;
  return i < 0 ? { scherm: null, namen: volgorde } : { scherm, namen: volgorde.slice(0, i + 1) };
}
// Once the page as it stands is on the screen: in the frame after the one that draws it
// (frames, not a timer or a message, which a page whose clock stands still does not run), or at
// the latest after `ms`, as the browser draws no frames for a window out of sight.
const tweeBeelden = (ms = 200) => new Promise(klaar => {
  requestAnimationFrame(() => requestAnimationFrame(() => klaar()));
  setTimeout(klaar, ms);
});
// The same, and after the page's load, so that the load marks the first screen in rather than
// waiting for every script added after it.
const naHetBeeld = () => new Promise(klaar => {
  if (document.readyState === 'complete') tweeBeelden().then(klaar);
  else window.addEventListener('load', () => tweeBeelden().then(klaar), { once: true });
});

// The start has done what it does: with its data loaded, or stopped until the user acts (a
// database that is gone, a workstation without its main computer).
function startKlaar() {
  startAntwoordenVergeten();
  window.vzKlaar = true;
  document.dispatchEvent(new CustomEvent('vz-klaar'));
}

// The tab the start shows: the one the window was left on, while it may be seen, else the first.
function starttab() {
  let tab = bewaardeTab();
  const eerste = document.querySelector('[data-tab]');
  const verborgen = n => { const k = document.querySelector('[data-tab="' + n + '"]'); return !k || k.classList.contains('recht-uit'); };
  if (tab && verborgen(tab) && window.Gebruikers && typeof Gebruikers.eersteTab === 'function') tab = Gebruikers.eersteTab();
  if (tab && document.querySelector('[data-tab="' + tab + '"]')) return tab;
  return eerste ? eerste.dataset.tab : null;
}

async function start() {
  startVragenStellen();
  const volgorde = await schermscriptsLezen();
  const vooraan = eersteSchermscripts(volgorde);
  await schermscriptsDraaien(vooraan.namen);
  // The scripts after the first screen's, once; counted as pending until they have run. Those
  // that come in after the sign-in and the data get the rights, the modules and their starts then.
  let rest = null, gestart = false;
  const restLaden = () => rest || (rest = bezigTot(schermscriptsDraaien(volgorde.slice(vooraan.namen.length)), 'schermscripts').then(() => {
    if (!gestart || vooraan.namen.length === volgorde.length) return;
    if (window.Gebruikers && typeof Gebruikers.pas === 'function') { try { Gebruikers.pas(); } catch (e) { console.error(e); } }
    schermenStarten();
  }));
  const klaar = async () => { await restLaden(); startKlaar(); };
  // A workstation's first answer of its main computer is the sign-in's, which then does not ask again.
  let aanmelding;
  if (window.Net && typeof Net.start === 'function') {
    let verder = true;
    try { verder = await Net.start(); } catch (e) { showError(e); }
    if (verder === false) { await klaar(); return; }
    // A linked workstation asks its main computer, which may keep it waiting: nothing of its
    // start is asked ahead, and its screens are all there before it asks.
    if (typeof Net.hoofd === 'function' && Net.hoofd()) await restLaden();
    if (typeof Net.verbinden === 'function') {
      try { aanmelding = await Net.verbinden(); } catch (e) { showError(e); }
    }
  } else if (invoke) {
    // Without the connection screen: show why there is no data, if so.
    try {
      const v = await invoke('verbinding', { taal: TAAL });
      // The chosen database is gone: the welcome screen lets the user choose, nothing loads.
      if (v && v.dbWeg && window.Welkom && typeof Welkom.dbWeg === 'function') { Welkom.dbWeg(v.dbWeg); await klaar(); return; }
      if (v && v.fout) showError(v.fout);
    } catch (e) { showError(e); }
  }
  // Sign-in comes before any screen loads its data.
  if (window.Gebruikers && typeof Gebruikers.start === 'function') {
    try { await Gebruikers.start(aanmelding); } catch (e) { showError(e); }
  }
  // Another first screen than the one the scripts were run for, or one the rights hide while no
  // other tab is there yet, needs every script first.
  const alleScriptsNodig = tab => tab !== vooraan.scherm || !!document.querySelector('#tabs [data-tab="' + tab + '"].recht-uit');
  // The first screen shows as soon as its first rows are in; the rest of its list comes behind them.
  let vroeg = null;
  await laadAlles(() => {
    const tab = starttab();
    if (vroeg === null && tab && !alleScriptsNodig(tab)) { vroeg = tab; toonTab(tab); }
  });
  gestart = true;
  let tab = vroeg || starttab();
  if (!vroeg) {
    if (alleScriptsNodig(tab)) { await restLaden(); tab = starttab(); }
    if (tab) toonTab(tab);
  }
  const laterGeladen = !rest;
  if (laterGeladen) { await naHetBeeld(); await restLaden(); }
  await rest;
  if (window.NieuweVersie && typeof NieuweVersie.start === 'function') NieuweVersie.start();
  if (window.Ingepland && typeof Ingepland.start === 'function') Ingepland.start();
  // Ready once the page is drawn with all that the later scripts added (every tab, its page):
  // that style and layout is then done, not left for the user's first action to wait for.
  if (laterGeladen) await naHetBeeld();
  startKlaar();
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
else start();
