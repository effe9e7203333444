/*
 * Measures JPL::Atan2 and JPL::QuarterSinCos against the standard library, first on picked axis
 * and signed-zero inputs and then on dense sweeps. A sweep keeps its worst error, so a failure
 * reports one number and not thousands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Tovin/Audio/Spatial/PanMath.h"

namespace {
constexpr float Pi = std::numbers::pi_v<float>;
}

TEST(PanMath, Atan2MatchesTheLibraryOnEveryOctantAxisAndSignedZero)
{
    struct Case {
        float Y, X;
    };
    const Case cases[] = {{0.0f, 1.0f},   {-0.0f, 1.0f}, {0.0f, -1.0f}, {-0.0f, -1.0f}, {1.0f, 0.0f},
                          {-1.0f, 0.0f},  {0.0f, 0.0f},  {-0.0f, 0.0f}, {0.0f, -0.0f}, {1.0f, 1.0f},
                          {-1.0f, -1.0f}, {1e-30f, -1.0f}, {3.0f, -1e-6f}};
    for (const Case& c : cases)
        EXPECT_NEAR(JPL::Atan2(c.Y, c.X), std::atan2(c.Y, c.X), 1e-6f) << c.Y << ", " << c.X;
    // With x negative, the sign of a zero y picks the side of the cut: -0 gives -pi and +0 gives
    // pi.
    EXPECT_EQ(std::signbit(JPL::Atan2(-0.0f, -1.0f)), std::signbit(std::atan2(-0.0f, -1.0f)));

    double worst = 0.0;
    for (float radius : {1e-3f, 1.0f, 1e3f})
        for (int i = 0; i <= 20000; ++i) {
            const double angle = -Pi + 2.0 * Pi * i / 20000.0;
            const float y = float(radius * std::sin(angle)), x = float(radius * std::cos(angle));
            // The reference uses the already rounded y and x, so rounding of the inputs is not
            // counted as an error of Atan2.
            worst = std::max(worst, std::abs(double(JPL::Atan2(y, x)) - std::atan2(double(y), double(x))));
        }
    EXPECT_LT(worst, 1e-6);
}

TEST(PanMath, QuarterSinCosMatchesTheLibraryFromZeroToAQuarterTurn)
{
    double worst = 0.0;
    for (int i = 0; i <= 10000; ++i) {
        const float t = 0.5f * Pi * float(i) / 10000.0f;
        float sine = 0.0f, cosine = 0.0f;
        JPL::QuarterSinCos(t, sine, cosine);
        worst = std::max({worst, std::abs(sine - std::sin(double(t))), std::abs(cosine - std::cos(double(t)))});
    }
    EXPECT_LT(worst, 1e-6);
}
