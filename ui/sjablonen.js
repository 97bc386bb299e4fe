// The settings section "Sjablonen en logo's": per own company the template, the accent colour
// and the logos, with a preview of an example document and the start of the template editor.
'use strict';

const Sjablonen = (() => {
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  let st = { overzicht: null, bedrijf: null, opmaak: null, teller: 0 };

  const paneel = () => $('instSjab');
  function gekozenBedrijf(lijst) {
    let w = null;
    try { w = localStorage.getItem('sjabBedrijf'); } catch (e) { w = null; }
    const b = lijst.find(x => String(x.companyId) === String(w));
    return b || lijst[0] || null;
  }

  async function toon() {
    const p = paneel();
    if (!p) return;
    p.innerHTML = '<div class="vb-bezig">' + esc(t('Laden…', 'Loading…', 'Wird geladen…')) + '</div>';
    try {
      st.overzicht = await api('sjablonen_overzicht', {});
      const lijst = st.overzicht.bedrijven || [];
      st.bedrijf = gekozenBedrijf(lijst);
      st.opmaak = st.bedrijf ? await api('opmaak', { companyId: st.bedrijf.companyId }) : null;
    } catch (e) {
      p.innerHTML = '<div class="vb-melding fout"></div>';
      p.querySelector('.vb-melding').textContent = foutTekst(e);
      return;
    }
    teken();
  }

  function teken() {
    const p = paneel();
    const o = st.opmaak;
    const lijst = (st.overzicht && st.overzicht.bedrijven) || [];
    if (!o || !st.bedrijf) {
      p.innerHTML = '<div class="vb-klein">' + esc(t('Er is nog geen eigen bedrijf.', 'There is no own company yet.', 'Es gibt noch keine eigene Firma.')) + '</div>';
      return;
    }
    const sjablonen = o.sjablonen || st.overzicht.sjablonen || [];
    const vb = st.bedrijf.voorbeeld;
    const logos = plek => (o.logos || []).filter(l => (l.plek === 'voet') === (plek === 'voet'));
    const logoRij = l => '<div class="vb-verborgen" data-logo="' + esc(l.logoId) + '"><img src="' + esc(l.src) + '" alt="" style="max-height:28px;max-width:90px">' +
      '<span>' + esc(l.naam) + '</span><label>' + esc(t('Hoogte (mm)', 'Height (mm)', 'Höhe (mm)')) + ' <input type="number" min="5" max="60" step="1" value="' + esc(l.hoogte) + '" data-hoogte="' + esc(l.logoId) + '" style="width:60px"></label>' +
      '<button class="btn small" data-weg="' + esc(l.logoId) + '">×</button></div>';
    p.innerHTML = '<h3>' + esc(t('Sjablonen en logo’s', 'Templates and logos', 'Vorlagen und Logos')) + '</h3>' +
      '<div style="display:grid;grid-template-columns:minmax(280px,360px) minmax(0,1fr);gap:16px">' +
      '<div class="vb-paneel">' +
      (lijst.length > 1 ? '<label class="veld">' + esc(t('Bedrijf', 'Company', 'Firma')) + '<select id="sjabBedrijf">' + lijst.map(b => '<option value="' + esc(b.companyId) + '"' + (b === st.bedrijf ? ' selected' : '') + '>' + esc(b.naam) + '</option>').join('') + '</select></label>' : '') +
      '<label class="veld">' + esc(t('Sjabloon', 'Template', 'Vorlage')) + '<select id="sjabSjabloon">' + sjablonen.map(s => '<option value="' + esc(s.id) + '"' + (s.id === o.sjabloon ? ' selected' : '') + ' title="' + esc(s.omschrijving || '') + '">' + esc(s.naam) + '</option>').join('') + '</select></label>' +
      '<button class="btn" id="sjabAanpassen"' + (vb ? '' : ' disabled title="' + esc(t('Er is nog geen factuur om als voorbeeld te tonen.', 'There is no invoice yet to show as an example.', 'Es gibt noch keine Rechnung als Beispiel.')) + '"') + '>' + esc(t('Sjabloon aanpassen…', 'Adjust template…', 'Vorlage anpassen…')) + '</button>' +
      '<label class="veld">' + esc(t('Accentkleur', 'Accent colour', 'Akzentfarbe')) + '<input type="color" id="sjabKleur" value="' + esc(o.kleur || '#1f5ea8') + '"></label>' +
      ['kop', 'voet'].map(pl => '<div class="vb-blok"><h4>' + esc(pl === 'kop' ? t('Logo’s in de kop', 'Logos in the header', 'Logos im Kopf') : t('Logo’s in de voet', 'Logos in the footer', 'Logos im Fuß')) + '</h4>' +
        logos(pl).map(logoRij).join('') + '<button class="btn small" data-erbij="' + pl + '">' + esc(t('Logo toevoegen…', 'Add logo…', 'Logo hinzufügen…')) + '</button></div>').join('') +
      '<div class="rij"><button class="btn primary" id="sjabOpslaan">' + esc(t('Opslaan', 'Save', 'Speichern')) + '</button></div>' +
      '<div class="vb-melding" id="sjabMelding"></div></div>' +
      '<div class="vb-blad" style="min-height:520px"><iframe id="sjabFrame" sandbox="allow-same-origin" title="voorbeeld"></iframe></div></div>';
    p.querySelector('#sjabSjabloon').onchange = e => { o.sjabloon = e.target.value; voorbeeld(); };
    p.querySelector('#sjabKleur').oninput = debounce(e => { o.kleur = e.target.value; voorbeeld(); }, 250);
    const b = p.querySelector('#sjabBedrijf');
    if (b) b.onchange = async e => {
      try { localStorage.setItem('sjabBedrijf', e.target.value); } catch (x) { /* no storage */ }
      await toon();
    };
    p.querySelector('#sjabAanpassen').onclick = () => {
      if (!vb) return;
      Voorbeeld.sjabloonAanpassen(o.sjabloon, vb.cardsHandle, vb.nummer, () => toon());
    };
    p.querySelector('#sjabOpslaan').onclick = opslaan;
    p.querySelectorAll('[data-hoogte]').forEach(i => { i.onchange = () => { const l = o.logos.find(x => String(x.logoId) === i.dataset.hoogte); if (l) l.hoogte = Number(i.value); voorbeeld(); }; });
    p.querySelectorAll('[data-weg]').forEach(k => { k.onclick = () => { o.logos = o.logos.filter(x => String(x.logoId) !== k.dataset.weg); teken(); }; });
    p.querySelectorAll('[data-erbij]').forEach(k => { k.onclick = () => logoErbij(k.dataset.erbij); });
    voorbeeld();
  }

  const melding = (x, fout = false) => { const m = $('sjabMelding'); if (m) { m.textContent = x; m.classList.toggle('fout', fout); } };
  const opmaakArgs = () => ({ kleur: st.opmaak.kleur, logos: (st.opmaak.logos || []).map(l => ({ logoId: l.logoId, plek: l.plek, hoogte: l.hoogte })) });

  async function voorbeeld() {
    const vb = st.bedrijf && st.bedrijf.voorbeeld;
    const f = $('sjabFrame');
    if (!vb || !f) return;
    const n = ++st.teller;
    try {
      const d = await api('document_html', { cardsHandle: vb.cardsHandle, sjabloon: st.opmaak.sjabloon, opmaak: opmaakArgs() });
      if (n === st.teller && $('sjabFrame')) $('sjabFrame').srcdoc = d.html;
    } catch (e) { if (n === st.teller) melding(foutTekst(e), true); }
  }

  async function logoErbij(plek) {
    try {
      const k = await invoke('logo_kies', {});
      if (!k || !k.data) return;
      const l = await api('logo_toevoegen', { naam: k.naam, data: k.data });
      st.opmaak.logos = (st.opmaak.logos || []).concat([{ logoId: l.logoId, naam: l.naam, src: l.src, plek, hoogte: 20 }]);
      teken();
    } catch (e) { melding(foutTekst(e), true); }
  }

  async function opslaan() {
    try {
      st.opmaak = await api('opmaak_opslaan', Object.assign({ companyId: st.bedrijf.companyId, sjabloon: st.opmaak.sjabloon }, opmaakArgs()));
      teken();
      melding(t('Opgeslagen.', 'Saved.', 'Gespeichert.'));
    } catch (e) { melding(foutTekst(e), true); }
  }

  return { toon, _staat: () => st };
})();
window.Sjablonen = Sjablonen;
