// The settings dialog of the hours and trips tab, one sheet at a time: the default rates and
// what an invoice of hours gets (products, VAT, grouping, the timer's rounding, the departure
// address of trips), the employees, the projects and the rates per customer. Each sheet lists
// what is stored, with a form above it to add one or change the one chosen; a save or removal
// reads the choice lists again and draws the sheet anew.
//
// `UrenInstellingen.open(kies, scherm)` opens it on the sheet `kies` (else the one used last);
// the hours screen hands in what of its own the dialog uses (`scherm`): its open-dialog table
// `open3`, its choice lists (`keuzes()`, `keuzesHalen`), its readers and field helpers (lees,
// getal, num, idOf, idTekst, foutTekst, knop, vulSelect, klantOpties) and what follows a change
// (laad, zichtbaar, grid).
'use strict';

const UrenInstellingen = (() => {
  let blad = 'algemeen';  // the sheet used last

  const tarief2 = v => (v === null || v === undefined || v === '' ? el('span', { klasse: 'muted', tekst: '–' }) : fmtMoney(v));
  const tariefLezen = (s, v) => {
    if (!String(v).trim()) return null;
    const n = s.lees(v);
    if (n === null) throw t('Een tarief is geen bedrag.', 'A rate is not an amount.', 'Ein Satz ist kein Betrag.');
    return n;
  };
  const veld = (tekst, invoerEl) => el('label', { klasse: 'fld' }, el('span', { tekst }), invoerEl);
  const tabelVan = (kop, rijen) => el('table', { klasse: 'ur-tabel' }, el('thead', {}, el('tr', {}, kop.map(k => el('th', { tekst: k })))),
    el('tbody', {}, rijen));
  const wijzig = (s, onclick) => s.knop('ur-wijzig', t('Wijzigen', 'Edit', 'Ändern'), null, onclick);
  const wis = (s, onclick) => s.knop('ur-wis', t('Verwijderen', 'Delete', 'Löschen'), null, onclick);
  // The sheet's save button: `bewaren` is the sheet's save, which the dialog's declaration runs.
  const opslaanKnop = (inst, tekst, bewaren) => {
    inst.bewaren = bewaren;
    return inst.s.knop('primary ur-iopslaan', tekst, null, () => inst.st.dlg.werk.opslaan());
  };
  const annuleer = inst => (inst.st.bewerk ? inst.s.knop('ur-annuleer', t('Annuleren', 'Cancel', 'Abbrechen'), null, () => {
    inst.st.bewerk = null; inst.st.melding = ''; inst.tekenen();
  }) : null);

  async function openen(kies, s) {
    if (s.open3.instellingen) return;
    const st = { gewijzigd: false, bewerk: null, melding: '', goed: false };
    s.open3.instellingen = st;
    try { await s.keuzesHalen(); } catch (e) {
      showError(e);
      if (!s.keuzes()) { s.open3.instellingen = null; return; }
    }
    if (kies) blad = kies;
    const BLADEN = [['algemeen', t('Tarieven en factuur', 'Rates and invoice', 'Sätze und Rechnung')], ['medewerkers', t('Medewerkers', 'Employees', 'Mitarbeiter')],
      ['projecten', t('Projecten', 'Projects', 'Projekte')], ['klanten', t('Tarief per klant', 'Rate per customer', 'Satz pro Kunde')]];
    // One open dialog: its state, the screen's helpers, its parts, and the field that takes the
    // focus when a sheet is drawn.
    const inst = { st, s, eerste: null };
    inst.bladKnoppen = el('div', { klasse: 'ur-segs ur-bladen' }, BLADEN.map(([k, tx]) => el('button', { type: 'button', klasse: 'ur-seg', 'data-blad': k, tekst: tx,
      onclick: () => { blad = k; st.bewerk = null; st.melding = ''; tekenen(inst); } })));
    inst.lijf = el('div', { klasse: 'ur-ilijf' });
    inst.melding = el('div', { klasse: 'ur-melding' });
    inst.tekenen = () => tekenen(inst);
    inst.doe = (f, goedTekst) => doe(inst, f, goedTekst);
    const inhoud = el('div', { klasse: 'ur-ivorm' }, inst.bladKnoppen, inst.lijf, inst.melding);
    const dlg = Dialoog.open({
      titel: t('Instellingen uren en ritten', 'Hours and trips settings', 'Einstellungen Stunden und Fahrten'), inhoud, klasse: 'ur-dlg ur-instdlg',
      knoppen: [{ tekst: t('Sluiten', 'Close', 'Schließen'), annuleer: true }],
      // The sheet's form as typed since it was drawn: a sheet drawn anew (another sheet, a row to
      // change, a save) holds what is stored.
      werk: { velden: '.ur-ilijf', opslaan: () => (inst.bewaren ? inst.bewaren() : Promise.resolve(false)) },
      bijSluiten: () => {
        s.open3.instellingen = null;
        if (st.gewijzigd) s.laad();
        else if (s.zichtbaar()) s.grid().scroll.focus();
      },
    });
    dlg.kruis.title = t('Sluiten (Esc)', 'Close (Esc)', 'Schließen (Esc)');
    st.dlg = dlg;
    tekenen(inst);
  }

  // A save or removal of a sheet: on success the choice lists are read again and the sheet is
  // drawn anew with the message; a failure only shows its message. True when it went through.
  async function doe(inst, f, goedTekst) {
    const { st, s } = inst;
    try {
      await f();
      st.gewijzigd = true;
      st.bewerk = null;
      st.melding = goedTekst;
      st.goed = true;
      try { await s.keuzesHalen(); } catch (e) { showError(e); }
    } catch (e) {
      // The form keeps what was typed; only the message changes.
      st.melding = s.foutTekst(e);
      st.goed = false;
      meldingTekenen(inst);
      return false;
    }
    tekenen(inst);
    return true;
  }

  // The sheets: each gives its parts and sets the field that takes the focus.

  function algemeen(inst) {
    const { s } = inst;
    const keuzes = s.keuzes();
    const c = keuzes.config;
    const uur = el('input', { klasse: 'fld', name: 'uurTarief', value: s.getal(c.uurTarief, 2) });
    const km = el('input', { klasse: 'fld', name: 'kmTarief', value: s.getal(c.kmTarief, 4) });
    const btw = el('select', { klasse: 'fld', name: 'btw' });
    s.vulSelect(btw, [['', t('Standaard / van het product', 'Default / of the product', 'Standard / des Produkts')], ...(keuzes.btw.pcts || []).map(p => [String(p), aantalFmt(p) + ' %'])],
      c.btw === null || c.btw === undefined ? '' : String(c.btw));
    const afronden = el('select', { klasse: 'fld', name: 'afronden' });
    s.vulSelect(afronden, [1, 5, 6, 10, 15, 30, 60].map(m => [String(m), m === 1 ? t('hele minuten', 'whole minutes', 'ganze Minuten')
      : t('{m} minuten (naar boven)', '{m} minutes (up)', '{m} Minuten (aufrunden)', { m })]), String(c.afronden || 1));
    const producten = [['', t('— geen product —', '— no product —', '— kein Produkt —')], ...keuzes.producten.map(p => [String(p.id), [p.code, p.naam].filter(Boolean).join(' – ')])];
    const urenProduct = el('select', { klasse: 'fld', name: 'urenProduct' });
    s.vulSelect(urenProduct, producten, s.idTekst(c.urenProduct));
    const rittenProduct = el('select', { klasse: 'fld', name: 'rittenProduct' });
    s.vulSelect(rittenProduct, producten, s.idTekst(c.rittenProduct));
    const groeperen = el('select', { klasse: 'fld', name: 'groeperen' });
    s.vulSelect(groeperen, [['regel', t('Per uur of rit', 'Per entry', 'Je Eintrag')], ['dag', t('Per dag', 'Per day', 'Pro Tag')],
      ['project', t('Per project', 'Per project', 'Pro Projekt')], ['totaal', t('Eén totaal', 'One total', 'Eine Summe')]], c.groeperen || 'regel');
    const vertrek = el('input', { klasse: 'fld', name: 'vertrekAdres', maxlength: 200, value: c.vertrekAdres || '' });
    inst.eerste = uur;
    return [
      el('p', { klasse: 'muted', tekst: t('Het tarief van een nieuw uur of nieuwe rit: eerst dat van het project, dan van de klant, dan van de medewerker, anders dit standaardtarief. Elk uur bewaart zijn eigen tarief: een nieuw tarief verandert oude uren niet.',
        'The rate of a new entry: first that of the project, then of the customer, then of the employee, otherwise this default rate. Each entry keeps its own rate: a new rate does not change older entries.',
        'Der Satz eines neuen Eintrags: zuerst der des Projekts, dann des Kunden, dann des Mitarbeiters, sonst dieser Standardsatz. Jeder Eintrag behält seinen Satz: ein neuer Satz ändert ältere Einträge nicht.') }),
      el('div', { klasse: 'frow' }, veld(t('Uurtarief', 'Hourly rate', 'Stundensatz'), uur), veld(t('Kilometertarief', 'Mileage rate', 'Kilometersatz'), km),
        veld(t('Btw op de factuur', 'VAT on the invoice', 'MwSt. auf der Rechnung'), btw), veld(t('Timer afronden op', 'Round timer to', 'Timer runden auf'), afronden)),
      el('div', { klasse: 'frow' }, veld(t('Product voor uren op de factuur', 'Product for hours on the invoice', 'Produkt für Stunden auf der Rechnung'), urenProduct),
        veld(t('Product voor kilometers', 'Product for mileage', 'Produkt für Kilometer'), rittenProduct),
        veld(t('Regels op de factuur', 'Lines on the invoice', 'Zeilen auf der Rechnung'), groeperen)),
      veld(t('Vertrekadres van ritten (leeg = adres van het eigen bedrijf: {a})', 'Departure address of trips (empty = own company address: {a})',
        'Abfahrtsadresse (leer = eigene Firmenadresse: {a})', { a: keuzes.eigenAdres || '–' }), vertrek),
      el('p', { klasse: 'muted', tekst: t('Met een product neemt de factuurregel de code, eenheid, productgroep en btw van dat product over (handig voor de omzet per product).',
        'With a product, the invoice line takes the code, unit, product group and VAT of that product (useful for revenue per product).',
        'Mit einem Produkt übernimmt die Rechnungszeile Code, Einheit, Produktgruppe und MwSt. dieses Produkts (nützlich für den Umsatz pro Produkt).') }),
      opslaanKnop(inst, t('Opslaan', 'Save', 'Speichern'), () => inst.doe(async () => {
        const u = tariefLezen(s, uur.value), k = tariefLezen(s, km.value);
        await api('uren_instellingen_opslaan', { uurTarief: u, kmTarief: k, btw: btw.value === '' ? null : Number(btw.value),
          urenProduct: s.idOf(urenProduct.value), rittenProduct: s.idOf(rittenProduct.value), afronden: Number(afronden.value),
          groeperen: groeperen.value, vertrekAdres: vertrek.value });
      }, t('Opgeslagen', 'Saved', 'Gespeichert'))),
    ];
  }

  function medewerkers(inst) {
    const { st, s } = inst;
    const keuzes = s.keuzes();
    const m = st.bewerk || {};
    const naam = el('input', { klasse: 'fld', name: 'naam', maxlength: 80, value: m.naam || '' });
    const uur = el('input', { klasse: 'fld', name: 'uurTarief', value: s.getal(m.uurTarief, 2), placeholder: t('standaard', 'default', 'Standard') });
    const km = el('input', { klasse: 'fld', name: 'kmTarief', value: s.getal(m.kmTarief, 4), placeholder: t('standaard', 'default', 'Standard') });
    const actief = el('input', { type: 'checkbox', name: 'actief', checked: st.bewerk ? !!s.num(m.actief) : true });
    inst.eerste = naam;
    const lijst = keuzes.medewerkers;
    return [
      el('div', { klasse: 'frow ur-iform' }, veld(t('Naam', 'Name', 'Name'), naam), veld(t('Eigen uurtarief', 'Own hourly rate', 'Eigener Stundensatz'), uur),
        veld(t('Eigen km-tarief', 'Own mileage rate', 'Eigener km-Satz'), km),
        el('label', { klasse: 'ur-vink' }, actief, el('span', { tekst: t('Actief', 'Active', 'Aktiv') })),
        opslaanKnop(inst, st.bewerk ? t('Opslaan', 'Save', 'Speichern') : t('Toevoegen', 'Add', 'Hinzufügen'), () => inst.doe(async () => {
          const u = tariefLezen(s, uur.value), k = tariefLezen(s, km.value);
          await api('medewerker_opslaan', { id: s.idOf(m.id), naam: naam.value, uurTarief: u, kmTarief: k, actief: actief.checked });
        }, t('{n} opgeslagen', '{n} saved', '{n} gespeichert', { n: naam.value.trim() }))), annuleer(inst)),
      lijst.length ? tabelVan([t('Naam', 'Name', 'Name'), t('Uurtarief', 'Hourly rate', 'Stundensatz'), t('Km-tarief', 'Mileage rate', 'Km-Satz'), t('Actief', 'Active', 'Aktiv'), t('Regels', 'Entries', 'Einträge'), '', ''],
        lijst.map(x => el('tr', { 'data-id': x.id }, el('td', { tekst: x.naam }), el('td', { klasse: 'num' }, tarief2(x.uurTarief)), el('td', { klasse: 'num' }, tarief2(x.kmTarief)),
          el('td', { tekst: s.num(x.actief) ? '✓' : '' }), el('td', { klasse: 'num', tekst: s.num(x.gebruikt) ? intFmt(x.gebruikt) : '' }),
          el('td', {}, wijzig(s, () => { st.bewerk = x; st.melding = ''; inst.tekenen(); })),
          el('td', {}, wis(s, async () => {
            if (!await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: t('Medewerker “{n}” verwijderen?', 'Delete employee “{n}”?', 'Mitarbeiter „{n}“ löschen?', { n: x.naam }), ja: t('Verwijderen', 'Delete', 'Löschen') })) return;
            await inst.doe(() => api('medewerker_verwijderen', { id: Number(x.id) }), t('Verwijderd', 'Deleted', 'Gelöscht'));
          }))))) : el('p', { klasse: 'muted', tekst: t('Nog geen medewerkers. Werk je alleen? Dan heb je ze niet nodig.', 'No employees yet. Working alone? Then you do not need them.', 'Noch keine Mitarbeiter. Arbeiten Sie allein? Dann brauchen Sie keine.') }),
    ];
  }

  function projecten(inst) {
    const { st, s } = inst;
    const keuzes = s.keuzes();
    const p = st.bewerk || {};
    const naam = el('input', { klasse: 'fld', name: 'naam', maxlength: 100, value: p.naam || '' });
    const klant = el('select', { klasse: 'fld', name: 'klant' });
    s.vulSelect(klant, s.klantOpties(p.klantId, t('— intern project —', '— internal project —', '— internes Projekt —')), s.idTekst(p.klantId));
    const STATUS = [['open', t('Lopend', 'Ongoing', 'Laufend')], ['afgerond', t('Afgerond', 'Completed', 'Abgeschlossen')], ['geannuleerd', t('Geannuleerd', 'Cancelled', 'Storniert')]];
    const statusSel = el('select', { klasse: 'fld', name: 'status' });
    const huidig = p.status || 'open';
    s.vulSelect(statusSel, STATUS.some(s => s[0] === huidig) ? STATUS : [...STATUS, [huidig, huidig]], huidig);
    const start = datumVeld({ klasse: 'fld', name: 'start', value: String(p.startDatum || '').slice(0, 10) });
    const eind = datumVeld({ klasse: 'fld', name: 'eind', value: String(p.eindDatum || '').slice(0, 10) });
    const uur = el('input', { klasse: 'fld', name: 'uurTarief', value: s.getal(p.uurTarief, 2), placeholder: t('klant', 'customer', 'Kunde') });
    const km = el('input', { klasse: 'fld', name: 'kmTarief', value: s.getal(p.kmTarief, 4), placeholder: t('klant', 'customer', 'Kunde') });
    const opm = el('textarea', { klasse: 'fld', name: 'opmerkingen', maxlength: 1024, rows: 2 });
    opm.value = p.opmerkingen || '';
    inst.eerste = naam;
    const naamVanStatus = s => (STATUS.find(x => x[0] === s) || [s, s])[1];
    const lijst = keuzes.projecten;
    return [
      el('div', { klasse: 'frow' }, veld(t('Naam', 'Name', 'Name'), naam), veld(t('Klant', 'Customer', 'Kunde'), klant), veld(t('Status', 'Status', 'Status'), statusSel)),
      el('div', { klasse: 'frow' }, veld(t('Start', 'Start', 'Beginn'), start), veld(t('Eind', 'End', 'Ende'), eind),
        veld(t('Uurtarief', 'Hourly rate', 'Stundensatz'), uur), veld(t('Km-tarief', 'Mileage rate', 'Km-Satz'), km)),
      veld(t('Opmerkingen', 'Notes', 'Bemerkungen'), opm),
      el('div', { klasse: 'ur-iknoppen' }, opslaanKnop(inst, st.bewerk ? t('Opslaan', 'Save', 'Speichern') : t('Toevoegen', 'Add', 'Hinzufügen'), () => inst.doe(async () => {
        const u = tariefLezen(s, uur.value), k = tariefLezen(s, km.value);
        await api('project_opslaan', { id: s.idOf(p.id), naam: naam.value, klantId: s.idOf(klant.value), locatieId: st.bewerk ? s.idOf(p.locatieId) : null,
          status: statusSel.value, startDatum: start.value, eindDatum: eind.value, uurTarief: u, kmTarief: k, opmerkingen: opm.value });
      }, t('{n} opgeslagen', '{n} saved', '{n} gespeichert', { n: naam.value.trim() }))), annuleer(inst)),
      lijst.length ? tabelVan([t('Project', 'Project', 'Projekt'), t('Klant', 'Customer', 'Kunde'), t('Status', 'Status', 'Status'), t('Uurtarief', 'Hourly rate', 'Stundensatz'), t('Uren', 'Hours', 'Stunden'), '', ''],
        lijst.map(x => el('tr', { 'data-id': x.id }, el('td', { tekst: x.naam }), el('td', { tekst: s.idOf(x.klantId) ? x.klant : t('intern', 'internal', 'intern') }),
          el('td', { tekst: naamVanStatus(x.status) }), el('td', { klasse: 'num' }, tarief2(x.uurTarief)),
          el('td', { klasse: 'num', tekst: s.num(x.uren) ? aantalFmt(Math.round(s.num(x.uren) * 100) / 100) : '' }),
          el('td', {}, wijzig(s, () => { st.bewerk = x; st.melding = ''; inst.tekenen(); })),
          el('td', {}, wis(s, async () => {
            if (!await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: t('Het project “{n}” verwijderen? Uren, ritten, facturen, offertes en uitgaven blijven bestaan, zonder project; het budget gaat weg.',
              'Delete the project “{n}”? Hours, trips, invoices, quotes and expenses remain, without a project; the budget is removed.',
              'Das Projekt „{n}“ löschen? Stunden, Fahrten, Rechnungen, Angebote und Ausgaben bleiben erhalten, ohne Projekt; das Budget wird gelöscht.', { n: x.naam }), ja: t('Verwijderen', 'Delete', 'Löschen') })) return;
            await inst.doe(() => api('project_weg', { id: Number(x.id) }), t('Verwijderd', 'Deleted', 'Gelöscht'));
          }))))) : el('p', { klasse: 'muted', tekst: t('Nog geen projecten.', 'No projects yet.', 'Noch keine Projekte.') }),
    ];
  }

  function klanten(inst) {
    const { st, s } = inst;
    const keuzes = s.keuzes();
    const k = st.bewerk || {};
    const klant = el('select', { klasse: 'fld', name: 'klant' });
    s.vulSelect(klant, s.klantOpties(k.klantId, t('— kies een klant —', '— choose a customer —', '— Kunden wählen —')), s.idTekst(k.klantId));
    const uur = el('input', { klasse: 'fld', name: 'uurTarief', value: s.getal(k.uurTarief, 2), placeholder: t('standaard', 'default', 'Standard') });
    const km = el('input', { klasse: 'fld', name: 'kmTarief', value: s.getal(k.kmTarief, 4), placeholder: t('standaard', 'default', 'Standard') });
    inst.eerste = uur;
    const lijst = keuzes.klanttarieven;
    return [
      el('p', { klasse: 'muted', tekst: t('Een eigen tarief voor een klant gaat boven dat van de medewerker en het standaardtarief; een project met een eigen tarief gaat daar weer boven.',
        'A customer rate takes precedence over the employee and default rate; a project with its own rate takes precedence over that.',
        'Ein Kundensatz geht vor dem Mitarbeiter- und Standardsatz; ein Projekt mit eigenem Satz geht wiederum vor.') }),
      el('div', { klasse: 'frow ur-iform' }, veld(t('Klant', 'Customer', 'Kunde'), klant), veld(t('Uurtarief', 'Hourly rate', 'Stundensatz'), uur),
        veld(t('Km-tarief', 'Mileage rate', 'Km-Satz'), km),
        opslaanKnop(inst, t('Opslaan', 'Save', 'Speichern'), () => inst.doe(async () => {
          if (!s.idOf(klant.value)) throw t('Kies een klant.', 'Choose a customer.', 'Wählen Sie einen Kunden.');
          const u = tariefLezen(s, uur.value), m = tariefLezen(s, km.value);
          await api('klanttarief_opslaan', { klantId: s.idOf(klant.value), uurTarief: u, kmTarief: m });
        }, t('Opgeslagen', 'Saved', 'Gespeichert'))), annuleer(inst)),
      lijst.length ? tabelVan([t('Klant', 'Customer', 'Kunde'), t('Uurtarief', 'Hourly rate', 'Stundensatz'), t('Km-tarief', 'Mileage rate', 'Km-Satz'), '', ''],
        lijst.map(x => el('tr', { 'data-id': x.klantId }, el('td', { tekst: x.klant }), el('td', { klasse: 'num' }, tarief2(x.uurTarief)), el('td', { klasse: 'num' }, tarief2(x.kmTarief)),
          el('td', {}, wijzig(s, () => { st.bewerk = x; st.melding = ''; inst.tekenen(); })),
          el('td', {}, wis(s, async () => {
            if (!await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: t('Het eigen tarief van {n} verwijderen?', 'Delete the rate of {n}?', 'Den Satz von {n} löschen?', { n: x.klant }), ja: t('Verwijderen', 'Delete', 'Löschen') })) return;
            await inst.doe(() => api('klanttarief_opslaan', { klantId: Number(x.klantId), uurTarief: null, kmTarief: null }), t('Verwijderd', 'Deleted', 'Gelöscht'));
          }))))) : el('p', { klasse: 'muted', tekst: t('Nog geen klanten met een eigen tarief.', 'No customers with their own rate yet.', 'Noch keine Kunden mit eigenem Satz.') }),
    ];
  }


  function tekenen(inst) {
    inst.bladKnoppen.querySelectorAll('button').forEach(b => b.classList.toggle('actief', b.dataset.blad === blad));
    inst.eerste = null;
    const delen = { algemeen, medewerkers, projecten, klanten }[blad] || algemeen;
    inst.bewaren = null;
    inst.lijf.replaceChildren(...delen(inst).filter(Boolean));
    inst.lijf.dataset.blad = blad;
    if (inst.st.dlg) inst.st.dlg.werk.basis();
    meldingTekenen(inst);
    if (inst.eerste) inst.eerste.focus();
  }
  function meldingTekenen(inst) {
    inst.melding.textContent = inst.st.melding;
    inst.melding.className = 'ur-melding ' + (inst.st.melding ? (inst.st.goed ? 'ur-goed' : 'err') : '');
  }

  return { open: openen };
})();
window.UrenInstellingen = UrenInstellingen;
