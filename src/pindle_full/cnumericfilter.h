#pragma once
// Easing curves: map a progress t (0 at the start, 1 at the end) to an eased value.
//
// Filters are stateless (the wait-until filter holds only its threshold), so one instance
// serves every animation: GetNumericFilter hands out the two shared curves, which live to the
// end of the process; wait-until filters are made by their users. Clamping limits the value
// to [0, 1]; callers that need overshoot pass false. Single-precision throughout.
// Main thread only (the shared curves are made on first use).

namespace pindle {

class INumericFilter
{
public:
    virtual ~INumericFilter() = default;
    virtual float GetValue(float t, bool clamp) = 0;
    virtual int GetType() { return 0; }
};

// 0 until the threshold, then linear to 1 at t = 1.
class CFilterWaitTill : public INumericFilter
{
public:
    explicit CFilterWaitTill(float threshold) : threshold(threshold) {}
    float GetValue(float t, bool clamp) override;
    int GetType() override { return -1; }
    // A filter shared by running animations changes their timing too.
    void SetThreshold(float value) { threshold = value; }
    float GetThreshold() const { return threshold; }

private:
    float threshold;
};

// Slow in, slow out: half a sine wave from 0 to 1.
class CFilterSinSmooth : public INumericFilter
{
public:
    float GetValue(float t, bool clamp) override;
    int GetType() override { return 1; }
};

// 0 at both ends, 1 in the middle.
class CFilterUpNDown : public INumericFilter
{
public:
    float GetValue(float t, bool clamp) override;
    int GetType() override { return 2; }
};

// The shared filter of a type: 1 sine-smoothed, 2 up and down; null for any other type.
// Never delete it.
INumericFilter* GetNumericFilter(int type);

}  // namespace pindle
