// One client (127.0.0.2) flooding 5000 sessions, with a post in each,
// through Debian's nginx with the README's site (docs/nginx/levels.conf),
// every request with an X-Forwarded-For of its own making: the server
// (--trusted-proxy 127.0.0.1) counts them all under the client's own
// address, which nginx appends, so a new visitor through the proxy and one
// straight to the server from another address are served at once, and a
// visitor who calculated before the flood keeps its session.

import assert from 'node:assert/strict';
import http from 'node:http';
import { test } from 'node:test';

import { nginxSkip } from '../support/nginx.mjs';
import {
    BrowserAgent, SessionNotFoundText, clickBody, formAction, formHeaders, request, runLimited, sleep,
} from './harness.mjs';
import { TVisitor, clickInputs, expectedReports, proxied } from './visitors.mjs';

const skip = nginxSkip();

test('one client flooding sessions through nginx with forged X-Forwarded-For locks out no visitor',
     { skip, timeout: 90000 }, async (t) => {
    const Sessions = 5000;
    const Lanes = 16;
    const Flooder = '127.0.0.2';
    const { server, nginx } = await proxied(t);
    const expected = await expectedReports(server.port);

    // A visitor through the proxy who has calculated before the flood.
    const kept = new TVisitor(nginx.port, { localAddress: '127.0.0.3' });
    t.after(() => kept.close());
    await kept.start();
    assert.equal((await kept.click(clickInputs[1])).report, expected[1]);

    // The flood: a session and a post in each, every request with an
    // X-Forwarded-For of its own making (addresses of others, of the proxy).
    const agent = new http.Agent({ keepAlive: true, maxSockets: Lanes, localAddress: Flooder });
    t.after(() => agent.destroy());
    const forged = (i) => [`198.51.100.${i % 250}`, `127.0.0.1, 203.0.113.${i % 250}`, '127.0.0.1',
                           `2001:db8::${(i % 65535).toString(16)}, 127.0.0.1`][i % 4];
    let flooding = true;
    const floodStatuses = new Map();
    const t0 = Date.now();
    const flood = runLimited(Sessions, Lanes, async (i) => {
        const send = async (options) => {
            for (;;) {
                const r = await request(nginx.port, { ...options, agent,
                                                      headers: { ...options.headers, 'X-Forwarded-For': forged(i) } });
                floodStatuses.set(r.status, (floodStatuses.get(r.status) ?? 0) + 1);
                if (r.status !== 503) return r;
                await sleep(20);
            }
        };
        const start = await send({ path: '/', headers: { 'User-Agent': BrowserAgent } });
        assert.equal(start.status, 302, `flood session ${i}: ${start.text.slice(0, 200)}`);
        const post = await send({ method: 'POST', path: start.headers.location, headers: formHeaders,
                                  body: clickBody(clickInputs[0]) });
        // The flood's own sessions may end to make room for its next ones.
        if (post.status === 404 && post.text.includes(SessionNotFoundText)) return;
        assert.equal(post.status, 200, `flood post ${i}: ${post.text.slice(0, 200)}`);
        assert.ok(formAction(post.text), `flood post ${i} gave the page`);
    }).finally(() => { flooding = false; });

    // While it lasts and after it: a new visitor through the proxy and one
    // straight to the server from another address, each served at once.
    const times = [];
    const round = async () => {
        for (const [port, localAddress] of [[nginx.port, '127.0.0.4'], [server.port, '127.0.0.5']]) {
            const v = new TVisitor(port, { localAddress });
            const s0 = Date.now();
            try {
                await v.start();
                assert.equal((await v.click(clickInputs[2])).report, expected[2]);
            } finally {
                v.close();
            }
            times.push(Date.now() - s0);
        }
    };
    let during = 0;
    const visits = (async () => {
        while (flooding) {
            await round();
            ++during;
            await sleep(200);
        }
    })();
    await flood;
    await visits;
    const floodMs = Date.now() - t0;
    await round();
    const after = await kept.click(clickInputs[3]);
    assert.ok(!after.lost, 'the visitor who calculated before the flood keeps its session');
    assert.equal(after.report, expected[3]);
    assert.ok(during > 0, 'visitors came while the flood lasted');
    assert.ok(Math.max(...times) < 2000, `every visitor served at once (${times} ms)`);
    t.diagnostic(`${Sessions} sessions with a post in ${floodMs} ms (${JSON.stringify([...floodStatuses])}); ` +
                 `visitors in ${times} ms`);
});
