// The settings tab: left the list of sections, right the chosen section's panel. Holds the
// frame (`Instellingen`), the general panel, the preference panels and the services the
// document editor and the customer window take from them (`Voorkeuren`), and the standard
// texts panel (`Teksten`). Panels of other subsystems join the list when their script is there.
'use strict';

// A small element builder shared by the settings panels: texts always go in as text.
const instEl = el;

// The zoom of a document page of 860 px wide into a frame, kept between 0.35 and 1.
function instVoorbeeldZoom(frame) {
  try {
    const doc = frame.contentDocument;
    if (!doc || !doc.documentElement) return;
    const z = Math.min(1, Math.max(0.35, (frame.clientWidth - 16) / 860));
    doc.documentElement.style.zoom = String(z);
  } catch (e) { /* a frame without same-origin access keeps its own size */ }
}

// Puts a document's HTML into a sandboxed frame (no scripts run in it), keeps the scroll
// position across refreshes and zooms it to the frame's width.
function instVoorbeeldTonen(frame, html) {
  let y = 0;
  try { y = frame.contentWindow ? frame.contentWindow.scrollY : 0; } catch (e) { y = 0; }
  frame.dataset.scroll = String(y || Number(frame.dataset.scroll || 0));
  frame.onload = () => {
    instVoorbeeldZoom(frame);
    try { frame.contentWindow.scrollTo(0, Number(frame.dataset.scroll || 0)); } catch (e) { /* see above */ }
  };
  frame.srcdoc = html;
}

const Instellingen = (() => {
  const css = document.createElement('style');
  css.textContent = `
#instellingen { display: flex; gap: 0; padding: 0; height: calc(100vh - 66px); }
#instellingen[hidden] { display: none; }
.inst-lijst { width: 210px; flex: none; border-right: 1px solid var(--lijn); background: var(--paneel); padding: 8px 0; overflow: auto; }
.inst-lijst button { display: block; width: 100%; text-align: left; border: 0; background: none; padding: 7px 14px; cursor: pointer; font: inherit; color: var(--tekst); position: relative; }
.inst-lijst button.actief { background: var(--focus); font-weight: bold; }
.inst-lijst button.gewijzigd::after { content: '●'; color: var(--oranje); position: absolute; right: 10px; }
.inst-paneel { flex: 1; overflow: auto; padding: 12px 18px; }
.inst-paneel h2 { margin: 0 0 4px; font-size: 18px; }
.inst-paneel .kaart { background: var(--paneel); border: 1px solid var(--lijn); border-radius: 8px; padding: 10px 14px; margin: 10px 0; }
.inst-paneel .kaart h3 { margin: 0 0 6px; font-size: 14px; }
.inst-paneel .uitleg, .inst-paneel .noot { color: var(--zacht); margin: 2px 0 8px; }
.inst-paneel label.vink { display: block; margin: 4px 0; }
.inst-paneel .badge-nieuw { font-size: 10px; background: var(--focus); border-radius: 999px; padding: 0 6px; margin-left: 6px; color: var(--zacht); }
.inst-balk { display: flex; gap: 8px; align-items: center; margin: 10px 0; position: sticky; bottom: 0; background: var(--bg); padding: 6px 0; }
.inst-voorbeeld { width: 100%; height: 520px; border: 1px solid var(--lijn); border-radius: 6px; background: #fff; }
.inst-taal button.actief { background: var(--accent); color: #fff; }
.chip { display: inline-block; background: var(--focus); border-radius: 999px; padding: 1px 8px; margin: 2px; cursor: grab; }
.chip .weg { border: 0; background: none; cursor: pointer; margin-left: 4px; color: var(--zacht); }
.adresregel { display: flex; align-items: center; gap: 4px; border: 1px dashed var(--lijn); border-radius: 6px; padding: 3px 6px; margin: 3px 0; min-height: 28px; flex-wrap: wrap; }
.inst-tabs button.actief { background: var(--focus); font-weight: bold; }
.inst-botsing { width: 560px; max-width: calc(100vw - 24px); }
.inst-botsing-rij { display: flex; flex-wrap: wrap; gap: 6px; align-items: center; margin: 8px 0; }
.inst-botsing-rij b { flex: 0 0 100%; }
.inst-botsing-rij .inst-kant { max-width: 100%; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; text-align: left; }
.inst-botsing-rij .inst-kant[aria-pressed="true"] { background: var(--accent); border-color: var(--accent); color: #fff; }
.inst-tabel { border-collapse: collapse; }
.inst-tabel td, .inst-tabel th { padding: 3px 10px; border-bottom: 1px solid var(--lijn); text-align: left; }
.tekst-lijst { width: 220px; flex: none; }
.tekst-lijst button { display: block; width: 100%; text-align: left; }
.tekst-lijst button.actief { background: var(--focus); }
textarea.tekstveld { width: 100%; min-height: 90px; font: inherit; }
:root[data-schema="oceaan"] { --accent: #0f6b8a; --focus: #e5eff2; --bg: #f3f6f8; }
:root[data-schema="groen"] { --accent: #1f7a4d; --focus: #e6f0eb; --bg: #f4f7f7; }
:root[data-schema="paars"] { --accent: #6a3fb8; --focus: #efeaf7; --bg: #f5f5f9; }
:root[data-schema="bordeaux"] { --accent: #9d174d; --focus: #f4e5eb; --bg: #f7f4f7; }
:root[data-schema="koper"] { --accent: #b45309; --focus: #f7ece4; --bg: #f7f6f5; }
:root[data-schema="grafiet"] { --accent: #3b4a5e; --focus: #e9ebed; --bg: #f4f6f7; }
:root[data-schema="donker"] { --accent: #3f80d8; --focus: #1e2228; --bg: #15181d; --paneel: #1f232b; --tekst: #e6e8ec; --zacht: #9aa1ad; --lijn: #343a46; }
`;
  document.head.appendChild(css);

  // Section, panel element, its name, and its page script's module (none while its script is
  // not there; those of this file join at its end). Each module gives its page's declaration of its work as `werk` (see `werkvak`
  // in the shell: its own account of unsaved work, its save, its work fields), or `werk: false`
  // for a page that holds none.
  const SECTIES = [
    ['algemeen', 'instAlgemeen', ['Algemeen', 'General', 'Allgemein'], () => window.Algemeen],
    ['bedrijf', 'instBedrijf', ['Bedrijfsgegevens', 'Company details', 'Firmendaten'], () => window.Bedrijf],
    ['teksten', 'instTeksten', ['Teksten', 'Texts', 'Texte'], () => window.Teksten],
    ['email', 'instEmail', ['E-mail', 'Email', 'E-Mail'], () => window.MailInst],
    ['herinneringen', 'instHer', ['Herinneringen', 'Reminders', 'Erinnerungen'], () => window.Herinneringen],
    ['backup', 'instBackup', ['Backup', 'Backup', 'Backup'], () => window.Backup],
    ['mollie', 'instMollie', ['Betaallinks', 'Payment links', 'Zahlungslinks'], () => window.Mollie],
    ['peppol', 'instPeppol', ['PEPPOL', 'PEPPOL', 'PEPPOL'], () => window.PeppolInst],
    ['woocommerce', 'instWoo', ['Webwinkel', 'Web shop', 'Webshop'], () => window.Woo],
    ['documenten', 'instDoc', ['Documenten', 'Documents', 'Dokumente'], () => window.Voorkeuren && Voorkeuren.paneel('documenten')],
    ['nummering', 'instNum', ['Nummering', 'Numbering', 'Nummerierung'], () => window.Voorkeuren && Voorkeuren.paneel('nummering')],
    ['invoer', 'instInv', ['Invoer', 'Entry', 'Eingabe'], () => window.Voorkeuren && Voorkeuren.paneel('invoer')],
    ['productinst', 'instProdInst', ['Producten', 'Products', 'Produkte'], () => window.Voorkeuren && Voorkeuren.paneel('productinst')],
    ['klantinst', 'instKlantInst', ['Klanten', 'Customers', 'Kunden'], () => window.Voorkeuren && Voorkeuren.paneel('klantinst')],
    ['modules', 'instModules', ['Modules', 'Modules', 'Module'], () => window.Modules],
    ['gebruikers', 'instGebruikers', ['Gebruikers', 'Users', 'Benutzer'], () => window.Gebruikers],
    ['sjablonen', 'instSjab', ['Sjablonen en logo’s', 'Templates and logos', 'Vorlagen und Logos'], () => window.Sjablonen],
  ];
  const tt = d => t(d[0], d[1], d[2]);
  let huidige = null;
  let gebouwd = false;
  const werkvakken = new Map();  // section -> the page's declaration with the shell

  // The frame, once; then the sections whose scripts have come since.
  function bouw() {
    if (gebouwd) { aanvullen(); return; }
    gebouwd = true;
    const tabs = $('tabs');
    if (tabs && !tabs.querySelector('[data-tab="instellingen"]')) {
      tabs.append(instEl('button', { 'data-tab': 'instellingen', type: 'button', tekst: t('Instellingen', 'Settings', 'Einstellungen') }));
    }
    let main = $('instellingen');
    if (!main) {
      main = instEl('main', { klasse: 'tab', id: 'instellingen', hidden: true });
      ($('schermen') || document.body).append(main);
    }
    const panelen = instEl('div', { klasse: 'inst-paneel', id: 'instPanelen' });
    // After the page's own handlers (on the element itself) have taken what was done.
    for (const soort of ['input', 'change', 'click']) panelen.addEventListener(soort, () => merken());
    main.replaceChildren(instEl('nav', { klasse: 'inst-lijst', id: 'instLijst' }), panelen);
    aanvullen();
  }

  // The sections whose screen script is there. A script that loads after this one (its name
  // sorts after the list of the shell) joins when the settings are next shown, in its place.
  function aanvullen() {
    const lijst = $('instLijst'), panelen = $('instPanelen');
    if (!lijst || !panelen) return;
    let na = null;  // the button of the last section present so far
    for (const [s, paneel, naam, module] of SECTIES) {
      let knop = lijst.querySelector('[data-sectie="' + s + '"]');
      if (!knop && module()) {
        knop = instEl('button', { type: 'button', 'data-sectie': s, tekst: tt(naam), onclick: () => kies(s) });
        if (na) na.after(knop); else lijst.prepend(knop);
        const element = instEl('section', { id: paneel, hidden: true });
        panelen.append(element);
        // Each page is a work area of the shell under its section's name, as its script declares
        // it; its save, however it is reached, keeps what was stored meanwhile.
        const werk = module().werk;
        werkvakken.set(s, werkvak(Object.assign({ naam: () => tt(naam) },
          werk === false ? { geenWerk: true } : werk ? Object.assign({}, werk, { opslaan: () => samenOpslaan(s, werk) }) : { onverklaard: true },
          { element })));
      }
      if (knop) na = knop;
    }
  }
  // ---- A page's save beside what was stored meanwhile ----
  //
  // A page holds what it read and what its form holds now; another computer or page may have
  // stored the same record since. A page that declares its `stand` (beside `heeftWerk` and
  // `opslaan` in its `werk`) is saved in one round: what is stored now is read, merged field by
  // field with the page's work (`samenvoegen`), the fields both changed are asked about, and
  // the page takes the outcome as what it read and what its form holds before its own save
  // sends it. The page's `stand`:
  //   gelezen()          {field: value} as the page read it
  //   invoer()           {field: value} as its form holds it now
  //   lezen()            the stored record now, read anew: {waarden: {field: value}, versie (the
  //                      version stamp its save sends, where it has one), …what the page needs
  //                      to take it}; null when nothing is stored to merge with (a new record)
  //   aannemen(g, w)     the page takes record `g` (from lezen) as what it read and `w` as its
  //                      form, and draws them
  //   gelijk(k, a, b)    whether two values of field k count as the same (default: as JSON)
  //   naam(k), tonen(k, v)  the field's name and a value as the question shows them
  // A save refused while the record changed again since the round read it (a save elsewhere
  // came between: the page sends the version it merged against, and the back end refuses
  // another) goes round again, at most three times.

  // What a save writes for each field, from what the page read (`basis`), what its form holds
  // (`mijn`) and what is stored now (`opgeslagen`), each {field: value} (a field missing from
  // one counts as undefined there):
  //   changed by neither                  -> the stored value
  //   by the user only                    -> the user's
  //   by another computer or page only    -> the stored value: it stays
  //   by both, to the same value          -> that value
  //   by both, to different values        -> asked: among `vragen`, the user's until answered
  // Answers {waarden, vragen: [field…], besluiten: {field: 'geen' | 'mijn' | 'ander' | 'beide' | 'vraag'}}.
  const alsJson = (a, b) => JSON.stringify(a ?? null) === JSON.stringify(b ?? null);
  function samenvoegen(basis, mijn, opgeslagen, gelijk) {
    const zelfde = (k, a, b) => (gelijk ? !!gelijk(k, a, b) : alsJson(a, b));
    const waarden = {}, besluiten = {}, vragen = [];
    const sleutels = new Set([...Object.keys(basis || {}), ...Object.keys(mijn || {}), ...Object.keys(opgeslagen || {})]);
    for (const k of sleutels) {
      const b = (basis || {})[k], m = (mijn || {})[k], o = (opgeslagen || {})[k];
      const ik = !zelfde(k, m, b), ander = !zelfde(k, o, b);
      const besluit = !ik ? (ander ? 'ander' : 'geen') : !ander ? 'mijn' : zelfde(k, m, o) ? 'beide' : 'vraag';
      besluiten[k] = besluit;
      waarden[k] = besluit === 'geen' || besluit === 'ander' ? o : m;
      if (besluit === 'vraag') vragen.push(k);
    }
    return { waarden, vragen, besluiten };
  }

  const standLezen = async stand => { try { return (await stand.lezen()) || null; } catch (e) { return null; } };
  const sectieNaam = s => { const rij = SECTIES.find(x => x[0] === s); return rij ? tt(rij[2]) : s; };

  // The fields both changed, asked: for each, which value stands. Resolves {field: 'mijn' |
  // 'opgeslagen'}, or null when the user goes back to editing (nothing is saved then).
  function botsingenVragen(naam, velden) {
    const keuze = {};
    const leeg = () => t('(leeg)', '(empty)', '(leer)');
    let opslaanKnop = null;
    const rijen = velden.map(v => {
      const knop = (kant, tekst) => instEl('button', { type: 'button', klasse: 'btn small inst-kant', 'data-botsing': v.sleutel, 'data-kant': kant,
        'aria-pressed': 'false', tekst, onclick: e => {
          keuze[v.sleutel] = kant;
          e.currentTarget.parentElement.querySelectorAll('.inst-kant').forEach(k => k.setAttribute('aria-pressed', String(k === e.currentTarget)));
          opslaanKnop.disabled = Object.keys(keuze).length < velden.length;
        } });
      return instEl('div', { klasse: 'inst-botsing-rij' }, instEl('b', { tekst: v.naam }),
        knop('mijn', t('Jouw invoer: {w}', 'Your entry: {w}', 'Ihre Eingabe: {w}', { w: v.mijn || leeg() })),
        knop('opgeslagen', t('Opgeslagen: {w}', 'Stored: {w}', 'Gespeichert: {w}', { w: v.opgeslagen || leeg() })));
    });
    const dlg = Dialoog.open({
      titel: t('Intussen elders opgeslagen', 'Saved elsewhere meanwhile', 'Inzwischen anderswo gespeichert'),
      klasse: 'inst-botsing',
      werk: false,
      inhoud: instEl('div', {}, instEl('p', { tekst: t('Wat je veranderde in “{n}” is intussen ook elders opgeslagen, op een andere werkplek of pagina. Kies per veld wat blijft staan.',
        'What you changed in “{n}” was also saved elsewhere meanwhile, on another workstation or page. Choose for each field which value stands.',
        'Was Sie in „{n}“ geändert haben, wurde inzwischen auch anderswo gespeichert, an einem anderen Arbeitsplatz oder auf einer anderen Seite. Wählen Sie für jedes Feld, welcher Wert bleibt.', { n: naam }) }), ...rijen),
      knoppen: [
        { tekst: t('Annuleren', 'Cancel', 'Abbrechen'), annuleer: true, klasse: 'nee' },
        { tekst: t('Opslaan', 'Save', 'Speichern'), standaard: true, klasse: 'ja', actie: () => (Object.keys(keuze).length === velden.length ? keuze : false) },
      ],
    });
    opslaanKnop = dlg.voet.querySelector('.ja');
    opslaanKnop.disabled = true;
    dlg.voet.querySelector('.nee').focus();
    return dlg.klaar.then(w => (w && typeof w === 'object' ? w : null));
  }

  // One merge of the page's work (`gelezen`, `mijn`: as it stood when its save was asked) with
  // what is stored now (`nu`), the fields both changed asked about; false when the user went
  // back to editing.
  async function samenvoegenMetVraag(s, stand, gelezen, mijn, nu) {
    const uit = samenvoegen(gelezen, mijn, nu.waarden, stand.gelijk);
    if (uit.vragen.length) {
      const tonen = (k, w) => (stand.tonen ? stand.tonen(k, w) : w === undefined || w === null ? '' : String(w));
      const keuze = await botsingenVragen(sectieNaam(s), uit.vragen.map(k => ({
        sleutel: k, naam: stand.naam ? stand.naam(k) : k, mijn: tonen(k, mijn[k]), opgeslagen: tonen(k, nu.waarden[k]) })));
      if (!keuze) return false;
      for (const k of uit.vragen) if (keuze[k] === 'opgeslagen') uit.waarden[k] = nu.waarden[k];
    }
    stand.aannemen(nu, uit.waarden);
    return true;
  }

  // The save of page `s` whose declaration is `werk`, as the shell runs it: true once stored.
  async function samenOpslaan(s, werk) {
    const stand = werk.stand;
    for (let ronde = 1; ; ronde++) {
      // The page's work as it stands when the save is asked, before anything is awaited: a page
      // drawn anew meanwhile (its own read coming in) cannot take it away.
      const werkNu = stand && werk.heeftWerk() ? { gelezen: stand.gelezen(), mijn: stand.invoer() } : null;
      const nu = werkNu ? await standLezen(stand) : null;
      if (nu && !(await samenvoegenMetVraag(s, stand, werkNu.gelezen, werkNu.mijn, nu))) return false;
      const goed = await werk.opslaan();
      if (goed || !nu || ronde >= 3) return goed;
      const daarna = await standLezen(stand);
      if (!daarna || (alsJson(daarna.waarden, nu.waarden) && daarna.versie === nu.versie)) return goed;
    }
  }

  // The page's work thrown away: it shows what is stored now, read anew. False when it holds no
  // stored record to read (a new one) or the read failed: the page then goes back its own way.
  async function weggooien(s) {
    const st = stand(s);
    const nu = st ? await standLezen(st) : null;
    if (!nu) return false;
    st.aannemen(nu, nu.waarden);
    merken();
    return true;
  }

  // The declaration by which page `s` is merged with what is stored meanwhile, or null.
  function stand(s) {
    const rij = SECTIES.find(x => x[0] === s);
    const module = rij && rij[3]();
    return (module && module.werk && module.werk.stand) || null;
  }

  // The page's save, through the shell (its save button and Ctrl+S run it): true once stored.
  function opslaan(s) {
    const vak = werkvakken.get(s);
    if (!vak) return Promise.resolve(false);
    const loopt = vak.opslaan();
    loopt.then(merken, merken);
    return loopt;
  }
  // The question before a page's work is thrown away, in the section's name: true to discard.
  function vragen(s) {
    const vak = werkvakken.get(s);
    return vak ? vak.vragen() : Promise.resolve(true);
  }
  // The dot of every section that holds unsaved work, as its page's own account tells it,
  // after each thing the user does on a page and after each save and show.
  function merken() {
    for (const [s, vak] of werkvakken) markeer(s, vak.heeftWerk());
  }

  function kies(s, sub) {
    bouw();
    aanvullen();
    let knop = document.querySelector('#instLijst [data-sectie="' + s + '"]');
    if (!knop || knop.classList.contains('recht-uit')) { s = 'algemeen'; knop = document.querySelector('#instLijst [data-sectie="algemeen"]'); }
    huidige = s;
    try { localStorage.setItem('instSectie', s); } catch (e) { /* no storage */ }
    document.querySelectorAll('#instLijst [data-sectie]').forEach(k => k.classList.toggle('actief', k === knop));
    const rij = SECTIES.find(x => x[0] === s);
    for (const [, paneel] of SECTIES) { const p = $(paneel); if (p) p.hidden = paneel !== rij[1]; }
    toonSectie(s, sub);
  }

  // Whether a section's page is read and drawn anew from what is stored when it is shown: not
  // while it holds unsaved work, which stays as the user left it (shown again, its fields, its
  // dot and the close's question are as before); a part of it asked for by name (the texts'
  // reminder texts) is shown from what it holds.
  const opnieuwLezen = (heeftWerk, sub) => !heeftWerk || !!sub;

  function toonSectie(s, sub) {
    const vak = werkvakken.get(s);
    if (!opnieuwLezen(!!vak && vak.heeftWerk(), sub)) { merken(); return; }
    const tonen = {
      algemeen: () => Algemeen.toon(),
      bedrijf: () => window.Bedrijf && Bedrijf.toon(),
      teksten: () => Teksten.toon(sub),
      email: () => window.MailInst && MailInst.toon && MailInst.toon(),
      herinneringen: () => window.Herinneringen && Herinneringen.toon && Herinneringen.toon(),
      backup: () => window.Backup && Backup.toon && Backup.toon(),
      mollie: () => window.Mollie && Mollie.toon && Mollie.toon(),
      peppol: () => window.PeppolInst && PeppolInst.toon && PeppolInst.toon(),
      woocommerce: () => window.Woo && Woo.instToon && Woo.instToon(),
      modules: () => window.Modules && Modules.toon(),
      gebruikers: () => window.Gebruikers && Gebruikers.toon(),
      sjablonen: () => window.Sjablonen && Sjablonen.toon && Sjablonen.toon(),
    };
    try {
      const r = (tonen[s] || (() => Voorkeuren.toon(s)))();
      if (r && typeof r.then === 'function') r.then(merken, e => showError(e));
    } catch (e) { showError(e); }
  }

  function open(welk, sub) {
    bouw();
    if (typeof toonTab === 'function' && huidigeTab() !== 'instellingen') {
      huidige = null;
      toonTab('instellingen');
    }
    kies(welk, sub);
  }
  function getoond() {
    bouw();
    if (huidige) { kies(huidige); return; }
    let s = null;
    try { s = localStorage.getItem('instSectie'); } catch (e) { s = null; }
    kies(s || 'algemeen');
  }
  // A page tells whether it holds unsaved work: its mark in the list.
  function markeer(s, aan) {
    const k = document.querySelector('#instLijst [data-sectie="' + s + '"]');
    if (k) k.classList.toggle('gewijzigd', !!aan);
  }
  const sectie = () => huidige;
  function toets(e) {
    if ((e.ctrlKey || e.metaKey) && (e.key === 's' || e.key === 'S')) {
      e.preventDefault();
      if (['bedrijf', 'teksten', 'email'].includes(huidige) || Voorkeuren.isPaneel(huidige)) opslaan(huidige);
    }
  }

  bouw();
  return { open, getoond, markeer, sectie, toets, bouw, opslaan, vragen, weggooien, samenvoegen, stand };
})();
window.Instellingen = Instellingen;

