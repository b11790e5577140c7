// Tests of the calculator form: its controls as built, the create event's
// date and time from the server clock, the destroy event, the one read of
// its fields, the memory a session of the form is counted for, and the HTML
// of its controls.

#include <gtest/gtest.h>

#include <malloc.h>

#include <string>
#include <vector>

#include "chart/ChartRecord.h"
#include "tests/web/framework/PageText.h"
#include "tests/web/framework/ServerRequests.h"
#include "web/FormMain.h"
#include "web/ServerController.h"
#include "web/framework/IWServer.h"

namespace {

// Most tests here build a TformMain directly, with no server, and compare its public members with
// literal values; the session memory test instead sends requests to a TIWServer. A constructed
// form holds its resource defaults and a null ChartRecord. DoCreate then reads the time through
// the global LocalClock pointer, fills the date and time fields and creates the record, and
// DoDestroy sets the record back to null. At builds the clock values, which go either straight to
// InitFormData or through FixedClock by way of LocalClock.
TLocalDateTime At(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                  int32_t second = 0)
{
    TLocalDateTime t;
    t.Year = year;
    t.Month = month;
    t.Day = day;
    t.Hour = hour;
    t.Minute = minute;
    t.Second = second;
    return t;
}

// A plain function, because LocalClock holds a function pointer. The leap day two seconds before
// midnight must come out as day 29, month item 1 and 11:59 PM, with the seconds dropped.
TLocalDateTime FixedClock()
{
    return At(2024, 2, 29, 23, 59, 58);
}

// One expected control. Its row number in the table is also its expected index in form.Controls,
// and TabOrder is -1 for the controls that take no input.
struct TPlace {
    const char* Name;
    int TabOrder;
    int Left, Top, Width, Height;
};

}  // namespace

// The order of the rows is checked too: the fifteen controls with tab order 0 to 14 come first,
// then the rectangles, link and labels with -1.
TEST(FormMain, ControlsInTabOrderWithTheirPlaces)
{
    const TPlace places[] = {
        {"IWEdit2", 0, 187, 183, 38, 23},       {"IWComboBox1", 1, 100, 183, 74, 21},
        {"IWEdit3", 2, 359, 184, 60, 21},       {"IWEdit4", 3, 13, 183, 61, 23},
        {"IWButton1", 4, 160, 274, 168, 60},    {"IWComboBox8", 5, 423, 184, 63, 21},
        {"IWEdit7", 6, 361, 216, 52, 21},       {"IWComboBox14", 7, 424, 216, 48, 21},
        {"IWEdit1", 8, 174, 89, 86, 23},        {"IWMemo1", 9, 32, 340, 465, 209},
        {"IWEdit5", 10, 174, 118, 41, 23},      {"IWCheckBox1", 11, 10, 214, 110, 24},
        {"IWCheckBox2", 12, 122, 215, 154, 24}, {"IWComboBox2", 13, 12, 245, 302, 21},
        {"IWComboBox3", 14, 328, 245, 183, 21}, {"IWRectangle2", -1, 10, 2, 349, 21},
        {"IWURL1", -1, 374, 3, 153, 17},        {"IWRectangle1", -1, 3, 26, 527, 31},
        {"IWLabel3", -1, 128, 63, 262, 16},     {"IWLabel6", -1, 116, 91, 39, 16},
        {"IWLabel4", -1, 292, 90, 11, 20},      {"IWLabel7", -1, 87, 121, 50, 16},
        {"IWLabel5", -1, 246, 119, 11, 20},     {"IWLabel9", -1, 128, 148, 259, 16},
        {"IWLabel2", -1, 268, 187, 95, 16},     {"IWLabel1", -1, 287, 219, 71, 16},
    };
    TformMain form(nullptr);
    EXPECT_EQ(form.Width, 750);
    EXPECT_EQ(form.Height, 732);
    EXPECT_EQ(form.Title, "Possible support/resistance levels calculator");
    // This has to be fatal: the loop indexes form.Controls by the size of the table and would read
    // past the end of a shorter list.
    ASSERT_EQ(form.Controls.size(), std::size(places));
    for (std::size_t i = 0; i < std::size(places); ++i) {
        const TPlace& p = places[i];
        const TIWControl* c = form.Controls[i];
        EXPECT_STREQ(c->Name, p.Name) << "control " << i;
        EXPECT_EQ(c->TabOrder, p.TabOrder) << p.Name;
        EXPECT_EQ(c->Left, p.Left) << p.Name;
        EXPECT_EQ(c->Top, p.Top) << p.Name;
        EXPECT_EQ(c->Width, p.Width) << p.Name;
        EXPECT_EQ(c->Height, p.Height) << p.Name;
        // Lookup by name must give the very object that stands in the list, not merely an equal
        // one.
        EXPECT_EQ(form.FindControl(p.Name), c) << p.Name;
    }
}

