// Crash reports of this page: errors of the page itself go to the back end, and every report
// that waits for a decision is shown whole in "Rapport versturen?" before anything leaves.
// It runs before the shell script, so it brings its own text choice and builds its markup itself.
'use strict';
(() => {
  const brug = window.veldorix && window.veldorix.invoke;
  if (!brug) return;

  const TAAL_C = (() => {
    let v = null;
    try { v = localStorage.getItem('taal'); } catch (e) { /* no storage */ }
    return v === 'en' || v === 'de' ? v : 'nl';
  })();
  const tc = (nl, en, de, w) => {
    let s = TAAL_C === 'en' ? en : TAAL_C === 'de' ? de : nl;
    if (!s) s = nl;
    if (w) s = s.replace(/\{([A-Za-z0-9_]+)\}/g, (heel, n) => (Object.prototype.hasOwnProperty.call(w, n) ? String(w[n]) : heel));
    return s;
  };
  // This script's own pending work (bridge calls and the start timer), which the shell adds to
  // its settle signal.
  let bezig = 0;
  Object.defineProperty(window, 'vzCrashBezig', { value: () => bezig });
  const actie = (a, args) => {
    bezig++;
    const klaar = () => { bezig--; };
    return brug('crashrapport', { actie: a, args: args === undefined ? null : args, taal: TAAL_C })
      .then(v => { klaar(); return v; }, e => { klaar(); throw e; });
  };

  // --- reporting errors of the page ---------------------------------------------------------
  const gemeld = new Set();
  let aantalGemeld = 0;
  const MAX_MELDINGEN = 10;

  function melden(soort, bericht, plek, stack) {
    const sleutel = soort + '|' + bericht + '|' + plek;
    if (gemeld.has(sleutel) || aantalGemeld >= MAX_MELDINGEN) return;
    gemeld.add(sleutel);
    aantalGemeld++;
    try {
      actie('melden', { soort, bericht: String(bericht), plek, stack: String(stack || '') })
        .then(r => { if (r && r.id) aanbieden(r); }, () => {});
    } catch (e) { /* reporting never raises an error of its own */ }
  }

  window.addEventListener('error', e => {
    // A failed resource load (image, script file) is no page error.
    if (!(e instanceof ErrorEvent)) return;
    const fout = e.error;
    const naam = fout && fout.name ? fout.name : 'Error';
    const bericht = fout && fout.message !== undefined ? fout.message : (e.message || '');
    let plek = '';
    if (e.filename) {
      const i = e.filename.indexOf('://');
      const bron = i < 0 ? e.filename : e.filename.slice((e.filename.indexOf('/', i + 3) + 1) || e.filename.length);
      plek = bron + ':' + (e.lineno || 0) + ':' + (e.colno || 0);
    }
    melden('JavaScript ' + naam, bericht, plek, fout && fout.stack ? fout.stack : '');
  });

  window.addEventListener('unhandledrejection', e => {
    const r = e.reason;
    const isFout = r instanceof Error;
    let bericht;
    if (isFout) bericht = r.message;
    else if (typeof r === 'string') bericht = r;
    else {
      try { bericht = JSON.stringify(r); } catch (x) { bericht = undefined; }
      if (bericht === undefined) bericht = String(r);
    }
    bericht = String(bericht);
    if (bericht.includes('panicked')) return;  // the back end's panic hook made the report
    melden('JavaScript unhandledrejection' + (isFout ? ' ' + r.name : ''), bericht, '', isFout && r.stack ? r.stack : '');
  });

  // --- showing reports ----------------------------------------------------------------------
  const rij = [];
  let open = null;  // the shown report

  function aanbieden(r) {
    if (!r || r.id === undefined || r.id === null) return;
    if ((open && open.id === r.id) || rij.some(x => x.id === r.id)) return;
    rij.push({ id: r.id, tekst: String(r.tekst ?? '') });
    volgende();
  }

  function volgende() {
    if (open || !rij.length) return;
    if (!document.body) { document.addEventListener('DOMContentLoaded', volgende, { once: true }); return; }
    toon(rij.shift());
  }

  function melding(tekst) {
    if (typeof window.toast === 'function' && document.getElementById('toast')) { window.toast(tekst, 4000); return; }
    let el = document.getElementById('crashToast');
    if (!el) {
      el = document.createElement('div');
      el.id = 'crashToast';
      el.className = 'crash-toast';
      document.body.appendChild(el);
    }
    el.textContent = tekst;
    el.hidden = false;
    clearTimeout(melding.klok);
    melding.klok = setTimeout(() => { el.hidden = true; }, 4000);
  }

  const CSS = `
.crash-dlg { width: 720px; max-width: calc(100vw - 24px); background: var(--paneel, #fff); color: var(--tekst, #222); border: 0; border-radius: 8px; box-shadow: 0 10px 40px rgba(0,0,0,.3); padding: 16px 18px; }
.crash-dlg::backdrop { background: rgba(0,0,0,.35); }
.crash-dlg h2 { margin: 0 0 8px; padding-right: 26px; font-size: 17px; }
dialog.dlg.crash-dlg:not(.met-titel) > .dlg-lijf { padding-right: 0; }
.crash-dlg p { margin: 0 0 10px; }
.crash-tekst { font-family: ui-monospace, Consolas, monospace; font-size: 11.5px; white-space: pre-wrap; max-height: min(46vh, 420px); overflow: auto; user-select: text; border: 1px solid var(--lijn, #ccc); border-radius: 4px; padding: 8px; margin: 0; background: var(--bg, #f6f7f9); }
.crash-knoppen { display: flex; gap: 8px; margin-top: 12px; align-items: center; }
.crash-knoppen .vul { flex: 1; }
.crash-toast { position: fixed; left: 50%; bottom: 24px; transform: translateX(-50%); background: #333; color: #fff; padding: 8px 14px; border-radius: 6px; z-index: 4000; }
`;
  function stijl() {
    if (document.getElementById('crashStijl')) return;
    const s = document.createElement('style');
    s.id = 'crashStijl';
    s.textContent = CSS;
    document.head.appendChild(s);
  }

  const supportOpen = () => !!document.getElementById('bkSupportDlg');
  // An element with its class and text.
  const maak = (tag, klasse, tekst) => {
    const e = document.createElement(tag);
    if (klasse) e.className = klasse;
    if (tekst !== undefined) e.textContent = tekst;
    return e;
  };

  function toon(r) {
    open = r;
    stijl();
    const tekstEl = maak('pre', 'crash-tekst', r.tekst);
    const kopieer = maak('button', 'btn kopieer');
    const weiger = maak('button', 'btn weiger');
    const stuur = maak('button', 'btn primary stuur');
    for (const k of [kopieer, weiger, stuur]) k.type = 'button';
    const inhoud = document.createDocumentFragment();
    inhoud.append(
      maak('h2', '', tc('Rapport versturen?', 'Send report?', 'Bericht senden?')),
      maak('p', '', tc('Er ging iets mis in VELDORIX ZEV. Wil je dit rapport naar VELDORIX sturen, zodat we het kunnen oplossen? Hieronder staat precies wat er verstuurd wordt: de foutmelding en technische gegevens, geen klantgegevens en niets uit je administratie.',
        'Something went wrong in VELDORIX ZEV. Would you like to send this report to VELDORIX so we can fix it? Below is exactly what will be sent: the error message and technical details, no customer data and nothing from your records.',
        'In VELDORIX ZEV ist etwas schiefgelaufen. Möchten Sie diesen Bericht an VELDORIX senden, damit wir den Fehler beheben können? Unten steht genau, was gesendet wird: die Fehlermeldung und technische Angaben, keine Kundendaten und nichts aus Ihrer Buchhaltung.')),
      tekstEl);
    const knoppen = maak('div', 'crash-knoppen');
    knoppen.append(kopieer, maak('span', 'vul'), weiger, stuur);
    inhoud.append(knoppen);
    // The shell's dialog; should the shell itself have failed to load, a bare one of the same
    // kind, so a report can still be read and decided on.
    let dlg;
    if (typeof Dialoog !== 'undefined') {
      dlg = Dialoog.open({ klasse: 'crash-dlg', inhoud, werk: false, bijSluiten: a => sluiten(a === 'versturen' ? 'versturen' : 'weigeren') });
    } else {
      const kaal = maak('dialog', 'crash-dlg');
      kaal.append(inhoud);
      document.body.appendChild(kaal);
      kaal.addEventListener('close', () => { kaal.remove(); sluiten(kaal.returnValue === 'versturen' ? 'versturen' : 'weigeren'); });
      kaal.showModal();
      dlg = { element: kaal, sluit: a => kaal.close(a || '') };
    }
    dlg.element.id = 'crashDlg';
    dlg.element.setAttribute('role', 'alertdialog');
    const KOPIEER = tc('Kopiëren', 'Copy', 'Kopieren');
    kopieer.textContent = KOPIEER;
    kopieer.title = tc('De tekst van het rapport naar het klembord, om zelf te plakken (bijv. in een e-mail)',
      'Copy the report text to the clipboard, to paste it yourself (e.g. in an email)',
      'Den Berichtstext in die Zwischenablage kopieren, um ihn selbst einzufügen (z. B. in eine E-Mail)');
    weiger.textContent = tc('Niet versturen', "Don't send", 'Nicht senden');
    stuur.textContent = tc('Versturen', 'Send', 'Senden');

    const beheerder = !window.Gebruikers || typeof window.Gebruikers.beheerder !== 'function' || window.Gebruikers.beheerder();
    if (window.Backup && typeof window.Backup.naarSupport === 'function' && beheerder) {
      const sup = document.createElement('button');
      sup.type = 'button';
      sup.className = 'btn support';
      sup.textContent = tc('Backup naar support…', 'Backup to support…', 'Sicherung an Support…');
      sup.title = tc('Ook een backup van de administratie naar VELDORIX-support sturen (eerst toestemming)',
        'Also send a backup of the administration to VELDORIX support (permission first)',
        'Auch eine Sicherung der Verwaltung an den VELDORIX-Support senden (zuerst Zustimmung)');
      sup.onclick = () => window.Backup.naarSupport(tc('Na crashrapport {id}:', 'After crash report {id}:', 'Nach Absturzbericht {id}:', { id: r.id }) + '\n');
      kopieer.after(sup);
    }

    let klok = null;
    const kopieerUitkomst = gelukt => {
      kopieer.textContent = gelukt ? tc('Gekopieerd', 'Copied', 'Kopiert') : tc('Kopiëren lukte niet', 'Copy failed', 'Kopieren fehlgeschlagen');
      clearTimeout(klok);
      klok = setTimeout(() => { kopieer.textContent = KOPIEER; }, 2500);
    };
    const viaPagina = () => {
      const sel = window.getSelection();
      const bereik = document.createRange();
      bereik.selectNodeContents(tekstEl);
      sel.removeAllRanges();
      sel.addRange(bereik);
      let ok = false;
      try { ok = document.execCommand('copy'); } catch (e) { ok = false; }
      kopieerUitkomst(ok);
    };
    const kopieren = () => {
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(r.tekst).then(() => kopieerUitkomst(true), viaPagina);
      } else viaPagina();
    };

    const sluiten = (a) => {
      document.removeEventListener('keydown', toets, true);
      clearTimeout(klok);
      const klaar = () => { open = null; volgende(); };
      actie(a, { id: r.id }).then(v => {
        if (a === 'versturen') melding(v && v.verstuurd === true ? tc('Rapport verstuurd. Bedankt!', 'Report sent. Thank you!', 'Bericht gesendet. Vielen Dank!')
          : tc('Geen verbinding met VELDORIX: het rapport wordt later verstuurd.', 'No connection with VELDORIX: the report will be sent later.', 'Keine Verbindung zu VELDORIX: Der Bericht wird später gesendet.'));
      }, e => melding(typeof e === 'string' ? e : String(e && e.message || e))).then(klaar, klaar);
    };
    // Enter takes the focused button, and sends when none has the focus.
    const toets = e => {
      if (supportOpen() || e.key !== 'Enter') return;
      e.stopPropagation();
      e.preventDefault();
      const f = document.activeElement;
      if (f === kopieer) kopieren();
      else if (f === weiger) dlg.sluit('weigeren');
      else if (f && f.classList && f.classList.contains('support')) f.click();
      else dlg.sluit('versturen');
    };
    kopieer.onclick = kopieren;
    weiger.onclick = () => dlg.sluit('weigeren');
    stuur.onclick = () => dlg.sluit('versturen');
    document.addEventListener('keydown', toets, true);
    stuur.focus();
  }

  // Reports made by the back end while the window is open.
  const luister = window.veldorix && window.veldorix.luister;
  if (typeof luister === 'function') luister('crashrapport', p => aanbieden(p));

  // The reports that wait since an earlier run.
  const wachtend = () => {
    bezig++;
    setTimeout(() => {
      bezig--;
      actie('wachtend').then(l => { if (Array.isArray(l)) l.forEach(aanbieden); }, () => {});
    }, 1500);
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', wachtend, { once: true });
  else wachtend();
})();
