// Clicks whose time of day no clock shows (a chart time beyond any lunation
// count, or no number at all) alternated with normal clicks, while a second
// visitor calculates: every answer is the report it always is, and such a
// click no longer holds the engine for the eclipse search over hundreds of
// lunations (about 200 ms each before). Loopback only, bounded in count.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { click, startServer, startSession } from './harness.mjs';

const Rounds = 30;
const AbsurdTimes = ['1e308', '1e22'];

function percentile(values, q) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

async function timedClick(port, action, inputs) {
    const t0 = process.hrtime.bigint();
    const r = await click(port, action, inputs);
    return { ...r, ms: Number(process.hrtime.bigint() - t0) / 1e6 };
}

test('clicks with absurd times alternate with normal ones: same reports, no lock hog', async (t) => {
    const server = await startServer();
    t.after(() => server.stop());
    const port = server.port;

    // The reports as a lone click gives them.
    const normal = (await click(port, await startSession(port), {})).report;
    const absurd = {};
    for (const time of AbsurdTimes) {
        absurd[time] = (await click(port, await startSession(port), { time })).report;
        assert.notEqual(absurd[time], '', `a report for time ${time}`);
    }

    let stop = false;
    const absurdMs = [];
    const otherMs = [];
    // A second visitor calculates all along.
    const other = (async () => {
        let action = await startSession(port);
        while (!stop) {
            const r = await timedClick(port, action, {});
            assert.equal(r.report, normal, 'the other visitor\'s report');
            otherMs.push(r.ms);
            action = r.action;
        }
    })();
    try {
        let action = await startSession(port);
        for (let i = 0; i < Rounds; ++i) {
            const time = AbsurdTimes[i % AbsurdTimes.length];
            const a = await timedClick(port, action, { time });
            assert.equal(a.report, absurd[time], `report for time ${time}, round ${i}`);
            absurdMs.push(a.ms);
            const n = await timedClick(port, a.action, {});
            assert.equal(n.report, normal, `normal report after time ${time}, round ${i}`);
            action = n.action;
        }
    } finally {
        stop = true;
        await other;
    }
    // Generous bounds (the full search took some 200 to 350 ms a click).
    const median = percentile(absurdMs, 0.5);
    const p90 = percentile(absurdMs, 0.9);
    console.log(`absurd-time clicks: median ${median.toFixed(1)} ms, p90 ${p90.toFixed(1)} ms; ` +
                `other visitor: ${otherMs.length} clicks, p90 ${percentile(otherMs, 0.9).toFixed(1)} ms`);
    assert.ok(median < 30, `median absurd-time click ${median} ms`);
    assert.ok(p90 < 100, `p90 absurd-time click ${p90} ms`);
    assert.ok(percentile(otherMs, 0.9) < 100, 'the other visitor is not held up');
});
