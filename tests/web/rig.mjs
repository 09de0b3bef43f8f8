// The game's page in headless Chromium: every scenario inside the page, a child's taps and drags
// at three screen sizes, settings kept across visits (a closed tab, a closed browser, a damaged
// store), the sound opening on the first touch, and a console with no warning in it. Writes the
// page's size, start times and memory into bench/README.md's web section.
//
// node tests/web/rig.mjs [--page DIR] [--jobs N] [--only WORD] [--no-figures]
//   --page DIR     the built page's folder (TRUCKYARD_WEB_PAGE; default build/web of this checkout)
//   --jobs N       pages played at once (TRUCKYARD_WEB_JOBS; default half the cores, 2 to 6)
//   --only WORD    runs only the checks whose name holds WORD
//   --no-figures   leaves bench/README.md as it is
// Prints each check's result, then 'N passed, N failed'; exits 1 on any failure.
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer, launchBrowser, removeProfile, Tab, sleep } from './lib.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');

function options(argv) {
    const o = {
        page: process.env.TRUCKYARD_WEB_PAGE || path.join(repo, 'build/web'),
        // Each page's software GL takes about two cores when it draws.
        jobs: Number(process.env.TRUCKYARD_WEB_JOBS || Math.min(6, Math.max(2, Math.floor(os.cpus().length / 2)))),
        only: '',
        figures: true,
        chromium: process.env.TRUCKYARD_CHROMIUM || '/usr/bin/chromium',
    };
    for (let i = 0; i < argv.length; ++i) {
        const a = argv[i];
        if (a === '--page') o.page = path.resolve(argv[++i]);
        else if (a === '--jobs') o.jobs = Number(argv[++i]);
        else if (a === '--only') o.only = argv[++i];
        else if (a === '--no-figures') o.figures = false;
        else throw new Error(`unknown option ${a} (see the top of tests/web/rig.mjs)`);
    }
    if (!(o.jobs >= 1)) throw new Error('--jobs needs a number from 1');
    return o;
}

const opt = options(process.argv.slice(2));
const PAGE = 'truckyard.html';
const scenarioDir = path.join(repo, 'tests/scenarios');

// The centre of the advert card's close button in the 1920 x 1080 picture, y down (the card
// draws it from x 1390 to 1550 and 150 to 310 from the top); the card is drawn over the scene
// and is no scene object, so no object reference names it.
const CARD_CLOSE = { x: 1470, y: 230 };

// The screens a parent's devices have: a laptop, a phone held sideways, a tablet. The laptop is
// played with the mouse, the phone with a finger, the tablet with a mouse (its pointer scaled by
// a pixel ratio of 2, where a mouse mapped in device pixels would miss); every drag is a finger.
const SCREENS = [
    { name: '1280x720', width: 1280, height: 720, dpr: 1, mobile: false, taps: 'mouse' },
    { name: 'phone 844x390@3', width: 844, height: 390, dpr: 3, mobile: true, taps: 'touch' },
    { name: 'tablet 1180x820@2', width: 1180, height: 820, dpr: 2, mobile: true, taps: 'mouse' },
];

const results = [];     // {name, ok, detail, seconds}
const tabsSeen = [];    // every tab opened, for the console check
const figures = {};

