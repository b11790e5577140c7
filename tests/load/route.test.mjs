// Two servers side by side, started with --route a1 and --route b-2, as two
// processes behind one proxy: every session identifier of each ends in its
// route, its pages post to addresses with the route, and each answers
// "Session not found" for the other's sessions and for an identifier
// without the route.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
    BrowserAgent, SessionNotFoundText, click, request, startServer, startSession,
} from './harness.mjs';

const Routes = ['a1', 'b-2'];
let servers = [];
before(async () => {
    servers = await Promise.all(Routes.map((r) => startServer({ args: ['--route', r] })));
});
after(async () => { await Promise.all(servers.map((s) => s.stop())); });

const inputs = { price: '1200', range: '15', year: '2011', month: 4, day: '9' };

test('each session identifier carries its server\'s route; another route is no session', async () => {
    const reports = [];
    const actions = [];
    for (const [i, server] of servers.entries()) {
        const action = await startSession(server.port);
        assert.match(action, new RegExp(`^/EXEC/1/[0-9a-f]{32}\\.${Routes[i]}$`));
        const page = await request(server.port, { path: action, headers: { 'User-Agent': BrowserAgent } });
        assert.equal(page.status, 200);
        const r = await click(server.port, action, inputs);
        assert.match(r.action, new RegExp(`^/EXEC/2/[0-9a-f]{32}\\.${Routes[i]}$`));
        actions.push(r.action);
        reports.push(r.report);
    }
    assert.equal(reports[0], reports[1], 'the same report from both');

    for (const [i, server] of servers.entries()) {
        const own = actions[i];
        const digits = own.slice('/EXEC/2/'.length, '/EXEC/2/'.length + 32);
        const other = Routes[1 - i];
        for (const path of [actions[1 - i], `/EXEC/2/${digits}.${other}`, `/EXEC/2/${digits}`]) {
            const r = await request(server.port, { path, headers: { 'User-Agent': BrowserAgent } });
            assert.equal(r.status, 404, `${path} at the server of ${Routes[i]}`);
            assert.ok(r.text.includes(SessionNotFoundText), r.text);
        }
        // The session itself is untouched.
        assert.equal((await click(server.port, own, inputs)).report, reports[i]);
    }
});
