// The e-mail log window: every mail the system sent or failed to send, with the period, the
// "failed only" switch, a search over the received rows, a detail panel and an Excel export.
//
// Addresses, subjects, customer names and failure texts come from outside while this page
// holds the desktop bridge: the grid escapes its cells and the detail panel sets text only.
//
// Uses the shell's api, invoke, t, esc, Grid, toast, TAAL and Factuur.open.
'use strict';

const EmailLog = (() => {
  const MAX = 5000;
  let wrap = null;  // the open dialog's <dialog>
  let dialoog = null;
  let grid = null;
  let rijen = [];
  let meer = false;
  let vraagNr = 0;
  let zoek = '';

  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const pad2 = n => String(n).padStart(2, '0');
  function isoDag(d) { return d.getFullYear() + '-' + pad2(d.getMonth() + 1) + '-' + pad2(d.getDate()); }
  function alleenMislukt() {
    try { return localStorage.getItem('emaillog.mislukt') === '1'; } catch (e) { return false; }
  }

  const RESULTAAT = s => (s === 1 ? ['✓', t('Verstuurd', 'Sent', 'Gesendet'), 'el-ok']
    : s === 2 ? ['…', t('Klaargezet', 'Prepared', 'Vorbereitet'), 'el-klaar'] : ['✗', t('Mislukt', 'Failed', 'Fehlgeschlagen'), 'el-mis']);
  const SOORT = s => ({ 1: t('Document', 'Document', 'Dokument'), 2: t('Herinnering', 'Reminder', 'Erinnerung'),
    3: t('Bijlage', 'Attachment', 'Anhang'), 4: t('Bulkmail', 'Bulk email', 'Serienmail'), 5: t('Testmail', 'Test email', 'Test-E-Mail') }[s]
    || t('Overig', 'Other', 'Sonstiges'));
  const VIA = p => ({ 0: 'Outlook', 1: 'SMTP', 2: 'Google', 3: 'Microsoft', 4: 'Hotmail', 5: 'VELDORIX' }[p] || '');

  // "YYYY-MM-DD HH:MM:SS" as day-month-year and hours:minutes.

  function voorbereiden(r) {
    const [teken, label, klasse] = RESULTAAT(r.status);
    const overgenomen = r.provider === -1 && !r.onderwerp && !r.aan;
    let fout = r.fout || '';
    if (r.status !== 1 && r.status !== 2 && !fout && VIA(r.provider)) fout = t('Geen details van de mailprovider', 'No details from the mail provider', 'Keine Details vom Mailanbieter');
    return {
      ...r, datum: momentNl(r.moment), teken, resultaat: label, klasse, soortTekst: SOORT(r.soort), via: VIA(r.provider),
      onderwerpTekst: overgenomen ? t('(van vóór het e-maillogboek, geen details)', '(from before the email log, no details)', '(von vor dem E-Mail-Protokoll, keine Details)') : r.onderwerp,
      foutTekst: fout, bijlagenTekst: r.bijlagen === -1 || r.bijlagen === null || r.bijlagen === undefined ? '' : String(r.bijlagen),
    };
  }

  const KOLOMMEN = () => [
    { field: 'moment', title: t('Datum', 'Date', 'Datum'), width: 140, html: r => r.datum },
    { field: 'resultaat', title: t('Resultaat', 'Result', 'Ergebnis'), width: 104,
      html: r => html`<span class="${r.klasse}">${r.teken + ' ' + r.resultaat}</span>` },
    { field: 'soortTekst', title: t('Soort', 'Type', 'Art'), width: 96 },
    { field: 'aan', title: t('Aan', 'To', 'An'), width: 200 },
    { field: 'onderwerpTekst', title: t('Onderwerp', 'Subject', 'Betreff'), width: 260 },
    { field: 'document', title: t('Document', 'Document', 'Dokument'), width: 100,
      html: r => (r.cardsHandle !== null && r.cardsHandle !== undefined && r.document
        ? html`<a href="#" class="el-doc" data-h="${Number(r.cardsHandle)}">${r.document}</a>` : r.document) },
    { field: 'klant', title: t('Klant', 'Customer', 'Kunde'), width: 160 },
    { field: 'foutTekst', title: t('Foutmelding', 'Error message', 'Fehlermeldung'), width: 260 },
    { field: 'via', title: t('Via', 'Via', 'Über'), width: 84 },
    { field: 'bijlagenTekst', title: t('Bijlagen', 'Attachments', 'Anhänge'), width: 84, align: 'num' },
  ];

  // The search runs over the received rows, never asking again.
  function zoekFilter() {
    const z = zoek.trim().toLowerCase();
    if (!z) return null;
    return r => [r.aan, r.bcc, r.afzender, r.onderwerpTekst, r.document, r.klant, r.foutTekst, r.resultaat, r.soortTekst, r.via, r.datum]
      .some(v => String(v ?? '').toLowerCase().includes(z));
  }

  const q = s => wrap.querySelector(s);

  function bouwen() {
    dialoog = Dialoog.open({
      titel: t('E-maillogboek', 'Email log', 'E-Mail-Protokoll'),
      klasse: 'emaillog el-dlg',
      // A list with its filters holds no work; what is typed in them is the frame's.
      werk: false,
      inhoud: html`<div class="dlg-sub el-sub"></div><div class="el-balk"><label><span class="el-van-l"></span> <input type="date" class="fld el-van"></label><label><span class="el-tot-l"></span> <input type="date" class="fld el-tot"></label><label class="el-vink"><input type="checkbox" class="el-mislukt"> <span class="el-mislukt-l"></span></label><input type="search" class="fld el-zoek"><span class="el-telling muted"></span><span class="el-vul"></span><button type="button" class="btn small el-ververs"></button><button type="button" class="btn small el-excel"></button></div><div class="el-midden"><div class="el-grid"></div><div class="el-detail"></div></div><div class="el-voet muted"></div>`,
      bijSluiten: gesloten,
    });
    wrap = dialoog.element;
    datumveldenMaken(wrap);
    q('.el-sub').textContent = t('Alle verstuurde e-mails: gelukt of mislukt, en zo niet, waarom', 'All emails sent: successful or failed, and if not, why',
      'Alle gesendeten E-Mails: erfolgreich oder fehlgeschlagen, und wenn nicht, warum');
    q('.el-van-l').textContent = t('Van', 'From', 'Von');
    q('.el-tot-l').textContent = t('tot en met', 'to', 'bis');
    q('.el-mislukt-l').textContent = t('Alleen mislukt', 'Failed only', 'Nur fehlgeschlagen');
    q('.el-zoek').placeholder = t('Zoeken…  (Ctrl+F)', 'Search…  (Ctrl+F)', 'Suchen…  (Strg+F)');
    q('.el-ververs').textContent = t('Vernieuwen', 'Refresh', 'Aktualisieren');
    q('.el-excel').textContent = t('Naar Excel', 'To Excel', 'Nach Excel');
    q('.el-voet').textContent = t('Een e-mail die in je mailprogramma is klaargezet en een testmail staan hier niet.',
      'An email prepared in your mail program and a test email are not listed here.',
      'Eine in Ihrem E-Mail-Programm vorbereitete E-Mail und eine Test-E-Mail sind hier nicht aufgeführt.');
    const [j, m, d] = vandaag().split('-').map(Number);
    q('.el-van').value = isoDag(new Date(j, m - 1, d - 30));
    q('.el-tot').value = vandaag();
    q('.el-mislukt').checked = alleenMislukt();

    q('.el-van').onchange = laad;
    q('.el-tot').onchange = laad;
    q('.el-mislukt').onchange = () => {
      try { localStorage.setItem('emaillog.mislukt', q('.el-mislukt').checked ? '1' : '0'); } catch (e) { /* no storage */ }
      laad();
    };
    q('.el-zoek').addEventListener('input', () => { zoek = q('.el-zoek').value; filteren(); });
    q('.el-ververs').onclick = laad;
    q('.el-excel').onclick = naarExcel;

    grid = new Grid(q('.el-grid'), {
      id: 'emaillog', key: 'id', columns: KOLOMMEN(),
      onFocus: r => detail(r),
      onOpen: r => documentOpenen(r),
    });
    q('.el-grid').addEventListener('click', e => {
      const a = e.target.closest('a.el-doc');
      if (!a) return;
      e.preventDefault();
      documentOpenen({ cardsHandle: Number(a.dataset.h), document: a.textContent });
    });
    wrap.addEventListener('keydown', toets, true);
  }

  function toets(e) {
    if (!wrap) return;
    // Escape empties the search first; without one it is the dialog's own.
    if (e.key === 'Escape') {
      if (zoek) { e.preventDefault(); e.stopPropagation(); q('.el-zoek').value = ''; zoek = ''; filteren(); grid.scroll.focus(); }
    } else if (e.key === 'F5') { e.preventDefault(); laad(); }
    else if ((e.ctrlKey || e.metaKey) && (e.key === 'f' || e.key === 'F')) { e.preventDefault(); q('.el-zoek').focus(); }
    else if (e.key === 'Enter' && document.activeElement === grid.scroll) {
      const r = grid.focusedKey !== null ? grid.byKey(grid.focusedKey) : null;
      if (r) { e.preventDefault(); documentOpenen(r); }
    }
  }

  function documentOpenen(r) {
    if (!r || r.cardsHandle === null || r.cardsHandle === undefined) return;
    sluiten();
    if (window.Factuur && typeof window.Factuur.open === 'function') window.Factuur.open({ CardsHandle: r.cardsHandle, FullCardID: r.document || '' });
  }

  function detail(r) {
    const d = q('.el-detail');
    d.replaceChildren();
    if (!r) return;
    const regels = [
      [t('Datum', 'Date', 'Datum'), r.datum], [t('Resultaat', 'Result', 'Ergebnis'), r.resultaat],
      [t('Foutmelding', 'Error message', 'Fehlermeldung'), r.foutTekst], [t('Aan', 'To', 'An'), r.aan], ['BCC', r.bcc],
      [t('Afzender', 'Sender', 'Absender'), r.afzender], [t('Onderwerp', 'Subject', 'Betreff'), r.onderwerpTekst],
      [t('Soort', 'Type', 'Art'), r.soortTekst], [t('Verstuurd via', 'Sent via', 'Gesendet über'), r.via],
      [t('Bijlagen', 'Attachments', 'Anhänge'), r.bijlagenTekst],
    ];
    for (const [k, v] of regels) {
      const rij = document.createElement('div');
      const b = document.createElement('b');
      b.textContent = k;
      rij.append(b, document.createElement('br'), String(v ?? ''));
      d.append(rij);
    }
  }

  function tellingZetten() {
    const n = grid.view.length, mis = grid.view.filter(r => r.status !== 1 && r.status !== 2).length;
    const delen = [n === 1 ? t('1 e-mail', '1 email', '1 E-Mail') : t('{n} e-mails', '{n} emails', '{n} E-Mails', { n })];
    if (mis) delen.push(t('{n} mislukt', '{n} failed', '{n} fehlgeschlagen', { n: mis }));
    if (meer) delen.push(t('alleen de laatste {n}: maak de periode korter', 'only the latest {n}: shorten the period', 'nur die letzten {n}: verkürzen Sie den Zeitraum', { n: MAX }));
    q('.el-telling').textContent = delen.join(' · ');
    grid.emptyText = rijen.length && zoek.trim()
      ? t('Niets gevonden voor "{z}".', 'Nothing found for "{z}".', 'Nichts gefunden für „{z}“.', { z: zoek.trim() })
      : q('.el-mislukt').checked ? t('Geen mislukte e-mails in deze periode.', 'No failed emails in this period.', 'Keine fehlgeschlagenen E-Mails in diesem Zeitraum.')
        : t('Geen e-mails in deze periode.', 'No emails in this period.', 'Keine E-Mails in diesem Zeitraum.');
    q('.el-grid .grid-leeg').textContent = grid.view.length ? '' : grid.emptyText;
  }

  function filteren() {
    grid.setFilter(zoekFilter());
    tellingZetten();
    const r = grid.focusedKey !== null ? grid.byKey(grid.focusedKey) : null;
    grid.setFocus(r ? r.id : (grid.view[0] ? grid.view[0].id : null), false);
    detail(grid.focusedKey !== null ? grid.byKey(grid.focusedKey) : null);
  }

  async function laad() {
    if (!wrap) return;
    const nr = ++vraagNr;
    let a;
    try {
      a = await api('emaillog', { van: q('.el-van').value, tot: q('.el-tot').value, alleenMislukt: q('.el-mislukt').checked });
    } catch (e) {
      if (nr === vraagNr) toast(foutTekst(e), 5000);
      return;
    }
    // An answer to an older request is dropped.
    if (nr !== vraagNr || !wrap) return;
    rijen = Array.isArray(a && a.rijen) ? a.rijen.map(voorbereiden) : [];
    meer = !!(a && a.meer);
    grid.filter = zoekFilter();
    grid.setData(rijen);
    filteren();
  }

  async function naarExcel() {
    const van = q('.el-van').value, tot = q('.el-tot').value;
    const dmj = iso => (iso ? iso.slice(8, 10) + '-' + iso.slice(5, 7) + '-' + iso.slice(0, 4) : '');
    const kol = [
      ['Datum', 'Date', 'Datum', 'datum', 12], ['Tijd', 'Time', 'Zeit', 'tekst', 8], ['Resultaat', 'Result', 'Ergebnis', 'tekst', 12],
      ['Soort', 'Type', 'Art', 'tekst', 12], ['Aan', 'To', 'An', 'tekst', 30], ['BCC', 'BCC', 'BCC', 'tekst', 24],
      ['Afzender', 'Sender', 'Absender', 'tekst', 26], ['Onderwerp', 'Subject', 'Betreff', 'tekst', 40],
      ['Document', 'Document', 'Dokument', 'tekst', 14], ['Klant', 'Customer', 'Kunde', 'tekst', 26],
      ['Verstuurd via', 'Sent via', 'Gesendet über', 'tekst', 12], ['Bijlagen', 'Attachments', 'Anhänge', 'getal', 10],
      ['Foutmelding', 'Error message', 'Fehlermeldung', 'tekst', 40],
    ];
    const werkmap = {
      bladen: [{
        naam: t('E-maillogboek', 'Email log', 'E-Mail-Protokoll'),
        kolommen: kol.map(k => ({ titel: t(k[0], k[1], k[2]), soort: k[3], breedte: k[4] })),
        rijen: grid.view.map(r => [String(r.moment || '').slice(0, 10) || null, String(r.moment || '').slice(11, 16), r.resultaat, r.soortTekst,
          r.aan, r.bcc, r.afzender, r.onderwerpTekst, r.document, r.klant, r.via,
          r.bijlagen === -1 || r.bijlagen === null || r.bijlagen === undefined ? null : r.bijlagen, r.foutTekst]),
      }],
    };
    const naam = t('E-maillogboek', 'Email log', 'E-Mail-Protokoll') + (van || tot ? ' ' + dmj(van) + (tot ? ' ' + dmj(tot) : '') : '');
    try {
      const pad = await invoke('excel_bewaar', { naam: naam.trim(), werkmap, taal: TAAL });
      if (pad) toast(t('Opgeslagen: {p}', 'Saved: {p}', 'Gespeichert: {p}', { p: pad }), 4000);
    } catch (e) { toast(foutTekst(e), 5000); }
  }

  function open() {
    if (wrap) return;
    zoek = '';
    bouwen();
    laad();
    grid.scroll.focus();
  }
  function sluiten() {
    if (dialoog) dialoog.sluit();
  }
  function gesloten() {
    dialoog = null;
    wrap = null;
    grid = null;
    vraagNr++;
  }

  const stijl = document.createElement('style');
  stijl.textContent =
    '.el-dlg{width:min(1280px,96vw);height:86vh}.el-dlg[open]{display:flex;flex-direction:column}' +
    '.el-dlg>.dlg-lijf{flex:1;display:flex;flex-direction:column;min-height:0}' +
    '.el-balk{display:flex;gap:8px;align-items:center;flex-wrap:wrap;margin-bottom:8px}.el-vul{flex:1}.el-zoek{width:200px}' +
    '.el-midden{flex:1;display:flex;gap:10px;min-height:0}.el-grid{flex:1;min-width:0}.el-detail{width:260px;overflow:auto;font-size:12px}' +
    '.el-detail>div{margin-bottom:6px;word-break:break-word}.el-ok{color:var(--groen)}.el-mis{color:var(--rood);font-weight:bold}.el-klaar{color:var(--grijs)}' +
    '.el-voet{margin-top:6px;font-size:12px}';
  document.head.appendChild(stijl);

  return { open, isOpen: () => !!wrap };
})();
window.EmailLog = EmailLog;
