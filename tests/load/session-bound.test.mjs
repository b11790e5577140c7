// A flood of new sessions beyond the server's session bound (--max-sessions,
// lowered to 40 here) while every session has posted: every session start
// beyond it gets the refusal page, the sessions that exist go on clicking
// unharmed, and once they have expired new sessions start again; at the
// bound each takes the place of the oldest one that never posted.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
    BrowserAgent, TooManySessionsText, click, request, runLimited, sleep, startServer,
    startSession,
} from './harness.mjs';

const Bound = 40;
const FloodCount = 600;
const TimeoutMinutes = 0.1;  // sessions end 6 s after their last request
const SweepSeconds = 0.5;

let server;
before(async () => {
    server = await startServer({
        args: ['--max-sessions', String(Bound), '--session-timeout', String(TimeoutMinutes),
               '--sweep-interval', String(SweepSeconds)],
    });
});
after(async () => { await server?.stop(); });

// Inputs of session s: its own date, price and range.
function inputsOf(s) {
    return {
        year: String(1950 + s), month: s % 12, day: String(1 + (s % 28)),
        time: `${1 + (s % 12)}:${String((7 * s) % 60).padStart(2, '0')}`, pm: s % 2,
        price: String(100 + 37 * s), range: String(2 + (s % 5)), mode: s % 2, sort: (s >> 1) % 2,
        helio: s % 3 !== 0, declination: s % 4 === 0,
    };
}

// One session start; 'started', 'refused' (the refusal page), or a failure.
async function tryStart(port) {
    const r = await request(port, { path: '/', headers: { 'User-Agent': BrowserAgent } });
    if (r.status === 302) return 'started';
    assert.equal(r.status, 503, `a refused session start: status (${r.text.slice(0, 200)})`);
    assert.match(r.text, /<title>Too many sessions<\/title>/);
    assert.ok(r.text.includes(`<p>${TooManySessionsText}</p>`), `refusal page: ${r.text}`);
    assert.equal(r.headers['retry-after'], '60');
    return 'refused';
}

test('session starts beyond the bound are refused; existing sessions are unharmed; the bound ' +
     'frees with expiry', { timeout: 90000 }, async () => {
    const port = server.port;

    // The bound's worth of sessions, each with its report.
    const actions = [];
    const reports = [];
    for (let s = 0; s < Bound; ++s) {
        const r = await click(port, await startSession(port), inputsOf(s));
        actions.push(r.action);
        reports.push(r.report);
    }

    // The flood (24 requests in flight) while 8 lanes keep the existing
    // sessions clicking: at most 32 requests in flight, below the module's
    // limit of concurrent requests.
    let flooding = true;
    const flood = runLimited(FloodCount, 24, () => tryStart(port))
        .finally(() => { flooding = false; });
    let clicks = 0;
    const lanes = Array.from({ length: 8 }, async (_, lane) => {
        for (let round = 0; round < 100 && (flooding || round === 0); ++round) {
            for (let s = lane; s < Bound; s += 8) {
                const r = await click(port, actions[s], inputsOf(s));
                actions[s] = r.action;
                assert.equal(r.report, reports[s], `session ${s} during the flood`);
                ++clicks;
            }
        }
    });
    const [outcomes] = await Promise.all([flood, ...lanes]);
    assert.equal(outcomes.filter((o) => o === 'started').length, 0, 'no session starts beyond the bound');
    assert.ok(clicks >= Bound, `the existing sessions clicked during the flood (${clicks} clicks)`);

    // Every existing session still answers with its own report.
    for (let s = 0; s < Bound; ++s) {
        const r = await click(port, actions[s], inputsOf(s));
        assert.equal(r.report, reports[s], `session ${s} after the flood`);
    }

    // After expiry the bound is free again. Bound + 30 new sessions, one
    // after the other, all start: the last Bound of them are open, the
    // first 30 made room for them.
    await sleep(TimeoutMinutes * 60000 + SweepSeconds * 1000 + 1500);
    const again = [];
    for (let i = 0; i < Bound + 30; ++i) again.push(await startSession(port));
    const open = await runLimited(again.length, 32, async (i) => (await request(port, { path: again[i] })).status);
    assert.deepEqual(open.slice(0, 30), Array(30).fill(404), 'the first 30 made room');
    assert.deepEqual(open.slice(30), Array(Bound).fill(200), 'the last Bound sessions are open');
});
