// The module serves at most 32 requests at once and refuses one more with
// its fixed message, then serves normally again.
//
// Holding 32 requests in flight: a click whose time zone is absurdly large
// (1e100 hours and the like) makes the chart engine reduce huge angles, and
// its chart computation holds the engine lock for a few hundred
// milliseconds. Thirty-two such clicks of 32 sessions, with 32 different
// zones so that no two share the engine's memory of eclipse searches, queue
// on the engine lock: one computes, 31 wait. The test reads the server's
// threads from /proc until 31 of them are blocked on one mutex (the engine
// lock), so it knows that all 32 are inside the module, and only then sends
// the 33rd request, and each further one after the previous was answered.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
    BrowserAgent, MaxConnectionsText, NoFitsText, click, mostMutexWaiters, request, sleep,
    startServer, startSession,
} from './harness.mjs';

const Slots = 32;

let server;
before(async () => { server = await startServer(); });
after(async () => { await server?.stop(); });

// Waits until `want` threads of the server are blocked on one mutex in two
// samples in a row; fails after limitMs.
async function waitForMutexWaiters(pid, want, limitMs) {
    const t0 = Date.now();
    let seen = 0;
    let inRow = 0;
    while (Date.now() - t0 < limitMs) {
        seen = mostMutexWaiters(pid);
        inRow = seen >= want ? inRow + 1 : 0;
        if (inRow >= 2) return;
        await sleep(2);
    }
    assert.fail(`within ${limitMs} ms the server never had ${want} threads waiting for the ` +
                `engine lock (last count ${seen}): the slow clicks did not overlap`);
}

function isReport(report) {
    return report === NoFitsText || report.startsWith('Planetary levels in the range: ');
}

test('32 requests in flight are served, a 33rd at that moment is refused, then service goes on',
     { timeout: 90000 }, async () => {
    const port = server.port;
    const slowSessions = [];
    for (let i = 0; i < Slots; ++i) slowSessions.push(await startSession(port));
    const probeSession = await startSession(port);
    const referenceSession = await startSession(port);
    const normalInputs = { price: '1000', range: '20' };
    const reference = (await click(port, referenceSession, normalInputs)).report;

    // 32 slow clicks at once.
    let slowDone = 0;
    const slow = slowSessions.map((action, i) =>
        click(port, action, { zone: `${i + 1}e100`, range: '2' }, {})
            .then((r) => { ++slowDone; return r; }));
    slow.forEach((p) => p.catch(() => {}));
    await waitForMutexWaiters(server.pid, Slots - 1, 10000);

    // Three different 33rd requests, one after the other, while the 32 are
    // still inside: a click of another session, a new session, an unknown
    // address. Each is refused with the module's message and touches nothing.
    const refusals = [
        await request(port, { method: 'POST', path: probeSession,
                              headers: { 'User-Agent': BrowserAgent,
                                         'Content-Type': 'application/x-www-form-urlencoded' },
                              body: 'IWEdit1=1000&IWButton1=Calculate!' }),
        await request(port, { path: '/', headers: { 'User-Agent': BrowserAgent } }),
        await request(port, { path: '/no/such/page', headers: { 'User-Agent': BrowserAgent } }),
    ];
    const doneAtRefusal = slowDone;
    for (const [n, r] of refusals.entries()) {
        assert.equal(r.status, 503, `refusal ${n}: status`);
        assert.equal(r.text, MaxConnectionsText, `refusal ${n}: body`);
        assert.match(r.headers['content-type'], /^text\/plain/, `refusal ${n}: content type`);
    }
    assert.equal(doneAtRefusal, 0,
                 'a slow click had already been answered when the refusals came: ' +
                 'the 33rd request was not refused while 32 were in flight');

    // All 32 are served.
    const served = await Promise.allSettled(slow);
    const failed = served.map((s, i) => [i, s]).filter(([, s]) => s.status !== 'fulfilled');
    assert.deepEqual(failed.map(([i, s]) => `${i}: ${s.reason}`), [], 'every slow click is served');
    for (const [i, s] of served.entries())
        assert.ok(isReport(s.value.report), `slow click ${i}: report ${s.value.report.slice(0, 200)}`);

    // Normal service: the refused click left its session at page 1, so the
    // same address still posts; the report is that of the same inputs before
    // the load; new sessions start again.
    const again = await click(port, probeSession, normalInputs);
    assert.equal(again.report, reference, 'the click after the load reports as before it');
    assert.match(again.action, /^\/EXEC\/2\//, 'the refused post did not touch the session');
    await startSession(port);
    const unknown = await request(port, { path: '/no/such/page' });
    assert.equal(unknown.status, 404);
});
