#pragma once

#include "orbit/two_line_elements.h"
#include "result/result.h"

#include <array>

using Vector3 = std::array<double, 3>;

// A position and velocity in the true-equator, mean-equinox frame the
// element sets are fitted in.
struct TemeState
{
    Vector3 position;   // km
    Vector3 velocity;   // km/s
};

// SGP4 for near-earth orbits (a period under 225 minutes), with the WGS-72
// constants the element sets are fitted with. Started once per set; each
// instant is then a few hundred operations.
class Sgp4
{
public:
    // Refuses a deep-space set and elements SGP4 cannot start from, saying
    // why.
    static Result<Sgp4> Create(const ElementSet &set);

    // The state `minutes` after the set's epoch. Fails with the reason when
    // the model leaves its range there: the orbit decayed, the eccentricity
    // left 0..1.
    Result<TemeState> At(double minutes) const;

    double epoch() const { return m_epoch; }
    // Minutes per revolution, from the mean motion SGP4 recovers.
    double period() const;

private:
    Sgp4() = default;

    double m_epoch = 0;
    bool m_simple = false;   // perigee under 220 km: the drag's higher terms are left out
    double m_bstar = 0, m_ecco = 0, m_inclo = 0, m_nodeo = 0, m_argpo = 0, m_mo = 0, m_noUnkozai = 0;
    double m_aycof = 0, m_con41 = 0, m_cc1 = 0, m_cc4 = 0, m_cc5 = 0, m_d2 = 0, m_d3 = 0, m_d4 = 0;
    double m_delmo = 0, m_eta = 0, m_argpdot = 0, m_omgcof = 0, m_sinmao = 0, m_t2cof = 0, m_t3cof = 0;
    double m_t4cof = 0, m_t5cof = 0, m_x1mth2 = 0, m_x7thm1 = 0, m_mdot = 0, m_nodedot = 0, m_xlcof = 0;
    double m_xmcof = 0, m_nodecf = 0;
    double m_semiMajorBase = 0;   // (xke / n)^(2/3), the semi-major axis before drag
};
