/*
 * Draws a game frame on the draw page in a fixed order and then presents it. RenderFrame calls
 * DrawFrameOnPage, where RenderWalls sets the eye, angle and vertical centre first and the floors,
 * sprites and overlays follow; PresentFrame shows the page, shifted while a shake runs. The passes
 * share the view globals and drawbuffer, which is moved by viewoffset for the view and moved back
 * for whole-screen drawing, so these moves must balance. WaitForTics sets elapsedtics, on which
 * the shake timer and TuneDetailLevel depend. InstallViewCalls hands these functions to other
 * modules through tables of function pointers.
 */
#include "view/kv_frame.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "actors/kv_actor.h"
#include "actors/kv_bullet.h"
#include "actors/kv_damage.h"
#include "actors/kv_effect.h"
#include "actors/kv_enemy.h"
#include "actors/kv_sight.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_draw.h"
#include "core/kv_drawn.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "core/kv_swift.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "play/kv_battle.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_demo.h"
#include "play/kv_items.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play/kv_weapon.h"
#include "view/kv_automap.h"
#include "view/kv_bands.h"
#include "view/kv_cast.h"
#include "view/kv_floor.h"
#include "view/kv_hud.h"
#include "view/kv_hudstat.h"
#include "view/kv_light.h"
#include "view/kv_msgdraw.h"
#include "view/kv_scale.h"
#include "view/kv_shade.h"
#include "view/kv_sprite.h"
#include "view/kv_viewtab.h"
#include "view/kv_vis.h"
#include "view/kv_wall.h"
#include "world/kv_setup.h"

int32_t viewx, viewy;
int32_t viewz, steadyviewz;
int32_t viewangle;
// Sway of the weapon in overlay units, set by SetPlayerView and read later in the same frame by
// DrawWeaponOverlay; both are zero while the player stands in the air or the game is paused.
int32_t weaponbobx, weaponboby;
int32_t flickerlevel;

int32_t frametic = 0;

// Smoothed frame times in tics as 16.16 fixed point, so 0x10000 is one tic. TuneDetailLevel
// overwrites one slot a call.
int32_t detailring[DETAILRINGSIZE] = {0x10000, 0x10000, 0x10000};
int32_t detailringindex = 0;
int32_t viewdetailshift = 0;

int32_t shakeoffset = 0;
int32_t damagecount = 0;
uint8_t damageflashon = 0;

int32_t netoverlaylump = 0, gasmasklump = 0;
uint8_t levelfirstframe = 0;
uint8_t clockstopatstart = 0;
uint8_t showposition = 0;

// Start and step of the column stretchers as 16.16 source positions; a step of 0x10000 copies
// pixel for pixel.
int32_t stretchstart = 0, stretchstep = 0x10000;
// Unsigned so that stepping past either end wraps in a defined way; the row drawers convert them
// to signed before taking the whole part.
uint32_t rotx = 0, roty = 0, rotxstep = 0, rotystep = 0;

int32_t renderstage = 0;
uint8_t inmenu = 0;
framecalls_t framecalls = {nullptr};

