// The relay's browser side: plays the movies of relay controls (controls of
// projectors under Wine) in the Ruffle player in headless Chromium.
//
// Each control connects to the TCP port given to it and gets a page of its
// own with one player. Everything crosses as frames (Wire.h describes them):
// the control's operations come in and are carried out on the page in the
// order they came; the movie's external calls, URL requests and FSCommands
// go out to the control, and every call waits for the control's answer, as
// the player's own calls wait for the host.
import { Buffer } from 'node:buffer';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

// ---- frames --------------------------------------------------------------

export function encodeFrame(fields) {
  const parts = fields.map((f) => (Buffer.isBuffer(f) ? f : Buffer.from(String(f), 'utf8')));
  const size = parts.reduce((n, p) => n + 4 + p.length, 0);
  const out = Buffer.alloc(4 + size);
  let at = out.writeUInt32LE(size, 0);
  for (const p of parts) {
    at = out.writeUInt32LE(p.length, at);
    at += p.copy(out, at);
  }
  return out;
}

// Calls onFrame(fields) for every whole frame that arrives on the socket.
function readFrames(socket, onFrame) {
  let pending = Buffer.alloc(0);
  socket.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    while (pending.length >= 4) {
      const size = pending.readUInt32LE(0);
      if (pending.length < 4 + size) return;
      const body = pending.subarray(4, 4 + size);
      pending = pending.subarray(4 + size);
      const fields = [];
      for (let at = 0; at + 4 <= body.length;) {
        const n = body.readUInt32LE(at);
        fields.push(body.subarray(at + 4, at + 4 + n));
        at += 4 + n;
      }
      onFrame(fields);
    }
  });
}

// With RELAY_TRACE set, every frame and page message goes to the output.
function trace(who, fields) {
  if (!process.env.RELAY_TRACE) return;
  const shown = fields.map((f) => (f.length > 300 ? `<${f.length} bytes>` : String(f)));
  console.log(who, shown.join(' | '));
}

// ---- the page --------------------------------------------------------------

// The page stands in for the browser's player host: the movie's external
// calls are synchronous requests (the page waits for the answer, as the movie
// waits for the host), and every URL the player fetches outside the page's
// own origin is asked of the control, keeping its address for the player.
const pageHtml = (n) => `<!doctype html><html><body style="margin:0;overflow:hidden">
<div id="stage" style="width:100vw;height:100vh;overflow:hidden"></div>
<script>
  const base = '/p/${n}/';
  function post(what, body) {
    const x = new XMLHttpRequest();
    x.open('POST', base + what, false);
    x.send(body);
    return x.responseText;
  }
  function escapeXml(t) {
    return String(t).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
        .replace(/"/g, '&quot;').replace(/'/g, '&apos;');
  }
  function unescapeXml(t) {
    return t.replace(/&(lt|gt|quot|apos|amp);/g,
        (m, e) => ({lt: '<', gt: '>', quot: '"', apos: "'", amp: '&'})[e]);
  }
  function argumentXml(v) {
    if (v === null || v === undefined) return '<null/>';
    if (typeof v === 'boolean') return v ? '<true/>' : '<false/>';
    if (typeof v === 'number') return '<number>' + v + '</number>';
    return '<string>' + escapeXml(v) + '</string>';
  }
  // The value of the host's answer, given as the player's return value XML.
  function resultValue(xml) {
    const m = /^<(string|number)>([\\s\\S]*)<\\/\\1>$/.exec(xml);
    if (m) return m[1] === 'string' ? unescapeXml(m[2]) : Number(m[2]);
    return {'<true/>': true, '<false/>': false, '<null/>': null}[xml];
  }
  // The player's request for an external call, answered by the host.
  function hostCall(name, args) {
    return resultValue(post('call', '<invoke name="' + name + '" returntype="xml"><arguments>' +
        args.map(argumentXml).join('') + '</arguments></invoke>'));
  }
  const named = (p) => new Proxy(function () {}, {
    get: (t, k) => (typeof k === 'string' ? named(p + '.' + k) : undefined),
    apply: (t, self, args) => hostCall(p, args),
  });
  window.lyr = named('lyr');
  const pageFetch = window.fetch.bind(window);
  window.fetch = (input, init) => {
    const url = input instanceof Request ? input.url : String(input);
    if (url.startsWith(location.origin)) return pageFetch(input, init);
    return pageFetch(base + 'resource?u=' + encodeURIComponent(url)).then(async (r) => {
      const answer = new Response(await r.arrayBuffer(), { status: r.status, headers: r.headers });
      Object.defineProperty(answer, 'url', { value: url });
      return answer;
    });
  };
</script>
<script src="/ruffle/ruffle.js"></script></body></html>`;

