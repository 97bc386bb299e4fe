// The payments dialog of an invoice: its totals, its payments (remove one), registering a
// payment or paying it in full; and the one-click "Paid" of the invoice toolbar. Whether an
// invoice is paid is the back end's answer (`betalingen`), never worked out here.
'use strict';

const Betalingen = (() => {
  const css = document.createElement('style');
  css.textContent = `
.betdlg { width: 560px; }
.betdlg .bet-kop { display: flex; align-items: center; gap: 8px; flex-wrap: wrap; }
.betdlg .bet-sub { color: var(--zacht); margin: 2px 0 10px; }
.betdlg .bet-totalen { display: grid; grid-template-columns: repeat(3, 1fr); gap: 8px; margin-bottom: 10px; }
.betdlg .bet-totalen div { background: var(--focus); border-radius: 6px; padding: 6px 8px; }
.betdlg .bet-totalen small { display: block; color: var(--zacht); }
.betdlg .bet-totalen b { font-variant-numeric: tabular-nums; }
.betdlg table.bet-lijst { width: 100%; border-collapse: collapse; margin-bottom: 10px; }
.betdlg .bet-lijst td { padding: 4px 6px; border-bottom: 1px solid var(--lijn); }
.betdlg .bet-lijst td.num { text-align: right; font-variant-numeric: tabular-nums; }
.betdlg .bet-form { display: grid; grid-template-columns: 150px 130px 1fr; gap: 8px; align-items: end; }
.betdlg .bet-form label { display: flex; flex-direction: column; gap: 2px; font-size: 12px; color: var(--zacht); }
.betdlg .bet-form input { font: inherit; padding: 4px 6px; }
.betdlg .bet-form input.fout { border-color: var(--rood); outline-color: var(--rood); }
.betdlg .bet-uitleg { margin-top: 6px; min-height: 1.4em; }
.betdlg .bet-uitleg.fout { color: var(--rood); }
.betdlg .bet-melding { margin-top: 6px; }
.betdlg .bet-niet { background: var(--focus); border-radius: 6px; padding: 8px; }
`;
  document.head.appendChild(css);

  let wrap = null;  // the open dialog's <dialog>
  let dialoog = null;
  let st = null;  // {handle, nummer, data, gewijzigd, bezig}

  const fout = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const geld = (b, d) => fmtMoney(b, d && d.factuur ? d.factuur.valuta : 'EUR');
  // "YYYY-MM-DD" (or a day number) as dd-mm-yyyy; '' for nothing.
  function datum(v) {
    if (v === null || v === undefined || v === '') return '';
    if (typeof v === 'number') return fmtDate(v);
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(v));
    return m ? m[3] + '-' + m[2] + '-' + m[1] : String(v);
  }

  // A typed amount: blanks and the euro sign dropped; the last comma or point is the decimal
  // sign, unless exactly three digits follow it, no other comma or point stands before it and
  // it is the screen language's thousands sign. null when it is no number.
  function leesBedrag(tekst, taal = TAAL) {
    const s = String(tekst ?? '').replace(/[\s\u00a0\u202f€]/g, '');
    if (s === '') return null;
    const i = Math.max(s.lastIndexOf(','), s.lastIndexOf('.'));
    let getal = s;
    if (i >= 0) {
      const voor = s.slice(0, i), na = s.slice(i + 1), teken = s[i];
      const duizend = taal === 'en' ? ',' : '.';
      if (/^\d{3}$/.test(na) && !/[.,]/.test(voor) && teken === duizend) getal = voor + na;
      else getal = voor.replace(/[.,]/g, '') + '.' + na;
    }
    if (!/^[-+]?(\d+\.?\d*|\.\d+)$/.test(getal)) return null;
    const n = Number(getal);
    return Number.isFinite(n) ? n : null;
  }
  // Two decimals with the screen language's decimal sign.
  const bedragTekst = n => { const s = (Math.round(Number(n) * 100) / 100).toFixed(2); return TAAL === 'en' ? s : s.replace('.', ','); };

  // After a change: the customer's documents, an open view of the invoice, the reminders.
  function ververs(handle) {
    if (typeof window.reloadFacturen === 'function') { try { window.reloadFacturen(); } catch (e) { /* the list shows its own error */ } }
    if (window.Factuur && typeof Factuur.ververs === 'function') { try { Factuur.ververs(handle); } catch (e) { /* the view shows its own error */ } }
    if (window.Herinneringen && typeof Herinneringen.ververs === 'function') { try { Herinneringen.ververs(); } catch (e) { /* idem */ } }
  }

  const dlg = () => dialoog.body;
  const veld = n => wrap.querySelector('[data-v="' + n + '"]');

  // Opens the dialog for {CardsHandle, FullCardID} (or a bare handle).
  async function open(arg) {
    const handle = Number(arg && typeof arg === 'object' ? arg.CardsHandle ?? arg.cardsHandle : arg);
    if (!Number.isInteger(handle)) return;
    const mijn = st = { handle, nummer: arg && arg.FullCardID || '', data: null, gewijzigd: false, bezig: false };
    let d;
    try { d = await api('betalingen', { cardsHandle: handle }); } catch (e) { toast(fout(e), 5000); if (st === mijn) st = null; return; }
    if (st !== mijn) return;
    st.data = d;
    if (dialoog) { const oud = dialoog; dialoog = null; oud.sluit(); }
    // Opened after a window it was asked from (the invoice view), so it stands on top of it.
    // A payment typed is work until it is registered.
    dialoog = Dialoog.open({ klasse: 'betdlg', titel: ' ', bijSluiten: () => gesloten(mijn), werk: { velden: '.bet-form', opslaan: () => registreer(false) } });
    wrap = dialoog.element;
    wrap.addEventListener('keydown', e => {
      if (e.key === 'Enter' && e.target.matches && e.target.matches('.bet-form input')) { e.preventDefault(); dialoog.werk.opslaan(); }
    });
    teken(d.factuur.openstaand);
    const eerste = veld('bedrag');
    if (eerste) { eerste.focus(); eerste.select(); } else dlg().querySelector('[data-a=dicht]').focus();
  }

  function teken(voorstel) {
    const d = st.data, f = d.factuur;
    const nr = f.nummer || st.nummer;
    const status = Number(f.status);
    zetHtml(dialoog.titel, html`<span class="bet-kop">${t('Betalingen', 'Payments', 'Zahlungen')} <span class="muted">${t('factuur', 'invoice', 'Rechnung')} ${nr}</span> <span class="badge ${statusClass(status)}">${statusNaam(status)}</span></span>`);
    const delen = [html`<div class="bet-sub">${[f.klant, datum(f.datum)].filter(Boolean).join(' · ')}</div>`];
    const tot = (l, b, k) => html`<div data-t="${k}"><small>${l}</small><b>${geld(b, d)}</b></div>`;
    delen.push(html`<div class="bet-totalen">${tot(t('Totaal incl. btw', 'Total incl. VAT', 'Summe brutto'), f.totaal, 'totaal')}${
      tot(t('Betaald', 'Paid', 'Bezahlt'), f.voldaan, 'voldaan')}${tot(t('Openstaand', 'Outstanding', 'Offen'), f.openstaand, 'openstaand')}</div>`);
    const lijst = d.betalingen || [];
    if (!lijst.length) {
      delen.push(html`<p class="muted bet-leeg">${t('Nog niets betaald.', 'Nothing paid yet.', 'Noch nichts bezahlt.')}</p>`);
    } else {
      const weg = status !== 4;
      delen.push(html`<table class="bet-lijst"><tbody>${lijst.map(b => {
        const via = b.creditfactuur !== null && b.creditfactuur !== undefined ? t('creditfactuur {nr}', 'credit note {nr}', 'Gutschrift {nr}', { nr: b.creditfactuur }) : (b.via || '');
        const knop = weg && (b.creditfactuur === null || b.creditfactuur === undefined)
          ? html`<button class="btn small" data-weg="${b.id}" title="${t('Betaling verwijderen', 'Remove payment', 'Zahlung entfernen')}">×</button>` : '';
        return html`<tr><td>${b.datum ? datum(b.datum) : t('onbekend', 'unknown', 'unbekannt')}</td><td>${via}</td><td class="num">${geld(b.bedrag, d)}</td><td class="num">${knop}</td></tr>`;
      })}</tbody></table>`);
    }
    if (d.nietBetaalbaar) {
      delen.push(html`<div class="bet-niet"></div>`);
    } else {
      delen.push(html`<div class="bet-form"><label>${t('Datum', 'Date', 'Datum')}<input type="date" data-v="datum"></label><label>${t('Bedrag', 'Amount', 'Betrag')}<input data-v="bedrag" inputmode="decimal" autocomplete="off"></label><label>${t('Betaald via', 'Paid via', 'Bezahlt über')}<input data-v="via" maxlength="50" list="betWijzen" placeholder="${t('bijv. bank, pin, contant', 'e.g. bank, card, cash', 'z. B. Bank, Karte, bar')}"></label></div><datalist id="betWijzen"></datalist><div class="bet-uitleg"></div><div class="bet-melding"></div>`);
    }
    const knoppen = d.nietBetaalbaar ? '' : html`<button class="btn" data-a="volledig">${t('Helemaal betaald ({b})', 'Paid in full ({b})', 'Vollständig bezahlt ({b})', { b: geld(f.openstaand, d) })}</button><button class="btn primary" data-a="registreer">${t('Registreren', 'Register', 'Erfassen')}</button>`;
    delen.push(html`<div class="dlg-f">${knoppen}<button class="btn" data-a="dicht">${t('Sluiten', 'Close', 'Schließen')}</button></div>`);
    zetHtml(dlg(), html`${delen}`);
    if (d.nietBetaalbaar) {
      dlg().querySelector('.bet-niet').textContent = d.nietBetaalbaar;
    } else {
      datumveldenMaken(dlg());
      veld('datum').value = vandaag();
      veld('bedrag').value = bedragTekst(voorstel);
      veld('via').value = d.standaard || '';
      const lijstEl = wrap.querySelector('#betWijzen');
      for (const w of d.wijzen || []) { const o = document.createElement('option'); o.value = w; lijstEl.appendChild(o); }
      // The message line keeps its room, so that a refusal that comes and goes moves no button.
      veldregelMaken(dlg().querySelector('.bet-melding'));
      veld('bedrag').addEventListener('input', uitleg);
      dlg().querySelector('[data-a=registreer]').onclick = () => dialoog.werk.opslaan();
      dlg().querySelector('[data-a=volledig]').onclick = () => registreer(true);
      uitleg();
    }
    dlg().querySelector('[data-a=dicht]').onclick = sluit;
    dlg().querySelectorAll('[data-weg]').forEach(k => { k.onclick = () => verwijder(Number(k.dataset.weg)); });
  }

  // The line under the form: what registering the typed amount will do.
  function uitleg() {
    const d = st.data, open = Number(d.factuur.openstaand);
    const n = leesBedrag(veld('bedrag').value);
    const el = dlg().querySelector('.bet-uitleg');
    let tekst, teVeel = false;
    // An amount that can be read mends the refusal of the amount (the shell empties its line).
    if (n !== null) veldMarkeren(veld('bedrag'), '');
    if (n !== null && n > 0 && st.nulGeweigerd) { st.nulGeweigerd = false; melding(''); }
    if (n === null || !(n > 0)) tekst = t('Vul het betaalde bedrag in.', 'Enter the amount paid.', 'Geben Sie den bezahlten Betrag ein.');
    else if (n > open + 0.005) {
      teVeel = true;
      tekst = t('Meer dan er nog openstaat ({b}).', 'More than what is still outstanding ({b}).', 'Mehr als noch offen ist ({b}).', { b: geld(open, d) });
    } else if (Math.abs(n - open) < 0.005) tekst = t('De factuur is dan helemaal betaald.', 'The invoice will then be paid in full.', 'Die Rechnung ist dann vollständig bezahlt.');
    else tekst = t('Deelbetaling: er staat dan nog {b} open.', 'Part payment: {b} will then still be outstanding.', 'Teilzahlung: Es sind dann noch {b} offen.', { b: geld(Math.round((open - n) * 100) / 100, d) });
    el.textContent = tekst;
    el.classList.toggle('fout', teVeel);
    veld('bedrag').classList.toggle('fout', teVeel);
    dlg().querySelector('[data-a=registreer]').disabled = teVeel || st.bezig;
  }

  function melding(tekst) {
    const el = dlg().querySelector('.bet-melding');
    if (el) veldregelZetten(el, tekst || '', 'fout');
  }

  // True once the payment is registered, false when it was refused.
  async function registreer(volledig) {
    if (!st || st.bezig || !st.data || st.data.nietBetaalbaar) return false;
    // The date counts for both ways of registering; the typed amount only for the typed one.
    const datumFout = veldOngeldig(veld('datum'));
    if (datumFout) { melding(veldMarkeren(veld('datum'), datumFout)); veld('datum').focus(); return false; }
    const args = { cardsHandle: st.handle, datum: veld('datum').value, via: veld('via').value };
    if (!volledig) {
      const getypt = veld('bedrag').value;
      const n = leesBedrag(getypt);
      if (n === null && String(getypt ?? '').trim() !== '') {
        // The typed text stays, marked, and the message names the field.
        melding(veldMarkeren(veld('bedrag'), t('dit is geen bedrag; typ bijvoorbeeld 121,50.', 'this is not an amount; type for example 121.50.', 'das ist kein Betrag; geben Sie zum Beispiel 121,50 ein.')));
        veld('bedrag').focus();
        return false;
      }
      if (n === null || !(n > 0)) {
        melding(t('Vul een bedrag groter dan 0 in.', 'Enter an amount greater than 0.', 'Geben Sie einen Betrag größer als 0 ein.'));
        st.nulGeweigerd = true;
        veld('bedrag').focus();
        return false;
      }
      if (n > Number(st.data.factuur.openstaand) + 0.005) return false;
      args.bedrag = n;
    }
    st.bezig = true;
    dlg().querySelectorAll('.dlg-f button').forEach(b => { b.disabled = true; });
    melding('');
    const handle = st.handle;
    let d;
    try {
      d = await api('betaling_registreren', args);
    } catch (e) {
      if (st && st.handle === handle) {
        st.bezig = false;
        dlg().querySelectorAll('.dlg-f button').forEach(b => { b.disabled = false; });
        uitleg();
        melding(fout(e));
      }
      return false;
    }
    if (!st || st.handle !== handle) return true;
    st.bezig = false;
    st.gewijzigd = true;
    st.data = d;
    const open = Number(d.factuur.openstaand);
    if (open < 0.00999) {
      toast(t('Factuur {nr} is betaald', 'Invoice {nr} is paid', 'Rechnung {nr} ist bezahlt', { nr: d.factuur.nummer }), 3000);
      sluit();
      return true;
    }
    toast(t('Betaling geregistreerd; nog {b} open', 'Payment registered; {b} still outstanding', 'Zahlung erfasst; noch {b} offen', { b: geld(open, d) }), 3000);
    teken(open);
    veld('bedrag').focus();
    veld('bedrag').select();
    return true;
  }

  async function verwijder(id) {
    if (!st || st.bezig) return;
    const b = (st.data.betalingen || []).find(x => x.id === id);
    if (!b) return;
    const ja = await weggooiVraag(t('Betaling verwijderen', 'Remove payment', 'Zahlung entfernen'), { tekst: t('De betaling van {b} op {d} verwijderen?', 'Remove the payment of {b} on {d}?', 'Die Zahlung von {b} am {d} entfernen?',
      { b: geld(b.bedrag, st.data), d: b.datum ? datum(b.datum) : t('onbekende datum', 'unknown date', 'unbekanntem Datum') }), ja: t('Verwijderen', 'Remove', 'Entfernen') });
    if (!ja || !st) return;
    const handle = st.handle;
    st.bezig = true;
    try {
      const d = await api('betaling_verwijderen', { cardsHandle: handle, id });
      if (!st || st.handle !== handle) return;
      st.bezig = false;
      st.gewijzigd = true;
      st.data = d;
      teken(d.factuur.openstaand);
      toast(t('Betaling verwijderd', 'Payment removed', 'Zahlung entfernt'), 2500);
    } catch (e) {
      if (!st || st.handle !== handle) return;
      st.bezig = false;
      if (dlg().querySelector('.bet-melding')) melding(fout(e)); else toast(fout(e), 5000);
    }
  }

  function sluit() {
    if (dialoog) dialoog.sluit();
  }
  // The dialog closed (by its button, Escape, the cross or the backdrop).
  function gesloten(toen) {
    if (st !== toen) return;
    dialoog = null;
    wrap = null;
    st = null;
    if (toen && toen.gewijzigd) ververs(toen.handle);
  }

  // The toolbar's "Paid": the whole outstanding amount, today, by the default method.
  async function betaald(arg) {
    const handle = Number(arg && typeof arg === 'object' ? arg.CardsHandle ?? arg.cardsHandle : arg);
    if (!Number.isInteger(handle)) return false;
    let d;
    try { d = await api('betalingen', { cardsHandle: handle }); } catch (e) { toast(fout(e), 5000); return false; }
    if (d.nietBetaalbaar) { toast(d.nietBetaalbaar, 5000); return false; }
    const f = d.factuur;
    const w = { nr: f.nummer, k: f.klant, b: geld(f.openstaand, d), via: d.standaard || '' };
    const vraag = d.standaard
      ? t('Factuur {nr} ({k}) is betaald: {b} vandaag via {via}?', 'Invoice {nr} ({k}) is paid: {b} today via {via}?', 'Rechnung {nr} ({k}) ist bezahlt: {b} heute über {via}?', w)
      : t('Factuur {nr} ({k}) is betaald: {b} vandaag?', 'Invoice {nr} ({k}) is paid: {b} today?', 'Rechnung {nr} ({k}) ist bezahlt: {b} heute?', w);
    if (!await bevestig(vraag, { ja: t('Betaald', 'Paid', 'Bezahlt'), nee: t('Annuleren', 'Cancel', 'Abbrechen'), titel: t('Factuur betaald', 'Invoice paid', 'Rechnung bezahlt') })) return false;
    const args = { cardsHandle: handle, datum: vandaag() };
    if (d.standaard) args.via = d.standaard;
    try {
      const na = await api('betaling_registreren', args);
      toast(t('Factuur {nr} is betaald', 'Invoice {nr} is paid', 'Rechnung {nr} ist bezahlt', { nr: na.factuur.nummer }), 3000);
    } catch (e) { toast(fout(e), 5000); return false; }
    ververs(handle);
    return true;
  }

  const isOpen = () => !!dialoog;
  return { open, betaald, sluit, isOpen, leesBedrag };
})();
window.Betalingen = Betalingen;
