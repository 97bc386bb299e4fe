// The customer form: one dialog that creates or edits a customer with its e-mail addresses,
// locations, contact persons, invoice defaults, details, visibility, notes and attachments,
// with a live preview of the address blocks beside it. The record changes only here until
// Save; attachments are stored and deleted at once.
//
// Every name in it comes from outside (customers, locations, contacts, attachments): the
// markup is built here and every value goes in through `esc` or as text.
'use strict';

const KlantForm = (() => {
  const css = document.createElement('style');
  css.textContent = `
.kf { width: min(1180px, 97vw); height: min(760px, 94vh); display: flex; flex-direction: column; padding: 0; }
dialog.klantform { padding: 0; background: transparent; box-shadow: none; overflow: visible; max-width: none; max-height: none; }
dialog.klantform > .x { display: none; }
dialog.klantform > .dlg-lijf { padding-right: 0; }
.kf.sleep { outline: 3px dashed var(--accent); }
.kf-kop { display: flex; align-items: center; gap: 12px; padding: 12px 16px; border-bottom: 1px solid var(--lijn); }
.kf-kop .titel { font-size: 16px; font-weight: bold; }
.kf-kop .sub { color: var(--zacht); flex: 1; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
.kf-soort button { border: 1px solid var(--lijn); background: var(--paneel); padding: 3px 10px; cursor: pointer; font: inherit; color: var(--tekst); }
.kf-soort button.aan { background: var(--accent); color: #fff; border-color: var(--accent); }
.kf-midden { flex: 1; display: flex; min-height: 0; }
.kf-links { flex: 1; display: flex; flex-direction: column; min-width: 0; }
.kf-tabs { display: flex; gap: 2px; padding: 6px 12px 0; border-bottom: 1px solid var(--lijn); flex-wrap: wrap; }
.kf-tabs button { border: 0; background: transparent; padding: 6px 9px; cursor: pointer; font: inherit; color: var(--tekst); border-bottom: 2px solid transparent; }
.kf-tabs button.aan { border-bottom-color: var(--accent); font-weight: bold; }
.kf-tabs .dot { display: inline-block; width: 7px; height: 7px; border-radius: 50%; margin-left: 4px; vertical-align: middle; }
.kf-tabs .dot.fout { background: var(--rood); } .kf-tabs .dot.waarsch { background: var(--oranje); }
.kf-body { flex: 1; overflow: auto; padding: 12px 16px; }
.kf-zij { width: 300px; border-left: 1px solid var(--lijn); padding: 12px; overflow: auto; background: var(--bg); }
.kf-zij .doos { background: var(--paneel); border: 1px solid var(--lijn); border-radius: var(--rond); padding: 8px; margin-bottom: 10px; min-height: 40px; }
.kf-zij .doos div { white-space: pre; overflow: hidden; text-overflow: ellipsis; }
.kf-zij .uitleg { font-size: 12px; color: var(--zacht); margin-bottom: 6px; }
.kf-voet { display: flex; align-items: center; gap: 8px; padding: 10px 16px; border-top: 1px solid var(--lijn); }
.kf-voet .melding { flex: 1; }
.kf-voet .melding.fout { color: var(--rood); }
.kf .fld label { font-size: 12px; color: var(--zacht); }
.kf .fld.fout input, .kf .fld.fout select { border-color: var(--rood); }
.kf .fld.waarsch input { border-color: var(--oranje); }
.kf .vm { font-size: 11px; }
.kf .vm.fout { color: var(--rood); } .kf .vm.waarsch { color: var(--oranje); }
.kf .banner { background: var(--focus); border-radius: var(--rond); padding: 6px 10px; margin-bottom: 10px; display: flex; gap: 8px; align-items: center; justify-content: space-between; }
.kf table.kl { width: 100%; border-collapse: collapse; margin-bottom: 8px; }
.kf table.kl td, .kf table.kl th { padding: 4px 6px; border-bottom: 1px solid var(--lijn); text-align: left; vertical-align: middle; }
.kf table.kl tr.gekozen td { background: var(--focus); }
.kf .tag { font-size: 11px; background: var(--focus); border-radius: 999px; padding: 0 6px; margin-left: 4px; }
.kf .chip { display: inline-flex; gap: 4px; align-items: center; background: var(--focus); border-radius: 999px; padding: 1px 8px; margin: 2px; }
.kf .chip a { cursor: pointer; text-decoration: underline; }
.kf .noot { font-size: 12px; color: var(--zacht); margin-top: 8px; }
.kf .balk { display: flex; gap: 8px; align-items: center; margin-bottom: 8px; }
.kf .badge-ext { display: inline-block; min-width: 38px; text-align: center; font-size: 10px; font-weight: bold; background: var(--grijs); color: #fff; border-radius: 4px; padding: 1px 4px; }
.kf .vraag { display: flex; gap: 8px; align-items: center; }
.kf rijk-memo { display: block; min-height: 90px; border: 1px solid var(--lijn); border-radius: var(--rond); padding: 5px 7px; background: var(--paneel); }
`;
  document.head.appendChild(css);

  const VLAGGEN = ['IsHoofdLocatie', 'IsFactuurAdres', 'IsBezorgAdres', 'IsOfferteAdres', 'IsOrderAdres'];
  const VLAGNAMEN = {
    IsHoofdLocatie: [['Hoofd', 'Main', 'Haupt'], ['Hoofdlocatie', 'Main location', 'Hauptstandort']],
    IsFactuurAdres: [['Factuur', 'Invoice', 'Rechnung'], ['Adres op de factuur', 'Address on the invoice', 'Adresse auf der Rechnung']],
    IsBezorgAdres: [['Bezorg', 'Delivery', 'Liefer'], ['Bezorgadres op de pakbon (meerdere mogelijk)', 'Delivery address on the packing slip (several allowed)', 'Lieferadresse auf dem Lieferschein (mehrere möglich)']],
    IsOfferteAdres: [['Offerte', 'Quote', 'Angebot'], ['Adres op de offerte', 'Address on the quote', 'Adresse auf dem Angebot']],
    IsOrderAdres: [['Order', 'Order', 'Auftrag'], ['Adres op de order', 'Address on the order', 'Adresse auf dem Auftrag']],
  };
  const VELDEN = ['KlantID', 'IsBedrijf', 'Bedrijfsnaam', 'VolledigeNaam', 'Telefoon_WERK', 'Telefoon_MOBIEL', 'Telefoon_THUIS', 'Website',
    'GeboorteDatum', 'BtwNummer', 'KvKnummer', 'BankRekeningNr', 'BankTenNameVan', 'BurgerServiceNummer', 'VerzekeraarNaam', 'PolisNummer',
    'DefaultBtwPercentage', 'IsBtwVerlegd', 'BetalingsTermijn', 'StandaardKorting', 'KortingType', 'Valuta', 'LanguageID',
    'IsShowCardLinesInclBTW', 'IsShowNotitieHint', 'IsShowKlantDETAILS', 'VisibilityFilter', 'Notities', 'AdresblokTAV', 'AdresblokBezorg'];
  const NUL_VELDEN = ['GeboorteDatum', 'AdresblokTAV', 'AdresblokBezorg'];
  const TEKSTVELDEN = ['Bedrijfsnaam', 'VolledigeNaam', 'Telefoon_WERK', 'Telefoon_MOBIEL', 'Telefoon_THUIS', 'Website', 'BtwNummer', 'KvKnummer',
    'BankRekeningNr', 'BankTenNameVan', 'BurgerServiceNummer', 'VerzekeraarNaam', 'PolisNummer', 'Notities'];
  const TABS = [
    ['algemeen', ['Algemeen', 'General', 'Allgemein']], ['email', ['E-mail', 'Email', 'E-Mail']], ['locaties', ['Locaties', 'Locations', 'Standorte']],
    ['contacten', ['Contactpersonen', 'Contacts', 'Kontaktpersonen']], ['factuur', ['Factuur', 'Invoice', 'Rechnung']],
    ['gegevens', ['Gegevens', 'Details', 'Daten']], ['zichtbaarheid', ['Zichtbaarheid', 'Visibility', 'Sichtbarkeit']],
    ['notities', ['Notities', 'Notes', 'Notizen']], ['bijlagen', ['Bijlagen', 'Attachments', 'Anhänge']],
  ];
  const tt = a => t(a[0], a[1], a[2]);
  const aan = v => Number(v) === 1 || v === true;
  const trim = v => String(v ?? '').trim();

  let lookups = null;
  let st = null;        // the open form
  let wrap = null;
  let sleutelTeller = 0;
  let previewTeller = 0;
  let previewKlok = null;
  // The register search list; made at first use, because kvkzoek.js loads after this script.
  let kvkLijst = null;
  const kvk = new Proxy({}, { get: (_, naam) => (...args) => (kvkLijst || (kvkLijst = maakKvk()))[naam](...args) });
  const maakKvk = () => KvkZoek.lijst({
    land: () => landCode(),
    actief: () => !!st,
    voet: land => (land === 'BE'
      ? t('Uit de KBO (Kruispuntbank van Ondernemingen). Kies een bedrijf om het adres en het ondernemingsnummer in te vullen.', 'From the KBO (Belgian company register). Choose a company to fill in the address and the company number.', 'Aus der KBO (belgisches Unternehmensregister). Wählen Sie ein Unternehmen, um Adresse und Unternehmensnummer einzutragen.')
      : t('Uit het Handelsregister van de KvK. Kies een bedrijf om het adres, het KvK-nummer en de website in te vullen.', 'From the Dutch Chamber of Commerce register. Choose a company to fill in the address, the CoC number and the website.', 'Aus dem niederländischen Handelsregister (KvK). Wählen Sie ein Unternehmen, um Adresse, KvK-Nummer und Website einzutragen.')),
    gekozen: hit => { st.rec.Bedrijfsnaam = hit.naam || st.rec.Bedrijfsnaam; const v = veldEl('Bedrijfsnaam'); if (v) v.value = st.rec.Bedrijfsnaam; gewijzigd(true); },
    // What a chosen company fills in; the list decides which (never over what was typed
    // without asking). The name is the field searched with.
    velden: hit => {
      const r = st.rec, f = factuurLocatie(false) || {};
      const v = (k, naam, nu, nieuw) => ({ sleutel: k, naam, nu: nu ?? '', nieuw, zoekveld: k === 'Bedrijfsnaam' });
      const uit = [v('Bedrijfsnaam', t('Bedrijfsnaam', 'Company name', 'Firmenname'), r.Bedrijfsnaam, hit.naam)];
      if (hit.nummer) uit.push(v('KvKnummer', t('KvK-nummer', 'CoC number', 'KvK-Nummer'), r.KvKnummer, hit.nummer));
      if (hit.website) uit.push(v('Website', 'Website', r.Website, hit.website));
      if (hit.straat || hit.plaats) {
        uit.push(v('Adres', t('Adres', 'Address', 'Adresse'), f.Adres, [hit.straat, hit.huisnummer].filter(Boolean).join(' ')),
          v('Postcode', t('Postcode', 'Postcode', 'PLZ'), f.Postcode, hit.land === 'NL' ? KvkZoek.pcMooi(hit.postcode) : (hit.postcode || '')),
          v('Plaats', t('Plaats', 'Town', 'Ort'), f.Plaats, hit.plaats || ''));
      }
      return uit;
    },
    vul: (hit, melden, waarden) => {
      const r = st.rec;
      for (const [k, w] of Object.entries(waarden || {})) {
        if (k === 'Adres' || k === 'Postcode' || k === 'Plaats') factuurLocatie(true)[k] = w;
        else r[k] = w;
      }
      teken();
      const v = veldEl('VolledigeNaam');
      if (v) v.focus();
      if (melden) toast(t('Gegevens van {n} ingevuld', 'Details of {n} filled in', 'Daten von {n} eingetragen', { n: hit.naam || '' }), 3000);
    },
  });

  // ---- record helpers -------------------------------------------------------------------

  const standaardLand = () => (lookups && (lookups.landStandaard || (lookups.landen || [])[0])) || 'Nederland';
  function factuurLocatie(maken) {
    let f = st.rec._locaties.find(l => aan(l.IsFactuurAdres)) || null;
    if (!f && maken) {
      f = nieuweLocatie();
      st.rec._locaties.push(f);
      vlaggenAanvullen();
    }
    return f;
  }
  function landCode() {
    const f = st && factuurLocatie(false);
    return KvkZoek.landVanNaam(f ? f.Land : standaardLand());
  }
  function nieuweLocatie(waarden) {
    const l = { LocatieID: -1, _key: 'n' + (++sleutelTeller), LocatieNaam: '', Adres: '', AdresRegel2: '', Postcode: '', Plaats: '',
      Land: standaardLand(), AfstandEnkeleReis: 0, Email: '', Opmerkingen: '' };
    for (const v of VLAGGEN) l[v] = 0;
    return Object.assign(l, waarden || {});
  }
  function nieuwContact(waarden) {
    const land = (lookups.landen || []).includes('Nederland') ? 'Nederland' : standaardLand();
    return Object.assign({ ContactID: -1, ContactNaam: '', FunctieOmschrijving: '', Adres: '', Postcode: '', Plaats: '', Land: land,
      ContactEmail: '', ContactEmailExtra: '', ContactTelefoon: '', ContactTelefoonExtra: '', Opmerkingen: '', Locaties: [] }, waarden || {});
  }
  // One location holds all five roles; with more, a role nobody has goes to the first.
  function vlaggenAanvullen() {
    const l = st.rec._locaties;
    if (l.length === 1) for (const v of VLAGGEN) l[0][v] = 1;
    else if (l.length > 1) for (const v of VLAGGEN) if (!l.some(x => aan(x[v]))) l[0][v] = 1;
  }
  function locatieNaam(l) {
    const n = trim(l.LocatieNaam);
    if (n) return n;
    const a = [trim(l.Adres), trim(l.Plaats)].filter(Boolean).join(', ');
    return a || t('Locatie', 'Location', 'Standort');
  }
  const contactNaam = c => trim(c.ContactNaam) || t('(zonder naam)', '(no name)', '(ohne Namen)');

  // ---- checks ---------------------------------------------------------------------------

  const EMAIL_EEN = /^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+$/;
  const emailGeldig = s => String(s).split(/\s*,\s*/).every(x => EMAIL_EEN.test(x.trim()));
  function ibanGeldig(s) {
    const c = String(s).replace(/\s+/g, '').toUpperCase();
    if (!/^[A-Z]{2}[0-9]{2}[A-Z0-9]{10,30}$/.test(c)) return false;
    const r = c.slice(4) + c.slice(0, 4);
    let rest = 0;
    for (const ch of r) {
      const d = /[A-Z]/.test(ch) ? String(ch.charCodeAt(0) - 55) : ch;
      for (const x of d) rest = (rest * 10 + Number(x)) % 97;
    }
    return rest === 1;
  }
  function btwGebruikelijk(s) {
    const c = String(s).replace(/[\s.]/g, '').toUpperCase();
    if (c.startsWith('NL')) return /^NL[0-9]{9}B[0-9]{2}$/.test(c);
    if (c.startsWith('BE')) return /^BE[01][0-9]{9}$/.test(c);
    if (c.startsWith('DE')) return /^DE[0-9]{9}$/.test(c);
    return /^[A-Z]{2}[A-Z0-9+*]{2,13}$/.test(c);
  }
  // Every problem of the record: {soort: 'fout' | 'waarsch', tekst, tab, veld, loc, con}.
  function controles() {
    const r = st.rec;
    const uit = [];
    const fout = (tekst, tab, veld, extra) => uit.push(Object.assign({ soort: 'fout', tekst, tab, veld }, extra || {}));
    const waarsch = (tekst, tab, veld, extra) => uit.push(Object.assign({ soort: 'waarsch', tekst, tab, veld }, extra || {}));
    const bedrijf = aan(r.IsBedrijf);
    const bn = trim(r.Bedrijfsnaam), vn = trim(r.VolledigeNaam);
    if (bedrijf && !bn && !vn) fout(t('Bedrijfsnaam is verplicht', 'Company name is required', 'Firmenname ist erforderlich'), 'algemeen', 'Bedrijfsnaam');
    if (!bedrijf && !vn && !bn) fout(t('Naam is verplicht', 'Name is required', 'Name ist erforderlich'), 'algemeen', 'VolledigeNaam');
    if (bedrijf && !bn && vn) waarsch(t('Geen bedrijfsnaam: de factuur gaat op naam van de contactpersoon', 'No company name: the invoice is made out to the contact person', 'Kein Firmenname: Die Rechnung lautet auf die Kontaktperson'), 'algemeen', 'Bedrijfsnaam');
    if (trim(r.BankRekeningNr) && !ibanGeldig(trim(r.BankRekeningNr))) waarsch(t('Dit IBAN klopt niet (controlegetal)', 'This IBAN is not valid (check digits)', 'Diese IBAN ist ungültig (Prüfziffer)'), 'gegevens', 'BankRekeningNr');
    if (trim(r.BtwNummer) && !btwGebruikelijk(trim(r.BtwNummer))) waarsch(t('Ongebruikelijk btw-nummer, controleer het even', 'Unusual VAT number, please check it', 'Ungewöhnliche USt-IdNr., bitte prüfen'), 'gegevens', 'BtwNummer');
    if (/\s/.test(trim(r.Website))) waarsch(t('Een webadres bevat geen spaties', 'A web address contains no spaces', 'Eine Webadresse enthält keine Leerzeichen'), 'algemeen', 'Website');
    const gezien = new Set();
    r._emails.forEach((e, i) => {
      const a = trim(e.Email);
      if (!a) fout(t('Vul een e-mailadres in of verwijder de regel', 'Enter an email address or remove the line', 'Geben Sie eine E-Mail-Adresse ein oder entfernen Sie die Zeile'), 'email', 'mail' + i);
      else if (!emailGeldig(a)) fout(t('Ongeldig e-mailadres: {v}', 'Invalid email address: {v}', 'Ungültige E-Mail-Adresse: {v}', { v: a }), 'email', 'mail' + i);
      else if (gezien.has(a.toLowerCase())) waarsch(t('Dit adres staat er al', 'This address is already listed', 'Diese Adresse ist bereits vorhanden'), 'email', 'mail' + i);
      gezien.add(a.toLowerCase());
    });
    r._locaties.forEach((l, i) => {
      if (trim(l.Email) && !emailGeldig(trim(l.Email))) fout(t('Ongeldig e-mailadres bij locatie {l}', 'Invalid email address for location {l}', 'Ungültige E-Mail-Adresse bei Standort {l}', { l: locatieNaam(l) }), 'locaties', 'Email', { loc: i });
    });
    r._contacten.forEach((c, i) => {
      if (!trim(c.ContactNaam)) fout(t('Vul een naam in voor de contactpersoon', 'Enter a name for the contact person', 'Geben Sie einen Namen für die Kontaktperson ein'), 'contacten', 'ContactNaam', { con: i });
      for (const v of ['ContactEmail', 'ContactEmailExtra']) if (trim(c[v]) && !emailGeldig(trim(c[v]))) waarsch(t('Dit e-mailadres lijkt niet te kloppen', 'This email address does not look right', 'Diese E-Mail-Adresse scheint nicht zu stimmen'), 'contacten', v, { con: i });
    });
    if (window.Voorkeuren && typeof Voorkeuren.klantVerplicht === 'function') {
      const kaart = {};
      try { Voorkeuren.klantVerplicht({ klant: r }, kaart); } catch (e) { /* no settings */ }
      for (const [sleutel, tekst] of Object.entries(kaart)) {
        let m;
        if (sleutel === '_mail0') fout(tekst, 'email', 'mailNieuw');
        else if ((m = /^_af_(.+)$/.exec(sleutel))) fout(tekst, 'algemeen', m[1] === 'LocatieNaam' ? 'Afdeling' : m[1]);
        else if ((m = /^_loc(\d+)_(.+)$/.exec(sleutel))) fout(tekst, 'locaties', m[2], { loc: Number(m[1]) });
        else fout(tekst, ['BtwNummer', 'KvKnummer', 'BankRekeningNr', 'BankTenNameVan', 'GeboorteDatum', 'BurgerServiceNummer', 'VerzekeraarNaam', 'PolisNummer'].includes(sleutel) ? 'gegevens' : 'algemeen', sleutel);
      }
    }
    return uit;
  }
  const isGewijzigd = () => JSON.stringify(st.rec) !== st.initial || trim(st.pend.Email) !== '' || (st.pend.eigenNaam && trim(st.pend.VolledigeNaam) !== '');

  // Marks fields, tab dots and the footer; enables Save.
  function toonControles() {
    if (!st) return;
    const lijst = controles();
    st.problemen = lijst;
    const d = wrap.querySelector('.kf');
    d.querySelectorAll('.fld.fout, .fld.waarsch').forEach(el => el.classList.remove('fout', 'waarsch'));
    d.querySelectorAll('.vm').forEach(el => veldregelZetten(el, ''));
    const hier = p => p.tab === st.tab && (p.loc === undefined || p.loc === st.loc) && (p.con === undefined || p.con === st.con);
    for (const p of lijst.slice().reverse()) {
      if (!hier(p)) continue;
      const el = d.querySelector('.kf-body [data-m="' + p.veld + '"]');
      if (!el) continue;
      const fld = el.closest('.fld');
      if (fld) fld.classList.add(p.soort);
      veldregelZetten(el, p.tekst, p.soort);
    }
    d.querySelectorAll('.kf-tabs button').forEach(b => {
      const dot = b.querySelector('.dot');
      const eigen = lijst.filter(p => p.tab === b.dataset.k);
      dot.className = 'dot' + (eigen.some(p => p.soort === 'fout') ? ' fout' : eigen.length ? ' waarsch' : '');
    });
    const pm = st.pendFout && st.tab === 'email' && d.querySelector('.kf-body [data-m="mailNieuw"]');
    if (pm) veldregelZetten(pm, st.pendFout, 'fout');
    const eerste = lijst.find(p => p.soort === 'fout');
    const m = d.querySelector('.kf-voet .melding');
    if (st.voetFout) { m.textContent = st.voetFout; m.className = 'melding fout'; }
    else if (eerste) { m.textContent = eerste.tekst; m.className = 'melding fout'; }
    else { m.textContent = isGewijzigd() ? t('Niet-opgeslagen wijzigingen', 'Unsaved changes', 'Ungespeicherte Änderungen') : ''; m.className = 'melding muted'; }
    d.querySelector('.kf-opslaan').disabled = !!eerste || st.bezig;
  }

  // After every change: the checks now, the preview at once or after 120 ms of quiet.
  function gewijzigd(structureel) {
    if (!st) return;
    st.voetFout = '';
    st.pendFout = '';
    toonControles();
    klokWissen(previewKlok);
    if (structureel) voorbeeld();
    else previewKlok = klokZetten(voorbeeld, 120);
  }

  async function voorbeeld() {
    if (!st) return;
    const mijn = ++previewTeller;
    const zij = wrap.querySelector('.kf-zij');
    let p, fout = '';
    try { p = await api('klant_preview', { klant: st.rec }); } catch (e) { fout = String(e); }
    if (!st || mijn !== previewTeller) return;
    if (fout) { zetHtml(zij, html`<div class="err">${t('Voorbeeld mislukt: ', 'Preview failed: ', 'Vorschau fehlgeschlagen: ') + fout}</div>`); return; }
    st.preview = p;
    const doos = (titel, regels) => html`<div class="sublbl">${titel}</div><div class="doos">${(regels || []).length ? regels.map(r => html`<div>${r}</div>`) : html`<div class="muted">${t('(leeg)', '(empty)', '(leer)')}</div>`}</div>`;
    const h = [doos(t('Adresblok op de factuur', 'Address block on the invoice', 'Adressblock auf der Rechnung'), p.tav)];
    if (aan(st.rec.IsShowKlantDETAILS)) h.push(doos(t('Detailblok op documenten', 'Details block on documents', 'Detailblock auf Dokumenten'), p.details));
    h.push(doos(t('Bezorgadres op de pakbon', 'Delivery address on the packing slip', 'Lieferadresse auf dem Lieferschein'), p.bezorg));
    if (st.rec._locaties.length > 1 && p.factuurLocatie) {
      h.push(html`<div class="uitleg">${tHtml('Adresblok van factuurlocatie {f}, bezorgadres van locatie {b}.', 'Address block from invoice location {f}, delivery address from location {b}.',
        'Adressblock vom Rechnungsstandort {f}, Lieferadresse vom Standort {b}.', { f: html`<b>${p.factuurLocatie}</b>`, b: html`<b>${p.bezorgLocatie || p.factuurLocatie}</b>` })}</div>`);
    }
    h.push(html`<div class="uitleg">${typeof st.rec.AdresblokTAV === 'string' || typeof st.rec.AdresblokBezorg === 'string'
      ? t('Eigen tekst (tabblad Factuur): adreswijzigingen komen daar niet vanzelf in.', 'Custom text (Invoice tab): address changes do not appear there by themselves.', 'Eigener Text (Reiter Rechnung): Adressänderungen erscheinen dort nicht von selbst.')
      : t('Automatisch uit naam en adres, met de Gegevens configurator in Instellingen › Klanten.', 'Automatic from name and address, using the details configurator in Settings › Customers.', 'Automatisch aus Name und Adresse, mit dem Datenkonfigurator in Einstellungen › Kunden.')}</div>`);
    zetHtml(zij, html`${h}`);
  }

  // ---- markup helpers -------------------------------------------------------------------

  const veldEl = naam => wrap && wrap.querySelector('.kf-body [data-f="' + naam + '"]');
  // A field's source and name as its data attribute: data-f="Naam" and the like.
  const attrs = (bron, veld) => html`data-${bron}="${veld}"`;
  function invoer(label, bron, veld, waarde, opties = {}) {
    const type = opties.type || 'text';
    return html`<div class="fld"${opties.stijl ? html` style="${opties.stijl}"` : ''}><label>${label}${opties.verplicht ? ' *' : ''}</label><input type="${type}" ${attrs(bron, veld)}${opties.lijst ? html` list="${opties.lijst}"` : ''}${opties.ph ? html` placeholder="${opties.ph}"` : ''}${opties.min !== undefined ? html` min="${opties.min}"` : ''}${opties.stap ? html` step="${opties.stap}"` : ''} value="${waarde ?? ''}"><div class="vm veldregel" data-m="${opties.m || veld}"></div></div>`;
  }
  function keuze(label, bron, veld, waarde, paren, opties = {}) {
    const p = paren.slice();
    if (waarde !== undefined && waarde !== null && !p.some(([w]) => String(w) === String(waarde))) p.unshift([waarde, String(waarde)]);
    return html`<div class="fld"><label>${label}</label><select ${attrs(bron, veld)}${opties.getal ? html` data-n="1"` : ''}>${p.map(([w, n]) => html`<option value="${w}"${String(w) === String(waarde) ? ' selected' : ''}>${n}</option>`)}</select><div class="vm veldregel" data-m="${veld}"></div></div>`;
  }
  const landKeuze = (bron, waarde) => keuze(t('Land', 'Country', 'Land'), bron, 'Land', waarde, (lookups.landen || []).map(l => [l, l]));
  const vinkje = (label, bron, veld, waarde) => html`<label class="vraag"><input type="checkbox" ${attrs(bron, veld)}${aan(waarde) ? ' checked' : ''}> ${label}</label>`;
  const rij = (...delen) => html`<div class="frow">${delen}</div>`;
  const vet = tekst => html`<b>${tekst}</b>`;
  const memo = (waarde, attr) => veilig(Rijk.veld(waarde, attr));

  // ---- tabs -----------------------------------------------------------------------------

  function tabAlgemeen() {
    const r = st.rec;
    const bedrijf = aan(r.IsBedrijf);
    const f = factuurLocatie(false) || {};
    const locs = r._locaties;
    const h = [];
    if (locs.length > 1) {
      const n = trim(f.LocatieNaam) ? html` <i>${trim(f.LocatieNaam)}</i>` : '';
      // The sentence's markup is the program's own; only the name goes in, escaped.
      const zin = t('Dit is de <b>factuurlocatie</b>{n}; de klant heeft {a} locaties.', 'This is the <b>invoice location</b>{n}; the customer has {a} locations.', 'Dies ist der <b>Rechnungsstandort</b>{n}; der Kunde hat {a} Standorte.');
      h.push(html`<div class="banner"><span>${zin.split(/(\{[na]\})/).map(d => (d === '{n}' ? n : d === '{a}' ? String(locs.length) : veilig(d)))}</span><button class="btn small" data-actie="naarLocaties">${t('Naar locaties', 'To locations', 'Zu den Standorten')}</button></div>`);
    }
    if (bedrijf) {
      h.push(rij(invoer(t('Bedrijfsnaam', 'Company name', 'Firmenname'), 'f', 'Bedrijfsnaam', r.Bedrijfsnaam, { verplicht: true }),
        invoer(t('Afdeling', 'Department', 'Abteilung'), 'af', 'LocatieNaam', f.LocatieNaam, { m: 'Afdeling' })));
    }
    h.push(invoer(bedrijf ? t('Naam contactpersoon', 'Contact name', 'Name Kontaktperson') : t('Naam', 'Name', 'Name'), 'f', 'VolledigeNaam', r.VolledigeNaam, { verplicht: !bedrijf }));
    const land = KvkZoek.landVanNaam(f.Land || standaardLand());
    h.push(rij(landKeuze('af', f.Land || standaardLand()), invoer(t('Postcode', 'Postcode', 'PLZ'), 'af', 'Postcode', f.Postcode),
      invoer(t('Plaats', 'Town', 'Ort'), 'af', 'Plaats', f.Plaats)));
    h.push(rij(invoer(t('Adres', 'Address', 'Adresse'), 'af', 'Adres', f.Adres, { ph: trim(f.Adres) ? '' : KvkZoek.adresTip(land, bedrijf) }),
      invoer(t('Adresregel 2', 'Address line 2', 'Adresszeile 2'), 'af', 'AdresRegel2', f.AdresRegel2)));
    h.push(rij(invoer(t('Telefoon werk', 'Phone work', 'Telefon geschäftlich'), 'f', 'Telefoon_WERK', r.Telefoon_WERK),
      invoer(t('Mobiel', 'Mobile', 'Mobil'), 'f', 'Telefoon_MOBIEL', r.Telefoon_MOBIEL), invoer(t('Telefoon thuis', 'Phone home', 'Telefon privat'), 'f', 'Telefoon_THUIS', r.Telefoon_THUIS)));
    h.push(invoer(t('Website', 'Website', 'Webseite'), 'f', 'Website', r.Website));
    // The delivery choice comes after the address and the numbers, so that Tab through the
    // address never reaches the button that adds a location.
    const anderen = locs.filter(l => l !== f && aan(l.IsBezorgAdres));
    if (anderen.length) {
      h.push(html`<div class="balk"><span>${t('Bezorgen op', 'Deliver to', 'Liefern an')} ${anderen.map((l, i) => html`${i ? ', ' : ''}<b>${locatieNaam(l)}</b>`)}${aan(f.IsBezorgAdres) ? t(' en op dit adres', ' and to this address', ' und an diese Adresse') : ''}</span><button class="btn small" data-actie="naarLocaties">${t('Wijzigen', 'Change', 'Ändern')}</button></div>`);
    } else {
      h.push(html`<div class="balk"><span>${t('Bezorgen op dit adres', 'Deliver to this address', 'An diese Adresse liefern')}</span><button class="btn small" data-actie="anderBezorg">${t('+ Ander bezorgadres', '+ Other delivery address', '+ Andere Lieferadresse')}</button></div>`);
    }
    h.push(html`<div class="sublbl">${t('E-mail', 'Email', 'E-Mail')}</div>`);
    if (r._emails.length) {
      h.push(r._emails.map(e => html`<div><b>${e.Email}</b> ${e.VolledigeNaam || ''}${aan(e.IsUseOnFactuurEmail) ? html`<span class="tag">factuur</span>` : ''}${aan(e.IsUseOnOfferteEmail) ? html`<span class="tag">offerte</span>` : ''}</div>`));
    } else {
      h.push(html`<div class="muted">${t('Nog geen e-mailadressen', 'No email addresses yet', 'Noch keine E-Mail-Adressen')}</div>`);
    }
    h.push(html`<button class="btn small" data-actie="naarEmail" style="margin-top:6px">${t('E-mailadressen beheren', 'Manage email addresses', 'E-Mail-Adressen verwalten')}</button>`);
    return html`${h}`;
  }

  function tabEmail() {
    const r = st.rec;
    const h = [html`<table class="kl"><tr><th>${t('E-mailadres', 'Email address', 'E-Mail-Adresse')}</th><th>${t('Naam', 'Name', 'Name')}</th><th>${t('Factuur', 'Invoice', 'Rechnung')}</th><th>${t('Offerte', 'Quote', 'Angebot')}</th><th></th></tr>${r._emails.map((e, i) => html`<tr><td><div class="fld" style="margin:0"><input data-e="Email" data-i="${i}" value="${e.Email}"><div class="vm veldregel" data-m="mail${i}"></div></div></td><td><input class="fld" data-e="VolledigeNaam" data-i="${i}" value="${e.VolledigeNaam}"></td><td><input type="checkbox" data-e="IsUseOnFactuurEmail" data-i="${i}"${aan(e.IsUseOnFactuurEmail) ? ' checked' : ''}></td><td><input type="checkbox" data-e="IsUseOnOfferteEmail" data-i="${i}"${aan(e.IsUseOnOfferteEmail) ? ' checked' : ''}></td><td><button class="btn small" data-actie="mailWeg" data-i="${i}">✕</button></td></tr>`)}</table>`];
    const p = st.pend;
    const naam = p.eigenNaam ? p.VolledigeNaam : trim(r.VolledigeNaam);
    h.push(html`<div class="frow" style="align-items:flex-start">${invoer(t('E-mailadres', 'Email address', 'E-Mail-Adresse'), 'p', 'Email', p.Email, { m: 'mailNieuw' })}${invoer(t('Naam (niet verplicht)', 'Name (optional)', 'Name (optional)'), 'p', 'VolledigeNaam', naam)}</div>`);
    h.push(html`<div class="balk"><span>${t('Gebruiken voor:', 'Use for:', 'Verwenden für:')}</span>${vinkje(t('Factuur', 'Invoice', 'Rechnung'), 'p', 'IsUseOnFactuurEmail', p.IsUseOnFactuurEmail)}${vinkje(t('Offerte', 'Quote', 'Angebot'), 'p', 'IsUseOnOfferteEmail', p.IsUseOnOfferteEmail)}<button class="btn" data-actie="mailErbij">${t('E-mail toevoegen', 'Add email', 'E-Mail hinzufügen')}</button></div><div class="vm" data-pend-m></div>`);
    h.push(html`<div class="noot">${t('Is geen adres voor facturen aangevinkt, dan gaat een factuur naar alle adressen.', 'When no address is ticked for invoices, an invoice goes to all addresses.', 'Ist keine Adresse für Rechnungen angehakt, geht eine Rechnung an alle Adressen.')}</div>`);
    return html`${h}`;
  }

  function tabLocaties() {
    const r = st.rec;
    const h = [html`<div class="balk"><button class="btn" data-actie="locNieuw">${t('+ Nieuwe locatie', '+ New location', '+ Neuer Standort')}</button><span class="loc-melding">${st.locMelding || ''}</span></div>`];
    if (!r._locaties.length) {
      h.push(html`<div>${tHtml('{b} Het adres dat je op het tabblad Algemeen invult, wordt de eerste locatie. Met meer locaties (vestigingen, afleveradressen, projecten) kies je per locatie of het het hoofd-, factuur-, bezorg-, offerte- of orderadres is.',
        '{b} The address you enter on the General tab becomes the first location. With more locations (branches, delivery addresses, projects) you choose per location whether it is the main, invoice, delivery, quote or order address.',
        '{b} Die Adresse, die Sie im Reiter Allgemein eingeben, wird der erste Standort. Mit mehreren Standorten (Filialen, Lieferadressen, Projekte) wählen Sie pro Standort, ob er Haupt-, Rechnungs-, Liefer-, Angebots- oder Auftragsadresse ist.',
        { b: vet(t('Nog geen adres.', 'No address yet.', 'Noch keine Adresse.')) })}</div>`);
    } else {
      const rijen = r._locaties.map((l, i) => {
        const delen = [trim(l.Adres), trim(l.AdresRegel2), [trim(l.Postcode), trim(l.Plaats)].filter(Boolean).join('  ')].filter(Boolean);
        let adres = delen.length ? delen.join(', ') : t('geen adres', 'no address', 'keine Adresse');
        if (trim(l.Land) && trim(l.Land) !== standaardLand()) adres += ', ' + trim(l.Land);
        return html`<tr data-loc="${i}"${i === st.loc ? html` class="gekozen"` : ''}><td>${locatieNaam(l)}${Number(l.LocatieID) > 0 ? '' : html`<span class="tag">${t('nieuw', 'new', 'neu')}</span>`}</td><td>${adres}</td>${VLAGGEN.map(v => html`<td title="${tt(VLAGNAMEN[v][1])}"><input type="${v === 'IsBezorgAdres' ? 'checkbox' : 'radio'}" name="kf-${v}" data-vlag="${v}" data-i="${i}"${aan(l[v]) ? ' checked' : ''}></td>`)}<td><button class="btn small" data-actie="locKies" data-i="${i}">${t('Bewerken', 'Edit', 'Bearbeiten')}</button> <button class="btn small" data-actie="locKopie" data-i="${i}">${t('Kopie', 'Copy', 'Kopie')}</button> <button class="btn small" data-actie="locWeg" data-i="${i}">✕</button></td></tr>`;
      });
      h.push(html`<table class="kl"><tr><th>${t('Locatie', 'Location', 'Standort')}</th><th>${t('Adres', 'Address', 'Adresse')}</th>${VLAGGEN.map(v => html`<th title="${tt(VLAGNAMEN[v][1])}">${tt(VLAGNAMEN[v][0])}</th>`)}<th></th></tr>${rijen}</table>`);
    }
    const l = r._locaties[st.loc];
    if (l) {
      h.push(rij(invoer(t('Locatienaam / afdeling', 'Location name / department', 'Standortname / Abteilung'), 'lf', 'LocatieNaam', l.LocatieNaam, { ph: t('Niet verplicht', 'Optional', 'Optional') }),
        invoer(t('Afstand enkele reis', 'Distance one way', 'Entfernung einfach'), 'lf', 'AfstandEnkeleReis', l.AfstandEnkeleReis, { type: 'number', min: 0, stap: 1 })));
      h.push(rij(landKeuze('lf', l.Land), invoer(t('Postcode', 'Postcode', 'PLZ'), 'lf', 'Postcode', l.Postcode), invoer(t('Plaats', 'Town', 'Ort'), 'lf', 'Plaats', l.Plaats)));
      h.push(rij(invoer(t('Adres', 'Address', 'Adresse'), 'lf', 'Adres', l.Adres, { ph: trim(l.Adres) ? '' : KvkZoek.adresTip(KvkZoek.landVanNaam(l.Land)) }),
        invoer(t('Adresregel 2', 'Address line 2', 'Adresszeile 2'), 'lf', 'AdresRegel2', l.AdresRegel2)));
      h.push(invoer(t('E-mail', 'Email', 'E-Mail'), 'lf', 'Email', l.Email, { ph: t("Meerdere adressen gescheiden door komma's", 'Several addresses separated by commas', 'Mehrere Adressen durch Kommas getrennt') }));
      h.push(html`<div class="fld"><label>${t('Opmerkingen', 'Remarks', 'Bemerkungen')}</label>${memo(l.Opmerkingen, 'data-lf="Opmerkingen"')}</div>`);
      const gekoppeld = r._contacten.map((c, i) => [c, i]).filter(([c]) => (c.Locaties || []).includes(l._key));
      const ongekoppeld = r._contacten.map((c, i) => [c, i]).filter(([c]) => !(c.Locaties || []).includes(l._key));
      h.push(html`<div class="sublbl">${t('Contactpersonen', 'Contacts', 'Kontaktpersonen')}</div><div>${gekoppeld.length ? gekoppeld.map(([c, i]) => html`<span class="chip"><a data-actie="conOpen" data-i="${i}">${contactNaam(c)}</a><button class="x" data-actie="ontkoppel" data-i="${i}">×</button></span>`)
        : html`<span class="muted">${t('Nog niemand gekoppeld.', 'Nobody linked yet.', 'Noch niemand verknüpft.')}</span>`} <select data-actie-keuze="koppel"><option value="">${t('+ Koppelen…', '+ Link…', '+ Verknüpfen…')}</option>${ongekoppeld.map(([c, i]) => html`<option value="${i}">${contactNaam(c)}</option>`)}<option value="nieuw">${t('Nieuwe contactpersoon…', 'New contact…', 'Neue Kontaktperson…')}</option></select></div>`);
    } else if (r._locaties.length) {
      h.push(html`<div class="muted">${t('Klik op een locatie om hem te bewerken.', 'Click a location to edit it.', 'Klicken Sie auf einen Standort, um ihn zu bearbeiten.')}</div>`);
    }
    h.push(html`<div class="noot">${t('Hoofd, factuur, offerte en order: precies één locatie. Bezorg: één of meer. Staat een locatie op factuur, dan komen het adresblok én het e-mailadres op de factuur van die locatie; het tabblad Algemeen toont die locatie. Verwijderen gebeurt pas bij Opslaan; facturen die naar die locatie verwezen raken dan die koppeling kwijt.',
      'Main, invoice, quote and order: exactly one location. Delivery: one or more. When a location is the invoice address, the address block and the email address on the invoice come from that location; the General tab shows that location. Deleting happens only on Save; invoices that referred to that location then lose that link.',
      'Haupt, Rechnung, Angebot und Auftrag: genau ein Standort. Liefer: einer oder mehrere. Ist ein Standort die Rechnungsadresse, kommen Adressblock und E-Mail-Adresse auf der Rechnung von diesem Standort; der Reiter Allgemein zeigt diesen Standort. Gelöscht wird erst beim Speichern; Rechnungen, die auf diesen Standort verwiesen, verlieren dann diese Verknüpfung.')}</div>`);
    return html`${h}`;
  }

  function tabContacten() {
    const r = st.rec;
    const h = [html`<div class="balk"><button class="btn" data-actie="conNieuw">${t('+ Nieuwe contactpersoon', '+ New contact', '+ Neue Kontaktperson')}</button></div>`];
    if (!r._contacten.length) {
      h.push(html`<div>${tHtml('{b} Leg hier vast wie je bij deze klant spreekt (naam, functie, e-mail, telefoon) en aan welke locatie(s) die persoon verbonden is. Contactpersonen zijn voor je eigen administratie; ze komen niet op de factuur.',
        '{b} Record here whom you speak to at this customer (name, job title, email, phone) and which location(s) that person belongs to. Contacts are for your own records; they do not appear on the invoice.',
        '{b} Halten Sie hier fest, mit wem Sie bei diesem Kunden sprechen (Name, Funktion, E-Mail, Telefon) und zu welchem Standort diese Person gehört. Kontaktpersonen sind für Ihre eigene Verwaltung; sie erscheinen nicht auf der Rechnung.',
        { b: vet(t('Nog geen contactpersonen.', 'No contacts yet.', 'Noch keine Kontaktpersonen.')) })}</div>`);
      return html`${h}`;
    }
    const rijen = r._contacten.map((c, i) => {
      const mails = [trim(c.ContactEmail), trim(c.ContactEmailExtra)].filter(Boolean).join(', ') || '–';
      const tel = [trim(c.ContactTelefoon), trim(c.ContactTelefoonExtra)].filter(Boolean).join(', ') || '–';
      const locs = r._locaties.filter(l => (c.Locaties || []).includes(l._key)).map(locatieNaam).join(', ') || t('geen', 'none', 'keine');
      return html`<tr data-con="${i}"${i === st.con ? html` class="gekozen"` : ''}><td>${contactNaam(c)}${Number(c.ContactID) > 0 ? '' : html`<span class="tag">${t('nieuw', 'new', 'neu')}</span>`}${trim(c.FunctieOmschrijving) ? html`<br><small class="muted">${c.FunctieOmschrijving}</small>` : ''}</td><td>${mails}</td><td>${tel}</td><td>${locs}</td><td><button class="btn small" data-actie="conKies" data-i="${i}">${t('Bewerken', 'Edit', 'Bearbeiten')}</button> <button class="btn small" data-actie="conWeg" data-i="${i}">✕</button></td></tr>`;
    });
    h.push(html`<table class="kl"><tr><th>${t('Naam', 'Name', 'Name')}</th><th>${t('E-mail', 'Email', 'E-Mail')}</th><th>${t('Telefoon', 'Phone', 'Telefon')}</th><th>${t('Locaties', 'Locations', 'Standorte')}</th><th></th></tr>${rijen}</table>`);
    const c = r._contacten[st.con];
    if (c) {
      h.push(rij(invoer(t('Naam', 'Name', 'Name'), 'cf', 'ContactNaam', c.ContactNaam, { verplicht: true }), invoer(t('Functie', 'Job title', 'Funktion'), 'cf', 'FunctieOmschrijving', c.FunctieOmschrijving)));
      h.push(rij(invoer(t('E-mail 1', 'Email 1', 'E-Mail 1'), 'cf', 'ContactEmail', c.ContactEmail), invoer(t('E-mail 2', 'Email 2', 'E-Mail 2'), 'cf', 'ContactEmailExtra', c.ContactEmailExtra)));
      h.push(rij(invoer(t('Telefoon 1', 'Phone 1', 'Telefon 1'), 'cf', 'ContactTelefoon', c.ContactTelefoon), invoer(t('Telefoon 2', 'Phone 2', 'Telefon 2'), 'cf', 'ContactTelefoonExtra', c.ContactTelefoonExtra)));
      h.push(rij(landKeuze('cf', c.Land), invoer(t('Postcode', 'Postcode', 'PLZ'), 'cf', 'Postcode', c.Postcode), invoer(t('Plaats', 'Town', 'Ort'), 'cf', 'Plaats', c.Plaats)));
      h.push(invoer(t('Adres', 'Address', 'Adresse'), 'cf', 'Adres', c.Adres, { ph: trim(c.Adres) ? '' : KvkZoek.adresTip(KvkZoek.landVanNaam(c.Land)) }));
      h.push(html`<div class="sublbl">${t('Locaties', 'Locations', 'Standorte')}</div>`);
      h.push(r._locaties.length ? r._locaties.map(l => html`<label class="vraag"><input type="checkbox" data-conloc="${l._key}"${(c.Locaties || []).includes(l._key) ? ' checked' : ''}> ${locatieNaam(l)}</label>`)
        : html`<div class="muted">${t('Koppelen aan een locatie kan zodra de klant locaties heeft (tabblad Locaties).', 'Linking to a location is possible once the customer has locations (Locations tab).', 'Verknüpfen mit einem Standort ist möglich, sobald der Kunde Standorte hat (Reiter Standorte).')}</div>`);
      h.push(html`<div class="fld"><label>${t('Opmerkingen', 'Remarks', 'Bemerkungen')}</label>${memo(c.Opmerkingen, 'data-cf="Opmerkingen"')}</div>`);
    }
    h.push(html`<div class="noot">${t('Verwijderen gebeurt pas bij Opslaan; de koppelingen met locaties gaan dan mee.', 'Deleting happens only on Save; the links with locations go with it.', 'Gelöscht wird erst beim Speichern; die Verknüpfungen mit Standorten fallen dann mit weg.')}</div>`);
    return html`${h}`;
  }

  function tabFactuur() {
    const r = st.rec;
    const bedrijf = aan(r.IsBedrijf);
    const tarieven = (lookups.btw || []).map(p => [p, p + '%']);
    if (!aan(r.IsBtwVerlegd) && !tarieven.some(([p]) => Number(p) === Number(r.DefaultBtwPercentage))) tarieven.push([r.DefaultBtwPercentage, r.DefaultBtwPercentage + '%']);
    if (bedrijf) tarieven.push([-2, t('Btw verlegd', 'VAT reverse charged', 'Reverse Charge')]);
    const h = [rij(keuze(t('Standaard btw', 'Default VAT', 'Standard-MwSt.'), 'x', 'btwKeuze', aan(r.IsBtwVerlegd) ? -2 : r.DefaultBtwPercentage, tarieven),
      invoer(t('Betalingstermijn (dagen)', 'Payment term (days)', 'Zahlungsziel (Tage)'), 'n', 'BetalingsTermijn', r.BetalingsTermijn, { type: 'number', min: 0, stap: 1 }),
      keuze(t('Valuta', 'Currency', 'Währung'), 'f', 'Valuta', r.Valuta, (lookups.valuta || []).map(v => [v[0], v[0] + ' – ' + (v[1] || '')])))];
    const talen = (lookups.talen || []).filter(x => !x[2] || Number(x[0]) === Number(r.LanguageID)).map(x => [x[0], x[1]]);
    h.push(rij(invoer(t('Standaard korting', 'Default discount', 'Standardrabatt'), 'n', 'StandaardKorting', r.StandaardKorting, { type: 'number', min: 0, stap: '0.01' }),
      keuze(t('Soort korting', 'Discount type', 'Rabattart'), 'f', 'KortingType', r.KortingType, [[0, t('Procent (%)', 'Percent (%)', 'Prozent (%)')], [1, t('Bedrag (€)', 'Amount (€)', 'Betrag (€)')]], { getal: true }),
      keuze(t('Taal', 'Language', 'Sprache'), 'f', 'LanguageID', r.LanguageID, talen, { getal: true })));
    h.push(vinkje(t('Regels incl. btw tonen (standaard voor particulieren)', 'Show lines incl. VAT (default for private customers)', 'Zeilen brutto anzeigen (Standard für Privatkunden)'), 'v', 'IsShowCardLinesInclBTW', r.IsShowCardLinesInclBTW));
    h.push(vinkje(t('Notitie tonen bij een nieuwe factuur', 'Show the note on a new invoice', 'Notiz bei einer neuen Rechnung anzeigen'), 'v', 'IsShowNotitieHint', r.IsShowNotitieHint));
    h.push(html`<div class="sublbl">${t('Adresblok', 'Address block', 'Adressblock')}</div>`);
    for (const [veld, label] of [['AdresblokTAV', ['Eigen tekst voor het adresblok op de factuur', 'Custom text for the address block on the invoice', 'Eigener Text für den Adressblock auf der Rechnung']],
      ['AdresblokBezorg', ['Eigen tekst voor het bezorgadres op de pakbon', 'Custom text for the delivery address on the packing slip', 'Eigener Text für die Lieferadresse auf dem Lieferschein']]]) {
      const eigen = typeof r[veld] === 'string';
      h.push(html`<label class="vraag"><input type="checkbox" data-eigen="${veld}"${eigen ? ' checked' : ''}> ${tt(label)}</label>`);
      if (eigen) h.push(html`<textarea class="fld" rows="6" style="width:100%" data-f="${veld}">${r[veld]}</textarea>`);
    }
    h.push(vinkje(t('Detailblok tonen (geldt voor nieuwe documenten)', 'Show the details block (applies to new documents)', 'Detailblock anzeigen (gilt für neue Dokumente)'), 'v', 'IsShowKlantDETAILS', r.IsShowKlantDETAILS));
    return html`${h}`;
  }

  // The register and personal numbers are named as in the customer's country (that of the
  // invoice address), as on the company screen.
  function registerLand() {
    const c = landCode();
    if (c) return c;
    const f = st && factuurLocatie(false);
    return /^(duitsland|deutschland|germany)$/i.test(String(f ? f.Land : standaardLand()).trim()) ? 'DE' : '';
  }
  function kvkLabel() {
    const c = registerLand();
    if (c === 'NL') return t('KvK-nummer', 'Chamber of Commerce (KvK) number', 'KvK-Nummer');
    if (c === 'BE') return t('Ondernemingsnummer', 'Enterprise number', 'Unternehmensnummer');
    if (c === 'DE') return t('Handelsregister', 'Commercial register', 'Handelsregister');
    return t('KvK / handelsregister', 'Company registration number', 'Handelsregister');
  }
  function persoonsnummerLabel() {
    const c = registerLand();
    if (c === 'NL') return t('Burgerservicenummer', 'Citizen service number', 'Bürgerservicenummer');
    if (c === 'BE') return t('Rijksregisternummer', 'National register number', 'Nationalregisternummer');
    if (c === 'DE') return t('Steuer-ID', 'Tax ID', 'Steuer-ID');
    return t('Persoonsnummer', 'Personal ID number', 'Persönliche Kennnummer');
  }

  function tabGegevens() {
    const r = st.rec;
    return html`${rij(invoer(t('Btw-nummer', 'VAT number', 'USt-IdNr.'), 'f', 'BtwNummer', r.BtwNummer), invoer(kvkLabel(), 'f', 'KvKnummer', r.KvKnummer))}${
      rij(invoer(t('IBAN', 'IBAN', 'IBAN'), 'f', 'BankRekeningNr', r.BankRekeningNr), invoer(t('Ten name van', 'Account holder', 'Kontoinhaber'), 'f', 'BankTenNameVan', r.BankTenNameVan))}${
      rij(invoer(t('Geboortedatum', 'Date of birth', 'Geburtsdatum'), 'f', 'GeboorteDatum', r.GeboorteDatum ?? '', { type: 'date' }),
        aan(r.IsBedrijf) ? '' : invoer(persoonsnummerLabel(), 'f', 'BurgerServiceNummer', r.BurgerServiceNummer))}<datalist id="kf-verzekeraars">${(lookups.verzekeraars || []).map(v => html`<option value="${v}">`)}</datalist>${
      rij(invoer(t('Verzekeraar', 'Insurer', 'Versicherer'), 'f', 'VerzekeraarNaam', r.VerzekeraarNaam, { lijst: 'kf-verzekeraars' }), invoer(t('Polisnummer', 'Policy number', 'Policennummer'), 'f', 'PolisNummer', r.PolisNummer))}`;
  }

  function tabZichtbaarheid() {
    const keuzes = [[0, ['Altijd tonen', 'Always show', 'Immer anzeigen'], ['Bij facturen en bij uitgaven', 'For invoices and for expenses', 'Bei Rechnungen und Ausgaben']],
      [1, ['Alleen als debiteur', 'Only as debtor', 'Nur als Debitor'], ['Facturen, offertes en orders', 'Invoices, quotes and orders', 'Rechnungen, Angebote und Aufträge']],
      [2, ['Alleen als crediteur', 'Only as creditor', 'Nur als Kreditor'], ['Uitgaven en inkoopfacturen', 'Expenses and purchase invoices', 'Ausgaben und Einkaufsrechnungen']],
      [3, ['Verbergen', 'Hide', 'Ausblenden'], ['Nergens in de keuzelijsten', 'Nowhere in the selection lists', 'Nirgends in den Auswahllisten']]];
    return html`${keuzes.map(([w, n, u]) => html`<label class="vraag" style="margin-bottom:8px"><input type="radio" name="kf-zicht" data-zicht="${w}"${Number(st.rec.VisibilityFilter) === w ? ' checked' : ''}> <span><b>${tt(n)}</b><br><small class="muted">${tt(u)}</small></span></label>`)}`;
  }

  const tabNotities = () => html`<div class="balk kf-ant" hidden><span class="kf-ant-tel"></span><button class="btn small" data-actie="aantekeningen">${t('Aantekeningen openen', 'Open notes', 'Notizen öffnen')}</button></div>${memo(st.rec.Notities, 'data-f="Notities" style="min-height:300px"')}`;
  // The dated notes of this customer: their count and latest moment, and the button to the
  // notes window; nothing for a role without the customers' right or a workstation without access.
  async function aantekeningTelling() {
    const id = Number(st.rec.KlantID);
    if (!(id > 0) || !window.Aantekeningen || (window.Gebruikers && typeof Gebruikers.mag === 'function' && !Gebruikers.mag('klanten', 1))) return;
    let a;
    try { a = await api('aantekeningen_telling', { klantId: id }); } catch (e) { return; }
    const balk = wrap && wrap.querySelector('.kf-body .kf-ant');
    if (!balk || !st || Number(st.rec.KlantID) !== id || !a || a.toegang === false) return;
    const m = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}:\d{2})/.exec(a.laatste || '');
    balk.querySelector('.kf-ant-tel').textContent = (a.aantal === 1 ? t('1 aantekening', '1 note', '1 Notiz') : t('{n} aantekeningen', '{n} notes', '{n} Notizen', { n: a.aantal })) + (m ? ' · ' + t('laatste {m}', 'latest {m}', 'letzte {m}', { m: m[3] + '-' + m[2] + '-' + m[1] + ' ' + m[4] }) : '');
    balk.hidden = false;
  }

  // The count follows the notes written here and elsewhere.
  lijstVolgt('klant.aantekeningen', ['aantekening'], {
    open: () => !!(st && wrap && st.tab === 'notities'),
    past: w => !!st && (!Number(w.id) || Number(w.id) === Number(st.rec.KlantID)),
    laad: () => aantekeningTelling(),
    wacht: 0,
  });

  function grootte(n) {
    n = Number(n) || 0;
    if (n < 1000) return n + ' bytes';
    if (n < 1000000) return Math.round(n / 1000) + ' kB';
    return (Math.round(n / 100000) / 10).toLocaleString(LOCALE) + ' MB';
  }
  function tabBijlagen() {
    if (!(Number(st.rec.KlantID) > 0)) {
      return tHtml('{b} Daarna kun je hier Word-, PDF- en andere bestanden bij deze klant bewaren.', '{b} Then you can keep Word, PDF and other files with this customer here.', '{b} Danach können Sie hier Word-, PDF- und andere Dateien bei diesem Kunden ablegen.',
        { b: vet(t('Sla de klant eerst op.', 'Save the customer first.', 'Speichern Sie den Kunden zuerst.')) });
    }
    const h = [html`<div class="balk"><button type="button" class="btn" data-actie="bijlKiezen">${t('+ Bijlage toevoegen', '+ Add attachment', '+ Anhang hinzufügen')}</button><span class="muted">${t('of sleep bestanden naar dit venster · maximaal 10 MB per bestand', 'or drag files onto this window · max. 10 MB per file', 'oder Dateien in dieses Fenster ziehen · maximal 10 MB pro Datei')}</span></div>`,
      html`<div class="bijl-melding" style="white-space:pre-wrap;margin-bottom:6px">${st.bijlMelding || ''}</div>`];
    if (!st.bijlagen.length) {
      h.push(html`<div>${tHtml('{b} Je kunt hier Word-, PDF-, etc.-bestanden bewaren: sleep ze hierheen of klik op Bijlage toevoegen.', '{b} You can keep Word, PDF and other files here: drag them here or click Add attachment.',
        '{b} Sie können hier Word-, PDF- usw. Dateien ablegen: ziehen Sie sie hierher oder klicken Sie auf Anhang hinzufügen.', { b: vet(t('Nog geen bijlagen.', 'No attachments yet.', 'Noch keine Anhänge.')) })}</div>`);
    } else {
      h.push(html`<table class="kl"><tr><th></th><th>${t('Bestand', 'File', 'Datei')}</th><th>${t('Grootte', 'Size', 'Größe')}</th><th></th></tr>${st.bijlagen.map((b, i) => {
        const m = /\.([^.]{1,5})$/.exec(b.naam || '');
        return html`<tr data-bijl="${i}"><td><span class="badge-ext">${m ? m[1].toUpperCase() : '?'}</span></td><td>${b.naam}</td><td>${grootte(b.grootte)}</td><td><button class="btn small" data-actie="bijlOpen" data-i="${i}">${t('Openen', 'Open', 'Öffnen')}</button> <button class="btn small" data-actie="bijlBewaar" data-i="${i}">${t('Opslaan in Downloads', 'Save to Downloads', 'In Downloads speichern')}</button> <button class="btn small" data-actie="bijlWeg" data-i="${i}">✕</button></td></tr>`;
      })}</table>`);
    }
    h.push(html`<div class="noot">${t('Bijlagen worden meteen in de database bewaard of gewist, los van Opslaan.', 'Attachments are saved to or deleted from the database immediately, separately from Save.', 'Anhänge werden sofort in der Datenbank gespeichert oder gelöscht, unabhängig vom Speichern.')}</div>`);
    return html`${h}`;
  }

  const TABINHOUD = { algemeen: tabAlgemeen, email: tabEmail, locaties: tabLocaties, contacten: tabContacten, factuur: tabFactuur, gegevens: tabGegevens, zichtbaarheid: tabZichtbaarheid, notities: tabNotities, bijlagen: tabBijlagen };

  // Draws header, tabs and the shown tab anew (after structural changes only, so that typing keeps its field).
  function teken() {
    if (!st) return;
    const r = st.rec;
    const d = wrap.querySelector('.kf');
    d.querySelector('.titel').textContent = Number(r.KlantID) > 0 ? t('Klant {id} bewerken', 'Edit customer {id}', 'Kunde {id} bearbeiten', { id: r.KlantID }) : t('Nieuwe klant', 'New customer', 'Neuer Kunde');
    subtitel();
    d.querySelectorAll('.kf-soort button').forEach(b => b.classList.toggle('aan', Number(b.dataset.soort) === (aan(r.IsBedrijf) ? 1 : 0)));
    const tellers = { email: r._emails.length, locaties: r._locaties.length, contacten: r._contacten.length, bijlagen: st.bijlagen.length };
    zetHtml(d.querySelector('.kf-tabs'), html`${TABS.map(([k, n]) => html`<button type="button" data-k="${k}" class="${k === st.tab ? 'aan' : ''}">${tt(n) + (tellers[k] !== undefined ? ' (' + tellers[k] + ')' : '')}<span class="dot"></span></button>`)}`);
    zetHtml(d.querySelector('.kf-body'), TABINHOUD[st.tab]());
    datumveldenMaken(d.querySelector('.kf-body'));
    if (st.tab === 'notities') aantekeningTelling();
    toonControles();
  }
  function subtitel() {
    const s = [trim(st.rec.Bedrijfsnaam), trim(st.rec.VolledigeNaam)].filter(Boolean).join(' - ') || '–';
    wrap.querySelector('.kf-kop .sub').textContent = s;
  }
  function toonTabblad(k) {
    st.tab = k;
    teken();
  }

  // ---- editing --------------------------------------------------------------------------

  function doelRecord(el) {
    if (el.dataset.f !== undefined) return [st.rec, el.dataset.f];
    if (el.dataset.n !== undefined && !el.dataset.f) return [st.rec, el.dataset.n];
    if (el.dataset.af !== undefined) return [factuurLocatie(true), el.dataset.af];
    if (el.dataset.lf !== undefined) return [st.rec._locaties[st.loc], el.dataset.lf];
    if (el.dataset.cf !== undefined) return [st.rec._contacten[st.con], el.dataset.cf];
    if (el.dataset.v !== undefined) return [st.rec, el.dataset.v];
    return [null, null];
  }
  function waardeVan(el, veld) {
    if (el.type === 'checkbox') return el.checked ? 1 : 0;
    if (el.tagName === 'RIJK-MEMO') return el.value;
    if (veld === 'GeboorteDatum') return el.value ? el.value : null;
    if (el.dataset.n !== undefined || ['AfstandEnkeleReis'].includes(veld) || el.type === 'number') {
      if (el.value === '') return 0;
      const n = Number(el.value);
      return Number.isFinite(n) ? (veld === 'AfstandEnkeleReis' || veld === 'BetalingsTermijn' ? Math.max(0, Math.trunc(n)) : n) : 0;
    }
    return el.value;
  }

  const pcKlokken = new Map();
  const pcGevuld = new WeakMap();  // per address record: what the postcode lookup filled in
  // Postcode completion for a postcode field whose record and country are known.
  function postcodeAanvullen(el, obj) {
    klokWissen(pcKlokken.get(obj));
    if (!KvkZoek.isPostcode(el.value) || KvkZoek.landVanNaam(obj.Land || standaardLand()) !== 'NL') return;
    // The field may be drawn anew meanwhile (the first keystroke makes the invoice location):
    // the record holds the typed text, and the field is looked up again by its source.
    const bron = el.dataset.af !== undefined ? 'af' : el.dataset.lf !== undefined ? 'lf' : 'cf';
    const veldNu = naam => wrap && wrap.querySelector('.kf-body [data-' + bron + '="' + naam + '"]');
    pcKlokken.set(obj, klokZetten(async () => {
      const pc = obj.Postcode;
      const adresVoor = obj.Adres;
      const a = await KvkZoek.postcode(pc, obj.Adres, st && st.straten.get(obj));
      if (!a || !st || obj.Postcode !== pc) return;
      const door = pcGevuld.get(obj) || {};
      pcGevuld.set(obj, door);
      const focus = document.activeElement === veldNu('Postcode');
      // Each answer goes into its field by the shell's rule (never under the typing), or into
      // the record alone when its field is not shown; the form is not drawn anew, which would
      // take the focus (and what is being typed) from the field the user went on to.
      const vul = (naam, waarde, opties) => {
        const gezet = (w, later) => {
          obj[naam] = w;
          if (naam === 'Plaats') door.Plaats = w;
          if (naam === 'Adres') st.straten.set(obj, a.straat);
          if (later) gewijzigd(false);
        };
        const v = veldNu(naam);
        if (v) return opzoekVullen(v, waarde, { ...opties, gezet });
        if (!opzoekMagVullen(obj[naam], opties.eerder, opties.gevraagd)) return false;
        gezet(waarde, false);
        return true;
      };
      if (a.plaats) vul('Plaats', a.plaats, { eerder: door.Plaats });
      if (a.adres !== null && a.adres !== undefined && obj.Adres === adresVoor) vul('Adres', a.adres, { gevraagd: adresVoor });
      // From the postcode on to the street just filled in; the postcode is written after
      // that, when it no longer has the focus.
      if (!trim(adresVoor) && focus && document.activeElement === veldNu('Postcode')) KvkZoek.cursorAchter(veldNu('Adres'));
      if (a.postcode) vul('Postcode', a.postcode, { gevraagd: pc });
      gewijzigd(true);
    }, 300));
  }

  function opInvoer(e) {
    const el = e.target;
    if (!st || !wrap.contains(el)) return;
    if (el.dataset.p !== undefined) {
      const v = el.dataset.p;
      if (v === 'VolledigeNaam') st.pend.eigenNaam = true;
      st.pend[v] = el.type === 'checkbox' ? (el.checked ? 1 : 0) : el.value;
      gewijzigd(false);
      return;
    }
    if (el.dataset.e !== undefined) {
      const m = st.rec._emails[Number(el.dataset.i)];
      if (m) m[el.dataset.e] = el.type === 'checkbox' ? (el.checked ? 1 : 0) : el.value;
      gewijzigd(el.type === 'checkbox');
      return;
    }
    if (el.dataset.f === 'btwKeuze' || el.dataset.x === 'btwKeuze') {
      const w = Number(el.value);
      st.rec.IsBtwVerlegd = w === -2 ? 1 : 0;
      st.rec.DefaultBtwPercentage = w === -2 ? 0 : w;
      gewijzigd(true);
      return;
    }
    const nieuweFactuur = el.dataset.af !== undefined && !factuurLocatie(false);
    const [obj, veld] = doelRecord(el);
    if (!obj || !veld) return;
    let w = waardeVan(el, veld);
    if (['KortingType', 'LanguageID'].includes(veld) || el.dataset.n === '1') w = Number(w);
    obj[veld] = w;
    if (veld === 'Bedrijfsnaam' || veld === 'VolledigeNaam') subtitel();
    if (veld === 'VolledigeNaam' && st.tab === 'email' && !st.pend.eigenNaam) { const p = wrap.querySelector('[data-p="VolledigeNaam"]'); if (p) p.value = trim(w); }
    if (veld === 'Bedrijfsnaam' && e.type === 'input') kvk.typ(el);
    if (veld === 'Postcode' && e.type === 'input') postcodeAanvullen(el, obj);
    const structureel = nieuweFactuur || el.type === 'checkbox' || el.tagName === 'SELECT';
    if (nieuweFactuur) { teken(); const zelfde = wrap.querySelector('.kf-body [data-af="' + veld + '"]'); if (zelfde) KvkZoek.cursorAchter(zelfde); }
    else if (veld === 'Land' || el.dataset.v === 'IsShowKlantDETAILS') teken();
    gewijzigd(structureel);
  }

  function emailToevoegen() {
    const p = st.pend;
    const a = trim(p.Email);
    const fout = tekst => { st.tab = 'email'; st.pendFout = tekst; st.voetFout = tekst; teken(); return false; };
    if (!a) return fout(t('Vul een e-mailadres in', 'Enter an email address', 'Geben Sie eine E-Mail-Adresse ein'));
    if (!emailGeldig(a)) return fout(t('Ongeldig e-mailadres: {v}', 'Invalid email address: {v}', 'Ungültige E-Mail-Adresse: {v}', { v: a }));
    if (st.rec._emails.some(e => trim(e.Email).toLowerCase() === a.toLowerCase())) return fout(t('Dit adres staat er al', 'This address is already listed', 'Diese Adresse ist bereits vorhanden'));
    st.rec._emails.push({ UniquePK: -1, Email: a, VolledigeNaam: p.eigenNaam ? p.VolledigeNaam : trim(st.rec.VolledigeNaam), IsUseOnFactuurEmail: aan(p.IsUseOnFactuurEmail) ? 1 : 0, IsUseOnOfferteEmail: aan(p.IsUseOnOfferteEmail) ? 1 : 0, IsShowOnDetail: 0 });
    st.pend = leegPend();
    return true;
  }
  const leegPend = () => ({ Email: '', VolledigeNaam: '', eigenNaam: false, IsUseOnFactuurEmail: 1, IsUseOnOfferteEmail: 1 });

  function anderBezorgadres() {
    const l = st.rec._locaties;
    if (!l.length) { l.push(nieuweLocatie()); vlaggenAanvullen(); }
    for (const x of l) x.IsBezorgAdres = 0;
    l.push(nieuweLocatie({ IsBezorgAdres: 1 }));
    vlaggenAanvullen();
    st.loc = l.length - 1;
    st.locMelding = t('Vul hieronder het bezorgadres in. Een naam is niet nodig.', 'Enter the delivery address below. A name is not needed.', 'Geben Sie unten die Lieferadresse ein. Ein Name ist nicht nötig.');
    toonTabblad('locaties');
    const a = wrap.querySelector('.kf-body [data-lf="Adres"]');
    if (a) a.focus();
    gewijzigd(true);
  }

  function vlagZetten(el) {
    const i = Number(el.dataset.i), v = el.dataset.vlag;
    const l = st.rec._locaties;
    if (v === 'IsBezorgAdres') {
      if (!el.checked && l.filter(x => aan(x.IsBezorgAdres)).length <= 1) {
        el.checked = true;
        st.locMelding = t('Er moet minimaal één bezorgadres zijn.', 'There must be at least one delivery address.', 'Es muss mindestens eine Lieferadresse geben.');
        const m = wrap.querySelector('.loc-melding');
        if (m) m.textContent = st.locMelding;
        return;
      }
      l[i].IsBezorgAdres = el.checked ? 1 : 0;
    } else {
      l.forEach((x, j) => { x[v] = j === i ? 1 : 0; });
    }
    st.locMelding = '';
    teken();
    gewijzigd(true);
  }

  async function actie(naam, el) {
    const i = Number(el.dataset.i);
    const r = st.rec;
    switch (naam) {
      case 'naarLocaties': toonTabblad('locaties'); break;
      case 'naarEmail': toonTabblad('email'); break;
      case 'aantekeningen': Aantekeningen.open(Number(r.KlantID)); break;
      case 'anderBezorg': anderBezorgadres(); break;
      case 'mailErbij': if (emailToevoegen()) { teken(); gewijzigd(true); const v = wrap.querySelector('[data-p="Email"]'); if (v) v.focus(); } break;
      case 'mailWeg': r._emails.splice(i, 1); teken(); gewijzigd(true); break;
      case 'locNieuw': r._locaties.push(nieuweLocatie()); vlaggenAanvullen(); st.loc = r._locaties.length - 1; st.locMelding = ''; teken(); gewijzigd(true);
        { const v = wrap.querySelector('.kf-body [data-lf="LocatieNaam"]'); if (v) v.focus(); } break;
      case 'locKies': st.loc = i; teken(); break;
      case 'locKopie': {
        const kopie = nieuweLocatie(Object.assign({}, r._locaties[i], { LocatieID: -1, _key: 'n' + (++sleutelTeller) }));
        for (const v of VLAGGEN) kopie[v] = 0;
        r._locaties.push(kopie);
        vlaggenAanvullen();
        st.loc = r._locaties.length - 1;
        teken(); gewijzigd(true); break;
      }
      case 'locWeg': {
        const weg = r._locaties.splice(i, 1)[0];
        for (const c of r._contacten) c.Locaties = (c.Locaties || []).filter(k => k !== weg._key);
        vlaggenAanvullen();
        st.loc = r._locaties.length ? Math.min(i, r._locaties.length - 1) : -1;
        teken(); gewijzigd(true); break;
      }
      case 'conNieuw': r._contacten.push(nieuwContact()); st.con = r._contacten.length - 1; teken(); gewijzigd(true);
        { const v = wrap.querySelector('.kf-body [data-cf="ContactNaam"]'); if (v) v.focus(); } break;
      case 'conKies': st.con = i; teken(); break;
      case 'conOpen': st.con = i; toonTabblad('contacten'); break;
      case 'conWeg': r._contacten.splice(i, 1); st.con = r._contacten.length ? Math.min(i, r._contacten.length - 1) : -1; teken(); gewijzigd(true); break;
      case 'ontkoppel': { const l = r._locaties[st.loc]; const c = r._contacten[i]; c.Locaties = (c.Locaties || []).filter(k => k !== l._key); teken(); gewijzigd(true); break; }
      case 'bijlKiezen': bijlagenKiezen(); break;
      case 'bijlOpen': {
        const b = st.bijlagen[i];
        st.bijlMelding = t('{n} openen…', 'Opening {n}…', '{n} wird geöffnet…', { n: b.naam });
        bijlMelding();
        try { await invoke('bijlage_open', { klantId: r.KlantID, naam: b.naam, taal: TAAL }); st.bijlMelding = ''; } catch (e) { st.bijlMelding = String(e); }
        bijlMelding(); break;
      }
      case 'bijlBewaar': {
        const b = st.bijlagen[i];
        try { const p = await invoke('bijlage_bewaar', { klantId: r.KlantID, naam: b.naam, taal: TAAL }); st.bijlMelding = t('Opgeslagen als ', 'Saved as ', 'Gespeichert als ') + p; } catch (e) { st.bijlMelding = String(e); }
        bijlMelding(); break;
      }
      case 'bijlWeg': {
        const b = st.bijlagen[i];
        const ok = await weggooiVraag(t('Bijlage wissen', 'Delete attachment', 'Anhang löschen'), { tekst: t('Bijlage {n} wissen? Dat kan niet ongedaan worden gemaakt.', 'Delete attachment {n}? This cannot be undone.', 'Anhang {n} löschen? Das kann nicht rückgängig gemacht werden.', { n: b.naam }), ja: t('Wissen', 'Delete', 'Löschen') });
        if (!ok || !st) break;
        try {
          await api('bijlage_wissen', { klantId: r.KlantID, naam: b.naam });
          await bijlagenLaden();
          st.bijlMelding = t('{n} gewist.', '{n} deleted.', '{n} gelöscht.', { n: b.naam });
        } catch (e) { st.bijlMelding = t('Wissen mislukt: ', 'Deleting failed: ', 'Löschen fehlgeschlagen: ') + e; }
        teken(); break;
      }
      default: break;
    }
  }
  function bijlMelding() { const m = wrap && wrap.querySelector('.bijl-melding'); if (m) m.textContent = st.bijlMelding || ''; }

  // ---- attachments ----------------------------------------------------------------------

  async function bijlagenLaden() {
    if (!(Number(st.rec.KlantID) > 0)) { st.bijlagen = []; return; }
    const id = st.rec.KlantID;
    const lijst = await api('bijlagen', { klantId: id });
    if (st && st.rec.KlantID === id) st.bijlagen = Array.isArray(lijst) ? lijst : toObjects(lijst);
  }
  const naarBase64 = bestand => new Promise((klaar, fout) => {
    const lezer = new FileReader();
    lezer.onload = () => klaar(String(lezer.result).replace(/^data:[^,]*,/, ''));
    lezer.onerror = () => fout(lezer.error);
    lezer.readAsDataURL(bestand);
  });
  async function bijlagenToevoegen(bestanden) {
    if (!st || st.bijlBezig) return;
    const id = st.rec.KlantID;
    if (!(Number(id) > 0)) { toast(t('Sla de klant eerst op; daarna kun je bijlagen toevoegen.', 'Save the customer first; then you can add attachments.', 'Speichern Sie den Kunden zuerst; danach können Sie Anhänge hinzufügen.'), 4000); return; }
    const regels = [];
    const over = [];
    for (const b of bestanden) {
      if (b.size > 10000000) regels.push(b.name + ': ' + t('te groot ({g}; maximaal 10 MB)', 'too large ({g}; max. 10 MB)', 'zu groß ({g}; maximal 10 MB)', { g: grootte(b.size) }));
      else over.push(b);
    }
    const dubbel = over.filter(b => st.bijlagen.some(x => x.naam === b.name));
    if (dubbel.length) {
      const vraag = dubbel.length === 1 ? t('{n} bestaat al bij deze klant. Vervangen?', '{n} already exists for this customer. Replace?', '{n} ist bei diesem Kunden bereits vorhanden. Ersetzen?', { n: dubbel[0].name })
        : t('{a} bestanden bestaan al bij deze klant. Vervangen?', '{a} files already exist for this customer. Replace?', '{a} Dateien sind bei diesem Kunden bereits vorhanden. Ersetzen?', { a: dubbel.length });
      if (!(await weggooiVraag(t('Vervangen', 'Replace', 'Ersetzen'), { tekst: vraag, ja: t('Vervangen', 'Replace', 'Ersetzen') }))) return;
    }
    if (!st) return;
    st.bijlBezig = true;
    let bewaard = 0;
    try {
      for (const b of over) {
        st.bijlMelding = t('{n} toevoegen…', 'Adding {n}…', '{n} wird hinzugefügt…', { n: b.name });
        bijlMelding();
        try {
          await api('bijlage_toevoegen', { klantId: id, naam: b.name, data: await naarBase64(b) });
          bewaard++;
        } catch (e) { regels.push(b.name + ': ' + e); }
      }
      if (!st) return;
      try { await bijlagenLaden(); } catch (e) { regels.push(String(e)); }
      st.bijlMelding = [bewaard === 1 ? t('1 bijlage bewaard.', '1 attachment saved.', '1 Anhang gespeichert.') : t('{n} bijlagen bewaard.', '{n} attachments saved.', '{n} Anhänge gespeichert.', { n: bewaard })].concat(regels).join('\n');
      teken();
    } finally { if (st) st.bijlBezig = false; }
  }

  // Files chosen in the program's own open dialog go the way of dropped ones.
  async function bijlagenKiezen() {
    if (!st || st.bijlBezig) return;
    let gekozen;
    try {
      gekozen = await bestandenKiezen({ titel: t('Bijlagen kiezen', 'Choose attachments', 'Anhänge wählen'), meerdere: true, grens: 10000000 });
    } catch (e) {
      if (st) { st.bijlMelding = String(e); bijlMelding(); }
      return;
    }
    if (gekozen) bijlagenToevoegen(gekozen);
  }

  // ---- opening, closing, saving ---------------------------------------------------------

  // The form is the one dialog holding the form's own box. Escape, the cross and the backdrop
  // try to close it: with changes the shell asks first, in the form's name, and its
  // "Weggooien" closes the form (with its lock), whatever asked.
  let venD = null;
  function bouwVenster() {
    venD = Dialoog.open({
      klasse: 'klantform',
      // The form keeps its own account of its changes.
      werk: {
        naam: () => (wrap ? wrap.querySelector('.kf-kop .titel').textContent : ''),
        heeftWerk: () => !!(st && wrap && !st.bezig && isGewijzigd()),
        weggooien: () => sluiten(),
        opslaan: async () => { await opslaan(); return !st; },
      },
      opAnnuleren: () => { if (st && !st.bezig) sluitVraag(); },
      bijSluiten: () => { if (venD) { venD = null; wrap = null; opruimen(); } },
    });
    wrap = venD.element;
    zetHtml(venD.body, html`<form class="dlg kf" novalidate><div class="kf-kop"><span class="titel"></span><span class="sub"></span><span class="kf-soort"><button type="button" data-soort="1">${t('Bedrijf', 'Business', 'Firma')}</button><button type="button" data-soort="0">${t('Particulier', 'Private', 'Privat')}</button></span><button type="button" class="x kf-sluit" aria-label="×">×</button></div><div class="kf-midden"><div class="kf-links"><div class="kf-tabs"></div><div class="kf-body"></div></div><div class="kf-zij"></div></div><div class="kf-voet"><span class="melding"></span><button type="button" class="btn kf-annuleer">${t('Annuleren', 'Cancel', 'Abbrechen')}</button><button type="submit" class="btn primary kf-opslaan">${t('Opslaan', 'Save', 'Speichern')}</button></div></form>`);
    const d = wrap.querySelector('.kf');
    d.addEventListener('input', opInvoer);
    d.addEventListener('change', e => {
      const el = e.target;
      if (el.dataset.vlag) { vlagZetten(el); return; }
      if (el.dataset.eigen) {
        const v = el.dataset.eigen;
        st.rec[v] = el.checked ? ((st.preview && st.preview[v === 'AdresblokTAV' ? 'tavAuto' : 'bezorgAuto']) || []).join('\n') : null;
        teken(); gewijzigd(true); return;
      }
      if (el.dataset.zicht !== undefined) { st.rec.VisibilityFilter = Number(el.dataset.zicht); gewijzigd(true); return; }
      if (el.dataset.conloc !== undefined) {
        const c = st.rec._contacten[st.con];
        c.Locaties = (c.Locaties || []).filter(k => k !== el.dataset.conloc);
        if (el.checked) c.Locaties.push(el.dataset.conloc);
        gewijzigd(true); return;
      }
      if (el.dataset.actieKeuze === 'koppel') {
        const l = st.rec._locaties[st.loc];
        if (el.value === 'nieuw') { st.rec._contacten.push(nieuwContact({ Locaties: [l._key] })); st.con = st.rec._contacten.length - 1; toonTabblad('contacten'); gewijzigd(true);
          const v = wrap.querySelector('.kf-body [data-cf="ContactNaam"]'); if (v) v.focus(); }
        else if (el.value !== '') { st.rec._contacten[Number(el.value)].Locaties.push(l._key); teken(); gewijzigd(true); }
        return;
      }
      if (el.tagName === 'SELECT' || el.type === 'checkbox' || el.dataset.veld || el.tagName === 'RIJK-MEMO') opInvoer(e);
    });
    d.addEventListener('focusout', e => {
      const el = e.target;
      if (el.dataset && el.dataset.f === 'Bedrijfsnaam') kvk.focusUit();
      if (el.dataset && (el.dataset.f === 'BtwNummer' || el.dataset.f === 'BankRekeningNr')) {
        const w = el.value.trim().toUpperCase();
        if (w !== el.value) { el.value = w; st.rec[el.dataset.f] = w; gewijzigd(false); }
      }
    });
    d.addEventListener('click', e => {
      const b = e.target.closest('[data-actie]');
      if (b && d.contains(b)) { e.preventDefault(); actie(b.dataset.actie, b); return; }
      const tab = e.target.closest('.kf-tabs button');
      if (tab) { toonTabblad(tab.dataset.k); return; }
      const soort = e.target.closest('[data-soort]');
      if (soort) { soortZetten(Number(soort.dataset.soort)); naamFocussen(); return; }
      const rij = e.target.closest('tr[data-loc]');
      if (rij && !e.target.closest('input')) { st.loc = Number(rij.dataset.loc); teken(); return; }
      const crij = e.target.closest('tr[data-con]');
      if (crij) { st.con = Number(crij.dataset.con); teken(); return; }
      if (e.target.closest('.kf-sluit') || e.target.closest('.kf-annuleer')) sluitVraag();
    });
    d.addEventListener('dblclick', e => { const r = e.target.closest('tr[data-bijl]'); if (r) actie('bijlOpen', { dataset: { i: r.dataset.bijl } }); });
    d.addEventListener('keydown', e => {
      if (kvk.toets(e)) return;
      if (e.key === 'Enter' && e.target.dataset && e.target.dataset.p !== undefined) { e.preventDefault(); actie('mailErbij', e.target); }
    });
    d.addEventListener('submit', e => { e.preventDefault(); opslaan(); });
    let diepte = 0;
    d.addEventListener('dragenter', e => { if (e.dataTransfer && [...e.dataTransfer.types].includes('Files')) { diepte++; d.classList.add('sleep'); } });
    d.addEventListener('dragleave', () => { diepte = Math.max(0, diepte - 1); if (!diepte) d.classList.remove('sleep'); });
    d.addEventListener('dragover', e => { e.preventDefault(); });
    d.addEventListener('drop', e => {
      e.preventDefault(); diepte = 0; d.classList.remove('sleep');
      if (e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files.length) bijlagenToevoegen([...e.dataTransfer.files]);
    });
    wrap.addEventListener('keydown', toets);
  }

  function soortZetten(bedrijf) {
    const r = st.rec;
    if ((aan(r.IsBedrijf) ? 1 : 0) === bedrijf) return;
    r.IsBedrijf = bedrijf;
    r.IsShowCardLinesInclBTW = bedrijf ? 0 : 1;
    if (!bedrijf) r.IsBtwVerlegd = 0;
    teken();
    gewijzigd(true);
  }

  // After the kind is chosen the user types the name: the focus goes to the kind's name field
  // (the company name, or a private customer's name), else to the first field of the tab shown,
  // so that what is typed next lands there and not on the switch.
  function naamFocussen() {
    const naam = veldEl(aan(st.rec.IsBedrijf) ? 'Bedrijfsnaam' : 'VolledigeNaam');
    const veld = naam && naam.getClientRects().length ? naam : wrap.querySelector('.kf-body input:not([disabled]), .kf-body select:not([disabled]), .kf-body textarea:not([disabled])');
    if (veld) veld.focus();
  }

  // Ctrl+S saves; Escape is the dialog's (a search list open in it takes Escape first).
  function toets(e) {
    if (!st || !wrap) return;
    if ((e.ctrlKey || e.metaKey) && (e.key === 's' || e.key === 'S')) { e.preventDefault(); e.stopPropagation(); opslaan(); }
  }

  // The form closes; with changes the shell's question asks first, and its "Weggooien" closes it.
  async function sluitVraag() {
    if (!st || st.bezig) return;
    if (!isGewijzigd()) { sluiten(); return; }
    await venD.werk.vragen();
  }

  function sluiten() {
    if (!st) return;
    const id = st.rec.KlantID;
    if (Number(id) > 0 && st.bewerken) api('klant_sluit', { klantId: id }).catch(() => {});
    opruimen();
  }
  function opruimen() {
    kvk.reset();
    for (const k of pcKlokken.values()) klokWissen(k);
    pcKlokken.clear();
    klokWissen(previewKlok);
    st = null;
    const d = venD;
    venD = null;
    wrap = null;
    // The dialog gives the focus back to where it was (the list, when opened from there).
    if (d) d.sluit();
  }

  async function opslaan() {
    if (!st || st.bezig) return;
    const onjuist = veldenNazien(wrap.querySelector('.kf-body'));
    if (onjuist) { wrap.querySelector('.kf-voet .melding').textContent = onjuist; return; }
    const p = st.pend;
    if (trim(p.Email) || (p.eigenNaam && trim(p.VolledigeNaam))) { if (!emailToevoegen()) return; teken(); }
    const lijst = controles();
    const fout = lijst.find(x => x.soort === 'fout');
    if (fout) {
      if (fout.loc !== undefined) st.loc = fout.loc;
      if (fout.con !== undefined) st.con = fout.con;
      st.tab = fout.tab;
      teken();
      const el = wrap.querySelector('.kf-body [data-m="' + fout.veld + '"]');
      const veld = el && el.closest('.fld') && el.closest('.fld').querySelector('input,select');
      if (veld) veld.focus();
      return;
    }
    st.bezig = true;
    toonControles();
    const rec = st.rec;
    const daarna = st.daarna;
    try {
      if (window.Voorkeuren && typeof Voorkeuren.klantVastzetten === 'function') await Voorkeuren.klantVastzetten({ klant: rec });
      const a = await api('klant_save', { klant: rec });
      opruimen();
      if (typeof window.reloadKlanten === 'function') { try { await window.reloadKlanten(a.klantId); } catch (e) { /* the list shows its own failure */ } }
      toast((a.isNew ? t('Klant {id} aangemaakt', 'Customer {id} created', 'Kunde {id} angelegt', { id: a.klantId }) : t('Wijzigingen opgeslagen', 'Changes saved', 'Änderungen gespeichert')) +
        (a.blobs ? t(' · adresblok {b}', ' · address block {b}', ' · Adressblock {b}', { b: a.blobs }) : ''));
      if (a.isNew && typeof daarna === 'function') daarna(a.klantId);
    } catch (e) {
      if (!st) return;
      st.bezig = false;
      st.voetFout = t('Opslaan mislukt: ', 'Saving failed: ', 'Speichern fehlgeschlagen: ') + e;
      toonControles();
    }
  }

  async function open(klantId, opties = {}) {
    if (st) return;
    try {
      if (!lookups) lookups = await api('klant_lookups', {});
      let rec, bewerken = false;
      if (klantId) {
        bewerken = !window.Gebruikers || typeof Gebruikers.mag !== 'function' || Gebruikers.mag('klanten', 2);
        const a = await api('klant_get', { klantId, bewerken });
        const k = a.klant || {};
        rec = {};
        for (const v of VELDEN) {
          const w = k[v];
          if (w === undefined || w === null) rec[v] = NUL_VELDEN.includes(v) ? null : typeof (lookups.defaults || {})[v] === 'number' ? 0 : '';
          else rec[v] = w;
        }
        rec._emails = a.emails || [];
        rec._locaties = a.locaties || [];
        rec._contacten = a.contacten || [];
        rec._versie = a.versie;
      } else {
        rec = JSON.parse(JSON.stringify(lookups.defaults || {}));
        for (const v of TEKSTVELDEN) rec[v] = '';
        rec.IsShowCardLinesInclBTW = aan(rec.IsBedrijf) ? 0 : 1;
        rec._emails = []; rec._locaties = []; rec._contacten = [];
      }
      if (st) return;
      st = { rec, bewerken, initial: '', pend: leegPend(), loc: -1, con: -1, bijlagen: [], preview: null, daarna: null, tab: 'algemeen', bezig: false, straten: new Map(), locMelding: '', bijlMelding: '', voetFout: '' };
      const v = !klantId && opties.vooraf;
      if (v) {
        for (const [k, w] of Object.entries(v)) if (!k.startsWith('_')) rec[k] = w;
        rec.IsShowCardLinesInclBTW = v.IsShowCardLinesInclBTW ?? rec.IsShowCardLinesInclBTW;
        rec._emails = (v._emails || []).map(e => Object.assign({}, e));
        rec._locaties = (v._locaties || []).map(l => nieuweLocatie(Object.assign({}, l, { LocatieID: -1, _key: undefined })));
        rec._locaties.forEach(l => { l._key = 'n' + (++sleutelTeller); });
        vlaggenAanvullen();
        st.daarna = typeof opties.daarna === 'function' ? opties.daarna : null;
      }
      await bijlagenLaden();
      st.initial = v ? '' : JSON.stringify(rec);
      st.loc = rec._locaties.length ? 0 : -1;
      st.con = rec._contacten.length ? 0 : -1;
      bouwVenster();
      teken();
      voorbeeld();
      const eerste = wrap.querySelector('.kf-body input');
      if (eerste) eerste.focus();
    } catch (e) {
      const m = String(e);
      if (st && !wrap) st = null;
      toast(/bewerkt door|being edited|bearbeitet/.test(m) ? m : t('Openen mislukt: ', 'Opening failed: ', 'Öffnen fehlgeschlagen: ') + m, 5000);
    }
  }

  return { open, isOpen: () => !!st, _staat: () => st };
})();
window.KlantForm = KlantForm;

