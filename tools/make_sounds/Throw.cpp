// Throw: a quick whoosh of air past the snowball, its band rising and
// falling as it passes.
#include <cmath>

#include "Clips.h"

namespace sounds {

Buffer makeThrow(size_t length)
{
    Buffer out(length, 0.0);
    Rng rng(0x7A20ull);
    Svf air, body;
    body.set(450.0, 0.7);
    const double n = static_cast<double>(length);
    for (size_t i = 0; i < length; ++i) {
        const double u = static_cast<double>(i) / n;
        const double pass = std::sin(PI * std::pow(u, 0.7)); // peaks about a third in
        air.set(350.0 + 2100.0 * pass * pass, 3.0);
        const double in = rng.noise();
        air.process(in);
        body.process(in);
        out[i] = (air.band + 0.35 * body.low) * pass * pass;
    }
    return out;
}

} // namespace sounds
