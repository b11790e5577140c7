// Many sessions at once: 200 sessions click with different inputs, at most
// 32 requests in flight, for a bounded time. Every report must equal the
// report the same inputs give alone (the chart engine's module-wide state,
// shared by all sessions, must not carry one session's chart into
// another's), no request may fail, and the server's resident memory must
// come back to its level before the load once the sessions have expired.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
    awaitExpiry, click, residentKiB, runLimited, settledKiB, startServer, startSession,
} from './harness.mjs';

const SessionCount = 200;
const InFlight = 32;
const ClickingMs = 8000;     // the clicking phase ends after this time...
const MaxRounds = 40;        // ...or after this many clicks per session
const TimeoutMinutes = 0.1;  // sessions end 6 s after their last request
const SweepSeconds = 0.5;
// Memory after expiry may exceed the baseline by this much (fragmentation of
// the allocator's pools). The baseline is taken after a first round of the
// same load has expired: that round brings the pools and caches of the 48
// worker threads to their working size once for the life of the process
// (about 18 MiB over a fresh process), which is no memory of sessions.
const ToleranceKiB = 8 * 1024;

let server;
after(async () => { await server?.stop(); });

// Inputs of click k: a spread of dates over four centuries, times, zones,
// both boxes, both modes and both sort keys; prices and ranges of every
// magnitude of the six price scales; every 25th with an unreadable range
// (every analysed level listed).
function inputsOf(k) {
    let seed = (k + 1) * 2654435761 % 4294967296;
    const next = (n) => {
        seed = (seed * 1664525 + 1013904223) % 4294967296;
        return seed % n;
    };
    const prices = ['0.75', '3.2', '12.5', '47', '101.5', '333', '1000', '1234.5', '8000', '27500'];
    const price = prices[next(prices.length)];
    return {
        year: String(1800 + next(400)),
        month: next(12),
        day: String(1 + next(28)),
        time: `${1 + next(12)}:${String(next(60)).padStart(2, '0')}`,
        pm: next(2),
        zone: String(next(12)),
        west: next(2),
        helio: next(2) === 1,
        declination: next(2) === 1,
        mode: next(2),
        sort: next(2),
        price,
        range: k % 25 === 7 ? 'x' : String(Number(price) * (0.002 + next(20) / 1000)),
    };
}

// The first line where two reports differ, for the failure message.
function firstDifference(actual, expected) {
    const a = actual.split('\n');
    const e = expected.split('\n');
    for (let i = 0; i < Math.max(a.length, e.length); ++i)
        if (a[i] !== e[i]) return `line ${i}: got ${JSON.stringify(a[i])}, alone ${JSON.stringify(e[i])}`;
    return 'no difference';
}

// Inputs whose report lists every analysed level (an unreadable range):
// thousands of lines, held by the session until its next click.
function fullInputsOf(k) {
    return { ...inputsOf(1000 + k), range: 'x' };
}
const FullInputCount = 20;

// One round of load: 200 new sessions; session s clicks the inputs s and
// s + 67 in turn, and last the full inputs s mod 20, so that every session
// ends holding a long report. Lane l of the 32 serves the sessions l, l + 32,
// ... one click each per round. Returns the sessions' last addresses, the
// number of clicks, the peak resident memory and the first mismatches.
async function loadRound(port, pid, inputs, alone, fullAlone, clickingMs) {
    const actions = await runLimited(SessionCount, InFlight, () => startSession(port));
    const mismatches = [];
    let clicks = 0;
    let peakKiB = residentKiB(pid);
    const check = (s, what, report, expected) => {
        ++clicks;
        if (report !== expected && mismatches.length < 10)
            mismatches.push(`session ${s}, ${what}: ${firstDifference(report, expected)}`);
    };
    const t0 = Date.now();
    await Promise.all(Array.from({ length: InFlight }, async (_, lane) => {
        for (let round = 0; round < MaxRounds && Date.now() - t0 < clickingMs; ++round) {
            for (let s = lane; s < SessionCount; s += InFlight) {
                const k = round % 2 === 0 ? s : (s + 67) % SessionCount;
                const r = await click(port, actions[s], inputs[k]);
                actions[s] = r.action;
                check(s, `inputs ${k}`, r.report, alone[k]);
            }
            if (lane === 0) peakKiB = Math.max(peakKiB, residentKiB(pid));
        }
        for (let s = lane; s < SessionCount; s += InFlight) {
            const f = s % FullInputCount;
            const r = await click(port, actions[s], fullInputs[f]);
            actions[s] = r.action;
            check(s, `full inputs ${f}`, r.report, fullAlone[f]);
        }
    }));
    peakKiB = Math.max(peakKiB, residentKiB(pid));
    return { actions, clicks, peakKiB, mismatches, ms: Date.now() - t0 };
}

