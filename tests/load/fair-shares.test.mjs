// Floods of costly clicks from a few addresses beside one visitor from
// another: the host lets no address hold more than its share of the 32
// request slots, and the clicks waiting for the engine lock take turns
// across addresses, so the visitor, clicking every 0.1 s, is served at
// least 95% of the time with the right report and a median latency under
// 0.5 s, while the flooders still get their clicks served. Each flood runs
// against a server of its own for a few seconds; the figures are printed.

import assert from 'node:assert/strict';
import http from 'node:http';
import { test } from 'node:test';
import { Worker } from 'node:worker_threads';

import {
    click, clickBody, formAction, formHeaders, reportText, request, sleep, startServer, startSession,
} from './harness.mjs';

const FloodMs = 6000;
const VisitorAddress = '127.0.0.1';

function quantile(sorted, q) {
    return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : NaN;
}

// The flooders, on a thread of their own (tests/load/flood-worker.mjs), until
// `until`; resolves to their clicks served and refused by address.
function flood(port, addresses, perAddress, inputs, until) {
    return new Promise((resolve, reject) => {
        const worker = new Worker(new URL('./flood-worker.mjs', import.meta.url),
                                  { workerData: { port, addresses, perAddress, inputs, until } });
        worker.once('message', (m) => (m.error ? reject(new Error(m.error)) : resolve(m.counts)));
        worker.once('error', reject);
    });
}

// The visitor: on its session's page (action) over agent, a click of the
// default inputs, then 0.1 s, until `until`. Returns its tries: { ok, ms }.
async function visit(port, agent, action, until, expected) {
    const tries = [];
    try {
        while (Date.now() < until) {
            const t0 = Date.now();
            let ok = false;
            try {
                const r = await request(port, { method: 'POST', path: action, headers: formHeaders,
                                                body: clickBody(), agent, timeoutMs: 10000 });
                ok = r.status === 200 && reportText(r.text) === expected;
                if (r.status === 200) action = formAction(r.text);
            } catch {
                ok = false;
            }
            tries.push({ ok, ms: Date.now() - t0 });
            await sleep(100);
        }
    } finally {
        agent.destroy();
    }
    return tries;
}

async function floodBesideVisitor(t, { addresses, perAddress, inputs }) {
    const server = await startServer();
    t.after(() => server.stop());
    const port = server.port;
    const expected = (await click(port, await startSession(port), {})).report;
    const agent = new http.Agent({ keepAlive: true, maxSockets: 1, localAddress: VisitorAddress });
    const visitorPage = await startSession(port, { agent, localAddress: VisitorAddress });
    const until = Date.now() + FloodMs;
    const flooders = flood(port, addresses, perAddress, inputs, until);
    flooders.catch(() => {});
    await sleep(300);  // the flood is running
    const tries = await visit(port, agent, visitorPage, until, expected);
    const counts = Object.entries(await flooders);

    const served = tries.filter((x) => x.ok).length;
    const ms = tries.filter((x) => x.ok).map((x) => x.ms).sort((a, b) => a - b);
    const median = quantile(ms, 0.5);
    t.diagnostic(`visitor: ${served} of ${tries.length} served (${(100 * served / tries.length).toFixed(1)}%), ` +
                 `latency of a served click: median ${median} ms, 90% ${quantile(ms, 0.9)} ms, ` +
                 `most ${ms[ms.length - 1]} ms`);
    for (const [address, c] of counts) t.diagnostic(`${address}: ${c.served} served, ${c.refused} refused`);
    assert.ok(tries.length >= 10, `the visitor tried ${tries.length} times`);
    assert.ok(served >= 0.95 * tries.length, `the visitor is served ${served} of ${tries.length} times`);
    assert.ok(median < 500, `the visitor's median latency ${median} ms`);
    for (const [address, c] of counts) assert.ok(c.served > 0, `${address} gets its share served`);
}

test('32 far-year clickers from one address leave a visitor from another served', { timeout: 60000 },
     async (t) => {
    await floodBesideVisitor(t, { addresses: ['127.0.0.2'], perAddress: 32, inputs: { year: '999999999' } });
});

test('64 clickers of every level from 8 addresses leave a visitor from another served', { timeout: 60000 },
     async (t) => {
    const addresses = Array.from({ length: 8 }, (_, i) => `127.0.1.${i + 1}`);
    await floodBesideVisitor(t, { addresses, perAddress: 8, inputs: { range: 'x' } });
});
