// The calendar print: the items of the agenda view for a period as one self-contained HTML
// document for A4 paper (a page per day, per week or per month, or one flowing list), which
// the direct command agenda_pdf turns into a PDF. A pure function of its input, the screen
// language and the clock: no state, no request, no failure. Every length is computed here,
// in mm; nothing is measured in the browser. The calendar screen uses `indelen` for its own
// week view.
'use strict';

const AgendaAfdruk = (() => {
  const STANDAARD = Object.freeze({
    uurVan: 7, uurTot: 19, ruimer: true, weekend: true, notities: true, notitievak: false, kalender: true, leeg: false,
    richting: Object.freeze({ dag: 'staand', week: 'liggend', maand: 'liggend', lijst: 'staand' }),
  });
  // The page area: A4 less the page margins and 2 mm of slack, so that no empty page slips in.
  const VLAK = { staand: { b: 190, h: 273 }, liggend: { b: 277, h: 186 } };
  const GOOT = 12;          // hour-grid gutter
  const MIN_BLOK = 3.4;     // smallest block in the hour grid
  const RUIMTE = 0.3;       // free below a block
  const REGEL = 3.1;        // line height that counts a block's lines
  const KORTST = 1 / 3;     // shortest item in the hour grid, in hours
  const SMAL = 24;          // a column share under this shows only the start time
  const DAG_MS = 86400000;
  const KLEUREN = {
    afspraken: ['#e6effa', '#1f5ea8'],
    vervaldata: ['#fdf0d9', '#c27a00'],
    verjaardagen: ['#f7e9f4', '#9b3d8a'],
    google: ['#e8f0fe', '#1a73e8'],
    verlopen: ['#fde7e5', '#b42318'],
  };

  // ---- dates (local time) -------------------------------------------------------------
  const middernacht = d => new Date(d.getFullYear(), d.getMonth(), d.getDate());
  const plusDagen = (d, n) => new Date(d.getFullYear(), d.getMonth(), d.getDate() + n);
  const maandagVan = d => plusDagen(middernacht(d), -((d.getDay() + 6) % 7));
  const zelfdeDag = (a, b) => a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
  // A local date from a Date or a text YYYY-MM-DD (with an optional THH:MM).
  function lokaal(v) {
    if (v instanceof Date) return new Date(v.getTime());
    const m = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2}))?/.exec(String(v ?? ''));
    if (!m) return null;
    return new Date(+m[1], +m[2] - 1, +m[3], m[4] ? +m[4] : 0, m[5] ? +m[5] : 0);
  }
  // ISO 8601 week number and the year of its Thursday.
  function isoWeek(d) {
    const don = plusDagen(maandagVan(d), 3);
    const jan4 = new Date(don.getFullYear(), 0, 4);
    return { week: 1 + Math.round((middernacht(don) - maandagVan(jan4)) / (7 * DAG_MS)), jaar: don.getFullYear() };
  }
  // The clock hour of x on the day that begins at `m0` (0 before it, 24 from the next midnight).
  function uurOp(x, m0, m1) {
    if (x <= m0) return 0;
    if (x >= m1) return 24;
    return x.getHours() + x.getMinutes() / 60;
  }
  // The last day an item touches (its end is exclusive).
  const laatsteDag = it => middernacht(new Date(Math.max(it.e.getTime() - 1, it.b.getTime())));

  // ---- texts ----------------------------------------------------------------------------
  const tijd = d => pad(d.getHours()) + ':' + pad(d.getMinutes());
  const datum = d => pad(d.getDate()) + '-' + pad(d.getMonth() + 1) + '-' + d.getFullYear();
  const kortDatum = d => DAGNAMEN_KORT[d.getDay()] + ' ' + datum(d);
  const hoofd = s => (s ? s.charAt(0).toLocaleUpperCase(LOCALE) + s.slice(1) : s);
  const dagNr = d => d.getDate() + (TAAL === 'de' ? '.' : '');
  function langeDatum(d) {
    return DAGNAMEN[d.getDay()] + (TAAL === 'de' ? ', ' : ' ') + dagNr(d) + ' ' + MAANDNAMEN[d.getMonth()] + ' ' + d.getFullYear();
  }
  function periodeTekst(van, tot) {
    const vol = d => dagNr(d) + ' ' + MAANDNAMEN[d.getMonth()] + ' ' + d.getFullYear();
    if (zelfdeDag(van, tot)) return vol(van);
    if (van.getFullYear() !== tot.getFullYear()) return vol(van) + ' – ' + vol(tot);
    if (van.getMonth() !== tot.getMonth()) return dagNr(van) + ' ' + MAANDNAMEN[van.getMonth()] + ' – ' + vol(tot);
    return dagNr(van) + ' – ' + vol(tot);
  }
  const TITEL = () => t('Agenda', 'Calendar', 'Kalender');
  const _bedrag = getalFormaat('nl-NL', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  function bedrag(it) {
    const v = it.valuta && it.valuta !== 'EUR' ? String(it.valuta) + ' ' : '€ ';
    return v + _bedrag.format(Number(it.bedrag) || 0);
  }
  // The item's text, its extra line and its note.
  function itemTekst(it) {
    if (it.agenda === 'vervaldata') return (it.titel ?? '') + ' · ' + (it.klant ?? '');
    if (it.agenda === 'verjaardagen') return (it.titel ?? '') + ' (' + (it.leeftijd ?? '') + ')';
    return it.titel ? String(it.titel) : t('(zonder onderwerp)', '(no subject)', '(ohne Betreff)');
  }
  function extraRegel(it) {
    if (it.agenda === 'vervaldata') {
      const offerte = Number(it.cardType) === 1;
      const delen = [(offerte ? t('Bedrag', 'Amount', 'Betrag') : t('Openstaand', 'Outstanding', 'Offen')) + ' ' + bedrag(it)];
      if (it.verlopen) delen.push(offerte ? t('verlopen', 'expired', 'abgelaufen') : t('te laat', 'overdue', 'überfällig'));
      return delen.join(' · ');
    }
    if (it.agenda === 'verjaardagen') return '';
    const delen = [];
    if (it.locatie) delen.push(String(it.locatie));
    if (it.herhaling) delen.push('↻ ' + it.herhaling);
    if (it.agenda === 'google' && it.agendaNaam) delen.push('Google: ' + it.agendaNaam);
    return delen.join(' · ');
  }
  function notitie(it) {
    if (it.agenda !== 'afspraken' && it.agenda !== 'google' && it.agenda !== undefined) return '';
    return it.notitie ? String(it.notitie).trim() : '';
  }

  // ---- colours ---------------------------------------------------------------------------
  const hex2 = n => Math.max(0, Math.min(255, Math.round(n))).toString(16).padStart(2, '0');
  function kleuren(it) {
    const eigen = (it.agenda === 'afspraken' || it.agenda === 'google' || !KLEUREN[it.agenda]) &&
      typeof it.kleur === 'string' && /^#[0-9a-fA-F]{6}$/.test(it.kleur);
    if (eigen) {
      const c = [1, 3, 5].map(i => parseInt(it.kleur.slice(i, i + 2), 16));
      return ['#' + c.map(x => hex2(0.45 * x + 0.55 * 255)).join(''), '#' + c.map(x => hex2(0.75 * x)).join('')];
    }
    if (it.agenda === 'vervaldata' && it.verlopen) return KLEUREN.verlopen;
    return KLEUREN[it.agenda] || KLEUREN.afspraken;
  }
  const kleurStijl = it => { const k = kleuren(it); return '--a:' + k[0] + ';--b:' + k[1]; };

  // ---- numbers into CSS --------------------------------------------------------------------
  const rond = (x, n) => { const f = 10 ** n; return String(Math.round(x * f) / f); };
  const mm = x => rond(x, 2) + 'mm';
  const pct = x => rond(x, 3) + '%';

  // ---- the items -------------------------------------------------------------------------------
  // The display fields as the calendar screen adds them, where an item does not bring them.
  function voorbereid(it) {
    if (it && it.b instanceof Date && it.e instanceof Date && typeof it.balk === 'boolean') return it;
    const b = lokaal(it.start) || new Date(0);
    let e = it.eind ? lokaal(it.eind) : null;
    if (!e) e = plusDagen(b, 1);
    if (e <= b) e = it.heleDag ? plusDagen(b, 1) : new Date(b.getTime() + 15 * 60000);
    return Object.assign({}, it, { b, e, balk: !!it.heleDag || e - b >= DAG_MS });
  }
  function sorteer(items) {
    return items.map(voorbereid).sort((x, y) => (y.balk - x.balk) || (x.b - y.b) || (y.e - x.e));
  }
  const raakt = (it, m0, m1) => it.b < m1 && it.e > m0;

  // ---- overlap layout ----------------------------------------------------------------------------
  // Blocks {item, s, e} in hours on one day, placed in columns per group of overlapping ones.
  function plaats(blokken, H, kleinst, ruimte) {
    const volgorde = blokken.slice().sort((x, y) => (x.s - y.s) || (y.e - x.e));
    let groep = [], kolommen = [], groepEind = -Infinity;
    const sluit = () => { for (const g of groep) { g.kolommen = kolommen.length; } groep = []; kolommen = []; };
    for (const blok of volgorde) {
      if (groep.length && blok.s >= groepEind) { sluit(); groepEind = -Infinity; }
      let k = kolommen.findIndex(eind => eind <= blok.s);
      if (k < 0) { k = kolommen.length; kolommen.push(0); }
      kolommen[k] = blok.e;
      blok.kolom = k;
      groep.push(blok);
      groepEind = Math.max(groepEind, blok.e);
    }
    sluit();
    for (const blok of blokken) {
      blok.top = blok.s * H;
      blok.hoogte = Math.max(kleinst, (blok.e - blok.s) * H - ruimte);
      blok.breedte = 100 / blok.kolommen;
      blok.links = blok.kolom * blok.breedte;
    }
    return blokken;
  }
  // One placed block per item (in the order given) for the day `dag`: {item, start, eind (hours
  // of the day), top, hoogte (hour height H), links, breedte (% of the column), kolom, kolommen}.
  function indelen(items, dag, H, kleinst = MIN_BLOK, ruimte = RUIMTE) {
    const m0 = middernacht(lokaal(dag)), m1 = plusDagen(m0, 1);
    const blokken = (items || []).map(it => {
      const v = voorbereid(it);
      const s = uurOp(v.b, m0, m1);
      return { item: it, s, e: Math.max(Math.min(uurOp(v.e, m0, m1), 24), s + KORTST) };
    });
    return plaats(blokken, H, kleinst, ruimte).map(b => ({
      item: b.item, start: b.s, eind: b.e, top: b.top, hoogte: b.hoogte, links: b.links, breedte: b.breedte, kolom: b.kolom, kolommen: b.kolommen,
    }));
  }

  // ---- pieces of a page --------------------------------------------------------------------------
  function kop(titel, sub, kalenders) {
    return '<div class="kop' + (kalenders ? ' metkal' : '') + '"><div class="kt"><span class="titel">' + esc(titel) +
      '</span>' + (sub ? '<span class="sub">' + esc(sub) + '</span>' : '') + '</div>' +
      (kalenders ? '<div class="kals">' + kalenders + '</div>' : '') + '</div>';
  }
  function kleineMaand(jaar, maand, gemerkt) {
    const eerste = new Date(jaar, maand, 1);
    const start = maandagVan(eerste);
    let s = '<div class="km"><div class="kmt">' + esc(hoofd(MAANDNAMEN[maand]) + ' ' + eerste.getFullYear()) + '</div><div class="kmr">';
    for (let i = 1; i <= 7; ++i) s += '<span class="kmd">' + esc(DAGNAMEN_KORT[i % 7].slice(0, 2)) + '</span>';
    for (let i = 0; i < 42; ++i) {
      const d = plusDagen(start, i);
      if (d.getMonth() !== eerste.getMonth()) { s += '<span></span>'; continue; }
      s += '<span' + (gemerkt(d) ? ' class="mk"' : '') + '>' + d.getDate() + '</span>';
    }
    return s + '</div></div>';
  }
  function kalenders(eerste, tweede, gemerkt) {
    return kleineMaand(eerste.getFullYear(), eerste.getMonth(), gemerkt) + kleineMaand(tweede.getFullYear(), tweede.getMonth(), gemerkt);
  }
  const vlakKop = o => (o.kalender ? 22 : 10);

  // The hours of the grid for the timed items of the days.
  function uren(dagen, tijden, o) {
    let u0 = o.uurVan, u1 = o.uurTot;
    if (o.ruimer) {
      for (const d of dagen) {
        const m0 = middernacht(d), m1 = plusDagen(m0, 1);
        for (const it of tijden) {
          if (!raakt(it, m0, m1)) continue;
          const s = it.b < m0 ? 0 : uurOp(it.b, m0, m1);
          const e = Math.max(uurOp(it.e, m0, m1), s + 0.25);
          u0 = Math.min(u0, Math.floor(s));
          u1 = Math.max(u1, Math.ceil(e));
        }
      }
    }
    u0 = Math.max(0, Math.min(24, u0));
    u1 = Math.max(0, Math.min(24, u1));
    if (u1 < u0 + 1) u1 = Math.min(24, u0 + 1);
    if (u1 < u0 + 1) u0 = u1 - 1;
    return [u0, u1];
  }

  // A time with the short day name when it lies on another day than `dag`.
  const tijdOp = (x, m0) => (zelfdeDag(x, m0) ? '' : DAGNAMEN_KORT[x.getDay()] + ' ') + tijd(x);

  // The hour grid: `dagen` as columns of the width `W` (gutter included) and height `G`.
  function raster(dagen, tijden, o, W, G) {
    const [u0, u1] = uren(dagen, tijden, o);
    const H = G / (u1 - u0);
    const kolB = (W - GOOT) / dagen.length;
    let s = '<div class="raster" style="width:' + mm(W) + ';height:' + mm(G) + '"><div class="goot">';
    for (let u = u0; u < u1; ++u) {
      s += '<div class="uur' + (u === u0 ? ' eerst' : '') + '" style="top:' + mm((u - u0) * H) + '">' + pad(u) + ':00</div>';
    }
    s += '</div><div class="lijnen">';
    for (let u = u0; u < u1; ++u) {
      if (u > u0) s += '<div class="lu" style="top:' + mm((u - u0) * H) + '"></div>';
      s += '<div class="lh" style="top:' + mm((u - u0 + 0.5) * H) + '"></div>';
    }
    s += '</div>';
    dagen.forEach((d, i) => {
      const m0 = middernacht(d), m1 = plusDagen(m0, 1);
      const blokken = [];
      for (const it of tijden) {
        if (!raakt(it, m0, m1)) continue;
        const echtS = uurOp(it.b, m0, m1), echtE = uurOp(it.e, m0, m1);
        let bs = echtS, be = echtE;
        if (bs < u0) bs = u0;
        if (bs > u1 - KORTST) bs = u1 - KORTST;
        if (be > u1) be = u1;
        if (be < bs) be = bs;
        blokken.push({ item: it, s: bs, e: Math.max(Math.min(be, 24), bs + KORTST), echtS, echtE, m0, m1 });
      }
      plaats(blokken, H, MIN_BLOK, RUIMTE);
      const weekend = d.getDay() === 0 || d.getDay() === 6;
      s += '<div class="kol' + (weekend ? ' wk' : '') + (i === 0 ? ' k0' : '') + '" style="left:' + mm(GOOT + i * kolB) + ';width:' + mm(kolB) + '">';
      for (const b of blokken) s += blok(b, u0, u1, H, G, kolB, o);
      s += '</div>';
    });
    return s + '<div class="rand"></div></div>';
  }
  function blok(b, u0, u1, H, G, kolB, o) {
    const it = b.item;
    const top = b.top - u0 * H;
    const h = Math.min(b.hoogte, G - top);
    const regels = Math.floor((h - 0.6) / REGEL);
    const aandeel = kolB * b.breedte / 100;
    const smal = aandeel < SMAL;
    const merk = b.echtE <= u0 ? '▲ ' : (b.echtS >= u1 ? '▼ ' : '');
    const van = tijdOp(it.b, b.m0), totT = tijdOp(it.e, b.m0);
    let s = '<div class="blok" style="' + kleurStijl(it) + ';top:' + mm(top) + ';height:' + mm(h) +
      ';left:calc(' + pct(b.links) + ' + 0.25mm);width:calc(' + pct(b.breedte) + ' - 0.5mm)">';
    if (regels < 2) {
      s += '<div class="laag"><span class="bt">' + esc(merk + van) + '</span><b>' + esc(itemTekst(it)) + '</b></div>';
    } else {
      const titelRegels = Math.max(1, Math.min(3, regels - 1));
      s += '<div class="bk" style="-webkit-line-clamp:' + titelRegels + ';max-height:' + mm(titelRegels * REGEL) + '">' + esc(itemTekst(it)) + '</div>';
      let regel = merk + van + (smal ? '' : ' – ' + totT);
      const extra = extraRegel(it);
      if (o.notities && !smal && extra) regel += ' · ' + extra;
      s += '<div class="bt">' + esc(regel) + '</div>';
      const n = notitie(it);
      if (o.notities && regels >= 4 && n) s += '<div class="bn">' + esc(n) + '</div>';
    }
    return s + '</div>';
  }

  // Bars over the columns `dagen` (left edge `x0`, column width `kolB`): the lanes, drawn
  // from `top` with lanes of `h`. Answers {html, nodig (lanes), getoond, verborgen per column,
  // hoogste shown lane per column}.
  function balken(dagen, items, x0, kolB, top, h, M, maand) {
    const grenzen = dagen.map(d => [middernacht(d), plusDagen(middernacht(d), 1)]);
    const lijst = [];
    for (const it of items) {
      let a = -1, z = -1;
      grenzen.forEach(([m0, m1], i) => { if (raakt(it, m0, m1)) { if (a < 0) a = i; z = i; } });
      if (a >= 0) lijst.push({ it, a, z });
    }
    lijst.sort((x, y) => (x.a - y.a) || ((y.z - y.a) - (x.z - x.a)) || (!!y.it.heleDag - !!x.it.heleDag) || (x.it.b - y.it.b));
    const banen = [];
    for (const l of lijst) {
      let k = banen.findIndex(z => z < l.a);
      if (k < 0) { k = banen.length; banen.push(0); }
      banen[k] = l.z;
      l.baan = k;
    }
    const getoond = maand ? Math.min(banen.length, Math.max(0, M - 1)) : (banen.length <= M ? banen.length : M - 1);
    const verborgen = dagen.map(() => 0);
    const hoogste = dagen.map(() => 0);
    let s = '';
    for (const l of lijst) {
      if (l.baan >= getoond) {
        for (let i = l.a; i <= l.z; ++i) verborgen[i]++;
        continue;
      }
      for (let i = l.a; i <= l.z; ++i) hoogste[i] = Math.max(hoogste[i], l.baan + 1);
      const it = l.it;
      const eerder = it.b < grenzen[l.a][0];
      const later = it.e > grenzen[l.z][1];
      s += '<div class="chip balk' + (eerder ? ' voor' : '') + (later ? ' na' : '') + '" style="' + kleurStijl(it) +
        ';left:' + mm(x0 + l.a * kolB + 0.3) + ';width:' + mm((l.z - l.a + 1) * kolB - 0.6) + ';top:' + mm(top + l.baan * h) + '">' +
        (eerder ? '◂ ' : '') + (!it.heleDag && !eerder ? '<span class="ct">' + esc(tijd(it.b)) + '</span> ' : '') +
        esc(itemTekst(it)) + (later ? '<span class="pijl">▸</span>' : '') + '</div>';
    }
    return { html: s, nodig: banen.length, getoond, verborgen, hoogste };
  }
  function meer(n) { return t('+ {n} meer', '+ {n} more', '+ {n} weitere', { n }); }

  // The bar strip of a day or week page: its markup and height (0 without bars).
  function strook(dagen, balkItems, W, M, h) {
    const kolB = (W - GOOT) / dagen.length;
    const r = balken(dagen, balkItems, GOOT, kolB, 0.7, h, M, false);
    if (!r.nodig) return { html: '', hoogte: 0 };
    const hoogte = Math.min(r.nodig, M) * h + 1.4;
    let s = '<div class="strook" style="width:' + mm(W) + ';height:' + mm(hoogte) + '"><div class="slabel">' +
      esc(t('hele dag', 'all day', 'ganztägig')) + '</div>';
    dagen.forEach((d, i) => {
      const wk = d.getDay() === 0 || d.getDay() === 6;
      s += '<div class="skol' + (wk ? ' wk' : '') + (i === 0 ? ' k0' : '') + '" style="left:' + mm(GOOT + i * kolB) + ';width:' + mm(kolB) + '"></div>';
    });
    s += r.html;
    r.verborgen.forEach((n, i) => {
      if (n > 0) s += '<div class="meer" style="left:' + mm(GOOT + i * kolB) + ';width:' + mm(kolB) + ';top:' + mm(0.7 + r.getoond * h) + '">' + esc(meer(n)) + '</div>';
    });
    return { html: s + '</div>', hoogte };
  }

  // ---- the pages -------------------------------------------------------------------------------
  function dagPagina(d, items, o, vlak) {
    const balkItems = items.filter(it => it.balk);
    const tijden = items.filter(it => !it.balk);
    const kopH = vlakKop(o);
    const kal = o.kalender ? kalenders(d, new Date(d.getFullYear(), d.getMonth() + 1, 1), x => zelfdeDag(x, d)) : '';
    const breed = o.notitievak ? Math.round(vlak.b * 0.64) : vlak.b;
    const st = strook([d], balkItems, breed, 6, 4);
    const G = vlak.h - kopH - st.hoogte - 1;
    let s = kop(hoofd(langeDatum(d)), t('week {n}', 'week {n}', 'KW {n}', { n: isoWeek(d).week }), kal);
    s += '<div class="rij"><div style="flex:none;width:' + mm(breed) + '">' + st.html + raster([d], tijden, o, breed, G) + '</div>';
    if (o.notitievak) {
      s += '<div class="nvak" style="width:' + mm(vlak.b - breed - 3) + ';height:' + mm(st.hoogte + G) + '"><div class="nt">' +
        esc(t('Notities', 'Notes', 'Notizen')) + '</div><div class="nl">';
      for (let y = 7; y < st.hoogte + G - 8; y += 7) s += '<div style="top:' + mm(y) + '"></div>';
      s += '</div></div>';
    }
    return s + '</div>';
  }
  function weekPagina(ma, items, o, vlak) {
    const dagen = [];
    for (let i = 0; i < (o.weekend ? 7 : 5); ++i) dagen.push(plusDagen(ma, i));
    const kopH = vlakKop(o);
    const kal = o.kalender ? kalenders(ma, new Date(ma.getFullYear(), ma.getMonth() + 1, 1), x => x >= ma && x < plusDagen(ma, 7)) : '';
    let s = kop(t('Week {n}', 'Week {n}', 'KW {n}', { n: isoWeek(ma).week }), periodeTekst(ma, plusDagen(ma, 6)), kal);
    const kolB = (vlak.b - GOOT) / dagen.length;
    s += '<div class="dnamen" style="width:' + mm(vlak.b) + '">';
    dagen.forEach((d, i) => {
      const wk = d.getDay() === 0 || d.getDay() === 6;
      s += '<div class="dn' + (wk ? ' wk' : '') + '" style="left:' + mm(GOOT + i * kolB) + ';width:' + mm(kolB) + '"><span class="dnr">' +
        d.getDate() + '</span> ' + esc(DAGNAMEN[d.getDay()]) + '</div>';
    });
    s += '</div>';
    const st = strook(dagen, items.filter(it => it.balk), vlak.b, 4, 3.9);
    const G = vlak.h - (kopH + 6.5) - st.hoogte - 1;
    return s + st.html + raster(dagen, items.filter(it => !it.balk), o, vlak.b, G);
  }
  function maandPagina(eerste, items, o, vlak) {
    const laatste = new Date(eerste.getFullYear(), eerste.getMonth() + 1, 0);
    const start = maandagVan(eerste);
    const rijen = Math.ceil((Math.round((laatste - start) / DAG_MS) + 1) / 7);
    const n = o.weekend ? 7 : 5;
    const kopH = vlakKop(o);
    const kal = o.kalender ? kalenders(new Date(eerste.getFullYear(), eerste.getMonth() - 1, 1), new Date(eerste.getFullYear(), eerste.getMonth() + 1, 1), () => false) : '';
    let s = kop(hoofd(MAANDNAMEN[eerste.getMonth()]) + ' ' + eerste.getFullYear(), '', kal);
    const rijH = (vlak.h - kopH - 5.5) / rijen;
    const M = Math.max(1, Math.floor((rijH - 4.4 - 0.3) / 3.55));
    const kolB = (vlak.b - 6) / n;
    const isBalk = it => it.balk || !zelfdeDag(laatsteDag(it), it.b);
    s += '<div class="mgrid" style="width:' + mm(vlak.b) + '"><div class="mkop" style="height:5.5mm"><div class="wnr"></div>';
    for (let i = 0; i < n; ++i) s += '<div class="mdn" style="width:' + mm(kolB) + '">' + esc(DAGNAMEN[(i + 1) % 7]) + '</div>';
    s += '</div>';
    const balkItems = items.filter(isBalk), losse = items.filter(it => !isBalk(it));
    for (let r = 0; r < rijen; ++r) {
      const dagen = [];
      for (let i = 0; i < n; ++i) dagen.push(plusDagen(start, r * 7 + i));
      const b = balken(dagen, balkItems, 6, kolB, 4.4, 3.55, M, true);
      s += '<div class="mrij" style="height:' + mm(rijH) + '"><div class="wnr">' + isoWeek(dagen[0]).week + '</div>';
      dagen.forEach((d, i) => {
        const m0 = middernacht(d), m1 = plusDagen(m0, 1);
        const anders = d.getMonth() !== eerste.getMonth();
        const wk = d.getDay() === 0 || d.getDay() === 6;
        s += '<div class="cel' + (anders ? ' anders' : wk ? ' wk' : '') + '" style="width:' + mm(kolB) + '"><div class="cnr">' + d.getDate() +
          '</div><div style="height:' + mm(b.hoogste[i] * 3.55) + '"></div>';
        const eigen = losse.filter(it => raakt(it, m0, m1));
        const vrij = M - b.hoogste[i];
        const verborgen = b.verborgen[i];
        const toon = eigen.length + (verborgen > 0 ? 1 : 0) <= vrij ? eigen.length : Math.max(0, vrij - 1);
        for (const it of eigen.slice(0, toon)) {
          s += '<div class="mregel" style="' + kleurStijl(it) + '"><span class="ct">' + esc(tijd(it.b)) + '</span> ' + esc(itemTekst(it)) + '</div>';
        }
        const rest = eigen.length - toon + verborgen;
        if (rest > 0) s += '<div class="meer">' + esc(meer(rest)) + '</div>';
        s += '</div>';
      });
      s += b.html + '</div>';
    }
    // The grid's right and bottom lines lie over its last cells, so the page area holds them.
    return s + '<div class="mrand"></div></div>';
  }

  // ---- the list ----------------------------------------------------------------------------------
  function lijst(van, tot, items, o, vlak) {
    const begin = middernacht(van), eind = plusDagen(middernacht(tot), 1);
    // An item belongs to the period when it ends after the midnight that begins it: the
    // all-day item of the day before (ending at that midnight) is not one of them.
    const perDag = new Map();
    const gelijst = [];
    for (const it of items) {
      if (it.e <= begin) continue;
      const eerste = it.b < begin ? begin : middernacht(it.b);
      if (eerste >= eind) continue;
      const k = eerste.getTime();
      if (!perDag.has(k)) perDag.set(k, []);
      perDag.get(k).push(it);
      gelijst.push({ it, dag: eerste });
    }
    const dagen = [];
    if (o.leeg) for (let d = begin; d < eind; d = plusDagen(d, 1)) dagen.push(d);
    else for (const k of [...perDag.keys()].sort((a, b) => a - b)) dagen.push(new Date(k));
    let s = '<div class="lijst" style="width:' + mm(vlak.b) + '">' + kop(TITEL(), periodeTekst(van, tot), '');
    if (!dagen.length) s += '<div class="geenp">' + esc(t('Geen afspraken in deze periode.', 'No appointments in this period.', 'Keine Termine in diesem Zeitraum.')) + '</div>';
    // The continuation lines: the items listed on an earlier day (so begun before this one)
    // that still run at its start, in the order they were listed.
    gelijst.sort((x, y) => x.dag - y.dag);
    let volgend = 0, lopend = [];
    for (const d of dagen) {
      const m0 = d, m1 = plusDagen(d, 1);
      while (volgend < gelijst.length && gelijst[volgend].dag < m0) lopend.push(gelijst[volgend++].it);
      lopend = lopend.filter(it => it.e > m0);
      let inhoud = '';
      for (const it of lopend) {
        let tekst;
        if (it.heleDag || it.e > m1) {
          const ld = laatsteDag(it);
          tekst = zelfdeDag(ld, d) ? t('laatste dag', 'last day', 'letzter Tag') : t('t/m {b}', 'to {b}', 'bis {b}', { b: kortDatum(ld) });
        } else {
          tekst = t('tot {u}', 'until {u}', 'bis {u}', { u: tijd(it.e) });
        }
        inhoud += '<div class="lr vervolg" style="' + kleurStijl(it) + '"><div class="lw"></div><div class="li">↳ ' + esc(tekst) + ' · ' + esc(itemTekst(it)) + '</div></div>';
      }
      const eigen = (perDag.get(d.getTime()) || []).slice().sort((x, y) =>
        (!!y.heleDag - !!x.heleDag) || (Math.max(x.b, m0) - Math.max(y.b, m0)) || (x.e - y.e));
      for (const it of eigen) inhoud += lijstRij(it, d, o);
      if (!inhoud) inhoud = '<div class="geen">' + esc(t('Geen afspraken', 'No appointments', 'Keine Termine')) + '</div>';
      s += '<div class="ldag"><div class="lkop">' + esc(hoofd(langeDatum(d))) + '</div>' + inhoud + '</div>';
    }
    return s + '</div>';
  }
  function wanneer(it, d) {
    if (it.agenda === 'vervaldata') return Number(it.cardType) === 1 ? t('Geldig tot', 'Valid until', 'Gültig bis') : t('Vervalt', 'Due', 'Fällig');
    if (it.agenda === 'verjaardagen') return t('Verjaardag', 'Birthday', 'Geburtstag');
    if (it.heleDag) {
      const eerste = middernacht(it.b), ld = laatsteDag(it);
      if (zelfdeDag(eerste, ld)) return t('Hele dag', 'All day', 'Ganztägig');
      if (zelfdeDag(eerste, d)) return t('Hele dag t/m {b}', 'All day to {b}', 'Ganztägig bis {b}', { b: kortDatum(ld) });
      return t('Hele dag, {a} t/m {b}', 'All day, {a} to {b}', 'Ganztägig, {a} bis {b}', { a: kortDatum(eerste), b: kortDatum(ld) });
    }
    const van = (it.b < d ? kortDatum(it.b) + ' ' : '') + tijd(it.b);
    const tot = (zelfdeDag(it.b, it.e) ? '' : kortDatum(it.e) + ' ') + tijd(it.e);
    return van + ' – ' + tot;
  }
  function lijstRij(it, d, o) {
    const extra = extraRegel(it), n = o.notities ? notitie(it) : '';
    // A date never breaks at its hyphens.
    const w = esc(wanneer(it, d)).replace(/\d\d-\d\d-\d{4}/g, '<span class="nw">$&</span>');
    return '<div class="lr" style="' + kleurStijl(it) + '"><div class="lw">' + w + '</div><div class="li"><b>' +
      esc(itemTekst(it)) + '</b>' + (extra ? '<div class="lx">' + esc(extra) + '</div>' : '') +
      (n ? '<div class="ln">' + esc(n) + '</div>' : '') + '</div></div>';
  }

  // ---- the document -------------------------------------------------------------------------------
  const STIJL = `
html,body{margin:0;padding:0}
body{font:7.5pt "Segoe UI",system-ui,sans-serif;color:#1d2430;-webkit-print-color-adjust:exact;print-color-adjust:exact}
*{box-sizing:border-box}
.pg{position:relative;overflow:hidden;break-after:page}
.pg:last-child{break-after:auto}
.kop{display:flex;align-items:flex-end;height:8mm;padding-bottom:1mm;border-bottom:0.35mm solid #1d2430;margin-bottom:2mm;overflow:hidden}
.kop.metkal{height:20mm}
.kt{flex:1;min-width:0;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.titel{font-size:13pt;font-weight:600}
.sub{font-size:9pt;color:#4a5360;margin-left:3mm}
.kals{display:flex;gap:4mm;align-self:flex-start}
.km{width:27mm}
.kmt{font-size:6.5pt;font-weight:bold;text-align:center;white-space:nowrap}
.kmr{display:grid;grid-template-columns:repeat(7,1fr);font-size:5.5pt;line-height:2.15mm;color:#4a5360;text-align:center}
.kmd{color:#8a93a0}
.kmr .mk{background:#1d2430;color:#fff;border-radius:0.4mm}
.chip{position:absolute;height:3.3mm;line-height:3.3mm;padding:0 0.8mm;background:var(--a);border-left:0.7mm solid var(--b);border-radius:0.5mm;white-space:nowrap;overflow:hidden;text-overflow:ellipsis;margin-bottom:0.25mm}
.chip.voor{border-left-style:dashed;border-top-left-radius:0;border-bottom-left-radius:0}
.chip.na{border-top-right-radius:0;border-bottom-right-radius:0;padding-right:2.6mm}
.pijl{position:absolute;right:0.6mm;top:0}
.ct{color:#4a5360;font-style:normal}
.meer{color:#4a5360;font-size:6.5pt;padding-left:0.8mm;line-height:3.3mm;white-space:nowrap;overflow:hidden}
.strook .meer{position:absolute}
.strook{position:relative;border:0.2mm solid #b9c2cf;border-bottom:0}
.slabel{position:absolute;left:0;top:0.6mm;width:${GOOT}mm;padding-right:1.5mm;text-align:right;font-size:6.5pt;color:#687385}
.skol{position:absolute;top:0;bottom:0;border-left:0.2mm solid #d5dbe4}
.skol.k0{border-left:0.2mm solid #b9c2cf}
.skol.wk,.kol.wk,.dn.wk,.cel.wk{background:#f6f7f9}
.raster{position:relative}
.rand{position:absolute;inset:0;border:0.2mm solid #b9c2cf;z-index:3}
.goot{position:absolute;left:0;top:0;bottom:0;width:${GOOT}mm;border-right:0.2mm solid #b9c2cf}
.uur{position:absolute;right:1.2mm;font-size:6.5pt;color:#687385;line-height:3mm;transform:translateY(-50%)}
.uur.eerst{transform:none}
.lijnen{position:absolute;left:${GOOT}mm;right:0;top:0;bottom:0;z-index:1}
.lu,.lh{position:absolute;left:0;right:0;height:0;border-top:0.2mm solid #c9d0db}
.lh{border-top-color:#eceff3}
.kol{position:absolute;top:0;bottom:0;border-left:0.2mm solid #d5dbe4}
.kol.k0{border-left:0}
.blok{position:absolute;z-index:2;overflow:hidden;padding:0.3mm 0.8mm;line-height:3.1mm;background:var(--a);border-left:0.7mm solid var(--b);border-radius:0.5mm}
.bk{font-weight:600;overflow-wrap:anywhere;display:-webkit-box;-webkit-box-orient:vertical;overflow:hidden}
.bt{font-size:6.5pt;color:#4a5360;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.bn{font-size:6.5pt;color:#4a5360;white-space:pre-wrap;margin-top:0.4mm}
.laag{display:flex;gap:1.2mm;white-space:nowrap}
.laag .bt{flex:none}
.laag b{font-weight:600;overflow:hidden;text-overflow:ellipsis}
.rij{display:flex;gap:3mm}
.nvak{flex:none;border:0.2mm solid #b9c2cf;display:flex;flex-direction:column}
.nt{font-size:8pt;font-weight:600;padding:1mm 1.5mm;border-bottom:0.35mm solid #1d2430}
.nl{flex:1;position:relative;margin:0 1.5mm}
.nl div{position:absolute;left:0;right:0;border-top:0.2mm solid #d5dbe4}
.dnamen{position:relative;height:6.5mm}
.dn{position:absolute;bottom:0;height:6.5mm;padding:0 1.2mm 1mm;display:flex;align-items:flex-end;gap:1mm;white-space:nowrap;overflow:hidden;font-size:7.5pt;color:#4a5360}
.dnr{font-size:10pt;color:#1d2430}
.mgrid{position:relative}
.mrand{position:absolute;inset:0;border-right:0.2mm solid #b9c2cf;border-bottom:0.2mm solid #b9c2cf;z-index:3}
.mkop,.mrij{display:flex;position:relative}
.wnr{width:6mm;flex:none;border-left:0.2mm solid #b9c2cf;border-top:0.2mm solid #b9c2cf;text-align:center;padding-top:1mm;font-size:6.5pt;color:#687385}
.mkop .wnr{border:0}
.mdn{padding:1mm 1.2mm 0;color:#4a5360;white-space:nowrap;overflow:hidden;border-left:0.2mm solid #b9c2cf;border-top:0.2mm solid #b9c2cf}
.cel{flex:none;overflow:hidden;border-left:0.2mm solid #b9c2cf;border-top:0.2mm solid #b9c2cf;padding:0 0.6mm}
.cel.anders{background:#f6f7f9}
.cel.anders .cnr{color:#9aa3b0}
.cnr{height:4.4mm;padding:0.3mm 0 0 0.4mm;line-height:3.8mm;font-size:8pt;font-weight:bold}
.mregel{line-height:3.3mm;padding-left:0.3mm;white-space:nowrap;overflow:hidden;text-overflow:ellipsis;margin-bottom:0.25mm}
.mregel::before{content:"";display:inline-block;width:1.6mm;height:1.6mm;border-radius:50%;background:var(--b);margin-right:0.8mm}
.ldag{margin-top:3mm}
.lkop{font-size:9.5pt;font-weight:600;border-bottom:0.2mm solid #1d2430;padding-bottom:0.6mm;margin-bottom:1mm;break-after:avoid}
.lr{display:flex;gap:2mm;padding:1mm 1.5mm;margin-bottom:0.6mm;border-left:0.8mm solid var(--b);background:color-mix(in srgb,var(--a) 55%,#fff);font-size:8pt;line-height:1.35;break-inside:avoid}
.lw{width:37mm;flex:none;color:#4a5360;font-variant-numeric:tabular-nums}
.li{flex:1;min-width:0;overflow-wrap:anywhere}
.lx{color:#4a5360}
.nw{white-space:nowrap}
.ln{color:#2d3542;margin-top:0.6mm;white-space:pre-wrap}
.lr.vervolg{background:none;border-left-style:dashed;padding:0.3mm 1.5mm;color:#4a5360}
.geen{color:#8a93a0;font-size:8pt;padding:0.4mm 2.3mm 1mm}
.geenp{color:#687385;margin-top:6mm}
`;

  // The defaults with every option that is given (an absent or undefined one keeps its default).
  function samen(standaard, eigen) {
    const o = Object.assign({}, standaard);
    if (eigen && typeof eigen === 'object') for (const k of Object.keys(standaard)) if (eigen[k] !== undefined && eigen[k] !== null) o[k] = eigen[k];
    return o;
  }
  const cssTekst = s => '"' + String(s).replace(/["\\]/g, '\\$&').replace(/\n/g, ' ') + '"';

  function maak({ stijl, van, tot, items, opties } = {}) {
    const o = samen(STANDAARD, opties);
    o.richting = samen(STANDAARD.richting, opties && opties.richting);
    const soort = ['dag', 'week', 'maand', 'lijst'].includes(stijl) ? stijl : 'lijst';
    const liggend = o.richting[soort] === 'liggend';
    const vlak = VLAK[liggend ? 'liggend' : 'staand'];
    const v = middernacht(lokaal(van) || new Date());
    let z = middernacht(lokaal(tot) || v);
    if (z < v) z = v;
    const lijstItems = sorteer(Array.isArray(items) ? items : []);
    const A = TITEL(), TM = t('tot en met', 'to', 'bis'), WK = t('week', 'week', 'KW');

    let naam;
    const paginas = [];
    if (soort === 'week') {
      const maandagen = [];
      for (let ma = maandagVan(v); ma <= z; ma = plusDagen(ma, 7)) maandagen.push(ma);
      const w1 = isoWeek(maandagen[0]), w2 = isoWeek(maandagen[maandagen.length - 1]);
      if (maandagen.length === 1) naam = [A, WK, w1.week, w1.jaar];
      else if (w1.jaar === w2.jaar) naam = [A, WK, w1.week, TM, w2.week, w1.jaar];
      else naam = [A, WK, w1.week, w1.jaar, TM, WK, w2.week, w2.jaar];
      for (const ma of maandagen) {
        const m1 = plusDagen(ma, 7);
        paginas.push(weekPagina(ma, lijstItems.filter(it => raakt(it, ma, m1)), o, vlak));
      }
    } else if (soort === 'maand') {
      const e1 = new Date(v.getFullYear(), v.getMonth(), 1);
      const maanden = [];
      for (let m = e1; m <= z; m = new Date(m.getFullYear(), m.getMonth() + 1, 1)) maanden.push(m);
      const laatste = maanden[maanden.length - 1];
      naam = maanden.length === 1 ? [A, MAANDNAMEN[e1.getMonth()], e1.getFullYear()]
        : [A, MAANDNAMEN[e1.getMonth()], e1.getFullYear(), TM, MAANDNAMEN[laatste.getMonth()], laatste.getFullYear()];
      for (const m of maanden) {
        const a = maandagVan(m), b = plusDagen(maandagVan(new Date(m.getFullYear(), m.getMonth() + 1, 0)), 7);
        paginas.push(maandPagina(m, lijstItems.filter(it => raakt(it, a, b)), o, vlak));
      }
    } else {
      naam = zelfdeDag(v, z) ? [A, datum(v)] : [A, datum(v), TM, datum(z)];
      if (soort === 'dag') {
        for (let d = v; d <= z; d = plusDagen(d, 1)) {
          const d1 = plusDagen(d, 1);
          paginas.push(dagPagina(d, lijstItems.filter(it => raakt(it, d, d1)), o, vlak));
        }
      }
    }
    const titel = naam.join(' ');
    const nu = new Date();
    const gedrukt = t('Afgedrukt {d}', 'Printed {d}', 'Gedruckt {d}', { d: datum(nu) + ' ' + tijd(nu) });
    const paginaWoord = t('Pagina', 'Page', 'Seite'), vanWoord = t('van', 'of', 'von');
    const voet = 'font:6.5pt "Segoe UI",sans-serif;color:#687385';
    const pagina = '@page{size:A4 ' + (liggend ? 'landscape' : 'portrait') + ';margin:10mm 10mm 12mm 10mm;' +
      '@bottom-left{content:' + cssTekst(gedrukt) + ';' + voet + '}' +
      '@bottom-right{content:' + cssTekst(paginaWoord + ' ') + ' counter(page) ' + cssTekst(' ' + vanWoord + ' ') + ' counter(pages);' + voet + '}}';
    const inhoud = soort === 'lijst' ? lijst(v, z, lijstItems, o, vlak)
      : paginas.map(p => '<div class="pg" style="width:' + mm(vlak.b) + ';height:' + mm(vlak.h) + '">' + p + '</div>').join('');
    const html = '<!DOCTYPE html><html lang="' + esc(TAAL) + '"><head><meta charset="utf-8">' +
      '<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; style-src \'unsafe-inline\'">' +
      '<title>' + esc(titel) + '</title><style>' + pagina + STIJL + '</style></head><body>' + inhoud + '</body></html>';
    return { html, liggend, naam: titel + '.pdf' };
  }

  // The period whose items the pages need.
  function bereik(stijl, van, tot) {
    const v = middernacht(lokaal(van)), z = middernacht(lokaal(tot));
    if (stijl === 'week') return { van: maandagVan(v), tot: plusDagen(maandagVan(z), 6) };
    if (stijl === 'maand') {
      return { van: maandagVan(new Date(v.getFullYear(), v.getMonth(), 1)), tot: plusDagen(maandagVan(new Date(z.getFullYear(), z.getMonth() + 1, 0)), 6) };
    }
    return { van: v, tot: z };
  }

  return { maak, bereik, indelen, STANDAARD };
})();

window.AgendaAfdruk = AgendaAfdruk;
