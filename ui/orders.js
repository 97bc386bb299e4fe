// The orders tab: every order confirmation, on the list machinery of the quotes tab.
'use strict';

const Orders = (() => {
  const gefactureerd = r => [3, 14].includes(Number(r.CardStatus)) || !!r.Factuur;
  const NIEUW = {
    titel: t('Nieuwe orderbevestiging', 'New order confirmation', 'Neue Auftragsbestätigung'),
    vraag: t('Voor welke klant is de orderbevestiging?', 'Which customer is the order confirmation for?', 'Für welchen Kunden ist die Auftragsbestätigung?'),
    bedrijfVraag: t('Van welk bedrijf is de orderbevestiging?', 'Which company is the order confirmation from?', 'Von welcher Firma ist die Auftragsbestätigung?'),
    flow: {
      weggegooid: t('Nieuwe orderbevestiging niet bewaard', 'New order confirmation not saved', 'Neue Auftragsbestätigung nicht gespeichert'),
      weggooienVraag: t('Nieuwe orderbevestiging weggooien?', 'Discard new order confirmation?', 'Neue Auftragsbestätigung verwerfen?'),
      leeg: t('Een orderbevestiging zonder regels wordt niet bewaard: voeg een regel toe. Annuleren gooit hem weg.', 'An order confirmation without lines is not saved: add a line. Cancel discards it.', 'Eine Auftragsbestätigung ohne Zeilen wird nicht gespeichert: Fügen Sie eine Zeile hinzu. Abbrechen verwirft sie.'),
      gemaakt: t('Orderbevestiging {nr} gemaakt · {b} incl. btw', 'Order confirmation {nr} created · {b} incl. VAT', 'Auftragsbestätigung {nr} erstellt · {b} brutto'),
    },
  };
  const lijst = DocLijst.maak({
    tab: 'orders', naam: ['Orders', 'Orders', 'Aufträge'], prefix: 'ord', cmd: 'orders', standaardFilter: 'alle', eersteScherm: true,
    kiesEerst: ['Kies eerst een orderbevestiging', 'Select an order confirmation first', 'Wählen Sie zuerst eine Auftragsbestätigung'],
    nietOpgeslagen: ['Deze orderbevestiging is nog niet opgeslagen', 'This order confirmation has not been saved yet', 'Diese Auftragsbestätigung ist noch nicht gespeichert'],
    filters: [
      ['alle', ['Alle', 'All', 'Alle'], () => true],
      ['open', ['Open', 'Open', 'Offen'], r => [0, 2].includes(Number(r.CardStatus)) && !r.Factuur],
      ['gefactureerd', ['Gefactureerd', 'Invoiced', 'Abgerechnet'], gefactureerd],
      ['afgesloten', ['Afgesloten', 'Closed', 'Abgeschlossen'], r => Number(r.CardStatus) === 16],
    ],
    kolommen: DocLijst.kolommen('orders'),
    nieuw: l => DocLijst.nieuwDocument(l, 4, NIEUW),
    knoppen: l => [
      ['ordNieuw', t('Nieuwe orderbevestiging', 'New order confirmation', 'Neue Auftragsbestätigung'), () => DocLijst.nieuwDocument(l, 4, NIEUW), null],
      ['ordOpen', t('Openen', 'Open', 'Öffnen'), r => r && Factuur.open(r), false],
      ['ordBewerk', t('Bewerken', 'Edit', 'Bearbeiten'), r => r && Factuur.actie(r, 'bewerk'), false],
      ['ordStatus', t('Status…', 'Status…', 'Status…'), (r, b) => r && DocLijst.statusMenu(r, b, l, true), true],
      ['ordKopie', t('Kopiëren…', 'Copy…', 'Kopieren…'), r => DocLijst.kopieDocument(l, r, 4), true],
      ['ordNaarFactuur', t('Naar factuur', 'To invoice', 'Zur Rechnung'), r => DocLijst.omzetten(l, r, 0), true],
      ['ordTermijnen', t('Termijnen', 'Instalments', 'Raten'), r => r && window.Termijnen && Termijnen.open(r), true, DocLijst.termijnenTitel()],
    ],
  });
  return lijst;
})();
window.Orders = Orders;