namespace
{
// Clock stalls beyond this many tics are not replayed in demos.
constexpr int32_t MAXDEMOTICS = 10;
// Offset of the splat frames from the "SHAPSTRT" lump.
constexpr int32_t SPLATSHAPEBASE = 667;

#if KORV_SCREEN_ID == 1
constexpr int32_t SHAKEROWS = 288;
#else
// Three whole rows in bytes, so a vertical shake leaves the columns in line.
constexpr int32_t SHAKEROWS = 3 * SCREENWIDTH;
#endif

// Reads the info plane by row and then column. A tile off the map or a level without that plane
// gives 0, so callers need no bounds test of their own.
uint16_t InfoWord(int32_t tilex, int32_t tiley)
{
    if (levelplanes[PLANE_INFO] == nullptr || tilex < 0 || tilex >= MAPSIZE || tiley < 0 ||
        tiley >= MAPSIZE)
    {
        return 0;
    }
    return levelplanes[PLANE_INFO][tiley * MAPSIZE + tilex];
}

// This table is indexed column first, the other way round from the level planes. Positions off the
// map are dropped.
void MarkTileVisible(int32_t tilex, int32_t tiley)
{
    if (tilex >= 0 && tilex < MAPSIZE && tiley >= 0 && tiley < MAPSIZE)
    {
        tilevisible[tilex][tiley] = 1;
    }
}

int32_t ClampInt(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : (v > high ? high : v);
}

// The eye of the local player with bobbing; returns the pitch.
int32_t SetPlayerView(int32_t clock)
{
    // Only the low bits of these products are used, so a long-running clock wraps them.
    const uint32_t phase = static_cast<uint32_t>(clock);
    const actor_t *ob = localplayer;
    if (ob->flags & FL_SHROOMS)
    {
        // The widened product is scaled down to a small swing: a table value of 65536 turns the
        // view by 2048 * 65536 >> 20 = 128 angle units and changes the focal width by 40. The mask
        // brings a sum below zero or past the full circle back into the table.
        int64_t wobble = sintable[(phase * 32) & FINEANGLEMASK];
        viewangle = (ob->angle + static_cast<int32_t>((2048 * wobble) >> 20)) & FINEANGLEMASK;
        SetFocalWidthOffset(static_cast<int32_t>((40 * wobble) >> 16));
    }
    else
    {
        viewangle = ob->angle;
    }
    // The angle indexes the sine and cosine tables directly from here on, so a bad one must stop
    // the game before it reads outside them.
    if (viewangle < 0 || viewangle >= FINEANGLES)
    {
        FatalError("View angle out of range = %" PRId32 "\n", viewangle);
    }
    viewx = ob->x;
    viewy = ob->y;
    viewz = ob->z + localplayerstate->height + localplayerstate->heightoffset;
    // Taken before the bob is added, so that this height stays level while the player walks.
    steadyviewz = viewz;

    // Bobbing needs something underfoot: the ground, a platform tile or a disk on the tile. A
    // player in the air gets a still view and weapon.
    bool footing = ob->z == groundz || IsPlatformCode(InfoWord(ob->tilex, ob->tiley)) ||
                   FindDiskOnTile(ob->tilex, ob->tiley) != nullptr;
    if (footing && !(ob->flags & FL_DOGMODE) && bobbingon == 1 && !gamepaused)
    {
        // Speed counts up to 0x9000, which bounds the swing. At that speed a table value of 65536
        // gives 9 units of eye height, 18 of sideways sway and 36 of vertical sway. The product
        // can pass 32 bits, so it is formed in 64.
        int64_t s = ob->speed < 0x9000 ? ob->speed : 0x9000;
        viewz += static_cast<int32_t>((s * sintable[(phase * 128) & FINEANGLEMASK]) >> 28);
        weaponbobx = static_cast<int32_t>((s * costable[(phase * 32) & FINEANGLEMASK]) >> 27);
        weaponboby = static_cast<int32_t>((s * sintable[(phase * 32) & 1023]) >> 26);
    }
    else
    {
        weaponbobx = 0;
        weaponboby = 0;
    }
    MarkTileVisible(ob->tilex, ob->tiley);
    return ob->yzangle;
}

// The camera one tile behind a guided missile; returns the pitch.
int32_t SetMissileView()
{
    const actor_t *cam = missilecam;
    viewangle = cam->angle;
    if (viewangle < 0 || viewangle >= FINEANGLES)
    {
        FatalError("View angle out of range = %" PRId32 "\n", viewangle);
    }
    // Map y runs against the sine, so stepping back along the view direction subtracts the cosine
    // from x but adds the sine to y. The tables' unit of 65536 is one tile.
    viewx = cam->x - costable[viewangle];
    viewy = cam->y + sintable[viewangle];
    viewz = cam->z + 32;
    steadyviewz = viewz;
    // The tile marked is the missile's own, not the one the eye was moved back into.
    MarkTileVisible(cam->x >> 16, cam->y >> 16);
    return cam->yzangle;
}

// Tilts the view by moving the horizon instead of turning the rays. Pitches up to 1024 shift it
// one way, and those above count back from 2048: 100 adds 100 scaled by pitchscale to viewcentery,
// 1948 subtracts 2048 - 1948 = 100 scaled the same. The eye must be set before this, since it is
// shifted too.
void ApplyPitch(int32_t pitch)
{
    int32_t p = pitch & FINEANGLEMASK;
    if (pitch > 1024)
    {
        viewz -= sintable[p] >> 14;
    }
    else
    {
        viewz += sintable[p] >> 14;
    }
    // The eye also slides along the view direction by half the sine of the pitch, at most half a
    // tile for a table value of 65536.
    viewx -= FixedMulRound(sintable[p], costable[viewangle]) >> 1;
    viewy += FixedMulRound(sintable[p], sintable[viewangle]) >> 1;
    // The centre is rebuilt from the view height in each frame, so the pitch shift does not add up
    // over frames.
    viewcentery = viewheight >> 1;
    if (pitch > 1024)
    {
        viewcentery -= FixedMulRound(2048 - pitch, pitchscale);
    }
    else
    {
        viewcentery += FixedMulRound(pitch, pitchscale);
    }
    viewcenteryfrac = viewcentery << 16;
}

// The drawing order is the stacking order: net overlay, weapon, splat, gas mask, then the health
// and ammunition icons on top.
void DrawViewOverlays()
{
    int8_t netstate = static_cast<int8_t>(localplayerstate->netstate);
    // States 0 and -2 have no overlay. The others pick a lump by their size without the sign, so 1
    // and -1 both take the first lump and 2 takes the second.
    if (netstate != 0 && netstate != -2)
    {
        DrawFullViewShape(netoverlaylump + (netstate < 0 ? -netstate : netstate) - 1);
    }
    DrawWeaponOverlay();
    if (screensplat != nullptr && screensplat->state != nullptr)
    {
        DrawOverlayShape(screensplat->destx, screensplat->desty,
                         firstshapelump + SPLATSHAPEBASE + screensplat->state->shapenum);
    }
    UpdateClientControls();
    if (localplayer->flags & FL_GASMASK)
    {
        DrawFullViewShape(gasmasklump);
    }
    if (hudflags & HUD_INVIEW)
    {
        DrawInViewHealthAmmo();
    }
    FadeDamageFlash();
    UpdateClientControls();
}

// Each node lights its own view for the shots near its own player.
void FlashForNearShot(const actor_t *shooter)
{
    // The shooter must share the player's area as well as be within three tiles, so a shot close
    // by but in another area does not light the view.
    if (localplayer != nullptr && shooter->areanumber == localplayer->areanumber &&
        IsWithinTiles(shooter, localplayer, 3))
    {
        FlashLighting(2);
    }
}

void ShowProtectionWorn(const actor_t *player)
{
    if (player == localplayer)
    {
        UpdatePowerupBar(localplayerstate->protectiontime, 0);
    }
}
} // namespace

