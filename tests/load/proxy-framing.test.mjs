// The framing cases that the server refuses, and those that its HTTP
// library takes before the server sees them, sent through Debian's nginx
// with the README's site (docs/nginx/levels.conf): nginx answers each
// itself or forwards it in framing of its own, and nothing hidden after the
// first request on the connection reaches the server as a request of its
// own.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { nginxSkip } from '../support/nginx.mjs';
import { BrowserAgent, rawExchange, request } from './harness.mjs';
import { proxied } from './visitors.mjs';

const skip = nginxSkip();

test('ambiguous framing sent through nginx is refused by nginx or re-framed by it',
     { skip, timeout: 60000 }, async (t) => {
    const { nginx } = await proxied(t);
    const post = 'POST /EXEC/1/x HTTP/1.1\r\nHost: levels.test\r\n';
    // The hidden request names a page of its own, so that the server's answer
    // to it would show (a 404 page with its title "Not found").
    const hidden = 'GET /hidden HTTP/1.1\r\nHost: levels.test\r\n\r\n';
    const cases = [
        ['two lengths', `${post}Content-Length: 1\r\nContent-Length: 2\r\n\r\nab`],
        ['a length and chunked', `${post}Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n`],
        ['chunked on HTTP/1.0', 'POST /EXEC/1/x HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n'],
        ['an unknown coding', `${post}Transfer-Encoding: gzip\r\n\r\nabc`],
        ['two Host headers', 'GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n'],
        ['HTTP/1.1 without Host', `GET / HTTP/1.1\r\nUser-Agent: ${BrowserAgent}\r\n\r\n`],
        ['a bare CR in a value', 'GET / HTTP/1.1\r\nHost: a\r\nUser-Agent: Ge\rcko\r\n\r\n'],
        // What the server's library takes before the server sees it: nginx
        // itself must refuse these.
        ['a space before the colon', `${post}Content-Length : 5\r\n\r\nabcde`, 'nginx'],
        ['a NUL in a value', 'GET / HTTP/1.1\r\nHost: a\r\nUser-Agent: Ge\0cko\r\n\r\n', 'nginx'],
        ['a folded header', 'GET / HTTP/1.1\r\nHost: a\r\nUser-Agent: Ge\r\n cko\r\n\r\n', 'nginx'],
    ];
    for (const [what, bytes, refuser] of cases) {
        const r = await rawExchange(nginx.port, bytes + hidden);
        const statuses = [...r.data.matchAll(/HTTP\/1\.1 (\d{3}) /g)].map((m) => Number(m[1]));
        const byNginx = /<center>nginx/.test(r.data);
        t.diagnostic(`${what}: ${statuses.join(', ') || 'no answer'}${r.closedByServer ? ', closed' : ''}` +
                     ` (by ${byNginx ? 'nginx' : 'the server'})`);
        if (refuser === 'nginx') assert.ok(byNginx, `${what}: nginx refuses it itself`);
        assert.ok(statuses.length >= 1, `${what}: an answer`);
        assert.ok(statuses[0] >= 400, `${what}: refused (${statuses[0]})`);
        assert.ok(!r.data.includes('<title>Not found</title>'), `${what}: the hidden request is not served`);
    }
    // The server behind still serves.
    const start = await request(nginx.port, { path: '/', headers: { 'User-Agent': BrowserAgent } });
    assert.equal(start.status, 302);
});
