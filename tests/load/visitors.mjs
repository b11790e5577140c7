// Visitors of the calculator as a browser's user is one, for the tests
// through a proxy: each on a kept-alive connection of its own, from a
// loopback address of its own (or a shared one), starting a session and
// clicking "Calculate!" page after page. A request refused at the server's
// limit of requests at once, or by a server that is stopping (503), is sent
// again a little later, as its Retry-After asks; every answer is counted by
// its status. Node
// built-ins only.

import http from 'node:http';

import { startNginx } from '../support/nginx.mjs';
import {
    BrowserAgent, MaxConnectionsText, SessionNotFoundText, StoppingText, clickBody, formAction, formHeaders, reportText, request, sleep,
    startServer,
} from './harness.mjs';

// The route of a session page's address ("/EXEC/3/<hex>.p1" → "p1"), "" for
// none.
export function routeOf(action) {
    const m = /^\/EXEC\/\d+\/[0-9a-f]{32}(?:\.([A-Za-z0-9_-]+))?$/.exec(action ?? '');
    return m ? (m[1] ?? '') : null;
}

export class TVisitor {
    // port: where to go (a proxy or a server); localAddress: the visitor's
    // address; headers: sent with every request.
    constructor(port, { localAddress, headers = {} } = {}) {
        this.port = port;
        this.headers = headers;
        this.agent = new http.Agent({ keepAlive: true, maxSockets: 1, localAddress });
        this.localAddress = localAddress;
        this.action = null;
        this.refusals = 0;             // 503 answers sent again
        this.statuses = new Map();     // status → count, of every answer
    }

    close() { this.agent.destroy(); }

    // One request, sent again after such a 503 (up to `limitMs` in all).
    async send(options, limitMs = 20000) {
        const t0 = Date.now();
        for (;;) {
            const r = await request(this.port, { ...options, agent: this.agent, localAddress: this.localAddress,
                                                 headers: { ...options.headers, ...this.headers } });
            this.statuses.set(r.status, (this.statuses.get(r.status) ?? 0) + 1);
            const again = r.status === 503 &&
                          (r.text.includes(MaxConnectionsText) || r.text.includes(StoppingText));
            if (!again || Date.now() - t0 > limitMs) return r;
            ++this.refusals;
            await sleep(20 + Math.random() * 30);
        }
    }

    // GET / and the page it leads to: the visitor's session. Resolves to
    // the page address; fails unless the session page came.
    async start() {
        const r = await this.send({ path: '/', headers: { 'User-Agent': BrowserAgent } });
        if (r.status !== 302 || routeOf(r.headers.location) === null)
            throw new Error(`GET / gave ${r.status}: ${r.text.slice(0, 200)}`);
        const page = await this.send({ path: r.headers.location, headers: { 'User-Agent': BrowserAgent } });
        if (page.status !== 200 || formAction(page.text) !== r.headers.location)
            throw new Error(`${r.headers.location} gave ${page.status}: ${page.text.slice(0, 200)}`);
        this.action = r.headers.location;
        return this.action;
    }

    // A click on the visitor's page. Resolves to { report } for the next
    // page of the same session, { lost: true } for "Session not found";
    // fails on any other answer.
    async click(inputs) {
        const r = await this.send({ method: 'POST', path: this.action, headers: formHeaders,
                                    body: clickBody(inputs) });
        if (r.status === 404 && r.text.includes(SessionNotFoundText)) return { lost: true };
        const next = formAction(r.text);
        const report = reportText(r.text);
        if (r.status !== 200 || next === null || report === null ||
            next.split('/')[3] !== this.action.split('/')[3])
            throw new Error(`click on ${this.action} gave ${r.status}: ${r.text.slice(0, 200)}`);
        this.action = next;
        return { report };
    }
}

// The inputs of click k (a few kinds, so that reports differ).
export const clickInputs = [
    {},
    { price: '1500', range: '25', year: '2013', month: 5, day: '21', declination: true },
    { price: '320', range: '6', year: '1987', month: 10, day: '2', mode: 0, sort: 0 },
    { price: '2400', range: '40', year: '2030', month: 1, day: '28', pm: 1, zone: '1', west: 0 },
];

// The report of each of clickInputs, from one session on port.
export async function expectedReports(port) {
    const v = new TVisitor(port);
    try {
        await v.start();
        const reports = [];
        for (const inputs of clickInputs) reports.push((await v.click(inputs)).report);
        return reports;
    } finally {
        v.close();
    }
}

// A server started with --trusted-proxy 127.0.0.1 (and serverArgs) behind
// nginx with the README's site (docs/nginx/levels.conf); both stop after
// the test t. Resolves to { server, nginx }.
export async function proxied(t, serverArgs = []) {
    const server = await startServer({ args: ['--trusted-proxy', '127.0.0.1', ...serverArgs] });
    t.after(() => server.stop());
    const nginx = await startNginx({ site: 'docs/nginx/levels.conf', ports: { 8080: server.port } });
    t.after(() => nginx.stop());
    return { server, nginx };
}
