#include "area/Displacement.h"
#include "geo/Angles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#if NAVOREL_HAVE_QUADMATH
#include <quadmath.h>
#endif

namespace navorel {
namespace {

using displacement::FastSinCos;
using displacement::ScreenedProduct;
using displacement::TSinCos;

// Bit-for-bit equality (tells -0 from +0).
bool Same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The bearing of a contour point as the placement forms it, in radians.
Extended Bearing(Extended headingDeg, double angleDeg, std::int16_t northDeg) {
    const Extended betaDeg = headingDeg - angleDeg + northDeg;
    return betaDeg * DegToRad;
}

// Counts the arguments where a fast displacement differs from the library's.
struct TComparison {
    long points = 0, mismatches = 0;
    void Check(double radius, Extended beta) {
        Compare(radius, beta, PlacedDisplacement(radius, beta), "point by point");
    }
    void Check(double radius, Extended headingDeg, double angleDeg, std::int16_t northDeg) {
        const Extended beta = Bearing(headingDeg, angleDeg, northDeg);
        Compare(radius, beta, PlacedDisplacement(radius, beta), "point by point");
    }
    void Compare(double radius, Extended beta, TDisplacement fast, const char *route) {
        const TDisplacement lib = LibraryDisplacement(radius, beta);
        ++points;
        if (!Same(fast.dx, lib.dx) || !Same(fast.dy, lib.dy)) {
            if (++mismatches <= 5)
                ADD_FAILURE() << route << ", radius " << std::hexfloat << radius << " bearing "
                              << static_cast<long double>(beta) << ": dx " << fast.dx << " against "
                              << lib.dx << ", dy " << fast.dy << " against " << lib.dy;
        }
    }
};

// Headings and contour angles of a run, north orientations up to +-32768 degrees, radii
// of hull points and beyond; several millions of placed points per range.
TEST(PlacedDisplacement, EqualsTheLibraryRouteOverTheBearingsOfARun) {
    struct Range {
        const char *name;
        double northMax;
        double radiusMax;
    } ranges[] = {
        {"headings and contour angles", 0, 300},
        {"north orientations up to 32768 degrees", 32768, 300},
        {"radii up to 5 km", 360, 5000},
    };
    std::mt19937_64 random(17);
    for (const Range &r : ranges) {
        std::uniform_real_distribution<double> heading(0, 360), angle(-90, 90),
            radius(0, r.radiusMax);
        std::uniform_int_distribution<int> north(static_cast<int>(-r.northMax),
                                                 static_cast<int>(r.northMax));
        TComparison c;
        for (int i = 0; i < 3'000'000; ++i) {
            // Headings with the decimals of a track file, and arbitrary ones.
            Extended h = heading(random);
            if (i % 2 == 0)
                h = std::nearbyint(h * 100) / 100;
            const auto n = static_cast<std::int16_t>(north(random));
            c.Check(radius(random), h, angle(random), n);
        }
        EXPECT_EQ(c.mismatches, 0) << r.name << ", of " << c.points;
    }
    // Bearings next to a grid axis, where one displacement is nearly zero: headings a little
    // off a multiple of 90 degrees from the contour angle.
    std::uniform_real_distribution<double> angle(-90, 90), radius(0, 300);
    TComparison c;
    for (int i = 0; i < 1'000'000; ++i) {
        const double a = angle(random);
        // Also none: then the bearing is the extended number nearest a multiple of pi/2,
        // whose sine or cosine is below 2u.
        const Extended offset = i % 16 == 0 ? 0 : (i % 2 ? 1 : -1) * std::pow(10.0L, -(i % 15));
        // Every seventh a zero radius: the zero's sign is the sine's.
        const double r = i % 7 == 0 ? 0.0 : radius(random);
        c.Check(r, 90 * (i % 5) + a + offset, a, static_cast<std::int16_t>(i % 3 * 90));
    }
    EXPECT_EQ(c.mismatches, 0) << "next to the grid axes, of " << c.points;
}

// Products of the library's sine and cosine that lie within a few extended ulps of a
// rounding boundary of the doubles (and on it: ties), where the screening must hand the
// point to the library.
TEST(PlacedDisplacement, EqualsTheLibraryRouteNextToRoundingBoundaries) {
    std::mt19937_64 random(4);
    std::uniform_real_distribution<double> heading(0, 360), angle(-90, 90);
    std::uniform_int_distribution<int> north(-32768, 32767);
    const double radii[] = {1, 0.5, 3, 7.25, 100, 257.5, 0x1.fffffffffffffp+7};
    TComparison c;
    long near = 0, ties = 0;
    for (int i = 0; i < 4'000'000; ++i) {
        const Extended h = heading(random);
        const double a = angle(random);
        const auto n = static_cast<std::int16_t>(i % 5 == 0 ? north(random) : 0);
        const double r = radii[i % std::size(radii)];
        const Extended beta = Bearing(h, a, n);
        TSinCos sc;
        const bool fast = FastSinCos(beta, sc);
        const Extended products[] = {r * std::sin(beta), r * std::cos(beta)};
        const Extended fastValues[] = {sc.sin, sc.cos};
        bool checked = false;
        for (int k = 0; k < 2; ++k) {
            // The 11 bits of the extended product below the double's last bit: 1024 is a
            // midpoint between two doubles.
            int exp = 0;
            const auto mantissa = static_cast<std::uint64_t>(
                std::ldexp(std::frexp(std::fabs(products[k]), &exp), 64));
            const int below = static_cast<int>(mantissa & 0x7ff);
            if (std::abs(below - 1024) > 40)
                continue;
            ++near;
            if (!checked)
                c.Check(r, h, a, n);
            checked = true;
            double out = 0;
            if (below == 1024) {
                ++ties;
                EXPECT_FALSE(fast && ScreenedProduct(r, fastValues[k], out))
                    << "a tie passed the screening";
            }
        }
    }
    EXPECT_GT(near, 120'000);
    EXPECT_GT(ties, 2'000);
    EXPECT_EQ(c.mismatches, 0) << "of " << c.points;
}

// The arguments the fast route leaves to the library give the library's values and its
// floating-point flags.
TEST(PlacedDisplacement, LeavesUnusualArgumentsToTheLibrary) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        double radius;
        Extended beta;
    } cases[] = {
        {"zero bearing", 12.5, 0.0L},
        {"negative zero bearing", 12.5, -0.0L},
        {"tiny bearing", 12.5, 0x1p-40L},
        {"bearing next to pi", 3, 3.14159265358979323851L},
        {"bearing next to 2 pi", 3, 6.28318530717958647703L},
        {"bearing beyond the reduction", 40, 1e6L},
        {"huge bearing", 40, 1e300L},
        {"zero radius", 0, 1.25L},
        {"negative zero radius", -0.0, 4.0L},
        {"negative radius", -17.5, 2.0L},
        {"subnormal radius", 0x1p-1060, 2.5L},
        {"huge radius", 0x1p1020, 0.7L},
        {"largest radius", std::numeric_limits<double>::max(), 1.5707963267948966192L},
        {"infinite radius", inf, 0.5L},
        {"not-a-number radius", nan, 0.5L},
        {"infinite bearing", 1, static_cast<Extended>(inf)},
        {"not-a-number bearing", 1, static_cast<Extended>(nan)},
    };
    constexpr int flags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;
    for (const Case &c : cases) {
        std::feclearexcept(FE_ALL_EXCEPT);
        const TDisplacement lib = LibraryDisplacement(c.radius, c.beta);
        const int libFlags = std::fetestexcept(flags);
        std::feclearexcept(FE_ALL_EXCEPT);
        const TDisplacement fast = PlacedDisplacement(c.radius, c.beta);
        const int fastFlags = std::fetestexcept(flags);
        const bool same = (Same(fast.dx, lib.dx) || (std::isnan(fast.dx) && std::isnan(lib.dx))) &&
                          (Same(fast.dy, lib.dy) || (std::isnan(fast.dy) && std::isnan(lib.dy)));
        EXPECT_TRUE(same) << c.name << std::hexfloat << ": " << fast.dx << " " << fast.dy
                          << " against " << lib.dx << " " << lib.dy;
        EXPECT_EQ(fastFlags, libFlags) << c.name;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

#if NAVOREL_HAVE_QUADMATH
// The error bounds the screening rests on, against a 113-bit sine and cosine: the route
// here within OwnError u, the library within LibraryError u (relative), with the largest
// errors met shown.
TEST(PlacedDisplacement, SineAndCosineWithinTheirBounds) {
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> heading(0, 360), angle(-90, 90);
    std::uniform_int_distribution<int> north(-32768, 32767);
    double ownMax = 0, libMax = 0;
    long taken = 0;
    auto relative = [](Extended v, __float128 exact) {
        return static_cast<double>(fabsq(static_cast<__float128>(v) - exact) / fabsq(exact) *
                                   static_cast<__float128>(0x1p64L));
    };
    for (int i = 0; i < 2'000'000; ++i) {
        const auto n = static_cast<std::int16_t>(i % 3 == 0 ? north(random) : 0);
        const Extended beta = Bearing(heading(random), angle(random), n);
        const __float128 q = static_cast<__float128>(beta);
        const __float128 exactSin = sinq(q), exactCos = cosq(q);
        libMax = std::max(
            {libMax, relative(std::sin(beta), exactSin), relative(std::cos(beta), exactCos)});
        TSinCos sc;
        if (!FastSinCos(beta, sc))
            continue;
        ++taken;
        ownMax = std::max({ownMax, relative(sc.sin, exactSin), relative(sc.cos, exactCos)});
    }
    EXPECT_GT(taken, 1'990'000);
    EXPECT_LE(ownMax, static_cast<double>(displacement::OwnError));
    EXPECT_LE(libMax, static_cast<double>(displacement::LibraryError));
    RecordProperty("own_error_u", std::to_string(ownMax));
    RecordProperty("library_error_u", std::to_string(libMax));
}
#endif

} // namespace
} // namespace navorel
