/*
 * Plays out the local player's death, from the camera scene to the next life or the end of the
 * game. RunPlayerDeath picks the scene: an orbit around the body where HasDeathCamRoom finds open
 * space, otherwise a turn on the spot towards the killer. Both scenes run their own frame loops
 * and return when done. Then the damage flash is faded out, a life is taken, and either GameOver
 * or NextLife closes the view with an effect chosen at random. The screen is left black and the
 * game palette faded back in.
 */
#include "frontend/kv_death.h"

#include <cstdlib>
#include <initializer_list>

#include "actors/kv_actor.h"
#include "actors/kv_damage.h"
#include "actors/kv_effect.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_clock.h"
#include "core/kv_draw.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_titles.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "view/kv_floor.h"
#include "view/kv_frame.h"
#include "view/kv_hudstat.h"
#include "world/kv_light.h"
#include "world/kv_mwall.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

// The world tic is reached through this table; the orbit does without it while the pointer is
// null.
deathcalls_t deathcalls;

namespace
{
bool InCorpseState(const actor_t *actor)
{
    return actor->state == &states[S_PLAYER_DEADFALLEN];
}

bool SelfKillCry()
{
    return gamestate.violence >= 2 && gamestate.difficulty == 3;
}

// A killed player cries with the sound of his character. A self-kill has its own sound, or none
// when SelfKillCry says no.
void PlayDeathCry(bool selfkill)
{
    if (selfkill && SelfKillCry())
    {
        SD_PlayFlat(SND_SELFKILL);
    }
    else if (!selfkill)
    {
        SD_PlayFlat(SND_FIRSTPLAYERDEATH + localplayerstate->character);
    }
}

// A point off the map is as closed as a wall.
bool WallAt(int32_t x, int32_t y)
{
    // Tested before the shift, since a negative coordinate would give a negative tile index.
    if (x < 0 || y < 0)
    {
        return true;
    }
    const int32_t tx = x >> 16;
    const int32_t ty = y >> 16;
    if (tx >= MAPSIZE || ty >= MAPSIZE)
    {
        return true;
    }
    return tilegrid[tx][ty] != 0;
}

int32_t ClipToMap(int32_t tile)
{
    return tile < 0 ? 0 : (tile >= MAPSIZE ? MAPSIZE - 1 : tile);
}

// Compares addresses only and never looks into the given actor, so it can be asked about one that
// has already been removed.
bool ActorIsLive(const actor_t *actor)
{
    for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        if (a == actor)
        {
            return true;
        }
    }
    return false;
}

void FinishFrame()
{
    RenderFrame();
    WaitForTics();
}

// At least 1, so that the camera loops advance even when no time was measured.
int32_t StepTics()
{
    return elapsedtics > 0 ? elapsedtics : 1;
}

void TurningCamera(actor_t *killer, int32_t slowness)
{
    actor_t *self = localplayer;
    // A fall into a pit shows just the sky and plays no cry here; NextLife plays it with its own
    // effect.
    if (localplayerstate->pitfall)
    {
        DrawFullSky();
        PresentFrame();
        return;
    }
    int32_t target = self->angle;
    if (killer == self)
    {
        if (SelfKillCry())
        {
            SD_PlayFlat(SND_SELFKILL);
        }
    }
    else
    {
        SD_PlayFlat(SND_FIRSTPLAYERDEATH + localplayerstate->character);
        int32_t kx = killer->x;
        int32_t ky = killer->y;
        // The killer may be a pushwall, a different structure behind the same pointer, so its
        // position must be read through its own type.
        if (OccupantKind(killer) == WHICH_PUSHWALL)
        {
            const pushwall_t *wall = reinterpret_cast<const pushwall_t *>(killer);
            kx = wall->x;
            ky = wall->y;
        }
        // Map y grows downwards while angles count upwards, hence the swapped y difference.
        target = ApproxAngle(kx - self->x, self->y - ky) & 2047;
    }
    const int32_t difference = target - self->angle;
    const int32_t size = std::abs(difference);
    // Takes the shorter way round a circle of 2048. From 100 to 1900 the difference is 1800, so
    // 2048 - 1800 = 248 remain and the direction is -1: 100 - 248 = -148, which wraps to 1900.
    int32_t remaining = size <= 1024 ? size : 2048 - size;
    const int32_t direction = (difference > 0) == (size <= 1024) ? 1 : -1;
    while (remaining > 0)
    {
        FadeDamageFlash();
        // 64 angle units a tic, or 8 with a slowness of 3.
        int32_t step = StepTics() << (6 - slowness);
        // The last step lands on the killer rather than past it.
        if (step > remaining)
        {
            step = remaining;
        }
        self->angle = static_cast<int16_t>((self->angle + direction * step) & 2047);
        FinishFrame();
        remaining -= step;
    }
}

