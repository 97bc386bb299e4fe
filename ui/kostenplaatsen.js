// The cost centres dialog of the expenses tab: the list with the number of lines that use
// each and when last, a form to add one or change the one chosen, and deleting one; a cost
// centre in use is deleted by moving its lines and project budgets to another (or to none),
// chosen in the question that asks.
//
// `Kostenplaatsen.open(scherm)` opens it; the expenses screen hands in what of its own the
// dialog uses (`scherm`): whether its expense window is open (`venster()`), its element and
// dialog helpers (maak, knop, dialoog), its readers (isoTekst, foutTekst) and `laad`, which
// reads its list again after a change.
'use strict';

const Kostenplaatsen = (() => {
  // Where the lines and budgets of a cost centre in use go when it is deleted: the shell's
  // question, with a choice of the others or none. Resolves { naar } (an id or null) for
  // "Verwijderen", null for "Annuleren".
  async function kpNaarVragen(s, k, lijst) {
    const r = Number(k.regels) || 0, b = Number(k.budgetten) || 0;
    let tekst;
    if (r && b) tekst = t('“{n}” staat op {r} regels en {b} projectbudgetten. Die gaan naar', '“{n}” is on {r} lines and {b} project budgets. Those move to', '„{n}“ steht auf {r} Zeilen und {b} Projektbudgets. Diese gehen an', { n: k.naam, r, b });
    else if (b) tekst = t('“{n}” staat op {b} projectbudgetten. Die gaan naar', '“{n}” is on {b} project budgets. Those move to', '„{n}“ steht auf {b} Projektbudgets. Diese gehen an', { n: k.naam, b });
    else tekst = t('“{n}” staat op {r} regels. Die regels gaan naar', '“{n}” is on {r} lines. Those lines move to', '„{n}“ steht auf {r} Zeilen. Diese Zeilen gehen an', { n: k.naam, r });
    const sel = s.maak('select', 'fld');
    sel.id = 'uitgKpNaar';
    const geen = s.maak('option', '', t('(geen kostenplaats)', '(no cost centre)', '(keine Kostenstelle)'));
    geen.value = '';
    sel.appendChild(geen);
    for (const x of lijst) if (x.id !== k.id) { const o = s.maak('option', '', x.naam); o.value = String(x.id); sel.appendChild(o); }
    const ja = await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst, ja: t('Verwijderen', 'Delete', 'Löschen'), keuze: sel });
    return ja ? { naar: sel.value ? Number(sel.value) : null } : null;
  }

  // What a deletion did: merged into `doel`, or deleted, with the lines and budgets it moved.
  function kpWegMelding(k, naar, doel, a) {
    const ar = Number(a.regels) || 0, ab = Number(a.budgetten) || 0;
    if (naar !== null && ab) return t('{n} samengevoegd met {d} ({r} regels, {b} projectbudgetten)', '{n} merged into {d} ({r} lines, {b} project budgets)', '{n} mit {d} zusammengeführt ({r} Zeilen, {b} Projektbudgets)', { n: k.naam, d: doel, r: ar, b: ab });
    if (naar !== null) return t('{n} samengevoegd met {d} ({r} regels)', '{n} merged into {d} ({r} lines)', '{n} mit {d} zusammengeführt ({r} Zeilen)', { n: k.naam, d: doel, r: ar });
    if (ar && ab) return t('{n} verwijderd; {r} regels en {b} projectbudgetten hebben geen kostenplaats meer', '{n} deleted; {r} lines and {b} project budgets no longer have a cost centre', '{n} gelöscht; {r} Zeilen und {b} Projektbudgets haben keine Kostenstelle mehr', { n: k.naam, r: ar, b: ab });
    if (ar) return t('{n} verwijderd; {r} regels hebben geen kostenplaats meer', '{n} deleted; {r} lines no longer have a cost centre', '{n} gelöscht; {r} Zeilen haben keine Kostenstelle mehr', { n: k.naam, r: ar });
    if (ab) return t('{n} verwijderd; {b} projectbudgetten hebben geen kostenplaats meer', '{n} deleted; {b} project budgets no longer have a cost centre', '{n} gelöscht; {b} Projektbudgets haben keine Kostenstelle mehr', { n: k.naam, b: ab });
    return t('{n} verwijderd', '{n} deleted', '{n} gelöscht', { n: k.naam });
  }

  // The form's fields: the code and the description of a cost centre.
  function kpVelden(s) {
    const code = s.maak('input', 'fld');
    code.id = 'uitgKpCode';
    code.maxLength = 30;
    code.placeholder = t('Code', 'Code', 'Code');
    code.style.width = '120px';
    const oms = s.maak('input', 'fld');
    oms.id = 'uitgKpOms';
    oms.maxLength = 80;
    oms.placeholder = t('Omschrijving', 'Description', 'Beschreibung');
    oms.style.flex = '1';
    return { code, oms };
  }

  async function openen(s) {
    if (s.venster() || document.querySelector('.uitg-kp')) return;
    let lijst;
    try { lijst = await api('kostenplaatsen', {}); } catch (e) { toast(s.foutTekst(e), 5000); return; }
    // Escape, the cross and the backdrop: out of editing, else close. The cost centre in the
    // form is work until it is added or saved.
    const d = s.dialoog('uitg-kp', t('Kostenplaatsen', 'Cost centres', 'Kostenstellen'), () => {
      if (bewerkt) bewerkStoppen(); else sluiten();
    }, { velden: '.uitg-kp-form', opslaan: () => kpOpslaan() });
    let bewerkt = null;   // the cost centre in the form, or null for a new one
    let iets = false;     // something was saved or deleted
    d.lijf.appendChild(s.maak('p', 'muted', t('Voor de regels van uitgaven. Een nieuwe naam typen in een uitgave maakt er ook een aan.',
      'For expense lines. Typing a new name in an expense also creates one.',
      'Für Ausgabenzeilen. Ein neuer Name in einer Ausgabe legt ebenfalls eine an.')));
    const form = s.maak('div', 'uitg-kp-form');
    const { code, oms } = kpVelden(s);
    const bewaar = s.knop(t('Toevoegen', 'Add', 'Hinzufügen'), 'primary', () => d.werk.opslaan());
    bewaar.id = 'uitgKpBewaar';
    form.append(code, oms, bewaar);
    const fout = s.maak('div', 'uitg-fout');
    fout.id = 'uitgKpFout';
    const tabel = s.maak('table', 'uitg-kp-lijst');
    tabel.id = 'uitgKpLijst2';
    const voet = s.maak('div', 'muted');
    voet.id = 'uitgKpVoet';
    d.lijf.append(form, fout, tabel, voet);
    const dicht = s.knop(t('Sluiten', 'Close', 'Schließen'), '', () => sluiten());
    d.voet.appendChild(dicht);
    d.wrap.addEventListener('keydown', e => {
      if (e.key === 'Enter' && (e.target === code || e.target === oms)) { e.preventDefault(); d.werk.opslaan(); }
    });

    function sluiten() {
      d.sluit();
      if (iets) s.laad();
    }
    // The form holds cost centre `k` as stored (null: an empty new one).
    function formZetten(k) {
      bewerkt = k;
      code.value = k ? k.code || '' : '';
      oms.value = k ? k.omschrijving || '' : '';
      bewaar.textContent = k ? t('Opslaan', 'Save', 'Speichern') : t('Toevoegen', 'Add', 'Hinzufügen');
      d.werk.basis();
    }
    function bewerkStoppen() {
      formZetten(null);
      tekenen();
    }
    function tekenen() {
      tabel.textContent = '';
      const kop = s.maak('tr');
      for (const n of [t('Naam', 'Name', 'Name'), t('Regels', 'Lines', 'Zeilen'), t('Laatst', 'Last', 'Zuletzt'), '']) kop.appendChild(s.maak('th', '', n));
      tabel.appendChild(kop);
      for (const k of lijst) {
        const tr = s.maak('tr', bewerkt && bewerkt.id === k.id ? 'bewerkt' : '');
        tr.dataset.id = String(k.id);
        tr.appendChild(s.maak('td', 'naam', k.naam));
        tr.appendChild(s.maak('td', 'num', Number(k.regels) ? intFmt(k.regels) : '–'));
        tr.appendChild(s.maak('td', '', s.isoTekst(k.laatst)));
        const td = s.maak('td');
        td.appendChild(s.knop(t('Wijzigen', 'Edit', 'Bearbeiten'), 'small uitg-kp-wijzig', () => {
          formZetten(k);
          tekenen();
          oms.focus();
        }));
        td.appendChild(s.knop(t('Verwijderen', 'Delete', 'Löschen'), 'small uitg-kp-weg', () => kpVerwijderen(k)));
        tr.appendChild(td);
        tabel.appendChild(tr);
      }
      voet.textContent = t('{n} kostenplaatsen', '{n} cost centres', '{n} Kostenstellen', { n: intFmt(lijst.length) });
    }
    async function herlees() {
      try { lijst = await api('kostenplaatsen', {}); } catch (e) { fout.textContent = s.foutTekst(e); }
      tekenen();
    }
    // True once the cost centre is stored, false when refused.
    async function kpOpslaan() {
      fout.textContent = '';
      const nieuw = !bewerkt;
      try {
        const a = await api('kostenplaats_opslaan', { id: bewerkt ? bewerkt.id : null, code: code.value.trim(), omschrijving: oms.value.trim() });
        toast(nieuw ? t('{n} toegevoegd', '{n} added', '{n} hinzugefügt', { n: a.naam }) : t('{n} opgeslagen', '{n} saved', '{n} gespeichert', { n: a.naam }));
        iets = true;
        formZetten(null);
      } catch (e) {
        fout.textContent = s.foutTekst(e);
        return false;
      }
      await herlees();
      return true;
    }
    async function kpVerwijderen(k) {
      fout.textContent = '';
      const r = Number(k.regels) || 0, b = Number(k.budgetten) || 0;
      let naar = null;
      if (!r && !b) {
        if (!await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: t('“{n}” verwijderen?', 'Delete “{n}”?', '„{n}“ löschen?', { n: k.naam }), ja: t('Verwijderen', 'Delete', 'Löschen') })) return;
      } else {
        const keuze = await kpNaarVragen(s, k, lijst);
        if (!keuze) return;
        naar = keuze.naar;
      }
      try {
        const a = await api('kostenplaats_verwijderen', { id: k.id, naar });
        const doel = naar !== null ? (lijst.find(x => x.id === naar) || {}).naam || '' : '';
        toast(kpWegMelding(k, naar, doel, a), 5000);
        iets = true;
        if (bewerkt && bewerkt.id === k.id) bewerkStoppen();
      } catch (e) {
        fout.textContent = s.foutTekst(e);
      }
      await herlees();
    }
    tekenen();
    code.focus();
  }

  return { open: openen };
})();
window.Kostenplaatsen = Kostenplaatsen;
