// The calculator's server for the tests that drive it from outside (the
// browser tests and the load and fault tests): started on a free port of
// 127.0.0.1, its address read from what it prints, stopped by SIGTERM to its
// own process id. Node built-ins only.
//
// Environment:
//   PL_BUILD_DIR  build folder (default "build-tests", the test build of
//                 tools/test.sh, relative to the repository root)
//   PL_SERVER     server binary (default <PL_BUILD_DIR>/server/pricelevels-server)
//   PL_SERVER_TZ  time zone of the servers started (TZ; default the
//                 machine's), unless a test sets their TZ itself

import { spawn } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

export function fromRoot(p) {
    return path.isAbsolute(p) ? p : path.join(repoRoot, p);
}

export const buildDir = fromRoot(process.env.PL_BUILD_DIR || 'build-tests');
export const serverPath = fromRoot(
    process.env.PL_SERVER || path.join(buildDir, 'server', 'pricelevels-server'));
// The module the server loads from its own folder.
export const modulePath = path.join(path.dirname(serverPath), 'libpricelevels.so');
// The tests' server beside it: the same program with the load tests' hooks
// (--test-hold-responses), which the product does not have.
export const testServerPath = path.join(path.dirname(serverPath), 'pricelevels-test-server');

const serverZone = process.env.PL_SERVER_TZ ? { TZ: process.env.PL_SERVER_TZ } : {};

export function sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

// ---- The server

// Servers started by this process and not yet stopped; killed when the test
// process ends early, so that no server outlives its test.
const liveServers = new Set();
process.on('exit', () => {
    for (const pid of liveServers) {
        try {
            process.kill(pid, 'SIGKILL');
        } catch {
            // already gone
        }
    }
});
for (const signal of ['SIGINT', 'SIGTERM']) {
    process.on(signal, () => process.exit(128 + (signal === 'SIGINT' ? 2 : 15)));
}

// Stops a child process (`exited` resolving at its end to { code, signal })
// by SIGTERM to its process id and waits for its end; SIGKILL after 10 s,
// which fails the call (naming it `what`). Resolves to { code, signal }.
export async function stopProcess(child, exited, what) {
    if (child.exitCode !== null || child.signalCode !== null) return exited;
    process.kill(child.pid, 'SIGTERM');
    let timer;
    const late = new Promise((resolve) => { timer = setTimeout(() => resolve(null), 10000); });
    const result = await Promise.race([exited, late]);
    clearTimeout(timer);
    if (result === null) {
        process.kill(child.pid, 'SIGKILL');
        await exited;
        throw new Error(`${what} ${child.pid} did not stop within 10 s of SIGTERM`);
    }
    return result;
}

// Spawns a server binary with args (env is added to the environment) and
// collects its output. Resolves, for a
// server that starts, to { serving: true, port, ... } once it has printed its
// address, and for one that ends first to { serving: false, code, signal, ... }.
// Either way within timeoutMs, else rejects (after killing the process).
export async function spawnServer({ binary = serverPath, args = [], cwd, env, timeoutMs = 20000 } = {}) {
    accessSync(binary, constants.X_OK);
    const child = spawn(binary, ['--port', '0', '--bind', '127.0.0.1', ...args], {
        cwd,
        env: { ...process.env, ...serverZone, ...env },
        stdio: ['ignore', 'pipe', 'pipe'],
    });
    liveServers.add(child.pid);
    let stdout = '';
    let stderr = '';
    child.stdout.setEncoding('utf8');
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (s) => { stderr += s; });
    const exited = new Promise((resolve) => {
        child.on('exit', (code, signal) => {
            liveServers.delete(child.pid);
            resolve({ code, signal });
        });
    });
    const output = () => ({ stdout, stderr });

    const server = {
        pid: child.pid,
        output,
        exited,
        // Sends SIGTERM and waits for the end (SIGKILL after 10 s, which
        // fails the call). Resolves to { code, signal }.
        stop: () => stopProcess(child, exited, 'server'),
    };

    return new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
            process.kill(child.pid, 'SIGKILL');
            reject(new Error(`server neither served nor ended within ${timeoutMs} ms; ` +
                             `stdout: ${stdout} stderr: ${stderr}`));
        }, timeoutMs);
        child.stdout.on('data', (s) => {
            stdout += s;
            const m = /serving http:\/\/127\.0\.0\.1:(\d+)\//.exec(stdout);
            if (m) {
                clearTimeout(timer);
                resolve({ ...server, serving: true, port: Number(m[1]) });
            }
        });
        child.on('error', (e) => { clearTimeout(timer); reject(e); });
        exited.then(async ({ code, signal }) => {
            clearTimeout(timer);
            // Let the pipes deliver the last output.
            await sleep(50);
            resolve({ ...server, serving: false, code, signal });
        });
    });
}

// Waits until done() holds (checked every 10 ms), e.g. a line of the server
// on its stdout; fails after limitMs naming what was awaited.
export async function waitForOutput(server, done, limitMs, what) {
    const t0 = Date.now();
    while (!done()) {
        if (Date.now() - t0 > limitMs) {
            throw new Error(`no ${what} within ${limitMs} ms; stdout: ${server.output().stdout}`);
        }
        await sleep(10);
    }
}

// Starts the server and fails unless it serves.
export async function startServer(options = {}) {
    const server = await spawnServer(options);
    if (!server.serving) {
        throw new Error(`server ended before serving (code ${server.code}, signal ${server.signal}); ` +
                        `stderr: ${server.output().stderr}`);
    }
    return server;
}
