// Clients that ask for long pages and never read them: the answers they
// hold are bounded by --response-memory (8 MiB here instead of 64), and
// those held for one client address by an eighth of it; beyond either, a
// request gets the host's clear 503. Once a client has not taken its answer
// within --send-timeout (3 s here instead of 60) its connection is closed
// and the memory is free again.
//
// On loopback the kernel's socket buffers take some 4 MB of answers from the
// server (a long page is some 750 KB), so each client asks for the page 8
// times at once: the first answers fill the buffers, the next stays with the
// server.

import assert from 'node:assert/strict';
import net from 'node:net';
import { test } from 'node:test';

import {
    BrowserAgent, BusyText, clickBody, formAction, formHeaders, request, residentKiB, sleep,
    startServer, startSession,
} from './harness.mjs';

const BudgetMiB = 8;
const ShareMiB = BudgetMiB / 8;
const SendTimeoutSeconds = 3;
const Readers = 24;
const Asks = 8;  // pipelined requests of one reader
// Memory of a reader's connection itself (its 64 KiB of connection memory
// and the allocator's share), beyond the answers.
const PerConnectionKiB = 384;

// A post whose page is long: every analysed level listed, and the time
// field filled to the body bound with quotes, each six bytes on the page.
function longPageBody() {
    const head = clickBody({ range: 'x' });
    return head.replace('IWEdit3=9%3A00', `IWEdit3=${'"'.repeat((64 << 10) - head.length + 6)}`);
}

// The address of a session whose page is long, and the page's length.
async function longPage(port) {
    const action = await startSession(port);
    const r = await request(port, { method: 'POST', path: action, headers: formHeaders, body: longPageBody() });
    assert.equal(r.status, 200, r.text.slice(0, 200));
    return { action: formAction(r.text), bytes: r.body.length };
}

// A connection from localAddress that asks for `path` Asks times and reads
// nothing until resumed.
function nonReader(port, path, localAddress) {
    return new Promise((resolve) => {
        const socket = net.connect({ port, host: '127.0.0.1', localAddress });
        const conn = { socket, closed: false };
        socket.on('error', () => {});
        socket.on('close', () => { conn.closed = true; });
        socket.on('connect', () => {
            socket.pause();
            socket.write(`GET ${path} HTTP/1.1\r\nHost: x\r\nUser-Agent: ${BrowserAgent}\r\n\r\n`.repeat(Asks));
            resolve(conn);
        });
    });
}

// A page request from localAddress.
function get(port, path, localAddress) {
    return new Promise((resolve, reject) => {
        const socket = net.connect({ port, host: '127.0.0.1', localAddress });
        let data = Buffer.alloc(0);
        socket.on('data', (d) => { data = Buffer.concat([data, d]); });
        socket.on('error', reject);
        socket.on('close', () => {
            const text = data.toString('latin1');
            const split = text.indexOf('\r\n\r\n');
            resolve({ status: Number(text.slice(9, 12)), head: text.slice(0, split),
                      body: text.slice(split + 4) });
        });
        socket.write(`GET ${path} HTTP/1.1\r\nHost: x\r\nUser-Agent: ${BrowserAgent}\r\nConnection: close\r\n\r\n`);
    });
}

// A server, a long page for each reader (a session each, so that their
// requests never meet in one session) and one for the visitor.
async function setUp(t) {
    const server = await startServer({
        args: ['--response-memory', String(BudgetMiB), '--send-timeout', String(SendTimeoutSeconds)],
    });
    t.after(() => server.stop());
    const port = server.port;
    const pages = [];
    for (let i = 0; i < Readers; ++i) pages.push(await longPage(port));
    const visitor = await longPage(port);
    return { server, port, pages, visitor, baselineKiB: residentKiB(server.pid) };
}

// The readers, one after the other (each answer is made before the next
// request comes), reader i from addressOf(i). Resolves once they hold their
// answers, to the readers and the memory they hold.
async function holdAnswers(t, { server, port, pages, baselineKiB }, addressOf) {
    const readers = [];
    for (let i = 0; i < Readers; ++i) {
        readers.push(await nonReader(port, pages[i].action, addressOf(i)));
        await sleep(30);
    }
    t.after(() => readers.forEach((c) => c.socket.destroy()));
    await sleep(300);
    assert.equal(readers.filter((c) => c.closed).length, 0, 'the readers are connected');
    return { readers, heldKiB: residentKiB(server.pid) - baselineKiB };
}

