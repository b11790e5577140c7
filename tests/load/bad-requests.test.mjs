// Bad requests through the real server: bodies beyond the 64 KiB bound,
// malformed form encoding, unknown and repeated fields, 10 000-character
// values, bytes that are not UTF-8, a missing user agent, unknown addresses
// and methods, and broken HTTP. Each gets a clear answer, and after each the
// server still starts sessions and computes the same report as before.

import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, test } from 'node:test';

import {
    BrowserAgent, NoFitsText, SessionNotFoundText, UnsupportedBrowserText, click, clickBody,
    formAction, formHeaders, inputValue, rawExchange, reportText, request, startServer,
    startSession,
} from './harness.mjs';

const MiB = 1 << 20;
const BodyBound = 64 * 1024;

let server;
let port;
let reference;  // the report of the default inputs
before(async () => {
    server = await startServer();
    port = server.port;
    reference = (await click(port, await startSession(port), {})).report;
    assert.ok(reference.startsWith('Planetary levels in the range: 998.00  1002.00\n'), reference);
});
after(async () => { await server?.stop(); });

// The server still serves: a new session's click reports as before.
async function assertServing() {
    const r = await click(port, await startSession(port), {});
    assert.equal(r.report, reference, 'the server serves as before');
}

// A post of raw body bytes to a session page; the answer.
function post(action, body, headers = formHeaders) {
    return request(port, { method: 'POST', path: action, headers, body });
}

// The page that answers a post, which must be the session's next page.
function pageOf(r, action) {
    assert.equal(r.status, 200, r.text.slice(0, 300));
    const next = formAction(r.text);
    assert.ok(next && next.split('/')[3] === action.split('/')[3], `the session's page: ${next}`);
    return { next, report: reportText(r.text) };
}

function simplePage(r, status, title, text) {
    assert.equal(r.status, status, `status (${r.text.slice(0, 200)})`);
    assert.match(r.headers['content-type'], /^text\/html; charset=utf-8$/);
    assert.ok(r.text.includes(`<title>${title}</title>`), `title ${title}: ${r.text}`);
    assert.ok(r.text.includes(`<p>${text}</p>`), `text ${text}: ${r.text}`);
}

const tooLargeHead = (action, length) =>
    `POST ${action} HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: ${BrowserAgent}\r\n` +
    `Content-Type: application/x-www-form-urlencoded\r\nContent-Length: ${length}\r\n\r\n`;

function expect413(data) {
    assert.match(data, /^HTTP\/1\.1 413 /, data.slice(0, 200));
    assert.ok(data.endsWith('\r\n\r\nRequest body too large'), data.slice(-200));
}

// A chunked post of `total` bytes; resolves to the answer or to the
// connection error.
function chunkedPost(action, total) {
    return new Promise((resolve) => {
        const req = http.request({ host: '127.0.0.1', port, method: 'POST', path: action, agent: false,
                                   headers: { ...formHeaders, 'Transfer-Encoding': 'chunked' } }, (res) => {
            const chunks = [];
            res.on('data', (c) => chunks.push(c));
            res.on('end', () => resolve({ status: res.statusCode, text: Buffer.concat(chunks).toString('latin1') }));
            res.on('error', (error) => resolve({ error }));
        });
        req.on('error', (error) => resolve({ error }));
        req.setTimeout(30000, () => req.destroy(new Error('no answer within 30 s')));
        const piece = Buffer.alloc(256 * 1024, 'a');
        let sent = 0;
        const pump = () => {
            while (sent < total) {
                const n = Math.min(piece.length, total - sent);
                sent += n;
                if (!req.write(n === piece.length ? piece : piece.subarray(0, n))) {
                    req.once('drain', pump);
                    return;
                }
            }
            req.end();
        };
        pump();
    });
}