// ---------------------------------------------------------------------------------------
// The general panel: language, colour scheme, version and this installation.

const KLEURSCHEMAS = [
  ['blauw', ['Blauw', 'Blue', 'Blau']], ['oceaan', ['Oceaan', 'Ocean', 'Ozean']], ['groen', ['Groen', 'Green', 'Grün']],
  ['paars', ['Paars', 'Purple', 'Lila']], ['bordeaux', ['Bordeaux', 'Burgundy', 'Bordeaux']], ['koper', ['Koper', 'Copper', 'Kupfer']],
  ['grafiet', ['Grafiet', 'Graphite', 'Graphit']], ['donker', ['Donker', 'Dark', 'Dunkel']],
];
function kleurschemaLezen() {
  let v = null;
  try { v = localStorage.getItem('kleurschema'); } catch (e) { v = null; }
  return KLEURSCHEMAS.some(k => k[0] === v) ? v : 'blauw';
}
function kleurschemaToepassen(code) {
  if (code === 'blauw') document.documentElement.removeAttribute('data-schema');
  else document.documentElement.setAttribute('data-schema', code);
}
kleurschemaToepassen(kleurschemaLezen());

const Algemeen = (() => {
  // The screen loads anew in the other language: every page or dialog with unsaved work asks
  // first, in its own name.
  async function wissel(taal) {
    if (taal === TAAL) return;
    await zetTaal(taal);
  }

  async function toon() {
    const p = $('instAlgemeen');
    if (!p) return;
    const talen = instEl('div', { klasse: 'inst-taal' });
    for (const [code, naam] of [['nl', 'Nederlands'], ['en', 'English'], ['de', 'Deutsch']]) {
      talen.append(instEl('button', { type: 'button', klasse: 'btn' + (code === TAAL ? ' actief' : ''), 'data-taal': code, tekst: naam, onclick: () => wissel(code) }), ' ');
    }
    const schema = instEl('select', { id: 'instKleur', klasse: 'fld' });
    for (const [code, naam] of KLEURSCHEMAS) schema.append(instEl('option', { value: code, tekst: t(naam[0], naam[1], naam[2]) }));
    schema.value = kleurschemaLezen();
    schema.onchange = () => {
      try { localStorage.setItem('kleurschema', schema.value); } catch (e) { /* no storage */ }
      kleurschemaToepassen(schema.value);
    };
    const over = instEl('div', { id: 'instOver', tekst: t('Laden…', 'Loading…', 'Wird geladen…') });
    p.replaceChildren(instEl('h2', { tekst: t('Algemeen', 'General', 'Allgemein') }),
      instEl('div', { klasse: 'kaart' }, instEl('h3', { tekst: t('Taal', 'Language', 'Sprache') }), talen),
      instEl('div', { klasse: 'kaart' }, instEl('h3', { tekst: t('Kleurschema', 'Colour scheme', 'Farbschema') }), schema),
      instEl('div', { klasse: 'kaart', id: 'instVersie' }),
      instEl('div', { klasse: 'kaart' }, instEl('h3', { tekst: t('Over deze installatie', 'About this installation', 'Über diese Installation') }), over));
    versieBlok($('instVersie'));
    try {
      const i = await api('db_info', {});
      const rij = (k, v) => instEl('tr', {}, instEl('th', { tekst: k }), instEl('td', { tekst: v === undefined || v === null ? '' : String(v) }));
      const werkplek = window.Net && typeof Net.hoofd === 'function' ? Net.hoofd() : null;
      const tabel = instEl('table', { klasse: 'inst-tabel', id: 'instOverTabel' },
        rij(t('Database', 'Database', 'Datenbank'), (i.path || '') + (werkplek ? ' (' + werkplek + ')' : '')),
        rij(t('Structuur', 'Structure', 'Struktur'), 'v' + (i.structuur ?? '')),
        i.veldorix ? rij(t('Overgenomen uit VELDORIX', 'Imported from VELDORIX', 'Übernommen aus VELDORIX'), i.veldorix) : null,
        rij('SQLite', i.sqlite || ''), rij(t('Systeem', 'System', 'System'), [i.os, i.arch].filter(Boolean).join(' ')));
      over.replaceChildren(tabel);
      if (invoke && i.path && !werkplek) {
        over.append(instEl('button', { type: 'button', klasse: 'btn small', tekst: t('Map openen', 'Open folder', 'Ordner öffnen'),
          onclick: () => invoke('map_tonen', { pad: i.path }).catch(e => toast(String(e), 5000)) }));
      }
    } catch (e) {
      over.textContent = String(e);
    }
  }

  // The new-version check of the shell, asked on request.
  function versieBlok(doos) {
    if (!doos) return;
    if (!window.NieuweVersie || !invoke) { doos.remove(); return; }
    const regel = instEl('div', { klasse: 'muted', id: 'instVersieRegel' });
    const knop = instEl('button', { type: 'button', klasse: 'btn small', tekst: t('Zoeken naar een nieuwe versie', 'Check for a new version', 'Nach einer neuen Version suchen') });
    knop.onclick = async () => {
      knop.disabled = true;
      regel.textContent = t('Bezig…', 'Checking…', 'Wird geprüft…');
      try {
        const a = await NieuweVersie.controle();
        regel.textContent = a && a.nieuwer ? t('Versie {v} is er', 'Version {v} is available', 'Version {v} ist verfügbar', { v: a.online })
          : t('Je hebt de nieuwste versie.', 'You have the latest version.', 'Sie haben die neueste Version.');
        if (a && a.nieuwer) regel.append(' ', NieuweVersie.knop());
      } catch (e) {
        regel.textContent = '';
        NieuweVersie.meldFout(e);
      } finally {
        knop.disabled = false;
      }
    };
    doos.replaceChildren(instEl('h3', { tekst: t('Versie', 'Version', 'Version') }), knop, regel);
  }
  // The language and the colour scheme take effect at once: the page holds no work.
  return { toon, werk: false };
})();
window.Algemeen = Algemeen;

