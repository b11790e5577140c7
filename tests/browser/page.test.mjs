// The calculator's page as a new visitor's Chromium shows it: the session
// start, the server's date and time, the defaults, the place, font and
// colour of every control, and the operator's link.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
    FixedMoment, comboState, fillForm, formAction, freshPage, memoLines, pressCalculate, sessionPagePattern,
    startBrowser, startServer,
} from './harness.mjs';

// The server runs in a zone of its own (+5:30) and the browser in another
// (-8:00 or -7:00): the page must show the server's clock.
const ServerZone = 'Asia/Kolkata';
const VisitorZone = 'America/Los_Angeles';

const LinkTarget = 'https://www.example.com/';
const LinkPage = '<!DOCTYPE html><title>Operator</title><p>operator site</p>';

let server;
let browser;

before(async () => {
    server = await startServer({ env: { TZ: ServerZone } });
    browser = await startBrowser(server.url, {
        timezoneId: VisitorZone,
        stubs: { [LinkTarget]: LinkPage },
    });
});

after(async () => {
    await browser?.close();
    const stopped = await server?.stop();
    if (stopped) assert.deepEqual(stopped, { code: 0, signal: null }, 'server exit after SIGTERM');
});

// The month names of the report's "calculated for" line.
const ReportMonths = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

// Date and time fields as the form fills them from a clock in `zone`.
function clockFields(date, zone) {
    const parts = Object.fromEntries(new Intl.DateTimeFormat('en-US', {
        timeZone: zone, year: 'numeric', month: 'numeric', day: 'numeric',
        hour: 'numeric', minute: 'numeric', hourCycle: 'h23',
    }).formatToParts(date).map((p) => [p.type, p.value]));
    const hour = Number(parts.hour);
    const minute = Number(parts.minute);
    return {
        year: String(Number(parts.year)),
        monthIndex: Number(parts.month) - 1,
        day: String(Number(parts.day)),
        time: `${hour % 12 === 0 ? 12 : hour % 12}:${minute < 10 ? '0' : ''}${minute}`,
        amPmIndex: hour >= 12 ? 1 : 0,
    };
}

async function pageClockFields(page) {
    return {
        year: await page.inputValue('#IWEdit4'),
        monthIndex: (await comboState(page, 'IWComboBox1')).index,
        day: await page.inputValue('#IWEdit2'),
        time: await page.inputValue('#IWEdit3'),
        amPmIndex: (await comboState(page, 'IWComboBox8')).index,
    };
}

test('a new visitor is sent to a session page that shows the server\'s date and time', async () => {
    const page = await freshPage(browser.context);
    const before = new Date();
    const response = await page.goto(server.url + '/');
    const afterLoad = new Date();
    assert.equal(response.status(), 200);
    const url = new URL(page.url());
    assert.match(url.pathname, sessionPagePattern, `session page address ${page.url()}`);
    assert.equal(Number(sessionPagePattern.exec(url.pathname)[1]), 1);
    assert.equal(await page.title(), 'Possible support/resistance levels calculator');

    const { action, pageNumber } = await formAction(page);
    assert.equal(action, url.pathname, 'the form posts back to the session page');
    assert.equal(pageNumber, 1);

    // The minute may turn between the two readings of the clock.
    const shown = await pageClockFields(page);
    const candidates = [clockFields(before, ServerZone), clockFields(afterLoad, ServerZone)];
    assert.ok(candidates.some((c) => JSON.stringify(c) === JSON.stringify(shown)),
        `shown ${JSON.stringify(shown)}, server clock ${JSON.stringify(candidates)}`);
    const visitorClock = clockFields(afterLoad, VisitorZone);
    assert.notEqual(shown.time, visitorClock.time, 'the visitor\'s own clock is not shown');

    await page.close();
});

