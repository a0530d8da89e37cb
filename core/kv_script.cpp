/*
 * Splits a text in memory into tokens, rests of lines and numbers. All state is global, so one
 * text is read at a time: ScriptSetBuffer resets it, then each read skips blanks and ; comments
 * and leaves its result in scripttoken or scriptrest. After a read that may cross lines,
 * scriptdone must be checked, because at the end of the text those buffers keep their previous
 * contents. A missing value, an overlong token or a bad hexadecimal digit goes to FatalError.
 */
#include "core/kv_script.h"

#include <cstdlib>
#include <cstring>

#include "core/kv_util.h"

char *scripttext = nullptr;
char *scriptpos = nullptr;
char *scriptlimit = nullptr;
int32_t scriptlinenum = 1;
uint8_t scriptdone = 0;
char scripttoken[128];
char scriptrest[256];
char scriptfilename[32];

bool ScriptIsBlank(char c)
{
    // The signed cast makes bytes from 128 up negative, and so blank, whether or not plain char is
    // signed: 0xE9 becomes -23.
    return static_cast<signed char>(c) <= 32;
}

namespace
{

[[noreturn]] void Incomplete()
{
    FatalError("Line %i is incomplete\nin file %s\n", static_cast<int>(scriptlinenum),
               scriptfilename);
}

// Skips blanks and comments; returns false when the text ended first.
bool SkipToValue(bool crossline)
{
    // Without crossline the value must stand on the current line, so a newline, a comment or the
    // end of the text before it is fatal.
    while (scriptpos < scriptlimit)
    {
        char c = *scriptpos;
        if (ScriptIsBlank(c))
        {
            scriptpos++;
            if (c == '\n')
            {
                if (!crossline)
                {
                    Incomplete();
                }
                scriptlinenum++;
            }
            continue;
        }
        if (c == ';')
        {
            if (!crossline)
            {
                Incomplete();
            }
            while (scriptpos < scriptlimit && *scriptpos != '\n')
            {
                scriptpos++;
            }
            if (scriptpos >= scriptlimit)
            {
                scriptdone = 1;
                return false;
            }
            scriptpos++;
            scriptlinenum++;
            continue;
        }
        return true;
    }
    if (!crossline)
    {
        Incomplete();
    }
    scriptdone = 1;
    return false;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}
} // namespace

void ScriptLoadFile(const char *path)
{
    void *data = nullptr;
    int32_t length = LoadWholeFile(path, &data);
    ScriptSetBuffer(static_cast<char *>(data), length, path);
}

void ScriptSetBuffer(char *text, int32_t length, const char *name)
{
    scripttext = text;
    scriptpos = text;
    scriptlimit = text + length;
    scriptlinenum = 1;
    scriptdone = 0;
    UL_CopyString(scriptfilename, name != nullptr ? name : "");
}

void ScriptNextToken(bool crossline)
{
    if (!SkipToValue(crossline))
    {
        return;
    }
    size_t n = 0;
    // A ; ends the token even without a blank before it: "abc;note" yields abc, and the ; stays
    // for the next skip.
    while (scriptpos < scriptlimit && !ScriptIsBlank(*scriptpos) && *scriptpos != ';')
    {
        // One byte is kept for the terminator, so a token has at most 127 characters.
        if (n >= sizeof(scripttoken) - 1)
        {
            FatalError("Token too large on line %i\nin file %s\n", static_cast<int>(scriptlinenum),
                       scriptfilename);
        }
        scripttoken[n++] = *scriptpos++;
    }
    scripttoken[n] = '\0';
}

void ScriptRestOfLine(bool crossline)
{
    if (!SkipToValue(crossline))
    {
        return;
    }
    size_t n = 0;
    while (scriptpos < scriptlimit)
    {
        unsigned char c = static_cast<unsigned char>(*scriptpos);
        // Spaces and ; are part of the rest once it has begun, and trailing spaces are kept. A
        // tab, a carriage return or a byte from 128 up ends it.
        if (c < 32 || c >= 128)
        {
            break;
        }
        if (n >= sizeof(scriptrest) - 1)
        {
            FatalError("Name too large on line %i\nin file %s\n", static_cast<int>(scriptlinenum),
                       scriptfilename);
        }
        scriptrest[n++] = *scriptpos++;
    }
    scriptrest[n] = '\0';
}

// Looks ahead without moving scriptpos or the line number, so a caller can ask before
// ScriptNextToken(false), which is fatal on a line with nothing left.
bool ScriptHasToken()
{
    for (const char *p = scriptpos; p < scriptlimit; p++)
    {
        if (*p == '\n')
        {
            return false;
        }
        if (!ScriptIsBlank(*p))
        {
            return *p != ';';
        }
    }
    return false;
}

int32_t ReadHexNumber(const char *text)
{
    uint32_t result = 0;
    for (const char *p = text; *p != '\0'; p++)
    {
        int digit = HexDigit(*p);
        if (digit < 0)
        {
            FatalError("Bad hex number: %s", text);
        }
        // Unsigned, so digits beyond eight push the top ones out without undefined overflow. 1F
        // gives 1 * 16 + 15 = 31, FFFFFFFF ends as -1, and an empty text gives 0.
        result = result * 16 + static_cast<uint32_t>(digit);
    }
    return static_cast<int32_t>(result);
}

// An empty text passes, as it does in ReadHexNumber; a $ or 0x prefix does not.
bool IsHexNumber(const char *text)
{
    for (const char *p = text; *p != '\0'; p++)
    {
        if (HexDigit(*p) < 0)
        {
            return false;
        }
    }
    return true;
}

// $1F and 0x1F both give 31, but 0X1F is read as decimal and gives 0. Decimal text stops at the
// first other character, so 12ab is 12 and a text without digits is 0.
int32_t ReadNumber(const char *text)
{
    if (text[0] == '$')
    {
        return ReadHexNumber(text + 1);
    }
    if (text[0] == '0' && text[1] == 'x')
    {
        return ReadHexNumber(text + 2);
    }
    // atol of a 32-bit long: a number out of its range saturates.
    int64_t value = strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
    {
        return INT32_MAX;
    }
    return value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}
