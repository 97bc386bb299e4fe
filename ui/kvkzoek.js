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

  function lijst(opties) {
    const o = Object.assign({
      land: () => '',
      actief: () => true,
      zoekterm: veld => { const s = veld.value.trim(); return s.length >= 4 ? s : ''; },
      voet: () => '',
      vul: () => {},
      gekozen: null,
    }, opties || {});
    let open = null;      // {el, veld, hits, keuze}
    let klok = null;
    let teller = 0;
    let gekozenTeksten = [];

    function sluit() {
      if (open) { open.el.remove(); open = null; }
    }
    function nogDaar(veld) {
      return o.actief() && veld.isConnected && document.activeElement === veld;
    }
    function toon(veld, land, hits, fout) {
      sluit();
      if (!fout && (!hits || !hits.length)) return;
      const el = document.createElement('div');
      el.className = 'kvk-lijst';
      const r = veld.getBoundingClientRect();
      el.style.left = r.left + 'px';
      el.style.top = r.bottom + 2 + 'px';
      el.style.width = Math.max(r.width, 320) + 'px';
      if (fout) {
        const f = document.createElement('div');
        f.className = 'fout';
        f.textContent = fout;
        el.append(f);
      } else {
        hits.forEach((h, i) => el.append(hitRij(h, land, () => kies(i))));
      }
      const voet = o.voet(land);
      if (voet) {
        const v = document.createElement('div');
        v.className = 'voet';
        v.textContent = voet;
        el.append(v);
      }
      // Inside an open dialog (the customer form) the list must stand in that dialog's layer.
      const boven = window.Dialoog && Dialoog.boven();
      (boven ? boven.element : document.body).append(el);
      open = { el, veld, hits: hits || [], keuze: -1, land };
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
          o.vul(hit, false);
          toast(t('Het adres kon niet worden opgehaald: {e}', 'The address could not be fetched: {e}', 'Die Adresse konnte nicht abgerufen werden: {e}',
            { e: String(e && e.message ? e.message : e) }), 6000);
          return;
        }
        bezig.remove();
      }
      if (!o.actief()) return;
      o.vul(hit, true);
    }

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
    function reset() { sluit(); klokWissen(klok); ++teller; gekozenTeksten = []; }
    return { typ, sluit, toets, focusUit, reset };
  }

  return { call, lijst, postcode, magVullen, isPostcode, pcMooi, landVanNaam, cursorAchter, adresTip };
})();
window.KvkZoek = KvkZoek;
