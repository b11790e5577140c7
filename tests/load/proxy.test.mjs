// The calculator behind Debian's nginx with the site of the README
// (docs/nginx/levels.conf), the server started with --trusted-proxy
// 127.0.0.1: 240 visitors clicking at once get no 502 and every report
// right. And the README shows the sites of docs/nginx/ as they are.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { nginxSkip } from '../support/nginx.mjs';
import { repoRoot } from './harness.mjs';
import { TVisitor, clickInputs, expectedReports, proxied } from './visitors.mjs';

const skip = nginxSkip();

test('240 visitors clicking at once through nginx get no 502 and every report right',
     { skip, timeout: 60000 }, async (t) => {
    const Visitors = 240;
    const Seconds = 4;
    const { server, nginx } = await proxied(t);
    const expected = await expectedReports(server.port);

    // Each visitor from an address of its own (127.0.1.1 to 127.0.1.240).
    const visitors = Array.from({ length: Visitors },
                                (_, i) => new TVisitor(nginx.port, { localAddress: `127.0.1.${i + 1}` }));
    t.after(() => visitors.forEach((v) => v.close()));
    await Promise.all(visitors.map((v) => v.start()));
    const stop = Date.now() + Seconds * 1000;
    const clicks = await Promise.all(visitors.map(async (v, i) => {
        let n = 0;
        while (Date.now() < stop) {
            const k = (i + n) % clickInputs.length;
            const r = await v.click(clickInputs[k]);
            assert.ok(!r.lost, `visitor ${i} lost its session`);
            assert.equal(r.report, expected[k], `visitor ${i}, click ${n}`);
            ++n;
        }
        return n;
    }));
    const statuses = new Map();
    for (const v of visitors) for (const [s, n] of v.statuses) statuses.set(s, (statuses.get(s) ?? 0) + n);
    assert.equal(statuses.get(502) ?? 0, 0, 'no 502');
    assert.deepEqual([...statuses.keys()].filter((s) => ![200, 302, 503].includes(s)), [], 'no other status');
    assert.ok(clicks.every((n) => n > 0), 'every visitor clicked');
    const total = clicks.reduce((a, b) => a + b, 0);
    const refusals = visitors.reduce((a, v) => a + v.refusals, 0);
    t.diagnostic(`${total} clicks in ${Seconds} s (${Math.round(total / Seconds)}/s), ` +
                 `${refusals} refusals at the limit of requests at once sent again`);
});

test('the README shows each nginx site of docs/nginx/ byte for byte', () => {
    const readme = readFileSync(path.join(repoRoot, 'README.md'), 'utf8');
    for (const site of ['docs/nginx/levels.conf', 'docs/nginx/levels-cluster.conf']) {
        const marker = `<!-- ${site} -->\n\`\`\`nginx\n`;
        const at = readme.indexOf(marker);
        assert.ok(at >= 0, `README.md shows ${site}`);
        const from = at + marker.length;
        const shown = readme.slice(from, readme.indexOf('```\n', from));
        assert.equal(shown, readFileSync(path.join(repoRoot, site), 'utf8'), site);
    }
});
