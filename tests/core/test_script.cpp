/*
 * Checks the script tokenizer and the number readers against short texts held in memory, with one
 * script loaded from disk. Tokenize hands a text over, then ScriptNextToken and ScriptRestOfLine
 * move through it and leave their results in globals such as scripttoken, scriptrest,
 * scriptlinenum and scriptdone. Those globals outlive a test, so each tokenizer test sets up its
 * own script before reading. The fatal cases match the start of the message, including the line
 * number and script name.
 */
#include <cstdint>
#include <cstring>
#include <string>

#include "core/kv_script.h"
#include "core/kv_util.h"
#include "core/kv_zone.h"
#include "kv_testsupport.h"

namespace
{
// The tokenizer reads the text in place, so each test keeps its own copy alive.
std::string text;

// Copies the source before passing on its address, so a temporary string may be given. The next
// call replaces the copy, and pointers into the earlier script must not be used after it.
void Tokenize(const std::string &source)
{
    text = source;
    ScriptSetBuffer(text.data(), static_cast<int32_t>(text.size()), "test.kor");
}

// Anchors the message at its start and asks for a blank and a line end straight after it, so a
// longer message does not match. The result is a regular expression: callers escape dots
// themselves.
std::string FatalStart(const std::string &message)
{
    return "^" + message + " \n";
}
} // namespace

TEST(Tokenizer, BlanksAndCommentsOnlyEndTheText)
{
    Tokenize("  \n\t; a comment\n   ; another one without a line end");
    // A marker value: running out of text must set scriptdone and leave the last token as it was.
    UL_CopyString(scripttoken, "old");
    ScriptNextToken(true);
    EXPECT_EQ(scriptdone, 1);
    EXPECT_STREQ(scripttoken, "old");
    // Counting starts at 1 and two line ends are passed before the last comment, which gives 3.
    EXPECT_EQ(scriptlinenum, 3);
}

TEST(Tokenizer, KeyValueAndTrailingComment)
{
    // The literal is split after \xA0 because the 5 would otherwise be read as another digit of
    // the hex escape.
    Tokenize("Key   Value ; comment\nNext\xA0"
             "5\n");
    ScriptNextToken(true);
    EXPECT_STREQ(scripttoken, "Key");
    EXPECT_TRUE(ScriptHasToken());
    ScriptNextToken(false);
    EXPECT_STREQ(scripttoken, "Value");
    EXPECT_FALSE(ScriptHasToken());
    ScriptNextToken(true);
    EXPECT_STREQ(scripttoken, "Next");
    EXPECT_EQ(scriptlinenum, 2);
    ScriptNextToken(false); // a byte of 128 or more separates tokens
    EXPECT_STREQ(scripttoken, "5");
    // Only a line end is left, but scriptdone stays 0 until a read finds no further token.
    EXPECT_EQ(scriptdone, 0);
    ScriptNextToken(true);
    EXPECT_EQ(scriptdone, 1);
}

TEST(Tokenizer, HasTokenLooksOnlyAtTheCurrentLine)
{
    const struct
    {
        const char *text;
        bool has;
    } cases[] = {
        {"  value", true}, {"  ; comment", false}, {"   \n next", false},
        {"", false},       {"\t;", false},
    };
    for (const auto &c : cases)
    {
        Tokenize(c.text);
        char *before = scriptpos;
        EXPECT_EQ(ScriptHasToken(), c.has) << c.text;
        // The check is a look ahead: moving scriptpos would make the next read skip text.
        EXPECT_EQ(scriptpos, before);
    }
}

TEST(Tokenizer, RestOfLineKeepsBlanksAndSemicolons)
{
    // The blanks before the rest are dropped, as is the carriage return before the line end.
    Tokenize("Name  My saved game;x\nTitle  With a line end\r\nNext");
    ScriptNextToken(true);
    ScriptRestOfLine(false);
    EXPECT_STREQ(scriptrest, "My saved game;x");
    ScriptNextToken(true);
    ScriptRestOfLine(false);
    EXPECT_STREQ(scriptrest, "With a line end");
    ScriptNextToken(true);
    EXPECT_STREQ(scripttoken, "Next");
    EXPECT_EQ(scriptlinenum, 3);
}