// The send timeout cuts the readers' connections (a reader sees the end once
// it reads); the memory is free and the visitor is served.
async function cutAndServe({ server, port, visitor, baselineKiB }, readers) {
    const t0 = Date.now();
    await sleep(SendTimeoutSeconds * 1000 + 500);
    readers.forEach((c) => c.socket.resume());
    while (readers.some((c) => !c.closed) && Date.now() - t0 < SendTimeoutSeconds * 1000 + 3000) await sleep(50);
    assert.equal(readers.filter((c) => !c.closed).length, 0,
                 `every reader's connection was closed (${Date.now() - t0} ms)`);
    const served = await get(port, visitor.action, '127.0.0.1');
    assert.equal(served.status, 200);
    assert.equal(served.body.length, visitor.bytes, 'the visitor gets the whole page');
    await sleep(300);
    const afterKiB = residentKiB(server.pid) - baselineKiB;
    assert.ok(afterKiB <= 4096, `memory after the cut: ${afterKiB} KiB over the baseline`);
    return afterKiB;
}

function assertBusy(r, what) {
    assert.equal(r.status, 503, `${what} is refused`);
    assert.equal(r.body, BusyText, what);
    assert.match(r.head, /\r\nRetry-After: 10\r\n/i, what);
}

test('readers of many addresses that do not read hold at most the response memory; then requests ' +
     'get 503 until the send timeout frees it', { timeout: 60000 }, async (t) => {
    const s = await setUp(t);
    // Two readers on each of 12 addresses: no address reaches its share
    // with the answers it may hold before the bound is reached.
    const { readers, heldKiB } = await holdAnswers(t, s, (i) => `127.0.0.${10 + (i >> 1)}`);
    assertBusy(await get(s.port, s.visitor.action, '127.0.0.1'), 'a visitor\'s request beyond the bound');
    // The bound, the one answer that may be made beyond it, and the
    // readers' connections; without the bound each reader would hold a
    // page more.
    const allowedKiB = BudgetMiB * 1024 + s.pages[0].bytes / 1024 + Readers * PerConnectionKiB;
    assert.ok(heldKiB <= allowedKiB, `answers held ${heldKiB} KiB, at most ${allowedKiB} KiB ` +
                                     `(unbounded: ${Readers * s.pages[0].bytes >> 10} KiB more)`);
    const afterKiB = await cutAndServe(s, readers);
    t.diagnostic(`pages of ${s.pages[0].bytes} bytes; ${Readers} readers on 12 addresses held ` +
                 `${heldKiB} KiB (bound ${BudgetMiB} MiB), ${afterKiB} KiB after the send timeout`);
});

test('readers of one address that do not read hold at most its share; other clients are served',
     { timeout: 60000 }, async (t) => {
    const s = await setUp(t);
    const { readers, heldKiB } = await holdAnswers(t, s, () => '127.0.0.3');
    assertBusy(await get(s.port, s.visitor.action, '127.0.0.3'), 'a request of the readers\' address');
    const served = await get(s.port, s.visitor.action, '127.0.0.1');
    assert.equal(served.status, 200, 'a visitor from another address is served');
    assert.equal(served.body.length, s.visitor.bytes);
    // The share, the answer beyond it and the one being sent, the
    // connections.
    const allowedKiB = ShareMiB * 1024 + 2 * s.pages[0].bytes / 1024 + Readers * PerConnectionKiB;
    assert.ok(heldKiB <= allowedKiB, `answers held ${heldKiB} KiB, at most ${allowedKiB} KiB`);
    const afterKiB = await cutAndServe(s, readers);
    t.diagnostic(`${Readers} readers on one address held ${heldKiB} KiB (share ${ShareMiB} MiB), ` +
                 `${afterKiB} KiB after the send timeout`);
});
