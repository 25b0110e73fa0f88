/*
 * Propagates a near-earth element set with SGP4 into positions and velocities in the frame the
 * sets are fitted in. Create turns the set's angles into radians and recovers the un-Kozai mean
 * motion. It rejects elements that cannot form an ellipse and orbits with a period of 225 minutes
 * or more. It then fills the members with the drag and secular coefficients that At reads, and it
 * tries At(0) once. Each call to At applies secular gravity and drag for the elapsed minutes, then
 * the long-period terms, then Kepler's equation, then the short-period terms. Distances inside are
 * in Earth radii and time in minutes. Only the last step converts them to km and km/s.
 */
#include "sgp4.h"


#include <cmath>
#include <numbers>

namespace {
// WGS-72, the model the published sets are fitted with: kilometres, and time
// in minutes through xke.
constexpr double EarthRadius = 6378.135;
constexpr double EarthMu = 398600.8;
constexpr double J2 = 0.001082616;
constexpr double J3 = -0.00000253881;
constexpr double J4 = -0.00000165597;
constexpr double J3OverJ2 = J3 / J2;
// Xke is sqrt(mu / R³), turned from per second into per minute. With distances in Earth radii and
// time in minutes, n = Xke / a^1.5 then ties the mean motion to the semi-major axis everywhere
// below.
const double Xke = 60.0 / std::sqrt(EarthRadius * EarthRadius * EarthRadius / EarthMu);
constexpr double TwoPi = 2 * std::numbers::pi;
constexpr double Radians = std::numbers::pi / 180;
constexpr double TwoThirds = 2.0 / 3.0;
// The minimum a divisor near zero is held to (an inclination of 180°).
constexpr double Tiny = 1.5e-12;
// A period from this on is a deep-space orbit, whose sun and moon terms this
// model leaves out.
constexpr double DeepSpaceMinutes = 225;

// Fixed-point text for the failure details; for example, number(225, 0) gives "225".
QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}
}

