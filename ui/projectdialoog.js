// The project dialog of the projects tab: the project (number, name, customer, status, term,
// rates, whether it is the customer's default project), its parts with their budgets, a
// budget taken from one of the customer's quotes, saving and deleting.
//
// `ProjectDialoog.open(id, scherm)` opens it for a project (or a new one with id null); the
// projects screen hands in what of its own the dialog uses (`scherm`): its open-dialog table
// `open2`, its helpers (num, leesGetal, getalTekst, datumTekst, STATUS, SOORTEN)
// and what follows a save (zichtbaar, grid, filter, zetFilter, laad, keuzesLaden). One dialog
// keeps its own state in `st`: the project, its parts, the choice lists, whether anything
// changed, and its element.
'use strict';

const ProjectDialoog = (() => {
  let sleutelNr = 0;
  const leegDeel = naamTekst => ({
    k: ++sleutelNr, id: null, naam: naamTekst || '', soort: 'alles', productId: null, productgroepId: null, kostenplaatsId: null, beperking: '',
    budgetBedrag: null, budgetUren: null, budgetAantal: null, budgetKosten: null, van: '', tot: '', waarschuwingPct: 80, opmerking: '', _t: {},
  });
  const BUDGETS = ['budgetBedrag', 'budgetUren', 'budgetAantal', 'budgetKosten'];
  const kanVullen = (soort, b) => (soort === 'kostenplaats' ? b === 'budgetKosten' : soort === 'product' || soort === 'productgroep' ? b !== 'budgetKosten' : true);
  const heeftBudget = p => BUDGETS.some(b => p[b] !== null && p[b] !== undefined);

  // The project as the dialog edits it: the stored one with its parts, or a new one for the
  // customer in view.
  async function lezen(st, id) {
    const { num } = st.s;
    if (id) {
      const a = await api('project_detail', { id });
      const p = a.project || {};
      st.project = {
        id: p.id, code: p.code || '', naam: p.naam || '', klantId: p.klantId ?? null, klant: p.klant || '', locatieId: p.locatieId ?? null,
        status: p.status || 'open', startDatum: p.startDatum || '', eindDatum: p.eindDatum || '', uurTarief: num(p.uurTarief), kmTarief: num(p.kmTarief),
        opmerkingen: p.opmerkingen || '', standaardVanKlant: !!p.standaardVanKlant,
      };
      st.delen = (a.onderdelen || []).map(o => Object.assign(leegDeel(), o, { k: ++sleutelNr, van: o.van || '', tot: o.tot || '', beperking: o.beperking || '', opmerking: o.opmerking || '', _t: {} }));
    } else {
      const k = window.currentKlant && Number(window.currentKlant.KlantID) > 0 ? window.currentKlant : null;
      st.project = {
        id: null, code: '', naam: '', klantId: k ? Number(k.KlantID) : null, klant: k ? (k.Bedrijfsnaam || k.VolledigeNaam || '') : '', locatieId: null,
        status: 'open', startDatum: vandaag(), eindDatum: '', uurTarief: null, kmTarief: null, opmerkingen: '', standaardVanKlant: false,
      };
    }
    if (!st.delen.length) st.delen.push(leegDeel(t('Hele project', 'Whole project', 'Gesamtes Projekt')));
    st.keuzes = await api('project_onderdeelkeuzes', { klantId: st.project.klantId });
  }

  async function openen(id, s) {
    if (s.open2.project) return;
    s.open2.project = { laden: true };
    const st = { project: null, delen: [], keuzes: null, vuil: false, bezig: false, dlg: null, lijf: null, s };
    try {
      await lezen(st, id);
    } catch (e) {
      s.open2.project = null;
      toast(String(e), 5000);
      return;
    }
    s.open2.project = st;
    st.lijf = el('div', { klasse: 'pj-pd' });
    // A fault in the drawing leaves no dialog that counts as open and cannot be seen: the next
    // Nieuw project opens one again.
    try {
      st.dlg = venster(st);
      tekenen(st);
    } catch (e) {
      if (st.dlg) st.dlg.sluit(undefined);
      s.open2.project = null;
      throw e;
    }
    st.vuil = false;
    const n = st.lijf.querySelector('[name="naam"]');
    if (n) n.focus();
  }

  // The dialog around the content: its buttons, F6 and Ctrl+S to save, and every edit marks
  // it changed.
  function venster(st) {
    const p = st.project;
    const vuil = () => { st.vuil = true; };
    const dlg = Dialoog.open({
      titel: p.id ? t('Project', 'Project', 'Projekt') : t('Nieuw project', 'New project', 'Neues Projekt'),
      klasse: 'pj-projectdlg',
      inhoud: st.lijf,
      knoppen: [
        ...(p.id ? [{ tekst: t('Verwijderen', 'Delete', 'Löschen'), klasse: 'pj-dweg', actie: () => dialoogWeg(st) }] : []),
        { tekst: t('Annuleren', 'Cancel', 'Abbrechen'), klasse: 'pj-annuleer', actie: () => { sluiten(st); return false; } },
        { tekst: t('Opslaan', 'Save', 'Speichern'), standaard: true, klasse: 'pj-opslaan', actie: async d => ((await d.werk.opslaan()) ? 'opgeslagen' : false) },
      ],
      opAnnuleren: () => sluiten(st),
      // Every edit marks the project changed; a close of the window asks what Cancel asks, in
      // the project's name.
      werk: {
        naam: () => (p.id ? [p.code, p.naam].map(x => String(x || '').trim()).filter(Boolean).join(' · ') : '') || dlg.titel.textContent,
        heeftWerk: () => !!st.vuil,
        opslaan: async () => (await opslaan(st)) === 'opgeslagen',
      },
      bijSluiten: () => { st.s.open2.project = null; if (st.s.zichtbaar()) st.s.grid().scroll.focus(); },
    });
    dlg.kruis.title = t('Sluiten (Esc)', 'Close (Esc)', 'Schließen (Esc)');
    dlg.voet.querySelector('.pj-opslaan').title = t('Opslaan (F6 of Ctrl+S)', 'Save (F6 or Ctrl+S)', 'Speichern (F6 oder Strg+S)');
    dlg.element.addEventListener('keydown', e => {
      const ctrl = e.ctrlKey || e.metaKey;
      if (e.key === 'F6' || (ctrl && e.key.toLowerCase() === 's')) {
        e.preventDefault(); e.stopPropagation();
        const b = dlg.voet.querySelector('.pj-opslaan');
        if (!b.disabled) b.click();
      }
    });
    dlg.element.addEventListener('input', vuil);
    dlg.element.addEventListener('change', vuil);
    return dlg;
  }

  // Closing asks before it throws the changes away.
  async function sluiten(st) {
    if (st.vuil && !await st.dlg.werk.vragen()) return;
    st.dlg.sluit(undefined);
  }

  const lijsten = st => ({
    groepen: toObjects(st.keuzes && st.keuzes.productgroepen), producten: toObjects(st.keuzes && st.keuzes.producten),
    plaatsen: toObjects(st.keuzes && st.keuzes.kostenplaatsen), offertes: toObjects(st.keuzes && st.keuzes.offertes),
  });
  const productTekst = pr => (pr.ProductCode ? pr.ProductCode + ' – ' + pr.Naam : pr.Naam) + ' (' + pr.ProductID + ')';

  function getalVeld(st, waardeNu, tekstNu, zet, extra = {}) {
    const inp = el('input', Object.assign({ type: 'text', klasse: 'fld pj-getal', value: tekstNu !== undefined ? tekstNu : st.s.getalTekst(waardeNu) }, extra));
    const rood = v => inp.classList.toggle('pj-rood', v);
    inp.addEventListener('input', () => rood(zet(inp.value)));
    return inp;
  }

  // What a part applies to: a product group or cost centre from a list, a product typed or
  // chosen by code or name; a part's empty name takes the name of what it applies to.
  function refVeld(deel, l, naamVeld) {
    const naamLeeg = tekst => { if (!deel.naam.trim()) { deel.naam = tekst; naamVeld.value = tekst; } };
    if (deel.soort === 'productgroep' || deel.soort === 'kostenplaats') {
      const lijst = deel.soort === 'productgroep' ? l.groepen : l.plaatsen;
      const sleutel = deel.soort === 'productgroep' ? 'productgroepId' : 'kostenplaatsId';
      const ref = el('select', { klasse: 'fld', 'data-deel': 'ref', onchange: e => {
        deel[sleutel] = e.target.value ? Number(e.target.value) : null;
        if (deel[sleutel]) naamLeeg(e.target.selectedOptions[0].textContent);
      } }, el('option', { value: '', tekst: t('kies…', 'choose…', 'wählen…') }), ...lijst.map(g => el('option', { value: g.ID, tekst: g.Naam })));
      ref.value = deel[sleutel] ? String(deel[sleutel]) : '';
      return ref;
    }
    if (deel.soort !== 'product') return el('span');
    const dl = 'pj-prod-' + deel.k;
    const ref = el('input', { type: 'text', klasse: 'fld', list: dl, 'data-deel': 'ref', placeholder: t('code of naam', 'code or name', 'Code oder Name'),
      value: deel.productId ? (deel.beperking || '') + ' (' + deel.productId + ')' : '',
      oninput: e => {
        const m = /\((\d+)\)\s*$/.exec(e.target.value);
        if (m) {
          deel.productId = Number(m[1]);
          const pr = l.producten.find(x => Number(x.ProductID) === deel.productId);
          deel.beperking = pr ? pr.Naam : '';
          if (deel.beperking) naamLeeg(deel.beperking);
        } else {
          deel.productId = null;
        }
      } });
    return el('span', {}, ref, el('datalist', { id: dl }, ...l.producten.map(pr => el('option', { value: productTekst(pr) }))));
  }

  // One budget of a part; a budget that cannot fill up for what the part applies to is off
  // (unless it holds a value), and its title says why.
  function budgetVeld(st, deel, b) {
    const kan = kanVullen(deel.soort, b);
    const leeg = deel[b] === null || deel[b] === undefined;
    let titel = null;
    if (!kan) titel = deel.soort === 'kostenplaats' ? t('Een kostenplaats telt alleen uitgaven: alleen het budget voor kosten kan vollopen.', 'A cost centre only counts expenses: only the cost budget can fill up.', 'Eine Kostenstelle zählt nur Ausgaben: Nur das Kostenbudget kann sich füllen.')
      : t('Een product of productgroep telt factuurregels en uren, geen uitgaven: een budget voor kosten loopt hier niet vol.', 'A product or product group counts invoice lines and hours, not expenses: a cost budget does not fill up here.', 'Ein Produkt oder eine Produktgruppe zählt Rechnungszeilen und Stunden, keine Ausgaben: Ein Kostenbudget füllt sich hier nicht.');
    else if (b === 'budgetUren' && (deel.soort === 'product' || deel.soort === 'productgroep')) titel = t('Uren tellen hier alleen als het product voor uren (Uren & ritten → Instellingen) dit product is of in deze groep zit.', 'Hours only count here if the product for hours (Hours & trips → Settings) is this product or belongs to this group.', 'Stunden zählen hier nur, wenn das Produkt für Stunden (Stunden & Fahrten → Einstellungen) dieses Produkt ist oder zu dieser Gruppe gehört.');
    const v = getalVeld(st, deel[b], deel._t[b], tekst => {
      deel._t[b] = tekst;
      let x = st.s.leesGetal(tekst);
      if (x !== null && !Number.isNaN(x) && x < 0) x = NaN;
      deel[b] = x;
      return Number.isNaN(x);
    }, { 'data-deel': b, title: titel, disabled: !kan && leeg, placeholder: !kan && leeg ? '–' : null });
    if (Number.isNaN(deel[b])) v.classList.add('pj-rood');
    return v;
  }

  function deelRij(st, deel, l) {
    const zet = (k, v) => { deel[k] = v; };
    const naamVeld = el('input', { type: 'text', klasse: 'fld', maxlength: 100, value: deel.naam, 'data-deel': 'naam', oninput: e => zet('naam', e.target.value) });
    const opm = el('input', { type: 'text', klasse: 'fld pj-klein', maxlength: 255, value: deel.opmerking, placeholder: t('opmerking (niet verplicht)', 'note (optional)', 'Bemerkung (optional)'), oninput: e => zet('opmerking', e.target.value) });
    const soort = el('select', { klasse: 'fld', 'data-deel': 'soort', onchange: e => {
      deel.soort = e.target.value;
      deel.productId = deel.productgroepId = deel.kostenplaatsId = null;
      deel.beperking = '';
      for (const b of BUDGETS) if (!kanVullen(deel.soort, b)) { deel[b] = null; deel._t[b] = ''; }
      tekenen(st);
      const ref = st.lijf.querySelector('[data-k="' + deel.k + '"] [data-deel="ref"]');
      if (ref) ref.focus();
    } }, ...Object.keys(st.s.SOORTEN).map(s => el('option', { value: s, tekst: st.s.SOORTEN[s]() })));
    soort.value = deel.soort;
    const ref = refVeld(deel, l, naamVeld);
    const datum = k => datumVeld({ klasse: 'fld', value: deel[k], 'data-deel': k, 'aria-label': k === 'van' ? t('Van', 'From', 'Von') : t('Tot en met', 'Until', 'Bis'), oninput: e => zet(k, e.target.value) });
    const pct = getalVeld(st, deel.waarschuwingPct, deel._t.pct, tekst => {
      deel._t.pct = tekst;
      const x = st.s.leesGetal(tekst);
      deel.waarschuwingPct = x === null ? 80 : x;
      return Number.isNaN(x) || (x !== null && (x < 0 || x > 100));
    }, { 'data-deel': 'waarschuwingPct' });
    const weg = el('button', { type: 'button', klasse: 'x pj-deelweg', title: t('Onderdeel weghalen', 'Remove part', 'Teil entfernen'), tekst: '✕', onclick: () => {
      st.delen = st.delen.filter(x => x !== deel); st.vuil = true; tekenen(st);
    } });
    return el('tr', { 'data-k': deel.k }, el('td', {}, naamVeld, opm), el('td', {}, soort), el('td', {}, ref),
      ...BUDGETS.map(b => el('td', {}, budgetVeld(st, deel, b))), el('td', {}, datum('van')), el('td', {}, datum('tot')), el('td', {}, pct), el('td', {}, weg));
  }

  async function klantKiezen(st) {
    if (!window.Offertes || typeof Offertes.kiesKlant !== 'function') return;
    const k = await Offertes.kiesKlant(st.project.klantId, { titel: t('Klant van het project', 'Customer of the project', 'Kunde des Projekts'),
      sub: t('Voor welke klant is dit project?', 'Which customer is this project for?', 'Für welchen Kunden ist dieses Projekt?'), knop: t('Kiezen', 'Choose', 'Wählen') });
    if (!k) return;
    await klantZetten(st, Number(k.KlantID), k.Bedrijfsnaam || k.VolledigeNaam || '');
  }
  // Another customer never silently makes this the new customer's default project.
  async function klantZetten(st, id, naamTekst) {
    const p = st.project;
    const ander = Number(p.klantId) !== Number(id);
    p.klantId = id;
    p.klant = naamTekst;
    if (ander) { p.locatieId = null; p.standaardVanKlant = false; }
    st.vuil = true;
    try { st.keuzes = await api('project_onderdeelkeuzes', { klantId: id }); } catch (e) { /* the old lists stay */ }
    tekenen(st);
  }
  function intern(st) {
    const p = st.project;
    p.klantId = null; p.klant = ''; p.locatieId = null; p.standaardVanKlant = false;
    if (st.keuzes) st.keuzes = Object.assign({}, st.keuzes, { offertes: { columns: [], rows: [] } });
    st.vuil = true;
    tekenen(st);
  }
  async function uitOfferte(st, handle) {
    try {
      const voorstel = await api('project_uit_offerte', { cardsHandle: handle });
      const nieuw = (Array.isArray(voorstel) ? voorstel : []).map(v => {
        const x = Object.assign(leegDeel(v.naam), v, { id: null, van: '', tot: '', beperking: '', k: ++sleutelNr, _t: {} });
        x.waarschuwingPct = v.waarschuwingPct ?? 80;
        return x;
      });
      if (st.delen.every(x => x.id === null && !heeftBudget(x))) st.delen = nieuw;
      else st.delen = st.delen.concat(nieuw);
      st.vuil = true;
      tekenen(st);
      toast(t('Budget overgenomen uit de offerte: kijk de onderdelen na', 'Budget taken from the quote: check the parts', 'Budget aus dem Angebot übernommen: prüfen Sie die Teile'), 3500);
    } catch (e) {
      toast(String(e), 5000);
    }
  }

  const veld = (label, invoerEl, klasse) => el('label', { klasse: 'pj-veld' + (klasse ? ' ' + klasse : '') }, el('span', { tekst: label }), invoerEl);

  // The project's own fields: two rows above the budget.
  function projectRijen(st) {
    const p = st.project;
    const tekst = (k, max, extra = {}) => el('input', Object.assign({ type: 'text', klasse: 'fld', name: k, maxlength: max, value: p[k], oninput: e => { p[k] = e.target.value; } }, extra));
    const status = el('select', { klasse: 'fld', name: 'status', onchange: e => { p.status = e.target.value; } }, ...Object.keys(st.s.STATUS).map(s => el('option', { value: s, tekst: st.s.STATUS[s]() })));
    status.value = p.status;
    const klantKnop = el('button', { type: 'button', klasse: 'btn small pj-klantknop', title: t('Klant kiezen', 'Choose customer', 'Kunde wählen'), onclick: () => klantKiezen(st),
      tekst: p.klantId ? (p.klant || t('klant {n}', 'customer {n}', 'Kunde {n}', { n: p.klantId })) : t('Intern (geen klant)', 'Internal (no customer)', 'Intern (kein Kunde)') });
    const internKnop = p.klantId ? el('button', { type: 'button', klasse: 'x pj-intern', tekst: '✕', title: t('Geen klant: intern project', 'No customer: internal project', 'Kein Kunde: internes Projekt'), onclick: () => intern(st) }) : null;
    const tarief = k => getalVeld(st, p[k], undefined, v => { p[k] = st.s.leesGetal(v); return Number.isNaN(p[k]); },
      { name: k, placeholder: t('standaard', 'default', 'Standard'), title: k === 'uurTarief' ? t('Voor de urenregistratie; leeg = het tarief van de klant of medewerker', 'For time tracking; empty = the customer or employee rate', 'Für die Zeiterfassung; leer = Satz des Kunden oder Mitarbeiters') : null });
    const datum = k => datumVeld({ klasse: 'fld', name: k, value: p[k], oninput: e => { p[k] = e.target.value; } });
    const standaard = el('input', { type: 'checkbox', name: 'standaardVanKlant', checked: p.standaardVanKlant, disabled: !p.klantId, onchange: e => { p.standaardVanKlant = e.target.checked; } });
    return [
      el('div', { klasse: 'pj-rij' },
        veld(t('Projectnummer', 'Project number', 'Projektnummer'), tekst('code', 30)),
        veld(t('Naam', 'Name', 'Name') + ' *', tekst('naam', 100, { placeholder: t('bijv. Verbouwing keuken Zezudo', 'e.g. Kitchen renovation Smith', 'z. B. Küchenumbau Schmidt') }), 'pj-breed'),
        el('div', { klasse: 'pj-veld' }, el('span', { tekst: t('Klant', 'Customer', 'Kunde') }), el('span', { klasse: 'pj-klant' }, klantKnop, internKnop)),
        veld('Status', status)),
      el('div', { klasse: 'pj-rij' },
        veld(t('Start', 'Start', 'Beginn'), datum('startDatum')), veld(t('Eind', 'End', 'Ende'), datum('eindDatum')),
        veld(t('Uurtarief', 'Hourly rate', 'Stundensatz'), tarief('uurTarief')), veld(t('Km-tarief', 'Rate per km', 'Km-Satz'), tarief('kmTarief')),
        el('label', { klasse: 'pj-vink' }, standaard, el('span', {}, el('b', { tekst: t('Standaardproject van de klant', 'Customer’s default project', 'Standardprojekt des Kunden') }),
          el('br'), el('span', { klasse: 'muted', tekst: t('Nieuwe facturen en offertes voor deze klant krijgen dit project.', 'New invoices and quotes for this customer get this project.', 'Neue Rechnungen und Angebote für diesen Kunden erhalten dieses Projekt.') })))),
    ];
  }

  // The choice of a quote of the customer to take a budget from, or why there is none.
  function offerteKeuze(st, l) {
    if (l.offertes.length) {
      return el('select', { klasse: 'fld pj-offerte', onchange: e => { const v = Number(e.target.value); e.target.value = ''; if (v) uitOfferte(st, v); } },
        el('option', { value: '', tekst: t('Budget uit offerte…', 'Budget from quote…', 'Budget aus Angebot…') }),
        ...l.offertes.map(o => el('option', { value: o.CardsHandle, tekst: soortNaam(o.CardType) + ' ' + o.FullCardID + ' · ' + st.s.datumTekst(o.CardDatum) + ' · ' + fmtMoney(o.TotaalBedragExclBTW, o.Valuta) })));
    }
    if (st.project.klantId) {
      return el('span', { klasse: 'muted pj-geenofferte', tekst: t('Deze klant heeft geen offertes om een budget uit te halen.', 'This customer has no quotes to take a budget from.', 'Dieser Kunde hat keine Angebote für ein Budget.') });
    }
    return null;
  }

  function tekenen(st) {
    const p = st.project;
    const l = lijsten(st);
    const kopRij = ['Onderdeel|Part|Teil', 'Geldt voor|Applies to|Gilt für', '', 'Omzet €|Revenue €|Umsatz €', 'Uren|Hours|Stunden', 'Aantal|Qty|Menge',
      'Kosten €|Costs €|Kosten €', 'Van|From|Von', 'Tot en met|Until|Bis', 'Let op|Warn|Warnen', ''].map(x => {
      const [a, b, c] = x.split('|');
      return el('th', { tekst: x ? t(a, b, c) : '', title: a === 'Let op' ? t('Waarschuwen vanaf dit percentage (0 = niet)', 'Warn from this percentage (0 = never)', 'Ab diesem Prozentsatz warnen (0 = nie)') : null });
    });
    st.lijf.replaceChildren(
      el('div', { klasse: 'dlg-sub', tekst: p.id ? [p.code, p.naam].filter(Boolean).join(' · ') : t('Een project per opdracht: facturen, offertes, uitgaven en uren hangen eraan, het budget bewaakt de stand.',
        'One project per assignment: invoices, quotes, expenses and hours are linked to it, the budget keeps track.', 'Ein Projekt je Auftrag: Rechnungen, Angebote, Ausgaben und Stunden werden zugeordnet, das Budget überwacht den Stand.') }),
      ...projectRijen(st),
      el('h3', { tekst: 'Budget' }),
      el('div', { klasse: 'muted pj-klein', tekst: t('Voor het hele project of per onderdeel (productgroep, product of kostenplaats). Leeg = niet bewaken. Bedragen excl. btw.',
        'For the whole project or per part (product group, product or cost centre). Empty = not monitored. Amounts excl. VAT.', 'Für das ganze Projekt oder je Teil (Produktgruppe, Produkt oder Kostenstelle). Leer = nicht überwachen. Beträge netto.') }),
      el('table', { klasse: 'pj-delentabel' }, el('thead', {}, el('tr', {}, ...kopRij)), el('tbody', {}, ...st.delen.map(x => deelRij(st, x, l)))),
      el('div', { klasse: 'pj-onder' }, el('button', { type: 'button', klasse: 'btn small pj-deelerbij', tekst: '+ ' + t('Onderdeel', 'Part', 'Teil'), onclick: () => {
        const x = leegDeel();
        st.delen.push(x); st.vuil = true; tekenen(st);
        const n = st.lijf.querySelector('[data-k="' + x.k + '"] [data-deel="naam"]');
        if (n) n.focus();
      } }), offerteKeuze(st, l)),
      veld(t('Opmerkingen', 'Notes', 'Bemerkungen'), el('textarea', { klasse: 'fld', name: 'opmerkingen', maxlength: 1024, rows: 3, value: p.opmerkingen, oninput: e => { p.opmerkingen = e.target.value; } }), 'pj-breed'));
  }

  // What project_bewaar is given: the project, and the parts that are stored or hold a budget.
  function bewaarArgs(st) {
    const p = st.project;
    return {
      id: p.id || null, code: p.code.trim(), naam: p.naam.trim(), opmerkingen: p.opmerkingen.trim(), klantId: p.klantId || null, locatieId: p.locatieId || null,
      status: p.status, startDatum: p.startDatum || '', eindDatum: p.eindDatum || '', uurTarief: p.uurTarief ?? null, kmTarief: p.kmTarief ?? null,
      standaardVanKlant: !!p.standaardVanKlant,
      onderdelen: st.delen.filter(x => x.id || heeftBudget(x)).map(x => ({
        id: x.id || null, naam: String(x.naam || '').trim(), soort: x.soort, productId: x.productId ?? null, productgroepId: x.productgroepId ?? null,
        kostenplaatsId: x.kostenplaatsId ?? null, budgetBedrag: x.budgetBedrag ?? null, budgetUren: x.budgetUren ?? null, budgetAantal: x.budgetAantal ?? null,
        budgetKosten: x.budgetKosten ?? null, van: x.van || '', tot: x.tot || '', waarschuwingPct: x.waarschuwingPct ?? 80, opmerking: x.opmerking || '',
      })),
    };
  }

  async function opslaan(st) {
    const { project: p, dlg, s } = st;
    if (st.bezig) return false;
    const fout = st.delen.find(x => BUDGETS.some(b => Number.isNaN(x[b])) || Number.isNaN(x.waarschuwingPct));
    if (fout) { dlg.fout(t('Onderdeel “{n}”: een getal klopt niet.', 'Part “{n}”: a number is not valid.', 'Teil „{n}“: eine Zahl ist ungültig.', { n: fout.naam })); return false; }
    if (Number.isNaN(p.uurTarief) || Number.isNaN(p.kmTarief)) { dlg.fout(t('Een tarief klopt niet.', 'A rate is not valid.', 'Ein Satz ist ungültig.')); return false; }
    st.bezig = true;
    dlg.fout('');
    const knopEl = dlg.voet.querySelector('.pj-opslaan');
    const spin = el('span', { klasse: 'spin' });
    knopEl.append(spin);
    let a;
    try {
      a = await api('project_bewaar', bewaarArgs(st));
    } catch (e) {
      st.bezig = false;
      spin.remove();
      dlg.fout(String(e));
      return false;
    }
    toast(a && a.nieuw ? t('Project toegevoegd', 'Project added', 'Projekt hinzugefügt') : t('Project opgeslagen', 'Project saved', 'Projekt gespeichert'));
    dlg.sluit('opgeslagen');
    if (a && a.nieuw && s.filter() !== 'alle' && s.filter() !== 'lopend') s.zetFilter('alle');
    if (s.zichtbaar()) { await s.laad(a && a.id); s.grid().scroll.focus(); } else s.keuzesLaden();
    return 'opgeslagen';
  }

  async function dialoogWeg(st) {
    const { project: p, dlg } = st;
    const ja = await weggooiVraag(t('Project verwijderen', 'Delete project', 'Projekt löschen'), { tekst: t('Het project “{n}” verwijderen? Facturen, offertes en uitgaven blijven bestaan, zonder project; het budget gaat weg.',
      'Delete the project “{n}”? Invoices, quotes and expenses remain, without a project; the budget is removed.',
      'Das Projekt „{n}“ löschen? Rechnungen, Angebote und Ausgaben bleiben erhalten, ohne Projekt; das Budget wird gelöscht.', { n: p.naam }), ja: t('Verwijderen', 'Delete', 'Löschen') });
    if (!ja) return false;
    try {
      await api('project_weg', { id: p.id });
    } catch (e) {
      dlg.fout(String(e));
      return false;
    }
    toast(t('Project verwijderd', 'Project deleted', 'Projekt gelöscht'));
    dlg.sluit('weg');
    st.s.laad();
    return 'weg';
  }

  return { open: openen };
})();
window.ProjectDialoog = ProjectDialoog;