// The player's own object becomes the camera, and a newly spawned body takes its place on the
// floor. The camera circles the body twice while moving outwards, then stands still until the body
// comes to rest or the time limit ends the scene.
void OrbitingCamera(actor_t *killer)
{
    actor_t *self = localplayer;
    const int32_t x0 = self->x;
    const int32_t y0 = self->y;
    const int32_t z0 = self->z;
    // Spawning is expected to change the player pointers, so both are put back afterwards and the
    // view stays with the old object.
    actor_t *const keptplayer = playerobjects[0];
    SpawnPlayerObject(ClipToMap(x0 >> 16), ClipToMap(y0 >> 16), 0, 0);
    actor_t *body = localplayer;
    localplayer = self;
    playerobjects[0] = keptplayer;
    // No separate body was created, so there is nothing to circle.
    if (body == self)
    {
        return;
    }
    // The spawn was given whole tiles; this restores the exact place within the tile.
    body->x = x0;
    body->y = y0;
    body->z = z0;
    body->drawx = self->drawx;
    body->drawy = self->drawy;
    body->flags = self->flags;
    self->momx = self->momy = self->momz = 0;
    const int16_t heightoffset = localplayerstate->heightoffset;
    if (glumfinnmode)
    {
        AddMessage("Glumfinn Death Cam\n", 2);
    }
    const bool corpse = InCorpseState(self);
    const bool selfkill = killer == self;
    int32_t radius = 40960;
    // The orbit starts behind the player, looking the way he faced. At angle 300, a0 is 1324, and
    // the view angle 1324 + 1024 = 2348 wraps back to 300.
    const int32_t a0 = (self->angle + 1024) & 2047;
    int32_t m = a0;
    bool killed = false;
    int32_t settletics = 0;
    for (;;)
    {
        if (m <= a0 + 2048)
        {
            body->flags &= ~FL_DYING;
        }
        else if (!killed)
        {
            killed = true;
            body->hitpoints = 0;
            localplayerstate->health = 0;
            body->flags &= ~FL_DYING;
            body->flags |= FL_SHOOTABLE;
            if (corpse)
            {
                body->flags |= FL_ARMED;
            }
            Collision(body, nullptr, 0, 0);
            PlayDeathCry(selfkill);
        }
        if (glumfinnmode)
        {
            const int32_t pushx = LocalRandomByte();
            // A byte of 0 pushes by -8192, 128 by nothing and 255 by 8128, so the body is jostled
            // about evenly both ways.
            body->momx += pushx * 64 - 8192;
            const int32_t pushy = LocalRandomByte();
            body->momy += pushy * 64 - 8192;
        }
        const int32_t fine = m & 2047;
        self->x = x0 + FixedMulRound(radius, costable[fine]);
        self->y = y0 - FixedMulRound(radius, sintable[fine]);
        self->z = body->z;
        // The pushed body leaves the centre of the orbit, so the camera aims at its real position.
        // With both at the same point there is no direction to compute, and the plain orbit angle
        // serves.
        if (glumfinnmode && (self->x != body->x || self->y != body->y))
        {
            self->angle =
                static_cast<int16_t>(ApproxAngle(body->x - self->x, self->y - body->y) & 2047);
        }
        else
        {
            self->angle = static_cast<int16_t>((m + 1024) & 2047);
        }
        localplayerstate->heightoffset = heightoffset;
        self->yzangle = 0;
        if (deathcalls.worldtic != nullptr)
        {
            deathcalls.worldtic();
        }
        // The world tic may have given the camera momentum; its path comes from the orbit alone.
        self->momx = self->momy = self->momz = 0;
        RenderFrame();
        AnimateWalls();
        AnimateStatics();
        StepAnimatedMaskedWalls();
        ComputePlayerSpeeds();
        AdjustLightForArea(self->areanumber);
        WaitForTics();
        const int32_t tics = StepTics();
        // Two turns of 2048 at 32 a tic take 128 tics, in which the radius grows from 40960 by 128
        // * 320 to 81920, the far distance HasDeathCamRoom probes.
        if (m < a0 + 4096)
        {
            radius += tics * 320;
            m += tics * 32;
            continue;
        }
        // The body may have been removed by the world tic; an orbit never outlasts its cap.
        if (!ActorIsLive(body) || body->state == nullptr || body->state->next == body->state->slot)
        {
            break;
        }
        settletics += tics;
        if (settletics >= DEATHCAMSETTLETICS)
        {
            break;
        }
    }
}

void ShowPictureLump(const char *name)
{
    ShowPackedPictureLump(W_GetNumForName(name), 0);
}

