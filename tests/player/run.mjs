// Runs the bridge library in the Ruffle player (headless Chromium) against
// the runtime's command core, and checks what the library sends and does.
//
//   node run.mjs <folder with bridge.swf and harness.swf> <core pipe program> <node_modules>
//
// The page plays the part of the Windows player host: every external call of
// the movie becomes the player's invocation request, handed to the command
// core; its answer goes back as the call's result. Host calls and event
// records made by the core's event builders are set as the movie variable
// "lyr.__callFunction", as the host's SetVariable does.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import readline from 'node:readline';
import puppeteer from 'puppeteer-core';

const [movies, corePipe, modules] = process.argv.slice(2);
const ruffleDir = path.join(modules, '@ruffle-rs', 'ruffle');

// ---- the command core, one JSON line per request -------------------------
const core = spawn(corePipe, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const coreLines = readline.createInterface({ input: core.stdout });
const waiting = [];
coreLines.on('line', (line) => waiting.shift()(JSON.parse(line)));
function ask(request) {
  return new Promise((resolve) => {
    waiting.push(resolve);
    core.stdin.write(JSON.stringify(request) + '\n');
  });
}

// ---- the page and its host ---------------------------------------------
const requests = []; // every invocation request the core received
const page = `<!doctype html><html><body><div id="stage"></div>
<script src="/ruffle/ruffle.js"></script>
<script>
  function xmlEscape(t) {
    return String(t).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
        .replace(/"/g, '&quot;').replace(/'/g, '&apos;');
  }
  function xmlUnescape(t) {
    return t.replace(/&(lt|gt|quot|apos|amp);/g,
        (m, e) => ({lt: '<', gt: '>', quot: '"', apos: "'", amp: '&'})[e]);
  }
  function argumentXml(v) {
    if (v === null || v === undefined) return '<null/>';
    if (typeof v === 'boolean') return v ? '<true/>' : '<false/>';
    if (typeof v === 'number') return '<number>' + v + '</number>';
    return '<string>' + xmlEscape(v) + '</string>';
  }
  // The player's request for a call, sent to the host; its answer decoded.
  function hostCall(name, args) {
    const request = '<invoke name="' + name + '" returntype="xml"><arguments>' +
        args.map(argumentXml).join('') + '</arguments></invoke>';
    const x = new XMLHttpRequest();
    x.open('POST', '/call', false);
    x.send(request);
    return xmlUnescape(JSON.parse(x.responseText).result);
  }
  const named = (p) => new Proxy(function () {}, {
    get: (t, k) => (typeof k === 'string' ? named(p + '.' + k) : undefined),
    apply: (t, self, args) => hostCall(p, args),
  });
  window.lyr = named('lyr');
  window.harnessReady = () => { window.ready = true; };
  window.fsCommands = [];
</script></body></html>`;

const types = { '.js': 'text/javascript', '.wasm': 'application/wasm', '.swf': 'application/x-shockwave-flash' };
const server = http.createServer((req, res) => {
  const url = decodeURIComponent(req.url.split('?')[0]);
  if (req.method === 'POST' && url === '/call') {
    let body = '';
    req.on('data', (c) => (body += c));
    req.on('end', async () => {
      requests.push(body);
      const reply = await ask({ call: body });
      reply.request = body;
      lastReply = reply;
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify(reply));
    });
    return;
  }
  if (url === '/' || url === '/index.html') {
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end(page);
    return;
  }
  const file = url.startsWith('/ruffle/') ? path.join(ruffleDir, url.slice(8)) : path.join(movies, url);
  fs.readFile(file, (err, data) => {
    if (err) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(data);
  });
});
let lastReply = null;
await new Promise((r) => server.listen(0, '127.0.0.1', r));

const browser = await puppeteer.launch({
  executablePath: process.env.LYR_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu'],
  headless: true,
});
const tab = await browser.newPage();
const playerErrors = [];
tab.on('console', (m) => {
  if (m.text().includes('ERROR')) playerErrors.push(m.text());
});
await tab.goto(`http://127.0.0.1:${server.address().port}/`);
await tab.evaluate(() => {
  const player = window.RufflePlayer.newest().createPlayer();
  player.onFSCommand = (command, args) => { window.fsCommands.push([command, args]); return true; };
  document.getElementById('stage').appendChild(player);
  window.player = player;
  player.load({ url: '/harness.swf', allowScriptAccess: true, preferredRenderer: 'canvas',
                autoplay: 'on', unmuteOverlay: 'hidden', splashScreen: false });
});
await tab.waitForFunction(() => window.ready === true, { timeout: 30000 });

