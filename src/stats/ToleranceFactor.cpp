#include "stats/ToleranceFactor.h"

#include "geo/Angles.h"

#include <cmath>
#include <limits>

namespace navorel {

namespace {

constexpr Extended Sqrt2 = 1.41421356237309504880168872420969808L;

// Gauss-Legendre rule of 16 points on [-1, 1].
constexpr int RuleOrder = 16;
// The integration variable u runs over [0, Panels], one rule per unit interval.
constexpr int Panels = 12;
constexpr int Points = RuleOrder * Panels;

struct GaussLegendreRule {
    Extended Node[RuleOrder];
    Extended Weight[RuleOrder];
};

// The nodes are the roots of the Legendre polynomial P16, found by Newton's method from
// the asymptotic first guess cos(pi (i + 3/4) / (N + 1/2)); the weights are
// 2 / ((1 - x^2) P16'(x)^2).
GaussLegendreRule MakeRule() {
    GaussLegendreRule rule{};
    for (int i = 0; i < RuleOrder; ++i) {
        Extended x = std::cos(Pi * (i + 0.75L) / (RuleOrder + 0.5L));
        Extended derivative = 0;
        for (int iteration = 0; iteration < 100; ++iteration) {
            Extended p1 = 1;
            Extended p2 = 0;
            for (int j = 1; j <= RuleOrder; ++j) {
                const Extended p3 = p2;
                p2 = p1;
                p1 = ((2 * j - 1) * x * p2 - (j - 1) * p3) / j;
            }
            derivative = RuleOrder * (x * p1 - p2) / (x * x - 1);
            const Extended previous = x;
            x = previous - p1 / derivative;
            if (std::fabs(x - previous) <= 4 * std::numeric_limits<Extended>::epsilon())
                break;
        }
        rule.Node[i] = x;
        rule.Weight[i] = 2 / ((1 - x * x) * derivative * derivative);
    }
    return rule;
}

const GaussLegendreRule &Rule() {
    static const GaussLegendreRule rule = MakeRule();
    return rule;
}

Extended NormalDensityOf(Extended x) { return std::exp(-x * x / 2) / std::sqrt(2 * Pi); }

// The half-width r >= 0 of the interval around z that holds the normal probability
// `coverage`: the root of Phi(z + r) - Phi(z - r) = coverage, written with the two tails,
// Q(r + z) + Q(r - z) = 1 - coverage, so that coverages near 1 keep their digits. The tail
// sum falls from 1 at r = 0; Newton steps that leave the bracket are replaced by bisection.
Extended HalfWidth(Extended z, Extended coverage) {
    const Extended tail = 1 - coverage;
    Extended low = 0;
    Extended high = z + 40;
    Extended r = z + 1;
    for (int iteration = 0; iteration < 400; ++iteration) {
        const Extended f = std::erfc((r + z) / Sqrt2) / 2 + std::erfc((r - z) / Sqrt2) / 2 - tail;
        if (f > 0)
            low = r;
        else
            high = r;
        const Extended slope = -(NormalDensityOf(r + z) + NormalDensityOf(r - z));
        Extended next = slope < 0 ? r - f / slope : (low + high) / 2;
        if (!(next > low && next < high))
            next = (low + high) / 2;
        if (std::fabs(next - r) <= 4 * std::numeric_limits<Extended>::epsilon() * next ||
            high - low <= 4 * std::numeric_limits<Extended>::epsilon() * high)
            return next;
        r = next;
    }
    return r;
}

// The quadrature of the confidence integral for one sample size and coverage: weight and
// squared half-width at every point. The factor k enters only through Q(v r^2 / k^2).
struct ConfidenceIntegral {
    Extended DegreesOfFreedom;
    Extended Weight[Points];
    Extended HalfWidthSquared[Points];

    ConfidenceIntegral(int n, Extended coverage) : DegreesOfFreedom(n - 1) {
        const GaussLegendreRule &rule = Rule();
        const Extended rootN = std::sqrt(static_cast<Extended>(n));
        const Extended normalising = std::sqrt(2 / Pi);
        for (int panel = 0; panel < Panels; ++panel) {
            for (int i = 0; i < RuleOrder; ++i) {
                const Extended u = panel + (rule.Node[i] + 1) / 2;
                const int point = panel * RuleOrder + i;
                Weight[point] = normalising * std::exp(-u * u / 2) * rule.Weight[i] / 2;
                const Extended r = HalfWidth(u / rootN, coverage);
                HalfWidthSquared[point] = r * r;
            }
        }
    }

    Extended Confidence(Extended k) const {
        const Extended scale = DegreesOfFreedom / (k * k);
        Extended sum = 0;
        for (int point = 0; point < Points; ++point)
            sum += Weight[point] *
                   ChiSquareUpperTail(scale * HalfWidthSquared[point], DegreesOfFreedom);
        return sum;
    }
};

bool OpenUnit(Extended p) { return p > 0 && p < 1; }

} // namespace

Extended StandardNormalCdf(Extended x) { return std::erfc(-x / Sqrt2) / 2; }

Extended ChiSquareUpperTail(Extended x, Extended v) {
    if (!(v > 0))
        return 0;
    if (!(x > 0))
        return 1;
    const Extended a = v / 2;
    const Extended y = x / 2;
    const Extended eps = std::numeric_limits<Extended>::epsilon();
    const Extended logPrefix = -y + a * std::log(y) - std::lgamma(a);
    if (y < a + 1) {
        // P(a, y) = e^-y y^a / Gamma(a) * sum y^j / (a (a + 1) ... (a + j)).
        Extended term = 1 / a;
        Extended sum = term;
        for (int j = 1; j < 100000; ++j) {
            term *= y / (a + j);
            sum += term;
            if (std::fabs(term) < std::fabs(sum) * eps)
                break;
        }
        return 1 - sum * std::exp(logPrefix);
    }
    // Q(a, y) = e^-y y^a / Gamma(a) * 1 / (y + 1 - a - 1 (1 - a) / (y + 3 - a - ...)).
    const Extended tiny = std::numeric_limits<Extended>::min() / eps;
    Extended b = y + 1 - a;
    Extended c = 1 / tiny;
    Extended d = 1 / b;
    Extended h = d;
    for (int i = 1; i < 100000; ++i) {
        const Extended an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1 / d;
        const Extended delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1) < eps)
            break;
    }
    return std::exp(logPrefix) * h;
}

Extended ToleranceConfidence(int n, Extended coverage, Extended k) {
    if (n < 2 || !OpenUnit(coverage) || !(k > 0))
        return 0;
    return ConfidenceIntegral(n, coverage).Confidence(k);
}

Extended TwoSidedToleranceFactor(int n, Extended coverage, Extended confidence) {
    if (n < 2 || !OpenUnit(coverage) || !OpenUnit(confidence))
        return 0;
    const ConfidenceIntegral integral(n, coverage);
    // The confidence rises with k from 0 towards 1: bracket the root by doubling, then
    // halve the bracket.
    Extended low = 0;
    Extended high = 1;
    for (int doubling = 0; integral.Confidence(high) < confidence; ++doubling) {
        if (doubling == 200)
            return 0;
        low = high;
        high *= 2;
    }
    while (high - low > 1e-15L * high) {
        const Extended middle = (low + high) / 2;
        if (integral.Confidence(middle) < confidence)
            low = middle;
        else
            high = middle;
    }
    return (low + high) / 2;
}

} // namespace navorel
