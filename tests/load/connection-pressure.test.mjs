// The connection table under pressure: 1100 connections that send nothing,
// 55 from each of 20 addresses (under the bound of 64 per address), against
// the bound of 1024 connections at once. When nine tenths of the table is
// taken the server shuts, oldest first, connections idle between requests
// and connections without a whole request within 2 s, so that a new visitor
// gets its page and its report within 2 s: three times in a row, and again
// and again while the attacker reopens every connection it loses, for 60 s.

import assert from 'node:assert/strict';
import net from 'node:net';
import { test } from 'node:test';

import { click, sleep, startServer, startSession } from './harness.mjs';

const Addresses = Array.from({ length: 20 }, (_, i) => `127.0.2.${i + 1}`);
const PerAddress = 55;
const VisitorLimitMs = 2000;
const ReopenMs = 60000;

// The attacker: PerAddress silent connections from each address; while
// `reopen()` holds, each connection that ends is opened again.
function attack(port, reopen) {
    const counts = { opened: 0, ended: 0 };
    const sockets = new Set();
    const open = (address) => {
        const socket = net.connect({ port, host: '127.0.0.1', localAddress: address });
        sockets.add(socket);
        ++counts.opened;
        socket.on('error', () => {});
        socket.on('close', () => {
            sockets.delete(socket);
            ++counts.ended;
            if (reopen()) setTimeout(() => open(address), 10);
        });
    };
    for (const address of Addresses) for (let i = 0; i < PerAddress; ++i) open(address);
    return { counts, end: () => { for (const s of sockets) s.destroy(); } };
}

// A new visitor's page and report; the time it took.
async function visit(port, expected) {
    const t0 = Date.now();
    const action = await startSession(port, { timeoutMs: 10000 });
    const r = await click(port, action, {}, { timeoutMs: 10000 });
    assert.equal(r.report, expected);
    return Date.now() - t0;
}

test('1100 silent connections from 20 addresses leave a new visitor served within 2 s',
     { timeout: 120000 }, async (t) => {
    const server = await startServer();
    t.after(() => server.stop());
    const port = server.port;
    const expected = (await click(port, await startSession(port), {})).report;

    let reopening = false;
    const attacker = attack(port, () => reopening);
    t.after(() => { reopening = false; attacker.end(); });
    await sleep(1000);  // the table is full, the rest waits in the system's queue

    const times = [];
    for (let i = 0; i < 3; ++i) times.push(await visit(port, expected));
    t.diagnostic(`three visitors in a row: ${times.join(', ')} ms`);
    for (const ms of times) assert.ok(ms < VisitorLimitMs, `a visitor served in ${ms} ms`);

    reopening = true;
    const during = [];
    const until = Date.now() + ReopenMs;
    while (Date.now() < until) {
        during.push(await visit(port, expected));
        await sleep(1000);
    }
    reopening = false;
    const sorted = [...during].sort((a, b) => a - b);
    t.diagnostic(`while the attacker reopens (${attacker.counts.opened} connections opened, ` +
                 `${attacker.counts.ended} ended): ${during.length} visitors, median ` +
                 `${sorted[Math.floor(sorted.length / 2)]} ms, most ${sorted[sorted.length - 1]} ms`);
    for (const ms of during) assert.ok(ms < VisitorLimitMs, `a visitor served in ${ms} ms while the attacker reopens`);
    attacker.end();
});
