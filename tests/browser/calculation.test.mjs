// A visitor fills the calculator's form in Chromium, presses "Calculate!"
// and reads the report in the text box: the header lines, the level lines
// and their order; a second click replaces the report; an unreadable price
// finds nothing; the README's example gives the README's sample report.
// Screenshots of the page after a calculation are kept in <build>/artifacts/;
// with PL_DOCS_SCREENSHOT=1 the one of the README's example is also written
// to docs/calculation.png, the picture the README shows.

import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
    DeclinationNames, FixedMoment, GeoNames, HarmonicMultipliers, HelioNames, comboState, fillForm, formAction,
    freshPage, levelDecimals, memoLines, parseLevelLine, pressCalculate, repoRoot, screenshot,
    startBrowser, startServer,
} from './harness.mjs';

let server;
let browser;

before(async () => {
    server = await startServer();
    browser = await startBrowser(server.url);
});

after(async () => {
    await browser?.close();
    const stopped = await server?.stop();
    if (stopped) assert.deepEqual(stopped, { code: 0, signal: null }, 'server exit after SIGTERM');
});

const NamesOfPass = { geo: GeoNames, helio: HelioNames, declination: DeclinationNames };

// Half a unit of the last decimal of a printed level.
function halfUnit(level) {
    return 0.5 * 10 ** -levelDecimals(level);
}

// Reads the report's level lines (after the three header lines) and checks
// what holds for every line whatever the chart: its shape, its names, its
// level inside the window, and that all lines of one point (or pair) in one
// pass come from one degree value (level x divisor / multiplier).
function checkLevelLines(lines, { low, high, pairs }) {
    const parsed = [];
    const faults = [];
    for (const line of lines) {
        const p = parseLevelLine(line);
        if (!p) {
            faults.push(`shape: ${JSON.stringify(line)}`);
            continue;
        }
        if (!HarmonicMultipliers.includes(p.h)) faults.push(`multiplier ${p.h}: ${line}`);
        const names = NamesOfPass[p.pass];
        if (!p.names.every((n) => names.includes(n))) faults.push(`names for the ${p.pass} pass: ${line}`);
        if (p.names.length === 2 && (!pairs || p.names[0] === p.names[1])) faults.push(`pair: ${line}`);
        if (p.levelText.split('.')[1].length !== levelDecimals(p.level)) faults.push(`decimals: ${line}`);
        if (p.level < low - halfUnit(p.level) || p.level > high + halfUnit(p.level))
            faults.push(`outside ${low}..${high}: ${line}`);
        parsed.push(p);
    }
    const byPoint = new Map();
    for (const p of parsed) {
        const key = `${p.pass}:${p.names.join(' - ')}`;
        const degrees = (p.level * p.divisor) / p.h;
        const error = (halfUnit(p.level) * p.divisor) / p.h;
        const seen = byPoint.get(key);
        if (!seen) byPoint.set(key, { degrees, error, line: p.line });
        else if (Math.abs(seen.degrees - degrees) > seen.error + error + 1e-9)
            faults.push(`${p.line} disagrees with ${seen.line}`);
    }
    return { parsed, faults };
}

function headerCount(line) {
    const m = /^(\d+) levels analysed\. (\d+) levels are important:$/.exec(line);
    assert.ok(m, `third header line: ${JSON.stringify(line)}`);
    return { analysed: Number(m[1]), listed: Number(m[2]) };
}

