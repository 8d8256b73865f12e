#include "area/ContourRotation.h"
#include "geo/Angles.h"
#include "state/FloatingPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#if NAVOREL_HAVE_QUADMATH
#include <quadmath.h>
#endif

namespace navorel {
namespace {

using rotation::HasAvx2Fma;

bool Same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool SameOrBothNan(double a, double b) { return Same(a, b) || (std::isnan(a) && std::isnan(b)); }

// The routes to compare: the vector one (where the processor has it) and the scalar one.
std::vector<bool> Routes() {
    if (HasAvx2Fma())
        return {true, false};
    return {false};
}

// Places contours at records and counts the displacements that differ from the library's.
struct TComparison {
    bool vector = true;
    long points = 0, mismatches = 0;
    void Check(const std::vector<TContourPoint> &contour, Extended headingDeg,
               std::int16_t northDeg) {
        std::vector<double> dx(contour.size()), dy(contour.size());
        RotatedDisplacements(contour.data(), contour.size(), headingDeg, northDeg, dx.data(),
                             dy.data(), vector);
        for (std::size_t i = 0; i < contour.size(); ++i) {
            const Extended betaDeg = headingDeg - contour[i].angle + northDeg;
            const TDisplacement lib = LibraryDisplacement(contour[i].radius, betaDeg * DegToRad);
            ++points;
            if (SameOrBothNan(dx[i], lib.dx) && SameOrBothNan(dy[i], lib.dy))
                continue;
            if (++mismatches <= 5)
                ADD_FAILURE() << (vector ? "vector" : "scalar") << std::hexfloat << " radius "
                              << contour[i].radius << " angle " << contour[i].angle << " heading "
                              << static_cast<long double>(headingDeg) << " north " << northDeg
                              << ": dx " << dx[i] << " against " << lib.dx << ", dy " << dy[i]
                              << " against " << lib.dy;
        }
    }
};

// Headings 0..360 degrees (with a track file's decimals, and arbitrary), north orientations
// up to +-32768 degrees, contour angles all round, radii of hulls and beyond; contours of
// every length (the groups of four and the rest), made anew every 40 records.
TEST(RotatedDisplacements, EqualTheLibraryRouteOverTheBearingsOfARun) {
    struct Range {
        const char *name;
        int northMax;
        double radiusMax;
        long records;
    } ranges[] = {
        {"headings and contour angles", 0, 300, 48'000},
        {"north orientations up to 32768 degrees", 32768, 300, 32'000},
        {"radii up to 5 km", 360, 5000, 16'000},
    };
    std::mt19937_64 random(23);
    for (const bool vector : Routes()) {
        for (const Range &r : ranges) {
            std::uniform_real_distribution<double> heading(0, 360), angle(-180, 180),
                radius(0, r.radiusMax);
            std::uniform_int_distribution<int> north(-r.northMax, r.northMax), size(1, 500);
            TComparison c;
            c.vector = vector;
            std::vector<TContourPoint> contour;
            // The scalar route checks a quarter as many.
            const long records = vector ? r.records : r.records / 4;
            for (long k = 0; k < records; ++k) {
                if (k % 40 == 0) {
                    contour.resize(static_cast<std::size_t>(size(random)));
                    for (TContourPoint &p : contour)
                        p = {0, 0, radius(random), angle(random)};
                }
                Extended h = heading(random);
                if (k % 2 == 0)
                    h = std::nearbyint(h * 100) / 100;
                c.Check(contour, h, static_cast<std::int16_t>(north(random)));
            }
            EXPECT_EQ(c.mismatches, 0) << r.name << ", of " << c.points;
            RecordProperty(std::string(vector ? "vector " : "scalar ") + r.name,
                           std::to_string(c.points));
        }
    }
}

// Bearings next to a grid axis, where one displacement is nearly zero: contour angles a
// multiple of 90 degrees off the heading, exactly or by a little, and zero radii.
TEST(RotatedDisplacements, EqualTheLibraryRouteNextToTheGridAxes) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> heading(0, 360), radius(0, 300);
    for (const bool vector : Routes()) {
        TComparison c;
        c.vector = vector;
        std::vector<TContourPoint> contour(64);
        for (int k = 0; k < 20'000; ++k) {
            const double h = heading(random);
            const auto n = static_cast<std::int16_t>(k % 3 * 90 - 90);
            for (std::size_t i = 0; i < contour.size(); ++i) {
                const double offset =
                    i % 16 == 0 ? 0 : (i % 2 ? 1 : -1) * std::pow(10.0, -static_cast<int>(i % 15));
                const double a =
                    std::fmod(h + n + 90.0 * static_cast<double>(i % 4) + offset, 360.0) - 180;
                contour[i] = {0, 0, i % 7 == 0 ? 0.0 : radius(random), a};
            }
            c.Check(contour, h, n);
        }
        EXPECT_EQ(c.mismatches, 0) << (vector ? "vector" : "scalar") << ", of " << c.points;
    }
}

// Products of the library's sine and cosine on or within a few extended ulps of a midpoint
// between two doubles: the screening must leave every one of them to the library, and the
// ties (exactly on a midpoint) must not pass it.
TEST(RotatedDisplacements, EqualTheLibraryRouteNextToRoundingBoundaries) {
    std::mt19937_64 random(8);
    std::uniform_real_distribution<double> heading(0, 360), angle(-180, 180);
    std::uniform_int_distribution<int> north(-32768, 32767);
    const double radii[] = {1, 0.5, 3, 7.25, 100, 257.5, 0x1.fffffffffffffp+7};
    // Low 11 bits of the extended product below the double's last bit: 1024 is a midpoint.
    auto below = [](Extended p) {
        int exp = 0;
        const auto mantissa =
            static_cast<std::uint64_t>(std::ldexp(std::frexp(std::fabs(p), &exp), 64));
        return static_cast<int>(mantissa & 0x7ff);
    };
    for (const bool vector : Routes()) {
        TComparison c;
        c.vector = vector;
        std::vector<TContourPoint> near;
        long ties = 0;
        for (int k = 0; k < 6'000'000 && near.size() < 200'000; ++k) {
            const Extended h = std::nearbyint(heading(random) * 100) / 100;
            const auto n = static_cast<std::int16_t>(k % 5 == 0 ? north(random) : 0);
            const TContourPoint p{0, 0, radii[k % std::size(radii)], angle(random)};
            const Extended beta = (h - p.angle + n) * DegToRad;
            const int bx = below(p.radius * std::sin(beta)), by = below(p.radius * std::cos(beta));
            if (std::abs(bx - 1024) > 40 && std::abs(by - 1024) > 40)
                continue;
            ties += (bx == 1024) + (by == 1024);
            // Each near point alone at its record, and with three others of the same record.
            c.Check({p}, h, n);
            c.Check({p, p, {0, 0, 2, 10}, p}, h, n);
            near.push_back(p);
        }
        EXPECT_GT(near.size(), 150'000u);
        EXPECT_GT(ties, 2'000);
        EXPECT_EQ(c.mismatches, 0) << (vector ? "vector" : "scalar") << ", of " << c.points;
    }
}

// Ties at the kernel: a product exactly on a midpoint between two doubles is marked unsure.
TEST(RotatedDisplacements, MarksTiesUnsure) {
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> heading(0, 360), angle(-180, 180);
    long ties = 0;
    for (int k = 0; k < 3'000'000 && ties < 500; ++k) {
        const Extended h = heading(random);
        const TContourPoint p{0, 0, 0x1.8p+3, angle(random)};
        const Extended beta = (h - p.angle) * DegToRad;
        // A radius of 12 keeps the product's low bits those of the sine's times 3.
        const Extended products[] = {p.radius * std::sin(beta), p.radius * std::cos(beta)};
        for (int axis = 0; axis < 2; ++axis) {
            const Extended q = products[axis];
            if (static_cast<Extended>(static_cast<double>(q)) == q)
                continue;
            const double lo = std::nextafter(static_cast<double>(q), -INFINITY);
            const double hi = std::nextafter(static_cast<double>(q), INFINITY);
            const Extended mid1 = (static_cast<Extended>(lo) + static_cast<double>(q)) / 2;
            const Extended mid2 = (static_cast<Extended>(hi) + static_cast<double>(q)) / 2;
            if (q != mid1 && q != mid2)
                continue;
            ++ties;
            rotation::TRotatedContour contour{};
            const TContourPoint four[] = {p, p, p, p};
            rotation::UpdateRotatedContour(contour, four, 4);
            const rotation::TRecordRotation turn = rotation::RecordRotation(h, 0);
            ASSERT_TRUE(turn.ok);
            double c[4], dx[4], dy[4];
            for (double &ci : c)
                ci = static_cast<double>(beta - (turn.turn + contour.turn[0]));
            for (const bool vector : Routes()) {
                std::uint8_t unsure = 0;
                if (vector)
                    rotation::RotateContourAvx2(contour, turn, c, 4, dx, dy, &unsure);
                else
                    rotation::RotateContourScalar(contour, turn, c, 4, dx, dy, &unsure);
                EXPECT_EQ(unsure >> (4 * axis) & 15, 15) << "a tie passed the screening";
            }
        }
    }
    EXPECT_GT(ties, 100);
}

// Arguments the rotation does not take go point by point to the route that ends in the
// library: the same doubles (or not-a-number) and the same fault flags as the library's
// placement.
TEST(RotatedDisplacements, LeaveUnusualArgumentsToTheLibraryWithItsFlags) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<TContourPoint> unusual = {
        {0, 0, 0, 30},        {0, 0, -0.0, 200},     {0, 0, -17.5, 45}, {0, 0, 0x1p-1060, 12},
        {0, 0, 0x1p-600, 12}, {0, 0, 0x1p600, 80},   {0, 0, 1e308, 33}, {0, 0, inf, 10},
        {0, 0, nan, 10},      {0, 0, 10, inf},       {0, 0, 10, -inf},  {0, 0, 10, nan},
        {0, 0, 10, 360},      {0, 0, 10, -720.5},    {0, 0, 10, 1e300}, {0, 0, 10, 0},
        {0, 0, 10, -0.0},     {0, 0, 10, 0x1p-1070}, {0, 0, 10, 90},    {0, 0, 10, 180},
        {0, 0, 12.5, 7.125},
    };
    struct Record {
        const char *name;
        Extended heading;
        std::int16_t north;
    } records[] = {
        {"ordinary record", 123.45L, 0},
        {"north orientation", 359.99L, -32768},
        {"heading 0", 0, 0},
        {"turn past the rotation's range", 60000, 0},
        {"infinite heading", static_cast<Extended>(inf), 0},
        {"not-a-number heading", static_cast<Extended>(nan), 7},
        {"huge extended heading", 1e4000L, 0},
    };
    for (const bool vector : Routes()) {
        for (const Record &r : records) {
            std::vector<double> dx(unusual.size()), dy(unusual.size());
            std::feclearexcept(FE_ALL_EXCEPT);
            RotatedDisplacements(unusual.data(), unusual.size(), r.heading, r.north, dx.data(),
                                 dy.data(), vector);
            const int flags = std::fetestexcept(RunFaultFlags);
            int libFlags = 0;
            for (std::size_t i = 0; i < unusual.size(); ++i) {
                std::feclearexcept(FE_ALL_EXCEPT);
                const Extended betaDeg = r.heading - unusual[i].angle + r.north;
                const TDisplacement lib =
                    LibraryDisplacement(unusual[i].radius, betaDeg * DegToRad);
                libFlags |= std::fetestexcept(RunFaultFlags);
                EXPECT_TRUE(SameOrBothNan(dx[i], lib.dx) && SameOrBothNan(dy[i], lib.dy))
                    << r.name << ", point " << i << std::hexfloat << ": " << dx[i] << " " << dy[i]
                    << " against " << lib.dx << " " << lib.dy;
            }
            EXPECT_EQ(flags, libFlags) << r.name << (vector ? " (vector)" : " (scalar)");
        }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

// A placed point is the record's position plus each displacement in extended precision,
// rounded to a double, as point by point.
TEST(RotatedDisplacements, PlacedPointsAddTheDisplacementsToThePosition) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> angle(-180, 180), radius(0, 300);
    std::vector<TContourPoint> contour(37);
    for (TContourPoint &p : contour)
        p = {0, 0, radius(random), angle(random)};
    const TTrackRecord record{0, 47.25L, 408568.4343L, 6043210.5127L};
    std::vector<TPoint> placed(contour.size());
    PlaceRotatedContour(contour.data(), contour.size(), record, -12, placed.data());
    for (std::size_t i = 0; i < contour.size(); ++i) {
        const Extended betaDeg = record.Heading - contour[i].angle + -12;
        const TDisplacement d = LibraryDisplacement(contour[i].radius, betaDeg * DegToRad);
        EXPECT_TRUE(Same(placed[i].x, static_cast<double>(record.Easting + d.dx))) << i;
        EXPECT_TRUE(Same(placed[i].y, static_cast<double>(record.Northing + d.dy))) << i;
    }
}

#if NAVOREL_HAVE_QUADMATH
// The double-double sine and cosine within their stated 2^-98, against a 113-bit sine and
// cosine, over the turns of records and contour points (multiples of 2^-41 below 1024 in
// magnitude) and next to multiples of pi/2.
TEST(RotatedDisplacements, DoubleDoubleSineAndCosineWithinTheirBound) {
    std::mt19937_64 random(13);
    std::uniform_real_distribution<double> turn(-1000, 1000);
    std::uniform_int_distribution<int> quarter(-636, 636);
    double worst = 0;
    auto error = [](rotation::TDoubleDouble v, __float128 exact) {
        const __float128 sum = static_cast<__float128>(v.hi) + static_cast<__float128>(v.lo);
        return static_cast<double>(fabsq(sum - exact) * static_cast<__float128>(0x1p98));
    };
    for (int i = 0; i < 400'000; ++i) {
        double x = rotation::OnGrid(turn(random));
        if (i % 4 == 0) // next to a multiple of pi/2
            x = rotation::OnGrid(static_cast<double>(quarter(random) * 1.5707963267948966)) +
                (i % 8 - 4) * 0x1p-41;
        const rotation::TDoubleDoubleSinCos sc = rotation::DoubleDoubleSinCos(x);
        const __float128 q = x;
        worst = std::max({worst, error(sc.sin, sinq(q)), error(sc.cos, cosq(q))});
    }
    EXPECT_LE(worst, 1.0) << "in units of 2^-98";
    RecordProperty("double_double_error_2^-98", std::to_string(worst));
}
#endif

} // namespace
} // namespace navorel