async function run(name, fn) {
    const t0 = Date.now();
    try {
        await fn();
        results.push({ name, ok: true, seconds: (Date.now() - t0) / 1000 });
        console.log(`ok    ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
    } catch (e) {
        const detail = e && e.message ? e.message : String(e);
        results.push({ name, ok: false, detail, seconds: (Date.now() - t0) / 1000 });
        console.log(`FAIL  ${name}\n      ${detail.replace(/\n/g, '\n      ')}`);
    }
}

// On a failure, what each page of the check showed: a screenshot named in the failure.
async function withScreenshots(name, pages, e) {
    const slug = name.replace(/[^a-z0-9]+/gi, '-').replace(/^-|-$/g, '').toLowerCase();
    const shots = [];
    for (const [i, page] of (await pages()).entries()) {
        const file = path.join(os.tmpdir(), `truckyard-web-${slug}${i ? `-${i}` : ''}.png`);
        if (await page.screenshot({ path: file }).then(() => true, () => false)) shots.push(file);
    }
    if (shots.length && e instanceof Error) e.message += `\n(screen: ${shots.join(', ')})`;
    return e;
}

// A check in a browser context of its own, closed after it.
async function inContext(name, fn) {
    const context = await browser.createBrowserContext();
    try {
        await fn(context);
    } catch (e) {
        throw await withScreenshots(name, () => context.pages(), e);
    } finally {
        await context.close().catch(() => {});
    }
}

async function openTab(context, name, screen = SCREENS[0], extra = {}) {
    const tab = await Tab.open(context, name, { ...screen, ...extra });
    tab.input = screen.taps || 'mouse';
    tabsSeen.push(tab);
    return tab;
}

// The game, started and drawing.
async function startGame(tab, query = '') {
    await tab.goto(`${origin}/${PAGE}${query}`);
    await tab.ready();
    await tab.waitLine(/^(\[info\] )?first frame$/, 30000, "'first frame'");
}

async function audioState(tab) {
    return { device: await tab.call('ty_audio_state', 'number'), music: await tab.call('ty_music_playing', 'number') };
}

// ---- the scenarios, inside the page ----

async function scenario(file, packed) {
    const stem = path.basename(file, '.scn');
    const context = await browser.createBrowserContext();
    try {
        const tab = await openTab(context, `scenario ${stem}${packed ? ' (packed)' : ''}`);
        const script = packed ? encodeURIComponent(packed) : `/scenarios/${encodeURIComponent(file)}`;
        await tab.goto(`${origin}/${PAGE}?script=${script}&headless=1`);
        const done = new RegExp(`^scenario ${stem.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}: (passed|failed)$`);
        // The page answers while the scenario runs: its frames come in slices, not in one go.
        let finished = false;
        const answering = (async () => {
            while (!finished) {
                const answered = await Promise.race([tab.page.evaluate(() => true).catch(() => true), sleep(15000).then(() => false)]);
                if (!answered && !finished) throw new Error('the page did not answer for 15 s while the scenario ran');
                await sleep(1000);
            }
        })();
        const ending = tab.waitLine(done, 300000, `'scenario ${stem}: passed'`);
        ending.catch(() => {});  // when the page stops answering first, its timeout comes later
        const last = await Promise.race([
            ending,
            answering.then(() => new Promise(() => {})),
        ]).finally(() => { finished = true; });
        await sleep(300);  // a second result line would come right after the first
        const ends = tab.lines.filter(l => /^scenario \S+: (passed|failed)$/.test(l));
        if (ends.length !== 1) throw new Error(`the page printed ${ends.length} result lines: ${ends.join(' | ')}`);
        if (!last.endsWith('passed')) {
            const why = tab.lines.filter(l => /^line \d+: |^\s+(expected|found|malformed): /.test(l));
            throw new Error(`${last}\n${(why.length ? why : tab.lines.slice(-8)).join('\n')}`);
        }
        const m = await tab.page.metrics();
        const wasm = await tab.page.evaluate(() => (typeof HEAPU8 !== 'undefined' ? HEAPU8 : Module.HEAPU8)?.buffer.byteLength ?? null)
            .catch(() => null);
        if (!packed) (figures.memory ??= []).push({ stem, heap: m.JSHeapUsedSize, wasm });
    } finally {
        await context.close().catch(() => {});
    }
}

// ---- a child's way through the menu and the carousel, by real input ----

// The page keeps the gestures for the game: no scrolling, zooming or going back by the browser.
async function checkPageProperties(tab, screen) {
    const p = await tab.page.evaluate(() => {
        const c = document.querySelector('#canvas') || document.querySelector('canvas');
        const meta = document.querySelector('meta[name="viewport"]');
        const o = el => getComputedStyle(el).overscrollBehaviorX;
        return {
            canvas: !!c, touchAction: c && getComputedStyle(c).touchAction,
            viewport: meta ? meta.content : null, innerWidth, innerHeight,
            overscroll: [o(document.documentElement), o(document.body)],
        };
    });
    const faults = [];
    if (!p.canvas) faults.push('no canvas on the page');
    if (p.touchAction !== 'none') faults.push(`the canvas has touch-action: ${p.touchAction}`);
    if (!p.viewport || !/user-scalable\s*=\s*(no|0)/.test(p.viewport) || !/width\s*=\s*device-width/.test(p.viewport))
        faults.push(`the viewport meta tag is ${p.viewport === null ? 'missing' : `"${p.viewport}"`}`);
    if (!p.overscroll.includes('none')) faults.push(`overscroll-behavior is ${p.overscroll.join(' / ')}, not none`);
    if (p.innerWidth !== screen.width || p.innerHeight !== screen.height)
        faults.push(`the page is laid out ${p.innerWidth} x ${p.innerHeight} CSS pixels on a ${screen.width} x ${screen.height} screen`);
    if (faults.length) throw new Error(faults.join('; '));
}

async function scrolledOrZoomed(tab) {
    return tab.page.evaluate(() => {
        const v = visualViewport;
        const out = [];
        if (scrollX !== 0 || scrollY !== 0) out.push(`the page scrolled to ${scrollX},${scrollY}`);
        if (Math.abs(v.scale - 1) > 1e-6) out.push(`the page zoomed to ${v.scale}`);
        if (v.offsetLeft !== 0 || v.offsetTop !== 0) out.push(`the view moved to ${v.offsetLeft},${v.offsetTop}`);
        return out.join('; ');
    });
}

// The first run's menu: the sound waits for a touch, the notice's tick is stored, the music
// switch flips once for one tap, and the play button leads through the loading screen.
async function menuToCarousel(tab, { firstRun = true } = {}) {
    if (firstRun) {
        const before = await audioState(tab);
        if (before.device !== 0 || before.music !== 0)
            throw new Error(`before any touch the audio device state is ${before.device} and music ${before.music} (want 0 and 0)`);
        await tab.waitFor('expect active /Canvas/PrivacyPanel true', 10000);
        await tab.tapButton('@MainManager.PrivacyOkBtn');
        await tab.waitFor('expect setting PrivacyPanelShownOnce 1', 3000);
        await tab.check('expect active /Canvas/PrivacyPanel false');
        const until = Date.now() + 3000;
        let now = await audioState(tab);
        while ((now.device !== 1 || now.music !== 1) && Date.now() < until) { await sleep(50); now = await audioState(tab); }
        if (now.device !== 1 || now.music !== 1)
            throw new Error(`after the first ${tab.input === 'touch' ? 'touch' : 'click'} the audio device state is ${now.device} and music ${now.music} (want 1 and 1)`);
    }
    await tab.waitFor('expect active /Canvas/CanvasButtons true', 20000);  // 3 s of game time, slow frames included
    if (firstRun) {
        // One tap on the music switch is one switch: a press arriving twice would flip it back.
        await tab.tapButton('@SettingPanelGernalScript.showSettingsPanel');
        await tab.waitFor('expect interactable /SettingsPanel/SettingsButton true', 3000);
        await tab.waitFor('expect active /SettingsPanel/MaskingImage true', 2000);
        for (const want of ['1', '0']) {
            await tab.tapButton('@SettingPanelGernalScript.BGSoundOnOff');
            await tab.waitFor(`expect setting BGSoundStatusIsOff ${want}`, 2000);
            await sleep(400);
            await tab.check(`expect setting BGSoundStatusIsOff ${want}`);
        }
        await tab.tap('/SettingsPanel/MaskingImage');
        await tab.waitFor('expect active /SettingsPanel/MaskingImage false', 2000);
        await sleep(600);
    }
    await tab.tapButton('@MainManager.loadSelectedScene("2SelectionScene")');
    await tab.waitFor('expect scene 1LoadingScene', 3000);
    await nextThroughLoading(tab, '2SelectionScene');
}

async function nextThroughLoading(tab, scene) {
    await tab.waitFor('expect interactable @LoadingManager.LoadSelectedScene true', 10000);
    await sleep(100);
    await tab.tap('@LoadingManager.LoadSelectedScene');
    await tab.waitFor(`expect scene ${scene}`, 5000);
}

// One turn backwards brings the road roller and its lock to the front; the lock is tapped once
// the turn has ended.
async function tapRoadRollerLock(tab) {
    await tab.waitFor('expect interactable /Canvas/BackwardButton true', 5000);
    await tab.tap('@SelectionManager.changePosBackward');
    await tab.waitFor('expect interactable /Canvas/Trucks/RoadRoller/1 true', 3000);
    await tab.check('expect same /Canvas/Trucks/RoadRoller>TrucksSlots.currentSlot SelectionManager.slotsOfTrucks[1]');
    await tab.waitFor('expect interactable /Canvas/ForwardButton true', 3000);
    await tab.waitStill('/Canvas/Trucks/RoadRoller/1');
    await tab.tapButton('/Canvas/Trucks/RoadRoller/1');
}

// The road roller's lock opens the offer.
async function carouselOffer(tab) {
    await tapRoadRollerLock(tab);
    await tab.waitFor('expect active /Canvas/WatchVideoPanel true', 3000);
    await tab.check('expect field SelectionManager.selectedLock 1');
}

async function playScreen(screen) {
    await inContext(`input ${screen.name}`, async context => {
        const tab = await openTab(context, `input ${screen.name}`, screen);
        await tab.goto(`${origin}/blank.html`);  // somewhere to go back to
        await startGame(tab);
        await checkPageProperties(tab, screen);
        await menuToCarousel(tab);
        for (const said of ['first frame', 'menu ready']) {
            const n = tab.lines.filter(l => l.replace(/^\[info\] /, '') === said).length;
            if (n !== 1) throw new Error(`the page printed '${said}' ${n} times by the carousel (want once)`);
        }
        await carouselOffer(tab);

        // Back to the cement mixer and into its assembling scene, past the advert on entry.
        await tab.tapButton('@SelectionManager.closeVideoPanel');
        await tab.waitFor('expect active /Canvas/WatchVideoPanel false', 2000);
        await tab.waitFor('expect interactable /Canvas/ForwardButton true', 3000);
        await tab.tap('@SelectionManager.changePosFoward');
        await tab.waitFor('expect interactable /Canvas/Trucks/CementMixer true', 3000);
        await tab.tap('/Canvas/Trucks/CementMixer');
        await tab.waitFor('expect scene 1LoadingScene', 3000);
        await nextThroughLoading(tab, '3AssemblingSceneCementMixer');
        await tab.waitFor('expect ad showing interstitial', 3000);
        await tab.tapAt(await tab.pagePoint(CARD_CLOSE.x, CARD_CLOSE.y));
        await tab.waitFor('expect ad showing none', 2000);

        // The drum dragged by a finger from the tray onto its shadow.
        await tab.check('expect field AssemblingManager.counterIncrement 0');
        const from = await tab.objectPoint('/Canvas/Grid/Drum');
        const to = await tab.objectPoint('/TruckHolder/CementMixerTruck/Drum/HintMark');
        await tab.page.evaluate(() => { window.__tyTouches = []; });
        await tab.touchDrag(from, to, 600);
        await tab.waitFor('expect field AssemblingManager.counterIncrement 1', 2000);
        await tab.check('expect exists /Canvas/Drum false');
        await tab.waitFor('expect alpha /TruckHolder/CementMixerTruck/Drum 1', 1000);
        const moved = await scrolledOrZoomed(tab);
        if (moved) throw new Error(`after the drag ${moved}`);
        const touches = await tab.page.evaluate(() => window.__tyTouches);
        const onCanvas = touches.filter(t => t.onCanvas);
        if (onCanvas.length < 3) throw new Error(`only ${onCanvas.length} touch events reached the canvas during the drag`);
        const open = onCanvas.filter(t => t.cancelable && !t.prevented).map(t => t.type);
        if (open.length) throw new Error(`the canvas left the default of ${open.length} touch events (${[...new Set(open)].join(', ')}) to the browser`);

        // A finger swept in from the left edge, as the browser's back gesture starts: the game
        // stays, the page neither scrolls nor zooms.
        const left = await tab.pagePoint(0, 540);
        await tab.touchDrag({ x: 1, y: left.y }, { x: screen.width * 0.7, y: left.y }, 400);
        await sleep(500);
        if (!tab.page.url().includes(`/${PAGE}`)) throw new Error(`a left-to-right swipe went to ${tab.page.url()}`);
        await tab.check('expect scene 3AssemblingSceneCementMixer');
        const after = await scrolledOrZoomed(tab);
        if (after) throw new Error(`after the swipe from the left edge ${after}`);

        // A quick double tap in the sky and two fingers spread apart, as a parent zooms a picture.
        const sky = await tab.pagePoint(960, 60);
        await tab.tapAt(sky, 'touch');
        await sleep(60);
        await tab.tapAt(sky, 'touch');
        const mid = await tab.pagePoint(960, 300);
        await tab.touch('touchStart', [{ x: mid.x - 20, y: mid.y }, { x: mid.x + 20, y: mid.y }]);
        for (let i = 1; i <= 10; ++i) {
            await sleep(25);
            await tab.touch('touchMove', [{ x: mid.x - 20 - 12 * i, y: mid.y }, { x: mid.x + 20 + 12 * i, y: mid.y }]);
        }
        await tab.touch('touchEnd', []);
        await sleep(400);
        const zoomed = await scrolledOrZoomed(tab);
        if (zoomed) throw new Error(`after a double tap and a pinch ${zoomed}`);
        await tab.check('expect scene 3AssemblingSceneCementMixer');
        const f0 = await tab.call('ty_frame_count', 'number');
        await sleep(300);
        if (await tab.call('ty_frame_count', 'number') <= f0) throw new Error('the game stopped drawing after the swipe');
    });
}

// With no network (a phone on a plane): the game plays, and a lock says there is no internet
// instead of offering a video.
async function offline() {
    await inContext('offline', async context => {
        const tab = await openTab(context, 'offline', SCREENS[1]);
        await startGame(tab, '?offline=1');
        await menuToCarousel(tab, { firstRun: true });
        await tapRoadRollerLock(tab);
        await tab.waitFor('expect active /Canvas/NoInternetPanel true', 2000);
        await tab.check('expect active /Canvas/WatchVideoPanel false');
        await tab.waitFor('expect active /Canvas/NoInternetPanel false', 3000);
        await tab.check('expect exists /Canvas/Trucks/RoadRoller/1 true');
    });
}

// ---- settings kept across visits ----

// A fresh profile: the notice confirmed and the road roller unlocked with the rewarded video, by
// taps; then the visit ends: the page closed by the browser's tab close half a second after the
// advert's close, the tab closed the moment the game holds the unlock, the whole browser closed at
// that moment, or the browser's process killed 100 ms after it. A new page on the same profile
// must show no notice and the truck without its lock.
async function keptAcrossVisits(how) {
    let { browser: b, userDataDir } = await launchBrowser(opt.chromium);
    try {
        const context = b.defaultBrowserContext();
        const tab = await openTab(context, `storage (${how}) first visit`, SCREENS[1]);
        await startGame(tab);
        await menuToCarousel(tab);
        await carouselOffer(tab);
        await tab.tapButton('@SelectionManager.showVideo');
        await tab.waitFor('expect ad showing rewarded', 3000);
        await tab.check('expect setting LocksStatus1 absent');
        // The reward is given when the countdown ends, the card still up; the unlock is the
        // moment the game holds the setting, looked for without a pause.
        const until = Date.now() + 60000;
        while (await tab.expect('expect setting LocksStatus1 1') !== '') {
            if (Date.now() > until) throw new Error('expect setting LocksStatus1 1: not so a minute after the video started');
        }
        if (how === 'page closed') {
            await tab.tapAt(await tab.pagePoint(CARD_CLOSE.x, CARD_CLOSE.y));
            await tab.waitFor('expect ad showing none', 2000);
            await tab.waitFor('expect exists /Canvas/Trucks/RoadRoller/1 false', 2000);
            await sleep(500);
            await tab.close();
        } else if (how === 'tab closed at once') {
            // Within 100 ms of the unlock, as a child's quick swipe closes it.
            await sleep(50);
            await tab.close();
        } else if (how === 'browser closed') {
            // A moment after the unlock (the write the page started is IndexedDB's to finish;
            // one started only on page hide is lost this way).
            await sleep(50);
            await b.close();
            b = null;
        } else {
            // Ended by the system 100 ms after the unlock, with no page hide: what survives is what
            // the page had already written to IndexedDB.
            await sleep(100);
            const gone = new Promise(resolve => b.process().once('exit', resolve));
            b.process().kill('SIGKILL');
            await gone;
            b.disconnect();
            b = null;
        }
        if (!b) b = (await launchBrowser(opt.chromium, userDataDir)).browser;
        const again = await openTab(b.defaultBrowserContext(), `storage (${how}) second visit`, SCREENS[1]);
        await startGame(again);
        await again.waitFor('expect scene 0MainScene', 3000);
        await sleep(1000);
        await again.check('expect active /Canvas/PrivacyPanel false');
        await again.check('expect setting PrivacyPanelShownOnce 1');
        await again.check('expect setting LocksStatus1 1');
        await menuToCarousel(again, { firstRun: false });
        await again.check('expect exists /Canvas/Trucks/RoadRoller/1 false');
    } catch (e) {
        throw b ? await withScreenshots(`storage ${how}`, () => b.pages(), e) : e;
    } finally {
        if (b) await b.close().catch(() => {});
        await removeProfile(userDataDir);
    }
}

// Garbage where the settings database should be, put there after the page loaded /data and
// before the game starts: the file is set aside, a fresh one takes the next setting. The page
// keeps what was set on Module before it loaded.
async function damagedStore() {
    await inContext('storage damaged', async context => {
        const tab = await openTab(context, 'storage (damaged)', SCREENS[0], {
            beforeStart: () => {
                window.Module = { rigMark: 'kept' };  // the page must add to this, not replace it
                window.__tyGarbage = 'these bytes are not a database; '.repeat(64);
                window.truckyardBeforeStart = FS => {
                    window.__tyFS = FS;
                    FS.writeFile('/data/settings.db', window.__tyGarbage);
                };
            },
        });
        tab.allowed.push(/^(\[\w+\] )?settings: '\/data\/settings\.db' was damaged or unreadable .*moved it to '.*' and started a fresh file/);
        await startGame(tab);
        if (!(await tab.page.evaluate(() => !!window.__tyFS))) throw new Error('the page never called truckyardBeforeStart(FS)');
        if (await tab.page.evaluate(() => Module.rigMark) !== 'kept') throw new Error('the page replaced the Module object set before it loaded');
        await tab.waitLine(/^(\[\w+\] )?settings: '\/data\/settings\.db' was damaged or unreadable/, 5000, 'saying the store was damaged');
        const files = await tab.page.evaluate(() => {
            const FS = window.__tyFS;
            return FS.readdir('/data').filter(n => n !== '.' && n !== '..').map(n => {
                let same = false;
                try { same = FS.readFile(`/data/${n}`, { encoding: 'utf8' }) === window.__tyGarbage; } catch { /* a folder */ }
                return { n, same };
            });
        });
        const aside = files.filter(f => f.n !== 'settings.db' && f.same);
        if (!aside.length) throw new Error(`no copy of the damaged file set aside in /data: ${files.map(f => f.n).join(', ')}`);
        await tab.waitFor('expect scene 0MainScene', 3000);
        await tab.waitFor('expect active /Canvas/PrivacyPanel true', 5000);
        await tab.tapButton('@MainManager.PrivacyOkBtn');
        await tab.waitFor('expect setting PrivacyPanelShownOnce 1', 3000);
    });
}

// ---- figures ----

// A first visit and a return on one profile, with nothing else running: bytes over the wire,
// the times to the first frame and to the first tappable menu.
async function measureStart() {
    const context = await browser.createBrowserContext();
    try {
        const visit = async (tab, first, into) => {
            await startGame(tab);
            into.frame = (await tab.page.evaluate(() => window.__tyMarks))['first frame'];
            if (first) {
                figures.transfer = await tab.page.evaluate(() => {
                    const all = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
                    return all.map(e => ({ name: e.name.split('/').pop().split('?')[0], transfer: e.transferSize, body: e.decodedBodySize }));
                });
                await tab.waitFor('expect active /Canvas/PrivacyPanel true', 10000);
                await tab.tapButton('@MainManager.PrivacyOkBtn');
            }
            await tab.waitLine(/^(\[info\] )?menu ready$/, 15000, "'menu ready'");
            into.menu = (await tab.page.evaluate(() => window.__tyMarks))['menu ready'];
        };
        const tab = await openTab(context, 'figures');
        await visit(tab, true, figures.first = {});
        await tab.close();
        const back = await openTab(context, 'figures, return');
        await visit(back, false, figures.back = {});
    } finally {
        await context.close().catch(() => {});
    }
}

function mb(n) { return n == null ? 'n/a' : n < 1048576 ? `${(n / 1024).toFixed(1)} kB` : `${(n / 1048576).toFixed(1)} MB`; }
function secs(ms, visit) { return ms != null ? `${(ms / 1000).toFixed(2)} s` : visit ? 'not printed' : 'not measured'; }

async function writeFigures(chromiumVersion) {
    const file = path.join(repo, 'bench/README.md');
    const lines = [];
    const day = new Date().toISOString().slice(0, 10);
    lines.push('## Web', '');
    const built = fs.statSync(path.join(opt.page, 'truckyard.wasm'), { throwIfNoEntry: false })?.mtime.toISOString().slice(0, 16).replace('T', ' ');
    lines.push(`Measured by \`tests/web/run.sh\` on ${day}${built ? ` (the page built ${built} UTC)` : ''}: ${chromiumVersion} headless, WebGL on SwiftShader,`,
        `${os.cpus().length} cores, ${opt.jobs} pages at once, the page served gzipped by the rig's own server on`,
        '127.0.0.1. Each run rewrites this section with what it measured; nothing here is asserted.', '');
    if (figures.transfer) {
        const t = figures.transfer.filter(r => r.transfer > 0 || r.body > 0);
        const total = t.reduce((s, r) => s + r.transfer, 0);
        const body = t.reduce((s, r) => s + r.body, 0);
        lines.push('| Transfer | gzip over the wire | unpacked |', '|---|---|---|');
        for (const r of t) lines.push(`| \`${r.name}\` | ${mb(r.transfer)} | ${mb(r.body)} |`);
        lines.push(`| all | ${mb(total)} | ${mb(body)} |`, '');
    }
    if (figures.first) {
        lines.push('| Start, from the page\'s navigation | first visit | return visit |', '|---|---|---|');
        const f = figures.first, b = figures.back;
        lines.push(`| first frame | ${secs(f.frame, 'frame' in f)} | ${secs(b?.frame, b && 'frame' in b)} |`);
        lines.push(`| 'menu ready' (the page's own line) | ${secs(f.menu, 'menu' in f)} | ${secs(b?.menu, b && 'menu' in b)} |`, '');
    }
    if (figures.memory?.length) {
        const byHeap = [...figures.memory].sort((a, b) => b.heap - a.heap);
        const byWasm = [...figures.memory].sort((a, b) => (b.wasm || 0) - (a.wasm || 0));
        const trip = figures.memory.find(m => m.stem === 'trip');
        lines.push('| Memory at the end of a scenario\'s page | JS heap used | WebAssembly memory |', '|---|---|---|');
        if (trip) lines.push(`| trip (every scene) | ${mb(trip.heap)} | ${mb(trip.wasm)} |`);
        lines.push(`| largest of the ${figures.memory.length} scenarios | ${mb(byHeap[0].heap)} (${byHeap[0].stem}) | ${mb(byWasm[0].wasm)} (${byWasm[0].stem}) |`, '');
    }
    const section = lines.join('\n');
    let text = await fsp.readFile(file, 'utf8');
    const at = text.search(/^## Web\s*$/m);
    if (at < 0) {
        text = text.replace(/\s*$/, '\n\n') + section;
    } else {
        const rest = text.slice(at + 6);
        const next = rest.search(/^## /m);
        text = text.slice(0, at) + section + (next < 0 ? '' : '\n' + rest.slice(next));
    }
    await fsp.writeFile(file, text.endsWith('\n') ? text : text + '\n');
}

// ---- the run ----

async function pool(tasks, jobs) {
    let next = 0;
    const worker = async () => { while (next < tasks.length) await tasks[next++](); };
    await Promise.all(Array.from({ length: Math.min(jobs, tasks.length) }, worker));
}

let browser;
let origin;
let server;
let mainProfile;

async function main() {
    if (!fs.existsSync(path.join(opt.page, PAGE)))
        throw new Error(`no page at ${path.join(opt.page, PAGE)}: build it with cmake --preset web && cmake --build --preset web, or give --page DIR`);
    server = await startServer(opt.page, scenarioDir);
    origin = server.origin;
    const launched = await launchBrowser(opt.chromium);
    browser = launched.browser;
    mainProfile = launched.userDataDir;
    const version = await browser.version();
    console.log(`page ${opt.page}, served at ${origin}; ${version}, ${opt.jobs} pages at once`);

    // The longest scenarios start first so the pages finish together.
    const scns = fs.readdirSync(scenarioDir).filter(f => f.endsWith('.scn'))
        .map(f => ({ f, size: fs.statSync(path.join(scenarioDir, f)).size })).sort((a, b) => b.size - a.size).map(x => x.f);
    // The scenarios first, on the fixed clock; then the real-time play, which would miss its
    // moments on a machine busy with the scenarios' pages.
    const phases = [
        [
            ...scns.map(f => [`scenario ${path.basename(f, '.scn')}`, () => scenario(f)]),
            // The same scenario named as one packed in the content rather than fetched.
            ['scenario loading_screen, packed in the content', () => scenario('loading_screen.scn', 'loading_screen')],
        ],
        [
            ...SCREENS.map(s => [`input at ${s.name}`, () => playScreen(s)]),
            ...['page closed', 'browser process killed'].map(h => [`storage: kept after the ${h}`, () => keptAcrossVisits(h)]),
            ['storage: a damaged store is set aside', damagedStore],
            ['offline: the game plays, a lock says there is no internet', offline],
        ],
        // A visit ended a moment after the unlock races IndexedDB's own commit: these run one at
        // a time, on a machine not busy with other pages, so that what they judge is the page.
        ['tab closed at once', 'browser closed'].map(h => [`storage: kept after the ${h}`, () => keptAcrossVisits(h)]),
    ];
    for (const [i, checks] of phases.entries()) {
        const chosen = checks.filter(([name]) => name.includes(opt.only));
        // The real-time play shares the machine with fewer pages than the scenarios do: its moments
        // are timed by the game's own clock, which slows with the frames.
        await pool(chosen.map(([name, fn]) => () => run(name, fn)), [opt.jobs, Math.min(opt.jobs, 3), 1][i]);
    }
    if (!opt.only || 'figures'.includes(opt.only)) await run('figures: start and transfer', measureStart);

    // Everything every page said, judged at the end.
    await run('console: no warning, error, exception or abort on any page', async () => {
        const bad = tabsSeen.filter(t => t.bad.length).map(t => `${t.name}:\n  ${[...new Set(t.bad)].slice(0, 8).join('\n  ')}`);
        if (bad.length) throw new Error(bad.join('\n'));
    });

    await browser.close().catch(() => {});
    browser = null;
    await server.close();
    server = null;
    if (opt.figures && !opt.only) await writeFigures(version);
}

try {
    await main();
} catch (e) {
    results.push({ name: 'the rig', ok: false, detail: e.message });
    console.log(`FAIL  the rig: ${e.message}`);
    await browser?.close().catch(() => {});
    await server?.close();
}
if (mainProfile) await removeProfile(mainProfile);
const failed = results.filter(r => !r.ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
