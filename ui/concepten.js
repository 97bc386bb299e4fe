// The drafts tab: every draft, with a side panel of the chosen draft, its conversions to an
// invoice, quote or order confirmation, copies and deletion; on the list machinery of the
// quotes tab.
'use strict';

const Concepten = (() => {
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const SOORTEN = {
    0: [['Factuur', 'Invoice', 'Rechnung'], ['Met een factuurnummer; het concept gaat naar “Naar factuur”', 'With an invoice number; the draft becomes “Converted”', 'Mit Rechnungsnummer; der Entwurf wird „Umgewandelt“']],
    1: [['Offerte', 'Quote', 'Angebot'], ['Met een offertenummer, status Aangeboden', 'With a quote number, status Offered', 'Mit Angebotsnummer, Status Angeboten']],
    4: [['Orderbevestiging', 'Order confirmation', 'Auftragsbestätigung'], ['Met een ordernummer', 'With an order number', 'Mit Auftragsnummer']],
  };
  const soortNaamVan = k => (SOORTEN[k] ? t(...SOORTEN[k][0]) : soortNaam(k));

  // "kind:handle:number|…" into entries; the number may itself hold ":".
  function omgezetLezen(s) {
    if (!s) return [];
    return String(s).split('|').filter(Boolean).map(deel => {
      const a = deel.split(':');
      return { soort: Number(a[0]), handle: Number(a[1]), nummer: a.slice(2).join(':') };
    });
  }
  function rijVoorbereiden(r) {
    r._omgezet = omgezetLezen(r.Omgezet);
    const st = Number(r.CardStatus);
    const laatste = r._omgezet[r._omgezet.length - 1];
    if (st === -1) r.StatusText = statusNaam(-1);
    else if (laatste) r.StatusText = t('Naar {s}', 'To {s}', 'Zu {s}', { s: soortNaamVan(laatste.soort).toLowerCase() });
    else if (st === 14) r.StatusText = statusNaam(14);
    else if (st === 2) r.StatusText = t('Omgezet', 'Converted', 'Umgewandelt');
    else r.StatusText = statusNaam(8);
    r.OmgezetTekst = r._omgezet.map(e => soortNaamVan(e.soort) + ' ' + e.nummer).join(', ');
    r._open = st === 8 && !Number(r.IsOmgezet);
  }

  const NIEUW = {
    titel: t('Nieuw concept', 'New draft', 'Neuer Entwurf'), vraag: t('Voor welke klant is het concept?', 'Which customer is the draft for?', 'Für welchen Kunden ist der Entwurf?'),
    bedrijfVraag: t('Van welk bedrijf is het concept?', 'Which company is the draft from?', 'Von welcher Firma ist der Entwurf?'),
    flow: {
      weggegooid: t('Nieuw concept niet bewaard', 'New draft not saved', 'Neuer Entwurf nicht gespeichert'),
      weggooienVraag: t('Nieuw concept weggooien?', 'Discard new draft?', 'Neuen Entwurf verwerfen?'),
      leeg: t('Een concept zonder regels wordt niet bewaard: voeg een regel toe. Annuleren gooit het weg.', 'A draft without lines is not saved: add a line. Cancel discards it.', 'Ein Entwurf ohne Zeilen wird nicht gespeichert: Fügen Sie eine Zeile hinzu. Abbrechen verwirft ihn.'),
      gemaakt: t('Concept {nr} gemaakt · {b} incl. btw', 'Draft {nr} created · {b} incl. VAT', 'Entwurf {nr} erstellt · {b} brutto'),
    },
  };

  async function omzetten(lijst, r, naar) {
    if (!r || Number(r.CardStatus) === -1 || !window.Factuur || Factuur.isOpen()) return;
    const nr = r.FullCardID;
    const st = Number(r.CardStatus);
    const s = soortNaamVan(naar).toLowerCase();
    if (r._omgezet.length || st === 2 || st === 14) {
      const w = r._omgezet.length ? ' (' + r._omgezet.map(e => soortNaamVan(e.soort).toLowerCase() + ' ' + e.nummer).join(', ') + ')' : '';
      if (!await bevestig(t('Concept {nr} is al omgezet{w}. Nog een {s} maken?', 'Draft {nr} has already been converted{w}. Create another {s}?', 'Entwurf {nr} wurde bereits umgewandelt{w}. Noch ein Dokument ({s}) erstellen?', { nr, w, s }),
        { ja: t('Ja, nog een maken', 'Yes, create another', 'Ja, noch eins erstellen') })) return;
    }
    try { await api('concept_omzetten', { cardsHandle: Number(r.CardsHandle), naar, controle: true }); } catch (e) { toast(foutTekst(e), 6000); return; }
    lijst.nieuwGestart();
    const titels = {
      0: t('Factuur uit concept {nr}', 'Invoice from draft {nr}', 'Rechnung aus Entwurf {nr}', { nr }),
      1: t('Offerte uit concept {nr}', 'Quote from draft {nr}', 'Angebot aus Entwurf {nr}', { nr }),
      4: t('Orderbevestiging uit concept {nr}', 'Order confirmation from draft {nr}', 'Auftragsbestätigung aus Entwurf {nr}', { nr }),
    };
    const gemaakt = {
      0: t('Factuur {nr} gemaakt uit concept {c} · {b} incl. btw', 'Invoice {nr} created from draft {c} · {b} incl. VAT', 'Rechnung {nr} aus Entwurf {c} erstellt · {b} brutto', { c: nr }),
      1: t('Offerte {nr} gemaakt uit concept {c} · {b} incl. btw', 'Quote {nr} created from draft {c} · {b} incl. VAT', 'Angebot {nr} aus Entwurf {c} erstellt · {b} brutto', { c: nr }),
      4: t('Orderbevestiging {nr} gemaakt uit concept {c} · {b} incl. btw', 'Order confirmation {nr} created from draft {c} · {b} incl. VAT', 'Auftragsbestätigung {nr} aus Entwurf {c} erstellt · {b} brutto', { c: nr }),
    };
    await Factuur.maakNieuw({
      soort: naar, titel: titels[naar], sub: t('de regels van het concept komen erin', 'the lines of the draft are copied in', 'die Zeilen des Entwurfs werden übernommen'),
      voorkeurBedrijf: r.CompanyID, bedrijfKiezen: true,
      vraag: t('Van welk bedrijf is het nieuwe document?', 'Which company is the new document from?', 'Von welcher Firma ist das neue Dokument?'),
      maak: bedrijf => api('concept_omzetten', { cardsHandle: Number(r.CardsHandle), naar, bedrijf }),
      teksten: { weggegooid: t('Niet bewaard; concept {nr} blijft zoals het was', 'Not saved; draft {nr} stays as it was', 'Nicht gespeichert; Entwurf {nr} bleibt unverändert', { nr }), gemaakt: gemaakt[naar] },
    });
  }

  async function omzetMenu(lijst, r, anker) {
    if (!r || Number(r.CardStatus) === -1) return;
    const keuze = await DocLijst.menu(anker, t('Concept {nr} omzetten naar', 'Convert draft {nr} to', 'Entwurf {nr} umwandeln in', { nr: r.FullCardID }),
      [0, 1, 4].map(k => ({ waarde: k, tekst: soortNaamVan(k), titel: t(...SOORTEN[k][1]) })));
    if (keuze !== null) omzetten(lijst, r, keuze);
  }

  async function verwijderen(lijst, r) {
    if (!r || Number(r.CardStatus) === -1) return;
    const nr = r.FullCardID;
    let vraag = t('Concept {nr} van {k} verwijderen? Dit kan niet ongedaan worden.', 'Delete draft {nr} of {k}? This cannot be undone.', 'Entwurf {nr} von {k} löschen? Dies kann nicht rückgängig gemacht werden.', { nr, k: r.Klant || '' });
    if (r._omgezet.length) vraag += ' ' + t('{d} blijft gewoon bestaan.', '{d} will remain.', '{d} bleibt bestehen.', { d: r.OmgezetTekst });
    if (!await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: vraag, ja: t('Verwijderen', 'Delete', 'Löschen') })) return;
    try {
      await api('concept_verwijderen', { cardsHandle: Number(r.CardsHandle) });
      const view = lijst.grid().view;
      const i = view.indexOf(r);
      const volgende = view[i + 1] || view[i - 1] || null;
      toast(t('Concept {nr} verwijderd', 'Draft {nr} deleted', 'Entwurf {nr} gelöscht', { nr }));
      await lijst.laad();
      lijst.grid().setFocus(volgende ? volgende.CardsHandle : null, true);
      if (typeof window.reloadFacturen === 'function') window.reloadFacturen();
    } catch (e) { toast(foutTekst(e), 6000); }
  }

  // ---- side panel ----
  let paneel = null, paneelNr = 0, lijstRef = null;
  const paneelFocus = debounce(r => paneelTekenen(r), 120);
  async function paneelTekenen(r) {
    const nr = ++paneelNr;
    if (!paneel) return;
    if (!r || !lijstRef.grid().byKey(r.CardsHandle)) { paneel.textContent = t('Kies een concept in de lijst.', 'Select a draft in the list.', 'Wählen Sie einen Entwurf in der Liste.'); return; }
    let d = null;
    try { d = await api('factuur', { cardsHandle: Number(r.CardsHandle) }); } catch (e) { d = null; }
    if (nr !== paneelNr) return;
    const valuta = r.Valuta || 'EUR';
    const incl = d && Number(d.kop.IsShowCardLinesInclBTW);
    const h = [];
    h.push(html`<div><span class="badge ${statusClass(r.CardStatus)}">${r.StatusText}</span>${
      r._open && Number(r.DagenOud) > 30 ? html` <span class="badge st-oranje">${t('{n} dagen', '{n} days', '{n} Tage', { n: r.DagenOud })}</span>` : ''}</div>`);
    h.push(html`<h3>${t('Concept {nr}', 'Draft {nr}', 'Entwurf {nr}', { nr: r.FullCardID })}</h3>`);
    h.push(html`<button class="btn small" data-p="klant">${r.Klant || ''}</button>`);
    h.push(html`<div class="muted">${[fmtDate(r.CardDatum), r.KenmerkOpdrachtgever].filter(Boolean).join(' · ')}</div>`);
    h.push(html`<div><b>${fmtMoney(r.TotaalBedragInclBTW, valuta)}</b> ${t('incl. btw · {b} excl.', 'incl. VAT · {b} excl.', 'brutto · {b} netto', { b: fmtMoney(r.TotaalBedragExclBTW, valuta) })}</div>`);
    const regels = d ? toObjects(d.regels).filter(x => Number(x.CardLineType) !== 1) : [];
    const regelDelen = [];
    if (!regels.length) regelDelen.push(t('Nog geen regels', 'No lines yet', 'Noch keine Zeilen'));
    for (const x of regels.slice(0, 14)) {
      if (Number(x.IsTextRegel)) { regelDelen.push(html`<div>${Rijk.kaal(x.Omschrijving)}</div>`); continue; }
      const oms = Rijk.kaal(x.Omschrijving).split('\n')[0] || x.ProductCode || '';
      regelDelen.push(html`<div>${oms} · ${aantalFmt(x.Hoeveelheid)} · ${fmtMoney(incl ? x.TotaalPrijsInclBTW : x.TotaalPrijsExclBTW, valuta)}</div>`);
    }
    if (regels.length > 14) regelDelen.push(html`<div>${t('en nog {n} regels…', 'and {n} more lines…', 'und noch {n} Zeilen…', { n: regels.length - 14 })}</div>`);
    h.push(html`<div class="fd-klein" style="margin-top:6px">${regelDelen}</div>`);
    const metSpatie = knoppen => knoppen.map((k, i) => html`${i ? ' ' : ''}${k}`);
    if (r._omgezet.length) {
      h.push(html`<h4>${t('Omgezet naar', 'Converted to', 'Umgewandelt in')}</h4>${
        metSpatie(r._omgezet.map((e, i) => html`<button class="btn small" data-open="${i}">${soortNaamVan(e.soort) + ' ' + e.nummer}</button>`))}`);
    }
    if (Number(r.CardStatus) !== -1) {
      h.push(html`<h4>${r._omgezet.length ? t('Nog een keer omzetten naar', 'Convert again to', 'Nochmals umwandeln in') : t('Omzetten naar', 'Convert to', 'Umwandeln in')}</h4>${
        metSpatie([0, 1, 4].map(k => html`<button class="btn small${k === 0 && !r._omgezet.length ? ' primary' : ''}" data-naar="${k}" title="${t(...SOORTEN[k][1])}">${soortNaamVan(k)}</button>`))}`);
    }
    zetHtml(paneel, html`${h}`);
    paneel.querySelector('[data-p=klant]').onclick = () => { if (typeof window.toonKlant === 'function') window.toonKlant(r.KlantID, r.CardsHandle); };
    paneel.querySelectorAll('[data-open]').forEach(b => { b.onclick = () => { const e = r._omgezet[Number(b.dataset.open)]; Factuur.open({ CardsHandle: e.handle, FullCardID: e.nummer }); }; });
    paneel.querySelectorAll('[data-naar]').forEach(b => { b.onclick = () => omzetten(lijstRef, r, Number(b.dataset.naar)); });
  }

  const lijst = DocLijst.maak({
    tab: 'concepten', naam: ['Concepten', 'Drafts', 'Entwürfe'], prefix: 'con', cmd: 'concepten', standaardFilter: 'open',
    kiesEerst: ['Kies eerst een concept', 'Select a draft first', 'Wählen Sie zuerst einen Entwurf'],
    nietOpgeslagen: ['Dit concept is nog niet opgeslagen', 'This draft has not been saved yet', 'Dieser Entwurf ist noch nicht gespeichert'],
    filters: [
      ['alle', ['Alle', 'All', 'Alle'], () => true],
      ['open', ['Open', 'Open', 'Offen'], r => r._open],
      ['oud', ['Blijft liggen', 'Lingering', 'Liegt herum'], r => r._open && Number(r.DagenOud) > 30],
      ['omgezet', ['Omgezet', 'Converted', 'Umgewandelt'], r => !!Number(r.IsOmgezet)],
    ],
    kolommen: DocLijst.kolommen('concepten'),
    rij: rijVoorbereiden,
    nieuw: l => DocLijst.nieuwDocument(l, 3, NIEUW),
    paneel: { maak: (el, l) => { paneel = el; lijstRef = l; paneelTekenen(null); }, focus: r => paneelFocus(r) },
    toets: (e, r, l) => {
      if ((e.ctrlKey || e.metaKey) && e.key === 'Enter' && r) { e.preventDefault(); omzetMenu(l, r, $('conOmzetten')); }
      else if (e.key === 'Delete' && r && document.activeElement === l.grid().scroll) { e.preventDefault(); verwijderen(l, r); }
    },
    knoppen: l => [
      ['conNieuw', t('Nieuw concept', 'New draft', 'Neuer Entwurf'), () => DocLijst.nieuwDocument(l, 3, NIEUW), null],
      ['conOpen', t('Openen', 'Open', 'Öffnen'), r => r && Factuur.open(r), false],
      ['conBewerk', t('Bewerken', 'Edit', 'Bearbeiten'), r => r && Factuur.actie(r, 'bewerk'), false],
      ['conOmzetten', t('Omzetten…', 'Convert…', 'Umwandeln…'), (r, b) => omzetMenu(l, r, b), true],
      ['conKopie', t('Kopiëren…', 'Copy…', 'Kopieren…'), r => DocLijst.kopieDocument(l, r, 3), true],
      ['conWeg', t('Verwijderen', 'Delete', 'Löschen'), r => verwijderen(l, r), true],
    ],
  });
  return lijst;
})();
window.Concepten = Concepten;
