// The browser side of the web checks: a static server for the page, Debian's Chromium started
// headless on software GL, and a Tab that plays the game through the DevTools protocol as a
// child's finger or a mouse would, reading the game's state back through its exported functions.
import http from 'node:http';
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

export const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// The game's reference picture: every point the game reports is in it, origin top left.
export const PICTURE_W = 1920;
export const PICTURE_H = 1080;

const MIME = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.scn': 'text/plain; charset=utf-8',
    '.json': 'application/json',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.ico': 'image/x-icon',
    '.css': 'text/css; charset=utf-8',
};
const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.scn', '.json', '.svg', '.css']);

// Serves the page folder at / and the scenarios at /scenarios/ on 127.0.0.1, on a port the
// system picks. Files are gzipped when the browser asks (as a web host would), kept in memory
// once compressed, and never cached by the browser, so every visit fetches what it needs.
// `/blank.html` is a page of the rig's own, a place to have come from for the back gesture.
export async function startServer(pageDir, scenarioDir) {
    const gzipped = new Map();
    const server = http.createServer(async (req, res) => {
        try {
            const url = new URL(req.url, 'http://127.0.0.1');
            const name = decodeURIComponent(url.pathname);
            if (name === '/blank.html') {
                res.writeHead(200, { 'Content-Type': MIME['.html'], 'Cache-Control': 'no-store' });
                res.end('<!doctype html><title>before the game</title><p>before the game</p>');
                return;
            }
            let root = pageDir;
            let rel = name;
            if (name.startsWith('/scenarios/')) {
                root = scenarioDir;
                rel = name.slice('/scenarios'.length);
            }
            const file = path.join(root, path.normalize(rel));
            if (!file.startsWith(path.resolve(root) + path.sep)) throw Object.assign(new Error('outside'), { code: 'ENOENT' });
            const st = await fsp.stat(file);
            if (!st.isFile()) throw Object.assign(new Error('not a file'), { code: 'ENOENT' });
            const ext = path.extname(file);
            const headers = { 'Content-Type': MIME[ext] || 'application/octet-stream', 'Cache-Control': 'no-store' };
            let body;
            if (COMPRESSIBLE.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
                const key = `${file}:${st.mtimeMs}:${st.size}`;
                if (!gzipped.has(key)) gzipped.set(key, zlib.gzipSync(await fsp.readFile(file), { level: 6 }));
                body = gzipped.get(key);
                headers['Content-Encoding'] = 'gzip';
            } else {
                body = await fsp.readFile(file);
            }
            headers['Content-Length'] = body.length;
            res.writeHead(200, headers);
            res.end(req.method === 'HEAD' ? undefined : body);
        } catch (e) {
            res.writeHead(e.code === 'ENOENT' || e.code === 'ENOTDIR' ? 404 : 500, { 'Content-Type': 'text/plain' });
            res.end(String(e.code || e.message));
        }
    });
    await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
    const origin = `http://127.0.0.1:${server.address().port}`;
    return {
        origin,
        close: () => new Promise(resolve => { server.closeAllConnections?.(); server.close(resolve); }),
    };
}

const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;

// Debian's Chromium, headless, with WebGL on SwiftShader, nothing fetched in the background
// and its own profile folder (made fresh unless one is given, to open a profile again).
export async function launchBrowser(executablePath, profileDir) {
    const userDataDir = profileDir || await fsp.mkdtemp(path.join(os.tmpdir(), 'truckyard-web-profile-'));
    const args = [
        '--use-angle=swiftshader',
        '--enable-unsafe-swiftshader',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-default-apps',
        '--disable-sync',
        '--disable-domain-reliability',
        '--disable-client-side-phishing-detection',
        '--no-default-browser-check',
        '--no-first-run',
        '--no-pings',
        '--metrics-recording-only',
        '--disable-features=Translate,MediaRouter,OptimizationHints,AutofillServerCommunication',
        '--disable-background-timer-throttling',
        '--disable-renderer-backgrounding',
        '--disable-backgrounding-occluded-windows',
    ];
    if (isRoot) args.push('--no-sandbox');
    const browser = await puppeteer.launch({
        executablePath,
        headless: true,
        userDataDir,
        args,
        // Debian's chromium is a shell wrapper that may print to stderr before the browser starts.
        dumpio: false,
        protocolTimeout: 120000,
    });
    return { browser, userDataDir };
}

export async function removeProfile(dir) {
    await fsp.rm(dir, { recursive: true, force: true, maxRetries: 3 });
}