test('bodies beyond 64 KiB get 413; a body of exactly 64 KiB is served', async () => {
    const action = await startSession(port);

    // Announced length beyond the bound: refused before the body is read.
    expect413((await rawExchange(port, tooLargeHead(action, BodyBound + 1))).data);
    expect413((await rawExchange(port, tooLargeHead(action, 1e15))).data);
    // The same while the client sends the first part of the body.
    expect413((await rawExchange(port, tooLargeHead(action, 5 * MiB) + 'IWEdit1=' + 'a'.repeat(60000))).data);

    // A chunked body that grows beyond the bound: 413 once it has ended.
    const chunked = await chunkedPost(action, BodyBound + BodyBound / 2);
    assert.equal(chunked.error, undefined, `chunked post: ${chunked.error}`);
    assert.equal(chunked.status, 413);
    assert.equal(chunked.text, 'Request body too large');

    // Exactly 64 KiB: the click is served; the price (its first 255 characters
    // are digits) is far off, so nothing fits, and the field comes back whole.
    const head = clickBody().replace('IWEdit1=1000', 'IWEdit1=');
    const price = '1'.repeat(BodyBound - head.length);
    const body = head.replace('IWEdit1=', `IWEdit1=${price}`);
    assert.equal(body.length, BodyBound);
    const r = await post(action, body);
    const page = pageOf(r, action);
    assert.equal(page.report, NoFitsText);
    assert.equal(inputValue(r.text, 'IWEdit1'), price);

    // The refused posts did not touch the session: the page's address
    // advanced only with the served click.
    assert.match(page.next, /^\/EXEC\/2\//);
    await assertServing();
});

test('a chunked body that goes on far beyond the bound is cut off', async () => {
    const action = await startSession(port);
    const r = await chunkedPost(action, 12 * MiB);
    // The server stops reading: the client sees the connection end, with or
    // without the 413 answer.
    assert.ok(r.error !== undefined || r.status === 413, `got ${r.status} ${r.text?.slice(0, 100)}`);
    await assertServing();
});

test('malformed form encoding is read literally and never fails the click', async () => {
    let action = await startSession(port);

    // Broken percent escapes stay as they are: the price is unreadable.
    for (const bad of ['1000%', '1000%2', '%zz1000', '10%0G0', '%%%']) {
        const body = clickBody().replace('IWEdit1=1000', `IWEdit1=${bad}`);
        const r = await post(action, body);
        const page = pageOf(r, action);
        assert.equal(page.report, NoFitsText, `price ${bad}`);
        assert.equal(inputValue(r.text, 'IWEdit1'), bad, `price ${bad} comes back as posted`);
        action = page.next;
    }

    // "+" is a blank: "1000 " is no number.
    let page = pageOf(await post(action, clickBody().replace('IWEdit1=1000', 'IWEdit1=1000+')), action);
    assert.equal(page.report, NoFitsText);
    action = page.next;

    // Empty pairs, pairs without a name or without "=", a second "=" in a
    // value: the other fields are read as usual.
    const noisy = `&&=orphan&novalue&${clickBody()}&&=&IWEdit1=5000&`;
    page = pageOf(await post(action, noisy), action);
    assert.equal(page.report, reference, 'noise around the fields changes nothing');
    action = page.next;
    const r = await post(action, clickBody().replace('IWEdit3=9%3A00', 'IWEdit3=9%3A00=1'));
    page = pageOf(r, action);
    assert.equal(inputValue(r.text, 'IWEdit3'), '9:00=1');
    assert.ok(page.report.includes('\ncalculated for Jan 1 2006 0:0000\n'),
              `an unreadable time is midnight with AM: ${page.report.slice(0, 200)}`);
    action = page.next;

    // Another encoding than the form's: 415, the session is untouched.
    for (const type of ['multipart/form-data; boundary=x', 'text/plain', 'application/json']) {
        const refused = await post(action, clickBody(), { ...formHeaders, 'Content-Type': type });
        simplePage(refused, 415, 'Unsupported form encoding',
                   'The page posts its fields as application/x-www-form-urlencoded.');
    }
    page = pageOf(await post(action, clickBody()), action);
    assert.equal(page.report, reference, 'after the refused encodings the same address clicks');
    await assertServing();
});

test('unknown fields are ignored and of a repeated field the first counts', async () => {
    let action = await startSession(port);
    const extra = `${clickBody()}&Foo=bar&IWEdit6=7&IWLabel3=x&IWMemo2=y&${'Q'.repeat(10000)}=1`;
    let page = pageOf(await post(action, extra), action);
    assert.equal(page.report, reference, 'unknown fields change nothing');
    action = page.next;

    const repeated = `IWEdit1=1000&IWEdit5=2&${clickBody().replace('IWEdit1=1000', 'IWEdit1=5000')
        .replace('IWEdit5=2', 'IWEdit5=x')}&IWEdit1=7&IWButton1=Calculate!&IWComboBox2=0`;
    const r = await post(action, repeated);
    page = pageOf(r, action);
    assert.equal(page.report, reference, 'the first of repeated fields counts');
    assert.equal(inputValue(r.text, 'IWEdit1'), '1000');
    assert.equal(inputValue(r.text, 'IWEdit5'), '2');
    await assertServing();
});

test('10 000-character values are cut or read as the click reads them', async () => {
    let action = await startSession(port);
    const long = {
        time: '9:' + '0'.repeat(9998),      // first 255 characters: 9.000... = 9:00
        zone: '5' + ' '.repeat(9999),       // blanks removed: 5
        day: '0'.repeat(9999) + '1',        // leading zeros: day 1
    };
    let r = await post(action, clickBody(long));
    let page = pageOf(r, action);
    assert.equal(page.report, reference, 'long time, zone and day texts that read as the defaults');
    assert.equal(inputValue(r.text, 'IWEdit3'), long.time, 'the long text comes back whole');
    action = page.next;

    r = await post(action, clickBody({ price: '1000' + '0'.repeat(9996), year: '2'.repeat(10000),
                                       range: '9'.repeat(10000) }));
    page = pageOf(r, action);
    // Year out of range: 2006. Price and range of 255 digits: 1e254 and about
    // 1e255, so every analysed level fits and the window is far too wide.
    assert.ok(page.report.includes('\ncalculated for Jan 1 2006 9:0000\n'), page.report.slice(0, 300));
    assert.equal(inputValue(r.text, 'IWEdit4'), '2'.repeat(10000));
    await assertServing();
});

test('bytes that are not UTF-8 are taken as text and never fail the click', async () => {
    let action = await startSession(port);
    const withBytes = (field, bytes) => {
        const [before, after] = clickBody().split(`${field}=`);
        const rest = after.slice(after.indexOf('&'));
        return Buffer.concat([Buffer.from(`${before}${field}=`), Buffer.from(bytes), Buffer.from(rest)]);
    };
    // Raw bytes, an overlong "<", a lone continuation byte, and escaped ones.
    for (const bytes of [[0xff, 0xfe, 0x31], [0xc0, 0xbc, 0x73], [0x80], [0xed, 0xa0, 0x80]]) {
        const r = await post(action, withBytes('IWEdit1', bytes));
        const page = pageOf(r, action);
        assert.equal(page.report, NoFitsText, `price bytes ${bytes}`);
        assert.match(r.text, /<input type="text" name="IWEdit1" id="IWEdit1" value="[^"<>]*" tabindex="9"/,
                     'the bytes stay inside the field\'s value');
        action = page.next;
    }
    let r = await post(action, clickBody().replace('IWEdit1=1000', 'IWEdit1=%FF%FE1000%00'));
    let page = pageOf(r, action);
    assert.equal(page.report, NoFitsText);
    action = page.next;
    // A zone text with foreign bytes after the number is unreadable: zone 0.
    r = await post(action, withBytes('IWEdit7', [0x35, 0xe9]));
    page = pageOf(r, action);
    const zone0 = await click(port, await startSession(port), { zone: '0' });
    assert.equal(page.report, zone0.report, 'an unreadable zone is zone 0');
    await assertServing();
});

