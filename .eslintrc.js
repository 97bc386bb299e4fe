// The checks every script of ui/ passes (scripts/test runs Debian's eslint with this file):
// plain browser scripts, not modules, in ES2022; a name used but declared nowhere, or
// declared and never used, is an error, and so is markup set from a string anywhere but in
// the shell's zetHtml. No function is longer than 120 lines; a script's module (a function
// called where it stands) is not a function (scripts/eslint-regels/regels-per-functie.js).
//
// SHELL is the one list of what ui/app.js gives every screen script. The screens see these
// names as globals; in app.js itself a top-level name that is not on the list must be used
// there, so the list and the shell cannot drift apart without this check saying so.
'use strict';

const SHELL = [
  // the bridge and the settle signal
  'invoke', 'api', 'bestandenKiezen', 'luister', 'aanmeldingVerlopen', 'klokZetten', 'klokWissen', 'inRust', 'tweeBeelden',
  // language and texts
  'TAAL', 'LOCALE', 't', 'tHtml', 'tOpmaak', 'zetTaal', 'DAGNAMEN', 'DAGNAMEN_KORT', 'MAANDNAMEN', 'eenheidWoord', 'aantalTekst',
  // building the page
  '$', 'el', 'html', 'veilig', 'zetHtml', 'VeiligHtml', 'esc',
  // small helpers and formatters
  'pad', 'debounce', 'wijzigingenVolgen', 'lijstVolgt', 'eigenWijziging', 'filterknoppenTekenen', 'filterknoppenAantallen', 'tabVolgtModule', 'toObjects', 'startVooraf', 'KLANTEN_SORTERING', 'eersteSchermVraag',
  'collator', 'getalFormaat', 'intFmt', 'aantalFmt', 'msFmt', 'fmtMoney', 'fmtHeleEuros', 'fmtDate', 'dagNaarIso', 'isoNaarDag',
  // the one form of a shown moment, the one today, a unit price as documents print it
  'momentNl', 'vandaag', 'fmtPrijs',
  'datumNl', 'leesDatum', 'leesTijdstip', 'leesMoment', 'veldNaam', 'veldMarkeren', 'veldOngeldig', 'veldenNazien', 'datumVeld', 'tijdVeld', 'momentVeld', 'datumveldenMaken', 'veldregel', 'veldregelMaken', 'veldregelZetten', 'opzoekMagVullen', 'opzoekVullen',
  'STATUSNAMEN', 'SOORTNAMEN', 'statusNaam', 'soortNaam', 'statusClass',
  // notices, dialogs, lists
  'toast', 'showError', 'statusTekst', 'Dialoog', 'bevestig', 'weggooiVraag', 'weggooiTekst', 'WEGGOOIEN', 'VERDER_BEWERKEN', 'dialoogOpen', 'hulp', 'werkvak', 'herladen', 'paginaVernieuwen', 'onopgeslagenWerk',
  'bedrijvenGeteld', 'meerBedrijven', 'peppolTeZien', 'Grid', 'closeChooser',
  // tabs and start-up
  'Schermen', 'huidigeTab', 'toonTab', 'schermTab', 'schermOpbouwen', 'schermKlaarmaken', 'schermKlaarVoor', 'schermVan', 'laadAlles',
];

// What the screen scripts give one another (each sets window.<Name> beside its own const),
// and the few shared names of the settings and customer screens.
const SCHERMEN = [
  'Akkoord', 'AgendaAfdruk', 'AgendaHerinnering', 'Algemeen', 'Backup', 'Bank', 'Bedrijf', 'Betalingen', 'Concepten', 'Dashboard',
  'DocLijst', 'EmailLog', 'Etiketten', 'Factuur', 'Gebruikers', 'Herinneringen', 'Imp', 'Ingepland', 'Instellingen',
  'Aantekeningen', 'KlantForm', 'KlantSnel', 'KvkZoek', 'Lint', 'MailInst', 'Modules', 'Mollie', 'Net', 'NieuweVersie', 'Offertes',
  'Orders', 'Peppol', 'PeppolInst', 'Producten', 'Reeks', 'Rijk', 'SjabloonBron', 'Sjablonen', 'Teksten', 'Termijnen',
  'Uitgaven', 'Voorbeeld', 'Voorkeuren', 'Welkom', 'Woo',
  'Kostenplaatsen', 'ProjectDialoog', 'UrenInstellingen', 'UrenInvoer',
  'instEl', 'instVoorbeeldTonen', 'instVoorbeeldZoom', 'kleurschemaLezen', 'kleurschemaToepassen', 'KLEURSCHEMAS',
  'klantGrid', 'currentKlant', 'loadFacturen', 'reloadKlanten',
];

