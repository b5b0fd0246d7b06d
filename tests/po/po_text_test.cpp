// The PO text: strings written as gettext writes them, and PO files read as
// any PO tool may write them back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "po/po_form.h"
#include "po/po_text.h"

namespace {

using scrivolt::po::AppendPoString;
using scrivolt::po::AppendScriptPoString;
using scrivolt::po::PoSyntaxError;
using scrivolt::po::ReadPo;

// Gives AppendPoString an empty string to append to, so that a test can compare the whole output
// for one keyword and value.
std::string Written(std::string_view keyword, std::string_view value) {
    std::string out;
    AppendPoString(out, keyword, value);
    return out;
}

TEST(PoText, StringsAreEscapedAndWrappedAsGettextWritesThem) {
    struct Case {
        const char* Value;
        const char* Expected;
    };
    // These 91 columns do not fit on one line and break after the space, which stays at the end of
    // the first piece. The unbroken run of 100 letters below has no place to break and is written
    // whole, over the width.
    const std::string longLine = std::string(60, 'a') + " " + std::string(30, 'b');
    const std::string unbroken = std::string(100, 'c');
    const std::string cyrillic = [] {
        std::string text;
        for (int i = 0; i < 36; ++i) text += "ящ ";  // 108 columns, 180 bytes
        return text;
    }();
    // A value with a line end inside it starts with an empty string on the keyword's line and then
    // has one string for each of its lines. A single line end at the very end does not cause this,
    // as "one line" shows.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "msgid \"\"\n"},
        {"Hello", "msgid \"Hello\"\n"},
        {"a\"b\\c\td\x01", "msgid \"a\\\"b\\\\c\\td\\001\"\n"},
        {"one line\n", "msgid \"one line\\n\"\n"},
        {"{STR}\nПривет\n{/STR}", "msgid \"\"\n\"{STR}\\n\"\n\"Привет\\n\"\n\"{/STR}\"\n"},
        {"a\r\n", "msgid \"a\\r\\n\"\n"},
        {longLine, "msgid \"\"\n\"" + std::string(60, 'a') + " \"\n\"" + std::string(30, 'b') + "\"\n"},
        {unbroken, "msgid \"\"\n\"" + unbroken + "\"\n"},
        // Columns are characters, not bytes: 25 of "ящ " make 75 columns, within 77.
        {cyrillic, [] {
             // A 26th group would make 78 columns, one over the limit, so it starts the second
             // string, which takes the remaining 11 of the 36 groups.
             std::string first, second;
             for (int i = 0; i < 25; ++i) first += "ящ ";
             for (int i = 0; i < 11; ++i) second += "ящ ";
             return "msgid \"\"\n\"" + first + "\"\n\"" + second + "\"\n";
         }()},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(Written("msgid", value), expected) << value;
    // A value that just fits stays on the keyword's line: 79 columns in all.
    EXPECT_EQ(Written("msgstr", std::string(70, 'x')), "msgstr \"" + std::string(70, 'x') + "\"\n");
    // The keyword, a blank and two quotes take 9 columns: 70 letters make 79, and the 71st makes
    // 80, which moves the whole value to a line of its own.
    EXPECT_EQ(Written("msgstr", std::string(71, 'x')), "msgstr \"\"\n\"" + std::string(71, 'x') + "\"\n");
}

// Export writes a script's text in one pass; it must be the PO string of its
// UTF-8, and the UTF-8 must come back as the script's bytes.
TEST(PoText, AScriptsTextIsWrittenAsItsUtf8WouldBeAndComesBack) {
    const std::string ya(40, '\xFF');  // "я" 40 times: 80 bytes of UTF-8, 40 columns
    const std::vector<std::string> texts = {
        "",
        "{STR}{WHITE}\r\n\xCF\xF0\xE8\xE2\xE5\xF2!\r\n{/STR}",
        "lone\rreturn and lone\nfeed\r\n",
        "quote \" backslash \\ tab \t \x01 \x7F \x98 \xA0\xB9",
        ya + " " + ya + " " + ya,
        std::string(90, 'x') + " " + std::string(10, 'y') + "\r\n" + std::string(76, 'z') + "\"",
        std::string(70, 'a') + "\r\n",
        std::string(71, 'a'),
    };
    // Each text is checked three ways: the one-pass writer against the two-step path through
    // ToPoText, SameAsPoText against equal and longer UTF-8, and the way back to the script's
    // bytes.
    for (const std::string& text : texts) {
        std::string fused;
        AppendScriptPoString(fused, "msgid", text);
        EXPECT_EQ(fused, Written("msgid", scrivolt::po::ToPoText(text))) << text;
        const std::string utf8 = scrivolt::po::ToPoText(text);
        EXPECT_TRUE(scrivolt::po::SameAsPoText(text, utf8));
        EXPECT_FALSE(scrivolt::po::SameAsPoText(text, utf8 + "x"));
        // Text already in the string shows that AppendScriptText adds to its output and does not
        // replace it.
        std::string back = "kept";
        EXPECT_TRUE(scrivolt::po::AppendScriptText(back, utf8).Converted());
        // A lone LF comes back as CR LF, the script's own line end.
        std::string expected = "kept" + text;
        // The offset of 4 is the length of "lone", so the CR goes in just before the LF. Only one
        // of the texts contains this pair.
        if (const std::size_t feed = expected.find("lone\nfeed"); feed != std::string::npos) expected.insert(feed + 4, "\r");
        EXPECT_EQ(back, expected);
    }
    // Every byte comes back from its UTF-8, the letters' quick path and the rest alike.
    std::string every;
    // The LF is left out because it would come back as CR LF and the strings would differ; the
    // loop starts at 1, so byte 0 is not covered here.
    for (int c = 1; c < 256; ++c)
        if (c != '\n') every += static_cast<char>(c);
    std::string back;
    ASSERT_TRUE(scrivolt::po::AppendScriptText(back, scrivolt::po::ToPoText(every)).Converted());
    EXPECT_EQ(back, every);
    // The second text lacks only the first byte, so a comparison that ignored a shift at the start
    // would be caught.
    EXPECT_FALSE(scrivolt::po::SameAsPoText(every, scrivolt::po::ToPoText(every.substr(1))));

    std::string failed = "kept";
    // The emoji is well-formed UTF-8 but has no Windows-1251 byte, so it is reported as unmapped,
    // at offset 3 after "ok" and the blank. The two calls below fail on ill-formed bytes instead,
    // at offset 4.
    const auto emoji = scrivolt::po::AppendScriptText(failed, "ok \xF0\x9F\x98\x80");
    EXPECT_EQ(emoji.Unmapped, 3u);
    EXPECT_EQ(failed, "kept") << "nothing appended on failure";
    EXPECT_EQ(scrivolt::po::AppendScriptText(failed, "bad \xC0\x80").IllFormed, 4u);
    EXPECT_EQ(scrivolt::po::AppendScriptText(failed, "cut \xD0").IllFormed, 4u);
}

TEST(PoText, WhatIsWrittenReadsBack) {
    const std::vector<std::string> values = {
        "plain", "{STR}{WHITE}\nПривет, странник!\n{/STR}", "quote \" backslash \\ tab \t bell \a end\n",
        std::string(300, 'w') + " " + std::string(5, 'v'), "\n\nleading line ends", "control \x1f\x7f",
    };
    for (const std::string& value : values) {
        // The three fields get different values, made from one by a prefix or a suffix, so a
        // reader that swapped two of them would fail.
        std::string file;
        AppendPoString(file, "msgctxt", "place " + value);
        AppendPoString(file, "msgid", value);
        AppendPoString(file, "msgstr", value + "!");
        const auto catalog = ReadPo(file);
        ASSERT_EQ(catalog.Entries.size(), 1u) << file;
        EXPECT_EQ(catalog.Entries[0].Context, "place " + value);
        EXPECT_EQ(catalog.Entries[0].Id, value);
        EXPECT_EQ(catalog.Entries[0].Translation, value + "!");
        EXPECT_FALSE(catalog.Entries[0].Fuzzy);
    }
}

TEST(PoText, APoFileIsReadAsToolsWriteItBack) {
    // CR LF ends, a BOM, another header field, translator and extracted
    // comments, flags with fuzzy among them, a previous msgid, an obsolete
    // fuzzy entry, a plural entry, escapes in hexadecimal and octal.
    std::string text =
        "\xEF\xBB\xBF# translator's note\n"
        "msgid \"\"\n"
        "msgstr \"\"\n"
        "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
        "\"Plural-Forms: nplurals=3; plural=0;\\n\"\n"
        "\n"
        "#, fuzzy\n"
        "#~ msgctxt \"old 0001\"\n"
        "#~ msgid \"gone\"\n"
        "#~ msgstr \"ушло\"\n"
        "\n"
        "# comment\n"
        "#. width\n"
        "#: txt/a.mes.txt:4\n"
        "#, c-format, fuzzy\n"
        "#| msgid \"older\"\n"
        "msgctxt \"a.mes 0002\"\n"
        "msgid \"two\"\n"
        "msgstr \"два\"\n"
        "\n"
        "msgctxt \"a.mes \" \"0001\"\n"
        "msgid \"\"\n"
        "\"o\" \"ne\"\n"
        "msgstr \"\\x41\\101\"\n"
        "msgid \"apple\"\n"
        "msgid_plural \"apples\"\n"
        "msgstr[0] \"яблоко\"\n"
        "msgstr[1] \"яблока\"\n";
    // The same file with CR LF ends has to give the same entries and the same line numbers, so a
    // CR LF pair counts as one line end.
    std::string crlf;
    for (const char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    for (const std::string& file : {text, crlf}) {
        const auto catalog = ReadPo(file);
        // The header and the obsolete entry are not listed, which leaves 0002, 0001 and the plural
        // entry, in the order of the file.
        ASSERT_EQ(catalog.Entries.size(), 3u);
        EXPECT_EQ(catalog.Entries[0].Context, "a.mes 0002");
        EXPECT_EQ(catalog.Entries[0].Translation, "два");
        EXPECT_TRUE(catalog.Entries[0].Fuzzy);
        // The line is that of the entry's first keyword, not of the comments above it: they start
        // at 12, and msgctxt stands at 17.
        EXPECT_EQ(catalog.Entries[0].Line, 17u);
        EXPECT_EQ(catalog.Entries[1].Context, "a.mes 0001");
        EXPECT_EQ(catalog.Entries[1].Id, "one");
        // Hexadecimal 41 and octal 101 are both 65, the letter A. The Id above is joined from
        // strings on two lines, and the Context from two strings on one line.
        EXPECT_EQ(catalog.Entries[1].Translation, "AA");
        EXPECT_FALSE(catalog.Entries[1].Fuzzy) << "the obsolete entry's flag is its own";
        EXPECT_FALSE(catalog.Entries[2].Context.has_value());
        EXPECT_EQ(catalog.Entries[2].Translation, "яблоко");
        EXPECT_EQ(catalog.Entries[2].Line, 25u);
        EXPECT_TRUE(scrivolt::po::CheckPo(file));
    }
    // Only the header and an obsolete entry translate anything: nothing to take back.
    EXPECT_FALSE(scrivolt::po::CheckPo("msgid \"\"\nmsgstr \"Language: ru\\n\"\n\nmsgctxt \"a 0000\"\nmsgid \"x\"\n"
                                       "msgstr \"\"\n\n#~ msgid \"y\"\n#~ msgstr \"z\"\n"));
}

TEST(PoText, AFileThatIsNoPoFileNamesItsLine) {
    struct Case {
        const char* Text;
        std::size_t Line;
    };
    const Case cases[] = {
        {"msgid \"a\"\nmsgstr \"b\"\n\"stray\" x\n", 3},
        {"msgid \"a\"\nmsgstr \"unclosed\n", 2},
        {"msgid \"a\"\nmsgstr \"ends in \\\"\n", 2},
        {"msgid \"a\"\n\nmsgstr \"b\"\n", 2},
        {"msgid \"a\"\nmsgid \"b\"\nmsgstr \"c\"\n", 2},
        {"msgstr \"b\"\n", 1},
        {"msgid \"a\"\nmsgstr \"b\\q\"\n", 2},
        {"msgid \"a\"\nmsgstr \"b\"\nmsgtxt \"c\"\n", 3},
        {"msgid a\nmsgstr \"b\"\n", 1},
        {"\"lonely\"\n", 1},
        {"msgid \"a\"\n", 1},
        {"msgid \"a\"\nmsgstr \"b\"\nmsgstr \"c\"\n", 3},
        {"msgid \"a\"\nmsgctxt \"c\"\nmsgstr \"b\"\n", 2},
    };
    for (const Case& c : cases) {
        // ReadPo and CheckPo have to refuse the same texts and name the same line, so each case
        // goes through both.
        for (const bool keep : {true, false}) {
            try {
                if (keep) ReadPo(c.Text);
                else scrivolt::po::CheckPo(c.Text);
                // Reached only when the call returned without throwing; without it, a text wrongly
                // accepted would pass the test.
                ADD_FAILURE() << "read without an error: " << c.Text;
            } catch (const PoSyntaxError& error) {
                EXPECT_EQ(error.Line(), c.Line) << c.Text << error.what();
            }
        }
    }
}

}  // namespace
