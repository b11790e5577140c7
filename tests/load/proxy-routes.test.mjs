// Two server processes behind Debian's nginx with the README's site for
// several processes (docs/nginx/levels-cluster.conf): the processes run with
// --route p1 and --route p2 (the site's third and fourth process stand on
// the same two ports), and nginx sends each page to the process whose route
// its session id carries. 100 visitors from one address click through
// several pages without losing a session and with every report right, the
// new sessions shared fairly; when one process stops, each of its visitors
// gets "Session not found" once and then a working page from the other.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { nginxSkip, startNginx } from '../support/nginx.mjs';
import { sleep, startServer } from './harness.mjs';
import { TVisitor, clickInputs, expectedReports, routeOf } from './visitors.mjs';

const skip = nginxSkip();
const Office = '127.0.0.6';  // every visitor's address

// The two processes and nginx in front of them; all stop after the test.
async function cluster(t) {
    const servers = await Promise.all(['p1', 'p2'].map((route) => startServer({
        args: ['--route', route, '--trusted-proxy', '127.0.0.1'],
    })));
    t.after(() => Promise.all(servers.map((s) => s.stop())));
    const [a, b] = servers.map((s) => s.port);
    const nginx = await startNginx({ site: 'docs/nginx/levels-cluster.conf',
                                     ports: { 8081: a, 8082: b, 8083: a, 8084: b } });
    t.after(() => nginx.stop());
    return { servers, nginx };
}

function count(values) {
    const m = {};
    for (const v of values) m[v] = (m[v] ?? 0) + 1;
    return m;
}

test('100 visitors from one address through nginx and two processes keep their sessions',
     { skip, timeout: 60000 }, async (t) => {
    const Visitors = 100;
    const Pages = 6;
    const { servers, nginx } = await cluster(t);
    const expected = await expectedReports(servers[0].port);

    const visitors = Array.from({ length: Visitors }, () => new TVisitor(nginx.port, { localAddress: Office }));
    t.after(() => visitors.forEach((v) => v.close()));
    const routes = await Promise.all(visitors.map(async (v, i) => {
        await v.start();
        const route = routeOf(v.action);
        for (let n = 0; n < Pages; ++n) {
            const k = (i + n) % clickInputs.length;
            const r = await v.click(clickInputs[k]);
            assert.ok(!r.lost, `visitor ${i} (route ${route}) lost its session at click ${n}`);
            assert.equal(r.report, expected[k], `visitor ${i}, click ${n}`);
            assert.equal(routeOf(v.action), route, 'the session stays on its process');
        }
        return route;
    }));
    const shares = count(routes);
    assert.deepEqual(Object.keys(shares).sort(), ['p1', 'p2'], `both processes (${JSON.stringify(shares)})`);
    for (const route of ['p1', 'p2'])
        assert.ok(shares[route] >= Visitors * 0.3, `a fair share of new sessions (${JSON.stringify(shares)})`);
    t.diagnostic(`new sessions per process: ${JSON.stringify(shares)}`);
});

test('a process stopped mid-run: its visitors get "Session not found" once, then the other serves them',
     { skip, timeout: 60000 }, async (t) => {
    const Visitors = 40;
    const { servers, nginx } = await cluster(t);
    const expected = await expectedReports(servers[1].port);

    const visitors = Array.from({ length: Visitors }, () => new TVisitor(nginx.port, { localAddress: Office }));
    t.after(() => visitors.forEach((v) => v.close()));
    await Promise.all(visitors.map((v) => v.start()));
    const first = visitors.map((v) => routeOf(v.action));
    assert.ok(first.includes('p1') && first.includes('p2'), `sessions on both (${JSON.stringify(count(first))})`);

    let stopped = false;
    const stopAt = Date.now() + 1000;
    const end = stopAt + 3000;
    const results = Promise.all(visitors.map(async (v, i) => {
        let lost = 0;
        let afterStop = 0;
        let n = 0;
        while (Date.now() < end) {
            const k = (i + n++) % clickInputs.length;
            const r = await v.click(clickInputs[k]);
            if (r.lost) {
                ++lost;
                assert.equal(routeOf(v.action), 'p1', `visitor ${i} lost a session of the running process`);
                await v.start();
                assert.equal(routeOf(v.action), 'p2', `visitor ${i}'s new session is on the live process`);
                continue;
            }
            assert.equal(r.report, expected[k], `visitor ${i}, click ${n}`);
            if (stopped) ++afterStop;
        }
        return { lost, afterStop };
    }));
    await sleep(Math.max(0, stopAt - Date.now()));
    await servers[0].stop();
    stopped = true;
    const done = await results;
    for (const [i, r] of done.entries()) {
        assert.equal(r.lost, first[i] === 'p1' ? 1 : 0,
                     `visitor ${i} of ${first[i]}: "Session not found" ${r.lost} times`);
        assert.ok(r.afterStop > 0, `visitor ${i} of ${first[i]} served after the stop`);
    }
    const statuses = {};
    for (const v of visitors) for (const [s, n] of v.statuses) statuses[s] = (statuses[s] ?? 0) + n;
    assert.equal(statuses[502] ?? 0, 0, `no 502 (${JSON.stringify(statuses)})`);
    t.diagnostic(`sessions at first ${JSON.stringify(count(first))}; answers ${JSON.stringify(statuses)}`);
});
