// One client address against the session bounds, with the default options.
// 127.0.0.2 opens 5000 sessions and clicks once in each: at its bound of 500
// sessions (--sessions-per-address) each new one takes the place of its
// own least recently used, so a visitor who opened a page before the flood
// keeps it, and a new visitor is served during the flood and after it.
// Then 20 visitors, each from an address of its own, click once, and
// 127.0.0.3 opens 1100 sessions with the heaviest click each (a 60 KB time
// field, echoed on the page, declinations and an unreadable range: every
// level is listed, about 0.6 MB a page and as much session memory): with
// the default options its bound of sessions ends its oldest; with that
// bound raised the session memory fills (512 MiB), and the sessions that
// end are the flooder's, its oldest first,
// while the visitors are within their share. Either way every visitor keeps
// its session.

import assert from 'node:assert/strict';
import http from 'node:http';
import { after, test } from 'node:test';

import {
    BrowserAgent, SessionNotFoundText, click, clickBody, request, runLimited, startServer,
    startSession,
} from './harness.mjs';

const servers = [];
after(async () => { await Promise.all(servers.map((s) => s.stop())); });

async function serve(args = []) {
    const server = await startServer({ args });
    servers.push(server);
    return server;
}

const visitorInputs = { price: '1300', range: '25', year: '2003', month: 7, day: '21' };

// The status of a session page, and whether it says the session is gone.
async function pageState(port, action) {
    const r = await request(port, { path: action, headers: { 'User-Agent': BrowserAgent } });
    return r.status === 200 ? 'kept' : r.text.includes(SessionNotFoundText) ? 'ended' : `${r.status}`;
}

test('5000 sessions that click once from one address: visitors are served and keep their sessions',
     { timeout: 60000 }, async (t) => {
    const { port } = await serve();
    const flooder = '127.0.0.2';
    const alone = (await click(port, await startSession(port), visitorInputs)).report;
    // Opened before the flood, not posted.
    const waiting = await startSession(port);

    const lanes = 16;
    const agent = new http.Agent({ keepAlive: true, maxSockets: lanes, localAddress: flooder });
    let flooding = true;
    const t0 = Date.now();
    const flood = runLimited(5000, lanes, async () => {
        const action = await startSession(port, { agent });
        return (await click(port, action, {}, { agent })).action;
    }).finally(() => { flooding = false; });
    // New visitors from 127.0.0.1 while it runs.
    const during = [];
    const visits = (async () => {
        while (flooding) {
            const v0 = Date.now();
            const r = await click(port, await startSession(port), visitorInputs);
            assert.equal(r.report, alone, 'a new visitor during the flood');
            during.push(Date.now() - v0);
        }
    })();
    const [actions] = await Promise.all([flood, visits]);
    const floodMs = Date.now() - t0;
    agent.destroy();

    const v0 = Date.now();
    const afterwards = await click(port, await startSession(port), visitorInputs);
    const afterMs = Date.now() - v0;
    const waited = await pageState(port, waiting);
    const first = await pageState(port, actions[0]);
    const last = await pageState(port, actions.at(-1));
    t.diagnostic(`5000 sessions with a click each in ${floodMs} ms; ${during.length} new visitors ` +
                 `during it, each (start, click) in at most ${Math.max(...during)} ms; after it ` +
                 `${afterMs} ms; the visitor who had opened a page: ${waited}; the flooder's first ` +
                 `session: ${first}, its last: ${last}`);
    assert.equal(afterwards.report, alone, 'a new visitor after the flood');
    assert.ok(during.length >= 1, 'visitors were served during the flood');
    assert.equal(waited, 'kept', 'the visitor who had opened a page keeps it');
    assert.equal(first, 'ended', "the flooder's oldest session made room");
    assert.equal(last, 'kept', "the flooder's newest session is there");
    // It holds 500 (sessions that were in flight together may end in
    // either order).
    assert.equal(await pageState(port, actions.at(-500 + lanes)), 'kept', 'the flooder holds 500');
    assert.equal(await pageState(port, actions.at(-501 - lanes)), 'ended', 'and no more');
});

// The heaviest sessions in flight at once: their pages stay below the
// eighth of the answer memory that one address may hold (8 MiB).
const FloodLanes = 6;

// 20 visitors with a click each, then 1100 heaviest sessions from 127.0.0.3.
// Resolves to the visitors' outcomes and the flooder's sessions' states.
async function heavyFlood(port) {
    const visitors = await runLimited(20, 20, async (i) => {
        const localAddress = `127.0.1.${i + 1}`;
        const r = await click(port, await startSession(port, { localAddress }), visitorInputs,
                              { localAddress });
        return { localAddress, action: r.action, report: r.report };
    });
    const agent = new http.Agent({ keepAlive: true, maxSockets: FloodLanes, localAddress: '127.0.0.3' });
    const body = clickBody({ time: 'x'.repeat(60000), range: 'x', declination: true });
    const t0 = Date.now();
    const actions = await runLimited(1100, FloodLanes, async () => {
        const r = await click(port, await startSession(port, { agent }), {}, { agent, body });
        return r.action;
    });
    const floodMs = Date.now() - t0;
    agent.destroy();
    const kept = [];
    for (const v of visitors) {
        try {
            kept.push((await click(port, v.action, visitorInputs, { localAddress: v.localAddress }))
                .report === v.report);
        } catch {
            kept.push(false);
        }
    }
    // As many pages at once as the flood had in flight (the answer memory
    // of one address).
    const states = await runLimited(actions.length, FloodLanes, (i) => pageState(port, actions[i]));
    return { floodMs, kept: kept.filter(Boolean).length, states };
}

for (const [name, args] of [['the default options', []],
                            ['the session memory full', ['--sessions-per-address', '5000']]]) {
    test(`1100 heaviest sessions from one address, ${name}: 20 visitors keep their sessions`,
         { timeout: 90000 }, async (t) => {
        const { port } = await serve(args);
        const { floodMs, kept, states } = await heavyFlood(port);
        const ended = states.filter((s) => s === 'ended').length;
        const firstKept = states.indexOf('kept');
        t.diagnostic(`1100 sessions in ${floodMs} ms; ${kept} of 20 visitors kept their sessions; ` +
                     `the flooder's: ${ended} ended, the first kept is number ${firstKept}`);
        assert.equal(kept, 20, 'every visitor keeps its session');
        assert.ok(ended > 0, "the flooder's sessions made room");
        // Its oldest ended, its newest are there (sessions that were in
        // flight together may end in either order).
        assert.ok(states.every((s, i) => s === (i < ended ? 'ended' : 'kept') ||
                                         Math.abs(i - ended) < FloodLanes), states.join(' '));
    });
}
