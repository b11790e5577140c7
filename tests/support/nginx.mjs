// Debian's own nginx in front of the calculator's servers, for the tests
// that go through a reverse proxy: the binary found (fetched by
// tools/fetch-nginx.sh into .cache/nginx/, or installed), a site file of the
// repository (docs/nginx/) started as it stands with only its ports and
// paths filled in, under a private main configuration (its own prefix, pid
// file, error log and temporary folders in the build folder) on a free
// loopback port, and stopped by SIGTERM to its master's process id. Node
// built-ins only.
//
// Environment:
//   PL_NGINX  nginx binary (default: .cache/nginx/root/usr/sbin/nginx, else
//             /usr/sbin/nginx)
//   CI        "true": a missing nginx fails the tests that need it instead
//             of skipping them

import { spawn } from 'node:child_process';
import { accessSync, constants, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';

import { buildDir, fromRoot, repoRoot, sleep, stopProcess } from './server.mjs';

// The nginx binary, or null when none is to be had.
export function findNginx() {
    const candidates = process.env.PL_NGINX
        ? [fromRoot(process.env.PL_NGINX)]
        : [path.join(repoRoot, '.cache', 'nginx', 'root', 'usr', 'sbin', 'nginx'), '/usr/sbin/nginx'];
    for (const candidate of candidates) {
        try {
            accessSync(candidate, constants.X_OK);
            return candidate;
        } catch {
            // not there
        }
    }
    return null;
}

export const nginxPath = findNginx();
export const MissingNginxText =
    'nginx cannot be had: run tools/fetch-nginx.sh (Debian\'s nginx into .cache/nginx/) or set PL_NGINX';

// For a test that needs nginx, as node:test's { skip }: false when it is
// there; else, outside CI, the reason to skip it, and in CI an error.
export function nginxSkip() {
    if (nginxPath) return false;
    if (process.env.CI === 'true') throw new Error(MissingNginxText);
    return MissingNginxText;
}

// A port of 127.0.0.1 that is free now.
export function freePort() {
    return new Promise((resolve, reject) => {
        const s = net.createServer();
        s.on('error', reject);
        s.listen(0, '127.0.0.1', () => {
            const { port } = s.address();
            s.close(() => resolve(port));
        });
    });
}

// nginx processes started and not yet stopped: told to stop when the test
// process ends early (SIGTERM to the master, which ends its workers).
const liveNginx = new Set();
process.on('exit', () => {
    for (const pid of liveNginx) {
        try {
            process.kill(pid, 'SIGTERM');
        } catch {
            // already gone
        }
    }
});

let runs = 0;

// A throwaway certificate and key (self-signed, for "levels.test", which
// authenticate nothing) for the site's ssl_certificate lines: the tests'
// listener speaks plain HTTP, but nginx loads the files all the same.
const testCertificate = path.join(repoRoot, 'tests', 'support', 'nginx-test-certificate.pem');
const testKey = path.join(repoRoot, 'tests', 'support', 'nginx-test-key.pem');

// The site file's text with its ports and paths filled in: its listener
// ("listen 443 ssl;") on 127.0.0.1:listenPort, each server address
// 127.0.0.1:N on 127.0.0.1:ports[N] (every N of the file must be in ports),
// its certificate and key paths the throwaway ones.
export function fillSite(text, { listenPort, ports }) {
    const listen = /^(\s*)listen 443 ssl;$/m;
    if (!listen.test(text)) throw new Error('the site has no "listen 443 ssl;"');
    return text
        .replace(/127\.0\.0\.1:(\d+)/g, (m, n) => {
            if (!(n in ports)) throw new Error(`the site names port ${n}, which the test does not fill in`);
            return `127.0.0.1:${ports[n]}`;
        })
        .replace(listen, `$1listen 127.0.0.1:${listenPort};`)
        .replace(/^(\s*ssl_certificate\s+)\S+;$/m, `$1${testCertificate};`)
        .replace(/^(\s*ssl_certificate_key\s+)\S+;$/m, `$1${testKey};`);
}

// Whether something accepts connections on 127.0.0.1:port.
function accepts(port) {
    return new Promise((resolve) => {
        const s = net.connect({ port, host: '127.0.0.1' });
        s.on('connect', () => { s.destroy(); resolve(true); });
        s.on('error', () => resolve(false));
    });
}

// Starts nginx with the repository's site file `site` (a path from the
// repository root, e.g. 'docs/nginx/levels.conf') filled in by fillSite with
// `ports` on a free loopback port. workers: nginx's worker processes;
// connections: each worker's connections. Resolves, once it accepts
// connections, to { pid, port, dir, errorLog(), stop() }; rejects when it
// does not start within timeoutMs (with its error log).
export async function startNginx({ site, ports, workers = 2, connections = 4096, timeoutMs = 10000 }) {
    if (!nginxPath) throw new Error(MissingNginxText);
    const siteText = readFileSync(fromRoot(site), 'utf8');
    let lastError = null;
    // A free port may be taken by another process before nginx binds it:
    // then another.
    for (let attempt = 0; attempt < 3; ++attempt) {
        const dir = path.join(buildDir, 'nginx', `run-${process.pid}-${++runs}`);
        const temp = path.join(dir, 'temp');
        mkdirSync(temp, { recursive: true });
        const listenPort = await freePort();
        writeFileSync(path.join(dir, 'site.conf'), fillSite(siteText, { listenPort, ports }));
        const errorLog = path.join(dir, 'error.log');
        writeFileSync(path.join(dir, 'nginx.conf'), [
            'daemon off;',
            'master_process on;',
            `worker_processes ${workers};`,
            `pid ${dir}/nginx.pid;`,
            `error_log ${errorLog} warn;`,
            `events { worker_connections ${connections}; }`,
            'http {',
            '    access_log off;',
            ...['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi'].map(
                (t) => `    ${t}_temp_path ${temp}/${t};`),
            `    include ${dir}/site.conf;`,
            '}',
            '',
        ].join('\n'));
        const child = spawn(nginxPath, ['-p', `${dir}/`, '-e', errorLog, '-c', `${dir}/nginx.conf`],
                            { stdio: ['ignore', 'ignore', 'pipe'] });
        liveNginx.add(child.pid);
        let stderr = '';
        child.stderr.setEncoding('utf8');
        child.stderr.on('data', (s) => { stderr += s; });
        let ended = null;
        const exited = new Promise((resolve) => {
            child.on('exit', (code, signal) => {
                liveNginx.delete(child.pid);
                ended = { code, signal };
                resolve(ended);
            });
        });
        const readLog = () => (existsSync(errorLog) ? readFileSync(errorLog, 'utf8') : '');
        const t0 = Date.now();
        while (ended === null && Date.now() - t0 < timeoutMs && !(await accepts(listenPort)))
            await sleep(20);
        if (ended === null && (await accepts(listenPort))) {
            return {
                pid: child.pid,
                port: listenPort,
                dir,
                errorLog: readLog,
                // SIGTERM to the master (its workers end with it); SIGKILL
                // after 10 s, which fails the call.
                stop: () => stopProcess(child, exited, 'nginx'),
            };
        }
        if (ended === null) {
            process.kill(child.pid, 'SIGTERM');
            await exited;
        }
        lastError = `nginx did not start (${JSON.stringify(ended)}): ${stderr}${readLog()}`;
        if (!/Address already in use/.test(lastError)) break;
    }
    throw new Error(lastError);
}