namespace
{
// The pause or wait picture was drawn: it can lie on the border round a small view, which no
// frame draws again by itself.
bool pausepicleft = false;

// Holding the left shift key hides the pause picture for a look at the paused view, but it does
// not hide the wait picture shown before the controls have started.
bool PausePictureShown()
{
    return (gamepaused && !keystate[sc_LShift]) || !controlsstarted;
}
} // namespace

void RenderFrame()
{
    DrawFrameOnPage();
    PresentFrame();
}

void DrawFrameOnPage()
{
    renderstage = 21;
    // Restored at the end, so the caller finds the same local player after the frame.
    actor_t *savedplayer = localplayer;
    // A frame of the view fills the screen, whatever 2-D screen the page was shown as before.
    // Without a level (the set-up's waits after the menus) nothing covers that screen: it stays
    // as it was shown, scaled, rather than as the small layout in a corner.
    if (localplayer == nullptr && missilecam == nullptr && VL_ScreenMode() == SCREEN_LAYOUT)
    {
        const uint8_t *shown = VL_ComposeScreen();
        if (shown != drawpagestart)
        {
            // The composed picture has to be copied before the mode change below, while the layout
            // mode still applies. The regions may overlap, hence memmove.
            memmove(drawpagestart, shown, SCREENBYTES);
        }
    }
    VL_SetScreenMode(SCREEN_WHOLE);

    if (pausepicleft && !PausePictureShown())
    {
        // Cleared before the repaint, which is needed only where the view leaves a border; a view
        // filling the screen covers the old picture by itself.
        pausepicleft = false;
        if (viewwidth < SCREENWIDTH || viewheight < SCREENHEIGHT)
        {
            DrawPlayScreen(0);
        }
    }
    // Before a level (the set-up's waits) no view covers the lines' rows, whatever the page
    // showed before: each line stands on its strip of stone, as a deleted one's row does.
    if (localplayer == nullptr && missilecam == nullptr)
    {
        for (int32_t line = 0; line < messagesshown && line < MAXMESSAGES; line++)
        {
            // Only a line not yet marked raises the total, so the count of pending repaints stays
            // right when a line was already waiting.
            if (messagerepaint[line] == 0)
            {
                messagerepaint[line] = 1;
                messagerepainttotal++;
            }
        }
    }
    RestoreMessageBackground();
    // From here drawbuffer points at the view's top left corner. Each whole-screen drawer below is
    // wrapped in a subtraction and an addition, and the last subtraction leaves the pointer where
    // it started.
    drawbuffer += viewoffset;

    // Until a level has placed the local player there is no eye to draw the view from.
    if (localplayer != nullptr || missilecam != nullptr)
    {
        StartDrawingFrame();
        ClearViewToFlatColours();
        UpdateClientControls();
        // Empties the list of visible things for this frame before the passes that follow.
        visnext = vislist;

        // Walls come first because this call also works out the eye, the angle, the horizon and
        // the weapon sway for the frame. Floors follow, and sprites are drawn over both.
        RenderWalls();
        UpdateClientControls();
        if (floorceiling)
        {
            DrawFloorAndCeiling();
        }
        UpdateClientControls();
        CollectAndDrawSprites();
        UpdateClientControls();

        // A missile camera shows no weapon, mask or splat. The damage flash is faded inside the
        // same call, so from here it stands still while the camera is up.
        if (missilecam == nullptr)
        {
            DrawViewOverlays();
        }
        // The view's last pass is drawn: the drawing threads sleep until the next frame's.
        EndDrawingFrame();
    }

    drawbuffer -= viewoffset;
    DrawMessages();
    drawbuffer += viewoffset;

    if (PausePictureShown())
    {
        DrawPauseOverlay();
        pausepicleft = true;
    }

    // The flag is cleared after the zoom, so a PresentFrame made during the zoom shows the page
    // without shaking it.
    if (levelfirstframe && !networkgame)
    {
        if (clockstopatstart)
        {
            StopControlClock();
        }
        drawbuffer -= viewoffset;
        DrawStatusBars(1);
        if (framecalls.levelstartzoom != nullptr)
        {
            framecalls.levelstartzoom(0, 2048, 0x4000, 2048, 26);
        }
        drawbuffer += viewoffset;
        levelfirstframe = 0;
        StartControlClock();
    }

    drawbuffer -= viewoffset;
    UpdateClientControls();
    if (showposition)
    {
        DrawPositionReadout();
    }

    // Counts drawn pages, so a page drawn for an effect and not presented through RenderFrame
    // counts as well.
    gamestate.framecount++;
    localplayer = savedplayer;
}

