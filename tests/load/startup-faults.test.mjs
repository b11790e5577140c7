// Start-up with each kind of "Metrics.dat" beside the host program: the
// server and its module are copied into a folder of their own with the
// test's file. No file, records with body numbers outside 0..9 and a
// thousand records: the module starts and serves. An empty file, a last
// record cut short, a file beyond the size bound, or anything but a regular
// file (a folder, a FIFO, /dev/zero behind a link): the module does not
// start; the server names the check that failed and the path, ends with exit
// code 1, and the reason is appended to the ".err" file named after the host
// program.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
    chmodSync, closeSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync,
    rmSync, ftruncateSync, symlinkSync, writeFileSync, writeSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import {
    click, modulePath, residentKiB, serverPath, spawnServer, startSession,
} from './harness.mjs';

const RecordSize = 960008;
const MaxRecords = 1024;
const ServerName = path.basename(serverPath);

// A folder with copies of the server and the module.
function hostFolder(t) {
    const dir = mkdtempSync(path.join(tmpdir(), 'pl-load-'));
    t.after(() => rmSync(dir, { recursive: true, force: true }));
    copyFileSync(serverPath, path.join(dir, ServerName));
    chmodSync(path.join(dir, ServerName), 0o755);
    copyFileSync(modulePath, path.join(dir, path.basename(modulePath)));
    return dir;
}

// Writes "Metrics.dat" with the records (i, j) given, and `extra` bytes of a
// further record cut short. The pair data are left as holes of the file
// (they read as zeros), so that big files cost no disk.
function writeMetrics(dir, pairs, extra = 0) {
    const file = path.join(dir, 'Metrics.dat');
    const fd = openSync(file, 'w');
    try {
        const head = Buffer.alloc(8);
        pairs.forEach(([i, j], n) => {
            head.writeInt32LE(i, 0);
            head.writeInt32LE(j, 4);
            writeSync(fd, head, 0, 8, n * RecordSize);
        });
        if (extra > 0) writeSync(fd, Buffer.alloc(Math.min(extra, 8), 7), 0, Math.min(extra, 8), pairs.length * RecordSize);
        ftruncateSync(fd, pairs.length * RecordSize + extra);
    } finally {
        closeSync(fd);
    }
    return file;
}

// The server of dir starts, serves a session's click and stops cleanly.
async function assertStartsAndServes(dir) {
    const server = await spawnServer({ binary: path.join(dir, ServerName) });
    try {
        assert.ok(server.serving, `the module starts (code ${server.code}); stderr: ${server.output().stderr}`);
        const r = await click(server.port, await startSession(server.port), {});
        assert.ok(r.report.startsWith('Planetary levels in the range: 998.00  1002.00\n'), r.report);
        return { server, residentKiB: residentKiB(server.pid) };
    } finally {
        const end = await server.stop();
        assert.deepEqual(end, { code: 0, signal: null }, 'SIGTERM stops the server cleanly');
        assert.match(server.output().stdout, /pricelevels-server: stopped\n$/);
        assert.ok(!existsSync(path.join(dir, `${ServerName}.err`)), 'no start-up error is recorded');
    }
}

// The server of dir does not start: exit code 1, the reason on stderr and in
// the .err file. The start is run under a bound of 2 GiB of address space and
// 5 s, so that a start-up that blocks or reads without end fails the test
// instead of holding the machine.
async function assertFailsWith(dir, reason) {
    const guarded = path.join(dir, 'guarded-start');
    writeFileSync(guarded, `#!/bin/sh\nulimit -v 2097152\nexec "${path.join(dir, ServerName)}" "$@"\n`);
    chmodSync(guarded, 0o755);
    const server = await spawnServer({ binary: guarded, timeoutMs: 5000 });
    if (server.serving) {
        await server.stop();
        assert.fail(`the server started although the module should not: ${reason}`);
    }
    assert.equal(server.code, 1, 'exit code');
    assert.equal(server.output().stdout, '', 'nothing is served');
    assert.equal(server.output().stderr, `pricelevels-server: the module did not start: ${reason}\n`);
    assert.equal(readFileSync(path.join(dir, `${ServerName}.err`), 'latin1'), `Error: ${reason}\r\n`);
}

