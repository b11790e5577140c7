// A flood of session starts from another client: 127.0.0.2 sends 6000
// requests of "/" (every tenth a HEAD, the others GET) as fast as 16
// kept-alive connections carry them, more than the server's default bound
// of 5000 sessions. HEAD opens no session; at its bound of 500 sessions
// (--sessions-per-address) each new session of the address takes the place
// of its own least recently used one. So, during the flood
// and right after it, a new visitor from 127.0.0.1 gets the page and a
// correct report, and a visitor who calculated before the flood keeps the
// session and calculates again.

import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, test } from 'node:test';

import {
    BrowserAgent, click, request, residentKiB, runLimited, startServer, startSession,
} from './harness.mjs';

const FloodCount = 6000;
const FloodLanes = 16;
const Bound = 5000;  // the server's default
const Flooder = '127.0.0.2';

let server;
before(async () => { server = await startServer(); });
after(async () => { await server?.stop(); });

const keptInputs = { price: '750', range: '20', year: '1999', month: 6, day: '14' };
const newInputs = { price: '1800', range: '30', year: '2012', month: 2, day: '3', declination: true };

// A new visitor from 127.0.0.1: the start address, the session page, a
// click. Resolves to the report and the time taken.
async function newVisitor(port) {
    const t0 = Date.now();
    const action = await startSession(port);
    const page = await request(port, { path: action, headers: { 'User-Agent': BrowserAgent } });
    assert.equal(page.status, 200, 'the session page');
    const r = await click(port, action, newInputs);
    return { report: r.report, ms: Date.now() - t0 };
}

test('6000 session starts from one client lock out no visitor', { timeout: 60000 }, async (t) => {
    const port = server.port;
    // The reports alone, and a visitor who has calculated.
    const keptAlone = (await click(port, await startSession(port), keptInputs)).report;
    const newAlone = (await click(port, await startSession(port), newInputs)).report;
    let kept = (await click(port, await startSession(port), keptInputs)).action;

    const agent = new http.Agent({ keepAlive: true, maxSockets: FloodLanes, localAddress: Flooder });
    const counts = { get: 0, head: 0 };
    let firstStart = null;
    let lastStart = null;
    let flooding = true;
    const t0 = Date.now();
    const flood = runLimited(FloodCount, FloodLanes, async (i) => {
        const method = i % 10 === 9 ? 'HEAD' : 'GET';
        const r = await request(port, { method, agent, headers: { 'User-Agent': BrowserAgent } });
        if (method === 'HEAD') {
            assert.equal(r.status, 200, `HEAD ${i}`);
            assert.equal(r.headers.location, undefined, 'HEAD names no session');
            ++counts.head;
        } else {
            assert.equal(r.status, 302, `GET ${i}: ${r.text.slice(0, 200)}`);
            firstStart ??= r.headers.location;
            lastStart = r.headers.location;
            ++counts.get;
        }
    }).finally(() => { flooding = false; });

    // While the flood runs: new visitors, and the visitor who calculated.
    const during = [];
    const visits = (async () => {
        while (flooding) {
            const v = await newVisitor(port);
            assert.equal(v.report, newAlone, 'a new visitor during the flood');
            const k = await click(port, kept, keptInputs);
            assert.equal(k.report, keptAlone, 'the visitor who calculated, during the flood');
            kept = k.action;
            during.push(v.ms);
        }
    })();
    await Promise.all([flood, visits]);
    const floodMs = Date.now() - t0;
    agent.destroy();
    assert.equal(counts.get + counts.head, FloodCount);
    assert.ok(during.length >= 1, 'visitors were served during the flood');

    // Right after it.
    const v = await newVisitor(port);
    assert.equal(v.report, newAlone, 'a new visitor after the flood');
    const k = await click(port, kept, keptInputs);
    assert.equal(k.report, keptAlone, 'the visitor who calculated keeps the session');

    // The flood's GETs alone went past the bound: its oldest sessions made
    // room, its newest are there.
    assert.ok(counts.get > Bound, `${counts.get} session starts`);
    assert.equal((await request(port, { path: firstStart })).status, 404, 'the oldest flood session');
    assert.equal((await request(port, { path: lastStart })).status, 200, 'the newest flood session');

    t.diagnostic(`flood: ${counts.get} GET + ${counts.head} HEAD in ${floodMs} ms ` +
                 `(${Math.round(FloodCount / (floodMs / 1000))} requests/s); ${during.length} new ` +
                 `visitors during it, each (start, page, click) in at most ${Math.max(...during)} ms; ` +
                 `after it ${v.ms} ms; resident memory ${residentKiB(server.pid)} KiB`);
});