namespace
{
// Moves the base from which WaitForTics measures the next elapsedtics.
void SetFrameTic(int32_t tic)
{
    frametic = tic;
}
// A theft shows on the local player's bars only.
void RefreshProtectionTimer(actor_t *player)
{
    if (player == localplayer)
    {
        UpdatePowerupBar(PlayerStateOf(player)->protectiontime, 0);
    }
}

void RefreshWeaponDisplay(actor_t *player)
{
    if (player == localplayer)
    {
        DrawAmmoBar(0);
    }
}

// The bars a pick-up, a use or a revive changes, for the local player only.
bool LocalBarsShown(const actor_t *player)
{
    return player == localplayer && player != nullptr && hudpics.cached;
}

void StartLocalPowerupBar(actor_t *player, int32_t item)
{
    if (LocalBarsShown(player))
    {
        StartPowerupBar(item);
    }
}

void DrawLocalLifePoints(actor_t *player)
{
    if (LocalBarsShown(player))
    {
        DrawLifePoints(0);
    }
}

void DrawLocalAmmoBar(actor_t *player)
{
    if (LocalBarsShown(player))
    {
        DrawAmmoBar(0);
    }
}

void DrawLocalStatusBars(actor_t *player)
{
    if (LocalBarsShown(player))
    {
        DrawStatusBars(0);
    }
}

// Lights the view for a missile the local player fired, with no distance test, unlike the flash
// for near shots.
void FlashForOwnMissile(actor_t *player)
{
    if (player == localplayer)
    {
        FlashLighting(2);
    }
}
} // namespace
// The flash, the force feedback and the health bar of a hit on the local player.
static void ShowLocalPlayerHurt(int32_t amount)
{
    // Compares against the room left instead of adding first, so a huge amount cannot overflow.
    // With 70 already shown, a hit of 20 gives 90 and a hit of 40 gives 100.
    damagecount = amount > 100 - damagecount ? 100 : damagecount + amount;
    if (cybermanenabled)
    {
        // 64 bits: a huge hit must not wrap the strength.
        int64_t strength = int64_t{amount} * 10;
        SWIFT_TactileFeedback(static_cast<int32_t>(strength > INT32_MAX ? INT32_MAX : strength), 15,
                              15);
    }
    if (hudpics.cached)
    {
        DrawHealthBar(0);
    }
}

static int32_t TogglePositionReadout()
{
    showposition ^= 1;
    return showposition;
}

// Fills the call tables through which other modules reach the view. It must run before any of
// these entries is called. The level-start zoom is not set here.
void InstallViewCalls()
{
    commandcalls.waitframe = WaitForTics;
    commandcalls.setframetic = SetFrameTic;
    commandcalls.drawframe = RenderFrame;
    levelviewcalls.setuplightlevels = SetupLightLevels;
    levelviewcalls.setuplevelplanes = SetupLevelPlanes;
    levelviewcalls.cachehudpics = CacheHudPics;
    levelviewcalls.drawplayscreen = DrawPlayScreen;
    levelviewcalls.setlightingmode = SetLightingMode;
    playerviewcalls.resetfocalwidth = ResetFocalWidth;
    bulletviewcalls.muzzleflash = FlashForNearShot;
    bulletviewcalls.protectionworn = ShowProtectionWorn;
    damageviewcalls.addscore = AddScore;
    damageviewcalls.localplayerhurt = ShowLocalPlayerHurt;
    enemyviewcalls.protectiontimer = RefreshProtectionTimer;
    enemyviewcalls.weapondisplay = RefreshWeaponDisplay;
    cheatcalls.healplayer = HealPlayer;
    cheatcalls.addscore = AddScore;
    cheatcalls.drawkeys = DrawKeys;
    cheatcalls.drawstatusbars = DrawStatusBars;
    cheatcalls.drawplayscreen = DrawPlayScreen;
    cheatcalls.setuplightlevels = SetupLightLevels;
    cheatcalls.revealwholemap = RevealWholeMap;
    cheatcalls.toggleposition = TogglePositionReadout;
    // Filled by position, so this list must keep the order of the members in the struct; two
    // entries with the same signature would swap without a compiler error.
    itemviewcalls = {
        HealPlayer,          AddScore,         GivePlayerKey,      GivePlayerLives,
        AddLifePoints,       GiveBulletWeapon, GiveMissileWeapon,  StartLocalPowerupBar,
        DrawLocalLifePoints, DrawLocalAmmoBar, DrawLocalStatusBars};
    playerviewcalls.powerupbar = UpdatePowerupBar;
    weaponviewcalls.weapondisplay = RefreshWeaponDisplay;
    weaponviewcalls.missileflash = FlashForOwnMissile;
    weaponviewcalls.givebulletweapon = GiveBulletWeapon;
    weaponviewcalls.givemissileweapon = GiveMissileWeapon;
    battleviewcalls.drawhud = DrawBattleHud;
    // A lambda without captures converts to a plain function pointer. The bits are tested at each
    // call, so a changed bar layout takes effect at once.
    battleviewcalls.pointsbarshown = [] { return (hudflags & (HUD_TOPBAR | HUD_KILLSBAR)) != 0; };
}

