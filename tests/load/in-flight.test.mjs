// Requests held in flight (--test-hold-responses: a request marked
// "X-Test-Hold: 1" waits inside the module's answer until SIGUSR1): a second
// post of the same session while the first runs, a request that outlasts
// the session timeout, and a stop by SIGTERM with requests in flight.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
    SessionNotFoundText, click, formHeaders, clickBody, heldCount, request, sleep, startServer,
    startSession, testServerPath, waitForOutput,
} from './harness.mjs';

const Hold = { headers: { 'X-Test-Hold': '1' } };

async function withServer(t, args) {
    const server = await startServer({ binary: testServerPath, args: ['--test-hold-responses', ...args] });
    t.after(() => server.stop());
    return server;
}

test('a second post of a session while its first runs gets "Session not found"; the first is served',
     async (t) => {
    const server = await withServer(t, []);
    const port = server.port;
    const action = await startSession(port);
    const alone = (await click(port, await startSession(port), {})).report;

    const first = click(port, action, {}, Hold);
    await waitForOutput(server, () => heldCount(server) >= 1, 10000, 'held request');
    const second = await request(port, { method: 'POST', path: action, headers: formHeaders, body: clickBody() });
    assert.equal(second.status, 404);
    assert.ok(second.text.includes(`<p>${SessionNotFoundText}</p>`), second.text);

    process.kill(server.pid, 'SIGUSR1');
    const r = await first;
    assert.equal(r.report, alone);
    // The session goes on from the first post's page.
    assert.equal((await click(port, r.action, {})).report, alone);
});

test('a session whose request outlasts the session timeout is not freed under it', async (t) => {
    // Sessions end 1.2 s after their last request; sweeps every 0.2 s.
    const server = await withServer(t, ['--session-timeout', '0.02', '--sweep-interval', '0.2']);
    const port = server.port;
    const action = await startSession(port);
    const idle = await startSession(port);
    const alone = (await click(port, await startSession(port), {})).report;

    const held = click(port, action, {}, Hold);
    await waitForOutput(server, () => heldCount(server) >= 1, 10000, 'held request');
    await sleep(3000);  // timeout and several sweeps pass while the request is held
    process.kill(server.pid, 'SIGUSR1');
    const r = await held;
    assert.equal(r.report, alone, 'the long request is served');
    // Its session was renewed by the request; the idle one has ended.
    assert.equal((await click(port, r.action, {})).report, alone, 'the session lives on');
    const gone = await request(port, { path: idle });
    assert.equal(gone.status, 404, 'the idle session has expired meanwhile');
});

test('SIGTERM with 32 requests in flight answers them all and ends with exit code 0', async (t) => {
    // All 32 from one address: its share is raised to the whole.
    const server = await withServer(t, ['--requests-per-address', '32']);
    const port = server.port;
    const alone = (await click(port, await startSession(port), {})).report;
    const sessions = [];
    for (let i = 0; i < 32; ++i) sessions.push(await startSession(port));
    const held = sessions.map((action) => click(port, action, {}, Hold));
    held.forEach((p) => p.catch(() => {}));
    await waitForOutput(server, () => heldCount(server) >= 32, 10000, '32 held requests');

    const t0 = Date.now();
    const end = await server.stop();
    const stopMs = Date.now() - t0;
    assert.deepEqual(end, { code: 0, signal: null });
    assert.ok(stopMs < 5000, `stopped in ${stopMs} ms`);
    assert.match(server.output().stdout, /pricelevels-server: stopped\n$/);
    const results = await Promise.allSettled(held);
    const lost = results.map((s, i) => [i, s]).filter(([, s]) => s.status !== 'fulfilled');
    assert.deepEqual(lost.map(([i, s]) => `${i}: ${s.reason.message}`), [],
                     `every request in flight is answered (${lost.length} of 32 lost)`);
    for (const [i, s] of results.entries()) assert.equal(s.value.report, alone, `request ${i}`);
});