// What counts as the page misbehaving on its console: warnings, errors, an uncaught exception
// or an abort of the runtime. The game's own info lines come as plain logs.
// One line is the browser's, not the page's: Chromium's deprecation notice for the Web Audio
// node that SDL 2.26's browser audio output is built on (the only output that SDL has there).
const BROWSER_NOTICES = [/^The ScriptProcessorNode is deprecated\. Use AudioWorkletNode instead\./];

function isBadLine(type, text) {
    if (BROWSER_NOTICES.some(re => re.test(text))) return false;
    if (type === 'error' || type === 'warn' || type === 'warning' || type === 'assert') return true;
    return /\babort(ed)?\b|uncaught|RuntimeError|unreachable executed/i.test(text);
}

// Set on every document before its own scripts run: remembers when the page said `first frame`
// and `menu ready`, and which touch events reached the canvas with their default prevented.
function pageProbe() {
    window.__tyMarks = {};
    window.__tyTouches = [];
    const mark = line => {
        const text = line.replace(/^\[info\] /, '');
        if ((text === 'first frame' || text === 'menu ready') && !(text in window.__tyMarks))
            window.__tyMarks[text] = performance.now();
    };
    for (const level of ['log', 'info']) {
        const orig = console[level].bind(console);
        console[level] = (...a) => { if (a.length === 1 && typeof a[0] === 'string') mark(a[0]); return orig(...a); };
    }
    // The window sees a touch event last (bubbling): by then the canvas has had its say.
    for (const type of ['touchstart', 'touchmove', 'touchend']) {
        window.addEventListener(type, e => {
            window.__tyTouches.push({ type, onCanvas: e.target instanceof HTMLCanvasElement,
                cancelable: e.cancelable, prevented: e.defaultPrevented });
        }, { passive: true });
    }
}

export class Tab {
    constructor(page, name) {
        this.page = page;
        this.name = name;
        this.lines = [];      // every console line, in order
        this.bad = [];        // the lines that break the clean-console rule
        this.allowed = [];    // patterns of lines this tab may print despite their level
        this.cdp = null;
        this.input = 'mouse';
        page.on('console', msg => {
            const type = msg.type();
            const text = msg.text();
            this.lines.push(text);
            if (isBadLine(type, text) && !this.allowed.some(re => re.test(text))) this.bad.push(`${type}: ${text}`);
            for (const w of this.waiters) if (w.re.test(text)) w.resolve(text);
        });
        page.on('pageerror', err => this.bad.push(`uncaught: ${err.message || err}`));
        page.on('error', err => this.bad.push(`page crashed: ${err.message || err}`));
        page.on('requestfailed', req => {
            // A request the closing page abandons is not the page's fault.
            if (!this.closing) this.bad.push(`request failed: ${req.url()} ${req.failure()?.errorText || ''}`);
        });
        page.on('response', res => {
            if (res.status() >= 400) this.bad.push(`HTTP ${res.status()}: ${res.url()}`);
        });
        this.waiters = new Set();
    }

    // A new page in the browser context with the given screen: CSS size, device pixel ratio,
    // and whether it is a phone or tablet (touch, a mobile viewport).
    static async open(context, name, { width = 1280, height = 720, dpr = 1, mobile = false, touch = true, beforeStart } = {}) {
        const page = await context.newPage();
        const tab = new Tab(page, name);
        await page.evaluateOnNewDocument(pageProbe);
        if (beforeStart) await page.evaluateOnNewDocument(beforeStart);
        await page.setViewport({ width, height, deviceScaleFactor: dpr, isMobile: mobile, hasTouch: touch });
        tab.cdp = await page.createCDPSession();
        return tab;
    }

    async goto(url) {
        await this.page.goto(url, { waitUntil: 'load', timeout: 60000 });
    }

    // Resolves with the first console line (already printed or to come) that matches.
    waitLine(re, ms, what = String(re)) {
        const seen = this.lines.find(l => re.test(l));
        if (seen !== undefined) return Promise.resolve(seen);
        return new Promise((resolve, reject) => {
            const w = { re, resolve: text => { clearTimeout(timer); this.waiters.delete(w); resolve(text); } };
            const timer = setTimeout(() => {
                this.waiters.delete(w);
                reject(new Error(`no console line ${what} within ${ms / 1000} s; last lines:\n    ${this.lines.slice(-6).join('\n    ')}`));
            }, ms);
            this.waiters.add(w);
        });
    }

    // The game's exported functions, once the runtime is up.
    async ready(ms = 60000) {
        await this.page.waitForFunction(
            () => typeof Module !== 'undefined' && typeof Module.ccall === 'function' && Module.calledRun === true,
            { timeout: ms, polling: 50 });
    }