test('a visitor fills every input, calculates, and a second click replaces the report', async () => {
    const page = await freshPage(browser.context);
    await page.goto(server.url + '/');
    const { sessionId } = await formAction(page);

    // 2000 January 1, 7:00 AM at 5 hours west is 12:00 UT; the Sun then
    // stands at 280.37 degrees (apparent longitude of date).
    const first = {
        IWEdit4: '2000', IWComboBox1: 'Jan', IWEdit2: '1', IWEdit3: '7:00', IWComboBox8: 'AM',
        IWEdit7: '5', IWComboBox14: 'W', IWEdit1: '280.37', IWEdit5: '30',
        IWCheckBox1: false, IWCheckBox2: false,
        IWComboBox2: 'Analyze Single planets only', IWComboBox3: 'Sort by accuracy',
    };
    await fillForm(page, first);
    const response = await pressCalculate(page);
    assert.equal(response.status(), 200);
    assert.equal(response.request().method(), 'POST');

    let lines = await memoLines(page);
    assert.equal(lines[0], 'Planetary levels in the range: 250.37  310.37');
    assert.equal(lines[1], 'calculated for Jan 1 2000 7:0000');
    let count = headerCount(lines[2]);
    assert.equal(count.analysed, 924, '14 single points x 11 multipliers x 6 scales');
    assert.equal(count.listed, lines.length - 3);
    assert.ok(count.listed >= 1);
    assert.equal(lines[3], '(Sun) = 280.37$', 'the level nearest to the price comes first');

    let { parsed, faults } = checkLevelLines(lines.slice(3), { low: 250.37, high: 310.37, pairs: false });
    assert.deepEqual(faults, []);
    assert.ok(parsed.every((p) => p.pass === 'geo' && p.names.length === 1), 'single geocentric points only');
    for (let i = 1; i < parsed.length; ++i) {
        const a = parsed[i - 1];
        const b = parsed[i];
        const slack = halfUnit(a.level) + halfUnit(b.level);
        assert.ok(Math.abs(a.level - 280.37) <= Math.abs(b.level - 280.37) + slack,
            `sorted by accuracy: ${a.line} before ${b.line}`);
    }

    // The controls keep what was posted.
    assert.equal(await page.inputValue('#IWEdit1'), '280.37');
    assert.equal(await page.inputValue('#IWEdit3'), '7:00');
    assert.equal((await comboState(page, 'IWComboBox2')).index, 0);
    assert.equal((await comboState(page, 'IWComboBox3')).index, 0);
    assert.equal(await page.isChecked('#IWCheckBox1'), false);
    let action = await formAction(page);
    assert.equal(action.sessionId, sessionId);
    assert.equal(action.pageNumber, 2);
    const firstReport = lines;

    // The same day at 7:00 PM, 5 h 30 min east; pairs, both boxes, by value.
    const second = {
        IWComboBox8: 'PM', IWEdit7: '5:30', IWComboBox14: 'E', IWEdit1: '100', IWEdit5: '50',
        IWCheckBox1: true, IWCheckBox2: true,
        IWComboBox2: 'Analyze Single planets + Pairs', IWComboBox3: 'Sort by value',
    };
    await fillForm(page, second);
    await pressCalculate(page);

    lines = await memoLines(page);
    assert.equal(lines[0], 'Planetary levels in the range: 50.00  150.00');
    assert.equal(lines[1], 'calculated for Jan 1 2000 19:0000');
    count = headerCount(lines[2]);
    assert.equal(count.analysed, 12936, '(105 + 36 + 55) combinations x 66');
    assert.equal(count.listed, lines.length - 3);
    assert.ok(!lines.includes(firstReport[0]) && !lines.includes(firstReport[1]), 'the first report is gone');

    ({ parsed, faults } = checkLevelLines(lines.slice(3), { low: 50, high: 150, pairs: true }));
    assert.deepEqual(faults, []);
    for (const pass of ['geo', 'helio', 'declination'])
        assert.ok(parsed.some((p) => p.pass === pass), `a line of the ${pass} pass`);
    assert.ok(parsed.some((p) => p.names.length === 2), 'a pair line');
    assert.ok(parsed.some((p) => p.label === '0.1 x ' && p.h > 1), 'a line of a scaled multiple');
    for (let i = 1; i < parsed.length; ++i)
        assert.ok(parsed[i - 1].level <= parsed[i].level,
            `sorted by value: ${parsed[i - 1].line} before ${parsed[i].line}`);

    action = await formAction(page);
    assert.equal(action.pageNumber, 3);
    assert.equal(await page.inputValue('#IWEdit7'), '5:30');
    assert.equal((await comboState(page, 'IWComboBox14')).text, 'E');
    assert.equal(await page.isChecked('#IWCheckBox2'), true);

    // The report box scrolls to show its many lines.
    const scroll = await page.$eval('#IWMemo1', (e) => [e.scrollHeight, e.clientHeight]);
    assert.ok(scroll[0] > scroll[1], `report taller than its box: ${scroll}`);

    await screenshot(page, 'calculation.png');
    await page.close();
});

test('a click sends the fields and never the report', async (t) => {
    const page = await freshPage(browser.context);
    await page.goto(server.url + '/');
    // An unreadable range lists every analysed level.
    await fillForm(page, { ...FixedMoment, IWEdit5: 'x', IWCheckBox2: true });
    let response = await pressCalculate(page);
    const full = await memoLines(page);
    assert.equal(full.length, 12936 + 3);
    assert.ok(!response.request().postData().includes('IWMemo1'), 'the empty box is not posted');

    // The next click, with every field at the largest value a visitor
    // enters, posts no report; the new report replaces the full one.
    const largest = {
        IWEdit4: '-4713', IWComboBox1: 'Sep', IWEdit2: '30', IWEdit3: '12:59', IWComboBox8: 'PM',
        IWEdit7: '12:45', IWComboBox14: 'W', IWEdit1: '123456.7890', IWEdit5: '12345.6789',
        IWCheckBox1: true, IWCheckBox2: true, IWComboBox2: 'Analyze Single planets + Pairs',
        IWComboBox3: 'Sort by accuracy',
    };
    await fillForm(page, largest);
    response = await pressCalculate(page);
    const posted = response.request().postData();
    assert.ok(!posted.includes('IWMemo1'), posted);
    assert.ok(!posted.includes('levels'), posted);
    assert.ok(posted.length < 1024, `${posted.length} bytes posted`);
    const lines = await memoLines(page);
    assert.equal(lines[0], 'Planetary levels in the range: 111111.11  135802.47');
    assert.equal(lines[1], 'calculated for Sep 30 -4713 12:5900');
    t.diagnostic(`largest click body: ${posted.length} bytes (${posted})`);
    await page.close();
});

