// The flooders of tests/load/fair-shares.test.mjs, on a thread of their own so
// that their reading of the answers (pages of up to a megabyte) does not
// delay the visitor's clicks in the test's own thread. workerData: { port,
// addresses, perAddress, inputs, until }; posts back { counts } (served and
// refused clicks by address) or { error }.

import assert from 'node:assert/strict';
import http from 'node:http';
import { parentPort, workerData } from 'node:worker_threads';

import {
    MaxConnectionsText, clickBody, formAction, formHeaders, request, sleep, startSession,
} from './harness.mjs';

// One flooder: its own session over one kept-alive connection from address,
// clicking inputs back to back until `until`.
async function flood(port, address, inputs, until, counts) {
    const agent = new http.Agent({ keepAlive: true, maxSockets: 1, localAddress: address });
    try {
        let action = await startSession(port, { agent, localAddress: address });
        while (Date.now() < until) {
            const r = await request(port, { method: 'POST', path: action, headers: formHeaders,
                                            body: clickBody(inputs), agent, timeoutMs: 20000 });
            if (r.status === 200) {
                action = formAction(r.text);
                ++counts.served;
            } else {
                assert.equal(r.status, 503, r.text.slice(0, 200));
                assert.equal(r.text, MaxConnectionsText);
                ++counts.refused;
                await sleep(1);
            }
        }
    } finally {
        agent.destroy();
    }
}

const { port, addresses, perAddress, inputs, until } = workerData;
const counts = Object.fromEntries(addresses.map((a) => [a, { served: 0, refused: 0 }]));
try {
    await Promise.all(addresses.flatMap((address) =>
        Array.from({ length: perAddress }, () => flood(port, address, inputs, until, counts[address]))));
    parentPort.postMessage({ counts });
} catch (e) {
    parentPort.postMessage({ error: String(e?.stack ?? e) });
}