// The customers screen of the shell, as far as the customer form and quick invoice need it:
// the list (`klantGrid`) with its search box (`findKlanten`), `reloadKlanten`, and the
// buttons and keys that open the form (new: Ctrl+N; edit: F2, Enter, double-click) and
// quick invoice (Shift+F5).
(() => {
  if (window.klantGrid || !$('tabs')) return;
  const knop = document.createElement('button');
  knop.type = 'button'; knop.dataset.tab = 'klanten'; knop.textContent = t('Klanten', 'Customers', 'Kunden');
  $('tabs').prepend(knop);
  const main = document.createElement('main');
  main.className = 'tab'; main.id = 'klanten'; main.hidden = true;
  main.style.cssText = 'display:flex;flex-direction:column;gap:8px';
  ($('schermen') || document.body).append(main);
  zetHtml(main, html`<div style="display:flex;gap:6px;align-items:center;flex-wrap:wrap"><button type="button" class="btn small kl-nieuw" title="Ctrl+N">${t('Nieuwe klant', 'New customer', 'Neuer Kunde')}</button><button type="button" class="btn small kl-bewerk" title="F2">${t('Bewerken', 'Edit', 'Bearbeiten')}</button><button type="button" class="btn small kl-snel" title="Shift+F5">${t('Snel factureren', 'Quick invoice', 'Schnellrechnung')}</button><button type="button" class="btn small kl-kolom" data-t="Kolommen|">${t('Kolommen', 'Columns', 'Spalten')}</button><span style="flex:1"></span><input id="findKlanten" class="fld" type="search" placeholder="${t('Zoeken', 'Search', 'Suchen')}"></div><div class="kl-grid" style="flex:1;min-height:300px"></div>`);
  const grid = new Grid(main.querySelector('.kl-grid'), {
    id: 'klanten', key: 'KlantID', sort: KLANTEN_SORTERING, footer: true,
    emptyText: g => (g.rows.length ? t('Geen klanten gevonden.', 'No customers found.', 'Keine Kunden gefunden.')
      : t('Nog geen klanten. Maak er een met Nieuwe klant.', 'No customers yet. Create one with New customer.', 'Noch keine Kunden. Legen Sie einen mit Neuer Kunde an.')),
    columns: [
      { field: 'KlantID', title: t('Nr', 'No.', 'Nr.'), type: 'int', width: 60, align: 'num' },
      { field: 'Bedrijfsnaam', title: t('Bedrijfsnaam', 'Company name', 'Firmenname'), width: 200 },
      { field: 'VolledigeNaam', title: t('Naam', 'Name', 'Name'), width: 160 },
      { field: 'Adres', title: t('Adres', 'Address', 'Adresse'), width: 170 },
      { field: 'Postcode', title: t('Postcode', 'Postcode', 'PLZ'), width: 80 },
      { field: 'Woonplaats', title: t('Plaats', 'Town', 'Ort'), width: 120 },
      { field: 'Telefoon_WERK', title: t('Telefoon', 'Phone', 'Telefon'), width: 110 },
      { field: 'Email', title: t('E-mail', 'Email', 'E-Mail'), width: 180 },
      { field: 'NumberOfCards', title: t('Facturen', 'Invoices', 'Rechnungen'), type: 'int', width: 80, align: 'num' },
    ],
    onFocus: (r, klik) => { window.currentKlant = r; if (typeof window.loadFacturen === 'function') window.loadFacturen(r, klik); },
    onOpen: r => KlantForm.open(r.KlantID),
  });
  window.klantGrid = grid;
  const zoek = $('findKlanten');
  zoek.addEventListener('input', debounce(() => grid.setSearch(zoek.value), 60));
  const bewerk = () => { const r = grid.focusedKey !== null ? grid.byKey(grid.focusedKey) : null; if (r) KlantForm.open(r.KlantID); };
  main.querySelector('.kl-nieuw').onclick = () => KlantForm.open();
  main.querySelector('.kl-bewerk').onclick = bewerk;
  main.querySelector('.kl-snel').onclick = () => KlantSnel.open();
  main.querySelector('.kl-kolom').onclick = e => grid.openChooser(e.currentTarget);
  let geladen = false, laadt = false, vraagNr = 0, heelNr = 0;
  // The customer a reload was asked to show, kept for the reload that draws the list when a
  // later one (a change notice's) overtakes the one that asked.
  let focusWacht = null;
  // The columns whose order the back end gives a first screenful in (the page's own order).
  const EERSTE_SORTEERBAAR = new Set(['KlantID', 'Bedrijfsnaam', 'VolledigeNaam', 'Adres', 'Postcode', 'Woonplaats', 'Telefoon_WERK']);
  // A scrolled list's first screenful reaches down to the window's bottom row, up to this many
  // rows: its figures are read invoice by invoice, which deeper down would take a good part of
  // the whole list's time; there the rows shown stay until the whole list is in.
  const EERSTE_HOOGSTENS = 2000;
  // A large file's list shows its first screenful first, read on its own in the order the grid
  // shows (the question the start asks ahead), down to the rows in the window where it is
  // scrolled; then the whole list's count, which counts every customer; the whole rows follow.
  // `getoond` is told once the screenful is in the grid.
  async function eersteScherm(nr, getoond) {
    if (grid.zoek || grid.filter || (grid.sort && !EERSTE_SORTEERBAAR.has(grid.sort.field))) return;
    const top = grid.scroll.scrollTop;
    const rijen = top > 0 ? Math.ceil((top + grid.scroll.clientHeight) / grid.rijHoogte) + 20 : grid.schermRijen();
    if (rijen > EERSTE_HOOGSTENS) return;
    let a;
    try { a = await api('klanten', eersteSchermVraag(rijen, grid.sort)); } catch (e) { return; }
    if (nr !== vraagNr || heelNr === nr || !a || !Array.isArray(a.rows)) return;
    grid.setVoorlopig(toObjects(a));
    if (top > 0 && grid.scroll.scrollTop !== top) grid.scroll.scrollTop = top;
    getoond();
    let tot;
    try { tot = await api('klanten', { eerste: 0, totalen: true }); } catch (e) { return; }
    if (nr !== vraagNr || heelNr === nr || !tot) return;
    grid.setTotalen({ aantal: tot.aantal, sommen: tot.sommen });
  }
  // `eersteRijen`, if given, is told once the first rows are in the grid (a first screenful, or
  // the whole list), or the list could not be read.
  // The newest read of the list: a read that a newer one overtook ends only with that one, so
  // that whoever awaited it (a saved customer to show) finds the list as it then stands.
  let nieuwste = null;
  window.reloadKlanten = function reloadKlanten(focusId, eersteRijen) {
    const nr = ++vraagNr;
    nieuwste = lijstLezen(nr, focusId, eersteRijen);
    return nieuwste;
  };
  async function lijstLezen(nr, focusId, eersteRijen) {
    if (focusId) focusWacht = focusId;
    let gemeld = false;
    const melden = () => { if (!gemeld && eersteRijen) { gemeld = true; eersteRijen(); } };
    laadt = true;
    try {
      // The whole list that the start asked ahead is on its way behind its first screenful: that
      // screenful counts as the first rows only when the whole does not follow within two frames
      // (as on a large file), so that a small file's list is drawn once.
      const vooraf = startVooraf('klanten');
      const heel = vooraf ? api('klanten', {}) : null;
      if (!focusId && !(vooraf && vooraf.binnen) && heel) {
        let heelIn = false;
        const binnen = heel.then(() => { heelIn = true; }, () => { heelIn = true; });
        // Read beside the whole, which it never draws over (heelNr).
        eersteScherm(nr, () => Promise.race([binnen, tweeBeelden(50)]).then(() => { if (!heelIn) melden(); }));
      } else if (!heel) {
        // Also after a change (a saved customer to keep in focus): the head of the list shows
        // first, the customer is focused once the whole list is in.
        await eersteScherm(nr, melden);
      }
      const top = grid.scroll.scrollTop;
      const rijen = toObjects(await (heel || api('klanten', {})));
      if (nr !== vraagNr) {
        await nieuwste.catch(() => { /* its own caller shows its failure */ });
        return;
      }
      heelNr = nr;
      grid.setData(rijen);
      geladen = true;
      grid.scroll.scrollTop = top;
      const focus = focusId || focusWacht;
      focusWacht = null;
      if (focus) grid.setFocus(focus, true);
    } finally {
      if (nr === vraagNr) laadt = false;
      melden();
    }
  }
  Schermen.klanten = {
    // Shown while its list is being read (at the start, from its first screenful on): that read
    // goes on, none is started beside it.
    getoond: () => { if (!geladen && !laadt) window.reloadKlanten().catch(showError); grid.scroll.focus({ preventScroll: true }); },
    toets: e => {
      const ctrl = e.ctrlKey || e.metaKey;
      if (ctrl && (e.key === 'n' || e.key === 'N')) { e.preventDefault(); KlantForm.open(); }
      else if (e.key === 'F2') { e.preventDefault(); bewerk(); }
      else if (e.key === 'F5' && e.shiftKey) { e.preventDefault(); KlantSnel.open(); }
    },
  };
})();
