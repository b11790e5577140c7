// Shared pieces of the browser tests: the calculator's server started on a
// free loopback port and stopped by its process id, a headless Chromium
// with a fresh profile that reaches nothing but that server, and readers of
// the page and of the report lines.
//
// Environment:
//   PL_BUILD_DIR  build folder (default "build-tests", relative to the repository root)
//   PL_SERVER     server binary (default <PL_BUILD_DIR>/server/pricelevels-server)
//   PL_CHROMIUM   browser binary (default the first chromium on PATH)

import { accessSync, constants, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { chromium } from 'playwright-core';

import { buildDir, startServer as startServerProcess } from '../support/server.mjs';

export { buildDir, repoRoot, serverPath } from '../support/server.mjs';
export const artifactsDir = path.join(buildDir, 'artifacts');

export function artifactPath(name) {
    mkdirSync(artifactsDir, { recursive: true });
    return path.join(artifactsDir, name);
}

// ---- The server

// Starts the server on a free port of 127.0.0.1 (tests/support/server.mjs)
// and adds the address the browser opens. extraArgs go on its command line;
// env is added to the environment.
export async function startServer({ extraArgs = [], env = {} } = {}) {
    const server = await startServerProcess({ args: extraArgs, env });
    return { ...server, url: `http://127.0.0.1:${server.port}` };  // no trailing slash
}

// ---- The browser

function findOnPath(names) {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
        if (!dir) continue;
        for (const name of names) {
            const candidate = path.join(dir, name);
            try {
                accessSync(candidate, constants.X_OK);
                return candidate;
            } catch {
                // not here
            }
        }
    }
    return null;
}

export function chromiumPath() {
    const p = process.env.PL_CHROMIUM || findOnPath(['chromium', 'chromium-browser']);
    if (!p) throw new Error('no chromium on PATH; install it or set PL_CHROMIUM');
    return p;
}

export const chromiumFlags = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
];

// Starts Chromium with a fresh profile folder. The browser answers every
// request outside the server's origin itself (the page never leaves the
// machine): `stubs` maps such an address to the HTML served for it; all
// other outside addresses are aborted. Returns the browser context and a
// close() that ends the browser and removes the profile.
export async function startBrowser(serverUrl, { timezoneId, stubs = {} } = {}) {
    const profile = mkdtempSync(path.join(tmpdir(), 'pl-chromium-'));
    let context;
    try {
        context = await chromium.launchPersistentContext(profile, {
            executablePath: chromiumPath(),
            headless: true,
            // The sandbox stays on unless we run as root, where Chromium
            // refuses to start with it (Playwright adds --no-sandbox then).
            chromiumSandbox: process.getuid?.() !== 0,
            args: chromiumFlags,
            // Scroll bars are drawn, as a visitor sees them (the report box
            // always shows both).
            ignoreDefaultArgs: ['--hide-scrollbars'],
            viewport: { width: 800, height: 760 },
            locale: 'en-US',
            timezoneId,
            acceptDownloads: false,
        });
    } catch (e) {
        rmSync(profile, { recursive: true, force: true });
        throw e;
    }
    const origin = new URL(serverUrl).origin;
    const outside = [];
    // Every report of the pages' content security policy: the browser's
    // event in each document, and its message on the console.
    const violations = [];
    await context.exposeBinding('plReportViolation', (_, text) => { violations.push(text); });
    await context.addInitScript(() => {
        document.addEventListener('securitypolicyviolation', (e) => {
            window.plReportViolation(`${e.violatedDirective} ${e.blockedURI} ${e.sample}`);
        });
    });
    const watchConsole = (page) => page.on('console', (m) => {
        if (/Content Security Policy/i.test(m.text())) violations.push(m.text());
    });
    context.pages().forEach(watchConsole);
    context.on('page', watchConsole);
    await context.route('**/*', (route) => {
        const u = route.request().url();
        if (new URL(u).origin === origin) return route.continue();
        outside.push(u);
        if (Object.hasOwn(stubs, u))
            return route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: stubs[u] });
        return route.abort('blockedbyclient');
    });
    return {
        context,
        outside,   // every outside address the pages asked for
        violations,  // every content security policy violation reported
        async close() {
            try {
                await context.close();
            } finally {
                rmSync(profile, { recursive: true, force: true });
            }
        },
    };
}

// A page of the context: the first (blank) one of a new persistent context,
// else a new one.
export async function freshPage(context) {
    const blank = context.pages().find((p) => p.url() === 'about:blank');
    return blank ?? context.newPage();
}

// ---- The page

