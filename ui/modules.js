// Optional modules: which parts of the program are shown, for everyone on this database.
//
// Switching a module off hides its sidebar tab and the buttons that lead to it; nothing is
// deleted. The choice lives in the database (opdrachten `modules` and `modules_opslaan`),
// so another workstation's change arrives as a change notice of kind "modules".
// Uses the shell's `api`, `t`, `esc`, `toast` and, when present, `Gebruikers.mag`.
'use strict';

const Modules = (() => {
  const LIJST = [
    ['offertes', ['Offertes', 'Quotes', 'Angebote'],
      ['Offertes maken en opvolgen, en omzetten naar een order of factuur.',
        'Create and follow up quotes, and convert them to an order or invoice.',
        'Angebote erstellen und nachverfolgen und in einen Auftrag oder eine Rechnung umwandeln.']],
    ['orders', ['Orders', 'Orders', 'Aufträge'],
      ['Orderbevestigingen: na het akkoord van de klant, voordat je levert en factureert.',
        'Order confirmations: after the customer agrees, before you deliver and invoice.',
        'Auftragsbestätigungen: nach der Zusage des Kunden, bevor Sie liefern und abrechnen.']],
    ['concepten', ['Concepten', 'Drafts', 'Entwürfe'],
      ['Documenten die nog niet af zijn en later een factuur, offerte of order worden.',
        'Documents that are not finished yet and later become an invoice, quote or order.',
        'Dokumente, die noch nicht fertig sind und später eine Rechnung, ein Angebot oder ein Auftrag werden.']],
    ['ingepland', ['Ingepland', 'Scheduled', 'Geplant'],
      ['Facturen die steeds terugkomen, zoals een abonnement of contract: ZEV zet ze klaar, jij maakt en verstuurt ze.',
        'Invoices that keep coming back, such as a subscription or contract: ZEV lines them up, you create and send them.',
        'Rechnungen, die immer wiederkommen, etwa ein Abonnement oder Vertrag: ZEV stellt sie bereit, Sie erstellen und versenden sie.']],
    ['producten', ['Producten', 'Products', 'Produkte'],
      ['Producten, prijzen en voorraad. Uit: in een factuur kun je nog steeds producten kiezen.',
        'Products, prices and stock. Off: you can still choose products in an invoice.',
        'Produkte, Preise und Lagerbestand. Aus: In einer Rechnung können Sie weiterhin Produkte wählen.']],
    ['agenda', ['Agenda', 'Calendar', 'Kalender'],
      ['Afspraken, vervaldata en herinneringen.', 'Appointments, due dates and reminders.',
        'Termine, Fälligkeiten und Erinnerungen.']],
    ['projecten', ['Projecten', 'Projects', 'Projekte'],
      ['Projecten met een budget, en wat er al aan besteed is.', 'Projects with a budget, and what has been spent on them.',
        'Projekte mit Budget und was bereits ausgegeben wurde.']],
    ['uren', ['Uren & ritten', 'Hours & trips', 'Stunden & Fahrten'],
      ['Uren en ritten bijhouden en factureren.', 'Track and invoice hours and trips.',
        'Stunden und Fahrten erfassen und abrechnen.']],
    ['uitgaven', ['Uitgaven', 'Expenses', 'Ausgaben'],
      ['Inkoopfacturen en bonnetjes, ook inlezen met factuurherkenning.',
        'Purchase invoices and receipts, also read with invoice recognition.',
        'Eingangsrechnungen und Belege, auch per Rechnungserkennung einlesen.']],
    ['peppol', ['PEPPOL', 'PEPPOL', 'PEPPOL'],
      ['Alle e-facturen die via PEPPOL zijn verstuurd en ontvangen, en of het gelukt is.',
        'All e-invoices sent and received via PEPPOL, and whether it succeeded.',
        'Alle über PEPPOL gesendeten und empfangenen E-Rechnungen und ob es geklappt hat.']],
    ['bank', ['Bank', 'Bank', 'Bank'],
      ['Bankafschriften inlezen en betalingen koppelen aan facturen.', 'Import bank statements and match payments to invoices.',
        'Kontoauszüge einlesen und Zahlungen Rechnungen zuordnen.']],
    ['rapportages', ['Rapportages', 'Reports', 'Berichte'],
      ['Btw-aangifte, omzet, debiteuren, betalingen en winst en verlies.',
        'VAT return, revenue, receivables, payments and profit and loss.',
        'Umsatzsteuer, Umsatz, Debitoren, Zahlungen sowie Gewinn und Verlust.']],
  ];
  const KNOPPEN = { offertes: ['lkNieuweOfferte'], orders: ['offNaarOrder'], ingepland: ['lkInplannen'] };

  let antwoord = null;
  let fout = '';
  let laden = false;

  const tt = (d) => (typeof t === 'function' ? t(d[0], d[1], d[2]) : d[0]);
  const magBewerken = () => (typeof Gebruikers !== 'undefined' && Gebruikers.mag ? Gebruikers.mag('instellingen', 2) : true);

  function aan(sleutel) {
    if (!antwoord || !antwoord.modules) return true;
    return antwoord.modules[sleutel] !== false;
  }

  function zichtbaar(el) {
    return !el.hidden && el.style.display !== 'none' && !el.classList.contains('module-uit') &&
      !el.classList.contains('recht-uit');
  }

  function herschik() {
    for (const [sleutel] of LIJST) {
      const uit = !aan(sleutel);
      document.querySelectorAll('.tabs .tab[data-tab="' + sleutel + '"]').forEach(el => el.classList.toggle('module-uit', uit));
      for (const id of KNOPPEN[sleutel] || []) {
        const el = document.getElementById(id);
        if (el) el.classList.toggle('module-uit', uit);
      }
    }
    // A group heading goes when nothing under it (up to the next heading) is left.
    document.querySelectorAll('.tabs .tabgroep').forEach(kop => {
      let iets = false;
      for (let el = kop.nextElementSibling; el && !el.classList.contains('tabgroep'); el = el.nextElementSibling)
        if (el.classList.contains('tab') && zichtbaar(el)) { iets = true; break; }
      kop.classList.toggle('module-uit', !iets);
    });
    if (typeof Lint !== 'undefined' && Lint.herschik) Lint.herschik();
    document.dispatchEvent(new Event('modules'));
    const actief = document.querySelector('.appbar .tab.active');
    if (actief && !zichtbaar(actief)) {
      const klanten = document.querySelector('.tabs .tab[data-tab="klanten"]');
      if (klanten) klanten.click();
    }
  }

  function paneel() { return document.getElementById('instModules'); }

  function render() {
    const p = paneel();
    if (!p) return;
    const h = [html`<h2>${tt(['Modules', 'Modules', 'Module'])}</h2>`];
    const kaart = [html`<h3>${tt(['Welke onderdelen gebruik je?', 'Which parts do you use?', 'Welche Bereiche nutzen Sie?'])}</h3><p>${
      tt(['Zet uit wat je niet gebruikt: de tab verdwijnt uit de zijbalk. Er gaat niets verloren; aanzetten brengt alles terug. Dit geldt voor iedereen die deze administratie gebruikt.',
        'Turn off what you do not use: the tab disappears from the sidebar. Nothing is lost; turning it back on brings everything back. This applies to everyone using this administration.',
        'Schalten Sie aus, was Sie nicht nutzen: Der Reiter verschwindet aus der Seitenleiste. Es geht nichts verloren; Einschalten bringt alles zurück. Dies gilt für alle, die diese Verwaltung nutzen.'])}</p>`];
    if (!antwoord && laden) {
      kaart.push(html`<div class="laden"><span class="spinner"></span> ${tt(['Laden…', 'Loading…', 'Wird geladen…'])}</div>`);
    } else if (!antwoord && fout) {
      kaart.push(html`<div class="fout">${fout}</div>`);
    } else {
      const mag = magBewerken();
      if (!mag) {
        kaart.push(html`<p class="noot">${tt(['Je mag Instellingen alleen bekijken: aan- of uitzetten kan iemand met bewerkrechten voor Instellingen.',
          'You may only view Settings: someone with edit rights for Settings can turn these on or off.',
          'Sie dürfen die Einstellungen nur ansehen: Ein- oder ausschalten kann jemand mit Bearbeitungsrechten für die Einstellungen.'])}</p>`);
      }
      for (const [sleutel, label, uitleg] of LIJST) {
        let u = tt(uitleg);
        if (sleutel === 'orders' && antwoord && antwoord.orderbevestigingen === 0) {
          u += ' ' + tt(['Er zijn nog geen orderbevestigingen.', 'There are no order confirmations yet.',
            'Es gibt noch keine Auftragsbestätigungen.']);
        }
        kaart.push(html`<label class="module"><input type="checkbox" data-module="${sleutel}"${aan(sleutel) ? html` checked` : null}${
          mag ? null : html` disabled`}> <b>${tt(label)}</b> <span>${u}</span></label>`);
      }
    }
    kaart.push(html`<p class="noot">${tt(['Dashboard, Klanten & facturen en Instellingen staan altijd aan. De Webwinkel verschijnt vanzelf zodra WooCommerce is ingesteld.',
      'Dashboard, Customers & invoices and Settings are always on. The web shop appears by itself once WooCommerce is set up.',
      'Dashboard, Kunden & Rechnungen und Einstellungen sind immer eingeschaltet. Der Webshop erscheint von selbst, sobald WooCommerce eingerichtet ist.'])}</p>`);
    h.push(html`<div class="kaart">${kaart}</div>`);
    zetHtml(p, html`${h}`);
    p.querySelectorAll('input[data-module]').forEach(vak => vak.addEventListener('change', () => wissel(vak)));
  }

  async function wissel(vak) {
    const sleutel = vak.dataset.module;
    const nieuw = vak.checked;
    const label = LIJST.find(m => m[0] === sleutel)[1];
    vak.disabled = true;
    try {
      antwoord = await api('modules_opslaan', { modules: { [sleutel]: nieuw } });
      herschik();
      const m = tt(label);
      if (typeof toast === 'function') {
        toast(nieuw ? tt(['{m} staat aan', '{m} is on', '{m} ist eingeschaltet']).replace('{m}', m)
          : tt(['{m} staat uit', '{m} is off', '{m} ist ausgeschaltet']).replace('{m}', m));
      }
    } catch (e) {
      vak.checked = !nieuw;
      if (typeof toast === 'function') toast(String(e && e.message ? e.message : e), 6000);
    } finally {
      vak.disabled = false;
    }
  }

  async function laad() {
    laden = true;
    if (paneel() && paneel().offsetParent !== null) render();
    try {
      antwoord = await api('modules', {});
      fout = '';
      herschik();
    } catch (e) {
      fout = String(e && e.message ? e.message : e);
    } finally {
      laden = false;
    }
    if (paneel() && paneel().offsetParent !== null) render();
  }

  function toon() {
    render();
    return laad();
  }

  // Another workstation saved: load again. Rights changed: draw the panel again.
  window.addEventListener('veldorix', (e) => {
    const d = e && e.detail;
    if (!d || d.soort !== 'events' || !Array.isArray(d.events)) return;
    if (d.events.some(w => w && w.soort === 'modules')) laad();
  });
  document.addEventListener('rechten', () => { if (paneel() && paneel().offsetParent !== null) render(); });

  // Each switch of the settings page is stored as it is turned: the page holds no work.
  return { toon, laad, aan, herschik, werk: false };
})();
// The shell looks for it on window (a top-level const is no property of window).
window.Modules = Modules;
