// The new-version check: asked silently at start; a bar when a newer version exists, a
// button to download it, and the failure shown as a dialog when it asks for a newer program.
'use strict';
const NieuweVersie = (() => {
  async function start() {
    if (!invoke) return;
    try {
      const a = await invoke('nieuwe_versie', { actie: 'start', taal: TAAL });
      if (a && a.nieuwer) {
        const plek = $('nieuweVersie');
        if (!plek) return;
        plek.textContent = '';
        const tekst = document.createElement('span');
        tekst.className = 'pill';
        tekst.textContent = t('Versie {v} is er', 'Version {v} is available', 'Version {v} ist verfügbar', { v: a.online });
        plek.appendChild(tekst);
        plek.appendChild(knop());
      }
    } catch (e) { /* silent at start */ }
  }
  // A button that opens the download page.
  function knop(tekst) {
    const b = document.createElement('button');
    b.className = 'btn small primary';
    b.textContent = tekst || t('Downloaden', 'Download', 'Herunterladen');
    b.onclick = () => invoke && invoke('nieuwe_versie', { actie: 'download', taal: TAAL }).catch(e => toast(String(e), 5000));
    return b;
  }
  async function controle() {
    return invoke('nieuwe_versie', { actie: 'controle', taal: TAAL });
  }
  // Whether a failure text asks to install another VELDORIX ZEV (a version difference).
  function gevraagd(fout) {
    const tekst = String(fout ?? '');
    return tekst.includes('VELDORIX ZEV') && /installeer|install|installieren/i.test(tekst);
  }
  // A failure as a toast, or as a dialog when it asks to install a newer VELDORIX ZEV.
  function meldFout(fout, ms) {
    const tekst = String(fout ?? '');
    if (gevraagd(tekst)) {
      bevestig(tekst, { titel: t('Nieuwere VELDORIX ZEV nodig', 'Newer VELDORIX ZEV needed', 'Neueres VELDORIX ZEV erforderlich'),
                        ja: t('Downloaden', 'Download', 'Herunterladen'), nee: t('Sluiten', 'Close', 'Schließen') })
        .then(ja => { if (ja && invoke) invoke('nieuwe_versie', { actie: 'download', taal: TAAL }).catch(() => {}); });
      return;
    }
    toast(tekst, ms || 5000);
  }
  return { start, knop, controle, meldFout, gevraagd };
})();
window.NieuweVersie = NieuweVersie;