// The session's page address: /EXEC/<page number>/<32 hex digits>.
export const sessionPagePattern = /^\/EXEC\/(\d+)\/([0-9a-f]{32})$/;

export async function formAction(page) {
    const action = await page.getAttribute('form', 'action');
    const m = sessionPagePattern.exec(action ?? '');
    if (!m) throw new Error(`form action is not a session page: ${action}`);
    return { action, pageNumber: Number(m[1]), sessionId: m[2] };
}

export async function comboState(page, id) {
    return page.$eval(`#${id}`, (s) => ({
        index: s.selectedIndex,
        text: s.selectedIndex >= 0 ? s.options[s.selectedIndex].text : null,
        items: [...s.options].map((o) => o.text),
        values: [...s.options].map((o) => o.value),
    }));
}

export async function memoLines(page) {
    const text = await page.inputValue('#IWMemo1');
    return text === '' ? [] : text.split('\n');
}

// A fixed moment for the tests that read a report (the page's own default is
// the server's clock): 2026 December 21, 9:30 AM at 1 hour east. Levels
// then lie within 1 of 2000 and within 2 of 1000 and of 1000.5.
export const FixedMoment = {
    IWEdit4: '2026', IWComboBox1: 'Dec', IWEdit2: '21', IWEdit3: '9:30', IWComboBox8: 'AM',
    IWEdit7: '1', IWComboBox14: 'E',
};

// Fills the inputs named in `fields` (control name -> text, item text or
// true/false for a box) the way a visitor does, then presses "Calculate!"
// and waits for the new page.
export async function fillForm(page, fields) {
    for (const [name, value] of Object.entries(fields)) {
        const kind = await page.$eval(`#${name}`, (e) => e.tagName + ':' + (e.type || ''));
        if (kind === 'SELECT:select-one') {
            await page.selectOption(`#${name}`, { label: value });
        } else if (kind === 'INPUT:checkbox') {
            await page.setChecked(`#${name}`, value);
        } else {
            await page.fill(`#${name}`, value);
        }
    }
}

export async function pressCalculate(page) {
    const [response] = await Promise.all([
        page.waitForNavigation({ waitUntil: 'load' }),
        page.click('#IWButton1'),
    ]);
    return response;
}

// ---- The report

export const PriceScaleLabels = [
    { label: '', divisor: 1.0 },
    { label: '100 x ', divisor: 0.01 },
    { label: '10 x', divisor: 0.1 },
    { label: '0.1 x ', divisor: 10.0 },
    { label: '0.01 x ', divisor: 100.0 },
    { label: '0.001 x', divisor: 1000.0 },
];
export const HarmonicMultipliers = [1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 24];
export const GeoNames = ['Sun', 'Moon', 'Mercury', 'Venus', 'Mars', 'Jupiter', 'Saturn', 'Uranus',
    'Neptune', 'Pluto', 'Eclipse', 'New Moon', 'North Node', 'White Moon'];
export const HelioNames = GeoNames.slice(2, 10);
export const DeclinationNames = GeoNames.slice(0, 10);

// Decimals of a printed level: 5 below 0.1 in magnitude, 4 below 10, else 2.
export function levelDecimals(x) {
    const a = Math.abs(x);
    return a < 0.1 ? 5 : a < 10 ? 4 : 2;
}

// Reads one level line into its parts, or returns null when it has none of
// the report's shapes. Longer labels are tried first ("100 x " before "10 x").
export function parseLevelLine(line) {
    const byLength = [...PriceScaleLabels].sort((a, b) => b.label.length - a.label.length);
    for (const scale of byLength) {
        if (!line.startsWith(scale.label)) continue;
        const rest = line.slice(scale.label.length);
        const multiplier = scale.label === '' ? '(?:(\\d+) x )?' : '(?:  (\\d+) x )?';
        const m = new RegExp(`^${multiplier}\\(([^()]+)\\)( helio| declination)? = (-?\\d+\\.\\d+)\\$$`).exec(rest);
        if (!m) continue;
        const names = m[2].split(' - ');
        if (names.length > 2) continue;
        const h = m[1] === undefined ? 1 : Number(m[1]);
        if (m[1] !== undefined && h === 1) continue; // h = 1 is written without a multiplier
        return {
            line,
            label: scale.label,
            divisor: scale.divisor,
            h,
            names,
            pass: m[3] === ' helio' ? 'helio' : m[3] === ' declination' ? 'declination' : 'geo',
            levelText: m[4],
            level: Number(m[4]),
        };
    }
    return null;
}

export async function screenshot(page, name) {
    const file = artifactPath(name);
    await page.screenshot({ path: file, fullPage: true });
    return file;
}
