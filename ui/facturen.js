// The document list of the main screen: under the customer list, the quotes, order
// confirmations, invoices and credit notes of the customer in focus (`currentKlant`), with
// new invoice (F5) and new quote (F6) for that customer, opening a document (Enter or a
// double-click), a copy of an invoice or quote, a credit note for an invoice, and the series
// of the list's documents.
//
// `loadFacturen(klant)` shows a customer's documents, `reloadFacturen()` reads the current
// customer's again (the document window, payments and other screens call it after a change).
// Both, and the change notices of documents and customers made on other computers, read the
// list and the customers' counts of invoices again.
// Uses the shell's api, t, el, Grid, toObjects, debounce, soortNaam, meerBedrijven, toast,
// Schermen and the screens Factuur and Reeks.
'use strict';

(() => {
  const scherm = document.getElementById('klanten');
  if (!scherm || !window.klantGrid || window.loadFacturen) return;

  const klantNaam = k => String((k && (k.Bedrijfsnaam || k.VolledigeNaam)) || '').trim() ||
    (k && k.KlantID ? t('klant {n}', 'customer {n}', 'Kunde {n}', { n: k.KlantID }) : '');

  // The heading has a width of its own, so that the buttons beside it stay where they are
  // whichever customer's name it shows; a longer name is cut off (its whole is the title).
  const kop = el('span', { klasse: 'fa-kop', tekst: t('Documenten', 'Documents', 'Dokumente'),
    style: 'flex:none;width:22em;overflow:hidden;white-space:nowrap;text-overflow:ellipsis' });
  const zoek = el('input', { klasse: 'fld', id: 'findFacturen', type: 'search', placeholder: t('Zoeken in documenten', 'Search documents', 'Dokumente suchen') });
  const knop = (klasse, tekst, titel, actie) => el('button', { type: 'button', klasse: 'btn small ' + klasse, title: titel || null, onclick: actie }, tekst);
  const balk = el('div', { klasse: 'fa-balk', style: 'display:flex;gap:6px;align-items:center;flex-wrap:wrap' },
    kop,
    knop('fa-nieuw-factuur', t('Nieuwe factuur', 'New invoice', 'Neue Rechnung'), 'F5', () => nieuw(0)),
    knop('fa-nieuw-offerte', t('Nieuwe offerte', 'New quote', 'Neues Angebot'), 'F6', () => nieuw(1)),
    knop('fa-open', t('Openen', 'Open', 'Öffnen'), 'Enter', () => openGekozen()),
    knop('fa-kopie', t('Kopiëren…', 'Copy…', 'Kopieren…'), t('Een kopie van deze factuur of offerte maken, voor deze of een andere klant', 'Copy this invoice or quote, for this or another customer', 'Eine Kopie dieser Rechnung oder dieses Angebots erstellen, für diesen oder einen anderen Kunden'), () => metGekozen(r => Factuur.kopieren(r))),
    knop('fa-crediteren', t('Crediteren', 'Credit', 'Gutschreiben'), t('Een creditfactuur bij deze factuur maken', 'Create a credit note for this invoice', 'Eine Gutschrift zu dieser Rechnung erstellen'), () => metGekozen(r => Factuur.crediteren(r))),
    knop('fa-reeks', t('Reeks', 'Batch', 'Serie'), t('Veel documenten tegelijk afdrukken of als PDF', 'Print many documents at once or as PDF', 'Viele Dokumente auf einmal drucken oder als PDF'), () => reeks()),
    el('button', { type: 'button', klasse: 'btn small', 'data-t': 'Kolommen|', onclick: e => grid.openChooser(e.currentTarget) }, t('Kolommen', 'Columns', 'Spalten')),
    el('span', { style: 'flex:1' }),
    zoek);
  const lijst = el('div', { klasse: 'fa-grid', style: 'height:240px;min-height:160px' });
  scherm.append(el('section', { klasse: 'fa-lijst', style: 'display:flex;flex-direction:column;gap:6px' }, balk, lijst));

  const grid = new Grid(lijst, {
    id: 'facturen', key: 'CardsHandle', footer: true,
    emptyText: g => (!klant ? t('Kies een klant om zijn documenten te zien.', 'Select a customer to see their documents.', 'Wählen Sie einen Kunden, um seine Dokumente zu sehen.')
      : g.rows.length ? t('Geen documenten gevonden.', 'No documents found.', 'Keine Dokumente gefunden.')
        : t('Nog geen documenten voor deze klant.', 'No documents for this customer yet.', 'Noch keine Dokumente für diesen Kunden.')),
    columns: [
      { field: 'FullCardID', title: t('Nummer', 'Number', 'Nummer'), width: 110 },
      { field: 'Soort', title: t('Soort', 'Kind', 'Art'), width: 120 },
      { field: 'CardStatus', title: t('Status', 'Status', 'Status'), type: 'status', width: 120 },
      { field: 'CardDatum', title: t('Datum', 'Date', 'Datum'), type: 'date', width: 90 },
      { field: 'VervalDatum', title: t('Vervaldatum', 'Due date', 'Fällig am'), type: 'date', width: 90 },
      { field: 'KenmerkOpdrachtgever', title: t('Uw kenmerk', 'Your reference', 'Ihr Zeichen'), width: 130 },
      { field: 'TotaalBedragExclBTW', title: t('Excl. btw', 'Excl. VAT', 'Netto'), type: 'money', width: 100, align: 'num', sum: true },
      { field: 'TotaalBedragInclBTW', title: t('Incl. btw', 'Incl. VAT', 'Brutto'), type: 'money', width: 100, align: 'num', sum: true },
      { field: 'OpenstaandBedrag', title: t('Openstaand', 'Outstanding', 'Offen'), type: 'money', width: 100, align: 'num', sum: true },
      { field: 'DagenOud', title: t('Dagen', 'Days', 'Tage'), type: 'int', width: 60, align: 'num' },
      { field: 'UitvoerNaar', title: t('Verstuurd', 'Sent', 'Versendet'), width: 110 },
      { field: 'CompanyName', title: t('Bedrijf', 'Company', 'Firma'), width: 140, als: () => meerBedrijven() },
    ],
    onOpen: r => open(r),
  });
  zoek.addEventListener('input', debounce(() => grid.setSearch(zoek.value), 60));

  // Only the newest request draws: arrowing through the customers asks for each in turn.
  let klant = null, volgnummer = 0;
  const kopZetten = () => {
    kop.textContent = klant ? t('Documenten van {k}', 'Documents of {k}', 'Dokumente von {k}', { k: klantNaam(klant) }) : t('Documenten', 'Documents', 'Dokumente');
    kop.title = kop.textContent;
  };
  async function laad(k) {
    klant = k && k.KlantID ? k : null;
    kopZetten();
    const nr = ++volgnummer;
    if (!klant) { grid.setData([]); return; }
    let rijen;
    try {
      rijen = toObjects(await api('facturen', { klantId: Number(klant.KlantID) }));
    } catch (e) {
      if (nr === volgnummer) { grid.setData([]); toast(String(e), 5000); }
      return;
    }
    if (nr !== volgnummer) return;
    for (const r of rijen) {
      r.Soort = soortNaam(Number(r.IsCredit) ? 2 : r.CardType, r.CardTypeText);
      r.StatusNaam = r.StatusText;
    }
    const gekozen = grid.focusedKey;
    const top = grid.scroll.scrollTop;
    grid.setData(rijen);
    grid.scroll.scrollTop = top;
    if (gekozen !== null && grid.byKey(gekozen)) grid.setFocus(gekozen, true);
  }
  // A wait that another choice overtook reads nothing.
  const laadUitgesteld = debounce(k => { if (klant && Number(klant.KlantID) === Number(k.KlantID)) laad(k); }, 120);

  // `meteen`: the customer was clicked, and the user waits for the documents.
  window.loadFacturen = (k, meteen) => {
    // The same customer again, or one clicked, reads at once; another one waits while the
    // focus moves on with the keys.
    if (k && klant && Number(k.KlantID) === Number(klant.KlantID)) return laad(k);
    if (!k || !k.KlantID) return laad(null);
    if (meteen) return laad(k);
    klant = k;
    kopZetten();
    laadUitgesteld(k);
    return Promise.resolve();
  };
  // The customers' counts of invoices follow every change of a document. The list keeps its
  // own focus: naming the customer shown here would overrule a customer that a screen has just
  // asked the list to show (a new one saved), whose read may still be under way.
  const klantenTellen = debounce(() => {
    if (typeof window.reloadKlanten !== 'function') return;
    Promise.resolve(window.reloadKlanten()).catch(() => { /* the list shows its own failure */ });
  }, 250);
  window.reloadFacturen = () => { klantenTellen(); return laad(window.currentKlant || klant); };

  const gekozenRij = () => (grid.focusedKey !== null ? grid.byKey(grid.focusedKey) : null);
  // What the document window does with a row (open, copy, credit), while it is closed; each of
  // its flows says itself what it cannot do with a row.
  function metRij(r, f) {
    if (!r) { toast(t('Kies eerst een document', 'Select a document first', 'Wählen Sie zuerst ein Dokument'), 3000); return; }
    if (window.Factuur && !Factuur.isOpen()) f(r);
  }
  function open(r) { metRij(r, x => Factuur.open(x)); }
  function metGekozen(f) { metRij(gekozenRij(), f); }
  function openGekozen() { open(gekozenRij()); }
  function nieuw(soort) {
    if (!window.Factuur || Factuur.isOpen()) return;
    Factuur.nieuw(window.currentKlant || klant, soort);
  }
  function reeks() {
    if (!window.Reeks) return;
    const rijen = klant ? grid.view.filter(r => Number(r.CardStatus) !== -1 && [0, 1, 4].includes(Number(r.CardType))) : [];
    if (!rijen.length) { Reeks.open({}); return; }
    const naam = String(klant.Bedrijfsnaam || klant.VolledigeNaam || '').trim();
    Reeks.open({
      lijst: {
        chs: rijen.map(r => Number(r.CardsHandle)), naam,
        titel: t('De {n} documenten in de facturenlijst van {k} (met het zoekfilter)', 'The {n} documents in the invoice list of {k} (with the search filter)',
          'Die {n} Dokumente in der Rechnungsliste von {k} (mit dem Suchfilter)', { n: rijen.length, k: naam }),
      },
    });
  }

  window.Facturen = Object.freeze({ grid: () => grid });

  // F5 and F6 make a document for the customer in focus; the customer screen keeps its own keys.
  const klantScherm = Schermen.klanten;
  if (klantScherm) {
    const eigen = klantScherm.toets;
    klantScherm.toets = e => {
      const ctrl = e.ctrlKey || e.metaKey || e.altKey;
      if (!ctrl && !e.shiftKey && (e.key === 'F5' || e.key === 'F6')) { e.preventDefault(); nieuw(e.key === 'F5' ? 0 : 1); return; }
      if (typeof eigen === 'function') eigen(e);
    };
  }

  // A document or customer changed here or on another computer: the list and the counts of
  // the customer list follow without a reload of the window.
  lijstVolgt('facturen', ['factuur', 'klant'], { laad: () => window.reloadFacturen(), wacht: 250 });
})();
