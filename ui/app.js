'use strict';
const invoke = window.veldorix ? window.veldorix.invoke : undefined;
function api(cmd, args = {}) { return invoke('call', { cmd, args, taal: 'nl' }); }