const run = (op, a = '', b = '') => tab.evaluate((o, x, y) => window.player.run(o, x, y), op, a, b);
// Through the library's own callback, as a host without SetVariable does.
const setVariable = (name, value) =>
  tab.evaluate((n, v) => window.player.lyrSetVariable(n, v), name, value);
async function event(request) {
  const reply = await ask(request);
  for (const [name, value] of reply.variables) await setVariable(name, value);
  return reply.variables;
}
const sent = () => requests.splice(0);

// ---- the checks ---------------------------------------------------------
let failures = 0;
let checks = 0;
// Members of objects in name order: the player enumerates them its own way.
const canonical = (v) => JSON.stringify(v, (k, x) =>
  x && typeof x === 'object' && !Array.isArray(x)
    ? Object.fromEntries(Object.keys(x).sort().map((n) => [n, x[n]])) : x);
function check(what, actual, expected) {
  checks++;
  const a = canonical(actual);
  const e = canonical(expected);
  if (a === e) return;
  failures++;
  console.log(`FAIL ${what}\n  expected ${e}\n  actual   ${a}`);
}
const invoke = (name, ...args) =>
  `<invoke name="${name}" returntype="xml"><arguments>` + args.join('') + '</arguments></invoke>';
const str = (t) => `<string>${t}</string>`;

async function section(name, body) {
  try {
    await body();
  } catch (error) {
    failures++;
    console.log(`FAIL ${name}: ${error.stack || error}`);
  }
}

await section('operating system', async () => {
  const [os, short] = (await run('os')).split('|');
  console.log(`player operating system text: "${os}"`);
  check('the library keeps the first three characters', short, os.slice(0, 3));
  check('off Windows the first frame starts nothing', sent(), []);
});

await section('handshake off Windows', async () => {
  const init = await run('kinds', '[1]'); // any call; the library answers locally
  check('value calls send nothing', init, 'array:1');
  const state = JSON.parse(await run('init'));
  check('the probe found external calls', state.hasEI, true);
  check('__init deleted itself', state.initGone, false);
  check('no working-folder path off Windows', state.tempPath, '');
  check('handshake requests', sent(), [
    invoke('lyr.hasEI', '<null/>'),
    invoke('lyr.initialise', str('!}id}!'), str('&lt;{pell}&gt;&quot;&quot;')),
    invoke('lyr.initforms', str('!}id}!'), str('&lt;{pell}&gt;&quot;&quot;')),
    invoke('lyr.initppsv', str('!}id}!'), str('&lt;{pell}&gt;&quot;&quot;')),
  ]);
});

await section('object tree from the API description', async () => {
  const kinds = {};
  for (const p of ['Application', 'Application.Kiosk', 'System.Paths', 'Dialogs', 'Extensions',
                   'Browser', 'Forms', 'Forms.main', 'Forms.thisForm', 'Menu.Tray', 'Audio']) {
    kinds[p] = await run('typeof', p);
  }
  check('classes, instantiable classes and form instances', kinds, {
    Application: 'object', 'Application.Kiosk': 'object', 'System.Paths': 'object',
    Dialogs: 'object', Extensions: 'object', Browser: 'function', Forms: 'function',
    'Forms.main': 'object', 'Forms.thisForm': 'object', 'Menu.Tray': 'object', Audio: 'object',
  });
  check('a ppsv string', JSON.parse(await run('get', 'System.isUsingEI')), 'true');
  check('a ppsv of another class', JSON.parse(await run('get', 'Network.isPresent')), 'true');
  check('the form instance is its name', JSON.parse(await run('get', 'Forms.thisForm.___id')), 'main');
  check('reading the tree sends nothing', sent(), []);
});

await section('arguments off Windows are sent as they are', async () => {
  check('a,b is not escaped', JSON.parse(await run('call', 'Application.getFormNames', '["a,b"]')), ['a', 'b']);
  sent();
});

await section('arguments on Windows', async () => {
  await run('setOS', 'Win');
  check('no arguments: empty arguments text',
        JSON.parse(await run('call', 'Application.getFormNames', '[]')), []);
  check('request without arguments', sent(), [invoke('lyr.Application.getFormNames', str('!}id}!'), str(''))]);
  check('a,b arrives whole',
        JSON.parse(await run('call', 'Application.getFormNames', '["a,b"]')), ['a,b']);
  check('request of a,b', sent(), [invoke('lyr.Application.getFormNames', str('!}id}!'),
                                          str('&lt;{pell}&gt;&quot;a@co@b&quot;'))]);
  check('quotes and ampersands arrive whole',
        JSON.parse(await run('call', 'Application.getFormNames', '["say \\"hi\\" & go", "2"]')),
        ['say "hi" & go', '2']);
  check('request of quotes, ampersands and two arguments', sent(), [
    invoke('lyr.Application.getFormNames', str('!}id}!'),
           str('&lt;{pell}&gt;&quot;say @dq@hi@dq@ @amp@ go&quot;,&quot;2&quot;')),
  ]);
  check('a trailing lyr.SYNC is not an argument', JSON.parse(await run('call', 'Application.getFormNames', '["x", "@SYNC"]')), ['x']);
  sent();
  check('lyr.ASYNC takes the other route: nothing comes back here',
        await run('call', 'Application.getFormNames', '["x", "@ASYNC"]'), 'null');
  check('the asynchronous route sends no external call', sent(), []);
  check('but an FSCommand', await tab.evaluate(() => window.fsCommands.splice(0)),
        [['lyr.Application.getFormNames', '"x"']]);
});

