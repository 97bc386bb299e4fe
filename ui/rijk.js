// Rich-text memos in the page: the same fixed form as the back end keeps.
//
// A memo holds only <b> <i> <u> <s> <br> <ul> <ol> <li>, formatting nested b > i > u > s
// and never open across a list boundary, text escaped with &amp; &lt; &gt; &nbsp;. The
// editor writes that form itself, so comparing the old and new text tells whether the user
// changed anything. Markup is parsed by the browser into an inert <template> (no script
// runs, no image loads) and written with the same steps as the back end's cleaner, with an
// explicit stack so that deep nesting cannot exhaust the call stack.
//
// Loaded before app.js; uses the shell's `t` and `TAAL` only when they exist at call time.
'use strict';

const Rijk = (() => {
  const GEDROPT = new Set(['script', 'style', 'title', 'head', 'template', 'textarea', 'iframe', 'object',
    'noscript', 'svg', 'math', 'xml', 'select', 'button']);
  const BLOK = new Set(['div', 'p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'blockquote', 'pre', 'table', 'tr',
    'section', 'article', 'header', 'footer', 'address', 'dd', 'dt', 'dl', 'center', 'figure', 'figcaption',
    'main', 'nav', 'aside', 'hr', 'caption', 'tbody', 'thead']);
  const VET = new Set(['b', 'strong', 'th', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6']);
  const CURSIEF = new Set(['i', 'em', 'cite', 'var', 'dfn']);
  const ONDER = new Set(['u', 'ins']);
  const DOOR = new Set(['s', 'strike', 'del']);
  const WIT = /[ \t\n\f\r]+/g;
  const GEEN = { b: false, i: false, u: false, s: false };

  function opmaak(f, naam, stijl) {
    const g = { b: f.b || VET.has(naam), i: f.i || CURSIEF.has(naam), u: f.u || ONDER.has(naam),
      s: f.s || DOOR.has(naam) };
    if (!stijl) return g;
    for (const deel of stijl.split(';')) {
      const p = deel.indexOf(':');
      if (p < 0) continue;
      const sleutel = deel.slice(0, p).trim().toLowerCase();
      let w = deel.slice(p + 1).trim().toLowerCase();
      if (w.endsWith('!important')) w = w.slice(0, -10).trim();
      if (sleutel === 'font-weight') {
        if (w === 'bold' || w === 'bolder') g.b = true;
        else if (w === 'normal' || w === 'lighter') g.b = false;
        else if (/^\+?[0-9]+$/.test(w)) {
          const n = Number(w.replace('+', ''));
          if (n <= 0xFFFFFFFF) g.b = n >= 600;
        }
      } else if (sleutel === 'font-style') {
        g.i = w === 'italic' || w === 'oblique';
      } else if (sleutel === 'text-decoration' || sleutel === 'text-decoration-line') {
        if (w.includes('none')) { g.u = false; g.s = false; }
        if (w.includes('underline')) g.u = true;
        if (w.includes('line-through')) g.s = true;
      }
    }
    return g;
  }

  function escape(t) {
    return t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/\u00a0/g, '&nbsp;');
  }

  class Schrijver {
    constructor() {
      this.s = ''; this.open = []; this.wacht = 0; this.regelbegin = true; this.inhoud = false;
      this.spatieLaatst = false; this.wachtBlok = false;
    }
    stand() {
      return { lengte: this.s.length, open: this.open.slice(), wacht: this.wacht, regelbegin: this.regelbegin,
        spatieLaatst: this.spatieLaatst, wachtBlok: this.wachtBlok };
    }
    terug(t) {
      this.s = this.s.slice(0, t.lengte); this.open = t.open.slice(); this.wacht = t.wacht;
      this.regelbegin = t.regelbegin; this.spatieLaatst = t.spatieLaatst; this.wachtBlok = t.wachtBlok;
    }
    static gewenst(f) { return ['b', 'i', 'u', 's'].filter(k => f[k]); }
    sluiten(f) {
      const w = Schrijver.gewenst(f);
      let k = 0;
      while (k < this.open.length && k < w.length && this.open[k] === w[k]) k++;
      while (this.open.length > k) this.s += '</' + this.open.pop() + '>';
      return k;
    }
    zetten(f) {
      const w = Schrijver.gewenst(f);
      for (let k = this.sluiten(f); k < w.length; k++) { this.s += '<' + w[k] + '>'; this.open.push(w[k]); }
    }
    breek() { this.wacht++; this.wachtBlok = false; this.regelbegin = true; }
    blokgrens() { if (!this.regelbegin) { this.wacht++; this.wachtBlok = true; this.regelbegin = true; } }
    tekst(t, f) {
      let w = t.replace(WIT, ' ');
      if (w.startsWith(' ') && (this.regelbegin || this.spatieLaatst)) w = w.slice(1);
      if (!w) return;
      this.sluiten(f);
      for (; this.wacht > 0; this.wacht--) this.s += '<br>';
      this.wachtBlok = false;
      this.zetten(f);
      this.s += escape(w);
      if (/[^ ]/.test(w)) this.inhoud = true;
      this.regelbegin = false;
      this.spatieLaatst = w.endsWith(' ');
    }
  }

  function puntBegin(w) {
    const voor = w.stand();
    w.zetten(GEEN); w.wacht = 0; w.s += '<li>'; w.regelbegin = true;
    return { voor, merk: w.s.length };
  }
  function puntEinde(w, p) {
    w.zetten(GEEN); w.wacht = 0; w.wachtBlok = false;
    if (w.s.length === p.merk) { w.terug(p.voor); w.regelbegin = true; return; }
    w.s += '</li>'; w.regelbegin = true;
  }

  // Writes the child nodes of a parsed fragment without recursion.
  function schrijven(wortel) {
    const w = new Schrijver();
    const st = [{ kinderen: wortel.childNodes, pos: 0, f: GEEN, inLijst: false, na: '' }];
    while (st.length) {
      const k = st[st.length - 1];
      if (k.pos >= k.kinderen.length) {
        st.pop();
        if (k.na === 'blok') w.blokgrens();
        else if (k.na === 'td') w.tekst(' ', k.ouder);
        else if (k.na === 'punt') puntEinde(w, k.punt);
        else if (k.na === 'lijst') {
          w.zetten(GEEN); w.wacht = 0; w.wachtBlok = false;
          if (w.s.length === k.merk) w.terug(k.voor);
          else { w.s += '</' + k.naam + '>'; w.regelbegin = true; }
        }
        continue;
      }
      const n = k.kinderen[k.pos++];
      const f = k.f;
      if (n.nodeType === 3) {
        if (k.inLijst) {
          if (!n.data.replace(WIT, '')) continue;
          const p = puntBegin(w); w.tekst(n.data, f); puntEinde(w, p);
        } else {
          w.tekst(n.data, f);
        }
        continue;
      }
      if (n.nodeType !== 1) continue;  // comments and the like
      const naam = n.nodeName.toLowerCase();
      if (GEDROPT.has(naam)) continue;
      const f2 = opmaak(f, naam, n.getAttribute('style') || '');
      const kinderen = naam === 'template' ? [] : n.childNodes;
      if (naam === 'br') {
        if (!k.inLijst) w.breek();
      } else if (naam === 'ul' || naam === 'ol') {
        const voor = w.stand();
        w.zetten(GEEN);
        const aantal = w.s === '' ? w.wacht : Math.max(0, w.wacht - (w.wachtBlok ? 1 : 0));
        w.s += '<br>'.repeat(aantal);
        w.wacht = 0; w.wachtBlok = false;
        w.s += '<' + naam + '>'; w.regelbegin = true;
        st.push({ kinderen, pos: 0, f: f2, inLijst: true, na: 'lijst', naam, merk: w.s.length, voor });
      } else if (naam === 'li' && k.inLijst) {
        st.push({ kinderen, pos: 0, f: f2, inLijst: false, na: 'punt', punt: puntBegin(w) });
      } else if (k.inLijst) {
        st.push({ kinderen, pos: 0, f: f2, inLijst: true, na: '' });
      } else if (BLOK.has(naam) || naam === 'li') {
        w.blokgrens();
        st.push({ kinderen, pos: 0, f: f2, inLijst: false, na: 'blok' });
      } else if (naam === 'td') {
        st.push({ kinderen, pos: 0, f: f2, inLijst: false, na: 'td', ouder: f });
      } else {
        st.push({ kinderen, pos: 0, f: f2, inLijst: k.inLijst, na: '' });
      }
    }
    w.zetten(GEEN);
    return w.inhoud ? w.s : '';
  }

  function schoon(html) {
    if (html == null) return '';
    html = String(html);
    if (!html.replace(/[\s\u00a0]/g, '')) return '';
    const tpl = document.createElement('template');
    // Allowed here: a template's content is inert: the cleaner parses here, and only its output is shown.
    // eslint-disable-next-line no-restricted-syntax
    tpl.innerHTML = html;
    const uit = schrijven(tpl.content);
    // White space the writer keeps would clean to nothing the next time: give that now.
    return uit.replace(/[\s\u00a0]/g, '') ? uit : '';
  }

  function vanTekst(t) {
    if (t == null) return '';
    const regels = String(t).replace(/\r\n/g, '\n').replace(/\r/g, '\n').split('\n');
    const uit = regels.map(regel => {
      let s = '';
      let vlag = true;
      for (const c of regel) {
        if (c === ' ') { s += vlag ? '&nbsp;' : ' '; vlag = true; }
        else if (c === '\t') { s += '&nbsp;&nbsp;&nbsp;&nbsp;'; vlag = true; }
        else if (c === '&') { s += '&amp;'; vlag = false; }
        else if (c === '<') { s += '&lt;'; vlag = false; }
        else if (c === '>') { s += '&gt;'; vlag = false; }
        else { s += c; vlag = false; }
      }
      return s;
    });
    return schoon(uit.join('<br>'));
  }

  function ontsleutel(t) {
    if (!t.includes('&')) return t;
    const tpl = document.createElement('textarea');
    // Allowed here: a textarea's content is text: this decodes the cleaner's own four references.
    // eslint-disable-next-line no-restricted-syntax
    tpl.innerHTML = t;  // only ever the cleaner's escaped text: four references
    return tpl.value;
  }

  function kaal(html) {
    const h = schoon(html);
    let uit = '';
    const lijsten = [];
    const re = /<[^>]*>/g;
    let vorige = 0;
    let m;
    while ((m = re.exec(h))) {
      uit += ontsleutel(h.slice(vorige, m.index));
      vorige = re.lastIndex;
      const tag = m[0];
      if (tag === '<br>') uit += '\n';
      else if (tag === '<ul>' || tag === '<ol>') {
        if (uit && !uit.endsWith('\n')) uit += '\n';
        lijsten.push({ genummerd: tag === '<ol>', teller: 0 });
      } else if (tag === '<li>') {
        const l = lijsten[lijsten.length - 1];
        uit += l && l.genummerd ? (++l.teller) + '. ' : '\u2022 ';
      } else if (tag === '</li>') uit += '\n';
      else if (tag === '</ul>' || tag === '</ol>') lijsten.pop();
    }
    uit += ontsleutel(h.slice(vorige));
    return uit.replace(/\u00a0/g, ' ').replace(/[\s]+$/, '');
  }

  function attr(t) { return String(t).replace(/&/g, '&amp;').replace(/"/g, '&quot;'); }

  function toon(html) { return schoon(html); }

  function veld(waarde, attrs, placeholder) {
    let h = '<rijk-memo ' + (attrs || '') + ' value="' + attr(schoon(waarde)) + '"';
    if (placeholder) h += ' data-placeholder="' + attr(placeholder) + '"';
    return h + '></rijk-memo>';
  }

  function tr(nl, en, de) {
    if (typeof t === 'function') return t(nl, en, de);
    const taal = typeof TAAL === 'string' ? TAAL : 'nl';
    return (taal === 'en' ? en : taal === 'de' ? de : nl) || nl;
  }

  const KNOPPEN = [
    ['bold', ['V', 'B', 'F'], ['Vet (Ctrl+B)', 'Bold (Ctrl+B)', 'Fett (Strg+B)'], 'font-weight:bold'],
    ['italic', ['C', 'I', 'K'], ['Cursief (Ctrl+I)', 'Italic (Ctrl+I)', 'Kursiv (Strg+I)'], 'font-style:italic'],
    ['underline', ['O', 'U', 'U'], ['Onderstreept (Ctrl+U)', 'Underline (Ctrl+U)', 'Unterstrichen (Strg+U)'],
      'text-decoration:underline'],
    ['strikeThrough', ['D', 'S', 'D'], ['Doorgehaald', 'Strikethrough', 'Durchgestrichen'],
      'text-decoration:line-through'],
    ['insertUnorderedList', ['\u2022', '\u2022', '\u2022'], ['Opsomming', 'Bulleted list', 'Aufzählung'], ''],
    ['insertOrderedList', ['1.', '1.', '1.'], ['Genummerde opsomming', 'Numbered list', 'Nummerierte Liste'], ''],
    ['removeFormat', null, ['Opmaak weghalen', 'Clear formatting', 'Formatierung entfernen'], ''],
  ];

  class RijkMemo extends HTMLElement {
    connectedCallback() {
      if (this._tekst) return;
      const begin = this.hasAttribute('value') ? this.getAttribute('value') : this.textContent;
      this.textContent = '';
      this.classList.add('rijk');
      const balk = document.createElement('div');
      balk.className = 'rbalk';
      this._knoppen = [];
      for (const [cmd, letters, tips, stijl] of KNOPPEN) {
        const k = document.createElement('button');
        k.type = 'button';
        k.title = tr(...tips);
        if (letters) {
          k.textContent = tr(...letters);
        } else {
          k.textContent = 'T';
          const x = document.createElement('sub');
          x.textContent = 'x';
          k.appendChild(x);
        }
        if (stijl) k.setAttribute('style', stijl);
        k.addEventListener('mousedown', e => e.preventDefault());  // keep the selection in the box
        k.addEventListener('click', () => {
          if (!this._bewerkbaar()) return;
          this._tekst.focus();
          document.execCommand(cmd, false, null);
          if (cmd === 'removeFormat') document.execCommand('unlink', false, null);
          this._gewijzigd();
        });
        balk.appendChild(k);
        this._knoppen.push([cmd, k]);
      }
      const box = document.createElement('div');
      box.className = 'rtekst';
      box.contentEditable = this.hasAttribute('disabled') ? 'false' : 'true';
      box.spellcheck = false;
      box.lang = 'nl';
      if (this.dataset.placeholder) box.dataset.placeholder = this.dataset.placeholder;
      // Allowed here: the cleaner's output, nothing else, goes into the editing box.
      // eslint-disable-next-line no-restricted-syntax
      box.innerHTML = schoon(begin);
      box.addEventListener('input', e => { e.stopPropagation(); this._gewijzigd(); });
      box.addEventListener('paste', e => {
        e.preventDefault();
        if (!this._bewerkbaar()) return;
        const cd = e.clipboardData;
        const html = cd ? cd.getData('text/html') : '';
        const ins = html ? schoon(html) : vanTekst(cd ? cd.getData('text/plain') : '');
        if (ins) document.execCommand('insertHTML', false, ins);
        this._gewijzigd();
      });
      box.addEventListener('drop', e => e.preventDefault());
      for (const ev of ['keyup', 'mouseup', 'focus']) box.addEventListener(ev, () => this._stand());
      this.appendChild(balk);
      this.appendChild(box);
      this._tekst = box;
    }
    _bewerkbaar() { return this._tekst && this._tekst.isContentEditable; }
    _stand() {
      for (const [cmd, k] of this._knoppen || []) {
        if (cmd === 'removeFormat') continue;
        let aan = false;
        try { aan = document.queryCommandState(cmd); } catch (e) { aan = false; }
        k.classList.toggle('aan', !!aan);
      }
    }
    _gewijzigd() {
      const box = this._tekst;
      // Allowed here: clears the box.
      // eslint-disable-next-line no-restricted-syntax
      if (!box.textContent.replace(/[\s\u00a0]/g, '') && !box.querySelector('li')) box.innerHTML = '';
      this._stand();
      this.dispatchEvent(new Event('input', { bubbles: true }));
    }
    get value() { return this._tekst ? schoon(this._tekst.innerHTML) : schoon(this.getAttribute('value') || ''); }
    set value(v) {
      // Allowed here: the cleaner's output, nothing else, goes into the editing box.
      // eslint-disable-next-line no-restricted-syntax
      if (this._tekst) this._tekst.innerHTML = schoon(v);
      else this.setAttribute('value', schoon(v));
    }
    focus() { if (this._tekst) this._tekst.focus(); }
  }
  if (window.customElements && !customElements.get('rijk-memo')) customElements.define('rijk-memo', RijkMemo);

  return { schoon, vanTekst, kaal, toon, veld };
})();
window.Rijk = Rijk;
