// Runs the EN 16931 Schematron rules over UBL files:
//   node schematron.js [--zonder-exacte-sommen] RULES.sch FILE...
// Prints every failed assert as "file: id text" and exits 1 when there is one.
//
// The package evaluates XPath decimals as doubles, so a rule that compares a sum of amounts
// for exact equality (BR-AE-08, BR-E-08, BR-G-08, BR-IC-08, BR-O-08, BR-Z-08) can fail on a
// correct document of many lines (8 amounts adding up to 80917.67000000001). With
// --zonder-exacte-sommen those rules are left to ubl_sommen.py, which counts in decimals.
'use strict';
const fs = require('fs');
const { Schema } = require('node-schematron');

const argumenten = process.argv.slice(2);
const zonderExact = argumenten[0] === '--zonder-exacte-sommen';
if (zonderExact) argumenten.shift();
const EXACT = new Set(['BR-AE-08', 'BR-E-08', 'BR-G-08', 'BR-IC-08', 'BR-O-08', 'BR-Z-08']);
const [regels, ...bestanden] = argumenten;
const schema = Schema.fromString(fs.readFileSync(regels, 'utf8'));
let fouten = 0;
for (const bestand of bestanden) {
  for (const r of schema.validateString(fs.readFileSync(bestand, 'utf8'))) {
    if (!r.isReport && !(zonderExact && EXACT.has(r.assertId))) {
      fouten++;
      console.log(`${bestand}: ${r.assertId} ${String(r.message).replace(/\s+/g, ' ').trim()}`);
    }
  }
}
console.log(`${bestanden.length} bestanden, ${fouten} fouten`);
process.exit(fouten ? 1 : 0);
