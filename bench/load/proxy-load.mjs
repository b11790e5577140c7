// Clicks per second straight to one server and through Debian's nginx in
// front of 1, 2 and 4 server processes, side by side in one run: for each
// setting the processes are started (--route p1..pN, --trusted-proxy
// 127.0.0.1), nginx with the README's site for several processes
// (docs/nginx/levels-cluster.conf, its four processes' ports filled in with
// those running, in turn), the load program pricelevels_clickload against
// the port, then everything is stopped. Prints a table. Node built-ins.
//
// Environment: PL_BUILD_DIR (the Release build of bench/proxy-load.sh),
// PL_LOAD_SECONDS (measured seconds per setting, default 10),
// PL_LOAD_CLIENTS (clients per server process, default 64), PL_NGINX_WORKERS
// (nginx's worker processes, default auto: one per core).

import { execFile } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';

import { nginxPath, MissingNginxText, startNginx } from '../../tests/support/nginx.mjs';
import { buildDir, startServer } from '../../tests/support/server.mjs';

const seconds = Number(process.env.PL_LOAD_SECONDS || 10);
const clientsPerProcess = Number(process.env.PL_LOAD_CLIENTS || 64);
const load = path.join(buildDir, 'bench', 'pricelevels_clickload');
if (!nginxPath) {
    console.error(`proxy-load: ${MissingNginxText}`);
    process.exit(1);
}

function runLoad(port, clients) {
    return new Promise((resolve, reject) => {
        execFile(load, ['--port', String(port), '--clients', String(clients), '--seconds', String(seconds)],
                 { encoding: 'utf8' }, (error, stdout, stderr) => {
            const m = /clicks\/s (\d+)/.exec(stdout);
            if (!m) reject(new Error(`${load}: ${error?.message ?? ''} ${stdout} ${stderr}`));
            else resolve({ perSecond: Number(m[1]), text: stdout.trim(), failed: Boolean(error) });
        });
    });
}

const settings = [
    { name: 'one server, straight', processes: 1, proxy: false },
    { name: 'nginx, 1 process', processes: 1, proxy: true },
    { name: 'nginx, 2 processes', processes: 2, proxy: true },
    { name: 'nginx, 4 processes', processes: 4, proxy: true },
];
console.log(`proxy-load: ${os.cpus().length} cores, load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}; ` +
            `${seconds} s a setting, ${clientsPerProcess} clients a process`);
const rows = [];
for (const s of settings) {
    const servers = await Promise.all(Array.from({ length: s.processes }, (_, i) => startServer({
        args: ['--route', `p${i + 1}`, '--trusted-proxy', '127.0.0.1'],
    })));
    let nginx = null;
    try {
        const ports = Object.fromEntries([8081, 8082, 8083, 8084].map(
            (p, i) => [p, servers[i % servers.length].port]));
        if (s.proxy) nginx = await startNginx({ site: 'docs/nginx/levels-cluster.conf', ports, workers: process.env.PL_NGINX_WORKERS || 'auto' });
        const r = await runLoad(nginx ? nginx.port : servers[0].port, clientsPerProcess * s.processes);
        console.log(`== ${s.name}\n${r.text}`);
        rows.push({ ...s, ...r });
    } finally {
        await nginx?.stop();
        await Promise.all(servers.map((server) => server.stop()));
    }
}
const base = rows[0].perSecond;
console.log(`\n${'setting'.padEnd(24)} ${'clicks/s'.padStart(9)}  vs one server`);
for (const r of rows)
    console.log(`${r.name.padEnd(24)} ${String(r.perSecond).padStart(9)}  ${(r.perSecond / base).toFixed(2)}x` +
                `${r.failed ? '  (failures: see above)' : ''}`);
console.log(`load average after: ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
