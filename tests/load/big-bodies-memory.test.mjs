// Posts of bodies up to the 64 KiB bound cost memory only while they are
// served and while their session keeps the posted text: after the sessions
// have expired the server's resident memory is back at its baseline.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
    awaitExpiry, click, clickBody, formAction, formHeaders, inputValue, request, residentKiB,
    runLimited, settledKiB, startServer, startSession,
} from './harness.mjs';

const BodyBound = 64 << 10;
const InFlight = 32;
const Sessions = 640;
const PostsPerSession = 3;
const TimeoutMinutes = 0.05;  // sessions end 3 s after their last request
const SweepSeconds = 0.5;
// Memory after expiry may exceed the baseline by this much.
const ToleranceKiB = 8 * 1024;

let server;
before(async () => {
    server = await startServer({
        // The sessions all come from one address: its bound of sessions is
        // raised so that all of them stay until they expire, and its share of
        // the requests answered at once so that its 32 in flight are all
        // served at once, as before the sessions expire.
        args: ['--session-timeout', String(TimeoutMinutes), '--sweep-interval', String(SweepSeconds),
               '--sessions-per-address', String(Sessions), '--requests-per-address', String(InFlight)],
    });
});
after(async () => { await server?.stop(); });

// Sessions that each click `rounds` times with `post(session, round)`,
// 32 requests in flight; then their expiry. Resolves to the peak memory.
async function roundOfSessions(post, rounds) {
    const port = server.port;
    const actions = await runLimited(Sessions, InFlight, () => startSession(port));
    let peakKiB = 0;
    for (let round = 0; round < rounds; ++round) {
        await runLimited(Sessions, InFlight, async (s) => {
            actions[s] = await post(actions[s], round);
            peakKiB = Math.max(peakKiB, residentKiB(server.pid));
        });
    }
    await awaitExpiry(port, actions, TimeoutMinutes, SweepSeconds);
    return peakKiB;
}

test('after posts of 64 KiB bodies and the expiry of their sessions memory is back at its baseline',
     { timeout: 90000 }, async (t) => {
    const port = server.port;
    // Baseline: after the same sessions have clicked with ordinary bodies
    // and expired (every worker thread has served requests).
    await roundOfSessions(async (action) => (await click(port, action, {})).action, PostsPerSession);
    const baselineKiB = await settledKiB(server.pid);

    // Bodies of exactly 64 KiB: the price field holds the rest of the bound.
    const head = clickBody().replace('IWEdit1=1000', 'IWEdit1=');
    const price = '7'.repeat(BodyBound - head.length);
    const body = head.replace('IWEdit1=', `IWEdit1=${price}`);
    const peakKiB = await roundOfSessions(async (action) => {
        const r = await request(port, { method: 'POST', path: action, headers: formHeaders, body });
        const next = formAction(r.text);
        assert.equal(r.status, 200);
        assert.ok(next, 'the session page answers');
        assert.equal(inputValue(r.text, 'IWEdit1').length, price.length, 'the field comes back whole');
        return next;
    }, PostsPerSession);
    const afterKiB = await settledKiB(server.pid);

    t.diagnostic(`${Sessions * PostsPerSession} posts of 64 KiB, ${InFlight} in flight; resident memory: ` +
                 `${baselineKiB} KiB baseline, ${peakKiB} KiB at the peak, ${afterKiB} KiB after expiry ` +
                 `(tolerance ${ToleranceKiB} KiB)`);
    assert.ok(peakKiB - baselineKiB >= Sessions * BodyBound / 1024,
              `the sessions held their texts (peak ${peakKiB} KiB)`);
    assert.ok(afterKiB <= baselineKiB + ToleranceKiB,
              `resident memory after expiry ${afterKiB} KiB, baseline ${baselineKiB} KiB, ` +
              `tolerance ${ToleranceKiB} KiB (peak ${peakKiB} KiB)`);
});