Result<Sgp4> Sgp4::Create(const ElementSet &set)
{
    Sgp4 s;
    s.m_epoch = set.epoch;
    s.m_bstar = set.bstar;
    s.m_ecco = set.eccentricity;
    s.m_inclo = set.inclination * Radians;
    s.m_nodeo = set.ascendingNode * Radians;
    s.m_argpo = set.argumentOfPerigee * Radians;
    s.m_mo = set.meanAnomaly * Radians;
    // Revolutions per day times 2π over 1440 minutes: 15 rev/day becomes about 0.0654 rad/min.
    const double noKozai = set.meanMotion * TwoPi / 1440.0;   // radians per minute
    // The tests are written as negations so that a NaN mean motion or eccentricity also fails. An
    // eccentricity of 1 or more is not an ellipse.
    if (!(noKozai > 0) || !(s.m_ecco >= 0 && s.m_ecco < 1))
        return Failure(QStringLiteral("the elements cannot describe an orbit"),
                       QStringLiteral("mean motion %1 rev/day, eccentricity %2")
                           .arg(number(set.meanMotion, 8), number(set.eccentricity, 7)),
                       QString());

    // The mean motion and semi-major axis SGP4 works with, recovered from the
    // Kozai mean motion the sets carry.
    const double eccsq = s.m_ecco * s.m_ecco;
    const double omeosq = 1 - eccsq;
    const double rteosq = std::sqrt(omeosq);
    const double cosio = std::cos(s.m_inclo);
    const double cosio2 = cosio * cosio;
    // Two passes of a first-order J2 correction. The Kozai semi-major axis ak gives del, del
    // refines the axis to adel, and the refined del divides the Kozai motion down to the un-Kozai
    // one that every later term uses.
    const double ak = std::pow(Xke / noKozai, TwoThirds);
    const double d1 = 0.75 * J2 * (3 * cosio2 - 1) / (rteosq * omeosq);
    double del = d1 / (ak * ak);
    const double adel = ak * (1 - del * del - del * (1.0 / 3.0 + 134 * del * del / 81));
    del = d1 / (adel * adel);
    s.m_noUnkozai = noKozai / (1 + del);
    const double ao = std::pow(Xke / s.m_noUnkozai, TwoThirds);
    s.m_semiMajorBase = ao;
    const double sinio = std::sin(s.m_inclo);
    const double po = ao * omeosq;
    const double con42 = 1 - 5 * cosio2;
    s.m_con41 = -con42 - cosio2 - cosio2;
    const double posq = po * po;
    // The perigee distance in Earth radii. The perigee altitude in km below is (rp - 1) ×
    // EarthRadius.
    const double rp = ao * (1 - s.m_ecco);

    // A set of 15.5 rev/day gives a period of roughly 93 minutes. The 225-minute limit lies near
    // 6.4 rev/day.
    const double period = TwoPi / s.m_noUnkozai;
    if (period >= DeepSpaceMinutes)
        return Failure(QStringLiteral("a deep-space orbit is not computed"),
                       QStringLiteral("its period is %1 min, %2 or more; only near-earth orbits are")
                           .arg(number(period, 1), number(DeepSpaceMinutes, 0)),
                       QString());

    // rp under 1 + 220/EarthRadius means a perigee altitude under 220 km. Such orbits skip the
    // d2..d4 and t3..t5 coefficients here, and in At they skip the omgcof and xmcof corrections.
    s.m_simple = rp < 220.0 / EarthRadius + 1;
    // The atmosphere's density above perigee, fitted by s and q0 below 156 km.
    double sfour = 78.0 / EarthRadius + 1;
    double qzms24 = std::pow((120.0 - 78.0) / EarthRadius, 4);
    const double perige = (rp - 1) * EarthRadius;
    // Below 98 km of perigee s is 20 km; from 98 to 156 km it is the perigee minus 78 km. For
    // example, a perigee of 120 km gives s = 42 km and a q0 - s of 78 km, both scaled to Earth
    // radii before use. Otherwise s stays at 78 km.
    if (perige < 156) {
        sfour = perige < 98 ? 20 : perige - 78;
        qzms24 = std::pow((120 - sfour) / EarthRadius, 4);
        sfour = sfour / EarthRadius + 1;
    }
    const double pinvsq = 1 / posq;
    // tsi is 1/(a - s) and eta is a·e·tsi. psisq takes the absolute value so that the 3.5 power
    // below gets a non-negative base.
    const double tsi = 1 / (ao - sfour);
    s.m_eta = ao * s.m_ecco * tsi;
    const double etasq = s.m_eta * s.m_eta;
    const double eeta = s.m_ecco * s.m_eta;
    const double psisq = std::abs(1 - etasq);
    const double coef = qzms24 * std::pow(tsi, 4);
    const double coef1 = coef / std::pow(psisq, 3.5);
    const double cc2 = coef1 * s.m_noUnkozai
        * (ao * (1 + 1.5 * etasq + eeta * (4 + etasq))
           + 0.375 * J2 * tsi / psisq * s.m_con41 * (8 + 3 * etasq * (8 + etasq)));
    // cc1 scales with B*. A set with B* zero therefore leaves cc1 at zero, and with it nodecf,
    // t2cof and every d and t coefficient: no drag decay at all.
    s.m_cc1 = s.m_bstar * cc2;
    double cc3 = 0;
    // Below an eccentricity of 1e-4, cc3 and xmcof stay zero, because both divide by the
    // eccentricity (eeta is e·eta).
    if (s.m_ecco > 1e-4)
        cc3 = -2 * coef * tsi * J3OverJ2 * s.m_noUnkozai * sinio / s.m_ecco;
    s.m_x1mth2 = 1 - cosio2;
    s.m_cc4 = 2 * s.m_noUnkozai * coef1 * ao * omeosq
        * (s.m_eta * (2 + 0.5 * etasq) + s.m_ecco * (0.5 + 2 * etasq)
           - J2 * tsi / (ao * psisq)
               * (-3 * s.m_con41 * (1 - 2 * eeta + etasq * (1.5 - 0.5 * eeta))
                  + 0.75 * s.m_x1mth2 * (2 * etasq - eeta * (1 + etasq)) * std::cos(2 * s.m_argpo)));
    s.m_cc5 = 2 * coef1 * ao * omeosq * (1 + 2.75 * (etasq + eeta) + eeta * etasq);

    // The secular rates of the mean anomaly, perigee and node.
    const double cosio4 = cosio2 * cosio2;
    const double temp1 = 1.5 * J2 * pinvsq * s.m_noUnkozai;
    const double temp2 = 0.5 * temp1 * J2 * pinvsq;
    const double temp3 = -0.46875 * J4 * pinvsq * pinvsq * s.m_noUnkozai;
    // The rates in radians per minute take J2 to second order, and J4 as well for the perigee and
    // the node. mdot starts from the un-Kozai mean motion.
    s.m_mdot = s.m_noUnkozai + 0.5 * temp1 * rteosq * s.m_con41
        + 0.0625 * temp2 * rteosq * (13 - 78 * cosio2 + 137 * cosio4);
    s.m_argpdot = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7 - 114 * cosio2 + 395 * cosio4)
        + temp3 * (3 - 36 * cosio2 + 49 * cosio4);
    const double xhdot1 = -temp1 * cosio;
    s.m_nodedot = xhdot1 + (0.5 * temp2 * (4 - 19 * cosio2) + 2 * temp3 * (3 - 7 * cosio2)) * cosio;
    s.m_omgcof = s.m_bstar * cc3 * std::cos(s.m_argpo);
    if (s.m_ecco > 1e-4)
        s.m_xmcof = -TwoThirds * coef * s.m_bstar / eeta;
    s.m_nodecf = 3.5 * omeosq * xhdot1 * s.m_cc1;
    s.m_t2cof = 1.5 * s.m_cc1;
    // Near an inclination of 180°, 1 + cosio goes to zero. The divisor is then held at Tiny
    // instead.
    s.m_xlcof = -0.25 * J3OverJ2 * sinio * (3 + 5 * cosio) / (std::abs(cosio + 1) > Tiny ? 1 + cosio : Tiny);
    s.m_aycof = -0.5 * J3OverJ2 * sinio;
    // delmo and sinmao are epoch values. At subtracts them so that its drag corrections are zero
    // at t = 0.
    s.m_delmo = std::pow(1 + s.m_eta * std::cos(s.m_mo), 3);
    s.m_sinmao = std::sin(s.m_mo);
    s.m_x7thm1 = 7 * cosio2 - 1;

    if (!s.m_simple) {
        const double cc1sq = s.m_cc1 * s.m_cc1;
        s.m_d2 = 4 * ao * tsi * cc1sq;
        const double temp = s.m_d2 * tsi * s.m_cc1 / 3;
        s.m_d3 = (17 * ao + sfour) * temp;
        s.m_d4 = 0.5 * temp * ao * tsi * (221 * ao + 31 * sfour) * s.m_cc1;
        s.m_t3cof = s.m_d2 + 2 * cc1sq;
        s.m_t4cof = 0.25 * (3 * s.m_d3 + s.m_cc1 * (12 * s.m_d2 + 10 * cc1sq));
        s.m_t5cof = 0.2 * (3 * s.m_d4 + 12 * s.m_cc1 * s.m_d3 + 6 * s.m_d2 * s.m_d2 + 15 * cc1sq * (2 * s.m_d2 + cc1sq));
    }

    // Propagating once to the epoch makes Create refuse a set that is already out of range there,
    // with the reason At gives.
    const Result<TemeState> atEpoch = s.At(0);
    if (!atEpoch)
        return atEpoch.failure();
    return s;
}