await section('the asynchronous route', async () => {
  await run('setOS', 'Lin');
  check('off Windows nothing is sent', await run('async', 'Application.getFormNames', '["a,b"]'), 'null');
  check('no external call, no FSCommand', [sent(), await tab.evaluate(() => window.fsCommands.splice(0))], [[], []]);
  await setVariable('lyr.__tmp0', 'answer');
  check('the host writes the answer into the callback slot', JSON.parse(await run('events')),
        [{ callback: 'Application.getFormNames', value: 'answer' }]);
  await run('setOS', 'Win');
  await run('async', 'Application.getFormNames', '["a,b", "_global.x"]');
  check('on Windows: FSCommand with the escaped arguments and the slot',
        await tab.evaluate(() => window.fsCommands.splice(0)),
        [['lyr.Application.getFormNames', '"a@co@b","lyr.__global.x","_root.lyr.__tmp1"']]);
  check('still no external call', sent(), []);
});

await section('properties through commands', async () => {
  check('get sends gettitle', JSON.parse(await run('get', 'Application.title')), 'first title');
  await run('set', 'Application.title', '"new \\"title\\""');
  check('set sends settitle', JSON.parse(await run('get', 'Application.___title')), 'new "title"');
  check('then get sends gettitle again', JSON.parse(await run('get', 'Application.title')), 'new "title"');
  check('property requests', sent(), [
    invoke('lyr.Application.gettitle', str('!}id}!'), str('')),
    invoke('lyr.Application.settitle', str('!}id}!'), str('&lt;{pell}&gt;&quot;new @dq@title@dq@&quot;')),
    invoke('lyr.Application.gettitle', str('!}id}!'), str('')),
  ]);
});

await section('new for an instantiable class', async () => {
  const made = JSON.parse(await run('new', 'Browser', '[640]'));
  check('the created instance', made, { id: 7, isLoaded: true, isInstance: true, count: 1, width: ['7'] });
  check('create carries -1 first; the property the id first', sent(), [
    invoke('lyr.Browser.create', str('!}id}!'), str('&lt;{pell}&gt;&quot;-1&quot;,&quot;640&quot;')),
    invoke('lyr.Browser.getwidth', str('!}id}!'), str('&lt;{pell}&gt;&quot;7&quot;')),
  ]);
  check('the constructor parameter is kept', JSON.parse(await run('instance', 'Browser', '___id')), 7);
  await run('listenInstance', 'Browser', 'Loaded');
  await run('listen', 'Browser', 'Loaded');
  await setVariable('lyr.__callFunction', 'lyr.__dispatchEvent!}}v{}!Loaded!}}v{}!Browser!}}v{}!7!}}v{}!ok<{p}>yes');
  check('an event with an instance id goes to that instance', JSON.parse(await run('events')),
        [{ listener: 'instance:Loaded', type: 'Loaded', ok: 'yes', targetPath: 'Browser', targetIsInstance: true }]);
  await setVariable('lyr.__callFunction', 'lyr.__dispatchEvent!}}v{}!Loaded!}}v{}!Browser!}}v{}!99!}}v{}!');
  check('an unknown instance id leaves the class as the target', JSON.parse(await run('events')),
        [{ listener: 'Loaded', type: 'Loaded', targetPath: 'Browser', targetIsInstance: false }]);
});

await section('a class no module serves', async () => {
  check('gives the empty result, which is nothing', await run('call', 'Audio.play', '["x"]'), 'null');
  check('the core reported the missing module', lastReply.boxes, ['Error: couldn\'t locate runtime module: lyr.Audio']);
  check('one request', sent().length, 1);
});

await section('createForm refreshes the forms', async () => {
  await run('call', 'Application.createForm', '["second"]');
  check('the new form is in lyr.Forms', await run('typeof', 'Forms.second'), 'object');
  check('createForm, then the forms list', sent().map((r) => r.match(/name="([^"]+)"/)[1]),
        ['lyr.Application.createForm', 'lyr.initforms']);
});

