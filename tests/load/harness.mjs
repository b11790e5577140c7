// Shared pieces of the load and fault tests: the calculator's server (from
// tests/support/server.mjs), plain HTTP requests with a bound on their time,
// the calculator's form as a post body, readers of the page (form address,
// report lines, field values), and the server process's resident memory.
// Node built-ins only.

import { readFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';

import { sleep } from '../support/server.mjs';

export {
    buildDir, modulePath, repoRoot, serverPath, sleep, spawnServer, startServer, testServerPath,
    waitForOutput,
} from '../support/server.mjs';

// A user agent that the calculator accepts (a Gecko browser).
export const BrowserAgent =
    'Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0';

// Fixed texts of the server.
export const MaxConnectionsText =
    'Maximum number of concurrent connections exceeded.  Please try again later';
export const SessionNotFoundText = 'Session not found. Session may have expired.';
export const TooManySessionsText =
    'The server has reached its limit of open sessions. Please try again later.';
export const UnsupportedBrowserText = 'Your browser is not supported. Supported browsers:';
export const NoFitsText = 'No fits, try to increase the Range';
// The host's refusal of a request that comes while it stops.
export const StoppingText = 'The server is stopping. Please try again later.';
// The host's refusal of a request while its answers in flight fill their
// memory.
export const BusyText = 'The server is busy. Please try again later.';

// ---- Requests

// One HTTP request on a connection of its own (or of the given agent), from
// localAddress (another loopback address stands for another client).
// Resolves to { status, headers, body (Buffer), text (latin1, byte for
// byte) }; rejects on a connection error or after timeoutMs.
export function request(port, { method = 'GET', path: p = '/', headers = {}, body,
                                agent = false, localAddress, timeoutMs = 30000 } = {}) {
    return new Promise((resolve, reject) => {
        const options = { host: '127.0.0.1', port, method, path: p, headers, agent };
        if (localAddress) options.localAddress = localAddress;
        const req = http.request(options, (res) => {
            const chunks = [];
            res.on('data', (c) => chunks.push(c));
            res.on('end', () => {
                clearTimeout(timer);
                const buf = Buffer.concat(chunks);
                resolve({ status: res.statusCode, headers: res.headers, body: buf,
                          text: buf.toString('latin1') });
            });
            res.on('error', (e) => { clearTimeout(timer); reject(e); });
        });
        const timer = setTimeout(() => {
            req.destroy(new Error(`${method} ${p}: no answer within ${timeoutMs} ms`));
        }, timeoutMs);
        req.on('error', (e) => { clearTimeout(timer); reject(e); });
        if (body !== undefined) req.end(body); else req.end();
    });
}

// Sends raw bytes on a new connection (from localAddress, another loopback
// address standing for another client) and collects what comes back until
// the server closes the connection or closeAfterMs has passed. Resolves to
// { data (latin1 text), closedByServer, ms }.
export function rawExchange(port, bytes, { closeAfterMs = 3000, localAddress } = {}) {
    return new Promise((resolve) => {
        const t0 = Date.now();
        const socket = net.connect({ port, host: '127.0.0.1', localAddress });
        let data = '';
        let closedByServer = true;
        socket.on('data', (d) => { data += d.toString('latin1'); });
        socket.on('error', () => {});
        socket.on('close', () => {
            clearTimeout(timer);
            resolve({ data, closedByServer, ms: Date.now() - t0 });
        });
        const timer = setTimeout(() => { closedByServer = false; socket.destroy(); }, closeAfterMs);
        socket.write(bytes);
    });
}

// ---- The calculator's page

export const formHeaders = {
    'User-Agent': BrowserAgent,
    'Content-Type': 'application/x-www-form-urlencoded',
};

// A session identifier: 32 hexadecimal digits, and the route of a server
// started with --route.
const SessionID = '[0-9a-f]{32}(?:\\.[A-Za-z0-9_-]{1,32})?';

// GET / : starts a session (from localAddress, another loopback address
// standing for another client). Resolves to the session's page address
// ("/EXEC/1/<id>").
export async function startSession(port, { agent = false, timeoutMs, localAddress } = {}) {
    const r = await request(port, { path: '/', headers: { 'User-Agent': BrowserAgent }, agent,
                                    timeoutMs, localAddress });
    if (r.status !== 302 || !new RegExp(`^/EXEC/1/${SessionID}$`).test(r.headers.location ?? '')) {
        throw new Error(`GET / gave ${r.status} (location ${r.headers.location}): ${r.text.slice(0, 300)}`);
    }
    return r.headers.location;
}

// The inputs of a click, as the page posts them: a checkbox is posted only
// when checked; the button's field names the submitting control.
export const defaultInputs = {
    price: '1000', range: '2', year: '2006', month: 0, day: '1', time: '9:00', pm: 0,
    zone: '5', west: 1, helio: true, declination: false, mode: 1, sort: 1,
};

export function clickBody(inputs = {}) {
    const v = { ...defaultInputs, ...inputs };
    const fields = [
        ['IWEdit2', v.day], ['IWComboBox1', String(v.month)], ['IWEdit3', v.time],
        ['IWEdit4', v.year], ['IWComboBox8', String(v.pm)], ['IWEdit7', v.zone],
        ['IWComboBox14', String(v.west)], ['IWEdit1', v.price], ['IWEdit5', v.range],
    ];
    if (v.helio) fields.push(['IWCheckBox1', 'on']);
    if (v.declination) fields.push(['IWCheckBox2', 'on']);
    fields.push(['IWComboBox2', String(v.mode)], ['IWComboBox3', String(v.sort)],
                ['IWButton1', 'Calculate!']);
    return new URLSearchParams(fields).toString();
}

function htmlUnescape(s) {
    return s.replace(/&(amp|lt|gt|quot|#39);/g, (m, e) =>
        ({ amp: '&', lt: '<', gt: '>', quot: '"', '#39': "'" })[e]);
}

// The address the page's form posts to, or null when the text is no page.
export function formAction(text) {
    const m = new RegExp(`<form method="post" action="(/EXEC/\\d+/${SessionID})"`).exec(text);
    return m ? m[1] : null;
}

// The text of the report box (IWMemo1), unescaped; null when the page has
// none. Lines are separated by "\n".
export function reportText(text) {
    const m = /<textarea id="IWMemo1"[^>]*>\n([^]*?)<\/textarea>/.exec(text);
    return m ? htmlUnescape(m[1]) : null;
}

// The value attribute of the text input named name, unescaped.
export function inputValue(text, name) {
    const m = new RegExp(`<input type="text" name="${name}" id="${name}" value="([^"]*)"`).exec(text);
    return m ? htmlUnescape(m[1]) : null;
}

// Posts a click to the session page `action` (headers are added to the
// form's; from localAddress, as request). Resolves to { response,
// action (the page's next address), report }; fails unless the answer is the
// session's page (status 200, same session, next page number).
export async function click(port, action, inputs,
                            { agent = false, body, headers = {}, timeoutMs, localAddress } = {}) {
    const response = await request(port, {
        method: 'POST', path: action, headers: { ...formHeaders, ...headers },
        body: body ?? clickBody(inputs), agent, timeoutMs, localAddress,
    });
    const next = formAction(response.text);
    const report = reportText(response.text);
    const session = action.split('/')[3];
    if (response.status !== 200 || next === null || next.split('/')[3] !== session || report === null) {
        throw new Error(`click on ${action} gave ${response.status}: ${response.text.slice(0, 300)}`);
    }
    return { response, action: next, report };
}

// ---- The server process

// The number of requests a server run with --test-hold-responses has held
// so far (it prints a line for each).
export function heldCount(server) {
    return server.output().stdout.split('pricelevels-server: holding a response\n').length - 1;
}

// Resident memory of a process, in KiB.
export function residentKiB(pid) {
    const m = /^VmRSS:\s+(\d+) kB$/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    if (!m) throw new Error(`no VmRSS in /proc/${pid}/status`);
    return Number(m[1]);
}

// Resident memory once it has settled (freed memory may go back to the
// system a little later): the least of the samples over about a second.
export async function settledKiB(pid) {
    let least = residentKiB(pid);
    for (let i = 0; i < 10; ++i) {
        await sleep(100);
        least = Math.min(least, residentKiB(pid));
    }
    return least;
}

// Waits until the sessions of the page addresses `actions` have expired:
// the session timeout (minutes) and a sweep interval (seconds) pass, then
// every address must answer that its session is gone (an answer that does
// not renew a session). Fails otherwise.
export async function awaitExpiry(port, actions, timeoutMinutes, sweepSeconds) {
    await sleep(timeoutMinutes * 60000 + sweepSeconds * 1000 + 1500);
    const alive = await runLimited(actions.length, 32, async (s) => {
        const r = await request(port, { path: actions[s] });
        return !(r.status === 404 && r.text.includes(SessionNotFoundText));
    });
    if (alive.some(Boolean))
        throw new Error(`${alive.filter(Boolean).length} of ${actions.length} sessions have not expired`);
}

// Runs task(i) for i = 0..count-1 with at most `limit` running at once.
// Resolves to the results in the order of i; the first failure rejects.
export async function runLimited(count, limit, task) {
    const results = new Array(count);
    let next = 0;
    async function lane() {
        while (next < count) {
            const i = next++;
            results[i] = await task(i);
        }
    }
    await Promise.all(Array.from({ length: Math.min(limit, count) }, lane));
    return results;
}
