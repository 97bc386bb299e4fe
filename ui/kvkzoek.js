// Register and postcode search in forms: a suggestion list under a name field that searches
// the Dutch (KvK) or Belgian (KBO) register while the user types, and the completion of
// street and town from a complete Dutch postcode. Both go through the direct command `kvk`.
// Hits come from outside: every text of them is set as text, never as markup.
'use strict';

const KvkZoek = (() => {
  const css = document.createElement('style');
  css.textContent = `
.kvk-lijst { position: fixed; z-index: 75; background: var(--paneel); border: 1px solid var(--lijn); border-radius: var(--rond); box-shadow: var(--schaduw); max-height: 320px; overflow: auto; min-width: 320px; }
.kvk-lijst .rij { padding: 6px 10px; cursor: pointer; border-bottom: 1px solid var(--lijn); }
.kvk-lijst .rij.gekozen, .kvk-lijst .rij:hover { background: var(--focus); }
.kvk-lijst .rij small { display: block; color: var(--zacht); }
.kvk-lijst .tag { font-size: 11px; background: var(--focus); border-radius: 999px; padding: 0 6px; margin-left: 6px; }
.kvk-lijst .voet, .kvk-lijst .fout { padding: 6px 10px; font-size: 11px; color: var(--zacht); }
.kvk-lijst .fout { color: var(--gevaar); }
.kvk-bezig { font-size: 11px; color: var(--zacht); }
/* Just come: a press goes through to what the list covers (see tijden.rijp). */
.kvk-lijst.kvk-nieuw { pointer-events: none; }
`;
  document.head.appendChild(css);

  const call = (actie, args) => {
    if (!invoke) return Promise.reject(t('Dit werkt alleen in het programmavenster.', 'This only works in the program window.', 'Das geht nur im Programmfenster.'));
    return invoke('kvk', { actie, args, taal: TAAL });
  };

  function landVanNaam(naam) {
    const n = String(naam || '').trim().toLowerCase();
    if (n === 'nederland') return 'NL';
    if (n.startsWith('belgi')) return 'BE';
    return '';
  }
  const isPostcode = s => /^\s*[1-9][0-9]{3} ?[A-Za-z]{2}\s*$/.test(String(s || ''));
  function pcMooi(s) {
    const c = String(s || '').replace(/\s+/g, '').toUpperCase();
    return /^[0-9]{4}[A-Z]{2}$/.test(c) ? c.slice(0, 4) + ' ' + c.slice(4) : String(s || '').trim();
  }
  function cursorAchter(veld) {
    if (!veld) return;
    veld.focus();
    const n = veld.value.length;
    try { veld.setSelectionRange(n, n); } catch (e) { /* not a text field */ }
  }
  function adresTip(land, alternatief) {
    if (land !== 'NL') return '';
    return alternatief ? t('Of eerst de postcode: de straat komt vanzelf', 'Or postcode first: the street is filled in for you', 'Oder zuerst die PLZ: die Straße kommt automatisch')
      : t('Eerst de postcode: de straat komt vanzelf', 'Postcode first: the street is filled in for you', 'Zuerst die PLZ: die Straße kommt automatisch');
  }

  // A lone house number: digits, an optional letter, an optional addition after - or a blank.
  const LOS_NUMMER = /^\d+\s*[A-Za-z]?(?:[-\s]\S+)?$/;
  const NUMMER_ACHTERAAN = /(\d+)\s*[A-Za-z]?(?:[-\s]\S+)?$/;

  async function postcode(pc, adres, eerderStraat) {
    const a = String(adres || '').trim();
    const m = NUMMER_ACHTERAAN.exec(a);
    let antwoord;
    try {
      antwoord = await call('postcode', { postcode: pc, huisnummer: m ? m[1] : '' });
    } catch (e) {
      return null;
    }
    if (!antwoord) return null;
    let nieuw = null;
    const straat = antwoord.straat || '';
    if (straat) {
      if (a === '') nieuw = straat + ' ';
      else if (LOS_NUMMER.test(a)) nieuw = straat + ' ' + a;
      else if (eerderStraat && eerderStraat !== straat && a.startsWith(eerderStraat)) nieuw = straat + a.slice(eerderStraat.length);
    }
    return { postcode: antwoord.postcode, straat: antwoord.straat, plaats: antwoord.plaats, adres: nieuw };
  }
  // Whether a lookup may fill a field that holds `nu`: only when it is empty or holds what the
  // lookup put there itself (`eerder`), never over what the user typed (the shell's rule).
  const magVullen = (nu, eerder) => opzoekMagVullen(nu, eerder);

  // A list that opens while the pointer is on its way to a field under it (the next field of
  // the form) would take the press meant for that field and fill the form with a company: for
  // this long after it came, a press goes through the list to what it covers, and closes it.
  // (A screen test holds a list that long whatever the speed of its machine: `KvkZoek.tijden.rijp`.)
  const tijden = { rijp: 500 };

  // Which fields a chosen hit fills. Each field the hit proposes, {sleutel, naam, nu (what the
  // field holds), nieuw (the hit's value), zoekveld (the user searched with it)}, is written
  // when it is empty, holds what an earlier choice of the list wrote there (`eerder`), or is the
  // field the user searched with; one that holds the hit's value already stays; one the user
  // typed otherwise is asked about before it is written over. A hit without a value for a
  // field leaves it as it is, unless the list itself filled it. Answers {vullen: {sleutel:
  // value}, vragen: [field…]}.
  function vullingKiezen(voorstel, eerder = {}) {
    const vullen = {}, vragen = [];
    for (const v of voorstel) {
      const nu = String(v.nu ?? ''), nieuw = String(v.nieuw ?? '');
      const eigen = opzoekMagVullen(nu, eerder[v.sleutel]);
      if (nu.trim() === nieuw.trim() || (!nieuw.trim() && !(eigen && nu.trim()))) continue;
      if (v.zoekveld || eigen) vullen[v.sleutel] = nieuw;
      else vragen.push(v);
    }
    return { vullen, vragen };
  }
  // The question before a choice writes over what the user typed: the fields with what they
  // hold and what would come. The answer that keeps what was typed ("Alleen lege velden") is
  // the shell's keeping answer, with the focus, as Escape and a click beside it; true to
  // replace them.
  function vervangenVragen(naam, vragen) {
    const regels = vragen.map(v => v.naam + ': “' + String(v.nu).trim() + '” → “' + String(v.nieuw).trim() + '”').join('\n');
    return weggooiVraag(t('Gegevens uit het register', 'Details from the register', 'Daten aus dem Register'), {
      tekst: t('Je typte hier al andere gegevens dan die van {n} in het register:\n{r}\nDeze velden vervangen?',
        'You already typed other details here than those of {n} in the register:\n{r}\nReplace these fields?',
        'Sie haben hier bereits andere Daten eingegeben als die von {n} im Register:\n{r}\nDiese Felder ersetzen?', { n: naam || '', r: regels }),
      ja: t('Vervangen', 'Replace', 'Ersetzen'),
      nee: t('Alleen lege velden', 'Empty fields only', 'Nur leere Felder'),
    });
  }

  // A chosen hit into the form of list options `o`: what the user typed is written over only
  // when asked; `eerder` keeps what the list wrote, by field.
  async function hitVullen(o, eerder, hit, veld, melden) {
    if (typeof o.velden !== 'function') { o.vul(hit, melden); return; }
    const keuze = vullingKiezen(o.velden(hit, veld), eerder);
    if (keuze.vragen.length && await vervangenVragen(hit.naam, keuze.vragen)) {
      for (const v of keuze.vragen) keuze.vullen[v.sleutel] = String(v.nieuw ?? '');
    }
    if (!o.actief()) return;
    Object.assign(eerder, keuze.vullen);
    o.vul(hit, melden, keuze.vullen);
  }

  // One hit of the list: the name, a head office tag, the address and the register number;
  // a press chooses it (without taking the focus from the field).
  function hitRij(h, land, kies) {
    const rij = document.createElement('div');
    rij.className = 'rij';
    const b = document.createElement('b');
    b.textContent = h.naam;
    rij.append(b);
    if (h.hoofdvestiging) {
      const tag = document.createElement('span');
      tag.className = 'tag';
      tag.textContent = t('hoofdvestiging', 'head office', 'Hauptniederlassung');
      rij.append(tag);
    }
    const adres = [[h.straat, h.huisnummer].filter(Boolean).join(' '), [h.postcode, h.plaats].filter(Boolean).join(' ')].filter(Boolean).join(', ');
    let regel = adres;
    if (h.nummer) regel += (adres ? ' · ' : '') + (land === 'BE' ? 'KBO' : t('KvK', 'CoC', 'KvK')) + ' ' + h.nummer;
    const small = document.createElement('small');
    small.textContent = regel;
    rij.append(small);
    rij.addEventListener('mousedown', e => { e.preventDefault(); kies(); });
    return rij;
  }

  // The list under `veld`: a failure's text or the rows, and the footer.
  function lijstElement(veld, fout, rijen, voet) {
    const el = document.createElement('div');
    el.className = 'kvk-lijst';
    const r = veld.getBoundingClientRect();
    el.style.left = r.left + 'px';
    el.style.top = r.bottom + 2 + 'px';
    el.style.width = Math.max(r.width, 320) + 'px';
    const regel = (klasse, tekst) => { const d = document.createElement('div'); d.className = klasse; d.textContent = tekst; return d; };
    if (fout) el.append(regel('fout', fout));
    else el.append(...rijen);
    if (voet) el.append(regel('voet', voet));
    return el;
  }

  function lijst(opties) {
    const o = Object.assign({
      land: () => '',
      actief: () => true,
      zoekterm: veld => { const s = veld.value.trim(); return s.length >= 4 ? s : ''; },
      voet: () => '',
      vul: () => {},
      // The fields a choice would fill (see vullingKiezen), of the hit and the field searched
      // with; with it, `vul(hit, melden, waarden)` gets the values to write.
      velden: null,
      gekozen: null,
    }, opties || {});
    let open = null;      // {el, veld, hits, keuze}
    let klok = null;
    let teller = 0;
    let gekozenTeksten = [];
    const eerder = {};    // what the choices of the list wrote, by field

    function sluit() {
      if (open) { klokWissen(open.rijp); open.el.remove(); open = null; }
    }
    function nogDaar(veld) {
      return o.actief() && veld.isConnected && document.activeElement === veld;
    }
    function toon(veld, land, hits, fout) {
      sluit();
      if (!fout && (!hits || !hits.length)) return;
      const el = lijstElement(veld, fout, (hits || []).map((h, i) => hitRij(h, land, () => kies(i))), o.voet(land));
      // Inside an open dialog (the customer form) the list must stand in that dialog's layer.
      const boven = typeof Dialoog !== 'undefined' && Dialoog.boven();
      el.classList.add('kvk-nieuw');
      (boven ? boven.element : document.body).append(el);
      open = { el, veld, hits: hits || [], keuze: -1, land, rijp: klokZetten(() => el.classList.remove('kvk-nieuw'), tijden.rijp) };
    }
    function markeer() {
      if (!open) return;
      [...open.el.querySelectorAll('.rij')].forEach((r, i) => r.classList.toggle('gekozen', i === open.keuze));
    }

    function typ(veld) {
      klokWissen(klok);
      klok = klokZetten(async () => {
        if (!nogDaar(veld)) return;
        const land = o.land();
        const term = o.zoekterm(veld, land);
        if (!term || (land !== 'NL' && land !== 'BE') || gekozenTeksten.includes(term)) { sluit(); return; }
        const mijn = ++teller;
        let hits = [], fout = '';
        try { hits = await call('zoeken', { land, naam: term }); } catch (e) { fout = String(e && e.message ? e.message : e); }
        if (mijn !== teller || !nogDaar(veld)) return;
        toon(veld, land, hits, fout);
      }, 600);
    }

    async function kies(i) {
      if (!open) return;
      const hit = Object.assign({}, open.hits[i]);
      const veld = open.veld;
      sluit();
      klokWissen(klok);
      ++teller;
      gekozenTeksten = [hit.naam, hit.nummer].filter(Boolean);
      if (typeof o.gekozen === 'function') o.gekozen(hit, veld);
      if (hit.land === 'NL' && hit.vestigingsnummer) {
        const bezig = document.createElement('div');
        bezig.className = 'kvk-bezig';
        bezig.textContent = t('Adres ophalen bij de KvK…', 'Fetching the address from the CoC…', 'Adresse wird bei der KvK abgerufen…');
        veld.insertAdjacentElement('afterend', bezig);
        try {
          const v = await call('vestiging', { vestigingsnummer: hit.vestigingsnummer });
          for (const k of ['nummer', 'straat', 'huisnummer', 'postcode', 'plaats', 'website']) if (v && v[k]) hit[k] = v[k];
        } catch (e) {
          bezig.remove();
          if (!o.actief()) return;
          await vullen(hit, veld, false);
          toast(t('Het adres kon niet worden opgehaald: {e}', 'The address could not be fetched: {e}', 'Die Adresse konnte nicht abgerufen werden: {e}',
            { e: String(e && e.message ? e.message : e) }), 6000);
          return;
        }
        bezig.remove();
      }
      if (!o.actief()) return;
      await vullen(hit, veld, true);
    }
    const vullen = (hit, veld, melden) => hitVullen(o, eerder, hit, veld, melden);

    function toets(e) {
      if (!open || e.target !== open.veld) return false;
      const n = open.hits.length;
      if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        if (!n) return false;
        e.preventDefault();
        open.keuze = e.key === 'ArrowDown' ? (open.keuze + 1) % n : (open.keuze <= 0 ? n - 1 : open.keuze - 1);
        markeer();
        return true;
      }
      if (e.key === 'Enter' && open.keuze >= 0) { e.preventDefault(); kies(open.keuze); return true; }
      if (e.key === 'Escape') { e.preventDefault(); e.stopPropagation(); sluit(); return true; }
      if (e.key === 'Enter' || e.key === 'Tab') { sluit(); return false; }
      return false;
    }
    function focusUit() { sluit(); }
    function reset() { sluit(); klokWissen(klok); ++teller; gekozenTeksten = []; for (const k of Object.keys(eerder)) delete eerder[k]; }
    return { typ, sluit, toets, focusUit, reset };
  }

  return { call, lijst, postcode, magVullen, vullingKiezen, tijden, isPostcode, pcMooi, landVanNaam, cursorAchter, adresTip };
})();
window.KvkZoek = KvkZoek;