void RenderWalls()
{
    renderstage = 16;
    if (missilecam == nullptr && localplayer == nullptr)
    {
        FatalError("RenderWalls: nothing to view from\n");
    }
    int32_t clock = ReadGameClock();
    // The missile camera wins over the player when both exist. The clock is read once, so the bob
    // and the flicker below belong to the same moment.
    int32_t pitch = missilecam != nullptr ? SetMissileView() : SetPlayerView(clock);
    ApplyPitch(pitch);

    // Bobbing and pitch can push the eye out of the level's height, so the clamp has to follow
    // ApplyPitch.
    viewz = ClampInt(viewz, 1, levelmaxz + 30);
    steadyviewz = ClampInt(steadyviewz, 1, levelmaxz + 30);
    // The rays start inside the grid even when a camera backs out through a hole in the border.
    viewx = ClampInt(viewx, 0, (MAPSIZE << 16) - 1);
    viewy = ClampInt(viewy, 0, (MAPSIZE << 16) - 1);

    // The base is 19 at difficulty 0 and falls by 4 a step to 7 at difficulty 3. The sine swings
    // the level around it between zero and twice the base, so 0 to 38 at difficulty 0.
    int32_t k = (3 - gamestate.difficulty) * 4 + 7;
    flickerlevel =
        k + FixedMulRound(sintable[(static_cast<uint32_t>(clock) * 32) & FINEANGLEMASK], k);

    viewsin = sintable[viewangle];
    viewcos = costable[viewangle];
    // Direction of the ray through the leftmost column: projscale steps ahead and viewcenterx
    // steps to the side. At angle 0, with a cosine of 65536 and a sine of 0, this gives x =
    // projscale * 65536 and y = -viewcenterx * 65536.
    raydirx0 = projscale * viewcos - viewcenterx * viewsin;
    raydiry0 = -projscale * viewsin - viewcenterx * viewcos;

    // The casting comes first, push walls and doors are then merged into its posts, and only the
    // merged posts are drawn. Drawing earlier would miss the moving walls.
    CastWallRays();
    UpdateClientControls();
    MergePushWallsIntoPosts();
    MergeDoorsIntoPosts();
    UpdateClientControls();
    DrawWallColumns();
    UpdateClientControls();
}

namespace
{
// The shaken page is shown moved by shakeoffset bytes; the page itself is put back after, so
// the next frame's drawing and any screenshot see the still picture.
void PresentShakenPage()
{
    static uint8_t *kept = nullptr;
    static int32_t keptbytes = 0;
    if (drawpagestart == nullptr || pagebytes <= 0)
    {
        VL_PresentScreen();
        return;
    }
    // The buffer is kept between frames and replaced when the page size changes. If the allocation
    // fails, keptbytes becomes 0, so the next call tries again and this frame is shown unshaken.
    if (keptbytes != pagebytes)
    {
        free(kept);
        kept = static_cast<uint8_t *>(malloc(static_cast<size_t>(pagebytes)));
        keptbytes = kept != nullptr ? pagebytes : 0;
    }
    if (kept == nullptr)
    {
        VL_PresentScreen();
        return;
    }
    memcpy(kept, drawpagestart, static_cast<size_t>(pagebytes));
    const int32_t offset = shakeoffset;
    // A positive offset shows each byte that many places earlier: with 1 the picture moves one
    // pixel left. A negative one moves it the other way. The uncovered end keeps its old pixels,
    // and copying from the kept page avoids overlapping memcpy ranges.
    if (offset > 0 && offset < pagebytes)
    {
        memcpy(drawpagestart, kept + offset, static_cast<size_t>(pagebytes - offset));
    }
    else if (offset < 0 && -offset < pagebytes)
    {
        memcpy(drawpagestart - offset, kept, static_cast<size_t>(pagebytes + offset));
    }
    VL_PresentScreen();
    memcpy(drawpagestart, kept, static_cast<size_t>(pagebytes));
}
} // namespace

void PresentFrame()
{
    renderstage = 22;
    // The shake timer runs down inside this test, so a menu, a pause or the level's first frame
    // holds the shake instead of using it up.
    if (shaketime != SHAKE_NONE && !inmenu && !gamepaused && !levelfirstframe)
    {
        JitterDisplay();
        // JitterDisplay has just ended the shake when the offset is zero, and the page then goes
        // out unmoved.
        if (shakeoffset != 0)
        {
            PresentShakenPage();
            return;
        }
    }
    VL_PresentScreen();
}