const ES2021 = ['AggregateError', 'FinalizationRegistry', 'WeakRef'];

// A pattern that matches exactly these names.
const namen = lijst => '^(' + lijst.map(n => n.replace(/\$/g, '\\$')).join('|') + ')$';

const gedeeld = {
  root: true,
  // This eslint knows the environments up to es2020; the later globals are named below.
  env: { browser: true, es2020: true },
  parserOptions: { ecmaVersion: 2022, sourceType: 'script' },
  rules: {
    'no-undef': 'error',
    'no-unused-vars': ['error', { vars: 'all', args: 'none', caughtErrors: 'none', varsIgnorePattern: namen(SCHERMEN) }],
    'no-redeclare': ['error', { builtinGlobals: false }],
    'no-dupe-keys': 'error',
    'no-unreachable': 'error',
    'regels-per-functie': ['error', { max: 120 }],
    // Markup from strings goes only through zetHtml (with html`…` or veilig()); everything
    // else is built with el().
    'no-restricted-syntax': ['error',
      { selector: 'AssignmentExpression > MemberExpression.left[property.name=/^(innerHTML|outerHTML)$/]', message: 'Markup goes through zetHtml(element, html`…`) or el().' },
      { selector: 'CallExpression[callee.property.name=/^(insertAdjacentHTML|write|writeln)$/]', message: 'Markup goes through zetHtml(element, html`…`) or el().' },
      { selector: "CallExpression[callee.name='el'][arguments.0.value='input'] > ObjectExpression > Property[key.name='type'][value.value=/^(date|time|datetime-local)$/]",
        message: 'Date and time fields are the shell\'s: datumVeld, tijdVeld or momentVeld (or datumveldenMaken after markup).' },
      { selector: "AssignmentExpression[left.property.name='type'][right.value=/^(date|time|datetime-local)$/]",
        message: 'Date and time fields are the shell\'s: datumVeld, tijdVeld or momentVeld (or datumveldenMaken after markup).' },
      // A UTC date is yesterday in the first hours of a European day: the day is the shell's.
      { selector: "CallExpression[callee.property.name='slice'][callee.object.callee.property.name='toISOString']",
        message: 'Today is the shell\'s vandaag() (the user\'s own day), never the UTC date of toISOString().' },
      // An amount is written in the money form in every language; intFmt writes counts, whose
      // thousands an English screen groups with the comma that amounts write their cents with.
      { selector: "CallExpression[callee.name='intFmt'] :matches(Identifier, Property > Identifier.key)[name=/bedrag|excl|incl|btw|omzet|prijs|geld|euro|heel|kosten|saldo|omlaag|omhoog/i]",
        message: 'An amount is written by fmtMoney (whole euros by fmtHeleEuros); intFmt writes counts.' },
      // A file is chosen in the program's own open dialog, never in the browser's chooser.
      ...["Property[key.name='type'][value.value=/^file$/i]", "AssignmentExpression[left.property.name='type'][right.value=/^file$/i]",
        "CallExpression[callee.property.name='setAttribute'][arguments.0.value='type'][arguments.1.value=/^file$/i]",
        'TemplateElement[value.raw=/type\\s*=\\s*["\']?file\\b/i]', 'Literal[value=/type\\s*=\\s*["\']?file\\b/i]']
        .map(selector => ({ selector, message: 'Files are chosen with bestandenKiezen(), not with a file input.' })),
    ],
  },
};

module.exports = {
  ...gedeeld,
  globals: Object.fromEntries([...SHELL, ...SCHERMEN, ...ES2021].map(n => [n, 'readonly'])),
  overrides: [{
    files: ['ui/app.js'],
    globals: Object.fromEntries(ES2021.map(n => [n, 'readonly'])),
    rules: {
      'no-unused-vars': ['error', { vars: 'all', args: 'none', caughtErrors: 'none', varsIgnorePattern: namen(SHELL) }],
    },
  }],
};