test('the page shows the defaults of every control', async () => {
    const page = await freshPage(browser.context);
    await page.goto(server.url + '/');

    const edits = [
        ['IWEdit7', '5'],       // time zone
        ['IWEdit1', '1000'],    // price
        ['IWEdit5', '2'],       // range
    ];
    for (const [id, text] of edits)
        assert.equal(await page.inputValue(`#${id}`), text, id);

    const combos = [
        ['IWComboBox1', ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'June', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'], null],
        ['IWComboBox8', ['AM', 'PM'], null],
        ['IWComboBox14', ['E', 'W'], 1],
        ['IWComboBox2', ['Analyze Single planets only', 'Analyze Single planets + Pairs'], 1],
        ['IWComboBox3', ['Sort by accuracy', 'Sort by value'], 1],
    ];
    for (const [id, items, index] of combos) {
        const state = await comboState(page, id);
        assert.deepEqual(state.items, items, `${id} items (no empty choice)`);
        assert.deepEqual(state.values, items.map((_, i) => String(i)), `${id} posts item indexes`);
        if (index !== null) assert.equal(state.index, index, `${id} selected item`);
        else assert.ok(state.index >= 0, `${id} has a selection`);
    }

    assert.equal(await page.isChecked('#IWCheckBox1'), true, 'Helio');
    assert.equal(await page.isChecked('#IWCheckBox2'), false, 'Declination');
    assert.equal(await page.textContent('label[for=IWCheckBox1]'), 'Helio');
    assert.equal(await page.textContent('label[for=IWCheckBox2]'), 'Declination');

    const button = page.locator('#IWButton1');
    assert.equal(await button.getAttribute('type'), 'submit');
    assert.equal(await button.getAttribute('name'), 'IWButton1');
    assert.equal(await button.inputValue(), 'Calculate!');
    assert.equal(await button.getAttribute('title'), 'Calculate Chart');

    assert.equal(await page.$eval('#IWMemo1', (e) => e.tagName), 'TEXTAREA');
    assert.deepEqual(await memoLines(page), [], 'empty report');
    assert.equal(await page.$eval('#IWMemo1', (e) => e.readOnly), false, 'the report box is editable');

    const texts = [
        ['IWRectangle1', 'Possible support/resistance levels calculator'],
        ['IWLabel3', '---------------- Price -----------------------'],
        ['IWLabel6', 'Price'],
        ['IWLabel4', '$'],
        ['IWLabel7', 'Range'],
        ['IWLabel5', '$'],
        ['IWLabel9', '---------------- Data -----------------------'],
        ['IWLabel2', 'Time (HH:MM)'],
        ['IWLabel1', 'Time Zone'],
    ];
    for (const [id, text] of texts)
        assert.equal(await page.textContent(`#${id}`), text, id);
    assert.match(await page.textContent('#IWRectangle2'), /^Powered by Brantle Software.*\d$/);

    // Tab stops in the order of the form.
    const tabOrder = await page.$$eval('[tabindex]', (list) => list
        .sort((a, b) => a.tabIndex - b.tabIndex).map((e) => e.id));
    assert.deepEqual(tabOrder, ['IWEdit2', 'IWComboBox1', 'IWEdit3', 'IWEdit4', 'IWButton1',
        'IWComboBox8', 'IWEdit7', 'IWComboBox14', 'IWEdit1', 'IWMemo1', 'IWEdit5', 'IWCheckBox1',
        'IWCheckBox2', 'IWComboBox2', 'IWComboBox3']);

    // Every field and list has a name for assistive technology, found by
    // that name as a screen reader finds it.
    const names = [
        ['IWEdit1', 'textbox', 'Price'], ['IWEdit5', 'textbox', 'Range'],
        ['IWEdit4', 'textbox', 'Year'], ['IWComboBox1', 'combobox', 'Month'],
        ['IWEdit2', 'textbox', 'Day'], ['IWEdit3', 'textbox', 'Time'],
        ['IWComboBox8', 'combobox', 'AM or PM'], ['IWEdit7', 'textbox', 'Time Zone'],
        ['IWComboBox14', 'combobox', 'East or West'], ['IWComboBox2', 'combobox', 'Analyze'],
        ['IWComboBox3', 'combobox', 'Sort'], ['IWCheckBox1', 'checkbox', 'Helio'],
        ['IWCheckBox2', 'checkbox', 'Declination'],
    ];
    for (const [id, role, name] of names)
        assert.equal(await page.getByRole(role, { name, exact: true }).getAttribute('id'), id, name);

    await page.close();
});

// Place (left, top, width, height in CSS pixels inside the form), font size
// in points, weight, style and colour of every control.
const Bold10 = { pt: 10, weight: '700', style: 'normal', color: 'rgb(0, 0, 0)' };
const Layout = [
    ['IWEdit2', [187, 183, 38, 23], Bold10],
    ['IWComboBox1', [100, 183, 74, 21], Bold10],
    ['IWEdit3', [359, 184, 60, 21], Bold10],
    ['IWEdit4', [13, 183, 61, 23], Bold10],
    ['IWButton1', [160, 274, 168, 60], { ...Bold10, color: 'rgb(255, 0, 0)' }],
    ['IWComboBox8', [423, 184, 63, 21], Bold10],
    ['IWEdit7', [361, 216, 52, 21], Bold10],
    ['IWComboBox14', [424, 216, 48, 21], Bold10],
    ['IWEdit1', [174, 89, 86, 23], Bold10],
    ['IWMemo1', [32, 340, 465, 209], { ...Bold10, weight: '400' }],
    ['IWEdit5', [174, 118, 41, 23], Bold10],
    ['IWCheckBox1', [10, 214, 110, 24], Bold10],
    ['IWCheckBox2', [122, 215, 154, 24], Bold10],
    ['IWComboBox2', [12, 245, 302, 21], Bold10],
    ['IWComboBox3', [328, 245, 183, 21], Bold10],
    ['IWRectangle2', [10, 2, 349, 21], { ...Bold10, style: 'italic', color: 'rgb(0, 0, 160)' }],
    ['IWURL1', [374, 3, 153, 17], { ...Bold10, style: 'italic', color: 'rgb(0, 0, 160)' }],
    ['IWRectangle1', [3, 26, 527, 31], { ...Bold10, pt: 12, color: 'rgb(255, 0, 0)' }],
    ['IWLabel3', [128, 63, 262, 16], Bold10],
    ['IWLabel6', [116, 91, 39, 16], Bold10],
    ['IWLabel4', [292, 90, 11, 20], { ...Bold10, pt: 12 }],
    ['IWLabel7', [87, 121, 50, 16], Bold10],
    ['IWLabel5', [246, 119, 11, 20], { ...Bold10, pt: 12 }],
    ['IWLabel9', [128, 148, 259, 16], Bold10],
    ['IWLabel2', [268, 187, 95, 16], { ...Bold10, weight: '400', color: 'rgb(0, 0, 255)' }],
    ['IWLabel1', [287, 219, 71, 16], { ...Bold10, weight: '400', color: 'rgb(0, 0, 255)' }],
];

test('every control stands at its place with its font and colour', async () => {
    const page = await freshPage(browser.context);
    await page.goto(server.url + '/');
    const measured = await page.evaluate((ids) => {
        const origin = document.querySelector('form > div').getBoundingClientRect();
        return ids.map((id) => {
            let e = document.getElementById(id);
            // A check box is placed by the box around it and its caption.
            if (e.type === 'checkbox') e = e.parentElement;
            const r = e.getBoundingClientRect();
            const s = getComputedStyle(e);
            return {
                id,
                box: [r.left - origin.left, r.top - origin.top, r.width, r.height],
                px: parseFloat(s.fontSize),
                weight: s.fontWeight,
                style: s.fontStyle,
                color: s.color,
                family: s.fontFamily,
            };
        });
    }, Layout.map(([id]) => id));

    const faults = [];
    for (const [i, [id, box, font]] of Layout.entries()) {
        const m = measured[i];
        box.forEach((v, k) => {
            if (Math.abs(m.box[k] - v) > 0.5)
                faults.push(`${id}: ${['left', 'top', 'width', 'height'][k]} ${m.box[k]}, expected ${v}`);
        });
        if (Math.abs(m.px - font.pt * 4 / 3) > 0.01) faults.push(`${id}: font size ${m.px}px, expected ${font.pt}pt`);
        if (m.weight !== font.weight) faults.push(`${id}: weight ${m.weight}, expected ${font.weight}`);
        if (m.style !== font.style) faults.push(`${id}: style ${m.style}, expected ${font.style}`);
        if (m.color !== font.color) faults.push(`${id}: colour ${m.color}, expected ${font.color}`);
        if (!/^Arial\b/.test(m.family)) faults.push(`${id}: font family ${m.family}`);
    }
    assert.deepEqual(faults, []);

    const size = await page.$eval('form > div', (e) => [e.offsetWidth, e.offsetHeight]);
    assert.deepEqual(size, [750, 732], 'page size');

    await page.close();
});

test('the page is drawn with Liberation Sans and every caption fits its box', async () => {
    const page = await freshPage(browser.context);
    await page.goto(server.url + '/');

    // The font the browser really drew with (Arial is not installed; the
    // metric-compatible Liberation Sans stands in for it).
    const cdp = await browser.context.newCDPSession(page);
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
    for (const selector of ['#IWRectangle1', '#IWLabel2', '#IWRectangle2']) {
        const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
        const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
        assert.deepEqual(fonts.map((f) => f.familyName), ['Liberation Sans'], `${selector} drawn with`);
    }
    await cdp.detach();

    // Captions (labels, banners, link, check boxes) are laid out without
    // wrapping: their text must end inside the control's box.
    const overflow = await page.evaluate(() => {
        const out = [];
        const ids = ['IWRectangle1', 'IWRectangle2', 'IWURL1', 'IWLabel3', 'IWLabel6', 'IWLabel4',
            'IWLabel7', 'IWLabel5', 'IWLabel9', 'IWLabel2', 'IWLabel1', 'IWCheckBox1', 'IWCheckBox2'];
        for (const id of ids) {
            let e = document.getElementById(id);
            if (e.type === 'checkbox') e = e.parentElement;
            const box = e.getBoundingClientRect();
            const range = document.createRange();
            range.selectNodeContents(e);
            const text = range.getBoundingClientRect();
            if (text.right > box.right + 0.5 || text.left < box.left - 0.5)
                out.push(`${id}: text ${text.left.toFixed(1)}..${text.right.toFixed(1)}, box ${box.left}..${box.right}`);
        }
        // Every item of a combo box is shown whole beside the drop-down
        // arrow (16 px kept for it).
        for (const s of document.querySelectorAll('select')) {
            const c = document.createElement('canvas').getContext('2d');
            const st = getComputedStyle(s);
            c.font = `${st.fontWeight} ${st.fontSize} ${st.fontFamily}`;
            const longest = Math.max(...[...s.options].map((o) => c.measureText(o.text).width));
            if (longest + 16 > s.clientWidth) out.push(`${s.id}: item ${longest.toFixed(1)}px wide, box ${s.clientWidth}px`);
        }
        return out;
    });
    assert.deepEqual(overflow, []);

    await page.close();
});

test('the operator\'s link opens a new window and the session goes on', async () => {
    const page = await freshPage(browser.context);
    await page.goto(server.url + '/');
    const sessionUrl = page.url();
    assert.equal(await page.getAttribute('#IWURL1', 'href'), LinkTarget);

    const [popup] = await Promise.all([
        browser.context.waitForEvent('page'),
        page.click('#IWURL1'),
    ]);
    await popup.waitForLoadState('load');
    assert.equal(popup.url(), LinkTarget);
    assert.equal(await popup.title(), 'Operator');
    assert.equal(page.url(), sessionUrl, 'the calculator stays on its page');
    assert.equal(await popup.evaluate(() => window.opener), null, 'the new window gets no handle on the page');
    await popup.close();

    // The session still calculates, at the moment the page shows: the
    // server's clock as it read it for the page. An unreadable range lists
    // every level, whatever the moment.
    const shown = await pageClockFields(page);
    await fillForm(page, { IWEdit5: 'x' });
    await pressCalculate(page);
    const lines = await memoLines(page);
    const [hours, minutes] = shown.time.split(':').map(Number);
    const hour24 = (hours % 12) + 12 * shown.amPmIndex;
    const minuteText = String(minutes).padStart(2, '0');
    assert.equal(lines[1], `calculated for ${ReportMonths[shown.monthIndex]} ${shown.day} `
                 + `${shown.year} ${hour24}:${minuteText}00`);
    assert.equal(lines.length, 9306 + 3, 'every level of the defaults');
    await page.close();
});

test('the page runs under its content security policy with no violation reported', async () => {
    const page = await freshPage(browser.context);
    const response = await page.goto(server.url + '/');
    const policy = response.headers()['content-security-policy'];
    for (const part of ["default-src 'none'", "form-action 'self'", "frame-ancestors 'none'"])
        assert.ok(policy?.includes(part), policy);
    // Return in an edit field runs the field's key handler, which keeps the
    // form from being posted: the page stays as it is.
    const before = page.url();
    await page.focus('#IWEdit1');
    await page.keyboard.press('Enter');
    await page.waitForTimeout(300);
    assert.equal(page.url(), before, 'Return in an edit field posts nothing');
    await fillForm(page, FixedMoment);
    const answer = await pressCalculate(page);
    assert.ok(answer.headers()['content-security-policy'], 'the answer to the post carries the policy');
    const lines = await memoLines(page);
    assert.equal(lines[0], 'Planetary levels in the range: 998.00  1002.00');
    assert.deepEqual(browser.violations, [], 'no content security policy violation');
    await page.close();
});
