// The entry dialog of the hours and trips tab: one worked time (date, customer, project,
// employee, time, rate, description, billable) or one trip (purpose, from and to, the
// customer's address, odometer readings, kilometres, private share, registration, rate per km,
// return, business, billable). The rate follows the customer, project and employee chosen
// until the user types one of his own, and says where it came from; a trip's kilometres come
// from the readings, else from the distance of the customer's address.
//
// `UrenInvoer.open(wat, rij, voorbeeld, scherm)` opens it for a new entry ('uur' or 'rit'),
// for the row `rij`, or for a new one filled from `voorbeeld`; the hours screen hands in what
// of its own the dialog uses (`scherm`): its open-dialog table `open3`, its choice lists
// (`keuzes()`, `keuzesHalen`), what it remembers of the last entry (`geheugen`), its readers
// and field helpers, and `opgeslagen(w)`, which shows a saved entry in the list. One dialog
// keeps its fields in `c.f` and its state in `c.staat`.
'use strict';

const UrenInvoer = (() => {
  const veld = (tekst, invoerEl) => el('label', { klasse: 'fld' }, el('span', { tekst }), invoerEl);
  const vink = (tekst, invoerEl) => el('label', { klasse: 'ur-vink' }, invoerEl, el('span', { tekst }));
  const rijVan = (...k) => el('div', { klasse: 'frow' }, ...k);
  const leeg = v => v === null || v === undefined || v === '';

  async function openen(wat, rij, voorbeeld, s) {
    if (s.open3.invoer) return;
    const isUur = wat === 'uur';
    if (rij && s.num(rij.Stand) === 1) {
      toast(t('Gefactureerd ({f}): wijzigen kan niet meer. Geef hem eerst vrij of haal hem van de factuur.',
        'Invoiced ({f}): it can no longer be changed. Release it first or remove it from the invoice.',
        'Abgerechnet ({f}): Ändern ist nicht mehr möglich. Geben Sie ihn zuerst frei oder entfernen Sie ihn aus der Rechnung.', { f: rij.Factuur || '?' }), 5000);
      return;
    }
    const g = s.geheugen;
    const rec = rij ? Object.assign({}, rij) : voorbeeld ? Object.assign({}, voorbeeld)
      : { Dag: g.datum, KlantID: s.idOf(g.klantId), ProjectID: s.idOf(g.projectId), MedewerkerID: s.idOf(g.medewerkerId), IsDeclarabel: 1, IsZakelijk: 1 };
    const staat = { dicht: false, handKm: false, volgt: null, bron: null, voorstel: '', locaties: [] };
    s.open3.invoer = staat;
    try {
      if (!s.keuzes()) await s.keuzesHalen();
    } catch (e) { s.open3.invoer = null; showError(e); return; }
    const c = { s, rec, staat, isUur, nieuw: !s.idOf(rec.ID), dec: isUur ? 2 : 4, f: {}, stapNr: 0 };
    if (!isUur) await ritVoorbereiden(c);
    staat.handKm = !c.nieuw || !leeg(rec.Kilometers);
    if (!isUur && c.nieuw && leeg(rec.BeginStand)) staat.voorstel = standVan(c, rec.Kenteken);

    c.inhoud = el('div', { klasse: 'ur-dlgvorm' });
    const gemeen = gemeenVelden(c);
    c.f.hint = el('div', { klasse: 'muted ur-bron' });
    if (isUur) uurVelden(c, gemeen);
    else ritVelden(c, gemeen);
    keuzesVolgen(c);
    const dlg = venster(c);
    staat.dlg = dlg;
    tariefStap(c, !(c.nieuw && leeg(rec.Tarief) && leeg(rec.KmTarief)));
    (isUur ? c.f.tijd : c.f.klant).focus();
  }

  // A trip: the customer's addresses, and for a new one the departure address and the
  // registration of the last trip.
  async function ritVoorbereiden({ s, rec, staat, nieuw }) {
    if (s.idOf(rec.KlantID)) { try { staat.locaties = (await api('uren_klant', { klantId: s.idOf(rec.KlantID) })).locaties || []; } catch (e) { staat.locaties = []; } }
    if (nieuw && !rec.VanAdres) rec.VanAdres = s.vertrekAdres();
    if (nieuw && !rec.Kenteken) rec.Kenteken = (s.keuzes().laatsteRit && s.keuzes().laatsteRit.kenteken) || '';
  }
  const standVan = (c, k) => { const v = c.s.keuzes().standen[String(k || '').trim().toUpperCase()]; return v === undefined || v === null ? '' : String(v); };

  // Date, customer, project and (where there are employees) employee: the rows both kinds share.
  function gemeenVelden(c) {
    const { s, rec, f } = c;
    // A record without a date is dated today: the day it is saved on, also when the dialog
    // was opened before midnight and its date field was left as it was.
    c.vandaag = rec.Dag ? null : vandaag();
    f.datum = datumVeld({ klasse: 'fld', name: 'datum', value: rec.Dag || c.vandaag });
    f.klant = el('select', { klasse: 'fld', name: 'klant' });
    s.vulSelect(f.klant, s.klantOpties(rec.KlantID), s.idTekst(rec.KlantID));
    f.project = el('select', { klasse: 'fld', name: 'project' });
    s.vulSelect(f.project, s.projectOpties(rec.KlantID, rec.ProjectID), s.idTekst(rec.ProjectID));
    f.medewerker = el('select', { klasse: 'fld', name: 'medewerker' });
    s.vulSelect(f.medewerker, s.medewerkerOpties(rec.MedewerkerID), s.idTekst(rec.MedewerkerID));
    const metMedewerker = s.ietsActieveMedewerker() || !!s.idOf(rec.MedewerkerID);
    return [rijVan(veld(t('Datum', 'Date', 'Datum'), f.datum), veld(t('Klant', 'Customer', 'Kunde'), f.klant)),
      rijVan(veld(t('Project', 'Project', 'Projekt'), f.project), metMedewerker ? veld(t('Medewerker', 'Employee', 'Mitarbeiter'), f.medewerker) : el('span'))];
  }

  function uurVelden(c, gemeen) {
    const { s, rec, f } = c;
    const tijd = rec.Begin && rec.Eind ? rec.Begin + '-' + rec.Eind : s.num(rec.Minuten) ? s.duur(rec.Minuten) : '';
    f.tijd = el('input', { klasse: 'fld', name: 'tijd', value: tijd, placeholder: '2,5 · 2:30 · 9-12:30' });
    f.tarief = el('input', { klasse: 'fld', name: 'tarief', value: s.getal(rec.Tarief, 2), oninput: () => bronHint(c) });
    f.oms = el('textarea', { klasse: 'fld', name: 'omschrijving', rows: 3, maxlength: 512 });
    f.oms.value = rec.Omschrijving || '';
    f.decl = el('input', { type: 'checkbox', name: 'declarabel', checked: s.num(rec.IsDeclarabel ?? 1) !== 0 });
    c.inhoud.append(...gemeen, rijVan(veld(t('Tijd', 'Time', 'Zeit'), f.tijd), veld(t('Tarief per uur', 'Hourly rate', 'Stundensatz'), f.tarief)), f.hint,
      veld(t('Omschrijving', 'Description', 'Beschreibung'), f.oms), vink(t('Declarabel (komt op de factuur)', 'Billable (goes on the invoice)', 'Abrechenbar (kommt auf die Rechnung)'), f.decl));
  }

  function ritVelden(c, gemeen) {
    const { s, rec, f, staat } = c;
    f.oms = el('input', { klasse: 'fld', name: 'omschrijving', maxlength: 512, value: rec.Omschrijving || '' });
    f.van = el('input', { klasse: 'fld', name: 'van', maxlength: 200, value: rec.VanAdres || '' });
    f.naar = el('input', { klasse: 'fld', name: 'naar', maxlength: 200, value: rec.NaarAdres || '' });
    const wissel = s.knop('ur-wissel', '⇄', t('Van en naar omwisselen', 'Swap from and to', 'Von und nach tauschen'), () => { const x = f.van.value; f.van.value = f.naar.value; f.naar.value = x; });
    f.adres = el('select', { klasse: 'fld', name: 'adres', onchange: () => locatie(c, staat.locaties.find(l => String(l.id) === f.adres.value)) });
    f.begin = el('input', { klasse: 'fld', name: 'beginStand', value: rec.BeginStand ?? staat.voorstel, oninput: () => standen(c) });
    f.eind = el('input', { klasse: 'fld', name: 'eindStand', value: rec.EindStand ?? '', oninput: () => standen(c) });
    f.km = el('input', { klasse: 'fld', name: 'kilometers', value: s.getal(rec.Kilometers, 1), oninput: () => { staat.handKm = true; } });
    f.prive = el('input', { klasse: 'fld', name: 'priveKm', value: s.num(rec.PriveKilometers) ? s.getal(rec.PriveKilometers, 1) : '' });
    const lijstId = 'urKentekens' + Date.now();
    f.kenteken = el('input', { klasse: 'fld', name: 'kenteken', maxlength: 20, value: rec.Kenteken || '', list: lijstId, oninput: () => kentekenGewijzigd(c) });
    const kentekens = el('datalist', { id: lijstId }, s.keuzes().kentekens.map(k => el('option', { value: k })));
    f.tarief = el('input', { klasse: 'fld', name: 'kmTarief', value: s.getal(rec.KmTarief, 4) });
    f.retour = el('input', { type: 'checkbox', name: 'retour', checked: !!s.num(rec.IsRetour), onchange: () => { if (!staat.handKm) locatie(c, staat.locaties.find(l => String(l.id) === f.adres.value)); } });
    f.zakelijk = el('input', { type: 'checkbox', name: 'zakelijk', checked: s.num(rec.IsZakelijk ?? 1) !== 0, onchange: () => {
      if (!f.zakelijk.checked) f.decl.checked = false;
      f.decl.disabled = !f.zakelijk.checked;
    } });
    f.decl = el('input', { type: 'checkbox', name: 'declarabel', checked: s.num(rec.IsDeclarabel ?? 1) !== 0 });
    f.decl.disabled = !f.zakelijk.checked;
    adressen(c, s.idTekst(rec.LocatieID));
    c.inhoud.append(...gemeen, veld(t('Doel van de rit', 'Purpose of the trip', 'Zweck der Fahrt'), f.oms),
      el('div', { klasse: 'frow ur-vannaar' }, veld(t('Van', 'From', 'Von'), f.van), wissel, veld(t('Naar', 'To', 'Nach'), f.naar)),
      veld(t('Adres van de klant', 'Customer address', 'Adresse des Kunden'), f.adres),
      rijVan(veld(t('Beginstand', 'Start reading', 'Anfangsstand'), f.begin), veld(t('Eindstand', 'End reading', 'Endstand'), f.eind),
        veld(t('Kilometers', 'Kilometres', 'Kilometer'), f.km), veld(t('Waarvan privé', 'Of which private', 'Davon privat'), f.prive)),
      rijVan(veld(t('Kenteken', 'Registration', 'Kennzeichen'), f.kenteken), veld(t('Tarief per km', 'Rate per km', 'Satz pro km'), f.tarief)), kentekens,
      el('div', { klasse: 'muted ur-bron', tekst: t('Met begin- en eindstand rekent VELDORIX ZEV de kilometers uit; anders de afstand van het adres (× 2 bij retour).',
        'With start and end readings VELDORIX ZEV calculates the kilometres; otherwise the distance of the address (× 2 for a return trip).',
        'Mit Anfangs- und Endstand berechnet VELDORIX ZEV die Kilometer; sonst die Entfernung der Adresse (× 2 bei Hin- und Rückfahrt).') }),
      el('div', { klasse: 'ur-vinken' }, vink(t('Retour', 'Return trip', 'Hin und zurück'), f.retour), vink(t('Zakelijk', 'Business', 'Geschäftlich'), f.zakelijk),
        vink(t('Declarabel (komt op de factuur)', 'Billable (goes on the invoice)', 'Abrechenbar (kommt auf die Rechnung)'), f.decl)));
  }

  function adressen({ s, f, staat }, kies) {
    if (staat.locaties.length) s.vulSelect(f.adres, staat.locaties.map(l => [String(l.id), s.locatieTekst(l)]), kies);
    else s.vulSelect(f.adres, [['', t('— geen adres —', '— no address —', '— keine Adresse —')]], '');
    f.adres.disabled = !staat.locaties.length;
  }
  function locatie({ s, f, staat }, l) {
    if (!l) return;
    f.naar.value = l.adres || '';
    if (!staat.handKm && !(f.begin.value.trim() && f.eind.value.trim()) && s.num(l.afstand) > 0) f.km.value = s.getal(s.num(l.afstand) * (f.retour.checked ? 2 : 1), 1);
  }
  const stand = v => (String(v).trim() === '' ? null : Number(String(v).replace(/\D/g, '') || 0));
  function standen({ s, f, staat }) {
    const b = stand(f.begin.value), e = stand(f.eind.value);
    if (b !== null && e !== null && e > b) { f.km.value = s.getal(e - b, 1); staat.handKm = true; }
  }
  function kentekenGewijzigd(c) {
    const { f, staat } = c;
    if (!c.nieuw || f.begin.value !== staat.voorstel) return;
    staat.voorstel = standVan(c, f.kenteken.value);
    f.begin.value = staat.voorstel;
    standen(c);
  }

  const zelfde = (c, a, b) => !leeg(a) && !leeg(b) && c.s.getal(a, c.dec) === c.s.getal(b, c.dec);
  function bronHint(c) {
    const { s, f, staat } = c;
    if (!c.isUur) return;
    const w = s.lees(f.tarief.value);
    if (staat.volgt !== null && zelfde(c, w, staat.volgt)) f.hint.textContent = s.bronTekst(staat.bron);
    else f.hint.textContent = f.tarief.value.trim() ? t('Eigen tarief voor dit uur', 'Own rate for this time entry', 'Eigener Satz für diese Zeit') : '';
  }
  // The rate the back end proposes for the customer, project and employee chosen: it takes the
  // field's place while the field is empty or still holds a proposal; only the last answer counts.
  async function tariefStap(c, alleenBron) {
    const { s, f, staat } = c;
    const nr = ++c.stapNr;
    let a;
    try { a = await api('uren_tarief', { klantId: s.idOf(f.klant.value), projectId: s.idOf(f.project.value), medewerkerId: s.idOf(f.medewerker.value) }); } catch (e) { return; }
    if (staat.dicht || nr !== c.stapNr || !a) return;
    const voorstel = c.isUur ? a.uur : a.km;
    const w = s.lees(f.tarief.value);
    const volgt = f.tarief.value.trim() === '' || zelfde(c, w, voorstel) || zelfde(c, w, staat.volgt);
    if (volgt && !alleenBron) f.tarief.value = s.getal(voorstel, c.dec);
    if (volgt) staat.volgt = voorstel;
    staat.bron = c.isUur ? a.uurBron : a.kmBron;
    bronHint(c);
  }

  // The customer, project and employee fields follow one another and the rate; the customer
  // and project lists follow changes made elsewhere while the dialog is open.
  function keuzesVolgen(c) {
    const { s, f, staat } = c;
    f.klant.addEventListener('change', async () => {
      s.vulSelect(f.project, s.projectOpties(f.klant.value, f.project.value), f.project.value);
      if (!c.isUur) {
        const klant = s.idOf(f.klant.value);
        let l = [];
        if (klant) { try { l = (await api('uren_klant', { klantId: klant })).locaties || []; } catch (e) { l = []; } }
        if (staat.dicht) return;
        staat.locaties = l;
        adressen(c, '');
        if (l.length) locatie(c, l[0]);
      }
      tariefStap(c, false);
    });
    f.project.addEventListener('change', () => tariefStap(c, false));
    f.medewerker.addEventListener('change', () => tariefStap(c, false));
    c.keuzesVolgenEind = lijstVolgt('uren.invoer', ['project', 'klant'], {
      open: () => !staat.dicht,
      laad: async () => {
        await s.keuzesHalen();
        if (staat.dicht) return;
        s.vulSelect(f.klant, s.klantOpties(f.klant.value), f.klant.value);
        s.vulSelect(f.project, s.projectOpties(f.klant.value, f.project.value), f.project.value);
      },
    });
  }

  function venster(c) {
    const { s, staat, isUur, nieuw } = c;
    const titel = isUur ? (nieuw ? t('Nieuw uur', 'New time entry', 'Neue Zeit') : t('Uur wijzigen', 'Edit time entry', 'Zeit ändern'))
      : (nieuw ? t('Nieuwe rit', 'New trip', 'Neue Fahrt') : t('Rit wijzigen', 'Edit trip', 'Fahrt ändern'));
    const dlg = Dialoog.open({
      titel, inhoud: c.inhoud, klasse: 'ur-dlg ur-invoerdlg',
      knoppen: [
        { tekst: t('Annuleren', 'Cancel', 'Abbrechen'), annuleer: true },
        { tekst: t('Opslaan', 'Save', 'Speichern') + '  (Ctrl+S)', standaard: true, klasse: 'ur-opslaan', actie: async d => ((await d.werk.opslaan()) ? c.bewaard : false) },
      ],
      // The entry is work until it is stored; the dialog closes with what was stored.
      werk: { opslaan: async () => { c.bewaard = await opslaan(c); return true; } },
      bijSluiten: async w => {
        staat.dicht = true;
        c.keuzesVolgenEind();
        s.open3.invoer = null;
        if (w && w.soort) await s.opgeslagen(w);
        if (s.zichtbaar()) s.grid().scroll.focus();
      },
    });
    dlg.kruis.title = t('Sluiten (Esc)', 'Close (Esc)', 'Schließen (Esc)');
    dlg.element.addEventListener('keydown', e => {
      if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 's') { e.preventDefault(); dlg.voet.querySelector('.ur-opslaan').click(); }
    });
    return dlg;
  }

  async function opslaan(c) {
    const { s, rec, f, isUur } = c;
    const datum = c.vandaag && f.datum.value === c.vandaag ? vandaag() : f.datum.value;
    const gedeeld = { id: s.idOf(rec.ID), datum, klantId: s.idOf(f.klant.value), projectId: s.idOf(f.project.value),
      medewerkerId: s.idOf(f.medewerker.value), omschrijving: f.oms.value };
    const tarief = s.lees(f.tarief.value);
    if (f.tarief.value.trim() && tarief === null) throw t('Het tarief is geen bedrag.', 'The rate is not an amount.', 'Der Satz ist kein Betrag.');
    let cmd, args;
    if (isUur) {
      const tijd = s.leesTijd(f.tijd.value);
      if (tijd.leeg || tijd.fout) { f.tijd.focus(); throw tijd.fout || t('Vul een tijd in.', 'Enter a time.', 'Geben Sie eine Zeit ein.'); }
      cmd = 'uur_opslaan';
      args = Object.assign(gedeeld, tijd, { tarief: tarief ?? 0, declarabel: f.decl.checked });
    } else {
      const km = s.lees(f.km.value), prive = s.lees(f.prive.value);
      cmd = 'rit_opslaan';
      args = Object.assign(gedeeld, { locatieId: s.idOf(f.adres.value), van: f.van.value, naar: f.naar.value, beginStand: stand(f.begin.value),
        eindStand: stand(f.eind.value), kilometers: km, priveKm: prive ?? 0, retour: f.retour.checked, zakelijk: f.zakelijk.checked,
        declarabel: f.decl.checked, kenteken: f.kenteken.value, kmTarief: tarief ?? 0 });
    }
    const a = await api(cmd, args);
    return { id: a && a.id, datum: datum || vandaag(), soort: isUur ? 'uren' : 'ritten' };
  }

  return { open: openen };
})();
window.UrenInvoer = UrenInvoer;
