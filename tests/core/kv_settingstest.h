#pragma once
// A fresh data directory for each settings test, and edits of settings texts.
#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "kv_testsupport.h"

// The tests chdir into a temporary directory, which the data directory "./" then names.
class SettingsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        StartTestZones();
        ASSERT_NE(getcwd(olddirectory, sizeof(olddirectory)), nullptr);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        memcpy(savedscores, highscores, sizeof(savedscores));
        mousepresent = 1;
        joypresent[0] = joypresent[1] = 0;
        writesoundsettings = 1;
        settingsread = 0;
    }

    void TearDown() override
    {
        memcpy(highscores, savedscores, sizeof(savedscores));
        settingsread = 0;
        ASSERT_EQ(chdir(olddirectory), 0);
    }

  public:
    std::string Golden(const char *name) const
    {
        return ReadTextFile(std::string(KORV_SOURCE_DIR) + "/tests/core/golden/" + name);
    }

    std::string File(const char *name) const
    {
        return ReadTextFile(dir.File(name));
    }

    void Put(const char *name, const std::string &text) const
    {
        WriteTextFile(dir.File(name), text);
    }

    bool Exists(const char *name) const
    {
        return access(dir.File(name).c_str(), F_OK) == 0;
    }

    TempDir dir;
    char olddirectory[4096];
    highscore_t savedscores[NUMHIGHSCORES];
};

// The position of the line that starts with key (followed by a blank), from position from.
inline size_t FindKeyLine(const std::string &text, const std::string &key, size_t from = 0)
{
    size_t at = text.find("\n" + key + " ", from);
    return at == std::string::npos ? at : at + 1;
}

// The text with that key line's value replaced, or the whole line removed for a null value.
inline std::string WithKey(std::string text, const std::string &key, const char *value,
                           size_t from = 0)
{
    size_t line = FindKeyLine(text, key, from);
    EXPECT_NE(line, std::string::npos) << key;
    if (line == std::string::npos)
    {
        return text;
    }
    size_t end = text.find('\n', line);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string replacement = value != nullptr ? key + "  " + value + "\n" : "";
    return text.replace(line, end - line, replacement);
}

inline size_t ModeBlock(const std::string &text, const std::string &title)
{
    size_t at = text.find("; " + title + " battle options");
    EXPECT_NE(at, std::string::npos) << title;
    return at;
}
