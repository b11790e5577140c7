/*
 * Builds the calculator page and answers its button. The constructor places the controls and gives
 * them fixed defaults; the create event then overwrites the date and time fields from LocalClock
 * and allocates the chart record. A click reads the fields into a moment and a query, computes the
 * chart in that record and searches the price levels over it, with IWMemo1 taking the report. A
 * click therefore needs a create event before it and no destroy event since.
 */
#include "web/FormMain.h"

#include <ctime>

#include "chart/CalculatorChart.h"
#include "chart/ChartRecord.h"
#include "foundation/TextUtils.h"
#include "web/PriceLevels.h"

#ifndef PL_BANNER_PHONE
#define PL_BANNER_PHONE "+1 555 0100"
#endif
#ifndef PL_LINK_CAPTION
#define PL_LINK_CAPTION "www.example.com"
#endif
#ifndef PL_LINK_URL
#define PL_LINK_URL "https://www.example.com/"
#endif

// The telephone number is joined by literal concatenation, so a build that sets PL_BANNER_PHONE
// must define it as a quoted string literal.
const char* const BannerText = "Powered by Brantle Software  Tel. " PL_BANNER_PHONE;
const char* const OperatorLinkCaption = PL_LINK_CAPTION;
const char* const OperatorLinkURL = PL_LINK_URL;

TLocalDateTime ServerLocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    TLocalDateTime t;
    // The C library counts years from 1900 and months from 0: tm_year 126 with tm_mon 11 becomes
    // year 2026, month 12.
    t.Year = local.tm_year + 1900;
    t.Month = local.tm_mon + 1;
    t.Day = local.tm_mday;
    t.Hour = local.tm_hour;
    t.Minute = local.tm_min;
    t.Second = local.tm_sec;
    return t;
}

namespace {

constexpr TIWColor BannerBlue = RGBColor(0, 0, 160);

}  // namespace

