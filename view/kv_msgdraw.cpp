#include "view/kv_msgdraw.h"

#include "core/kv_config.h"
#include "core/kv_draw.h"
#include "core/kv_font.h"
#include "core/kv_pal.h"
#include "core/kv_zone.h"
#include "play/kv_msg.h"
#include "view/kv_hud.h"
#include "view/kv_viewtab.h"

namespace
{
constexpr int32_t MESSAGEX = 1;
constexpr int32_t STRIPWIDTH = SCREENWIDTH;
constexpr int32_t TYPEDTEXTOFFSET = 64;
// Rows of the text under the smallest view, below the window.
constexpr int32_t SMALLTEXTGAP = 2;
constexpr int32_t SMALLTEXTHEIGHT = 8;

// The basic text colour of a line type: the light half of the sixteen, as the dark half
// (red 4, green 2) is lost on the stone the lines stand on.
int32_t TypeColour(uint8_t type)
{
    switch (type)
    {
    case MSG_SYSTEM:
    case MSG_QUESTION:
    case MSG_MACRO:
    case MSG_MESSAGES_TOGGLE:
        return 14;
    case MSG_REMOTE_RIDICULE:
    case MSG_CHAT:
        return 15;
    case MSG_DOOR:
    case MSG_SPECIAL_BONUS:
    case MSG_BONUS:
    case MSG_GAME:
    case MSG_RECIPIENT_MENU:
        return 10;
    case MSG_CHEAT:
        return 14;
    default:
        return 10;
    }
}

// With the Messages setting off, only the lines that ask something or are being typed show.
bool ShownWhenMessagesOff(uint8_t type)
{
    return type == MSG_QUESTION || type == MSG_MACRO || type == MSG_MESSAGES_TOGGLE ||
           type == MSG_TYPED || type == MSG_RECIPIENT_MENU;
}

// False when the line must go instead of being drawn.
bool DrawMessage(int32_t slot, int32_t line)
{
    if (slot < 0 || slot >= MAXMESSAGES || !messageslots[slot].active ||
        messageslots[slot].text == nullptr)
    {
        return true;
    }
    const messageslot_t &m = messageslots[slot];
    if (!messages && !ShownWhenMessagesOff(m.type))
    {
        return false;
    }
    int32_t y = MessageLineY(line);
    if (m.type == MSG_TYPED)
    {
        intensitycolour = basiccolourmap[9];
        DrawIntensityText(MESSAGEX, y, "Message>", m.type);
        intensitycolour = basiccolourmap[7];
        DrawIntensityText(MESSAGEX + TYPEDTEXTOFFSET, y, m.text, m.type);
        return true;
    }
    intensitycolour = basiccolourmap[TypeColour(m.type)];
    // The type is the escapes flag: permanent lines show what was typed, escapes and all.
    DrawIntensityText(MESSAGEX, y, m.text, m.type);
    return true;
}

bool OverlapsSmallViewText(int32_t y)
{
    int32_t top = viewtop + viewheight + SMALLTEXTGAP;
    return y < top + SMALLTEXTHEIGHT && y + MESSAGELINEHEIGHT > top;
}
} // namespace

int32_t MessageLineY(int32_t line)
{
    return ((hudflags & HUD_TOPBAR) ? 18 : 2) + MESSAGELINEHEIGHT * line;
}

void RestoreMessageBackground()
{
    if (messagerepainttotal <= 0)
    {
        return;
    }
    const planarpic_t *backtile = CachePlanarPic("backtile", PU_CACHE);
    for (int32_t line = 0; line < MAXMESSAGES; line++)
    {
        if (messagerepaint[line] == 0)
        {
            continue;
        }
        messagerepaint[line]--;
        messagerepainttotal--;
        int32_t y = MessageLineY(line);
        TilePlanarPic(0, y, STRIPWIDTH, MESSAGELINEHEIGHT, 0, y, backtile);
        if (viewsize == 0 && OverlapsSmallViewText(y))
        {
            DrawSmallViewText();
        }
    }
}

void DrawMessages()
{
    if (messagesshown > 0)
    {
        activeintensityfont = US_CacheIntensityFont("ifnt", PU_CACHE);
        int32_t gone[MAXMESSAGES];
        int32_t gonecount = 0;
        for (int32_t line = 0; line < messagesshown && line < MAXMESSAGES; line++)
        {
            int32_t slot = messageorder[line];
            if (!DrawMessage(slot, line))
            {
                gone[gonecount++] = slot;
            }
        }
        // Deleting re-sorts the screen lines, so it waits until every line was walked.
        for (int32_t i = 0; i < gonecount; i++)
        {
            DeleteMessage(gone[i]);
        }
    }
    UpdateMessages();
}