void JitterDisplay()
{
    if (shaketime == SHAKE_NONE)
    {
        return;
    }
    // Counted in tics, not frames, so a shake lasts equally long at any frame rate. With 5 left
    // and 2 tics a frame it goes 3, 1, then below zero and ends with the offset cleared.
    shaketime -= elapsedtics;
    if (shaketime <= 0)
    {
        shaketime = SHAKE_NONE;
        shakeoffset = 0;
        return;
    }
    static const int32_t offsets[4] = {1, -1, SHAKEROWS, -SHAKEROWS};
    int32_t pick = LocalRandomByte() & 3;
    // One of four equally likely moves: a byte left or right, or SHAKEROWS bytes up or down.
    shakeoffset = offsets[pick];
}

void FadeDamageFlash()
{
    if (damagecount != 0)
    {
        damagecount = damagecount > 100 ? 100 : damagecount;
        // The flash loses 6 a call, so a full 100 is gone after 17 calls, whatever the tic count.
        damagecount = damagecount > 6 ? damagecount - 6 : 0;
        if (shademaps != nullptr)
        {
            // Stronger flashes pick lower rows of the shade table: 94 left gives row 1 and 0 left
            // gives row 25. Each row has 256 entries.
            SetScreenBorderColour(shademaps[((100 - damagecount) >> 2) * 256 + 48]);
        }
        // Remembers that the border is coloured, so that the call after the strength reaches zero
        // sets it back to 0 once.
        damageflashon = 1;
    }
    else if (damageflashon)
    {
        SetScreenBorderColour(0);
        damageflashon = 0;
    }
}

void WaitForTics()
{
    renderstage = 9;
    int32_t now = ReadGameClock();
    // Waits for a different clock value, not a larger one, so a clock set back also ends the wait.
    while (now == frametic)
    {
        IdleBetweenPolls();
        now = ReadGameClock();
    }
    // A clock set back below the last frame counts as one tic, never as a negative number.
    elapsedtics = now > frametic ? now - frametic : 1;
    // The clock itself is set back, so the lost tics do not return in the next frame. With
    // frametic 100 and the clock at 130, elapsedtics becomes 10 and both clocks continue from 110.
    if ((demorecording || demoplayback) && elapsedtics > MAXDEMOTICS)
    {
        elapsedtics = MAXDEMOTICS;
        now = frametic + MAXDEMOTICS;
        SetGameClock(now);
    }
    frametic = now;
}

void TuneDetailLevel()
{
    renderstage = 8;
    if (detailringindex < 0 || detailringindex >= DETAILRINGSIZE)
    {
        FatalError("preindex out of range\n");
    }
    // 64 bits: a long stall must not wrap the frame time.
    int64_t sum = static_cast<int64_t>(detailring[0]) + detailring[1] + detailring[2];
    // Averages the three slots with the new frame time, in 16.16 with rounding, and stores the
    // average, so a single slow frame counts only in part. From three slots of one tic, a frame of
    // 10 tics gives 0x36000 and changes nothing, while one of 11 gives 0x3A000 and coarsens the
    // detail.
    int64_t value = (sum + (static_cast<int64_t>(elapsedtics) << 16) + 0x8000) >> 2;
    detailring[detailringindex] = value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
    // Above 3.5 tics the detail gets coarser, below 2 it gets finer, and between them it holds.
    // Resetting the slots to 2 tics after a coarser step keeps the old slow frames from causing
    // another one at once.
    if (value > 0x38000)
    {
        for (int32_t &slot : detailring)
        {
            slot = 0x20000;
        }
        viewdetailshift = viewdetailshift < 2 ? viewdetailshift + 1 : 2;
    }
    else if (value < 0x20000)
    {
        viewdetailshift = viewdetailshift > 0 ? viewdetailshift - 1 : 0;
    }
    detailringindex = (detailringindex + 1) % DETAILRINGSIZE;
}

