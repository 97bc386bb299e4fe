// The bank tab: the list of bank transactions with its filters and search, the buttons that
// link, unlink and ignore the selected one, the linking dialog, the CAMT upload and the Ponto
// panel.
//
// The list is always asked whole ({"filter": "alle"}) and filtered here, so switching a
// filter costs no request and every filter button can carry its count. Its first screenful
// comes first, read on its own for the chosen filter with the buttons' counts and the footer's
// sum; a credit's proposal there follows with the whole list. Everything that comes
// from a bank file, from Ponto or from another person (names, descriptions, file names)
// enters the page as text, never as HTML: the grid escapes its cells, and every element
// drawn here gets its text through textContent or the html template.
//
// Uses the shell's api, invoke, t, esc, toast, bevestig, Grid, fmtMoney, fmtDate and the
// document events "veldorix" and "modules".
'use strict';

const Bank = (() => {
  const BANK_MAX_BESTAND = 30 * 1024 * 1024;
  const SOORTEN_DIE_HERLADEN = new Set(['factuur', 'klant', 'uitgave', 'bank']);

  const FILTERS = [
    ['open', () => t('Te verwerken', 'To process', 'Zu verarbeiten'), r => r.status === 'nieuw' && !r.ibanGenegeerd],
    ['verwerkt', () => t('Verwerkt', 'Processed', 'Verarbeitet'), r => r.status === 'verwerkt'],
    ['genegeerd', () => t('Genegeerd', 'Ignored', 'Ignoriert'),
      r => r.status === 'genegeerd' || (r.status === 'nieuw' && r.ibanGenegeerd)],
    ['alle', () => t('Alle', 'All', 'Alle'), () => true],
  ];

  let el = null;          // the tab's <main>
  let grid = null;
  let rijen = [];
  let lijst = null;       // the last answer of `bank` without its rows
  let voorlopig = null;   // while a first screenful stands for the list: each filter button's count
  let geladen = false;
  let herladen = false;   // a change notice came while the tab was hidden
  let vraagNr = 0;
  let filter = filterLezen();
  let ponto = null;       // {gekoppeld, bezig} or null while unknown
  let bezig = '';         // '', 'koppel', 'ophalen' or 'camt'
  let actieLoopt = false; // a row action waits for its answer

  function filterLezen() {
    let f = null;
    try { f = localStorage.getItem('bank.filter'); } catch (e) { f = null; }
    return FILTERS.some(x => x[0] === f) ? f : 'open';
  }
  function filterZetten(f) {
    filter = f;
    try { localStorage.setItem('bank.filter', f); } catch (e) { /* no storage */ }
  }

  // ISO "YYYY-MM-DD" as dd-mm-yyyy; any other text as it is.
  function isoTekst(iso) {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(iso || ''));
    return m ? m[3] + '-' + m[2] + '-' + m[1] : String(iso || '');
  }
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const isCredit = r => Number(r.bedrag) > 0;
  const uitgaveTitel = (titel, id) => (titel ? String(titel) : '#' + id);
  const uitgaveVenster = () => typeof Uitgaven !== 'undefined' && typeof Uitgaven.voorstel === 'function';

  // ---------------------------------------------------------------------------------------
  // The rows

  function gekoppeldTekst(r) {
    const samen = (a, b) => [a, b].filter(x => x !== null && x !== undefined && x !== '').join(' · ');
    if (r.nummer !== null && r.nummer !== undefined) return samen(r.nummer, r.klant);
    if (r.uitgaveId !== null && r.uitgaveId !== undefined)
      return t('Uitgave', 'Expense', 'Ausgabe') + ': ' + uitgaveTitel(r.uitgave, r.uitgaveId);
    const v = r.voorstel;
    if (!v) return '';
    if (v.cardsHandle !== undefined) return samen(v.nummer, v.klant) + ' (' + v.reden + ')';
    return t('Uitgave', 'Expense', 'Ausgabe') + ': ' + uitgaveTitel(v.titel, v.uitgaveId) + ' (' + v.reden + ')';
  }

  function rijVoorbereiden(r) {
    r.dag = isoNaarDag(r.datum);
    r.statusWeergave = r.voorstel ? t('Voorstel', 'Suggestion', 'Vorschlag') : (r.statusTekst || '');
    r.gekoppeld = r.voorstelVolgt ? '…' : gekoppeldTekst(r);
    return r;
  }

  function statusKlasse(r) {
    if (r.voorstel) return 'st-blauw';
    if (r.status === 'verwerkt') return 'st-groen';
    if (r.status === 'genegeerd' || r.ibanGenegeerd) return 'st-grijs';
    return 'st-oranje';
  }

  const KOLOMMEN = () => [
    { field: 'dag', title: t('Datum', 'Date', 'Datum'), type: 'date', width: 92 },
    { field: 'bedrag', title: t('Bedrag', 'Amount', 'Betrag'), type: 'money', width: 110, align: 'num', sum: true },
    { field: 'naam', title: t('Tegenpartij', 'Counterparty', 'Gegenpartei'), width: 190 },
    { field: 'omschrijving', title: t('Omschrijving', 'Description', 'Verwendungszweck'), width: 280 },
    { field: 'statusWeergave', title: t('Status', 'Status', 'Status'), width: 112,
      html: r => html`<span class="badge ${statusKlasse(r)}">${r.statusWeergave}</span>` },
    { field: 'gekoppeld', title: t('Gekoppeld aan', 'Linked to', 'Verknüpft mit'), width: 400,
      html: r => (r.nummer === null && r.uitgaveId === null && r.voorstel
        ? html`<span class="bank-voorstel">${r.gekoppeld}</span>` : r.gekoppeld) },
    { field: 'iban', title: 'IBAN', width: 170, hidden: true },
    { field: 'rekening', title: t('Eigen rekening', 'Own account', 'Eigenes Konto'), width: 170, hidden: true },
    { field: 'id', title: t('Nr.', 'No.', 'Nr.'), type: 'int', width: 64, align: 'num', hidden: true },
  ];

  // ---------------------------------------------------------------------------------------
  // Drawing

  function knop(id, tekst, titel) {
    const b = document.createElement('button');
    b.className = 'btn small';
    b.id = id;
    b.type = 'button';
    b.textContent = tekst;
    if (titel) b.title = titel;
    return b;
  }

  function opbouwen() {
    el = schermTab('bank', t('Bank', 'Bank', 'Bank'), 'bank');
    zetHtml(el, html`<div class="bank-balk">
  <h2 class="titel"></h2><div class="bank-filters" role="group"></div><span class="bank-vul"></span>
  <div class="bank-ponto"><span class="pill bank-chip"></span></div>
</div><div class="bank-balk">
  <input type="search" class="fld bank-zoek" id="bankZoek"><span class="muted bank-telling"></span>
  <span class="bank-vul"></span><div class="bank-acties"></div>
</div><div class="bank-grid"></div>`);
    el.querySelector('.titel').textContent = t('Bank', 'Bank', 'Bank');

    const filters = el.querySelector('.bank-filters');
    for (const [sleutel] of FILTERS) {
      const b = knop('bankFilter-' + sleutel, '');
      b.dataset.filter = sleutel;
      b.onclick = () => { filterZetten(sleutel); filterToepassen(); };
      filters.appendChild(b);
    }

    const paneel = el.querySelector('.bank-ponto');
    if (invoke) {
      const annuleer = knop('bankPontoAnnuleer', t('Annuleren', 'Cancel', 'Abbrechen'));
      annuleer.onclick = pontoAnnuleren;
      const koppel = knop('bankPontoKoppel', '');
      koppel.onclick = () => (ponto && ponto.gekoppeld ? pontoOntkoppelen() : pontoKoppelen());
      const ophalen = knop('bankPontoOphalen', t('Ophalen bij Ponto', 'Fetch from Ponto', 'Von Ponto abrufen'));
      ophalen.onclick = pontoOphalen;
      paneel.append(annuleer, koppel, ophalen);
    } else {
      paneel.hidden = true;  // without the desktop bridge there is no Ponto
    }
    const camt = knop('bankCamt', t('CAMT inlezen…', 'Import CAMT…', 'CAMT einlesen…'),
      t('Een CAMT-bestand van de bank inlezen (.xml of .zip; je kunt het ook hierheen slepen)',
        'Import a CAMT file from the bank (.xml or .zip; you can also drag it here)',
        'Eine CAMT-Datei der Bank einlesen (.xml oder .zip; Sie können sie auch hierher ziehen)'));
    camt.onclick = () => camtKiezen();
    const ververs = knop('bankVervers', t('Vernieuwen', 'Refresh', 'Aktualisieren'));
    ververs.onclick = () => { laad(); pontoStatus(); };
    el.querySelector('.bank-balk').append(camt, ververs);

    const acties = el.querySelector('.bank-acties');
    const kolommen = knop('bankKolommen', t('Kolommen…', 'Columns…', 'Spalten…'));
    kolommen.dataset.t = 'Kolommen|Columns|Spalten';
    kolommen.onclick = () => grid.openChooser(kolommen);
    for (const [id, tekst, f] of [
      ['bankVoorstel', t('Voorstel koppelen', 'Link suggestion', 'Vorschlag verknüpfen'), voorstelKoppelen],
      ['bankKoppel', t('Koppelen…', 'Link…', 'Verknüpfen…'), () => dialoogOpenen(gekozen())],
      ['bankUitgave', t('Nieuwe uitgave…', 'New expense…', 'Neue Ausgabe…'), () => nieuweUitgave(gekozen())],
      ['bankOntkoppel', t('Ontkoppelen', 'Unlink', 'Trennen'), ontkoppelen],
      ['bankNegeer', '', negeren],
      ['bankIbanNegeer', '', ibanNegeren],
    ]) {
      const b = knop(id, tekst);
      b.onclick = f;
      acties.appendChild(b);
    }
    acties.appendChild(kolommen);

    const zoek = el.querySelector('#bankZoek');
    zoek.placeholder = t('Transacties zoeken…  (Ctrl+F)', 'Search transactions…  (Ctrl+F)', 'Transaktionen suchen…  (Strg+F)');
    zoek.addEventListener('input', () => zoeken(zoek.value));
    zoek.addEventListener('keydown', e => {
      if (e.key === 'Escape') { e.preventDefault(); zoek.value = ''; zoeken(''); }
      else if (e.key === 'ArrowDown') { e.preventDefault(); grid.scroll.focus(); }
    });

    // The toolbar row above the grid carries the columns button, after which the grid puts
    // its Excel button.
    const gridEl = el.querySelector('.bank-grid');
    grid = new Grid(gridEl, {
      id: 'bank', key: 'id', columns: KOLOMMEN(), footer: true, sort: { field: 'dag', dir: -1 },
      emptyText: t('Geen transacties', 'No transactions', 'Keine Transaktionen'),
      onFocus: () => knoppenZetten(),
      onOpen: r => { if (magKoppelen(r)) dialoogOpenen(r); },
    });

    // Dropped statement files are imported as chosen ones.
    el.addEventListener('dragover', e => {
      if (!e.dataTransfer || ![...e.dataTransfer.types].includes('Files')) return;
      e.preventDefault();
      e.dataTransfer.dropEffect = 'copy';
    });
    el.addEventListener('drop', e => {
      if (!e.dataTransfer || !e.dataTransfer.files || !e.dataTransfer.files.length) return;
      e.preventDefault();
      camtInlezen([...e.dataTransfer.files]);
    });

    // Payments and expenses elsewhere change the proposals.
    wijzigingenVolgen(SOORTEN_DIE_HERLADEN, zichtbaar, () => laad(), () => { herladen = true; }, 'bank');
    document.addEventListener('modules', moduleZetten);
    moduleZetten();
    filterknoppenZetten();
    knoppenZetten();
    chipZetten();
  }

  function moduleZetten() {
    tabVolgtModule('bank', typeof Modules === 'undefined' || typeof Modules.aan !== 'function' || Modules.aan('bank'), el);
  }

  function filterknoppenZetten() {
    if (voorlopig) filterknoppenAantallen(el, FILTERS, voorlopig, filter, 'bank-aantal');
    else filterknoppenTekenen(el, FILTERS, rijen, filter, 'bank-aantal');
  }

  function filterFunctie() {
    const f = FILTERS.find(x => x[0] === filter) || FILTERS[0];
    return f[0] === 'alle' ? null : f[2];
  }

  function filterToepassen() {
    grid.setFilter(filterFunctie());
    naFilter();
  }
  function naFilter() {
    filterknoppenZetten();
    tellingZetten();
    focusHouden();
  }

  function zoeken(tekst) {
    grid.setSearch(tekst);
    tellingZetten();
    focusHouden();
  }

  function tellingZetten() {
    const f = FILTERS.find(x => x[0] === filter) || FILTERS[0];
    const n = f[0] === 'alle' ? rijen.length : rijen.reduce((s, r) => s + (f[2](r) ? 1 : 0), 0);
    el.querySelector('.bank-telling').textContent =
      grid.zoek ? t('{v} van {n}', '{v} of {n}', '{v} von {n}', { v: intFmt(grid.view.length), n: intFmt(n) }) : '';
  }

  // The selection stays on its row when that row is still shown, else it moves to the first.
  function focusHouden() {
    const r = grid.focusedKey !== null ? grid.byKey(grid.focusedKey) : null;
    grid.setFocus(r ? r.id : (grid.view[0] ? grid.view[0].id : null), false);
    knoppenZetten();
  }

  function gekozen() { return grid && grid.focusedKey !== null ? grid.byKey(grid.focusedKey) : null; }

  const magVoorstel = r => !!(r && r.status === 'nieuw' && !r.ibanGenegeerd && r.voorstel);
  const magKoppelen = r => !!(r && r.status !== 'verwerkt' && Number(r.bedrag) !== 0);
  const magUitgave = r => !!(r && r.status !== 'verwerkt' && Number(r.bedrag) < 0 && uitgaveVenster());

  function knoppenZetten() {
    if (!el) return;
    const r = gekozen();
    const zet = (id, aan) => { el.querySelector('#' + id).disabled = actieLoopt || !aan; };
    zet('bankVoorstel', magVoorstel(r));
    zet('bankKoppel', magKoppelen(r));
    zet('bankUitgave', magUitgave(r));
    zet('bankOntkoppel', r && r.status === 'verwerkt');
    zet('bankNegeer', r && r.status !== 'verwerkt');
    zet('bankIbanNegeer', r && r.iban);
    el.querySelector('#bankNegeer').textContent = r && r.status === 'genegeerd'
      ? t('Niet negeren', 'Do not ignore', 'Nicht ignorieren') : t('Negeren', 'Ignore', 'Ignorieren');
    el.querySelector('#bankIbanNegeer').textContent = r && r.ibanGenegeerd
      ? t('IBAN niet meer negeren', 'Stop ignoring IBAN', 'IBAN nicht mehr ignorieren')
      : t('IBAN negeren', 'Ignore IBAN', 'IBAN ignorieren');
    const camt = el.querySelector('#bankCamt');
    camt.disabled = !!bezig;
  }

  function chipZetten() {
    if (!el) return;
    const chip = el.querySelector('.bank-chip');
    const annuleer = el.querySelector('#bankPontoAnnuleer');
    const koppel = el.querySelector('#bankPontoKoppel');
    const ophalen = el.querySelector('#bankPontoOphalen');
    const inloggen = bezig === 'koppel' || (!bezig && ponto && ponto.bezig);
    chip.title = '';
    if (inloggen) chip.textContent = t('Log in bij Ponto in de browser…', 'Sign in to Ponto in the browser…', 'Melden Sie sich im Browser bei Ponto an…');
    else if (bezig === 'ophalen') chip.textContent = t('Ophalen bij Ponto…', 'Fetching from Ponto…', 'Abruf von Ponto…');
    else if (bezig === 'camt') chip.textContent = t('CAMT-bestand inlezen…', 'Importing CAMT file…', 'CAMT-Datei wird eingelesen…');
    else if (ponto && ponto.gekoppeld) {
      const d = lijst && lijst.laatsteDatum ? ' · ' + t('t/m {d}', 'up to {d}', 'bis {d}', { d: isoTekst(lijst.laatsteDatum) }) : '';
      chip.textContent = t('Ponto gekoppeld', 'Ponto linked', 'Ponto verbunden') + d;
      chip.title = t('De koppeling staat op deze computer', 'The link is stored on this computer', 'Die Verbindung ist auf diesem Computer gespeichert');
    } else chip.textContent = t('Ponto niet gekoppeld', 'Ponto not linked', 'Ponto nicht verbunden');
    chip.classList.toggle('bank-bezig', !!bezig || !!inloggen);
    if (!koppel) { knoppenZetten(); return; }
    annuleer.hidden = !inloggen;
    koppel.textContent = ponto && ponto.gekoppeld ? t('Ontkoppelen', 'Unlink', 'Trennen')
      : t('Koppelen met Ponto', 'Link with Ponto', 'Mit Ponto verbinden');
    koppel.disabled = !!bezig || !!inloggen || !ponto;
    ophalen.disabled = !!bezig || !!inloggen || !(ponto && ponto.gekoppeld);
    knoppenZetten();
  }

  // ---------------------------------------------------------------------------------------
  // Loading

  function lijstZetten(antwoord) {
    lijst = { teVerwerken: antwoord.teVerwerken, laatsteDatum: antwoord.laatsteDatum ?? null,
      ophalenVanaf: antwoord.ophalenVanaf && typeof antwoord.ophalenVanaf === 'object' ? antwoord.ophalenVanaf : {} };
  }

  // The first screenful, when the grid shows the list from its top in its own order (newest
  // first) without a search.
  async function eersteScherm(nr) {
    if (grid.zoek || grid.scroll.scrollTop > 0 || (grid.sort && !(grid.sort.field === 'dag' && grid.sort.dir === -1))) return false;
    let a;
    try { a = await api('bank', { filter: 'alle', eerste: grid.schermRijen(), toon: filter }); } catch (e) { return false; }
    if (nr !== vraagNr || !a || !Array.isArray(a.rijen)) return false;
    voorlopig = a.aantallen && typeof a.aantallen === 'object' ? a.aantallen : {};
    lijstZetten(a);
    grid.filter = null;  // the rows are those of the chosen filter already
    grid.setVoorlopig(a.rijen.map(rijVoorbereiden));
    grid.setTotalen({ aantal: a.aantal, sommen: a.sommen });
    naFilter();
    chipZetten();
    return true;
  }

  // `heel`: after the tab's own action or import the whole list stays in place until the new
  // one is in, so that the chosen row and the filter buttons keep working meanwhile.
  async function laad(heel) {
    if (!el) return;
    const nr = ++vraagNr;
    herladen = false;
    const eerst = !heel && await eersteScherm(nr);
    if (nr !== vraagNr) return;
    let antwoord;
    try {
      antwoord = await api('bank', { filter: 'alle' });
    } catch (e) {
      if (nr === vraagNr) {
        if (eerst) { voorlopig = null; grid.filter = filterFunctie(); grid.setData(rijen); naFilter(); }
        toast(foutTekst(e), 5000);
      }
      return;
    }
    if (nr !== vraagNr) return;
    voorlopig = null;
    rijen = Array.isArray(antwoord && antwoord.rijen) ? antwoord.rijen.map(rijVoorbereiden) : [];
    lijstZetten(antwoord);
    geladen = true;
    grid.filter = filterFunctie();  // one drawing of the grid, with the filter already in place
    grid.setData(rijen);
    naFilter();
    chipZetten();
  }

  // ---------------------------------------------------------------------------------------
  // Row actions

  // After a link or unlink the screens that show the invoice or the expense catch up.
  function anderenBijwerken(factuur, uitgave) {
    if (factuur) {
      if (typeof currentKlant !== 'undefined' && currentKlant && typeof loadFacturen === 'function') loadFacturen(currentKlant);
      if (typeof Factuur !== 'undefined' && typeof Factuur.ververs === 'function') Factuur.ververs(factuur);
      if (typeof Herinneringen !== 'undefined' && typeof Herinneringen.laad === 'function') Herinneringen.laad();
    }
    if (uitgave && typeof Uitgaven !== 'undefined' && typeof Uitgaven.laad === 'function') Uitgaven.laad();
  }

  async function actie(f) {
    if (actieLoopt) return;
    actieLoopt = true;
    knoppenZetten();
    try {
      await f();
    } catch (e) {
      toast(foutTekst(e), 5000);
    } finally {
      actieLoopt = false;
      knoppenZetten();
    }
    await laad(true);
  }

  function factuurGekoppeldTekst(a, valuta) {
    let s = t('Gekoppeld aan {nr}: betaling van {b} via Bank', 'Linked to {nr}: payment of {b} via Bank',
      'Verknüpft mit {nr}: Zahlung von {b} per Bank', { nr: a.nummer, b: fmtMoney(a.bedrag, valuta) });
    if (Number(a.teveel) > 0.005) {
      s += ' ' + t('({x} meer dan er openstond)', '({x} more than was outstanding)', '({x} mehr als offen war)',
        { x: fmtMoney(a.teveel, valuta) });
    }
    return s;
  }
  function uitgaveGekoppeldTekst(a) {
    let s = t('Gekoppeld aan uitgave “{u}”', 'Linked to expense “{u}”', 'Verknüpft mit Ausgabe „{u}“',
      { u: uitgaveTitel(a.titel, a.uitgaveId) });
    if (a.betaaldGezet) s += ' ' + t('(nu op betaald gezet)', '(now marked as paid)', '(jetzt als bezahlt markiert)');
    return s;
  }

  async function aanFactuurKoppelen(r, cardsHandle) {
    const a = await api('bank_koppelen', { id: r.id, cardsHandle });
    toast(factuurGekoppeldTekst(a, r.valuta), 5000);
    anderenBijwerken(cardsHandle, false);
  }
  async function aanUitgaveKoppelen(r, uitgaveId) {
    const a = await api('bank_koppelen_uitgave', { id: r.id, uitgaveId });
    toast(uitgaveGekoppeldTekst(a), 5000);
    anderenBijwerken(false, true);
  }

  function voorstelKoppelen() {
    const r = gekozen();
    if (!magVoorstel(r)) return;
    const v = r.voorstel;
    actie(() => (v.cardsHandle !== undefined ? aanFactuurKoppelen(r, v.cardsHandle) : aanUitgaveKoppelen(r, v.uitgaveId)));
  }

  async function ontkoppelen() {
    const r = gekozen();
    if (!r || r.status !== 'verwerkt') return;
    let vraag;
    if (r.uitgaveId !== null && r.uitgaveId !== undefined) {
      vraag = t('De koppeling met uitgave “{u}” ongedaan maken? De uitgave blijft op betaald staan.',
        'Undo the link with expense “{u}”? The expense stays marked as paid.',
        'Die Verknüpfung mit Ausgabe „{u}“ aufheben? Die Ausgabe bleibt als bezahlt markiert.',
        { u: uitgaveTitel(r.uitgave, r.uitgaveId) });
    } else if (r.betalingId !== null && r.betalingId !== undefined) {
      vraag = t('De koppeling met {nr} ongedaan maken? De betaling die deze transactie op die factuur deed, wordt weer verwijderd.',
        'Undo the link with {nr}? The payment this transaction made on that invoice is removed again.',
        'Die Verknüpfung mit {nr} aufheben? Die Zahlung, die diese Transaktion auf diese Rechnung gebucht hat, wird wieder entfernt.',
        { nr: r.nummer ?? '#' + r.cardsHandle });
    } else {
      vraag = t('Deze transactie weer op “te verwerken” zetten? De betalingen van de factuur blijven zoals ze zijn.',
        'Mark this transaction as “to process” again? The payments of the invoice stay as they are.',
        'Diese Transaktion wieder auf „zu verarbeiten“ setzen? Die Zahlungen der Rechnung bleiben, wie sie sind.');
    }
    if (!await weggooiVraag(t('Ontkoppelen', 'Unlink', 'Trennen'), { tekst: vraag, ja: t('Ontkoppelen', 'Unlink', 'Trennen') })) return;
    actie(async () => {
      await api('bank_ontkoppelen', { id: r.id });
      anderenBijwerken(r.cardsHandle ?? false, r.uitgaveId !== null && r.uitgaveId !== undefined);
    });
  }

  function negeren() {
    const r = gekozen();
    if (!r || r.status === 'verwerkt') return;
    actie(() => api('bank_negeren', { id: r.id, aan: r.status !== 'genegeerd' }));
  }

  async function ibanNegeren() {
    const r = gekozen();
    if (!r || !r.iban) return;
    const aan = !r.ibanGenegeerd;
    if (aan) {
      const vraag = t('Alle transacties van {i} ({n}) negeren, ook latere? Handig voor je eigen spaarrekening of vaste lasten.',
        'Ignore all transactions of {i} ({n}), including later ones? Useful for your own savings account or fixed costs.',
        'Alle Transaktionen von {i} ({n}) ignorieren, auch spätere? Praktisch für Ihr eigenes Sparkonto oder feste Kosten.',
        { i: r.iban, n: r.naam || '' });
      if (!await bevestig(vraag, { ja: t('IBAN negeren', 'Ignore IBAN', 'IBAN ignorieren') })) return;
    }
    actie(() => api('bank_iban_negeren', { iban: r.iban, naam: r.naam || '', aan }));
  }

  async function nieuweUitgave(r) {
    if (!magUitgave(r)) return;
    try {
      const formulier = await api('bank_uitgave_voorstel', { id: r.id });
      Uitgaven.voorstel(formulier, () => { laad(true); anderenBijwerken(false, true); });
    } catch (e) {
      toast(foutTekst(e), 5000);
    }
  }

  // ---------------------------------------------------------------------------------------
  // The linking dialog

  let dlg = null;

  function dialoogOpenen(r) {
    if (!magKoppelen(r) || dlg) return;
    const credit = isCredit(r);
    const d = Dialoog.open({
      titel: credit
        ? t('Koppelen aan een factuur', 'Link to an invoice', 'Mit einer Rechnung verknüpfen')
        : t('Koppelen aan een uitgave', 'Link to an expense', 'Mit einer Ausgabe verknüpfen'),
      klasse: 'bank-dlg',
      // A choice in a list to search holds no work; what is typed in its search is the frame's.
      werk: false,
      inhoud: html`<div class="dlg-sub">${[isoTekst(r.datum), fmtMoney(r.bedrag, r.valuta), r.naam].filter(Boolean).join(' · ')}</div>
<div class="bank-dlg-oms">${r.omschrijving || ''}</div>
<input type="search" class="fld bank-dlg-zoek">
<div class="bank-keuzes" role="listbox"></div>`,
      bijSluiten: () => { dlg = null; },
    });
    const wrap = d.element;
    d.titel.classList.add('bank-dlg-titel');
    const zoek = wrap.querySelector('.bank-dlg-zoek');
    zoek.placeholder = credit
      ? t('Zoek op factuurnummer, klant of bedrag', 'Search by invoice number, customer or amount', 'Nach Rechnungsnummer, Kunde oder Betrag suchen')
      : t('Zoek op titel, relatie of bedrag', 'Search by title, contact or amount', 'Nach Titel, Kontakt oder Betrag suchen');
    if (!credit) {
      const nieuw = knop('bankDlgUitgave', t('+ Nieuwe uitgave voor deze afschrijving', '+ New expense for this debit', '+ Neue Ausgabe für diese Abbuchung'));
      nieuw.disabled = !uitgaveVenster();
      nieuw.onclick = () => { dialoogSluiten(); nieuweUitgave(r); };
      d.voet.hidden = false;
      d.voet.appendChild(nieuw);
    }
    dlg = { wrap, dialoog: d, rij: r, credit, vraagNr: 0, keuzes: [], gekozen: -1, bezig: false };
    wrap.addEventListener('keydown', dialoogToets);
    const zoekStraks = debounce(() => dialoogZoeken(zoek.value), 150);
    zoek.addEventListener('input', zoekStraks);
    zoek.focus();
    dialoogZoeken('');
  }

  function dialoogSluiten() {
    if (dlg) dlg.dialoog.sluit();
  }

  function dialoogToets(e) {
    if (!dlg) return;
    const n = dlg.keuzes.length;
    if (e.key === 'ArrowDown' && n) { e.preventDefault(); keuzeZetten(Math.min(n - 1, dlg.gekozen + 1)); }
    else if (e.key === 'ArrowUp' && n) { e.preventDefault(); keuzeZetten(Math.max(0, dlg.gekozen - 1)); }
    else if (e.key === 'Enter' && e.target.classList.contains('bank-dlg-zoek') && dlg.gekozen >= 0) {
      e.preventDefault();
      dialoogKiezen(dlg.keuzes[dlg.gekozen]);
    }
  }

  function keuzeZetten(i) {
    dlg.gekozen = i;
    dlg.wrap.querySelectorAll('.bank-keuze').forEach((b, j) => {
      b.classList.toggle('gekozen', j === i);
      b.setAttribute('aria-selected', String(j === i));
      if (j === i) b.scrollIntoView({ block: 'nearest' });
    });
  }

  // 2 for the proposed entry, plus 1 when its amount equals the transaction's.
  function score(r, k, credit) {
    const v = r.voorstel;
    let s = 0;
    if (credit) {
      if (v && v.cardsHandle !== undefined && v.cardsHandle === k.cardsHandle) s += 2;
      if (Math.abs(Number(k.openstaand) - Number(r.bedrag)) < 0.005) s += 1;
    } else {
      if (v && v.uitgaveId !== undefined && v.uitgaveId === k.uitgaveId) s += 2;
      if (Math.abs(Number(k.totaal) + Number(r.bedrag)) < 0.005) s += 1;
    }
    return s;
  }

  async function dialoogZoeken(tekst) {
    if (!dlg) return;
    const d = dlg;
    const nr = ++d.vraagNr;
    let lijstje;
    try {
      lijstje = await api(d.credit ? 'bank_facturen' : 'bank_uitgaven', { zoek: tekst });
    } catch (e) {
      if (dlg === d && nr === d.vraagNr) toast(foutTekst(e), 5000);
      return;
    }
    if (dlg !== d || nr !== d.vraagNr) return;
    const gescoord = (Array.isArray(lijstje) ? lijstje : []).map((k, i) => ({ k, s: score(d.rij, k, d.credit), i }));
    gescoord.sort((a, b) => b.s - a.s || a.i - b.i);
    d.keuzes = gescoord.map(x => x.k);
    const vak = d.wrap.querySelector('.bank-keuzes');
    vak.textContent = '';
    if (!d.keuzes.length) {
      const leeg = document.createElement('div');
      leeg.className = 'grid-leeg';
      leeg.textContent = d.credit
        ? t('Geen openstaande facturen gevonden', 'No outstanding invoices found', 'Keine offenen Rechnungen gefunden')
        : t('Geen uitgaven gevonden die nog niet gekoppeld zijn', 'No expenses found that are not linked yet', 'Keine noch nicht verknüpften Ausgaben gefunden');
      vak.appendChild(leeg);
    }
    d.keuzes.forEach((k, i) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'bank-keuze';
      b.setAttribute('role', 'option');
      const links = document.createElement('span');
      const rechts = document.createElement('span');
      rechts.className = 'num';
      if (d.credit) {
        links.textContent = [k.nummer, k.klant].filter(Boolean).join(' · ');
        rechts.textContent = fmtMoney(k.openstaand, d.rij.valuta);
      } else {
        const extra = [k.relatie, isoTekst(k.datum)].filter(Boolean).join(' · ');
        links.textContent = uitgaveTitel(k.titel, k.uitgaveId) + (extra ? ' · ' + extra : '');
        rechts.textContent = fmtMoney(k.totaal) + (k.betaald ? ' · ' + t('betaald', 'paid', 'bezahlt') : '');
      }
      if (gescoord[i].s >= 2) {
        const label = document.createElement('span');
        label.className = 'badge st-blauw';
        label.textContent = t('Voorstel', 'Suggestion', 'Vorschlag');
        links.append(' ', label);
      }
      b.append(links, rechts);
      b.onclick = () => dialoogKiezen(k);
      b.onmouseenter = () => keuzeZetten(i);
      vak.appendChild(b);
    });
    keuzeZetten(gescoord.length && gescoord[0].s > 0 ? 0 : -1);
  }

  async function dialoogKiezen(k) {
    if (!dlg || dlg.bezig || !k) return;
    const d = dlg;
    d.bezig = true;
    try {
      if (d.credit) await aanFactuurKoppelen(d.rij, k.cardsHandle);
      else await aanUitgaveKoppelen(d.rij, k.uitgaveId);
    } catch (e) {
      d.bezig = false;
      toast(foutTekst(e), 5000);
      return;
    }
    dialoogSluiten();
    await laad(true);
  }

  // ---------------------------------------------------------------------------------------
  // CAMT upload

  function alsDataUrl(bestand) {
    return new Promise((klaar, mis) => {
      const lezer = new FileReader();
      lezer.onload = () => klaar(String(lezer.result));
      lezer.onerror = () => mis(lezer.error ? lezer.error.message : bestand.name);
      lezer.readAsDataURL(bestand);
    });
  }

  // Statements chosen in the program's own open dialog go the way of dropped ones.
  async function camtKiezen() {
    if (bezig) return;
    let gekozen;
    try {
      gekozen = await bestandenKiezen({ titel: t('CAMT-bestanden kiezen', 'Choose CAMT files', 'CAMT-Dateien wählen'), meerdere: true, grens: BANK_MAX_BESTAND,
        filters: [{ naam: t('CAMT-bestanden', 'CAMT files', 'CAMT-Dateien'), patronen: '*.xml;*.zip' }] });
    } catch (e) {
      toast(foutTekst(e), 7000);
      return;
    }
    if (gekozen) camtInlezen(gekozen);
  }

  async function camtInlezen(bestanden) {
    if (bezig) return;
    const lijstje = [...(bestanden || [])].filter(b => /\.(xml|zip)$/i.test(b.name || ''));
    if (!lijstje.length) {
      toast(t('Kies een CAMT-bestand van de bank (.xml of .zip).', 'Choose a CAMT file from the bank (.xml or .zip).',
        'Wählen Sie eine CAMT-Datei der Bank (.xml oder .zip).'), 4000);
      return;
    }
    if (lijstje.some(b => b.size > BANK_MAX_BESTAND)) {
      toast(t('Het bestand is te groot (max. 30 MB).', 'The file is too large (max. 30 MB).', 'Die Datei ist zu groß (max. 30 MB).'), 5000);
      return;
    }
    bezig = 'camt';
    chipZetten();
    try {
      const verzonden = [];
      for (const b of lijstje) {
        const url = await alsDataUrl(b);
        verzonden.push({ naam: b.name, data: url.slice(url.indexOf(',') + 1) });
      }
      const a = await api('bank_camt', { bestanden: verzonden });
      const nieuw = Number(a.nieuw) || 0;
      let s = nieuw ? t('{n} nieuwe transacties ingelezen', '{n} new transactions imported', '{n} neue Transaktionen eingelesen', { n: intFmt(nieuw) })
        : t('Geen nieuwe transacties', 'No new transactions', 'Keine neuen Transaktionen');
      const extra = [];
      if (Number(a.al)) extra.push(t('{n} al ingelezen', '{n} already imported', '{n} bereits eingelesen', { n: intFmt(a.al) }));
      if (Number(a.dubbel)) {
        extra.push(t('{n} al binnen via Ponto of uit de overgenomen gegevens', '{n} already in via Ponto or from the imported data',
          '{n} bereits über Ponto oder aus den übernommenen Daten vorhanden', { n: intFmt(a.dubbel) }));
      }
      if (Number(a.overgeslagen)) {
        extra.push(t('{n} nog niet geboekt of onvolledig', '{n} not yet booked or incomplete', '{n} noch nicht gebucht oder unvollständig',
          { n: intFmt(a.overgeslagen) }));
      }
      if (extra.length) s += ' (' + extra.join(', ') + ')';
      toast(s, 5000);
      if (nieuw && filter !== 'open' && filter !== 'alle') filterZetten('open');
      await laad(true);
    } catch (e) {
      toast(foutTekst(e), 7000);
    } finally {
      bezig = '';
      chipZetten();
    }
  }

  // ---------------------------------------------------------------------------------------
  // Ponto

  const pontoVraag = (actie, args = {}) => invoke('ponto', { actie, args, taal: TAAL });

  async function pontoStatus() {
    if (!invoke || !el) return;
    try {
      ponto = await pontoVraag('status');
    } catch (e) {
      ponto = null;
      toast(foutTekst(e), 5000);
    }
    chipZetten();
  }

  async function pontoKoppelen() {
    if (bezig) return;
    bezig = 'koppel';
    chipZetten();
    let gelukt = false;
    try {
      ponto = await pontoVraag('koppel');
      gelukt = true;
      toast(t('Ponto is gekoppeld', 'Ponto is linked', 'Ponto ist verbunden'), 5000);
    } catch (e) {
      toast(foutTekst(e), 7000);
    } finally {
      bezig = '';
    }
    await pontoStatus();
    if (gelukt) await pontoOphalen();
  }

  // A cancel that reaches the program before its sign-in has begun is forgotten when the
  // sign-in begins: ask again while the sign-in still runs.
  async function pontoAnnuleren() {
    for (let i = 0; i < 10 && bezig === 'koppel'; ++i) {
      try { await pontoVraag('annuleer'); } catch (e) { toast(foutTekst(e), 5000); return; }
      await new Promise(klaar => setTimeout(klaar, 500));
    }
  }

  async function pontoOntkoppelen() {
    if (bezig) return;
    const ja = await weggooiVraag('Ponto', { tekst: t('De koppeling met Ponto op deze computer verwijderen? Opgehaalde transacties blijven staan. Om de toegang bij de bank in te trekken, gebruik je Ponto zelf.',
      'Remove the Ponto link on this computer? Fetched transactions stay. To revoke access at the bank, use Ponto itself.',
      'Die Ponto-Verbindung auf diesem Computer entfernen? Abgerufene Transaktionen bleiben erhalten. Um den Zugriff bei der Bank zu widerrufen, verwenden Sie Ponto selbst.'), ja: t('Ontkoppelen', 'Unlink', 'Trennen') });
    if (!ja) return;
    try { ponto = await pontoVraag('ontkoppel'); } catch (e) { toast(foutTekst(e), 7000); }
    await pontoStatus();
  }

  async function pontoOphalen() {
    if (bezig) return;
    bezig = 'ophalen';
    chipZetten();
    try {
      if (!lijst) await laad();
      const opgehaald = await pontoVraag('ophalen', { perRekening: lijst ? lijst.ophalenVanaf : {} });
      const a = await api('bank_opslaan', { transacties: opgehaald && Array.isArray(opgehaald.transacties) ? opgehaald.transacties : [] });
      const nieuw = Number(a.nieuw) || 0;
      let s = nieuw ? t('{n} nieuwe transacties opgehaald', '{n} new transactions fetched', '{n} neue Transaktionen abgerufen', { n: intFmt(nieuw) })
        : t('Geen nieuwe transacties', 'No new transactions', 'Keine neuen Transaktionen');
      if (Number(a.dubbel)) {
        s += ' ' + t('({n} waren al binnen via een CAMT-bestand of uit de overgenomen gegevens)',
          '({n} were already in via a CAMT file or from the imported data)',
          '({n} waren bereits über eine CAMT-Datei oder aus den übernommenen Daten vorhanden)', { n: intFmt(a.dubbel) });
      }
      toast(s, 5000);
    } catch (e) {
      toast(foutTekst(e), 7000);
    } finally {
      bezig = '';
    }
    await laad(true);
    await pontoStatus();
  }

  // ---------------------------------------------------------------------------------------
  // The screen module

  function zichtbaar() { return !!(el && !el.hidden); }

  function getoond() {
    moduleZetten();  // a tab remembered from before the module went off is not shown
    if (!zichtbaar()) return;
    if (!geladen || herladen) laad();
    pontoStatus();
  }

  // The dashboard's bank tile: show what is still to be processed.
  function teVerwerken() {
    filterZetten('open');
    if (geladen) filterToepassen();
  }

  function toets(e) {
    if ((e.ctrlKey || e.metaKey) && (e.key === 'f' || e.key === 'F')) {
      e.preventDefault();
      el.querySelector('#bankZoek').focus();
    } else if (e.key === 'Escape' && grid && grid.zoek) {
      e.preventDefault();
      el.querySelector('#bankZoek').value = '';
      zoeken('');
    }
  }

  const link = document.createElement('link');
  link.rel = 'stylesheet';
  link.href = 'bank.css';
  document.head.appendChild(link);
  opbouwen();

  return { getoond, zichtbaar, laad, teVerwerken, toets };
})();
// The shell finds a tab's module here (a top-level const is no property of window).
Schermen.bank = Bank;
