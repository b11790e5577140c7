// A stop under traffic: SIGTERM or SIGINT while 16 clients keep their
// connections alive and click without pause, and two requests are held
// inside the module (--test-hold-responses). Every request the server has
// received is answered in full; a request that comes after the stop began
// gets the stop's refusal or finds its connection closed; the server ends
// with exit code 0 within a few seconds. 20 runs, SIGTERM and SIGINT in turn.

import assert from 'node:assert/strict';
import http from 'node:http';
import { test } from 'node:test';

import {
    StoppingText, click, clickBody, formAction, formHeaders, heldCount, reportText, request, sleep,
    spawnServer, startSession, testServerPath, waitForOutput,
} from './harness.mjs';

const Runs = 20;
const Clients = 16;
const TrafficMs = 300;     // clicking before the signal
const StopLimitMs = 5000;  // the stop must end within this time

// One click of a keep-alive client: 'page' (the session's next page with the
// expected report), 'refused' (the stop's refusal) or 'closed' (the
// connection ended without an answer). Anything else fails the run.
async function keepAliveClick(port, agent, state, expected) {
    let r;
    try {
        r = await request(port, { method: 'POST', path: state.action, headers: formHeaders,
                                  body: clickBody(), agent, timeoutMs: 10000 });
    } catch (e) {
        if (/no answer within/.test(e.message)) throw e;
        return 'closed';
    }
    if (r.status === 503) {
        assert.equal(r.text, StoppingText, 'the refusal at a stop');
        assert.equal(r.headers.connection, 'close');
        return 'refused';
    }
    assert.equal(r.status, 200, r.text.slice(0, 300));
    assert.equal(reportText(r.text), expected, 'an answer during the stop is the whole page');
    state.action = formAction(r.text);
    return 'page';
}

async function oneRun(run, signal) {
    const server = await spawnServer({ binary: testServerPath, args: ['--test-hold-responses'] });
    assert.ok(server.serving, `run ${run}: the server started (${server.output().stderr})`);
    const port = server.port;
    try {
        const expected = (await click(port, await startSession(port), {})).report;
        const held = [];
        for (let i = 0; i < 2; ++i) {
            const action = await startSession(port);
            held.push(click(port, action, {}, { headers: { 'X-Test-Hold': '1' } }));
        }
        held.forEach((p) => p.catch(() => {}));
        const states = [];
        for (let c = 0; c < Clients; ++c) states.push({ action: await startSession(port) });
        await waitForOutput(server, () => heldCount(server) >= 2,
                            10000, 'two held requests');

        let signalled = false;
        const outcomes = { page: 0, refused: 0, closed: 0, afterSignal: 0 };
        const clients = states.map(async (state) => {
            const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
            try {
                // Clicks until the client has seen the stop (a refusal or a
                // closed connection), at most 2000 of them.
                for (let n = 0; n < 2000; ++n) {
                    const outcome = await keepAliveClick(port, agent, state, expected);
                    ++outcomes[outcome];
                    if (signalled) ++outcomes.afterSignal;
                    if (outcome !== 'page') break;
                }
            } finally {
                agent.destroy();
            }
        });
        await sleep(TrafficMs);
        const t0 = Date.now();
        process.kill(server.pid, signal);
        signalled = true;
        let timer;
        const end = await Promise.race([
            server.exited,
            new Promise((resolve) => { timer = setTimeout(() => resolve(null), StopLimitMs); }),
        ]);
        clearTimeout(timer);
        const stopMs = Date.now() - t0;
        assert.notEqual(end, null, `run ${run}: the server did not end within ${StopLimitMs} ms of ${signal}`);
        assert.deepEqual(end, { code: 0, signal: null },
                         `run ${run}: exit after ${signal} (stderr: ${server.output().stderr})`);
        await Promise.all(clients);
        const heldResults = await Promise.allSettled(held);
        for (const [i, h] of heldResults.entries()) {
            assert.equal(h.status, 'fulfilled', `run ${run}: held request ${i} is answered: ${h.reason}`);
            assert.equal(h.value.report, expected, `run ${run}: held request ${i}`);
        }
        assert.match(server.output().stdout, /pricelevels-server: stopped\n$/);
        assert.ok(outcomes.page > Clients, `run ${run}: the clients clicked before the stop`);
        return { stopMs, ...outcomes };
    } finally {
        await server.stop().catch(() => {});
    }
}

test(`a stop during keep-alive traffic of ${Clients} clients answers what was received and ends ` +
     `with exit code 0, ${Runs} of ${Runs} runs`, { timeout: 150000 }, async (t) => {
    const results = [];
    for (let run = 0; run < Runs; ++run) results.push(await oneRun(run, run % 2 ? 'SIGINT' : 'SIGTERM'));
    const stops = results.map((r) => r.stopMs);
    const sum = (k) => results.reduce((a, r) => a + r[k], 0);
    t.diagnostic(`stop times ${Math.min(...stops)}..${Math.max(...stops)} ms; clicks answered ${sum('page')}, ` +
                 `refused at the stop ${sum('refused')}, connections closed ${sum('closed')}`);
});