void GameOver(int32_t slowness)
{
    SD_PlayFlat(SND_GAMEOVER);
    // Out of 256 values, a quarter go to each of the first two effects and half to the last.
    const int32_t effect = LocalRandomByte();
    if (effect < 64)
    {
        RotateZoomEffect(0, 1024, 2048, 0x20000, (slowness + 3) * 35);
    }
    else if (effect < 128)
    {
        VL_FadeToColourInPlay(105, 255, 255, 255);
    }
    else
    {
        RotateZoomEffect(0, 4096, 2048, 0x20000, (slowness + 3) * 35);
    }
    palettefaded = 0;
    VL_FadeToColour(0, 255, 0, 0, 0, 17);
    MU_StartSongOfType(SONG_DEATH);
    ShowPictureLump(gamestate.violence == 3 ? "bootblod" : "bootnorm");
    StopActorSounds();
    IN_WaitForAnyPressTimed(2100);
    CP_SetViewScoresItem();
}

void NextLife(int32_t slowness)
{
    const int32_t effect = LocalRandomByte();
    if (localplayerstate->pitfall)
    {
        RotateZoomEffect(0, 0, 2048, 32, (slowness + 1) * 35);
        SD_PlayFlat(SND_FIRSTPLAYERDEATH + localplayerstate->character);
        // Cleared only after the effect and the cry above have used it.
        localplayerstate->pitfall = 0;
    }
    else if (effect < 64)
    {
        RotateZoomEffect(0, 0, 2048, 0x20000, (slowness + 2) * 35);
    }
    else if (effect < 128)
    {
        RotateZoomEffect(0, 0, 2048, 32, (slowness + 1) * 35);
    }
    else if (effect < 192)
    {
        RotateZoomEffect(0, 8192, 2048, 0x20000, (slowness + 3) * 35);
    }
    else
    {
        VL_FadeToColourInPlay(70, 100, 0, 0);
    }
    palettefaded = 0;
    VL_FadeToColour(0, 255, 0, 0, 0, 17);
    gamestate.episode = 1;
    localplayer->flags &= ~FL_ELASTO;
    ResetPlayerWeapons(localplayerstate);
    ResetPlayerState(localplayerstate);
    FormatLives(localplayerstate->lives);
    FormatScore(gamestate.score);
    DrawLifePoints(1);
    DrawLives(1);
    DrawKeys(1);
    DrawScore(1);
}
} // namespace

bool HasDeathCamRoom()
{
    const actor_t *self = localplayer;
    if (self == nullptr)
    {
        return false;
    }
    // The body must have fallen already, or have been torn apart at a violence level that shows
    // it.
    if (!InCorpseState(self) && !((self->flags & FL_GIBDEATH) && gamestate.violence >= 2))
    {
        return false;
    }
    // Probes eight directions at 1.25 tiles and at a quarter tile; one wall among the sixteen
    // points rules the orbit out.
    for (const int32_t d : {81920, 16384})
    {
        for (int32_t dx = -1; dx <= 1; dx++)
        {
            for (int32_t dy = -1; dy <= 1; dy++)
            {
                if ((dx != 0 || dy != 0) && WallAt(self->x + dx * d, self->y + dy * d))
                {
                    return false;
                }
            }
        }
    }
    return true;
}

void RunPlayerDeath()
{
    actor_t *self = localplayer;
    if (self == nullptr)
    {
        return;
    }
    actor_t *killer = static_cast<actor_t *>(self->target);
    // A death without a recorded killer is treated as a self-kill.
    if (killer == nullptr)
    {
        killer = self;
    }
    const int32_t slowness = FindCommandParam("slowdeath") > 0 ? 3 : 0;
    if (localplayerstate->pitfall || !HasDeathCamRoom())
    {
        TurningCamera(killer, slowness);
    }
    else
    {
        OrbitingCamera(killer);
    }
    // Relies on FadeDamageFlash lowering damagecount; one more call follows once it has run out.
    while (damagecount > 0)
    {
        FadeDamageFlash();
    }
    FadeDamageFlash();
    localplayerstate->weapon = -1;
    if (!tedlevelmode && !timelimitmode)
    {
        localplayerstate->lives--;
    }
    if (!localplayerstate->pitfall)
    {
        RenderFrame();
        PresentFrame();
        PresentFrame();
    }
    // Zero lives is still playable: a death at 1 leaves 0 and goes on, a death at 0 leaves -1 and
    // ends the game.
    if (localplayerstate->lives < 0)
    {
        GameOver(slowness);
    }
    else
    {
        NextLife(slowness);
    }
    VL_BlankScreen();
    // Runs without a video start have no game palette to come back to.
    if (basepalette != nullptr)
    {
        VL_FadeToPalette(0, 255, basepalette, 15);
    }
}