// Runs in the page: makes the player and hooks its calls to the host.
function makePlayer() {
  const player = window.RufflePlayer.newest().createPlayer();
  player.style.width = '100%';
  player.style.height = '100%';
  player.onFSCommand = (command, args) => {
    const x = new XMLHttpRequest();
    x.open('POST', location.pathname.replace(/index\.html$/, '') + 'fscommand', false);
    x.send(JSON.stringify([command, args]));
    return true;
  };
  document.getElementById('stage').appendChild(player);
  window.player = player;
}

// ---- the invocation requests of CallFunction --------------------------------

const unescapeXml = (t) => t.replace(/&(lt|gt|quot|apos|amp);/g,
  (m, e) => ({ lt: '<', gt: '>', quot: '"', apos: "'", amp: '&' })[e]);
const escapeXml = (t) => String(t).replace(/&/g, '&amp;').replace(/</g, '&lt;')
  .replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&apos;');

// name and the arguments of "<invoke name=...><arguments>...</arguments></invoke>".
export function parseInvoke(request) {
  const name = /<invoke\s+name="([^"]*)"/.exec(request);
  if (!name) return null;
  const args = [];
  const element = /<(string|number)>([\s\S]*?)<\/\1>|<(true|false|null|undefined)\/>/g;
  const body = request.slice(request.indexOf('<arguments>'));
  for (let m; (m = element.exec(body));) {
    if (m[1] === 'string') args.push(unescapeXml(m[2]));
    else if (m[1] === 'number') args.push(Number(m[2]));
    else args.push({ true: true, false: false, null: null, undefined }[m[3]]);
  }
  return { name: unescapeXml(name[1]), args };
}

export function resultXml(v) {
  if (v === undefined) return '<undefined/>';
  if (v === null) return '<null/>';
  if (typeof v === 'boolean') return v ? '<true/>' : '<false/>';
  if (typeof v === 'number') return `<number>${v}</number>`;
  return `<string>${escapeXml(v)}</string>`;
}

// ---- the relay ------------------------------------------------------------

// A file: URL as the path it names (the control reads it from its disk).
function requestedUrl(url) {
  return url.startsWith('file:') ? decodeURIComponent(url) : url;
}