// ---------------------------------------------------------------------------------------
// Preferences: five panels over `voorkeuren`, and the services of the editor and the
// customer window.

const Voorkeuren = (() => {
  const T = (nl, en, de) => [nl, en, de];
  const PANELEN = {
    documenten: 'instDoc', nummering: 'instNum', invoer: 'instInv', productinst: 'instProdInst', klantinst: 'instKlantInst',
  };
  const SLEUTELS = {
    documenten: ['datumLang', 'status', 'klantDetails', 'productcode', 'kolPrijs', 'prijsInclBtw', 'kolBtw', 'kortingInOmschrijving',
      'kolLevering', 'geleverd', 'valutaSymboolRegel', 'kortingBedrag', 'brutoTotaal', 'eenvoudigeBtw', 'valutaSymbool', 'valuta',
      'datumBetaling', 'voetregel'],
    nummering: ['doorlopend', 'perBedrijf', 'gatenVullen', 'methode', 'eigen', 'letter', 'streepje', 'minimaal', 'minimaalOfferte'],
    invoer: ['bewerkenNaVersturen', 'altijdExcl', 'decimalen', 'voorschotType', 'voorschot'],
    productinst: ['voorraadWaarschuwing', 'negatieveVoorraad'],
    klantinst: ['autofillTav', 'autofillBezorg'],
  };
  const PER_DOCUMENT = new Set(['kortingBedrag', 'valuta', 'valutaSymbool', 'valutaSymboolRegel', 'kortingInOmschrijving', 'productcode',
    'prijsInclBtw', 'geleverd', 'klantDetails']);
  const LABELS = {
    status: T('Status van het document tonen (betaald, vervallen …)', 'Show the document status (paid, overdue …)', 'Status des Dokuments anzeigen (bezahlt, überfällig …)'),
    klantDetails: T('Klantgegevens (klantnummer, btw-nummer) bij het adres', 'Customer details (number, VAT number) with the address', 'Kundendaten (Nummer, USt-IdNr.) bei der Adresse'),
    productcode: T('Kolom productcode', 'Product code column', 'Spalte Produktcode'),
    kolPrijs: T('Kolom prijs per stuk', 'Unit price column', 'Spalte Einzelpreis'),
    prijsInclBtw: T('Prijs per stuk inclusief btw', 'Unit price including VAT', 'Einzelpreis inklusive USt.'),
    kolBtw: T('Kolom btw-percentage', 'VAT percentage column', 'Spalte USt.-Satz'),
    kortingInOmschrijving: T('Korting in de omschrijving', 'Discount in the description', 'Rabatt in der Beschreibung'),
    kolLevering: T('Kolom leverdatum', 'Delivery date column', 'Spalte Lieferdatum'),
    geleverd: T('Kolom geleverd', 'Delivered column', 'Spalte geliefert'),
    valutaSymboolRegel: T('Valutasymbool op elke regel', 'Currency symbol on every line', 'Währungssymbol auf jeder Zeile'),
    kortingBedrag: T('Kortingsbedrag in de totalen', 'Discount amount in the totals', 'Rabattbetrag in den Summen'),
    brutoTotaal: T('Totaal vóór korting', 'Total before discount', 'Summe vor Rabatt'),
    eenvoudigeBtw: T('Eenvoudige btw-regel als er geen btw is', 'Simple VAT line when there is no VAT', 'Einfache USt.-Zeile ohne USt.'),
    valutaSymbool: T('Valutasymbool bij de totalen', 'Currency symbol with the totals', 'Währungssymbol bei den Summen'),
    valuta: T('Valuta (EUR) bij de totalen', 'Currency (EUR) with the totals', 'Währung (EUR) bei den Summen'),
    datumBetaling: T('Datum van het openstaande bedrag', 'Date of the amount due', 'Datum des offenen Betrags'),
    voetregel: T('Voetregel onderaan', 'Footer line at the bottom', 'Fußzeile unten'),
    doorlopend: T('Doorlopend nummeren (niet elk jaar opnieuw)', 'Continuous numbering (not restarting each year)', 'Fortlaufend nummerieren (nicht jedes Jahr neu)'),
    perBedrijf: T('Eigen nummers per bedrijf', 'Own numbers per company', 'Eigene Nummern pro Firma'),
    gatenVullen: T('Gaten in de nummering opvullen', 'Fill gaps in the numbering', 'Lücken in der Nummerierung füllen'),
    letter: T('Letter van de soort vóór het nummer (F, O …)', 'Letter of the kind before the number (F, O …)', 'Buchstabe der Art vor der Nummer (F, O …)'),
    streepje: T('Streepje in het nummer', 'Dash in the number', 'Bindestrich in der Nummer'),
    bewerkenNaVersturen: T('Verstuurde facturen mogen nog gewijzigd worden', 'Sent invoices may still be changed', 'Versandte Rechnungen dürfen noch geändert werden'),
    altijdExcl: T('Prijzen altijd exclusief btw invoeren', 'Always enter prices excluding VAT', 'Preise immer ohne USt. eingeben'),
    voorraadWaarschuwing: T('Waarschuwen als de voorraad te laag wordt', 'Warn when the stock gets too low', 'Warnen, wenn der Bestand zu niedrig wird'),
    negatieveVoorraad: T('Negatieve voorraad toestaan', 'Allow negative stock', 'Negativen Bestand erlauben'),
    autofillTav: T('Adresblok t.a.v. automatisch invullen', 'Fill the attention address block automatically', 'Adressblock z. H. automatisch ausfüllen'),
    autofillBezorg: T('Bezorgadres automatisch invullen', 'Fill the delivery address automatically', 'Lieferadresse automatisch ausfüllen'),
  };
  const DOC_GROEPEN = [
    [T('Bovenaan', 'Top', 'Oben'), T('Wat boven de regels staat.', 'What stands above the lines.', 'Was über den Zeilen steht.'), ['datumLang', 'status', 'klantDetails']],
    [T('Regels', 'Lines', 'Zeilen'), T('De kolommen van de documentregels.', 'The columns of the document lines.', 'Die Spalten der Dokumentzeilen.'),
      ['productcode', 'kolPrijs', 'prijsInclBtw', 'kolBtw', 'kortingInOmschrijving', 'kolLevering', 'geleverd', 'valutaSymboolRegel']],
    [T('Totalen', 'Totals', 'Summen'), T('Het blok met de totalen.', 'The totals block.', 'Der Block mit den Summen.'),
      ['kortingBedrag', 'brutoTotaal', 'eenvoudigeBtw', 'valutaSymbool', 'valuta']],
    [T('Onderaan', 'Bottom', 'Unten'), T('Wat onder de totalen staat.', 'What stands below the totals.', 'Was unter den Summen steht.'), ['datumBetaling', 'voetregel']],
  ];
  const VERPLICHT_GROEPEN = [
    [T('Algemeen', 'General', 'Allgemein'), ['Afdeling', 'Telefoon_THUIS', 'Telefoon_WERK', 'Telefoon_MOBIEL', 'Email', 'Website']],
    [T('Factuuradres', 'Invoice address', 'Rechnungsadresse'), ['Adres', 'Postcode', 'Plaats', 'Land']],
    [T('Bezorgadres', 'Delivery address', 'Lieferadresse'), ['BezorgAdres', 'BezorgPostcode', 'BezorgWoonplaats', 'BezorgLand']],
    [T('Gegevens', 'Details', 'Daten'), ['BtwNummer', 'KvKnummer', 'BankRekeningNr', 'BankTenNameVan', 'GeboorteDatum', 'BurgerServiceNummer',
      'VerzekeraarNaam', 'PolisNummer']],
  ];
  const VERPLICHT_NAMEN = {
    Afdeling: T('Afdeling', 'Department', 'Abteilung'), Telefoon_THUIS: T('Telefoon thuis', 'Home phone', 'Telefon privat'),
    Telefoon_WERK: T('Telefoon werk', 'Work phone', 'Telefon geschäftlich'), Telefoon_MOBIEL: T('Mobiel', 'Mobile', 'Mobil'),
    Email: T('E-mailadres', 'Email address', 'E-Mail-Adresse'), Website: T('Website', 'Website', 'Website'),
    Adres: T('Adres', 'Address', 'Adresse'), Postcode: T('Postcode', 'Postcode', 'PLZ'), Plaats: T('Plaats', 'Town', 'Ort'), Land: T('Land', 'Country', 'Land'),
    BezorgAdres: T('Bezorgadres', 'Delivery address', 'Lieferadresse'), BezorgPostcode: T('Postcode bezorgadres', 'Delivery postcode', 'PLZ Lieferadresse'),
    BezorgWoonplaats: T('Plaats bezorgadres', 'Delivery town', 'Ort Lieferadresse'), BezorgLand: T('Land bezorgadres', 'Delivery country', 'Land Lieferadresse'),
    BtwNummer: T('Btw-nummer', 'VAT number', 'USt-IdNr.'), KvKnummer: T('KvK-nummer', 'CoC number', 'KvK-Nummer'),
    BankRekeningNr: T('Rekeningnummer', 'Account number', 'Kontonummer'), BankTenNameVan: T('Ten name van', 'Account holder', 'Kontoinhaber'),
    GeboorteDatum: T('Geboortedatum', 'Date of birth', 'Geburtsdatum'), BurgerServiceNummer: T('Burgerservicenummer', 'Citizen service number', 'Bürgerservicenummer'),
    VerzekeraarNaam: T('Verzekeraar', 'Insurer', 'Versicherer'), PolisNummer: T('Polisnummer', 'Policy number', 'Policennummer'),
  };
  const verplichtNaam = v => (VERPLICHT_NAMEN[v] ? t(VERPLICHT_NAMEN[v][0], VERPLICHT_NAMEN[v][1], VERPLICHT_NAMEN[v][2]) : v);

  const tt = d => t(d[0], d[1], d[2]);
  let geladen = null;       // the last answer: {waarden, verplicht}
  let werk = null;          // the working copy
  let adres = null;         // {regels, fabriek, voorbeeldKlant, versie}
  const versies = {};       // panel -> the version of the preferences its keys were read in
  let adresWerk = null;
  let laadFout = '';
  let getoond = null;

  const isPaneel = s => Object.prototype.hasOwnProperty.call(PANELEN, s);
  const gelijk = (a, b) => JSON.stringify(a) === JSON.stringify(b);
  function paneelGewijzigd(s) {
    if (!geladen || !werk) return false;
    if (SLEUTELS[s].some(k => !gelijk(werk.waarden[k], geladen.waarden[k]))) return true;
    if (s === 'klantinst') return !gelijk(werk.verplicht, geladen.verplicht) || (adres && !gelijk(adresWerk, adres.regels));
    return false;
  }
  const ietsGewijzigd = () => Object.keys(PANELEN).some(paneelGewijzigd);
  function markeren() {
    for (const s of Object.keys(PANELEN)) Instellingen.markeer(s, paneelGewijzigd(s));
    const p = getoond && $(PANELEN[getoond]);
    if (!p) return;
    const g = paneelGewijzigd(getoond);
    p.querySelectorAll('[data-rol=opslaan], [data-rol=weggooien]').forEach(b => { b.disabled = !g; });
    const toepassen = p.querySelector('[data-rol=toepassen]');
    if (toepassen) toepassen.disabled = g;
  }

  // Reads the preferences for the panels, and the editor's copy with them.
  async function laad() {
    const [v, a] = await Promise.all([api('voorkeuren', {}), api('voorkeuren_adresblok', {}), editorLezen()]);
    geladen = v;
    werk = JSON.parse(JSON.stringify(v));
    adres = a;
    adresWerk = a.regels.slice();
    for (const s of Object.keys(PANELEN)) versies[s] = v.versie;
  }

  async function toon(s) {
    getoond = s;
    const p = $(PANELEN[s]);
    if (!p) return;
    if (!ietsGewijzigd()) {
      if (!geladen) p.replaceChildren(instEl('div', { klasse: 'muted', tekst: t('Laden…', 'Loading…', 'Wird geladen…') }));
      try { await laad(); laadFout = ''; } catch (e) { laadFout = String(e); }
    }
    if (getoond !== s) return;
    teken(s);
  }

  // Today (the shell's) as dd-mm-yyyy and with the month name in the screen language.
  function datumKort() { return datumNl(vandaag()); }
  function datumLang() { const [j, m, d] = vandaag().split('-').map(Number); return d + ' ' + MAANDNAMEN[m - 1] + ' ' + j; }

  function zet(s, k, v) {
    werk.waarden[k] = v;
    markeren();
    if (s === 'documenten') voorbeeldLater();
    if (s === 'nummering') nummersLater();
  }
  function vinkje(s, k, extra) {
    const v = werk.waarden[k];
    const vak = instEl('input', { type: 'checkbox', 'data-sleutel': k });
    vak.checked = typeof v === 'number' ? v !== 0 : !!v;
    // A config preference is a number: it goes back as 1 or 0, so on-and-off again is unchanged.
    vak.onchange = () => zet(s, k, typeof geladen.waarden[k] === 'number' ? (vak.checked ? 1 : 0) : vak.checked);
    return instEl('label', { klasse: 'vink' }, vak, ' ' + tt(LABELS[k] || [k, k, k]), extra || null);
  }
  function getal(s, k, eigen = {}) {
    const veld = instEl('input', Object.assign({ type: 'text', inputmode: 'decimal', 'data-sleutel': k, value: String(werk.waarden[k] ?? '') }, eigen));
    veld.oninput = () => {
      const n = Number(veld.value.replace(',', '.'));
      zet(s, k, Number.isFinite(n) && veld.value.trim() !== '' ? n : 0);
    };
    return veld;
  }
  function balk(s) {
    return instEl('div', { klasse: 'inst-balk' },
      // Thrown away: the panel's keys as stored now, read anew (else as they were read).
      instEl('button', { type: 'button', klasse: 'btn', 'data-rol': 'weggooien', tekst: t('Wijzigingen weggooien', 'Discard changes', 'Änderungen verwerfen'),
        onclick: async () => {
          if (await Instellingen.weggooien(s)) return;
          for (const k of SLEUTELS[s]) werk.waarden[k] = JSON.parse(JSON.stringify(geladen.waarden[k] ?? null));
          if (s === 'klantinst') { werk.verplicht = JSON.parse(JSON.stringify(geladen.verplicht)); adresWerk = adres.regels.slice(); }
          teken(s);
        } }),
      instEl('button', { type: 'button', klasse: 'btn primary', 'data-rol': 'opslaan', tekst: t('Opslaan', 'Save', 'Speichern'), onclick: () => Instellingen.opslaan(s) }));
  }

  function teken(s) {
    const p = $(PANELEN[s]);
    if (!p) return;
    if (!werk) { p.replaceChildren(instEl('div', { klasse: 'err', tekst: laadFout })); return; }
    const bouwers = { documenten: tekenDocumenten, nummering: tekenNummering, invoer: tekenInvoer, productinst: tekenProduct, klantinst: tekenKlant };
    p.replaceChildren(...bouwers[s](s), balk(s));
    markeren();
    if (s === 'documenten') voorbeeldLater(0);
    if (s === 'nummering') nummersLater(0);
  }

  const kaart = (titel, uitleg, ...inhoud) => instEl('div', { klasse: 'kaart' }, instEl('h3', { tekst: titel }), uitleg ? instEl('p', { klasse: 'uitleg', tekst: uitleg }) : null, ...inhoud);

  function tekenDocumenten(s) {
    const delen = [instEl('h2', { tekst: t('Documenten', 'Documents', 'Dokumente') })];
    for (const [titel, uitleg, sleutels] of DOC_GROEPEN) {
      const inhoud = [];
      for (const k of sleutels) {
        if (k === 'datumLang') {
          const naam = 'datumLang';
          const kort = instEl('input', { type: 'radio', name: naam, id: 'datumKort' });
          const lang = instEl('input', { type: 'radio', name: naam, id: 'datumLang' });
          kort.checked = !werk.waarden.datumLang;
          lang.checked = !!werk.waarden.datumLang;
          kort.onchange = () => zet(s, 'datumLang', false);
          lang.onchange = () => zet(s, 'datumLang', true);
          inhoud.push(instEl('div', {}, t('Datum', 'Date', 'Datum') + ': ', instEl('label', {}, kort, ' ' + datumKort()), '  ', instEl('label', {}, lang, ' ' + datumLang())));
          continue;
        }
        inhoud.push(vinkje(s, k, PER_DOCUMENT.has(k) ? instEl('span', { klasse: 'badge-nieuw', tekst: t('nieuwe documenten', 'new documents', 'neue Dokumente') }) : null));
      }
      delen.push(kaart(tt(titel), tt(uitleg), ...inhoud));
    }
    const toepassen = instEl('button', { type: 'button', klasse: 'btn', 'data-rol': 'toepassen', tekst: t('Op bestaande documenten toepassen…', 'Apply to existing documents…', 'Auf bestehende Dokumente anwenden…') });
    toepassen.onclick = async () => {
      if (!await bevestig(t('Deze instellingen ook op alle bestaande documenten toepassen?', 'Apply these settings to all existing documents as well?', 'Diese Einstellungen auch auf alle bestehenden Dokumente anwenden?'))) return;
      try {
        const a = await api('voorkeuren_toepassen', {});
        toast(t('Toegepast op {n} documenten', 'Applied to {n} documents', 'Auf {n} Dokumente angewendet', { n: a.aantal }));
      } catch (e) { toast(String(e), 6000); }
    };
    const frame = instEl('iframe', { klasse: 'inst-voorbeeld', id: 'docVoorbeeld', sandbox: 'allow-same-origin' });
    delen.push(instEl('div', { klasse: 'kaart' }, toepassen), kaart(t('Voorbeeld', 'Preview', 'Vorschau'), '', instEl('div', { id: 'docVoorbeeldMelding', klasse: 'muted' }), frame));
    return delen;
  }

  let voorbeeldKlok = null, voorbeeldTeller = 0;
  function voorbeeldLater(ms = 250) {
    klokWissen(voorbeeldKlok);
    voorbeeldKlok = klokZetten(voorbeeld, ms);
  }
  async function voorbeeld() {
    const frame = $('docVoorbeeld');
    if (!frame || !werk) return;
    const opties = {};
    for (const k of SLEUTELS.documenten) opties[k] = !!werk.waarden[k];
    const mijn = ++voorbeeldTeller;
    const melding = $('docVoorbeeldMelding');
    try {
      const a = await api('voorkeuren_voorbeeld', { opties });
      if (mijn !== voorbeeldTeller) return;
      if (a.html === null || a.html === undefined) {
        melding.textContent = t('Er is nog geen document om te tonen.', 'There is no document to show yet.', 'Es gibt noch kein Dokument zum Anzeigen.');
        frame.hidden = true;
        return;
      }
      melding.textContent = '';
      frame.hidden = false;
      instVoorbeeldTonen(frame, a.html);
    } catch (e) {
      if (mijn !== voorbeeldTeller) return;
      melding.textContent = String(e);
      frame.hidden = true;
    }
  }

  function tekenNummering(s) {
    const w = werk.waarden;
    const methode = instEl('select', { klasse: 'fld', 'data-sleutel': 'methode' });
    const METHODEN = [[0, T('Geen voorvoegsel', 'No prefix', 'Kein Präfix')], [1, T('Jaar (2026)', 'Year (2026)', 'Jahr (2026)')],
      [2, T('Geboortedatum', 'Date of birth', 'Geburtsdatum')], [3, T('Jaar en maand (202605)', 'Year and month (202605)', 'Jahr und Monat (202605)')],
      [4, T('Jaar, kort (26)', 'Year, short (26)', 'Jahr, kurz (26)')], [5, T('Eigen voorvoegsel', 'Custom prefix', 'Eigenes Präfix')]];
    for (const [n, naam] of METHODEN) {
      if (n === 2 && geladen.waarden.methode !== 2) continue;
      methode.append(instEl('option', { value: String(n), tekst: tt(naam) }));
    }
    methode.value = String(w.methode);
    const eigen = instEl('input', { 'data-sleutel': 'eigen', maxlength: '20', value: w.eigen || '' });
    eigen.disabled = Number(w.methode) !== 5;
    methode.onchange = () => { zet(s, 'methode', Number(methode.value)); eigen.disabled = Number(methode.value) !== 5; waarschuwing(); };
    eigen.oninput = () => zet(s, 'eigen', eigen.value);
    const waarsch = instEl('p', { klasse: 'err', id: 'numWaarschuwing' });
    function waarschuwing() {
      const m = Number(werk.waarden.methode);
      const opnieuw = !Number(werk.waarden.doorlopend);
      waarsch.textContent = opnieuw && m !== 3 && m !== 4
        ? t('Let op: de nummering begint elk jaar opnieuw, maar het voorvoegsel bevat geen jaar: nummers komen dan terug.',
          'Note: numbering restarts each year, but the prefix holds no year: numbers would come back.',
          'Achtung: Die Nummerierung beginnt jedes Jahr neu, aber das Präfix enthält kein Jahr: Nummern würden wiederkommen.') : '';
    }
    waarschuwing();
    const doorlopend = vinkje(s, 'doorlopend');
    doorlopend.querySelector('input').addEventListener('change', waarschuwing);
    return [instEl('h2', { tekst: t('Nummering', 'Numbering', 'Nummerierung') }),
      kaart(t('Nummers', 'Numbers', 'Nummern'), '', doorlopend, vinkje(s, 'perBedrijf'), vinkje(s, 'gatenVullen'), vinkje(s, 'letter'), vinkje(s, 'streepje')),
      kaart(t('Voorvoegsel', 'Prefix', 'Präfix'), '', methode, ' ', eigen, waarsch),
      kaart(t('Eerste nummers', 'First numbers', 'Erste Nummern'), '',
        instEl('label', { klasse: 'fld' }, t('Facturen vanaf', 'Invoices from', 'Rechnungen ab'), getal(s, 'minimaal', { inputmode: 'numeric' })),
        instEl('label', { klasse: 'fld' }, t('Offertes vanaf', 'Quotes from', 'Angebote ab'), getal(s, 'minimaalOfferte', { inputmode: 'numeric' }))),
      kaart(t('Volgende nummers', 'Next numbers', 'Nächste Nummern'), '', instEl('div', { id: 'numVoorbeeld' }))];
  }
  let nummerKlok = null, nummerTeller = 0;
  function nummersLater(ms = 200) { klokWissen(nummerKlok); nummerKlok = klokZetten(nummers, ms); }
  async function nummers() {
    const doel = $('numVoorbeeld');
    if (!doel || !werk) return;
    const args = {};
    for (const k of SLEUTELS.nummering) args[k] = werk.waarden[k];
    const mijn = ++nummerTeller;
    try {
      const a = await api('voorkeuren_nummers', { waarden: args });
      if (mijn !== nummerTeller) return;
      const rijen = Array.isArray(a) ? a : (a.nummers || []);
      const meer = rijen.length > 1;
      const tabel = instEl('table', { klasse: 'inst-tabel' }, instEl('tr', {}, meer ? instEl('th', { tekst: t('Bedrijf', 'Company', 'Firma') }) : null,
        instEl('th', { tekst: t('Factuur', 'Invoice', 'Rechnung') }), instEl('th', { tekst: t('Offerte', 'Quote', 'Angebot') })));
      for (const r of rijen) tabel.append(instEl('tr', {}, meer ? instEl('td', { tekst: r.bedrijf || r.naam || '' }) : null, instEl('td', { tekst: r.factuur ?? '' }), instEl('td', { tekst: r.offerte ?? '' })));
      doel.replaceChildren(tabel);
    } catch (e) {
      if (mijn === nummerTeller) doel.textContent = String(e);
    }
  }

  function tekenInvoer(s) {
    const w = werk.waarden;
    const dec = instEl('select', { klasse: 'fld', 'data-sleutel': 'decimalen' });
    for (const n of [2, 3, 4]) dec.append(instEl('option', { value: String(n), tekst: n + ' (' + (12.3456789).toFixed(n).replace('.', ',') + ')' }));
    dec.value = String(w.decimalen);
    dec.onchange = () => zet(s, 'decimalen', Number(dec.value));
    const soort = instEl('select', { klasse: 'fld', 'data-sleutel': 'voorschotType' });
    soort.append(instEl('option', { value: '0', tekst: t('Percentage', 'Percentage', 'Prozentsatz') }), instEl('option', { value: '1', tekst: t('Vast bedrag', 'Fixed amount', 'Fester Betrag') }));
    soort.value = String(w.voorschotType);
    const vb = instEl('div', { klasse: 'muted', id: 'voorschotVoorbeeld' });
    const toonVb = () => {
      const v = Number(werk.waarden.voorschot) || 0;
      vb.textContent = !v ? t('Niets ingevuld: een nieuwe voorschotfactuur begint op 50 %.', 'Nothing filled in: a new advance invoice starts at 50 %.', 'Nichts eingetragen: Eine neue Vorschussrechnung beginnt bei 50 %.')
        : Number(werk.waarden.voorschotType) === 0 ? t('Bij een totaal van 1000: {b}', 'With a total of 1000: {b}', 'Bei einer Summe von 1000: {b}', { b: fmtMoney(v * 10) })
          : t('Vast bedrag: {b}', 'Fixed amount: {b}', 'Fester Betrag: {b}', { b: fmtMoney(v) });
    };
    soort.onchange = () => { zet(s, 'voorschotType', Number(soort.value)); toonVb(); };
    const bedrag = getal(s, 'voorschot');
    bedrag.addEventListener('input', toonVb);
    toonVb();
    const wp = werkplek();
    // A choice of this workstation is stored at once: it is no work of the panel.
    const wpVak = (k, label) => {
      const vak = instEl('input', { type: 'checkbox', 'data-werkplek': k, 'data-geen-werk': true });
      vak.checked = !!wp[k];
      vak.onchange = () => werkplekZetten(k, vak.checked);
      return instEl('label', { klasse: 'vink' }, vak, ' ' + label);
    };
    const keuze = (k, opties) => {
      const sel = instEl('select', { klasse: 'fld', 'data-werkplek': k, 'data-geen-werk': true });
      for (const [v, naam] of opties) sel.append(instEl('option', { value: v, tekst: naam }));
      sel.value = wp[k];
      sel.onchange = () => werkplekZetten(k, sel.value);
      return sel;
    };
    return [instEl('h2', { tekst: t('Invoer', 'Entry', 'Eingabe') }),
      kaart(t('Facturen en prijzen', 'Invoices and prices', 'Rechnungen und Preise'), '', vinkje(s, 'bewerkenNaVersturen'), vinkje(s, 'altijdExcl'),
        instEl('label', { klasse: 'fld' }, t('Decimalen van prijzen', 'Decimals of prices', 'Nachkommastellen der Preise'), dec)),
      kaart(t('Voorschot', 'Advance', 'Vorschuss'), '', soort, bedrag, vb),
      kaart(t('Deze werkplek', 'This workstation', 'Dieser Arbeitsplatz'), t('Wordt meteen bewaard, alleen op deze computer.', 'Saved at once, on this computer only.', 'Wird sofort gespeichert, nur auf diesem Computer.'),
        wpVak('leverdatumVandaag', t('Nieuwe regel krijgt vandaag als leverdatum', 'A new line gets today as delivery date', 'Neue Zeile erhält heute als Lieferdatum')),
        wpVak('regelBijLeeg', t('Nieuw document begint met een lege regel', 'A new document starts with an empty line', 'Neues Dokument beginnt mit einer leeren Zeile')),
        instEl('label', { klasse: 'fld' }, t('Nieuwe regel begint bij', 'A new line starts at', 'Neue Zeile beginnt bei'),
          keuze('sprong', [['productCode', t('Productcode', 'Product code', 'Produktcode')], ['hoeveelheid', t('Hoeveelheid', 'Quantity', 'Menge')]])),
        instEl('label', { klasse: 'fld' }, t('Btw in de regels', 'VAT in the lines', 'USt. in den Zeilen'),
          keuze('btwWeergave', [['tarief', t('Tarief', 'Rate', 'Satz')], ['code', t('Naam', 'Name', 'Name')], ['beide', t('Beide', 'Both', 'Beides')]])))];
  }

  function tekenProduct(s) {
    return [instEl('h2', { tekst: t('Producten', 'Products', 'Produkte') }),
      kaart(t('Voorraad', 'Stock', 'Bestand'), '', vinkje(s, 'voorraadWaarschuwing'), vinkje(s, 'negatieveVoorraad'))];
  }

  // The address-block configurator: three blocks of 8 lines; a line is tokens joined by ";",
  // a field by its number, fixed text as it stands.
  const VELDVOLGORDE = [0, 28, 2, 3, 4, 5, 6, 21, 18, 20, 19, 9, 10, 11, 14, 15, 17, 7, 8, 12, 13, 22, 23, 24, 25, 16, 29, 30];
  let adresTab = 0;
  const isVeld = tok => /^-?\d+$/.test(tok);
  function blokRegels(b) { return adresWerk.slice(b * 8, b * 8 + 8); }
  function tekenKlant(s) {
    const verplicht = [];
    for (const [titel, velden] of VERPLICHT_GROEPEN) {
      const inhoud = velden.filter(v => Object.prototype.hasOwnProperty.call(werk.verplicht, v)).map(v => {
        const vak = instEl('input', { type: 'checkbox', 'data-verplicht': v });
        vak.checked = !!werk.verplicht[v];
        vak.onchange = () => { werk.verplicht[v] = vak.checked; markeren(); };
        return instEl('label', { klasse: 'vink' }, vak, ' ' + verplichtNaam(v));
      });
      verplicht.push(instEl('div', {}, instEl('b', { tekst: tt(titel) }), ...inhoud));
    }
    for (const v of Object.keys(werk.verplicht)) {
      if (VERPLICHT_GROEPEN.some(g => g[1].includes(v))) continue;
      const vak = instEl('input', { type: 'checkbox', 'data-verplicht': v });
      vak.checked = !!werk.verplicht[v];
      vak.onchange = () => { werk.verplicht[v] = vak.checked; markeren(); };
      verplicht.push(instEl('label', { klasse: 'vink' }, vak, ' ' + verplichtNaam(v)));
    }
    return [instEl('h2', { tekst: t('Klanten', 'Customers', 'Kunden') }),
      kaart(t('Adresblokken', 'Address blocks', 'Adressblöcke'), '', vinkje(s, 'autofillTav'), vinkje(s, 'autofillBezorg')),
      kaart(t('Verplichte velden', 'Required fields', 'Pflichtfelder'), '', instEl('div', { klasse: 'frow' }, ...verplicht)),
      kaart(t('Indeling van de adresblokken', 'Layout of the address blocks', 'Aufbau der Adressblöcke'), '', configurator())];
  }
  function configurator() {
    const doos = instEl('div', { id: 'adresConfig' });
    const tabs = instEl('div', { klasse: 'inst-tabs' });
    [T('T.a.v.', 'Attention', 'Z. H.'), T('Details', 'Details', 'Details'), T('Bezorgadres', 'Delivery', 'Lieferadresse')].forEach((n, i) => {
      tabs.append(instEl('button', { type: 'button', klasse: 'btn small' + (i === adresTab ? ' actief' : ''), tekst: tt(n), onclick: () => { adresTab = i; doos.replaceWith(configurator()); } }), ' ');
    });
    doos.append(tabs);
    const regels = blokRegels(adresTab);
    const melding = instEl('div', { klasse: 'err', id: 'adresMelding' });
    const zetRegels = nieuw => {
      const alle = adresWerk.slice();
      for (let i = 0; i < 8; i++) alle[adresTab * 8 + i] = nieuw[i] || '';
      adresWerk = alle;
      markeren();
      $('adresConfig').replaceWith(configurator());
    };
    const gevuld = regels.map(r => r);
    let aantal = 8;
    while (aantal > 1 && !gevuld[aantal - 1]) aantal--;
    for (let i = 0; i < aantal; i++) {
      const toks = gevuld[i] ? gevuld[i].split(';').filter(x => x.trim() !== '') : [];
      const rij = instEl('div', { klasse: 'adresregel', 'data-regel': String(i) });
      toks.forEach((tok, j) => {
        const chip = instEl('span', { klasse: 'chip', draggable: 'true', tekst: isVeld(tok) ? veldNaam(Number(tok)) : '“' + tok + '”' });
        chip.append(instEl('button', { type: 'button', klasse: 'weg', tekst: '×', onclick: () => { toks.splice(j, 1); gevuld[i] = toks.join(';'); zetRegels(gevuld); } }));
        chip.addEventListener('dragstart', e => e.dataTransfer.setData('text/plain', i + ':' + j));
        rij.append(chip);
      });
      rij.addEventListener('dragover', e => e.preventDefault());
      rij.addEventListener('drop', e => {
        e.preventDefault();
        const [ri, ti] = String(e.dataTransfer.getData('text/plain')).split(':').map(Number);
        if (!Number.isInteger(ri) || !gevuld[ri]) return;
        const bron = gevuld[ri].split(';').filter(x => x.trim() !== '');
        const [tok] = bron.splice(ti, 1);
        gevuld[ri] = bron.join(';');
        const doel = gevuld[i] ? gevuld[i].split(';').filter(x => x.trim() !== '') : [];
        doel.push(tok);
        gevuld[i] = doel.join(';');
        zetRegels(gevuld);
      });
      const veldKeuze = instEl('select', { klasse: 'fld' }, instEl('option', { value: '', tekst: t('+ veld', '+ field', '+ Feld') }));
      for (const n of VELDVOLGORDE) veldKeuze.append(instEl('option', { value: String(n), tekst: veldNaam(n) }));
      veldKeuze.onchange = () => { if (veldKeuze.value === '') return; toks.push(veldKeuze.value); gevuld[i] = toks.join(';'); zetRegels(gevuld); };
      // A fixed text is the layout's once Enter adds it to the line.
      const vast = instEl('input', { maxlength: '40', placeholder: t('vaste tekst + Enter', 'fixed text + Enter', 'fester Text + Enter'), 'data-vast': String(i), 'data-geen-werk': true });
      vast.onkeydown = e => {
        if (e.key !== 'Enter') return;
        e.preventDefault();
        const w = vast.value.replace(/;/g, ',').trim();
        if (!w) return;
        if (/^-?\d+$/.test(w) && w !== '-1') {
          melding.textContent = t('Alleen cijfers kan niet als vaste tekst: dat zou een veld worden.', 'Digits alone cannot be fixed text: that would become a field.', 'Nur Ziffern gehen nicht als fester Text: das wäre ein Feld.');
          return;
        }
        melding.textContent = '';
        toks.push(w);
        gevuld[i] = toks.join(';');
        zetRegels(gevuld);
      };
      rij.append(veldKeuze, vast, instEl('button', { type: 'button', klasse: 'btn small', tekst: '−', title: t('Regel weg', 'Remove line', 'Zeile entfernen'),
        onclick: () => { gevuld.splice(i, 1); gevuld.push(''); zetRegels(gevuld); } }));
      doos.append(rij);
    }
    // An added line holds one blank until it gets a token, so that it stays shown.
    const meer = instEl('button', { type: 'button', klasse: 'btn small', tekst: t('+ Regel', '+ Line', '+ Zeile'), onclick: () => { gevuld[aantal] = ' '; zetRegels(gevuld); } });
    meer.disabled = aantal >= 8;
    const fabriek = instEl('button', { type: 'button', klasse: 'btn small', tekst: t('Fabrieksinstelling herstellen…', 'Restore factory setting…', 'Werkseinstellung wiederherstellen…'),
      onclick: async () => {
        if (!await weggooiVraag(t('Terugzetten', 'Put back', 'Zurücksetzen'), { tekst: t('De fabrieksindeling van de adresblokken terugzetten? Dit wordt pas bewaard bij Opslaan.', 'Put back the factory layout of the address blocks? It is stored only when you save.', 'Den Werksaufbau der Adressblöcke zurücksetzen? Er wird erst beim Speichern gespeichert.'), ja: t('Terugzetten', 'Put back', 'Zurücksetzen') })) return;
        adresWerk = adres.fabriek.slice();
        markeren();
        $('adresConfig').replaceWith(configurator());
      } });
    doos.append(melding, instEl('div', {}, meer, ' ', fabriek), adresVoorbeeldBlok());
    return doos;
  }
  // The preview of the three blocks for one customer, found by typing a name.
  let voorbeeldKlant = undefined, klantZoekKlok = null;
  function adresVoorbeeldBlok() {
    if (voorbeeldKlant === undefined) voorbeeldKlant = adres && adres.voorbeeldKlant !== undefined ? adres.voorbeeldKlant : null;
    // The customer the preview shows is no work of the panel.
    const zoek = instEl('input', { id: 'adresKlantZoek', placeholder: t('Klant zoeken…', 'Find customer…', 'Kunde suchen…'), 'data-geen-werk': true });
    const lijst = instEl('select', { klasse: 'fld', id: 'adresKlant', 'data-geen-werk': true });
    const uit = instEl('div', { klasse: 'frow', id: 'adresVoorbeeld' });
    const vul = async () => {
      try {
        const l = await api('voorkeuren_adresblok_klanten', { zoek: zoek.value.trim() });
        lijst.replaceChildren(...l.map(k => instEl('option', { value: String(k.id), tekst: k.naam + ' (' + k.id + ')' })));
        if (voorbeeldKlant !== null && l.some(k => k.id === voorbeeldKlant)) lijst.value = String(voorbeeldKlant);
        else if (l.length) { voorbeeldKlant = l[0].id; lijst.value = String(voorbeeldKlant); }
        toonVoorbeeld();
      } catch (e) { uit.textContent = String(e); }
    };
    const toonVoorbeeld = async () => {
      try {
        const a = await api('voorkeuren_adresblok_voorbeeld', { regels: adresWerk.map(r => r.trim()), klantId: voorbeeldKlant });
        uit.replaceChildren(...['tav', 'details', 'bezorg'].map(k => instEl('pre', { klasse: 'kaart', tekst: (a[k] || []).join('\n') })));
      } catch (e) { uit.textContent = String(e); }
    };
    zoek.oninput = () => { klokWissen(klantZoekKlok); klantZoekKlok = klokZetten(vul, 200); };
    lijst.onchange = () => { voorbeeldKlant = Number(lijst.value); toonVoorbeeld(); };
    vul();
    return instEl('div', { klasse: 'kaart' }, instEl('h3', { tekst: t('Voorbeeld', 'Preview', 'Vorschau') }), instEl('div', { klasse: 'frow' }, zoek, lijst), uit);
  }
  function veldNaam(n) {
    const NAMEN = {
      0: T('Bedrijfsnaam', 'Company name', 'Firmenname'), 28: T('Afdeling', 'Department', 'Abteilung'), 2: T('Aanhef', 'Salutation', 'Anrede'),
      3: T('Voornaam', 'First name', 'Vorname'), 4: T('Tussenvoegsel', 'Name prefix', 'Namenszusatz'), 5: T('Achternaam', 'Last name', 'Nachname'),
      6: T('Volledige naam', 'Full name', 'Vollständiger Name'), 21: T('T.a.v.', 'Attention', 'Z. H.'), 18: T('Adres', 'Address', 'Adresse'),
      20: T('Adres extra', 'Address line 2', 'Adresszusatz'), 19: T('Postcode', 'Postcode', 'PLZ'), 9: T('Plaats', 'Town', 'Ort'),
      10: T('Provincie', 'Province', 'Bundesland'), 11: T('Land', 'Country', 'Land'), 14: T('Telefoon', 'Phone', 'Telefon'), 15: T('Mobiel', 'Mobile', 'Mobil'),
      17: T('E-mail', 'Email', 'E-Mail'), 7: T('Klantnummer', 'Customer number', 'Kundennummer'), 8: T('Btw-nummer', 'VAT number', 'USt-IdNr.'),
      12: T('KvK-nummer', 'CoC number', 'KvK-Nummer'), 13: T('Website', 'Website', 'Website'), 22: T('Bezorgadres', 'Delivery address', 'Lieferadresse'),
      23: T('Bezorgpostcode', 'Delivery postcode', 'Liefer-PLZ'), 24: T('Bezorgplaats', 'Delivery town', 'Lieferort'), 25: T('Bezorgland', 'Delivery country', 'Lieferland'),
      16: T('Fax', 'Fax', 'Fax'), 29: T('Locatienaam', 'Location name', 'Standortname'), 30: T('Referentie', 'Reference', 'Referenz'),
    };
    return NAMEN[n] ? tt(NAMEN[n]) : String(n);
  }

  // True once the panel's keys are stored (or nothing was changed), false after a refusal.
  async function opslaan(s) {
    if (!isPaneel(s)) return false;
    if (!paneelGewijzigd(s)) return true;
    const waarden = {};
    for (const k of SLEUTELS[s]) waarden[k] = werk.waarden[k];
    // The versions read: what was saved elsewhere since is not written over.
    const args = { waarden, versie: versies[s] };
    try {
      if (s === 'klantinst') {
        if (!gelijk(adresWerk, adres.regels)) {
          adres = await api('voorkeuren_adresblok_opslaan', { regels: adresWerk.map(r => r.trim()), versie: adres.versie });
          adresWerk = adres.regels.slice();
        }
        args.verplicht = werk.verplicht;
      }
      const a = await api('voorkeuren_opslaan', args);
      versies[s] = a.versie;
      // Take over only this panel's keys: unsaved work of other panels stays.
      for (const k of SLEUTELS[s]) { geladen.waarden[k] = a.waarden[k]; werk.waarden[k] = JSON.parse(JSON.stringify(a.waarden[k] ?? null)); }
      if (s === 'klantinst') { geladen.verplicht = a.verplicht; werk.verplicht = JSON.parse(JSON.stringify(a.verplicht)); }
      editorLezen();
      toast(t('Opgeslagen', 'Saved', 'Gespeichert'));
      if (getoond === s) teken(s);
      else markeren();
      return true;
    } catch (e) {
      toast(String(e), 6000);
      return false;
    }
  }
  // A panel beside what is stored meanwhile (the settings frame merges the two): its keys, and
  // for the customer panel each mandatory field ("verplicht.X") and each address-block line
  // ("regel.N").
  function vlak(s, bron, regels) {
    const uit = {};
    for (const k of SLEUTELS[s]) uit[k] = bron.waarden[k];
    if (s !== 'klantinst') return uit;
    for (const [v, w] of Object.entries(bron.verplicht || {})) uit['verplicht.' + v] = w;
    (regels || []).forEach((r, i) => { uit['regel.' + i] = r; });
    return uit;
  }
  const NAMEN = {
    datumLang: T('Datum', 'Date', 'Datum'), methode: T('Voorvoegsel', 'Prefix', 'Präfix'), eigen: T('Eigen voorvoegsel', 'Custom prefix', 'Eigenes Präfix'),
    minimaal: T('Facturen vanaf', 'Invoices from', 'Rechnungen ab'), minimaalOfferte: T('Offertes vanaf', 'Quotes from', 'Angebote ab'),
    decimalen: T('Decimalen van prijzen', 'Decimals of prices', 'Nachkommastellen der Preise'), voorschotType: T('Voorschot', 'Advance', 'Vorschuss'),
    voorschot: T('Voorschot', 'Advance', 'Vorschuss'),
  };
  function standNaam(k) {
    if (k.startsWith('verplicht.')) return t('Verplicht: {v}', 'Required: {v}', 'Pflicht: {v}', { v: verplichtNaam(k.slice(10)) });
    if (k.startsWith('regel.')) return t('Adresblok, regel {n}', 'Address block, line {n}', 'Adressblock, Zeile {n}', { n: Number(k.slice(6)) + 1 });
    return tt(LABELS[k] || NAMEN[k] || [k, k, k]);
  }
  const aanUit = w => (w ? t('aan', 'on', 'an') : t('uit', 'off', 'aus'));
  const standTonen = (k, w) => (typeof w === 'boolean' || (LABELS[k] && typeof w === 'number') ? aanUit(!!w) : String(w ?? ''));
  const standVan = s => ({
    gelezen: () => vlak(s, geladen, adres && adres.regels),
    invoer: () => vlak(s, werk, adresWerk),
    lezen: async () => {
      const [v, a] = await Promise.all([api('voorkeuren', {}), s === 'klantinst' ? api('voorkeuren_adresblok', {}) : null]);
      return { waarden: vlak(s, v, a && a.regels), versie: v.versie + (a ? ' ' + a.versie : ''), v, a };
    },
    aannemen: (g, w) => {
      const kopie = x => JSON.parse(JSON.stringify(x ?? null));
      for (const k of SLEUTELS[s]) { geladen.waarden[k] = g.v.waarden[k]; werk.waarden[k] = kopie(w[k]); }
      versies[s] = g.v.versie;
      if (s === 'klantinst') {
        geladen.verplicht = g.v.verplicht;
        werk.verplicht = Object.fromEntries(Object.keys(g.v.verplicht).map(v => [v, kopie(w['verplicht.' + v])]));
        adres = g.a;
        adresWerk = adres.regels.map((r, i) => String(w['regel.' + i] ?? ''));
      }
      if (getoond === s && !$(PANELEN[s]).hidden) teken(s);
      else markeren();
    },
    naam: standNaam,
    tonen: standTonen,
  });
  // A panel as the settings frame shows it: its declaration of its work, by its own account.
  const paneel = s => ({ werk: { heeftWerk: () => paneelGewijzigd(s), opslaan: () => opslaan(s), stand: standVan(s) } });

  // ---- per workstation ----
  const WERKPLEK_STANDAARD = { leverdatumVandaag: false, sprong: 'productCode', regelBijLeeg: true, btwWeergave: 'tarief' };
  function werkplek() {
    let eigen = {};
    try { eigen = JSON.parse(localStorage.getItem('voorkeurenWerkplek') || '{}') || {}; } catch (e) { eigen = {}; }
    if (typeof eigen !== 'object' || Array.isArray(eigen)) eigen = {};
    return Object.assign({}, WERKPLEK_STANDAARD, eigen);
  }
  function werkplekZetten(k, v) {
    const w = werkplek();
    w[k] = v;
    try { localStorage.setItem('voorkeurenWerkplek', JSON.stringify(w)); } catch (e) { /* no storage */ }
    toast(t('Opgeslagen voor deze werkplek', 'Saved for this workstation', 'Für diesen Arbeitsplatz gespeichert'));
  }

  // ---- the editor's copy ----
  const EDITOR_STANDAARD = { altijdExcl: false, decimalen: 4, voorraadWaarschuwing: true, negatieveVoorraad: true, autofillTav: true, autofillBezorg: true, geleverd: false, verplicht: {} };
  let editorKopie = null, editorMoment = 0, editorPogingen = 0, editorBezig = null;
  function editorLezen() {
    if (editorBezig) return editorBezig;
    editorBezig = (async () => {
      try {
        const a = await api('voorkeuren_editor', {});
        editorKopie = Object.assign({}, EDITOR_STANDAARD, a);
        editorMoment = Date.now();
        editorPogingen = 0;
      } catch (e) {
        editorPogingen++;
        if (editorPogingen < 6) setTimeout(editorLezen, 4000);
      } finally {
        editorBezig = null;
      }
    })();
    return editorBezig;
  }
  function editor() {
    if (!editorKopie) return Object.assign({}, EDITOR_STANDAARD);
    if (Date.now() - editorMoment > 60000) editorLezen();
    return editorKopie;
  }
  setTimeout(editorLezen, 400);

  // ---- VAT text ----
  const BTW_NAMEN = {
    1: T('hoog', 'standard', 'Regelsatz'), 13: T('hoog', 'standard', 'Regelsatz'), 2: T('laag', 'reduced', 'ermäßigt'), 4: T('laag', 'reduced', 'ermäßigt'),
    14: T('laag', 'reduced', 'ermäßigt'), 3: T('midden', 'intermediate', 'mittel'), 5: T('nul', 'zero', 'null'),
  };
  function btwTekst(code, tarief, standaard) {
    const w = werkplek().btwWeergave;
    const naam = BTW_NAMEN[Number(code)];
    if (w === 'tarief' || !naam) return standaard;
    if (w === 'code') return tt(naam);
    return tarief + ' · ' + tt(naam);
  }

  // ---- stock warning ----
  const voorraadKlokken = new Map();
  function voorraad(productId, regels, doc) {
    if (!productId) return;
    const e = editor();
    if (!e.voorraadWaarschuwing && e.negatieveVoorraad) return;
    klokWissen(voorraadKlokken.get(productId));
    voorraadKlokken.set(productId, klokZetten(async () => {
      voorraadKlokken.delete(productId);
      let aantal = 0;
      for (const r of regels || []) {
        const pid = r.ProductID ?? r.productId;
        const tekstregel = r.IsTekstRegel || r.tekstregel || Number(r.BtwCode ?? r.btwCode) === 16;
        if (Number(pid) === Number(productId) && !tekstregel) aantal += Number(r.Hoeveelheid ?? r.hoeveelheid ?? r.Aantal ?? 0) || 0;
      }
      if (!(aantal > 0)) return;
      try {
        const a = await api('voorkeuren_voorraad', { productId, aantal, cardsHandle: doc && (doc.cardsHandle ?? doc.CardsHandle) });
        if (!a || !a.bijhouden) return;
        const p = String(a.naam || '').split('\n')[0].slice(0, 60);
        const f = n => Number(n).toLocaleString(LOCALE, { maximumFractionDigits: 3 });
        if (a.tekort) toast(t('Niet genoeg voorraad van {p}: er zijn er nog {n}.', 'Not enough stock of {p}: {n} left.', 'Nicht genug Bestand von {p}: noch {n} vorhanden.', { p, n: f(a.voorraad) }), 6000);
        else if (a.teLaag) toast(t('Let op: de voorraad van {p} komt onder de {d} (nu {n}).', 'Note: the stock of {p} drops below {d} (now {n}).', 'Achtung: Der Bestand von {p} fällt unter {d} (jetzt {n}).', { p, d: f(a.drempel), n: f(a.na) }), 5000);
      } catch (err) { /* silent */ }
    }, 450));
  }

  // ---- customer window ----
  function klantVerplicht(staat, fouten) {
    const v = editor().verplicht || {};
    if (!Object.values(v).some(Boolean)) return;
    const k = (staat && (staat.klant || staat)) || {};
    const locaties = k._locaties || [];
    const aan = l => Number(l.IsFactuurAdres) === 1 || l.IsFactuurAdres === true;
    const bez = l => Number(l.IsBezorgAdres) === 1 || l.IsBezorgAdres === true;
    const factuur = locaties.find(aan) || {};
    const bezorg = locaties.find(bez) || factuur;
    const bedrijf = Number(k.IsBedrijf) === 1;
    // A list gets the texts; a map gets them keyed by where the form shows them: the
    // customer field, "_af_" and a field of the invoice location, "_loc{i}_" and a field of
    // the delivery location, or "_mail0".
    const melden = (sleutel, tekst) => { if (Array.isArray(fouten)) fouten.push(tekst); else fouten[sleutel] = tekst; };
    const LOCATIEVELD = { Adres: 'Adres', Postcode: 'Postcode', Plaats: 'Plaats', Land: 'Land', BezorgAdres: 'Adres', BezorgPostcode: 'Postcode', BezorgWoonplaats: 'Plaats', BezorgLand: 'Land' };
    const sleutelVan = veld => {
      if (veld === 'Afdeling') return '_af_LocatieNaam';
      if (!LOCATIEVELD[veld]) return veld;
      if (veld.startsWith('Bezorg') && locaties.includes(bezorg) && bezorg !== factuur) return '_loc' + locaties.indexOf(bezorg) + '_' + LOCATIEVELD[veld];
      return '_af_' + LOCATIEVELD[veld];
    };
    const leeg = x => x === undefined || x === null || String(x).trim() === '';
    // Where a mandatory field is read: the invoice or delivery location, or the record itself.
    const BRON = {
      Adres: () => factuur.Adres, Postcode: () => factuur.Postcode, Plaats: () => factuur.Plaats, Land: () => factuur.Land,
      BezorgAdres: () => bezorg.Adres, BezorgPostcode: () => bezorg.Postcode, BezorgWoonplaats: () => bezorg.Plaats, BezorgLand: () => bezorg.Land,
    };
    for (const [veld, verplicht] of Object.entries(v)) {
      if (!verplicht) continue;
      if (veld === 'Afdeling' && !bedrijf) continue;
      if (veld === 'BurgerServiceNummer' && bedrijf) continue;
      if (veld === 'Email') {
        if (!(k._emails || []).some(e => !leeg(e.Email))) melden('_mail0', t('Minstens één e-mailadres is verplicht', 'At least one email address is required', 'Mindestens eine E-Mail-Adresse ist erforderlich'));
        continue;
      }
      const waarde = veld === 'Afdeling' ? factuur.LocatieNaam : BRON[veld] ? BRON[veld]() : k[veld];
      if (leeg(waarde)) melden(sleutelVan(veld), t('{v} is verplicht', '{v} is required', '{v} ist erforderlich', { v: verplichtNaam(veld) }));
    }
  }
  async function klantVastzetten(staat) {
    const k = (staat && (staat.klant || staat)) || {};
    const e = editor();
    const soorten = [['autofillTav', 'AdresblokTAV', 'tav'], ['autofillBezorg', 'AdresblokBezorg', 'bezorg']].filter(([s, kol]) => !e[s] && !String(k[kol] || '').trim());
    if (!soorten.length) return;
    try {
      const p = await api('klant_preview', { klant: k });
      for (const [, kol, sleutel] of soorten) {
        const regels = p && Array.isArray(p[sleutel + 'Auto']) ? p[sleutel + 'Auto'] : p && Array.isArray(p[sleutel]) ? p[sleutel] : [];
        if (regels.some(r => String(r).trim() !== '')) k[kol] = regels.join('\n');
      }
    } catch (err) { /* the block stays automatic */ }
  }

  return { toon, werkplek, editor, laad, vandaag, btwTekst, voorraad, klantVerplicht, klantVastzetten, isPaneel, paneel, gewijzigd: ietsGewijzigd };
})();
window.Voorkeuren = Voorkeuren;

