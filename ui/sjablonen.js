// The settings section "Sjablonen en logo's": per own company the template, the accent colour
// and the logos, with a preview of an example document and the start of the template editor.
'use strict';

const Sjablonen = (() => {
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  // `bewaard`: the layout as stored, against which the page's own account of its changes runs.
  let st = { overzicht: null, bedrijf: null, opmaak: null, teller: 0, bewaard: null };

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
    zetHtml(p, html`<div class="vb-bezig">${t('Laden…', 'Loading…', 'Wird geladen…')}</div>`);
    try {
      st.overzicht = await api('sjablonen_overzicht', {});
      const lijst = st.overzicht.bedrijven || [];
      st.bedrijf = gekozenBedrijf(lijst);
      st.opmaak = st.bedrijf ? await api('opmaak', { companyId: st.bedrijf.companyId }) : null;
      st.bewaard = stand();
    } catch (e) {
      zetHtml(p, html`<div class="vb-melding fout">${foutTekst(e)}</div>`);
      return;
    }
    teken();
  }

  function teken() {
    const p = paneel();
    const o = st.opmaak;
    const lijst = (st.overzicht && st.overzicht.bedrijven) || [];
    if (!o || !st.bedrijf) {
      zetHtml(p, html`<div class="vb-klein">${t('Er is nog geen eigen bedrijf.', 'There is no own company yet.', 'Es gibt noch keine eigene Firma.')}</div>`);
      return;
    }
    const sjablonen = o.sjablonen || st.overzicht.sjablonen || [];
    const vb = st.bedrijf.voorbeeld;
    const logos = plek => (o.logos || []).filter(l => (l.plek === 'voet') === (plek === 'voet'));
    const logoRij = l => html`<div class="vb-verborgen" data-logo="${l.logoId}"><img src="${l.src}" alt="" style="max-height:28px;max-width:90px"><span>${l.naam}</span><label>${t('Hoogte (mm)', 'Height (mm)', 'Höhe (mm)')} <input type="number" min="5" max="60" step="1" value="${l.hoogte}" data-hoogte="${l.logoId}" style="width:60px"></label><button class="btn small" data-weg="${l.logoId}">×</button></div>`;
    const bedrijfKeuze = lijst.length > 1 ? html`<label class="veld">${t('Bedrijf', 'Company', 'Firma')}<select id="sjabBedrijf" data-geen-werk>${lijst.map(b => html`<option value="${b.companyId}"${b === st.bedrijf ? ' selected' : ''}>${b.naam}</option>`)}</select></label>` : '';
    const aanpassenUit = vb ? '' : html` disabled title="${t('Er is nog geen factuur om als voorbeeld te tonen.', 'There is no invoice yet to show as an example.', 'Es gibt noch keine Rechnung als Beispiel.')}"`;
    zetHtml(p, html`<h3>${t('Sjablonen en logo’s', 'Templates and logos', 'Vorlagen und Logos')}</h3><div style="display:grid;grid-template-columns:minmax(280px,360px) minmax(0,1fr);gap:16px"><div class="vb-paneel">${bedrijfKeuze}<label class="veld">${t('Sjabloon', 'Template', 'Vorlage')}<select id="sjabSjabloon">${sjablonen.map(s => html`<option value="${s.id}"${s.id === o.sjabloon ? ' selected' : ''} title="${s.omschrijving || ''}">${s.naam}</option>`)}</select></label><button class="btn" id="sjabAanpassen"${aanpassenUit}>${t('Sjabloon aanpassen…', 'Adjust template…', 'Vorlage anpassen…')}</button><label class="veld">${t('Accentkleur', 'Accent colour', 'Akzentfarbe')}<input type="color" id="sjabKleur" value="${o.kleur || '#1f5ea8'}"></label>${['kop', 'voet'].map(pl => html`<div class="vb-blok"><h4>${pl === 'kop' ? t('Logo’s in de kop', 'Logos in the header', 'Logos im Kopf') : t('Logo’s in de voet', 'Logos in the footer', 'Logos im Fuß')}</h4>${logos(pl).map(logoRij)}<button class="btn small" data-erbij="${pl}">${t('Logo toevoegen…', 'Add logo…', 'Logo hinzufügen…')}</button></div>`)}<div class="rij"><button class="btn primary" id="sjabOpslaan">${t('Opslaan', 'Save', 'Speichern')}</button></div><div class="vb-melding" id="sjabMelding"></div></div><div class="vb-blad" style="min-height:520px"><iframe id="sjabFrame" sandbox="allow-same-origin" title="voorbeeld"></iframe></div></div>`);
    p.querySelector('#sjabSjabloon').onchange = e => { o.sjabloon = e.target.value; voorbeeld(); };
    // The colour is the page's at once; only the preview waits for the choice to rest.
    const voorbeeldStraks = debounce(voorbeeld, 250);
    p.querySelector('#sjabKleur').oninput = e => { o.kleur = e.target.value; voorbeeldStraks(); };
    const b = p.querySelector('#sjabBedrijf');
    if (b) b.onchange = async e => {
      try { localStorage.setItem('sjabBedrijf', e.target.value); } catch (x) { /* no storage */ }
      await toon();
    };
    p.querySelector('#sjabAanpassen').onclick = () => {
      if (!vb) return;
      Voorbeeld.sjabloonAanpassen(o.sjabloon, vb.cardsHandle, vb.nummer, () => toon());
    };
    p.querySelector('#sjabOpslaan').onclick = () => Instellingen.opslaan('sjablonen');
    p.querySelectorAll('[data-hoogte]').forEach(i => { i.onchange = () => { const l = o.logos.find(x => String(x.logoId) === i.dataset.hoogte); if (l) l.hoogte = Number(i.value); voorbeeld(); }; });
    p.querySelectorAll('[data-weg]').forEach(k => { k.onclick = () => { o.logos = o.logos.filter(x => String(x.logoId) !== k.dataset.weg); teken(); }; });
    p.querySelectorAll('[data-erbij]').forEach(k => { k.onclick = () => logoErbij(k.dataset.erbij); });
    voorbeeld();
  }

  const melding = (x, fout = false) => { const m = $('sjabMelding'); if (m) { m.textContent = x; m.classList.toggle('fout', fout); } };
  const opmaakArgs = () => ({ kleur: st.opmaak.kleur, logos: (st.opmaak.logos || []).map(l => ({ logoId: l.logoId, plek: l.plek, hoogte: l.hoogte })) });
  // The layout as the page holds it now; the page has work when it differs from the stored one.
  const stand = () => (st.opmaak ? JSON.stringify(Object.assign({ sjabloon: st.opmaak.sjabloon }, opmaakArgs())) : null);
  const gewijzigd = () => stand() !== st.bewaard;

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

  // True once the layout is stored, false when refused.
  async function opslaan() {
    if (!st.opmaak || !st.bedrijf) return false;
    try {
      st.opmaak = await api('opmaak_opslaan', Object.assign({ companyId: st.bedrijf.companyId, sjabloon: st.opmaak.sjabloon }, opmaakArgs()));
      st.bewaard = stand();
      teken();
      melding(t('Opgeslagen.', 'Saved.', 'Gespeichert.'));
      return true;
    } catch (e) { melding(foutTekst(e), true); return false; }
  }

  // The layout beside what is stored meanwhile (the settings frame merges the two): the
  // template, the colour and the logos with their places and heights as one field.
  const waardenVan = o => ({ sjabloon: o.sjabloon, kleur: o.kleur, logos: (o.logos || []).map(l => ({ logoId: l.logoId, plek: l.plek, hoogte: l.hoogte })) });
  const stand_ = {
    gelezen: () => (st.bewaard ? JSON.parse(st.bewaard) : {}),
    invoer: () => (stand() ? JSON.parse(stand()) : {}),
    lezen: async () => {
      if (!st.bedrijf) return null;
      const o = await api('opmaak', { companyId: st.bedrijf.companyId });
      return { waarden: waardenVan(o), o };
    },
    aannemen: (g, w) => {
      // A logo keeps its name and picture from whichever read knows it.
      const bekend = [...(g.o.logos || []), ...((st.opmaak && st.opmaak.logos) || [])];
      st.opmaak = Object.assign({}, g.o, { sjabloon: w.sjabloon, kleur: w.kleur,
        logos: (w.logos || []).map(l => Object.assign({}, bekend.find(x => x.logoId === l.logoId) || {}, l)) });
      st.bewaard = JSON.stringify(waardenVan(g.o));
      teken();
    },
    naam: k => ({ sjabloon: t('Sjabloon', 'Template', 'Vorlage'), kleur: t('Accentkleur', 'Accent colour', 'Akzentfarbe'),
      logos: t('Logo’s', 'Logos', 'Logos') })[k] || k,
    tonen: (k, w) => (k === 'logos' ? (w || []).map(l => ((bekendeNaam(l.logoId)) || '#' + l.logoId) + ' (' + l.hoogte + ' mm)').join(', ')
      : k === 'sjabloon' ? (((st.opmaak && st.opmaak.sjablonen) || (st.overzicht && st.overzicht.sjablonen) || []).find(x => x.id === w) || {}).naam || String(w ?? '')
        : String(w ?? '')),
  };
  const bekendeNaam = id => { const l = ((st.opmaak && st.opmaak.logos) || []).find(x => x.logoId === id); return l ? l.naam : ''; };

  return { toon, _staat: () => st, werk: { heeftWerk: gewijzigd, opslaan, stand: stand_ } };
})();
window.Sjablonen = Sjablonen;
