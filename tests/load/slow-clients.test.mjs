// Slow and idle connections: 600 connections from 127.0.0.2 that dribble a
// request's headers or its body a byte at a time, or say nothing, lock out
// nobody: a visitor from 127.0.0.1 gets the page and a report within a
// second, again and again while they last, because one address holds at
// most its share of the connections (--connections-per-address, 64). And
// however steadily a connection sends, it has --request-timeout seconds for
// a whole request (2 here instead of 30), then the server closes it.

import assert from 'node:assert/strict';
import net from 'node:net';
import { test } from 'node:test';

import {
    BrowserAgent, click, formAction, request, sleep, startServer, startSession,
} from './harness.mjs';

const SlowCount = 600;
const PerAddress = 64;  // the server's default
const SlowAddress = '127.0.0.2';

// A connection from `localAddress`; resolves once connected to
// { socket, closedAt (ms after opening, null while open) }.
function openFrom(port, localAddress) {
    return new Promise((resolve) => {
        const t0 = Date.now();
        const socket = net.connect({ port, host: '127.0.0.1', localAddress });
        const conn = { socket, closedAt: null, data: '' };
        socket.on('data', (d) => { conn.data += d.toString('latin1'); });
        socket.on('error', () => {});
        socket.on('close', () => { conn.closedAt = Date.now() - t0; });
        socket.on('connect', () => resolve(conn));
        // A connection the kernel could not even open counts as closed.
        socket.on('close', () => resolve(conn));
    });
}

// The ways of being slow: the headers a byte at a time, a post's body a
// byte at a time (after whole headers), nothing at all.
const SlowKinds = {
    headers: { head: `GET / HTTP/1.1\r\nHost: x\r\nUser-Agent: ${BrowserAgent}\r\nX-Slow: `, byte: 'a' },
    body: { head: 'POST /EXEC/1/0123456789abcdef0123456789abcdef HTTP/1.1\r\nHost: x\r\n' +
                  'Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 60000\r\n\r\n', byte: 'a' },
    silent: { head: '', byte: '' },
};
const kindOf = (i) => Object.keys(SlowKinds)[i % 3];

// Opens `count` slow connections and keeps them dribbling every `everyMs`
// until stop() is called (which closes those still open).
async function slowConnections(port, count, everyMs) {
    const conns = [];
    for (let i = 0; i < count; ++i) {
        const conn = await openFrom(port, SlowAddress);
        conn.kind = kindOf(i);
        if (conn.closedAt === null && SlowKinds[conn.kind].head) conn.socket.write(SlowKinds[conn.kind].head);
        conns.push(conn);
    }
    const timer = setInterval(() => {
        for (const c of conns) {
            const { byte } = SlowKinds[c.kind];
            if (byte && c.closedAt === null) c.socket.write(byte);
        }
    }, everyMs);
    return {
        conns,
        open: () => conns.filter((c) => c.closedAt === null),
        stop: () => {
            clearInterval(timer);
            for (const c of conns) c.socket.destroy();
        },
    };
}

// A visitor's whole round: the session start, its page, a click. Resolves
// to the time it took, in ms.
async function visit(port, expected) {
    const t0 = Date.now();
    const action = await startSession(port, { timeoutMs: 3000 });
    const page = await request(port, { path: action, headers: { 'User-Agent': BrowserAgent }, timeoutMs: 3000 });
    assert.equal(page.status, 200);
    assert.equal(formAction(page.text), action);
    const r = await click(port, action, {}, { timeoutMs: 3000 });
    assert.equal(r.report, expected);
    return Date.now() - t0;
}

test(`${SlowCount} slow or silent connections from one address lock out no visitor from another`,
     { timeout: 60000 }, async (t) => {
    const server = await startServer();
    t.after(() => server.stop());
    const port = server.port;
    const expected = (await click(port, await startSession(port), {})).report;

    const slow = await slowConnections(port, SlowCount, 1000);
    t.after(() => slow.stop());
    await sleep(1000);
    const held = slow.open();
    const heldKinds = Object.keys(SlowKinds).map((k) => held.filter((c) => c.kind === k).length);
    assert.ok(held.length <= PerAddress,
              `one address holds at most ${PerAddress} connections (${held.length} open)`);
    assert.ok(heldKinds.every((n) => n > 0), `every kind of slow connection is held (${heldKinds})`);

    const times = [];
    for (let i = 0; i < 5; ++i) {
        times.push(await visit(port, expected));
        await sleep(500);
    }
    assert.ok(Math.max(...times) < 1000, `every visit within a second (${times} ms)`);
    assert.equal(slow.open().length, held.length, 'the slow connections were still there');
    t.diagnostic(`${held.length} of ${SlowCount} slow connections held (headers, body, silent: ${heldKinds}); ` +
                 `visits took ${times} ms`);
});

test('a connection has the request timeout for a whole request, however steadily it sends',
     { timeout: 30000 }, async (t) => {
    const server = await startServer({ args: ['--request-timeout', '2'] });
    t.after(() => server.stop());
    const port = server.port;
    const expected = (await click(port, await startSession(port), {})).report;

    // Every 200 ms a byte: far within the idle timeout of 30 s.
    const slow = await slowConnections(port, 6, 200);
    t.after(() => slow.stop());
    // A kept-alive connection after its answer.
    const kept = await openFrom(port, SlowAddress);
    kept.socket.write('GET /no/such/page HTTP/1.1\r\nHost: x\r\n\r\n');
    await sleep(5000);
    for (const c of [...slow.conns, kept]) {
        assert.notEqual(c.closedAt, null, `the ${c.kind ?? 'kept-alive'} connection was closed`);
        assert.ok(c.closedAt >= 1800 && c.closedAt < 3500,
                  `the ${c.kind ?? 'kept-alive'} connection was closed at ${c.closedAt} ms`);
    }
    assert.match(kept.data, /^HTTP\/1\.1 404 /, 'the kept-alive connection had its answer');
    // A visitor who sends at once is served as before.
    await visit(port, expected);
});
