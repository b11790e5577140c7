// The module serves at most 32 requests at once and refuses one more with
// its fixed message, then serves normally again.
//
// Holding 32 requests in flight: the server runs with --test-hold-responses,
// so that a request marked with the header "X-Test-Hold: 1" waits inside the
// module's answer (holding one of its 32 request slots) until the server
// gets SIGUSR1; the server prints a line for each request it holds. The test
// sends 32 marked clicks of 32 sessions, waits for the 32 lines, sends
// unmarked 33rd requests one after the other, then releases the 32.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
    BrowserAgent, MaxConnectionsText, click, formHeaders, heldCount, request, startServer,
    startSession, testServerPath, waitForOutput,
} from './harness.mjs';

const Slots = 32;

let server;
before(async () => { server = await startServer({ binary: testServerPath, args: ['--test-hold-responses'] }); });
after(async () => { await server?.stop(); });

const held = () => heldCount(server);

// Inputs of slow click i: each its own date and price.
const inputsOf = (i) => ({ year: String(1990 + i), day: String(1 + i % 28), price: String(500 + 25 * i),
                           range: '15', mode: i % 2, sort: (i >> 1) % 2 });

test('32 requests in flight are served, a 33rd at that moment is refused, then service goes on',
     { timeout: 60000 }, async () => {
    const port = server.port;
    const sessions = [];
    for (let i = 0; i < Slots; ++i) sessions.push(await startSession(port));
    const probeSession = await startSession(port);
    const referenceSession = await startSession(port);
    const reference = (await click(port, referenceSession, {})).report;

    // The reports of the 32 inputs alone, one after the other.
    const alone = [];
    let soloAction = await startSession(port);
    for (let i = 0; i < Slots; ++i) {
        const r = await click(port, soloAction, inputsOf(i));
        soloAction = r.action;
        alone.push(r.report);
    }

    // 32 held clicks at once; they are all inside the module once the server
    // has printed 32 lines.
    let answered = 0;
    const holding = sessions.map((action, i) =>
        click(port, action, inputsOf(i), { headers: { 'X-Test-Hold': '1' } })
            .then((r) => { ++answered; return r; }));
    holding.forEach((p) => p.catch(() => {}));
    await waitForOutput(server, () => held() >= Slots, 10000, `${Slots} held requests`);
    assert.equal(held(), Slots, 'exactly the marked requests are held');

    // Three different 33rd requests, one after the other, while the 32 are
    // inside: a click of another session, a new session, an unknown
    // address. Each is refused with the module's message.
    const refusals = [
        await request(port, { method: 'POST', path: probeSession, headers: formHeaders,
                              body: 'IWEdit1=1000&IWButton1=Calculate!' }),
        await request(port, { path: '/', headers: { 'User-Agent': BrowserAgent } }),
        await request(port, { path: '/no/such/page', headers: { 'User-Agent': BrowserAgent } }),
    ];
    for (const [n, r] of refusals.entries()) {
        assert.equal(r.status, 503, `refusal ${n}: status`);
        assert.equal(r.text, MaxConnectionsText, `refusal ${n}: body`);
        assert.match(r.headers['content-type'], /^text\/plain/, `refusal ${n}: content type`);
        assert.equal(r.headers['retry-after'], '1', `refusal ${n}: Retry-After`);
    }
    assert.equal(answered, 0, 'the 32 were still in flight when the 33rd requests were refused');

    // Released, all 32 are served, each with the report of its inputs alone.
    process.kill(server.pid, 'SIGUSR1');
    const served = await Promise.allSettled(holding);
    const failed = served.map((s, i) => [i, s]).filter(([, s]) => s.status !== 'fulfilled');
    assert.deepEqual(failed.map(([i, s]) => `${i}: ${s.reason}`), [], 'every held click is served');
    for (const [i, s] of served.entries())
        assert.equal(s.value.report, alone[i], `held click ${i} reports as its inputs alone`);

    // Normal service: the refused click left its session at page 1, so the
    // same address still posts, with the report of the same inputs before
    // the load; new sessions start again; 32 requests at once are served.
    const again = await click(port, probeSession, {});
    assert.equal(again.report, reference, 'the click after the load reports as before it');
    assert.match(again.action, /^\/EXEC\/2\//, 'the refused post did not touch the session');
    await startSession(port);
    const unknown = await request(port, { path: '/no/such/page' });
    assert.equal(unknown.status, 404);
    const next = await Promise.all(sessions.map(async (action, i) =>
        (await click(port, action.replace('/EXEC/1/', '/EXEC/2/'), inputsOf(i))).report));
    assert.deepEqual(next, alone, '32 clicks at once without holding are all served');
});
