// The host lets at most 32 requests into the module at once, and at most a
// share of them (--requests-per-address, default 8) from one client address;
// a request beyond either waits in turn across addresses for 5 s, and is
// refused with the module's own message when no slot frees in that time,
// or at once when 32 of its address wait already. Then service goes on.
//
// Holding requests in flight: the server runs with --test-hold-responses,
// so that a request marked with the header "X-Test-Hold: 1" waits inside the
// module's answer (holding one of its 32 request slots) until the server
// gets SIGUSR1; the server prints a line for each request it holds. The first
// test (a share of 32) sends 32 marked clicks of 32 sessions, waits for the
// 32 lines, sends unmarked 33rd requests one after the other, then releases
// the 32.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
    BrowserAgent, MaxConnectionsText, click, formHeaders, heldCount, request, sleep, startServer,
    startSession, testServerPath, waitForOutput,
} from './harness.mjs';

const Slots = 32;

const QueueWaitMs = 5000;

let server;
before(async () => {
    server = await startServer({ binary: testServerPath,
                                 args: ['--test-hold-responses', '--requests-per-address', String(Slots)] });
});
after(async () => { await server?.stop(); });

function assertSlotsRefusal(r, what) {
    assert.equal(r.status, 503, `${what}: status`);
    assert.equal(r.text, MaxConnectionsText, `${what}: body`);
    assert.match(r.headers['content-type'], /^text\/plain/, `${what}: content type`);
    assert.equal(r.headers['retry-after'], '1', `${what}: Retry-After`);
}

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
    // address. Each waits for a slot in vain and is refused with the
    // module's message.
    const t0 = Date.now();
    const refusals = [
        await request(port, { method: 'POST', path: probeSession, headers: formHeaders,
                              body: 'IWEdit1=1000&IWButton1=Calculate!' }),
        await request(port, { path: '/', headers: { 'User-Agent': BrowserAgent } }),
        await request(port, { path: '/no/such/page', headers: { 'User-Agent': BrowserAgent } }),
    ];
    for (const [n, r] of refusals.entries()) assertSlotsRefusal(r, `refusal ${n}`);
    assert.ok(Date.now() - t0 >= 3 * QueueWaitMs - 300, 'each waited its time in the queue');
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

test('one address holds at most its share of the slots; the next waits, others are served at once',
     { timeout: 60000 }, async (t) => {
    const shared = await startServer({ binary: testServerPath, args: ['--test-hold-responses'] });
    t.after(() => shared.stop());
    const port = shared.port;
    const Share = 8;
    const flooder = '127.0.0.2';
    const sessions = [];
    for (let i = 0; i < Share + 1; ++i) sessions.push(await startSession(port, { localAddress: flooder }));
    const reference = (await click(port, await startSession(port), {})).report;

    const holding = sessions.slice(0, Share).map((action, i) =>
        click(port, action, inputsOf(i), { headers: { 'X-Test-Hold': '1' }, localAddress: flooder }));
    holding.forEach((p) => p.catch(() => {}));
    await waitForOutput(shared, () => heldCount(shared) >= Share, 10000, `${Share} held requests`);

    // The address's next click waits for one of its own slots; meanwhile
    // other addresses are served at once, and none of their requests is held.
    const t0 = Date.now();
    const waiting = click(port, sessions[Share], {}, { localAddress: flooder }).then(
        (r) => ({ served: r, ms: Date.now() - t0 }), (e) => ({ error: e, ms: Date.now() - t0 }));
    for (const visitor of ['127.0.0.3', '127.0.0.4', '127.0.0.1']) {
        const t1 = Date.now();
        const r = await click(port, await startSession(port, { localAddress: visitor }), {},
                              { localAddress: visitor });
        assert.equal(r.report, reference, `${visitor} is served`);
        t.diagnostic(`${visitor}: served in ${Date.now() - t1} ms beside a full share`);
    }
    const late = await waiting;
    assert.ok(late.error && /gave 503/.test(late.error.message), `the ninth is refused: ${late.error}`);
    assert.ok(late.ms >= QueueWaitMs - 200 && late.ms < QueueWaitMs + 3000, `after its wait: ${late.ms} ms`);
    assert.equal(heldCount(shared), Share, 'no other request was held');

    // The address's queue holds 32: the 33rd waiting is refused at once.
    const queued = [];
    for (let i = 0; i < 32; ++i) {
        queued.push(request(port, { path: '/', headers: { 'User-Agent': BrowserAgent }, localAddress: flooder }));
    }
    await sleep(500);
    const t2 = Date.now();
    const full = await request(port, { path: '/', headers: { 'User-Agent': BrowserAgent }, localAddress: flooder });
    assertSlotsRefusal(full, 'beyond the queue');
    assert.ok(Date.now() - t2 < 1000, 'refused without waiting');

    // Released, the held clicks are served; then the queued starts, in turn.
    process.kill(shared.pid, 'SIGUSR1');
    const served = await Promise.allSettled(holding);
    assert.deepEqual(served.filter((s) => s.status !== 'fulfilled').map((s) => String(s.reason)), []);
    const starts = await Promise.all(queued);
    assert.deepEqual(starts.map((r) => r.status), Array(32).fill(302), 'the waiting requests are served');
});
