/*
 * Computes the angle between true north and grid north for a position, in degrees, by a closed
 * formula on a conformal sphere followed by a series correction for the ellipsoid.
 * GridConvergenceDeg picks the central meridian from the longitude and hands both to
 * MeridianConvergenceDeg, which can also be called with another meridian. The series coefficients
 * depend only on the ellipsoid, so they are built once and shared by later calls.
 */
#include "geo/GridConvergence.h"

#include "geo/Angles.h"
#include "geo/UTMLaLo.h"

#include <cfenv>
#include <cmath>

namespace navorel {

namespace {

constexpr int SeriesOrder = 6;

struct KruegerSeries {
    Extended E;                      // first eccentricity
    // Indexed from 1 so that the subscript equals j in the sum.
    Extended Alpha[SeriesOrder + 1]; // alpha_1 .. alpha_6, [0] unused
};

// The coefficients alpha_j of the series from conformal to rectifying coordinates, as
// polynomials in the third flattening n = (a - b) / (a + b).
KruegerSeries MakeSeries() {
    const TEllipsoid &wgs84 = EllipsoidTable[WGS84];
    const Extended a = wgs84.EquatorialRadius;
    const Extended b = wgs84.PolarRadius;
    const Extended f = (a - b) / a;
    const Extended n = (a - b) / (a + b);
    const Extended n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
    KruegerSeries s{};
    s.E = std::sqrt(f * (2 - f));
    s.Alpha[1] =
        n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180 - 127 * n5 / 288 + 7891 * n6 / 37800;
    s.Alpha[2] =
        13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440 + 281 * n5 / 630 - 1983433 * n6 / 1935360;
    s.Alpha[3] = 61 * n3 / 240 - 103 * n4 / 140 + 15061 * n5 / 26880 + 167603 * n6 / 181440;
    s.Alpha[4] = 49561 * n4 / 161280 - 179 * n5 / 168 + 6601661 * n6 / 7257600;
    s.Alpha[5] = 34729 * n5 / 80640 - 3418889 * n6 / 1995840;
    s.Alpha[6] = 212378941 * n6 / 319334400;
    return s;
}

const KruegerSeries &Series() {
    // Built at the first call; the language guarantees a single initialisation even when several
    // threads arrive together.
    static const KruegerSeries series = MakeSeries();
    return series;
}

// The longitude difference brought into [-180, 180).
Extended LongitudeDifferenceDeg(Extended longitudeDeg, Extended centralMeridianDeg) {
    // fmod keeps the sign of its first operand and stays within one turn, so a single correction
    // is enough: 179 against -177 gives 356, then -4.
    Extended d = std::fmod(longitudeDeg - centralMeridianDeg, 360.0L);
    if (d < -180)
        d += 360;
    else if (d >= 180)
        d -= 360;
    return d;
}

} // namespace

Extended MeridianConvergenceDeg(Extended latitudeDeg, Extended longitudeDeg,
                                Extended centralMeridianDeg) {
    const KruegerSeries &s = Series();
    const Extended phi = latitudeDeg * DegToRad;
    const Extended lambda = LongitudeDifferenceDeg(longitudeDeg, centralMeridianDeg) * DegToRad;
    // Conformal latitude as tau' = tan(chi), from tau = tan(phi).
    const Extended tau = std::tan(phi);
    // Carries the effect of the eccentricity; with E at zero sigma would vanish and tauPrime would
    // equal tau.
    const Extended sigma = std::sinh(s.E * std::atanh(s.E * std::sin(phi)));
    const Extended tauPrime = tau * std::sqrt(1 + sigma * sigma) - sigma * std::sqrt(1 + tau * tau);
    // Gauss-Schreiber coordinates on the conformal sphere and their convergence.
    const Extended cosLambda = std::cos(lambda);
    const Extended sinLambda = std::sin(lambda);
    const Extended xiPrime = std::atan2(tauPrime, cosLambda);
    const Extended etaPrime = std::asinh(sinLambda / std::hypot(tauPrime, cosLambda));
    const Extended gammaPrime =
        std::atan2(sinLambda * tauPrime, cosLambda * std::sqrt(1 + tauPrime * tauPrime));
    // The series turns directions by the argument of its derivative, p - i q.
    Extended p = 1;
    Extended q = 0;
    for (int j = 1; j <= SeriesOrder; ++j) {
        const Extended twoJ = 2 * j;
        p += twoJ * s.Alpha[j] * std::cos(twoJ * xiPrime) * std::cosh(twoJ * etaPrime);
        q += twoJ * s.Alpha[j] * std::sin(twoJ * xiPrime) * std::sinh(twoJ * etaPrime);
    }
    return (gammaPrime + std::atan2(q, p)) / DegToRad;
}

Extended GridCentralMeridianDeg(Extended longitudeDeg) {
    if (longitudeDeg > -6 && longitudeDeg <= 0)
        return -3;
    // Needs its own case: the division below truncates to 0 steps here, which would yield -3 for a
    // longitude of 5.
    if (longitudeDeg > 0 && longitudeDeg < 6)
        return 3;
    // Truncation is toward zero, so 13 gives 2 steps and 15, and -13 gives -15. A longitude of 180
    // gives 183, which is harmless because the difference is later reduced by whole turns, to -3.
    const Extended steps = std::trunc(longitudeDeg / 6);
    return steps > 0 ? 6 * steps + 3 : 6 * steps - 3;
}

Extended GridConvergenceDeg(Extended latitudeDeg, Extended longitudeDeg) {
    return MeridianConvergenceDeg(latitudeDeg, longitudeDeg, GridCentralMeridianDeg(longitudeDeg));
}

} // namespace navorel
