// Page helpers of the screen tests that change an area's work and answer the question about it
// (the window's close, a dialog's Escape): the register's declaration of an element, the work
// field of an area a test changes (shown and enabled: one to type in, else a box to tick, else
// a choice), its value, and the question asked about it, the shell's, with its keeping and its
// discarding answer.
#pragma once

namespace vz::toets {

inline constexpr const char* WERKVAK_HULP = R"(
const zichtbaar = e => !!e && e.getClientRects().length > 0;
const VELDSOORTEN = [
  ['tekst', 'input:not([type]), input[type=text], input[type=email], input[type=tel], input[type=url], input[type=number], input[type=password], textarea'],
  ['vink', 'input[type=checkbox]'], ['keuze', 'select:not([multiple])']];
const bruikbaar = v => zichtbaar(v) && !v.disabled && !v.readOnly && !v.matches('.vz-datum, .vz-tijd, .vz-moment') &&
  !v.closest('.grid') && (v.tagName !== 'SELECT' || v.options.length > 1);
const vakVan = e => (e ? vzWerkvakken().find(v => v.element === e) || null : null);
// The area's work field of the first kind it has (of `soorten`, by name, when given).
const veldSoort = (e, soorten) => {
  const vak = vakVan(e);
  const velden = vak && !vak.geenWerk ? vak.velden().filter(bruikbaar) : [];
  for (const [soort, s] of VELDSOORTEN) {
    if (soorten && !soorten.includes(soort)) continue;
    const v = velden.find(x => x.matches(s));
    if (v) return { soort, v };
  }
  return null;
};
const veldIn = (e, soorten) => (veldSoort(e, soorten) || {}).v;
// The field of a dialog to type text into whose text the register counts: a work field of its
// declaration, else one the frame counts beyond it (a date field after the others, a search
// field last); `tekstVan` reads a field's text as typed (a date field's too).
const typVeld = e => {
  const vak = vakVan(e);
  if (!vak) return null;
  const velden = [...(vak.geenWerk ? [] : vak.velden()), ...vak.typvelden()]
    .filter(v => zichtbaar(v) && !v.disabled && !v.readOnly && !v.closest('.grid') && v.matches(VELDSOORTEN[0][1] + ', input[type=search]'));
  const datum = v => v.matches('.vz-datum, .vz-tijd, .vz-moment');
  return velden.find(v => v.type !== 'search' && !datum(v)) || velden.find(datum) || velden[0] || null;
};
const tekstVan = v => (v.tagName === 'INPUT' ? Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').get.call(v) : v.value);
const waardeVan = v => (v.type === 'checkbox' ? v.checked : v.value);
// The question about work, the shell's; its keeping and its discarding answer.
const HOUDEN = '.bevestig .nee';
const WEG = '.bevestig .ja';
const vraagKnop = s => [...document.querySelectorAll(s)].find(zichtbaar) || null;
const vraagTekst = k => k.closest('dialog').textContent;
)";

}  // namespace vz::toets
