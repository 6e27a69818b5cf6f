// Packed projectors under Wine with the relay control beside them as
// flash.ocx: their movies play in the Ruffle player, so the bridge library,
// the runtime and its modules meet real ActionScript. Every movie reports
// what it saw as fscommand("report", "name=value"); the checks read those
// reports and the projectors' exit codes.
//
//   node run.mjs <lyrpack.exe> <runtime.exe> <relay control> <movies folder>
//                <work folder> <wine-run.sh> <node_modules>
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { startRelay } from './relay.mjs';

const [lyrpack, runtime, control, movies, work, wineRun, modules] = process.argv.slice(2);

let failures = 0;
let checks = 0;
function check(what, actual, expected) {
  checks++;
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a === e) return;
  failures++;
  console.log(`FAIL ${what}\n  expected ${e}\n  actual   ${a}`);
}

// A tick's count is the number of the timer's earlier firings: while the
// player is busy with one delivery, further firings are counted but not
// delivered, so a slow player sees counts that skip. Three ticks must come
// with whole, strictly increasing counts; the raw counts are shown otherwise.
const kIncreasing = 'three strictly increasing counts';
function tickCounts(counts) {
  const numbers = counts.map((c) => (/^\d+$/.test(c) ? Number(c) : NaN));
  const increasing = numbers.length === 3 && numbers.every((n, i) => i === 0 ? n >= 0 : n > numbers[i - 1]);
  return increasing ? kIncreasing : counts;
}

// A projector that has not ended by then is stopped and counts as hung.
const kMaxRunMs = 180000;

function run(program, args, options = {}) {
  return new Promise((resolve) => {
    const child = spawn(wineRun, [program, ...args], { stdio: ['ignore', 'pipe', 'pipe'], ...options });
    let output = '';
    child.stdout.on('data', (d) => (output += d));
    child.stderr.on('data', (d) => (output += d));
    const hung = setTimeout(() => {
      output += `\n${program} did not end within ${kMaxRunMs / 1000} s`;
      child.kill('SIGKILL');
    }, kMaxRunMs);
    child.on('close', (code) => {
      clearTimeout(hung);
      resolve({ code, output });
    });
  });
}

const winePath = (p) => 'Z:' + path.resolve(p);

// A folder with the project, the relay control as flash.ocx and the files
// the movies ask for beside the packed projector.
async function projector(name, project, files) {
  const folder = path.join(work, name);
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  fs.copyFileSync(control, path.join(folder, 'flash.ocx'));
  for (const [file, source] of Object.entries(files)) fs.writeFileSync(path.join(folder, file), source);
  fs.writeFileSync(path.join(folder, 'project.json'), JSON.stringify(project));
  const packed = await run(lyrpack, ['pack', winePath(path.join(folder, 'project.json')),
                                     '--runtime', winePath(runtime), '-o', winePath(path.join(folder, `${name}.exe`))]);
  if (packed.code !== 0) throw new Error(`packing ${name}: ${packed.output}`);
  return folder;
}

// Runs the projector with the relay's port; its exit code and every page's reports.
async function play(relay, folder, name) {
  const before = new Set(relay.sessions());
  const { code, output } = await run(winePath(path.join(folder, `${name}.exe`)), [], {
    cwd: folder,
    env: { ...process.env, LYR_RELAY_PORT: String(relay.port) },
  });
  const pages = relay.sessions().filter((s) => !before.has(s));
  const reports = pages.map((s) => {
    const seen = {};
    for (const [command, args] of s.fsCommands) {
      if (command !== 'report') continue;
      const at = args.indexOf('=');
      seen[args.slice(0, at)] = args.slice(at + 1);
    }
    return seen;
  });
  if (output.trim()) console.log(`${name}: ${output.trim()}`);
  return { code, reports, errors: pages.flatMap((s) => s.errors) };
}

// Waits for `ready()` to give something, looking again every 200 ms.
async function waitFor(what, ready, seconds = 150) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end;) {
    const value = await ready();
    if (value) return value;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`waited ${seconds} s for ${what}`);
}

// Pixels of exactly this colour (0xRRGGBB) on the virtual screen.
function screenPixels(rgb) {
  const shot = spawnSync('sh', ['-c', 'xwd -root -silent | convert xwd:- rgb:-'],
                         { maxBuffer: 64 << 20 });
  const pixels = shot.stdout || Buffer.alloc(0);
  let count = 0;
  for (let i = 0; i + 2 < pixels.length; i += 3) {
    if (((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]) === rgb) count++;
  }
  return count;
}

const form = (movie, more = {}) => ({
  name: 'main', movie, width: 320, height: 240, visible: true, windowTitle: 'Relay', ...more,
});

// One group of checks; a failure in it does not keep the others from running.
// RELAY_ONLY=<name> runs one group alone.
async function section(name, body) {
  if (process.env.RELAY_ONLY && process.env.RELAY_ONLY !== name) return;
  try {
    await body();
  } catch (error) {
    failures++;
    console.log(`FAIL ${name}: ${error.stack || error}`);
  }
}