test('a session start without a user agent gets the refusal page; a post without one is served',
     async () => {
    const r = await request(port, { path: '/' });
    simplePage(r, 403, 'Browser not supported', UnsupportedBrowserText);
    assert.equal(r.headers.location, undefined, 'no session is started');
    for (const agent of ['', 'curl/8.0', 'Mozilla/4.0 (compatible; MSIE 3.02; Windows 95)']) {
        const refused = await request(port, { path: '/', headers: { 'User-Agent': agent } });
        assert.equal(refused.status, 403, `user agent ${JSON.stringify(agent)}`);
    }
    const ie = await request(port, { path: '/', headers: { 'User-Agent': 'Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)' } });
    assert.equal(ie.status, 302, 'Internet Explorer 6 starts a session');

    const action = await startSession(port);
    const page = pageOf(await post(action, clickBody(), { 'Content-Type': 'application/x-www-form-urlencoded' }), action);
    assert.equal(page.report, reference, 'a post of a session needs no user agent');
    await assertServing();
});

test('unknown addresses and methods get 404 and 405; the session they name is untouched',
     async () => {
    const action = await startSession(port);
    const id = action.split('/')[3];
    const get = (p, method = 'GET') => request(port, { method, path: p, headers: { 'User-Agent': BrowserAgent } });

    for (const p of ['/no/such/page', '/favicon.ico', '/EXEC', '/EXEC/', '/exec/1/' + id, '/../../etc/passwd']) {
        simplePage(await get(p), 404, 'Not found', 'The requested address is not part of this application.');
    }
    for (const p of ['/EXEC/1', '/EXEC/1/', `/EXEC/1/${id}/x`, `/EXEC/0/${id}`, `/EXEC/abc/${id}`,
                     `/EXEC/1/${id.toUpperCase()}`, '/EXEC/1/0123456789abcdef0123456789abcdef']) {
        const r = await get(p);
        simplePage(r, 404, 'Session not found', SessionNotFoundText);
    }
    for (const method of ['PUT', 'DELETE', 'PATCH', 'OPTIONS', 'TRACE', 'PROPFIND', 'FOO']) {
        const start = await get('/', method);
        simplePage(start, 405, 'Method not allowed', 'A session starts with a GET request.');
        assert.equal(start.headers.allow, 'GET, HEAD', method);
        const inSession = await get(action, method);
        simplePage(inSession, 405, 'Method not allowed', 'Use GET or POST.');
        assert.equal(inSession.headers.allow, 'GET, HEAD, POST', method);
    }
    // The session is still at its first page.
    const page = pageOf(await post(action, clickBody()), action);
    assert.equal(page.report, reference);
    assert.match(page.next, /^\/EXEC\/2\//);
    await assertServing();
});

test('a long query or thousands of query arguments are answered as if there were none', async () => {
    const action = await startSession(port);
    const queries = ['a=1&'.repeat(1000), '&'.repeat(30000), `x=${'y'.repeat(40000)}`, 'a&b=%zz&'.repeat(5000)];
    for (const query of queries) {
        const what = `a query of ${query.length} characters (${query.slice(0, 12)}...)`;
        const page = await request(port, { path: `${action}?${query}`, headers: { 'User-Agent': BrowserAgent },
                                           timeoutMs: 5000 });
        assert.equal(page.status, 200, what);
        assert.equal(formAction(page.text), action, `${what}: the session's page`);
        const start = await request(port, { path: `/?${query}`, headers: { 'User-Agent': BrowserAgent },
                                            timeoutMs: 5000 });
        assert.equal(start.status, 302, `${what}: a session start`);
    }
    const page = pageOf(await post(`${action}?${queries[1]}`, clickBody()), action);
    assert.equal(page.report, reference, 'a click with a query reports as without');
});

test('broken HTTP gets the HTTP layer\'s answers', async () => {
    const answer = async (bytes) => (await rawExchange(port, bytes)).data;
    const statusOf = (data) => /^HTTP\/1\.1 (\d{3}) /.exec(data)?.[1];

    // A request line that is no HTTP: the connection is closed at once.
    for (const junk of ['GARBAGE\r\n\r\n', 'GET\r\n\r\n']) {
        const r = await rawExchange(port, junk);
        assert.ok(r.closedByServer, `${JSON.stringify(junk)} closes the connection`);
        assert.equal(r.data, '', `${JSON.stringify(junk)} gets no answer`);
    }
    assert.equal(statusOf(await answer('GET / HTTP/9.9\r\nHost: x\r\n\r\n')), '505');
    assert.equal(statusOf(await answer(
        'POST /EXEC/1/x HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\nConnection: close\r\n\r\n')), '400');
    // Request line and headers: 64 KiB of the connection's memory, each
    // header line costing 64 bytes more than its text.
    const headed = (lines) => `GET / HTTP/1.1\r\nHost: x\r\nUser-Agent: ${BrowserAgent}\r\n${lines}` +
        'Connection: close\r\n\r\n';
    const lines = (n) => Array.from({ length: n }, (_, i) => `X-${i}: v\r\n`).join('');
    assert.equal(statusOf(await answer(headed(`X-Big: ${'a'.repeat(64000)}\r\n`))), '302');
    assert.equal(statusOf(await answer(headed(lines(800)))), '302');
    assert.equal(statusOf(await answer(headed(lines(1000)))), '431');
    assert.equal(statusOf(await answer(
        `GET / HTTP/1.1\r\nHost: x\r\nX-Big: ${'a'.repeat(70000)}\r\nConnection: close\r\n\r\n`)), '431');
    assert.equal(statusOf(await answer(
        `GET /${'a'.repeat(70000)} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`)), '414');
    // Idle connections of another client do not keep others from being
    // served.
    const idle = Array.from({ length: 100 }, () =>
        rawExchange(port, 'GET / HTTP/1.1\r\n', { closeAfterMs: 2000, localAddress: '127.0.0.2' }));
    await assertServing();
    await Promise.all(idle);
    await assertServing();
});

// Requests whose framing a proxy in front could read otherwise than the
// server, each followed on the same connection by a second request: the
// first gets the host's refusal (with the headers every answer carries),
// the connection is closed after it, and the second is never answered.
test('ambiguous framing is refused and the connection closed', async () => {
    const post = 'POST /EXEC/1/x HTTP/1.1\r\nHost: x\r\n';
    const hidden = 'GET /EXEC/1/y HTTP/1.1\r\nHost: x\r\n\r\n';
    const cases = [
        ['two lengths', `${post}Content-Length: 1\r\nContent-Length: 2\r\n\r\nab`,
         400, 'Bad Request: more than one Content-Length'],
        ['two equal lengths', `${post}Content-Length: 2\r\nContent-Length: 2\r\n\r\nab`,
         400, 'Bad Request: more than one Content-Length'],
        ['a length and chunked', `${post}Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n`,
         400, 'Bad Request: Content-Length with Transfer-Encoding'],
        ['chunked on HTTP/1.0', 'POST /EXEC/1/x HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n',
         400, 'Bad Request: Transfer-Encoding before HTTP/1.1'],
        ['an unknown coding', `${post}Transfer-Encoding: gzip\r\n\r\nabc`,
         501, 'Not Implemented: a transfer coding other than chunked'],
        ['gzip then chunked', `${post}Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n`,
         501, 'Not Implemented: a transfer coding other than chunked'],
        ['two codings', `${post}Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n`,
         501, 'Not Implemented: a transfer coding other than chunked'],
        ['HTTP/1.1 without Host', 'GET / HTTP/1.1\r\nUser-Agent: Gecko\r\n\r\n', 400, 'Bad Request: no Host'],
        ['two Host headers', 'GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n', 400, 'Bad Request: more than one Host'],
        ['a bare CR in a value', 'GET / HTTP/1.1\r\nHost: a\r\nUser-Agent: Ge\rcko\r\n\r\n',
         400, 'Bad Request: a control character in a header'],
    ];
    for (const [what, bytes, status, text] of cases) {
        const r = await rawExchange(port, bytes + hidden);
        assert.equal(r.data.split('HTTP/1.1 ').length - 1, 1, `${what}: one answer only: ${r.data}`);
        assert.ok(r.data.startsWith(`HTTP/1.1 ${status} `), `${what}: ${r.data.slice(0, 100)}`);
        assert.ok(r.data.endsWith(`\r\n\r\n${text}`), `${what}: ${r.data}`);
        for (const header of ['Connection: close', 'Content-Type: text/plain; charset=utf-8',
                              'X-Content-Type-Options: nosniff', 'Cache-Control: no-store',
                              'Referrer-Policy: no-referrer'])
            assert.ok(r.data.includes(`\r\n${header}\r\n`), `${what}: ${header}`);
        assert.ok(r.closedByServer, `${what}: the connection is closed`);
    }
    await assertServing();
});

test('every answer of the host and the module carries the hardening headers; pages their policy',
     async () => {
    const action = await startSession(port);
    const answers = [
        await request(port, { path: '/', headers: { 'User-Agent': BrowserAgent } }),
        await request(port, { path: action, headers: { 'User-Agent': BrowserAgent } }),
        await post(action, clickBody()),
        await request(port, { path: '/nope', headers: { 'User-Agent': BrowserAgent } }),
        await post(action, 'a'.repeat(BodyBound + 1)),
    ];
    for (const r of answers) {
        const what = `${r.status} ${r.headers['content-type']}`;
        assert.ok(r.headers['content-type'], what);
        assert.equal(r.headers['x-content-type-options'], 'nosniff', what);
        assert.equal(r.headers['cache-control'], 'no-store', what);
        assert.equal(r.headers['referrer-policy'], 'no-referrer', what);
        const policy = r.headers['content-security-policy'];
        if (r.headers['content-type'].startsWith('text/html')) {
            for (const part of ["default-src 'none'", "form-action 'self'", "frame-ancestors 'none'"])
                assert.ok(policy?.includes(part), `${what}: ${policy}`);
        } else {
            assert.equal(policy, undefined, what);
        }
    }
    assert.equal(answers[4].status, 413);
});
