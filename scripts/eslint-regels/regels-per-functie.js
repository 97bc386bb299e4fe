// eslint's own max-lines-per-function (with its options: max, skipBlankLines, skipComments),
// except that a function called where it stands — `(() => { … })()`, `(function () { … })()` —
// is a module, not a function: a screen's script is one, and so are the named parts of a
// screen (`const Venster = (() => { … return { open }; })()`). The rule's own IIFEs option
// means that, but this eslint passes over only the `function` ones and counts the arrows.
// Every other function, however it is written, is held to the limit.
'use strict';

const eigen = require('eslint/lib/rules/max-lines-per-function');

const isModule = node => node.parent && node.parent.type === 'CallExpression' && node.parent.callee === node;

module.exports = {
  meta: { ...eigen.meta, docs: { ...eigen.meta.docs, description: 'enforce a maximum number of lines of code in a function that is not a module' } },
  create(context) {
    const tellen = eigen.create(context);
    const alsGeenModule = node => { if (!isModule(node)) tellen.ArrowFunctionExpression(node); };
    return { ...tellen, ArrowFunctionExpression: alsGeenModule, FunctionExpression: alsGeenModule, FunctionDeclaration: tellen.FunctionDeclaration };
  },
};
