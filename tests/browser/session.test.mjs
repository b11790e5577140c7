// Sessions as a browser meets them: a stale copy of the page posting after
// a newer one gets the resynchronisation warning and changes nothing; a page
// whose session has expired gets the framework's page, and the visitor
// starts again from the module's address.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
    FixedMoment, fillForm, formAction, freshPage, memoLines, pressCalculate, startBrowser,
    startServer,
} from './harness.mjs';

const ResyncWarning = 'This page was out of date and has been brought up to date. '
    + 'Your last action was not carried out; please repeat it.';
const SessionNotFound = 'Session not found. Session may have expired.';

// Sessions of the second server end after 3 s without a request; idle
// sessions are looked for every 0.2 s.
const ShortTimeoutSeconds = 3;

let server;
let shortServer;
let browser;
let shortBrowser;

before(async () => {
    [server, shortServer] = await Promise.all([
        startServer(),
        startServer({ extraArgs: ['--session-timeout', String(ShortTimeoutSeconds / 60), '--sweep-interval', '0.2'] }),
    ]);
    [browser, shortBrowser] = await Promise.all([startBrowser(server.url), startBrowser(shortServer.url)]);
});

after(async () => {
    await Promise.all([browser?.close(), shortBrowser?.close()]);
    for (const s of [server, shortServer]) {
        const stopped = await s?.stop();
        if (stopped) assert.deepEqual(stopped, { code: 0, signal: null }, 'server exit after SIGTERM');
    }
});

// Collects the alerts of a page and closes each.
function watchAlerts(page) {
    const alerts = [];
    page.on('dialog', async (dialog) => {
        alerts.push({ type: dialog.type(), message: dialog.message() });
        await dialog.accept();
    });
    return alerts;
}

test('a stale tab posting after a newer one gets the resynchronisation warning', async () => {
    const older = await freshPage(browser.context);
    const olderAlerts = watchAlerts(older);
    await older.goto(server.url + '/');
    const sessionUrl = older.url();

    // The visitor opens the same session page in a second tab and
    // calculates there.
    const newer = await browser.context.newPage();
    const newerAlerts = watchAlerts(newer);
    await newer.goto(sessionUrl);
    await fillForm(newer, { ...FixedMoment, IWEdit1: '500', IWEdit5: '50' });
    await pressCalculate(newer);
    const newerReport = await memoLines(newer);
    assert.equal(newerReport[0], 'Planetary levels in the range: 450.00  550.00');
    assert.equal((await formAction(newer)).pageNumber, 2);

    // Back in the first tab, which still holds page 1, the visitor posts
    // other inputs.
    await older.bringToFront();
    assert.equal((await formAction(older)).pageNumber, 1);
    await fillForm(older, { ...FixedMoment, IWEdit1: '2000', IWEdit5: '1' });
    await pressCalculate(older);
    assert.deepEqual(olderAlerts, [{ type: 'alert', message: ResyncWarning }]);
    // No click was carried out: the tab now shows the session as it stands.
    assert.deepEqual(await memoLines(older), newerReport);
    assert.equal(await older.inputValue('#IWEdit1'), '500');
    assert.equal(await older.inputValue('#IWEdit5'), '50');
    assert.equal((await formAction(older)).pageNumber, 2);

    // Brought up to date, the tab's repeated action is carried out.
    await fillForm(older, { ...FixedMoment, IWEdit1: '2000', IWEdit5: '1' });
    await pressCalculate(older);
    assert.equal(olderAlerts.length, 1, 'no further warning');
    assert.equal((await memoLines(older))[0], 'Planetary levels in the range: 1999.00  2001.00');
    assert.equal((await formAction(older)).pageNumber, 3);
    assert.deepEqual(newerAlerts, []);
    assert.deepEqual(browser.violations, [], 'the warning\'s script runs under the page\'s policy');

    await Promise.all([older.close(), newer.close()]);
});

test('a page whose session expired gets "Session not found", and the visitor starts again', async () => {
    const page = await freshPage(shortBrowser.context);
    const alerts = watchAlerts(page);
    await page.goto(shortServer.url + '/');
    const sessionUrl = page.url();

    // Within the time-out the session goes on.
    await fillForm(page, FixedMoment);
    await pressCalculate(page);
    assert.equal((await memoLines(page))[0], 'Planetary levels in the range: 998.00  1002.00');
    const lastRequest = Date.now();

    // Idle for longer than the time-out and a sweep.
    await new Promise((resolve) => setTimeout(resolve, ShortTimeoutSeconds * 1000 + 1200 - (Date.now() - lastRequest)));
    await fillForm(page, { IWEdit1: '1500' });
    const response = await pressCalculate(page);
    assert.equal(response.status(), 404);
    assert.equal((await page.textContent('body')).trim().split('\n')[0], SessionNotFound);
    assert.equal(await page.$('#IWMemo1'), null, 'no calculator on the page');

    // Opening the page's own address again finds no session either.
    await page.goto(sessionUrl);
    assert.match(await page.textContent('body'), new RegExp(SessionNotFound.replace(/\./g, '\\.')));

    // The link on that page opens the module's address: a new session
    // with its defaults.
    await Promise.all([page.waitForNavigation(), page.click('a[href="/"]')]);
    assert.notEqual(page.url(), sessionUrl);
    const action = await formAction(page);
    assert.equal(action.pageNumber, 1);
    assert.notEqual(action.sessionId, new URL(sessionUrl).pathname.split('/')[3]);
    assert.equal(await page.inputValue('#IWEdit1'), '1000');
    assert.deepEqual(await memoLines(page), []);
    assert.deepEqual(alerts, []);
    await page.close();
});