// DoCreate is not called, so these are the values as constructed, independent of any clock.
TEST(FormMain, DefaultsTextsAndItems)
{
    TformMain form(nullptr);
    // Resource defaults of the date and time, replaced by the create event.
    EXPECT_EQ(form.IWEdit2.Text, "1");
    // Item indexes count from 0, so 9 is Oct in the list checked below.
    EXPECT_EQ(form.IWComboBox1.ItemIndex, 9);
    EXPECT_EQ(form.IWEdit3.Text, "9:00");
    EXPECT_EQ(form.IWEdit4.Text, "2006");
    EXPECT_EQ(form.IWComboBox8.ItemIndex, 0);
    // Defaults that stay.
    EXPECT_EQ(form.IWEdit7.Text, "5");
    // Item 1 is "W". Together with the text "5" it reads as zone -5.0, as the second half of
    // ReadCalculatorInputs shows.
    EXPECT_EQ(form.IWComboBox14.ItemIndex, 1);
    EXPECT_EQ(form.IWEdit1.Text, "1000");
    EXPECT_EQ(form.IWEdit5.Text, "2");
    EXPECT_TRUE(form.IWMemo1.Lines.Empty());
    EXPECT_TRUE(form.IWCheckBox1.Checked);
    EXPECT_FALSE(form.IWCheckBox2.Checked);
    // Item 1 analyses pairs as well as single planets; in the next box item 1 sorts by value.
    EXPECT_EQ(form.IWComboBox2.ItemIndex, 1);
    EXPECT_EQ(form.IWComboBox3.ItemIndex, 1);

    const std::vector<std::string> months{"Jan", "Feb", "Mar", "Apr", "May", "June",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    EXPECT_EQ(form.IWComboBox1.Items, months);
    // The parentheses around the vector are needed: the preprocessor would otherwise split the
    // macro's arguments at the comma inside the braces.
    EXPECT_EQ(form.IWComboBox8.Items, (std::vector<std::string>{"AM", "PM"}));
    EXPECT_EQ(form.IWComboBox14.Items, (std::vector<std::string>{"E", "W"}));
    EXPECT_EQ(form.IWComboBox2.Items, (std::vector<std::string>{"Analyze Single planets only",
                                                                "Analyze Single planets + Pairs"}));
    EXPECT_EQ(form.IWComboBox3.Items,
              (std::vector<std::string>{"Sort by accuracy", "Sort by value"}));
    for (const TIWComboBox* box : {&form.IWComboBox1, &form.IWComboBox8, &form.IWComboBox14,
                                   &form.IWComboBox2, &form.IWComboBox3}) {
        EXPECT_TRUE(box->RequireSelection) << box->Name;
        // The text is set even though a selection is required; HtmlOfTheControls expects it to be
        // absent from the rendered month list.
        EXPECT_EQ(box->NoSelectionText, "-- No Selection --") << box->Name;
    }

    EXPECT_EQ(form.IWButton1.Caption, "Calculate!");
    EXPECT_EQ(form.IWButton1.Hint, "Calculate Chart");
    EXPECT_TRUE(form.IWButton1.ShowHint);
    EXPECT_EQ(form.IWButton1.ButtonType, btButton);
    EXPECT_EQ(form.IWButton1.Color, clBtnFace);
    EXPECT_EQ(form.IWCheckBox1.Caption, "Helio");
    EXPECT_EQ(form.IWCheckBox2.Caption, "Declination");
    EXPECT_TRUE(form.IWMemo1.Editable);
    EXPECT_FALSE(form.IWMemo1.WantReturns);
    EXPECT_FALSE(form.IWMemo1.PostsText);  // the report stays on the server

    EXPECT_EQ(form.IWRectangle1.Text, "Possible support/resistance levels calculator");
    EXPECT_EQ(form.IWRectangle1.Alignment, taCenter);
    EXPECT_EQ(form.IWRectangle1.VAlign, vaMiddle);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // whatever follows the prefix is not checked.
    EXPECT_EQ(std::string(form.IWRectangle2.Text).rfind("Powered by Brantle Software", 0), 0u);
    EXPECT_EQ(form.IWRectangle2.Alignment, taLeftJustify);
    EXPECT_EQ(form.IWRectangle2.VAlign, vaMiddle);
    EXPECT_EQ(form.IWURL1.Text, OperatorLinkCaption);
    EXPECT_EQ(form.IWURL1.URL, OperatorLinkURL);

    const std::pair<const TIWLabel*, const char*> labels[] = {
        {&form.IWLabel3, "---------------- Price -----------------------"},
        {&form.IWLabel6, "Price"},
        {&form.IWLabel4, "$"},
        {&form.IWLabel7, "Range"},
        {&form.IWLabel5, "$"},
        {&form.IWLabel9, "---------------- Data -----------------------"},
        {&form.IWLabel2, "Time (HH:MM)"},
        {&form.IWLabel1, "Time Zone"},
    };
    for (const auto& [label, caption] : labels) EXPECT_EQ(label->Caption, caption) << label->Name;
}

TEST(FormMain, Fonts)
{
    TformMain form(nullptr);
    // 160 is A0 in hexadecimal, so the HTML test finds this colour as #0000A0.
    const TIWColor navy = RGBColor(0, 0, 160);
    // The pointer is to the base class, which lets one table hold edits, boxes, labels and the
    // button, since Font is reached through TIWControl.
    struct TFontCase {
        const TIWControl* Control;
        int Size;
        bool Bold, Italic;
        TIWColor Color;
    };
    const TFontCase cases[] = {
        {&form.IWEdit1, 10, true, false, clNone},     {&form.IWComboBox1, 10, true, false, clNone},
        {&form.IWButton1, 10, true, false, clRed},    {&form.IWMemo1, 10, false, false, clNone},
        {&form.IWCheckBox2, 10, true, false, clNone}, {&form.IWRectangle2, 10, true, true, navy},
        {&form.IWURL1, 10, true, true, navy},         {&form.IWRectangle1, 12, true, false, clRed},
        {&form.IWLabel3, 10, true, false, clNone},    {&form.IWLabel4, 12, true, false, clNone},
        {&form.IWLabel5, 12, true, false, clNone},    {&form.IWLabel2, 10, false, false, clBlue},
        {&form.IWLabel1, 10, false, false, clBlue},
    };
    for (const TFontCase& c : cases) {
        EXPECT_EQ(c.Control->Font.Size, c.Size) << c.Control->Name;
        EXPECT_EQ(c.Control->Font.Bold, c.Bold) << c.Control->Name;
        EXPECT_EQ(c.Control->Font.Italic, c.Italic) << c.Control->Name;
        EXPECT_EQ(c.Control->Font.Color, c.Color) << c.Control->Name;
    }
    EXPECT_EQ(form.IWRectangle1.Color, clNone);  // no background
    EXPECT_EQ(form.IWRectangle2.Color, clNone);
}

// The clock turns into 12-hour fields: hours 0 and 12 are both written as 12, the hour has no
// leading zero, the minute always has two digits, and item 1 (PM) starts at noon. So 13:07 gives
// "1:07" with item 1, and March gives month item 2.
TEST(FormMain, InitFormDataFromTheClock)
{
    struct TCase {
        TLocalDateTime Now;
        const char* Year;
        int32_t MonthItem;
        const char* Day;
        const char* Time;
        int32_t PmItem;
    };
    // The rows sit on the edges: just after midnight, noon, the last second of a day, the first
    // and last month. Seconds are cut off, not rounded, so 23:59:59 stays 11:59 and 10:09:30 stays
    // 10:09.
    const TCase cases[] = {
        {At(2024, 3, 5, 0, 5), "2024", 2, "5", "12:05", 0},
        {At(2024, 3, 5, 12, 0), "2024", 2, "5", "12:00", 1},
        {At(2024, 3, 5, 13, 7), "2024", 2, "5", "1:07", 1},
        {At(2024, 3, 5, 9, 0), "2024", 2, "5", "9:00", 0},
        {At(2024, 3, 5, 23, 59, 59), "2024", 2, "5", "11:59", 1},
        {At(1999, 1, 31, 0, 0), "1999", 0, "31", "12:00", 0},
        {At(2030, 12, 1, 11, 10), "2030", 11, "1", "11:10", 0},
        {At(2030, 12, 1, 10, 9, 30), "2030", 11, "1", "10:09", 0},
    };
    for (const TCase& c : cases) {
        // A new form for each row, so that no field can pass on a value left by the row before.
        TformMain form(nullptr);
        form.InitFormData(c.Now);
        // Only a label for failure messages; the minute is not padded, so 0:05 shows as 0:5.
        const std::string at = std::to_string(c.Now.Hour) + ":" + std::to_string(c.Now.Minute);
        EXPECT_EQ(form.IWEdit4.Text, c.Year) << at;
        EXPECT_EQ(form.IWComboBox1.ItemIndex, c.MonthItem) << at;
        EXPECT_EQ(form.IWEdit2.Text, c.Day) << at;
        EXPECT_EQ(form.IWEdit3.Text, c.Time) << at;
        EXPECT_EQ(form.IWComboBox8.ItemIndex, c.PmItem) << at;
        // The zone keeps its defaults whatever the clock.
        EXPECT_EQ(form.IWEdit7.Text, "5") << at;
        EXPECT_EQ(form.IWComboBox14.ItemIndex, 1) << at;
    }
}

TEST(FormMain, CreateEventReadsTheClockAndCreatesTheChartRecord)
{
    // LocalClock is shared by the whole process, so the old pointer is kept and put back for the
    // tests that run later.
    auto* const saved = LocalClock;
    LocalClock = &FixedClock;
    {
        // The inner block ends the form's life before the clock is put back.
        TformMain form(nullptr);
        EXPECT_EQ(form.ChartRecord, nullptr);
        form.DoCreate();
        EXPECT_EQ(form.IWEdit4.Text, "2024");
        EXPECT_EQ(form.IWComboBox1.ItemIndex, 1);
        EXPECT_EQ(form.IWEdit2.Text, "29");
        EXPECT_EQ(form.IWEdit3.Text, "11:59");
        EXPECT_EQ(form.IWComboBox8.ItemIndex, 1);
        ASSERT_NE(form.ChartRecord, nullptr);
        form.DoDestroy();
        EXPECT_EQ(form.ChartRecord, nullptr);
    }
    LocalClock = saved;
}

// Runs on the real clock, so only ranges can be checked. Month and day count from 1, hour and
// minute from 0.
TEST(FormMain, ServerLocalNowIsAPlausibleDate)
{
    const TLocalDateTime now = ServerLocalNow();
    EXPECT_GE(now.Year, 2020);
    EXPECT_GE(now.Month, 1);
    EXPECT_LE(now.Month, 12);
    EXPECT_GE(now.Day, 1);
    EXPECT_LE(now.Day, 31);
    EXPECT_GE(now.Hour, 0);
    EXPECT_LE(now.Hour, 23);
    EXPECT_GE(now.Minute, 0);
    EXPECT_LE(now.Minute, 59);
}

TEST(FormMain, EachFormOwnsItsChartRecord)
{
    TformMain a(nullptr), b(nullptr);
    a.DoCreate();
    b.DoCreate();
    ASSERT_NE(a.ChartRecord, nullptr);
    ASSERT_NE(b.ChartRecord, nullptr);
    EXPECT_NE(a.ChartRecord, b.ChartRecord);
    // Both records are written while both forms live, then b's is destroyed first. The year 2011
    // must survive in a's record, which it could not be relied on to do if the two shared storage.
    b.ChartRecord->Moment.Year = 1999;
    a.ChartRecord->Moment.Year = 2011;
    b.DoDestroy();
    EXPECT_EQ(a.ChartRecord->Moment.Year, 2011);
    a.DoDestroy();
}

// Calls the reader twice with the same m and q, so the second call also shows that values of the
// first are overwritten by defaults.
TEST(FormMain, ReadCalculatorInputs)
{
    TformMain form(nullptr);
    form.IWEdit4.Text = "2010";
    form.IWComboBox1.ItemIndex = 2;
    form.IWEdit2.Text = "31";
    form.IWEdit3.Text = "9:30";
    form.IWComboBox8.ItemIndex = 1;
    form.IWEdit7.Text = "5:30";
    form.IWComboBox14.ItemIndex = 0;
    // A lone comma counts as the decimal separator, giving 1000.5, which a double holds exactly
    // and which can therefore be compared without a tolerance.
    form.IWEdit1.Text = "1000,5";
    form.IWEdit5.Text = "2";
    form.IWCheckBox1.Checked = false;
    form.IWCheckBox2.Checked = true;
    form.IWComboBox2.ItemIndex = 0;
    form.IWComboBox3.ItemIndex = 0;

    TMomentPlace m;
    // Set to values other than 0 so that the zeros expected below prove the reader writes both
    // fields.
    m.Latitude = 12.0;
    m.Longitude = 13.0;
    TLevelQuery q;
    ReadCalculatorInputs(form, m, q);
    EXPECT_EQ(m.Year, 2010);
    EXPECT_EQ(m.Month, 3);
    EXPECT_EQ(m.Day, 31);
    // Times are hours and minutes written as decimal digits, not fractions of an hour: 9:30 with
    // PM is 21.30, not 21.5. The zone 5:30 likewise becomes 5.30. The tolerance absorbs binary
    // rounding.
    EXPECT_NEAR(m.LocalTime, 21.30, 5e-9);
    EXPECT_NEAR(m.Zone, 5.30, 5e-9);
    EXPECT_EQ(m.Latitude, 0.0);
    EXPECT_EQ(m.Longitude, 0.0);

    EXPECT_EQ(q.Price, 1000.5);
    EXPECT_EQ(q.Range, 2.0);
    EXPECT_FALSE(q.Helio);
    EXPECT_TRUE(q.Declination);
    EXPECT_EQ(q.CombinationMode, 0);
    EXPECT_EQ(q.SortKey, 0);

    // Unreadable texts take their defaults; a month box without a selection
    // gives month 0; the zone "W" negates.
    form.IWEdit4.Text = "2010 ";
    form.IWComboBox1.ItemIndex = -1;
    form.IWEdit2.Text = "";
    // A time with seconds is not readable, so the whole time becomes 0.0 and the 9:30 in front is
    // not kept.
    form.IWEdit3.Text = "9:30:15";
    form.IWComboBox8.ItemIndex = -1;
    form.IWEdit7.Text = "5";
    form.IWComboBox14.ItemIndex = 1;
    form.IWEdit1.Text = "1000 ";
    // A comma and a point together make the number unreadable, unlike the single comma above, so
    // the range becomes 1e10.
    form.IWEdit5.Text = "1,000.5";
    form.IWComboBox2.ItemIndex = -1;
    form.IWComboBox3.ItemIndex = -1;
    ReadCalculatorInputs(form, m, q);
    EXPECT_EQ(m.Year, 2006);
    EXPECT_EQ(m.Month, 0);
    EXPECT_EQ(m.Day, 1);
    EXPECT_EQ(m.LocalTime, 0.0);
    EXPECT_EQ(m.Zone, -5.0);
    EXPECT_EQ(q.Price, 1e10);
    EXPECT_EQ(q.Range, 1e10);
    // Item indexes pass through unchanged, including -1. The search then allows no combination for
    // such a mode and lists nothing for such a sort key.
    EXPECT_EQ(q.CombinationMode, -1);
    EXPECT_EQ(q.SortKey, -1);
}

#if !defined(__SANITIZE_ADDRESS__)
// Left out under AddressSanitizer, which puts its own allocator in place of the one mallinfo2
// reports on.
TEST(FormMain, SessionMemoryCountsWhatTheSessionsHold)
{
    LocalClock = &FixedClock;
    TIWServer server(std::make_unique<TIWServerController>(),
                     [](TObject* owner) -> TIWAppForm* { return new TformMain(owner); });
    // Sessions at their largest: every edit holds 16 KiB of quotes and the
    // report lists every analysed level (an unreadable range, both passes).
    std::string quotes;
    // Each round adds three characters to the body but one quote after decoding, so the 16384
    // rounds give 16384 quotes from 49152 posted characters.
    for (int i = 0; i < (16 << 10); ++i) quotes += "%22";
    std::string largest;
    for (const char* edit : {"IWEdit2", "IWEdit3", "IWEdit4", "IWEdit7", "IWEdit1"})
        largest += std::string(edit) + "=" + quotes + "&";
    // The range "x" is unreadable and becomes 1e10, which puts every level in the window. Both
    // check boxes add their passes, item 1 adds the pairs, and the button's name makes the post a
    // click.
    largest +=
        "IWEdit5=x&IWCheckBox1=on&IWCheckBox2=on&IWComboBox2=1&IWComboBox3=1&IWButton1=Calculate";
    // A session started and, unless body is empty, posted once.
    const auto session = [&](const std::string& body) {
        const TWebResponse start = Request(server, "GET", "/");
        // The start answers with a redirect to the session's own address, where the post below
        // goes. A failed ASSERT returns only from this lambda, not from the test.
        ASSERT_EQ(start.Status, 302);
        if (body.empty()) return;
        ASSERT_EQ(Request(server, "POST", Header(start, "Location"), body).Status, 200);
    };
    const auto heapInUse = [] {
        const struct mallinfo2 m = mallinfo2();
        // Large blocks are mapped separately and are missing from uordblks, so hblkhd is added; a
        // long report could otherwise go unnoticed.
        return m.uordblks + m.hblkhd;
    };
    // Run before any baseline is taken, otherwise the caches would be charged to the first
    // measured session.
    session(largest);  // the first click fills the engine's caches

    struct Case {
        const char* what;
        // An empty body makes session stop after the start request, which measures a form that was
        // never posted.
        const std::string& body;
        std::size_t sessions;
    };
    const std::string none;
    // The average spreads one-time allocations over the sessions: small sessions need many of them
    // for that, large ones outweigh them with 20.
    const Case cases[] = {{"new sessions", none, 2000}, {"largest sessions", largest, 20}};
    for (const Case& c : cases) {
        // Both baselines are taken anew for each case, so sessions held from the case before do
        // not enter the difference.
        const std::size_t heapBefore = heapInUse();
        const std::size_t countedBefore = server.SessionMemoryUsed();
        for (std::size_t i = 0; i < c.sessions; ++i) session(c.body);
        const std::size_t held = (heapInUse() - heapBefore) / c.sessions;
        const std::size_t counted = (server.SessionMemoryUsed() - countedBefore) / c.sessions;
        // Counted at least what a session holds, and not much more.
        EXPECT_GE(counted, held) << c.what;
        // With 10000 bytes held, for example, a count from 10000 to 11000 passes.
        EXPECT_LE(counted, held + held / 10) << c.what;
        std::printf("%s: %zu bytes held, %zu counted per session\n", c.what, held, counted);
    }
}
#endif

TEST(FormMain, HtmlOfTheControls)
{
    TformMain form(nullptr);
    // This text would close the value attribute and open a script element if it were written
    // unescaped.
    form.IWEdit1.Text = "\"><script>alert(1)</script>";
    form.IWMemo1.Lines = {"</textarea><b>x</b>", "second & last"};

    const std::string edit = Html(form.IWEdit1);
    EXPECT_TRUE(Contains(edit, "<input type=\"text\" name=\"IWEdit1\""));
    EXPECT_TRUE(Contains(edit, "value=\"&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\""));
    // The attribute is TabOrder plus one: 8 becomes 9 here, and the memo's 9 becomes 10.
    EXPECT_TRUE(Contains(edit, "tabindex=\"9\""));
    EXPECT_TRUE(Contains(edit,
                         "position:absolute;left:174px;top:89px;width:86px;height:23px;"
                         "font:bold 10pt"));
    EXPECT_FALSE(Contains(edit, "<script>"));

    // The report box is no field of the form: rendered without a name.
    const std::string memo = Html(form.IWMemo1);
    EXPECT_TRUE(Contains(memo, "<textarea id=\"IWMemo1\" tabindex=\"10\""));
    EXPECT_FALSE(Contains(memo, "name="));
    EXPECT_TRUE(
        Contains(memo, ">\n&lt;/textarea&gt;&lt;b&gt;x&lt;/b&gt;\nsecond &amp; last</textarea>"));
    EXPECT_TRUE(Contains(memo, "font:normal 10pt"));

    const std::string month = Html(form.IWComboBox1);
    EXPECT_TRUE(Contains(month, "<select name=\"IWComboBox1\""));
    EXPECT_TRUE(Contains(month, "<option value=\"0\">Jan</option>"));
    // The option's value is the item index, and the constructed form has item 9 selected.
    EXPECT_TRUE(Contains(month, "<option value=\"9\" selected>Oct</option>"));
    EXPECT_FALSE(Contains(month, "No Selection"));
    form.IWComboBox1.ItemIndex = -1;
    // With index -1 the word must be missing from the whole list, so no option is marked.
    EXPECT_FALSE(Contains(Html(form.IWComboBox1), "selected"));

    const std::string helio = Html(form.IWCheckBox1);
    // A browser posts a check box only when it is checked, as name and value; the session test
    // sends the same "IWCheckBox1=on".
    EXPECT_TRUE(Contains(helio,
                         "<input type=\"checkbox\" name=\"IWCheckBox1\" id=\"IWCheckBox1\" "
                         "value=\"on\" checked"));
    EXPECT_TRUE(Contains(helio, ">Helio</label>"));
    EXPECT_FALSE(Contains(Html(form.IWCheckBox2), "checked"));

    const std::string button = Html(form.IWButton1);
    EXPECT_TRUE(Contains(button,
                         "<input type=\"submit\" name=\"IWButton1\" id=\"IWButton1\" "
                         "value=\"Calculate!\""));
    EXPECT_TRUE(Contains(button, "title=\"Calculate Chart\""));
    // clRed is written as a hexadecimal colour, while clBtnFace becomes the CSS system colour
    // name.
    EXPECT_TRUE(Contains(button, "color:#FF0000;background-color:ButtonFace"));

    const std::string link = Html(form.IWURL1);
    // The link opens a new tab, and noopener keeps the page there from reaching this one through
    // window.opener.
    EXPECT_TRUE(Contains(link, "target=\"_blank\" rel=\"noopener noreferrer\""));
    EXPECT_TRUE(Contains(link, "font:italic bold 10pt"));
    EXPECT_TRUE(Contains(link, "color:#0000A0"));

    const std::string heading = Html(form.IWRectangle1);
    EXPECT_TRUE(Contains(heading, ">Possible support/resistance levels calculator</div>"));
    EXPECT_TRUE(Contains(heading, "font:bold 12pt"));
    // taCenter and vaMiddle turn into the horizontal and vertical flex properties, in that order.
    EXPECT_TRUE(Contains(heading, "justify-content:center;align-items:center"));
    // The colour clNone must write no background property at all.
    EXPECT_FALSE(Contains(heading, "background"));

    const std::string zoneLabel = Html(form.IWLabel1);
    EXPECT_TRUE(Contains(zoneLabel, "font:normal 10pt"));
    EXPECT_TRUE(Contains(zoneLabel, "color:#0000FF"));
    EXPECT_TRUE(Contains(zoneLabel, ">Time Zone</span>"));
}
