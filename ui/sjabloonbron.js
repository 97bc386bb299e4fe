// The visual template editor's model of a template source: the source read as a tree of
// elements without a browser parser (template fields, comments and raw-text contents never
// make elements), every element known by the index of its "<", and every change made as a
// small edit of the text, so that whatever the user did not touch stays byte for byte as it
// was and the template stays readable as text. Names and conditions are in the screen's
// language.
'use strict';

const SjabloonBron = (() => {
  const tt = d => t(d[0], d[1], d[2]);
  const LEEG = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr']);
  const RUW = new Set(['script', 'style', 'title', 'textarea']);
  const NAAM_HIER = /[A-Za-z][A-Za-z0-9_-]*/y;
  // The tag name that starts exactly at i, or null.
  const naamBij = (s, i) => { NAAM_HIER.lastIndex = i; const m = NAAM_HIER.exec(s); return m ? m[0] : null; };

  // Index just after the start tag beginning at i: quotes and fields never end it.
  function tagEinde(s, i) {
    let j = i + 1;
    while (j < s.length) {
      const c = s[j];
      if (c === '"' || c === "'") {
        const k = s.indexOf(c, j + 1);
        if (k < 0) return s.length;
        j = k + 1;
      } else if (c === '{' && s[j + 1] === '{') {
        const k = s.indexOf('}}', j + 2);
        if (k < 0) return s.length;
        j = k + 2;
      } else if (c === '>') return j + 1;
      else j++;
    }
    return s.length;
  }

  function ontleed(s) {
    const els = [], op = new Map(), open = [];
    let body = -1, i = 0;
    const n = s.length;
    const sluitTot = (k, ce, e) => {
      while (open.length > k) {
        const x = els[open.pop()];
        x.ce = open.length === k ? ce : ce;
        x.e = open.length === k ? e : ce;
      }
    };
    while (i < n) {
      if (s[i] === '{' && s[i + 1] === '{') {
        const k = s.indexOf('}}', i + 2);
        if (k < 0) { i = n; break; }
        i = k + 2;
        if (s[i] === '}') i++;
        continue;
      }
      if (s[i] !== '<') { i++; continue; }
      if (s.startsWith('<!--', i)) {
        const k = s.indexOf('-->', i + 4);
        i = k < 0 ? n : k + 3;
        continue;
      }
      if (s[i + 1] === '!' || s[i + 1] === '?') {
        const k = s.indexOf('>', i + 2);
        i = k < 0 ? n : k + 1;
        continue;
      }
      if (s[i + 1] === '/') {
        const m = naamBij(s, i + 2);
        const k = s.indexOf('>', i + 2);
        const na = k < 0 ? n : k + 1;
        if (m && m.length <= 40) {
          const naam = m.toLowerCase();
          for (let d = open.length - 1; d >= 0; d--) {
            if (els[open[d]].naam !== naam) continue;
            // Everything opened inside it closes where its end tag starts.
            while (open.length > d + 1) { const x = els[open.pop()]; x.ce = i; x.e = i; }
            const x = els[open.pop()];
            x.ce = i; x.e = na;
            break;
          }
        }
        i = na;
        continue;
      }
      const m = naamBij(s, i + 1);
      if (!m) { i++; continue; }
      const naam = m.toLowerCase();
      const ouder = open.length ? open[open.length - 1] : -1;
      const el = { s: i, naam, open: i + 1 + m.length, te: tagEinde(s, i), ce: n, e: n, ouder, kinderen: [] };
      const idx = els.length;
      els.push(el);
      op.set(i, idx);
      if (ouder >= 0) els[ouder].kinderen.push(idx);
      if (naam === 'body' && body < 0) body = idx;
      if (RUW.has(naam)) {
        const eind = new RegExp('</' + naam, 'ig');
        eind.lastIndex = el.te;
        const gevonden = eind.exec(s);
        const k = gevonden ? gevonden.index : -1;
        if (k < 0) { el.ce = n; el.e = n; }
        else {
          el.ce = k;
          const g = s.indexOf('>', k);
          el.e = g < 0 ? n : g + 1;
        }
        i = el.e;
        continue;
      }
      if (LEEG.has(naam) || s[el.te - 2] === '/') { el.ce = el.te; el.e = el.te; }
      else open.push(idx);
      i = el.te;
    }
    sluitTot(0, n, n);
    return { els, body, op };
  }

  function inBody(info, el) {
    if (!info || info.body < 0 || !el) return false;
    const b = info.els[info.body];
    return el.s > b.s && el.s < b.ce;
  }

  // Every element inside the body gets data-pe with its position; nothing else moves, so
  // line numbers stay those of the saved source.
  function annoteer(s) {
    const info = ontleed(s);
    const delen = [];
    let vorig = 0;
    for (const el of info.els) {
      if (!inBody(info, el)) continue;
      delen.push(s.slice(vorig, el.open), ' data-pe="' + el.s + '"');
      vorig = el.open;
    }
    delen.push(s.slice(vorig));
    return delen.join('');
  }

  const NAMEN = {
    div: ['Blok', 'Block', 'Block'], section: ['Blok', 'Block', 'Block'], header: ['Kop', 'Header', 'Kopf'],
    footer: ['Voet', 'Footer', 'Fuß'], p: ['Alinea', 'Paragraph', 'Absatz'], span: ['Tekst', 'Text', 'Text'],
    b: ['Vet', 'Bold', 'Fett'], strong: ['Vet', 'Bold', 'Fett'], i: ['Cursief', 'Italic', 'Kursiv'], em: ['Cursief', 'Italic', 'Kursiv'],
    small: ['Kleine tekst', 'Small text', 'Kleiner Text'], h1: ['Titel', 'Title', 'Titel'],
    h2: ['Kop', 'Heading', 'Überschrift'], h3: ['Kop', 'Heading', 'Überschrift'], h4: ['Kop', 'Heading', 'Überschrift'],
    table: ['Tabel', 'Table', 'Tabelle'], thead: ['Kolomkoppen', 'Column headers', 'Spaltenköpfe'],
    tbody: ['Tabelinhoud', 'Table body', 'Tabelleninhalt'], tfoot: ['Tabelvoet', 'Table footer', 'Tabellenfuß'],
    tr: ['Rij', 'Row', 'Zeile'], td: ['Cel', 'Cell', 'Zelle'], th: ['Kolomkop', 'Column header', 'Spaltenkopf'],
    img: ['Afbeelding', 'Image', 'Bild'], br: ['Regeleinde', 'Line break', 'Zeilenumbruch'], hr: ['Lijn', 'Line', 'Linie'],
    a: ['Link', 'Link', 'Link'], ul: ['Lijst', 'List', 'Liste'], ol: ['Lijst', 'List', 'Liste'], li: ['Lijstpunt', 'List item', 'Listenpunkt'],
  };

  // The attributes of a start tag: [{naam, a, b, waarde, va, vb}] with the bounds of the whole
  // attribute and of its value (without quotes).
  function attributen(s, el) {
    const uit = [];
    let j = el.open;
    const eind = el.te - 1;
    while (j < eind) {
      if (/\s/.test(s[j]) || s[j] === '/') { j++; continue; }
      if (s[j] === '{' && s[j + 1] === '{') { const k = s.indexOf('}}', j + 2); j = k < 0 ? eind : k + 2; continue; }
      const a = j;
      while (j < eind && !/[\s=>\/]/.test(s[j])) j++;
      const naam = s.slice(a, j).toLowerCase();
      let k = j;
      while (k < eind && /\s/.test(s[k])) k++;
      if (s[k] !== '=') { uit.push({ naam, a, b: j, waarde: null }); continue; }
      k++;
      while (k < eind && /\s/.test(s[k])) k++;
      let va, vb;
      if (s[k] === '"' || s[k] === "'") {
        const z = s.indexOf(s[k], k + 1);
        va = k + 1; vb = z < 0 ? eind : z; j = z < 0 ? eind : z + 1;
      } else {
        va = k;
        while (k < eind && !/[\s>]/.test(s[k])) k++;
        vb = k; j = k;
      }
      uit.push({ naam, a, b: j, waarde: s.slice(va, vb), va, vb });
    }
    return uit;
  }

  function naamVan(s, el) {
    const d = NAMEN[el.naam];
    const kl = attributen(s, el).find(x => x.naam === 'class');
    const klasse = kl && kl.waarde ? (kl.waarde.replace(/\{\{\{?[^}]*\}?\}\}/g, ' ').trim().split(/\s+/)[0] || '') : '';
    return { naam: d ? tt(d) : el.naam, klasse };
  }

  const ENTITEITEN = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0', euro: '€', copy: '©', reg: '®', hellip: '…',
    ndash: '–', mdash: '—', middot: '·', laquo: '«', raquo: '»', eacute: 'é', euml: 'ë', iuml: 'ï', ouml: 'ö', uuml: 'ü', auml: 'ä', szlig: 'ß' };
  function decodeer(x) {
    return String(x ?? '').replace(/&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z]+);/g, (h, c) => {
      if (c[0] === '#') {
        const n = c[1] === 'x' || c[1] === 'X' ? parseInt(c.slice(2), 16) : parseInt(c.slice(1), 10);
        return n > 0 && n <= 0x10ffff ? String.fromCodePoint(n) : h;
      }
      return Object.prototype.hasOwnProperty.call(ENTITEITEN, c) ? ENTITEITEN[c] : h;
    });
  }
  const codeer = x => String(x ?? '').replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

  // -------------------------------------------------------------------------------------
  // Field names

  const WOORD = {
    aanKop: ['Factuur aan / Offerte voor', 'Invoice to / Quote for', 'Rechnung an / Angebot für'], aanKort: ['Aan / Voor', 'To / For', 'An / Für'],
    van: ['Van', 'From', 'Von'], gegevens: ['Gegevens', 'Details', 'Angaben'], betalen: ['Betalen', 'Payment', 'Zahlung'],
    nummer: ['Nummer', 'Number', 'Nummer'], nr: ['nr.', 'no.', 'Nr.'], datum: ['Datum', 'Date', 'Datum'],
    kenmerk: ['Uw kenmerk', 'Your reference', 'Ihre Referenz'], ordernummer: ['Ordernummer', 'Order number', 'Bestellnummer'],
    btwNummer: ['Uw btw-nummer', 'Your VAT number', 'Ihre USt-IdNr.'], btwNr: ['Uw btw-nr.', 'Your VAT no.', 'Ihre USt-IdNr.'],
    contactpersoon: ['Contactpersoon', 'Contact person', 'Ansprechpartner'], contact: ['Contact', 'Contact', 'Kontakt'],
    code: ['Code', 'Code', 'Code'], omschrijving: ['Omschrijving', 'Description', 'Beschreibung'], aantal: ['Aantal', 'Qty', 'Menge'],
    eenheid: ['Eenheid', 'Unit', 'Einheit'], prijs: ['Prijs', 'Price', 'Preis'], btw: ['Btw', 'VAT', 'MwSt.'],
    korting: ['Korting', 'Discount', 'Rabatt'], bedrag: ['Bedrag', 'Amount', 'Betrag'],
    inclRegels: ['Bedragen per regel zijn inclusief btw.', 'Line amounts include VAT.', 'Beträge pro Zeile inkl. MwSt.'],
    subtotaal: ['Subtotaal', 'Subtotal', 'Zwischensumme'], totaalExcl: ['Totaal excl. btw', 'Total excl. VAT', 'Gesamt netto'],
    over: ['over', 'on', 'auf'], totaal: ['Totaal', 'Total', 'Gesamt'], voldaan: ['Voldaan', 'Paid', 'Bezahlt'],
    nogTeVoldoen: ['Nog te voldoen', 'Balance due', 'Noch zu zahlen'], kvk: ['KvK', 'CoC', 'KvK'], btwBedrijf: ['Btw', 'VAT', 'USt-IdNr.'],
    pagina: ['Pagina', 'Page', 'Seite'], paginaVan: ['van (paginanummer)', 'of (page number)', 'von (Seitenzahl)'],
  };
  const VELD = {
    'doc.soort': ['Soort document', 'Document type', 'Dokumentart'], 'doc.nummer': ['Nummer', 'Number', 'Nummer'],
    'doc.datum': ['Datum', 'Date', 'Datum'], 'doc.datumLang': ['Datum (lang)', 'Date (long)', 'Datum (lang)'],
    'doc.vervaldatum': ['Vervaldatum', 'Due date', 'Fälligkeitsdatum'], 'doc.vervaldatumLang': ['Vervaldatum (lang)', 'Due date (long)', 'Fälligkeitsdatum (lang)'],
    'doc.vervalLabel': ['Naam vervaldatum', 'Due date label', 'Bezeichnung Fälligkeit'], 'doc.kenmerk': ['Uw kenmerk', 'Your reference', 'Ihre Referenz'],
    'doc.ordernummer': ['Ordernummer', 'Order number', 'Bestellnummer'], 'doc.verkoper': ['Contactpersoon', 'Contact person', 'Ansprechpartner'],
    'doc.intro': ['Introtekst', 'Intro text', 'Einleitungstext'], 'doc.afsluit': ['Afsluittekst', 'Closing text', 'Schlusstext'],
    titel: ['Titel (soort + nummer)', 'Title (type + number)', 'Titel (Art + Nummer)'], voetregel: ['Voetregel', 'Footer line', 'Fußzeile'],
    voorwaarden: ['Algemene voorwaarden', 'Terms and conditions', 'AGB'], 'klant.btwNummer': ['Btw-nummer klant', 'Customer VAT number', 'USt-IdNr. Kunde'],
    'klant.email': ['E-mail klant', 'Customer e-mail', 'E-Mail Kunde'], 'bedrijf.naam': ['Bedrijfsnaam', 'Company name', 'Firmenname'],
    'bedrijf.telefoon': ['Telefoon', 'Phone', 'Telefon'], 'bedrijf.email': ['E-mail', 'E-mail', 'E-Mail'], 'bedrijf.website': ['Website', 'Website', 'Website'],
    'bedrijf.kvk': ['KvK-nummer', 'CoC number', 'Handelsregisternummer'], 'bedrijf.btw': ['Btw-nummer', 'VAT number', 'USt-IdNr.'],
    'bedrijf.iban': ['IBAN', 'IBAN', 'IBAN'], 'bedrijf.tenaam': ['Ten name van', 'Account holder', 'Kontoinhaber'],
    'totaal.excl': ['Totaal excl. btw', 'Total excl. VAT', 'Gesamt netto'], 'totaal.incl': ['Totaal incl. btw', 'Total incl. VAT', 'Gesamt brutto'],
    'totaal.openstaand': ['Nog te voldoen', 'Balance due', 'Noch zu zahlen'], 'totaal.btwTekst': ['Btw-tekst', 'VAT text', 'MwSt.-Text'],
    betaaltekst: ['Betaaltekst', 'Payment text', 'Zahlungstext'], kleur: ['Accentkleur', 'Accent colour', 'Akzentfarbe'],
    kleurLicht: ['Lichte tint', 'Light tint', 'Heller Farbton'], kleurMidden: ['Middentint', 'Medium tint', 'Mittlerer Farbton'],
    kleurOp: ['Tekst op accentkleur', 'Text on accent colour', 'Text auf Akzentfarbe'],
    'kolommen.voorBedrag': ['Kolommen voor het bedrag', 'Columns before the amount', 'Spalten vor dem Betrag'],
    'kolommen.alle': ['Aantal kolommen', 'Number of columns', 'Anzahl Spalten'],
  };
  for (const k of Object.keys(WOORD)) VELD['l.' + k] = WOORD[k];
  const LIJSTVELD = {
    regels: { omschrijving: ['Omschrijving', 'Description', 'Beschreibung'], aantekening: ['Aantekening', 'Note', 'Anmerkung'],
      code: ['Artikelcode', 'Item code', 'Artikelnummer'], aantal: ['Aantal', 'Quantity', 'Menge'], eenheid: ['Eenheid', 'Unit', 'Einheit'],
      prijs: ['Prijs', 'Price', 'Preis'], btw: ['Btw %', 'VAT %', 'MwSt. %'], korting: ['Korting', 'Discount', 'Rabatt'],
      levering: ['Leverdatum', 'Delivery date', 'Lieferdatum'], totaal: ['Regelbedrag', 'Line amount', 'Zeilenbetrag'] },
    'totaal.btw': { naam: ['Btw-tarief', 'VAT rate', 'Steuersatz'], over: ['Btw-grondslag', 'VAT base', 'Bemessungsgrundlage'], bedrag: ['Btw-bedrag', 'VAT amount', 'Steuerbetrag'] },
    'totaal.betalingen': { datum: ['Betaaldatum', 'Payment date', 'Zahlungsdatum'], via: ['Betaald via', 'Paid via', 'Bezahlt per'], bedrag: ['Betaald bedrag', 'Amount paid', 'Bezahlter Betrag'] },
    'totaal.factuurkorting': { label: ['Naam korting', 'Discount name', 'Rabattbezeichnung'], subtotaal: ['Subtotaal voor korting', 'Subtotal before discount', 'Zwischensumme vor Rabatt'], bedrag: ['Kortingsbedrag', 'Discount amount', 'Rabattbetrag'] },
    logoKop: { src: ['Logo', 'Logo', 'Logo'], hoogte: ['Logohoogte', 'Logo height', 'Logohöhe'], naam: ['Logonaam', 'Logo name', 'Logoname'] },
    termijnen: { titel: ['Titel termijnen', 'Instalments title', 'Titel Raten'], voet: ['Totaal termijnen', 'Instalments total', 'Summe Raten'] },
    rijen: { omschrijving: ['Termijn', 'Instalment', 'Rate'], wanneer: ['Datum of factuur termijn', 'Instalment date or invoice', 'Datum oder Rechnung der Rate'],
      deel: ['Percentage termijn', 'Instalment percentage', 'Prozentsatz der Rate'], bedrag: ['Bedrag termijn', 'Instalment amount', 'Betrag der Rate'],
      stand: ['Betaald of open', 'Paid or outstanding', 'Bezahlt oder offen'] },
    'bedrijf.adres': { '.': ['Adresregel', 'Address line', 'Adresszeile'] },
    'klant.adres': { '.': ['Adresregel klant', 'Customer address line', 'Adresszeile Kunde'] },
  };
  LIJSTVELD.logoVoet = LIJSTVELD.logoKop;

  function veldNaam(naam, open = []) {
    const x = String(naam ?? '').replace(/^[\s{]+|[\s}]+$/g, '');
    for (let i = open.length - 1; i >= 0; i--) {
      const tab = LIJSTVELD[open[i]];
      if (tab && !(x.includes('.') && x !== '.') && tab[x]) return tt(tab[x]);
    }
    if (VELD[x]) return tt(VELD[x]);
    const deel = x.split('.').pop();
    return deel || x;
  }

  const SECTIE = /\{\{\s*([#^\/])\s*([^}]*?)\s*\}\}/g;
  // The sections open at pos, with their kind: [{naam, soort}] outermost first.
  function secties(s, pos) {
    const open = [];
    const deel = s.slice(0, pos);
    SECTIE.lastIndex = 0;
    for (let m; (m = SECTIE.exec(deel));) {
      if (m[1] !== '/') { open.push({ naam: m[2], soort: m[1] }); continue; }
      for (let i = open.length - 1; i >= 0; i--) if (open[i].naam === m[2]) { open.length = i; break; }
    }
    return open;
  }
  const sectiesBij = (s, pos) => secties(s, pos).map(x => x.naam);

  // The text cut into plain pieces {tekst} and fields {code, naam}.
  function delen(tekst, open = []) {
    const uit = [];
    const re = /\{\{\{[^}]*\}\}\}|\{\{[^}]*\}\}/g;
    let vorig = 0;
    for (let m; (m = re.exec(tekst));) {
      const binnen = m[0].replace(/^\{+\s*|\s*\}+$/g, '');
      if (!binnen || /^[#^\/!{]/.test(binnen) || /^\s/.test(m[0].replace(/^\{+/, ''))) continue;
      if (m.index > vorig) uit.push({ tekst: tekst.slice(vorig, m.index) });
      uit.push({ code: m[0], naam: veldNaam(binnen, open) });
      vorig = m.index + m[0].length;
    }
    if (vorig < tekst.length) uit.push({ tekst: tekst.slice(vorig) });
    return uit;
  }

  function stukje(s, el, max = 40) {
    const open = sectiesBij(s, el.s);
    let x = s.slice(el.te, el.ce)
      .replace(/\{\{![\s\S]*?\}\}/g, ' ')
      .replace(/\{\{\s*[#^\/][^}]*\}\}/g, ' ')
      .replace(/\{\{\{([^}]*)\}\}\}|\{\{([^}]*)\}\}/g, (h, a, b) => '[' + veldNaam(a ?? b, open) + ']')
      .replace(/<[^>]*>/g, ' ');
    x = decodeer(x).replace(/\s+/g, ' ').trim();
    return x.length > max ? x.slice(0, max - 1) + '…' : x;
  }

  // -------------------------------------------------------------------------------------
  // Style

  function stijlAttr(s, el) { return attributen(s, el).find(x => x.naam === 'style' && x.waarde !== null); }
  function leesStijl(s, el) {
    const m = new Map();
    const a = stijlAttr(s, el);
    if (!a) return m;
    for (const deel of a.waarde.split(';')) {
      const k = deel.indexOf(':');
      if (k < 0) continue;
      const naam = deel.slice(0, k).trim().toLowerCase();
      if (naam) m.set(naam, deel.slice(k + 1).trim());
    }
    return m;
  }
  function zetStijl(s, el, wijzig) {
    const m = leesStijl(s, el);
    for (const [k, v] of Object.entries(wijzig || {})) {
      if (v === null || v === undefined || String(v) === '') m.delete(k);
      else m.set(k, String(v));
    }
    const tekst = [...m].map(([k, v]) => k + ': ' + v).join('; ');
    const a = stijlAttr(s, el);
    if (a) {
      if (!m.size) {
        let b = a.a;
        while (b > el.open && /\s/.test(s[b - 1])) b--;
        return s.slice(0, b) + s.slice(a.b);
      }
      const q = s[a.va - 1] === "'" ? "'" : '"';
      if (s[a.va - 1] === '"' || s[a.va - 1] === "'") return s.slice(0, a.va) + tekst.replace(new RegExp(q, 'g'), q === '"' ? "'" : '"') + s.slice(a.vb);
      return s.slice(0, a.a) + 'style="' + tekst.replace(/"/g, "'") + '"' + s.slice(a.b);
    }
    if (!m.size) return s;
    return s.slice(0, el.open) + ' style="' + tekst.replace(/"/g, "'") + '"' + s.slice(el.open);
  }

  // -------------------------------------------------------------------------------------
  // Texts and conditions

  const LIJST = {
    'bedrijf.adres': ['Per adresregel', 'Per address line', 'Je Adresszeile'], 'klant.adres': ['Per adresregel', 'Per address line', 'Je Adresszeile'],
    regels: ['Per factuurregel', 'Per invoice line', 'Je Rechnungszeile'], 'totaal.btw': ['Per btw-tarief', 'Per VAT rate', 'Je Steuersatz'],
    'totaal.betalingen': ['Per betaling', 'Per payment', 'Je Zahlung'], logoKop: ['Per logo', 'Per logo', 'Je Logo'],
    logoVoet: ['Per logo', 'Per logo', 'Je Logo'], rijen: ['Per termijn', 'Per instalment', 'Je Rate'],
  };
  const SOORTX = {
    'doc.isOfferte': ['een offerte', 'a quote', 'einem Angebot'], 'doc.isFactuur': ['een factuur', 'an invoice', 'einer Rechnung'],
    'doc.isCredit': ['een creditnota', 'a credit note', 'einer Gutschrift'], 'totaal.isBetaald': ['een betaald document', 'a paid document', 'einem bezahlten Dokument'],
    betaald: ['een betaalde termijn', 'a paid instalment', 'einer bezahlten Rate'], deels: ['een deels betaalde termijn', 'a partly paid instalment', 'einer teilweise bezahlten Rate'],
  };
  const METX = {
    'doc.kenmerk': ['kenmerk', 'reference', 'Referenz'], 'doc.ordernummer': ['ordernummer', 'order number', 'Bestellnummer'],
    'doc.verkoper': ['contactpersoon', 'contact person', 'Ansprechpartner'], 'doc.intro': ['introtekst', 'intro text', 'Einleitungstext'],
    'doc.afsluit': ['afsluittekst', 'closing text', 'Schlusstext'], 'klant.btwNummer': ['btw-nummer van de klant', 'customer VAT number', 'USt-IdNr. des Kunden'],
    'logoKop.0': ['logo in de kop', 'logo in the header', 'Logo im Kopf'], 'logoVoet.0': ['logo in de voet', 'logo in the footer', 'Logo im Fuß'],
    'totaal.btwTekst': ['btw-tekst', 'VAT text', 'MwSt.-Text'], 'totaal.factuurkorting': ['factuurkorting', 'invoice discount', 'Rechnungsrabatt'],
    'bedrijf.telefoon': ['telefoonnummer', 'phone number', 'Telefonnummer'], 'bedrijf.email': ['e-mailadres', 'e-mail address', 'E-Mail-Adresse'],
    'bedrijf.website': ['website', 'website', 'Website'], 'bedrijf.iban': ['IBAN', 'IBAN', 'IBAN'], 'bedrijf.kvk': ['KvK-nummer', 'CoC number', 'Handelsregisternummer'],
    'bedrijf.btw': ['btw-nummer', 'VAT number', 'USt-IdNr.'], 'bedrijf.tenaam': ['tenaamstelling', 'account holder', 'Kontoinhaber'],
    'klant.email': ['e-mailadres van de klant', 'customer e-mail address', 'E-Mail-Adresse des Kunden'], betaaltekst: ['betaaltekst', 'payment text', 'Zahlungstext'],
    termijnen: ['termijnen', 'instalments', 'Raten'], huidig: ['deze termijn gemarkeerd', 'this instalment highlighted', 'dieser Rate hervorgehoben'],
    voet: ['totaal', 'total', 'Summe'], voetregel: ['voetregel', 'footer line', 'Fußzeile'], voorwaarden: ['algemene voorwaarden', 'terms and conditions', 'AGB'],
  };
  function voorwaardeVan(sec) {
    if (sec.soort === '#' && LIJST[sec.naam]) return tt(LIJST[sec.naam]);
    if (SOORTX[sec.naam]) return t(sec.soort === '#' ? 'Bij {x}' : 'Niet bij {x}', sec.soort === '#' ? 'For {x}' : 'Not for {x}', sec.soort === '#' ? 'Bei {x}' : 'Nicht bei {x}', { x: tt(SOORTX[sec.naam]) });
    let x = METX[sec.naam] ? tt(METX[sec.naam]) : veldNaam(sec.naam);
    if (!METX[sec.naam] && TAAL !== 'de') x = x.toLowerCase();
    return t(sec.soort === '#' ? 'Met {x}' : 'Zonder {x}', sec.soort === '#' ? 'With {x}' : 'Without {x}', sec.soort === '#' ? 'Mit {x}' : 'Ohne {x}', { x });
  }

  function teksten(s, info, el) {
    if (LEEG.has(el.naam) || RUW.has(el.naam)) return [];
    const kids = el.kinderen.map(k => info.els[k]);
    if (!kids.length && !s.slice(el.te, el.ce).trim()) return [{ a: el.te, b: el.ce, tekst: '', voorwaarde: '', ctx: sectiesBij(s, el.te) }];
    const reeksen = [];
    let vorig = el.te;
    for (const k of kids) { reeksen.push([vorig, k.s]); vorig = k.e; }
    reeksen.push([vorig, el.ce]);
    const buiten = secties(s, el.te);
    const uit = [];
    const stuk = (a, b) => {
      const x = s.slice(a, b);
      const l = x.length - x.trimStart().length, r = x.length - x.trimEnd().length;
      if (!x.trim()) return;
      const pa = a + l, pb = b - r;
      const binnen = secties(s, pa);
      let k = 0;
      while (k < buiten.length && k < binnen.length && buiten[k].naam === binnen[k].naam && buiten[k].soort === binnen[k].soort) k++;
      const voorwaarde = binnen.slice(k).map(voorwaardeVan).join(t(' en ', ' and ', ' und '));
      uit.push({ a: pa, b: pb, tekst: decodeer(s.slice(pa, pb)), voorwaarde, ctx: binnen.map(x => x.naam) });
    };
    const knip = /\{\{![\s\S]*?\}\}|\{\{\s*[#^\/][^}]*\}\}/g;
    for (const [a, b] of reeksen) {
      if (b <= a) continue;
      const x = s.slice(a, b);
      let v = 0;
      knip.lastIndex = 0;
      for (let m; (m = knip.exec(x));) { stuk(a + v, a + m.index); v = m.index + m[0].length; }
      stuk(a + v, b);
    }
    return uit;
  }

  function losseTekst(s, info, el) {
    if (el.kinderen.length || s.slice(el.te, el.ce).includes('{{')) return null;
    const d = teksten(s, info, el);
    return d.length === 1 ? d[0] : null;
  }

  // -------------------------------------------------------------------------------------
  // Moving

  function verplaats(s, info, el, richting) {
    if (!el || el.ouder < 0) return { fout: t('Dit onderdeel kan niet verplaatst worden.', 'This part cannot be moved.', 'Dieser Teil kann nicht verschoben werden.') };
    const broers = info.els[el.ouder].kinderen.map(k => info.els[k]);
    const i = broers.indexOf(el);
    const ander = broers[i + richting];
    if (!ander) return { fout: richting < 0 ? t('Het staat al vooraan.', 'It is already at the front.', 'Es steht schon vorne.') : t('Het staat al achteraan.', 'It is already at the back.', 'Es steht schon hinten.') };
    const breed = x => {
      let a = x.s, b = x.e;
      for (;;) {
        const voor = /\{\{\s*[#^]\s*([^}]*?)\s*\}\}\s*$/.exec(s.slice(Math.max(0, a - 300), a));
        if (!voor) break;
        const na = new RegExp('^\\s*\\{\\{\\s*\\/\\s*' + voor[1].replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '\\s*\\}\\}').exec(s.slice(b, b + 300));
        if (!na) break;
        a -= voor[0].length; b += na[0].length;
      }
      return [a, b];
    };
    const gebalanceerd = (a, b) => {
      const st = [];
      const re = /\{\{\s*([#^\/])\s*([^}]*?)\s*\}\}/g;
      const x = s.slice(a, b);
      for (let m; (m = re.exec(x));) {
        if (m[1] !== '/') st.push(m[2]);
        else if (st.pop() !== m[2]) return false;
      }
      return st.length === 0;
    };
    const [A, B] = richting < 0 ? [breed(ander), breed(el)] : [breed(el), breed(ander)];
    const weiger = { fout: t('Dit onderdeel hangt aan een voorwaarde ({{#…}}) samen met andere; verplaatsen kan hier daarom niet.', 'This part shares a condition ({{#…}}) with others, so it cannot be moved here.', 'Dieser Teil hängt mit anderen an einer Bedingung ({{#…}}); verschieben ist hier daher nicht möglich.') };
    if (A[1] > B[0] || /\{\{\s*[#^\/]/.test(s.slice(A[1], B[0])) || !gebalanceerd(A[0], A[1]) || !gebalanceerd(B[0], B[1])) return weiger;
    const html = s.slice(0, A[0]) + s.slice(B[0], B[1]) + s.slice(A[1], B[0]) + s.slice(A[0], A[1]) + s.slice(B[1]);
    const nieuw = richting < 0 ? A[0] + (el.s - B[0]) : B[1] - (A[1] - A[0]) + (el.s - A[0]);
    return { html, s: nieuw };
  }

  // -------------------------------------------------------------------------------------
  // The document font

  const LETTER = /  body, body \* \{ font-family: (.*?) !important; \} \/\* lettertype \(visuele editor\) \*\/\n?/;
  function leesLettertype(s) {
    const m = LETTER.exec(s);
    return m ? m[1] : '';
  }
  function zetLettertype(s, x) {
    s = s.replace(LETTER, '');
    if (!x) return s;
    const regel = '  body, body * { font-family: ' + x + ' !important; } /* lettertype (visuele editor) */\n';
    const info = ontleed(s);
    const bodyS = info.body >= 0 ? info.els[info.body].s : Infinity;
    const stijl = info.els.filter(e => e.naam === 'style' && e.s < bodyS).pop();
    if (stijl) {
      const los = stijl.ce > stijl.te && s[stijl.ce - 1] !== '\n' ? '\n' : '';
      return s.slice(0, stijl.ce) + los + regel + s.slice(stijl.ce);
    }
    const kop = s.search(/<\/head>/i);
    const nieuw = '<style>\n' + regel + '</style>';
    return kop >= 0 ? s.slice(0, kop) + nieuw + s.slice(kop) : nieuw + s;
  }

  return {
    ontleed, annoteer, inBody, naamVan, stukje, leesStijl, zetStijl, teksten, losseTekst, decodeer, codeer, veldNaam, delen,
    sectiesBij, verplaats, leesLettertype, zetLettertype, LEEG, WOORD,
  };
})();
window.SjabloonBron = SjabloonBron;