namespace
{
// Offsets from "GUNSTART" of the first frame of each weapon shape, by the index below.
constexpr int32_t weaponshapes[16] = {1,  20, 23, 38, 41, 45, 49, 53,
                                      57, 60, 68, 72, 78, 85, 29, 11};
// Indexes into the table above, where a weapon normally uses its number plus one. Entries 14 and
// 15 are further shapes for weapon 0, chosen by character.
constexpr int32_t KNIFESHAPE = 0;
constexpr int32_t DOGSHAPE = 13;
// The dog has four nose and four paw frames; the scratch's frames 8..11 would run past the
// last of them, so they show the paws.
constexpr int32_t DOGFRAMES = 8;

struct overlayshapes_t
{
    // With a count of 1, the second lump is left unset and must not be read.
    int32_t count;
    int32_t lumps[2];
    int32_t x, y;
};

// Each hand has three frames, the second set following the first directly: characters 1 and 3 use
// 32 to 34 and 35 to 37.
void PairedPistolBases(int32_t character, int32_t *first, int32_t *second)
{
    if (character == 1 || character == 3)
    {
        *first = 32;
        *second = 35;
    }
    else if (character == 2)
    {
        *first = 14;
        *second = 17;
    }
    else
    {
        *first = 23;
        *second = 26;
    }
}

// Turns the player's weapon, net state and character into lumps and a screen offset. False means
// nothing is to be drawn, and then the result is not complete.
bool ChooseOverlayShapes(const playerstate_t *ps, overlayshapes_t *out)
{
    const int8_t net = static_cast<int8_t>(ps->netstate);
    if ((net == 1 && !ps->hasknife) || ps->weapon == -1)
    {
        return false;
    }
    const int32_t frame = ps->weaponframe;
    out->count = 1;
    // In these net states the knife replaces the weapon in hand, whichever that is.
    if ((net >= 1 || net == -2) && ps->hasknife)
    {
        out->lumps[0] = firstgunlump + weaponshapes[KNIFESHAPE] + frame;
    }
    else if (ps->weapon == 1)
    {
        int32_t first;
        int32_t second;
        PairedPistolBases(ps->character, &first, &second);
        out->count = 2;
        // Frames 0 to 2 move the first pistol and 3 to 5 the second, while the other rests on its
        // base frame. Frame 4 shows the first at rest and the second one frame on.
        out->lumps[0] = firstgunlump + first + (frame > 2 ? 0 : frame);
        out->lumps[1] = firstgunlump + second + (frame > 2 ? frame - 3 : 0);
    }
    else
    {
        int32_t index = ps->weapon + 1;
        if (ps->weapon == 0)
        {
            index = ps->character == 1 || ps->character == 3 ? 14 : (ps->character == 2 ? 15 : 1);
        }
        if (index < 0 || index > 15)
        {
            FatalError("Weapon shapenum out of range\n");
        }
        // Frames 8 to 11 are shown as 4 to 7, which are the paws.
        const int32_t shown = index == DOGSHAPE && frame >= DOGFRAMES ? frame - 4 : frame;
        const int32_t lump = firstgunlump + weaponshapes[index] + shown;
        if (lump < W_GetNumForName("KNIFE1") || lump > W_GetNumForName("DOGPAW4"))
        {
            FatalError("\n illegal weapon shapenum %" PRId32 ", index %" PRId32
                       ", weaponframe %" PRId32,
                       lump, index, frame);
        }
        out->lumps[0] = lump;
    }
    out->x = 0;
    out->y = 0;
    // The knife has its own place at x 60, so the offsets by weapon below are skipped.
    if (net != 0 && net != -1 && ps->hasknife)
    {
        out->x = 60;
        return true;
    }
    switch (ps->weapon)
    {
    case 1:
        out->x = 80;
        break;
    case 4:
    case 9:
        out->y = 20;
        break;
    case 5:
    case 7:
        out->y = 10;
        break;
    case 11:
        out->x = 20;
        break;
    default:
        // Weapons 13 and 14 can pass the index check above, because entries 14 and 15 exist for
        // weapon 0; they are stopped here.
        if (ps->weapon > 12)
        {
            FatalError("Illegal weapon value = %" PRId32 "\n", ps->weapon);
        }
        break;
    }
    return true;
}

// The overlay draws the frames from the knife's first to the dog's last after "GUNSTART".
constexpr int32_t FIRSTWEAPONSHAPE = weaponshapes[KNIFESHAPE];
// Works out to 85 + 8 - 1 = 92.
constexpr int32_t LASTWEAPONSHAPE = weaponshapes[DOGSHAPE] + DOGFRAMES - 1;
// The table of drawn lumps holds these frames to the shape they are drawn as.
static_assert(FIRSTWEAPONSHAPE == 1 && LASTWEAPONSHAPE == WEAPONFRAMES);
} // namespace

void CheckShapeMarkers()
{
    const int32_t start = W_GetNumForName("SHAPSTRT");
    const int32_t stop = W_GetNumForName("SHAPSTOP");
    const char *startfile = W_GetFileNameForNum(start);
    const char *stopfile = W_GetFileNameForNum(stop);
    // Sprites are found by counting from the start marker, so both markers have to come from one
    // lump file for the run between them to be that file's own.
    if (lumpentries[start].handle != lumpentries[stop].handle)
    {
        FatalError("The sprite markers are SHAPSTRT of %s and SHAPSTOP of %s: a lump file that "
                   "gives one gives both, with the game's %" PRId32 " sprites between them\n",
                   startfile, stopfile, LASTSPRITESHAPE);
    }
    // Both markers are lumps themselves, so the sprites between them number stop - start - 1. An
    // end marker before the start one is reported as room for none.
    if (stop - start < SPRITESHAPECOUNT)
    {
        FatalError("The sprite markers SHAPSTRT and SHAPSTOP of %s leave room for %" PRId32
                   " of the game's %" PRId32 " sprites\n",
                   startfile, stop > start ? stop - start - 1 : 0, LASTSPRITESHAPE);
    }
    const int32_t gun = W_GetNumForName("GUNSTART");
    const int32_t knife = W_GetNumForName("KNIFE1");
    const int32_t paw = W_GetNumForName("DOGPAW4");
    // The first and last frames the overlay counts from GUNSTART, 1 and 92 lumps after it, must
    // fall inside the named range. Found here, a bad set stops the game before any weapon is
    // drawn.
    if (gun + FIRSTWEAPONSHAPE < knife || gun + LASTWEAPONSHAPE > paw)
    {
        FatalError("The weapon frames counted from GUNSTART of %s (lumps %" PRId32 " to %" PRId32
                   ") do not lie between KNIFE1 of %s and DOGPAW4 of %s (lumps %" PRId32
                   " to %" PRId32 ")\n",
                   W_GetFileNameForNum(gun), gun + FIRSTWEAPONSHAPE, gun + LASTWEAPONSHAPE,
                   W_GetFileNameForNum(knife), W_GetFileNameForNum(paw), knife, paw);
    }
}

