// The sessions' memory budget (--session-memory, 384 MiB here) holds
// whatever the clients send: 5000 sessions, each posting the largest body
// the server takes with every edit full of quotes (each written as six
// bytes on the page) and an unreadable range (the report lists every
// analysed level), then 500 connections from 127.0.0.10 to 127.0.0.17
// (the host takes 64 connections from one address) that ask for the largest
// pages and never read them. The least recently used sessions make
// room for new ones, so the server's resident memory stays below the budget
// plus a fixed overhead; once the sessions have expired it is back at its
// baseline.

import assert from 'node:assert/strict';
import net from 'node:net';
import { after, before, test } from 'node:test';

import {
    BrowserAgent, awaitExpiry, formAction, formHeaders, reportText, request, residentKiB,
    runLimited, settledKiB, sleep, startServer, startSession,
} from './harness.mjs';

const BudgetMiB = 384;
const Sessions = 5000;
const InFlight = 32;
const NonReaders = 500;
const TimeoutMinutes = 0.1;  // sessions end 6 s after their last request
const SweepSeconds = 0.5;
// The resident memory may exceed the budget by this much: the process
// itself (code, tables, the stacks and pools of its threads), and the
// requests in flight (bodies, parsed fields, pages).
const OverheadMiB = 240;
// Memory after expiry may exceed the baseline by this much.
const ToleranceKiB = 16 * 1024;
// Bodies are as large as the server takes, up to this (a larger bound would
// only make the test slower: every posted byte is counted the same way).
const BodyCap = 256 << 10;

let server;
before(async () => {
    server = await startServer({
        // The sessions are made by one client address with 32 pages of a
        // full listing in flight: its eighth of the answer memory must hold
        // them (64 MiB of 512).
        // They all come from one address: its bound of sessions is raised
        // so that the budget is what they fill.
        args: ['--session-memory', String(BudgetMiB), '--session-timeout', String(TimeoutMinutes),
               '--sweep-interval', String(SweepSeconds), '--response-memory', '512',
               '--sessions-per-address', String(Sessions)],
    });
});
after(async () => { await server?.stop(); });

// The largest body the server takes (up to BodyCap), found by halving
// between a body it takes and one it refuses; the body's extra field
// belongs to no control.
async function largestBody(port, action) {
    const post = async (n) => (await request(port, {
        method: 'POST', path: action, headers: formHeaders, body: `Z=${'z'.repeat(n - 2)}`,
    })).status;
    let taken = 1024;
    let refused = BodyCap + 1;
    if (await post(refused) === 200) return BodyCap;
    while (refused - taken > 1) {
        const mid = Math.floor((taken + refused) / 2);
        if (await post(mid) === 200) taken = mid; else refused = mid;
    }
    return taken;
}

// A click whose six edits share the body's room, filled with quotes.
function largestClick(bodyBytes) {
    const rest = 'IWCheckBox1=on&IWCheckBox2=on&IWComboBox2=1&IWComboBox3=0&IWButton1=Calculate%21';
    const edits = ['IWEdit2', 'IWEdit3', 'IWEdit4', 'IWEdit7', 'IWEdit1', 'IWEdit5'];
    const names = edits.reduce((n, e) => n + e.length + 2, 0);
    const quotes = Math.floor((bodyBytes - rest.length - names) / edits.length / 3);
    const body = edits.map((e) => `${e}=${'%22'.repeat(quotes)}&`).join('') + rest;
    assert.ok(body.length <= bodyBytes);
    return body;
}

// Starts a session and posts the click; resolves to the session's next page.
async function largestSession(port, body) {
    const action = await startSession(port);
    const r = await request(port, { method: 'POST', path: action, headers: formHeaders, body });
    assert.equal(r.status, 200, r.text.slice(0, 300));
    const lines = reportText(r.text).split('\n');
    assert.ok(lines.length > 9000, `the report lists every level (${lines.length} lines)`);
    return formAction(r.text);
}

// Connections from eight addresses that ask for the pages and never read.
async function nonReaders(port, actions) {
    const sockets = [];
    for (const [i, action] of actions.entries()) {
        const socket = net.connect({ port, host: '127.0.0.1', localAddress: `127.0.0.${10 + i % 8}` });
        socket.on('error', () => {});
        socket.write(`GET ${action} HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: ${BrowserAgent}\r\n\r\n`);
        sockets.push(socket);
        if (i % 8 === 7) await sleep(5);  // a few requests at a time, below the 32 slots
    }
    return sockets;
}

test('5000 largest sessions and 500 connections that never read stay within the budget',
     { timeout: 120000 }, async (t) => {
    const port = server.port;
    const bodyBytes = await largestBody(port, await startSession(port));
    const body = largestClick(bodyBytes);

    // Baseline: after a first round of the same sessions has expired (every
    // worker thread has served requests).
    const warm = await runLimited(100, InFlight, () => largestSession(port, body));
    await awaitExpiry(port, warm, TimeoutMinutes, SweepSeconds);
    const baselineKiB = await settledKiB(server.pid);

    const t0 = Date.now();
    let peakKiB = 0;
    const actions = await runLimited(Sessions, InFlight, async (s) => {
        const next = await largestSession(port, body);
        if (s % 16 === 0) peakKiB = Math.max(peakKiB, residentKiB(server.pid));
        return next;
    });
    const loadMs = Date.now() - t0;
    // The oldest sessions made room for the newer ones.
    assert.equal((await request(port, { path: actions[0] })).status, 404, 'the first session ended');
    assert.equal((await request(port, { path: actions.at(-1) })).status, 200, 'the last one is there');

    const sockets = await nonReaders(port, actions.slice(-NonReaders));
    for (let i = 0; i < 20; ++i) {
        await sleep(100);
        peakKiB = Math.max(peakKiB, residentKiB(server.pid));
    }
    const withReadersKiB = residentKiB(server.pid);
    for (const socket of sockets) socket.destroy();

    await awaitExpiry(port, actions.slice(-1000), TimeoutMinutes, SweepSeconds);
    const afterKiB = await settledKiB(server.pid);

    t.diagnostic(`bodies of ${bodyBytes} bytes; ${Sessions} sessions in ${loadMs} ms, ${InFlight} in ` +
                 `flight; resident memory: ${baselineKiB} KiB baseline, ${peakKiB} KiB at the peak ` +
                 `(${Math.round(peakKiB / 1024 - BudgetMiB)} MiB above the budget), ${withReadersKiB} KiB ` +
                 `with ${NonReaders} connections not reading, ${afterKiB} KiB after expiry`);
    assert.ok(peakKiB < (BudgetMiB + OverheadMiB) * 1024,
              `peak ${peakKiB} KiB: below the budget of ${BudgetMiB} MiB plus ${OverheadMiB} MiB`);
    assert.ok(afterKiB <= baselineKiB + ToleranceKiB,
              `resident memory after expiry ${afterKiB} KiB, baseline ${baselineKiB} KiB, ` +
              `tolerance ${ToleranceKiB} KiB`);
});
