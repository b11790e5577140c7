// Shared pieces of the load and fault tests: the calculator's server started
// on a free port of 127.0.0.1 and stopped by SIGTERM to its own process id,
// plain HTTP requests with a bound on their time, the calculator's form as a
// post body, readers of the page (form address, report lines, field values),
// and the server process's resident memory. Node built-ins only.
//
// Environment:
//   PL_BUILD_DIR  build folder (default "build", relative to the repository root)
//   PL_SERVER     server binary (default <PL_BUILD_DIR>/server/pricelevels-server)

import { spawn } from 'node:child_process';
import { accessSync, constants, readFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

function fromRoot(p) {
    return path.isAbsolute(p) ? p : path.join(repoRoot, p);
}

export const buildDir = fromRoot(process.env.PL_BUILD_DIR || 'build');
export const serverPath = fromRoot(
    process.env.PL_SERVER || path.join(buildDir, 'server', 'pricelevels-server'));
// The module the server loads from its own folder.
export const modulePath = path.join(path.dirname(serverPath), 'libpricelevels.so');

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

export function sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

// ---- The server

// Servers started by this process and not yet stopped; killed when the test
// process ends early, so that no server outlives its test.
const liveServers = new Set();
process.on('exit', () => {
    for (const pid of liveServers) {
        try {
            process.kill(pid, 'SIGKILL');
        } catch {
            // already gone
        }
    }
});
for (const signal of ['SIGINT', 'SIGTERM']) {
    process.on(signal, () => process.exit(128 + (signal === 'SIGINT' ? 2 : 15)));
}

// Spawns a server binary with args (env is added to the environment) and
// collects its output. Resolves, for a
// server that starts, to { serving: true, port, ... } once it has printed its
// address, and for one that ends first to { serving: false, code, signal, ... }.
// Either way within timeoutMs, else rejects (after killing the process).
export async function spawnServer({ binary = serverPath, args = [], cwd, env, timeoutMs = 20000 } = {}) {
    accessSync(binary, constants.X_OK);
    const child = spawn(binary, ['--port', '0', '--bind', '127.0.0.1', ...args], {
        cwd,
        env: env ? { ...process.env, ...env } : process.env,
        stdio: ['ignore', 'pipe', 'pipe'],
    });
    liveServers.add(child.pid);
    let stdout = '';
    let stderr = '';
    child.stdout.setEncoding('utf8');
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (s) => { stderr += s; });
    const exited = new Promise((resolve) => {
        child.on('exit', (code, signal) => {
            liveServers.delete(child.pid);
            resolve({ code, signal });
        });
    });
    const output = () => ({ stdout, stderr });

    const server = {
        pid: child.pid,
        output,
        exited,
        // Sends SIGTERM and waits for the end (SIGKILL after 10 s, which
        // fails the call). Resolves to { code, signal }.
        async stop() {
            if (child.exitCode !== null || child.signalCode !== null) return exited;
            process.kill(child.pid, 'SIGTERM');
            let timer;
            const late = new Promise((resolve) => { timer = setTimeout(() => resolve(null), 10000); });
            const result = await Promise.race([exited, late]);
            clearTimeout(timer);
            if (result === null) {
                process.kill(child.pid, 'SIGKILL');
                await exited;
                throw new Error(`server ${child.pid} did not stop within 10 s of SIGTERM`);
            }
            return result;
        },
    };

    return new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
            process.kill(child.pid, 'SIGKILL');
            reject(new Error(`server neither served nor ended within ${timeoutMs} ms; ` +
                             `stdout: ${stdout} stderr: ${stderr}`));
        }, timeoutMs);
        child.stdout.on('data', (s) => {
            stdout += s;
            const m = /serving http:\/\/127\.0\.0\.1:(\d+)\//.exec(stdout);
            if (m) {
                clearTimeout(timer);
                resolve({ ...server, serving: true, port: Number(m[1]) });
            }
        });
        child.on('error', (e) => { clearTimeout(timer); reject(e); });
        exited.then(async ({ code, signal }) => {
            clearTimeout(timer);
            // Let the pipes deliver the last output.
            await sleep(50);
            resolve({ ...server, serving: false, code, signal });
        });
    });
}

// Waits until done() holds (checked every 10 ms), e.g. a line of the server
// on its stdout; fails after limitMs naming what was awaited.
export async function waitForOutput(server, done, limitMs, what) {
    const t0 = Date.now();
    while (!done()) {
        if (Date.now() - t0 > limitMs) {
            throw new Error(`no ${what} within ${limitMs} ms; stdout: ${server.output().stdout}`);
        }
        await sleep(10);
    }
}

// Starts the server and fails unless it serves.
export async function startServer(options = {}) {
    const server = await spawnServer(options);
    if (!server.serving) {
        throw new Error(`server ended before serving (code ${server.code}, signal ${server.signal}); ` +
                        `stderr: ${server.output().stderr}`);
    }
    return server;
}

// ---- Requests

// One HTTP request on a connection of its own (or of the given agent).
// Resolves to { status, headers, body (Buffer), text (latin1, byte for
// byte) }; rejects on a connection error or after timeoutMs.
export function request(port, { method = 'GET', path: p = '/', headers = {}, body,
                                agent = false, timeoutMs = 30000 } = {}) {
    return new Promise((resolve, reject) => {
        const req = http.request({ host: '127.0.0.1', port, method, path: p, headers, agent }, (res) => {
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

// Sends raw bytes on a new connection and collects what comes back until the
// server closes the connection or closeAfterMs has passed. Resolves to
// { data (latin1 text), closedByServer, ms }.
export function rawExchange(port, bytes, { closeAfterMs = 3000 } = {}) {
    return new Promise((resolve) => {
        const t0 = Date.now();
        const socket = net.connect(port, '127.0.0.1');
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

// GET / : starts a session. Resolves to the session's page address
// ("/EXEC/1/<id>").
export async function startSession(port, { agent = false } = {}) {
    const r = await request(port, { path: '/', headers: { 'User-Agent': BrowserAgent }, agent });
    if (r.status !== 302 || !/^\/EXEC\/1\/[0-9a-f]{32}$/.test(r.headers.location ?? '')) {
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
    const m = /<form method="post" action="(\/EXEC\/\d+\/[0-9a-f]{32})"/.exec(text);
    return m ? m[1] : null;
}

// The text of the report box (IWMemo1), unescaped; null when the page has
// none. Lines are separated by "\n".
export function reportText(text) {
    const m = /<textarea name="IWMemo1"[^>]*>\n([^]*?)<\/textarea>/.exec(text);
    return m ? htmlUnescape(m[1]) : null;
}

// The value attribute of the text input named name, unescaped.
export function inputValue(text, name) {
    const m = new RegExp(`<input type="text" name="${name}" id="${name}" value="([^"]*)"`).exec(text);
    return m ? htmlUnescape(m[1]) : null;
}

// Posts a click to the session page `action` (headers are added to the
// form's). Resolves to { response,
// action (the page's next address), report }; fails unless the answer is the
// session's page (status 200, same session, next page number).
export async function click(port, action, inputs, { agent = false, body, headers = {} } = {}) {
    const response = await request(port, {
        method: 'POST', path: action, headers: { ...formHeaders, ...headers },
        body: body ?? clickBody(inputs), agent,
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

// Resident memory of a process, in KiB.
export function residentKiB(pid) {
    const m = /^VmRSS:\s+(\d+) kB$/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    if (!m) throw new Error(`no VmRSS in /proc/${pid}/status`);
    return Number(m[1]);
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
