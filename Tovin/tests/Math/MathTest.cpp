/*
 * Sends transforms through Math::ComposeTransform and back through Math::DecomposeTransform, and
 * compares the parts that return with those that went in. The first test walks a table of ordinary
 * and near-half-turn cases; the second takes a matrix that is refused and one with a negative
 * scale. A round trip alone cannot show the matrix layout, so column 3 is also compared directly
 * with the translation.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "Tovin/Math/Math.h"

using namespace Tovin;

TEST(MathTest, DecomposeGivesBackTheComposedParts)
{
    struct Case {
        glm::vec3 Translation;
        glm::quat Rotation;
        glm::vec3 Scale;
    } cases[] = {
        {{1.0f, 2.0f, 3.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), {1.0f, 1.0f, 1.0f}},
        {{-4.0f, 0.5f, 9.0f}, glm::angleAxis(0.8f, glm::normalize(glm::vec3(1.0f, 2.0f, -1.0f))), {2.0f, 0.5f, 3.0f}},
        // Near-half-turns take the branches without a positive trace.
        {{0.0f, 0.0f, 0.0f}, glm::angleAxis(3.1f, glm::vec3(1.0f, 0.0f, 0.0f)), {1.0f, 2.0f, 1.0f}},
        {{0.0f, 0.0f, 0.0f}, glm::angleAxis(3.1f, glm::vec3(0.0f, 1.0f, 0.0f)), {1.0f, 1.0f, 4.0f}},
        {{0.0f, 0.0f, 0.0f}, glm::angleAxis(3.1f, glm::vec3(0.0f, 0.0f, 1.0f)), {0.25f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        const glm::mat4 m = Math::ComposeTransform(c.Translation, c.Rotation, c.Scale);
        glm::vec3 t, s;
        glm::quat r;
        ASSERT_TRUE(Math::DecomposeTransform(m, t, r, s));
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(t[i], c.Translation[i], 1e-5f);
            EXPECT_NEAR(s[i], c.Scale[i], 1e-5f);
        }
        // A quaternion and its negation are the same rotation, so either sign of the dot product
        // is accepted.
        EXPECT_NEAR(std::abs(glm::dot(r, c.Rotation)), 1.0f, 1e-5f);
    }
    EXPECT_EQ(Math::ComposeTransform({1.0f, 2.0f, 3.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3(1.0f))[3],
              glm::vec4(1.0f, 2.0f, 3.0f, 1.0f));
}

TEST(MathTest, DecomposeRejectsAZeroCornerAndUnmirrorsScales)
{
    glm::mat4 projective(1.0f);
    projective[3][3] = 0.0f;
    glm::vec3 t(7.0f), s(7.0f);
    glm::quat r(0.5f, 0.5f, 0.5f, 0.5f);
    // The 7s loaded beforehand show that a refused matrix leaves t and s untouched.
    EXPECT_FALSE(Math::DecomposeTransform(projective, t, r, s));
    EXPECT_EQ(t, glm::vec3(7.0f));
    EXPECT_EQ(s, glm::vec3(7.0f));

    // The scale of -2 comes back as 2, so composing the returned parts would not give this matrix
    // again.
    const glm::mat4 mirror = Math::ComposeTransform(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), {-2.0f, 1.0f, 1.0f});
    ASSERT_TRUE(Math::DecomposeTransform(mirror, t, r, s));
    EXPECT_EQ(s, glm::vec3(2.0f, 1.0f, 1.0f));
}
