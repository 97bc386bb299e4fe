// Quick invoice: a small dialog that always creates a new customer with only a name, an
// address and an e-mail address, and then opens a new invoice for that customer. "Alle
// velden…" hands what was typed to the customer form. The kind and country of the last new
// customer are remembered per workstation ("klantsnel.bedrijf", "klantsnel.land").
'use strict';

const KlantSnel = (() => {
  const css = document.createElement('style');
  css.textContent = '.klantsnel { width: 520px; } .klantsnel .frow > .fld { min-width: 0; } .klantsnel .fld input, .klantsnel .fld select { width: 100%; } .klantsnel .fld.fout input { border-color: var(--rood); } .klantsnel .ks-alle { margin-right: auto; }';
  document.head.appendChild(css);
  let wrap = null; // the dialog's <dialog> while it is open
  let dlg = null;
  let st = null;   // {lookups, bedrijf, bezig, straat}
  let pcKlok = null;

  const lees = k => { try { return localStorage.getItem(k); } catch (e) { return null; } };
  const schrijf = (k, v) => { try { localStorage.setItem(k, v); } catch (e) { /* no storage */ } };
  const trim = v => String(v ?? '').trim();
  const EMAIL = /^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+$/;
  const veld = n => wrap.querySelector('[data-v="' + n + '"]');
  const waarde = n => trim(veld(n) ? veld(n).value : '');
  // The document window is read from window on each call: whatever stands there now (the
  // document window itself, or one put in its place) is the one spoken to.
  const dokVenster = () => window.Factuur;
  const anderDialoog = () => {
    const kf = window.KlantForm, f = dokVenster();
    return (kf && kf.isOpen()) || (f && typeof f.isOpen === 'function' && f.isOpen());
  };

  // The customer record of the typed values (the editable form of the customer record).
  function record() {
    const bedrijf = st.bedrijf;
    const naam = waarde('naam'), contact = bedrijf ? waarde('contact') : '';
    const r = JSON.parse(JSON.stringify(st.lookups.defaults || {}));
    r.IsBedrijf = bedrijf ? 1 : 0;
    r.Bedrijfsnaam = bedrijf ? naam : '';
    r.VolledigeNaam = bedrijf ? contact : naam;
    r.IsShowCardLinesInclBTW = bedrijf ? 0 : 1;
    r.IsBtwVerlegd = 0;
    const mail = waarde('email');
    r._emails = mail ? [{ UniquePK: -1, Email: mail, VolledigeNaam: r.VolledigeNaam, IsUseOnFactuurEmail: 1, IsUseOnOfferteEmail: 1, IsShowOnDetail: 0 }] : [];
    r._locaties = [{ LocatieID: -1, LocatieNaam: '', Adres: waarde('adres'), AdresRegel2: '', Postcode: KvkZoek.pcMooi(waarde('postcode')), Plaats: waarde('plaats'),
      Land: veld('land').value, AfstandEnkeleReis: 0, Email: '', Opmerkingen: '', IsHoofdLocatie: 1, IsFactuurAdres: 1, IsBezorgAdres: 1, IsOfferteAdres: 1, IsOrderAdres: 1 }];
    r._contacten = [];
    return r;
  }

  function foutBij(n, tekst) {
    const m = wrap.querySelector('[data-m="' + n + '"]');
    if (m) m.textContent = tekst;
    const v = veld(n);
    if (v) { v.closest('.fld').classList.add('fout'); v.focus(); }
  }
  function wisFouten() {
    wrap.querySelectorAll('.ks-m').forEach(m => { m.textContent = ''; });
    wrap.querySelectorAll('.fld.fout').forEach(f => f.classList.remove('fout'));
  }

  function onthouden() {
    schrijf('klantsnel.bedrijf', st.bedrijf ? '1' : '0');
    schrijf('klantsnel.land', veld('land').value);
  }
  function zoekLeeg() {
    const z = document.getElementById('findKlanten');
    if (z) { z.value = ''; if (window.klantGrid && typeof klantGrid.setSearch === 'function') klantGrid.setSearch(''); }
  }
  // The new invoice for the saved customer: its row of the list, else the record's own names.
  function factuurVoor(id, r) {
    const rij = window.klantGrid && typeof klantGrid.byKey === 'function' ? klantGrid.byKey(id) : null;
    const klant = rij || { KlantID: id, Bedrijfsnaam: r.Bedrijfsnaam, VolledigeNaam: r.VolledigeNaam };
    const f = dokVenster();
    if (f && typeof f.nieuw === 'function') f.nieuw(klant);
  }

  // True once the customer is stored (the invoice comes next), false when refused.
  async function maken() {
    if (!st || st.bezig) return false;
    wisFouten();
    const naam = waarde('naam');
    if (!naam) { foutBij('naam', st.bedrijf ? t('Bedrijfsnaam is verplicht', 'Company name is required', 'Firmenname ist erforderlich') : t('Naam is verplicht', 'Name is required', 'Name ist erforderlich')); return false; }
    const mail = waarde('email');
    if (mail && !EMAIL.test(mail)) { foutBij('email', t('Ongeldig e-mailadres: {v}', 'Invalid email address: {v}', 'Ungültige E-Mail-Adresse: {v}', { v: mail })); return false; }
    const r = record();
    if (window.Voorkeuren && typeof Voorkeuren.klantVerplicht === 'function') {
      const kaart = {};
      Voorkeuren.klantVerplicht({ klant: r }, kaart);
      const HIER = { _af_Adres: 'adres', _af_Postcode: 'postcode', _af_Plaats: 'plaats', _af_Land: 'land', _loc0_Adres: 'adres', _loc0_Postcode: 'postcode', _loc0_Plaats: 'plaats', _loc0_Land: 'land', _mail0: 'email' };
      const hier = Object.entries(kaart).filter(([k]) => HIER[k]);
      const elders = Object.entries(kaart).filter(([k]) => !HIER[k]);
      if (elders.length) {
        alleVelden(toast.bind(null, t('Instellingen → Klanten maakt meer velden verplicht ({v}); vul ze hier aan.', 'Settings → Customers makes more fields required ({v}); fill them in here.',
          'Einstellungen → Kunden macht weitere Felder zur Pflicht ({v}); bitte hier ergänzen.', { v: elders.map(([, v]) => v).join(', ') }), 7000));
        return false;
      }
      if (hier.length) { for (const [k, v] of hier.reverse()) foutBij(HIER[k], v); return false; }
    }
    st.bezig = true;
    // Escape may close the dialog meanwhile: what is remembered is taken now.
    const bewaarSoort = st.bedrijf ? '1' : '0', bewaarLand = veld('land').value;
    knoppen(false);
    const m = wrap.querySelector('.ks-melding');
    m.textContent = t('Opslaan…', 'Saving…', 'Speichern…');
    m.classList.remove('err');
    try {
      if (window.Voorkeuren && typeof Voorkeuren.klantVastzetten === 'function') await Voorkeuren.klantVastzetten({ klant: r });
      const a = await api('klant_save', { klant: r });
      schrijf('klantsnel.bedrijf', bewaarSoort);
      schrijf('klantsnel.land', bewaarLand);
      dicht();
      zoekLeeg();
      if (typeof window.reloadKlanten === 'function') { try { await window.reloadKlanten(a.klantId); } catch (e) { /* the list shows its own failure */ } }
      toast(t('Klant {id} aangemaakt', 'Customer {id} created', 'Kunde {id} angelegt', { id: a.klantId }));
      factuurVoor(a.klantId, r);
      return true;
    } catch (e) {
      if (!st) return false;
      st.bezig = false;
      knoppen(true);
      m.textContent = t('Opslaan mislukt: ', 'Saving failed: ', 'Speichern fehlgeschlagen: ') + e;
      m.classList.add('err');
      return false;
    }
  }

  // Hands the typed values to the customer form, which opens the invoice after saving.
  function alleVelden(naOpenen) {
    if (!st || st.bezig) return;
    const r = record();
    const l = r._locaties[0];
    if (!l.Adres && !l.Postcode && !l.Plaats && l.Land === st.lookups.landStandaard) r._locaties = [];
    onthouden();
    dicht();
    zoekLeeg();
    if (window.KlantForm) KlantForm.open(null, { vooraf: r, daarna: id => factuurVoor(id, r) }).then(() => { if (typeof naOpenen === 'function') naOpenen(); });
  }

  function knoppen(aanzetten) { wrap.querySelectorAll('button').forEach(b => { b.disabled = !aanzetten; }); }

  function dicht() {
    klokWissen(pcKlok);
    const d = dlg;
    dlg = null;
    wrap = null;
    st = null;
    if (d) d.sluit();
  }

  function postcodeNu() {
    klokWissen(pcKlok);
    if (!st) return;
    const pc = veld('postcode').value;
    if (!KvkZoek.isPostcode(pc) || KvkZoek.landVanNaam(veld('land').value) !== 'NL') return;
    pcKlok = klokZetten(async () => {
      if (!st) return;
      const adresWasLeeg = !waarde('adres'), adresVoor = veld('adres').value;
      const a = await KvkZoek.postcode(pc, adresVoor, st.straat);
      if (!st || veld('postcode').value !== pc || !a) return;
      // Each answer by the shell's rule: never under the typing.
      const focus = document.activeElement === veld('postcode');
      if (a.plaats) opzoekVullen(veld('plaats'), a.plaats, { eerder: st.plaats, gezet: w => { st.plaats = w; } });
      if (a.adres !== null && a.adres !== undefined) opzoekVullen(veld('adres'), a.adres, { gevraagd: adresVoor, gezet: () => { st.straat = a.straat; } });
      if (adresWasLeeg && focus && document.activeElement === veld('postcode')) KvkZoek.cursorAchter(veld('adres'));
      if (a.postcode) opzoekVullen(veld('postcode'), a.postcode, { gevraagd: pc });
    }, 300);
  }

  // Ctrl+S and Enter in a field make the invoice; the dialog itself keeps Escape and Tab.
  function toets(e) {
    if (!st) return;
    const ctrl = e.ctrlKey || e.metaKey;
    if (ctrl && (e.key === 's' || e.key === 'S')) { e.preventDefault(); dlg.werk.opslaan(); return; }
    if (e.key === 'Enter' && !ctrl && e.target.tagName !== 'BUTTON') { e.preventDefault(); dlg.werk.opslaan(); return; }
    if ((ctrl && !['a', 'c', 'v', 'x', 'z', 'y'].includes(e.key.toLowerCase())) || /^F\d+$/.test(e.key)) e.preventDefault();
  }

  function teken() {
    const b = st.bedrijf;
    wrap.querySelectorAll('[data-soort]').forEach(k => k.classList.toggle('aan', Number(k.dataset.soort) === (b ? 1 : 0)));
    wrap.querySelector('.ks-naamlabel').textContent = (b ? t('Bedrijfsnaam', 'Company name', 'Firmenname') : t('Naam', 'Name', 'Name')) + ' *';
    wrap.querySelector('.ks-contact').hidden = !b;
    adresTip();
  }
  function adresTip() {
    veld('adres').placeholder = KvkZoek.adresTip(KvkZoek.landVanNaam(veld('land').value));
  }

  async function open() {
    if (wrap || st || anderDialoog()) return;
    let lookups;
    try { lookups = await api('klant_lookups', {}); } catch (e) { toast(String(e), 5000); return; }
    if (wrap || st || anderDialoog()) return;
    const landen = (lookups.landen || []).slice();
    const onthouden = lees('klantsnel.land');
    let land = onthouden && landen.includes(onthouden) ? onthouden : lookups.landStandaard || landen[0] || '';
    if (land && !landen.includes(land)) landen.unshift(land);
    const soort = lees('klantsnel.bedrijf');
    const bedrijf = soort === '1' ? true : soort === '0' ? false : Number((lookups.defaults || {}).IsBedrijf) === 1;
    st = { lookups, bedrijf, bezig: false, straat: '' };
    const fld = (n, label, type) => html`<div class="fld"><label>${label}</label><input data-v="${n}"${type ? html` type="${type}"` : ''}><div class="ks-m err" data-m="${n}" style="font-size:11px"></div></div>`;
    dlg = Dialoog.open({
      titel: t('Snel factureren', 'Quick invoice', 'Schnellrechnung'),
      klasse: 'klantsnel',
      inhoud: html`<div class="dlg-sub">${t('Maakt altijd een nieuwe klant aan, met alleen naam en adres; daarna meteen de factuur.', 'Always creates a new customer, with just name and address; then the invoice right away.', 'Legt immer einen neuen Kunden an, nur mit Name und Adresse; danach sofort die Rechnung.')}</div><div class="kf-soort" style="margin-bottom:10px"><button type="button" data-soort="1">${t('Bedrijf', 'Business', 'Firma')}</button><button type="button" data-soort="0">${t('Particulier', 'Private', 'Privat')}</button></div><div class="fld"><label class="ks-naamlabel"></label><input data-v="naam"><div class="ks-m err" data-m="naam" style="font-size:11px"></div></div><div class="ks-contact">${fld('contact', t('Naam contactpersoon', 'Contact name', 'Name Kontaktperson'))}</div><div class="frow"><div class="fld"><label>${t('Land', 'Country', 'Land')}</label><select data-v="land">${landen.map(l => html`<option${l === land ? ' selected' : ''}>${l}</option>`)}</select><div class="ks-m err" data-m="land" style="font-size:11px"></div></div>${fld('postcode', t('Postcode', 'Postcode', 'PLZ'))}${fld('plaats', t('Plaats', 'Town', 'Ort'))}</div>${fld('adres', t('Adres', 'Address', 'Adresse'))}${fld('email', t('E-mailadres (voor de factuur per e-mail)', 'Email address (for sending the invoice)', 'E-Mail-Adresse (für die Rechnung per E-Mail)'), 'email')}<div class="ks-melding muted"></div>`,
      knoppen: [
        { tekst: t('Alle velden…', 'All fields…', 'Alle Felder…'), klasse: 'ks-alle', actie: () => { alleVelden(); return false; } },
        { tekst: t('Annuleren', 'Cancel', 'Abbrechen'), annuleer: true, klasse: 'ks-annuleer' },
        { tekst: t('Factuur maken', 'Create invoice', 'Rechnung erstellen'), standaard: true, klasse: 'ks-maak', actie: d => { d.werk.opslaan(); return false; } },
      ],
      // The new customer is work until it is stored; the dialog then closes by itself.
      werk: { opslaan: maken },
      // Closed by Escape, the cross or Cancel while nothing is being saved: forget the form.
      bijSluiten: () => { if (dlg) { klokWissen(pcKlok); dlg = null; wrap = null; st = null; } },
    });
    wrap = dlg.element;
    wrap.addEventListener('click', e => {
      const soort = e.target.closest('[data-soort]');
      if (soort) { st.bedrijf = soort.dataset.soort === '1'; teken(); }
    });
    wrap.addEventListener('input', e => {
      const n = e.target.dataset.v;
      if (!n) return;
      const m = wrap.querySelector('[data-m="' + n + '"]');
      if (m) m.textContent = '';
      e.target.closest('.fld').classList.remove('fout');
      if (n === 'postcode') postcodeNu();
    });
    wrap.addEventListener('change', e => { if (e.target.dataset.v === 'land') { adresTip(); postcodeNu(); } });
    wrap.addEventListener('focusout', e => { if (e.target.dataset.v === 'postcode' && KvkZoek.landVanNaam(veld('land').value) === 'NL') e.target.value = KvkZoek.pcMooi(e.target.value); });
    dlg.body.addEventListener('keydown', toets);
    teken();
    veld('naam').focus();
  }

  return { open, isOpen: () => !!wrap };
})();
window.KlantSnel = KlantSnel;
