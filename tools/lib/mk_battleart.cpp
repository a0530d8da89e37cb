#include "mk_battleart.h"

#include <string>

#include "mk_actorart.h"
#include "mk_floors.h"
#include "mk_shape.h"

namespace
{
constexpr int32_t SMALLBOX = 64;
// The page draws the figure unscaled, so it is painted at the world size and doubled.
constexpr int32_t SCALE = 2;
constexpr int32_t BIGBOX = SMALLBOX * SCALE;

MkSprite Figure(int32_t character)
{
    MkSprite small = MkNewSprite(SMALLBOX, SMALLBOX);
    MkPaintPlayerFigure(small, character, MK_UNIFORMRAMP);
    MkSprite big = MkNewSprite(BIGBOX, BIGBOX);
    // A shadow on the floor under the feet, so the figure stands on the bar behind it.
    SpriteFillEllipse(big, BIGBOX / 2, BIGBOX - 5, 26, 4, RAMP_GREY, 30, 0);
    for (int32_t y = 0; y < BIGBOX; y++)
    {
        for (int32_t x = 0; x < BIGBOX; x++)
        {
            uint8_t c = small.Get(x / SCALE, y / SCALE);
            if (c != MK_TRANSPARENT)
            {
                big.Put(x, y, c);
            }
        }
    }
    SpriteOutline(big, 3);
    return big;
}
} // namespace

std::vector<MkLump> MakeBattleMenuLumps()
{
    std::vector<MkLump> lumps;
    for (int32_t character = 0; character < 5; character++)
    {
        lumps.push_back(
            {"PFIGURE" + std::to_string(character + 1), EncodeShape(Figure(character), BIGBOX)});
    }
    return lumps;
}
