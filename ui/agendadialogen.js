// The dialogs of the calendar tab: the appointment (with its recurrence, or one occurrence of
// a series), the calendar settings with the labels, the Google link and the print. They plug
// into `Agenda.dialogen` and use the screen's state and reload.
//
// Label names, titles and server messages enter the page and the questions as text (el(),
// textContent), never as markup.
//
// Uses the shell's api, invoke, t, el, toast, bevestig, Dialoog, aantalTekst, eenheidWoord,
// pad, DAGNAMEN_KORT, Agenda, AgendaAfdruk and AgendaHerinnering.
'use strict';

(() => {
  const Agenda = window.Agenda;
  if (!Agenda) return;
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  function lees(k) { try { return localStorage.getItem(k); } catch (e) { return null; } }
  function bewaar(k, v) { try { localStorage.setItem(k, v); } catch (e) { /* no storage */ } }
  function lokaal(s) {
    const m = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2}))?/.exec(String(s || ''));
    return m ? new Date(+m[1], +m[2] - 1, +m[3], +(m[4] || 0), +(m[5] || 0)) : null;
  }
  const plusDagen = (d, n) => new Date(d.getFullYear(), d.getMonth(), d.getDate() + n, d.getHours(), d.getMinutes());
  const isoDag = d => d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate());
  const datumTekst = d => DAGNAMEN_KORT[d.getDay()] + ' ' + pad(d.getDate()) + '-' + pad(d.getMonth() + 1) + '-' + d.getFullYear();
  const sluitTitel = () => t('Sluiten (Esc)', 'Close (Esc)', 'Schließen (Esc)');
  const veld = (label, ...inhoud) => el('label', { klasse: 'agd-veld' }, el('span', { klasse: 'agd-label', tekst: label }), ...inhoud);
  const rij = (label, ...inhoud) => el('div', { klasse: 'agd-rij' }, el('span', { klasse: 'agd-label', tekst: label }), el('div', { klasse: 'agd-waarde' }, ...inhoud));
  const vink = (tekst, aan, eigen = {}) => el('label', { klasse: 'agd-vink' }, el('input', Object.assign({ type: 'checkbox', checked: !!aan }, eigen)), el('span', { tekst }));
  const kleurGeldig = k => typeof k === 'string' && /^#[0-9a-fA-F]{6}$/.test(k);
  function opties(lijst, gekozen) {
    return lijst.map(([v, tekst]) => el('option', { value: String(v), selected: String(v) === String(gekozen), tekst }));
  }
  function naarUren() {
    const u = document.querySelector('#agenda .ag-uren') || document.querySelector('#agenda .ag-vlak');
    if (u) { if (!u.hasAttribute('tabindex')) u.setAttribute('tabindex', '-1'); u.focus(); }
  }
  function opnieuw() {
    Agenda.laad();
    if (window.AgendaHerinnering && typeof AgendaHerinnering.controleer === 'function') AgendaHerinnering.controleer();
  }
  // A dialog of the shell with the close button's own tooltip and its id.
  function dialoogOpenen(id, titel, eigen) {
    const dlg = Dialoog.open(Object.assign({ titel, klasse: 'agd ' + id }, eigen));
    dlg.element.id = id;
    dlg.kruis.title = sluitTitel();
    return dlg;
  }

  // ==== the appointment ======================================================================
  const HERINNER = [null, 0, 5, 10, 15, 30, 60, 120, 180, 240, 480, 720, 1440, 2880, 4320, 10080, 20160];
  function minutenTekst(m) {
    if (m % 10080 === 0) return aantalTekst(m / 10080, 'week');
    if (m % 1440 === 0) return aantalTekst(m / 1440, 'dag');
    if (m % 60 === 0) return aantalTekst(m / 60, 'uur');
    return aantalTekst(m, 'minuut');
  }
  function herinnerLabel(m) {
    if (m === null) return t('Geen herinnering', 'No reminder', 'Keine Erinnerung');
    if (m === 0) return t('Bij het begin', 'At the start', 'Bei Beginn');
    const d = m === 720 ? t('0,5 dag', '12 hours', '12 Stunden') : minutenTekst(m);
    return t('{d} van tevoren', '{d} before', '{d} vorher', { d });
  }
  const HERHAAL = () => [
    ['geen', t('Niet herhalen', 'Do not repeat', 'Nicht wiederholen')],
    ['dag', t('Dagelijks', 'Daily', 'Täglich')],
    ['werkdag', t('Elke werkdag', 'Every weekday', 'Jeden Werktag')],
    ['week', t('Wekelijks', 'Weekly', 'Wöchentlich')],
    ['maand', t('Maandelijks', 'Monthly', 'Monatlich')],
    ['jaar', t('Jaarlijks', 'Yearly', 'Jährlich')],
  ];
  const EENHEID = { dag: 'dag', week: 'week', maand: 'maand', jaar: 'jaar' };
  // The key that tells whether a pattern changed (only to decide whether to ask).
  function patroonSleutel(h) {
    if (!h || h.soort === 'geen') return 'geen';
    if (h.soort === 'zoals' || h.eenvoudig === false) return 'zoals';
    const einde = h.einde || 'geen';
    return [h.soort, h.soort === 'werkdag' ? 1 : (Number(h.elke) || 1),
      h.soort === 'week' ? [...(h.weekdagen || [])].map(Number).sort((x, y) => x - y).join(',') : '',
      einde, einde === 'aantal' ? h.aantal : einde === 'datum' ? h.tot : ''].join('|');
  }

  const Venster = (() => {
    let dlg = null;
    let s = null;   // {a, nieuw, id, keerVan, reeks, keer, keerA, reeksA, laden, fout, bezig, schoon, opgeslagen}

    const isOpen = () => !!dlg;
    const opEenKeer = () => !!(s.keerVan && s.keer === 'keer');
    const geenOnderwerp = () => t('(zonder onderwerp)', '(no subject)', '(ohne Betreff)');

    function openen(titel) {
      if (dlg) dlg.sluit();
      dlg = dialoogOpenen('agDlg', titel, {
        bijSluiten: () => { dlg = null; s = null; naarUren(); },
        // The appointment as the form holds it, against the one it drew.
        werk: {
          heeftWerk: () => { if (!s || s.laden || s.fout) return false; lezen(); return JSON.stringify(s.a) !== s.schoon; },
          opslaan: bewaren,
        },
      });
      dlg.element.addEventListener('keydown', toets);
    }

    function nieuw(start, eind, heleDag) {
      if (dlg) dlg.sluit();
      let h = 15;
      try { const v = JSON.parse(lees('agenda.herinner')); if (v === null || Number.isInteger(v)) h = v; } catch (e) { h = 15; }
      if (lees('agenda.herinner') === null) h = 15;
      if (heleDag && h === 15) h = 720;
      s = { nieuw: true, a: { titel: '', locatie: '', notitie: '', start, eind, heleDag: !!heleDag, label: null, herinnering: h, herhaling: null } };
      openen(t('Nieuwe afspraak', 'New appointment', 'Neuer Termin'));
      tekenen();
    }

    async function open(it) {
      if (dlg) dlg.sluit();
      const keer = Number(it.soort) === 1 || (Number(it.soort) === 4 && it.ouder !== null && it.ouder !== undefined);
      s = { nieuw: false, laden: true, keerVan: keer ? it : null, keer: keer ? 'keer' : null };
      openen(keer ? t('Afspraak uit een reeks', 'Appointment from a series', 'Termin aus einer Serie') : t('Afspraak', 'Appointment', 'Termin'));
      dlg.body.replaceChildren(el('div', { klasse: 'muted agd-laden', tekst: t('Laden…', 'Loading…', 'Laden…') }));
      const mij = s;
      let r;
      try {
        r = await api('afspraak', { id: it.id });
      } catch (e) {
        if (s !== mij) return;
        s.laden = false;
        s.fout = foutTekst(e);
        dlg.body.replaceChildren(el('div', { klasse: 'err agd-melding', tekst: s.fout }),
          el('div', { klasse: 'agd-voet' }, el('button', { type: 'button', klasse: 'btn primary', tekst: t('Sluiten', 'Close', 'Schließen'), onclick: () => dlg.sluit() })));
        dlg.body.querySelector('button').focus();
        return;
      }
      if (s !== mij) return;
      s.laden = false;
      s.id = r.id;
      if (Number(it.soort) === 1) {
        // An occurrence of a series: the series' fields with the occurrence's times.
        s.reeks = r;
        s.a = Object.assign({}, r, { start: it.start, eind: it.eind, heleDag: !!it.heleDag, herhaling: null });
      } else {
        s.a = Object.assign({}, r);
        if (!keer) s.opgeslagen = r;
      }
      tekenen();
    }

    async function wisselModus(naar) {
      if (s.bezig || s.keer === naar) return;
      lezen();
      if (naar === 'reeks') {
        if (!s.reeks) {
          try { s.reeks = await api('afspraak', { id: Number(s.keerVan.soort) === 1 ? s.keerVan.id : s.keerVan.ouder }); } catch (e) { toast(foutTekst(e), 4000); return; }
        }
        s.keerA = s.a;
        s.a = s.reeksA || Object.assign({}, s.reeks);
      } else {
        s.reeksA = s.a;
        s.a = s.keerA;
      }
      s.keer = naar;
      tekenen();
    }

    function titelTekst() {
      if (s.nieuw) return t('Nieuwe afspraak', 'New appointment', 'Neuer Termin');
      if (s.keerVan) return s.keer === 'reeks' ? t('Reeks wijzigen', 'Edit series', 'Serie bearbeiten') : t('Afspraak uit een reeks', 'Appointment from a series', 'Termin aus einer Serie');
      return t('Afspraak', 'Appointment', 'Termin');
    }
    function ondertitel() {
      if (opEenKeer()) { const d = lokaal(s.keerVan.start); return d ? t('Deze keer: {d}', 'This occurrence: {d}', 'Dieser Termin: {d}', { d: datumTekst(d) }) : ''; }
      const h = s.keer === 'reeks' ? s.reeks && s.reeks.herhaling : s.a.herhaling;
      return h && h.omschrijving ? String(h.omschrijving) : '';
    }

    function tekenen() {
      const a = s.a;
      dlg.titel.textContent = titelTekst();
      dlg.element.setAttribute('aria-label', titelTekst());
      const b = lokaal(a.start) || new Date();
      let e = lokaal(a.eind) || b;
      if (a.heleDag) e = plusDagen(e, -1);
      if (e < b) e = b;
      const uur = d => pad(d.getHours()) + ':' + pad(d.getMinutes());
      const herinner = HERINNER.slice();
      if (a.herinnering !== null && a.herinnering !== undefined && !herinner.includes(Number(a.herinnering))) herinner.push(Number(a.herinnering));
      const labels = Agenda.staat().labels || [];
      const h = a.herhaling;
      const zoals = !!(h && h.eenvoudig === false);
      const soort = !h ? 'geen' : zoals ? 'zoals' : h.soort;
      const soorten = HERHAAL();
      if (zoals) soorten.unshift(['zoals', String(h.omschrijving || '') + ' (' + t('overgenomen', 'imported', 'übernommen') + ')']);
      const elke = h && Number(h.elke) > 0 ? Number(h.elke) : 1;
      const weekdagen = h && Array.isArray(h.weekdagen) && h.weekdagen.length ? h.weekdagen.map(Number) : [b.getDay()];
      const einde = h && h.einde ? h.einde : 'geen';
      const num = (n, m) => [...Array(m - n + 1)].map((_, i) => [n + i, String(n + i)]);

      const vorm = el('div', { klasse: 'agd-vorm' },
        el('div', { klasse: 'muted agd-sub', tekst: ondertitel() }),
        s.keerVan ? el('div', { klasse: 'agd-modus', role: 'group' },
          el('button', { type: 'button', klasse: 'btn small' + (s.keer === 'keer' ? ' actief' : ''), 'data-modus': 'keer', 'aria-pressed': String(s.keer === 'keer'),
            tekst: t('Alleen deze keer', 'Only this occurrence', 'Nur dieser Termin'), onclick: () => wisselModus('keer') }),
          el('button', { type: 'button', klasse: 'btn small' + (s.keer === 'reeks' ? ' actief' : ''), 'data-modus': 'reeks', 'aria-pressed': String(s.keer === 'reeks'),
            tekst: t('De hele reeks', 'The whole series', 'Die ganze Serie'), onclick: () => wisselModus('reeks') })) : null,
        veld(t('Onderwerp', 'Subject', 'Betreff') + ' *', el('input', { type: 'text', name: 'titel', maxlength: 255, required: true, value: a.titel || '',
          oninput: () => melding('') })),
        veld(t('Locatie', 'Location', 'Ort'), el('input', { type: 'text', name: 'locatie', maxlength: 255, value: a.locatie || '' })),
        rij(t('Begin', 'Start', 'Beginn'), datumVeld({ name: 'startDag', 'aria-label': t('Begin', 'Start', 'Beginn'), value: isoDag(b), onchange: beginVerzet }),
          tijdVeld({ name: 'startTijd', 'aria-label': t('Begin', 'Start', 'Beginn'), value: uur(b), hidden: !!a.heleDag, onchange: beginVerzet })),
        rij(t('Einde', 'End', 'Ende'), datumVeld({ name: 'eindDag', 'aria-label': t('Einde', 'End', 'Ende'), value: isoDag(e) }),
          tijdVeld({ name: 'eindTijd', 'aria-label': t('Einde', 'End', 'Ende'), value: uur(lokaal(a.eind) || b), hidden: !!a.heleDag })),
        vink(t('Hele dag', 'All day', 'Ganztägig'), a.heleDag, { name: 'heleDag', onchange: heleDagWissel }),
        veld(t('Herinnering', 'Reminder', 'Erinnerung'), el('select', { name: 'herinnering' },
          opties(herinner.map(m => [m === null ? '' : m, herinnerLabel(m)]), a.herinnering === null || a.herinnering === undefined ? '' : a.herinnering))),
        rij(t('Label', 'Label', 'Label'), el('div', { klasse: 'agd-labels', role: 'radiogroup' },
          [{ id: null, naam: t('Geen', 'None', 'Keins'), kleur: null }].concat(labels).map(l => el('label', { klasse: 'agd-chip' },
            el('input', { type: 'radio', name: 'label', value: l.id === null ? '' : String(l.id), checked: String(a.label ?? '') === String(l.id ?? '') }),
            l.kleur && kleurGeldig(l.kleur) ? el('span', { klasse: 'agd-kleur', style: 'background:' + l.kleur }) : null,
            el('span', { tekst: String(l.naam ?? '') }))))),
        opEenKeer() ? null : el('div', { klasse: 'agd-herhaal' },
          veld(t('Herhalen', 'Repeat', 'Wiederholen'), el('select', { name: 'soort', onchange: herhaalZichtbaar }, opties(soorten, soort))),
          rij(t('Elke', 'Every', 'Alle'), el('select', { name: 'elke', klasse: 'agd-elke', onchange: herhaalZichtbaar }, opties(num(1, 99), elke)),
            el('span', { klasse: 'agd-eenheid' })),
          rij(t('Op', 'On', 'Am'), el('div', { klasse: 'agd-dagen' }, [1, 2, 3, 4, 5, 6, 0].map(d => el('button', {
            type: 'button', klasse: 'btn small agd-dag' + (weekdagen.includes(d) ? ' actief' : ''), 'data-dag': d,
            'aria-pressed': String(weekdagen.includes(d)), tekst: DAGNAMEN_KORT[d], onclick: dagWissel })))),
          rij(t('Tot', 'Ends', 'Endet'),
            el('select', { name: 'einde', onchange: eindeGekozen }, opties([['geen', t('Geen einde', 'Never', 'Nie')],
              ['aantal', t('Aantal keer', 'After a number of times', 'Nach Anzahl')], ['datum', t('Tot en met', 'On a date', 'Am Datum')]], einde)),
            el('input', { type: 'number', name: 'aantal', min: 1, max: 999, value: h && Number(h.aantal) > 0 ? Number(h.aantal) : 10 }),
            datumVeld({ name: 'tot', 'aria-label': t('Tot en met', 'On a date', 'Am Datum'), value: h && h.tot ? String(h.tot).slice(0, 10) : '' }))),
        veld(t('Notitie', 'Note', 'Notiz'), el('textarea', { name: 'notitie', rows: 4, maxlength: 255, value: a.notitie || '' })),
        el('div', { klasse: 'err agd-melding', role: 'alert', hidden: true }),
        el('div', { klasse: 'agd-voet' },
          s.nieuw ? null : el('button', { type: 'button', klasse: 'btn gevaar agd-weg', title: t('Afspraak verwijderen', 'Delete appointment', 'Termin löschen'),
            tekst: opEenKeer() ? t('Deze keer verwijderen', 'Delete this occurrence', 'Diesen Termin löschen')
              : s.keerVan ? t('Reeks verwijderen', 'Delete series', 'Serie löschen') : t('Verwijderen', 'Delete', 'Löschen'), onclick: verwijderen }),
          el('span', { klasse: 'agd-vul' }),
          el('button', { type: 'button', klasse: 'btn agd-annuleer', tekst: t('Annuleren', 'Cancel', 'Abbrechen'), onclick: () => dlg.sluit() }),
          el('button', { type: 'button', klasse: 'btn primary agd-opslaan', title: t('Ctrl+S', 'Ctrl+S', 'Strg+S'), onclick: opslaan },
            t('Opslaan', 'Save', 'Speichern') + ' ', el('kbd', { klasse: 'muted', tekst: t('Ctrl+S', 'Ctrl+S', 'Strg+S') }))));
      dlg.body.replaceChildren(vorm);
      herhaalZichtbaar();
      lezen();
      s.schoon = JSON.stringify(s.a);
      const titel = veldVan('titel');
      titel.focus();
      if (s.nieuw) titel.select();
    }

    const veldVan = n => dlg.body.querySelector('[name="' + n + '"]');
    function melding(tekst) {
      const m = dlg && dlg.body.querySelector('.agd-melding');
      if (!m) return;
      m.textContent = tekst || '';
      m.hidden = !tekst;
    }
    function herhaalZichtbaar() {
      const soort = veldVan('soort');
      if (!soort) return;
      const k = soort.value;
      const [elkeRij, opRij, totRij] = dlg.body.querySelectorAll('.agd-herhaal > .agd-rij');
      elkeRij.hidden = !EENHEID[k];
      opRij.hidden = k !== 'week';
      totRij.hidden = k === 'geen' || k === 'zoals';
      dlg.body.querySelector('.agd-eenheid').textContent = EENHEID[k] ? eenheidWoord(Number(veldVan('elke').value), EENHEID[k]) : '';
      eindeGekozen(null);
    }
    function eindeGekozen(e) {
      const einde = veldVan('einde').value;
      veldVan('aantal').hidden = einde !== 'aantal';
      const tot = veldVan('tot');
      tot.hidden = einde !== 'datum';
      if (e && einde === 'datum' && !tot.value) {
        const b = lokaal(veldVan('startDag').value);
        if (b) tot.value = isoDag(plusDagen(b, 91));
      }
    }
    function dagWissel(e) {
      const knop = e.currentTarget;
      const aan = dlg.body.querySelectorAll('.agd-dag.actief');
      // The last day on stays on.
      if (knop.classList.contains('actief') && aan.length <= 1) return;
      knop.classList.toggle('actief');
      knop.setAttribute('aria-pressed', String(knop.classList.contains('actief')));
    }
    function heleDagWissel() {
      const hel = veldVan('heleDag').checked;
      const st = veldVan('startTijd'), et = veldVan('eindTijd');
      if (!hel && (st.value || '00:00') === '00:00' && (et.value || '00:00') === '00:00') {
        st.value = '09:00';
        et.value = '10:00';
        veldVan('eindDag').value = veldVan('startDag').value;
      }
      st.hidden = hel;
      et.hidden = hel;
    }
    // The end moves along with the start, keeping the duration.
    function beginVerzet() {
      // The duration: from the start as last read to the end as the form shows it now.
      const hel = veldVan('heleDag').checked;
      const b0 = lokaal(s.a.start);
      const eindDag = lokaal(veldVan('eindDag').value);
      const e0 = !eindDag ? null : hel ? plusDagen(eindDag, 1)
        : lokaal(veldVan('eindDag').value + 'T' + (veldVan('eindTijd').value || '00:00'));
      lezen();
      const b1 = lokaal(s.a.start);
      if (b0 && e0 && b1) {
        const e1 = new Date(b1.getTime() + (e0 - b0));
        veldVan('eindDag').value = isoDag(hel ? plusDagen(e1, -1) : e1);
        if (!hel) veldVan('eindTijd').value = pad(e1.getHours()) + ':' + pad(e1.getMinutes());
      }
      lezen();
    }

    // The form into the record.
    function lezen() {
      if (!dlg || !s || !s.a || !veldVan('titel')) return;
      const a = Object.assign({}, s.a);
      const hel = veldVan('heleDag').checked;
      const sd = veldVan('startDag').value, st = veldVan('startTijd').value;
      const ed = veldVan('eindDag').value, et = veldVan('eindTijd').value;
      a.titel = veldVan('titel').value;
      a.locatie = veldVan('locatie').value;
      a.notitie = veldVan('notitie').value;
      a.heleDag = hel;
      a.start = sd + 'T' + (hel || !st ? '00:00' : st);
      if (hel) {
        const laatst = lokaal(ed || sd);
        a.eind = laatst ? isoDag(plusDagen(laatst, 1)) + 'T00:00' : (ed || sd) + 'T00:00';
      } else a.eind = ed + 'T' + (et || '00:00');
      const l = dlg.body.querySelector('[name="label"]:checked');
      a.label = l && l.value !== '' ? Number(l.value) : null;
      const hv = veldVan('herinnering').value;
      a.herinnering = hv === '' ? null : Number(hv);
      const soort = veldVan('soort');
      if (soort) {
        const k = soort.value;
        if (k === 'geen') a.herhaling = null;
        else {
          const oud = s.a.herhaling || {};
          const einde = veldVan('einde').value;
          a.herhaling = Object.assign({}, oud, {
            soort: k === 'zoals' ? oud.soort : k, eenvoudig: k !== 'zoals', elke: Number(veldVan('elke').value) || 1,
            weekdagen: [...dlg.body.querySelectorAll('.agd-dag.actief')].map(d => Number(d.dataset.dag)),
            einde, aantal: Number(veldVan('aantal').value) || 1, tot: veldVan('tot').value || null, zoals: k === 'zoals',
          });
        }
      }
      s.a = a;
    }

    function toets(e) {
      if (!dlg || Dialoog.boven() !== dlg || s.laden || s.fout) return;
      if ((e.ctrlKey || e.metaKey) && (e.key === 's' || e.key === 'S')) { e.preventDefault(); opslaan(); return; }
      const d = e.target;
      if (e.key === 'Enter' && !e.shiftKey && !e.ctrlKey && !e.altKey && d.tagName === 'INPUT' && d.type !== 'checkbox' && d.type !== 'radio') {
        e.preventDefault();
        opslaan();
      }
    }

    // The save of the form, through the shell, which then knows whether it went through.
    function opslaan() {
      return dlg ? dlg.werk.opslaan() : Promise.resolve(false);
    }
    // True once the appointment is stored (the dialog closes), false when it was refused.
    async function bewaren() {
      if (!s || s.bezig) return false;
      const onjuist = veldenNazien(dlg.body);
      if (onjuist) { melding(onjuist); return false; }
      lezen();
      const a = s.a;
      const DATUM = /^\d{4}-\d{2}-\d{2}/;
      if (!String(a.titel || '').trim()) { melding(t('Geef de afspraak een onderwerp', 'Give the appointment a subject', 'Geben Sie dem Termin einen Betreff')); veldVan('titel').focus(); return false; }
      if (!DATUM.test(a.start) || !DATUM.test(a.eind)) { melding(t('Vul een geldige begin- en einddatum in', 'Enter a valid start and end date', 'Geben Sie ein gültiges Beginn- und Enddatum ein')); return false; }
      if (a.eind < a.start) { melding(t('Het einde ligt vóór het begin', 'The end is before the start', 'Das Ende liegt vor dem Beginn')); return false; }
      const args = { titel: a.titel, locatie: a.locatie, notitie: a.notitie, start: a.start,
        eind: a.heleDag ? isoDag(plusDagen(lokaal(a.eind), -1)) : a.eind, heleDag: a.heleDag, label: a.label, herinnering: a.herinnering };
      if (s.nieuw) bewaar('agenda.herinner', JSON.stringify(a.herinnering));
      let opgeslagen = null;
      if (opEenKeer()) {
        if (Number(s.keerVan.soort) === 4) args.id = s.keerVan.id;
        else { args.ouder = s.keerVan.id; args.index = s.keerVan.index; }
      } else {
        if (s.keerVan) { args.id = Number(s.keerVan.soort) === 1 ? s.keerVan.id : s.keerVan.ouder; opgeslagen = s.reeks; }
        else if (!s.nieuw) { args.id = s.id; opgeslagen = s.opgeslagen; }
        const h = a.herhaling;
        args.herhaling = !h ? { soort: 'geen' } : h.zoals ? { soort: 'zoals' }
          : { soort: h.soort, elke: h.elke, weekdagen: h.weekdagen, einde: h.einde, aantal: h.aantal, tot: h.tot };
        const n = opgeslagen ? Number(opgeslagen.losseKeren) || 0 : 0;
        if (n > 0 && (patroonSleutel(h) !== patroonSleutel(opgeslagen.herhaling) || a.start !== opgeslagen.start)) {
          const ja = await weggooiVraag(t('Reeks wijzigen', 'Edit series', 'Serie bearbeiten'), { tekst: n === 1
            ? t('Je wijzigt de herhaling of het begin van de reeks. De keer die los is verplaatst of weggehaald, vervalt dan.',
              'You are changing the recurrence or the start of the series. The occurrence that was moved or removed on its own will then be lost.',
              'Sie ändern die Wiederholung oder den Beginn der Serie. Der einzeln verschobene oder entfernte Termin entfällt dann.')
            : t('Je wijzigt de herhaling of het begin van de reeks. De {n} keren die los zijn verplaatst of weggehaald, vervallen dan.',
              'You are changing the recurrence or the start of the series. The {n} occurrences that were moved or removed on their own will then be lost.',
              'Sie ändern die Wiederholung oder den Beginn der Serie. Die {n} einzeln verschobenen oder entfernten Termine entfallen dann.', { n }), ja: t('Opslaan', 'Save', 'Speichern') });
          if (!ja || !dlg) return false;
        }
      }
      return bezig(() => api('afspraak_opslaan', args));
    }
    // A save or removal: the buttons held while it runs; success closes and reloads. True when
    // it went through.
    async function bezig(verzoek) {
      const mij = dlg;
      s.bezig = true;
      const knoppen = [...dlg.body.querySelectorAll('.agd-voet button')];
      knoppen.forEach(k => { k.disabled = true; });
      try {
        await verzoek();
      } catch (e) {
        if (dlg !== mij) return false;
        s.bezig = false;
        knoppen.forEach(k => { k.disabled = false; });
        melding(foutTekst(e));
        return false;
      }
      if (dlg === mij) dlg.sluit();
      opnieuw();
      return true;
    }

    async function verwijderen() {
      if (!s || s.bezig) return;
      lezen();
      const titel = '"' + (s.a.titel ? String(s.a.titel) : geenOnderwerp()) + '"';
      const titelDe = '„' + (s.a.titel ? String(s.a.titel) : geenOnderwerp()) + '“';
      let args, vraag, ja = t('Verwijderen', 'Delete', 'Löschen');
      if (opEenKeer()) {
        const d = datumTekst(lokaal(s.keerVan.start) || new Date());
        args = Number(s.keerVan.soort) === 4 ? { id: s.keerVan.id } : { ouder: s.keerVan.id, index: s.keerVan.index };
        vraag = t('Alleen de keer van {d} verwijderen? De rest van de reeks blijft staan.', 'Delete only the occurrence of {d}? The rest of the series stays.',
          'Nur den Termin vom {d} löschen? Der Rest der Serie bleibt bestehen.', { d });
      } else if (s.keerVan || (s.a.herhaling && Number(s.a.soort) === 1)) {
        args = { id: s.keerVan ? (Number(s.keerVan.soort) === 1 ? s.keerVan.id : s.keerVan.ouder) : s.id };
        vraag = t('De hele reeks {titel} verwijderen, met alle keren?', 'Delete the whole series {titel}, with all occurrences?',
          'Die ganze Serie {de} mit allen Terminen löschen?', { titel, de: titelDe });
        ja = t('Reeks verwijderen', 'Delete series', 'Serie löschen');
      } else {
        args = { id: s.id };
        vraag = t('De afspraak {titel} verwijderen?', 'Delete the appointment {titel}?', 'Den Termin {de} löschen?', { titel, de: titelDe });
      }
      if (!await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: vraag, ja }) || !dlg) return;
      await bezig(() => api('afspraak_verwijderen', args));
    }

    return { nieuw, open, isOpen, opslaan };
  })();

  // ==== settings ===============================================================================
  const KLEUREN = ['#4f8fe6', '#e6884f', '#4fb87a', '#b46fd8', '#e0b23a', '#d9534f', '#3ab0b8', '#8a8f99'];
  const InstVenster = (() => {
    let dlg = null;
    let st = null, fout = '', labelFout = '';
    let nieuwRij = null;   // {naam, kleur} kept after a failing add
    const isOpen = () => !!dlg;

    async function open() {
      try {
        st = await api('agenda_instellingen', {});
      } catch (e) { toast(foutTekst(e), 4000); return; }
      fout = '';
      labelFout = '';
      nieuwRij = null;
      dlg = dialoogOpenen('agInstDlg', t('Agenda-instellingen', 'Calendar settings', 'Kalendereinstellungen'), {
        bijSluiten: () => { dlg = null; naarUren(); },
        // Every choice here takes effect at once; only a new label is work until it is added.
        werk: { velden: '.agd-nieuw', opslaan: toevoegen },
      });
      tekenen();
      // "Klaar" takes the focus; the list stays at its top.
      dlg.body.querySelector('.agd-klaar').focus({ preventScroll: true });
      dlg.body.scrollTop = 0;
    }

    function voorstelKleur() {
      const bezet = new Set((st.labels || []).map(l => String(l.kleur).toLowerCase()));
      return KLEUREN.find(k => !bezet.has(k)) || KLEUREN[0];
    }
    function tekenen() {
      if (!dlg) return;
      const scroll = dlg.body.scrollTop;
      const labels = Array.isArray(st.labels) ? st.labels : [];
      const vol = labels.length >= (Number(st.maxLabels) || 40);
      const n = Number(st.afspraken) || 0;
      const schaal = Agenda.staat().schaal;
      const nieuw = nieuwRij || { naam: '', kleur: voorstelKleur() };
      const inhoud = el('div', { klasse: 'agd-inst' },
        el('h3', { tekst: t('Voor iedereen', 'For everyone', 'Für alle') }),
        vink(t('Vervaldata van open facturen en offertes in de agenda', 'Due dates of open invoices and quotes in the calendar', 'Fälligkeiten offener Rechnungen und Angebote im Kalender'),
          st.vervaldata, { name: 'vervaldata', onchange: e => schakel('vervaldata', e.target.checked) }),
        vink(t('Verjaardagen van klanten in de agenda', 'Customer birthdays in the calendar', 'Geburtstage von Kunden im Kalender'),
          st.verjaardagen, { name: 'verjaardagen', onchange: e => schakel('verjaardagen', e.target.checked) }),
        vink(t('Herinneringen tonen', 'Show reminders', 'Erinnerungen anzeigen'), st.herinneringen, { name: 'herinneringen', onchange: e => schakel('herinneringen', e.target.checked) }),
        el('div', { klasse: 'muted agd-uitleg', tekst: t('Uit: geen pop-ups meer; de herinneringen bij de afspraken blijven bewaard.',
          'Off: no more pop-ups; the reminders on the appointments are kept.', 'Aus: keine Pop-ups mehr; die Erinnerungen bei den Terminen bleiben erhalten.') }),
        el('h3', { tekst: t('Labels', 'Labels', 'Labels') }),
        el('div', { klasse: 'agd-labellijst' }, labels.map((l, i) => labelRij(l, i, labels))),
        el('div', { klasse: 'agd-labelrij agd-nieuw' },
          el('input', { type: 'color', name: 'nieuwKleur', value: kleurGeldig(nieuw.kleur) ? nieuw.kleur : KLEUREN[0], title: t('Kleur kiezen', 'Choose colour', 'Farbe wählen'),
            'aria-label': t('Kleur van het nieuwe label', 'Colour of the new label', 'Farbe des neuen Labels') }),
          el('input', { type: 'text', name: 'nieuwNaam', maxlength: 40, value: nieuw.naam, placeholder: t('Nieuw label', 'New label', 'Neues Label'), disabled: vol,
            onkeydown: e => { if (e.key === 'Enter') { e.preventDefault(); dlg.werk.opslaan(); } } }),
          el('button', { type: 'button', klasse: 'btn small agd-toevoegen', tekst: t('Toevoegen', 'Add', 'Hinzufügen'), disabled: vol, onclick: () => dlg.werk.opslaan() })),
        labelFout ? el('div', { klasse: 'err agd-labelfout', tekst: labelFout }) : null,
        el('div', { klasse: 'muted agd-uitleg', tekst: t('Een label anders noemen of een andere kleur geven, geldt meteen voor alle afspraken met dat label.',
          'Renaming a label or giving it another colour applies at once to all appointments with that label.', 'Ein Label umbenennen oder umfärben gilt sofort für alle Termine mit diesem Label.') }),
        el('h3', { tekst: t('Op deze computer', 'On this computer', 'Auf diesem Computer') }),
        veld(t('Tijdschaal in de weekweergave', 'Time scale in the week view', 'Zeitraster in der Wochenansicht'),
          el('select', { name: 'schaal', onchange: e => Agenda.schaalZetten(Number(e.target.value)) },
            opties([5, 6, 10, 15, 30, 60].map(m => [m, m === 60 ? aantalTekst(1, 'uur') : aantalTekst(m, 'minuut')]), schaal))),
        el('h3', { tekst: t('Wissen', 'Clear', 'Löschen') }),
        el('div', { klasse: 'agd-aantal', tekst: (n === 0 ? t('Er staan geen afspraken in de agenda.', 'There are no appointments in the calendar.', 'Im Kalender stehen keine Termine.')
          : n === 1 ? t('Er staat 1 afspraak in de agenda (herhalingen tellen één keer).', 'There is 1 appointment in the calendar (a series counts once).', 'Im Kalender steht 1 Termin (Serien zählen einmal).')
            : t('Er staan {n} afspraken in de agenda (herhalingen tellen één keer).', 'There are {n} appointments in the calendar (a series counts once).', 'Im Kalender stehen {n} Termine (Serien zählen einmal).', { n })) +
          ' ' + t('Vervaldata en verjaardagen rekent ZEV zelf uit; die blijven.', 'ZEV works out due dates and birthdays itself; they stay.', 'Fälligkeiten und Geburtstage berechnet ZEV selbst; die bleiben.') }),
        el('button', { type: 'button', klasse: 'btn gevaar agd-wissen', disabled: n === 0, tekst: t('Alle afspraken wissen…', 'Clear all appointments…', 'Alle Termine löschen…'), onclick: wissen }),
        fout ? el('div', { klasse: 'err agd-fout', tekst: fout }) : null,
        el('div', { klasse: 'agd-voet' }, el('span', { klasse: 'agd-vul' }),
          el('button', { type: 'button', klasse: 'btn primary agd-klaar', tekst: t('Klaar', 'Done', 'Fertig'), onclick: () => dlg.sluit() })));
      const vorige = document.activeElement && dlg.body.contains(document.activeElement) ? document.activeElement.name : null;
      dlg.body.replaceChildren(inhoud);
      dlg.body.scrollTop = scroll;
      if (vorige) { const v = dlg.body.querySelector('[name="' + vorige + '"]'); if (v) v.focus(); }
    }
    function labelRij(l, i, labels) {
      const naam = String(l.naam ?? '');
      const n = Number(l.aantal) || 0;
      const bewaarRij = () => {
        const r = dlg.body.querySelector('.agd-labelrij[data-id="' + l.id + '"]');
        const nm = r.querySelector('[name="naam"]').value.trim(), k = r.querySelector('[name="kleur"]').value;
        if (nm === naam && k.toLowerCase() === String(l.kleur).toLowerCase()) return;
        actie('agenda_label_opslaan', { id: l.id, naam: nm, kleur: k });
      };
      return el('div', { klasse: 'agd-labelrij', 'data-id': l.id },
        el('input', { type: 'color', name: 'kleur', value: kleurGeldig(l.kleur) ? l.kleur : '#8a8f99', title: t('Kleur kiezen', 'Choose colour', 'Farbe wählen'),
          'aria-label': t('Kleur van {n}', 'Colour of {n}', 'Farbe von {n}', { n: naam }), onchange: bewaarRij }),
        el('input', { type: 'text', name: 'naam', maxlength: 40, value: naam, 'aria-label': t('Naam van het label', 'Name of the label', 'Name des Labels'),
          onchange: bewaarRij, onkeydown: e => { if (e.key === 'Enter') { e.preventDefault(); bewaarRij(); } } }),
        el('span', { klasse: 'muted agd-gebruik', tekst: n === 0 ? '' : n === 1 ? t('1 afspraak', '1 appointment', '1 Termin') : t('{n} afspraken', '{n} appointments', '{n} Termine', { n }) }),
        el('button', { type: 'button', klasse: 'btn small agd-op', tekst: '↑', title: t('Omhoog', 'Up', 'Nach oben'), disabled: i === 0, onclick: () => schuif(labels, i, -1) }),
        el('button', { type: 'button', klasse: 'btn small agd-neer', tekst: '↓', title: t('Omlaag', 'Down', 'Nach unten'), disabled: i === labels.length - 1, onclick: () => schuif(labels, i, 1) }),
        el('button', { type: 'button', klasse: 'btn small agd-weg', tekst: '✕', title: t('Label verwijderen', 'Delete label', 'Label löschen'), onclick: () => labelWeg(l) }));
    }
    // A label action: the reply is the new state; after a failure the new row keeps its input.
    async function actie(opdracht, args, nieuw = false) {
      const r = dlg && dlg.body.querySelector('.agd-nieuw');
      nieuwRij = r ? { naam: r.querySelector('[name="nieuwNaam"]').value, kleur: r.querySelector('[name="nieuwKleur"]').value } : null;
      try {
        st = await api(opdracht, args);
        labelFout = '';
        if (nieuw) nieuwRij = null;
        Agenda.laad();
      } catch (e) {
        labelFout = foutTekst(e);
      }
      tekenen();
      if (nieuw && dlg) dlg.body.querySelector('[name="nieuwNaam"]').focus();
      if (!labelFout && nieuwRij && !nieuwRij.naam) nieuwRij = null;
    }
    // True once the new label is there.
    async function toevoegen() {
      const r = dlg.body.querySelector('.agd-nieuw');
      const naam = r.querySelector('[name="nieuwNaam"]');
      if (!naam.value.trim()) { naam.focus(); return false; }
      await actie('agenda_label_opslaan', { naam: naam.value.trim(), kleur: r.querySelector('[name="nieuwKleur"]').value }, true);
      return !labelFout;
    }
    function schuif(labels, i, r) {
      const ids = labels.map(l => l.id);
      const j = i + r;
      if (j < 0 || j >= ids.length) return;
      [ids[i], ids[j]] = [ids[j], ids[i]];
      actie('agenda_labels_volgorde', { ids });
    }
    async function labelWeg(l) {
      const n = Number(l.aantal) || 0;
      if (n > 0) {
        const naam = String(l.naam ?? '');
        const ja = await weggooiVraag(t('Label verwijderen', 'Delete label', 'Label löschen'), { tekst: n === 1
          ? t('Label "{naam}" verwijderen? 1 afspraak heeft dit label; die krijgt dan geen label meer.', 'Delete label "{naam}"? 1 appointment has this label; it will then have no label.',
            'Label „{naam}“ löschen? 1 Termin hat dieses Label; er hat dann kein Label mehr.', { naam })
          : t('Label "{naam}" verwijderen? {n} afspraken hebben dit label; die krijgen dan geen label meer.', 'Delete label "{naam}"? {n} appointments have this label; they will then have no label.',
            'Label „{naam}“ löschen? {n} Termine haben dieses Label; sie haben dann kein Label mehr.', { naam, n }), ja: t('Verwijderen', 'Delete', 'Löschen') });
        if (!ja) return;
      }
      actie('agenda_label_verwijderen', { id: l.id });
    }
    async function schakel(k, aan) {
      try {
        st = await api('agenda_instellingen_opslaan', { [k]: aan });
        fout = '';
        if (aan && (k === 'vervaldata' || k === 'verjaardagen')) Agenda.vinkZetten(k, true);
      } catch (e) { fout = foutTekst(e); }
      tekenen();
      if (k === 'herinneringen') { if (window.AgendaHerinnering && typeof AgendaHerinnering.controleer === 'function') AgendaHerinnering.controleer(); } else Agenda.laad();
    }
    async function wissen() {
      const n = Number(st.afspraken) || 0;
      const ja = await weggooiVraag(t('Alle afspraken wissen', 'Clear all appointments', 'Alle Termine löschen'), { tekst: n === 1
        ? t('De afspraak uit de agenda wissen, met de herinnering? Dit kan niet ongedaan worden gemaakt.', 'Clear the appointment from the calendar, with its reminder? This cannot be undone.',
          'Den Termin mit seiner Erinnerung aus dem Kalender löschen? Das kann nicht rückgängig gemacht werden.')
        : t('Alle {n} afspraken uit de agenda wissen, met hun herinneringen? Dit kan niet ongedaan worden gemaakt.', 'Clear all {n} appointments from the calendar, with their reminders? This cannot be undone.',
          'Alle {n} Termine mit ihren Erinnerungen aus dem Kalender löschen? Das kann nicht rückgängig gemacht werden.', { n }), ja: t('Wissen', 'Clear', 'Löschen') });
      if (!ja) return;
      try {
        const r = await api('agenda_wissen', {});
        const g = Number(r && r.gewist) || 0;
        toast(g === 1 ? t('1 afspraak gewist', '1 appointment cleared', '1 Termin gelöscht') : t('{n} afspraken gewist', '{n} appointments cleared', '{n} Termine gelöscht', { n: g }));
        st = await api('agenda_instellingen', {});
        fout = '';
      } catch (e) { fout = foutTekst(e); }
      tekenen();
      opnieuw();
    }
    return { open, isOpen };
  })();

  // ==== Google ===============================================================================
  const GoogleVenster = (() => {
    let dlg = null;
    let st = null;
    const isOpen = () => !!dlg;
    const gekozen = a => { const k = Agenda.staat().googleKeuze; return k ? k.includes(a.id) : !!a.standaard; };

    async function open() {
      await Agenda.statusKlaar();
      if (dlg) return;
      st = { bezig: false, laden: false, lijst: [], fout: '' };
      dlg = dialoogOpenen('agGoogleDlg', t('Google Agenda', 'Google Calendar', 'Google Kalender'), {
        bijSluiten: () => { dlg = null; naarUren(); },
        // The calendars ticked are shown at once.
        werk: false,
        opAnnuleren: (bron, d) => {
          if (st.bezig) {
            if (bron === 'achtergrond') return;
            annuleren();
          }
          d.sluit();
        },
      });
      dlg.titel.append(' ', el('span', { klasse: 'muted agd-sub', tekst: t('Alleen lezen', 'Read only', 'Nur lesen') }));
      if (Agenda.staat().google.gekoppeld) lijstHalen(); else tekenen();
    }
    function annuleren() {
      st.bezig = false;
      if (invoke) invoke('google', { actie: 'annuleer', args: {}, taal: TAAL }).catch(() => { /* nothing to cancel */ });
    }
    async function lijstHalen() {
      st.laden = true;
      tekenen();
      const mij = dlg;
      try {
        const r = await invoke('google', { actie: 'agendas', args: { vernieuw: true }, taal: TAAL });
        st.lijst = Array.isArray(r) ? r : [];
      } catch (e) {
        st.fout = foutTekst(e);
        await Agenda.statusVragen();
      }
      st.laden = false;
      if (dlg === mij) tekenen();
    }
    function tekenen() {
      if (!dlg) return;
      const g = Agenda.staat().google;
      const knop = (tekst, klasse, onclick) => el('button', { type: 'button', klasse: 'btn ' + klasse, tekst, onclick });
      let inhoud, knoppen;
      if (st.bezig) {
        inhoud = [el('p', {}, el('span', { klasse: 'spin' }), ' ', t('Je browser is geopend. Log daar in bij Google en geef VELDORIX ZEV toegang tot je agenda.',
          'Your browser has opened. Sign in to Google there and give VELDORIX ZEV access to your calendar.',
          'Ihr Browser wurde geöffnet. Melden Sie sich dort bei Google an und geben Sie VELDORIX ZEV Zugriff auf Ihren Kalender.')),
        el('p', { klasse: 'muted', tekst: t('Daarna kun je het browservenster sluiten. Lukt het niet, annuleer dan en probeer het opnieuw.',
          'Then you can close the browser window. If it does not work, cancel and try again.',
          'Danach können Sie das Browserfenster schließen. Klappt es nicht, brechen Sie ab und versuchen Sie es erneut.') })];
        knoppen = [knop(t('Annuleren', 'Cancel', 'Abbrechen'), 'primary agd-annuleer', () => { annuleren(); dlg.sluit(); })];
      } else if (!g.gekoppeld) {
        inhoud = [el('p', { tekst: t('Zet de afspraken uit je Google Agenda naast die van VELDORIX ZEV. ZEV leest alleen: in Google verandert niets.',
          'Show the appointments from your Google Calendar next to those of VELDORIX ZEV. ZEV only reads: nothing changes in Google.',
          'Zeigen Sie die Termine aus Ihrem Google Kalender neben denen von VELDORIX ZEV. ZEV liest nur: In Google ändert sich nichts.') }),
        el('p', { klasse: 'muted', tekst: t('Je logt in bij Google, in je browser. ZEV bewaart de toegang in de sleutelbos van deze computer (Windows-referentiebeheer of de sleutelhanger van de Mac), niet in de database: elke gebruiker koppelt op zijn eigen computer zijn eigen agenda.',
          'You sign in to Google in your browser. ZEV keeps the access in this computer’s keychain (Windows Credential Manager or the macOS Keychain), not in the database: each user links their own calendar on their own computer.',
          'Sie melden sich in Ihrem Browser bei Google an. ZEV bewahrt den Zugriff im Schlüsselbund dieses Computers auf (Windows-Anmeldeinformationsverwaltung oder macOS-Schlüsselbund), nicht in der Datenbank: Jeder Benutzer verbindet auf seinem eigenen Computer seinen eigenen Kalender.') })];
        knoppen = [knop(t('Sluiten', 'Close', 'Schließen'), 'agd-sluit', () => dlg.sluit()),
          knop(t('Koppelen met Google', 'Link with Google', 'Mit Google verbinden'), 'primary agd-koppel', koppelen)];
      } else {
        const acc = g.account ? el('b', { tekst: String(g.account) }) : t('je Google-account', 'your Google account', 'Ihr Google-Konto');
        const [voor, na] = t('Gekoppeld met {a}. Welke agenda\'s wil je zien?', 'Linked with {a}. Which calendars do you want to see?', 'Verbunden mit {a}. Welche Kalender möchten Sie sehen?').split('{a}');
        inhoud = [el('p', {}, voor, acc, na)];
        if (st.laden) inhoud.push(el('p', { klasse: 'agd-laden' }, el('span', { klasse: 'spin' }), ' ', t('Agenda\'s ophalen…', 'Fetching calendars…', 'Kalender werden abgerufen…')));
        else if (!st.lijst.length && !st.fout) inhoud.push(el('p', { klasse: 'muted', tekst: t('Dit account heeft geen agenda\'s.', 'This account has no calendars.', 'Dieses Konto hat keine Kalender.') }));
        else {
          inhoud.push(el('div', { klasse: 'agd-glijst' }, st.lijst.map(a => el('label', { klasse: 'agd-vink', 'data-id': String(a.id) },
            el('input', { type: 'checkbox', checked: gekozen(a), onchange: kiezen }),
            el('span', { klasse: 'agd-kleur', style: 'background:' + (kleurGeldig(a.kleur) ? a.kleur : '#1a73e8') }),
            el('span', { tekst: String(a.naam || a.id) }),
            a.primair ? el('span', { klasse: 'muted', tekst: ' ' + t('hoofdagenda', 'primary', 'Hauptkalender') }) : null))));
        }
        knoppen = [knop(t('Ontkoppelen', 'Unlink', 'Trennen'), 'gevaar agd-ontkoppel', ontkoppelen),
          knop(t('Klaar', 'Done', 'Fertig'), 'primary agd-klaar', () => dlg.sluit())];
      }
      dlg.body.replaceChildren(el('div', { klasse: 'agd-google' }, inhoud,
        st.fout ? el('div', { klasse: 'err agd-fout', tekst: st.fout }) : null,
        el('div', { klasse: 'agd-voet' }, el('span', { klasse: 'agd-vul' }), knoppen)));
      (dlg.body.querySelector('.agd-voet .primary') || dlg.body.querySelector('.agd-voet button')).focus();
    }
    async function koppelen() {
      st.bezig = true;
      st.fout = '';
      tekenen();
      const mij = dlg;
      try {
        await invoke('google', { actie: 'koppel', args: {}, taal: TAAL });
        if (dlg !== mij) return;
        st.bezig = false;
        Agenda.googleKeuzeZetten(null);
        try { localStorage.removeItem('agenda.google'); } catch (e) { /* no storage */ }
        await Agenda.statusVragen();
        if (dlg !== mij) return;
        Agenda.vinkZetten('google', true);
        Agenda.laad();
        await lijstHalen();
      } catch (e) {
        if (dlg !== mij) return;
        st.bezig = false;
        const tekst = foutTekst(e);
        if (tekst !== t('Koppelen geannuleerd.', 'Linking cancelled.', 'Verbinden abgebrochen.')) st.fout = tekst;
        tekenen();
      }
    }
    function kiezen() {
      const ids = [...dlg.body.querySelectorAll('.agd-glijst label')].filter(l => l.querySelector('input').checked).map(l => l.dataset.id);
      Agenda.googleKeuzeZetten(ids);
      Agenda.vinkZetten('google', true);
      Agenda.laad();
    }
    async function ontkoppelen() {
      const ja = await weggooiVraag(t('Ontkoppelen', 'Unlink', 'Trennen'), { tekst: t('Google Agenda ontkoppelen? De afspraken uit Google verdwijnen dan uit ZEV. In Google zelf verandert niets.',
        'Unlink Google Calendar? The appointments from Google then disappear from ZEV. Nothing changes in Google itself.',
        'Google Kalender trennen? Die Termine aus Google verschwinden dann aus ZEV. In Google selbst ändert sich nichts.'), ja: t('Ontkoppelen', 'Unlink', 'Trennen') });
      if (!ja) return;
      try {
        await invoke('google', { actie: 'ontkoppel', args: {}, taal: TAAL });
      } catch (e) { st.fout = foutTekst(e); tekenen(); return; }
      Agenda.googleKeuzeZetten(null);
      try { localStorage.removeItem('agenda.google'); } catch (e) { /* no storage */ }
      Agenda.googleFoutWissen();
      st.fout = '';
      st.lijst = [];
      await Agenda.statusVragen();
      tekenen();
      Agenda.laad();
    }
    return { open, isOpen };
  })();

  // ==== print ================================================================================
  const STIJLEN = () => [
    ['dag', t('Dag', 'Day', 'Tag'), t('Elke dag een pagina met de uren, staand. Overlappende afspraken naast elkaar, met de notitie als er plaats is.',
      'A page per day with the hours, portrait. Overlapping appointments side by side, with the note if there is room.',
      'Jeden Tag eine Seite mit den Stunden, hochkant. Überlappende Termine nebeneinander, mit der Notiz, wenn Platz ist.')],
    ['week', t('Week', 'Week', 'Woche'), t('Elke week een pagina met zeven kolommen en de uren, liggend.', 'A page per week with seven columns and the hours, landscape.',
      'Jede Woche eine Seite mit sieben Spalten und den Stunden, quer.')],
    ['maand', t('Maand', 'Month', 'Monat'), t('Elke maand een pagina met de weken als rijen, liggend.', 'A page per month with the weeks as rows, landscape.',
      'Jeden Monat eine Seite mit den Wochen als Zeilen, quer.')],
    ['lijst', t('Lijst', 'List', 'Liste'), t('Alles per dag onder elkaar, staand, met locatie, herhaling en notitie.', 'Everything per day, one below the other, portrait, with location, recurrence and note.',
      'Alles pro Tag untereinander, hochkant, mit Ort, Wiederholung und Notiz.')],
  ];
  const OPTIES = () => [
    ['ruimer', ['dag', 'week'], t('Ruimer als er eerder of later iets staat', 'Wider if there is something earlier or later', 'Weiter, wenn früher oder später etwas ansteht')],
    ['weekend', ['week', 'maand'], t('Zaterdag en zondag afdrukken', 'Print Saturday and Sunday', 'Samstag und Sonntag drucken')],
    ['notities', ['dag', 'week', 'lijst'], t('Locatie en notities', 'Location and notes', 'Ort und Notizen')],
    ['notitievak', ['dag'], t('Notitievak met lijnen naast de uren', 'Lined notes area next to the hours', 'Linierter Notizbereich neben den Stunden')],
    ['kalender', ['dag', 'week', 'maand'], t('Kleine maandkalenders in de kop', 'Small month calendars in the header', 'Kleine Monatskalender in der Kopfzeile')],
    ['leeg', ['lijst'], t('Ook dagen zonder afspraken', 'Also days without appointments', 'Auch Tage ohne Termine')],
  ];
  // The stored options over the defaults, each only when it has a valid value.
  function afdrukOpties() {
    const S = AgendaAfdruk.STANDAARD;
    const o = Object.assign({}, S, { richting: Object.assign({}, S.richting) });
    let v = null;
    try { v = JSON.parse(lees('agenda.afdrukopties')); } catch (e) { v = null; }
    if (!v || typeof v !== 'object') return o;
    for (const k of ['ruimer', 'weekend', 'notities', 'notitievak', 'kalender', 'leeg']) if (typeof v[k] === 'boolean') o[k] = v[k];
    if (Number.isInteger(v.uurVan) && v.uurVan >= 0 && v.uurVan <= 23) o.uurVan = v.uurVan;
    if (Number.isInteger(v.uurTot) && v.uurTot >= 1 && v.uurTot <= 24) o.uurTot = v.uurTot;
    if (o.uurTot <= o.uurVan) { o.uurVan = S.uurVan; o.uurTot = S.uurTot; }
    if (v.richting && typeof v.richting === 'object') {
      for (const k of Object.keys(S.richting)) if (v.richting[k] === 'staand' || v.richting[k] === 'liggend') o.richting[k] = v.richting[k];
    }
    return o;
  }

  const AfdrukVenster = (() => {
    let dlg = null;
    let st = null;
    const isOpen = () => !!dlg;

    function open() {
      const a = Agenda.staat();
      let van, tot;
      if (a.weergave === 'maand') {
        van = new Date(a.anker.getFullYear(), a.anker.getMonth(), 1);
        tot = new Date(a.anker.getFullYear(), a.anker.getMonth() + 1, 0);
      } else {
        van = a.periode.van;
        tot = a.periode.tot;
      }
      const bewaard = lees('agenda.afdruk');
      const kies = {};
      for (const c of Agenda.aangeboden()) kies[c.sleutel] = !c.verborgen;
      st = { stijl: ['dag', 'week', 'maand', 'lijst'].includes(bewaard) ? bewaard : a.weergave, van: isoDag(van), tot: isoDag(tot),
        kies, o: afdrukOpties(), bezig: false, fout: '' };
      dlg = dialoogOpenen('agAfdrukDlg', t('Agenda afdrukken', 'Print calendar', 'Kalender drucken'), {
        bijSluiten: () => { dlg = null; naarUren(); },
        // Its choices are those of one printout and hold no work; what is typed in it is the frame's.
        werk: false,
        opAnnuleren: (bron, d) => { if (bron === 'achtergrond' && st.bezig) return; d.sluit(); },
      });
      dlg.element.addEventListener('keydown', e => {
        if (e.key === 'Enter' && !e.shiftKey && !e.ctrlKey && !e.altKey && e.target.tagName !== 'BUTTON' && Dialoog.boven() === dlg) { e.preventDefault(); maken(false); }
      });
      tekenen();
      dlg.body.querySelector('.agd-voorbeeld').focus();
    }

    const veldVan = n => dlg.body.querySelector('[name="' + n + '"]');
    function lezen() {
      if (!dlg || !veldVan('van')) return;
      st.van = veldVan('van').value;
      st.tot = veldVan('tot').value;
      for (const l of dlg.body.querySelectorAll('.agd-kies input')) st.kies[l.dataset.agenda] = l.checked;
      for (const l of dlg.body.querySelectorAll('.agd-optie input')) st.o[l.dataset.optie] = l.checked;
      if (veldVan('uurVan')) { st.o.uurVan = Number(veldVan('uurVan').value); st.o.uurTot = Number(veldVan('uurTot').value); }
    }
    function tekenen() {
      if (!dlg) return;
      const uit = st.bezig;
      const stijl = STIJLEN().find(s => s[0] === st.stijl);
      const richting = st.o.richting[st.stijl];
      const uren = (n, m) => [...Array(m - n + 1)].map((_, i) => [n + i, pad(n + i) + ':00']);
      const inhoud = el('div', { klasse: 'agd-afdruk' },
        el('h3', { tekst: t('Weergave', 'View', 'Ansicht') }),
        el('div', { klasse: 'agd-stijlen', role: 'radiogroup' }, STIJLEN().map(([k, naam]) => el('label', { klasse: 'agd-chip' },
          el('input', { type: 'radio', name: 'stijl', value: k, checked: k === st.stijl, disabled: uit, onchange: () => { lezen(); st.stijl = k; st.fout = ''; tekenen(); } }),
          el('span', { tekst: naam })))),
        el('div', { klasse: 'muted agd-uitleg', tekst: stijl[2] }),
        el('div', { klasse: 'agd-rijen' },
          veld(t('Van', 'From', 'Von'), datumVeld({ name: 'van', value: st.van, disabled: uit })),
          veld(t('Tot en met', 'To', 'Bis'), datumVeld({ name: 'tot', value: st.tot, disabled: uit }))),
        el('h3', { tekst: t('Agenda\'s', 'Calendars', 'Kalender') }),
        el('div', { klasse: 'agd-kies' }, Agenda.aangeboden().map(c => el('label', { klasse: 'agd-vink' },
          el('input', { type: 'checkbox', 'data-agenda': c.sleutel, checked: !!st.kies[c.sleutel], disabled: uit }),
          el('span', { klasse: 'ag-vierkant ag-c-' + c.sleutel }), el('span', { tekst: c.naam })))),
        el('h3', { tekst: t('Opties', 'Options', 'Optionen') }),
        st.stijl === 'dag' || st.stijl === 'week' ? el('div', { klasse: 'agd-uren' }, t('Uren van', 'Hours from', 'Stunden von') + ' ',
          el('select', { name: 'uurVan', disabled: uit }, opties(uren(0, 23), st.o.uurVan)), ' ' + t('tot', 'to', 'bis') + ' ',
          el('select', { name: 'uurTot', disabled: uit }, opties(uren(1, 24), st.o.uurTot))) : null,
        OPTIES().filter(o => o[1].includes(st.stijl)).map(([k, , tekst]) => el('label', { klasse: 'agd-vink agd-optie' },
          el('input', { type: 'checkbox', 'data-optie': k, checked: !!st.o[k], disabled: uit }), el('span', { tekst }))),
        el('h3', { tekst: t('Papier', 'Paper', 'Papier') }),
        el('div', { klasse: 'agd-papier', role: 'radiogroup' }, [['staand', t('A4 staand', 'A4 portrait', 'A4 hoch')], ['liggend', t('A4 liggend', 'A4 landscape', 'A4 quer')]]
          .map(([k, tekst]) => el('label', { klasse: 'agd-chip' }, el('input', { type: 'radio', name: 'richting', value: k, checked: k === richting, disabled: uit,
            onchange: () => { lezen(); st.o.richting[st.stijl] = k; tekenen(); } }), el('span', { tekst })))),
        st.fout ? el('div', { klasse: 'err agd-fout', role: 'alert', tekst: st.fout }) : null,
        el('div', { klasse: 'agd-voet' },
          uit ? el('span', { klasse: 'agd-bezig' }, el('span', { klasse: 'spin' }), ' ', t('PDF maken…', 'Making PDF…', 'PDF wird erstellt…')) : null,
          el('span', { klasse: 'agd-vul' }),
          el('button', { type: 'button', klasse: 'btn agd-annuleer', tekst: t('Annuleren', 'Cancel', 'Abbrechen'), onclick: () => dlg.sluit() }),
          el('button', { type: 'button', klasse: 'btn agd-opslaan', tekst: t('Opslaan als PDF…', 'Save as PDF…', 'Als PDF speichern…'), disabled: uit, onclick: () => maken(true) }),
          el('button', { type: 'button', klasse: 'btn primary agd-voorbeeld', tekst: t('Afdrukvoorbeeld', 'Print preview', 'Druckvorschau'), disabled: uit, onclick: () => maken(false) })));
      dlg.body.replaceChildren(inhoud);
    }
    function melding(tekst) { st.fout = tekst; tekenen(); }

    async function maken(opslaan) {
      if (!dlg || st.bezig) return;
      // A refused date is named without drawing the form again, so that its text stays.
      const onjuist = veldenNazien(dlg.body);
      if (onjuist) {
        let f = dlg.body.querySelector('.agd-fout');
        if (!f) { f = el('div', { klasse: 'err agd-fout', role: 'alert' }); dlg.body.querySelector('.agd-voet').before(f); }
        f.textContent = onjuist;
        return;
      }
      lezen();
      const de = TAAL === 'de';
      if (!invoke) { melding(t('Afdrukken kan alleen in de app.', 'Printing only works in the app.', 'Drucken geht nur in der App.')); return; }
      if (!st.van || !st.tot) { melding(t('Vul beide datums in.', 'Fill in both dates.', 'Geben Sie beide Daten ein.')); return; }
      if (st.tot < st.van) { melding(de ? '„Bis“ liegt vor „Von“.' : t('"Tot en met" ligt voor "Van".', '"To" is before "From".')); return; }
      const r = AgendaAfdruk.bereik(st.stijl, st.van, st.tot);
      const dagen = Math.round((r.tot - r.van) / 864e5) + 1;
      if (st.stijl === 'dag' && dagen > 62) {
        melding(t('Per dag kan hooguit 62 dagen (een pagina per dag); kies een kortere periode.', 'Per day allows at most 62 days (a page per day); choose a shorter period.',
          'Pro Tag sind höchstens 62 Tage möglich (eine Seite pro Tag); wählen Sie einen kürzeren Zeitraum.')); return;
      }
      if (dagen > 380) { melding(t('Kies een periode van hooguit een jaar.', 'Choose a period of at most a year.', 'Wählen Sie einen Zeitraum von höchstens einem Jahr.')); return; }
      const aangeboden = Agenda.aangeboden().map(c => c.sleutel).filter(k => st.kies[k]);
      if (!aangeboden.length) { melding(t('Kies minstens één agenda.', 'Choose at least one calendar.', 'Wählen Sie mindestens einen Kalender.')); return; }
      if ((st.stijl === 'dag' || st.stijl === 'week') && st.o.uurTot <= st.o.uurVan) {
        melding(de ? 'Stunden: „bis“ muss nach „von“ liegen.' : t('De uren: "tot" moet na "van" liggen.', 'Hours: "to" must be after "from".')); return;
      }
      st.bezig = true;
      st.fout = '';
      tekenen();
      const mij = dlg;
      let pdf;
      try {
        const van = isoDag(r.van), tot = isoDag(r.tot);
        const [a, g] = await Promise.all([api('agenda', { van, tot }), aangeboden.includes('google') ? Agenda.googleItems(van, tot) : []]);
        const items = (Array.isArray(a && a.items) ? a.items : []).concat(g).filter(it => it && aangeboden.includes(it.agenda));
        const doc = AgendaAfdruk.maak({ stijl: st.stijl, van: st.van, tot: st.tot, items, opties: st.o });
        bewaar('agenda.afdruk', st.stijl);
        bewaar('agenda.afdrukopties', JSON.stringify(st.o));
        pdf = await invoke('agenda_pdf', { html: doc.html, naam: doc.naam, liggend: doc.liggend, opslaan, taal: TAAL });
      } catch (e) {
        if (dlg !== mij) return;
        st.bezig = false;
        melding(foutTekst(e));
        return;
      }
      if (dlg !== mij) return;
      st.bezig = false;
      if (pdf === null || pdf === undefined) { tekenen(); return; }
      dlg.sluit();
      if (opslaan) toast(t('PDF opgeslagen', 'PDF saved', 'PDF gespeichert'));
    }
    return { open, isOpen, maken };
  })();

  Object.assign(Agenda.dialogen, {
    afspraak: v => (v && v.nieuw ? Venster.nieuw(v.start, v.eind, v.heleDag) : v ? Venster.open(v) : undefined),
    instellingen: () => InstVenster.open(),
    google: () => GoogleVenster.open(),
    afdruk: () => AfdrukVenster.open(),
    isOpen: () => Venster.isOpen() || InstVenster.isOpen() || GoogleVenster.isOpen() || AfdrukVenster.isOpen(),
  });
})();