// ---------------------------------------------------------------------------------------
// Standard texts: per language, terms per company, text templates and e-mail footers.

const Teksten = (() => {
  const DELEN = [
    ['doc', ['Documenten', 'Documents', 'Dokumente']], ['herinner', ['Herinneringen', 'Reminders', 'Erinnerungen']],
    ['vw', ['Algemene voorwaarden', 'Terms and conditions', 'AGB']], ['sjab', ['Sjablonen', 'Templates', 'Vorlagen']],
    ['voet', ['E-mailvoetteksten', 'Email footers', 'E-Mail-Fußzeilen']],
  ];
  const KOLOMMEN = {
    doc: [['DefaultIntroTekst', ['Introtekst', 'Intro text', 'Einleitungstext']], ['DefaultAfsluitTekst', ['Afsluittekst', 'Closing text', 'Schlusstext']],
      ['DefaultFactuurVoetregel', ['Voetregel factuur', 'Invoice footer', 'Fußzeile Rechnung']], ['DefaultOfferteVoetregel', ['Voetregel offerte', 'Quote footer', 'Fußzeile Angebot']]],
    herinner: [['IntroTekstHerinnering', ['Herinnering, begin', 'Reminder, opening', 'Zahlungserinnerung, Anfang']],
      ['IntroTekstAanmaning', ['Aanmaning, begin', 'Payment demand, opening', 'Mahnung, Anfang']],
      ['IntroTekstIngebrekestelling', ['Ingebrekestelling, begin', 'Notice of default, opening', 'Inverzugsetzung, Anfang']]],
  };
  const tt = d => t(d[0], d[1], d[2]);
  let geladen = null, werk = null, fout = '', deel = 'doc', taal = null, bedrijf = null, gekozen = null;
  let volgendId = -1;
  let laatsteVeld = null, laatstePos = 0;
  const sjabWeg = [], voetWeg = [];

  const kopie = x => JSON.parse(JSON.stringify(x));
  const gelijk = (a, b) => JSON.stringify(a) === JSON.stringify(b);
  function gewijzigd() {
    if (!geladen || !werk) return false;
    return !gelijk(geladen, werk) || sjabWeg.length > 0 || voetWeg.length > 0;
  }
  function markeer() {
    Instellingen.markeer('teksten', gewijzigd());
    const k = $('tekstOpslaan');
    if (k) k.disabled = !gewijzigd();
  }

  async function laad() {
    geladen = await api('teksten', {});
    werk = kopie(geladen);
    sjabWeg.length = 0;
    voetWeg.length = 0;
  }
  async function toon(sub) {
    if (sub) deel = sub;
    const p = $('instTeksten');
    if (!p) return;
    if (!geladen) {
      p.replaceChildren(instEl('div', { klasse: 'muted', tekst: t('Laden…', 'Loading…', 'Wird geladen…') }));
      try { await laad(); fout = ''; } catch (e) { fout = String(e); }
    }
    teken();
  }
  async function ververs() {
    if (gewijzigd()) return;
    try { await laad(); } catch (e) { return; }
    if ($('instTeksten') && !$('instTeksten').hidden) teken();
  }
  const open = sub => Instellingen.open('teksten', sub);

  function onthoud(veld) {
    const f = () => { laatsteVeld = veld; laatstePos = veld.selectionStart ?? veld.value.length; };
    veld.addEventListener('focus', f);
    veld.addEventListener('keyup', f);
    veld.addEventListener('click', f);
    veld.addEventListener('blur', f);
  }
  function tekstveld(waarde, zet, extra = {}) {
    const v = instEl('textarea', Object.assign({ klasse: 'tekstveld' }, extra));
    v.value = waarde || '';
    v.oninput = () => { zet(v.value); markeer(); };
    onthoud(v);
    return v;
  }

  function teken() {
    const p = $('instTeksten');
    if (!p) return;
    if (!werk) { p.replaceChildren(instEl('div', { klasse: 'err', tekst: fout })); return; }
    if (taal === null || !werk.talen.some(x => x.id === taal)) taal = werk.talen[0].id;
    if (bedrijf === null || !werk.bedrijven.some(x => x.id === bedrijf)) bedrijf = werk.bedrijven.length ? werk.bedrijven[0].id : 1;
    const tabs = instEl('div', { klasse: 'inst-tabs' });
    for (const [d, naam] of DELEN) tabs.append(instEl('button', { type: 'button', klasse: 'btn small' + (d === deel ? ' actief' : ''), 'data-deel': d, tekst: tt(naam), onclick: () => { deel = d; teken(); } }), ' ');
    // The choices that pick what to show or to insert are no work of the page.
    const velden = instEl('select', { klasse: 'fld', id: 'tekstVeldKiezen', 'data-geen-werk': true }, instEl('option', { value: '', tekst: t('Veld invoegen', 'Insert field', 'Feld einfügen') }));
    for (const [code, uitleg] of werk.velden || []) velden.append(instEl('option', { value: code, tekst: '[*' + code + '*] ' + uitleg }));
    velden.onchange = () => { const c = velden.value; velden.value = ''; if (c) veldInvoegen(c); };
    const inhoud = { doc: tekenPerTaal, herinner: tekenPerTaal, vw: tekenVoorwaarden, sjab: tekenSjablonen, voet: tekenVoetteksten }[deel]();
    p.replaceChildren(instEl('h2', { tekst: t('Teksten', 'Texts', 'Texte') }), tabs, instEl('div', { klasse: 'kaart' }, velden, inhoud),
      instEl('div', { klasse: 'inst-balk' },
        // Thrown away: the texts as stored now, read anew (else as they were read).
        instEl('button', { type: 'button', klasse: 'btn', tekst: t('Wijzigingen weggooien', 'Discard changes', 'Änderungen verwerfen'), onclick: async () => {
          if (await Instellingen.weggooien('teksten')) return;
          werk = kopie(geladen); sjabWeg.length = 0; voetWeg.length = 0; teken();
        } }),
        instEl('button', { type: 'button', klasse: 'btn primary', id: 'tekstOpslaan', tekst: t('Opslaan', 'Save', 'Speichern'), onclick: () => Instellingen.opslaan('teksten') })));
    markeer();
  }
  function veldInvoegen(code) {
    if (!laatsteVeld || !laatsteVeld.isConnected) {
      toast(t('Klik eerst in een tekst; het veld komt dan op de plek van de cursor.', 'Click in a text first; the field then goes where the cursor is.', 'Klicken Sie zuerst in einen Text; das Feld kommt dann an die Cursorposition.'), 4000);
      return;
    }
    const v = laatsteVeld;
    const pos = Math.min(laatstePos, v.value.length);
    v.value = v.value.slice(0, pos) + '[*' + code + '*]' + v.value.slice(pos);
    v.dispatchEvent(new Event('input'));
    v.focus();
    laatstePos = pos + code.length + 4;
    v.setSelectionRange(laatstePos, laatstePos);
  }
  function taalKeuze() {
    const s = instEl('select', { klasse: 'fld', id: 'tekstTaal', 'data-geen-werk': true });
    for (const x of werk.talen) s.append(instEl('option', { value: String(x.id), tekst: x.naam }));
    s.value = String(taal);
    s.onchange = () => { taal = Number(s.value); teken(); };
    return s;
  }
  function tekenPerTaal() {
    const delen = [taalKeuze()];
    const rij = werk.perTaal[String(taal)] || {};
    for (const [kol, naam] of KOLOMMEN[deel]) {
      delen.push(instEl('label', { klasse: 'fld' }, tt(naam), tekstveld(rij[kol], v => { (werk.perTaal[String(taal)] ||= {})[kol] = v; }, { 'data-kolom': kol })));
    }
    if (deel === 'doc') {
      const vak = instEl('input', { type: 'checkbox', id: 'toonVoetregel' });
      vak.checked = !!werk.toonVoetregel;
      vak.onchange = () => { werk.toonVoetregel = vak.checked; markeer(); };
      delen.push(instEl('label', { klasse: 'vink' }, vak, ' ' + t('Voetregel op documenten tonen', 'Show the footer line on documents', 'Fußzeile auf Dokumenten anzeigen')));
    }
    return instEl('div', {}, ...delen);
  }
  function tekenVoorwaarden() {
    const b = instEl('select', { klasse: 'fld', 'data-geen-werk': true });
    for (const x of werk.bedrijven) b.append(instEl('option', { value: String(x.id), tekst: x.naam || '—' }));
    b.value = String(bedrijf);
    b.onchange = () => { bedrijf = Number(b.value); teken(); };
    let item = werk.voorwaarden.find(v => v.bedrijf === bedrijf && v.taal === taal);
    const veld = tekstveld(item ? item.tekst : '', v => {
      if (!item) { item = { bedrijf, taal, tekst: '' }; werk.voorwaarden.push(item); }
      item.tekst = v;
    });
    const vak = instEl('input', { type: 'checkbox', id: 'voorwaardenMee' });
    vak.checked = !!werk.voorwaardenMee;
    vak.onchange = () => { werk.voorwaardenMee = vak.checked; markeer(); };
    return instEl('div', {}, instEl('div', { klasse: 'frow' }, b, taalKeuze()), veld,
      instEl('label', { klasse: 'vink' }, vak, ' ' + t('Voorwaarden meesturen met facturen', 'Send the terms with invoices', 'AGB mit Rechnungen mitsenden')));
  }
  function lijstMetDetail(items, soortNaam, nieuw, detail, weg) {
    const lijst = instEl('div', { klasse: 'tekst-lijst' });
    for (const it of items) {
      lijst.append(instEl('button', { type: 'button', klasse: 'btn small' + (it.id === gekozen ? ' actief' : ''), tekst: (it.naam || '—') + (it.standaard ? ' ★' : '') + (soortNaam ? ' · ' + soortNaam(it) : ''),
        onclick: () => { gekozen = it.id; teken(); } }));
    }
    lijst.append(instEl('button', { type: 'button', klasse: 'btn small', tekst: t('+ Nieuw', '+ New', '+ Neu'), onclick: () => { const it = nieuw(); gekozen = it.id; markeer(); teken(); } }));
    const it = items.find(x => x.id === gekozen);
    return instEl('div', { klasse: 'frow' }, lijst, it ? detail(it, () => weg(it)) : instEl('div', { klasse: 'muted', tekst: '' }));
  }
  function standaardWissel(it, groep) {
    return () => {
      if (it.standaard) for (const x of groep()) if (x !== it) x.standaard = false;
      markeer();
    };
  }
  function tekenSjablonen() {
    const SOORTEN = [[0, ['E-mail', 'Email', 'E-Mail']], [1, ['Introtekst', 'Intro text', 'Einleitungstext']], [2, ['Afsluittekst', 'Closing text', 'Schlusstext']]];
    const soortNaam = it => { const s = SOORTEN.find(x => x[0] === it.soort); return s ? tt(s[1]) : String(it.soort); };
    return lijstMetDetail(werk.sjablonen, soortNaam, () => {
      const it = { id: volgendId--, naam: '', soort: 0, standaard: false, tekst: '' };
      it.standaard = !werk.sjablonen.some(x => x.soort === 0 && x.standaard);
      werk.sjablonen.push(it);
      return it;
    }, (it, verwijder) => {
      const naam = instEl('input', { maxlength: '30', value: it.naam, id: 'sjabNaam' });
      naam.oninput = () => { it.naam = naam.value; markeer(); };
      const soort = instEl('select', { klasse: 'fld' });
      for (const [n, s] of SOORTEN) soort.append(instEl('option', { value: String(n), tekst: tt(s) }));
      soort.value = String(it.soort);
      soort.onchange = () => { it.soort = Number(soort.value); markeer(); };
      const std = instEl('input', { type: 'checkbox' });
      std.checked = !!it.standaard;
      std.onchange = () => { it.standaard = std.checked; standaardWissel(it, () => werk.sjablonen.filter(x => x.soort === it.soort))(); };
      return instEl('div', {}, instEl('label', { klasse: 'fld' }, t('Naam', 'Name', 'Name'), naam), soort,
        instEl('label', { klasse: 'vink' }, std, ' ' + t('Standaard', 'Default', 'Standard')),
        tekstveld(it.tekst, v => { it.tekst = v; }), instEl('button', { type: 'button', klasse: 'btn small gevaar', tekst: t('Verwijderen', 'Delete', 'Löschen'), onclick: verwijder }));
    }, async it => {
      if (!await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: t('Dit sjabloon verwijderen?', 'Delete this template?', 'Diese Vorlage löschen?'), ja: t('Verwijderen', 'Delete', 'Löschen') })) return;
      werk.sjablonen = werk.sjablonen.filter(x => x !== it);
      if (it.id > 0) sjabWeg.push(it.id);
      gekozen = null;
      teken();
    });
  }
  function tekenVoetteksten() {
    return lijstMetDetail(werk.voetteksten, null, () => {
      const it = { id: volgendId--, naam: '', standaard: false, bedrijf, tekst: '', verkopers: '' };
      it.standaard = !werk.voetteksten.some(x => x.bedrijf === bedrijf && x.standaard);
      werk.voetteksten.push(it);
      return it;
    }, (it, verwijder) => {
      const naam = instEl('input', { maxlength: '30', value: it.naam });
      naam.oninput = () => { it.naam = naam.value; markeer(); };
      const b = instEl('select', { klasse: 'fld' });
      for (const x of werk.bedrijven) b.append(instEl('option', { value: String(x.id), tekst: x.naam || '—' }));
      b.value = String(it.bedrijf);
      b.onchange = () => { it.bedrijf = Number(b.value); markeer(); };
      const std = instEl('input', { type: 'checkbox' });
      std.checked = !!it.standaard;
      std.onchange = () => { it.standaard = std.checked; standaardWissel(it, () => werk.voetteksten.filter(x => x.bedrijf === it.bedrijf))(); };
      const verk = instEl('input', { maxlength: '500', value: it.verkopers || '' });
      verk.oninput = () => { it.verkopers = verk.value; markeer(); };
      return instEl('div', {}, instEl('label', { klasse: 'fld' }, t('Naam', 'Name', 'Name'), naam), b,
        instEl('label', { klasse: 'vink' }, std, ' ' + t('Standaard', 'Default', 'Standard')),
        instEl('label', { klasse: 'fld' }, t('Verkopers', 'Sellers', 'Verkäufer'), verk),
        tekstveld(it.tekst, v => { it.tekst = v; }), instEl('button', { type: 'button', klasse: 'btn small gevaar', tekst: t('Verwijderen', 'Delete', 'Löschen'), onclick: verwijder }));
    }, async it => {
      if (!await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: t('Deze voettekst verwijderen?', 'Delete this footer?', 'Diese Fußzeile löschen?'), ja: t('Verwijderen', 'Delete', 'Löschen') })) return;
      werk.voetteksten = werk.voetteksten.filter(x => x !== it);
      if (it.id > 0) voetWeg.push(it.id);
      gekozen = null;
      teken();
    });
  }

  // True once the texts are stored (or nothing was changed), false when refused.
  async function opslaan() {
    if (!gewijzigd()) return true;
    const args = { perTaal: [], voorwaarden: [], sjablonen: [], voetteksten: [], sjablonenWeg: sjabWeg.slice(), voettekstenWeg: voetWeg.slice() };
    for (const [tl, rij] of Object.entries(werk.perTaal)) {
      for (const [kol, tekst] of Object.entries(rij)) {
        if ((geladen.perTaal[tl] || {})[kol] !== tekst) args.perTaal.push({ taal: Number(tl), kolom: kol, tekst });
      }
    }
    for (const v of werk.voorwaarden) {
      const oud = geladen.voorwaarden.find(x => x.bedrijf === v.bedrijf && x.taal === v.taal);
      if (!oud || oud.tekst !== v.tekst) args.voorwaarden.push(v);
    }
    for (const [lijst, oudLijst, doel] of [[werk.sjablonen, geladen.sjablonen, args.sjablonen], [werk.voetteksten, geladen.voetteksten, args.voetteksten]]) {
      for (const it of lijst) {
        if (!String(it.naam || '').trim()) {
          gekozen = it.id;
          deel = lijst === werk.sjablonen ? 'sjab' : 'voet';
          teken();
          toast(t('Geef het een naam.', 'Give it a name.', 'Geben Sie ihm einen Namen.'), 4000);
          return false;
        }
        const oud = oudLijst.find(x => x.id === it.id);
        if (!oud || !gelijk(oud, it)) doel.push(it);
      }
    }
    if (werk.toonVoetregel !== geladen.toonVoetregel) args.toonVoetregel = werk.toonVoetregel;
    if (werk.voorwaardenMee !== geladen.voorwaardenMee) args.voorwaardenMee = werk.voorwaardenMee;
    const gekozenItem = [...werk.sjablonen, ...werk.voetteksten].find(x => x.id === gekozen);
    try {
      const a = await api('teksten_opslaan', args);
      geladen = a;
      werk = kopie(a);
      sjabWeg.length = 0;
      voetWeg.length = 0;
      if (gekozenItem && gekozenItem.id < 0) {
        const naam = String(gekozenItem.naam).trim().slice(0, 30);
        const terug = [...werk.sjablonen, ...werk.voetteksten].find(x => x.naam === naam);
        gekozen = terug ? terug.id : null;
      }
      teken();
      toast(t('Teksten opgeslagen', 'Texts saved', 'Texte gespeichert'));
      return true;
    } catch (e) {
      toast(String(e), 6000);
      return false;
    }
  }

  // The texts beside what is stored meanwhile (the settings frame merges the two), one field
  // each: "perTaal.<language>.<column>", "voorwaarden.<company>.<language>", a template or a
  // footer as a whole ("sjabloon.<id>", "voettekst.<id>"; one deleted is undefined) and the two
  // switches.
  function vlak(bron) {
    const uit = { toonVoetregel: bron.toonVoetregel, voorwaardenMee: bron.voorwaardenMee };
    for (const [tl, rij] of Object.entries(bron.perTaal || {})) for (const [kol, tekst] of Object.entries(rij)) uit['perTaal.' + tl + '.' + kol] = tekst;
    for (const v of bron.voorwaarden || []) uit['voorwaarden.' + v.bedrijf + '.' + v.taal] = v.tekst;
    for (const it of bron.sjablonen || []) uit['sjabloon.' + it.id] = it;
    for (const it of bron.voetteksten || []) uit['voettekst.' + it.id] = it;
    return uit;
  }
  // The working copy from stored answer `a` with the merged fields `w`: the lists in the
  // stored order with the new items after them; a stored item the user deleted goes in the
  // list of deletions; an item the user kept that was deleted elsewhere comes back as new.
  function uitVlak(a, w) {
    const uit = kopie(a);
    uit.toonVoetregel = w.toonVoetregel;
    uit.voorwaardenMee = w.voorwaardenMee;
    for (const [k, tekst] of Object.entries(w)) {
      const [soort, x, y] = k.split('.');
      if (soort === 'perTaal' && tekst !== undefined) (uit.perTaal[x] ||= {})[y] = tekst;
      if (soort !== 'voorwaarden' || tekst === undefined) continue;
      const v = uit.voorwaarden.find(z => String(z.bedrijf) === x && String(z.taal) === y);
      if (v) v.tekst = tekst; else uit.voorwaarden.push({ bedrijf: Number(x), taal: Number(y), tekst });
    }
    const weg = { sjabloon: [], voettekst: [] };
    for (const [soort, lijst] of [['sjabloon', 'sjablonen'], ['voettekst', 'voetteksten']]) {
      const opgeslagen = new Set(a[lijst].map(it => it.id));
      weg[soort] = a[lijst].filter(it => w[soort + '.' + it.id] === undefined).map(it => it.id);
      uit[lijst] = Object.entries(w).filter(([k, it]) => k.startsWith(soort + '.') && it !== undefined)
        .map(([, it]) => (it.id > 0 && !opgeslagen.has(it.id) ? Object.assign(kopie(it), { id: volgendId-- }) : kopie(it)))
        .sort((p, q) => (p.id < 0) - (q.id < 0) || (p.id < 0 ? q.id - p.id : a[lijst].findIndex(x => x.id === p.id) - a[lijst].findIndex(x => x.id === q.id)));
    }
    return { werk: uit, sjabWeg: weg.sjabloon, voetWeg: weg.voettekst };
  }
  const KOLOMNAAM = Object.fromEntries(Object.values(KOLOMMEN).flat().map(([k, n]) => [k, n]));
  function standNaam(k) {
    const [soort, x, y] = k.split('.');
    const taalNaam = id => ((werk && werk.talen.find(z => String(z.id) === String(id))) || {}).naam || id;
    if (soort === 'perTaal') return tt(KOLOMNAAM[y] || [y, y, y]) + ' (' + taalNaam(x) + ')';
    if (soort === 'voorwaarden') return t('Algemene voorwaarden', 'Terms and conditions', 'AGB') + ' (' + ((werk.bedrijven.find(b => String(b.id) === x) || {}).naam || x) + ', ' + taalNaam(y) + ')';
    if (soort === 'sjabloon' || soort === 'voettekst') {
      const it = [...(werk.sjablonen || []), ...(werk.voetteksten || []), ...(geladen.sjablonen || []), ...(geladen.voetteksten || [])].find(z => String(z.id) === x);
      return (soort === 'sjabloon' ? t('Sjabloon', 'Template', 'Vorlage') : t('E-mailvoettekst', 'Email footer', 'E-Mail-Fußzeile')) + (it && it.naam ? ' “' + it.naam + '”' : '');
    }
    return k === 'toonVoetregel' ? t('Voetregel op documenten tonen', 'Show the footer line on documents', 'Fußzeile auf Dokumenten anzeigen')
      : t('Voorwaarden meesturen met facturen', 'Send the terms with invoices', 'AGB mit Rechnungen mitsenden');
  }
  const kaal = x => (window.Rijk ? Rijk.kaal(String(x ?? '')) : String(x ?? '')).replace(/\s+/g, ' ').trim().slice(0, 80);
  const standTonen = (k, w) => (w === undefined ? t('(verwijderd)', '(deleted)', '(gelöscht)') : typeof w === 'boolean' ? (w ? t('aan', 'on', 'an') : t('uit', 'off', 'aus'))
    : kaal(typeof w === 'object' && w ? w.tekst : w));
  const stand = {
    gelezen: () => vlak(geladen),
    invoer: () => vlak(werk),
    lezen: async () => { const a = await api('teksten', {}); return { waarden: vlak(a), a }; },
    aannemen: (g, w) => {
      const n = uitVlak(g.a, w);
      geladen = g.a;
      werk = n.werk;
      sjabWeg.splice(0, sjabWeg.length, ...n.sjabWeg);
      voetWeg.splice(0, voetWeg.length, ...n.voetWeg);
      if ($('instTeksten') && !$('instTeksten').hidden) teken(); else markeer();
    },
    naam: standNaam,
    tonen: standTonen,
  };

  return { open, toon, ververs, gewijzigd, werk: { heeftWerk: gewijzigd, opslaan, stand } };
})();
window.Teksten = Teksten;

// The sections of this file's own pages join the frame now that their scripts are here.
Instellingen.bouw();