export async function startRelay({ ruffleDir, chromium = '/usr/bin/chromium', pictureMs = 1000 }) {
  const sessions = new Map(); // page number -> session
  let nextNumber = 0;
  const types = { '.js': 'text/javascript', '.wasm': 'application/wasm' };

  const web = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://relay');
    const answer = (status, body, type = 'text/plain') => {
      res.writeHead(status, { 'Content-Type': type });
      res.end(body);
    };
    if (url.pathname.startsWith('/ruffle/')) {
      const file = path.join(ruffleDir, path.basename(url.pathname));
      fs.readFile(file, (err, data) =>
        err ? answer(404, '') : answer(200, data, types[path.extname(file)] || 'application/octet-stream'));
      return;
    }
    const m = /^\/p\/(\d+)\/(.*)$/.exec(url.pathname);
    const session = m && sessions.get(Number(m[1]));
    if (!session) return answer(404, '');
    const what = m[2];
    if (what === '' || what === 'index.html') return answer(200, pageHtml(session.number), 'text/html');
    if (what === 'resource') {
      session.resource(requestedUrl(url.searchParams.get('u'))).then(
        (data) => (data ? answer(200, data, 'application/octet-stream') : answer(404, '')));
      return;
    }
    let body = '';
    req.on('data', (c) => (body += c));
    req.on('end', () => {
      if (what === 'call') session.call(body).then((v) => answer(200, v));
      else if (what === 'fscommand') {
        session.fsCommand(...JSON.parse(body));
        answer(200, '');
      } else answer(404, '');
    });
  });
  await new Promise((r) => web.listen(0, '127.0.0.1', r));
  const origin = `http://127.0.0.1:${web.address().port}`;

  const browser = await puppeteer.launch({
    executablePath: chromium,
    args: ['--no-sandbox', '--disable-gpu'],
    headless: true,
  });

  const controls = net.createServer((socket) => {
    const session = new Session(++nextNumber, socket);
    sessions.set(session.number, session);
    readFrames(socket, (fields) => session.received(fields));
    socket.on('close', () => session.closed());
    socket.on('error', () => {});
  });
  await new Promise((r) => controls.listen(0, '127.0.0.1', r));

  class Session {
    constructor(number, socket) {
      this.number = number;
      this.socket = socket;
      this.waiting = new Map(); // id -> resolve, for the control's answers
      this.lastId = 0;
      this.held = new Map(); // url -> movie bytes given by the control
      this.fsCommands = [];
      this.errors = [];
      this.movie = '';
      // Page work in the order the control asked for it. The movie's calls
      // answer outside this chain: a page blocked in a call is freed only by
      // the control's answer, which may come after more operations.
      this.chain = this.openPage();
      this.open = true;
    }

    send(...fields) {
      trace(`${this.number} >`, fields);
      if (this.open) this.socket.write(encodeFrame(fields));
    }

    ask(kind, ...fields) {
      const id = ++this.lastId;
      return new Promise((resolve) => {
        this.waiting.set(id, resolve);
        this.send(kind, id, ...fields);
      });
    }

    async openPage() {
      this.tab = await browser.newPage();
      this.tab.on('console', (m) => {
        trace(`${this.number} page`, [m.text()]);
        if (m.text().includes('ERROR')) this.errors.push(m.text());
      });
      await this.tab.goto(`${origin}/p/${this.number}/index.html`);
      await this.tab.evaluate(makePlayer);
    }

    // Page work goes after what was asked before it.
    queue(work) {
      this.chain = this.chain.then(work).catch((e) => this.errors.push(String(e.stack || e)));
      return this.chain;
    }

    received([kindField, ...rest]) {
      trace(`${this.number} <`, [kindField, ...rest]);
      const kind = kindField.toString('utf8');
      const text = (i) => rest[i].toString('utf8');
      if (kind === 'return' || kind === 'resource') {
        const resolve = this.waiting.get(Number(text(0)));
        this.waiting.delete(Number(text(0)));
        if (resolve) resolve(kind === 'return' ? text(1) : text(1) === 'ok' ? rest[2] : null);
        return;
      }
      if (kind === 'op') {
        const id = text(0);
        const name = text(1);
        const args = rest.slice(2);
        this.queue(async () => {
          const [status, value] = await this.operate(name, args);
          if (id !== '0') this.send('result', id, status, value);
        });
      }
    }

    // One operation of the control on the page; [status, value].
    async operate(name, args) {
      const text = (i) => args[i].toString('utf8');
      const tab = this.tab;
      switch (name) {
        case 'load': {
          const url = text(0);
          const { width, height, ...config } = JSON.parse(text(1));
          if (args.length > 2) this.held.set(url, args[2]);
          this.movie = url;
          // The page is the control's size, so the player's picture fits it.
          if (width > 0 && height > 0) await tab.setViewport({ width, height });
          await tab.evaluate((u, c) => {
            return window.player.load({
              url: u, allowScriptAccess: true, preferredRenderer: 'canvas', autoplay: 'on',
              unmuteOverlay: 'hidden', splashScreen: false, ...c,
            });
          }, url, config);
          this.startPictures();
          return ['ok', ''];
        }
        case 'setVariable': {
          const done = await tab.evaluate((n, v) => {
            if (typeof window.player.lyrSetVariable !== 'function') return false;
            window.player.lyrSetVariable(n, v);
            return true;
          }, text(0), text(1));
          return [done ? 'ok' : 'failed', ''];
        }
        case 'callFunction': {
          const call = parseInvoke(text(0));
          if (!call) return ['failed', ''];
          const answer = await tab.evaluate((n, a) => {
            if (typeof window.player[n] !== 'function') return { missing: true };
            return { value: window.player[n](...a) };
          }, call.name, call.args);
          return answer.missing ? ['failed', ''] : ['ok', resultXml(answer.value)];
        }
        default:
          return ['unsupported', ''];
      }
    }

    // The movie's external call: the control answers with the result XML.
    call(request) {
      return this.ask('call', request);
    }

    resource(url) {
      if (this.held.has(url)) return Promise.resolve(this.held.get(url));
      return this.ask('fetch', url);
    }

    fsCommand(command, args) {
      this.fsCommands.push([command, args]);
      this.send('fscommand', command, args);
    }

    // Now and then the player's picture, for the control to paint.
    startPictures() {
      if (this.pictures || !pictureMs) return;
      const take = () => {
        if (!this.open) return;
        this.queue(async () => {
          if (!this.open) return;
          const png = await this.tab.screenshot({ type: 'png' });
          this.send('picture', Buffer.from(png));
        }).then(() => (this.pictures = setTimeout(take, pictureMs)));
      };
      this.pictures = setTimeout(take, 200);
    }

    closed() {
      this.open = false;
      clearTimeout(this.pictures);
      for (const resolve of this.waiting.values()) resolve(null);
      this.waiting.clear();
      this.queue(() => this.tab && this.tab.close());
    }
  }

  return {
    port: controls.address().port,
    sessions: () => [...sessions.values()],
    async close() {
      for (const s of sessions.values()) s.socket.destroy();
      controls.close();
      web.close();
      await browser.close();
    },
  };
}