// The last argument of the first fifteen controls runs from 0 to 14 in tab order; the controls
// after them take none.
TformMain::TformMain(TObject* owner)
    : TIWAppForm(owner),
      IWEdit2("IWEdit2", 187, 183, 38, 23, 0),
      IWComboBox1("IWComboBox1", 100, 183, 74, 21, 1),
      IWEdit3("IWEdit3", 359, 184, 60, 21, 2),
      IWEdit4("IWEdit4", 13, 183, 61, 23, 3),
      IWButton1("IWButton1", 160, 274, 168, 60, 4),
      IWComboBox8("IWComboBox8", 423, 184, 63, 21, 5),
      IWEdit7("IWEdit7", 361, 216, 52, 21, 6),
      IWComboBox14("IWComboBox14", 424, 216, 48, 21, 7),
      IWEdit1("IWEdit1", 174, 89, 86, 23, 8),
      IWMemo1("IWMemo1", 32, 340, 465, 209, 9),
      IWEdit5("IWEdit5", 174, 118, 41, 23, 10),
      IWCheckBox1("IWCheckBox1", 10, 214, 110, 24, 11),
      IWCheckBox2("IWCheckBox2", 122, 215, 154, 24, 12),
      IWComboBox2("IWComboBox2", 12, 245, 302, 21, 13),
      IWComboBox3("IWComboBox3", 328, 245, 183, 21, 14),
      IWRectangle2("IWRectangle2", 10, 2, 349, 21),
      IWURL1("IWURL1", 374, 3, 153, 17),
      IWRectangle1("IWRectangle1", 3, 26, 527, 31),
      IWLabel3("IWLabel3", 128, 63, 262, 16),
      IWLabel6("IWLabel6", 116, 91, 39, 16),
      IWLabel4("IWLabel4", 292, 90, 11, 20),
      IWLabel7("IWLabel7", 87, 121, 50, 16),
      IWLabel5("IWLabel5", 246, 119, 11, 20),
      IWLabel9("IWLabel9", 128, 148, 259, 16),
      IWLabel2("IWLabel2", 268, 187, 95, 16),
      IWLabel1("IWLabel1", 287, 219, 71, 16)
{
    Title = FormMainTitle;
    Width = 750;
    Height = 732;

    IWEdit2.Text = "1";
    IWComboBox1.Items = {"Jan", "Feb", "Mar", "Apr", "May", "June",
                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Items count from 0, so 9 is "Oct". The date and time defaults set here last only until the
    // create event runs InitFormData; zone, price and range keep theirs.
    IWComboBox1.ItemIndex = 9;
    IWEdit3.Text = "9:00";
    IWEdit4.Text = "2006";

    IWButton1.Caption = "Calculate!";
    IWButton1.Hint = "Calculate Chart";
    IWButton1.ShowHint = true;
    IWButton1.Font.Color = clRed;
    IWButton1.ButtonType = btButton;
    IWButton1.Color = clBtnFace;
    IWButton1.OnClick = [this](TObject* Sender) { IWButton1Click(Sender); };

    IWComboBox8.Items = {"AM", "PM"};
    IWComboBox8.ItemIndex = 0;
    IWEdit7.Text = "5";
    IWComboBox14.Items = {"E", "W"};
    // Together with the text "5" this makes the initial zone -5, since ReadTimeZone negates for
    // item 1.
    IWComboBox14.ItemIndex = 1;
    IWEdit1.Text = "1000";

    IWMemo1.Font.Bold = false;
    IWMemo1.Editable = true;
    IWMemo1.WantReturns = false;
    // The report stays on the server: a click replaces it, so the browser
    // need not send it back with every click.
    IWMemo1.PostsText = false;

    IWEdit5.Text = "2";
    IWCheckBox1.Caption = "Helio";
    IWCheckBox1.Checked = true;
    IWCheckBox2.Caption = "Declination";
    IWCheckBox2.Checked = false;
    IWComboBox2.Items = {"Analyze Single planets only", "Analyze Single planets + Pairs"};
    // The index of this list becomes the query's CombinationMode and that of the next its SortKey,
    // so the order of the items is fixed by the search: moving a caption would make it select the
    // other behaviour.
    IWComboBox2.ItemIndex = 1;
    IWComboBox3.Items = {"Sort by accuracy", "Sort by value"};
    IWComboBox3.ItemIndex = 1;

    IWRectangle2.Text = BannerText;
    IWRectangle2.Font.Italic = true;
    IWRectangle2.Font.Color = BannerBlue;
    IWRectangle2.Alignment = taLeftJustify;
    IWRectangle2.VAlign = vaMiddle;

    IWURL1.Text = OperatorLinkCaption;
    IWURL1.URL = OperatorLinkURL;
    IWURL1.Font.Italic = true;
    IWURL1.Font.Color = BannerBlue;

    IWRectangle1.Text = FormMainTitle;
    IWRectangle1.Font.Color = clRed;
    IWRectangle1.Font.Size = 12;
    IWRectangle1.Alignment = taCenter;
    IWRectangle1.VAlign = vaMiddle;

    IWLabel3.Caption = "---------------- Price -----------------------";
    IWLabel6.Caption = "Price";
    IWLabel4.Caption = "$";
    IWLabel4.Font.Size = 12;
    IWLabel7.Caption = "Range";
    IWLabel5.Caption = "$";
    IWLabel5.Font.Size = 12;
    IWLabel9.Caption = "---------------- Data -----------------------";
    IWLabel2.Caption = "Time (HH:MM)";
    IWLabel2.Font.Color = clBlue;
    IWLabel2.Font.Bold = false;
    IWLabel1.Caption = "Time Zone";
    IWLabel1.Font.Color = clBlue;
    IWLabel1.Font.Bold = false;

    // The captions of the page are text beside the fields, not labels of
    // them, and the date fields and the lists have none: each field and list
    // carries its name for assistive technology.
    IWEdit1.AccessibleName = "Price";
    IWEdit5.AccessibleName = "Range";
    IWEdit4.AccessibleName = "Year";
    IWComboBox1.AccessibleName = "Month";
    IWEdit2.AccessibleName = "Day";
    IWEdit3.AccessibleName = "Time";
    IWComboBox8.AccessibleName = "AM or PM";
    IWEdit7.AccessibleName = "Time Zone";
    IWComboBox14.AccessibleName = "East or West";
    IWComboBox2.AccessibleName = "Analyze";
    IWComboBox3.AccessibleName = "Sort";

    // The list holds addresses of members, and the click handler captures this, so a form must
    // stay where it was constructed: a copy or move would leave both pointing at the old object.
    Controls = {&IWEdit2,     &IWComboBox1,  &IWEdit3,     &IWEdit4,      &IWButton1, &IWComboBox8,
                &IWEdit7,     &IWComboBox14, &IWEdit1,     &IWMemo1,      &IWEdit5,   &IWCheckBox1,
                &IWCheckBox2, &IWComboBox2,  &IWComboBox3, &IWRectangle2, &IWURL1,    &IWRectangle1,
                &IWLabel3,    &IWLabel6,     &IWLabel4,    &IWLabel7,     &IWLabel5,  &IWLabel9,
                &IWLabel2,    &IWLabel1};
}

// Defined here, where ChartRecord.h is included: the form's header only forward-declares
// TChartRecord, and unique_ptr needs the complete type to delete it.
TformMain::~TformMain() = default;

std::size_t TformMain::MemoryUsed() const
{
    // The controls are members and so already lie within sizeof(TformMain); the chart record is a
    // separate allocation, counted only while it exists.
    return AllocationBytes(sizeof(TformMain)) +
           (ChartRecord ? AllocationBytes(sizeof(TChartRecord)) : 0) + TIWAppForm::MemoryUsed();
}

void TformMain::IWAppFormCreate(TObject* Sender)
{
    (void)Sender;
    InitFormData();
    ChartRecord = std::make_unique<TChartRecord>();
}

void TformMain::InitFormData()
{
    InitFormData(LocalClock());
}

void TformMain::InitFormData(const TLocalDateTime& now)
{
    IWEdit4.Text = IntToShortStr(now.Year);
    IWComboBox1.ItemIndex = now.Month - 1;
    IWEdit2.Text = IntToShortStr(now.Day);

    uint8_t pm = 0;
    double hour12 = 0.0;
    ToAmPm(static_cast<double>(now.Hour), pm, hour12);
    // The flag serves directly as the item index of {"AM", "PM"}: hour 15 gives item 1 and the
    // hour 3.
    IWComboBox8.ItemIndex = pm;

    std::string time = IntToShortStr(static_cast<int32_t>(hour12));
    // The padding zero matters when the text is read back: "9:05" is read as 9.05, 9 hours 5
    // minutes, while "9:5" would be 9.5, 9 hours 50 minutes.
    time += now.Minute >= 10 ? ":" : ":0";
    time += IntToShortStr(now.Minute);
    IWEdit3.Text = std::move(time);
}

void TformMain::IWAppFormDestroy(TObject* Sender)
{
    (void)Sender;
    // Resetting an empty pointer does nothing, so a repeated destroy event does no harm.
    ChartRecord.reset();
}

void ReadCalculatorInputs(const TformMain& form, TMomentPlace& moment, TLevelQuery& query)
{
    moment.Year = ReadIntegerText(form.IWEdit4.Text, DefaultYear);
    moment.Month = form.IWComboBox1.ItemIndex + 1;
    moment.Day = ReadIntegerText(form.IWEdit2.Text, DefaultDay);
    moment.LocalTime = ReadLocalTime(form.IWEdit3.Text, form.IWComboBox8.ItemIndex);
    moment.Zone = ReadTimeZone(form.IWEdit7, form.IWComboBox14);
    moment.Latitude = 0.0;
    moment.Longitude = 0.0;

    query.Price = ReadAmountText(form.IWEdit1.Text);
    // An unreadable range does not stop the click: it becomes 1e10, a window wide enough to let
    // every level fit.
    query.Range = ReadAmountText(form.IWEdit5.Text);
    query.Helio = form.IWCheckBox1.Checked;
    query.Declination = form.IWCheckBox2.Checked;
    query.CombinationMode = form.IWComboBox2.ItemIndex;
    query.SortKey = form.IWComboBox3.ItemIndex;
}

// The calls build on each other: the record is prepared from the moment, the chart is computed in
// it, and only then can the search read it. The same record serves every click of the form, so it
// must be prepared anew each time.
void TformMain::IWButton1Click(TObject* Sender)
{
    (void)Sender;
    TMomentPlace moment;
    TLevelQuery query;
    ReadCalculatorInputs(*this, moment, query);
    PrepareChartRecord(moment, *ChartRecord);
    ComputeCalculatorChart(*ChartRecord, std::string(PostingClient));
    int32_t analysed;
    SearchPriceLevels(*ChartRecord, query, IWMemo1.Lines, analysed);
}
