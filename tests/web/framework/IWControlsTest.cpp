// Tests of the page controls (posted values, HTML) and of the web texts
// (escaping, urlencoded bodies).

#include <gtest/gtest.h>

#include <malloc.h>

#include <string>
#include <vector>

#include "tests/web/framework/PageText.h"
#include "tests/web/framework/ServerRequests.h"
#include "web/framework/HtmlText.h"
#include "web/framework/IWControls.h"

// Table-driven checks that run from text helpers to controls: HTML escaping, script string
// literals, percent-decoding and form-body parsing come first, then the edit, combo, check box and
// memo that take posted values. A control receives a pointer to its posted text, where null means
// that the request had no such field, and the tests read back its state or rendered HTML. Every
// test builds its own controls, so none depends on another having run. The last test measures
// process-wide heap use, so its order of clearing and measuring matters.
TEST(HtmlText, Escaping)
{
    // The explicit length 3 keeps the NUL inside the input; it comes out as U+FFFD, bytes EF BF
    // BD. The expected text is split into two literals because "b" is a hex digit and would
    // otherwise extend the \xBD escape.
    const std::pair<std::string, std::string> cases[] = {
        {"plain text", "plain text"},
        {"<script>&\"'", "&lt;script&gt;&amp;&quot;&#39;"},
        {std::string("a\0b", 3),
         "a\xEF\xBF\xBD"
         "b"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"", ""},
    };
    for (const auto& [in, expected] : cases) {
        std::string out;
        AppendHtmlEscaped(out, in);
        EXPECT_EQ(out, expected) << "input '" << in << "'";
    }
}

TEST(HtmlText, ScriptStrings)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Division by zero", "\"Division by zero\""},
        {"</script><b>", "\"\\u003c\\u002fscript\\u003e\\u003cb\\u003e\""},
        {"a\"b'c\\d", "\"a\\u0022b\\u0027c\\u005cd\""},
        {"line\r\nnext", "\"line\\u000d\\u000anext\""},
        {"x\xE2\x80\xA8y\xE2\x80\xA9z", "\"x\\u2028y\\u2029z\""},
        {"caf\xC3\xA9 & tea", "\"caf\xC3\xA9 \\u0026 tea\""},
    };
    for (const auto& [in, expected] : cases) {
        std::string out;
        AppendScriptString(out, in);
        EXPECT_EQ(out, expected) << "input '" << in << "'";
    }
}

TEST(HtmlText, UrlDecode)
{
    // Decoding is a single pass: in "%%41" the first "%" is followed by "%4", which is not two hex
    // digits, so it stays, and "%41" then gives "A".
    const std::pair<const char*, const char*> cases[] = {
        {"a+b", "a b"},   {"9%3A30", "9:30"}, {"%41%62", "Ab"}, {"%e2%82%ac", "\xE2\x82\xAC"},
        {"100%", "100%"},  // a "%" without two hex digits stands for itself
        {"%4", "%4"},     {"%zz1", "%zz1"},   {"%%41", "%A"},   {"%2B", "+"},
        {"", ""},
    };
    for (const auto& [in, expected] : cases)
        EXPECT_EQ(UrlDecode(in), expected) << "input '" << in << "'";
    // Kept out of the table because a const char* expectation would end at the NUL and compare as
    // empty.
    EXPECT_EQ(UrlDecode("%00"), std::string(1, '\0'));
}

TEST(HtmlText, FormBodies)
{
    const TPostedFields f = ParseFormUrlEncoded(
        "IWEdit1=1000&IWEdit1=2000&IWEdit3=9%3A30&&=x&IWCheckBox1&"
        "IWMemo1=a%0D%0Ab&na%6De=v=w&bad=%G1");
    EXPECT_EQ(f.at("IWEdit1"), "1000");  // the first of repeated fields wins
    EXPECT_EQ(f.at("IWEdit3"), "9:30");
    EXPECT_EQ(f.at("IWCheckBox1"), "");  // a field without "=" is empty
    EXPECT_EQ(f.at("IWMemo1"), "a\r\nb");
    EXPECT_EQ(f.at("name"), "v=w");  // names are decoded; the first "=" splits
    EXPECT_EQ(f.at("bad"), "%G1");
    EXPECT_EQ(f.count(""), 0u);  // pairs without a name are skipped
    // The six are IWEdit1, IWEdit3, IWCheckBox1, IWMemo1, name and bad; the repeated IWEdit1, the
    // empty pair and "=x" add nothing.
    EXPECT_EQ(f.size(), 6u);
    EXPECT_TRUE(ParseFormUrlEncoded("").empty());
    EXPECT_TRUE(ParseFormUrlEncoded("&&&").empty());
}

TEST(IWControls, PostedValues)
{
    TIWEdit edit("E", 0, 0, 10, 10);
    edit.Text = "before";
    const std::string text = "a <b> & c";
    edit.SetPostedValue(&text);
    EXPECT_EQ(edit.Text, text);
    edit.SetPostedValue(nullptr);
    EXPECT_EQ(edit.Text, "");

    TIWComboBox combo("C", 0, 0, 10, 10);
    combo.Items = {"a", "b", "c"};
    // With three items the valid indexes are 0 to 2. Anything else, including trailing or leading
    // characters and numbers too large for int32_t, selects nothing (-1), while a leading zero is
    // accepted.
    const std::pair<const char*, int32_t> combos[] = {
        {"0", 0},   {"2", 2},   {"3", -1}, {"-1", -1},          {"", -1},
        {"1x", -1}, {" 1", -1}, {"01", 1}, {"99999999999", -1}, {"b", -1},
    };
    for (const auto& [posted, index] : combos) {
        // Starting from 1 shows that a rejected value clears the selection instead of leaving the
        // old one.
        combo.ItemIndex = 1;
        const std::string value = posted;
        combo.SetPostedValue(&value);
        EXPECT_EQ(combo.ItemIndex, index) << "posted '" << posted << "'";
    }
    combo.ItemIndex = 1;
    combo.SetPostedValue(nullptr);
    EXPECT_EQ(combo.ItemIndex, -1);

    TIWCheckBox box("B", 0, 0, 10, 10);
    // Presence alone checks the box, even with an empty value, because browsers leave unchecked
    // boxes out of the post.
    const std::string on = "on", anything = "";
    box.SetPostedValue(&on);
    EXPECT_TRUE(box.Checked);
    box.SetPostedValue(nullptr);
    EXPECT_FALSE(box.Checked);
    box.SetPostedValue(&anything);
    EXPECT_TRUE(box.Checked);
}