double Sgp4::period() const
{
    return TwoPi / m_noUnkozai;
}

Result<TemeState> Sgp4::At(double minutes) const
{
    const double t = minutes;
    // Every failure carries the offset in days; for example, 2880 minutes is reported as "2.00
    // days".
    const auto outOfRange = [minutes](const QString &what) {
        return Failure(what, QStringLiteral("%1 days from the set's epoch").arg(number(minutes / 1440, 2)), QString());
    };

    // Secular gravity and drag.
    const double xmdf = m_mo + m_mdot * t;
    const double argpdf = m_argpo + m_argpdot * t;
    const double nodedf = m_nodeo + m_nodedot * t;
    double argpm = argpdf;
    double mm = xmdf;
    const double t2 = t * t;
    // The node gains a t² drag term. tempa, tempe and templ are the drag factors for the
    // semi-major axis, the eccentricity and the mean longitude, and they are 1, 0 and 0 at t = 0.
    double nodem = nodedf + m_nodecf * t2;
    double tempa = 1 - m_cc1 * t;
    double tempe = m_bstar * m_cc4 * t;
    double templ = m_t2cof * t2;
    // Orbits that are not simple add the cubic and quartic drag terms. They also add the drag
    // corrections to the mean anomaly and the perigee, which cancel at the epoch through delmo and
    // sinmao.
    if (!m_simple) {
        const double delomg = m_omgcof * t;
        const double delmtemp = 1 + m_eta * std::cos(xmdf);
        const double delm = m_xmcof * (delmtemp * delmtemp * delmtemp - m_delmo);
        const double temp = delomg + delm;
        mm = xmdf + temp;
        argpm = argpdf - temp;
        const double t3 = t2 * t;
        const double t4 = t3 * t;
        tempa = tempa - m_d2 * t2 - m_d3 * t3 - m_d4 * t4;
        tempe = tempe + m_bstar * m_cc5 * (std::sin(mm) - m_sinmao);
        templ = templ + m_t3cof * t3 + t4 * (m_t4cof + t * m_t5cof);
    }
    double nm = m_noUnkozai;
    double em = m_ecco;
    const double inclm = m_inclo;
    if (nm <= 0)
        return outOfRange(QStringLiteral("the mean motion is no longer positive"));
    // The semi-major axis shrinks as tempa², and the mean motion is derived again from it by n =
    // Xke / a^1.5.
    const double am = m_semiMajorBase * tempa * tempa;
    nm = Xke / (am * std::sqrt(am));
    em = em - tempe;
    // The negations also catch NaN. An eccentricity down to -0.001 is tolerated and then raised to
    // 1e-6, so that the later terms stay defined.
    if (!(em < 1 && em >= -0.001) || !(am > 0))
        return outOfRange(QStringLiteral("the orbit has decayed: its eccentricity left 0..1"));
    if (em < 1e-6)
        em = 1e-6;
    mm = mm + m_noUnkozai * templ;
    double xlm = mm + argpm + nodem;
    // Each angle is reduced modulo 2π, and the mean anomaly is rebuilt from the reduced mean
    // longitude. std::fmod keeps the sign, so the values may be negative, which the trigonometry
    // below accepts.
    nodem = std::fmod(nodem, TwoPi);
    argpm = std::fmod(argpm, TwoPi);
    xlm = std::fmod(xlm, TwoPi);
    mm = std::fmod(xlm - argpm - nodem, TwoPi);

    // Long-period periodics.
    const double sinip = std::sin(inclm);
    const double cosip = std::cos(inclm);
    // axnl and aynl are the eccentricity vector's components relative to the node; aynl also
    // carries the J3 long-period term through aycof.
    const double axnl = em * std::cos(argpm);
    double temp = 1 / (am * (1 - em * em));
    const double aynl = em * std::sin(argpm) + temp * m_aycof;
    const double xl = mm + argpm + nodem + temp * m_xlcof * axnl;

    // Kepler's equation in the modified form, by Newton's method with its
    // step held to 0.95.
    const double u = std::fmod(xl - nodem, TwoPi);
    double eo1 = u;
    double tem5 = 9999.9;
    double sineo1 = 0;
    double coseo1 = 0;
    // The loop stops at a step under 1e-12 rad or after 10 iterations. The ±0.95 clamp keeps an
    // early step from overshooting when the answer lies far from the first guess u.
    for (int k = 0; std::abs(tem5) >= 1e-12 && k < 10; ++k) {
        sineo1 = std::sin(eo1);
        coseo1 = std::cos(eo1);
        tem5 = 1 - coseo1 * axnl - sineo1 * aynl;
        tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
        if (std::abs(tem5) >= 0.95)
            tem5 = tem5 > 0 ? 0.95 : -0.95;
        eo1 += tem5;
    }

    // Short-period periodics.
    const double ecose = axnl * coseo1 + aynl * sineo1;
    const double esine = axnl * sineo1 - aynl * coseo1;
    const double el2 = axnl * axnl + aynl * aynl;
    const double pl = am * (1 - el2);
    // Written as a negation so that a NaN value also fails.
    if (!(pl >= 0))
        return outOfRange(QStringLiteral("the orbit has decayed: its semi-latus rectum is negative"));
    const double rl = am * (1 - ecose);
    const double rdotl = std::sqrt(am) * esine / rl;
    const double rvdotl = std::sqrt(pl) / rl;
    const double betal = std::sqrt(1 - el2);
    temp = esine / (1 + betal);
    const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
    const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
    // su is the argument of latitude. sin2u and cos2u come from double-angle identities, so no
    // further trigonometric calls are needed.
    double su = std::atan2(sinu, cosu);
    const double sin2u = (cosu + cosu) * sinu;
    const double cos2u = 1 - 2 * sinu * sinu;
    temp = 1 / pl;
    const double temp1 = 0.5 * J2 * temp;
    const double temp2 = temp1 * temp;
    // mrt is the radius in Earth radii with the short-period J2 terms. A value under 1 is below
    // the surface and fails at the check further down.
    const double mrt = rl * (1 - 1.5 * temp2 * betal * m_con41) + 0.5 * temp1 * m_x1mth2 * cos2u;
    su = su - 0.25 * temp2 * m_x7thm1 * sin2u;
    const double xnode = nodem + 1.5 * temp2 * cosip * sin2u;
    const double xinc = inclm + 1.5 * temp2 * cosip * sinip * cos2u;
    const double mvt = rdotl - nm * temp1 * m_x1mth2 * sin2u / Xke;
    const double rvdot = rvdotl + nm * temp1 * (m_x1mth2 * cos2u + 1.5 * m_con41) / Xke;
    if (mrt < 1)
        return outOfRange(QStringLiteral("the orbit has decayed: the satellite is below the Earth's surface"));

    // Orientation vectors, then position and velocity.
    const double sinsu = std::sin(su);
    const double cossu = std::cos(su);
    const double snod = std::sin(xnode);
    const double cnod = std::cos(xnode);
    const double sini = std::sin(xinc);
    const double cosi = std::cos(xinc);
    const double xmx = -snod * cosi;
    const double xmy = cnod * cosi;
    const Vector3 uv = {xmx * sinsu + cnod * cossu, xmy * sinsu + snod * cossu, sini * sinsu};
    const Vector3 vv = {xmx * cossu - cnod * sinsu, xmy * cossu - snod * sinsu, sini * cossu};
    // Velocities come out in Earth radii per Xke time unit. EarthRadius × Xke / 60 converts them
    // to km/s.
    const double kmPerSecond = EarthRadius * Xke / 60;
    TemeState state;
    for (size_t i = 0; i < 3; ++i) {
        state.position[i] = mrt * uv[i] * EarthRadius;
        state.velocity[i] = (mvt * uv[i] + rvdot * vv[i]) * kmPerSecond;
    }
    // A component that is not finite is reported as a failure instead of being returned as NaN.
    for (size_t i = 0; i < 3; ++i) {
        if (!std::isfinite(state.position[i]) || !std::isfinite(state.velocity[i]))
            return outOfRange(QStringLiteral("the model gives no position"));
    }
    return state;
}