const inputs = Array.from({ length: SessionCount }, (_, k) => inputsOf(k));
const fullInputs = Array.from({ length: FullInputCount }, (_, k) => fullInputsOf(k));

// The whole load, run once for the tests below: the reports alone, a first
// round whose expiry gives the memory baseline, and the measured round.
async function runLoad() {
    const port = server.port;
    const pid = server.pid;

    // The reports alone, one click after the other in one session.
    const alone = [];
    const fullAlone = [];
    let soloAction = await startSession(port);
    for (const [list, reports] of [[inputs, alone], [fullInputs, fullAlone]]) {
        for (const input of list) {
            const r = await click(port, soloAction, input);
            soloAction = r.action;
            reports.push(r.report);
        }
    }
    const coldKiB = residentKiB(pid);

    // A first round brings every worker thread's stack and memory pools to
    // their working size; the level after its sessions have expired is the
    // baseline.
    const warm = await loadRound(port, pid, inputs, alone, fullAlone, 3000);
    await awaitExpiry(port, [...warm.actions, soloAction], TimeoutMinutes, SweepSeconds);
    const baselineKiB = await settledKiB(pid);

    // The measured round.
    const load = await loadRound(port, pid, inputs, alone, fullAlone, ClickingMs);
    await awaitExpiry(port, load.actions, TimeoutMinutes, SweepSeconds);
    const afterKiB = await settledKiB(pid);
    return { fullAlone, warm, load, coldKiB, baselineKiB, afterKiB };
}

let run;
let runError;
before(async () => {
    try {
        server = await startServer({
            args: ['--session-timeout', String(TimeoutMinutes), '--sweep-interval', String(SweepSeconds)],
        });
        run = await runLoad();
    } catch (e) {
        runError = e;
    }
}, { timeout: 150000 });

function loadRun() {
    if (runError) throw runError;  // a request failed
    return run;
}

test('200 sessions clicking at once get the reports their inputs give alone; no request fails',
     (t) => {
    const { fullAlone, warm, load } = loadRun();
    for (const [f, r] of fullAlone.entries())
        assert.ok(r.split('\n').length > 900, `full inputs ${f} list every level`);
    assert.deepEqual(warm.mismatches, [], 'first round: reports under load equal the reports alone');
    assert.deepEqual(load.mismatches, [], 'measured round: reports under load equal the reports alone');
    assert.ok(load.clicks >= 3 * SessionCount, `every session clicked at least 3 times (${load.clicks})`);
    t.diagnostic(`measured round: ${load.clicks} clicks of ${SessionCount} sessions in ${load.ms} ms, ` +
                 `${InFlight} in flight`);
});

test('the server\'s memory returns to its baseline after the sessions expire', (t) => {
    const { load, coldKiB, baselineKiB, afterKiB } = loadRun();
    t.diagnostic(`resident memory: ${coldKiB} KiB after the clicks alone, ${baselineKiB} KiB after the ` +
                 `first round expired (baseline), ${load.peakKiB} KiB at the peak, ${afterKiB} KiB ` +
                 `after expiry (tolerance ${ToleranceKiB} KiB)`);
    assert.ok(afterKiB <= baselineKiB + ToleranceKiB,
              `resident memory after expiry ${afterKiB} KiB, baseline ${baselineKiB} KiB, ` +
              `tolerance ${ToleranceKiB} KiB (peak ${load.peakKiB} KiB)`);
    // The sessions held far more than the tolerance, so that sessions not
    // freed could not hide in it.
    assert.ok(load.peakKiB - baselineKiB >= 10 * ToleranceKiB,
              `the sessions' memory (${load.peakKiB - baselineKiB} KiB) dwarfs the tolerance`);
});
