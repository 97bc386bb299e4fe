// Online approval of quotes, the screen side: the approval link before a quote's preview, and
// the regular fetch of the customers' answers with a notice for the user.
'use strict';

const Akkoord = (() => {
  const EERSTE_MS = 30 * 1000;
  const ELKE_MS = 60 * 60 * 1000;
  let klok = null;
  let bezig = false;
  const foutTekst = e => (typeof e === 'string' ? e : String((e && e.message) || e));
  const magOffertes = () => (window.Gebruikers && typeof Gebruikers.mag === 'function' ? Gebruikers.mag('offertes', 2) : true);

  // Before the preview of a quote: makes sure it has its approval link. Never fails; a
  // failure shows and the preview goes on without a link.
  async function zorg(handle) {
    try {
      if (!magOffertes()) return;
      await api('akkoordlink_maken', { cardsHandle: Number(handle) });
    } catch (e) {
      toast(foutTekst(e), 9000);
    }
  }

  // Started by the shell each time it has loaded everything; one timer, however often.
  function start() {
    if (klok !== null || !magOffertes()) return;
    klok = setTimeout(function ronde() {
      klok = setTimeout(ronde, ELKE_MS);
      bijwerken();
    }, EERSTE_MS);
  }

  async function bijwerken() {
    if (bezig) return;
    bezig = true;
    let a;
    try {
      a = await api('offerteakkoord_bijwerken', {});
    } catch (e) {
      console.warn('offerteakkoord_bijwerken: ' + foutTekst(e));
      return;
    } finally {
      bezig = false;
    }
    const lijst = a && Array.isArray(a.beantwoord) ? a.beantwoord : [];
    if (!lijst.length) return;
    // The name comes from whoever holds the link: it goes into the toast as text only.
    if (lijst.length === 1) {
      const b = lijst[0];
      toast(b.status === 'geaccepteerd'
        ? t('Offerte {nr} is online geaccepteerd door {n}.', 'Quote {nr} was accepted online by {n}.', 'Angebot {nr} wurde online von {n} angenommen.', { nr: b.nummer ?? '', n: b.naam ?? '' })
        : t('Offerte {nr} is online afgewezen.', 'Quote {nr} was declined online.', 'Angebot {nr} wurde online abgelehnt.', { nr: b.nummer ?? '' }), 10000);
    } else {
      toast(t('{n} offertes zijn online beantwoord. Zie de status en het logboek van de offertes.', '{n} quotes were answered online. See the status and log of the quotes.',
        '{n} Angebote wurden online beantwortet. Siehe Status und Protokoll der Angebote.', { n: lijst.length }), 10000);
    }
    // Notices of this window's own session do not come back to it: it reloads itself.
    if (window.Offertes && typeof Offertes.laad === 'function') { try { Offertes.laad(); } catch (e) { console.warn(e); } }
    const klant = window.currentKlant;
    if (klant && lijst.some(b => Number(b.klantId) === Number(klant.KlantID))) {
      if (typeof window.reloadKlanten === 'function') { try { await window.reloadKlanten(Number(klant.KlantID)); } catch (e) { console.warn(e); } }
      if (typeof window.reloadFacturen === 'function') { try { window.reloadFacturen(); } catch (e) { console.warn(e); } }
    }
    if (window.Factuur && typeof Factuur.ververs === 'function') for (const b of lijst) Factuur.ververs(Number(b.cardsHandle));
  }

  return { zorg, start, bijwerken };
})();
window.Akkoord = Akkoord;