const cannotRead = (dir, why) => `cannot read ${path.join(dir, 'Metrics.dat')}: ${why}`;

test('no Metrics.dat: the module starts', async (t) => {
    await assertStartsAndServes(hostFolder(t));
});

test('an empty Metrics.dat stops the start-up', async (t) => {
    const dir = hostFolder(t);
    writeMetrics(dir, []);
    await assertFailsWith(dir, cannotRead(dir, 'empty: 0 bytes'));
    // A second attempt appends its line to the .err file.
    await spawnServer({ binary: path.join(dir, ServerName) });
    const line = `Error: ${cannotRead(dir, 'empty: 0 bytes')}\r\n`;
    assert.equal(readFileSync(path.join(dir, `${ServerName}.err`), 'latin1'), line + line);
});

test('a Metrics.dat whose last record is cut short stops the start-up', async (t) => {
    let dir = hostFolder(t);
    writeMetrics(dir, [], RecordSize - 1);
    await assertFailsWith(dir, cannotRead(dir, 'too short: record 0 is cut short: 960007 of 960008 bytes'));

    dir = hostFolder(t);
    writeMetrics(dir, [[3, 5], [5, 3]], 100);
    await assertFailsWith(dir, cannotRead(dir, 'too short: record 2 is cut short: 100 of 960008 bytes'));
});

test('a Metrics.dat beyond the size bound stops the start-up before it is read', async (t) => {
    const dir = hostFolder(t);
    writeMetrics(dir, [[3, 5]], MaxRecords * RecordSize);
    const size = (MaxRecords + 1) * RecordSize;
    await assertFailsWith(dir, cannotRead(
        dir, `too large: ${size} bytes, more than ${MaxRecords} records (${MaxRecords * RecordSize} bytes)`));
});

test('a Metrics.dat that is no regular file stops the start-up at once', async (t) => {
    const makers = [
        ['a FIFO', (file) => execFileSync('mkfifo', [file]), 'a FIFO'],
        ['a link to /dev/zero', (file) => symlinkSync('/dev/zero', file), 'a character device'],
        ['a folder', (file) => mkdirSync(file), 'a folder'],
    ];
    for (const [what, make, kind] of makers) {
        const dir = hostFolder(t);
        make(path.join(dir, 'Metrics.dat'));
        const t0 = Date.now();
        await assertFailsWith(dir, cannotRead(dir, `not a regular file: ${kind}`));
        t.diagnostic(`${what}: start-up failed in ${Date.now() - t0} ms`);
    }
});

test('a Metrics.dat the server may not read stops the start-up with the system\'s reason', async (t) => {
    if (process.getuid() === 0) {
        t.skip('the superuser reads any file');
        return;
    }
    const dir = hostFolder(t);
    chmodSync(writeMetrics(dir, [[3, 5]]), 0);
    await assertFailsWith(dir, cannotRead(dir, 'unreadable: cannot open the file: Permission denied'));
});

test('records with body numbers outside 0..9 are read and dropped; the module starts', async (t) => {
    const dir = hostFolder(t);
    const outside = [[12, 1], [-1, 3], [3, 10], [10, 10], [2147483647, 0], [0, -2147483648]];
    // 300 dropped records (about 275 MiB read) among three kept ones.
    const pairs = [[3, 5], ...Array.from({ length: 300 }, (_, n) => outside[n % outside.length]),
                   [5, 3], [2, 2]];
    writeMetrics(dir, pairs);
    const { residentKiB: kib } = await assertStartsAndServes(dir);
    // Only the kept records stay in memory.
    assert.ok(kib < 100 * 1024, `resident memory ${kib} KiB: the dropped records are not kept`);
});

test('a Metrics.dat of a thousand records: the module starts and holds them all', async (t) => {
    const dir = hostFolder(t);
    const pairs = Array.from({ length: 1000 }, (_, n) => [n % 10, Math.floor(n / 10) % 10]);
    writeMetrics(dir, pairs);
    const { residentKiB: kib } = await assertStartsAndServes(dir);
    const records = (1000 * RecordSize) / 1024;
    assert.ok(kib >= records, `resident memory ${kib} KiB holds the ${records} KiB of the records`);
});
