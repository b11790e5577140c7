#pragma once
// The calculator form: the system's only page. One instance per visitor
// session, created when the session starts and destroyed when it ends. It
// owns its controls and exactly one chart record.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/MomentPlace.h"
#include "web/CalculatorInputs.h"
#include "web/framework/IWControls.h"

struct TChartRecord;

// Server's local date and time of day, as the form's create event reads it.
struct TLocalDateTime {
    int32_t Year = 0;
    int32_t Month = 0;   // 1..12
    int32_t Day = 0;     // 1..31
    int32_t Hour = 0;    // 0..23
    int32_t Minute = 0;  // 0..59
    int32_t Second = 0;  // 0..60
};

// The server's current local date and time (the operating system's clock
// and zone).
TLocalDateTime ServerLocalNow();

// Clock that the form's create event reads; tests may point it elsewhere
// before forms are created.
inline TLocalDateTime (*LocalClock)() = &ServerLocalNow;

// Banner text (ends with the operator's telephone number) and the caption
// and address of the operator's link, as set for the build.
extern const char* const BannerText;
extern const char* const OperatorLinkCaption;
extern const char* const OperatorLinkURL;

// Page title.
inline constexpr const char* FormMainTitle = "Possible support/resistance levels calculator";

class TformMain : public TIWAppForm {
public:
    // Builds the form with its controls at their defaults; owner is the
    // session. The create event is not run here (see DoCreate).
    explicit TformMain(TObject* owner);
    ~TformMain() override;

    // Controls, in the order of their tab stops.
    TIWEdit IWEdit2;           // day
    TIWComboBox IWComboBox1;   // month, item 0 = "Jan"
    TIWEdit IWEdit3;           // local time H:MM
    TIWEdit IWEdit4;           // year
    TIWButton IWButton1;       // "Calculate!"
    TIWComboBox IWComboBox8;   // "AM", "PM"
    TIWEdit IWEdit7;           // time-zone offset, hours
    TIWComboBox IWComboBox14;  // "E", "W"
    TIWEdit IWEdit1;           // price
    TIWMemo IWMemo1;           // report lines
    TIWEdit IWEdit5;           // range
    TIWCheckBox IWCheckBox1;   // "Helio"
    TIWCheckBox IWCheckBox2;   // "Declination"
    TIWComboBox IWComboBox2;   // single points only / single points + pairs
    TIWComboBox IWComboBox3;   // sort by accuracy / by value
    // Controls without a tab stop.
    TIWRectangle IWRectangle2;  // banner
    TIWURL IWURL1;              // operator's link
    TIWRectangle IWRectangle1;  // page heading
    TIWLabel IWLabel3;
    TIWLabel IWLabel6;
    TIWLabel IWLabel4;
    TIWLabel IWLabel7;
    TIWLabel IWLabel5;
    TIWLabel IWLabel9;
    TIWLabel IWLabel2;
    TIWLabel IWLabel1;

    // The form's own chart record: created by the create event, freed by
    // the destroy event (or with the form); empty outside that span.
    std::unique_ptr<TChartRecord> ChartRecord;

    // Create event: InitFormData, then the chart record.
    void IWAppFormCreate(TObject* Sender);

    // Fills the year, month and day controls from the local date of now and
    // the time and AM/PM controls from its time of day (12-hour clock,
    // "H:MM", seconds dropped).
    void InitFormData(const TLocalDateTime& now);
    // The same with the time from LocalClock.
    void InitFormData();

    // Destroy event: frees the chart record.
    void IWAppFormDestroy(TObject* Sender);

    // Click handler of IWButton1: reads the inputs (ReadCalculatorInputs),
    // computes the chart of the entered moment in the form's chart record
    // (ComputeCalculatorChart, under the engine lock) and writes the report
    // of the price-level search over it into IWMemo1 (SearchPriceLevels).
    void IWButton1Click(TObject* Sender);

    void DoCreate() override { IWAppFormCreate(this); }
    void DoDestroy() override { IWAppFormDestroy(this); }

    // The form's object, its chart record and what its controls hold.
    std::size_t MemoryUsed() const override;
};

// The inputs of a click, read from the form's fields in one step: the moment
// and place of the chart from the date, time and zone fields (year, month as
// the selected item + 1, not range-checked: no selection gives 0, day,
// 24-hour local time, zone in H.MMSS hours east positive; the place is
// latitude 0, longitude 0), and the search's query from the price, range,
// boxes and choices.
void ReadCalculatorInputs(const TformMain& form, TMomentPlace& moment, TLevelQuery& query);