TEST(Tokenizer, LongestTokenAndRestFit)
{
    // The longest lengths that fit; 128 and 256 characters are fatal in
    // FatalMessagesCarryLineAndFile.
    std::string token(127, 't');
    std::string rest(255, 'r');
    Tokenize(token + " " + rest);
    ScriptNextToken(true);
    EXPECT_EQ(std::string(scripttoken), token);
    ScriptRestOfLine(false);
    EXPECT_EQ(std::string(scriptrest), rest);
}

TEST(Tokenizer, LoadFileKeepsThirtyOneCharactersOfTheName)
{
    StartTestZones();
    TempDir dir;
    std::string path = dir.File("a-rather-long-settings-file-name.kor");
    WriteTextFile(path, "Alpha 1\n");
    ScriptLoadFile(path.c_str());
    // Only the stored name is cut. The file is opened by its full path, as the tokens read below
    // show.
    EXPECT_EQ(std::string(scriptfilename), path.substr(0, 31));
    ScriptNextToken(true);
    EXPECT_STREQ(scripttoken, "Alpha");
    ScriptNextToken(false);
    EXPECT_STREQ(scripttoken, "1");
    SafeFree(scripttext);
}

TEST(Tokenizer, FatalMessagesCarryLineAndFile)
{
    // The comment line counts, so the value missing on the third line is reported there.
    EXPECT_FATAL(
        {
            Tokenize("A 1\n; comment\nB\nC 2\n");
            ScriptNextToken(true);
            ScriptNextToken(false);
            ScriptNextToken(true);
            ScriptNextToken(false);
        },
        FatalStart("Line 3 is incomplete in file test\\.kor"));
    EXPECT_FATAL(
        {
            Tokenize("Key ; no value\n");
            ScriptNextToken(true);
            ScriptNextToken(false);
        },
        FatalStart("Line 1 is incomplete in file test\\.kor"));
    // Text that simply runs out after the key gives the same message as a line end or a comment
    // does.
    EXPECT_FATAL(
        {
            Tokenize("\n\nKey");
            ScriptNextToken(true);
            ScriptNextToken(false);
        },
        FatalStart("Line 3 is incomplete in file test\\.kor"));
    EXPECT_FATAL(
        {
            Tokenize(std::string("\n").append(128, 't'));
            ScriptNextToken(true);
        },
        FatalStart("Token too large on line 2 in file test\\.kor"));
    EXPECT_FATAL(
        {
            Tokenize("Name " + std::string(256, 'r'));
            ScriptNextToken(true);
            ScriptRestOfLine(false);
        },
        FatalStart("Name too large on line 1 in file test\\.kor"));
}

// A leading $ or 0x selects hexadecimal. Other text is read as decimal up to the first character
// that does not fit, so 12abc gives 12.
TEST(ReadNumber, HexDecimalAndTheirLimits)
{
    const struct
    {
        const char *text;
        int32_t value;
    } cases[] = {
        {"$1F", 31},
        {"0x1f", 31},
        {"12abc", 12},
        {"-42", -42},
        {"", 0},
        {"$", 0},
        {"$FFFFFFFF", -1}, // 32-bit unsigned, then taken as signed
        {"0x80000000", INT32_MIN},
        {"$123456789", 0x23456789}, // the digits above 32 bits fall off
        {"99999999999", INT32_MAX}, // a 32-bit atol saturates
        {"-99999999999", INT32_MIN},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(ReadNumber(c.text), c.value) << c.text;
    }
    EXPECT_EQ(ReadHexNumber("aBcD"), 0xABCD);
    EXPECT_TRUE(IsHexNumber("09afAF"));
    EXPECT_FALSE(IsHexNumber("12g"));
}

TEST(ReadNumber, BadHexDigitIsFatal)
{
    EXPECT_FATAL(ReadNumber("$1G"), FatalStart("Bad hex number: 1G"));
    // ReadHexNumber takes bare digits: the x of a prefix counts as a bad digit, while ReadNumber
    // removes the prefix first and so reports 1G without its $.
    EXPECT_FATAL(ReadHexNumber("0x10"), FatalStart("Bad hex number: 0x10"));
}