test('an unreadable price finds no level', async () => {
    const page = await freshPage(browser.context);
    await page.goto(server.url + '/');
    // A blank after the digits, a thousands separator, a word.
    for (const price of ['1000 ', '1,000.5', 'price']) {
        await fillForm(page, { ...FixedMoment, IWEdit1: price, IWEdit5: '2' });
        await pressCalculate(page);
        assert.deepEqual(await memoLines(page), ['No fits, try to increase the Range'],
            `price ${JSON.stringify(price)}`);
        assert.equal(await page.inputValue('#IWEdit1'), price, 'the price text comes back as typed');
    }
    // A comma as the decimal separator is read.
    await fillForm(page, { ...FixedMoment, IWEdit1: '1000,5' });
    await pressCalculate(page);
    assert.equal((await memoLines(page))[0], 'Planetary levels in the range: 998.50  1002.50');
    await page.close();
});

test('typed markup and script come back as text and never run', async () => {
    const page = await freshPage(browser.context);
    const alerts = [];
    page.on('dialog', async (dialog) => {
        alerts.push(dialog.message());
        await dialog.accept();
    });
    await page.goto(server.url + '/');
    const hostile = '"><script>alert(1)</script>\'<img src=x onerror=alert(2)>&amp; € Ü';
    const edits = ['IWEdit1', 'IWEdit2', 'IWEdit3', 'IWEdit4', 'IWEdit7'];
    await fillForm(page, Object.fromEntries(edits.map((id) => [id, hostile])));
    await page.fill('#IWMemo1', '</textarea><script>alert(3)</script>');
    await pressCalculate(page);
    for (const id of edits)
        assert.equal(await page.inputValue(`#${id}`), hostile, id);
    assert.deepEqual(await memoLines(page), ['No fits, try to increase the Range']);

    // A post without the button (the form submitted by script) fires no
    // click. The text typed into the report box is not sent: the page comes
    // back with the report the server keeps.
    const typed = ['</textarea><script>alert(4)</script>', '<b>second</b> line'];
    await page.fill('#IWMemo1', typed.join('\n'));
    const [quiet] = await Promise.all([
        page.waitForNavigation(), page.evaluate(() => document.forms[0].submit())]);
    assert.ok(!quiet.request().postData().includes('IWMemo1'), quiet.request().postData());
    assert.deepEqual(await memoLines(page), ['No fits, try to increase the Range']);
    assert.equal(await page.$$eval('script, img, b', (list) => list.length), 0, 'no markup from the inputs');
    assert.deepEqual(alerts, []);
    await page.close();
});

// The README's sample report: the fenced block after the line
// "<!-- sample report -->".
function readmeSampleReport() {
    const readme = readFileSync(path.join(repoRoot, 'README.md'), 'utf8');
    const m = /<!-- sample report -->\n+```\n([\s\S]*?)\n```/.exec(readme);
    assert.ok(m, 'README.md has a sample report');
    return m[1].split('\n');
}

test("the README's example gives the README's sample report", async () => {
    const page = await freshPage(browser.context);
    await page.goto(server.url + '/');
    await fillForm(page, {
        IWEdit4: '2026', IWComboBox1: 'Dec', IWEdit2: '19', IWEdit3: '9:30', IWComboBox8: 'AM',
        IWEdit7: '1', IWComboBox14: 'E', IWEdit1: '1000', IWEdit5: '5',
        IWCheckBox1: true, IWCheckBox2: true,
        IWComboBox2: 'Analyze Single planets + Pairs', IWComboBox3: 'Sort by accuracy',
    });
    await pressCalculate(page);
    assert.deepEqual(await memoLines(page), readmeSampleReport());
    const file = await screenshot(page, 'readme-example.png');
    if (process.env.PL_DOCS_SCREENSHOT === '1') {
        mkdirSync(path.join(repoRoot, 'docs'), { recursive: true });
        copyFileSync(file, path.join(repoRoot, 'docs', 'calculation.png'));
    }
    await page.close();
});
