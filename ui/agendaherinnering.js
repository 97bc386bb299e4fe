// The reminder panel: the due appointment reminders in a small panel at the bottom right of
// the window, beside whatever the user is doing. Closing a reminder marks it done, snoozing
// brings it back later; both are stored, so every workstation shows the same. The server
// decides what is due; the panel asks every 30 seconds, 500 ms after a calendar notice and
// whenever the calendar screen changed something.
//
// Titles and locations enter the page as text (el(), textContent).
//
// When a new reminder comes while the window has no focus, the desktop is told (`aandacht`).
//
// Uses the shell's api, invoke, t, el, toast, aantalTekst, eenheidWoord, pad, klokZetten and
// Agenda.openAfspraak.
'use strict';

const AgendaHerinnering = (() => {
  const MIN = 60000;
  const KEUZES = [5, 10, 15, 30, 60, 120, 240, 480, 720, 1440, 2880, 4320, 5760, 10080, 20160];

  let lijst = [];
  let gekozen = new Set();
  const gezien = new Set();
  let verborgen = null;
  let bezig = false;
  let open = false;
  let gestart = false;
  let uitstelWaarde = null;   // the snooze value the user picked, kept while it is offered
  let paneel = null;

  const sleutel = it => it.id + ':' + (it.index ?? '');
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  function lokaal(s) {
    const m = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2}))?/.exec(String(s || ''));
    return m ? new Date(+m[1], +m[2] - 1, +m[3], +(m[4] || 0), +(m[5] || 0)) : null;
  }
  const middernacht = d => new Date(d.getFullYear(), d.getMonth(), d.getDate());

  // A duration of m minutes as a number and its unit word.
  function duur(m) {
    if (m < 60) return aantalTekst(Math.round(m), 'minuut');
    if (m < 1440) return aantalTekst(Math.round(m / 60), 'uur');
    const dagen = m / 1440;
    if (Math.round(dagen) < 14) return aantalTekst(Math.round(dagen), 'dag');
    return aantalTekst(Math.round(dagen / 7), 'week');
  }
  function keuzeLabel(m) {
    const d = m < 60 ? aantalTekst(m, 'minuut') : m < 1440 ? aantalTekst(m / 60, 'uur') : m % 10080 === 0 ? aantalTekst(m / 10080, 'week') : aantalTekst(m / 1440, 'dag');
    return t('over {d}', 'in {d}', 'in {d}', { d });
  }
  // The snooze choices for the selection: [value, label], and the preselected value.
  function keuzes() {
    const r = [];
    const sel = lijst.filter(it => gekozen.has(sleutel(it)));
    if (sel.length === 1 && !sel[0].heleDag) {
      const b = lokaal(sel[0].start);
      const over = b ? (b - new Date()) / MIN : -Infinity;
      for (const m of [15, 10, 5, 0]) {
        if (over > m) {
          r.push([-m, m === 0 ? t('bij het begin', 'at the start', 'bei Beginn')
            : t('{d} vóór het begin', '{d} before the start', '{d} vor Beginn', { d: aantalTekst(m, 'minuut') })]);
        }
      }
    }
    for (const m of KEUZES) r.push([m, keuzeLabel(m)]);
    const standaard = r.some(k => k[0] === -5) ? -5 : r[1][0];
    return { r, standaard };
  }

  function dagTekst(d) {
    const v = middernacht(new Date());
    const dag = middernacht(d);
    const verschil = Math.round((dag - v) / 864e5);
    const s = verschil === 0 ? t('vandaag', 'today', 'heute') : verschil === 1 ? t('morgen', 'tomorrow', 'morgen')
      : verschil === -1 ? t('gisteren', 'yesterday', 'gestern') : pad(d.getDate()) + '-' + pad(d.getMonth() + 1) + '-' + d.getFullYear();
    return s.charAt(0).toUpperCase() + s.slice(1);
  }
  // [the time text, the relative time or '', whether it lies in the past]
  function tijden(it) {
    const b = lokaal(it.start);
    if (!b) return ['', '', false];
    if (it.heleDag) return [dagTekst(b) + ', ' + t('hele dag', 'all day', 'ganztägig'), '', false];
    const tijd = dagTekst(b) + ' ' + pad(b.getHours()) + ':' + pad(b.getMinutes());
    const m = (b - new Date()) / MIN;
    if (Math.abs(m) < 1) return [tijd, t('begint nu', 'starts now', 'beginnt jetzt'), false];
    if (m > 0) return [tijd, t('over {d}', 'in {d}', 'in {d}', { d: duur(m) }), false];
    return [tijd, t('{d} geleden', '{d} ago', 'vor {d}', { d: duur(-m) }), -m > 1];
  }

  // ---- drawing -----------------------------------------------------------------------------
  function sluitPaneel() {
    open = false;
    const houder = $('agHer');
    if (houder) houder.replaceChildren();
    paneel = null;
  }
  function teken(standaardKiezen) {
    const houder = $('agHer');
    if (!houder) return;
    const { r, standaard } = keuzes();
    const waarde = !standaardKiezen && uitstelWaarde !== null && r.some(k => k[0] === uitstelWaarde) ? uitstelWaarde : standaard;
    uitstelWaarde = waarde;
    const n = lijst.length;
    const lijstEl = el('ul', { klasse: 'ah-lijst', role: 'listbox', 'aria-multiselectable': 'true', 'aria-label': t('Herinneringen', 'Reminders', 'Erinnerungen') },
      lijst.map(it => {
        const [tijd, rel, laat] = tijden(it);
        const k = sleutel(it);
        return el('li', { klasse: 'ah-rij' + (gekozen.has(k) ? ' gekozen' : ''), role: 'option', 'aria-selected': String(gekozen.has(k)), 'data-sleutel': k,
          title: t('Dubbelklik: afspraak openen', 'Double-click: open the appointment', 'Doppelklick: Termin öffnen'),
          onclick: e => kies(k, e.ctrlKey || e.metaKey), ondblclick: () => openen(it) },
        el('div', { klasse: 'ah-titel', tekst: (it.titel ? String(it.titel) : t('(zonder onderwerp)', '(no subject)', '(ohne Betreff)')) + (it.herhaling ? ' ↻' : '') }),
        el('div', { klasse: 'ah-onder' },
          el('span', { klasse: 'ah-wanneer', tekst: tijd + (it.locatie ? ' · ' + it.locatie : '') }),
          rel ? el('span', { klasse: 'ah-rel' + (laat ? ' ah-te-laat' : ''), tekst: rel }) : null));
      }));
    const keuzeLijst = el('select', { klasse: 'fld ah-keuze', onchange: e => { uitstelWaarde = Number(e.target.value); } },
      r.map(([m, label]) => el('option', { value: String(m), tekst: label })));
    keuzeLijst.value = String(waarde);
    const knop = (klasse, tekst, onclick) => el('button', { type: 'button', klasse: 'btn small ' + klasse, tekst, onclick });
    paneel = el('section', { klasse: 'ah-paneel', role: 'dialog', 'aria-label': t('Herinneringen', 'Reminders', 'Erinnerungen') },
      el('div', { klasse: 'ah-kop' },
        el('span', { klasse: 'ah-titel' }, el('span', { klasse: 'teken-bel', 'aria-hidden': 'true', tekst: '🔔' }),
          ' ' + (n === 1 ? t('1 herinnering', '1 reminder', '1 Erinnerung') : t('{n} herinneringen', '{n} reminders', '{n} Erinnerungen', { n }))),
        el('button', { type: 'button', klasse: 'btn small x ah-verberg', tekst: '✕',
          title: t('Verbergen (komt terug bij de volgende herinnering)', 'Hide (comes back with the next reminder)', 'Ausblenden (kommt bei der nächsten Erinnerung wieder)'),
          onclick: verbergen })),
      lijstEl,
      el('div', { klasse: 'ah-knoppen' },
        knop('ah-open', t('Openen', 'Open', 'Öffnen'), () => { const it = lijst.find(x => gekozen.has(sleutel(x))); if (it) openen(it); }),
        n >= 2 ? knop('ah-alles', t('Alles sluiten', 'Dismiss all', 'Alle schließen'), () => actie('sluiten', lijst.slice())) : null,
        knop('primary ah-sluit', t('Sluiten', 'Dismiss', 'Schließen'), () => actie('sluiten', gekozenItems()))),
      el('div', { klasse: 'ah-uitstel' },
        el('span', { tekst: t('Nog eens herinneren', 'Remind me again', 'Erneut erinnern') }), keuzeLijst,
        knop('ah-uitstellen', t('Uitstellen', 'Snooze', 'Zurückstellen'), () => actie('uitstellen', gekozenItems()))));
    houder.replaceChildren(paneel);
    open = true;
  }
  const gekozenItems = () => lijst.filter(it => gekozen.has(sleutel(it)));

  // ---- actions -----------------------------------------------------------------------------
  function kies(k, erbij) {
    if (!erbij) gekozen = new Set([k]);
    else if (!gekozen.has(k)) gekozen.add(k);
    else if (gekozen.size > 1) gekozen.delete(k);
    teken(true);
  }
  function openen(it) {
    if (window.Agenda && typeof window.Agenda.openAfspraak === 'function') window.Agenda.openAfspraak(it);
  }
  function verbergen() {
    verborgen = new Set(lijst.map(sleutel));
    sluitPaneel();
  }
  async function actie(soort, items) {
    if (!items.length) return;
    const minuten = Number(uitstelWaarde ?? 10);
    try {
      await api('agenda_herinnering', { actie: soort, minuten,
        items: items.map(it => ({ id: it.id, index: it.index ?? null, start: it.start })) });
    } catch (e) {
      toast(foutTekst(e), 4000);
      return;
    }
    const weg = new Set(items.map(sleutel));
    lijst = lijst.filter(it => !weg.has(sleutel(it)));
    for (const k of weg) gezien.delete(k);
    gekozen = new Set(lijst.length ? [sleutel(lijst[0])] : []);
    if (!lijst.length) { sluitPaneel(); verborgen = null; return; }
    if (open) teken(true);
  }

  // ---- checking ----------------------------------------------------------------------------
  async function controleer() {
    if (bezig) return;
    bezig = true;
    try {
      let antwoord;
      try { antwoord = await api('agenda_herinneringen', {}); } catch (e) { return; }
      lijst = antwoord && antwoord.aan && Array.isArray(antwoord.items) ? antwoord.items : [];
      const sleutels = new Set(lijst.map(sleutel));
      gekozen = new Set([...gekozen].filter(k => sleutels.has(k)));
      if (!gekozen.size && lijst.length) gekozen.add(sleutel(lijst[0]));
      const nieuw = lijst.filter(it => !gezien.has(sleutel(it)));
      for (const k of sleutels) gezien.add(k);
      if (!lijst.length) { sluitPaneel(); verborgen = null; return; }
      if (verborgen && [...sleutels].every(k => verborgen.has(k))) return;
      verborgen = null;
      const keuze = paneel && paneel.querySelector('.ah-keuze');
      if (keuze && document.activeElement === keuze) return;
      teken(false);
      if (nieuw.length && !document.hasFocus() && invoke) {
        const kop = lijst.length === 1 ? t('1 herinnering', '1 reminder', '1 Erinnerung') : t('{n} herinneringen', '{n} reminders', '{n} Erinnerungen', { n: lijst.length });
        invoke('aandacht', { titel: kop, tekst: nieuw.map(it => it.titel || t('(zonder onderwerp)', '(no subject)', '(ohne Betreff)')).join('\n'), taal: TAAL })
          .catch(() => { /* no desktop to tell */ });
      }
    } finally {
      bezig = false;
    }
  }

  function start() {
    if (!invoke) return;
    controleer();
    if (gestart) return;
    gestart = true;
    // A plain timer: it runs as long as the page.
    setInterval(() => controleer(), 30000);
    document.addEventListener('veldorix', e => {
      const p = e.detail;
      if (p && p.soort === 'events' && Array.isArray(p.events) && p.events.some(w => w && w.soort === 'agenda')) {
        klokZetten(() => controleer(), 500, 'agendaherinnering');
      }
    });
  }

  return { start, controleer, isOpen: () => open };
})();
window.AgendaHerinnering = AgendaHerinnering;
