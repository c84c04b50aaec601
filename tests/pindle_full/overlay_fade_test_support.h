#pragma once
// The pause menus' overlay fade, checked the same way on every menu that lays it.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "pindle_full/coverlayfade.h"

namespace overlayfadetest {

// A fade's target source that gives the values in turn, from the first again after the last.
inline pindle::COverlayFade::TargetSource Targets(std::vector<int> values)
{
    auto next = std::make_shared<std::size_t>(0);
    return [values, next](int, int) { return values[(*next)++ % values.size()]; };
}

// Closes the menu and steps it through its own update: every fade image above 0 falls in
// every step (a step of less than one still takes the alpha down), none ever stands still on
// the way, and one at 0 stays there.
inline void ExpectEveryImageFallsWhileClosing(const pindle::COverlayFade& fade, const std::function<void()>& close,
                                              const std::function<void()>& step, int steps = 60)
{
    std::vector<int> before;
    for (const auto& image : fade.GetImages()) {
        ASSERT_FALSE(image.IsNull());
        before.push_back(image->GetAlpha());
    }
    close();
    ASSERT_TRUE(fade.IsClosing());
    for (int n = 0; n < steps; ++n) {
        step();
        for (std::size_t i = 0; i < before.size(); ++i) {
            const int alpha = fade.GetImages()[i]->GetAlpha();
            if (before[i] > 0)
                EXPECT_LT(alpha, before[i]) << "image " << i << " at step " << n;
            else
                EXPECT_EQ(alpha, 0) << "image " << i << " at step " << n;
            before[i] = alpha;
        }
    }
}

}  // namespace overlayfadetest