void DrawWeaponOverlay()
{
    overlayshapes_t shapes;
    if (localplayerstate == nullptr || !ChooseOverlayShapes(localplayerstate, &shapes))
    {
        return;
    }
    const int32_t y = shapes.y + weaponboby + localplayerstate->weaponheight;
    const int32_t savedscale = weaponscale;
    // The sway grows and shrinks the weapon a little as it swings.
    const int32_t d = FixedMulRound(weaponbobx << 9, weaponscale);
    if (shapes.count == 2)
    {
        // The two pistols sway in opposite directions, from 80 to the right and 80 to the left.
        // The first also changes size with the sway, and the second keeps the set scale.
        weaponscale += d;
        DrawWeaponShape(shapes.x - weaponbobx, y, shapes.lumps[0]);
        weaponscale = savedscale;
        DrawWeaponShape(weaponbobx - 80, y, shapes.lumps[1]);
    }
    else
    {
        weaponscale -= d;
        DrawWeaponShape(shapes.x + weaponbobx, y, shapes.lumps[0]);
    }
    // The scale is a global that the next frame starts from, so the sway must not stay in it.
    weaponscale = savedscale;
}

void DrawPositionReadout()
{
    if (tinyfontdata == nullptr || localplayer == nullptr)
    {
        return;
    }
    activefont = tinyfontdata;
    DrawSolidBar(296, 16, 6, 18, 0);
    // Unsigned for the hexadecimal format, which shows a negative value as its full eight digits.
    // Those and the end mark fit the 12 characters of the text.
    const uint32_t values[3] = {static_cast<uint32_t>(localplayer->x),
                                static_cast<uint32_t>(localplayer->y),
                                static_cast<uint32_t>(localplayer->angle)};
    for (int32_t i = 0; i < 3; i++)
    {
        char text[12];
        UL_FormatString(text, sizeof(text), "%" PRIX32, values[i]);
        penx = 296;
        peny = 16 + 6 * i;
        DrawPropString(text);
    }
}

void StretchColumn(int32_t count, const uint8_t *source, uint8_t *dest)
{
    // The upper 16 bits are the source pixel. A step of 0x8000 from 0 reads pixels 0, 0, 1, 1 and
    // so doubles the height. A count of zero or less draws nothing.
    uint32_t frac = static_cast<uint32_t>(stretchstart);
    for (; count > 0; count--)
    {
        *dest = source[frac >> 16];
        dest += SCREENWIDTH;
        frac += static_cast<uint32_t>(stretchstep);
    }
}

void StretchColumnFromTop(int32_t count, const uint8_t *source, uint8_t *dest)
{
    // Ignores stretchstart and begins at the first source pixel, but shares the step with
    // StretchColumn.
    uint32_t frac = 0;
    for (; count > 0; count--)
    {
        *dest = source[frac >> 16];
        dest += SCREENWIDTH;
        frac += static_cast<uint32_t>(stretchstep);
    }
}

namespace
{
// Positions are signed: a point left of or above the copy is off it and shows the copy's
// border fill, like one past its right or bottom edge.
uint8_t RotatedTexel(int32_t sx, int32_t sy, const uint8_t *source)
{
    // Both axes are tested because a column outside 0 to 511 would otherwise read a pixel of a
    // neighbouring row.
    if (sx < 0 || sy < 0 || sx >= 512 || sy >= 256)
    {
        return source[0];
    }
    return source[sy * 512 + sx];
}
} // namespace

void DrawRotatedRow(int32_t count, uint8_t *dest, const uint8_t *source)
{
    for (; count > 0; count--)
    {
        // Converting to signed first makes 0xFFFF8000 column -1, which is off the copy, instead of
        // 65535.
        const int32_t sx = static_cast<int32_t>(rotx) >> 16;
        const int32_t sy = static_cast<int32_t>(roty) >> 16;
        *dest++ = RotatedTexel(sx, sy, source);
        // The position is left advanced when the row ends, so the caller must set rotx and roty
        // again before each row.
        roty += rotystep;
        rotx += rotxstep;
    }
}

void DrawRotatedRowMasked(int32_t count, uint8_t *dest, const uint8_t *source)
{
    for (; count > 0; count--, dest++)
    {
        const int32_t sx = static_cast<int32_t>(rotx) >> 16;
        const int32_t sy = static_cast<int32_t>(roty) >> 16;
        const uint8_t texel = RotatedTexel(sx, sy, source);
        // Colour 255 leaves the destination as it is. The position still moves on for a skipped
        // pixel, which keeps the rest of the row in place.
        if (texel != 255)
        {
            *dest = texel;
        }
        roty += rotystep;
        rotx += rotxstep;
    }
}
