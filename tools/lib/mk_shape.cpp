#include "mk_shape.h"

#include "core/kv_bytes.h"

namespace
{
constexpr int32_t HEADERBYTES = 10;
constexpr uint8_t ENDOFCOLUMN = 255;
} // namespace

bool EncodeShape(const MkPicture &picture, uint8_t transparent, int32_t origsize,
                 int32_t leftoffset, int32_t topoffset, std::vector<uint8_t> *lump,
                 std::string *error)
{
    // A run's top row shares its byte with the end-of-column mark.
    if (picture.height >= ENDOFCOLUMN || picture.width <= 0 || picture.height <= 0)
    {
        *error = "a shape holds 1 to 254 rows and at least one column";
        return false;
    }
    std::vector<uint8_t> out(HEADERBYTES + 2 * picture.width, 0);
    WriteLE16(&out[0], static_cast<uint16_t>(origsize));
    WriteLE16(&out[2], static_cast<uint16_t>(picture.width));
    WriteLE16(&out[4], static_cast<uint16_t>(picture.height));
    WriteLE16(&out[6], static_cast<uint16_t>(leftoffset));
    WriteLE16(&out[8], static_cast<uint16_t>(topoffset));
    for (int32_t x = 0; x < picture.width; x++)
    {
        if (out.size() > 0xFFFF)
        {
            *error = "the shape is too large for its column offsets";
            return false;
        }
        WriteLE16(&out[HEADERBYTES + 2 * x], static_cast<uint16_t>(out.size()));
        int32_t y = 0;
        while (y < picture.height)
        {
            if (picture.Get(x, y) == transparent)
            {
                y++;
                continue;
            }
            int32_t top = y;
            while (y < picture.height && picture.Get(x, y) != transparent)
            {
                y++;
            }
            out.push_back(static_cast<uint8_t>(top));
            out.push_back(static_cast<uint8_t>(y - top));
            for (int32_t r = top; r < y; r++)
            {
                out.push_back(picture.Get(x, r));
            }
        }
        out.push_back(ENDOFCOLUMN);
    }
    *lump = out;
    return true;
}