    async call(fn, ret, ...args) {
        const r = await this.page.evaluate((f, r, a) => {
            const v = Module.ccall(f, r, a.map(x => typeof x === 'number' ? 'number' : 'string'), a);
            return v && typeof v.then === 'function' ? { pending: true } : { v };
        }, fn, ret, args);
        // Module.ccall hands back a promise when the game's main is suspended (Asyncify).
        if (r.pending) throw new Error(`Module.ccall('${fn}') gave a promise, not its value: the game's main loop was suspended`);
        return r.v;
    }

    // "" when the expectation holds now, else what the game says it found.
    expect(line) {
        return this.call('ty_expect', 'string', line);
    }

    async check(line) {
        const r = await this.expect(line);
        if (r !== '') throw new Error(`${line}: ${r}`);
    }

    // Polls an expectation until it holds; the game runs in real time here.
    async waitFor(line, ms = 5000) {
        const until = Date.now() + ms;
        let last = '';
        for (;;) {
            last = await this.expect(line);
            if (last === '') return;
            if (Date.now() > until) throw new Error(`${line}: still not so after ${ms / 1000} s: ${last}`);
            await sleep(30);
        }
    }

    // The object's tap point in page (CSS) pixels: the game's picture point mapped through the
    // canvas's place on the page and the 16:9 picture letterboxed inside it.
    async pagePoint(px, py) {
        const r = await this.page.evaluate(() => {
            const c = document.querySelector('#canvas') || document.querySelector('canvas');
            const b = c.getBoundingClientRect();
            return { l: b.left, t: b.top, w: b.width, h: b.height };
        });
        const s = Math.min(r.w / PICTURE_W, r.h / PICTURE_H);
        return { x: r.l + (r.w - PICTURE_W * s) / 2 + px * s, y: r.t + (r.h - PICTURE_H * s) / 2 + py * s };
    }

    async objectPoint(ref, ms = 5000) {
        const until = Date.now() + ms;
        for (;;) {
            const p = await this.call('ty_object_point', 'string', ref);
            if (p) {
                const [x, y] = p.trim().split(/\s+/).map(Number);
                if (!Number.isFinite(x) || !Number.isFinite(y)) throw new Error(`ty_object_point(${ref}) gave "${p}"`);
                return this.pagePoint(x, y);
            }
            if (Date.now() > until) throw new Error(`${ref}: no such object on screen after ${ms / 1000} s`);
            await sleep(30);
        }
    }

    async touch(type, points) {
        await this.cdp.send('Input.dispatchTouchEvent', {
            type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: i + 1, radiusX: 6, radiusY: 6, force: 1 })),
        });
    }

    async mouse(type, p, buttons) {
        await this.cdp.send('Input.dispatchMouseEvent', {
            type, x: p.x, y: p.y, button: type === 'mouseMoved' && !buttons ? 'none' : 'left',
            buttons, clickCount: type === 'mouseMoved' ? 0 : 1, pointerType: 'mouse',
        });
    }

    // A tap as a child makes it: down, a moment (about five frames), up.
    async tapAt(p, how = this.input) {
        if (how === 'touch') {
            await this.touch('touchStart', [p]);
            await sleep(80);
            await this.touch('touchEnd', []);
        } else {
            await this.mouse('mouseMoved', p, 0);
            await this.mouse('mousePressed', p, 1);
            await sleep(80);
            await this.mouse('mouseReleased', p, 0);
        }
    }

    async tap(ref, how = this.input) {
        await this.tapAt(await this.objectPoint(ref), how);
    }

    // Waits until the object stands still on the screen (the carousel's turn is over), so that a
    // tap lands where the object is, not where it was a frame ago.
    async waitStill(ref, ms = 5000) {
        const until = Date.now() + ms;
        let last = null;
        let same = 0;
        for (;;) {
            const p = await this.call('ty_object_point', 'string', ref);
            same = p && p === last ? same + 1 : 0;
            if (same >= 3) return;
            last = p;
            if (Date.now() > until) throw new Error(`${ref}: still moving after ${ms / 1000} s`);
            await sleep(100);
        }
    }

    // A button, tapped once it can be pressed.
    async tapButton(ref, how = this.input) {
        await this.waitFor(`expect interactable ${ref} true`, 5000);
        await this.tap(ref, how);
    }

    // A finger put down, moved in small steps over `ms`, held a moment, lifted.
    async touchDrag(from, to, ms = 600) {
        const steps = Math.max(2, Math.round(ms / 25));
        await this.touch('touchStart', [from]);
        await sleep(60);
        for (let i = 1; i <= steps; ++i) {
            const t = i / steps;
            await this.touch('touchMove', [{ x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t }]);
            await sleep(ms / steps);
        }
        await sleep(200);
        await this.touch('touchEnd', []);
    }

    async close() {
        this.closing = true;
        await this.page.close({ runBeforeUnload: false }).catch(() => {});
    }
}
