#pragma once
// Named constants and scalar functions of the engine's math. The float forms
// live in Math, the double forms in MathD. The constants are fixed at compile
// time so that no other start-up initialiser can read them before they are set.

class Math
{
public:
    // pi = 4 * atan2(1, 1), rounded once to float.
    static constexpr float PI = (float)3.14159265358979323846;
    static constexpr float TWO_PI = 2.0f * PI;
    static constexpr float HALF_PI = 0.5f * PI;
    static constexpr float INV_PI = 1.0f / PI;
    static constexpr float INV_TWO_PI = 1.0f / TWO_PI;
    // The float form multiplies by 1/180 rounded to float.
    static constexpr float DEG_TO_RAD = PI * 0.0055555557f;
    static constexpr float RAD_TO_DEG = 180.0f / PI;
    // Largest finite float; what a vector divided by zero becomes.
    static constexpr float MAX_REAL = 3.4028235e38f;

    // Computed in double and rounded to float.
    static float Sin(float fValue);
    static float Cos(float fValue);
    static float Sqrt(float fValue);
    static float FAbs(float fValue);

    // PI at or below -1, 0 at or above 1; no NaN for arguments just outside
    // the domain after rounding.
    static float ACos(float fValue);

    static float Abs(const float& fValue) { return fValue < 0.0f ? -fValue : fValue; }

    // b when a >= b, else a.
    template <typename T> static T Min(T a, T b) { return a >= b ? b : a; }
    // a when a > b, else b.
    template <typename T> static T Max(T a, T b) { return a > b ? a : b; }
};

class MathD
{
public:
    static constexpr double PI = 3.14159265358979323846;
    static constexpr double TWO_PI = 2.0 * PI;
    static constexpr double HALF_PI = 0.5 * PI;
    static constexpr double INV_PI = 1.0 / PI;
    static constexpr double INV_TWO_PI = 1.0 / TWO_PI;
    static constexpr double DEG_TO_RAD = PI * (1.0 / 180.0);
    static constexpr double RAD_TO_DEG = 180.0 / PI;
    // Two factors the system's rules give in writing and that are kept as
    // written, not derived from PI: one degree in radians to nine digits (the
    // page detection's angle tables, the pivot's largest turn), and the 1/pi
    // by which an arctangent times 180 becomes degrees.
    static constexpr double DEGREE_AS_WRITTEN = 0.017453292;
    static constexpr double INV_PI_AS_WRITTEN = 0.31830987732601135;
};
