#pragma once
// The one text tokenizer: settings, launcher files and cinematic scripts.
#include <cstdint>

extern char *scripttext;
extern char *scriptpos;
extern char *scriptlimit;
extern int32_t scriptlinenum;
extern uint8_t scriptdone;
extern char scripttoken[128];
extern char scriptrest[256];
extern char scriptfilename[32];

// Space, control characters and bytes of 128 and above separate tokens.
bool ScriptIsBlank(char c);

void ScriptLoadFile(const char *path);
// Tokenizes a buffer held by the caller.
void ScriptSetBuffer(char *text, int32_t length, const char *name);
void ScriptNextToken(bool crossline);
void ScriptRestOfLine(bool crossline);
bool ScriptHasToken();
int32_t ReadNumber(const char *text);
int32_t ReadHexNumber(const char *text);
// True when the text is a hexadecimal number ReadHexNumber accepts.
bool IsHexNumber(const char *text);
