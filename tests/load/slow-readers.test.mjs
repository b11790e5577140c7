// Clients that ask for long pages and never read them: the answers they
// hold are bounded by --response-memory (8 MiB here instead of 64), beyond
// which a request gets the host's clear 503; once a client has not taken its
// answer within --send-timeout (3 s here instead of 60) its connection is
// closed and the memory is free again.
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
const SendTimeoutSeconds = 3;
const Readers = 24;
const Asks = 8;  // pipelined requests of one reader
const ReaderAddress = '127.0.0.3';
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

// A connection that asks for `path` Asks times and reads nothing until resumed.
function nonReader(port, path) {
    return new Promise((resolve) => {
        const socket = net.connect({ port, host: '127.0.0.1', localAddress: ReaderAddress });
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

test('answers that clients do not take are bounded by the response memory and cut at the send timeout',
     { timeout: 60000 }, async (t) => {
    const server = await startServer({
        args: ['--response-memory', String(BudgetMiB), '--send-timeout', String(SendTimeoutSeconds)],
    });
    t.after(() => server.stop());
    const port = server.port;
    // A session of its own for each reader, so that their requests never
    // meet in one session.
    const pages = [];
    for (let i = 0; i < Readers; ++i) pages.push(await longPage(port));
    const page = pages[0];
    const visitor = await longPage(port);
    const baselineKiB = residentKiB(server.pid);

    // One after the other, so that each answer is made before the next
    // request comes.
    const readers = [];
    for (let i = 0; i < Readers; ++i) {
        readers.push(await nonReader(port, pages[i].action));
        await sleep(30);
    }
    t.after(() => readers.forEach((c) => c.socket.destroy()));
    await sleep(300);
    const heldKiB = residentKiB(server.pid) - baselineKiB;
    const refused = await request(port, { path: visitor.action, headers: { 'User-Agent': BrowserAgent } });
    assert.equal(refused.status, 503, 'a request beyond the response memory is refused');
    assert.equal(refused.text, BusyText);
    assert.equal(refused.headers['retry-after'], '10');
    assert.equal(readers.filter((c) => c.closed).length, 0, 'the readers were still connected');
    // The budget, the one answer that may be made beyond it, and the
    // memory of the connections themselves (PerConnectionKiB); without the
    // bound each reader would hold a page more.
    const allowedKiB = BudgetMiB * 1024 + page.bytes / 1024 + Readers * PerConnectionKiB;
    assert.ok(heldKiB <= allowedKiB,
              `answers held ${heldKiB} KiB, at most ${allowedKiB} KiB (unbounded: ${Readers * page.bytes >> 10} KiB)`);

    // The send timeout cuts the readers' connections (a reader sees the end
    // once it reads); the memory is free and the visitor is served.
    const t0 = Date.now();
    await sleep(SendTimeoutSeconds * 1000 + 500);
    readers.forEach((c) => c.socket.resume());
    while (readers.some((c) => !c.closed) && Date.now() - t0 < SendTimeoutSeconds * 1000 + 3000) await sleep(50);
    assert.equal(readers.filter((c) => !c.closed).length, 0,
                 `every reader's connection was closed (${Date.now() - t0} ms)`);
    const served = await request(port, { path: visitor.action, headers: { 'User-Agent': BrowserAgent } });
    assert.equal(served.status, 200);
    assert.equal(served.body.length, visitor.bytes, 'the visitor gets the whole page');
    await sleep(300);
    const afterKiB = residentKiB(server.pid) - baselineKiB;
    assert.ok(afterKiB <= 4096, `memory after the cut: ${afterKiB} KiB over the baseline`);
    t.diagnostic(`pages of ${page.bytes} bytes; ${Readers} readers that do not read held ${heldKiB} KiB ` +
                 `(budget ${BudgetMiB} MiB), ${afterKiB} KiB after the send timeout cut them`);
});
