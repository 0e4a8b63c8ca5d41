#pragma once
// The two random generators. The world generator (RNG_XOR128, inside the game
// object) decides the course of a game and is reproducible from its four
// state words; the global generator (RNG_dxlib) draws from the kit and serves
// everything cosmetic, plus the seeds of the world generator.
#include <cstdint>
#include <initializer_list>
#include <vector>

class RNGBaseClass {
public:
    virtual void Seed(int s) = 0;
    virtual void SeedByTime() = 0;
    virtual uint32_t Next() = 0;
    virtual uint8_t NextByte() = 0;
    virtual uint16_t NextShort() = 0;
    virtual int Range(int a, int b) = 0;
    virtual uint32_t Below(uint32_t n) = 0;
    virtual uint32_t NextUnsigned() = 0;
    virtual int RangeInclusive(int a, int b) = 0;
    virtual int UniformRange(int a, int b) = 0;
    virtual uint32_t UniformBelow(uint32_t n) = 0;
    virtual int UniformRangeInclusive(int a, int b) = 0;
    virtual float FloatRange(float a, float b) = 0;
    virtual float FloatBelow(float x) = 0;
    virtual float Float01() = 0;
    virtual double DoubleRange(double a, double b) = 0;
    virtual double DoubleBelow(double x) = 0;
    virtual double Double01() = 0;
    virtual double FineDoubleRange(double a, double b) = 0;
    virtual double FineDoubleBelow(double x) = 0;
    virtual double FineDouble01() = 0;

    uint32_t byteBuffer = 0;
    uint32_t shortBuffer = 0;
    int32_t byteCounter = 0;
    int32_t shortCounter = 0;

protected:
    // Never deleted through the interface.
    ~RNGBaseClass() = default;
};

// Marsaglia's xorshift128. Construction leaves the state words unset; Seed or
// a direct assignment of all four sets them.
class RNG_XOR128 final : public RNGBaseClass {
public:
    void Seed(int s) override;
    void SeedByTime() override;
    uint32_t Next() override;
    uint8_t NextByte() override;
    uint16_t NextShort() override;
    // An empty or negative range gives a (and Below(0) gives 0) rather than
    // dividing by zero, as the kit generator does.
    int Range(int a, int b) override;
    uint32_t Below(uint32_t n) override;
    uint32_t NextUnsigned() override;
    int RangeInclusive(int a, int b) override;
    int UniformRange(int a, int b) override;
    uint32_t UniformBelow(uint32_t n) override;
    int UniformRangeInclusive(int a, int b) override;
    float FloatRange(float a, float b) override;
    float FloatBelow(float x) override;
    float Float01() override;
    double DoubleRange(double a, double b) override;
    double DoubleBelow(double x) override;
    double Double01() override;
    double FineDoubleRange(double a, double b) override;
    double FineDoubleBelow(double x) override;
    double FineDouble01() override;

    uint32_t x;
    uint32_t y;
    uint32_t z;
    uint32_t w;
};

// The global generator over the kit's random draw.
class RNG_dxlib final : public RNGBaseClass {
public:
    static RNG_dxlib& GetInstance();

    void Seed(int s) override;
    void SeedByTime() override;
    uint32_t Next() override;
    uint8_t NextByte() override;
    uint16_t NextShort() override;
    int Range(int a, int b) override;
    uint32_t Below(uint32_t n) override;
    uint32_t NextUnsigned() override;
    int RangeInclusive(int a, int b) override;
    int UniformRange(int a, int b) override;
    uint32_t UniformBelow(uint32_t n) override;
    int UniformRangeInclusive(int a, int b) override;
    float FloatRange(float a, float b) override;
    float FloatBelow(float x) override;
    float Float01() override;
    double DoubleRange(double a, double b) override;
    double DoubleBelow(double x) override;
    double Double01() override;
    double FineDoubleRange(double a, double b) override;
    double FineDoubleBelow(double x) override;
    double FineDouble01() override;

    // Test seam: the next kit draws over [0, max] answer `draws` in order
    // (clamped to max), before the kit is asked again; draws over other
    // bounds are not affected. Range(a, b) draws over [0, b - a - 1],
    // RangeInclusive(a, b) over [0, b - a], the reals over [0, 0x7FFFFFFF].
    void ScriptForTesting(int64_t max, std::initializer_list<uint32_t> draws);
    // Takes the first value scripted for `max`; false when there is none.
    bool TakeScriptedDraw(int64_t max, uint32_t& draw);

    struct ScriptedDraw {
        int64_t max;
        uint32_t draw;
    };
    std::vector<ScriptedDraw> scriptedDraws;
};