await section('events', async () => {
  await run('listen', 'Application', 'FormResize');
  await run('listen', 'Application', 'FormResize'); // twice: registered once
  await run('handler', 'Application', 'FormResizeHandler');
  await run('rootFunction', 'onFormResize');
  const variables = await event({ event: 'FormResize', clientWidth: 500, clientHeight: 400, width: 516, height: 439 });
  check('the legacy call, then the record', variables.map(([, v]) => v.split('!}}v{}!')[0]),
        ['onFormResize', 'lyr.__dispatchEvent']);
  const seen = JSON.parse(await run('events'));
  check('root function with string arguments', seen[0],
        { rootFunction: 'onFormResize', args: ['main', '500', '400', '516', '439'],
          kinds: ['string', 'string', 'string', 'string', 'string'], thisIsRoot: true });
  const fields = { type: 'FormResize', formname: 'main', clientWidth: '500', clientHeight: '400',
                   width: '516', height: '439', targetPath: 'Application', targetIsInstance: false };
  check('handler first, then the listener once', seen.slice(1).map((e) => e.listener),
        ['handler:FormResizeHandler', 'FormResize']);
  const { listener, ...rest } = seen[2];
  check('the event object', rest, fields);

  await run('unlisten', 'Application', 'FormResize');
  await event({ event: 'FormResize', clientWidth: 1, clientHeight: 2, width: 3, height: 4 });
  check('removal stops delivery', JSON.parse(await run('events')).map((e) => e.listener || e.rootFunction),
        ['onFormResize', 'handler:FormResizeHandler']);

  await run('listenObject', 'Application', 'DragDrop');
  await event({ event: 'DragDrop', paths: ['C:\\a b\\one.txt', 'D:\\two'] });
  const drop = JSON.parse(await run('events')).find((e) => e.type === 'DragDrop');
  check('an array field is deserialised, a listener object gets its member called',
        [drop.listener, drop.files], ['object:DragDrop', ['C:\\a b\\one.txt', 'D:\\two']]);

  await run('listen', 'Menu.Main', 'Ping');
  await setVariable('lyr.__callFunction', 'lyr.__dispatchEvent!}}v{}!Ping!}}v{}!Menu.Main!}}v{}!!}}v{}!');
  check('empty fields give only type and target', JSON.parse(await run('events')),
        [{ listener: 'Ping', type: 'Ping', targetPath: 'Menu.Main', targetIsInstance: false }]);

  await setVariable('lyr.__callFunction', 'noSuchFunction!}}v{}!x');
  await setVariable('lyr.__callFunction', 'lyr.Application.noSuchEither');
  await setVariable('lyr.__callFunction', 'lyr.noSuchClass.noSuchMethod');
  check('unknown host functions are ignored', JSON.parse(await run('events')), []);
  check('events and unknown host functions send no external calls', sent(), []);
});

await section('values', async () => {
  const cases = [
    ['"plain"', '"plain"'],
    ['"a\\"b\\\\c"', '"a\\"b\\\\c"'],
    ['"x@q@y"', '"x\\"y"'],
    ['"\\u0041\\t\\n\\b\\f\\r\\/\\q"', '"A\\u0009\\u000a\\u0008\\u000c\\u000d/q"'],
    ['"\\u0001"', '"\\u0001"'],
    ['-12.5', '-12.5'],
    ['1e3', '1000'],
    ['1e999', 'null'],
    ['true', 'true'],
    ['false', 'false'],
    ['null', 'null'],
    ['#1234#', '#1234#'],
    ['[1,"two",[3],[]]', '[1,"two",[3],[]]'],
    ['{"k":"v"}', '{"k":"v"}'],
    ['{}', '{}'],
    [' /* c */ [ 1 , // x\n 2 ]', '[1,2]'],
    ['', 'null'],
  ];
  for (const [text, expected] of cases) check(`round trip of ${text}`, await run('roundTrip', text), expected);
  check('a date', await run('kinds', '#1234#'), 'date:1234');
  check('XML', await run('kinds', '<*><a b="1"/></*>'), 'xml:a');
  const xml = await run('roundTrip', '<*><a b="1">t</a></*>');
  check('XML comes back in its markers', [xml.startsWith('<*><a b="1"'), xml.endsWith('</a></*>')], [true, true]);
  check('an object of several members', JSON.parse(await run('roundTrip', '{"n":1,"s":"x","arr":[true]}')),
        { n: 1, s: 'x', arr: [true] });
});

check('the player reported no errors', playerErrors, []);
console.log(`${checks - failures}/${checks} checks passed`);
await browser.close();
server.close();
core.stdin.end();
process.exit(failures ? 1 : 0);