const relay = await startRelay({ ruffleDir: path.join(modules, '@ruffle-rs', 'ruffle') });
const started = Date.now();

// ---- ActionScript 2 author movies started through the bridge library ----
await section('author', async () => {
  const author = fs.readFileSync(path.join(movies, 'author.swf'));
  const second = fs.readFileSync(path.join(movies, 'second.swf'));
  for (const version of [8, 7]) {
    const name = `author${version}`;
    const movie = Buffer.from(author);
    movie[3] = version;
    const folder = await projector(name, {
      title: 'Relay',
      forms: [form({ file: 'author.swf' })],
      library: { 'greeting.txt': { text: 'hello, relay & co' } },
      secureValues: { door: 'open sesame' },
    }, { 'author.swf': movie, 'second.swf': second });
    const { code, reports, errors } = await play(relay, folder, name);
    const [main, made] = [reports.find((r) => r.library), reports.find((r) => r.second)];
    check(`${name}: the movie's exit code`, code, 37);
    check(`${name}: two players reported`, [!!main, !!made], [true, true]);
    if (!main || !made) continue;
    const library = JSON.parse(main.library);
    check(`${name}: the library's Windows path`, [library.formid, library.os, library.hasEI],
          ['000000', 'Win', true]);
    check(`${name}: the working folder from the library's URL`,
          /^file:\/\/\\C:\\.*\\wrd[0-9a-f]+\.~lk\\~swd1\.swf$/i.test(library.tempPath), true);
    check(`${name}: the object tree`, JSON.parse(main.tree),
          ['object', 'object', 'object', 'function', 'object', 'object', 'true']);
    check(`${name}: getFormNames`, JSON.parse(main.formNames), ['main']);
    check(`${name}: extractToVar`, JSON.parse(main.extractToVar), 'hello, relay & co');
    check(`${name}: a protected value and a missing one`, JSON.parse(main.secure),
          ['open sesame', 'lyr_notfound']);
    check(`${name}: timer ticks reach the listener`, tickCounts(JSON.parse(main.ticks)),
          kIncreasing);
    check(`${name}: the maximise events raised inside a command arrived`,
          [...new Set(JSON.parse(main.maximized))], ['main']);
    check(`${name}: eleven refused forms`, JSON.parse(main.refused), Array(11).fill(false));
    check(`${name}: the form made at run time`, JSON.parse(main.created), true);
    const madeLibrary = JSON.parse(made.second);
    check(`${name}: the new form's library`, [madeLibrary.formid, madeLibrary.thisForm],
          ['000012', 'second']);
    check(`${name}: the new form's movie is its own file`,
          /\\~swd13\.swf$/.test(madeLibrary.tempPath), true);
    check(`${name}: the new form sees both forms`, madeLibrary.names, ['main', 'second']);
    check(`${name}: the players reported no errors`, errors, []);
  }
});

// ---- the player's picture in the projector's window -----------------------
await section('picture', async () => {
  const folder = await projector('picture', { title: 'Relay', forms: [form({ file: 'picture.swf' })] },
                                 { 'picture.swf': fs.readFileSync(path.join(movies, 'picture.swf')) });
  const before = relay.sessions().length;
  const running = play(relay, folder, 'picture');
  const page = await waitFor('the running movie', () => relay.sessions().slice(before)
    .find((s) => s.fsCommands.some(([c, a]) => c === 'report' && a === 'running=true')));
  // The form's client area (320 by 240) shows the movie's fill.
  const enough = 300 * 200;
  const seen = await waitFor('the movie\'s colour on the screen', () => {
    const n = screenPixels(0x2E8B57);
    return n >= enough && n;
  });
  check('picture: the movie\'s fill shows in the projector\'s window', seen >= enough, true);
  await page.tab.evaluate(() => window.player.finish());
  const { code } = await running;
  check('picture: the movie\'s exit code', code, 23);
});

// ---- a version 10 movie doing its own bridge work ------------------------
await section('callback', async () => {
  const folder = await projector('callback', {
    title: 'Relay', forms: [form({ file: path.join(work, 'callback.swf') })],
  }, {});
  const { code, reports, errors } = await play(relay, folder, 'callback');
  check('callback: the movie\'s exit code', code, 41);
  const [main] = reports;
  check('callback: one player', reports.length, 1);
  if (main) {
    check('callback: the probe and flash9ready', [main.probe, main.ready], ['000000', '']);
    check('callback: getFormNames', main.formNames, '["main"]');
    check('callback: timer ticks through LYRAS3EVENTCALLBACK', tickCounts(main.ticks.split(' ')),
          kIncreasing);
  }
  check('callback: the player reported no errors', errors, []);
});
console.log(`relay runs took ${((Date.now() - started) / 1000).toFixed(1)} s`);
console.log(`${checks - failures}/${checks} checks passed`);
await relay.close();
process.exit(failures ? 1 : 0);