TEST(IWControls, MemoLinesFromPostedText)
{
    // CR LF, LF and CR each count as one break, and a break ends a line without opening another:
    // "one\r\n\r\n" is "one" and one empty line, not two.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\ntwo", {"one", "two"}},
        {"one\ntwo\rthree", {"one", "two", "three"}},
        {"one\r\n", {"one"}},
        {"one\r\n\r\n", {"one", ""}},
        {"\r\n", {""}},
        {"\r\n\r\nx", {"", "", "x"}},
    };
    for (const auto& [text, lines] : cases) {
        TIWMemo memo("M", 0, 0, 10, 10);
        memo.Lines = {"old"};
        const std::string value = text;
        memo.SetPostedValue(&value);
        EXPECT_EQ(LinesOf(memo.Lines), lines) << "text '" << text << "'";
    }
    TIWMemo memo("M", 0, 0, 10, 10);
    memo.Lines = {"old"};
    memo.SetPostedValue(nullptr);
    EXPECT_TRUE(memo.Lines.Empty());
}

TEST(IWControls, MemoThatKeepsItsTextOnTheServer)
{
    TIWMemo memo("M", 0, 0, 10, 10, 0);
    memo.Lines = {"kept"};
    EXPECT_TRUE(memo.IsInput());
    EXPECT_TRUE(Contains(Html(memo), "<textarea name=\"M\" id=\"M\" tabindex=\"1\""));

    // Without a name attribute the browser doesn't submit the textarea, so a null posted value
    // must not be taken as cleared text; both posts below leave the lines alone.
    memo.PostsText = false;
    EXPECT_FALSE(memo.IsInput());
    EXPECT_TRUE(Contains(Html(memo), "<textarea id=\"M\" tabindex=\"1\""));
    const std::string posted = "typed\r\ntext";
    memo.SetPostedValue(&posted);
    memo.SetPostedValue(nullptr);
    EXPECT_EQ(memo.Lines, TIWLines{"kept"});
}

TEST(IWControls, MemoLinesKeepAnyTextAsOneLineEach)
{
    TIWLines lines{"first", "", "with\r\nbreak", "last"};
    lines.Add("added");
    ASSERT_EQ(lines.Count(), 5u);
    EXPECT_EQ(LinesOf(lines),
              (std::vector<std::string>{"first", "", "with\r\nbreak", "last", "added"}));
    EXPECT_EQ(lines, (TIWLines{"first", "", "with\r\nbreak", "last", "added"}));
    // Both lists hold the same characters in total, so equality has to compare where lines end as
    // well.
    EXPECT_NE(lines, (TIWLines{"firs", "t", "with\r\nbreak", "last", "added"}));

    TIWMemo memo("M", 0, 0, 10, 10);
    memo.Lines = lines;
    // HTML parsers drop a newline directly after the textarea tag, so one is written first to
    // protect a leading empty line. Lines are joined by "\n" with none after the last.
    EXPECT_TRUE(Contains(Html(memo), ">\nfirst\n\nwith\r\nbreak\nlast\nadded</textarea>"));
    memo.Lines.Clear();
    EXPECT_TRUE(memo.Lines.Empty());
    EXPECT_EQ(memo.Lines.MemoryUsed(), 0u);
    EXPECT_TRUE(Contains(Html(memo), ">\n</textarea>"));
}

TEST(IWControls, MemoOfManyShortLinesCostsFewBytesPerLine)
{
    // 1 MiB of line breaks are 1 Mi empty lines: 4 bytes each, not an
    // allocated text each.
    constexpr std::size_t count = 1u << 20;
    const std::string text(count, '\n');
    TIWMemo memo("M", 0, 0, 10, 10);
    memo.SetPostedValue(&text);
    ASSERT_EQ(memo.Lines.Count(), count);
    EXPECT_EQ(memo.Lines[count - 1], "");
    // Twice the four bytes per line, which leaves room for spare capacity.
    EXPECT_LE(memo.Lines.MemoryUsed(), 8 * count);

    // What the allocator holds agrees with that.
#if !defined(__SANITIZE_ADDRESS__)
    const auto heapInUse = [] {
        // Large blocks may be mapped separately from the heap arenas, so both counters are added.
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    // Releases the lines from the first post, so that the difference measured below covers the
    // whole storage of the second.
    memo.Lines.Clear();
    const std::size_t before = heapInUse();
    memo.SetPostedValue(&text);
    const std::size_t held = heapInUse() - before;
    EXPECT_LE(held, 8 * count) << held << " bytes for " << count << " lines";
    // The reported figure may fall short of what the allocator holds by at most 4096 bytes.
    EXPECT_GE(memo.Lines.MemoryUsed() + 4096, held);
#endif
}
