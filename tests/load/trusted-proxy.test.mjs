// The client behind a trusted proxy, straight against the server: with
// --trusted-proxy 127.0.0.1, X-Forwarded-For from 127.0.0.1 names the
// client, a malformed one gets 400 and touches no session, and 127.0.0.1's
// own connections are not bounded per address; from 127.0.0.2 the header is
// not read at all, and its connections keep their bound. Without the option
// the header is ignored from every peer.

import assert from 'node:assert/strict';
import net from 'node:net';
import { test } from 'node:test';

import {
    BrowserAgent, click, clickBody, formHeaders, request, sleep, startServer, startSession,
} from './harness.mjs';

const MalformedText = 'Bad Request: malformed X-Forwarded-For';
const Proxy = '127.0.0.1';
const Other = '127.0.0.2';

// Opens count connections from localAddress; resolves, after settleMs, to
// how many of them the server has closed, then closes the others.
async function closedOf(port, localAddress, count, settleMs = 500) {
    const sockets = [];
    let closed = 0;
    await Promise.all(Array.from({ length: count }, () => new Promise((resolve) => {
        const s = net.connect({ port, host: '127.0.0.1', localAddress });
        sockets.push(s);
        s.on('error', () => {});
        s.on('close', () => { ++closed; resolve(); });
        s.on('connect', resolve);
    })));
    await sleep(settleMs);
    const result = closed;
    for (const s of sockets) s.destroy();
    return result;
}

test('X-Forwarded-For of a trusted proxy: malformed is refused, from others it is ignored',
     { timeout: 30000 }, async (t) => {
    const server = await startServer({ args: ['--trusted-proxy', Proxy, '--trusted-proxy', '::1'] });
    t.after(() => server.stop());
    const port = server.port;
    const get = (forwarded, localAddress) => request(port, {
        localAddress, headers: { 'User-Agent': BrowserAgent, 'X-Forwarded-For': forwarded },
    });

    for (const forwarded of ['', 'garbage', '203.0.113.7, unknown', '203.0.113.7:5555', '1'.repeat(60)]) {
        const r = await get(forwarded, Proxy);
        assert.equal(r.status, 400, `"${forwarded}" from the proxy`);
        assert.equal(r.text, MalformedText);
        assert.match(r.headers['content-type'], /^text\/plain/);
        // The same header from another peer is not read.
        const other = await get(forwarded, Other);
        assert.equal(other.status, 302, `"${forwarded}" from ${Other}: ${other.text.slice(0, 100)}`);
    }
    for (const forwarded of ['203.0.113.7', 'forged, 203.0.113.7', '2001:db8::7, 127.0.0.1']) {
        const r = await get(forwarded, Proxy);
        assert.equal(r.status, 302, `"${forwarded}" from the proxy: ${r.text.slice(0, 100)}`);
    }

    // A post with a malformed header leaves its session as it was: the same
    // post then gives the page that follows it.
    const action = await startSession(port);
    const refused = await request(port, {
        method: 'POST', path: action, body: clickBody(),
        headers: { ...formHeaders, 'X-Forwarded-For': '203.0.113.7,' },
    });
    assert.equal(refused.status, 400);
    assert.equal(refused.text, MalformedText);
    const done = await click(port, action, {}, { headers: { 'X-Forwarded-For': '203.0.113.7' } });
    assert.equal(done.action.split('/')[2], String(Number(action.split('/')[2]) + 1),
                 'the page after the first post');
});

test('a trusted proxy\'s connections count only against --max-connections', { timeout: 30000 },
     async (t) => {
    const server = await startServer({
        args: ['--trusted-proxy', Proxy, '--connections-per-address', '4', '--max-connections', '64'],
    });
    t.after(() => server.stop());
    const port = server.port;
    assert.equal(await closedOf(port, Proxy, 40), 0, 'the proxy holds 40 connections');
    assert.equal(await closedOf(port, Other, 10), 6, `${Other} holds its 4`);
});

test('without --trusted-proxy, X-Forwarded-For is ignored and every peer has its bound',
     { timeout: 30000 }, async (t) => {
    const server = await startServer({ args: ['--connections-per-address', '4'] });
    t.after(() => server.stop());
    const port = server.port;
    for (const forwarded of ['garbage', '203.0.113.7']) {
        const r = await request(port, { headers: { 'User-Agent': BrowserAgent, 'X-Forwarded-For': forwarded } });
        assert.equal(r.status, 302, `"${forwarded}"`);
    }
    assert.equal(await closedOf(port, Proxy, 10), 6, `${Proxy} holds its 4`);
});
