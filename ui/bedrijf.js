// The company screen of the settings: the own companies in a form on the left, on the right
// the most recent document rendered with the form's values before anything is saved. The
// back end checks IBAN, VAT and register numbers on every change; nothing is stored before
// "Opslaan". Register and VIES answers come from outside and are set as text only.
'use strict';

const Bedrijf = (() => {
  const css = document.createElement('style');
  css.textContent = `
.bedr { display: flex; gap: 18px; align-items: flex-start; }
.bedr-form { flex: 1 1 460px; min-width: 380px; max-width: 640px; }
.bedr-voorbeeld { flex: 1 1 420px; position: sticky; top: 0; }
.bedr-voorbeeld iframe { width: 100%; height: calc(100vh - 170px); border: 1px solid var(--lijn); border-radius: 6px; background: #fff; }
.bedr-voorbeeld .titel { font-weight: bold; margin: 2px 0 6px; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
.bedr .fld.fout input { border-color: var(--gevaar); background: #fff5f5; }
.bedr .fld.waarsch input { border-color: var(--oranje); }
.bedr .onder { font-size: 11px; color: var(--zacht); }
.bedr .onder:empty:not([data-onder]) { display: none; }
.bedr .fld.fout .onder { color: var(--gevaar); }
.bedr .fld.waarsch .onder { color: #9a5b00; }
.bedr .sectie { font-weight: bold; margin: 14px 0 6px; border-bottom: 1px solid var(--lijn); padding-bottom: 2px; }
/* The VIES lines keep the room of three under the VAT number, so that the IBAN under them
   stays where it is while the answer comes; each line is cut off at its end. */
.bedr .vies { font-size: 12px; margin: -4px 0 8px; }
.bedr .vies > div { white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.bedr .vies .btn.small { padding: 0 6px; font-size: 11px; line-height: 1.3; }
.bedr .vies .ok { color: var(--groen); }
.bedr .vies .nee { color: var(--gevaar); }
.bedr .oud { background: #fff8e1; border: 1px solid #f0d58a; border-radius: 6px; padding: 8px 10px; margin: 6px 0; }
.bedr .oud hr { border: 0; border-top: 1px solid #f0d58a; }
.bedr .verplicht::after { content: ' *'; color: var(--gevaar); }
`;
  document.head.appendChild(css);

  const E = (tag, eigen, ...k) => instEl(tag, eigen, ...k);
  const T = (nl, en, de) => [nl, en, de];
  const tt = d => t(d[0], d[1], d[2]);
  const VELDEN = [
    ['Naam', 'Name', 'Name', [
      ['bedrijfsnaam', T('Bedrijfsnaam', 'Company name', 'Firmenname'), 200, { verplicht: true }],
      ['naam', T('Je naam', 'Your name', 'Ihr Name'), 100, { verplicht: true, uitleg: T('Bedrijfsnaam of naam is genoeg; voor PEPPOL allebei', 'Company name or name is enough; PEPPOL needs both', 'Firmenname oder Name genügt; für PEPPOL beides') }]]],
    ['Adres', 'Address', 'Adresse', [
      ['adres', T('Adres', 'Address', 'Adresse'), 200, {}], ['adresExtra', T('Adres extra', 'Address line 2', 'Adresszusatz'), 200, {}],
      ['postcode', T('Postcode', 'Postcode', 'PLZ'), 20, {}], ['plaats', T('Plaats', 'Town/city', 'Ort'), 80, {}],
      ['provincie', T('Provincie', 'Province/state', 'Bundesland'), 50, {}], ['landId', T('Land', 'Country', 'Land'), 0, { land: true }]]],
    ['Contact', 'Contact', 'Kontakt', [
      ['telefoon', T('Telefoon', 'Phone', 'Telefon'), 25, { type: 'tel' }], ['mobiel', T('Mobiel', 'Mobile', 'Mobil'), 40, { type: 'tel' }],
      ['website', T('Website', 'Website', 'Website'), 200, {}], ['email', T('E-mailadres (afzender)', 'E-mail address (sender)', 'E-Mail-Adresse (Absender)'), 100, { type: 'email' }],
      ['emailNaam', T('Naam bij het e-mailadres', 'Name for the e-mail address', 'Name zur E-Mail-Adresse'), 100, { uitleg: T('Leeg = de bedrijfsnaam', 'Empty = the company name', 'Leer = der Firmenname') }]]],
    ['Registratie en bank', 'Registration and bank', 'Registrierung und Bank', [
      ['kvk', null, 40, {}], ['btw', T('Btw-nummer', 'VAT number', 'USt-IdNr.'), 40, {}], ['iban', T('IBAN', 'IBAN', 'IBAN'), 40, {}],
      ['tenaam', T('Ten name van', 'Account holder', 'Kontoinhaber'), 200, { uitleg: T('Leeg = de bedrijfsnaam', 'Empty = the company name', 'Leer = der Firmenname') }]]],
    ['Documenten', 'Documents', 'Dokumente', [
      ['voorvoegsel', T('Voorvoegsel van het nummer', 'Number prefix', 'Präfix der Nummer'), 10, { uitleg: T('Komt vóór elk nieuw nummer van dit bedrijf; bestaande nummers blijven', 'Goes before every new number of this company; existing numbers stay', 'Steht vor jeder neuen Nummer dieser Firma; bestehende Nummern bleiben') }],
      ['vrijgesteld', T('Vrijgesteld van btw', 'Exempt from VAT', 'Von der USt befreit'), 0, { vink: true }]]],
  ];
  const TEKSTVELDEN = VELDEN.flatMap(s => s[3]).filter(v => !v[3].land && !v[3].vink).map(v => v[0]);
  const VIES_LANDEN = ['AT', 'BE', 'BG', 'CY', 'CZ', 'DE', 'DK', 'EE', 'EL', 'GR', 'ES', 'FI', 'FR', 'HR', 'HU', 'IE', 'IT', 'LT', 'LU', 'LV', 'MT', 'NL', 'PL', 'PT', 'RO', 'SE', 'SI', 'SK', 'XI'];

  let antwoord = null;     // the last BedrijfAntwoord
  let invoer = null;       // the form values
  let controle = { fouten: {}, meldingen: {}, waarden: {} };
  let nieuw = false;
  let vorige = null;       // the company shown before "Nieuw bedrijf"
  let teksten = null;      // the last bedrijf_teksten answer
  let vies = null;         // {nummer, staat, geldig, naam, adres, fout}
  const viesGevraagd = new Set();
  let voorbeeldTeller = 0;
  let bezig = false;
  let laadFout = '';
  let controleKlok = null;
  let pcKlok = null;
  let pcStraat = '';
  let zoeker = null;

  const paneel = () => document.getElementById('instBedrijf');
  const open = () => { const p = paneel(); return !!p && !p.hidden && p.isConnected; };
  const land = () => (antwoord && invoer ? antwoord.landen.find(l => l.id === Number(invoer.landId)) : null);
  const landCode = () => (land() ? land().code : '');
  const heeftFouten = () => Object.keys(controle.fouten || {}).length > 0;

  function gewijzigd() {
    if (!antwoord || !invoer) return false;
    if (nieuw) return true;
    const b = antwoord.bedrijf || {};
    if (!!invoer.vrijgesteld !== !!b.vrijgesteld) return true;
    if ((invoer.landId ?? null) !== (b.landId ?? null)) return true;
    for (const k of TEKSTVELDEN) {
      const a = String(invoer[k] ?? ''), o = String(b[k] ?? '');
      if (k === 'voorvoegsel' ? a !== o : a.trim() !== o.trim()) return true;
    }
    return false;
  }

  function kvkLabel() {
    const c = landCode();
    if (c === 'NL') return t('KvK-nummer', 'Chamber of Commerce (KvK) number', 'KvK-Nummer');
    if (c === 'BE') return t('Ondernemingsnummer', 'Enterprise number', 'Unternehmensnummer');
    if (c === 'DE') return t('Handelsregister', 'Commercial register', 'Handelsregister');
    return t('KvK / handelsregister', 'Company registration number', 'Handelsregister');
  }

  function invoerVan(b) {
    const v = {};
    for (const k of TEKSTVELDEN) v[k] = b[k] ?? '';
    v.landId = b.landId ?? null;
    v.vrijgesteld = !!b.vrijgesteld;
    if (b.id !== undefined) v.id = b.id;
    return v;
  }
  function nederland() { const n = antwoord.landen.find(l => l.code === 'NL'); return n ? n.id : null; }

  // ---- loading ----
  async function toon(id) {
    const p = paneel();
    if (!p) return;
    antwoord = null;
    invoer = null;
    nieuw = false;
    teksten = null;
    vies = null;
    controle = { fouten: {}, meldingen: {}, waarden: {} };
    if (zoeker) zoeker.reset();
    p.replaceChildren(E('div', { klasse: 'muted', tekst: t('Laden…', 'Loading…', 'Wird geladen…') }));
    try {
      antwoord = await api('bedrijf', id === undefined ? {} : { companyId: id });
      laadFout = '';
    } catch (e) {
      laadFout = String(e);
      p.replaceChildren(E('div', { klasse: 'err', tekst: laadFout }));
      return;
    }
    if (antwoord.bedrijf.id === undefined || antwoord.bedrijf.id === null) {
      nieuw = true;
      invoer = invoerVan({ landId: nederland(), vrijgesteld: false });
    } else {
      invoer = invoerVan(antwoord.bedrijf);
    }
    if (typeof bedrijvenGeteld === 'function') bedrijvenGeteld(antwoord.bedrijven.length);
    teken();
    await controleer();
  }

  // ---- drawing ----
  function teken() {
    const p = paneel();
    if (!p || !antwoord) return;
    const kop = [E('h2', { tekst: t('Bedrijfsgegevens', 'Company details', 'Firmendaten') }),
      E('p', { klasse: 'uitleg', tekst: t('Je eigen gegevens op facturen, offertes en brieven', 'Your own details on invoices, quotations and letters', 'Ihre eigenen Daten auf Rechnungen, Angeboten und Schreiben') })];
    const keuzeRij = E('div', { klasse: 'frow', style: 'align-items:flex-end' });
    if (antwoord.bedrijven.length > 1 || (nieuw && antwoord.bedrijven.length > 0)) {
      // The choice of the company shown is no work of the form.
      const keuze = E('select', { klasse: 'fld', id: 'bedrKeuze', 'data-geen-werk': true });
      for (const b of antwoord.bedrijven) keuze.append(E('option', { value: String(b.id), tekst: b.naam || '—' }));
      if (nieuw) keuze.append(E('option', { value: 'nieuw', tekst: t('Nieuw bedrijf (nog niet opgeslagen)', 'New company (not saved yet)', 'Neue Firma (noch nicht gespeichert)') }));
      keuze.value = nieuw ? 'nieuw' : String(invoer.id);
      keuze.onchange = async () => {
        if (keuze.value === 'nieuw') return;
        if (gewijzigd() && !await verliesBevestigen()) { keuze.value = nieuw ? 'nieuw' : String(invoer.id); return; }
        toon(Number(keuze.value));
      };
      keuzeRij.append(E('label', { klasse: 'fld' }, t('Bedrijf', 'Company', 'Firma'), keuze));
    }
    if (!nieuw) {
      keuzeRij.append(E('div', { style: 'flex:none;margin-bottom:8px' },
        E('button', { type: 'button', klasse: 'btn', id: 'bedrNieuw', tekst: t('Nieuw bedrijf', 'New company', 'Neue Firma'), onclick: nieuwBedrijf }), ' ',
        E('button', { type: 'button', klasse: 'btn', id: 'bedrWeg', tekst: t('Verwijderen…', 'Delete…', 'Löschen…'), onclick: verwijder })));
    }
    const form = E('div', { klasse: 'bedr-form', id: 'bedrForm' }, keuzeRij);
    for (const [nl, en, de, velden] of VELDEN) {
      form.append(E('div', { klasse: 'sectie', tekst: t(nl, en, de) }));
      for (const v of velden) form.append(veld(v));
    }
    form.append(E('div', { klasse: 'inst-balk' },
      E('button', { type: 'button', klasse: 'btn', id: 'bedrWeggooien', onclick: weggooien }),
      E('button', { type: 'button', klasse: 'btn primary', id: 'bedrOpslaan', tekst: t('Opslaan', 'Save', 'Speichern'), onclick: () => Instellingen.opslaan('bedrijf') }),
      E('span', { id: 'bedrStatus', klasse: 'muted' })),
      // The notice of old numbers in texts comes under the buttons: where it appears while
      // the user goes on typing, it moves no field.
      E('div', { id: 'bedrOud' }));
    const frame = E('iframe', { id: 'bedrFrame', sandbox: 'allow-same-origin', title: t('Voorbeeld', 'Preview', 'Vorschau') });
    const rechts = E('div', { klasse: 'bedr-voorbeeld' }, E('div', { klasse: 'sublbl', tekst: t('Voorbeeld', 'Preview', 'Vorschau') }),
      E('div', { klasse: 'titel', id: 'bedrVoorbeeldTitel' }), frame);
    p.replaceChildren(...kop, E('div', { klasse: 'bedr' }, form, rechts));
    meldingenTekenen();
    knoppen();
    viesTekenen();
    oudTekenen();
    if (!zoeker) zoeker = KvkZoek.lijst({
      land: landCode, actief: open,
      zoekterm: (veld, l) => {
        const s = veld.value.trim();
        if (veld.dataset.veld === 'kvk') {
          const c = s.replace(/^be/i, '').replace(/[\s.]/g, '');
          if (l === 'NL') return /^\d{8}$/.test(c) ? c : '';
          if (l === 'BE') return /^\d{9}$/.test(c) || /^[01]\d{9}$/.test(c) ? c : '';
          return '';
        }
        return s.length >= 4 ? s : '';
      },
      voet: l => (l === 'BE' ? t('Uit de KBO (Kruispuntbank van Ondernemingen). Kies je bedrijf om de naam, het adres en het ondernemingsnummer in te vullen.',
        'From the KBO (Belgian company register). Choose your company to fill in the name, the address and the company number.',
        'Aus der KBO (belgisches Unternehmensregister). Wählen Sie Ihre Firma, um Name, Adresse und Unternehmensnummer einzutragen.')
        : t('Uit het Handelsregister van de KvK. Kies je bedrijf om de naam, het adres, het KvK-nummer en de website in te vullen.',
          'From the Dutch Chamber of Commerce register. Choose your company to fill in the name, the address, the CoC number and the website.',
          'Aus dem niederländischen Handelsregister (KvK). Wählen Sie Ihre Firma, um Name, Adresse, KvK-Nummer und Website einzutragen.')),
      velden: registerVelden,
      vul: registerVullen,
    });
  }

  function veld([k, label, max, o]) {
    const wrap = E('div', { klasse: 'fld', 'data-wrap': k });
    let input;
    if (o.land) {
      input = E('select', { 'data-veld': k, id: 'bedr_' + k }, E('option', { value: '', tekst: '—' }));
      for (const l of antwoord.landen) input.append(E('option', { value: String(l.id), tekst: l.naam }));
      input.value = invoer.landId === null || invoer.landId === undefined ? '' : String(invoer.landId);
    } else if (o.vink) {
      input = E('input', { type: 'checkbox', 'data-veld': k, id: 'bedr_' + k });
      input.checked = !!invoer.vrijgesteld;
      const mag = nieuw || !(antwoord.bedrijf && antwoord.bedrijf.documenten > 0);
      input.disabled = !mag || bezig;
      wrap.append(E('span', { tekst: t('Btw', 'VAT', 'USt') }), E('label', {}, input, ' ' + tt(label)),
        E('div', { klasse: 'onder', tekst: mag ? t('Kan alleen zolang dit bedrijf nog geen documenten heeft', 'Can only be changed while this company has no documents yet', 'Nur änderbar, solange diese Firma noch keine Dokumente hat')
          : t('Vast: de berekening van alle documenten van dit bedrijf hangt ervan af', 'Fixed: the calculation of all documents of this company depends on it', 'Fest: die Berechnung aller Dokumente dieser Firma hängt davon ab') }));
      input.onchange = () => invoerGewijzigd(k, input);
      return wrap;
    } else {
      input = E('input', { 'data-veld': k, id: 'bedr_' + k, type: o.type || 'text', maxlength: String(max || 200) });
      input.value = invoer[k] ?? '';
    }
    input.disabled = bezig;
    const lbl = E('span', { tekst: k === 'kvk' ? kvkLabel() : tt(label), klasse: o.verplicht ? 'verplicht' : '', id: 'lbl_' + k });
    wrap.append(lbl, input, veldregelMaken(E('div', { klasse: 'onder', 'data-onder': k, 'data-uitleg': o.uitleg ? tt(o.uitleg) : '' })));
    if (k === 'btw') wrap.append(veldregelMaken(E('div', { klasse: 'vies', id: 'bedrVies' }), 3));
    input.addEventListener(o.land ? 'change' : 'input', () => invoerGewijzigd(k, input));
    if (k === 'bedrijfsnaam' || k === 'kvk') {
      input.addEventListener('keydown', e => { if (zoeker && zoeker.toets(e)) e.stopPropagation(); });
      input.addEventListener('blur', () => zoeker && zoeker.focusUit());
    }
    if (k === 'adres') input.placeholder = KvkZoek.adresTip(landCode(), true);
    return wrap;
  }

  function invoerGewijzigd(k, input) {
    if (k === 'vrijgesteld') invoer.vrijgesteld = input.checked;
    else if (k === 'landId') invoer.landId = input.value === '' ? null : Number(input.value);
    else invoer[k] = input.value;
    if (k === 'landId') {
      const l = $('lbl_kvk');
      if (l) l.textContent = kvkLabel();
      const a = $('bedr_adres');
      if (a) a.placeholder = KvkZoek.adresTip(landCode(), true);
    }
    if (k === 'postcode') postcodeLater();
    if (k === 'adres') pcStraat = pcStraat && input.value.startsWith(pcStraat) ? pcStraat : '';
    knoppen();
    klokWissen(controleKlok);
    controleKlok = klokZetten(controleer, 300);
    if ((k === 'bedrijfsnaam' || k === 'kvk') && zoeker) zoeker.typ(input);
  }

  function meldingenTekenen() {
    const p = paneel();
    if (!p) return;
    p.querySelectorAll('[data-onder]').forEach(o => {
      const k = o.dataset.onder;
      const wrap = o.parentElement;
      const f = controle.fouten && controle.fouten[k];
      const m = controle.meldingen && controle.meldingen[k];
      wrap.classList.toggle('fout', !!f);
      wrap.classList.toggle('waarsch', !f && !!m);
      veldregelZetten(o, f || m || o.dataset.uitleg || '');
    });
  }

  function knoppen() {
    const g = gewijzigd();
    const opslaanK = $('bedrOpslaan'), weg = $('bedrWeggooien'), status = $('bedrStatus');
    if (!opslaanK) return;
    opslaanK.disabled = !g || bezig || heeftFouten();
    weg.textContent = nieuw && vorige !== null ? t('Annuleren', 'Cancel', 'Abbrechen') : t('Wijzigingen weggooien', 'Discard changes', 'Änderungen verwerfen');
    weg.disabled = nieuw ? (bezig || vorige === null) : (!g || bezig);
    status.textContent = !g ? '' : heeftFouten() ? t('Verbeter eerst wat rood is', 'First correct what is red', 'Korrigieren Sie zuerst das Rote')
      : nieuw ? t('Nieuw bedrijf, nog niet opgeslagen', 'New company, not saved yet', 'Neue Firma, noch nicht gespeichert')
        : t('Niet opgeslagen wijzigingen', 'Unsaved changes', 'Nicht gespeicherte Änderungen');
    if (window.Instellingen) Instellingen.markeer('bedrijf', g);
  }

  function formulier() {
    const f = Object.assign({}, invoer);
    f.landId = f.landId === null || f.landId === undefined || f.landId === '' ? null : Number(f.landId);
    return f;
  }

  // ---- checking ----
  async function controleer() {
    if (!antwoord) return;
    const args = Object.assign(formulier(), { landCode: landCode() });
    try { controle = await api('bedrijf_controle', args); } catch (e) { controle = { fouten: {}, meldingen: {}, waarden: {} }; }
    if (!open()) return;
    meldingenTekenen();
    knoppen();
    viesNa();
    try {
      teksten = await api('bedrijf_teksten', { companyId: nieuw ? null : invoer.id, iban: invoer.iban, kvk: invoer.kvk, landCode: landCode() });
    } catch (e) { teksten = null; }
    oudTekenen();
    voorbeeld();
  }

  // ---- preview ----
  async function voorbeeld() {
    const titel = $('bedrVoorbeeldTitel'), frame = $('bedrFrame');
    if (!titel || !frame) return;
    if (!antwoord.voorbeeld) {
      titel.textContent = t('Er is nog geen document om als voorbeeld te tonen.', 'There is no document to show as a preview yet.', 'Es gibt noch kein Dokument für die Vorschau.');
      frame.hidden = true;
      return;
    }
    const mijn = ++voorbeeldTeller;
    const opmaak = { bedrijf: formulier() };
    if (nieuw) { opmaak.logos = []; opmaak.kleur = antwoord.standaardKleur; }
    const handle = typeof antwoord.voorbeeld === 'object' ? (antwoord.voorbeeld.cardsHandle ?? antwoord.voorbeeld.id) : antwoord.voorbeeld;
    try {
      const a = await api('document_html', { cardsHandle: handle, opmaak });
      if (mijn !== voorbeeldTeller || !open()) return;
      titel.textContent = String(a.bestandsnaam || '').replace(/\.pdf$/i, '');
      frame.hidden = false;
      instVoorbeeldTonen(frame, a.html);
    } catch (e) {
      if (mijn !== voorbeeldTeller) return;
      titel.textContent = String(e);
    }
  }
  window.addEventListener('resize', () => { const f = $('bedrFrame'); if (f) { instVoorbeeldZoom(f); } });

  // ---- VIES ----
  function viesNa() {
    const n = controle.waarden && controle.waarden.btw;
    if (controle.fouten && controle.fouten.btw) { vies = null; viesTekenen(); return; }
    if (!n || !VIES_LANDEN.includes(String(n).slice(0, 2))) { vies = null; viesTekenen(); return; }
    if (vies && vies.nummer === n) { viesTekenen(); return; }
    vies = { nummer: n, staat: 'klaar' };
    if (viesGevraagd.has(n) && vies.staat !== 'klaar') return;
    viesVragen(n);
  }
  const viesAntwoorden = new Map();
  async function viesVragen(n, opnieuw) {
    if (!opnieuw && viesAntwoorden.has(n)) { vies = viesAntwoorden.get(n); viesTekenen(); return; }
    viesGevraagd.add(n);
    vies = { nummer: n, staat: 'bezig' };
    viesTekenen();
    let v;
    try {
      const a = await KvkZoek.call('vies', { btw: n });
      v = { nummer: n, staat: 'klaar', geldig: !!a.geldig, naam: a.naam || '', adres: a.adres || '' };
    } catch (e) {
      v = { nummer: n, staat: 'fout', fout: String(e) };
    }
    if (v.staat === 'klaar') viesAntwoorden.set(n, v);
    if (vies && vies.nummer === n) { vies = v; viesTekenen(); }
  }
  function normNaam(s) {
    let x = String(s || '').toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '');
    x = ' ' + x.replace(/[^a-z0-9]+/g, ' ').trim() + ' ';
    for (const v of ['nv sa', 'b v', 'n v', 'bv ba', 'v o f', 'bvba', 'bv', 'nv', 'vof', 'cv', 'sa', 'srl', 'gmbh', 'ug', 'ag', 'kg', 'ohg', 'ltd', 'sarl']) {
      x = x.split(' ' + v + ' ').join(' ');
    }
    return x.replace(/\s+/g, ' ').trim();
  }
  function lijkt(a, b) {
    const x = normNaam(a), y = normNaam(b);
    return !x || !y || x === y || x.includes(y) || y.includes(x);
  }
  function viesTekenen() {
    const el = $('bedrVies');
    if (!el) return;
    el.replaceChildren();
    if (!vies) return;
    const opnieuw = () => E('button', { type: 'button', klasse: 'btn small', tekst: t('Opnieuw', 'Retry', 'Erneut'), onclick: () => viesVragen(vies.nummer, true) });
    if (vies.staat === 'bezig') { el.append(E('span', { tekst: t('Controleren bij VIES…', 'Checking with VIES…', 'Prüfung bei VIES…') })); return; }
    if (vies.staat === 'fout') { el.append(E('span', { klasse: 'nee', tekst: vies.fout + ' ' }), opnieuw()); return; }
    if (!vies.geldig) {
      el.append(E('span', { klasse: 'nee', tekst: t('Volgens VIES is dit btw-nummer niet (meer) geldig. Kijk het na; op een factuur aan een EU-klant moet het kloppen.',
        'According to VIES this VAT number is not (or no longer) valid. Please check it; it must be correct on an invoice to an EU customer.',
        'Laut VIES ist diese USt-IdNr. nicht (mehr) gültig. Bitte prüfen; auf einer Rechnung an einen EU-Kunden muss sie stimmen.') + ' ' }), opnieuw());
      return;
    }
    el.append(E('div', { klasse: 'ok', id: 'viesGeldig', tekst: '✓ ' + t('Geldig volgens VIES', 'Valid according to VIES', 'Gültig laut VIES') }));
    const b = [vies.naam, vies.adres].filter(Boolean).join(', ');
    if (b) { const tekst = t('Daar bekend als: {b}', 'Known there as: {b}', 'Dort bekannt als: {b}', { b }); el.append(E('div', { id: 'viesBekend', tekst, title: tekst })); }
    if (vies.naam && !lijkt(vies.naam, invoer.bedrijfsnaam) && !lijkt(vies.naam, invoer.naam)) {
      // Either name empty counts as resembling, so a name must be filled in for the warning.
      el.append(E('div', { klasse: 'nee', id: 'viesAnders', tekst: t('Die naam lijkt niet op je bedrijfsnaam. Is het btw-nummer van dit bedrijf?',
        'That name does not resemble your company name. Is the VAT number of this company?', 'Dieser Name ähnelt Ihrem Firmennamen nicht. Gehört die USt-IdNr. zu dieser Firma?') }));
    }
  }

  // ---- old numbers in texts ----
  function oudTekenen() {
    const el = $('bedrOud');
    if (!el) return;
    el.replaceChildren();
    el.className = '';
    if (!teksten || !Array.isArray(teksten.teksten) || !teksten.teksten.length) return;
    const stored = antwoord.bedrijf || {};
    const deel = (soort) => {
      const lijst = teksten.teksten.filter(x => (soort === 'iban' ? x.ibans : x.kvks || []).length);
      if (!lijst.length) return null;
      const nummers = [...new Set(lijst.flatMap(x => (soort === 'iban' ? x.ibans : x.kvks)))];
      const nieuwNr = soort === 'iban' ? teksten.nieuw : teksten.nieuwKvk;
      const getoond = soort === 'iban' ? nummers.join(', ') : nummers.map(k => t('KvK {k}', 'CoC {k}', 'KvK {k}', { k })).join(', ');
      const d = E('div', { 'data-oud': soort });
      d.append(E('b', { tekst: soort === 'iban' ? t('Oud IBAN in teksten', 'Old IBAN in texts', 'Alte IBAN in Texten') : t('Oud KvK-nummer in teksten', 'Old CoC number in texts', 'Alte KvK-Nummer in Texten') }));
      d.append(E('div', { tekst: nummers.length === 1 ? t('{i} staat nog letterlijk in:', '{i} still appears literally in:', '{i} steht noch wörtlich in:', { i: getoond })
        : t('{i} staan nog letterlijk in:', '{i} still appear literally in:', '{i} stehen noch wörtlich in:', { i: getoond }) }));
      const ul = E('ul');
      for (const x of lijst) {
        ul.append(E('li', {}, x.tab ? E('a', { href: '#', tekst: x.naam, onclick: ev => { ev.preventDefault(); Teksten.open(x.tab); } }) : x.naam));
      }
      d.append(ul);
      const veld = soort === 'iban' ? 'iban' : 'kvk';
      const onveranderd = String(invoer[veld] || '').trim() === String(stored[veld] || '').trim();
      if (!nieuwNr) {
        d.append(E('div', { tekst: soort === 'iban' ? t('Dit bedrijf heeft geen IBAN; dit nummer blijft zo op je documenten staan.', 'This company has no IBAN; this number stays on your documents as it is.', 'Diese Firma hat keine IBAN; diese Nummer bleibt so auf Ihren Dokumenten.')
          : t('Dit bedrijf heeft geen KvK-nummer van 8 cijfers; dit nummer blijft zo op je documenten staan.', 'This company has no CoC number of 8 digits; this number stays on your documents as it is.', 'Diese Firma hat keine KvK-Nummer mit 8 Ziffern; diese Nummer bleibt so auf Ihren Dokumenten.') }));
      } else if (!nieuw && onveranderd) {
        d.append(E('button', { type: 'button', klasse: 'btn small', 'data-vervang': soort, tekst: t('Vervangen door {i}', 'Replace with {i}', 'Durch {i} ersetzen', { i: nieuwNr }), onclick: () => vervang(soort, lijst.length, nieuwNr) }));
      } else {
        d.append(E('div', { 'data-na-opslaan': soort, tekst: t('Na opslaan kun je ze hier in één keer vervangen door {i}.', 'After saving you can replace them here in one go with {i}.', 'Nach dem Speichern können Sie sie hier auf einmal durch {i} ersetzen.', { i: nieuwNr }) }));
      }
      if (soort === 'iban') d.append(E('div', { klasse: 'muted', tekst: t('Tip: het veld [*BANKREKENING*] in een tekst zet er altijd het IBAN van het bedrijf neer.', 'Tip: the field [*BANKREKENING*] in a text always shows the company IBAN.', 'Tipp: das Feld [*BANKREKENING*] in einem Text zeigt immer die IBAN der Firma.') }));
      return d;
    };
    const a = deel('iban'), b = deel('kvk');
    if (!a && !b) return;
    el.className = 'oud';
    if (a) el.append(a);
    if (a && b) el.append(E('hr'));
    if (b) el.append(b);
  }
  async function vervang(soort, n, nr) {
    const w = n === 1 ? t('tekst', 'text', 'Text') : t('teksten', 'texts', 'Texten');
    const vraag = soort === 'iban'
      ? t('In {n} {w} het oude IBAN vervangen door {i}? Dat geldt ook voor documenten die al verstuurd zijn, als je ze opnieuw afdrukt of mailt.', 'Replace the old IBAN with {i} in {n} {w}? This also applies to documents already sent, when you print or email them again.', 'Die alte IBAN in {n} {w} durch {i} ersetzen? Das gilt auch für bereits versandte Dokumente, wenn Sie sie erneut drucken oder mailen.', { n, w, i: nr })
      : t('In {n} {w} het oude KvK-nummer vervangen door {i}? Dat geldt ook voor documenten die al verstuurd zijn, als je ze opnieuw afdrukt of mailt.', 'Replace the old CoC number with {i} in {n} {w}? This also applies to documents already sent, when you print or email them again.', 'Die alte KvK-Nummer in {n} {w} durch {i} ersetzen? Das gilt auch für bereits versandte Dokumente, wenn Sie sie erneut drucken oder mailen.', { n, w, i: nr });
    if (!await weggooiVraag(soort === 'iban' ? t('Oud IBAN vervangen', 'Replace old IBAN', 'Alte IBAN ersetzen') : t('Oud KvK-nummer vervangen', 'Replace old CoC number', 'Alte KvK-Nummer ersetzen'), { tekst: vraag, ja: t('Vervangen', 'Replace', 'Ersetzen') })) return;
    bezig = true;
    knoppen();
    try {
      teksten = await api('bedrijf_teksten_vervangen', { companyId: invoer.id, soort });
      toast(soort === 'iban' ? t('IBAN vervangen in {n} {w}', 'IBAN replaced in {n} {w}', 'IBAN in {n} {w} ersetzt', { n, w }) : t('KvK-nummer vervangen in {n} {w}', 'CoC number replaced in {n} {w}', 'KvK-Nummer in {n} {w} ersetzt', { n, w }));
      Teksten.ververs();
      voorbeeld();
    } catch (e) {
      toast(String(e), 6000);
    } finally {
      bezig = false;
      oudTekenen();
      knoppen();
    }
  }

  // ---- register lookup and postcode ----
  function zetVeld(k, v) {
    invoer[k] = v;
    const el = $('bedr_' + k);
    if (el) el.value = v;
  }
  // What a company chosen from the register fills in (the list decides which, by the shell's
  // rule: never over what the user typed without asking).
  function registerVelden(hit, zoekveld) {
    const v = (k, nieuw) => ({ sleutel: k, naam: veldNaam(k), nu: invoer[k] ?? '', nieuw, zoekveld: !!zoekveld && zoekveld.dataset.veld === k });
    const uit = [v('bedrijfsnaam', hit.naam)];
    if (hit.nummer) uit.push(v('kvk', hit.nummer));
    if (hit.website) uit.push(v('website', hit.website));
    if (hit.straat || hit.plaats) {
      uit.push(v('adres', [hit.straat, hit.huisnummer].filter(Boolean).join(' ')),
        v('postcode', hit.land === 'NL' ? KvkZoek.pcMooi(hit.postcode) : (hit.postcode || '')), v('plaats', hit.plaats || ''));
    }
    return uit;
  }
  function registerVullen(hit, melden, waarden) {
    for (const [k, w] of Object.entries(waarden || {})) zetVeld(k, w);
    const n = $('bedr_naam');
    if (n) n.focus();
    toast(t('Gegevens van {n} ingevuld; kijk ze na en sla ze op', 'Details of {n} filled in; check them and save', 'Daten von {n} eingetragen; prüfen und speichern Sie sie', { n: hit.naam }), 4000);
    knoppen();
    controleer();
  }
  let pcPlaats;  // the town the postcode lookup filled in last
  function postcodeLater() {
    klokWissen(pcKlok);
    if (landCode() !== 'NL' || !KvkZoek.isPostcode(invoer.postcode)) return;
    pcKlok = klokZetten(async () => {
      const pc = invoer.postcode, adres = invoer.adres;
      const leeg = String(adres || '').trim() === '';
      const r = await KvkZoek.postcode(pc, adres, pcStraat);
      // The user typed on meanwhile: keep what stands.
      if (!r || !open() || invoer.postcode !== pc || invoer.adres !== adres) return;
      const focus = document.activeElement === $('bedr_postcode');
      // Each answer by the shell's rule: never under the typing.
      const vul = (k, w, opties, daarna) => opzoekVullen($('bedr_' + k), w, { ...opties, gezet: (w2, later) => {
        invoer[k] = w2;
        if (daarna) daarna();
        if (later) { knoppen(); klokWissen(controleKlok); controleKlok = klokZetten(controleer, 300); }
      } });
      if (r.plaats) vul('plaats', r.plaats, { eerder: pcPlaats }, () => { pcPlaats = r.plaats; });
      if (r.adres !== null) vul('adres', r.adres, { gevraagd: adres }, () => { pcStraat = r.straat || ''; });
      // From the postcode on to the street just filled in; the postcode is written after
      // that, when it no longer has the focus.
      if (leeg && focus && document.activeElement === $('bedr_postcode')) KvkZoek.cursorAchter($('bedr_adres'));
      if (r.postcode) vul('postcode', r.postcode, { gevraagd: pc });
      knoppen();
      klokWissen(controleKlok);
      controleKlok = klokZetten(controleer, 300);
    }, 400);
  }

  // ---- actions ----
  // Another company or a new one throws the page's unsaved work away: the shell's question.
  const verliesBevestigen = () => Instellingen.vragen('bedrijf');
  async function nieuwBedrijf() {
    if (gewijzigd() && !await verliesBevestigen()) return;
    vorige = invoer && invoer.id !== undefined ? invoer.id : null;
    nieuw = true;
    invoer = invoerVan({ landId: nederland(), vrijgesteld: false });
    vies = null;
    teken();
    await controleer();
    const b = $('bedr_bedrijfsnaam');
    if (b) b.focus();
  }
  // Thrown away: what is stored shows, read anew (a new company goes back to the one before).
  async function weggooien() {
    if (!nieuw && await Instellingen.weggooien('bedrijf')) return;
    if (nieuw) {
      if (vorige === null) return;
      const id = vorige;
      vorige = null;
      nieuw = false;
      toon(id);
      return;
    }
    invoer = invoerVan(antwoord.bedrijf);
    teken();
    controleer();
  }
  // True once the company is stored (or nothing was changed), false when refused.
  async function opslaan() {
    if (!antwoord || bezig) return false;
    if (!gewijzigd()) return true;
    klokWissen(controleKlok);
    try { controle = await api('bedrijf_controle', Object.assign(formulier(), { landCode: landCode() })); } catch (e) { controle = { fouten: {}, meldingen: {}, waarden: {} }; }
    meldingenTekenen();
    if (heeftFouten()) {
      knoppen();
      toast(t('Verbeter eerst wat rood is.', 'First correct what is red.', 'Korrigieren Sie zuerst das Rote.'), 4000);
      return false;
    }
    const wasNieuw = nieuw;
    const f = formulier();
    // A changed company names the version it was read in: a save elsewhere since is not
    // written over.
    if (wasNieuw) delete f.id;
    else f.versie = antwoord.bedrijf.versie;
    return opdrachtMetAntwoord('bedrijf_opslaan', f, wasNieuw ? t('Bedrijf toegevoegd', 'Company added', 'Firma hinzugefügt')
      : t('Bedrijfsgegevens opgeslagen', 'Company details saved', 'Firmendaten gespeichert'));
  }
  // Saving or deleting: busy meanwhile; the answer is the company to show next. True when it
  // went through.
  async function opdrachtMetAntwoord(cmd, args, melding) {
    bezig = true;
    knoppen();
    let goed = false;
    try {
      antwoord = await api(cmd, args);
      invoer = invoerVan(antwoord.bedrijf);
      nieuw = false;
      vorige = null;
      if (typeof bedrijvenGeteld === 'function') bedrijvenGeteld(antwoord.bedrijven.length);
      toast(melding);
      goed = true;
    } catch (e) {
      toast(String(e), 6000);
    } finally {
      bezig = false;
    }
    teken();
    await controleer();
    return goed;
  }
  async function verwijder() {
    if (nieuw || !antwoord.bedrijf) return;
    if (antwoord.bedrijf.verwijderNiet) { toast(antwoord.bedrijf.verwijderNiet, 6000); return; }
    const n = antwoord.bedrijf.bedrijfsnaam || antwoord.bedrijf.naam || '—';
    const vraag = t('Bedrijf "{n}" verwijderen? De e-mailadressen, teksten, voorwaarden, opmaak en e-mailvoetteksten van dit bedrijf gaan mee. Dit kan niet ongedaan worden gemaakt.',
      'Delete company "{n}"? Its e-mail addresses, texts, terms, layout and e-mail footers go with it. This cannot be undone.',
      'Firma "{n}" löschen? Ihre E-Mail-Adressen, Texte, Bedingungen, Layout und E-Mail-Fußzeilen werden mitgelöscht. Dies kann nicht rückgängig gemacht werden.', { n });
    if (!await weggooiVraag(t('Bedrijf verwijderen', 'Delete company', 'Firma löschen'), { tekst: vraag, ja: t('Verwijderen', 'Delete', 'Löschen') })) return;
    await opdrachtMetAntwoord('bedrijf_verwijderen', { companyId: invoer.id }, t('Bedrijf verwijderd', 'Company deleted', 'Firma gelöscht'));
  }

  // ---- the page beside what is stored meanwhile (the settings frame merges the two) ----
  const FORMVELDEN = [...TEKSTVELDEN, 'landId', 'vrijgesteld'];
  const formVan = b => Object.fromEntries(FORMVELDEN.map(k => [k, k === 'landId' ? (b.landId ?? null) : k === 'vrijgesteld' ? !!b.vrijgesteld : String(b[k] ?? '')]));
  const veldNaam = k => {
    if (k === 'kvk') return kvkLabel();
    const v = VELDEN.flatMap(x => x[3]).find(x => x[0] === k);
    return v && v[1] ? tt(v[1]) : k;
  };
  const stand = {
    gelezen: () => formVan(antwoord.bedrijf),
    invoer: () => formVan(invoer),
    // A stored company read anew; nothing for a new one (or one deleted meanwhile, whose save says so).
    lezen: async () => {
      if (!antwoord || nieuw || invoer.id === undefined) return null;
      const a = await api('bedrijf', { companyId: invoer.id });
      return a.bedrijf && a.bedrijf.id === invoer.id ? { waarden: formVan(a.bedrijf), versie: a.bedrijf.versie, antwoord: a } : null;
    },
    aannemen: (g, waarden) => {
      antwoord = g.antwoord;
      invoer = Object.assign(invoerVan(antwoord.bedrijf), waarden);
      if (typeof bedrijvenGeteld === 'function') bedrijvenGeteld(antwoord.bedrijven.length);
      teken();
      controleer();
    },
    // As the page counts a change: trimmed, the prefix as it stands.
    gelijk: (k, a, b) => (k === 'landId' || k === 'vrijgesteld' || k === 'voorvoegsel' ? (a ?? null) === (b ?? null) : String(a ?? '').trim() === String(b ?? '').trim()),
    naam: veldNaam,
    tonen: (k, w) => (k === 'landId' ? ((antwoord.landen.find(l => l.id === w) || {}).naam || '—') : k === 'vrijgesteld' ? (w ? t('Ja', 'Yes', 'Ja') : t('Nee', 'No', 'Nein')) : String(w ?? '')),
  };

  return { toon, gewijzigd, normNaam, lijkt, werk: { heeftWerk: gewijzigd, opslaan, stand } };
})();
window.Bedrijf = Bedrijf;
